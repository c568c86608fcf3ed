// Rings of paragraphs as a card's content record keeps them: read, written, copied, freed,
// and made from the plain text of old records.
#ifndef HX_PARAGRAPHLIST_H
#define HX_PARAGRAPHLIST_H

#include "system/HXDefs.h"
#include "foundation/HXIO.h"

class HXParagraph;
class HXTextHost;

// Reads paragraph records (tag 12, each with its runs) until another tag, which is left in
// the stream. On a failure (the data ending where a tag should be included) the paragraphs
// read so far are deleted and ring stays none.
IO_stat HXF_loadparagraphs(IO_header *stream, HXTextHost *host, const char *version,
                           HXParagraph *&ring);
// Reads paragraph records as HXF_loadparagraphs does. While every one holds text without
// runs and their texts stay short, their texts go into buffer as lines (the first size
// bytes), each ended by a NUL, and ring stays none; at the first other record the lines
// become paragraphs of ring and size is 0; a long text becomes paragraphs of ring a chunk
// of lines at a time. Size is 0 and ring none without paragraph records, and on a failure.
// The buffer (new[], capacity bytes, or none) is the caller's, grown here and kept for the
// next records, so that reading record after record allocates for none of them.
IO_stat HXF_loadlines(IO_header *stream, HXTextHost *host, const char *version, char *&buffer,
                      uint4 &capacity, uint4 &size, HXParagraph *&ring);
// The paragraphs of lines (size bytes, each line ended by a NUL), as their records read.
HXParagraph *HXF_linestoring(const char *lines, uint4 size, HXTextHost *host);
// The texts of ring as lines (new[], size bytes), when every paragraph is plain
// (HXParagraph::isplain); false, with lines none, otherwise.
bool HXF_ringtolines(HXParagraph *ring, char *&lines, uint4 &size);
// Writes the records of lines, as the paragraphs they stand for write theirs.
IO_stat HXF_savelines(IO_header *stream, const char *lines, uint4 size);
// Writes every paragraph's record in ring order.
IO_stat HXF_saveparagraphs(IO_header *stream, HXParagraph *ring);
// A copy of every paragraph, in order.
HXParagraph *HXF_copyparagraphs(const HXParagraph *ring);
void HXF_deleteparagraphs(HXParagraph *&ring);
// The lines of a plain text: runs of line feeds separate lines and make no empty line.
// None for a text without characters.
HXParagraph *HXF_splittext(const char *text, HXTextHost *host);

#endif
