// The filter command: keeps the lines of a container that match a wildcard pattern.
//
// The matcher is the engine's own: "*" any run of characters, "?" one character, "[...]"
// a set of characters and ranges, "[!...]" a set that excludes them. Outside sets the
// case follows the caseSensitive flag; inside sets bytes compare exactly. Bytes compare
// unsigned, and the match runs in time proportional to line times pattern: a "*" that
// fails is retried from the last "*" only, never by recursion.
#ifndef HX_FILTER_H
#define HX_FILTER_H

#include <string>

#include "system/HXDefs.h"
#include "script/HXStatement.h"

class HXChunk;
class HXExpression;

// filter <container> with <pattern>
class HXFilter : public HXStatement {
    HXChunk *container;
    HXExpression *pattern;

public:
    HXFilter();
    ~HXFilter() override;
    Parse_stat parse(HXScriptPoint &sp) override;
    Exec_stat exec(HXExecPoint &ep) override;

    // The lines of text (split at line feeds; empty lines are dropped) that match the whole
    // pattern, joined with line feeds, with none after the last.
    static std::string filterlines(const char *text, uint4 length, const char *pattern,
                                   uint4 patternlength, bool casesensitive);
    // Whether the whole line matches the whole pattern.
    static bool match(const char *line, uint4 length, const char *pattern, uint4 patternlength,
                      bool casesensitive);
};

#endif
