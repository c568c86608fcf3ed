// Snapshots: a pixmap written as a PNG file of 8-bit RGB, the aid that tests and the
// snapshot export use.
#ifndef HX_PNG_H
#define HX_PNG_H

#include <vector>

#include "system/HXDefs.h"

class HXPixmap;

// The PNG of the pixmap in memory; false when the pixmap is empty or the encoder fails.
bool HXS_encodepng(const HXPixmap &pixmap, std::vector<uint1> &out);
// Writes the PNG to a file; false when the file cannot be written (nothing is left behind
// then but what the file system kept of a partial write).
bool HXS_writepng(const HXPixmap &pixmap, const char *path);

#endif
