// The search, sort and text commands: find, mark and unmark, sort, replace.
//
// They read the many word orders scripts use and pick the operation: the searching and
// sorting of cards belong to the stack, the sorting of a field's text to the field; the
// lines or items of any other container are sorted here, as plain text.
#ifndef HX_SEARCHCOMMANDS_H
#define HX_SEARCHCOMMANDS_H

#include "foundation/HXUtil.h"
#include "script/HXStatement.h"

class HXChunk;
class HXExpression;

// find [<mode>] <text> ["in" <field>]: the next card whose fields hold the text.
class HXFind : public HXStatement {
    Find_mode mode;
    HXExpression *text;
    HXChunk *field;

public:
    HXFind();
    ~HXFind() override;
    Parse_stat parse(HXScriptPoint &sp) override;
    Exec_stat exec(HXExecPoint &ep) override;
};

// mark and unmark: all cards, the cards where a condition holds, the cards on which a
// find text is found, or one card.
class HXMarking : public HXStatement {
    HXExpression *where;
    HXExpression *tofind;
    HXChunk *field;
    HXChunk *card;
    Find_mode mode;
    Boolean mark;

protected:
    explicit HXMarking(Boolean m);

public:
    ~HXMarking() override;
    Parse_stat parse(HXScriptPoint &sp) override;
    Exec_stat exec(HXExecPoint &ep) override;
};

class HXMark : public HXMarking {
public:
    HXMark() : HXMarking(true) {}
};

class HXUnmark : public HXMarking {
public:
    HXUnmark() : HXMarking(false) {}
};

// sort, its words in any order: the cards of a stack, or the lines or items of a field or
// any other container, by a form and direction, optionally by a key.
class HXSort : public HXStatement {
    HXChunk *of;                // the container or stack; none: the default stack
    HXExpression *by;
    uint1 unit;                 // Chunk_term: CT_FIELD not given, CT_LINE, CT_ITEM,
                                // CT_CARD, CT_MARKED
    Boolean unitgiven;          // lines, items, cards or marked was written
    Sort_type direction;
    Sort_type form;

public:
    HXSort();
    ~HXSort() override;
    Parse_stat parse(HXScriptPoint &sp) override;
    Exec_stat exec(HXExecPoint &ep) override;
};

// replace <old> ["with"] <new> ["in"] <container>: every occurrence, left to right.
class HXReplace : public HXStatement {
    HXExpression *pattern;
    HXExpression *replacement;
    HXChunk *container;

public:
    HXReplace();
    ~HXReplace() override;
    Parse_stat parse(HXScriptPoint &sp) override;
    Exec_stat exec(HXExecPoint &ep) override;
};

#endif
