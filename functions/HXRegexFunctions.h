// Regular-expression functions: matchText, matchChunk and replaceText.
//
// All three share one process-wide cache of the 20 patterns compiled last, newest in
// entry 0. A hit does not move its entry, a miss evicts entry 19. A pattern is cached with
// the case sensitivity it was compiled for, since the regular-expression layer folds case
// when compiling: the same text under the other setting is another entry.
#ifndef HX_REGEXFUNCTIONS_H
#define HX_REGEXFUNCTIONS_H

#include "system/HXDefs.h"
#include "functions/HXFunction.h"

class HXExecPoint;
class HXScriptPoint;
class HXParameter;
struct _regexp;

// The cache's size.
#define HX_PATTERN_CACHE 20

// matchText(text, pattern, var...) and matchChunk(text, pattern, start, end...).
class HXMatch : public HXFunction {
    HXParameter *params;    // owned list: text, pattern, then the variables
    Boolean chunk;          // matchChunk: the variables receive positions

protected:
    explicit HXMatch(Boolean c) : params(nullptr), chunk(c) {}

public:
    ~HXMatch() override;
    Parse_stat parse(HXScriptPoint &sp, Boolean the) override;
    Exec_stat eval(HXExecPoint &ep) override;

    // The compiled form of ep's text (up to a NUL) as a pattern under ep's caseSensitive,
    // from the cache or newly compiled into entry 0. None when it does not compile: the
    // layer's error text (HXR_geterror) says why, and the entry keeps only the text.
    static _regexp *getpattern(HXExecPoint &ep);
    // The pattern text of cache entry i (0 the newest), or none for an empty entry.
    static const char *cachedtext(uint2 i);
};

class HXMatchText : public HXMatch {
public:
    HXMatchText() : HXMatch(false) {}
};

class HXMatchChunk : public HXMatch {
public:
    HXMatchChunk() : HXMatch(true) {}
};

// replaceText(text, pattern, replacement): every match replaced.
class HXReplaceText : public HXFunction {
    HXExpression *source;
    HXExpression *pattern;
    HXExpression *replacement;

public:
    HXReplaceText() : source(nullptr), pattern(nullptr), replacement(nullptr) {}
    ~HXReplaceText() override;
    Parse_stat parse(HXScriptPoint &sp, Boolean the) override;
    Exec_stat eval(HXExecPoint &ep) override;
};

#endif
