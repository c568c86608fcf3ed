// compress and decompress (the gzip member, its optional header fields, damaged and cut
// data, and the system's gzip both ways), and the byte encodings: base64, URL, the
// two-byte units, Mac Roman and ISO 8859-1, hxEncrypt.
#include "tests/unit/functions/codec_harness.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "foundation/HXCipher.h"

namespace {

std::string hex(const std::string &s)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : s) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::string datapath(const char *name)
{
    const char *dir = getenv("HX_TEST_DATA");
    std::string base = dir != nullptr ? dir : std::string(__FILE__).substr(0, std::string(__FILE__).rfind('/')) + "/../../data";
    return base + "/codec/" + name;
}

std::string readfile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writefile(const std::string &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), (std::streamsize)bytes.size());
}

// Bytes that deflate poorly, then a run that deflates well, with NULs in both.
std::string sample(size_t n)
{
    std::string s;
    uint4 x = 12345;
    for (size_t i = 0; i < n; i++) {
        x = x * 1103515245 + 12345;
        s += i < n / 2 ? (char)(x >> 16) : (char)("abc\0"[i % 4]);
    }
    return s;
}

std::string le32(uint4 v)
{
    std::string s;
    for (int i = 0; i < 4; i++)
        s += (char)(v >> (8 * i));
    return s;
}

} // namespace

// compress writes the fixed header, the raw deflate stream, the CRC-32 and the size.
TEST_F(CodecTest, CompressLayout)
{
    EXPECT_EQ(hex(run("compress(empty)")), "1f8b0800000000000003" "0300" "00000000" "00000000");
    setlocal("v", "hello");
    std::string gz = run("compress(v)");
    ASSERT_GE(gz.size(), 18u);
    EXPECT_EQ(hex(gz.substr(0, 10)), "1f8b0800000000000003");
    EXPECT_EQ(hex(gz.substr(gz.size() - 8)), "86a61036" "05000000");   // crc32("hello"), 5
}

// decompress(compress(x)) gives x back, for empty, short, binary and large values, and
// in every parse form.
TEST_F(CodecTest, RoundTrip)
{
    for (size_t n : {0u, 1u, 7u, 1000u, 70000u, 1200000u}) {
        std::string x = sample(n);
        setlocal("x", x);
        EXPECT_EQ(run("decompress(compress(x))"), x) << n << " bytes";
    }
    EXPECT_EQ(run("the decompress of the compress of \"abc\""), "abc");
    EXPECT_EQ(run("decompress(compress(\"ab\" & \"cd\"))"), "abcd");
}

// What another writer may put in the header is skipped: file name, comment, extra field
// and header CRC; a gzip file of the system's with a file name reads.
TEST_F(CodecTest, OptionalHeaderFields)
{
    std::string fox = readfile(datapath("fox.txt"));
    ASSERT_FALSE(fox.empty());
    setlocal("g", readfile(datapath("named.gz")));
    EXPECT_EQ(run("decompress(g)"), fox);

    setlocal("x", "payload");
    std::string gz = run("compress(x)");
    std::string body = gz.substr(10);
    struct Fields {
        unsigned char flags;
        std::string fields;
    };
    const Fields cases[] = {
        {4, std::string("\x03\x00xyz", 5)},                          // extra field
        {4, std::string("\x00\x00", 2)},                             // empty extra field
        {8, std::string("name.txt\0", 9)},
        {16, std::string("a comment\0", 10)},
        {2, std::string("\x12\x34", 2)},                             // header CRC
        {30, std::string("\x01\x00!n\0c\0\x12\x34", 9)},            // all four
    };
    for (const Fields &c : cases) {
        std::string member = gz.substr(0, 3) + (char)c.flags + gz.substr(4, 6) + c.fields + body;
        setlocal("m", member);
        EXPECT_EQ(run("decompress(m)"), "payload") << "flags " << (int)c.flags;
    }
}

// Data that is not gzip, or whose header runs past the data, is 141; a damaged or cut
// stream, or a size in the last four bytes that the stream does not give, is 142; a size
// of 0 is the empty text and the CRC-32 is not checked. Nothing of the data that a failure
// leaves behind reaches the script.
TEST_F(CodecTest, BadData)
{
    setlocal("x", "payload");
    std::string gz = run("compress(x)");
    std::string body = gz.substr(10);
    std::string head = gz.substr(0, 10);
    auto withflags = [&](unsigned char flags, const std::string &fields, const std::string &rest) {
        return head.substr(0, 3) + (char)flags + head.substr(4) + fields + rest;
    };
    std::string trailer = gz.substr(gz.size() - 8);
    std::string stream = body.substr(0, body.size() - 8);
    const struct {
        std::string data;
        const char *expect;
    } cases[] = {
        {"abc", "E:141"},
        {gz.substr(0, 9), "E:141"},
        {"\x1f\x8b\x07" + gz.substr(3), "E:141"},                     // not deflate
        {withflags(32, "", body), "E:141"},                             // reserved flag
        {withflags(4, "\xff\xff", body), "E:141"},                      // extra beyond the data
        {withflags(4, "\x05", ""), "E:141"},                            // extra length cut
        {withflags(8, "no terminator", ""), "E:141"},                   // name runs off the end
        {withflags(16, "no terminator", ""), "E:141"},
        {withflags(2, "\x01", ""), "E:141"},                            // header CRC cut
        {head + "\x03\x00" "1234567", "E:141"},                         // 7 bytes after the header
        {head + stream, "E:142"},                                       // no trailer
        {head + stream + trailer.substr(0, 7), "E:142"},                // trailer cut
        {head + stream.substr(0, stream.size() - 2) + trailer, "E:142"}, // stream cut
        {head + "\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff", "E:142"},   // not deflate data
        {head + stream + le32(0) + trailer.substr(4), "payload"},       // wrong CRC
        {head + stream + trailer.substr(0, 4) + le32(8), "E:142"},      // more than it gives
        {head + stream + trailer.substr(0, 4) + le32(6), "E:142"},      // less than it gives
        {head + stream + trailer.substr(0, 4) + le32(0), ""},           // size 0: empty
        {head + stream + trailer.substr(0, 4) + le32(0xFFFFFFFF), "E:142"}, // a huge size claimed
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++) {
        setlocal("d", cases[i].data);
        EXPECT_EQ(run("decompress(d)"), cases[i].expect) << "case " << i + 1;
    }
    setlocal("t", readfile(datapath("truncated.gz")));
    EXPECT_EQ(run("decompress(t)"), "E:142");
    // The size is read from the end of the data: data after the member's trailer is read
    // as the size.
    setlocal("d", gz + "trailing junk");
    EXPECT_EQ(run("decompress(d)"), "E:142");
    // A failing parameter adds its own codes first.
    EXPECT_EQ(run("decompress(1 + \"a\")").substr(0, 2), "E:");
    EXPECT_EQ(run("decompress(1 + \"a\")").substr(run("decompress(1 + \"a\")").rfind(',') + 1), "140");
    EXPECT_EQ(run("compress(1 + \"a\")").substr(run("compress(1 + \"a\")").rfind(',') + 1), "114");
}

// The system's gzip reads what compress writes, and decompress reads what it writes.
TEST_F(CodecTest, SystemGzip)
{
    if (access("/bin/gzip", X_OK) != 0)
        GTEST_SKIP() << "no /bin/gzip";
    char dir[] = "/tmp/hxcodecXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string d = dir;
    for (size_t n : {0u, 5u, 300000u}) {
        std::string x = sample(n);
        setlocal("x", x);
        writefile(d + "/ours.gz", run("compress(x)"));
        ASSERT_EQ(system(("/bin/gzip -dc " + d + "/ours.gz > " + d + "/ours.out").c_str()), 0);
        EXPECT_EQ(readfile(d + "/ours.out"), x) << n << " bytes through gunzip";

        writefile(d + "/theirs", x);
        ASSERT_EQ(system(("/bin/gzip -c " + d + "/theirs > " + d + "/theirs.gz").c_str()), 0);
        setlocal("g", readfile(d + "/theirs.gz"));
        EXPECT_EQ(run("decompress(g)"), x) << n << " bytes from gzip";
    }
    for (const char *f : {"ours.gz", "ours.out", "theirs", "theirs.gz"})
        unlink((d + "/" + f).c_str());
    rmdir(dir);
}

// The text encodings, each in its one-parameter forms.
TEST_F(CodecTest, Encodings)
{
    setlocal("b54", std::string(54, 'x'));
    setlocal("nul", std::string("abc\0def", 7));
    setlocal("odd", "ABCDE");
    const CodecCase cases[] = {
        {"base64encode(\"hello\")", "aGVsbG8="},
        {"the base64encode of \"hi\"", "aGk="},
        {"base64decode(\"aGVs\" & return & \"bG8=\")", "hello"},
        {"base64decode(\"aGk=garbage\")", "hi"},
        {"base64decode(base64encode(nul))", std::string("abc\0def", 7)},
        {"urlencode(\"a b*-._~/\" & return)", "a+b*-._%7E%2F%0D%0A"},
        {"urldecode(\"a+b%7e%0D%0A\")", "a b~\n"},
        {"the urldecode of \"%41\"", "A"},
        {"uniencode(\"AB\")", std::string("A\0B\0", 4)},
        {"unidecode(uniencode(\"abc\"))", "abc"},
        {"unidecode(odd)", "AC"},
        {"uniencode(empty)", ""},
        {"isotomac(\"\xE9\")", "\x8E"},
        {"mactoiso(\"\x8E\")", "\xE9"},
        {"mactoiso(isotomac(\"caf\xE9\"))", "caf\xE9"},
        {"hxencrypt(nul)", run("hxencrypt(\"abc\")")},
    };
    RUN_CODEC_CASES(cases);
    std::string line = run("base64encode(b54)");
    EXPECT_EQ(line.size(), 73u);
    EXPECT_EQ(line.back(), '\n');
    // The converted value is a copy: the variable keeps its bytes.
    setlocal("iso", "\xE9");
    EXPECT_EQ(run("isotomac(iso)"), "\x8E");
    EXPECT_EQ(getlocal("iso"), "\xE9");
    EXPECT_EQ(run("unidecode(odd)"), "AC");
    EXPECT_EQ(getlocal("odd"), "ABCDE");
    // hxEncrypt is the printable cipher of the text.
    char *ciphered = HXX_ccen("secret");
    EXPECT_EQ(run("hxencrypt(\"secret\")"), ciphered);
    delete[] ciphered;
}

// Each word's parse error and parameter-failure code.
TEST_F(CodecTest, ErrorCodes)
{
    const struct {
        const char *word;
        const char *parse;
        const char *exec;
    } words[] = {
        {"compress", "54", "114"},     {"decompress", "74", "140"},
        {"base64encode", "26", "38"},  {"base64decode", "25", "37"},
        {"urlencode", "437", "612"},   {"urldecode", "436", "611"},
        {"uniencode", "431", "608"},   {"unidecode", "430", "607"},
        {"isotomac", "207", "273"},    {"mactoiso", "226", "295"},
        {"hxencrypt", "96", "180"},
    };
    for (const auto &w : words) {
        std::string the = run(std::string("the ") + w.word + " 1");
        EXPECT_EQ(the.substr(0, 2), "P:") << w.word;
        EXPECT_NE(("," + the.substr(2) + ",").find("," + std::string(w.parse) + ","),
                  std::string::npos) << w.word << " " << the;
        std::string failed = run(std::string(w.word) + "(1 + \"a\")");
        EXPECT_EQ(failed.substr(failed.rfind(',') + 1), w.exec) << w.word << " " << failed;
    }
}
