// The system layer: the engine's one door to the operating system below the window system.
//
// This host build runs the streams, paths and child-process reaping over POSIX for real.
// A stream is an IO_header over a FILE or over a memory image; every HXS_ stream call
// accepts a null stream and fails softly on it. Strings returned new are the caller's
// (delete[]).
#ifndef HX_SYSTEM_H
#define HX_SYSTEM_H

#include <atomic>
#include <csignal>

#include "foundation/HXDefs.h"

class IO_header;
class HXString;

// The last value HXS_time returned: the clock that socket time-outs compare against.
extern real8 HXcurtime;

// User signals 1 and 2 received and not yet turned into "signal" messages
// (HXUIDC::siguser). Lock-free, so the signal handler may count while the engine takes.
extern std::atomic<uint2> HXsigusr1;
extern std::atomic<uint2> HXsigusr2;
// The descriptor that a read or a shell command is reading, which HXS_poll watches too;
// -1 when none.
extern int4 HXreadfd;
// The descriptor a signal writes a byte to so that a blocked event wait returns; -1 when
// no screen waits on one.
extern volatile int HXwakefd;
// Raised by the hang-up, interrupt, quit and abort signals beside the interrupt-request
// flag; the screen's abort check takes it.
extern volatile sig_atomic_t HXabortsignal;

// Starts the layer: the standard streams, the signal handlers and the engine's infinity
// value. Called once by start-up after the option parse.
void HXS_init();
// Installs the signal handlers: hang-up, interrupt, quit and abort raise the interrupt
// flag, or end the process with status 1 when the engine runs without a user interface;
// user signals 1 and 2 are counted; broken pipes and alarms are caught and do nothing.
void HXS_initsignals();

// Waits up to delay seconds for input on fd (not watched without a user interface) and on
// the descriptor being read. True only when the descriptor being read became readable.
// A descriptor on which a wait cannot block (a plain file, /dev/null, a closed descriptor)
// or that has reached its end is not watched again, so that waiting sleeps, not spins.
bool HXS_poll(real8 delay, int4 fd);

// Sends message to another program as an event (eventtype: 8 letters of class and id;
// none for do-script), with reply waiting for the answer; the outcome is in the result.
// No program on this host receives such events: the result is "no such program".
void HXS_send(const HXString &message, const char *program, const char *eventtype,
              bool reply);

// Runs script in one of the system's scripting languages, with its outcome in the result.
// This host offers none: the result is "alternate language not found".
void HXS_doalternatelanguage(HXString &script, const char *language);

// The current time in seconds since 1970, with microseconds: the engine clock of the
// pending-message queue and of socket time-outs. Also stored in HXcurtime.
real8 HXS_time();

// A new absolute path: "~" and "~user" expanded, a relative path joined to the current
// folder, symbolic links followed. None for an unknown user or a link that cannot be read
// (or that leads round in a circle). A null path gives the current folder.
char *HXS_resolvepath(const char *path);
// A script's text as a path, resolved as above. None when the text holds a NUL byte: as a
// C string it would end there and name another file.
char *HXS_resolvetext(const HXString &path);
// A script's text as a path to act on the file itself: "~" expanded and a relative path
// joined to the current folder, but a symbolic link at the end is not followed, so that
// deleting it deletes the link. None when the text holds a NUL byte.
char *HXS_expandtext(const HXString &path);
// Whether a file (file set; a symbolic link counts as one) or a folder is at the path.
bool HXS_exists(const char *path, bool file);
// Makes a folder, removes an empty one; true on success.
bool HXS_mkdir(const char *path);
bool HXS_rmdir(const char *path);
// Makes the alias a symbolic link to the target; true on success.
bool HXS_createalias(const char *target, const char *alias);
// A new 1026-byte string holding the current folder's path (empty when it cannot be had).
char *HXS_getcurdir();
// Makes the resolved path the current folder; false when it cannot be.
[[nodiscard]] bool HXS_setcurdir(const char *path);
// A new string listing the regular files (files) or the folders of the current folder, one
// per line in the order the system gives them, ".." among the folders. A detailed line is
// "name,size,0,created,modified,accessed,0,user,group,mode,????????": the name URL-encoded,
// times in seconds since 1970 (the status-change time stands for the creation time, which
// POSIX does not keep), the permission bits as three octal digits; this host keeps no
// resource forks, backup dates, creators or types. Empty when the folder cannot be read.
void HXS_getentries(char **result, bool files, bool detailed);
// The process's file-creation mask, and setting it.
uint4 HXS_getumask();
void HXS_umask(uint2 mask);
// "host:program": the machine's name ("unknown" when it has none) and the engine's path.
// The text stays owned by the system layer until the next call.
const char *HXS_getaddress();

// Opens the file with an fopen mode ("rb", "wb", "ab", "r+b" ...). A missing file is made
// for every mode but "rb". map is ignored; driver marks a serial device; a non-zero offset
// is the starting position. None when the file cannot be opened or made.
IO_header *HXS_open(const char *path, const char *mode, bool map, bool driver, uint4 offset);
// Makes a stream open on a regular file a memory image of the rest of the file, read in
// one go, so that a reader of many small records makes no system call for each. A pipe,
// a device, a file too big for an image, no memory or a failed read leave the stream as it
// was (false). An image's position 0 is where the file stood.
bool HXS_readimage(IO_header *stream);
// Closes the file or frees an owned image (a new[] array; not one marked IOF_BORROWED),
// deletes the header and clears the pointer. IO_ERROR when the file's last buffered bytes
// could not be written (the stream is gone all the same).
IO_stat HXS_close(IO_header *&stream);
// Reads up to n items of size bytes; n becomes the whole items read. IO_EOF when fewer
// were available (a file stream also gets IOF_EOF); IO_ERROR on error, for a null
// stream and while the interrupt-request flag is raised.
IO_stat HXS_read(void *ptr, uint4 size, uint4 &n, IO_header *stream);
// IO_NORMAL when all n items were written to the file, else IO_ERROR (also for an image).
IO_stat HXS_write(const void *ptr, uint4 size, uint4 n, IO_header *stream);
// Seek from the start, the current position or the end. An image's position is clamped
// to the image; a file's failing fseek gives IO_ERROR.
IO_stat HXS_seek_set(IO_header *stream, int4 offset);
IO_stat HXS_seek_cur(IO_header *stream, int4 offset);
IO_stat HXS_seek_end(IO_header *stream, int4 offset);
// The current position; -1 when the system cannot tell.
int64_t HXS_tell(IO_header *stream);
// True at the end (a file: its end-of-file indicator).
bool HXS_eof(IO_header *stream);
// The stream's size in bytes; 0 when the system cannot tell.
int64_t HXS_fsize(IO_header *stream);
// Truncates a file at its current position.
IO_stat HXS_trunc(IO_header *stream);

// Reaps ended child processes of the process list without waiting: records each one's exit
// code, sets its process id to 0 and clears the end and error state of its read stream so
// that output still buffered can be read.
void HXS_checkprocesses();

#endif
