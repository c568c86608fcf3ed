// The system layer: the engine's one door to the operating system below the window system.
//
// This host build runs streams, paths, folders, child processes, signals and the clock
// over POSIX for real. The layer includes nothing above it: what it reports to a script
// comes back as a status or a text that the caller turns into the result. Strings returned
// new are the caller's (delete[]).
//
// Signal handlers only count, raise a flag and write a byte to the wake pipe; reaping,
// killing and printing happen on the engine's thread when a wait looks at the flags, but
// for the forced end (HXS_endnow), which a handler runs on that thread.
#ifndef HX_SYSTEM_H
#define HX_SYSTEM_H

#include <atomic>
#include <csignal>

#include "system/HXDefs.h"
#include "system/HXStream.h"
#include "system/HXSysState.h"

// The last value HXS_time returned: the clock that socket time-outs compare against.
extern real8 HXcurtime;

// User signals 1 and 2 received and not yet turned into "signal" messages
// (HXUIDC::siguser). Lock-free, so the signal handler may count while the engine takes.
extern std::atomic<uint2> HXsigusr1;
extern std::atomic<uint2> HXsigusr2;
// The descriptor that a read or a shell command is reading, which the waits watch too;
// -1 when none.
extern int4 HXreadfd;
// The self-pipe: a signal writes a byte to HXwakefd so that a blocked wait, which watches
// HXwakereadfd, returns at once. -1 before HXS_init.
extern volatile int HXwakefd;
extern int HXwakereadfd;
// Raised by the hang-up, interrupt, quit and abort signals beside the interrupt-request
// flag; the screen's abort check takes it.
extern volatile sig_atomic_t HXabortsignal;
// A child process has changed state: the next look reaps (HXS_checkprocesses).
extern volatile sig_atomic_t HXchildsignal;
// The SIGCHLD handler is in place, so that HXchildsignal says when to reap; without it
// (a program of the tests that never started the layer) every look reaps.
extern bool HXchildwatch;
// A termination signal arrived: the next wait ends the engine through its shutdown.
extern volatile sig_atomic_t HXtermsignal;
// Raised by the first termination signal and never lowered: the engine is ending.
extern volatile sig_atomic_t HXterminating;

// Starts the layer: the standard streams, the wake pipe, the signal handlers, the
// engine's infinity value and the default shell. Called once by start-up after the
// option parse.
void HXS_init();
// Installs the signal handlers (see HXSystem.cpp for what each signal does). Signals whose
// default action a tool of the process has already replaced (a sanitizer's fault
// handlers) are left to it.
void HXS_initsignals();
// Makes the first termination signal end the engine within a second whatever it is doing:
// 0.8 seconds after the signal, when the engine has not ended by itself, a timer's alarm
// ends it (HXS_endnow with -1). It costs nothing until a signal comes. For the engine
// program only; a later call does nothing.
void HXS_watchtermination();
// Prints "<engine> exiting on signal 15" on standard error, once, whoever asks first, or
// the line of HXS_terminate when that asked for the end.
void HXS_telltermination();
// Ends the engine as a termination signal does, through its shutdown and within the same
// second, for a cause the engine itself saw (its display's window or connection gone): why
// is the line told in place of the signal's. Nothing when a termination is under way.
void HXS_terminate(const char *why);
// Ends the process at once with status, without the engine's shutdown: prints the
// termination line when a termination signal came, kills the children
// (HXS_killchildren), removes the partial files of saves under way (HXS_droptemps),
// writes what standard output takes of what it holds within 0.05 seconds (the rest is
// dropped, never written twice) and exits. Safe in a signal handler on the engine's
// thread while that is in no held step: the handlers of the alarm and, without a user
// interface, of the interrupt signals (exit status 1) run it so.
[[noreturn]] void HXS_endnow(int status);
// Around a step that a forced end must not cut (a change to standard output's buffer, the
// renames that put a saved file in place): a forced end that comes meanwhile waits until
// the step is done, and the release runs it. The step may take 0.1 seconds more at most;
// one that waits should give up once HXS_endwaiting says so. Steps nest.
void HXS_holdend();
void HXS_releaseend();
bool HXS_endwaiting();
// Around a step that an end from a handler must not come in the middle of at all, where a
// hold's grace could still cut it (a child started and not yet among those the end
// kills): the signals whose handlers end the engine are held back, and one that came
// meanwhile is handled as the old mask comes back. Short steps only.
void HXS_blockend(sigset_t &old);
void HXS_unblockend(const sigset_t &old);
// Standard output's reader has gone: the engine ends as a program in a pipeline does,
// killed by SIGPIPE (status 141 to a shell) after killing its children and removing the
// partial files of saves.
[[noreturn]] void HXS_endbrokenpipe();
// Empties the wake pipe; true when a signal had written to it.
bool HXS_drainwake();

// What the layer calls while it waits for a child, a pipe or a device: waits up to
// seconds and answers true when the user aborted. Start-up points it at the screen's wait,
// so that the engine stays responsive; without it the layer sleeps in poll and takes the
// interrupt signals alone as an abort.
typedef bool (*HXS_Idle)(real8 seconds);
extern HXS_Idle HXidlehook;
bool HXS_idle(real8 seconds);

// Waits up to delay seconds for input on fd (not watched without a user interface), on the
// descriptor being read and on the wake pipe. True only when the descriptor being read
// became readable. A descriptor on which a wait cannot block (a plain file, /dev/null, a
// closed descriptor) or that has reached its end is not watched again, so that waiting
// sleeps, not spins.
bool HXS_poll(real8 delay, int4 fd);

// Sends message (length bytes) to another program as an event (eventtype: 8 letters of
// class and id; none for do-script), with reply waiting for the answer; the answer is the
// text for the result. No program on this host receives such events: "no such program".
const char *HXS_send(const char *message, uint4 length, const char *program,
                     const char *eventtype, bool reply);
// Runs script in one of the system's scripting languages; the answer is the text for the
// result. This host offers none: "alternate language not found".
const char *HXS_doalternatelanguage(const char *script, uint4 length, const char *language);
// The system's scripting languages, one a line: none on this host.
const char *HXS_alternatelanguages();
// Makes text the answer to the event being handled, under keyword (four characters; none:
// "errs" with error, else "----"), replacing an earlier one. The answer waits for the event
// that takes it.
void HXS_reply(const char *text, uint4 length, const char *keyword, bool error);
// A part of the event being handled (2 class, 3 data, 4 id, 6 return id, 7 sender), with a
// keyword for the data, as a new[] string the caller frees. Without a current event:
// "No current Apple event", the only answer on this host, where no event arrives.
char *HXS_request_ae(const char *keyword, uint4 length, uint2 what);
// Asks a program to evaluate an expression: the answer as a new[] string the caller frees,
// empty on failure; result is the text for the result ("no such program" here, as for
// HXS_send), or none when the program answered.
char *HXS_request_program(const char *expression, uint4 length, const char *program,
                          const char *&result);

// The current time in seconds since 1970, with microseconds: the engine clock of the
// pending-message queue and of socket time-outs. Also stored in HXcurtime.
real8 HXS_time();

// The longest value a script may hold, which buffers the layer fills for scripts keep to.
uint4 HXS_maxvalue();
#ifdef HX_TEST_HOOKS
void HXS_setmaxvalue(uint4 n);
#endif

// A new absolute path: "~" and "~user" expanded, a relative path joined to the current
// folder, symbolic links followed. None for an unknown user or a link that cannot be read
// (or that leads round in a circle). A null path gives the current folder.
char *HXS_resolvepath(const char *path);
// A script's text (length bytes) as a path, resolved as above. None when the text holds a
// NUL byte: as a C string it would end there and name another file.
char *HXS_resolvetext(const char *text, uint4 length);
// A script's text as a path to act on the file itself: "~" expanded and a relative path
// joined to the current folder, but a symbolic link at the end is not followed, so that
// deleting it deletes the link. None when the text holds a NUL byte.
char *HXS_expandtext(const char *text, uint4 length);
// The same for text views (HXString): anything with getstring and getlength.
template <class Text> char *HXS_resolvetext(const Text &t)
{
    return HXS_resolvetext(t.getstring(), t.getlength());
}
template <class Text> char *HXS_expandtext(const Text &t)
{
    return HXS_expandtext(t.getstring(), t.getlength());
}
// Whether a file (file set; a symbolic link counts as one) or a folder is at the path.
bool HXS_exists(const char *path, bool file);
// Makes a folder, removes an empty one; true on success.
bool HXS_mkdir(const char *path);
bool HXS_rmdir(const char *path);
// Makes the alias a symbolic link to the target; true on success.
bool HXS_createalias(const char *target, const char *alias);
// The path an alias (a symbolic link) leads to, new; none, with the failure text in
// failure ("file not found", "can't get alias"), when the path names nothing or no alias.
char *HXS_resolvealias(const char *text, uint4 length, const char *&failure);
// A new string holding the current folder's path (empty when it cannot be had).
char *HXS_getcurdir();
// Makes the resolved path the current folder; false when it cannot be.
[[nodiscard]] bool HXS_setcurdir(const char *path);
// The process's file-creation mask, and setting it.
uint4 HXS_getumask();
void HXS_umask(uint2 mask);
// "host:program": the machine's name ("unknown" when it has none) and the engine's path.
// The text stays owned by the system layer until the next call.
const char *HXS_getaddress();
// The path of a new temporary file, which is made (empty, readable and writable by this
// user alone) so that no one else can take the name; owned by the layer until the next
// call. Without create (secure mode) the file is not made: the name is one that no file
// has, made of random letters. None when no name can be had.
const char *HXS_tmpnam(bool create);
// Bytes free for this user on the volume that holds the current folder; -1 when the
// system cannot tell.
real8 HXS_diskspace();
// The path of a folder the system names (see HXSystem.cpp for the names), new; none when
// the name means nothing here or the folder cannot be found.
char *HXS_getspecialfolder(const char *name, uint4 length);
// The mounted volumes, one mount point a line, new.
char *HXS_getdrives();

#endif
