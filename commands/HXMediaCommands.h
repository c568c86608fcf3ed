// The media commands: play and prepare (HXMM), beep and breakpoint, and record.
//
// play drives the engine's one audio-clip playback and the temporary players of movies;
// prepare opens a movie the same way without starting it. record hands a file to the
// sound recorder of the template player; stop recording ends it (HXStop).
#ifndef HX_MEDIACOMMANDS_H
#define HX_MEDIACOMMANDS_H

#include "script/HXStatement.h"

class HXChunk;
class HXStack;

class HXMM : public HXStatement {
protected:
    HXExpression *clip = nullptr;
    HXExpression *tempo = nullptr;
    HXExpression *location = nullptr;   // video: "at"; audio: the notes
    HXExpression *options = nullptr;
    HXChunk *stack = nullptr;
    Boolean audio = false, video = false, player = false, pause = false;
    Boolean stepforward = false, stepback = false, looping = false, stop = false;
    Chunk_term level = CT_CARD;
    Chunk_term refkind = CT_EXPRESSION;
    Boolean prepare;

    Exec_stat execaudio(HXExecPoint &ep, HXStack *sptr);
    Exec_stat execvideo(HXExecPoint &ep, HXStack *sptr);

public:
    explicit HXMM(Boolean p) : prepare(p) {}
    ~HXMM() override;
    Parse_stat parse(HXScriptPoint &sp) override;
    Exec_stat exec(HXExecPoint &ep) override;
};

class HXPlay : public HXMM {
public:
    HXPlay() : HXMM(false) {}
};

class HXPrepare : public HXMM {
public:
    HXPrepare() : HXMM(true) {}
};

class HXBeep : public HXStatement {
    HXExpression *count = nullptr;

public:
    ~HXBeep() override;
    Parse_stat parse(HXScriptPoint &sp) override;
    Exec_stat exec(HXExecPoint &ep) override;
};

class HXBreakPoint : public HXStatement {
public:
    Exec_stat exec(HXExecPoint &ep) override;
};

class HXRecord : public HXStatement {
    HXExpression *file = nullptr;

public:
    ~HXRecord() override;
    Parse_stat parse(HXScriptPoint &sp) override;
    Exec_stat exec(HXExecPoint &ep) override;
};

#endif
