// Imported stacks saved as stack files and read again: every property of every object, and
// every card's text and hilite of every field and button, is what it was before the save,
// for the shared HyperCard stacks, the fuzzer's seeds and small stacks made to carry the
// values the import sets that a record writes only under a flag. Each field's line height
// is also checked against the height its part in the HyperCard file gives, since a value
// the import loses is the same before the save and after.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "controls/HXAudioClip.h"
#include "controls/HXScrollbar.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXScoped.h"
#include "hcimport/HXHccard.h"
#include "hcimport/HXHcconvert.h"
#include "tests/unit/hcimport/hctest.h"

namespace {

using hcw::Bytes;

// What the object walk reads: the name of the object and property, and the value.
using Dump = std::map<std::string, std::string>;

class HcSaved : public HcTest {
protected:
    std::string dir;

    void SetUp() override
    {
        HcTest::SetUp();
        // Scrolling fields take their scrollbars from it, as in the engine.
        HXtemplatescrollbar = new HXScrollbar;
        char pattern[] = "/tmp/hxhcsavedXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }

    void TearDown() override
    {
        std::string command = "rm -rf '" + dir + "'";
        EXPECT_EQ(system(command.c_str()), 0);
        delete HXtemplatescrollbar;
        HXtemplatescrollbar = nullptr;
        HcTest::TearDown();
    }

    // Every property of o that it reads without an error, for the card parid (0: none).
    static void read(HXObject *o, const std::string &who, uint4 parid, Dump &d)
    {
        for (int p = P_EFFECTIVE + 1; p <= P_SELECTED_COLOR; p++) {
            HXExecPoint ep;
            if (o->getprop(parid, (Properties)p, ep, HXString(""), false) != ES_NORMAL)
                continue;
            if (ep.getformat() == VF_ARRAY)
                continue;   // "the properties" and its kind: their elements are read here
            d[who + " " + std::to_string(p)] = value(ep);
        }
    }

    static void controls(HXControl *list, const std::vector<uint4> &cardids, Dump &d)
    {
        if (list == nullptr)
            return;
        HXControl *c = list;
        do {
            std::string who = "control " + std::to_string(c->getid());
            read(c, who, 0, d);
            // A field's text and a button's hilite are held per card.
            if (c->gettype() == CT_FIELD || c->gettype() == CT_BUTTON)
                for (uint4 id : cardids)
                    read(c, who + " on " + std::to_string(id), id, d);
            if (c->gettype() == CT_GROUP)
                controls(static_cast<HXGroup *>(c)->peekcontrols(), cardids, d);
            c = c->next();
        } while (c != list);
    }

    static Dump dump(HXStack *s)
    {
        Dump d;
        HXScoped<uint2> quiet(HXerrorlock, (uint2)(HXerrorlock + 1));
        HXScoped<Boolean> locked(HXlockmessages, true);   // no getProp handler runs
        read(s, "stack", 0, d);
        std::vector<uint4> cardids;
        HXCard *card = s->getcards();
        do {
            cardids.push_back(card->getid());
            read(card, "card " + std::to_string(card->getid()), 0, d);
            card = card->next();
        } while (card != s->getcards());
        controls(s->getcontrols(), cardids, d);
        for (int n = 1;; n++) {
            auto *clip = static_cast<HXAudioClip *>(
                s->getAV(CT_EXPRESSION, HXString(std::to_string(n).c_str()), CT_AUDIO_CLIP));
            if (clip == nullptr)
                break;
            std::string who = "audio clip " + std::to_string(clip->getid());
            read(clip, who, 0, d);
            std::string samples = std::to_string(clip->getrate()) + " "
                + std::to_string(clip->getformat()) + std::to_string(clip->getchannels())
                + std::to_string(clip->getsamplesize()) + " ";
            for (uint4 i = 0; i < clip->getsize(); i++)
                samples += std::to_string(clip->getsamples()[i]) + ",";
            d[who + " samples"] = samples;
        }
        return d;
    }

    // The line height of each field part of a HyperCard file, by its card or background
    // and part id, as the file gives it; false when the file does not read.
    bool lineheights(const Bytes &bytes, std::map<std::string, uint2> &heights)
    {
        HXHcstak stak(strclone("heights"));
        if (HcTest::read(stak, bytes) != IO_NORMAL)
            return false;
        for (HXHccard *card : HXDL_ring(stak.cards))
            for (HXHcfield *f : HXDL_ring(card->fields))
                heights["card " + std::to_string(card->cardid) + " field "
                        + std::to_string(f->partid)] = f->textheight;
        for (HXHcbkgd *bkgd : HXDL_ring(stak.backgrounds))
            for (HXHcfield *f : HXDL_ring(bkgd->fields))
                heights["background " + std::to_string(bkgd->bkgdid) + " field "
                        + std::to_string(f->partid)] = f->textheight;
        return true;
    }

    // Where a field's line height is not its part's, a line each: a height of 0 is the
    // one of the field's size.
    static std::string unlike(HXStack *s, const std::map<std::string, uint2> &heights,
                              const char *when)
    {
        HXScoped<uint2> quiet(HXerrorlock, (uint2)(HXerrorlock + 1));
        HXScoped<Boolean> locked(HXlockmessages, true);
        std::map<std::string, HXField *> fields;
        HXCard *card = s->getcards();
        do {
            for (HXObjptr *ref : HXDL_ring(card->peekrefs())) {
                HXControl *c = ref->getref();
                if (c != nullptr && c->gettype() == CT_FIELD)
                    fields["card " + std::to_string(card->getid()) + " field "
                           + std::to_string(c->getaltid())] = static_cast<HXField *>(c);
                if (c == nullptr || c->gettype() != CT_GROUP)
                    continue;
                HXControl *list = static_cast<HXGroup *>(c)->peekcontrols();
                for (HXControl *g : HXDL_ring(list))
                    if (g->gettype() == CT_FIELD)
                        fields["background " + std::to_string(c->getid()) + " field "
                               + std::to_string(g->getaltid())] = static_cast<HXField *>(g);
            }
            card = card->next();
        } while (card != s->getcards());
        std::string wrong;
        for (const auto &[key, height] : heights) {
            auto there = fields.find(key);
            if (there == fields.end()) {
                wrong += std::string(when) + " " + key + ": no field\n";
                continue;
            }
            HXExecPoint ep, size;
            (void)there->second->getprop(0, P_TEXT_HEIGHT, ep, HXString(""), true);
            (void)there->second->getprop(0, P_TEXT_SIZE, size, HXString(""), true);
            uint2 expected = height != 0 ? height
                                         : HX_heightfromsize((uint2)atoi(value(size).c_str()));
            if (value(ep) != std::to_string(expected))
                wrong += std::string(when) + " " + key + " textHeight: " + value(ep)
                         + " where the part says " + std::to_string(expected) + "\n";
        }
        return wrong;
    }

    // Imports bytes, saves the stack and reads the file: what differs, a line each, and
    // where the fields' line heights are not their parts' before the save or after.
    std::string roundtrip(const Bytes &bytes, const std::string &name)
    {
        std::map<std::string, uint2> heights;
        if (!lineheights(bytes, heights))
            return "not read";
        HXStack *stack = import(bytes, ("/some/folder/" + name).c_str());
        if (stack == nullptr)
            return "not imported";
        std::string imported = unlike(stack, heights, "imported");
        // Read after the save, which names the stack by its new file.
        std::string path = dir + "/" + name + ".hx";
        if (HXdispatcher->savestack(stack, HXString(path.c_str())) != IO_NORMAL) {
            HXdispatcher->destroystack(stack, true);
            return "not saved";
        }
        Dump before = dump(stack);
        HXdispatcher->destroystack(stack, true);
        HXStack *again = nullptr;
        if (HXdispatcher->loadfile(path.c_str(), again) != IO_NORMAL || again == nullptr)
            return "not read again";
        Dump after = dump(again);
        std::string lost = imported + unlike(again, heights, "read again");
        HXdispatcher->destroystack(again, true);
        for (const auto &[key, v] : before) {
            auto there = after.find(key);
            if (there == after.end())
                lost += key + ": " + v + " / none\n";
            else if (there->second != v)
                lost += key + ": " + v + " / " + there->second + "\n";
        }
        for (const auto &[key, v] : after)
            if (before.find(key) == before.end())
                lost += key + ": none / " + v + "\n";
        return lost;
    }
};

TEST_F(HcSaved, SharedStacksKeepEveryProperty)
{
    std::vector<std::string> names;
    DIR *folder = opendir(hcstacks().c_str());
    ASSERT_NE(folder, nullptr);
    while (struct dirent *e = readdir(folder)) {
        std::string name = e->d_name;
        if (name.size() > 6 && name.compare(name.size() - 6, 6, ".stack") == 0)
            names.push_back(name);
    }
    closedir(folder);
    std::sort(names.begin(), names.end());
    ASSERT_GE(names.size(), 10u);
    for (const std::string &name : names) {
        Bytes bytes = readbytes(hcstacks() + name);
        ASSERT_FALSE(bytes.empty()) << name;
        EXPECT_EQ(roundtrip(bytes, name), "") << name;
    }
}

TEST_F(HcSaved, FuzzSeedsKeepEveryProperty)
{
    const char *data = getenv("HX_TEST_DATA");
    ASSERT_NE(data, nullptr);
    std::string seeds = std::string(data) + "/../fuzz/corpus/hcimport/";
    for (const char *name : {"plain.stak", "format1.stak", "wrapped.bin"}) {
        Bytes bytes = readbytes(seeds + name);
        ASSERT_FALSE(bytes.empty()) << name;
        EXPECT_EQ(roundtrip(bytes, name), "") << name;
    }
}

// A part of the given kind: 1 a button, 2 a field.
hcw::Part part(int8_t type, uint16_t id, uint16_t flags, int8_t style)
{
    hcw::Part p;
    p.type = type;
    p.id = id;
    p.flags = flags;
    p.style = style;
    p.top = (int16_t)(10 + 3 * id);
    p.bottom = (int16_t)(p.top + 40);
    return p;
}

// Every style of field and button with the flags, fonts, icons, menus, hilites and texts
// the import turns into values, on a background and on two cards with pictures, marks,
// icons, a cursor and a sound.
TEST_F(HcSaved, EveryValueTheImportSetsIsKept)
{
    hcw::Layout bkgd, one, two;
    bkgd.name = "Back";
    bkgd.script = "on openBackground\r  beep\rend openBackground";
    bkgd.flags = HC_CANT_DELETE | HC_DONT_SEARCH;
    bkgd.bitmap = 100;
    uint16_t id = 1;
    for (int8_t style : {0, 1, 2, 3, 4, 5, 6, 7})
        for (uint16_t flags : {0x0000, 0x0010, 0x0020, 0x0040, 0x0080, 0x0100, 0x0180, 0x0200,
                               0x0400, 0x0800, 0x0880, 0x1000, 0x2000, 0x8000})
            bkgd.parts.push_back(part(2, id++, flags, style));
    hcw::Part styled = part(2, id++, 0, 7);
    styled.align = 1;
    styled.fontid = 22;
    styled.textsize = 14;
    styled.textheight = 20;
    styled.textstyle = 0x100 | HC_STYLE_OUTLINE;
    styled.name = "Styled";
    styled.script = "on mouseUp\r  beep\rend mouseUp";
    bkgd.parts.push_back(styled);
    // Plain text of the stack's size, its lines further apart than its size sets them.
    hcw::Part tall = part(2, id++, 0, 1);
    tall.textheight = 22;
    bkgd.parts.push_back(tall);
    for (int8_t style : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11})
        for (uint16_t flags : {0x0000, 0x0010, 0x0013, 0x0030, 0x0050, 0x0090, 0x0110, 0x8010})
            bkgd.parts.push_back(part(1, id++, flags, style));
    uint16_t firstbutton = (uint16_t)(id - 96);
    hcw::Part icon = part(1, id++, 0x0010, 0);
    icon.iconid = 3000;
    hcw::Part builtin = part(1, id++, 0x0010, 8);
    builtin.iconid = 1000;
    builtin.align = 0xFF;
    builtin.textsize = 18;
    builtin.textstyle = HC_STYLE_OUTLINE;
    hcw::Part popup = part(1, id++, 0, 11);
    popup.iconid = 2;
    popup.titlewidth = 40;
    hcw::Part emptypopup = part(1, id++, 0, 11);
    emptypopup.iconid = 3;
    emptypopup.titlewidth = 25;
    uint16_t popupid = popup.id;
    bkgd.parts.insert(bkgd.parts.end(), {icon, builtin, popup, emptypopup});
    bkgd.contents = {{(int16_t)popupid, "One\rTwo\rThree", {}}, {2, "shared words", {}}};

    one.name = "One";
    one.script = "on openCard\r  beep\rend openCard";
    one.flags = HC_CANT_DELETE | HC_PICTURE_HIDDEN;
    one.bitmap = 101;
    one.parts = {part(2, 1, 0x0040, 7), part(1, 2, 0x0010, 5), part(2, 3, 0, 2)};
    one.parts[2].textheight = 12;
    one.contents = {{1, "ab\rcd\rand more", {{1, 10}, {3, 11}}},
                    {-1, "card words", {}},
                    {-3, "x\xAD" "y", {{0, 12}}},
                    {(int16_t)firstbutton, "1", {}}};
    two.name = "Two";
    two.flags = HC_DONT_SEARCH;
    two.parts = {part(1, 1, 0x0010, 6)};
    two.contents = {{1, "other text", {}}, {-1, "1", {}}, {(int16_t)(firstbutton + 8), "1", {}}};

    Bytes cursor(68, 0);
    cursor[0] = 0x80;
    cursor[32] = 0xC0;
    cursor[65] = 3;
    cursor[67] = 5;
    Bytes sound(42, 0);
    hcw::set16(sound, 0, 1);
    hcw::set32(sound, 16, 20);
    hcw::set32(sound, 24, 3);
    hcw::set16(sound, 28, 22254);
    hcw::set8(sound, 41, 60);
    hcw::append(sound, {0x80, 0x90, 0x70});
    Bytes rsrc = hcw::resourcefork({{"ICON", 3000, "Mine", Bytes(128, 0x5A)},
                                    {"CURS", 200, "Arrow", cursor},
                                    {"snd ", 1, "middle", sound}});
    Bytes plain = hcw::file(
        {hcw::stak(2, 400, 300, "on openStack\r  beep\rend openStack"),
         hcw::ftbl({{22, "Courier"}, {3, "Geneva"}}),
         hcw::stbl({{10, 0xFFFF, 0x100, 0xFFFF}, {11, 22, 0, 18}, {12, 3, 0x200, 9}}),
         hcw::bkgd(2002, bkgd), hcw::card(2003, 2002, one), hcw::card(2004, 2002, two),
         hcw::list(8), hcw::page({{2004, 0x10}, {2003, 0}}, 8),
         hcw::bmap(100, {0, 0, 0, 0}, {10, 40, 12, 70}, {}, {0x82, 0x81}),
         hcw::bmap(101, {0, 0, 2, 32}, {0, 0, 2, 32}, {0x82, 0x82}, {0x82, 0x81}), hcw::tail()});
    EXPECT_EQ(roundtrip(hcw::macbinary("Every", plain, rsrc), "Every"), "");
}

} // namespace
