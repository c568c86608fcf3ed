// Selection, found text and focus functions: what is selected, what the last find found.
#ifndef HX_SELECTIONFUNCTIONS_H
#define HX_SELECTIONFUNCTIONS_H

#include "functions/HXFunction.h"

class HXChunk;
class HXField;

// selectedChunk, selectedLine, selectedText: of the active field, or of the field or
// button named; selectedLoc is where the selection starts.
class HXSelectedReport : public HXFunction {
public:
    enum Report { SR_CHUNK, SR_LINE, SR_TEXT, SR_LOC };

private:
    Report report;
    HXChunk *target = nullptr;

    // False when memory cannot hold the text (the error is added).
    bool fieldreport(HXField *field, HXExecPoint &ep);

public:
    explicit HXSelectedReport(Report r) : report(r) {}
    ~HXSelectedReport() override;
    Parse_stat parse(HXScriptPoint &sp, Boolean the) override;
    Exec_stat eval(HXExecPoint &ep) override;
};

// foundChunk, foundLine, foundLoc, foundText: of the found field.
class HXFoundReport : public HXFunction {
public:
    enum Report { FR_CHUNK, FR_LINE, FR_TEXT, FR_LOC };

private:
    Report report;

public:
    explicit HXFoundReport(Report r) : report(r) {}
    Exec_stat eval(HXExecPoint &ep) override;
};

// foundField and selectedField: "field n" of the found or the active field.
class HXFieldNumber : public HXFunction {
    bool found;

public:
    explicit HXFieldNumber(bool f) : found(f) {}
    Exec_stat eval(HXExecPoint &ep) override;
};

// The classes of the function words.
class HXSelectedChunk : public HXSelectedReport {
public:
    HXSelectedChunk() : HXSelectedReport(SR_CHUNK) {}
};
class HXSelectedLine : public HXSelectedReport {
public:
    HXSelectedLine() : HXSelectedReport(SR_LINE) {}
};
class HXSelectedText : public HXSelectedReport {
public:
    HXSelectedText() : HXSelectedReport(SR_TEXT) {}
};
class HXSelectedLoc : public HXSelectedReport {
public:
    HXSelectedLoc() : HXSelectedReport(SR_LOC) {}
};
class HXFoundChunk : public HXFoundReport {
public:
    HXFoundChunk() : HXFoundReport(FR_CHUNK) {}
};
class HXFoundLine : public HXFoundReport {
public:
    HXFoundLine() : HXFoundReport(FR_LINE) {}
};
class HXFoundText : public HXFoundReport {
public:
    HXFoundText() : HXFoundReport(FR_TEXT) {}
};
class HXFoundLoc : public HXFoundReport {
public:
    HXFoundLoc() : HXFoundReport(FR_LOC) {}
};
class HXFoundField : public HXFieldNumber {
public:
    HXFoundField() : HXFieldNumber(true) {}
};
class HXSelectedField : public HXFieldNumber {
public:
    HXSelectedField() : HXFieldNumber(false) {}
};

class HXSelectedButton : public HXFunction {
    HXExpression *family = nullptr;
    HXChunk *object = nullptr;
    Boolean background = false;

public:
    ~HXSelectedButton() override;
    Parse_stat parse(HXScriptPoint &sp, Boolean the) override;
    Exec_stat eval(HXExecPoint &ep) override;
};

class HXSelectedObject : public HXFunction {
public:
    Exec_stat eval(HXExecPoint &ep) override;
};

// focusedObject: the long id of the control that has the keyboard focus on the focused
// stack's current card (inside its groups), else of that card; empty without a focused
// stack.
class HXFocusedObject : public HXFunction {
public:
    Exec_stat eval(HXExecPoint &ep) override;
};

#endif
