// The dialog commands: answer and ask put up a dialog and leave the reply in "it".
//
// The request goes to a dialog stack by name ("Answer Dialog", "Ask Dialog", "File
// Selector", "Color Chooser") through the dialog data: the kind, title, prompt and the
// buttons or default, joined by NUL bytes; the stack answers through the same variable.
// The file, folder, colour and printer forms use the engine's standard dialogs instead
// while "systemfileselector" and "systemcolorselector" say so (commands/HXStandardDialogs).
#ifndef HX_DIALOGCOMMANDS_H
#define HX_DIALOGCOMMANDS_H

#include "script/HXStatement.h"

class HXExpression;
class HXVarref;

// The kinds of the answer and ask table, by their codes.
enum Dialog_kind : uint1 {
    DK_PLAIN,
    DK_CLEAR,
    DK_COLOR,
    DK_EFFECT,
    DK_ERROR,
    DK_FILE,
    DK_FOLDER,
    DK_INFORMATION,
    DK_PASSWORD,
    DK_PRINTER,
    DK_PROGRAM,
    DK_QUESTION,
    DK_RECORD,
    DK_TITLED,
    DK_WARNING
};

// The word a kind is written as in the dialog data.
const char *HXA_kindname(uint1 kind);

class HXAnswer : public HXStatement {
    HXExpression *prompt = nullptr;
    HXExpression *filter = nullptr;
    HXExpression *title = nullptr;
    HXExpression **buttons = nullptr;
    uint2 nbuttons = 0;
    uint1 kind = DK_PLAIN;
    HXVarref *it = nullptr;

    // Adds a button expression to the list.
    void addbutton(HXExpression *e);
    // ("filter" | "type") <types>: true when it was there and parsed.
    Parse_stat parsefilter(HXScriptPoint &sp, Boolean &found);

public:
    ~HXAnswer() override;
    Parse_stat parse(HXScriptPoint &sp) override;
    Exec_stat exec(HXExecPoint &ep) override;
};

class HXAsk : public HXStatement {
    HXExpression *prompt = nullptr;
    HXExpression *answer = nullptr;
    HXExpression *filter = nullptr;
    HXExpression *title = nullptr;
    uint1 kind = DK_PLAIN;
    HXVarref *it = nullptr;

public:
    ~HXAsk() override;
    Parse_stat parse(HXScriptPoint &sp) override;
    Exec_stat exec(HXExecPoint &ep) override;
};

#endif
