// libFuzzer target for buttons: an input with an even first byte is a button record (after
// its tag) of the file version the byte picks; one that is read whole is written, read
// back and written again, and the two writings must be the same bytes. An input with an
// odd first byte is menu text for a menu button of the mode and look the second byte picks,
// with the third byte as its menu history: the menu is built, its label and selection
// read, the button and every item drawn, and the menu freed; the same text fills a menu
// of the menu bar, as a Help menu or raw by the second byte.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "controls/HXButton.h"
#include "fields/HXField.h"
#include "foundation/HXDC.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXIO.h"
#include "foundation/HXUtil.h"
#include "objects/HXCard.h"
#include "objects/HXCliplist.h"
#include "objects/HXSellist.h"
#include "objects/HXUndolist.h"
#include "screen/HXMenus.h"
#include "stacks/HXStack.h"
#include "stacks/HXStacklist.h"
#include "tests/fuzz/recordfuzz.h"

namespace {

HXStack *stack = nullptr;
HXCard *card = nullptr;

const char *const versions[] = {"2.4", "2.3", "2.0", "1.4"};
const char *const modes[] = {"pulldown", "popup", "option", "cascade", "combobox", "tabbed"};
const uint2 lookvalues[] = {LF_MAC, LF_MOTIF, LF_WIN95, LF_AM};

void init()
{
    fuzz::initengine();
    HXundos = new HXUndolist;
    HXselected = new HXSellist;
    HXclipboard = new HXCliplist;
    HXstacks = new HXStacklist;
    HXtemplatefield = new HXField;
    HXtemplatebutton = new HXButton;
    stack = new HXStack;
    stack->setname(strclone("fuzz"));
    card = new HXCard;
    card->setid(stack->newid());
    card->setparent(stack);
    stack->appendcard(card);
}

std::string writeone(HXButton *b)
{
    IO_stat stat = IO_NORMAL;
    std::string out = fuzz::writeout([&](IO_header *stream) { stat = b->save(stream); });
    return stat == IO_NORMAL ? out : std::string();
}

// A new button read from a record after its tag; none when the record fails.
HXButton *readone(const std::string &bytes, const char *version)
{
    IO_header stream(nullptr, 0, 0, nullptr, const_cast<char *>(bytes.data()),
                     (uint4)bytes.size(), IOF_BORROWED);
    HXButton *b = new HXButton;
    b->setparent(card);
    if (b->load(&stream, version) != IO_NORMAL) {
        delete b;
        return nullptr;
    }
    return b;
}

void records(const std::string &bytes, const char *version)
{
    HXButton *first = readone(bytes, version);
    if (first == nullptr)
        return;
    std::string once = writeone(first);
    delete first;
    if (once.empty())
        return;
    HXButton *again = readone(once.substr(1), "2.4");
    if (again == nullptr)
        abort();    // what the engine wrote must read back
    std::string twice = writeone(again);
    delete again;
    fuzz::samewritings(once, twice);
}

void drawitems(HXDC &dc, HXStack *menu, int depth)
{
    if (menu == nullptr || depth > 40)
        return;
    HXControl *c = menu->getcontrols();
    if (c == nullptr)
        return;
    do {
        c->draw(&dc, c->getrect());
        if (c->gettype() == CT_BUTTON)
            drawitems(dc, static_cast<HXButton *>(c)->getmenu(), depth + 1);
        c = c->next();
    } while (c != menu->getcontrols());
}

void menus(const std::string &text, uint1 choice, uint1 history)
{
    HXlook = lookvalues[(choice >> 4) % 4];
    HXButton *b = new HXButton;
    b->setname(strclone("M"));
    b->setid(stack->newid());
    b->setrect({10, 10, 120, 24});
    stack->appendcontrol(b);
    card->newcontrol(b, false);
    auto set = [b](Properties which, const std::string &value) {
        HXExecPoint ep;
        ep.setsvalue(HXString(value.data(), (uint4)value.size()));
        (void)b->setprop(0, which, ep, HXString(), HXString(), false);
    };
    set(P_STYLE, "menu");
    set(P_MENU_MODE, modes[choice % 6]);
    set(P_MENU_LINES, std::to_string(1 + history % 7));
    b->open();
    set(P_TEXT, text);
    (void)b->findmenu();
    b->setmenuhistory((int2)(int1)history);
    HXExecPoint ep;
    b->selectedtext(ep);
    b->selectedchunk(ep);
    HXDC dc;
    b->draw(&dc, b->getrect());
    drawitems(dc, b->getmenu(), 0);
    set(P_TEXT, "");
    b->close();
    HXMenulist bar;
    HXMenu *m = bar.newmenu(2, "M");
    bar.appendtobar(2);
    (void)bar.addmenuitemsandsubmenu(2, m, text, (choice & 0x40) != 0, (choice & 0x80) != 0);
    int2 id;
    uint2 item;
    (void)bar.menukey(text.empty() ? 'a' : text[0], id, item);
    bar.freemenuandid(2);
    card->removecontrol(b, false, false);
    stack->removecontrol(b);
    delete b;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (stack == nullptr)
        init();
    if (size == 0)
        return 0;
    if ((data[0] & 1) == 0)
        records(std::string((const char *)data + 1, size - 1), versions[(data[0] >> 1) % 4]);
    else if (size >= 3)
        menus(std::string((const char *)data + 3, size - 3), data[1], data[2]);
    HXeerror->clear();
    HXperror->clear();
    return 0;
}
