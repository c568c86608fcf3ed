// Property references: the lockScreen, the name of field 1, the tColor of this card, the
// number of card buttons, the long date, and a bare property word that stands for a variable.
//
// A reference reads and sets either one of the engine's global properties or, through its
// chunk, a property of an object. Which it is depends on the property code's class: some
// codes are always global, some are global unless "of" follows, the rest always name an
// object. The global properties are rows of one table (HXPropertyGlobals.cpp), whose
// setters keep a setting whose new value does not convert as it was.
#ifndef HX_PROPERTY_H
#define HX_PROPERTY_H

#include "system/HXDefs.h"
#include "foundation/HXString.h"
#include "script/HXEnums.h"
#include "script/HXExpression.h"

class HXChunk;
class HXObject;
class HXVarref;

class HXProperty : public HXExpression {
    uint1 counted;          // Chunk_term: the plural kind that "the number of" counts; 0
    uint1 restriction;      // Chunk_term: CT_CARD or CT_BACKGROUND before the counted kind
    uint2 which;            // Properties, with the form added (the long name, the long date)
    HXChunk *target;        // owned; none for a global reading
    uint1 function;         // Functions: the date or time word after a form; 0 otherwise
    HXObject *parseobj;     // whose script holds the reference; not owned
    HXVarref *var;          // owned: the name of a P_CUSTOM_VAR property, or the variable
                            // a bare property word stands for
    uint1 effective;
    HXString customname;    // the word of a P_CUSTOM reference; a view into the script
    HXExpression *key;      // owned: the bracketed key of custom properties

    // The object part after the property word, whose text is word; sp stands just after
    // it, or after "of" when ofread.
    Parse_stat parsetarget(HXScriptPoint &sp, Boolean the, const HXString &word, bool ofread);
    // Reads an optional key in square brackets into key (parse error 290).
    Parse_stat parsekey(HXScriptPoint &sp);
    // The bracketed key, when there is one, into keyep and keytext (error 421).
    bool evalkey(HXExecPoint &keyep, HXString &keytext);
    Exec_stat evaldatetime(HXExecPoint &ep);
    Exec_stat evalobject(HXExecPoint &ep);
    // The reading and the setting of a global property, through its row.
    Exec_stat getglobal(HXExecPoint &ep);
    Exec_stat setglobal(HXExecPoint &ep);
    Exec_stat setobject(HXExecPoint &ep);

public:
    HXProperty();
    ~HXProperty() override;
    HXProperty(const HXProperty &) = delete;
    HXProperty &operator=(const HXProperty &) = delete;

    // Reads a reference from the property word (or "effective", or a custom name); the,
    // when "the" came just before. A custom name without "the" and "of" fails without
    // recording an error, so the caller can read the word otherwise.
    Parse_stat parse(HXScriptPoint &sp, Boolean the) override;
    // The value into ep (execution errors 205, 417, 421, 455, and those of the object).
    Exec_stat eval(HXExecPoint &ep) override;
    // Gives what the reference names ep's value, which it may change. A global setting
    // whose value does not convert adds its error and keeps the old value.
    virtual Exec_stat set(HXExecPoint &ep);

    // Whether a code is always global, global unless "of" follows, or an object's.
    static bool isglobal(uint2 which);
    static bool isglobalunlessof(uint2 which);

    uint2 getwhich() const { return which; }

    // A coded setting's words and codes, in both directions; the last word of a list is
    // what a code or word of no other row gives.
    struct Codeword {
        const char *word;
        uint1 code;
    };
    static const Codeword recordformats[];       // "recordformat"
    static const Codeword paintcompressions[];   // "paintcompression"
    static const char *codeword(const Codeword *words, uint4 code);
    static uint1 wordcode(const Codeword *words, const HXString &word);
    // The ids a script sees of the brush, eraser and spray shapes (images from 100) and of
    // the paint patterns (images from 136).
    static uint4 shapeid(uint4 id);
    static uint4 patternid(uint4 id);
};

#endif
