// Parse once, evaluate many times: an arithmetic expression and a concatenation over
// script locals, each evaluated into one reused execution point as a handler would.
#include <benchmark/benchmark.h>

#include "foundation/HXError.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "script/HXExpression.h"
#include "script/HXHandler.h"
#include "script/HXHandlerlist.h"
#include "script/HXScriptPoint.h"
#include "script/HXVariable.h"
#include "script/HXVarref.h"

namespace {

// A script with the locals x (7), y (2.5) and s ("text"), and one parsed expression.
class Context {
    HXHandlerlist hlist;
    HXExpression *exp = nullptr;

    // Only the reference is freed here; the constructor goes on to set the variable through the
    // returned pointer.
    HXVariable *local(const char *name)
    {
        HXVarref *ref = nullptr;
        (void)hlist.newvar(HXString(name), HXString(), &ref);
        HXVariable *v = ref->getvar();
        delete ref;
        return v;
    }

public:
    explicit Context(const char *text)
    {
        // Every benchmark builds its own Context in one process, so the error objects are made
        // only when absent and stay for the next one.
        if (HXperror == nullptr)
            HXperror = new HXError;
        if (HXeerror == nullptr)
            HXeerror = new HXError;
        HXtruestring = "true";
        HXfalsestring = "false";
        HXHandler *handler = nullptr;
        (void)hlist.parse(nullptr, "on bench\nend bench\n");
        (void)hlist.findhandler(HT_MESSAGE, HXString("bench"), handler);
        local("x")->setnvalue(7.0);
        local("y")->setnvalue(2.5);
        local("s")->sets(HXString("text"));
        HXScriptPoint sp(nullptr, &hlist, text);
        sp.sethandler(handler);
        if (sp.parseexp(false, true, &exp) != PS_NORMAL) {
            // Clearing the pointer after a failed parse keeps the destructor from deleting it
            // twice and gives run() its null to test.
            delete exp;
            exp = nullptr;
        }
    }
    // The body runs before the members are destroyed, so the expression goes while hlist still
    // exists.
    ~Context() { delete exp; }
    HXExpression *get() const { return exp; }
};

void run(benchmark::State &state, const char *text)
{
    // Built outside the loop, so parsing is not timed.
    Context context(text);
    if (context.get() == nullptr) {
        state.SkipWithError("the expression does not parse");
        return;
    }
    HXExecPoint ep;
    for (auto _ : state) {
        if (context.get()->eval(ep) != ES_NORMAL) {
            state.SkipWithError("the expression does not evaluate");
            return;
        }
        // Both reads are timed together with eval, and their results are kept from being optimized
        // away.
        benchmark::DoNotOptimize(ep.getnvalue());
        benchmark::DoNotOptimize(ep.getsvalue().getlength());
    }
}

void BM_Arithmetic(benchmark::State &state)
{
    // With x = 7 and y = 2.5: 16 - 0.625 + 1 = 16.375.
    run(state, "(x + 1) * 2 - y / 4 + x mod 3");
}

void BM_Concatenation(benchmark::State &state)
{
    run(state, "s & \"-\" & s && \"and more\" & s");
}

void BM_Comparison(benchmark::State &state)
{
    // The left side is 14 > 10, true, so the string comparison, whose operands differ in case,
    // decides the result.
    run(state, "x * 2 > 10 and s = \"TEXT\"");
}

} // namespace

BENCHMARK(BM_Arithmetic);
BENCHMARK(BM_Concatenation);
BENCHMARK(BM_Comparison);
