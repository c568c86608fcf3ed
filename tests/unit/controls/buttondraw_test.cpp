// Button drawing: every style and menu mode under the Macintosh, Motif and Windows 95
// looks, compared with the reference images, and the geometry the looks fix, read from a
// drawing context that writes down what it is asked.
//
// To make the reference images again on purpose: HX_REGENERATE_SNAPSHOTS=1
// build-test/tests/hx_unit --gtest_filter='ButtonDraw*', then look at them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/HXButton.h"
#include "fields/HXField.h"
#include "text/HXLine.h"
#include "raster/HXFont.h"
#include "stacks/HXDispatch.h"
#include "tests/unit/objects/modeltest.h"
#include "tests/unit/screen/screentest.h"
#include "tests/unit/snapshot.h"

using namespace modeltest;

namespace {

// A button of the table: its name, and the properties set on it, in order.
struct Look {
    const char *name;
    std::vector<std::pair<Properties, const char *>> props;
};

const Look looks[] = {
    {"Standard", {}},
    {"Hilited", {{P_HILITE, "true"}}},
    {"Default", {{P_DEFAULT, "true"}}},
    {"Disabled", {{P_DISABLED, "true"}}},
    {"Transparent", {{P_STYLE, "transparent"}}},
    {"Opaque", {{P_STYLE, "opaque"}}},
    {"Shadow", {{P_STYLE, "shadow"}}},
    {"Roundrect", {{P_STYLE, "roundrect"}}},
    {"Oval", {{P_STYLE, "oval"}}},
    {"Rectangle", {{P_STYLE, "rectangle"}}},
    {"Check", {{P_STYLE, "checkbox"}}},
    {"Checked", {{P_STYLE, "checkbox"}, {P_HILITE, "true"}}},
    {"Radio", {{P_STYLE, "radiobutton"}}},
    {"Chosen", {{P_STYLE, "radiobutton"}, {P_HILITE, "true"}}},
    {"Popup", {{P_STYLE, "menu"}, {P_MENU_MODE, "popup"}, {P_TEXT, "One\nTwo"}}},
    {"Option", {{P_STYLE, "menu"}, {P_MENU_MODE, "option"}, {P_TEXT, "One\nTwo"}}},
    {"Pulldown", {{P_STYLE, "menu"}, {P_MENU_MODE, "pulldown"}, {P_TEXT, "One\nTwo"}}},
    {"Cascade", {{P_STYLE, "menu"}, {P_MENU_MODE, "cascade"}}},
    {"Combo", {{P_STYLE, "menu"}, {P_MENU_MODE, "combobox"}, {P_TEXT, "One\nTwo"},
               {P_LABEL, "One"}}},
    {"Tabbed", {{P_STYLE, "menu"}, {P_MENU_MODE, "tabbed"}, {P_TEXT, "One\n(Off\nThree"},
                {P_MENU_HISTORY, "1"}, {P_SHOW_NAME, "false"}}},
    {"Label", {{P_LABEL_WIDTH, "40"}, {P_LABEL, "Right"}, {P_TEXT_ALIGN, "right"}}},
};

class ButtonDraw : public Model {
protected:
    TestScreen *screen = nullptr;
    drawable *target = nullptr;
    uint2 oldlook = LF_MAC;

    void SetUp() override
    {
        Model::SetUp();
        delete HXscreen;
        screen = new TestScreen(32);
        screen->open();
        HXscreen = screen;
        HXdispatcher = new HXDispatch;
        HXtemplatefield = new HXField;
        oldlook = HXlook;
    }
    void TearDown() override
    {
        HXlook = oldlook;
        if (target != nullptr)
            screen->freepixmap(target);
        Model::TearDown();
        delete HXtemplatefield;
        HXtemplatefield = nullptr;
        delete HXdispatcher;
        HXdispatcher = nullptr;
    }
    HXButton *make(const char *name, HXRectangle r)
    {
        HXButton *b = new HXButton;
        b->setname(strclone(name));
        b->setid(stack->newid());
        b->setrect(r);
        stack->appendcontrol(b);
        card->newcontrol(b, false);
        recorder->names[b] = name;
        return b;
    }
    void set(HXObject *o, Properties which, const char *value)
    {
        HXExecPoint ep;
        ep.setsvalue(HXString(value));
        EXPECT_EQ(o->setprop(0, which, ep, HXString(), HXString(), false), ES_NORMAL)
            << which << " " << value;
    }
    // A white pixmap of a size, the drawing's destination.
    void blank(uint2 width, uint2 height)
    {
        if (target != nullptr)
            screen->freepixmap(target);
        target = screen->createpixmap(width, height, 0, false);
        ASSERT_NE(target, nullptr);
        HXPixmap *p = target->pixmap;
        for (int y = 0; y < p->getheight(); y++)
            for (int x = 0; x < p->getwidth(); x++)
                p->setrgb(x, y, 0xFFFFFF);
        screen->setdest(target, 0);
    }
    void draw(HXButton *b)
    {
        screen->setclip(b->getrect());
        b->draw(screen, b->getrect());
        screen->clearclip();
    }
};

// The table of buttons in three columns under each look.
TEST_F(ButtonDraw, EveryStyleUnderEachLook)
{
    struct {
        uint2 look;
        const char *image;
    } cases[] = {
        {LF_MAC, "buttons-mac.png"},
        {LF_MOTIF, "buttons-motif.png"},
        {LF_WIN95, "buttons-win95.png"},
    };
    for (const auto &c : cases) {
        HXlook = c.look;
        std::vector<HXButton *> made;
        int i = 0;
        for (const Look &l : looks) {
            HXRectangle r = {(int2)(10 + (i % 3) * 130), (int2)(10 + (i / 3) * 36), 110,
                             strcmp(l.name, "Tabbed") == 0 ? (uint2)30 : (uint2)24};
            HXButton *b = make(l.name, r);
            for (const auto &p : l.props)
                set(b, p.first, p.second);
            made.push_back(b);
            i++;
        }
        openstack();
        blank(410, (uint2)(20 + ((i + 2) / 3) * 36));
        for (HXButton *b : made)
            draw(b);
        comparesnapshot(screen, target, c.image);
        stack->getcurcard()->close();
        stack->close();
        for (HXButton *b : made) {
            card->removecontrol(b, false, false);
            stack->removecontrol(b);
            delete b;
        }
    }
}

// A context that also writes down text, lines, polygons and the shapes of round styles.
class LogDC : public ShapeDC {
public:
    LogDC()
    {
        white = {0, 0xFFFF, 0xFFFF, 0xFFFF, 0, 0};
        gray = {0, 0x8080, 0x8080, 0x8080, 0, 0};
    }
    int4 textwidth(HXFontStruct *font, const char *text, uint2 length) override
    {
        return HXF_textwidth(font, text, length);
    }
    void drawtext(int2 x, int2 y, const char *s, uint2 n, HXFontStruct *, Boolean) override
    {
        calls.push_back("text " + std::to_string(x) + "," + std::to_string(y) + " "
                        + std::string(s, n));
    }
    void fillroundrect(const HXRectangle &r, uint2) override
    {
        calls.push_back("fillround " + str(r));
    }
    void fillarc(const HXRectangle &r, uint2, uint2) override { calls.push_back("fillarc " + str(r)); }
};

// What the looks fix, one case a row: the button, the look, and a call (or its absence)
// the drawing must make.
struct Geometry {
    const char *what;
    uint2 look;
    std::vector<std::pair<Properties, const char *>> props;
    const char *call;       // the first word is the kind of call; "!" before it: none such
};

const Geometry geometries[] = {
    {"a transparent button paints no background", LF_MAC, {{P_STYLE, "transparent"}},
     "!fillrect"},
    {"a hilited Motif check box fills its box with the hilite colour", LF_MOTIF,
     {{P_STYLE, "checkbox"}, {P_HILITE, "true"}}, "fillrect 16,15,9,9"},
    {"the fill before it is the accent colour", LF_MOTIF,
     {{P_STYLE, "checkbox"}, {P_HILITE, "true"}}, "fore 0,0,128"},
    {"a Motif cascade arrow in a 20-pixel item has its tip 6 from the right", LF_MOTIF,
     {{P_STYLE, "menu"}, {P_MENU_MODE, "cascade"}}, "lines 104,20"},
    {"the label column holds the name at the left edge plus the margin", LF_MAC,
     {{P_LABEL_WIDTH, "50"}, {P_LABEL, "L"}}, "text 14,"},
    {"and the border starts 50 further right", LF_MAC,
     {{P_LABEL_WIDTH, "50"}, {P_LABEL, "L"}}, "lines 62,10"},
    {"an opaque oval fills an ellipse", LF_MAC, {{P_STYLE, "oval"}, {P_OPAQUE, "true"}},
     "fillarc 10,10,100,20"},
    {"a round rectangle fills within half its border", LF_MAC, {{P_STYLE, "roundrect"}},
     "fillround 11,11,98,18"},
    {"an unhilited menu item with showHilite shows no mark", LF_WIN95,
     {{P_STYLE, "checkbox"}, {P_SHOW_HILITE, "true"}}, "!lines 15,"},
};

class Geometries : public ButtonDraw, public ::testing::WithParamInterface<Geometry> {};

TEST_P(Geometries, TheLooksPlaceTheirPieces)
{
    const Geometry &g = GetParam();
    HXlook = g.look;
    HXButton *b = make("B", {10, 10, 100, 20});
    for (const auto &p : g.props)
        set(b, p.first, p.second);
    openstack();
    LogDC dc;
    b->draw(&dc, b->getrect());
    std::string call = g.call;
    bool none = call[0] == '!';
    if (none)
        call = call.substr(1);
    bool found = false;
    for (const std::string &c : dc.calls)
        if (c.compare(0, call.size(), call) == 0)
            found = true;
    std::string log;
    for (const std::string &c : dc.calls)
        log += c + "\n";
    EXPECT_EQ(found, !none) << g.what << "\n" << log;
}

INSTANTIATE_TEST_SUITE_P(Button, Geometries, ::testing::ValuesIn(geometries));

// Under Windows 95 a hilited threeD push button draws its label one pixel right and down,
// and a disabled one draws it twice, light one pixel right and down, then dark on top.
TEST_F(ButtonDraw, WindowsLabelsMoveAndEmboss)
{
    HXlook = LF_WIN95;
    HXButton *b = make("B", {10, 10, 100, 20});
    openstack();
    auto texts = [&](HXButton *button) {
        LogDC dc;
        button->draw(&dc, button->getrect());
        Log out;
        std::string fore;
        for (const std::string &c : dc.calls) {
            if (c.compare(0, 5, "fore ") == 0)
                fore = c;
            if (c.compare(0, 5, "text ") == 0)
                out.push_back(c + " " + fore);
        }
        return out;
    };
    Log plain = texts(b);
    ASSERT_EQ(plain.size(), 1u);
    int x, y;
    ASSERT_EQ(sscanf(plain[0].c_str(), "text %d,%d", &x, &y), 2);
    set(b, P_HILITE, "true");
    Log hilited = texts(b);
    ASSERT_EQ(hilited.size(), 1u);
    EXPECT_EQ(hilited[0].substr(0, hilited[0].find(' ', 5)),
              "text " + std::to_string(x + 1) + "," + std::to_string(y + 1));
    set(b, P_HILITE, "false");
    set(b, P_DISABLED, "true");
    Log disabled = texts(b);
    ASSERT_EQ(disabled.size(), 2u);
    EXPECT_EQ(disabled[0], "text " + std::to_string(x + 1) + "," + std::to_string(y + 1)
                               + " B fore 255,255,255");
    EXPECT_EQ(disabled[1], "text " + std::to_string(x) + "," + std::to_string(y)
                               + " B fore 0,0,0");
}

// A hilited opaque button with hiliteFill draws its label reversed: white on the hilite
// fill, unless an owner gives the foreground a colour.
TEST_F(ButtonDraw, HilitedLabelsShowOnTheirFill)
{
    struct {
        uint2 look;
        const char *style;
        const char *owner;  // the card's foreColor, or none
        const char *label;  // the colour the label is drawn in
    } cases[] = {
        {LF_MAC, "rectangle", nullptr, "fore 255,255,255"},
        {LF_MAC, "opaque", nullptr, "fore 255,255,255"},
        {LF_MOTIF, "standard", nullptr, "fore 255,255,255"},
        {LF_MAC, "rectangle", "red", "fore 255,0,0"},
    };
    HXButton *b = make("B", {10, 10, 100, 20});
    openstack();
    for (const auto &c : cases) {
        HXlook = c.look;
        set(card, P_FORE_COLOR, c.owner != nullptr ? c.owner : "");
        set(b, P_STYLE, c.style);
        set(b, P_HILITE_FILL, "true");
        set(b, P_HILITE, "true");
        LogDC dc;
        b->draw(&dc, b->getrect());
        std::string fore, drawn;
        for (const std::string &call : dc.calls) {
            if (call.compare(0, 5, "fore ") == 0)
                fore = call;
            if (call.compare(0, 5, "text ") == 0)
                drawn = fore;
        }
        EXPECT_EQ(drawn, c.label) << c.style << " " << c.look;
    }
}

} // namespace
