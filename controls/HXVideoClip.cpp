// Video clips: their bytes, properties and record.
#include "controls/HXVideoClip.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/HXError.h"
#include "foundation/HXErrorCodes.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXIO.h"
#include "foundation/HXNames.h"
#include "foundation/HXUtil.h"
#include "objects/HXCliplist.h"
#include "objects/HXObjectProps.h"
#include "system/HXS_stackfiles.h"
#include "system/HXSystem.h"
#include "stacks/HXStack.h"

// Keeps a video clip's bytes in memory and moves them between files, stack records, the clipboard
// and the property table. The bytes are one array owned by the clip and counted by size, so
// whatever replaces one must replace the other. import fills them from an open stream, getfile
// writes them out to a temporary file made here, and save and load carry them in the record. Frame
// rate and scale are stored only when their flags are set. The temporary file goes in TMPDIR, or
// in /tmp if that is unset or empty.
IO_header *HX_opentempfile(char *&path)
{
    path = nullptr;
    const char *dir = getenv("TMPDIR");
    std::string base = dir != nullptr && dir[0] != '\0' ? dir : "/tmp";
    base += "/hxtemp";
    return HXS_opentemp(base.c_str(), path);
}

namespace {

// The stored form of a scale, trunc(scale * 65535); but a scale read from a stored value
// gives that value back, where the product lands a hair under it, so that a saved and
// loaded clip keeps its record.
int4 storedscale(real8 scale)
{
    int4 v = HXU_r8toi4(scale);
    // A clip loaded with a stored 3 has the scale that HXU_i4tor8 gives for 3. If the way back
    // truncates to 2, this test finds that 3 gives exactly the same scale and writes 3. The limit
    // is checked first because v + 1 would overflow at INT32_MAX.
    if (v < INT32_MAX && HXU_i4tor8(v + 1) == scale)
        return v + 1;
    if (v > INT32_MIN && HXU_i4tor8(v - 1) == scale)
        return v - 1;
    return v;
}

} // namespace

// The bytes are copied, not shared, because each clip frees its own in the destructor. copy and
// paste rely on this through clone.
HXVideoClip::HXVideoClip(const HXVideoClip &source)
    : HXObject(source), scale(source.scale), framerate(source.framerate), size(source.size)
{
    if (size != 0) {
        data = new uint1[size];
        memcpy(data, source.data, size);
    }
}

HXVideoClip::~HXVideoClip()
{
    delete[] data;
}

Chunk_term HXVideoClip::gettype() const
{
    return CT_VIDEO_CLIP;
}

const char *HXVideoClip::gettypestring()
{
    return HXvideoclipstring;
}

Boolean HXVideoClip::import(const char *path, IO_header *stream)
{
    const char *slash = path != nullptr ? strrchr(path, '/') : nullptr;
    setname(strclone(slash != nullptr ? slash + 1 : path));
    int64_t total = HXS_fsize(stream);
    // The size is kept in 32 bits, so a larger file is refused before the casts below could cut
    // its length short. A negative total means the length could not be found.
    if (total < 0 || total > (int64_t)0xFFFFFFF0)
        return false;
    // An empty file still gets an array of one byte, while size stays 0.
    uint1 *bytes = new uint1[total != 0 ? (size_t)total : 1];
    uint4 got = (uint4)total;
    // A read that ends early counts as a failure even with a normal status. The old bytes are
    // freed only after this test, so a failed import keeps them.
    if (total != 0 && (HXS_read(bytes, 1, got, stream) != IO_NORMAL || got != (uint4)total)) {
        delete[] bytes;
        return false;
    }
    delete[] data;
    data = bytes;
    size = (uint4)total;
    return true;
}

// On success the caller owns both the returned path, to be freed with delete[], and the file
// itself. A clip without bytes gives null and creates no file.
char *HXVideoClip::getfile()
{
    if (data == nullptr || size == 0)
        return nullptr;
    char *path = nullptr;
    IO_header *stream = HX_opentempfile(path);
    if (stream == nullptr)
        return nullptr;
    IO_stat stat = HXS_write(data, 1, size, stream);
    // A failed close counts as a failed write, since buffered bytes may reach the disk only then.
    // The partial file is removed along with its path.
    if (HXS_close(stream) != IO_NORMAL)
        stat = IO_ERROR;
    if (stat != IO_NORMAL) {
        (void)HXS_unlink(path);
        delete[] path;
        return nullptr;
    }
    return path;
}

Boolean HXVideoClip::cut(Boolean home)
{
    // The clip leaves its stack before the clipboard takes it, so it does not belong to two owners
    // at once.
    if (!del())
        return false;
    if (HXclipboard != nullptr) {
        if (home)
            HXclipboard->clear();
        // The clip itself is handed over, not a clone. Without a clipboard it is deleted instead,
        // so a caller must not use the clip after a cut that returned true.
        HXclipboard->saveobject(this, getw());
    } else
        delete this;
    return true;
}

Boolean HXVideoClip::copy(Boolean home)
{
    if (HXclipboard == nullptr)
        return false;
    if (home)
        HXclipboard->clear();
    HXclipboard->saveobject(clone(), getw());
    return true;
}

// Only takes the clip off its stack's list; the object must outlive the call, as cut goes on using
// it. A clip without a stack also gives true.
Boolean HXVideoClip::del()
{
    if (HXStack *stack = getstack())
        stack->removevclip(this);
    return true;
}

// pasted stays null when there is no default stack, so callers must test it. The stack receives a
// clone, which leaves this clip free to be pasted again.
void HXVideoClip::paste(HXObject *&pasted)
{
    pasted = nullptr;
    if (HXdefaultstackptr == nullptr)
        return;
    HXVideoClip *copy = clone();
    HXdefaultstackptr->appendvclip(copy);
    pasted = copy;
}

IO_stat HXVideoClip::save(IO_header *stream)
{
    // The record is the tag, the object's part, the byte count, the bytes, then frame rate and
    // scale if flagged, and the property sets. load must read in the same order, except for the
    // tag, which its caller has already used to choose the type.
    IO_stat stat = IO_write_uint1(21, stream);
    if (stat == IO_NORMAL)
        stat = HXObject::save(stream);
    if (stat == IO_NORMAL)
        stat = IO_write_uint4(size, stream);
    if (stat == IO_NORMAL && size != 0)
        stat = IO_write(data, 1, size, stream);
    if (stat == IO_NORMAL && getflag(VC_FRAME_RATE))
        stat = IO_write_uint2(framerate, stream);
    if (stat == IO_NORMAL && getflag(VC_SCALE))
        stat = IO_write_uint4((uint4)storedscale(scale), stream);
    if (stat == IO_NORMAL)
        stat = savepsets(stream);
    return stat;
}

IO_stat HXVideoClip::load(IO_header *stream, const char *version)
{
    IO_stat stat = HXObject::load(stream, version);
    if (stat != IO_NORMAL)
        return stat;
    uint4 n = 0;
    if ((stat = IO_read_uint4(&n, stream)) != IO_NORMAL)
        return stat;
    // The clip is emptied before the bytes are read, so a failure there leaves size 0 with null
    // data and not a count without bytes.
    delete[] data;
    data = nullptr;
    size = 0;
    if (n != 0) {
        char *bytes = nullptr;
        if ((stat = IO_read_record(bytes, n, stream)) != IO_NORMAL)
            return stat;
        data = reinterpret_cast<uint1 *>(bytes);
        size = n;
    }
    // The flags tested from here on must already be those of the record, which is why
    // HXObject::load runs first. A wrong flag would shift the reading of all that follows.
    if (getflag(VC_FRAME_RATE) && (stat = IO_read_uint2(&framerate, stream)) != IO_NORMAL)
        return stat;
    if (getflag(VC_SCALE)) {
        uint4 v = 0;
        if ((stat = IO_read_uint4(&v, stream)) != IO_NORMAL)
            return stat;
        scale = HXU_i4tor8((int4)v);
    }
    return loadpsets(stream);
}

struct HXVideoClipProps : HXObjectProps {
    static const Row rows[];

    static HXVideoClip *clip(HXObject *o) { return static_cast<HXVideoClip *>(o); }

    static Exec_stat getsize(HXObject *o, const Row &, Call &c)
    {
        c.ep.setnvalue(clip(o)->size);
        return ES_NORMAL;
    }
    static Exec_stat getframerate(HXObject *o, const Row &, Call &c)
    {
        // Without the flag the answer is empty, which tells an unset rate from a rate of 0.
        if (o->getflag(VC_FRAME_RATE))
            c.ep.setnvalue(clip(o)->framerate);
        else
            c.ep.clear();
        return ES_NORMAL;
    }
    static Exec_stat setframerate(HXObject *o, const Row &, Call &c)
    {
        HXString text = c.ep.getsvalue();
        if (text.getlength() == 0) {
            // Empty text drops only the flag. The old number stays in the field, but is neither
            // answered nor saved.
            o->setflag(false, VC_FRAME_RATE);
            return ES_NORMAL;
        }
        uint2 v;
        if (!HXU_stoui2(text, v)) {
            HXeerror->add(EE_OBJECT_NAN, 0, 0, text);
            return ES_ERROR;
        }
        clip(o)->framerate = v;
        o->setflag(true, VC_FRAME_RATE);
        return ES_NORMAL;
    }
    static Exec_stat getscale(HXObject *o, const Row &, Call &c)
    {
        c.ep.setnvalue(clip(o)->scale);
        return ES_NORMAL;
    }
    static Exec_stat setscale(HXObject *o, const Row &, Call &c)
    {
        HXString text = c.ep.getsvalue();
        real8 v;
        if (!HXU_stor8(text, v)) {
            HXeerror->add(EE_OBJECT_NAN, 0, 0, text);
            return ES_ERROR;
        }
        clip(o)->scale = v;
        o->setflag(true, VC_SCALE);
        return ES_NORMAL;
    }
    static Exec_stat gettext(HXObject *o, const Row &, Call &c)
    {
        HXVideoClip *v = clip(o);
        // The length is passed along because video data can hold zero bytes, which would end a
        // plain C string early.
        c.ep.copysvalue(reinterpret_cast<const char *>(v->data), v->size);
        return ES_NORMAL;
    }
    static Exec_stat settext(HXObject *o, const Row &, Call &c)
    {
        HXVideoClip *v = clip(o);
        HXString text = c.ep.getsvalue();
        // The new array is filled before the old one is freed, and it has at least one byte so
        // that empty text still leaves a valid pointer with size 0.
        uint1 *bytes = new uint1[text.getlength() != 0 ? text.getlength() : 1];
        memcpy(bytes, text.getstring(), text.getlength());
        delete[] v->data;
        v->data = bytes;
        v->size = text.getlength();
        return ES_NORMAL;
    }
};

// P_SIZE has no setter: the size follows from the bytes and changes when the text is set.
const HXObjectProps::Row HXVideoClipProps::rows[] = {
    {P_DONT_REFRESH, PK_FLAG, VC_DONT_REFRESH, getflagrow, setflagrow},
    {P_FRAME_RATE, PK_OWN, 0, getframerate, setframerate},
    {P_SCALE, PK_OWN, 0, getscale, setscale},
    {P_SIZE, PK_OWN, 0, getsize, nullptr},
    {P_TEXT, PK_OWN, 0, gettext, settext},
};

Exec_stat HXVideoClip::getprop(uint4 parid, Properties which, HXExecPoint &ep,
                               const HXString &index, Boolean effective)
{
    auto base = [&] { return HXObject::getprop(parid, which, ep, index, effective); };
    return HXObjectProps::get(this, HXVideoClipProps::rows, which, parid, ep, index, effective,
                              base);
}

Exec_stat HXVideoClip::setprop(uint4 parid, Properties which, HXExecPoint &ep,
                               const HXString &pname, const HXString &index, Boolean effective)
{
    HXObjectProps::Call c = {parid, ep, pname, index, effective, false, false, {}};
    auto base = [&] { return HXObject::setprop(parid, which, ep, pname, index, effective); };
    // No closing step is passed, unlike for a scrollbar: a changed clip has no bar to measure and
    // nothing to redraw here.
    return HXObjectProps::set(this, HXVideoClipProps::rows, which, c, base);
}
