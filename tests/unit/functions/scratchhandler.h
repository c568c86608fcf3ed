// A scratch handler in which the function tests parse and evaluate one expression at a
// time, with error lists of their own so that other tests' lists are neither read nor lost.
#ifndef HX_TESTS_SCRATCHHANDLER_H
#define HX_TESTS_SCRATCHHANDLER_H

#include <gtest/gtest.h>

#include <string>

#include "foundation/HXError.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "script/HXExpression.h"
#include "script/HXHandler.h"
#include "script/HXHandlerlist.h"
#include "script/HXScriptPoint.h"
#include "tests/unit/testutil.h"

class ScratchHandlerTest : public ::testing::Test {
protected:
    HXHandlerlist *hlist = nullptr;
    HXHandler *handler = nullptr;
    HXError perror;
    HXError eerror;
    HXError *savedperror = nullptr;
    HXError *savedeerror = nullptr;

    void SetUp() override
    {
        savedperror = HXperror;
        savedeerror = HXeerror;
        HXperror = &perror;
        HXeerror = &eerror;
        HXtruestring = "true";
        HXfalsestring = "false";
        hlist = new HXHandlerlist;
        ASSERT_EQ(hlist->parse(nullptr, "on scratch\nend scratch\n"), PS_NORMAL);
        ASSERT_EQ(hlist->findhandler(HT_MESSAGE, HXString("scratch"), handler), ES_NORMAL);
    }

    void TearDown() override
    {
        delete hlist;
        HXperror = savedperror;
        HXeerror = savedeerror;
    }

    // The codes of an error list, innermost first, separated by commas ("386,110").
    static std::string codelist(HXError *list)
    {
        std::string out;
        for (int code : codes(list))
            out += (out.empty() ? "" : ",") + std::to_string(code);
        return out;
    }

    static std::string listtext(HXError *list) { return text(list->getsvalue()); }

    // Parses expression in the scratch handler and evaluates it into ep. Answers "P:" and
    // the parse-error codes, or "E:" and the execution-error codes, or empty when the
    // value is in ep; then perrors holds the codes a good parse left, and rest is
    // " rest:" and the token after the expression, or empty at the end of the text.
    std::string evaluate(const char *expression, HXExecPoint &ep, std::string &perrors,
                         std::string &rest)
    {
        HXperror->clear();
        HXeerror->clear();
        HXScriptPoint sp(nullptr, hlist, expression);
        sp.sethandler(handler);
        HXExpression *exp = nullptr;
        if (sp.parseexp(false, true, &exp) != PS_NORMAL) {
            delete exp;
            return "P:" + codelist(HXperror);
        }
        Symbol_type type;
        rest = sp.next(type) == PS_NORMAL ? " rest:" + text(sp.gettoken()) : "";
        perrors = codelist(HXperror);
        Exec_stat stat = exp->eval(ep);
        delete exp;
        return stat == ES_NORMAL ? "" : "E:" + codelist(HXeerror);
    }
};

#endif
