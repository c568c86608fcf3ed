// Text and chunk functions: length, the four offsets, case conversion, character codes,
// isNumber and baseConvert.
//
// Texts are Mac Roman bytes and every position counts bytes. The offsets evaluate the
// string to find into the caller's execution point and the text into a copy of it, so the
// string stays where it is while the text is evaluated.
#ifndef HX_TEXTFUNCTIONS_H
#define HX_TEXTFUNCTIONS_H

#include "system/HXDefs.h"
#include "functions/HXFunction.h"
#include "script/HXEnums.h"

class HXExecPoint;
class HXScriptPoint;

// length(text), len(text): the number of bytes.
class HXLength : public HXUnaryFunction {
public:
    HXLength();
    Exec_stat eval(HXExecPoint &ep) override;
};

// offset, itemOffset, lineOffset, wordOffset (string, text [, skip]): where the string
// first occurs in the text after the skipped chunks, counted in the kind's chunks from 1.
class HXChunkOffset : public HXFunction {
    HXExpression *part;
    HXExpression *whole;
    HXExpression *skip;
    Chunk_term kind;    // character, item, line or word

protected:
    explicit HXChunkOffset(Chunk_term k) : part(nullptr), whole(nullptr), skip(nullptr), kind(k) {}

public:
    ~HXChunkOffset() override;
    Parse_stat parse(HXScriptPoint &sp, Boolean the) override;
    Exec_stat eval(HXExecPoint &ep) override;
};

class HXOffset : public HXChunkOffset {
public:
    HXOffset() : HXChunkOffset(CT_CHARACTER) {}
};

class HXItemOffset : public HXChunkOffset {
public:
    HXItemOffset() : HXChunkOffset(CT_ITEM) {}
};

class HXLineOffset : public HXChunkOffset {
public:
    HXLineOffset() : HXChunkOffset(CT_LINE) {}
};

class HXWordOffset : public HXChunkOffset {
public:
    HXWordOffset() : HXChunkOffset(CT_WORD) {}
};

// toLower(text), lower(text): every byte through the C library's case mapping.
class HXToLower : public HXUnaryFunction {
public:
    HXToLower();
    Exec_stat eval(HXExecPoint &ep) override;
};

// toUpper(text), upper(text).
class HXToUpper : public HXUnaryFunction {
public:
    HXToUpper();
    Exec_stat eval(HXExecPoint &ep) override;
};

// charToNum(text): the code of the first byte; empty for an empty text.
class HXCharToNum : public HXUnaryFunction {
public:
    HXCharToNum();
    Exec_stat eval(HXExecPoint &ep) override;
};

// numToChar(number): the byte of the low 8 bits of the rounded number.
class HXNumToChar : public HXUnaryFunction {
public:
    HXNumToChar();
    Exec_stat eval(HXExecPoint &ep) override;
};

// isNumber(text): "true" when the whole text reads as a number (no octals).
class HXIsNumber : public HXUnaryFunction {
public:
    HXIsNumber();
    Exec_stat eval(HXExecPoint &ep) override;
};

// baseConvert(value, source base, destination base): an unsigned 32-bit integer between
// bases 2 to 36.
class HXBaseConvert : public HXFunction {
    HXExpression *source;
    HXExpression *sourcebase;
    HXExpression *destbase;

public:
    HXBaseConvert() : source(nullptr), sourcebase(nullptr), destbase(nullptr) {}
    ~HXBaseConvert() override;
    Parse_stat parse(HXScriptPoint &sp, Boolean the) override;
    Exec_stat eval(HXExecPoint &ep) override;
};

#endif
