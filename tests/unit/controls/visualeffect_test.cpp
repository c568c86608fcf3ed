// The visual effect command: what it queues from the words written in the statement and
// from the words of its name's value, and what a statement keeps from one run to the next.
// The durations are those the card change computes from a node (HXStack::effectduration),
// so no test depends on how long an effect takes to draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "controls/HXVisualEffect.h"
#include "foundation/HXGlobals.h"
#include "objects/HXObject.h"
#include "script/HXHandlerlist.h"
#include "stacks/HXStack.h"
#include "tests/unit/commands/commandtest.h"

namespace {

// One queued node, as numbers and texts.
struct Node {
    uint1 type, direction, speed, image;
    std::string name, sound;
};

class VisualEffect : public CommandTest {
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        HXeffectrate = 1000;
    }
    void TearDown() override
    {
        HXE_freeeffects(HXeffects);
        HXeffectrate = 2000;
        obj.setscript("");
        CommandTest::TearDown();
    }
    // Runs body as handler "t", then handler "u" with v as its parameter; "u" holds the
    // one statement "visual effect v", so each call of it runs the same statement.
    Exec_stat run(const std::string &body)
    {
        obj.setscript("on t\n" + body + "\nend t\non u v\n visual effect v\nend u\n"
                      "function f\n global called\n put 1 into called\n return \"beep\"\nend f\n");
        return obj.handle(HT_MESSAGE, HXString("t"), nullptr, true, false);
    }
    static std::vector<Node> queue()
    {
        std::vector<Node> nodes;
        for (HXEffectList *n = HXeffects; n != nullptr; n = n->next)
            nodes.push_back({n->type, n->direction, n->speed, n->image,
                             n->name != nullptr ? n->name : "",
                             n->sound != nullptr ? n->sound : "<none>"});
        return nodes;
    }
};

TEST_F(VisualEffect, TheWordsOfAValueSetTheEffectAsWrittenOnesDo)
{
    struct {
        const char *body;       // queues one node
        Node want;
        uint4 ms;               // at an effectRate of 1000
    } cases[] = {
        {"visual effect dissolve slowly", {VE_DISSOLVE, 0, VE_SLOW, VE_CARD, "dissolve", "<none>"},
         1000},
        {"u \"dissolve slowly\"",
         {VE_DISSOLVE, 0, VE_SLOW, VE_CARD, "dissolve slowly", "<none>"}, 1000},
        {"visual wipe left very slowly",
         {VE_WIPE, VE_LEFT, VE_VERY_SLOW, VE_CARD, "wipe", "<none>"}, 1000},
        {"u \"wipe left very slowly\"",
         {VE_WIPE, VE_LEFT, VE_VERY_SLOW, VE_CARD, "wipe left very slowly", "<none>"}, 1000},
        {"u \"iris very fast\"", {VE_IRIS, 0, VE_VERY_FAST, VE_CARD, "iris very fast", "<none>"},
         200},
        {"u \"iris very\"", {VE_IRIS, 0, VE_VERY, VE_CARD, "iris very", "<none>"}, 1000},
        {"u \"effect dissolve to black\"",
         {VE_DISSOLVE, 0, VE_NORMAL, VE_BLACK, "effect dissolve to black", "<none>"}, 666},
        {"u \"wipe left\"", {VE_WIPE, VE_LEFT, VE_NORMAL, VE_CARD, "wipe left", "<none>"}, 333},
        {"u \"push up fast with sound \" & quote & \"bell\" & quote",
         {VE_PUSH, VE_UP, VE_FAST, VE_CARD, "push up fast with sound \"bell\"", "bell"}, 250},
    };
    for (auto &c : cases) {
        HXE_freeeffects(HXeffects);
        ASSERT_EQ(run(c.body), ES_NORMAL) << c.body;
        std::vector<Node> q = queue();
        ASSERT_EQ(q.size(), 1u) << c.body;
        EXPECT_EQ(q[0].type, c.want.type) << c.body;
        EXPECT_EQ(q[0].direction, c.want.direction) << c.body;
        EXPECT_EQ(q[0].speed, c.want.speed) << c.body;
        EXPECT_EQ(q[0].image, c.want.image) << c.body;
        EXPECT_EQ(q[0].name, c.want.name) << c.body;
        EXPECT_EQ(q[0].sound, c.want.sound) << c.body;
        EXPECT_EQ(HXStack::effectduration(q[0].speed, q[0].type), c.ms) << c.body;
    }
}

// What the words of one run set stays in the statement for its later runs: a speed, a
// picture and a sound that a later value does not name are kept, a kind is replaced only
// by another effect word, and a direction once set stays, a second one ending the words.
TEST_F(VisualEffect, WhatARunSetsStaysForTheStatementsLaterRuns)
{
    ASSERT_EQ(run("u \"iris slowly\"\nu \"iris\"\nu \"wipe left to black\"\nu \"wipe right fast\"\n"
                  "u \"other\"\nu \"dissolve with sound bell\"\nu \"zoom\""),
              ES_NORMAL);
    std::vector<Node> q = queue();
    ASSERT_EQ(q.size(), 7u);
    Node want[] = {
        {VE_IRIS, 0, VE_SLOW, VE_CARD, "iris slowly", "<none>"},
        {VE_IRIS, 0, VE_SLOW, VE_CARD, "iris", "<none>"},
        {VE_WIPE, VE_LEFT, VE_SLOW, VE_BLACK, "wipe left to black", "<none>"},
        // "right" is a second direction: the words end there, before "fast".
        {VE_WIPE, VE_LEFT, VE_SLOW, VE_BLACK, "wipe right fast", "<none>"},
        {VE_WIPE, VE_LEFT, VE_SLOW, VE_BLACK, "other", "<none>"},
        {VE_DISSOLVE, VE_LEFT, VE_SLOW, VE_BLACK, "dissolve with sound bell", "bell"},
        {VE_ZOOM, VE_LEFT, VE_SLOW, VE_BLACK, "zoom", "bell"},
    };
    for (size_t i = 0; i < q.size(); i++) {
        EXPECT_EQ(q[i].type, want[i].type) << i;
        EXPECT_EQ(q[i].direction, want[i].direction) << i;
        EXPECT_EQ(q[i].speed, want[i].speed) << i;
        EXPECT_EQ(q[i].image, want[i].image) << i;
        EXPECT_EQ(q[i].name, want[i].name) << i;
        EXPECT_EQ(q[i].sound, want[i].sound) << i;
    }
    // The second iris plays as slowly as the first.
    EXPECT_EQ(HXStack::effectduration(q[1].speed, q[1].type), 500u);
    // The value's words report no error of their own.
    EXPECT_TRUE(codes(HXeerror).empty());
    EXPECT_TRUE(codes(HXperror).empty());
}

// A sound named by a value is taken only when its words are a text: a call, a property or
// a sound that does not parse is not taken, and the statement keeps the sound it had.
TEST_F(VisualEffect, AValueNamesASoundOnlyAsText)
{
    ASSERT_EQ(run("u \"dissolve with sound bell\"\nu \"iris with sound f()\"\n"
                  "u \"wipe with sound the name of me\"\nu \"zoom with sound (\"\n"
                  "u \"push with sound \" & quote & \"gong\" & quote\n"
                  "u \"scroll with sound empty\"\n"
                  "u quote & \"reveal\" & quote && \"with sound\" && quote & \"horn\" & quote\n"
                  "u \"shrink\""),
              ES_NORMAL);
    std::vector<Node> q = queue();
    ASSERT_EQ(q.size(), 8u);
    // A quoted name is no effect word: the kind stays. The sound of a value is kept past
    // the value's run: the last run plays "horn" too.
    const char *sounds[] = {"bell", "bell", "bell", "bell", "gong", "", "horn", "horn"};
    uint1 kinds[] = {VE_DISSOLVE, VE_IRIS, VE_WIPE,   VE_ZOOM,
                     VE_PUSH,     VE_SCROLL, VE_SCROLL, VE_SHRINK};
    for (size_t i = 0; i < q.size(); i++) {
        EXPECT_EQ(q[i].sound, sounds[i]) << i;
        EXPECT_EQ(q[i].type, kinds[i]) << i;
    }
    EXPECT_EQ(value(HXHandlerlist::getglobal(HXString("called"))), "");
    EXPECT_TRUE(codes(HXeerror).empty());
}

TEST_F(VisualEffect, ErrorsOfTheStatementAndOfItsNameAndSound)
{
    EXPECT_EQ(statementcodes(&obj, "visual effect zoom open close"), std::vector<int>{443});
    EXPECT_EQ(statementcodes(&obj, "visual effect"), std::vector<int>{447});
    EXPECT_EQ(statementcodes(&obj, "visual effect dissolve sideways"), std::vector<int>{447});
    HXeerror->clear();
    EXPECT_EQ(run("visual effect (1 / 0)"), ES_ERROR);
    EXPECT_EQ(HXeffects, nullptr);
    std::vector<int> got = codes(HXeerror);
    EXPECT_FALSE(got.empty());
    EXPECT_NE(std::find(got.begin(), got.end(), 620), got.end());
    // Two commands queue two nodes, in order.
    HXeerror->clear();
    ASSERT_EQ(run("visual effect dissolve\nvisual effect iris"), ES_NORMAL);
    std::vector<Node> q = queue();
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[0].type, VE_DISSOLVE);
    EXPECT_EQ(q[1].type, VE_IRIS);
}

} // namespace
