// Find in a field: where each mode matches in the text a field holds for a card, the found
// text a match leaves, and going on after it.
#include <gtest/gtest.h>

#include <string>

#include "../objects/modeltest.h"
#include "fields/HXField.h"
#include "foundation/HXGlobals.h"

using namespace modeltest;

class FieldFindTest : public Model {
protected:
    HXField *f = nullptr;

    void SetUp() override
    {
        Model::SetUp();
        HXfoundfield = nullptr;
        f = new HXField;
        f->setname(strclone("f"));
        f->setid(stack->newid());
        f->setrect({ 10, 10, 200, 100 });
        stack->appendcontrol(f);
        card->newcontrol(f, false);
        openstack();
        // Offsets: "the cat sat" 0-10, the line break 11, "Cat nap, (dog)" 12-25.
        f->settext(0, HXString("the cat sat\nCat nap, (dog)"), false);
    }

    // The found range after a find with mark, "none" when nothing is found.
    std::string find(Find_mode mode, const char *target, bool casesensitive = false)
    {
        HXExecPoint ep;
        ep.setsvalue(HXString(casesensitive ? "true" : "false"));
        EXPECT_TRUE(ep.setcasesensitive(0, 0));
        if (!f->find(ep, card->getid(), mode, HXString(target), true))
            return "none";
        int4 si, ei;
        if (!f->foundmark(false, si, ei))
            return "no found text";
        return std::to_string(si) + "," + std::to_string(ei);
    }
};

TEST_F(FieldFindTest, Modes)
{
    struct {
        Find_mode mode;
        const char *target;
        bool casesensitive;
        const char *found;
    } cases[] = {
        {FM_NORMAL, "c", false, "4,7"},          // the whole word it starts
        {FM_NORMAL, "ca", false, "4,7"},
        {FM_NORMAL, "at", false, "none"},        // no word starts with it
        {FM_NORMAL, "do", false, "22,25"},       // after "(", up to ")"
        {FM_WHOLE, "c", false, "none"},
        {FM_WHOLE, "cat", false, "4,7"},
        {FM_WHOLE, "sat", false, "8,11"},        // at the end of a line
        {FM_WHOLE, "nap", false, "16,19"},       // before a comma
        {FM_WHOLE, "dog", false, "22,25"},       // between parentheses
        {FM_WHOLE, "cat sat", false, "4,11"},    // one text, spaces and all
        {FM_WORD, "cat", false, "4,7"},
        {FM_STRING, "at", false, "5,7"},         // inside a word
        {FM_STRING, "t s", false, "6,9"},
        {FM_CHARACTERS, "ap", false, "17,19"},
        {FM_WHOLE, "CAT", false, "4,7"},         // case does not count
        {FM_WHOLE, "Cat", true, "12,15"},        // unless case-sensitive
        {FM_WHOLE, "dogs", false, "none"},
    };
    for (const auto &c : cases) {
        f->clearfound();
        EXPECT_EQ(find(c.mode, c.target, c.casesensitive), c.found)
            << c.mode << " " << c.target;
    }
}

TEST_F(FieldFindTest, GoesOnAfterTheFoundTextToTheEnd)
{
    EXPECT_EQ(find(FM_NORMAL, "cat"), "4,7");
    EXPECT_EQ(HXfoundfield, f);
    EXPECT_EQ(find(FM_NORMAL, "cat"), "12,15");
    // The search never wraps around: the earlier matches are not found again.
    EXPECT_EQ(find(FM_NORMAL, "cat"), "none");
    EXPECT_EQ(find(FM_STRING, "the"), "none");
    f->clearfound();
    EXPECT_EQ(HXfoundfield, nullptr);
    EXPECT_EQ(find(FM_NORMAL, "cat"), "4,7");
}

TEST_F(FieldFindTest, WithoutMarkOnlyAnswers)
{
    HXExecPoint ep;
    EXPECT_TRUE(f->find(ep, card->getid(), FM_WHOLE, HXString("nap"), false));
    int4 si, ei;
    EXPECT_FALSE(f->foundmark(false, si, ei));
    EXPECT_EQ(HXfoundfield, nullptr);
}

TEST_F(FieldFindTest, FieldsThatFindNothing)
{
    HXExecPoint ep;
    EXPECT_FALSE(f->find(ep, card->getid(), FM_STRING, HXString(""), true));
    f->setflag(true, F_DONT_SEARCH);
    EXPECT_FALSE(f->find(ep, card->getid(), FM_STRING, HXString("cat"), true));
    EXPECT_EQ(HXfoundfield, nullptr);
}

TEST_F(FieldFindTest, ALongFoundTextIsCutToTheLongestKept)
{
    // The found length is 16-bit and signed: a longer match keeps its start and the
    // longest length, never a wrapped or negative one.
    struct {
        size_t length;
        const char *found;
    } cases[] = {
        {32766, "2,32768"},
        {32767, "2,32769"},
        {32768, "2,32769"},
        {65000, "2,32769"},
    };
    for (const auto &c : cases) {
        std::string word(c.length, 'a');
        f->clearfound();
        f->settext(0, HXString(("x " + word + " y").c_str()), false);
        EXPECT_EQ(find(FM_STRING, word.c_str()), c.found) << c.length;
    }
}
