// The properties every object has, read and set by scripts through chunks, with their
// error codes and what owners give when the effective value is asked.
//
//   stack "S", card 1 (open): button "B" at 10,20 sized 30 by 40
//
// A setting refused by the object reads "error" with the object's code, then 90 (the
// chunk's object refused) and 448 (the set failed); a reading refused, its code, 90, 455.
#include "tests/unit/script/scripttable.h"

#include "objects/HXSellist.h"

using namespace scripttable;

namespace {

class ObjectProps : public ScriptTable {
protected:
    Button *b = nullptr;
    void SetUp() override
    {
        ScriptTable::SetUp();
        b = button(card, "B", 10, 20, 30, 40);
        // Controls of an open card have it as their owner.
        card->open();
    }
};

TEST_F(ObjectProps, FlagsReadAndSetAsBooleans)
{
    for (const char *p : {"showBorder", "opaque", "filled", "shadow", "threeD", "visible",
                          "invisible", "disabled", "enabled", "traversalOn", "lockLoc",
                          "cantSelect", "showFocusBorder"}) {
        std::string of = std::string("the ") + p + " of button 1";
        for (const char *v : {"true", "false"})
            EXPECT_EQ(run(stack, std::string("set ") + of + " to " + v, of), v) << p;
        EXPECT_EQ(run(stack, "set " + of + " to maybe", of), "error 351,90,448") << p;
    }
    // The inverted words read their flag the other way round.
    table(stack, {
        {"set the visible of button 1 to false", "the invisible of button 1", "true"},
        {"set the enabled of button 1 to false", "the disabled of button 1", "true"},
        {"set the cantSelect of button 1 to true", "the cantSelect of button 1", "true"},
    });
}

TEST_F(ObjectProps, GeometryInEveryForm)
{
    table(stack, {
        {"", "the loc of button 1", "25,40"},
        {"", "the left of button 1 & the top of button 1", "1020"},
        {"", "the right of button 1 && the bottom of button 1", "40 60"},
        {"", "the topLeft of button 1 && the topRight of button 1", "10,20 40,20"},
        {"", "the bottomLeft of button 1 && the botRight of button 1", "10,60 40,60"},
        {"", "the width of button 1 && the height of button 1", "30 40"},
        {"", "the rect of button 1", "10,20,40,60"},
    });
    // Each setting from the same start; a bad value changes nothing.
    struct {
        const char *set;
        const char *rect;
    } cases[] = {
        {"set the loc of button 1 to 100,100", "85,80,115,120"},
        {"set the topLeft of button 1 to 0,0", "0,0,30,40"},
        {"set the topRight of button 1 to 100,0", "70,0,100,40"},
        {"set the bottomLeft of button 1 to 0,100", "0,60,30,100"},
        {"set the bottomRight of button 1 to 100,100", "70,60,100,100"},
        {"set the left of button 1 to 5", "5,20,35,60"},
        {"set the right of button 1 to 100", "70,20,100,60"},
        {"set the top of button 1 to -5", "10,-5,40,35"},
        {"set the bottom of button 1 to 100", "10,60,40,100"},
        // The centre stays, unless the location is locked.
        {"set the width of button 1 to 20", "15,20,35,60"},
        {"set the lockLoc of button 1 to true\nset the width of button 1 to 20", "10,20,30,60"},
        {"set the height of button 1 to 0", "10,39,40,40"},
        {"set the rect of button 1 to 1,2,3,4", "1,2,3,4"},
        {"set the rect of button 1 to 5,5,5,5", "5,5,6,6"},
        {"set the loc of button 1 to 7", "error 354,90,448"},
        {"set the width of button 1 to \"wide\"", "error 353,90,448"},
        {"set the rect of button 1 to 1,2,3", "error 355,90,448"},
    };
    for (const auto &c : cases) {
        b->setrect({10, 20, 30, 40});
        b->setflag(false, OF_LOCK_LOCATION);
        EXPECT_EQ(run(stack, c.set, "the rect of button 1"), c.rect) << c.set;
    }
    EXPECT_EQ(eval("the rect of button 1"), "10,20,40,60");
}

TEST_F(ObjectProps, NumbersInkAndNames)
{
    table(stack, {
        {"set the borderWidth of button 1 to 5", "the penWidth of button 1", "5"},
        {"set the shadowOffset of button 1 to -3", "the shadowOffset of button 1", "-3"},
        // An integer given to "shadow" sets the offset and turns the shadow on.
        {"set the shadow of button 1 to 7",
         "the shadow of button 1 && the shadowOffset of button 1", "true 7"},
        {"set the altId of button 1 to 12", "the altId of button 1", "12"},
        {"set the altId of button 1 to \"x\"", "1", "error 353,90,448"},
        {"set the borderWidth of button 1 to empty", "1", "error 353,90,448"},
        {"", "the ink of button 1", "srcCopy"},
        {"set the ink of button 1 to srcXor", "the ink of button 1", "srcXor"},
        // A word that is no ink changes nothing, and is no error.
        {"set the ink of button 1 to sparkle", "the ink of button 1", "srcXor"},
        {"set the name of button 1 to \"one\" & return & \"two\"", "the short name of button 1",
         "one_two"},
        {"", "the name of button 1", "button \"one_two\""},
        {"", "the long id of button 1 = \"button id\" && the id of button 1 && \"of card id\" && "
             "the id of this card && \"of stack\" && quote & \"S\" & quote",
         "true"},
    });
    EXPECT_EQ(recorder->only({"nameChanged"}), (Log{"B:nameChanged(B,one_two)"}));
    recorder->log.clear();
    table(stack, {
        {"set the name of button 1 to \"one_two\"", "1", "1"},   // the same: nothing sent
        {"set the name of button 1 to empty", "the short name of button 1",
         "button id " + std::to_string(b->getid())},
    });
    EXPECT_EQ(recorder->only({"nameChanged"}), (Log{"B:nameChanged(one_two,)"}));
}

TEST_F(ObjectProps, OwnerLayerAndNumber)
{
    HXGroup *g = group(card, "G");
    child(g, "I", 0, 0);
    button(card, "C", 0, 0);
    std::string cardid = std::to_string(card->getid());
    table(stack, {
        {"", "the owner of button \"I\" of group 1", "group \"G\""},
        {"", "the short owner of button \"I\" of group 1", "G"},
        {"", "the owner of button 1", "card id " + cardid},
        {"", "the layer of button \"B\"", "1"},
        {"", "the layer of group \"G\"", "2"},
        {"", "the layer of button \"I\" of group 1", "3"},
        {"", "the layer of button \"C\"", "4"},
        {"", "the number of button \"C\"", "3"},   // a property, not a count
        {"set the layer of button \"C\" to bottom", "the layer of button \"C\"", "1"},
        {"", "the layer of button \"B\"", "2"},
        {"set the layer of button \"C\" to top", "the layer of button \"C\"", "4"},
        {"set the layer of button \"B\" to up", "1", "error 348,90,448"},
        {"", "the owner of me", ""},    // the stack's owner in these tests is no object
    });
    // With HyperCard addressing a grouped button counts among the background's.
    stack->setflag(true, HX_STACK_HC_ADDRESSING);
    g->setflag(false, GF_NOT_BACKGROUND);
    EXPECT_EQ(eval("the number of button \"I\" of group 1"), "1");
    card->close();
    // A closed card refuses to relayer.
    EXPECT_EQ(run(stack, "set the layer of button \"B\" to 1", "1"), "error 344,90,448");
}

TEST_F(ObjectProps, ScriptIsParsedWhenSet)
{
    table(stack, {
        {"set the script of button 1 to \"on mouseUp\" & return & \"end mouseUp\"",
         "the script of button 1", "on mouseUp\nend mouseUp\n"},
        // A script that does not parse: its errors become the result.
        {"set the script of button 1 to \"on mouseUp\" & return & \"if\" & return & \"end mouseUp\"",
         "the result is empty", "false"},
        {"set the script of button 1 to empty", "the script of button 1", ""},
    });
    EXPECT_EQ(b->gethlist(), nullptr);
    EXPECT_FALSE(b->getflag(OF_SCRIPT));
    // A stack that is not unlocked refuses reading and setting.
    stack->setstate(false, HX_STACK_S_KEYED);
    table(stack, {
        {"", "the script of button 1", "error 563,90,455"},
        {"set the script of button 1 to \"on a\" & return & \"end a\"", "1", "error 563,90,448"},
    });
}

TEST_F(ObjectProps, ColoursInheritWhenEffective)
{
    table(stack, {
        {"", "the foreColor of button 1", ""},
        {"set the foreColor of button 1 to empty", "the foreColor of button 1", ""},
        {"set the foreColor of button 1 to red", "the penColor of button 1", "red"},
        {"set the backColor of button 1 to \"10,20,30\"", "the brushColor of button 1",
         "10,20,30"},
        {"", "the colors of button 1", "red\n10,20,30\n\n\n\n\n\n"},
        {"set the foreColor of button 1 to \"not a colour\"", "1", "error 342,90,448"},
        {"", "the foreColor of button 1", "red"},
        // Unset slots come from the owners only when the effective value is asked.
        {"set the hiliteColor of this card to blue", "the hiliteColor of button 1", ""},
        {"", "the effective hiliteColor of button 1", "blue"},
        {"", "the effective hiliteColor of this card", "blue"},
        {"set the colors of button 1 to return & \"green\"", "the colors of button 1",
         "\ngreen\n\n\n\n\n\n"},
        {"set the colors of button 1 to \"green\" & return & \"not a colour\"", "1",
         "error 343,90,448"},
        {"", "the colors of button 1", "\ngreen\n\n\n\n\n\n"},
    });
}

TEST_F(ObjectProps, PatternsInheritWhenEffective)
{
    table(stack, {
        {"set the forePattern of button 1 to 5", "the forePattern of button 1", "5"},
        {"set the forePattern of button 1 to 200", "the forePattern of button 1", "64"},
        {"set the foreColor of button 1 to red", "the forePattern of button 1", ""},
        {"set the forePattern of button 1 to 3", "the foreColor of button 1", ""},
        {"set the backPattern of button 1 to -1", "1", "error 358,90,448"},
        {"set the patterns of button 1 to 1 & return & 2 & return & 3",
         "the patterns of button 1", "1\n2\n3\n\n\n\n\n"},
        {"set the patterns of button 1 to 9", "the patterns of button 1", "9\n\n\n\n\n\n\n"},
        {"set the patterns of button 1 to 4 & return & \"x\"", "1", "error 358,90,448"},
        {"", "the patterns of button 1", "4\n\n\n\n\n\n\n"},   // the line before stays
        {"set the borderPattern of this card to 7", "the borderPattern of button 1", ""},
        {"", "the effective borderPattern of button 1", "7"},
        {"", "the effective borderColor of button 1", ""},
    });
}

TEST_F(ObjectProps, TextAttributesOwnOrInherited)
{
    table(stack, {
        {"", "the textFont of button 1", ""},
        {"", "the effective textFont of button 1", "helvetica"},
        {"", "the effective textSize of button 1 && the effective textHeight of button 1",
         "14 18"},
        {"set the textSize of button 1 to 12",
         "the textSize of button 1 && the textHeight of button 1 && the textFont of button 1",
         "12 16 helvetica"},
        {"set the textStyle of button 1 to \"Bold, Italic\"", "the textStyle of button 1",
         "bold,italic"},
        // The owner's size, an own font kept.
        {"set the textSize of this card to 20\nset the textSize of button 1 to empty",
         "the textSize of button 1", "20"},
        // An empty font gives the font up.
        {"set the textFont of button 1 to empty",
         "the textStyle of button 1 & \"|\" & the effective textSize of button 1", "|20"},
        {"set the textSize of button 1 to \"big\"", "1", "error 362,90,448"},
        {"set the textAlign of button 1 to \"middle\"", "1", "error 341,90,448"},
        {"set the textAlign of button 1 to \"Center\"", "the textAlign of button 1", "center"},
    });
}

TEST_F(ObjectProps, PropertiesAndKindsThatRefuse)
{
    table(stack, {
        {"", "the hilite of button 1", "error 347,90,455"},
        {"set the owner of button 1 to \"x\"", "1", "error 360,90,448"},
        // A property that needs an object, given none: 447, the value as its token.
        {"set the address to \"x\"", "1", "error 447"},
        {"set the long date to \"x\"", "1", "error 447"},
        // Object properties of text ranges belong to fields.
        {"", "the name of line 1 of button 1", "error 65,455"},
        {"set the name of line 1 of button 1 to \"x\"", "1", "error 65,448"},
    });
}

TEST_F(ObjectProps, SelectedAndVisibility)
{
    HXGroup *g = group(card, "G");
    child(g, "one", 10, 10, 20, 20);
    child(g, "two", 50, 10, 20, 20);
    table(stack, {
        {"set the selected of button 1 to true", "the selected of button 1", "true"},
        {"set the selected of button 1 to false", "the selected of button 1", "false"},
        {"set the selected of button 1 to 1", "1", "error 351,90,448"},
        {"", "the rect of group \"G\"", "6,6,74,34"},
        // Hiding a child refits its group.
        {"set the visible of button \"one\" of group 1 to false", "the rect of group 1",
         "46,6,74,34"},
        {"set the invisible of button \"one\" of group 1 to false", "the rect of group 1",
         "6,6,74,34"},
    });
    EXPECT_EQ(HXselected->getfirst(), nullptr);
}

TEST_F(ObjectProps, CustomPropertiesAndSets)
{
    table(stack, {
        {"", "the colour of button 1", ""},
        {"set the colour of button 1 to blue", "the colour of button 1", "blue"},
        {"", "the COLOUR of button 1", "blue"},
        {"", "the customKeys of button 1", "colour"},
        // With a key, the element of the set named after the property.
        {"set the sizes[small] of button 1 to 10", "the sizes[small] of button 1", "10"},
        {"", "the customPropertySets of button 1", "sizes"},
        {"", "the customPropertySet of button 1", ""},
        // A name that is a property word reads that property; one held by a variable is read
        // through the variable.
        {"put \"colour\" into p", "the p of button 1", "blue"},
        {"set the k of button 1 to \"default\"\n"
         "set the customPropertySet of button 1 to \"German\"\n"
         "set the k of button 1 to \"deutsch\"",
         "the k of button 1 && the customPropertySet of button 1", "deutsch German"},
        {"set the customPropertySet of button 1 to empty", "the k of button 1", "default"},
        {"set the customPropertySets of button 1 to \"French\" & return & \"German\"",
         "the customPropertySets of button 1", "French\nGerman"},
        {"", "the customKeys[German] of button 1", "k"},
        {"set the customPropertySets of button 1 to empty", "the customPropertySets of button 1",
         ""},
        {"", "the k of button 1", "default"},
        // The keys become exactly the lines: old values kept, new ones empty.
        {"set the customKeys of button 1 to \"k\" & return & return & \"new\"",
         "the k of button 1 & \"|\" & the colour of button 1 & \"|\" & the new of button 1",
         "default||"},
        {"put \"x\" into a[\"only\"]\nset the customProperties[\"S\"] of button 1 to a",
         "the S[\"only\"] of button 1", "x"},
        {"set the customProperties[\"S\"] of button 1 to \"nothing\"",
         "the customKeys[\"S\"] of button 1", ""},
        // A key that does not evaluate: 421.
        {"", "the sizes[1/0] of button 1", "error 378,421"},
        {"set the sizes[1/0] of button 1 to 1", "1", "error 378,421"},
    });
}

TEST_F(ObjectProps, GetPropAndSetPropHandlers)
{
    setscript(b, "getProp colour\n  return \"got\" && the paramCount\nend colour\n"
                 "setProp colour v\n  set the colour of me to v && \"!\"\nend colour\n"
                 "getProp German[p]\n  return \"set\" && p\nend German\n"
                 "getProp sizes[k]\n  return \"key\" && k\nend sizes\n"
                 "getProp broken\n  return 1 / 0\nend broken\n");
    table(stack, {
        // The handler's own setting goes to the stored value, not to the handler again.
        {"set the colour of button 1 to red", "the colour of button 1", "got 0"},
        {"", "the sizes[small] of button 1", "key small"},
        {"set the customPropertySet of button 1 to \"German\"", "the colour of button 1",
         "set colour"},
        {"set the customPropertySet of button 1 to empty", "the broken of button 1",
         "error 378,510,240,352,90,455"},
        // Locked messages reach the stored values.
        {"lock messages", "the colour of button 1", "red !"},
    });
}

TEST_F(ObjectProps, PropertiesArrays)
{
    std::string cardid = std::to_string(card->getid());
    table(stack, {
        {"put the properties of this card into a", "a[name] && a[\"marked\"]",
         "card id " + cardid + " false"},
        {"put the properties of this card into a", "the number of lines of the keys of a", "15"},
        // Setting an array sets the properties its keys name and passes the rest over.
        {"put \"Named\" into a[name]\nput 5 into a[borderWidth]\nput 1 into a[notAProperty]\n"
         "set the properties of button 1 to a",
         "the short name of button 1 && the borderWidth of button 1", "Named 5"},
    });
}

} // namespace
