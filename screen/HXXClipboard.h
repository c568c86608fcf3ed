// The clipboard of an X display, through the CLIPBOARD selection itself: the engine's text
// and pictures offered to other programs (UTF8_STRING, STRING and the text/plain forms;
// image/png), theirs read back, big values in INCR pieces both ways. The PRIMARY selection
// (text selected with the mouse) is a second layer of the same kind, over the same
// connection.
//
// It keeps a connection and an unmapped window of its own, apart from the window's, so
// the two never take each other's events. libX11 is opened at run time as the window's
// libraries are. Requests of other programs are answered when the screen looks at its
// events (serve), as the window's own are; reading waits for the owner at most
// HX_XSEL_WAIT seconds for each step and HX_XSEL_READ in all, and an owner that lets a
// request go unanswered is not asked again until the next key or click (taken with ask).
#ifndef HX_XCLIPBOARD_H
#define HX_XCLIPBOARD_H

#include "screen/HXSysClipboard.h"
#include "system/HXLimits.h"

class HXXClipboard : public HXSysClipboard {
public:
    // None when libX11 cannot be had or the display cannot be opened.
    static HXXClipboard *open();
    ~HXXClipboard() override;
    // The display's primary selection, owned by the clipboard it was asked of.
    HXXClipboard *primary();

    std::vector<std::string> flavours() override;
    bool get(const char *flavour, std::string &data) override;
    bool put(const char *flavour, const std::string &data) override;
    bool clear() override;
    bool owned() override;
    bool taken(bool ask) override;
    // Answers what other programs asked since; returns at once.
    void serve();
    // Whether an INCR transfer to another program is under way, which wants serving soon.
    bool busy() const;
    // The descriptor of the layer's connection, readable when other programs ask.
    int getfd() const;
    // Whether events already read off the connection wait to be served.
    bool queued() const;

private:
    struct Impl;
    HXXClipboard(Impl *i, int w) : impl(i), which(w) {}
    Impl *impl;
    int which;                          // the selection: 0 CLIPBOARD, 1 PRIMARY
    HXXClipboard *second = nullptr;     // the primary selection's, once asked for
};

#endif
