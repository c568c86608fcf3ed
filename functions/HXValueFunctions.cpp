// value and merge.
#include "functions/HXValueFunctions.h"

#include <cstring>

#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXUtil.h"
#include "objects/HXObject.h"
#include "script/HXChunk.h"
#include "script/HXHandler.h"
#include "script/HXScriptPoint.h"
#include "script/HXVariable.h"

namespace {

// ep's text as one expression: in h's context, or with none (no variables) at script
// level.
Exec_stat evaltext(HXHandler *h, HXExecPoint &ep)
{
    if (h != nullptr)
        return h->eval(ep);
    HXScriptPoint sp(ep);
    sp.sethandler(nullptr);
    HXExpression *exp = nullptr;
    Exec_stat stat = ES_ERROR;
    if (sp.parseexp(false, true, &exp) == PS_NORMAL && sp.nexttoken() == PS_EOF
        && exp->eval(ep) == ES_NORMAL) {
        if ((ep.getformat() != VF_STRING && ep.getformat() != VF_BOTH) || ep.grabsvalue())
            stat = ES_NORMAL;
    }
    delete exp;
    return stat;
}

// The text of a value just computed; an array has none.
HXString valuetext(HXExecPoint &ep)
{
    if (ep.getformat() == VF_ARRAY || !ep.tos())
        return HXString();
    return ep.getsvalue();
}

// The growing text of a merge.
class Mergebuffer {
    char *bytes;
    uint4 length;
    uint4 size;

public:
    Mergebuffer() : bytes(nullptr), length(0), size(0) {}
    ~Mergebuffer() { HXU_freetext(bytes); }
    Mergebuffer(const Mergebuffer &) = delete;
    Mergebuffer &operator=(const Mergebuffer &) = delete;

    // False, with the error added and the text as it was, past the value limit or when
    // memory runs out. Doubling keeps a template with many blocks linear.
    bool append(const char *s, uint4 l)
    {
        if (l == 0)
            return true;
        uint64_t need = (uint64_t)length + l;
        if (!HXU_checklength(need)
            || (need > size && !HXU_grow(bytes, size, need, need < 128 ? 256 : need * 2, length)))
            return false;
        memcpy(bytes + length, s, l);
        length += l;
        return true;
    }
    bool append(const HXString &s) { return append(s.getstring(), s.getlength()); }
    const char *getbytes() const { return bytes; }
    uint4 getlength() const { return length; }
};

// The offset of the close marker c1 c2 at or after from, or l when there is none. A c1
// not followed by c2 is passed over together with the byte after it.
uint4 findclose(const char *s, uint4 l, uint4 from, char c1, char c2)
{
    uint4 j = from;
    while (j < l) {
        if (s[j] == c1) {
            if (j + 1 < l && s[j + 1] == c2)
                return j;
            j += 2;
        } else
            j++;
    }
    return l;
}

} // namespace

HXValue::~HXValue()
{
    delete source;
    delete object;
}

Parse_stat HXValue::parse(HXScriptPoint &sp, Boolean the)
{
    handler = sp.gethandler();
    if (the) {
        if (get1param(sp, &source, the) != PS_NORMAL) {
            HXperror->add(PE_VALUE_BADPARAM, sp);
            return PS_ERROR;
        }
        return PS_NORMAL;
    }
    initpoint(sp);
    Symbol_type type;
    Parse_stat stat = sp.next(type);
    if (stat != PS_NORMAL || type != ST_LP) {
        if (stat == PS_NORMAL)
            sp.backup();
        HXperror->add(PE_FUNCTION_NOLPAREN, sp);
        return PS_ERROR;
    }
    if (sp.parseexp(false, false, &source) != PS_NORMAL) {
        HXperror->add(PE_VALUE_BADPARAM, sp);
        return PS_ERROR;
    }
    stat = sp.next(type);
    if (stat != PS_NORMAL || (type != ST_RP && type != ST_SEP)) {
        HXperror->add(PE_FUNCTION_NORPAREN, sp);
        return PS_ERROR;
    }
    if (type == ST_RP)
        return PS_NORMAL;
    object = new HXChunk(false);
    if (object->parse(sp, false) != PS_NORMAL) {
        HXperror->add(PE_VALUE_BADOBJECT, sp);
        return PS_ERROR;
    }
    stat = sp.next(type);
    if (stat != PS_NORMAL || (type != ST_RP && type != ST_SEP)) {
        HXperror->add(PE_FUNCTION_NORPAREN, sp);
        return PS_ERROR;
    }
    return PS_NORMAL;
}

Exec_stat HXValue::eval(HXExecPoint &ep)
{
    if (source == nullptr) {
        ep.clear();
        return ES_NORMAL;
    }
    if (source->eval(ep) != ES_NORMAL) {
        HXeerror->add(EE_VALUE_BADSOURCE, line, pos);
        return ES_ERROR;
    }
    HXString s = valuetext(ep);
    if (s.getlength() == 0) {
        ep.clear();
        return ES_NORMAL;
    }
    // Resolving the object or running the text may change what the text views.
    uint4 l = s.getlength();
    char *text = new char[l + 1];
    memcpy(text, s.getstring(), l);
    text[l] = '\0';
    Exec_stat stat = ES_NORMAL;
    if (object != nullptr) {
        HXObject *optr = nullptr;
        uint4 part = 0;
        if (!object->getobj(ep, optr, part, true) || optr == nullptr) {
            HXeerror->add(EE_VALUE_NOOBJ, line, pos);
            stat = ES_ERROR;
        } else if (!optr->eval(text, ep)) {
            HXeerror->add(EE_VALUE_ERROR, line, pos, HXString(text, l));
            stat = ES_ERROR;
        }
    } else {
        ep.setsvalue(HXString(text, l));
        if (evaltext(handler, ep) != ES_NORMAL) {
            HXeerror->add(EE_VALUE_ERROR, line, pos, HXString(text, l));
            stat = ES_ERROR;
        }
    }
    // A value that still views the copy is moved into ep's own buffer first.
    if (stat == ES_NORMAL && (ep.getformat() == VF_STRING || ep.getformat() == VF_BOTH)
        && ep.getsvalue().getstring() >= text && ep.getsvalue().getstring() < text + l + 1
        && !ep.grabsvalue()) {
        ep.clear();     // the text goes below: a value that cannot move out of it is lost
        stat = ES_ERROR;
    }
    delete[] text;
    return stat;
}

HXMerge::~HXMerge()
{
    delete source;
}

Parse_stat HXMerge::parse(HXScriptPoint &sp, Boolean the)
{
    handler = sp.gethandler();
    if (get1param(sp, &source, the) != PS_NORMAL) {
        HXperror->add(PE_MERGE_BADPARAM, sp);
        return PS_ERROR;
    }
    return PS_NORMAL;
}

Exec_stat HXMerge::eval(HXExecPoint &ep)
{
    if (source->eval(ep) != ES_NORMAL) {
        HXeerror->add(EE_MERGE_BADPARAM, line, pos);
        return ES_ERROR;
    }
    HXString t = valuetext(ep);
    uint4 l = t.getlength();
    if (l == 0) {
        ep.clear();
        return ES_NORMAL;
    }
    // The blocks run scripts that may change whatever the template views.
    char *s = new char[l];
    memcpy(s, t.getstring(), l);
    Mergebuffer out;
    uint4 copied = 0;   // template bytes before this are in out
    uint4 i = 0;
    Exec_stat stat = ES_NORMAL;
    while (i + 1 < l) {
        bool statements;
        if (s[i] == '<' && s[i + 1] == '?')
            statements = true;
        else if (s[i] == '[' && s[i + 1] == '[')
            statements = false;
        else {
            i++;
            continue;
        }
        uint4 close = findclose(s, l, i + 2, statements ? '?' : ']', statements ? '>' : ']');
        if (close == l) {
            i += 2;
            continue;
        }
        HXExecPoint ep2(ep);
        ep2.setsvalue(HXString(s + i + 2, close - (i + 2)));
        if (statements) {
            if (handler == nullptr || handler->doscript(ep2, line, pos) != ES_NORMAL) {
                if (handler == nullptr)
                    HXeerror->add(EE_VALUE_ERROR, line, pos, HXString(s + i, l - i));
                stat = ES_ERROR;
                break;
            }
            HXresult->eval(ep2, false);
            bool merged = out.append(s + copied, i - copied) && out.append(valuetext(ep2));
            HXresult->clear();
            if (!merged) {
                stat = ES_ERROR;
                break;
            }
        } else {
            if (evaltext(handler, ep2) != ES_NORMAL) {
                // The value merged so far: the blocks done, then the template from here.
                if (out.append(s + copied, l - copied))
                    HXeerror->add(EE_VALUE_ERROR, line, pos,
                                  HXString(out.getbytes(), out.getlength()));
                stat = ES_ERROR;
                break;
            }
            if (!out.append(s + copied, i - copied) || !out.append(valuetext(ep2))) {
                stat = ES_ERROR;
                break;
            }
        }
        i = close + 2;
        copied = i;
    }
    if (stat == ES_NORMAL && !out.append(s + copied, l - copied))
        stat = ES_ERROR;
    if (stat == ES_NORMAL && out.getlength() != 0
        && !ep.copysvalue(out.getbytes(), out.getlength()))
        stat = ES_ERROR;
    if (stat != ES_NORMAL || out.getlength() == 0)
        ep.clear();
    delete[] s;
    return stat;
}
