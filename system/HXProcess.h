// Child processes: programs the engine starts (open process, launch), shell commands, and
// their reaping and killing.
//
// The process table is the stream layer's list of open processes, in order of creation.
// It is changed only on the engine's thread: the SIGCHLD handler raises a flag, and the
// next look reaps (HXS_checkprocesses), so no entry is ever written while the table grows
// and no look calls waitpid while no child has ended. A child is started with
// posix_spawn, without a shell in between; its pipes are non-blocking descriptor streams,
// close-on-exec on the engine's side.
#ifndef HX_PROCESS_H
#define HX_PROCESS_H

#include <string>

#include "system/HXDefs.h"
#include "system/HXStream.h"

extern Streamnode *HXprocesses;
extern uint2 HXnprocesses;

// The open mode "neither" of the stream layer: an entry without streams.
const uint1 HXS_MODE_NEITHER = 1;

// Which pipes a new process gets: its output read by the engine, its input written.
enum { HXS_PIPE_FROM = 1, HXS_PIPE_TO = 2 };

// Starts a program and appends its entry (name, mode, streams by pipes). With split the
// name's words are the program and its arguments (white space separates them, double
// quotes group them, nothing else is expanded); without it the name is the program's path
// and the document, when given, its one argument. A program without "/" is looked for
// along $PATH. The child's input is /dev/null unless piped; its output and error are the
// engine's unless piped. Answers nullptr on success, else the failure text ("no such
// program", "error N"), owned by the layer.
const char *HXS_startprocess(const char *name, const char *document, uint1 mode, uint1 pipes,
                             bool split);

// Reaps ended children without waiting: each one's exit code (a child a signal ended
// gets 128 plus its number), process id 0. Also reaps the children left to it by
// HXS_abandonprocess. While the SIGCHLD handler watches (HXchildwatch), only after it has
// said that a child changed state.
void HXS_checkprocesses();
// Whether the child of the entry with process id pid still runs: its end is reaped here
// when it has come, whatever SIGCHLD has said yet. False for an id of no entry.
bool HXS_processruns(int4 pid);
// A descriptor that becomes readable when the child pid ends, for a wait to watch in
// HXreadfd; -1 when the system gives none. HXS_closeendfd closes it.
int HXS_openendfd(int4 pid);
void HXS_closeendfd(int fd);
// Closes an entry's streams and makes its mode neither; the entry stays in the table.
// With killing, for a kill that follows, the child stays among those every end kills
// until it is reaped, whether or not it ends when asked.
void HXS_closeprocess(uint2 index, bool killing = false);
// Treats an entry as ended (process id 0) while its child is still reaped when it ends and
// killed at exit: a process that did not die on request is not forgotten.
void HXS_abandonprocess(uint2 index);
// kill(2): 0 on success.
int HXS_kill(int4 pid, int sig);
// At exit: kills every child that has a stream of the engine's or that a kill asked to
// end, and waits for it; the table ends empty. Launched programs without streams go on.
void HXS_killall();
// The same kills without the waits, for the forced end that exits at once after it: safe
// in a signal handler on the engine's thread.
void HXS_killchildren();
int4 HXS_getpid();

// How a shell command ended.
enum HXS_Run {
    HXS_RUN_DONE,       // output read to its end
    HXS_RUN_CANTSTART,  // no pipes or no process
    HXS_RUN_ABORTED,    // the user stopped the wait for the output
    HXS_RUN_TOOLONG     // the output passed the value limit
};

// Runs command (length bytes) through the shell of "shellcommand", started with "-s": the
// command and a line feed are its input, its output and error come back together in
// output. Input and output go on together, so a command that answers while it reads never
// blocks the engine. After the end of the output the child has a second to end, or it is
// killed and its exit code is -1. Waits go through the idle hook (HXSystem.h).
HXS_Run HXS_runcmd(const char *command, uint4 length, std::string &output, int4 &exitcode);

#endif
