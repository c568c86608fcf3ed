// The function base: no-parameter parse, object targets and the list statistics.
//
// The statistics evaluate their parameters once per pass; the median keeps its values in
// a node array that grows with what the single pass delivers, so no count taken on an
// earlier evaluation decides how much it may write.
#include "functions/HXFunction.h"

#include <cmath>

#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXUtil.h"
#include "foundation/HXUtilScript.h"
#include "script/HXChunk.h"
#include "script/HXScriptPoint.h"
#include "script/HXVariable.h"

namespace {

// One statistic under way.
struct Stat {
    Functions function;
    // Values taken so far. feed does not advance it itself: HXU_dofunc does.
    uint4 count;
    // The running result, such as the sum for an average; evalparams finishes it after the last
    // value.
    real8 result;
    // Used for F_STD_DEV only, and set before the first value is fed.
    real8 mean;
    HXSortnode *nodes;      // median only: new[] of size
    uint4 size;

    explicit Stat(Functions f) : function(f), count(0), result(0.0), mean(0.0),
                                 nodes(nullptr), size(0) {}
    ~Stat() { delete[] nodes; }
    // Not copyable: two copies would delete the same nodes.
    Stat(const Stat &) = delete;
    Stat &operator=(const Stat &) = delete;

    void feed(real8 value)
    {
        // The room is made before HXU_dofunc stores at index count. Sizes run 16, 32, 64: the 17th
        // value moves 16 nodes into an array of 32.
        if (function == F_MEDIAN && count == size) {
            // Doubling keeps a long list linear.
            uint4 nsize = size == 0 ? 16 : size * 2;
            HXSortnode *n = new HXSortnode[nsize];
            for (uint4 i = 0; i < count; i++)
                n[i] = nodes[i];
            delete[] nodes;
            nodes = n;
            size = nsize;
        }
        if (function == F_MEDIAN) {
            // Only the number of a node is used here, so its pointers are nulled rather than left
            // unset.
            nodes[count].svalue = nullptr;
            nodes[count].data = nullptr;
        }
        HXU_dofunc(function, count, result, value, mean, nodes);
    }
};

// The number of an array element, without changing the element.
bool elementnumber(const _HXHashentry *e, real8 &d)
{
    // With VF_BOTH the stored number is taken and the string needs no conversion.
    if (e->format == VF_NUMBER || e->format == VF_BOTH) {
        d = e->number;
        return true;
    }
    // Any other format, such as a nested array, has no number, and the caller reports it.
    if (e->format != VF_STRING)
        return false;
    return HXU_stor8(e->string, d, false);
}

} // namespace

HXFunction::~HXFunction()
{
}

Parse_stat HXFunction::parse(HXScriptPoint &sp, Boolean the)
{
    initpoint(sp);
    // The "the" form has no parentheses to read; the other form must have an empty pair.
    if (the)
        return PS_NORMAL;
    if (get0params(sp) != PS_NORMAL) {
        HXperror->add(PE_FUNCTION_BADPARAMS, sp);
        return PS_ERROR;
    }
    return PS_NORMAL;
}

Parse_stat HXFunction::parsetarget(HXScriptPoint &sp, Boolean the, Boolean required,
                                   HXChunk *&target)
{
    initpoint(sp);
    // Three forms are told apart here: "of" and an object, a bare "the" form if the target is
    // optional, and an object in parentheses.
    if (sp.skip_token(SP_FACTOR, TT_OF) == PS_NORMAL) {
        // The chunk is stored in target before it is parsed and is not deleted on failure, so the
        // caller owns it either way.
        target = new HXChunk(false);
        if (target->parse(sp, false) != PS_NORMAL) {
            HXperror->add(PE_FUNCTION_BADOBJECT, sp);
            return PS_ERROR;
        }
        return PS_NORMAL;
    }
    // target is left as the caller set it, which is how the caller can tell that no object was
    // named.
    if (!required && the)
        return PS_NORMAL;
    Symbol_type type;
    Parse_stat stat = sp.next(type);
    if (stat != PS_NORMAL || type != ST_LP) {
        // Only a token that was really read can be put back.
        if (stat == PS_NORMAL)
            sp.backup();
        HXperror->add(PE_FUNCTION_NOLPAREN, sp);
        return PS_ERROR;
    }
    // An optional target also allows "()", again leaving target untouched.
    if (!required) {
        stat = sp.next(type);
        if (stat == PS_NORMAL && type == ST_RP)
            return PS_NORMAL;
        // The token was not ")" and so begins the object; it goes back for the chunk to read.
        if (stat == PS_NORMAL)
            sp.backup();
    }
    target = new HXChunk(false);
    if (target->parse(sp, false) != PS_NORMAL) {
        HXperror->add(PE_FUNCTION_BADOBJECT, sp);
        return PS_ERROR;
    }
    stat = sp.next(type);
    if (stat != PS_NORMAL || type != ST_RP) {
        if (stat == PS_NORMAL)
            sp.backup();
        HXperror->add(PE_FUNCTION_NORPAREN, sp);
        return PS_ERROR;
    }
    return PS_NORMAL;
}

Exec_stat HXFunction::evalparams(Functions function, HXParameter *params, HXExecPoint &ep)
{
    Stat stat(function);
    // The parameters are evaluated twice for a standard deviation, so any side effects they have
    // happen twice.
    if (function == F_STD_DEV) {
        // The mean first: a second pass over the parameters adds the squared deviations.
        if (evalparams(F_AVERAGE, params, ep) != ES_NORMAL)
            return ES_ERROR;
        // The inner call left the average in ep; it is saved before the second pass overwrites ep.
        stat.mean = ep.getnvalue();
    }
    // A single parameter may be an array or a comma-separated list. With several, each must be one
    // number.
    if (params != nullptr && params->getnext() == nullptr) {
        if (params->eval(ep) != ES_NORMAL) {
            HXeerror->add(EE_FUNCTION_BADSOURCE, line, pos);
            return ES_ERROR;
        }
        if (ep.getformat() == VF_ARRAY) {
            HXVariable *array = ep.getarray();
            uint4 index = 0;
            _HXHashentry *e = nullptr;
            // index and e carry the position from one call to the next; null ends the walk.
            while ((e = array->getnextelement(index, e, false)) != nullptr) {
                real8 d;
                if (!elementnumber(e, d)) {
                    HXeerror->add(EE_FUNCTION_BADSOURCE, line, pos);
                    return ES_ERROR;
                }
                stat.feed(d);
            }
        } else {
            // Held in a local string because s walks through its bytes until the loop ends.
            HXString text = ep.getsvalue();
            const char *s = text.getstring();
            uint4 l = text.getlength();
            while (l > 0 && *s == ' ') {
                s++;
                l--;
            }
            while (l > 0) {
                uint4 i = 0;
                while (i < l && s[i] != ',')
                    i++;
                HXString item(s, i);
                // An empty item counts as 0: "1,,3" feeds 1, 0 and 3. A comma at the very end adds
                // nothing, so "1,2," feeds two values.
                real8 d = 0.0;
                if (i > 0 && !HXU_stor8(item, d, false)) {
                    // Reports the offending item's text in place of a script position.
                    HXeerror->add(EE_FUNCTION_NAN, 0, 0, item);
                    return ES_ERROR;
                }
                stat.feed(d);
                if (i < l)
                    i++;    // the comma
                s += i;
                l -= i;
                while (l > 0 && *s == ' ') {
                    s++;
                    l--;
                }
            }
        }
    } else {
        // With no parameters at all nothing is fed and the answer is 0.
        for (HXParameter *p = params; p != nullptr; p = p->getnext()) {
            // An array among several parameters is no number.
            if (p->eval(ep) != ES_NORMAL || ep.getformat() == VF_ARRAY || !ep.ton()) {
                HXeerror->add(EE_FUNCTION_BADSOURCE, line, pos);
                return ES_ERROR;
            }
            stat.feed(ep.getnvalue());
        }
    }
    real8 result = stat.result;
    // Guards the divisions and the node indexes below, which need at least one value.
    if (stat.count != 0) {
        switch (function) {
        // F_UNDEFINED asks for the number of values.
        case F_UNDEFINED:
            result = stat.count;
            break;
        case F_AVERAGE:
            result = stat.result / stat.count;
            break;
        case F_MEDIAN: {
            HXU_sort(stat.nodes, stat.count, ST_ASCENDING, ST_NUMERIC);
            uint4 c = stat.count;
            // An odd count takes the middle node, index 2 of 5; an even count averages the two
            // middle ones, indexes 1 and 2 of 4.
            if (c & 1)
                result = stat.nodes[(c + 1) / 2 - 1].nvalue;
            else
                result = (stat.nodes[c / 2 - 1].nvalue + stat.nodes[c / 2].nvalue) / 2.0;
            break;
        }
        case F_STD_DEV:
            // Divides by one less than the count: 2, 4 and 6 have mean 4 and squared deviations
            // adding to 8, so the answer is sqrt(8 / 2) = 2.
            result = sqrt(stat.result / (stat.count - 1));
            break;
        default:
            break;
        }
    }
    // Replaces whatever the last evaluated parameter left in ep.
    ep.setnvalue(result);
    return ES_NORMAL;
}

HXUnaryFunction::~HXUnaryFunction()
{
    // Owned: the expression that get1param stored.
    delete source;
}

Parse_stat HXUnaryFunction::parse(HXScriptPoint &sp, Boolean the)
{
    if (get1param(sp, &source, the) != PS_NORMAL) {
        // The code is a member, so each derived function reports its own parse error through this
        // shared parse.
        HXperror->add(parseerror, sp);
        return PS_ERROR;
    }
    return PS_NORMAL;
}

bool HXUnaryFunction::evalsource(HXExecPoint &ep)
{
    // On success the value stays in ep for the caller to read. On failure the error is already
    // added, so the caller only returns ES_ERROR.
    if (source->eval(ep) != ES_NORMAL) {
        HXeerror->add(sourceerror, line, pos);
        return false;
    }
    return true;
}
