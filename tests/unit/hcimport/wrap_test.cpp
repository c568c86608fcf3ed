// Recognising and unwrapping the three forms of a HyperCard file, the BinHex decoding and
// its run expansion, and the walk over a resource fork.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/HXGlobals.h"
#include "hcimport/HXHcimport.h"
#include "hcimport/HXHcresources.h"
#include "hcimport/HXHcwrap.h"
#include "tests/unit/hcimport/hctest.h"

namespace {

// The position of a character is the six-bit value it stands for, so the order and the length of
// 64 must stay: hexify indexes the table with values from 0 to 63.
const char alphabet[] = "!\"#$%&'()*+,-012345689@ABCDEFGHIJKLMNPQRSTUVXYZ[`abcdefhijklmpqr";

// Bytes as BinHex characters, without run-length encoding (the caller writes runs), zero
// padded to whole groups, with a line break every 64 characters.
std::string hexify(const hcw::Bytes &bytes)
{
    std::string s;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // Up to three bytes fill the 24 bits from the top, and missing ones stay zero. A single
        // byte 10 still gives four characters, which decode as 10, 0, 0.
        uint32_t v = (uint32_t)bytes[i] << 16;
        if (i + 1 < bytes.size())
            v |= (uint32_t)bytes[i + 1] << 8;
        if (i + 2 < bytes.size())
            v |= bytes[i + 2];
        for (int k = 3; k >= 0; k--) {
            s += alphabet[(v >> (6 * k)) & 63];
            // The length counts the line breaks already added, so a full line is 65 characters.
            // The first break comes at length 64, the next at 129, since 129 % 65 is 64 again.
            if (s.size() % 65 == 64)
                s += '\n';
        }
    }
    return s;
}

// The decoder's own result is dropped and whatever it wrote is returned, so a test can look at the
// output of data that stops early. The default limit of 1 MiB is far above what the small cases
// here expand to.
hcw::Bytes decoded(const std::string &text, size_t limit = 1 << 20)
{
    std::vector<uint1> out;
    hc_debinhex((const uint1 *)text.data(), text.size(), out, limit);
    return out;
}

// A BinHex file: the line, a colon, the header and forks as given (runs and all).
hcw::Bytes binhexfile(const hcw::Bytes &content, const std::string &line =
                                                     "(This file must be converted with BinHex 4.0)")
{
    std::string s = line + "\r\n:" + hexify(content) + ":\r\n";
    return hcw::Bytes(s.begin(), s.end());
}

// A BinHex header and forks, before run-length encoding.
hcw::Bytes binhexcontent(const std::string &name, const hcw::Bytes &data, const hcw::Bytes &rsrc,
                         const char *type = "STAK")
{
    hcw::Bytes b;
    b.push_back((uint8_t)name.size());
    b.insert(b.end(), name.begin(), name.end());
    // The zero after the name is the version byte. The fixed part that follows is the type, the
    // creator, two bytes of flags, two fork lengths and a check.
    b.push_back(0);
    b.insert(b.end(), type, type + 4);
    b.insert(b.end(), {'W', 'I', 'L', 'D', 0, 0});
    // Taken before the lengths are written, because b grows after it. For a one-letter name it is
    // 13: the data fork's length is at 13, the resource fork's at 17 and the header check at 21.
    // That check and those after the forks are all zero, not computed.
    size_t at = b.size();
    hcw::set32(b, at, (uint32_t)data.size());
    hcw::set32(b, at + 4, (uint32_t)rsrc.size());
    hcw::set16(b, at + 8, 0);
    hcw::append(b, data);
    b.insert(b.end(), {0, 0});
    hcw::append(b, rsrc);
    b.insert(b.end(), {0, 0});
    return b;
}

// Runs of 0x90 need its escape in content that is not meant as a run.
hcw::Bytes escaped(const hcw::Bytes &b)
{
    // This has to run on the whole content before hexify, since a marker can also turn up in a
    // length field. Each 0x90 lengthens the result by one byte and moves the offsets behind it.
    hcw::Bytes out;
    for (uint8_t c : b) {
        out.push_back(c);
        if (c == 0x90)
            out.push_back(0);
    }
    return out;
}

hcw::Bytes minimalstack()
{
    return hcw::file({hcw::stak(), hcw::bkgd(2002), hcw::card(2003, 2002), hcw::tail()});
}

class HcWrap : public HcTest {};

TEST_F(HcWrap, Recognition)
{
    hcw::Bytes plain = minimalstack();
    hcw::Bytes mac = hcw::macbinary("Stack", plain, {});
    hcw::Bytes mactext = hcw::macbinary("Notes", plain, {}, "TEXT");
    // A plain file whose first header bytes also look like MacBinary is plain.
    hcw::Bytes both = plain;
    // MacBinary headers have zeros at offsets 74 and 82. With them cleared in a copy, the expected
    // answer shows that the plain form takes precedence.
    both[74] = both[82] = 0;
    hcw::Bytes hqx = binhexfile(escaped(binhexcontent("Stack", plain, {})));
    hcw::Bytes hqxtext = binhexfile(escaped(binhexcontent("Notes", {1, 2, 3}, {}, "TEXT")));
    // The 300 dashes and the line break put the word at offset 301, beyond the part of the file
    // that is searched for it.
    std::string late = std::string(300, '-') + "\nBinHex:" + hexify({1, 2, 3});
    // The NUL is added as a character of its own, because a literal holding it would end at "abc"
    // when made into a string.
    std::string afternul = std::string("abc") + '\0' + "BinHex:";
    std::string script = "on startUp\n  put \"binhex\" -- not a stack\nend startUp\n";
    struct {
        const char *what;
        hcw::Bytes bytes;
        // The expected answers for a last argument of false and of true. They differ where a
        // wrapper is recognised but its content is not a stack, and for the script that merely
        // contains the word.
        Hc_container loose;
        Hc_container strict;
    } cases[] = {
        {"plain", plain, HC_PLAIN, HC_PLAIN},
        {"plain before MacBinary", both, HC_PLAIN, HC_PLAIN},
        {"MacBinary", mac, HC_MACBINARY, HC_MACBINARY},
        {"MacBinary of another type", mactext, HC_MACBINARY, HC_NOT_HYPERCARD},
        {"BinHex", hqx, HC_BINHEX, HC_BINHEX},
        {"BinHex in capitals", binhexfile(escaped(binhexcontent("S", plain, {})), "BINHEX 4.0"),
         HC_BINHEX, HC_BINHEX},
        {"the BinHex line worded otherwise",
         binhexfile(escaped(binhexcontent("S", plain, {})),
                    "(This file must be converted; you knew that already.)"),
         HC_BINHEX, HC_BINHEX},
        {"BinHex of another type", hqxtext, HC_BINHEX, HC_NOT_HYPERCARD},
        {"BinHex past the first 255 bytes", hcw::Bytes(late.begin(), late.end()),
         HC_NOT_HYPERCARD, HC_NOT_HYPERCARD},
        {"BinHex after a NUL", hcw::Bytes(afternul.begin(), afternul.end()), HC_NOT_HYPERCARD,
         HC_NOT_HYPERCARD},
        {"a script naming BinHex", hcw::Bytes(script.begin(), script.end()), HC_BINHEX,
         HC_NOT_HYPERCARD},
        {"empty", {}, HC_NOT_HYPERCARD, HC_NOT_HYPERCARD},
    };
    for (const auto &c : cases) {
        // The recogniser gets the head of a file at most, and shorter files whole, so the length
        // never exceeds the bytes there are. The empty case passes a length of 0.
        uint4 n = (uint4)c.bytes.size() < HX_HC_HEAD ? (uint4)c.bytes.size() : HX_HC_HEAD;
        EXPECT_EQ(hc_container(c.bytes.data(), n, false), c.loose) << c.what;
        EXPECT_EQ(hc_container(c.bytes.data(), n, true), c.strict) << c.what;
    }
}

TEST_F(HcWrap, TheFormsGiveTheSameForks)
{
    // A length that is no multiple of 128 makes the padding visible: the data fork ends at 128 +
    // 1000 = 1128, and 24 bytes of padding bring the resource fork to 1152.
    hcw::Bytes data(1000, 0x41);
    // The 0x90 must come through both wrappers unchanged: MacBinary holds it as it is, while
    // BinHex needs it escaped.
    hcw::Bytes rsrc = {1, 2, 3, 0x90, 5};
    // One object serves all the calls, so each successful one must replace what the last left. The
    // plain stack at the end has to show an empty name and no resource fork after the BinHex file
    // set both.
    HXHcforks forks;

    ASSERT_TRUE(hc_unwrap(hcw::macbinary("My Stack", data, rsrc), forks));
    EXPECT_EQ(forks.kind, HC_MACBINARY);
    EXPECT_EQ(forks.name, "My Stack");
    // The fork is a view into forks.bytes, not a copy, so it is good only as long as that buffer
    // is neither changed nor freed.
    EXPECT_EQ(forks.data.data - forks.bytes.data(), 128);
    EXPECT_EQ(forks.data.size, 1000u);
    // The resource fork follows the data fork at the next multiple of 128.
    EXPECT_EQ(forks.rsrc.data - forks.bytes.data(), 1152);
    EXPECT_EQ(hcw::Bytes(forks.rsrc.data, forks.rsrc.data + forks.rsrc.size), rsrc);

    ASSERT_TRUE(hc_unwrap(binhexfile(escaped(binhexcontent("Hex Stack", data, rsrc))), forks));
    EXPECT_EQ(forks.kind, HC_BINHEX);
    EXPECT_EQ(forks.name, "Hex Stack");
    EXPECT_EQ(hcw::Bytes(forks.data.data, forks.data.data + forks.data.size), data);
    EXPECT_EQ(hcw::Bytes(forks.rsrc.data, forks.rsrc.data + forks.rsrc.size), rsrc);

    hcw::Bytes plain = minimalstack();
    ASSERT_TRUE(hc_unwrap(plain, forks));
    EXPECT_EQ(forks.kind, HC_PLAIN);
    EXPECT_EQ(forks.name, "");
    EXPECT_EQ(forks.data.size, plain.size());
    EXPECT_EQ(forks.rsrc.size, 0u);
    // A thousand letters A match none of the three forms.
    EXPECT_FALSE(hc_unwrap(data, forks));
}

TEST_F(HcWrap, RunExpansion)
{
    // The count of a run includes the byte already written: 7, 0x90, 4 gives four sevens, not
    // five. In 3, 0x90, 3, 0x90, 2 the first run makes three and the second adds just one more.
    struct {
        const char *what;
        hcw::Bytes in;
        hcw::Bytes out;
    } cases[] = {
        {"a run of four", {7, 0x90, 4}, {7, 7, 7, 7}},
        {"an escaped marker", {0x90, 0, 8}, {0x90, 8}},
        {"a run of the escaped marker", {1, 0x90, 0, 0x90, 5}, {1, 0x90, 0x90, 0x90, 0x90, 0x90}},
        {"a run goes on from the last byte", {3, 0x90, 3, 0x90, 2}, {3, 3, 3, 3}},
        {"a run of one", {6, 0x90, 1, 9}, {6, 9}},
        {"a run with nothing before it", {0x90, 5, 1}, {1}},
    };
    for (const auto &c : cases) {
        hcw::Bytes padded = c.in;
        std::string text = hexify(padded);
        hcw::Bytes got = decoded(text);
        // Padding to whole groups adds zero bytes at the end.
        got.resize(c.out.size() <= got.size() ? c.out.size() : got.size());
        // The resize above only ever shortens, so output that is too short still fails. The five
        // bytes of the escaped marker's run, for example, are padded to six and leave one zero to
        // cut off.
        EXPECT_EQ(got, c.out) << c.what;
    }
    // Line breaks are skipped, a colon ends the data, a group left incomplete goes.
    std::string text = hexify({10, 20, 30, 40, 50, 60});
    // Both breaks fall inside a group of four characters, after the second and the fifth, so the
    // decoder must carry a partial group across them.
    std::string broken = text.substr(0, 2) + "\r\n" + text.substr(2, 3) + "\n" + text.substr(5);
    EXPECT_EQ(decoded(broken), hcw::Bytes({10, 20, 30, 40, 50, 60}));
    EXPECT_EQ(decoded(text.substr(0, 4) + ":" + text.substr(4)), hcw::Bytes({10, 20, 30}));
    // Seven characters are one group and three left over. Those three hold all the bits of 40 and
    // 50, yet neither byte is given out.
    EXPECT_EQ(decoded(text.substr(0, 7)), hcw::Bytes({10, 20, 30}));
}

TEST_F(HcWrap, ExpansionStopsAtTheDeclaredLength)
{
    // Runs of 255 from every three bytes would make a large file of a small one: nothing
    // past the forks the header declares is made.
    hcw::Bytes content = binhexcontent("S", {1, 2, 3, 4}, {});
    // The last eight bytes are the four of the data fork and the two checks. Without them only the
    // 23-byte header is left, still declaring four bytes of data, and the runs take their place.
    content.resize(content.size() - 8);
    // Expanded in full, these 3,000 bytes would give 255,000. The declared lengths allow 31.
    for (int i = 0; i < 1000; i++)
        content.insert(content.end(), {9, 0x90, 255});
    hcw::Bytes out = decoded(hexify(content));
    // The header of a one-letter name, the data fork and its check, no resource fork and
    // its check.
    EXPECT_EQ(out.size(), 1 + 22 + 4 + 2 + 0 + 2u);
    // The caller's limit also holds inside the header, which is longer than 10 bytes.
    EXPECT_EQ(decoded(hexify(content), 10).size(), 10u);
}

TEST_F(HcWrap, DamagedContainersAreRefused)
{
    hcw::Bytes plain = minimalstack();
    hcw::Bytes macshort = hcw::macbinary("S", plain, {1, 2, 3, 4});
    // The header still declares four bytes of resource fork, so its end now lies two bytes past
    // the end of the file.
    macshort.resize(macshort.size() - 2);
    hcw::Bytes lyingrsrc = escaped(binhexcontent("S", plain, {}));
    hcw::set32(lyingrsrc, 1 + 1 + 16, 0x7FFFFFFF);
    std::string nocolon = "(This file must be converted with BinHex 4.0)\r\nno data here";
    // The name length says 30, but two bytes follow. Three bytes are a whole group, so no padding
    // adds to them.
    std::string shortheader = "(This file must be converted with BinHex 4.0)\r\n:" + hexify({30, 1, 2});
    struct {
        const char *what;
        hcw::Bytes bytes;
        const char *log;
    } cases[] = {
        {"MacBinary of another type", hcw::macbinary("Notes", plain, {}, "TEXT"),
         "Error: the MacBinary file is not a stack"},
        {"a MacBinary resource fork cut short", macshort,
         "Error: the resource fork runs past the end of the file"},
        {"a BinHex resource fork past the data", binhexfile(lyingrsrc),
         "Error: the resource fork runs past the end of the file"},
        {"no colon after BinHex", hcw::Bytes(nocolon.begin(), nocolon.end()),
         "Error: no BinHex data after the BinHex line"},
        {"a BinHex header cut short", hcw::Bytes(shortheader.begin(), shortheader.end()),
         "Error: the BinHex header is cut short"},
    };
    for (const auto &c : cases) {
        HXHcstak stak(strclone("test"));
        EXPECT_EQ(read(stak, c.bytes), IO_ERROR) << c.what;
        // The whole list is compared, so a refusal that logs a second message fails too.
        EXPECT_EQ(loglines(), std::vector<std::string>({c.log})) << c.what;
    }
}

TEST_F(HcWrap, ResourceForks)
{
    hcw::Bytes icon(128, 0x33);
    // The two icons are given with another type between them. The walk goes type by type, so both
    // are expected before the version resource.
    hcw::Bytes fork = hcw::resourcefork({{"ICON", 3000, "First", icon},
                                         {"vers", 1, "", {1, 2}},
                                         {"ICON", 3001, "", icon}});
    std::vector<HXHcresource> found;
    ASSERT_TRUE(hc_resources(HXHcbytes(fork.data(), (uint4)fork.size()), found));
    ASSERT_EQ(found.size(), 3u);
    EXPECT_STREQ(found[0].type, "ICON");
    EXPECT_EQ(found[0].id, 3000);
    EXPECT_EQ(found[0].name, "First");
    EXPECT_EQ(found[0].data.size, 128u);
    EXPECT_STREQ(found[1].type, "ICON");
    EXPECT_EQ(found[1].id, 3001);
    EXPECT_FALSE(found[1].named);
    EXPECT_STREQ(found[2].type, "vers");
    EXPECT_EQ(found[2].data.size, 2u);

    // The real fork of the shared Home stack.
    hcw::Bytes home = readbytes(hcstacks() + "Home.rsrc");
    found.clear();
    ASSERT_TRUE(hc_resources(HXHcbytes(home.data(), (uint4)home.size()), found));
    ASSERT_EQ(found.size(), 13u);
    EXPECT_STREQ(found[0].type, "ICON");
    EXPECT_EQ(found[0].id, 3000);
    EXPECT_EQ(found[0].name, "Addcolor ON");
    EXPECT_EQ(found[8].name, "Apple events");
    EXPECT_STREQ(found[9].type, "XFCN");
    EXPECT_EQ(found[9].name, "FontExists");
    EXPECT_EQ(found[9].data.size, 984u);

    // Damaged forks: nothing is read outside the fork, and what is found is bounded by it.
    auto inside = [](const std::vector<HXHcresource> &rs, const hcw::Bytes &bytes) {
        // The sizes are summed as well as checked one by one, so resources that share the same
        // bytes count each time. The 64-bit sum cannot wrap on damaged 32-bit lengths.
        uint64_t total = 0;
        for (const HXHcresource &r : rs) {
            if (r.data.size != 0 && (r.data.data < bytes.data()
                                     || r.data.data + r.data.size > bytes.data() + bytes.size()))
                return false;
            total += r.data.size;
        }
        return total <= bytes.size();
    };
    // Where the map starts: 256 bytes of header area, then each resource as a four-byte length and
    // its data, 4 + 128, 4 + 2 and 4 + 128, which makes 526. In the map, the name list offset is
    // at 26, the type count at 28 and the first type entry at 30, with its reference count 4 bytes
    // in.
    const size_t map = 256 + 132 + 6 + 132;
    struct {
        const char *what;
        size_t at;
        uint32_t value;
        // Tells whether the value overwrites 16 or 32 bits. The next field is the result expected
        // from hc_resources: only a map that cannot be reached makes it fail, while other damage
        // just limits what is found.
        bool word;
        bool hasmap;
    } damage[] = {
        {"a map outside the fork", 4, 0x7FFFFFF0, false, false},
        {"a type count past the map", map + 28, 0xFFFF, true, true},
        {"a reference count past the map", map + 30 + 4, 0xFFFF, true, true},
        {"a data area past the fork", 0, 0x7FFFFFF0, false, true},
        {"a name list past the map", map + 26, 0xFFF0, true, true},
    };
    for (const auto &d : damage) {
        // Each case damages a fresh copy, so the faults do not add up.
        hcw::Bytes bad = fork;
        if (d.word)
            hcw::set16(bad, d.at, (uint16_t)d.value);
        else
            hcw::set32(bad, d.at, d.value);
        found.clear();
        EXPECT_EQ(hc_resources(HXHcbytes(bad.data(), (uint4)bad.size()), found), d.hasmap)
            << d.what;
        EXPECT_TRUE(inside(found, bad)) << d.what;
    }

    // Two thousand types that all name one 100-byte resource give no more of its bytes
    // than the fork holds.
    std::vector<hcw::Resource> many;
    for (int i = 0; i < 2000; i++) {
        char type[8];
        snprintf(type, sizeof type, "T%03d", i);
        many.push_back({type, (uint16_t)i, "", i == 0 ? hcw::Bytes(100, 7) : hcw::Bytes()});
    }
    hcw::Bytes shared = hcw::resourcefork(many);
    // The first resource takes 4 + 100 bytes and each of the 1,999 empty ones only its length, so
    // the map starts at 8356.
    size_t sharedmap = hcw::Bytes::size_type(256 + 104 + 4 * 1999);
    // The last word of an eight-byte type entry is the offset of its reference list, counted from
    // the type list at map + 28. The first list follows the 2,000 entries, at 30 + 16000 - 28 =
    // 16002, and every later type is pointed at it. Taken at face value, that is 200,000 bytes of
    // data, several times the size of the fork.
    for (int i = 1; i < 2000; i++)
        hcw::set16(shared, sharedmap + 30 + 8 * i + 6,
                   (uint16_t)(30 + 8 * 2000 - 28));
    found.clear();
    ASSERT_TRUE(hc_resources(HXHcbytes(shared.data(), (uint4)shared.size()), found));
    // Sharing alone must not stop the walk at the first resource; the limit is on the total.
    EXPECT_GT(found.size(), 1u);
    EXPECT_TRUE(inside(found, shared));
}

} // namespace
