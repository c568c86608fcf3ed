// Compression and encodings: compress, decompress, base64Encode, base64Decode, urlEncode,
// urlDecode, uniEncode, uniDecode, isoToMac, macToIso and hxEncrypt.
//
// Each takes one value and gives one string, which may hold any bytes. compress writes a
// single gzip member (RFC 1952) itself around zlib's raw deflate stream; decompress reads
// one back and trusts nothing in it: the output grows as inflation needs, never from the
// size in the trailer alone, and the trailer's CRC-32 and size must match what came out.
#ifndef HX_CODECFUNCTIONS_H
#define HX_CODECFUNCTIONS_H

#include "system/HXDefs.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXUtilText.h"
#include "functions/HXFunction.h"

class HXExecPoint;
class HXScriptPoint;

// The shape all eleven share: one owned parameter, read in the one-parameter form, and
// the function's own parse error and parameter-failure code.
// compress(data): a gzip member of the data, default deflate level, no optional fields.
class HXCompress : public HXUnaryFunction {
public:
    HXCompress() : HXUnaryFunction(PE_COMPRESS_BADPARAM, EE_COMPRESS_BADSOURCE) {}
    Exec_stat eval(HXExecPoint &ep) override;
};

// decompress(data): the data of the first gzip member; 141 when the header is not gzip,
// 142 when the deflate stream or the trailer is damaged or cut short.
class HXDecompress : public HXUnaryFunction {
public:
    HXDecompress() : HXUnaryFunction(PE_DECOMPRESS_BADPARAM, EE_DECOMPRESS_BADSOURCE) {}
    Exec_stat eval(HXExecPoint &ep) override;
};

// The text codings, which replace the value in place (base64 and URL coding).
class HXCoderFunction : public HXUnaryFunction {
    bool (*coder)(HXExecPoint &);
    Exec_errors evalcode;   // also when the coded text cannot be held

public:
    HXCoderFunction(Parse_errors parseerror, Exec_errors evalerror, bool (*c)(HXExecPoint &))
        : HXUnaryFunction(parseerror, evalerror), coder(c), evalcode(evalerror) {}
    Exec_stat eval(HXExecPoint &ep) override;
};

class HXBase64Encode : public HXCoderFunction {
public:
    HXBase64Encode() : HXCoderFunction(PE_BASE64ENCODE_BADPARAM, EE_BASE64ENCODE_BADSOURCE, HXU_base64encode) {}
};

class HXBase64Decode : public HXCoderFunction {
public:
    HXBase64Decode() : HXCoderFunction(PE_BASE64DECODE_BADPARAM, EE_BASE64DECODE_BADSOURCE, HXU_base64decode) {}
};

class HXUrlEncode : public HXCoderFunction {
public:
    HXUrlEncode() : HXCoderFunction(PE_URLENCODE_BADPARAM, EE_URLENCODE_BADSOURCE, HXU_urlencode) {}
};

class HXUrlDecode : public HXCoderFunction {
public:
    HXUrlDecode() : HXCoderFunction(PE_URLDECODE_BADPARAM, EE_URLDECODE_BADSOURCE, HXU_urldecode) {}
};

// uniEncode(text): every byte b becomes the two bytes b, 0.
class HXUniEncode : public HXUnaryFunction {
public:
    HXUniEncode() : HXUnaryFunction(PE_UNIENCODE_BADPARAM, EE_UNIENCODE_BADSOURCE) {}
    Exec_stat eval(HXExecPoint &ep) override;
};

// uniDecode(text): the first byte of every two-byte unit; an odd last byte is dropped.
class HXUniDecode : public HXUnaryFunction {
public:
    HXUniDecode() : HXUnaryFunction(PE_UNIDECODE_BADPARAM, EE_UNIDECODE_BADSOURCE) {}
    Exec_stat eval(HXExecPoint &ep) override;
};

class HXIsoToMac : public HXUnaryFunction {
public:
    HXIsoToMac() : HXUnaryFunction(PE_ISOTOMAC_BADPARAM, EE_ISOTOMAC_BADSOURCE) {}
    Exec_stat eval(HXExecPoint &ep) override;
};

class HXMacToIso : public HXUnaryFunction {
public:
    HXMacToIso() : HXUnaryFunction(PE_MACTOISO_BADPARAM, EE_MACTOISO_BADSOURCE) {}
    Exec_stat eval(HXExecPoint &ep) override;
};

// hxEncrypt(text): the printable cipher of the text up to its first NUL byte.
class HXEncrypt : public HXUnaryFunction {
public:
    HXEncrypt() : HXUnaryFunction(PE_ENCRYPT_BADPARAM, EE_ENCRYPT_BADSOURCE) {}
    Exec_stat eval(HXExecPoint &ep) override;
};

#endif
