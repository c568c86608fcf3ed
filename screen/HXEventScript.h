// The headless event source: input read from an event script.
//
// An event script is a text file, one input a line, each line optionally delayed from the
// one before by "after SECONDS". Lines:
//   move X Y | down X Y [MODS] | up [X Y] | click X Y [MODS]
//   key NAME [MODS] | keydown NAME [MODS] | keyup NAME | wheel DELTA
//   suspend | resume | snap FILE.png | quit | quit-when-idle
// where MODS are shift, command, option, control and capslock (a press with control is
// button 3: the mouse has one button), and NAME is one character or a key name
// (HXS_keycode). A "#" starts a comment. A line that cannot be read is
// reported on standard error with its number and skipped, and the rest is still read; the
// engine runs no script with such lines (HXS_newscreen).
#ifndef HX_EVENTSCRIPT_H
#define HX_EVENTSCRIPT_H

#include <cstdio>
#include <istream>
#include <string>
#include <vector>

#include "screen/HXEventSource.h"

class HXEventScript : public HXEventSource {
public:
    struct Step {
        real8 at;               // seconds after the script started
        enum Kind { RAW, SNAP, QUIT, QUITIDLE } kind;
        HXRawEvent raw;
        bool atpointer;         // an "up" without a position
        bool pressfirst;        // the press of a click or key line
        bool afterpress;        // its release: held down a moment after the press went out
        std::string file;
        int line;
    };

    // Reads the script text; errors go to errors (none: standard error) under name. An
    // overlong line or text, or too many bad lines, ends the reading with a message.
    HXEventScript(const std::string &text, const std::string &name, FILE *errors = nullptr);
    // Reads a file line by line; a file that cannot be read is reported and gives none.
    static HXEventScript *fromfile(const char *path);

    real8 timeuntil(real8 now) override;
    bool next(HXScreenDC &screen, real8 now, HXRawEvent &event) override;

    const std::vector<Step> &getsteps() const { return steps; }
    // Lines that could not be read.
    int geterrors() const { return errors; }

private:
    std::vector<Step> steps;
    size_t nextstep = 0;
    real8 start = -1.0;         // when the first call came
    bool quitwhenidle = false;
    real8 releasedue = -1.0;    // when the release of the last press may go out
    int errors = 0;
    FILE *errorfile = nullptr;
    HXEventScript(std::istream &in, const std::string &name);
    void read(std::istream &in, const std::string &name);
    void parseline(const std::string &line, int number, real8 &at, const std::string &name);
};

#endif
