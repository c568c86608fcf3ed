// The system clipboard the screen puts the engine's copies on and reads other programs'
// from, in two flavours: "TEXT", Mac Roman with a return between lines, and "PNG", a
// picture. A real display's clipboard (HXXClipboard on X, else HXSDLClipboard) translates
// to and from its own forms; without one the engine keeps a clipboard of its own, in this
// process.
#ifndef HX_SYSCLIPBOARD_H
#define HX_SYSCLIPBOARD_H

#include <string>
#include <vector>

extern const char HXtextflavour[];      // "TEXT"
extern const char HXpictureflavour[];   // "PNG"

class HXSysClipboard {
public:
    virtual ~HXSysClipboard() {}
    // The flavours held, in the order offered.
    virtual std::vector<std::string> flavours() = 0;
    // The data of a flavour; false when it is not held.
    virtual bool get(const char *flavour, std::string &data) = 0;
    // Adds a flavour to what the clipboard holds; false when it cannot be put there.
    virtual bool put(const char *flavour, const std::string &data) = 0;
    // Empties it; false when it cannot be emptied.
    virtual bool clear() = 0;
    // Whether what it holds is the engine's; an engine alone with its clipboard holds it.
    virtual bool owned() { return true; }
    // Whether another program has put something there since it was last asked; an engine
    // alone with its clipboard never finds that. With ask the display is asked who holds
    // it now; without, what it told so far is taken, and its word comes late: input read
    // just after another program took the clipboard can come before it.
    virtual bool taken(bool) { return false; }
};

// The clipboard of a process without a display.
class HXMemoryClipboard : public HXSysClipboard {
    std::vector<std::pair<std::string, std::string>> items;

public:
    std::vector<std::string> flavours() override;
    bool get(const char *flavour, std::string &data) override;
    bool put(const char *flavour, const std::string &data) override;
    bool clear() override;
};

#endif
