// Object references of cards.
#include "objects/HXObjptr.h"

#include "foundation/HXIO.h"
#include "objects/HXControl.h"
#include "stacks/HXStack.h"

namespace {
const uint1 TAG_OBJECT_REFERENCE = 7;
}

void HXObjptr::setref(HXControl *control)
{
    ref = control;
    id = control->getid();
}

HXControl *HXObjptr::getref()
{
    // A failed lookup leaves ref null, so the next call searches again; without a parent or a
    // stack the result is null.
    if (ref == nullptr && parent != nullptr) {
        HXStack *stack = parent->getstack();
        if (stack != nullptr)
            ref = stack->getcontrolid(CT_CONTROL, id);
    }
    return ref;
}

IO_stat HXObjptr::load(IO_header *stream)
{
    return IO_read_uint4(&id, stream);
}

IO_stat HXObjptr::save(IO_header *stream)
{
    // save writes the tag byte itself, while load starts at the id, so the two are not mirror
    // images.
    IO_stat stat = IO_write_uint1(TAG_OBJECT_REFERENCE, stream);
    if (stat != IO_NORMAL)
        return stat;
    return IO_write_uint4(id, stream);
}
