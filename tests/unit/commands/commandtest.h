// Shared by the command tests: an object whose script a test sets, and a variable's text.
#ifndef HX_COMMANDTEST_H
#define HX_COMMANDTEST_H

#include <string>

#include "foundation/HXExecPoint.h"
#include "foundation/HXUtil.h"
#include "objects/HXObject.h"
#include "script/HXHandlerlist.h"
#include "script/HXVariable.h"
#include "tests/unit/testutil.h"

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

// The text of a variable, or "<none>" when there is no variable.
inline std::string value(HXVariable *v)
{
    if (v == nullptr)
        return "<none>";
    HXExecPoint ep;
    v->eval(ep, false);
    ep.tos();
    return text(ep.getsvalue());
}

#endif
