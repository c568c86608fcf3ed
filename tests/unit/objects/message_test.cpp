// The message path: front scripts, the target, its owners, locks, errors, parsing, timers.
#include <functional>

#include "objecttest.h"
#include "foundation/HXNames.h"
#include "system/HXSystem.h"

using namespace objtest;

namespace {

// One entry is written for each object asked, in order, as "name:message", with parameters in
// parentheses and "/d" for a direct delivery, so comparing whole logs checks both who was asked
// and in what sequence.
typedef std::vector<std::string> Log;

// Tests here send a message, then compare the returned status, the log of objects asked, and the
// globals the message path may touch: target, default stack, result, and the execution and parse
// error lists. Because these globals outlive a single send, a test that leaves an error or a lock
// behind clears it before going on.
class MessagePath : public ObjectTest {
protected:
    // The two flags change what surrounds the delivery. With changedefault the target and the
    // default stack are switched while the message runs. With sent a script counts as the sender:
    // the result is kept, a disabled object is still reached, and errors stay in HXeerror for the
    // caller instead of being reported.
    Exec_stat send(HXObject *optr, const char *mname, bool changedefault = true,
                   bool sent = false)
    {
        return optr->message(mname, nullptr, changedefault, sent);
    }
    std::string errors() { return std::string(HXeerror->getsvalue().getstring()); }
};

TEST_F(MessagePath, TargetHandlerEndsTheMessage)
{
    button->setscript("on mouseUp\nend mouseUp\n");
    EXPECT_EQ(send(button, "mouseUp"), ES_NORMAL);
    EXPECT_EQ(log, (Log{"button:mouseUp"}));
}

TEST_F(MessagePath, HandlerNamesIgnoreCase)
{
    button->setscript("on MOUSEUP\nend MouseUp\n");
    EXPECT_EQ(send(button, "mouseup"), ES_NORMAL);
}

TEST_F(MessagePath, UnhandledMessageVisitsEveryOwner)
{
    // With no handler anywhere the walk goes outward from the target through each owner, and the
    // status is ES_NOT_HANDLED once the root has declined too.
    EXPECT_EQ(send(button, "mouseUp"), ES_NOT_HANDLED);
    EXPECT_EQ(log, (Log{"button:mouseUp", "group:mouseUp", "card:mouseUp", "stack:mouseUp",
                        "root:mouseUp"}));
}

TEST_F(MessagePath, DirectMarksCardsAndControlsPlacedOnThem)
{
    EXPECT_EQ(send(cardbutton, "m"), ES_NOT_HANDLED);
    EXPECT_EQ(send(card, "m"), ES_NOT_HANDLED);
    EXPECT_EQ(send(group, "m"), ES_NOT_HANDLED);
    // The mark belongs to the whole walk, not to one owner: card logs "m/d" when the walk began at
    // cardbutton or at card itself, but plain "m" when it began at group, and stack and root
    // follow suit.
    EXPECT_EQ(log, (Log{"cardbutton:m/d", "card:m/d", "stack:m/d", "root:m/d",
                        "card:m/d", "stack:m/d", "root:m/d",
                        "group:m", "card:m", "stack:m", "root:m"}));
}

TEST_F(MessagePath, OwnerHandlerTakesItAndLaterOwnersSeeNothing)
{
    card->setscript("on mouseUp\nend mouseUp\n");
    EXPECT_EQ(send(button, "mouseUp"), ES_NORMAL);
    EXPECT_EQ(log, (Log{"button:mouseUp", "group:mouseUp", "card:mouseUp"}));
}

TEST_F(MessagePath, ResultIsEmptiedUnlessAScriptSentIt)
{
    // The order of the two sends matters. The sent message must leave "kept" in place, and only
    // then does the plain one empty it; the other way round there would be nothing left to keep.
    HXresult->copysvalue(HXString("kept"));
    EXPECT_EQ(send(button, "m", true, true), ES_NOT_HANDLED);
    EXPECT_FALSE(HXresult->isempty());
    EXPECT_EQ(send(button, "m"), ES_NOT_HANDLED);
    EXPECT_TRUE(HXresult->isempty());
}

TEST_F(MessagePath, FrontScriptsComeFirst)
{
    Probe front(CT_BUTTON, "button", "front");
    front.setparent(card);
    front.log = &log;
    front.setscript("on mouseUp\nend mouseUp\n");
    HXObjectList::add(HXfrontscripts, &front);

    EXPECT_EQ(send(button, "mouseUp"), ES_NORMAL);
    EXPECT_EQ(log, (Log{"front:mouseUp"}));
    log.clear();
    // Without a handler of its own a front script lets the message through, and is not
    // passed on to its own owners.
    EXPECT_EQ(send(button, "keyDown"), ES_NOT_HANDLED);
    EXPECT_EQ(log[0], "front:keyDown");
    EXPECT_EQ(log[1], "button:keyDown");
    // Six is front plus the five objects of the button's own path. Had front's owners been asked
    // as well, its card, stack and root would bring the count to nine.
    EXPECT_EQ(log.size(), 6u);
    // The probe is a local variable, so it leaves the global list before it goes out of scope.
    front.removefrom(HXfrontscripts);
}

TEST_F(MessagePath, FrontScriptsInOrderAndPassingOnesLetTheTargetRun)
{
    Probe first(CT_BUTTON, "button", "first");
    Probe last(CT_BUTTON, "button", "last");
    for (Probe *p : {&first, &last}) {
        p->setparent(card);
        p->log = &log;
        // A fixed status makes the probe answer ES_PASS without needing a script, which shows that
        // a front script that passes still leaves the message to the next one and then to the
        // target.
        p->fixed = true;
        p->fixedstat = ES_PASS;
    }
    HXObjectList::add(HXfrontscripts, &first);
    HXObjectList::add(HXfrontscripts, &last);      // inserted last, sees it first
    button->setscript("on mouseUp\nend mouseUp\n");

    EXPECT_EQ(send(button, "mouseUp"), ES_NORMAL);
    EXPECT_EQ(log, (Log{"last:mouseUp", "first:mouseUp", "button:mouseUp"}));

    log.clear();
    last.fixedstat = ES_ERROR;                     // any other status ends the walk
    // Sent as by a script, so the error is left with the caller and not reported; the list is then
    // emptied by hand.
    EXPECT_EQ(send(button, "mouseUp", true, true), ES_ERROR);
    EXPECT_EQ(log, (Log{"last:mouseUp"}));
    HXeerror->clear();

    log.clear();
    first.removefrom(HXfrontscripts);
    last.removefrom(HXfrontscripts);
    EXPECT_EQ(send(button, "mouseUp"), ES_NORMAL);  // all marked: nobody in front
    EXPECT_EQ(log, (Log{"button:mouseUp"}));
}

TEST_F(MessagePath, NoDelivery)
{
    Probe front(CT_BUTTON, "button", "front");
    front.setparent(card);
    front.log = &log;
    HXObjectList::add(HXfrontscripts, &front);
    button->setscript("on mouseUp\nend mouseUp\n");

    // Four refusals are tried: all messages locked, HXexitall set, messages off for the target,
    // and a target without an owner. The first two are undone before the next is tried. The front
    // probe is there to show that a refusal comes before front scripts are asked, which is why a
    // single check for an empty log covers all four.
    HXlockmessages = true;
    EXPECT_EQ(send(button, "mouseUp"), ES_NOT_HANDLED);
    HXlockmessages = false;
    HXexitall = true;
    EXPECT_EQ(send(button, "mouseUp"), ES_NOT_HANDLED);
    HXexitall = false;
    button->allowmessages(false);
    EXPECT_EQ(send(button, "mouseUp"), ES_NOT_HANDLED);
    Probe orphan(CT_BUTTON, "button", "orphan");
    orphan.log = &log;
    EXPECT_EQ(send(&orphan, "mouseUp"), ES_NOT_HANDLED);
    EXPECT_TRUE(log.empty());

    // Messages locked on one object only: the others still get theirs.
    EXPECT_EQ(send(cardbutton, "mouseUp"), ES_NOT_HANDLED);
    EXPECT_EQ(log[0], "front:mouseUp");
    EXPECT_EQ(log[1], "cardbutton:mouseUp/d");
    button->allowmessages(true);
    EXPECT_EQ(send(button, "mouseUp"), ES_NORMAL);
    front.removefrom(HXfrontscripts);
}

TEST_F(MessagePath, DisabledObjectGetsOnlyWhatAScriptSends)
{
    button->setscript("on mouseUp\nend mouseUp\n");
    // The button has a handler for the message, so the empty log shows that the flag stops
    // delivery before the object is asked, not that nobody wanted it.
    button->setflag(true, OF_DISABLED);
    EXPECT_EQ(send(button, "mouseUp"), ES_NOT_HANDLED);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(send(button, "mouseUp", true, true), ES_NORMAL);
}

TEST_F(MessagePath, DefaultStackAndTargetDuringAndAfter)
{
    // The receiver sits on a second stack, so the default stack has to change from stack to other
    // for the message and back again afterwards.
    TestStack other;
    other.setparent(root);
    Probe elsewhere(CT_CARD, "card", "elsewhere");
    elsewhere.setparent(&other);
    HXObject *seentarget = nullptr;
    HXStack *seendefault = nullptr;
    struct Watcher : Probe {
        std::function<void()> hook;
        Watcher() : Probe(CT_BUTTON, "button", "w") {}
        Exec_stat handle(Handler_type t, const HXString &n, HXParameter *p, Boolean pass,
                         Boolean d) override
        {
            // The hook runs before the normal handling, while the message is under way. Sampling
            // the globals after message() returns would show the restored values only.
            hook();
            return Probe::handle(t, n, p, pass, d);
        }
    } watcher;
    watcher.setparent(&elsewhere);
    watcher.hook = [&] {
        seentarget = HXtargetptr;
        seendefault = HXdefaultstackptr;
    };

    // A target that is not null lets the test tell restoring the old value from merely clearing
    // it.
    HXtargetptr = card;
    EXPECT_EQ(send(&watcher, "m"), ES_NOT_HANDLED);
    EXPECT_EQ(seentarget, &watcher);
    EXPECT_EQ(seendefault, &other);
    EXPECT_EQ(HXtargetptr, card);
    EXPECT_EQ(HXdefaultstackptr, stack);

    // Without changedefault neither global is switched: the handler sees card and stack, just as
    // the sender had them.
    EXPECT_EQ(send(&watcher, "m", false), ES_NOT_HANDLED);
    EXPECT_EQ(seentarget, card);
    EXPECT_EQ(seendefault, stack);

    // A sent message whose handler moves the default stack keeps that choice.
    watcher.hook = [&] { HXdefaultstackptr = stack; };
    // The hook sets the same stack in both sends and both start from null, so the sent flag alone
    // decides the outcome: a script's message keeps the handler's choice, while any other puts
    // null back.
    HXdefaultstackptr = nullptr;
    EXPECT_EQ(send(&watcher, "m", true, true), ES_NOT_HANDLED);
    EXPECT_EQ(HXdefaultstackptr, stack);
    HXdefaultstackptr = nullptr;
    EXPECT_EQ(send(&watcher, "m", true, false), ES_NOT_HANDLED);
    EXPECT_EQ(HXdefaultstackptr, nullptr);
    HXdefaultstackptr = stack;
}

TEST_F(MessagePath, PassedMessageNobodyTakesIsPass)
{
    button->setscript("on mouseUp\npass mouseUp\nend mouseUp\n");
    Exec_stat stat = send(button, "mouseUp", true, true);
    // ES_PASS and ES_NOT_HANDLED are kept apart: the first says that a handler ran and passed the
    // message on, the second that none was found. A caller may not treat them as the same answer.
    ASSERT_EQ(stat, ES_PASS) << errors();
    EXPECT_EQ(log.size(), 5u);
    log.clear();
    card->setscript("on mouseUp\nend mouseUp\n");
    EXPECT_EQ(send(button, "mouseUp"), ES_NORMAL);
    EXPECT_EQ(log, (Log{"button:mouseUp", "group:mouseUp", "card:mouseUp"}));
}

// Errors.

TEST_F(MessagePath, ErrorOfASentMessageStaysForTheSender)
{
    button->setscript("on mouseUp\ndoit\nend mouseUp\n");
    EXPECT_EQ(send(button, "mouseUp", true, true), ES_ERROR);
    std::string e = errors();
    EXPECT_NE(e.find("572,2,"), std::string::npos) << e;
    // Takes the last line of the error list. If the list had a single line, rfind would give npos,
    // npos + 1 wraps to 0, and the whole text would be compared.
    EXPECT_EQ(e.substr(e.rfind('\n') + 1),
              "352,0,0,button id 7 of group id 3 of card id 2 of stack \"S\"");
    EXPECT_EQ(HXerrorptr, button);
    // The command doit is itself a message that walks the button's owners. The script fails after
    // the root has declined it, so the log holds both walks.
    EXPECT_EQ(log, (Log{"button:mouseUp", "button:doit", "group:doit", "card:doit",
                        "stack:doit", "root:doit"}));
}

TEST_F(MessagePath, ErrorWithoutInterfacePrintsOneLineAndClearsTheLists)
{
    button->setscript("on mouseUp\ndoit\nend mouseUp\n");
    card->setscript("on mouseDown\ndoit\nend mouseDown\n");
    HXnoui = true;
    testing::internal::CaptureStderr();
    EXPECT_EQ(send(button, "mouseUp"), ES_ERROR);
    EXPECT_EQ(send(card, "mouseDown"), ES_ERROR);
    std::string out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "hx: Script execution error at line 2, column 1\n"
                   "hx: Script execution error at line 2, column 1\n");
    EXPECT_TRUE(HXeerror->isempty());
    EXPECT_TRUE(HXperror->isempty());
    EXPECT_EQ(HXerrorptr, nullptr);
}

TEST_F(MessagePath, ErrorWithInterfaceQueuesErrorDialogToTheFailingObject)
{
    TestUIDC *screen = new TestUIDC;
    HXscreen = screen;
    button->setscript("on mouseUp\ndoit\nend mouseUp\n");
    testing::internal::CaptureStderr();
    // An unhandled message comes first and must queue nothing, so the single record counted below
    // belongs to the error alone.
    EXPECT_EQ(send(cardbutton, "mouseUp"), ES_NOT_HANDLED);
    EXPECT_EQ(send(button, "mouseUp"), ES_ERROR);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_EQ(screen->count(), 1);
    const HXMessageList &m = screen->at(0);
    EXPECT_EQ(m.object, button);
    EXPECT_STREQ(m.message, "errorDialog");
    // Error dialogs carry an id by which they can be cancelled, unlike the internal idle timer,
    // whose id is 0.
    EXPECT_NE(m.id, 0u);
    ASSERT_NE(m.params, nullptr);
    HXExecPoint ep;
    ASSERT_EQ(m.params->eval(ep), ES_NORMAL);
    EXPECT_NE(text(ep).find("352,0,0,button id 7"), std::string::npos);
    EXPECT_EQ(m.params->getnext(), nullptr);        // no parse errors
    EXPECT_TRUE(HXeerror->isempty());
    EXPECT_EQ(HXerrorptr, nullptr);

    // The object whose handler locked error dialogs gets them instead.
    HXerrordialogptr = stack;
    EXPECT_EQ(send(button, "mouseUp"), ES_ERROR);
    ASSERT_EQ(screen->count(), 2);
    EXPECT_EQ(screen->at(1).object, stack);
    HXerrordialogptr = nullptr;
}

TEST_F(MessagePath, PendingParseErrorsTravelWithTheErrorDialog)
{
    TestUIDC *screen = new TestUIDC;
    HXscreen = screen;
    button->setscript("on mouseUp\ndoit\nend mouseUp\n");
    // Put in by hand before the message runs, this entry has nothing to do with the failing
    // command. It still leaves with the dialog, as the second parameter, followed by a line naming
    // the object, and HXperror is empty afterwards.
    HXperror->add(Parse_errors{170}, 3, 1);
    EXPECT_EQ(send(button, "mouseUp"), ES_ERROR);
    ASSERT_EQ(screen->count(), 1);
    HXParameter *second = screen->at(0).params->getnext();
    ASSERT_NE(second, nullptr);
    HXExecPoint ep;
    ASSERT_EQ(second->eval(ep), ES_NORMAL);
    EXPECT_EQ(text(ep), "170,3,1\n1,0,0,button id 7 of group id 3 of card id 2 of stack \"S\"");
    EXPECT_TRUE(HXperror->isempty());
}

TEST_F(MessagePath, ErrorWhileErrorsAreLockedIsNotReported)
{
    TestUIDC *screen = new TestUIDC;
    HXscreen = screen;
    button->setscript("on mouseUp\ndoit\nend mouseUp\n");
    HXerrorlock = 1;
    // The lock silences the report, not the status: the caller still learns of the failure.
    EXPECT_EQ(send(button, "mouseUp"), ES_ERROR);
    HXerrorlock = 0;
    EXPECT_EQ(screen->count(), 0);
}

TEST_F(MessagePath, RecursionLimit)
{
    button->setscript("on mouseUp\nend mouseUp\n");
    // Stack depth is measured from this address. With a limit of 0 the first nested call is
    // already too deep, so one message fails without any real recursion.
    HXstackbase = (char *)__builtin_frame_address(0);
    uint4 oldlimit = HXrecursionlimit;
    HXrecursionlimit = 0;
    EXPECT_EQ(send(button, "mouseUp", true, true), ES_ERROR);
    EXPECT_EQ(errors(), "2,0,0");
    EXPECT_EQ(HXerrorptr, button);
    HXeerror->clear();
    HXcheckstack = false;                       // an external's callback skips the check
    // The limit is still 0 here, so a normal status can only mean that the check was skipped.
    EXPECT_EQ(send(button, "mouseUp"), ES_NORMAL);
    HXcheckstack = true;
    HXrecursionlimit = oldlimit;
    EXPECT_EQ(send(button, "mouseUp"), ES_NORMAL);
    // The address belongs to this test's own frame and means nothing once the test returns.
    HXstackbase = nullptr;
}

// Parsing on first use.

TEST_F(MessagePath, ScriptThatFailsToParseReportsOnceAndActsAsNoScript)
{
    // The handler has no end line, so parsing fails when the first message reaches the button.
    button->setscript("on mouseUp\n");
    EXPECT_EQ(send(button, "mouseUp"), ES_NOT_HANDLED);
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[0], "button:mouseUp");
    // A match at position 0 means "starts with". The report falls between the button's own entry
    // and those of its owners, as parsing happens in the middle of the walk, which then continues
    // as if the button had no script.
    EXPECT_EQ(log[1].rfind("button:scriptParsingError(", 0), 0u) << log[1];
    EXPECT_NE(log[1].find("1,0,0,button id 7 of group id 3"), std::string::npos);
    EXPECT_EQ(log.back(), "root:mouseUp");
    EXPECT_TRUE(button->gethashandlers() & HH_BAD_SCRIPT);
    EXPECT_TRUE(HXperror->isempty());

    log.clear();
    // HH_BAD_SCRIPT remembers the failure. The log was cleared just before, so a second report,
    // from this call or from the send, would show up in the comparison below.
    EXPECT_FALSE(button->parsescript(true));
    EXPECT_EQ(send(button, "mouseUp"), ES_NOT_HANDLED);
    EXPECT_EQ(log, (Log{"button:mouseUp", "group:mouseUp", "card:mouseUp", "stack:mouseUp",
                        "root:mouseUp"}));
}

TEST_F(MessagePath, ParsingNotesIdleMouseWithinAndMouseStillDown)
{
    TestUIDC *screen = new TestUIDC;
    HXscreen = screen;
    button->setscript("on idle\nend idle\non mouseWithin\nend mouseWithin\n"
                      "on mouseStillDown\nend mouseStillDown\n");
    // The button counts as open before it is parsed, because a closed object gets no idle tick.
    button->setopened(1);
    ASSERT_TRUE(button->parsescript(true));
    EXPECT_EQ(button->gethashandlers(), HH_IDLE | HH_MOUSE_WITHIN | HH_MOUSE_STILL_DOWN);
    ASSERT_EQ(screen->count(), 1);
    EXPECT_EQ(screen->at(0).message, HXidlestring);   // an internal timer, by pointer
    EXPECT_EQ(screen->at(0).id, 0u);

    // A mouseDown re-arms the same timer; a script-sent "idle" text is no timer.
    EXPECT_EQ(button->message(HXmousedownstring), ES_NOT_HANDLED);
    EXPECT_EQ(screen->count(), 1);
    button->setopened(0);
}

TEST_F(MessagePath, NoScriptOrNoOwnerNeedsNoParse)
{
    // True means that nothing failed to parse, not that there are handlers; the null handler list
    // of the orphan shows that its script was left alone.
    EXPECT_TRUE(button->parsescript(true));
    Probe orphan(CT_BUTTON, "button", "o");
    orphan.setscript("on mouseUp\n");            // would fail, but is not parsed
    EXPECT_TRUE(orphan.parsescript(true));
    EXPECT_EQ(orphan.gethlist(), nullptr);
}

// Running text in an object's context.

TEST_F(MessagePath, DomessRunsCommandsAsTheTarget)
{
    HXObject *seen = nullptr;
    struct Watcher : Probe {
        // A local struct cannot use the variables of the function around it, so the address of the
        // result is handed in.
        HXObject **seen;
        explicit Watcher(HXObject **s) : Probe(CT_BUTTON, "button", "w"), seen(s) {}
        Exec_stat handle(Handler_type t, const HXString &n, HXParameter *p, Boolean pass,
                         Boolean d) override
        {
            *seen = HXtargetptr;
            return Probe::handle(t, n, p, pass, d);
        }
    } watcher(&seen);
    watcher.setparent(card);
    watcher.setscript("on doit\nend doit\n");
    HXtargetptr = card;
    EXPECT_EQ(watcher.domess("doit"), ES_NORMAL);
    EXPECT_EQ(seen, &watcher);
    EXPECT_EQ(HXtargetptr, card);
    EXPECT_EQ(watcher.domess(""), ES_NORMAL);

    // A failure empties the execution-error list; a parse failure keeps its parse errors.
    EXPECT_EQ(watcher.domess("nosuchcommand"), ES_ERROR);
    EXPECT_TRUE(HXeerror->isempty());
    EXPECT_EQ(watcher.domess("end"), ES_ERROR);
    EXPECT_FALSE(HXperror->isempty());
    HXperror->clear();
}

TEST_F(MessagePath, EvalOfABadExpression)
{
    HXExecPoint ep;
    EXPECT_FALSE(button->eval("1 +", ep));
    // On failure ep holds a message instead of a value, so a caller has to look at the return
    // value before using the text.
    EXPECT_EQ(text(ep), "Error parsing expression\n");
    HXperror->clear();
}

TEST_F(MessagePath, EvalOfAnExpression)
{
    HXExecPoint ep;
    ASSERT_TRUE(button->eval("1 + 2", ep)) << text(ep);
    EXPECT_EQ(text(ep), "3");
}

// Timed messages.

class Timed : public MessagePath {
protected:
    // The record that the queue hands over: parameters it owns.
    void deliver(HXObject *optr, const char *mname, const char *param, bool fromscript)
    {
        // A null name for the parameter gives a null list, not a list with an empty value, so a
        // message without parameters can be tried as a case of its own.
        HXParameter *p = param == nullptr ? nullptr : new HXParameter;
        if (p != nullptr)
            p->setbuffer(strclone(param), (uint4)strlen(param));
        optr->deliver(mname, p, fromscript);
        // The list stays with the caller after delivery, just as a queue record keeps its own;
        // deleting null does nothing.
        delete p;
    }
};

TEST_F(Timed, UnhandledScriptMessageRunsAsACommandWithItsParameter)
{
    deliver(button, "doit", "5", true);
    ASSERT_GE(log.size(), 6u);
    EXPECT_EQ(log[0], "button:doit(5)");
    // Entries 0 to 4 are the message's walk over button, group, card, stack and root, so entry 5
    // is the first of the second walk, made by the command.
    EXPECT_EQ(log[5], "button:doit(5)");    // the command line "doit 5" runs in its context
}

TEST_F(Timed, ParametersFromOutsideNeverBecomeScript)
{
    // The message path refuses the message (messages locked on the object), so it is run
    // as a command line; its parameter, if it became script, would be a second command.
    button->setscript("on doit\nend doit\n");
    button->allowmessages(false);
    deliver(button, "doit", "1\nhacked", false);
    EXPECT_TRUE(log.empty());                   // socket data and the like: dropped

    // The same text with fromscript set becomes two lines, "doit 1" and "hacked", and both run.
    // The lock on the button stops messages to it but not commands run in its context.
    deliver(button, "doit", "1\nhacked", true);  // what a script supplied runs
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[0], "button:doit(1)");
    EXPECT_EQ(log[1], "button:hacked");
    HXeerror->clear();
}

TEST_F(Timed, UnhandledMessageWithoutParametersRunsAsItsName)
{
    // Even a message from outside runs as a command here, since only its name enters the command
    // line and there is no foreign text to become script.
    deliver(button, "doit", nullptr, false);
    EXPECT_EQ(log.size(), 10u);                 // the path, then the command's path
}

TEST_F(Timed, HandledMessageRunsNothingMore)
{
    button->setscript("on doit\nend doit\n");
    deliver(button, "doit", "5", true);
    EXPECT_EQ(log, (Log{"button:doit(5)"}));
}

TEST_F(Timed, ErrorsAreReportedExceptInErrorDialogItself)
{
    button->setscript("on errorDialog\ndoit\nend errorDialog\non later\ndoit\nend later\n");
    HXnoui = true;
    testing::internal::CaptureStderr();
    deliver(button, "errorDialog", "x", false);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // With an interface, reporting this error would mean another errorDialog to the same object,
    // whose handler would fail again. So it is left in the list, and the test clears it.
    EXPECT_FALSE(HXeerror->isempty());
    HXeerror->clear();

    testing::internal::CaptureStderr();
    deliver(button, "later", nullptr, true);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "hx: Script execution error at line 5, column 1\n");
    EXPECT_TRUE(HXeerror->isempty());
}

// Error dialogs through the queue: one that no handler takes leaves the line printed
// without an interface, once, at the place of the first error or of the throw.
class QueuedError : public Timed {
protected:
    TestUIDC *screen = nullptr;
    void SetUp() override
    {
        Timed::SetUp();
        screen = new TestUIDC;
        HXscreen = screen;
    }
    // Delivers what is queued, as a wait does: what it printed.
    std::string wait()
    {
        // Pretends that a second has passed, so what was just queued is due without sleeping.
        real8 now = HXS_time() + 1.0;
        real8 event = now + 100.0;
        testing::internal::CaptureStderr();
        screen->handlepending(now, event, true);
        return testing::internal::GetCapturedStderr();
    }
};

TEST_F(QueuedError, NobodyTakesItThePlaceIsPrintedOnce)
{
    // Each on an object of its own: the test objects keep the first script they parse.
    struct {
        Probe *optr;
        const char *script;
        const char *printed;
    } cases[] = {
        {button, "on mouseUp\n  put 1 into x; add \"q\" to x\nend mouseUp\n",
         "hx: Script execution error at line 2, column 17\n"},
        {cardbutton, "on mouseUp\n  get 1\n\n    throw \"custom\"\nend mouseUp\n",
         "hx: Script execution error at line 4, column 5\n"},
        // Passed on by the only handler, it reaches nobody.
        {group, "on mouseUp\n  doit\nend mouseUp\non errorDialog\n  pass errorDialog\nend errorDialog\n",
         "hx: Script execution error at line 2, column 3\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.script);
        c.optr->setscript(c.script);
        testing::internal::CaptureStderr();
        EXPECT_EQ(send(c.optr, "mouseUp"), ES_ERROR);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");     // not inside the message
        ASSERT_EQ(screen->count(), 1);
        EXPECT_EQ(wait(), c.printed);
        EXPECT_EQ(screen->count(), 0);
        // The place is used up by the first delivery, so a second wait prints nothing.
        EXPECT_EQ(wait(), "");
    }
}

TEST_F(QueuedError, AHandlerThatTakesItSilencesIt)
{
    // Nor is an error dialog a script sends, or one no error queued, printed.
    testing::internal::CaptureStderr();
    deliver(button, "errorDialog", "572,2,3", true);
    deliver(button, "errorDialog", "572,2,3", false);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    button->setscript("on mouseUp\n  doit\nend mouseUp\n");
    card->setscript("on errorDialog e\nend errorDialog\n");
    EXPECT_EQ(send(button, "mouseUp"), ES_ERROR);
    // Cleared so that the indexes below count from the dialog's own walk: button and group
    // decline, and card, at index 2, takes it.
    log.clear();
    EXPECT_EQ(wait(), "");
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[2].rfind("card:errorDialog(572,2,3", 0), 0u) << log[2];
}

TEST_F(QueuedError, EachErrorHasItsOwnPlace)
{
    // Two errors queued before a wait; a cancelled record's place is never printed.
    button->setscript("on mouseUp\n  doit\nend mouseUp\non mouseDown\n\n doit\nend mouseDown\n");
    EXPECT_EQ(send(button, "mouseUp"), ES_ERROR);
    EXPECT_EQ(send(button, "mouseDown"), ES_ERROR);
    EXPECT_EQ(send(button, "mouseUp"), ES_ERROR);
    ASSERT_EQ(screen->count(), 3);
    screen->cancelmessageid(screen->at(0).id);
    EXPECT_EQ(wait(), "hx: Script execution error at line 6, column 2\n"
                      "hx: Script execution error at line 2, column 3\n");
}

TEST_F(QueuedError, AScriptThatDoesNotParseIsPrintedOnce)
{
    button->setscript("on mouseUp\n  put 1 by 2\nend mouseUp\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(send(button, "mouseUp"), ES_NOT_HANDLED);
    EXPECT_EQ(send(button, "mouseUp"), ES_NOT_HANDLED);
    // Column 7 is where the 1 stands, after two spaces and "put ". The second send prints nothing
    // more because the script is already marked bad, and parsing errors leave the queue empty.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "hx: Script parsing error at line 2, column 7\n");
    EXPECT_EQ(screen->count(), 0);

    // A handler of scriptParsingError takes it.
    card->setscript("on scriptParsingError\nend scriptParsingError\n");
    cardbutton->setscript("on mouseUp\n  put 1 by 2\nend mouseUp\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(send(cardbutton, "mouseUp"), ES_NOT_HANDLED);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(cardbutton->gethashandlers() & HH_BAD_SCRIPT);
}

TEST_F(Timed, IdleTickOnlyWhileOpenAndRearmed)
{
    TestUIDC *screen = new TestUIDC;
    HXscreen = screen;
    button->setscript("on idle\nend idle\n");
    // The pointer HXidlestring itself is passed, as the timer is known by its address and not by
    // its text.
    deliver(button, HXidlestring, nullptr, false);
    EXPECT_TRUE(log.empty());                   // closed: the tick stops
    EXPECT_EQ(screen->count(), 0);

    button->setopened(1);
    ASSERT_TRUE(button->parsescript(false));
    ASSERT_EQ(screen->count(), 1);
    screen->cancelmessageobject(button, HXidlestring);   // as delivery takes it out
    deliver(button, HXidlestring, nullptr, false);
    EXPECT_EQ(log, (Log{"button:idle"}));
    // Delivery to an open object queues the next tick, so the count is back at one after the old
    // record was taken out.
    EXPECT_EQ(screen->count(), 1);
    EXPECT_EQ(screen->at(0).message, HXidlestring);
    button->setopened(0);
}

} // namespace
