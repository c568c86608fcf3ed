// Shared fixture of the window and event tests: a headless screen whose window events are recorded.
//
// Windows made through addwindow belong to a stack (a distinct token the screen keeps
// but never follows); the recorder logs each call as "call window args".
#ifndef HX_WINDOWTEST_H
#define HX_WINDOWTEST_H

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/HXGlobals.h"
#include "foundation/HXInputState.h"
#include "screen/HXEventScript.h"
#include "screen/HXEventSource.h"
#include "screen/HXEventTarget.h"
#include "screen/HXKeys.h"
#include "screen/HXScreenDC.h"

namespace windowtest {

class Recorder : public HXEventTarget {
public:
    std::vector<std::string> log;
    std::map<drawable *, std::string> names;
    std::map<drawable *, HXStack *> stacks;
    bool quietfocus = true;     // leave the mouse moves out of the log

    std::string nameof(drawable *w)
    {
        auto it = names.find(w);
        return it == names.end() ? "-" : it->second;
    }
    void add(const std::string &s) { log.push_back(s); }

    HXStack *findstackd(drawable *w) override
    {
        auto it = stacks.find(w);
        return it == stacks.end() ? nullptr : it->second;
    }
    void wmfocus(drawable *w, int2 x, int2 y) override
    {
        if (!quietfocus)
            add("focus " + nameof(w) + " " + std::to_string(x) + "," + std::to_string(y));
    }
    void wmunfocus(drawable *w) override
    {
        if (!quietfocus)
            add("unfocus " + nameof(w));
    }
    void wmdown(drawable *w, uint2 b) override { add("down " + nameof(w) + " " + std::to_string(b)); }
    void wmup(drawable *w, uint2 b) override { add("up " + nameof(w) + " " + std::to_string(b)); }
    void wdoubledown(drawable *w, uint2 b) override
    {
        add("doubledown " + nameof(w) + " " + std::to_string(b));
    }
    void wdoubleup(drawable *w, uint2 b) override
    {
        add("doubleup " + nameof(w) + " " + std::to_string(b));
    }
    Boolean wkdown(drawable *w, const char *k, uint4 sym) override
    {
        char hex[16];
        snprintf(hex, sizeof hex, "%X", sym);
        add("kdown " + nameof(w) + " " + std::to_string((uint1)k[0]) + " " + hex);
        return false;
    }
    void wkup(drawable *w, const char *, uint4) override { add("kup " + nameof(w)); }
    void wheel(HXStack *s, uint4 sym) override
    {
        char hex[16];
        snprintf(hex, sizeof hex, "%X", sym);
        for (auto &p : stacks)
            if (p.second == s)
                add("wheel " + nameof(p.first) + " " + hex);
    }
    void wkfocus(drawable *w) override { add("kfocus " + nameof(w)); }
    void wkunfocus(drawable *w) override { add("kunfocus " + nameof(w)); }
    void wclose(drawable *w) override { add("close " + nameof(w)); }
    void wquit() override { add("quit"); }
    void configure(drawable *w) override { add("configure " + nameof(w)); }
    void cardmessage(const char *m, const char *p) override
    {
        add(std::string("card ") + m + (p != nullptr ? std::string(" ") + p : ""));
    }
};

class WindowScreenTest : public ::testing::Test {
protected:
    HXScreenDC *screen = nullptr;
    Recorder rec;
    char tokens[8] = {};

    void SetUp() override
    {
        screen = new HXScreenDC(32, 640, 480);
        screen->open();
        screen->settarget(&rec);
        HXdoubletime = 250;
        HXdoubledelta = 4;
        HXpointerfocus = true;
        HXactivatepalettes = true;
        HXhidepalettes = true;
        HXallowinterrupts = true;
        HXquit = false;
        HXinterrupt = false;
        HXmousestackptr = nullptr;
        HXclickstackptr = nullptr;
        HXbuttonstate = 0;
        HXmodifierstate = 0;
    }
    void TearDown() override
    {
        delete screen;
        HXquit = false;
        HXinterrupt = false;
        HXmousestackptr = nullptr;
        HXclickstackptr = nullptr;
    }

    // A shown window of a stack: content at x, y of w by h, framed as a document window.
    drawable *addwindow(const std::string &name, int2 x, int2 y, uint2 w, uint2 h,
                        uint2 kind = 1)
    {
        drawable *d = screen->newwindow({x, y, w, h}, name.c_str(), kind,
                                        HX_WF_TITLE | HX_WF_CLOSE | HX_WF_ZOOM | HX_WF_GROW
                                            | HX_WF_BORDER);
        rec.names[d] = name;
        rec.stacks[d] = reinterpret_cast<HXStack *>(&tokens[rec.stacks.size()]);
        screen->openwindow(d, false);
        return d;
    }

    // Raw input, as a source reports it.
    void post(HXRawEvent::Kind kind, int4 x = 0, int4 y = 0, uint2 evmods = 0,
              uint2 button = 1)
    {
        HXRawEvent e;
        e.kind = kind;
        e.x = x;
        e.y = y;
        e.evmods = evmods;
        e.button = button;
        screen->postraw(e);
    }
    void click(int4 x, int4 y, uint2 evmods = 0, uint2 button = 1)
    {
        post(HXRawEvent::DOWN, x, y, evmods, button);
        post(HXRawEvent::UP, x, y, evmods, button);
    }
    // A click far from the last one's time at x, y, dispatched and left out of the log:
    // the next click starts a series.
    void newseries(int4 x, int4 y)
    {
        uint2 was = HXdoubletime;
        HXdoubletime = 0;
        click(x, y);
        run();
        HXdoubletime = was;
        taken();
    }
    void key(const char *name, uint2 evmods = 0, bool down = true, bool up = true)
    {
        HXRawEvent e;
        bool shifted;
        ASSERT_TRUE(HXS_keycode(name, e.code, shifted)) << name;
        e.evmods = evmods | (shifted ? HX_EVM_SHIFT : 0);
        e.character = HXS_keychar(e.code, e.evmods);
        if (down) {
            e.kind = HXRawEvent::KEYDOWN;
            screen->postraw(e);
        }
        if (up) {
            e.kind = HXRawEvent::KEYUP;
            screen->postraw(e);
        }
    }
    // Dispatches what is posted.
    void run(real8 seconds = 0.02, Boolean dispatch = true)
    {
        screen->wait(seconds, dispatch, false);
    }
    // The log without the key ups and focus changes of opening windows.
    std::vector<std::string> taken()
    {
        std::vector<std::string> l = rec.log;
        rec.log.clear();
        return l;
    }
};

} // namespace windowtest

#endif
