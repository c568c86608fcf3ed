// What the X selection layer makes of other programs' bytes and sends them: values read
// whole or reassembled from INCR pieces within the size limit, target lists, the text
// forms each way, and the size of the pieces it sends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/HXXTransfer.h"

namespace {

// One property as Xlib hands it over: bytes for format 8, a long per item for 32.
struct Prop {
    int format;
    std::string bytes;       // format 8
    std::vector<long> longs; // format 32
    const unsigned char *data() const
    {
        return format == 32 ? reinterpret_cast<const unsigned char *>(longs.data())
                            : reinterpret_cast<const unsigned char *>(bytes.data());
    }
    size_t nitems() const { return format == 32 ? longs.size() : bytes.size(); }
};

Prop bytes(const std::string &b) { return {8, b, {}}; }
Prop incr(long size) { return {32, "", {size}}; }

TEST(XSelectionReceive, WholeOrInPiecesWithinTheLimit)
{
    const struct {
        const char *what;
        bool incr;
        Prop first;
        std::vector<Prop> pieces;
        HXXReceive::State state;
        std::string value;
    } cases[] = {
        {"whole", false, bytes("\x89PNG\r\n"), {}, HXXReceive::DONE, "\x89PNG\r\n"},
        {"empty whole", false, bytes(""), {}, HXXReceive::DONE, ""},
        {"whole of longs", false, {32, "", {1, 2}}, {}, HXXReceive::FAILED, ""},
        {"whole at the limit", false, bytes("12345678"), {}, HXXReceive::DONE, "12345678"},
        {"whole past the limit", false, bytes("123456789"), {}, HXXReceive::FAILED, ""},
        {"pieces", true, incr(5), {bytes("abc"), bytes("de"), bytes("")}, HXXReceive::DONE,
         "abcde"},
        // The announced size is a lower bound only: more may come.
        {"more than announced", true, incr(1), {bytes("abc"), bytes("")}, HXXReceive::DONE,
         "abc"},
        {"unfinished", true, incr(3), {bytes("abc")}, HXXReceive::MORE, "abc"},
        {"announced past the limit", true, incr(9), {}, HXXReceive::FAILED, ""},
        {"a negative size", true, incr(-1), {}, HXXReceive::FAILED, ""},
        {"announced as bytes", true, bytes("abcd"), {}, HXXReceive::FAILED, ""},
        {"announced without a size", true, {32, "", {}}, {bytes("ab"), bytes("")},
         HXXReceive::DONE, "ab"},
        {"announced in shorts", true, {16, "\1\0", {}}, {}, HXXReceive::FAILED, ""},
        {"pieces past the limit", true, incr(4), {bytes("12345"), bytes("6789")},
         HXXReceive::FAILED, ""},
        {"a piece of longs", true, incr(4), {{32, "", {7}}}, HXXReceive::FAILED, ""},
        {"a piece after the end", true, incr(1), {bytes("a"), bytes(""), bytes("b")},
         HXXReceive::FAILED, ""},
    };
    for (const auto &c : cases) {
        HXXReceive r(8);
        r.first(c.incr, c.first.format, c.first.data(), c.first.nitems());
        for (const Prop &p : c.pieces)
            r.piece(p.format, p.data(), p.nitems());
        EXPECT_EQ(r.state(), c.state) << c.what;
        if (c.state != HXXReceive::FAILED) {
            EXPECT_EQ(r.value(), c.value) << c.what;
        }
    }
    // A piece with no INCR announcement is no transfer.
    HXXReceive whole(8);
    EXPECT_EQ(whole.piece(8, reinterpret_cast<const unsigned char *>("x"), 1),
              HXXReceive::FAILED);
    // Without a limit of its own a read keeps to the largest file the engine reads whole.
    Prop past = incr((long)HX_MAX_FILE + 1);
    HXXReceive unlimited;
    EXPECT_EQ(unlimited.first(true, past.format, past.data(), past.nitems()),
              HXXReceive::FAILED);
    // A size within the limit makes room only for a first part of it: an owner that
    // announces much and sends little costs little.
    Prop big = incr((long)HX_MAX_FILE);
    HXXReceive promised;
    EXPECT_EQ(promised.first(true, big.format, big.data(), big.nitems()), HXXReceive::MORE);
    EXPECT_LE(promised.value().capacity(), HX_XSEL_FIRST_ROOM);
    Prop piece = bytes("abc"), end = bytes("");
    promised.piece(piece.format, piece.data(), piece.nitems());
    EXPECT_EQ(promised.piece(end.format, end.data(), end.nitems()), HXXReceive::DONE);
    EXPECT_EQ(promised.value(), "abc");
}

TEST(XSelectionTargets, FlavoursInTheOwnersOrder)
{
    const std::vector<HXXTarget> known = {{10, "PNG"}, {20, "TEXT"}, {21, "TEXT"}};
    const struct {
        std::vector<long> targets;
        std::vector<std::string> flavours;
    } cases[] = {
        {{}, {}},
        {{1, 20, 2}, {"TEXT"}},
        {{21, 10, 20}, {"TEXT", "PNG"}},
        {{10, 21}, {"PNG", "TEXT"}},
        {{0, 5, 6}, {}},
    };
    for (const auto &c : cases) {
        std::vector<unsigned long> atoms = HXX_atoms(
            32, reinterpret_cast<const unsigned char *>(c.targets.data()), c.targets.size());
        EXPECT_EQ(atoms, std::vector<unsigned long>(c.targets.begin(), c.targets.end()));
        EXPECT_EQ(HXX_flavours(atoms, known), c.flavours) << c.targets.size();
    }
    // A list of another format is none; a long one is cut.
    std::vector<long> many(HX_XSEL_MAXTARGETS + 10, 10);
    const unsigned char *data = reinterpret_cast<const unsigned char *>(many.data());
    EXPECT_TRUE(HXX_atoms(8, data, 4).empty());
    EXPECT_TRUE(HXX_atoms(16, data, 2).empty());
    EXPECT_TRUE(HXX_atoms(32, nullptr, 2).empty());
    EXPECT_EQ(HXX_atoms(32, data, many.size()).size(), HX_XSEL_MAXTARGETS);
    EXPECT_EQ(HXX_propertybytes(32, 3), 3 * sizeof(long));
    EXPECT_EQ(HXX_propertybytes(16, 3), 3 * sizeof(short));
    EXPECT_EQ(HXX_propertybytes(8, 3), 3u);
    EXPECT_EQ(HXX_propertybytes(7, 3), 0u);
}

TEST(XSelectionText, EachWay)
{
    // The engine's Mac Roman with returns, as other programs take it.
    const struct {
        const char *engine, *utf8, *latin1;
    } out[] = {
        {"one\rtwo", "one\ntwo", "one\ntwo"},
        {"caf\x8E", "caf\xC3\xA9", "caf\xE9"},                 // e acute
        {"\xA5 \xAA", "\xE2\x80\xA2 \xE2\x84\xA2", "? ?"},     // bullet, trade mark
        {"cut\0here", "cut", "cut"},
        {"", "", ""},
    };
    for (const auto &c : out) {
        EXPECT_EQ(HXX_utf8text(c.engine), c.utf8) << c.engine;
        EXPECT_EQ(HXX_latin1text(c.engine), c.latin1) << c.engine;
    }
    // Theirs, with any line ends, as the engine's.
    const struct {
        std::string bytes;
        bool latin1;
        const char *engine;
    } in[] = {
        {"a\nb\r\nc\rd", false, "a\rb\rc\rd"},
        {"na\xC3\xAFve", false, "na\x95ve"},              // i diaeresis
        {"na\xEFve", true, "na\x95ve"},
        // In Latin-1 these two bytes are two characters, not one in UTF-8.
        {"\xC3\xA9", true, "\xCC\xA9"},
        {"\xC3\xA9", false, "\x8E"},
        {std::string("x\0y", 3), false, "x"},
        {"\xE4\xB8\xAD", false, "?"},
    };
    for (const auto &c : in)
        EXPECT_EQ(HXX_enginetext(c.bytes, c.latin1), c.engine) << c.bytes;
}

TEST(XSelectionPieces, SizeByTheServersRequests)
{
    const struct {
        long maxrequest;
        size_t piece;
    } cases[] = {
        {65535, 65535 * 4 - 1024},  // no big requests: all a request holds less its room
        {4194303, 256 * 1024},      // big requests: pieces of 256 kB at most
        {1000, 4000 - 1024},
        {100, 1024},
        {0, 1024},
        {-5, 1024},
    };
    for (const auto &c : cases)
        EXPECT_EQ(HXX_piecesize(c.maxrequest), c.piece) << c.maxrequest;
}

} // namespace
