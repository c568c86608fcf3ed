// Whole files for the URL containers "file:", "binfile:" and "resfile:", and a read stream
// over a string in memory.
//
// Failures are reported through the result variable ("can't open file", "error reading
// file"...); success clears it. This host keeps no resource forks: the resfile forms fail.
#ifndef HXS_FILES_H
#define HXS_FILES_H

#include "foundation/HXDefs.h"

class HXExecPoint;
class HXString;
class IO_header;

// Replaces the path in ep by the file's whole content; as text (binary false) carriage
// returns and CR LF pairs become line feeds. ep is emptied on failure.
void HXS_loadfile(HXExecPoint &ep, bool binary);
// The resource fork of the file at the path in ep: never there on this host.
void HXS_loadresfile(HXExecPoint &ep);
// Writes ep's value as the file's whole content. As text the engine's line feeds are this
// host's own line ends already, so the bytes are written as they are.
void HXS_savefile(const HXString &path, HXExecPoint &ep, bool binary);
void HXS_saveresfile(const HXString &path, const HXString &data);
// A read stream over s's bytes, not copied: s must outlive the stream.
IO_header *HXS_fakeopen(const HXString &s);

#endif
