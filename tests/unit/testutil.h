// Small helpers shared by the unit tests: a view or a value as a std::string, an error
// list's codes, and an object whose script a test replaces.
#ifndef HX_TESTUTIL_H
#define HX_TESTUTIL_H

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "codenumber.h"
#include "foundation/HXError.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXString.h"
#include "foundation/HXUtil.h"
#include "objects/HXObject.h"
#include "script/HXHandlerlist.h"

inline std::string text(const HXString &s)
{
    return std::string(s.getstring() != nullptr ? s.getstring() : "", s.getlength());
}

// The first field of each line of an error list, in order.
inline std::vector<int> codes(HXError *list)
{
    std::vector<int> result;
    std::string s = text(list->getsvalue());
    for (size_t start = 0; start < s.size();) {
        size_t end = s.find('\n', start);
        if (end == std::string::npos)
            end = s.size();
        result.push_back(atoi(s.substr(start, end - start).c_str()));
        start = end + 1;
    }
    return result;
}

// Whether the list holds the code.
inline bool hascode(HXError *list, int code)
{
    for (int c : codes(list))
        if (c == code)
            return true;
    return false;
}

// An execution point's value as text.
inline std::string value(HXExecPoint &ep)
{
    ep.tos();
    return text(ep.getsvalue());
}

// An object whose script is replaced as a whole; it is parsed again on the next message.
class ScriptObject : public HXObject {
public:
    void setscript(const std::string &s)
    {
        delete hlist;
        hlist = nullptr;
        delete[] script;
        script = strclone(s.c_str());
        hashandlers = 0;
    }
};

// Fresh parse- and execution-error lists for each test.
class ErrorListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        HXperror = new HXError;
        HXeerror = new HXError;
        HXerrorlock = 0;
    }
    void TearDown() override
    {
        delete HXperror;
        delete HXeerror;
        HXperror = HXeerror = nullptr;
    }
};

#endif
