// The folder listings of the files and folders functions: the one part of the file layer
// that writes a script's text (names URL-encoded), above the system layer.
//
// A read stream over a string in memory is HXS_fakeopen (system/HXStream.h).
#ifndef HX_FOLDERLIST_H
#define HX_FOLDERLIST_H

#include "system/HXDefs.h"
#include "system/HXStream.h"

// A new string listing the regular files (files) or the folders of the current folder, one
// per line in the order the system gives them, ".." among the folders. A detailed line is
// "name,size,0,created,modified,accessed,0,user,group,mode,????????": the name URL-encoded,
// times in seconds since 1970 (the status-change time stands for the creation time, which
// POSIX does not keep), the permission bits as three octal digits; this host keeps no
// resource forks, backup dates, creators or types. Empty when the folder cannot be read.
void HXFL_getentries(char **result, bool files, bool detailed);

#endif
