// The MD5 routines against RFC 1321's test suite and the system's md5sum, split at every
// block boundary, and the function md5Digest.
#include "tests/unit/functions/codec_harness.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <unistd.h>

#include "functions/HXMD5.h"

namespace {

// Two lower-case digits for each byte, high half first, so 0x0c gives "0c" and the result compares
// directly with a printed digest.
std::string hex(const unsigned char *d, size_t n)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < n; i++) {
        out += digits[d[i] >> 4];
        out += digits[d[i] & 15];
    }
    return out;
}

// Goes by size(), so NUL bytes inside the value are shown too and do not end it.
std::string hex(const std::string &s)
{
    return hex((const unsigned char *)s.data(), s.size());
}

// The digest of s appended in pieces of step bytes (the whole at once when step is 0).
std::string digest(const std::string &s, size_t step = 0)
{
    md5_state_s state;
    md5_init(&state);
    const unsigned char *d = (const unsigned char *)s.data();
    size_t left = s.size();
    // An empty text leaves step at 0, but the loop below then never runs and md5_finish works on
    // the initial state alone.
    if (step == 0)
        step = left;
    while (left > 0) {
        // The last piece may be shorter: 80 bytes by 63 go in as 63 and 17.
        size_t n = left < step ? left : step;
        md5_append(&state, d, (int)n);
        d += n;
        left -= n;
    }
    unsigned char out[16];
    md5_finish(&state, out);
    return hex(out, 16);
}

} // namespace

TEST(MD5, RFC1321Suite)
{
    const struct {
        const char *text;
        const char *digest;
    } suite[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto &c : suite)
        for (size_t step : {0u, 1u, 3u, 63u, 64u, 65u})
            EXPECT_EQ(digest(c.text, step), c.digest) << c.text << " by " << step;
}

// Lengths around the padding boundaries (55, 56, 63, 64 bytes mod 64), with every byte
// value, against the system's md5sum.
TEST(MD5, MatchesMd5sum)
{
    if (access("/usr/bin/md5sum", X_OK) != 0)
        GTEST_SKIP() << "no md5sum";
    // mkdtemp writes the name it chose over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char dir[] = "/tmp/hxmd5XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string file = std::string(dir) + "/data";
    // A block of 64 bytes must also hold the 0x80 byte and the 8-byte length, so 55 bytes still
    // fit in one block and 56 need a second; 119 and 120 are the same pair one block later.
    for (size_t n : {55u, 56u, 57u, 63u, 64u, 65u, 119u, 120u, 128u, 1000u, 100000u}) {
        std::string s;
        for (size_t i = 0; i < n; i++)
            s += (char)(i * 7 + i / 256);
        {
            // The inner scope closes the stream, so the data is on disk before md5sum opens the
            // file.
            std::ofstream out(file, std::ios::binary);
            out.write(s.data(), (std::streamsize)s.size());
        }
        FILE *p = popen(("/usr/bin/md5sum " + file).c_str(), "r");
        ASSERT_NE(p, nullptr);
        // md5sum prints the 32 digits first and the path after them, so a line cut at 63
        // characters still holds the whole digest.
        char line[64] = {0};
        ASSERT_NE(fgets(line, sizeof line, p), nullptr);
        pclose(p);
        std::string theirs(line, 32);
        EXPECT_EQ(digest(s), theirs) << n << " bytes";
        // 17 does not divide 64, so pieces straddle block ends: the fourth covers bytes 51 to 67.
        EXPECT_EQ(digest(s, 17), theirs) << n << " bytes in pieces";
    }
    unlink(file.c_str());
    rmdir(dir);
}

// md5Digest gives the 16 bytes themselves, of every byte of the value.
TEST_F(CodecTest, MD5Digest)
{
    EXPECT_EQ(hex(run("md5digest(\"abc\")")), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(hex(run("the md5digest of empty")), "d41d8cd98f00b204e9800998ecf8427e");
    // The "of" form takes only "a" as its argument, and the "bc" is joined to the finished digest.
    EXPECT_EQ(hex(run("the md5digest of \"a\" & \"bc\"")), "0cc175b9c0f1b6a831c399e269772661" + hex("bc"));
    // The explicit length keeps the NUL and the b, which a plain literal would lose.
    setlocal("nul", std::string("a\0b", 3));
    EXPECT_EQ(hex(run("md5digest(nul)")), digest(std::string("a\0b", 3)));
    EXPECT_EQ(run("md5digest(\"abc\")").size(), 16u);
    std::string failed = run("md5digest(1 + \"a\")");
    EXPECT_EQ(failed.substr(failed.rfind(',') + 1), "307") << failed;
    std::string parse = run("the md5digest");
    // The answer's two-character prefix is dropped and commas put at both ends, so 240 matches
    // only as a whole code, wherever it stands in the list.
    EXPECT_NE(("," + parse.substr(2) + ",").find(",240,"), std::string::npos) << parse;
}
