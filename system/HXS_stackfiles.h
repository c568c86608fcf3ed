// The file operations of the stack-file writer: a new file beside the one being replaced,
// moving files, and their permission bits.
//
// A stack is written to a temporary file in its own folder and renamed over the old file
// only when complete, so that no failure part-way can leave a damaged or missing stack.
#ifndef HXS_STACKFILES_H
#define HXS_STACKFILES_H

#include "system/HXDefs.h"

class IO_header;

// The file a save to path writes: the end of the chain of symbolic links at path, whose
// targets may be absolute or relative, a missing name at the end included. None past
// HXS_MAX_LINKS links (errno ELOOP) or when a link cannot be read.
char *HXS_savetarget(const char *path);
// Whether the file exists (a folder does not count).
bool HXS_exists(const char *path);
// Whether something other than a regular file is at path, a symbolic link followed: a
// save would put a file in its place.
bool HXS_isspecial(const char *path);
// Whether this process may not write the file, or make one in its folder when it is missing.
bool HXS_noperm(const char *path);
// Opens a new empty file for writing, and reading back, in the folder of path; its path (new[])
// goes to tmppath. None when no file can be made there.
IO_header *HXS_opentemp(const char *path, char *&tmppath);
// The partial file of a save under way, which a forced end removes (HXS_droptemps) until
// it is released; a path too long to keep is not kept.
void HXS_holdtemp(const char *path);
void HXS_releasetemp(const char *path);
// Removes the files held: safe in a signal handler on the engine's thread.
void HXS_droptemps();
// Renames from over to, replacing it; true on success.
bool HXS_rename(const char *from, const char *to);
// Deletes a file; true when it is gone.
bool HXS_unlink(const char *path);
// Whether path names the very regular file that stream has open: the only thing a failed
// write may delete, never a device, a pipe, a link or a file put at the path since.
bool HXS_isopenfile(const char *path, IO_header *stream);
// Gives the file at to the permission bits of the file at from, or when from does not
// exist the bits a new file gets under the process's file-creation mask.
void HXS_copyperms(const char *from, const char *to);

#endif
