// Error lists: formatting and appending error lines.
#include "foundation/HXError.h"

#include <cstdio>

#include "foundation/HXGlobals.h"
#include "foundation/HXUtil.h"
#include "script/HXScriptPoint.h"

// The buffer is never null: isempty() and addline() read its first byte without a check, and the
// destructor and clear() release it with delete[].
HXError::HXError() : buffer(empty()), errorline(0), errorpos(0), thrown(false)
{
}

HXError::~HXError()
{
    delete[] buffer;
}

void HXError::add(Parse_errors code, HXScriptPoint &sp)
{
    add(code, sp.getline(), sp.getpos(), sp.gettoken());
}

void HXError::add(Parse_errors code, uint2 line, uint2 pos)
{
    add(code, line, pos, HXString());
}

void HXError::add(Exec_errors code, uint2 line, uint2 pos)
{
    add(code, line, pos, HXString());
}

void HXError::add(Parse_errors code, uint2 line, uint2 pos, const HXString &token)
{
    addline(static_cast<uint2>(code), line, pos, token);
}

void HXError::add(Exec_errors code, uint2 line, uint2 pos, const HXString &token)
{
    addline(static_cast<uint2>(code), line, pos, token);
}

void HXError::addline(uint2 number, uint2 line, uint2 pos, const HXString &token)
{
    if (HXerrorlock != 0 || thrown)
        return;
    if (line != 0 && errorline == 0) {
        errorline = line;
        errorpos = pos;
    }
    // Only the token's first line goes into the list.
    uint4 tl = token.getlength();
    const char *tptr = token.getstring();
    if (tl != 0) {
        const char *lf = (const char *)memchr(tptr, '\n', tl);
        if (lf != nullptr)
            tl = (uint4)(lf - tptr);
    }
    // Three numbers of at most 5 digits, three commas and a NUL fit in 24 bytes.
    char *line_text = new char[tl + 24];
    if (tl != 0)
        snprintf(line_text, tl + 24, "%u,%u,%u,%.*s", (unsigned)number, (unsigned)line,
                 (unsigned)pos, (int)tl, tptr);
    else
        snprintf(line_text, 24, "%u,%u,%u", (unsigned)number, (unsigned)line, (unsigned)pos);
    HXU_addline(buffer, line_text, buffer[0] == '\0');
    delete[] line_text;
}

const HXString &HXError::getsvalue()
{
    // Added lines may have changed the buffer, so the view is set anew; a frozen text keeps the
    // length copysvalue() gave it, which strlen would cut at an embedded NUL.
    if (!thrown)
        svalue.set(buffer, (uint4)strlen(buffer));
    return svalue;
}

void HXError::copysvalue(const HXString &text, Boolean freeze)
{
    // Cloned before the delete, since text may be a view into the old buffer, such as
    // getsvalue()'s result.
    char *copy = text.clone();
    delete[] buffer;
    buffer = copy;
    thrown = freeze;
    if (thrown)
        svalue.set(buffer, text.getlength());
}

void HXError::clear()
{
    delete[] buffer;
    buffer = empty();
    // Otherwise the view would still point at the freed text.
    svalue.set(buffer, 0);
    errorline = 0;
    errorpos = 0;
    thrown = false;
    if (this == HXeerror)
        HXerrorptr = nullptr;
}
