// The properties every object has, through getprop and setprop, with their error codes.
#include "modeltest.h"
#include "fields/HXTextAtts.h"

using namespace modeltest;

namespace {

class Properties_ : public Model {
protected:
    Button *b = nullptr;
    void SetUp() override
    {
        Model::SetUp();
        b = button(card, "B", 10, 20, 30, 40);
        // Controls of an open card have it as their owner.
        card->open();
    }
};

struct FlagCase {
    Properties which;
    uint4 bit;
    bool inverted;
    bool extra;     // a bit of the extra flags
};

const FlagCase flagcases[] = {
    {P_SHOW_BORDER, OF_SHOW_BORDER, false, false},
    {P_OPAQUE, OF_OPAQUE, false, false},
    {P_FILLED, OF_OPAQUE, false, false},
    {P_SHADOW, OF_SHADOW, false, false},
    {P_THREED, OF_3D, false, false},
    {P_VISIBLE, OF_VISIBLE, false, false},
    {P_INVISIBLE, OF_VISIBLE, true, false},
    {P_DISABLED, OF_DISABLED, false, false},
    {P_ENABLED, OF_DISABLED, true, false},
    {P_TRAVERSAL_ON, OF_TRAVERSAL_ON, false, false},
    {P_LOCK_LOCATION, OF_LOCK_LOCATION, false, false},
    {P_CANT_SELECT, EF_CANT_SELECT, false, true},
    {P_SHOW_FOCUS_BORDER, EF_NO_FOCUS_BORDER, true, true},
};

} // namespace

TEST_F(Properties_, FlagsReadAndSetAsBooleans)
{
    for (const FlagCase &c : flagcases) {
        for (bool on : {true, false}) {
            ASSERT_EQ(set(b, c.which, on ? "true" : "false"), ES_NORMAL) << c.which;
            bool bit = c.extra ? b->getextraflag((uint1)c.bit) : b->getflag(c.bit);
            EXPECT_EQ(bit, on != c.inverted) << c.which;
            EXPECT_EQ(get(b, c.which), on ? "true" : "false") << c.which;
        }
        EXPECT_EQ(set(b, c.which, "maybe"), ES_ERROR) << c.which;
        EXPECT_EQ(errors(), (std::vector<int>{351})) << c.which;
        EXPECT_EQ(get(b, c.which), "false") << c.which;
    }
}

TEST_F(Properties_, GeometryReadsInEveryForm)
{
    const struct {
        Properties which;
        const char *value;
    } cases[] = {
        {P_LOCATION, "25,40"}, {P_LEFT, "10"},          {P_TOP, "20"},
        {P_RIGHT, "40"},       {P_BOTTOM, "60"},        {P_TOP_LEFT, "10,20"},
        {P_TOP_RIGHT, "40,20"}, {P_BOTTOM_LEFT, "10,60"}, {P_BOTTOM_RIGHT, "40,60"},
        {P_WIDTH, "30"},       {P_HEIGHT, "40"},        {P_RECTANGLE, "10,20,40,60"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(get(b, c.which), c.value) << c.which;
}

TEST_F(Properties_, GeometrySetsMoveAndResize)
{
    const struct {
        Properties which;
        const char *value;
        bool lockloc;
        const char *rect;   // after, or the error code's text
        int error;
    } cases[] = {
        {P_LOCATION, "100,100", false, "85,80,115,120", 0},
        {P_TOP_LEFT, "0,0", false, "0,0,30,40", 0},
        {P_TOP_RIGHT, "100,0", false, "70,0,100,40", 0},
        {P_BOTTOM_LEFT, "0,100", false, "0,60,30,100", 0},
        {P_BOTTOM_RIGHT, "100,100", false, "70,60,100,100", 0},
        {P_LEFT, "5", false, "5,20,35,60", 0},
        {P_RIGHT, "100", false, "70,20,100,60", 0},
        {P_TOP, "-5", false, "10,-5,40,35", 0},
        {P_BOTTOM, "100", false, "10,60,40,100", 0},
        // The centre stays, unless the location is locked.
        {P_WIDTH, "20", false, "15,20,35,60", 0},
        {P_WIDTH, "20", true, "10,20,30,60", 0},
        {P_HEIGHT, "0", false, "10,39,40,40", 0},
        {P_RECTANGLE, "1,2,3,4", false, "1,2,3,4", 0},
        {P_RECTANGLE, "5,5,5,5", false, "5,5,6,6", 0},
        {P_LOCATION, "7", false, "10,20,40,60", 354},
        {P_WIDTH, "wide", false, "10,20,40,60", 353},
        {P_RECTANGLE, "1,2,3", false, "10,20,40,60", 355},
    };
    for (const auto &c : cases) {
        b->setrect({10, 20, 30, 40});
        b->setflag(c.lockloc, OF_LOCK_LOCATION);
        Exec_stat stat = set(b, c.which, c.value);
        EXPECT_EQ(stat, c.error == 0 ? ES_NORMAL : ES_ERROR) << c.which << " " << c.value;
        if (c.error != 0) {
            EXPECT_EQ(errors(), (std::vector<int>{c.error}));
        }
        EXPECT_EQ(get(b, P_RECTANGLE), c.rect) << c.which << " " << c.value;
    }
}

TEST_F(Properties_, NumbersOfTheObject)
{
    EXPECT_EQ(set(b, P_BORDER_WIDTH, "5"), ES_NORMAL);
    EXPECT_EQ(get(b, P_PEN_WIDTH), "5");
    EXPECT_EQ(set(b, P_SHADOW_OFFSET, "-3"), ES_NORMAL);
    EXPECT_EQ(get(b, P_SHADOW_OFFSET), "-3");
    // An integer given to "shadow" sets the offset and turns the shadow on.
    EXPECT_EQ(set(b, P_SHADOW, "7"), ES_NORMAL);
    EXPECT_EQ(get(b, P_SHADOW), "true");
    EXPECT_EQ(get(b, P_SHADOW_OFFSET), "7");
    EXPECT_EQ(set(b, P_ALT_ID, "12"), ES_NORMAL);
    EXPECT_EQ(get(b, P_ALT_ID), "12");
    EXPECT_EQ(set(b, P_ALT_ID, "x"), ES_ERROR);
    EXPECT_EQ(set(b, P_BORDER_WIDTH, ""), ES_ERROR);
    EXPECT_EQ(errors(), (std::vector<int>{353, 353}));
}

TEST_F(Properties_, InkByName)
{
    EXPECT_EQ(get(b, P_INK), "srcCopy");
    EXPECT_EQ(set(b, P_INK, "srcXor"), ES_NORMAL);
    EXPECT_EQ(get(b, P_INK), "srcXor");
    EXPECT_EQ(set(b, P_INK, "sparkle"), ES_NORMAL);   // no ink: nothing changes, no error
    EXPECT_EQ(get(b, P_INK), "srcXor");
    EXPECT_TRUE(HXeerror->isempty());
}

TEST_F(Properties_, NameChangesSendNameChanged)
{
    EXPECT_EQ(set(b, P_NAME, "one\ntwo"), ES_NORMAL);
    EXPECT_EQ(get(b, P_SHORT_NAME), "one_two");
    EXPECT_EQ(recorder->only({"nameChanged"}), (Log{"B:nameChanged(B,one_two)"}));
    recorder->log.clear();
    EXPECT_EQ(set(b, P_NAME, "one_two"), ES_NORMAL);  // equal: nothing sent
    EXPECT_EQ(set(b, P_NAME, ""), ES_NORMAL);
    EXPECT_EQ(b->getname(), nullptr);
    EXPECT_EQ(recorder->only({"nameChanged"}), (Log{"B:nameChanged(one_two,)"}));
}

TEST_F(Properties_, OwnerForms)
{
    HXGroup *g = group(card, "G");
    Button *inner = child(g, "I", 0, 0);
    EXPECT_EQ(get(inner, P_OWNER), "group \"G\"");
    EXPECT_EQ(get(inner, P_SHORT_OWNER), "G");
    EXPECT_EQ(get(b, P_OWNER), "card id 1002");
    EXPECT_EQ(get(root, P_OWNER), "");
}

TEST_F(Properties_, LayerAndNumberOnTheCard)
{
    Button *second = button(card, "C", 0, 0);
    HXGroup *g = group(card, "G");
    Button *inner = child(g, "I", 0, 0);
    EXPECT_EQ(get(b, P_LAYER), "1");
    EXPECT_EQ(get(second, P_LAYER), "2");
    EXPECT_EQ(get(g, P_LAYER), "3");
    EXPECT_EQ(get(inner, P_LAYER), "4");
    EXPECT_EQ(get(inner, P_NUMBER), "3");
    // With HyperCard addressing a grouped button counts among the background's.
    stack->setflag(true, HX_STACK_HC_ADDRESSING);
    EXPECT_EQ(get(second, P_NUMBER), "2");
    g->setflag(false, GF_NOT_BACKGROUND);
    EXPECT_EQ(get(inner, P_NUMBER), "1");
    EXPECT_EQ(get(inner, P_ABBREVIATED_ID), "bkgnd button id " + std::to_string(inner->getid()));
}

TEST_F(Properties_, LayerSetThroughTheCard)
{
    Button *c = button(card, "C", 0, 0);
    Button *d = button(card, "D", 0, 0);
    EXPECT_EQ(set(d, P_LAYER, "bottom"), ES_NORMAL);
    EXPECT_EQ(get(d, P_LAYER), "1");
    EXPECT_EQ(get(b, P_LAYER), "2");
    EXPECT_EQ(set(d, P_LAYER, "top"), ES_NORMAL);
    EXPECT_EQ(get(d, P_LAYER), "3");
    EXPECT_EQ(set(b, P_LAYER, "2"), ES_NORMAL);
    EXPECT_EQ(get(c, P_LAYER), "1");
    EXPECT_EQ(get(b, P_LAYER), "2");
    EXPECT_EQ(set(b, P_LAYER, "up"), ES_ERROR);
    EXPECT_EQ(errors(), (std::vector<int>{348}));
    card->close();
    // A closed card refuses.
    EXPECT_EQ(set(b, P_LAYER, "1"), ES_ERROR);
    EXPECT_EQ(errors(), (std::vector<int>{344}));
}

TEST_F(Properties_, ScriptIsParsedWhenSet)
{
    setscript(b, "on mouseUp\nend mouseUp");
    EXPECT_EQ(get(b, P_SCRIPT), "on mouseUp\nend mouseUp\n");
    EXPECT_TRUE(b->getflag(OF_SCRIPT));
    EXPECT_NE(b->gethlist(), nullptr);
    EXPECT_EQ(HXresult->getformat(), 0);
    // A script that does not parse: its errors become the result, the list is left empty.
    setscript(b, "on mouseUp\nif\nend mouseUp\n");
    EXPECT_EQ(b->gethlist(), nullptr);
    EXPECT_FALSE(HXresult->isempty());
    EXPECT_TRUE(HXperror->isempty());
    setscript(b, "");
    EXPECT_FALSE(b->getflag(OF_SCRIPT));
    EXPECT_EQ(get(b, P_SCRIPT), "");
    // A stack that is not unlocked refuses reading and setting.
    stack->setstate(false, HX_STACK_S_KEYED);
    HXExecPoint ep;
    EXPECT_EQ(b->getprop(0, P_SCRIPT, ep, HXString(), false), ES_ERROR);
    EXPECT_EQ(set(b, P_SCRIPT, "on a\nend a"), ES_ERROR);
    EXPECT_EQ(errors(), (std::vector<int>{563, 563}));
}

// A button that pretends one of its handlers runs.
class Running : public Button {
public:
    void depth(uint4 d) { scriptdepth = d; }
};

TEST_F(Properties_, ScriptCannotBeReplacedWhileItRuns)
{
    Running r;
    r.setparent(card);
    r.setid(99);
    setscript(&r, "on mouseUp\nend mouseUp\n");
    r.depth(1);
    EXPECT_EQ(set(&r, P_SCRIPT, "on a\nend a"), ES_ERROR);
    EXPECT_EQ(errors(), (std::vector<int>{359}));
    EXPECT_EQ(get(&r, P_SCRIPT), "on mouseUp\nend mouseUp\n");
    r.depth(0);
}

TEST_F(Properties_, ColoursByNameAndNumbers)
{
    EXPECT_EQ(get(b, P_FORE_COLOR), "");
    EXPECT_EQ(set(b, P_FORE_COLOR, ""), ES_NORMAL);     // nothing set: a no-op
    EXPECT_EQ(set(b, P_FORE_COLOR, "red"), ES_NORMAL);
    EXPECT_EQ(get(b, P_FORE_COLOR), "red");
    EXPECT_EQ(get(b, P_PEN_COLOR), "red");
    EXPECT_EQ(set(b, P_BACK_COLOR, "10,20,30"), ES_NORMAL);
    EXPECT_EQ(get(b, P_BRUSH_COLOR), "10,20,30");
    EXPECT_EQ(get(b, P_COLORS), "red\n10,20,30\n\n\n\n\n\n");
    EXPECT_EQ(set(b, P_FORE_COLOR, "not a colour"), ES_ERROR);
    EXPECT_EQ(errors(), (std::vector<int>{342}));
    EXPECT_EQ(get(b, P_FORE_COLOR), "red");
    // Unset slots come from the owners only when the effective value is asked.
    EXPECT_EQ(set(card, P_HILITE_COLOR, "blue"), ES_NORMAL);
    EXPECT_EQ(get(b, P_HILITE_COLOR), "");
    EXPECT_EQ(get(b, P_HILITE_COLOR, true), "blue");
    EXPECT_EQ(set(b, P_COLORS, "\ngreen"), ES_NORMAL);
    EXPECT_EQ(get(b, P_COLORS), "\ngreen\n\n\n\n\n\n");
    EXPECT_EQ(set(b, P_COLORS, "green\nnot a colour"), ES_ERROR);
    EXPECT_EQ(errors(), (std::vector<int>{343}));
    EXPECT_EQ(get(b, P_COLORS), "\ngreen\n\n\n\n\n\n");
}

TEST_F(Properties_, PatternsAndColoursShareSlots)
{
    const struct {
        const char *value;
        const char *read;
        uint4 stored;
    } cases[] = {{"5", "5", 141}, {"200", "64", 200}, {"136", "136", 136}, {"1", "1", 137}};
    for (const auto &c : cases) {
        ASSERT_EQ(set(b, P_FORE_PATTERN, c.value), ES_NORMAL);
        EXPECT_EQ(get(b, P_FORE_PATTERN), c.read) << c.value;
        EXPECT_EQ(get_uint4(written([this](IO_header *s) { return b->save(s); }).data() + 19),
                  c.stored)
            << c.value;
    }
    ASSERT_EQ(set(b, P_FORE_COLOR, "red"), ES_NORMAL);
    EXPECT_EQ(get(b, P_FORE_PATTERN), "");      // a colour takes the slot
    ASSERT_EQ(set(b, P_FORE_PATTERN, "3"), ES_NORMAL);
    EXPECT_EQ(get(b, P_FORE_COLOR), "");        // and a pattern takes it back
    EXPECT_EQ(set(b, P_BACK_PATTERN, "-1"), ES_ERROR);
    EXPECT_EQ(errors(), (std::vector<int>{358}));
    // One line sets the foreground pattern and clears the others.
    ASSERT_EQ(set(b, P_PATTERNS, "1\n2\n3"), ES_NORMAL);
    EXPECT_EQ(get(b, P_PATTERNS), "1\n2\n3\n\n\n\n\n");
    ASSERT_EQ(set(b, P_PATTERNS, "9"), ES_NORMAL);
    EXPECT_EQ(get(b, P_PATTERNS), "9\n\n\n\n\n\n\n");
    // A failing line leaves the slots before it set.
    EXPECT_EQ(set(b, P_PATTERNS, "4\nx"), ES_ERROR);
    EXPECT_EQ(get(b, P_PATTERNS), "4\n\n\n\n\n\n\n");
    EXPECT_EQ(get(b, P_BRUSH_PATTERN), "");
}

// A screen that counts the colours it allocates and releases.
class CountingUIDC : public HXUIDC {
public:
    int held = 0;
    Boolean alloccolor(HXColor &c, Boolean) override
    {
        held++;
        c.pixel = (uint4)(c.red >> 8);
        return true;
    }
    void freecolor(HXColor &) override { held--; }
};

TEST_F(Properties_, ColoursAreAllocatedOnlyWhileOpen)
{
    card->close();
    delete HXscreen;
    CountingUIDC *screen = new CountingUIDC;
    HXscreen = screen;
    ASSERT_EQ(set(b, P_FORE_COLOR, "red"), ES_NORMAL);
    EXPECT_EQ(screen->held, 0);
    b->open();
    EXPECT_EQ(screen->held, 1);
    EXPECT_EQ(get(b, P_FORE_PIXEL), "255");
    ASSERT_EQ(set(b, P_BACK_COLOR, "blue"), ES_NORMAL);
    EXPECT_EQ(screen->held, 2);
    ASSERT_EQ(set(b, P_FORE_COLOR, "green"), ES_NORMAL);
    EXPECT_EQ(screen->held, 2);
    b->close();
    EXPECT_EQ(screen->held, 0);
    EXPECT_EQ(get(b, P_FORE_PIXEL), "");
}

TEST_F(Properties_, TextAttributesOwnOrInherited)
{
    EXPECT_EQ(get(b, P_TEXT_FONT), "");
    EXPECT_EQ(get(b, P_TEXT_FONT, true), "helvetica");
    EXPECT_EQ(get(b, P_TEXT_SIZE, true), "14");
    EXPECT_EQ(get(b, P_TEXT_HEIGHT, true), "18");
    ASSERT_EQ(set(b, P_TEXT_SIZE, "12"), ES_NORMAL);
    EXPECT_TRUE(b->getflag(OF_HAS_FONT));
    EXPECT_EQ(get(b, P_TEXT_SIZE), "12");
    EXPECT_EQ(get(b, P_TEXT_HEIGHT), "16");
    EXPECT_EQ(get(b, P_TEXT_FONT), "helvetica");
    ASSERT_EQ(set(b, P_TEXT_STYLE, "Bold, Italic"), ES_NORMAL);
    EXPECT_EQ(get(b, P_TEXT_STYLE), "bold,italic");
    // The owner's size, an own font kept.
    ASSERT_EQ(set(card, P_TEXT_SIZE, "20"), ES_NORMAL);
    ASSERT_EQ(set(b, P_TEXT_SIZE, ""), ES_NORMAL);
    EXPECT_TRUE(b->getflag(OF_HAS_FONT));
    EXPECT_EQ(get(b, P_TEXT_SIZE), "20");
    // An empty font gives the font up.
    ASSERT_EQ(set(b, P_TEXT_FONT, ""), ES_NORMAL);
    EXPECT_FALSE(b->getflag(OF_HAS_FONT));
    EXPECT_EQ(get(b, P_TEXT_STYLE), "");
    EXPECT_EQ(get(b, P_TEXT_SIZE, true), "20");
    EXPECT_EQ(set(b, P_TEXT_SIZE, "big"), ES_ERROR);
    EXPECT_EQ(set(b, P_TEXT_ALIGN, "middle"), ES_ERROR);
    EXPECT_EQ(errors(), (std::vector<int>{362, 341}));
    ASSERT_EQ(set(b, P_TEXT_ALIGN, "Center"), ES_NORMAL);
    EXPECT_EQ(get(b, P_TEXT_ALIGN), "center");
}

TEST_F(Properties_, PropertiesTheObjectsDoNotHave)
{
    HXExecPoint ep;
    EXPECT_EQ(b->getprop(0, P_HILITE, ep, HXString(), false), ES_ERROR);
    EXPECT_EQ(set(b, P_OWNER, "x"), ES_ERROR);
    EXPECT_EQ(errors(), (std::vector<int>{347, 360}));
}

TEST_F(Properties_, SelectedJoinsTheSelection)
{
    ASSERT_EQ(set(b, P_SELECTED, "true"), ES_NORMAL);
    EXPECT_EQ(HXselected->getfirst(), b);
    EXPECT_EQ(get(b, P_SELECTED), "true");
    ASSERT_EQ(set(b, P_SELECTED, "false"), ES_NORMAL);
    EXPECT_EQ(HXselected->getfirst(), nullptr);
    EXPECT_EQ(set(b, P_SELECTED, "1"), ES_ERROR);
    EXPECT_EQ(errors(), (std::vector<int>{351}));
}

TEST_F(Properties_, HidingAChildRefitsItsGroup)
{
    HXGroup *g = group(card, "G");
    Button *one = child(g, "one", 10, 10, 20, 20);
    child(g, "two", 50, 10, 20, 20);
    EXPECT_EQ(get(g, P_RECTANGLE), "6,6,74,34");
    ASSERT_EQ(set(one, P_VISIBLE, "false"), ES_NORMAL);
    EXPECT_EQ(get(g, P_RECTANGLE), "46,6,74,34");
    ASSERT_EQ(set(one, P_INVISIBLE, "false"), ES_NORMAL);
    EXPECT_EQ(get(g, P_RECTANGLE), "6,6,74,34");
}

// Custom properties and their sets.

TEST_F(Properties_, CustomPropertiesAreStoredInTheCurrentSet)
{
    EXPECT_EQ(custom(b, "colour"), "");
    ASSERT_EQ(setcustom(b, "colour", "blue"), ES_NORMAL);
    EXPECT_EQ(custom(b, "colour"), "blue");
    EXPECT_EQ(custom(b, "COLOUR"), "blue");
    EXPECT_EQ(get(b, P_CUSTOM_KEYS), "colour");
    // With a key, the element of the set named after the property.
    ASSERT_EQ(setcustom(b, "sizes", "10", "small"), ES_NORMAL);
    EXPECT_EQ(custom(b, "sizes", "small"), "10");
    EXPECT_EQ(custom(b, "sizes[small]"), "10");
    EXPECT_EQ(get(b, P_CUSTOM_PROPERTY_SETS), "sizes");
    EXPECT_EQ(get(b, P_CUSTOM_PROPERTY_SET), "");
    // A name that is a property word reads that property.
    EXPECT_EQ(custom(b, "width"), "30");
}

TEST_F(Properties_, PropertySetsAreChosenListedAndDeleted)
{
    ASSERT_EQ(setcustom(b, "k", "default"), ES_NORMAL);
    ASSERT_EQ(set(b, P_CUSTOM_PROPERTY_SET, "German"), ES_NORMAL);
    ASSERT_EQ(setcustom(b, "k", "deutsch"), ES_NORMAL);
    EXPECT_EQ(custom(b, "k"), "deutsch");
    EXPECT_EQ(get(b, P_CUSTOM_PROPERTY_SET), "German");
    ASSERT_EQ(set(b, P_CUSTOM_PROPERTY_SET, ""), ES_NORMAL);
    EXPECT_EQ(custom(b, "k"), "default");
    ASSERT_EQ(set(b, P_CUSTOM_PROPERTY_SETS, "French\nGerman"), ES_NORMAL);
    EXPECT_EQ(get(b, P_CUSTOM_PROPERTY_SETS), "French\nGerman");
    EXPECT_EQ(custom(b, "German", ""), "");
    EXPECT_EQ(get(b, P_CUSTOM_KEYS, false, "German"), "k");
    EXPECT_EQ(custom(b, "k"), "default");
    ASSERT_EQ(set(b, P_CUSTOM_PROPERTY_SETS, ""), ES_NORMAL);
    EXPECT_EQ(get(b, P_CUSTOM_PROPERTY_SETS), "");
    EXPECT_EQ(custom(b, "k"), "default");
}

TEST_F(Properties_, CustomKeysAndCustomProperties)
{
    ASSERT_EQ(setcustom(b, "a", "1"), ES_NORMAL);
    ASSERT_EQ(setcustom(b, "b", "2"), ES_NORMAL);
    // The keys become exactly the lines: old values kept, new ones empty.
    ASSERT_EQ(set(b, P_CUSTOM_KEYS, "b\n\nc"), ES_NORMAL);
    EXPECT_EQ(custom(b, "a"), "");
    EXPECT_EQ(custom(b, "b"), "2");
    EXPECT_EQ(custom(b, "c"), "");
    std::string keys = get(b, P_CUSTOM_KEYS);
    EXPECT_TRUE(keys == "b\nc" || keys == "c\nb") << keys;
    // An array replaces a set; a text clears it.
    HXVariable other(HXString("other"));
    HXExecPoint v;
    v.setsvalue(HXString("x"));
    ASSERT_TRUE(other.set(v, HXString("only"), true, false, false));
    HXExecPoint array;
    array.setarray(&other, false);
    ASSERT_EQ(b->setprop(0, P_CUSTOM_PROPERTIES, array, HXString(), HXString("S"), false),
              ES_NORMAL);
    EXPECT_EQ(custom(b, "S[only]"), "x");
    ASSERT_EQ(set(b, P_CUSTOM_PROPERTIES, "nothing", "S"), ES_NORMAL);
    EXPECT_EQ(get(b, P_CUSTOM_KEYS, false, "S"), "");
    ASSERT_EQ(set(b, P_CUSTOM_KEYS, ""), ES_NORMAL);
    EXPECT_EQ(get(b, P_CUSTOM_KEYS), "");
}

TEST_F(Properties_, GetPropAndSetPropHandlers)
{
    setscript(b, "getProp colour\n  return \"got\" && the paramCount\nend colour\n"
                 "setProp colour v\n  set the colour of me to v && \"!\"\nend colour\n"
                 "getProp German[p]\n  return \"set\" && p\nend German\n"
                 "getProp sizes[k]\n  return \"key\" && k\nend sizes\n");
    // The handler's own reading goes to the stored value, not to the handler again.
    EXPECT_EQ(setcustom(b, "colour", "red"), ES_NORMAL);
    EXPECT_EQ(custom(b, "colour"), "got 0");
    HXVariable *defaults = b->getprops();
    HXExecPoint ep;
    ep.setsvalue(HXString("colour"));
    defaults->eval(ep, true);
    EXPECT_EQ(text(ep), "red !");
    EXPECT_EQ(custom(b, "sizes", "small"), "key small");
    ASSERT_EQ(set(b, P_CUSTOM_PROPERTY_SET, "German"), ES_NORMAL);
    EXPECT_EQ(custom(b, "colour"), "set colour");
    // A handler that fails makes the reading fail and leaves the stored value alone.
    setscript(b, "getProp colour\n  return 1 / 0\nend colour\n");
    ASSERT_EQ(set(b, P_CUSTOM_PROPERTY_SET, ""), ES_NORMAL);
    ep.setsvalue(HXString("colour"));
    EXPECT_EQ(b->getprop(0, P_CUSTOM, ep, HXString(), false), ES_ERROR);
    HXeerror->clear();
    // Locked messages reach the stored values.
    HXlockmessages = true;
    EXPECT_EQ(custom(b, "colour"), "red !");
    HXlockmessages = false;
}

TEST_F(Properties_, PropertiesArrays)
{
    HXExecPoint ep;
    ASSERT_EQ(card->getprop(0, P_PROPERTIES, ep, HXString(), false), ES_NORMAL);
    ASSERT_EQ(ep.getformat(), VF_ARRAY);
    HXVariable *array = ep.getarray();
    EXPECT_EQ(array->getfilled(), 15u);
    HXExecPoint key;
    key.setsvalue(HXString("name"));
    array->eval(key, true);
    EXPECT_EQ(text(key), "card id 1002");
    key.setsvalue(HXString("marked"));
    array->eval(key, true);
    EXPECT_EQ(text(key), "false");
    // Setting an array sets the properties its keys name and passes the rest over.
    HXVariable values(HXString("v"));
    HXExecPoint v;
    v.setsvalue(HXString("Named"));
    ASSERT_TRUE(values.set(v, HXString("name"), true, false, false));
    v.setsvalue(HXString("5"));
    ASSERT_TRUE(values.set(v, HXString("borderWidth"), true, false, false));
    ASSERT_TRUE(values.set(v, HXString("notAProperty"), true, false, false));
    HXExecPoint array2;
    array2.setarray(&values, false);
    ASSERT_EQ(b->setprop(0, P_PROPERTIES, array2, HXString(), HXString(), false), ES_NORMAL);
    EXPECT_EQ(get(b, P_SHORT_NAME), "Named");
    EXPECT_EQ(get(b, P_BORDER_WIDTH), "5");
}
