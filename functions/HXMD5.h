// The MD5 message digest and the function "md5digest".
//
// The digest routines are the engine's own and follow RFC 1321 exactly: the state counts
// the message length in bits (wrapping at 2^64), and the 16 digest bytes are the four
// chaining words written low byte first. Scripts get the digest bytes themselves, not hex.
#ifndef HX_MD5_H
#define HX_MD5_H

#include "system/HXDefs.h"
#include "functions/HXFunction.h"

class HXExecPoint;
class HXScriptPoint;

// The running state of one digest.
struct md5_state_s {
    uint4 count[2];     // bits digested so far, low word first
    uint4 abcd[4];      // chaining words
    uint1 buf[64];      // the partial block
};

void md5_init(md5_state_s *pms);
// Adds nbytes bytes (none when nbytes is not positive).
void md5_append(md5_state_s *pms, const unsigned char *data, int nbytes);
// Pads, appends the bit length and writes the 16 digest bytes.
void md5_finish(md5_state_s *pms, unsigned char digest[16]);

// md5Digest(value): the 16 digest bytes of every byte of the value, NUL bytes included.
class HXMD5 : public HXFunction {
    HXExpression *source;

public:
    HXMD5() : source(nullptr) {}
    ~HXMD5() override;
    Parse_stat parse(HXScriptPoint &sp, Boolean the) override;
    Exec_stat eval(HXExecPoint &ep) override;
};

#endif
