// Resource forks and the system registry: neither exists on this host.
//
// Every operation answers as the failure path of a system without them does, with the
// text for the result. A resource file is opened by path: nothing at the path is "file not
// found"; a file that is there has no fork to open ("Can't open resource fork"), and none
// can be made for it ("can't create resource fork").
#ifndef HXS_RESOURCES_H
#define HXS_RESOURCES_H

#include "system/HXDefs.h"

// Opening the resource file at path (length bytes): the failure text; create asks for a
// fork to be made when there is none.
const char *HXS_openResFile(const char *path, uint4 length, bool create);
// The whole fork for the "resfile:" URL containers, read and written: the failure text
// ("can't open file" in secure mode or when the fork does not open, "file not found").
const char *HXS_loadresfile(const char *path, uint4 length);
const char *HXS_saveresfile(const char *path, uint4 length);
// Single resources: the failure texts of getresource and of listing.
const char *HXS_getresource();
// The registry: "not supported".
const char *HXS_registry();

#endif
