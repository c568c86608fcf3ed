// The headless event source.
#include "screen/HXEventScript.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <strings.h>

#include "foundation/HXGlobals.h"
#include "screen/HXKeys.h"
#include "screen/HXScreenDC.h"
#include "system/HXLimits.h"

namespace {

// How often a pending quit-when-idle, or a snapshot waiting for the main loop, looks again.
const real8 IDLE_POLL = 0.05;
// How long past its time a snapshot waits for the main loop to rest.
const real8 SNAP_PATIENCE = 5.0;
// How long the button or key of a click or key line stays down after the press went out,
// so that the handlers of the press see it held.
const real8 PRESS_HOLD = 0.1;

struct Modword {
    const char *word;
    uint2 evbit;
};
const Modword modwords[] = {
    {"shift", HX_EVM_SHIFT},     {"command", HX_EVM_COMMAND}, {"cmd", HX_EVM_COMMAND},
    {"option", HX_EVM_OPTION},   {"alt", HX_EVM_OPTION},      {"control", HX_EVM_CONTROL},
    {"ctrl", HX_EVM_CONTROL},    {"capslock", HX_EVM_CAPSLOCK},
};

bool readint(const std::string &word, int4 low, int4 high, int4 &value)
{
    if (word.empty())
        return false;
    errno = 0;
    char *end = nullptr;
    long v = strtol(word.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < low || v > high)
        return false;
    value = (int4)v;
    return true;
}

bool readmods(const std::vector<std::string> &words, size_t from, uint2 &evmods)
{
    evmods = 0;
    for (size_t i = from; i < words.size(); i++) {
        bool found = false;
        for (const Modword &m : modwords)
            if (strcasecmp(m.word, words[i].c_str()) == 0) {
                evmods |= m.evbit;
                found = true;
            }
        if (!found)
            return false;
    }
    return true;
}

} // namespace

HXEventScript::HXEventScript(const std::string &text, const std::string &name, FILE *errors)
    : errorfile(errors != nullptr ? errors : stderr)
{
    std::istringstream in(text);
    read(in, name);
}

HXEventScript::HXEventScript(std::istream &in, const std::string &name)
    : errorfile(stderr)
{
    read(in, name);
}

HXEventScript *HXEventScript::fromfile(const char *path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        fprintf(stderr, "%s: can't read event script %s\n", HXcmd != nullptr ? HXcmd : "hx",
                path);
        return nullptr;
    }
    return new HXEventScript(in, path);
}

void HXEventScript::read(std::istream &in, const std::string &name)
{
    std::string line;
    int number = 0;
    real8 at = 0.0;
    size_t total = 0;
    for (;;) {
        line.clear();
        int c;
        while ((c = in.get()) != EOF && c != '\n' && line.size() < HX_EVENT_MAX_LINE)
            line += (char)c;
        if (c == EOF && line.empty())
            return;
        number++;
        total += line.size() + 1;
        bool longline = c != EOF && c != '\n';
        if (longline || total > HX_EVENT_MAX_TEXT) {
            fprintf(errorfile, "%s:%d: event %s longer than %zu bytes: the rest is not read\n",
                    name.c_str(), number, longline ? "line" : "script",
                    longline ? HX_EVENT_MAX_LINE : HX_EVENT_MAX_TEXT);
            errors++;
            return;
        }
        parseline(line, number, at, name);
        if (errors >= HX_EVENT_MAX_ERRORS) {
            fprintf(errorfile, "%s:%d: too many lines that can't be read: the rest is not read\n",
                    name.c_str(), number);
            return;
        }
        if (c == EOF)
            return;
    }
}

void HXEventScript::parseline(const std::string &raw, int number, real8 &at,
                              const std::string &name)
{
    std::string line = raw.substr(0, raw.find('#'));
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    if (words.empty())
        return;
    auto fail = [&]() {
        fprintf(errorfile, "%s:%d: can't read event line: %s\n", name.c_str(), number,
                raw.c_str());
        errors++;
    };
    size_t i = 0;
    if (strcasecmp(words[0].c_str(), "after") == 0) {
        char *end = nullptr;
        real8 delay = words.size() > 1 ? strtod(words[1].c_str(), &end) : -1.0;
        if (words.size() < 3 || end == nullptr || *end != '\0' || !(delay >= 0.0)
            || delay > HX_EVENT_MAX_DELAY)
            return fail();
        at += delay;
        i = 2;
    }
    const std::string &verb = words[i];
    std::vector<std::string> args(words.begin() + (long)i + 1, words.end());
    Step step;
    step.at = at;
    step.kind = Step::RAW;
    step.atpointer = false;
    step.pressfirst = false;
    step.afterpress = false;
    step.line = number;
    HXRawEvent &e = step.raw;
    auto point = [&](size_t k) {
        return args.size() >= k + 2 && readint(args[k], -32768, 32767, e.x)
               && readint(args[k + 1], -32768, 32767, e.y);
    };
    // The step; a press that is also released is followed by its release.
    auto pushpress = [&](bool released, HXRawEvent::Kind release) {
        step.pressfirst = released;
        steps.push_back(step);
        if (released) {
            step.pressfirst = false;
            step.afterpress = true;
            step.raw.kind = release;
            steps.push_back(step);
        }
    };
    const char *v = verb.c_str();
    if (strcasecmp(v, "move") == 0) {
        if (args.size() != 2 || !point(0))
            return fail();
        e.kind = HXRawEvent::MOVE;
    } else if (strcasecmp(v, "down") == 0 || strcasecmp(v, "click") == 0) {
        if (!point(0) || !readmods(args, 2, e.evmods))
            return fail();
        e.kind = HXRawEvent::DOWN;
        e.button = 1;
        return pushpress(strcasecmp(v, "click") == 0, HXRawEvent::UP);
    } else if (strcasecmp(v, "up") == 0) {
        if (args.empty())
            step.atpointer = true;
        else if (args.size() != 2 || !point(0))
            return fail();
        e.kind = HXRawEvent::UP;
    } else if (strcasecmp(v, "key") == 0 || strcasecmp(v, "keydown") == 0
               || strcasecmp(v, "keyup") == 0) {
        bool shifted = false;
        if (args.empty() || !HXS_keycode(args[0].c_str(), e.code, shifted)
            || !readmods(args, 1, e.evmods))
            return fail();
        if (shifted)
            e.evmods |= HX_EVM_SHIFT;
        // The character follows the modifier keys held when the key goes down.
        e.character = 0;
        e.kind = strcasecmp(v, "keyup") == 0 ? HXRawEvent::KEYUP : HXRawEvent::KEYDOWN;
        return pushpress(strcasecmp(v, "key") == 0, HXRawEvent::KEYUP);
    } else if (strcasecmp(v, "wheel") == 0) {
        if (args.size() != 1 || !readint(args[0], -32768, 32767, e.delta))
            return fail();
        e.kind = HXRawEvent::WHEEL;
    } else if (strcasecmp(v, "suspend") == 0 && args.empty())
        e.kind = HXRawEvent::SUSPEND;
    else if (strcasecmp(v, "resume") == 0 && args.empty())
        e.kind = HXRawEvent::RESUME;
    else if (strcasecmp(v, "snap") == 0 && args.size() == 1) {
        step.kind = Step::SNAP;
        step.file = args[0];
    } else if (strcasecmp(v, "quit") == 0 && args.empty())
        step.kind = Step::QUIT;
    else if (strcasecmp(v, "quit-when-idle") == 0 && args.empty())
        step.kind = Step::QUITIDLE;
    else
        return fail();
    steps.push_back(step);
}

real8 HXEventScript::timeuntil(real8 now)
{
    if (start < 0.0)
        start = now;
    if (quitwhenidle)
        return IDLE_POLL;
    if (nextstep >= steps.size())
        return -1.0;
    real8 due = start + steps[nextstep].at;
    if (steps[nextstep].afterpress && releasedue > due)
        due = releasedue;
    if (steps[nextstep].kind == Step::SNAP && due <= now)
        return IDLE_POLL;
    return due < now ? 0.0 : due - now;
}

bool HXEventScript::next(HXScreenDC &screen, real8 now, HXRawEvent &event)
{
    if (start < 0.0)
        start = now;
    if (quitwhenidle) {
        // Idle: nothing left to take and nothing kept for later.
        if (screen.isidle()) {
            event.kind = HXRawEvent::QUIT;
            quitwhenidle = false;
            return true;
        }
        return false;
    }
    while (nextstep < steps.size() && start + steps[nextstep].at <= now) {
        if (steps[nextstep].afterpress) {
            if (now < releasedue)
                return false;
            // A release held past its time moves the lines after it along, so that the
            // gaps the script gives stay as written.
            real8 late = releasedue - (start + steps[nextstep].at);
            if (late > 0.0)
                start += late;
        }
        // A snapshot shows the screen once the input before it has been handled and the
        // main loop waits again: on a loaded machine that input can still be queued, or
        // its handler still running. A script that never lets the loop rest is snapped
        // after a while all the same.
        if (steps[nextstep].kind == Step::SNAP && !screen.isidle()
            && now < start + steps[nextstep].at + SNAP_PATIENCE)
            return false;
        const Step &s = steps[nextstep++];
        // A line that goes out late moves the lines after it along, so that the gaps the
        // script gives stay as written however slowly a loaded machine runs the engine.
        real8 late = now - (start + s.at);
        if (late > 0.0)
            start += late;
        switch (s.kind) {
        case Step::RAW:
            event = s.raw;
            if (s.atpointer)
                screen.getpointer(event.x, event.y);
            if (s.pressfirst)
                releasedue = now + PRESS_HOLD;
            return true;
        case Step::SNAP:
            screen.expose();
            if (!screen.writescreenpng(s.file.c_str()))
                fprintf(stderr, "event script line %d: can't write %s\n", s.line, s.file.c_str());
            break;
        case Step::QUIT:
            event.kind = HXRawEvent::QUIT;
            return true;
        case Step::QUITIDLE:
            quitwhenidle = true;
            return false;
        }
    }
    return false;
}
