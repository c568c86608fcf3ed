// What the files of the chunk code share: the text of a value and the field an object is.
#ifndef HX_CHUNKSHARED_H
#define HX_CHUNKSHARED_H

class HXExecPoint;
class HXField;
class HXObject;

namespace hxchunk {

// Gives ep its text: an undefined value is empty, a number is formatted; an array has no
// text. With the text the value is plain text, so that changing it cannot leave a stale
// number behind.
bool textual(HXExecPoint &ep);

// The field an object is, or none.
HXField *asfield(HXObject *optr);

} // namespace hxchunk

#endif
