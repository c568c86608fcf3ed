// The stream layer: byte layouts of values and string records, the character tables, line
// reads, and the open-file and process lists.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXIO.h"
#include "system/HXSystem.h"
#include "tests/unit/allocations.h"

namespace {

typedef std::vector<uint8_t> Bytes;

bool hostislittleendian()
{
    uint2 one = 1;
    uint1 first;
    memcpy(&first, &one, 1);
    return first == 1;
}

// A memory image over a copy of some bytes; the image is borrowed, so closing is ours.
struct Image {
    std::vector<char> bytes;
    IO_header stream;
    explicit Image(const Bytes &b)
        : bytes(b.begin(), b.end()),
          stream(nullptr, 0, 0, nullptr, bytes.data(), (uint4)bytes.size(), IOF_BORROWED) {}
    explicit Image(const std::string &s)
        : bytes(s.begin(), s.end()),
          stream(nullptr, 0, 0, nullptr, bytes.data(), (uint4)bytes.size(), IOF_BORROWED) {}
    uint4 at() const { return (uint4)(stream.position - stream.buffer); }
};

// A stream over an anonymous temporary file.
IO_header *tempstream()
{
    FILE *f = tmpfile();
    return f != nullptr ? new IO_header(f, 0, 0, nullptr, nullptr, 0, 0) : nullptr;
}

Bytes contents(IO_header *stream)
{
    fflush(stream->file);
    long at = ftell(stream->file);
    rewind(stream->file);
    Bytes b;
    int c;
    while ((c = fgetc(stream->file)) != EOF)
        b.push_back((uint8_t)c);
    fseek(stream->file, at, SEEK_SET);
    return b;
}

// What a writer puts into a fresh file.
Bytes written(const std::function<IO_stat(IO_header *)> &write, IO_stat *stat = nullptr)
{
    IO_header *s = tempstream();
    IO_stat result = write(s);
    if (stat != nullptr)
        *stat = result;
    Bytes b = contents(s);
    EXPECT_EQ(HXS_close(s), IO_NORMAL);
    return b;
}

Bytes concat(Bytes a, const std::string &s)
{
    a.insert(a.end(), s.begin(), s.end());
    return a;
}


class IOTest : public ::testing::Test {
protected:
    Boolean oldswapped;

    void SetUp() override
    {
        oldswapped = HXswapped;
        HXswapped = hostislittleendian();
        HXstackkey = nullptr;
        HXisotranslate = 0;
        HXinterrupt = 0;
    }
    void TearDown() override
    {
        HXswapped = oldswapped;
        HXstackkey = nullptr;
        HXisotranslate = 0;
    }
};

// Every typed writer stores big-endian bytes and its reader gives the value back.
TEST_F(IOTest, TypedValuesAreBigEndianBothWays)
{
    struct Case {
        const char *what;
        std::function<IO_stat(IO_header *)> write;
        Bytes bytes;
        std::function<bool(IO_header *)> readsback;
    };
    const Case cases[] = {
        {"uint4 258", [](IO_header *s) { return IO_write_uint4(258, s); }, {0x00, 0x00, 0x01, 0x02},
         [](IO_header *s) { uint4 v = 0; return IO_read_uint4(&v, s) == IO_NORMAL && v == 258; }},
        {"uint4 high", [](IO_header *s) { return IO_write_uint4(0xDEADBEEF, s); }, {0xDE, 0xAD, 0xBE, 0xEF},
         [](IO_header *s) { uint4 v = 0; return IO_read_uint4(&v, s) == IO_NORMAL && v == 0xDEADBEEF; }},
        {"int4 -2", [](IO_header *s) { return IO_write_int4(-2, s); }, {0xFF, 0xFF, 0xFF, 0xFE},
         [](IO_header *s) { int4 v = 0; return IO_read_int4(&v, s) == IO_NORMAL && v == -2; }},
        {"uint2", [](IO_header *s) { return IO_write_uint2(0x1234, s); }, {0x12, 0x34},
         [](IO_header *s) { uint2 v = 0; return IO_read_uint2(&v, s) == IO_NORMAL && v == 0x1234; }},
        {"int2 -300", [](IO_header *s) { return IO_write_int2(-300, s); }, {0xFE, 0xD4},
         [](IO_header *s) { int2 v = 0; return IO_read_int2(&v, s) == IO_NORMAL && v == -300; }},
        {"uint1", [](IO_header *s) { return IO_write_uint1(0xAB, s); }, {0xAB},
         [](IO_header *s) { uint1 v = 0; return IO_read_uint1(&v, s) == IO_NORMAL && v == 0xAB; }},
        {"int1 -1", [](IO_header *s) { return IO_write_int1(-1, s); }, {0xFF},
         [](IO_header *s) { int1 v = 0; return IO_read_int1(&v, s) == IO_NORMAL && v == -1; }},
        {"real8 1.0", [](IO_header *s) { return IO_write_real8(1.0, s); },
         {0x3F, 0xF0, 0, 0, 0, 0, 0, 0},
         [](IO_header *s) { real8 v = 0; return IO_read_real8(&v, s) == IO_NORMAL && v == 1.0; }},
        {"real8 -0.1", [](IO_header *s) { return IO_write_real8(-0.1, s); },
         {0xBF, 0xB9, 0x99, 0x99, 0x99, 0x99, 0x99, 0x9A},
         [](IO_header *s) { real8 v = 0; return IO_read_real8(&v, s) == IO_NORMAL && v == -0.1; }},
        {"real4 -2.5", [](IO_header *s) { return IO_write_real4(-2.5f, s); }, {0xC0, 0x20, 0x00, 0x00},
         [](IO_header *s) { real4 v = 0; return IO_read_real4(&v, s) == IO_NORMAL && v == -2.5f; }},
    };
    for (const Case &c : cases) {
        IO_stat stat = IO_ERROR;
        EXPECT_EQ(written(c.write, &stat), c.bytes) << c.what;
        EXPECT_EQ(stat, IO_NORMAL) << c.what;
        Image image(c.bytes);
        EXPECT_TRUE(c.readsback(&image.stream)) << c.what;
        EXPECT_EQ(image.at(), c.bytes.size()) << c.what;
    }
}

TEST_F(IOTest, TypedReaderShortOfBytesIsEndOfFile)
{
    Image image(Bytes{0x00, 0x00, 0x01});
    uint4 v = 0;
    EXPECT_EQ(IO_read_uint4(&v, &image.stream), IO_EOF);
    EXPECT_EQ(IO_write_uint4(1, &image.stream), IO_ERROR);   // images are read-only
    EXPECT_EQ(IO_read_uint4(&v, nullptr), IO_ERROR);
}

// String records: the stored bytes and what reading them back gives.
TEST_F(IOTest, StringRecordsRoundTrip)
{
    const std::string x300(300, 'x');
    const std::string y70000(70000, 'y');
    struct Case {
        const char *what;
        const char *text;       // none: no string
        uint1 width;
        Bytes bytes;
        const char *back;       // none: no string
    };
    const Case cases[] = {
        {"empty, width 2", "", 2, {0x00, 0x01, 0x00}, ""},
        {"none, width 2", nullptr, 2, {0x00, 0x00}, nullptr},
        {"empty, width 1", "", 1, {0x01, 0x00}, ""},
        {"none, width 4", nullptr, 4, {0, 0, 0, 0}, nullptr},
        {"abc, width 1", "abc", 1, {0x04, 'a', 'b', 'c', 0x00}, "abc"},
        {"abc, width 4", "abc", 4, {0, 0, 0, 0x04, 'a', 'b', 'c', 0x00}, "abc"},
        {"254 chars fit width 1", x300.c_str() + 46, 1, concat({0xFF}, x300.substr(46) + '\0'),
         x300.c_str() + 46},
        {"300 chars, width 1", x300.c_str(), 1, concat({0xFF}, x300.substr(0, 255)),
         x300.c_str() + 45},
        {"70000 chars, width 2", y70000.c_str(), 2, concat({0xFF, 0xFF}, y70000.substr(0, 65535)),
         y70000.c_str() + 4465},
        {"width 3 stores nothing", "abc", 3, {}, nullptr},
    };
    for (const Case &c : cases) {
        IO_stat stat = IO_ERROR;
        Bytes b = written([&](IO_header *s) { return IO_write_string(c.text, s, c.width); }, &stat);
        EXPECT_EQ(stat, IO_NORMAL) << c.what;
        EXPECT_EQ(b, c.bytes) << c.what;
        Image image(b);
        char *back = reinterpret_cast<char *>(1);
        EXPECT_EQ(IO_read_string(back, &image.stream, c.width), IO_NORMAL) << c.what;
        if (c.back == nullptr) {
            EXPECT_EQ(back, nullptr) << c.what;
        } else {
            ASSERT_NE(back, nullptr) << c.what;
            EXPECT_STREQ(back, c.back) << c.what;
        }
        EXPECT_EQ(image.at(), b.size()) << c.what;
        delete[] back;
    }
}

// A length that runs past the stream's end gives no string and end of file, on every
// kind of stream, without allocating for the length.
TEST_F(IOTest, TruncatedStringRecordsAreRefused)
{
    struct Case {
        const char *what;
        Bytes bytes;
        uint1 width;
        IO_stat stat;
        uint4 at;       // where the image stands afterwards
    };
    // Refused before reading: the bytes that are there stay unread.
    const Case cases[] = {
        {"5 said, 3 there", {0x00, 0x05, 'a', 'b', 'c'}, 2, IO_EOF, 2},
        {"4 GB said", {0xFF, 0xFF, 0xFF, 0xFF, 'a', 'b', 'c'}, 4, IO_EOF, 4},
        {"2 GB said", {0x80, 0x00, 0x00, 0x00}, 4, IO_EOF, 4},
        {"length cut", {0x00}, 2, IO_EOF, 0},
        {"nothing", {}, 1, IO_EOF, 0},
    };
    Allocations allocations;
    for (const Case &c : cases) {
        Image image(c.bytes);
        char *s = nullptr;
        allocations.start();
        EXPECT_EQ(IO_read_string(s, &image.stream, c.width), c.stat) << c.what << " (image)";
        allocations.stop();
        EXPECT_EQ(s, nullptr) << c.what;
        EXPECT_LT(allocations.largest, 1024u) << c.what;
        EXPECT_EQ(image.at(), c.at) << c.what;

        IO_header *f = tempstream();
        ASSERT_NE(f, nullptr);
        if (!c.bytes.empty())
            fwrite(c.bytes.data(), 1, c.bytes.size(), f->file);
        rewind(f->file);
        allocations.start();
        EXPECT_EQ(IO_read_string(s, f, c.width), c.stat) << c.what << " (file)";
        allocations.stop();
        EXPECT_EQ(s, nullptr) << c.what;
        EXPECT_LT(allocations.largest, 1024u) << c.what;
        EXPECT_EQ(HXS_close(f), IO_NORMAL);

        // A pipe cannot tell its size: the record is read as it arrives.
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        if (!c.bytes.empty()) {
            ASSERT_EQ(write(fds[1], c.bytes.data(), c.bytes.size()), (ssize_t)c.bytes.size());
        }
        close(fds[1]);
        IO_header *p = new IO_header(fdopen(fds[0], "rb"), 0, 0, nullptr, nullptr, 0, 0);
        allocations.start();
        EXPECT_EQ(IO_read_string(s, p, c.width), c.stat) << c.what << " (pipe)";
        allocations.stop();
        EXPECT_EQ(s, nullptr) << c.what;
        // The pipe's reads take one chunk and stdio's own buffer.
        EXPECT_LT(allocations.largest, 70000u) << c.what;
        EXPECT_EQ(HXS_close(p), IO_NORMAL);
    }
}

// Records appended one after another give the same lines from an image, a file and a pipe
// (which cannot tell its size): each text up to its first NUL, then a NUL; a record of
// length 0 appends nothing; a length past the end leaves the buffer as it was.
TEST_F(IOTest, AppendedStringRecordsAgreeOnEveryStream)
{
    const Bytes records = {0x00, 0x03, 'a', 'b', 0x00,          // "ab"
                           0x00, 0x00,                           // no string
                           0x00, 0x05, 'c', 'd', 0x00, 'e', 'f', // cut at its NUL
                           0x00, 0x02, 'g', 'h',                 // no NUL stored
                           0x00, 0x09, 'i'};                     // runs past the end
    const std::string want("ab\0cd\0gh\0", 9);
    const bool nones[] = {false, true, false, false};
    auto check = [&](IO_header *stream, const char *kind) {
        char *buffer = nullptr;
        uint4 used = 0, capacity = 0;
        for (bool wantnone : nones) {
            bool none = !wantnone;
            EXPECT_EQ(IO_append_string(buffer, used, capacity, stream, 2, none), IO_NORMAL) << kind;
            EXPECT_EQ(none, wantnone) << kind;
        }
        bool none = false;
        EXPECT_NE(IO_append_string(buffer, used, capacity, stream, 2, none), IO_NORMAL) << kind;
        ASSERT_NE(buffer, nullptr) << kind;
        EXPECT_EQ(std::string(buffer, used), want) << kind;
        delete[] buffer;
    };
    Image image(records);
    check(&image.stream, "image");
    IO_header *f = tempstream();
    ASSERT_NE(f, nullptr);
    fwrite(records.data(), 1, records.size(), f->file);
    rewind(f->file);
    check(f, "file");
    EXPECT_EQ(HXS_close(f), IO_NORMAL);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_EQ(write(fds[1], records.data(), records.size()), (ssize_t)records.size());
    close(fds[1]);
    IO_header *p = new IO_header(fdopen(fds[0], "rb"), 0, 0, nullptr, nullptr, 0, 0);
    check(p, "pipe");
    EXPECT_EQ(HXS_close(p), IO_NORMAL);
}

TEST_F(IOTest, StringRecordFromPipeArrivesWhole)
{
    // Longer than one read chunk, so the buffer has to grow.
    const std::string text(200000, 'q');
    Bytes b{0x00, 0x03, 0x0D, 0x41};
    b = concat(b, text + '\0');
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        ssize_t w = write(fds[1], b.data(), b.size());
        _exit(w == (ssize_t)b.size() ? 0 : 1);
    }
    close(fds[1]);
    IO_header *p = new IO_header(fdopen(fds[0], "rb"), 0, 0, nullptr, nullptr, 0, 0);
    char *s = nullptr;
    EXPECT_EQ(IO_read_string(s, p, 4), IO_NORMAL);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(std::string(s), text);
    delete[] s;
    EXPECT_EQ(HXS_close(p), IO_NORMAL);
    int status;
    waitpid(child, &status, 0);
}

TEST_F(IOTest, StackKeyEnciphersStringRecords)
{
    HXstackkey = "k3yB1t5!";
    const std::string x300(300, 'x');
    struct Case {
        const char *text;
        uint1 width;
        std::string back;
    };
    const Case cases[] = {
        {"hello, world", 2, "hello, world"},
        {"", 2, ""},
        {"\x01\xFF\x80 bytes of any value", 4, "\x01\xFF\x80 bytes of any value"},
        // Cut by the 1-byte field: one byte shorter, so that the whole text deciphers.
        {x300.c_str(), 1, x300.substr(0, 254)},
    };
    for (const Case &c : cases) {
        Bytes b = written([&](IO_header *s) { return IO_write_string(c.text, s, c.width); });
        Bytes plain;
        HXstackkey = nullptr;
        plain = written([&](IO_header *s) { return IO_write_string(c.text, s, c.width); });
        HXstackkey = "k3yB1t5!";
        ASSERT_EQ(b.size(), plain.size()) << c.back;
        if (!c.back.empty()) {
            EXPECT_NE(b, plain) << c.back;
        }
        Image image(b);
        char *s = nullptr;
        EXPECT_EQ(IO_read_string(s, &image.stream, c.width), IO_NORMAL);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(std::string(s), c.back);
        delete[] s;
    }
    // Reading under another key does not give the text back.
    Bytes b = written([](IO_header *s) { return IO_write_string("secret text", s, 2); });
    HXstackkey = "0therKey";
    Image image(b);
    char *s = nullptr;
    EXPECT_EQ(IO_read_string(s, &image.stream, 2), IO_NORMAL);
    ASSERT_NE(s, nullptr);
    EXPECT_STRNE(s, "secret text");
    delete[] s;
}

TEST_F(IOTest, StackKeyShorterThanEightBytesIsNotOverread)
{
    // A heap key of three bytes: reading past it would be caught by the sanitizer.
    char *key = new char[3];
    memcpy(key, "ab", 3);
    HXstackkey = key;
    Bytes b = written([](IO_header *s) { return IO_write_string("some text here", s, 2); });
    Image image(b);
    char *s = nullptr;
    EXPECT_EQ(IO_read_string(s, &image.stream, 2), IO_NORMAL);
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s, "some text here");
    delete[] s;
    HXstackkey = nullptr;
    delete[] key;
}

TEST_F(IOTest, IsoTranslationAppliesToReadStrings)
{
    HXisotranslate = 1;
    Image image(Bytes{0x00, 0x05, 'C', 'a', 'f', 0xE9, 0x00});
    char *s = nullptr;
    EXPECT_EQ(IO_read_string(s, &image.stream, 2), IO_NORMAL);
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s, "Caf\x8E");
    delete[] s;
    // Writing never translates.
    EXPECT_EQ(written([](IO_header *st) { return IO_write_string("\x8E", st, 1); }),
              (Bytes{0x02, 0x8E, 0x00}));
}

TEST(IOTables, KnownPairs)
{
    struct Case {
        uint8_t iso;
        uint8_t mac;
    };
    // e acute, A umlaut, sharp s, copyright, no-break space, n tilde, y umlaut, ASCII
    const Case cases[] = {{0xE9, 0x8E}, {0xC4, 0x80}, {0xDF, 0xA7}, {0xA9, 0xA9},
                          {0xA0, 0xCA}, {0xF1, 0x96}, {0xFF, 0xD8}, {0x41, 0x41}};
    for (const Case &c : cases) {
        char b = (char)c.iso;
        IO_iso_to_mac(&b, 1);
        EXPECT_EQ((uint8_t)b, c.mac) << std::hex << (int)c.iso;
        IO_mac_to_iso(&b, 1);
        EXPECT_EQ((uint8_t)b, c.iso) << std::hex << (int)c.iso;
    }
}

TEST(IOTables, AllButNineBytesSurviveARoundTripEachWay)
{
    const std::vector<int> isolost = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x0B, 0x0C};
    const std::vector<int> maclost = {0x16, 0x17, 0x18, 0x19, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F};
    char all[256];
    for (int i = 0; i < 256; i++)
        all[i] = (char)i;

    char b[256];
    memcpy(b, all, 256);
    IO_iso_to_mac(b, 256);
    IO_mac_to_iso(b, 256);
    std::vector<int> lost;
    for (int i = 0; i < 256; i++)
        if ((uint8_t)b[i] != i)
            lost.push_back(i);
    EXPECT_EQ(lost, isolost);

    memcpy(b, all, 256);
    IO_mac_to_iso(b, 256);
    IO_iso_to_mac(b, 256);
    lost.clear();
    for (int i = 0; i < 256; i++)
        if ((uint8_t)b[i] != i)
            lost.push_back(i);
    EXPECT_EQ(lost, maclost);

    // 0x20 to 0x7F are the same in both sets.
    memcpy(b, all, 256);
    IO_iso_to_mac(b + 0x20, 0x60);
    EXPECT_EQ(memcmp(b, all, 256), 0);
}

TEST_F(IOTest, FgetsReadsOneLine)
{
    struct Case {
        const char *what;
        std::string data;
        uint4 size;
        const char *line;
        IO_stat stat;
        uint4 after;    // position after the read
    };
    const Case cases[] = {
        {"two lines", "ab\ncd", 100, "ab", IO_NORMAL, 3},
        {"leading empty lines stay", "\n\nab\ncd", 100, "\n\nab", IO_NORMAL, 5},
        {"last line without line feed", "abc", 100, "abc", IO_NORMAL, 3},
        {"line fills the buffer exactly", "abc\n", 4, "abc", IO_NORMAL, 3},
        {"line longer than the buffer", "abcdef\n", 4, "abc", IO_NORMAL, 3},
        {"NUL in the line ends it", std::string("a\0b\n", 4), 100, "a", IO_NORMAL, 2},
        {"only line feeds", "\n\n", 100, "\n\n", IO_NORMAL, 2},
        {"no bytes at all", "", 100, "", IO_EOF, 0},
        {"one-byte buffer", "abc", 1, "", IO_NORMAL, 0},
    };
    for (const Case &c : cases) {
        Image image(c.data);
        char buffer[128];
        memset(buffer, 'Z', sizeof buffer);
        EXPECT_EQ(IO_fgets(buffer, c.size, &image.stream), c.stat) << c.what;
        EXPECT_STREQ(buffer, c.line) << c.what;
        EXPECT_EQ(image.at(), c.after) << c.what;
    }
    char b[1];
    Image image(std::string("abc"));
    EXPECT_EQ(IO_fgets(b, 0, &image.stream), IO_ERROR);
}

TEST_F(IOTest, FgetsWalksAFileLineByLine)
{
    IO_header *s = tempstream();
    ASSERT_NE(s, nullptr);
    fputs("first\nsecond\nlast", s->file);
    rewind(s->file);
    char buffer[64];
    std::vector<std::string> lines;
    while (IO_fgets(buffer, sizeof buffer, s) == IO_NORMAL)
        lines.push_back(buffer);
    EXPECT_EQ(lines, (std::vector<std::string>{"first", "second", "last"}));
    EXPECT_EQ(HXS_close(s), IO_NORMAL);
}

TEST_F(IOTest, ReadToEofTakesTheRest)
{
    Image image(std::string("headerbody of it"));
    ASSERT_EQ(HXS_seek_set(&image.stream, 6), IO_NORMAL);
    HXExecPoint ep;
    EXPECT_EQ(IO_read_to_eof(&image.stream, ep), IO_NORMAL);
    EXPECT_EQ(std::string(ep.getsvalue().getstring(), ep.getsvalue().getlength()), "body of it");
    EXPECT_TRUE(HXS_eof(&image.stream));
    EXPECT_EQ(IO_read_to_eof(&image.stream, ep), IO_NORMAL);
    EXPECT_EQ(ep.getsvalue().getlength(), 0u);
}

// A pipe reports no size: everything the writer sent is read all the same, across several
// growths of the buffer.
TEST_F(IOTest, ReadToEofReadsAStreamOfUnknownSize)
{
    std::string sent;
    for (int i = 0; sent.size() < 20000; i++)
        sent += "line " + std::to_string(i) + "\n";
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        close(fds[0]);
        size_t done = 0;
        while (done < sent.size()) {
            ssize_t w = write(fds[1], sent.data() + done, sent.size() - done);
            if (w <= 0)
                _exit(1);
            done += (size_t)w;
        }
        _exit(0);
    }
    close(fds[1]);
    IO_header *s = new IO_header(fdopen(fds[0], "rb"), 0, 0, nullptr, nullptr, 0, 0);
    ASSERT_NE(s->file, nullptr);
    EXPECT_EQ(HXS_fsize(s), 0);
    HXExecPoint ep;
    EXPECT_EQ(IO_read_to_eof(s, ep), IO_NORMAL);
    EXPECT_EQ(std::string(ep.getsvalue().getstring(), ep.getsvalue().getlength()), sent);
    EXPECT_EQ(HXS_close(s), IO_NORMAL);
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
}

// A read that fails is an error, and the value read before stays as it was.
TEST_F(IOTest, ReadToEofReportsAFailedRead)
{
    FILE *f = fopen("/dev/null", "wb");   // reading a write-only stream fails
    ASSERT_NE(f, nullptr);
    IO_header *s = new IO_header(f, 0, 0, nullptr, nullptr, 0, 0);
    HXExecPoint ep;
    ep.copysvalue("before", 6);
    EXPECT_EQ(IO_read_to_eof(s, ep), IO_ERROR);
    EXPECT_EQ(std::string(ep.getsvalue().getstring(), ep.getsvalue().getlength()), "before");
    EXPECT_EQ(HXS_close(s), IO_NORMAL);
}

TEST_F(IOTest, SetStreamClampsToTheImage)
{
    Image image(std::string("0123456789"));
    uintptr_t start = (uintptr_t)image.stream.buffer;
    struct Case {
        intptr_t offset;
        uint4 at;
    };
    const Case cases[] = {{-1, 0}, {-1000, 0}, {0, 0}, {4, 4}, {10, 10}, {11, 10}, {5000, 10}};
    for (const Case &c : cases) {
        IO_set_stream(&image.stream, (char *)(start + c.offset));
        EXPECT_EQ(image.at(), c.at) << c.offset;
    }
}

// The open-files list, with the fixture's files in a temporary folder.
class IOFileListTest : public IOTest {
protected:
    std::string folder;

    void SetUp() override
    {
        IOTest::SetUp();
        char tmpl[] = "/tmp/hxiotestXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        folder = tmpl;
        HXfiles = new Streamnode[4];
        HXnfiles = 0;
    }
    void TearDown() override
    {
        IO_stat stat;
        while (HXnfiles > 0)
            EXPECT_TRUE(IO_closefile(HXfiles[HXnfiles - 1].name, stat));
        delete[] HXfiles;
        HXfiles = nullptr;
        std::string cmd = "rm -rf " + folder;
        EXPECT_EQ(system(cmd.c_str()), 0);
        IOTest::TearDown();
    }

    std::string path(const char *name) { return folder + "/" + name; }

    void makefile(const std::string &p, const std::string &text)
    {
        FILE *f = fopen(p.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fputs(text.c_str(), f);
        fclose(f);
    }

    std::string readfile(const std::string &p)
    {
        FILE *f = fopen(p.c_str(), "rb");
        std::string s;
        if (f == nullptr)
            return "<missing>";
        int c;
        while ((c = fgetc(f)) != EOF)
            s += (char)c;
        fclose(f);
        return s;
    }

    void addfile(const char *name, IO_header *in, IO_header *out)
    {
        Streamnode &n = HXfiles[HXnfiles++];
        memset(&n, 0, sizeof n);
        n.name = new char[strlen(name) + 1];
        strcpy(n.name, name);
        n.ihandle = in;
        n.ohandle = out;
    }
};

TEST_F(IOFileListTest, CloseTruncatesOnlyAWrittenUnseekedOutput)
{
    struct Case {
        const char *what;
        uint2 flags;
        bool writeonly;
        const char *after;
    };
    const Case cases[] = {
        {"written, never sought", IOF_WRITTEN, true, "abc"},
        {"written and sought", IOF_WRITTEN | IOF_SEEKED, true, "abc3456789"},
        {"not written", 0, true, "abc3456789"},
        {"update stream", IOF_WRITTEN, false, "abc3456789"},
    };
    for (const Case &c : cases) {
        std::string p = path("out.txt");
        makefile(p, "0123456789");
        IO_header *s = HXS_open(p.c_str(), "r+b", false, false, 0);
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(IO_write("abc", 1, 3, s), IO_NORMAL);
        s->flags |= c.flags;
        if (c.writeonly)
            addfile(p.c_str(), nullptr, s);
        else
            addfile(p.c_str(), s, s);
        IO_stat stat = IO_ERROR;
        EXPECT_TRUE(IO_closefile(p.c_str(), stat)) << c.what;
        EXPECT_EQ(stat, IO_NORMAL) << c.what;
        EXPECT_EQ(HXnfiles, 0) << c.what;
        EXPECT_EQ(readfile(p), c.after) << c.what;
    }
    IO_stat stat;
    EXPECT_FALSE(IO_closefile("no such file", stat));
}

// A device that takes no bytes and cannot be cut: the truncation and the flush of the
// close both fail, and the close says so; the entry is gone all the same.
TEST_F(IOFileListTest, CloseReportsAFailedTruncateAndClose)
{
    struct Case {
        const char *what;
        uint2 flags;
    };
    const Case cases[] = {
        {"truncated and flushed", IOF_WRITTEN},
        {"flushed only", IOF_WRITTEN | IOF_SEEKED},
    };
    for (const Case &c : cases) {
        IO_header *s = HXS_open("/dev/full", "wb", false, false, 0);
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(IO_write("abc", 1, 3, s), IO_NORMAL);   // still in the buffer
        s->flags |= c.flags;
        addfile("full", nullptr, s);
        IO_stat stat = IO_NORMAL;
        EXPECT_TRUE(IO_closefile("full", stat)) << c.what;
        EXPECT_EQ(stat, IO_ERROR) << c.what;
        EXPECT_EQ(HXnfiles, 0) << c.what;
    }
}

TEST_F(IOFileListTest, FindFileFindsTheLastOfTwoAndCloseKeepsTheOrder)
{
    addfile("a", nullptr, nullptr);
    addfile("same", nullptr, nullptr);
    addfile("b", nullptr, nullptr);
    addfile("same", nullptr, nullptr);
    uint2 index = 99;
    EXPECT_TRUE(IO_findfile("same", index));
    EXPECT_EQ(index, 3);
    EXPECT_FALSE(IO_findfile("SAME", index));   // exact comparison
    EXPECT_FALSE(IO_findfile("sam", index));

    IO_stat stat;
    EXPECT_TRUE(IO_closefile("same", stat));
    EXPECT_EQ(HXnfiles, 3);
    EXPECT_TRUE(IO_findfile("same", index));
    EXPECT_EQ(index, 1);
    EXPECT_TRUE(IO_closefile("a", stat));
    ASSERT_EQ(HXnfiles, 2);
    EXPECT_STREQ(HXfiles[0].name, "same");
    EXPECT_STREQ(HXfiles[1].name, "b");
}

// Child processes: an ended process leaves the list once its output has been read.
class IOProcessTest : public IOTest {
protected:
    void SetUp() override
    {
        IOTest::SetUp();
        HXprocesses = new Streamnode[4];
        HXnprocesses = 0;
    }
    void TearDown() override
    {
        for (uint2 i = 0; i < HXnprocesses; i++) {
            Streamnode &p = HXprocesses[i];
            if (p.pid > 0) {
                kill(p.pid, SIGKILL);
                waitpid(p.pid, nullptr, 0);
            }
            // The process may have been killed with bytes still buffered for it.
            if (p.ohandle != p.ihandle)
                (void)HXS_close(p.ohandle);
            (void)HXS_close(p.ihandle);
            delete[] p.name;
        }
        delete[] HXprocesses;
        HXprocesses = nullptr;
        HXnprocesses = 0;
        IOTest::TearDown();
    }

    // Starts a child that writes text to its output pipe and exits with code.
    void start(const char *name, const char *text, int code, bool withoutput)
    {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            ssize_t w = write(fds[1], text, strlen(text));
            (void)w;
            _exit(code);
        }
        close(fds[1]);
        Streamnode &n = HXprocesses[HXnprocesses++];
        memset(&n, 0, sizeof n);
        n.name = new char[strlen(name) + 1];
        strcpy(n.name, name);
        n.pid = child;
        if (withoutput)
            n.ihandle = new IO_header(fdopen(fds[0], "rb"), 0, 0, nullptr, nullptr, 0, 0);
        else
            close(fds[0]);
    }

    // Cleans until the named process has ended (or five seconds passed).
    void waitended(const char *name)
    {
        for (int i = 0; i < 500; i++) {
            IO_cleanprocesses();
            bool running = false;
            for (uint2 j = 0; j < HXnprocesses; j++)
                if (strcmp(HXprocesses[j].name, name) == 0 && HXprocesses[j].pid != 0)
                    running = true;
            if (!running)
                return;
            usleep(10000);
        }
    }
};

TEST_F(IOProcessTest, EndedProcessLeavesOnceItsOutputIsRead)
{
    start("talker", "hi", 3, true);
    start("silent", "", 0, false);
    waitended("talker");
    waitended("silent");

    // The silent one had no output to keep it; the talker still has unread output.
    uint2 index = 99;
    EXPECT_FALSE(IO_findprocess("silent", index));
    ASSERT_TRUE(IO_findprocess("talker", index));
    Streamnode &p = HXprocesses[index];
    EXPECT_EQ(p.pid, 0);
    EXPECT_EQ(p.retcode, 3);

    char buffer[16];
    uint4 n = sizeof buffer;
    EXPECT_EQ(IO_read(buffer, 1, n, p.ihandle), IO_EOF);
    EXPECT_EQ(std::string(buffer, n), "hi");
    EXPECT_FALSE(IO_findprocess("talker", index));
    EXPECT_EQ(HXnprocesses, 0);
}

TEST_F(IOProcessTest, NameAsTextIsFoundAsItsCString)
{
    start("seq 3", "x", 0, true);
    start("seq", "y", 0, true);
    // A script's text as a name ends at its first NUL, as the C string of it would.
    struct Case {
        HXString name;
        int found;      // the entry's index, or -1
    } cases[] = {
        {HXString("seq 3", 5), 0},  {HXString("seq", 3), 1},       {HXString("seq\0 3", 6), 1},
        {HXString("seq 3 ", 6), -1}, {HXString("seq ", 4), -1},     {HXString("seq 4", 5), -1},
        {HXString("se", 2), -1},     {HXString("", 0), -1},         {HXString("\0seq", 4), -1},
    };
    for (const Case &c : cases) {
        std::string text(c.name.getstring(), c.name.getlength());
        uint2 index = 99, cindex = 99;
        bool found = IO_findprocess(c.name, index);
        EXPECT_EQ(found, c.found >= 0) << text;
        if (found && c.found >= 0) {
            EXPECT_EQ(index, c.found) << text;
        }
        EXPECT_EQ(IO_findprocess(text.c_str(), cindex), found) << text;
        EXPECT_EQ(cindex, index) << text;
    }
}

} // namespace
