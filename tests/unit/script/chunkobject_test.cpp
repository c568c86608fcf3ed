// Chunks over objects: resolution by every form, with its error codes, and the object side
// of reading, putting, deleting, counting and property references, run as script lines
// over a stack built in memory.
//
//   stack "S"
//     card "One" (current): button "Alpha" (text "a1"), button "Beta", background "Bg"
//                           (button "Bb"), group "G" (button "Inner", group "H" (button
//                           "Deep")), field "F" (text "f1", "f2")
//     card "Two":           background "Bg", button "Gamma"
//     card "Three", marked
#include "tests/unit/script/scripttable.h"

#include "objects/HXSellist.h"

using namespace scripttable;

namespace {

// Fixture for the tests below. googletest builds a new one for each TEST_F, so a button deleted or
// a text changed in one test is back in the next. Within one test nothing is reset: the rows of a
// table run in order on the same objects, and a later row often expects what an earlier one left.
// A row holds the statements to run first, the expression to evaluate, and its expected text or
// error codes.
class ChunkObjects : public ScriptTable {
protected:
    // Shortcuts to the objects SetUp creates, for tests that call C++ methods directly instead of
    // going through a script. Nothing here deletes them. After a script deletes or cuts an object,
    // its pointer must not be used again in that test.
    HXCard *one = nullptr, *two = nullptr, *three = nullptr;
    TextButton *alpha = nullptr, *beta = nullptr, *gamma = nullptr, *bb = nullptr;
    TextButton *inner = nullptr, *deep = nullptr;
    HXGroup *bg = nullptr, *g = nullptr, *h = nullptr;
    HXField *f = nullptr;

    // The order of creation matters: the numbers in the tables follow from it. Adding a control to
    // card One or Two shifts numbers such as "button 2" and the totals in CountsOfEveryKind.
    void SetUp() override
    {
        // Must run first, since the stack and the card used from here on come from the base
        // fixture.
        ScriptTable::SetUp();
        // The card made by the base fixture becomes card 1, and newcard() below adds cards 2 and 3
        // behind it.
        one = card;
        one->setname(strclone("One"));
        two = newcard();
        two->setname(strclone("Two"));
        three = newcard();
        three->setname(strclone("Three"));
        // The one marked card, so "first marked card" has to skip cards 1 and 2, and the number of
        // marked cards is 1.
        three->setmark(true);
        (void)stack->setcard(one, false, false);

        alpha = textbutton(one, nullptr, "Alpha", "a1");
        // Three lines, so that line ranges, deletion of a middle line and the choice of a menu
        // line have something to work on.
        beta = textbutton(one, nullptr, "Beta", "b1\nb2\nb3");
        bg = group(one, "Bg", true);
        // The same group object is placed on the second card, not a copy. This makes "the number
        // of cards of background 1" 2, and lets a background field hold different text on each
        // card. It comes before Gamma is added, so button 1 of card 2 is Bb and the last button is
        // Gamma.
        two->newcontrol(bg, false);
        bb = textbutton(nullptr, bg, "Bb", "bb");
        g = group(one, "G");
        inner = textbutton(nullptr, g, "Inner", "in");
        // Set up by hand because it goes into group G and not directly onto a card. It therefore
        // needs its own name, its own id from the stack and the flag that keeps it from being a
        // background.
        h = new HXGroup;
        h->setname(strclone("H"));
        h->setid(stack->newid());
        h->setflag(true, GF_NOT_BACKGROUND);
        // H follows Inner within G, so button 1 of G is Inner, and Deep is reached as button 1 of
        // group 1 of G.
        g->appendcontrol(h);
        deep = textbutton(nullptr, h, "Deep", "deep");
        f = field(one, nullptr, "F", "f1\nf2");
        gamma = textbutton(two, nullptr, "Gamma", "g1");
    }
};

// Each row asks for a short name because it identifies the object found without depending on ids.
// Unqualified controls are looked up on the current card, One, with background controls included.
// That is why "the first button of card 2" gives Bb while "card button 1 of card 2" gives Gamma.
TEST_F(ChunkObjects, ResolvesEveryForm)
{
    // Card positions count from card One: next gives Two, and prev wraps round to the last card,
    // Three. "Any card" may give a different card on each run, so its row tests membership in the
    // list of names instead of one fixed name.
    table(stack, {
        // Controls of the current card by number, name, id and ordinal.
        {"", "the short name of button 1", "Alpha"},
        {"", "the short name of btn \"Beta\"", "Beta"},
        {"", "the short name of button id (the id of button \"Beta\")", "Beta"},
        {"", "the short name of the second button", "Beta"},
        {"", "the short name of last button of card \"Two\"", "Gamma"},
        {"", "the short name of the first button of card 2", "Bb"},
        {"", "the short name of card button 1 of card 2", "Gamma"},
        {"", "the short name of field 1", "F"},
        {"", "the short name of field \"F\" of card \"One\" of this stack", "F"},
        // Card and background restrictions.
        {"", "the short name of card button 2", "Beta"},
        {"", "the short name of bkgnd button 1", "Bb"},
        {"", "the short name of background button 1 of card 2", "Bb"},
        // Cards: ordinals, positions, names, ids, marked.
        {"", "the short name of this card", "One"},
        {"", "the short name of card 3", "Three"},
        {"", "the short name of next card", "Two"},
        {"", "the short name of prev card", "Three"},
        {"", "the short name of the last card", "Three"},
        {"", "the short name of the middle card", "Two"},
        {"", "the short name of card id (the id of card \"Two\")", "Two"},
        {"", "the short name of first marked card", "Three"},
        {"", "the short name of card 1 of background \"Bg\"", "One"},
        {"", "the short name of last card of bkgnd 1", "Two"},
        // Backgrounds and groups, nested, outermost first.
        {"", "the short name of background 1", "Bg"},
        {"", "the short name of this background", "Bg"},
        {"", "the short name of bg id (the id of bg 1)", "Bg"},
        {"", "the short name of group \"G\"", "G"},
        {"", "the short name of group 1 of group \"G\"", "H"},
        {"", "the short name of button 1 of group 1 of group \"G\"", "Deep"},
        {"", "the short name of button \"Inner\" of group \"G\"", "Inner"},
        {"", "the short name of button 1 of background 1", "Bb"},
        // A stack level.
        {"", "the short name of this stack", "S"},
        // Any picks one of what there is.
        {"", "the short name of any card is among the lines of (\"One\" & cr & \"Two\" & cr & \"Three\")",
         "true"},
    });
}

// The codes read from the innermost failure outwards. The first tells which level was not found:
// 89 for a control, 88 for a card, 87 for a background or group, 91 for a stack. The codes 77 and
// 455 follow as the failure passes up to the property read.
TEST_F(ChunkObjects, ResolutionErrors)
{
    // The level that fails decides the code, not the object asked for: "button 1 of bg "Nowhere""
    // gives 87 because the search stops at the background. "Group 1 of group 1" also gives 87,
    // since group 1 is Bg, which holds just a button. For a value that does not evaluate, 378
    // comes first, then 69, 63 or 62 for a control, card or background level.
    table(stack, {
        {"", "the short name of button 9", "error 89,77,455"},
        {"", "the short name of button \"nothing\"", "error 89,77,455"},
        {"", "the short name of field 1 of card 2", "error 89,77,455"},
        {"", "the short name of card 9", "error 88,77,455"},
        {"", "the short name of card \"Nine\"", "error 88,77,455"},
        {"", "the short name of background 5", "error 87,77,455"},
        {"", "the short name of group 1 of group 1", "error 87,77,455"},
        {"", "the short name of button 1 of bg \"Nowhere\"", "error 87,77,455"},
        {"", "the short name of stack \"Nowhere\"", "error 91,77,455"},
        {"", "the short name of next stack", "error 72,77,455"},
        {"", "the short name of audioclip 1", "error 89,77,455"},
        {"", "the short name of videoclip \"v\"", "error 89,77,455"},
        {"", "the short name of menu 1", "error 89,77,455"},
        // A level whose value does not evaluate.
        {"", "the short name of button (1/0)", "error 378,69,77,455"},
        {"", "the short name of card (1/0)", "error 378,63,77,455"},
        {"", "the short name of bg (1/0)", "error 378,62,77,455"},
        // A function that names no object.
        {"", "the short name of the selectedObject", "error 92,77,455"},
        {"", "the short name of the templateButton", "error 92,77,455"},
    });
}

TEST_F(ChunkObjects, FunctionsStartTheResolution)
{
    // Without a selection the same function gives error 92, as the last rows of ResolutionErrors
    // show.
    HXselected->add(beta);
    // The first argument is the object the rows run in, so it is what "me" and "the target" stand
    // for. The three tables of this test differ in it: a button, a card and a group.
    table(alpha, {
        {"", "the short name of me", "Alpha"},
        {"", "the short name of the target", "Alpha"},
        // A control is the object whatever levels follow it.
        {"", "the short name of field 1 of me", "Alpha"},
        {"", "the short name of the selectedObject", "Beta"},
        {"", "the short name of the templateCard", "card id 0"},
        {"", "the short name of the templateStack", "stack id 1001"},
        {"", "the short name of the focusedObject", "One"},
    });
    // With a card as "me" the levels that follow do count: button 2 of me is searched for on the
    // card and gives Beta, where "field 1 of me" in a button gave the button itself.
    table(one, {
        {"", "the short name of me", "One"},
        {"", "the short name of button 2 of me", "Beta"},
        {"", "the short name of card button 1 of the target", "Alpha"},
    });
    // With a group as "me" the numbers start again inside the group, so button 1 is Inner and not
    // Alpha.
    table(g, {
        {"", "the short name of button 1 of me", "Inner"},
        {"", "the short name of group 1 of me", "H"},
        {"", "the short name of button 1 of group 1 of me", "Deep"},
    });
}

// Here the functions stand alone as values, not as the start of a reference. What "me" yields then
// depends on the object: a button gives its contents, a card its name. "The me" is refused when
// parsed, so that row lists parse codes instead of execution codes.
TEST_F(ChunkObjects, ObjectFunctionsInExpressions)
{
    table(alpha, {
        {"", "me", "a1"},                       // a button's text
        {"", "target", "button \"Alpha\""},     // a button's name: only fields give text
        {"", "the target", "button \"Alpha\""},
        {"", "the menuObject", ""},
        {"", "the topStack of 99", ""},
        {"", "the topStack of \"x\"", "error 619,597"},
        {"", "the me", "parse 241 110 350 424 165 163"},
    });
    table(one, {
        {"", "me", "card \"One\""},
        {"", "the long name of me", "card \"One\" of stack \"S\""},
    });
}

TEST_F(ChunkObjects, ReferenceTextsAreReadAsObjects)
{
    // calls() leaves its mark in a global whenever it runs.
    setscript(stack, "function calls\n  global gRan\n  put \"ran\" into gRan\n  return 2\n"
                     "end calls");
    // The accepted texts cover a plain reference, an unquoted name, an ordinal, an id joined in at
    // run time and arithmetic in parentheses: "button (1+1)" is button 2, Beta. The rejected ones
    // end in the same 69,77,455, whether the text is no reference, has words left over, or holds a
    // call, a property or an object in its parentheses.
    table(stack, {
        {"put \"card button 2\" into v", "the short name of v", "Beta"},
        {"put \"button 1 of group G\" into v", "the short name of v", "Inner"},
        {"put \"the second card\" into v", "the short name of v", "Two"},
        {"put \"btn id\" && the id of button 2 into v", "the short name of v", "Beta"},
        {"put \"button (1+1)\" into v", "the short name of v", "Beta"},
        // What does not spell a whole reference: 69, and no parse error left behind.
        {"put \"button 1 and more\" into v", "the short name of v", "error 69,77,455"},
        {"put \"nonsense\" into v", "the short name of v", "error 69,77,455"},
        {"put empty into v", "the short name of v", "error 69,77,455"},
        // Reference texts name objects by words and numbers only: no call runs from them.
        {"put \"button (calls())\" into v", "the short name of v", "error 69,77,455"},
        {"put \"button (the short name of button 2)\" into v", "the short name of v",
         "error 69,77,455"},
        {"put \"button (value(1))\" into v", "the short name of v", "error 69,77,455"},
        {"put \"line (calls()) of button 2\" into v", "the short name of v", "error 69,77,455"},
        {"put \"button (button 1)\" into v", "the short name of v", "error 69,77,455"},
    });
    // The failed readings above parse text while a script runs. Their parse errors must not stay
    // in the global list, where a later parse would appear to have failed.
    EXPECT_TRUE(codes(HXperror).empty());
    // Empty text shows that calls() did not run in any row above. The global has to be declared in
    // the statements, or the name would not refer to it.
    EXPECT_EQ(run(stack, "global gRan", "gRan"), "");
    // Written in the script itself, the same reference calls the function.
    EXPECT_EQ(run(stack, "global gRan", "the short name of button (calls()) & gRan"), "Betaran");
}

TEST_F(ChunkObjects, ReferenceTextLevelsHoldForOneResolution)
{
    // The same reference read twice: the line level that the first text brought does not
    // stay for the second, which names the whole button.
    table(stack, {
        {"repeat for each item t in \"line 2 of button 2,button 2\"\n"
         "  put t into v\n"
         "  try\n"
         "    put the short name of v & \",\" after r\n"
         "  catch e\n"
         "    put item 1 of e & \",\" after r\n"
         "  end try\n"
         "end repeat",
         "r", "65,Beta,"},
    });
}

TEST_F(ChunkObjects, ObjectsAsContainers)
{
    table(stack, {
        {"", "button 1", "a1"},
        {"", "line 2 of button \"Beta\"", "b2"},
        {"", "word 1 of bkgnd button 1", "bb"},
        {"put \"x\" into button 1", "button 1", "x"},
        {"put \"z\" after line 1 of button 2", "button 2", "b1z\nb2\nb3"},
        {"put \"new\" into line 5 of button 2", "button 2", "b1z\nb2\nb3\n\nnew"},
        {"put \"q\" before button \"Deep\" of group \"H\" of group \"G\"",
         "button \"Deep\" of group 1 of group 2", "qdeep"},
        {"put \"card button 2\" into v\nput \"y\" into word 1 of v", "v", "y button 2"},
        // Not containers.
        {"", "this card", "error 94"},
        {"put 1 into this card", "1", "error 97"},
    });
}

// Counts take in nested controls. The 9 controls of card One are Alpha, Beta, Bg, Bb, G, Inner, H,
// Deep and F, so groups count as well as what they hold. The 4 card buttons are Alpha, Beta, Inner
// and Deep; Bb is the one background button. An owner that can hold no buttons gives 0, while an
// owner that does not exist is an error.
TEST_F(ChunkObjects, CountsOfEveryKind)
{
    table(stack, {
        {"", "the number of cards", "3"},
        {"", "the number of cards of this stack", "3"},
        {"", "the number of marked cards", "1"},
        {"", "the number of cards of background 1", "2"},
        {"", "the number of backgrounds", "2"},
        {"", "the number of buttons", "5"},
        {"", "the number of card buttons", "4"},
        {"", "the number of bkgnd buttons", "1"},
        {"", "the number of fields", "1"},
        {"", "the number of groups", "3"},
        {"", "the number of controls", "9"},
        {"", "the number of buttons of card 2", "2"},
        {"", "the number of buttons of group \"G\"", "2"},
        {"", "the number of groups of group \"G\"", "1"},
        {"", "the number of controls of group \"G\"", "3"},
        {"", "the number of buttons of button 1", "0"},
        {"", "the number of lines of button 2", "3"},
        {"", "the number of buttons of card 9", "error 88,417"},
    });
}

// Deleting a line takes its line feed with it, whereas deleting the only word of a line leaves the
// line empty. "delete v" acts on the object that v names, not on the variable.
TEST_F(ChunkObjects, DeleteRangesAndObjects)
{
    // The order of the rows matters. Once Alpha and Inner are gone, two card buttons remain, Beta
    // and Deep. "Delete card button 1 and card button 1" brings the count to 0 because the second
    // reference is resolved after the first deletion, when the next button has become number 1.
    table(stack, {
        {"delete line 2 of button 2", "button 2", "b1\nb3"},
        {"delete word 1 of line 1 of button 2", "button 2", "\nb3"},
        {"put \"button 1\" into v\ndelete v", "the short name of button 1", "Beta"},
        {"delete button \"Inner\" of group \"G\"", "the number of buttons of group 1 of card 1",
         "1"},
        {"delete card button 1 and card button 1", "the number of card buttons", "0"},
        {"delete button \"Nowhere\"", "1", "error 89,77"},
        {"delete line 1 of this card", "1", "error 65"},
    });
    // The rows above removed controls only, so all three cards are still there as the starting
    // point for the card deletion.
    EXPECT_EQ(eval("the number of cards"), "3");
    (void)run(stack, "delete card 2", "1");
    EXPECT_EQ(eval("the number of cards"), "2");
    // The cards behind the deleted one move up: Three was card 3 and is now card 2.
    EXPECT_EQ(eval("the short name of card 2"), "Three");
}

// A menu button keeps the state of its items as marks in its text, so changing a property of a
// line edits the contents. Disabling puts "(" before the line and enabling takes it away. Hiliting
// turns "!n" into "!c" and "!u" into "!r", and taking the hilite off reverses this.
TEST_F(ChunkObjects, MenuItemsEnableAndHilite)
{
    beta->contents = "!nOne\n!uTwo\nThree";
    // Resolves the reference and changes one property of what it names, returning whether that
    // worked. It calls changeprop directly, so the error lists checked below hold just the codes
    // from this level and those beneath it.
    auto change = [this](const char *reference, Properties which, bool value) {
        return chunkop(reference, [which, value](HXChunk &c, HXExecPoint &ep) {
            return c.changeprop(ep, which, value);
        });
    };
    EXPECT_TRUE(change("line 3 of button 2", P_DISABLED, true));
    EXPECT_TRUE(change("line 3 of button 2", P_DISABLED, true));
    EXPECT_EQ(beta->contents, "!nOne\n!uTwo\n(Three");  // one "(" however often
    EXPECT_TRUE(change("line 1 of button 2", P_HILITE, true));
    EXPECT_TRUE(change("line 2 of button 2", P_HILITE, true));
    EXPECT_EQ(beta->contents, "!cOne\n!rTwo\n(Three");
    EXPECT_TRUE(change("line 2 of button 2", P_HILITE, false));
    EXPECT_TRUE(change("line 3 of button 2", P_DISABLED, false));
    EXPECT_EQ(beta->contents, "!cOne\n!uTwo\nThree");
    EXPECT_TRUE(change("line 5 of button 2", P_DISABLED, true));
    EXPECT_EQ(beta->contents, "!cOne\n!uTwo\nThree\n\n(");
    // Without a line the object itself.
    EXPECT_TRUE(change("button 1", P_DISABLED, true));
    // With no line level the property of the button itself changes, which is why it is read back
    // as a property and not from the contents.
    EXPECT_EQ(eval("the disabled of button 1"), "true");
    // The error list gathers codes across calls, and the checks compare the whole list, so it is
    // emptied before each expected failure.
    HXeerror->clear();
    EXPECT_FALSE(change("line 1 of this card", P_DISABLED, true));
    EXPECT_EQ(codes(HXeerror), std::vector<int>{145});
    HXeerror->clear();
    EXPECT_FALSE(change("button 9", P_HILITE, true));
    // The button is not found, so the 89 from the resolution comes before the 145 from the
    // property change. The card above was found and gave 145 alone.
    EXPECT_EQ(codes(HXeerror), (std::vector<int>{89, 145}));
}

TEST_F(ChunkObjects, SelectCutAndCopy)
{
    auto select = [this](const char *reference, Preposition_type where) {
        return chunkop(reference, [where](HXChunk &c, HXExecPoint &ep) {
            return c.select(ep, where, false, true);
        });
    };
    HXeerror->clear();
    EXPECT_FALSE(select("button 1", PT_AT));            // a closed object
    EXPECT_EQ(codes(HXeerror), std::vector<int>{93});
    // From here on objects can be selected. The refusal with 93 has to be tested before this call.
    openstack();
    EXPECT_TRUE(select("button 1", PT_AT));
    EXPECT_TRUE(select("button 2", PT_AT));             // clear: the selection is one object
    EXPECT_EQ(HXselected->getfirst(), beta);
    EXPECT_TRUE(select("line 3 of button 2", PT_AT));  // a menu line becomes the choice
    // The button keeps the number of the chosen line in history, counted from 1.
    EXPECT_EQ(beta->history, 3);
    HXeerror->clear();
    EXPECT_FALSE(select("line 1 of this card", PT_AT));
    EXPECT_EQ(codes(HXeerror), std::vector<int>{65});

    EXPECT_TRUE(chunkop("button 1", [](HXChunk &c, HXExecPoint &ep) { return c.copy(ep); }));
    // Copying leaves the card as it was, with Alpha, Beta, Inner and Deep. The cut that follows
    // does remove Alpha, so Beta moves up to button 1.
    EXPECT_EQ(eval("the number of card buttons"), "4");
    EXPECT_TRUE(chunkop("button 1", [](HXChunk &c, HXExecPoint &ep) { return c.cut(ep); }));
    EXPECT_EQ(eval("the short name of button 1"), "Beta");
    HXeerror->clear();
    // The home stack refuses to be cut; the cut command says so (139).
    EXPECT_FALSE(chunkop("this stack", [](HXChunk &c, HXExecPoint &ep) { return c.cut(ep); }));
    // The refusal shows only in the return value. No code is added at this level, so a caller has
    // to check the result and report the failure itself.
    EXPECT_EQ(codes(HXeerror), std::vector<int>{});
}

TEST_F(ChunkObjects, GlobalPropertiesThroughObjects)
{
    // The order in which the cards are added is the point: the list reads newest first, so One,
    // Three, Two comes back as Two, Three, One. "Recent card" is the entry before the newest,
    // which is Three.
    HXrecent->addcard(one);
    HXrecent->addcard(three);
    HXrecent->addcard(two);
    // Menus are the buttons of the default menu bar. While none is set, "menu 1" fails with 89;
    // once G is set, it is Inner. Setting an unknown name fails with 454 and keeps G, as the
    // following row shows by finding H in it.
    table(stack, {
        {"", "the recentNames", "Two\nThree\nOne"},
        {"", "line 1 of the recentCards = the long id of card 2", "true"},
        {"", "the short name of recent card", "Three"},
        {"", "the defaultMenubar", ""},
        {"", "the short name of menu 1", "error 89,77,455"},
        {"set the defaultMenubar to \"G\"", "the short name of the defaultMenubar", "G"},
        {"", "the short name of menu 1", "Inner"},
        {"", "the short name of menu \"Inner\"", "Inner"},
        {"set the defaultMenubar to \"Nothing\"", "1", "error 454"},
        {"", "the short name of group 1 of the defaultMenubar", "H"},
        {"set the defaultStack to \"S\"", "the defaultStack", "stack \"S\""},
        {"set the defaultStack to \"Elsewhere\"", "1", "error 453"},
    });
    // A menu bar that goes away is no longer the menu bar.
    (void)run(stack, "delete group \"G\"", "1");
    freedeleted();
    EXPECT_EQ(eval("the defaultMenubar"), "");
}

TEST_F(ChunkObjects, PasteReportsWhatItCouldNotDo)
{
    // An empty clipboard is no error: the command completes and leaves its message in the result.
    // The locked stack below differs, as there the command throws.
    table(stack, {
        {"paste", "the result", "can't paste (empty clipboard or locked destination)"},
    });
    // Fills the clipboard with Alpha, so the failure in the next table comes from the locked stack
    // and not from having nothing to paste.
    EXPECT_TRUE(chunkop("button 1", [](HXChunk &c, HXExecPoint &ep) { return c.copy(ep); }));
    // A stack that cannot be modified takes no objects: the command fails with 383.
    stack->setflag(true, HX_STACK_CANT_MODIFY);
    table(stack, {
        {"try\n  paste\n  put \"pasted\" into r\ncatch e\n  put item 1 of e into r\nend try",
         "r", "383"},
    });
    // The lock must come off before the last table, which pastes the same clipboard successfully.
    stack->setflag(false, HX_STACK_CANT_MODIFY);
    openstack();
    // The count is saved before the paste, so the difference of 1 holds whatever the number was.
    // Afterwards "it" refers to the new object, which carries the name of the button copied.
    table(stack, {
        {"put the number of card buttons into n\npaste",
         "the number of card buttons - n && the short name of it", "1 Alpha"},
    });
}

TEST_F(ChunkObjects, FieldsAsContainers)
{
    table(stack, {
        {"", "field 1", "f1\nf2"},
        {"", "line 2 of field \"F\"", "f2"},
        {"", "the number of lines of field 1", "2"},
        {"put \"x\" after line 1 of field 1", "field 1", "f1x\nf2"},
        {"put \"y\" into line 4 of field 1", "field 1", "f1x\nf2\n\ny"},
        {"put \"A\" before char 1 of field 1", "line 1 of field 1", "Af1x"},
        {"delete line 3 of field 1", "field 1", "Af1x\nf2\ny"},
        {"delete word 1 of line 1 of field 1", "field 1", "\nf2\ny"},
        {"put \"whole\" into field 1", "field 1", "whole"},
        // A range's text attributes; reading one of a line the field lacks adds the lines.
        {"set the textStyle of char 1 to 2 of field 1 to bold",
         "the textStyle of char 1 to 2 of field 1 & \"|\" & the textStyle of char 4 of field 1",
         "bold|"},
        {"", "the textStyle of line 1 of field 1", "mixed"},
        {"", "the textStyle of line 10 of field 1 & \"|\" & the number of chars of field 1",
         "|14"},    // "whole" and nine line feeds
        {"set the textStyle of line 1 of field 1 to \"nonsense\"", "1", "error 345,84,448"},
    });
    // A background field holds a text per card.
    HXField *bf = field(bg, "BF", "");
    // Both cards show the same field object, yet each put changes the text of one card only.
    // Without a card in the reference the current card, One, is meant.
    table(stack, {
        {"put \"on one\" into bg field 1\nput \"on two\" into bg field 1 of card 2",
         "bg field 1 && \"|\" && bg field 1 of card \"Two\"", "on one | on two"},
        {"put \"!\" after word 2 of bg field \"BF\" of card 2", "bg field 1 of card 2",
         "on two!"},
        {"", "field 1 of card 2", "on two!"},
    });
    (void)bf;
}

TEST_F(ChunkObjects, FieldRangesOfTheSelectionAndTheFoundText)
{
    openstack();
    auto select = [this](const char *reference, Preposition_type where) {
        return chunkop(reference, [where](HXChunk &c, HXExecPoint &ep) {
            return c.select(ep, where, false, true);
        });
    };
    // An assertion that stops the test, since the rows below read and replace this selection.
    ASSERT_TRUE(select("line 2 of field 1", PT_AT));
    EXPECT_EQ(HXactivefield, f);
    table(stack, {
        {"", "the selectedText", "f2"},
        {"", "the short name of the selectedField", "F"},
        // The selection as a container, and its text levels.
        {"", "word 1 of the selectedChunk", "char"},  // the function's text is the container
        {"put \"G\" into the selectedText", "field 1", "f1\nG"},
    });
    ASSERT_TRUE(select("word 1 of field 1", PT_AFTER));  // the insertion point after it
    table(stack, {
        {"put \"+\" into the selectedText", "field 1", "f1+\nG"},
    });
    // The found text takes two settings, the range in the field and the global that says which
    // field has it. The range 0 to 2 covers "f1", so putting "F" there leaves "F+".
    f->setfound(0, 2);
    HXfoundfield = f;
    table(stack, {
        {"put \"F\" into the foundText", "field 1", "F+\nG"},
    });
    // Changing the text forgot the found text.
    EXPECT_EQ(run(stack, "", "the short name of the foundField"), "error 92,77,455");
    f->setfound(0, 1);
    HXfoundfield = f;
    table(stack, {
        {"set the textStyle of the foundLine to italic", "the textStyle of line 1 of field 1",
         "italic"},
    });
}

TEST_F(ChunkObjects, SequentialReadsOfAFieldSeeItsChanges)
{
    // Reads of one field resume from a kept copy of its text, which any change drops.
    table(stack, {
        {"put empty into r\nrepeat with i = 1 to 2\n  put line i of field 1 after r\nend repeat",
         "r", "f1f2"},
        {"put \"X\" into line 2 of field 1", "line 2 of field 1", "X"},
        {"put \"Y\" into field 1", "line 1 of field 1", "Y"},
        {"set the text of field 1 to \"a,b\"", "item 2 of line 1 of field 1", "b"},
    });
    // A background field seen through its background is read on the current card.
    HXField *bf = field(bg, "BF", "");
    (void)bf->settext(one->getid(), HXString("one"), false);
    (void)bf->settext(two->getid(), HXString("two"), false);
    // No card is named, so the text comes from the current card, which is still One.
    EXPECT_EQ(eval("word 1 of field 1 of bg 1"), "one");
    (void)stack->setcard(two, false, false);
    // The field is the same and its text was not changed, only the current card. A kept copy must
    // therefore not be reused for another card, or this would still read "one".
    EXPECT_EQ(eval("word 1 of field 1 of bg 1"), "two");
    // Shared text is one text for every card.
    bf->setflag(true, F_SHARED_TEXT);
    (void)bf->settext(0, HXString("shared"), false);
    // Card Two is current and had its own text "two", but with the shared flag on, the text stored
    // under card id 0 is what every card reads.
    EXPECT_EQ(eval("word 1 of field 1 of bg 1"), "shared");
}

} // namespace
