// A scratch handler in which the codec, binary-template, format and MD5 tests parse and
// evaluate one expression at a time.
//
// run() gives the value's bytes, or "P:" and the parse-error codes, or "E:" and the
// execution-error codes, innermost first ("E:379,141"). Script locals made with setlocal
// carry binary test data into the expressions and receive binaryDecode's results.
#ifndef HX_TESTS_CODEC_HARNESS_H
#define HX_TESTS_CODEC_HARNESS_H

#include <gtest/gtest.h>

#include <string>

#include "foundation/HXError.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "script/HXExpression.h"
#include "script/HXHandler.h"
#include "script/HXHandlerlist.h"
#include "script/HXScriptPoint.h"
#include "script/HXVariable.h"
#include "script/HXVarref.h"

class CodecTest : public ::testing::Test {
protected:
    HXHandlerlist *hlist = nullptr;
    HXHandler *handler = nullptr;
    HXError perror;
    HXError eerror;
    HXError *savedperror = nullptr;
    HXError *savedeerror = nullptr;

    void SetUp() override
    {
        // Error lists of our own, so that other tests' lists are neither read nor lost.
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

    // The script local called name, made on first use.
    HXVariable *local(const char *name)
    {
        HXVarref *ref = nullptr;
        if (hlist->findvar(HXString(name), &ref) != PS_NORMAL) {
            hlist->newvar(HXString(name), HXString(""), &ref);
            ref->getvar()->setname(HXString(name).clone());   // the variable keeps its name
        }
        HXVariable *v = ref->getvar();
        delete ref;
        return v;
    }

    // Script locals for each space-separated name: variables that a handler would make
    // exist only while it runs, and the scratch handler never runs.
    void makelocals(const std::string &names)
    {
        size_t at = 0;
        while (at < names.size()) {
            size_t end = names.find(' ', at);
            if (end == std::string::npos)
                end = names.size();
            local(names.substr(at, end - at).c_str());
            at = end + 1;
        }
    }

    void setlocal(const char *name, const std::string &bytes)
    {
        local(name)->copysvalue(HXString(bytes.data(), (uint4)bytes.size()));
    }

    std::string getlocal(const char *name)
    {
        HXExecPoint ep;
        local(name)->eval(ep, false);
        const HXString &s = ep.getsvalue();
        return std::string(s.getstring() != nullptr ? s.getstring() : "", s.getlength());
    }

    // The codes of an error list, without lines, positions and tokens.
    static std::string codes(HXError *list)
    {
        std::string text = listtext(list), out;
        size_t at = 0;
        while (at < text.size()) {
            size_t eol = text.find('\n', at);
            std::string entry = text.substr(at, eol == std::string::npos ? eol : eol - at);
            if (!out.empty())
                out += ",";
            out += entry.substr(0, entry.find(','));
            if (eol == std::string::npos)
                break;
            at = eol + 1;
        }
        return out;
    }

    static std::string listtext(HXError *list)
    {
        const HXString &s = list->getsvalue();
        return std::string(s.getstring(), s.getlength());
    }

    // Parses expression in the scratch handler and evaluates it.
    std::string run(const std::string &expression)
    {
        HXperror->clear();
        HXeerror->clear();
        HXScriptPoint sp(nullptr, hlist, expression.c_str());
        sp.sethandler(handler);
        HXExpression *exp = nullptr;
        if (sp.parseexp(false, true, &exp) != PS_NORMAL) {
            delete exp;
            return "P:" + codes(HXperror);
        }
        EXPECT_EQ(codes(HXperror), "") << expression;
        HXExecPoint ep;
        Exec_stat stat = exp->eval(ep);
        delete exp;
        if (stat != ES_NORMAL)
            return "E:" + codes(HXeerror);
        EXPECT_EQ(codes(HXeerror), "") << expression;
        const HXString &s = ep.getsvalue();
        return std::string(s.getstring() != nullptr ? s.getstring() : "", s.getlength());
    }
};

struct CodecCase {
    const char *expression;
    std::string expect;
};

// Runs a table of cases, naming the failing one.
#define RUN_CODEC_CASES(cases)                                                             \
    for (size_t i_ = 0; i_ < sizeof(cases) / sizeof(cases[0]); i_++)                     \
        EXPECT_EQ(run(cases[i_].expression), cases[i_].expect)                             \
            << "case " << i_ + 1 << ": " << cases[i_].expression

#endif
