// Compression and encodings: compress, decompress, base64Encode, base64Decode, urlEncode,
// urlDecode, uniEncode, uniDecode, isoToMac, macToIso and hxEncrypt.
//
// Each takes one value and gives one string, which may hold any bytes. compress writes a
// single gzip member (RFC 1952) itself around zlib's raw deflate stream; decompress reads
// one back and trusts nothing in it: the output grows as inflation needs, never from the
// size in the trailer alone, and the trailer's CRC-32 and size must match what came out.
#ifndef HX_CODECFUNCTIONS_H
#define HX_CODECFUNCTIONS_H

#include "foundation/HXDefs.h"
#include "functions/HXFunction.h"

class HXExecPoint;
class HXScriptPoint;

// The shape all eleven share: one owned parameter, read in the one-parameter form, and
// the function's own parse error and parameter-failure code.
class HXCodecFunction : public HXFunction {
    uint2 parseerror;
    uint2 sourceerror;

protected:
    HXExpression *source;

    HXCodecFunction(uint2 pe, uint2 ee) : parseerror(pe), sourceerror(ee), source(nullptr) {}
    // Evaluates the parameter into ep; false after adding the function's code.
    bool evalsource(HXExecPoint &ep);

public:
    ~HXCodecFunction() override;
    Parse_stat parse(HXScriptPoint &sp, Boolean the) override;
};

// compress(data): a gzip member of the data, default deflate level, no optional fields.
class HXCompress : public HXCodecFunction {
public:
    HXCompress() : HXCodecFunction(54, 114) {}
    Exec_stat eval(HXExecPoint &ep) override;
};

// decompress(data): the data of the first gzip member; 141 when the header is not gzip,
// 142 when the deflate stream or the trailer is damaged or cut short.
class HXDecompress : public HXCodecFunction {
public:
    HXDecompress() : HXCodecFunction(74, 140) {}
    Exec_stat eval(HXExecPoint &ep) override;
};

class HXBase64Encode : public HXCodecFunction {
public:
    HXBase64Encode() : HXCodecFunction(26, 38) {}
    Exec_stat eval(HXExecPoint &ep) override;
};

class HXBase64Decode : public HXCodecFunction {
public:
    HXBase64Decode() : HXCodecFunction(25, 37) {}
    Exec_stat eval(HXExecPoint &ep) override;
};

class HXUrlEncode : public HXCodecFunction {
public:
    HXUrlEncode() : HXCodecFunction(437, 612) {}
    Exec_stat eval(HXExecPoint &ep) override;
};

class HXUrlDecode : public HXCodecFunction {
public:
    HXUrlDecode() : HXCodecFunction(436, 611) {}
    Exec_stat eval(HXExecPoint &ep) override;
};

// uniEncode(text): every byte b becomes the two bytes b, 0.
class HXUniEncode : public HXCodecFunction {
public:
    HXUniEncode() : HXCodecFunction(431, 608) {}
    Exec_stat eval(HXExecPoint &ep) override;
};

// uniDecode(text): the first byte of every two-byte unit; an odd last byte is dropped.
class HXUniDecode : public HXCodecFunction {
public:
    HXUniDecode() : HXCodecFunction(430, 607) {}
    Exec_stat eval(HXExecPoint &ep) override;
};

class HXIsoToMac : public HXCodecFunction {
public:
    HXIsoToMac() : HXCodecFunction(207, 273) {}
    Exec_stat eval(HXExecPoint &ep) override;
};

class HXMacToIso : public HXCodecFunction {
public:
    HXMacToIso() : HXCodecFunction(226, 295) {}
    Exec_stat eval(HXExecPoint &ep) override;
};

// hxEncrypt(text): the printable cipher of the text up to its first NUL byte.
class HXEncrypt : public HXCodecFunction {
public:
    HXEncrypt() : HXCodecFunction(96, 180) {}
    Exec_stat eval(HXExecPoint &ep) override;
};

#endif
