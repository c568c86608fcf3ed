// The stack record of a stack file: the stack's object record, its own fields, its cards,
// controls and clips, and its substacks.
//
// The stack key is process-wide state of the stream layer: every string record read or
// written while it is set goes through the cipher. A password stack makes its key active
// from its password on; each load and save puts back the key it found, so a substack's
// records never leave their key behind.
#include "stacks/HXStack.h"

#include "controls/HXAudioClip.h"
#include "controls/HXVideoClip.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "foundation/HXCipher.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXIO.h"
#include "foundation/HXScoped.h"
#include "foundation/HXUtil.h"
#include "objects/HXCard.h"
#include "objects/HXControl.h"
#include "system/HXSystem.h"
#include "stacks/HXDispatch.h"

namespace {

// Record tags of the stack's objects.
const uint1 TAG_CARD = 4;
const uint1 TAG_AUDIO_CLIP = 20;
const uint1 TAG_VIDEO_CLIP = 21;

// A creator of this length is stored enciphered under the creator key, one longer.
const size_t CIPHER_CREATOR = 9;
// A maximum window size stored as this meant "no limit" to older writers.
const uint2 OLD_MAX_WIDTH = 1280;
const uint2 OLD_MAX_HEIGHT = 1024;

// Flags that file versions before "2.3", and up to "1.0", did not have.
const uint4 NEW_IN_2_3 = 0x8000000 | 0x100 | 0x40 | HX_STACK_LINK_ATTS;
const uint4 NEW_AFTER_1_0 = HX_STACK_TITLE | HX_STACK_DECORATIONS;

int vcompare(const char *version, const char *fixed)
{
    return strncmp(version, fixed, 3);
}

IO_stat readcolor(IO_header *stream, HXLinkcolor &c)
{
    IO_stat stat = IO_read_uint2(&c.red, stream);
    if (stat == IO_NORMAL)
        stat = IO_read_uint2(&c.green, stream);
    if (stat == IO_NORMAL)
        stat = IO_read_uint2(&c.blue, stream);
    if (stat == IO_NORMAL)
        stat = IO_read_string(c.name, stream, 2);
    return stat;
}

IO_stat writecolor(IO_header *stream, const HXLinkcolor &c)
{
    IO_stat stat = IO_write_uint2(c.red, stream);
    if (stat == IO_NORMAL)
        stat = IO_write_uint2(c.green, stream);
    if (stat == IO_NORMAL)
        stat = IO_write_uint2(c.blue, stream);
    if (stat == IO_NORMAL)
        stat = IO_write_string(c.name, stream, 2);
    return stat;
}

// Writes every clip of a ring.
template <class T> IO_stat writeclips(IO_header *stream, T *ring)
{
    for (T *c : HXDL_ring(ring)) {
        IO_stat stat = c->save(stream);
        if (stat != IO_NORMAL)
            return stat;
    }
    return IO_NORMAL;
}

// Restores the stack key on every way out of a load or save.
class Keyguard {
    const char *saved;

public:
    Keyguard() : saved(HXstackkey) {}
    ~Keyguard() { HXstackkey = saved; }
    Keyguard(const Keyguard &) = delete;
    Keyguard &operator=(const Keyguard &) = delete;
};

} // namespace

// The key every creator of 9 characters is enciphered with. A setting: its default is the
// value stacks were always written with, so that their creators read back.
char HXcreatorkey[9] = "\x3A\x7C\x15\xE2\x9B\x44\xD0\x68";

IO_stat HXStack::load(IO_header *stream, const char *version, uint1 tag)
{
    Keyguard guard;
    IO_stat stat;
    char *s = nullptr;
    if (tag == 22) {
        {
            HXScoped untranslated(HXisotranslate, false);
            stat = IO_read_string(creator, stream, 2);
            if (stat == IO_NORMAL)
                stat = IO_read_string(password, stream, 2);
        }
        if (stat != IO_NORMAL)
            return stat;
        // An empty stored key would leave every string in the clear: no password.
        if (password != nullptr && password[0] == '\0') {
            delete[] password;
            password = nullptr;
        }
        HXstackkey = password;
        if ((stat = HXObject::load(stream, version)) != IO_NORMAL)
            return stat;
        setstate(password == nullptr, HX_STACK_S_KEYED);
    } else {
        if ((stat = HXObject::load(stream, version)) != IO_NORMAL)
            return stat;
        stat = IO_read_string(creator, stream, 2);
        if (stat == IO_NORMAL)
            stat = IO_read_string(s, stream, 2);
        if (stat != IO_NORMAL)
            return stat;
        // A stack without the password tag has no password, whatever the field holds.
        delete[] s;
        s = nullptr;
        setstate(true, HX_STACK_S_KEYED);
    }
    setstate(HXisotranslate, HX_STACK_S_ISO);
    if (creator != nullptr && strlen(creator) == CIPHER_CREATOR + 1) {
        creator[CIPHER_CREATOR] = '\0';
        HXX_passde(creator, HXcreatorkey, CIPHER_CREATOR + 1);
    }

    if (vcompare(version, "1.0") <= 0)
        flags &= ~NEW_AFTER_1_0;
    if (vcompare(version, "2.3") < 0)
        flags &= ~NEW_IN_2_3;

    if ((stat = IO_read_uint4(&iconid, stream)) != IO_NORMAL)
        return stat;
    if (flags & HX_STACK_TITLE) {
        if ((stat = IO_read_string(title, stream, 2)) != IO_NORMAL)
            return stat;
    }
    if (flags & HX_STACK_DECORATIONS) {
        if ((stat = IO_read_uint2(&decorations, stream)) != IO_NORMAL)
            return stat;
        if ((decorations & HX_DECOR_SHAPE) && !(decorations & HX_DECOR_NUMERIC)
            && (stat = IO_read_uint4(&windowshape, stream)) != IO_NORMAL)
            return stat;
    }
    if (flags & HX_STACK_RESIZABLE) {
        if ((stat = IO_read_uint2(&minwidth, stream)) != IO_NORMAL
            || (stat = IO_read_uint2(&minheight, stream)) != IO_NORMAL
            || (stat = IO_read_uint2(&maxwidth, stream)) != IO_NORMAL
            || (stat = IO_read_uint2(&maxheight, stream)) != IO_NORMAL)
            return stat;
        if (maxwidth == OLD_MAX_WIDTH && maxheight == OLD_MAX_HEIGHT)
            maxwidth = maxheight = 65535;
    }
    if ((stat = IO_read_string(externals, stream, 2)) != IO_NORMAL)
        return stat;
    if (vcompare(version, "1.3") > 0) {
        uint2 count = 0;
        if ((stat = IO_read_uint2(&count, stream)) != IO_NORMAL)
            return stat;
        // Grown as entries arrive, so a damaged count costs no more than the file holds.
        for (uint2 i = 0; i < count; i++) {
            uint2 size = 0, style = 0;
            char *fname = nullptr;
            stat = IO_read_uint2(&size, stream);
            if (stat == IO_NORMAL)
                stat = IO_read_uint2(&style, stream);
            if (stat == IO_NORMAL)
                stat = IO_read_string(fname, stream, 2);
            if (stat != IO_NORMAL) {
                delete[] fname;
                return stat;
            }
            (void)appendfont(HXFontentry{fname, size, style});
        }
    }
    if (flags & HX_STACK_STACK_FILES) {
        if ((stat = IO_read_string(s, stream, 2)) != IO_NORMAL)
            return stat;
        setstackfiles(HXString(s));
        delete[] s;
        s = nullptr;
    }
    if (flags & HX_STACK_MENU_BAR) {
        if ((stat = IO_read_string(menubar, stream, 2)) != IO_NORMAL)
            return stat;
    }
    if (flags & HX_STACK_LINK_ATTS) {
        linkatts = new HXLinkatts();
        if ((stat = readcolor(stream, linkatts->color)) != IO_NORMAL
            || (stat = readcolor(stream, linkatts->hilitecolor)) != IO_NORMAL
            || (stat = readcolor(stream, linkatts->visitedcolor)) != IO_NORMAL
            || (stat = IO_read_uint1(&linkatts->underline, stream)) != IO_NORMAL)
            return stat;
    }

    if ((stat = loadpsets(stream)) != IO_NORMAL)
        return stat;
    return loadobjects(stream, version);
}

IO_stat HXStack::loadobjects(IO_header *stream, const char *version)
{
    while (true) {
        uint1 tag = 0;
        IO_stat stat = IO_read_uint1(&tag, stream);
        if (stat != IO_NORMAL)
            return stat;
        if (tag == TAG_CARD) {
            HXCard *card = new HXCard;
            card->setparent(this);
            if ((stat = card->load(stream, version)) != IO_NORMAL) {
                delete card;
                return stat;
            }
            card->appendto(cards);
            indexcard(card);
            cardsmoved();
            if (curcard == nullptr)
                curcard = card;
        } else if (HXControl::iscontroltag(tag)) {
            HXControl *control = HXControl::newcontrol(tag);
            if (control == nullptr)
                return IO_ERROR;
            control->setparent(this);
            if ((stat = control->load(stream, version)) != IO_NORMAL) {
                delete control;
                return stat;
            }
            control->appendto(controls);
        } else if (tag == TAG_AUDIO_CLIP) {
            HXAudioClip *clip = new HXAudioClip;
            clip->setparent(this);
            if ((stat = clip->load(stream, version)) != IO_NORMAL) {
                delete clip;
                return stat;
            }
            clip->appendto(aclips);
        } else if (tag == TAG_VIDEO_CLIP) {
            HXVideoClip *clip = new HXVideoClip;
            clip->setparent(this);
            if ((stat = clip->load(stream, version)) != IO_NORMAL) {
                delete clip;
                return stat;
            }
            clip->appendto(vclips);
        } else
            return HXS_seek_cur(stream, -1);
    }
}

IO_stat HXStack::load_substacks(IO_header *stream, const char *version)
{
    Keyguard guard;
    if (vcompare(version, "1.0") > 0)
        HXstackkey = password;
    while (true) {
        uint1 tag = 0;
        IO_stat stat = IO_read_uint1(&tag, stream);
        if (stat != IO_NORMAL)
            return stat;
        if (tag != 3 && tag != 22)
            return HXS_seek_cur(stream, -1);
        HXStack *sub = new HXStack;
        sub->setparent(this);
        if ((stat = sub->load(stream, version, tag)) != IO_NORMAL) {
            delete sub;
            return stat;
        }
        sub->appendto(substacks);
    }
}

IO_stat HXStack::save(IO_header *stream)
{
    Keyguard guard;
    // The controls of an edited group go back to it first. The stored height is the
    // card's: the rows hidden under the menu-bar group go back into it for the record.
    stopedit();
    uint2 hidden = getorigin();
    HXScoped<uint2> height(rect.height, std::min<int4>((int4)rect.height + hidden, UINT16_MAX));
    setflag(linkatts != nullptr, HX_STACK_LINK_ATTS);
    IO_stat stat;
    if (password != nullptr) {
        if ((stat = IO_write_uint1(22, stream)) != IO_NORMAL)
            return stat;
        // The creator and the password go under the key in force, as the reader takes them.
        char *enciphered = nullptr;
        if (creator != nullptr && strlen(creator) == CIPHER_CREATOR)
            enciphered = HXX_passen(HXString(creator), HXcreatorkey);
        // A cipher text with a NUL would not read back whole: such a creator stays clear.
        if (enciphered != nullptr && strlen(enciphered) == CIPHER_CREATOR) {
            char stored[CIPHER_CREATOR + 2];
            memcpy(stored, enciphered, CIPHER_CREATOR);
            stored[CIPHER_CREATOR] = '0';
            stored[CIPHER_CREATOR + 1] = '\0';
            stat = IO_write_string(stored, stream, 2);
        } else
            stat = IO_write_string(creator, stream, 2);
        delete[] enciphered;
        if (stat == IO_NORMAL)
            stat = IO_write_string(password, stream, 2);
        HXstackkey = password;
        if (stat == IO_NORMAL)
            stat = HXObject::save(stream);
    } else {
        stat = IO_write_uint1(3, stream);
        if (stat == IO_NORMAL)
            stat = HXObject::save(stream);
        if (stat == IO_NORMAL)
            stat = IO_write_string(nullptr, stream, 2);
        if (stat == IO_NORMAL)
            stat = IO_write_string(nullptr, stream, 2);
    }
    height.restore();
    if (stat == IO_NORMAL)
        stat = IO_write_uint4(iconid, stream);
    if (stat == IO_NORMAL && (flags & HX_STACK_TITLE))
        stat = IO_write_string(title, stream, 2);
    if (stat == IO_NORMAL && (flags & HX_STACK_DECORATIONS)) {
        stat = IO_write_uint2(decorations, stream);
        if (stat == IO_NORMAL && (decorations & HX_DECOR_SHAPE)
            && !(decorations & HX_DECOR_NUMERIC))
            stat = IO_write_uint4(windowshape, stream);
    }
    if (stat == IO_NORMAL && (flags & HX_STACK_RESIZABLE)) {
        stat = IO_write_uint2(minwidth, stream);
        if (stat == IO_NORMAL)
            stat = IO_write_uint2(minheight, stream);
        if (stat == IO_NORMAL)
            stat = IO_write_uint2(maxwidth, stream);
        if (stat == IO_NORMAL)
            stat = IO_write_uint2(maxheight, stream);
    }
    if (stat == IO_NORMAL)
        stat = IO_write_string(externals, stream, 2);
    if (stat == IO_NORMAL)
        stat = IO_write_uint2(nfonts, stream);
    for (uint2 i = 0; i < nfonts && stat == IO_NORMAL; i++) {
        stat = IO_write_uint2(fonts[i].size, stream);
        if (stat == IO_NORMAL)
            stat = IO_write_uint2(fonts[i].style, stream);
        if (stat == IO_NORMAL)
            stat = IO_write_string(fonts[i].name, stream, 2);
    }
    if (stat == IO_NORMAL && (flags & HX_STACK_STACK_FILES)) {
        HXExecPoint ep;
        getstackfiles(ep);
        char *text = ep.getsvalue().clone();
        stat = IO_write_string(text, stream, 2);
        delete[] text;
    }
    if (stat == IO_NORMAL && (flags & HX_STACK_MENU_BAR))
        stat = IO_write_string(menubar, stream, 2);
    if (stat == IO_NORMAL && linkatts != nullptr) {
        stat = writecolor(stream, linkatts->color);
        if (stat == IO_NORMAL)
            stat = writecolor(stream, linkatts->hilitecolor);
        if (stat == IO_NORMAL)
            stat = writecolor(stream, linkatts->visitedcolor);
        if (stat == IO_NORMAL)
            stat = IO_write_uint1(linkatts->underline, stream);
    }
    if (stat == IO_NORMAL)
        stat = savepsets(stream);
    for (HXCard *card : HXDL_ring(cards)) {
        if (stat != IO_NORMAL)
            break;
        stat = card->save(stream);
    }
    for (HXControl *control : HXDL_ring(controls)) {
        if (stat != IO_NORMAL)
            break;
        stat = control->save(stream);
    }
    if (stat == IO_NORMAL)
        stat = writeclips(stream, aclips);
    if (stat == IO_NORMAL)
        stat = writeclips(stream, vclips);
    for (HXStack *sub : HXDL_ring(substacks)) {
        if (stat != IO_NORMAL)
            break;
        stat = sub->save(stream);
    }
    return stat;
}
