// Error lists: the parse-error list and the execution-error list.
//
// The text holds one line per error, "code,line,position[,token]", in the order the errors
// were added, joined by line feeds. The engine holds no message texts for the codes.
// Nothing is added while the error lock (HXerrorlock) is raised or the list is frozen
// (a thrown text); clear() unfreezes it.
#ifndef HX_ERROR_H
#define HX_ERROR_H

#include "system/HXDefs.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXString.h"

class HXScriptPoint;

class HXError {
    HXString svalue;      // the view handed out by getsvalue
    char *buffer;         // owned; "" when empty
    uint2 errorline;      // first error with a non-zero line
    uint2 errorpos;
    Boolean thrown;       // frozen: a text of its own was given

    // The one place a code becomes its number: the list's line for it.
    void addline(uint2 number, uint2 line, uint2 pos, const HXString &token);

public:
    HXError();
    ~HXError();
    HXError(const HXError &) = delete;
    HXError &operator=(const HXError &) = delete;

    // A parse error at the tokenizer's current token, line and position.
    void add(Parse_errors code, HXScriptPoint &sp);
    void add(Parse_errors code, uint2 line, uint2 pos);
    void add(Exec_errors code, uint2 line, uint2 pos);
    // The token is cut at its first line feed.
    void add(Parse_errors code, uint2 line, uint2 pos, const HXString &token);
    void add(Exec_errors code, uint2 line, uint2 pos, const HXString &token);

    // The list's text; valid until the list next changes.
    const HXString &getsvalue();
    // Replaces the text by a copy of text; with freeze the list accepts no more errors.
    void copysvalue(const HXString &text, Boolean freeze);
    // Empties the list and unfreezes it; clearing the execution-error list also forgets
    // the error object (HXerrorptr).
    void clear();
    Boolean isempty() const { return buffer[0] == '\0'; }
    void geterrorloc(uint2 &line, uint2 &pos) const {
        line = errorline;
        pos = errorpos;
    }
    // The place a report of the list names where no line of it gives one: a thrown text's.
    void seterrorloc(uint2 line, uint2 pos) {
        errorline = line;
        errorpos = pos;
    }
};

#endif
