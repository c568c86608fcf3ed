// The three forms a HyperCard file arrives in: plain, MacBinary and BinHex 4.0.
//
// A plain file is its data fork; MacBinary puts a 128-byte header before the two forks;
// BinHex 4.0 is text that decodes, after run-length expansion, to a header and the two
// forks. Unwrapping leaves views of the forks that lie inside the bytes: a fork whose
// length runs past them is cut (the data fork, whose blocks then fail to read) or refused
// (the resource fork). The BinHex expansion stops at the length its header declares, so a
// small file cannot make a large one.
#ifndef HX_HCWRAP_H
#define HX_HCWRAP_H

#include <string>
#include <vector>

#include "hcimport/HXHcbytes.h"
#include "system/HXLimits.h"

enum Hc_container {
    HC_NOT_HYPERCARD,
    HC_PLAIN,
    HC_MACBINARY,
    HC_BINHEX
};

// How many first bytes recognition looks at.
constexpr uint4 HX_HC_HEAD = 2048;

struct HXHcforks {
    std::vector<uint1> bytes;       // the file, or the decoded BinHex data
    HXHcbytes data;                 // the data fork, in bytes
    HXHcbytes rsrc;                 // the resource fork; empty for none
    std::string name;               // the file name a header gives; empty for a plain file
    Hc_container kind = HC_NOT_HYPERCARD;
};

// The container the first bytes of a file show. With strict, only a file that names
// itself a stack: MacBinary and BinHex must give the file type "STAK" (a BinHex head is
// decoded for it), so that text merely mentioning BinHex stays text.
Hc_container hc_container(const uint1 *head, uint4 n, bool strict);
// Unwraps a file's bytes (taken); false, with a log line, when they are not a HyperCard
// file or their resource fork runs past them.
bool hc_unwrap(std::vector<uint1> file, HXHcforks &forks);
// Decodes BinHex 4.0 text (the characters after the colon) and expands its runs into out,
// stopping once out holds limit bytes.
void hc_debinhex(const uint1 *text, size_t n, std::vector<uint1> &out, size_t limit);

#endif
