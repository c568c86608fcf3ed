// Controls kept as their records.
#include "stacks/HXRawcontrol.h"

#include <array>
#include <climits>

#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXGeometryUtil.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXNames.h"
#include "system/HXSystem.h"
#include "stacks/HXRawrecord.h"

namespace {

// tag, kind, type string
struct Rawkind {
    uint1 tag;
    Chunk_term kind;
    const char *name;
};
// Every control kind is an object of its own now: none is kept as its record.
const std::array<Rawkind, 0> rawkinds = {};

const Rawkind *findkind(uint1 tag)
{
    for (const Rawkind &k : rawkinds)
        if (k.tag == tag)
            return &k;
    return nullptr;
}

} // namespace

HXRawcontrol::HXRawcontrol(uint1 t) : tag(t), record(nullptr) {}

HXRawcontrol::HXRawcontrol(const HXRawcontrol &source)
    : HXControl(source), tag(source.tag),
      record(source.record != nullptr ? source.record->clone() : nullptr)
{
}

HXRawcontrol::~HXRawcontrol()
{
    delete record;
}

bool HXRawcontrol::keeps(uint1 t)
{
    return findkind(t) != nullptr;
}

Chunk_term HXRawcontrol::gettype() const
{
    const Rawkind *k = findkind(tag);
    return k != nullptr ? k->kind : CT_UNDEFINED;
}

const char *HXRawcontrol::gettypestring()
{
    const Rawkind *k = findkind(tag);
    return k != nullptr ? k->name : HXcontrolstring;
}

Exec_stat HXRawcontrol::setprop(uint4, Properties, HXExecPoint &, const HXString &,
                                const HXString &, Boolean)
{
    HXeerror->add(EE_OBJECT_SETNOPROP, 0, 0);
    return ES_ERROR;
}

void HXRawcontrol::draw(HXDC *, const HXRectangle &) {}

IO_stat HXRawcontrol::load(IO_header *stream, const char *version)
{
    int64_t start = HXS_tell(stream);
    if (start < 0)
        return IO_ERROR;
    IO_stat stat = HXObject::load(stream, version);
    if (stat != IO_NORMAL)
        return stat;
    // Back to the start of the record, which is read again whole.
    int64_t at = HXS_tell(stream);
    if (at < start || at - start > INT_MAX)
        return IO_ERROR;
    if ((stat = HXS_seek_cur(stream, -(int4)(at - start))) != IO_NORMAL)
        return stat;
    delete record;
    record = nullptr;
    return HXRawrecord::load(stream, version, tag, record, getstack());
}

IO_stat HXRawcontrol::save(IO_header *stream)
{
    if (record == nullptr)
        return IO_ERROR;
    record->setid(obj_id);
    // As the object record stores it: without the focus border of an open control.
    record->setrect(opened != 0 ? HXU_reduce_rect(rect, (int2)gettransient()) : rect);
    return record->save(stream);
}

HXControl *HXRawcontrol::clone(Boolean attach, Object_pos where)
{
    HXRawcontrol *copy = new HXRawcontrol(*this);
    if (attach)
        copy->attach(where);
    return copy;
}
