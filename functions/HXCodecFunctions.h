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
#include "foundation/HXUtilText.h"
#include "functions/HXFunction.h"

class HXExecPoint;
class HXScriptPoint;

// The shape all eleven share: one owned parameter, read in the one-parameter form, and
// the function's own parse error and parameter-failure code.
// compress(data): a gzip member of the data, default deflate level, no optional fields.
class HXCompress : public HXUnaryFunction {
public:
    HXCompress() : HXUnaryFunction(54, 114) {}
    Exec_stat eval(HXExecPoint &ep) override;
};

// decompress(data): the data of the first gzip member; 141 when the header is not gzip,
// 142 when the deflate stream or the trailer is damaged or cut short.
class HXDecompress : public HXUnaryFunction {
public:
    HXDecompress() : HXUnaryFunction(74, 140) {}
    Exec_stat eval(HXExecPoint &ep) override;
};

// The text codings, which replace the value in place (base64 and URL coding).
class HXCoderFunction : public HXUnaryFunction {
    bool (*coder)(HXExecPoint &);
    uint2 evalcode;         // also when the coded text cannot be held

public:
    HXCoderFunction(uint2 parseerror, uint2 evalerror, bool (*c)(HXExecPoint &))
        : HXUnaryFunction(parseerror, evalerror), coder(c), evalcode(evalerror) {}
    Exec_stat eval(HXExecPoint &ep) override;
};

class HXBase64Encode : public HXCoderFunction {
public:
    HXBase64Encode() : HXCoderFunction(26, 38, HXU_base64encode) {}
};

class HXBase64Decode : public HXCoderFunction {
public:
    HXBase64Decode() : HXCoderFunction(25, 37, HXU_base64decode) {}
};

class HXUrlEncode : public HXCoderFunction {
public:
    HXUrlEncode() : HXCoderFunction(437, 612, HXU_urlencode) {}
};

class HXUrlDecode : public HXCoderFunction {
public:
    HXUrlDecode() : HXCoderFunction(436, 611, HXU_urldecode) {}
};

// uniEncode(text): every byte b becomes the two bytes b, 0.
class HXUniEncode : public HXUnaryFunction {
public:
    HXUniEncode() : HXUnaryFunction(431, 608) {}
    Exec_stat eval(HXExecPoint &ep) override;
};

// uniDecode(text): the first byte of every two-byte unit; an odd last byte is dropped.
class HXUniDecode : public HXUnaryFunction {
public:
    HXUniDecode() : HXUnaryFunction(430, 607) {}
    Exec_stat eval(HXExecPoint &ep) override;
};

class HXIsoToMac : public HXUnaryFunction {
public:
    HXIsoToMac() : HXUnaryFunction(207, 273) {}
    Exec_stat eval(HXExecPoint &ep) override;
};

class HXMacToIso : public HXUnaryFunction {
public:
    HXMacToIso() : HXUnaryFunction(226, 295) {}
    Exec_stat eval(HXExecPoint &ep) override;
};

// hxEncrypt(text): the printable cipher of the text up to its first NUL byte.
class HXEncrypt : public HXUnaryFunction {
public:
    HXEncrypt() : HXUnaryFunction(96, 180) {}
    Exec_stat eval(HXExecPoint &ep) override;
};

#endif
