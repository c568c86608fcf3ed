// The codec, binary-template, format and MD5 tests' scratch handler.
//
// run() gives the value's bytes, or "P:" and the parse-error codes, or "E:" and the
// execution-error codes, innermost first ("E:379,141"). Script locals made with setlocal
// carry binary test data into the expressions and receive binaryDecode's results.
#ifndef HX_TESTS_CODEC_HARNESS_H
#define HX_TESTS_CODEC_HARNESS_H

#include <string>

#include "script/HXVariable.h"
#include "script/HXVarref.h"
#include "tests/unit/functions/scratchhandler.h"

class CodecTest : public ScratchHandlerTest {
protected:
    // The script local called name, made on first use.
    HXVariable *local(const char *name)
    {
        HXVarref *ref = nullptr;
        if (hlist->findvar(HXString(name), &ref) != PS_NORMAL) {
            EXPECT_EQ(hlist->newvar(HXString(name), HXString(""), &ref), PS_NORMAL);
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
        return text(ep.getsvalue());
    }

    // Parses expression in the scratch handler and evaluates it; a good parse and
    // evaluation leave no error behind.
    std::string run(const std::string &expression)
    {
        HXExecPoint ep;
        std::string perrors, rest;
        std::string failed = evaluate(expression.c_str(), ep, perrors, rest);
        if (!failed.empty())
            return failed;
        EXPECT_EQ(perrors, "") << expression;
        EXPECT_EQ(codelist(HXeerror), "") << expression;
        return text(ep.getsvalue());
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
