// Text transforms of script values (base64 and URL coding), file paths and colour text:
// part of the HXU_ family.
//
// The coders replace the value of an execution point. What they write is seen by scripts
// and by peers (mail, web servers), so the alphabets, the line length of base64 and the
// line-end rules of URL coding must not change.
#ifndef HX_UTILTEXT_H
#define HX_UTILTEXT_H

#include "system/HXDefs.h"
#include "foundation/HXGeometry.h"

class HXExecPoint;
class HXString;
struct HXColor;

// Base64 (RFC 2045 alphabet, "=" padding) with a line feed after every 72 characters
// written, also after the last group when it completes a line.
bool HXU_base64encode(HXExecPoint &ep);
// Decodes in place: bytes outside the alphabet are skipped; "=", a NUL byte or the end
// of the text ends the data.
bool HXU_base64decode(HXExecPoint &ep);
// Letters, digits and "*-._" stay; a space becomes "+", a line feed "%0D%0A", every other
// byte "%" and two upper-case hexadecimal digits.
bool HXU_urlencode(HXExecPoint &ep);
// Decodes in place: "%" and two hexadecimal digits give that byte (a non-hexadecimal digit
// counts as 0) except that a decoded carriage return is dropped; "+" gives a space; a
// literal carriage return, alone or before a line feed, gives one line feed. A "%" with
// fewer than two characters after it stays as it is.
bool HXU_urldecode(HXExecPoint &ep);

// Normalises a NUL-terminated path in place: removes "/." components and doubled "/", and
// folds a component followed by "/..". A leading "/.." goes; a final "/.." or "/." stays;
// in a relative path a leading ".." component is kept.
void HXU_fix_path(char *path);

// The colour as scripts see it: its name when it has one, else "%d,%d,%d" of the high
// bytes of red, green and blue.
void HXU_get_color(HXExecPoint &ep, const char *name, const HXColor &colour);
// Sets a colour (and its kept name) from ep's text: the old colour is released on the
// screen, the new one allocated. A text that is no colour is execution error 414 at line
// and pos, and nothing changes.
bool HXU_change_color(HXColor &colour, char *&name, HXExecPoint &ep, uint2 line, uint2 pos);

// "the result": a copy of text, or empty with none. The system layer answers with such
// texts and never reaches into variables itself.
void HXU_setresult(const char *text);

// URL containers. "file:", "binfile:" and "resfile:" are this host's files; any other
// text with a scheme goes to the scripts as "getURL" or "putURL" along the message path
// of the exec point's object (with lockMessages cleared), and the fetched value is what
// the serving handler left in the URL result. A text without a scheme is its own value.
void HXU_geturl(HXExecPoint &url);
void HXU_puturl(HXExecPoint &url, HXExecPoint &data);

// Whole files. Loading replaces the path in ep by the file's whole content; as text
// (binary false) carriage returns and CR LF pairs become line feeds, NUL bytes spaces. ep
// is emptied on failure. Saving writes ep's value as the file's whole content; as text the
// engine's line feeds are this host's own line ends already, so the bytes are written as
// they are. The result is "can't open file" (also in secure mode), "error reading file"
// or "error writing file", and is cleared on success.
void HXU_loadfile(HXExecPoint &ep, bool binary);
void HXU_savefile(const HXString &path, HXExecPoint &ep, bool binary);

#endif
