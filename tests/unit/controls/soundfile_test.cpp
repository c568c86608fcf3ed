// The sound file reader over the shared sound files: each file's layout, and its samples
// byte for byte against what sox decodes from it in the same encoding.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "codecs/HXSoundFile.h"

namespace {

// The shared sound files: shared/ lies beside the repository's folder, or one further up
// from a work tree of it.
std::string sounds()
{
    const char *data = getenv("HX_TEST_DATA");
    std::string up = std::string(data != nullptr ? data : "tests/data") + "/../..";
    for (int i = 0; i < 4; i++, up += "/..") {
        std::string dir = up + "/../shared/testdata/sounds/";
        if (std::ifstream(dir + "pluck-pcm8.au"))
            return dir;
    }
    return "shared/testdata/sounds/";
}

bool readfile(const std::string &path, std::string &bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream s;
    s << in.rdbuf();
    bytes = s.str();
    return true;
}

// What sox decodes from a file, as raw samples of the encoding its options give.
std::string soxraw(const std::string &path, const std::string &options)
{
    // Each test runs in a process of its own, side by side: the name is this process's.
    std::string out = testing::TempDir() + "hxsox" + std::to_string(getpid()) + ".raw";
    std::string command = "sox '" + path + "' -t raw " + options + " '" + out + "' 2>/dev/null";
    if (system(command.c_str()) != 0)
        return "sox failed: " + command;
    std::string bytes;
    readfile(out, bytes);
    remove(out.c_str());
    return bytes;
}

struct Case {
    const char *file;
    uint2 format, channels, samplesize, rate;
    uint4 frames;
    // sox's raw form of the stored samples (of mu-law codes: their 16-bit expansion); none:
    // the file's own bytes
    const char *sox;
};

const Case cases[] = {
    {"pluck-pcm8.au", SF_SIGNED, 2, 1, 11025, 3307, "-e signed -b 8"},
    {"pluck-pcm16.au", SF_SIGNED, 2, 2, 11025, 3307, "-e signed -b 16 -B"},
    {"pluck-pcm24.au", SF_SIGNED, 2, 3, 11025, 3307, "-e signed -b 24 -B"},
    {"pluck-pcm32.au", SF_SIGNED, 2, 4, 11025, 3307, "-e signed -b 32 -B"},
    {"pluck-ulaw.au", SF_MULAW, 2, 1, 11025, 3307, "-e signed -b 16 -B"},
    {"pluck-pcm8.aiff", SF_SIGNED, 2, 1, 11025, 3307, "-e signed -b 8"},
    {"pluck-pcm16.aiff", SF_SIGNED, 2, 2, 11025, 3307, "-e signed -b 16 -B"},
    {"pluck-pcm24.aiff", SF_SIGNED, 2, 3, 11025, 3307, "-e signed -b 24 -B"},
    {"pluck-pcm32.aiff", SF_SIGNED, 2, 4, 11025, 3307, "-e signed -b 32 -B"},
    {"pluck-pcm8.wav", SF_UNSIGNED, 2, 1, 11025, 3307, "-e unsigned -b 8"},
    {"pluck-pcm16.wav", SF_UNSIGNED, 2, 2, 11025, 3307, "-e signed -b 16 -L"},
    {"pluck-pcm24.wav", SF_UNSIGNED, 2, 3, 11025, 3307, "-e signed -b 24 -L"},
    {"pluck-pcm32.wav", SF_UNSIGNED, 2, 4, 11025, 3307, "-e signed -b 32 -L"},
    {"made-ulaw-8k-mono.au", SF_MULAW, 1, 1, 8000, 2400, "-e signed -b 16 -B"},
    {"made-44100-s16.aiff", SF_SIGNED, 2, 2, 44100, 13228, "-e signed -b 16 -B"},
    {"Front_Center.wav", SF_UNSIGNED, 1, 2, 48000, 68545, "-e signed -b 16 -L"},
    // No header: every byte is a sample at 11000 a second.
    {"made-raw-s8.raw", SF_SIGNED, 1, 1, 11000, 3307, nullptr},
};

TEST(SoundFile, LayoutsAndSamplesOfTheSharedFiles)
{
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        std::string bytes;
        ASSERT_TRUE(readfile(sounds() + c.file, bytes));
        HXSoundLayout l;
        ASSERT_TRUE(HXSF_parse((const uint1 *)bytes.data(), (uint4)bytes.size(), l));
        EXPECT_EQ(l.format, c.format);
        EXPECT_EQ(l.channels, c.channels);
        EXPECT_EQ(l.samplesize, c.samplesize);
        EXPECT_EQ(l.rate, c.rate);
        EXPECT_EQ(l.length / (l.channels * l.samplesize), c.frames);
        std::string samples = bytes.substr(l.offset, l.length);
        if (l.format == SF_MULAW) {
            std::string linear;
            for (char code : samples) {
                int2 v = HXSF_ulaw2linear((uint1)code);
                linear.push_back((char)(v >> 8));
                linear.push_back((char)v);
            }
            samples = linear;
        }
        std::string expected = c.sox != nullptr ? soxraw(sounds() + c.file, c.sox) : bytes;
        EXPECT_TRUE(samples == expected) << "samples differ from sox's " << expected.size()
                                         << " bytes";
    }
}

TEST(SoundFile, CompressedAndDamagedFilesAreRefused)
{
    // Compressed sound would play as noise.
    for (const char *file : {"sdl2-adpcm.wav", "pluck-ulaw.aifc", "pluck-alaw.aifc"}) {
        SCOPED_TRACE(file);
        std::string bytes;
        ASSERT_TRUE(readfile(sounds() + file, bytes));
        HXSoundLayout l;
        EXPECT_FALSE(HXSF_parse((const uint1 *)bytes.data(), (uint4)bytes.size(), l));
    }
    std::string wav;
    ASSERT_TRUE(readfile(sounds() + "pluck-pcm16.wav", wav));
    std::string au;
    ASSERT_TRUE(readfile(sounds() + "pluck-pcm16.au", au));
    std::string aiff;
    ASSERT_TRUE(readfile(sounds() + "pluck-pcm16.aiff", aiff));
    auto refused = [](std::string b) {
        HXSoundLayout l;
        return !HXSF_parse((const uint1 *)b.data(), (uint4)b.size(), l);
    };
    std::string b;
    // Truncated: the data chunk would reach past the end.
    EXPECT_TRUE(refused(wav.substr(0, wav.size() / 2)));
    EXPECT_TRUE(refused(aiff.substr(0, aiff.size() / 2)));
    EXPECT_TRUE(refused(au.substr(0, 20)));
    // A channel count or rate of 0 would divide by zero later.
    b = wav;
    b[22] = b[23] = 0;
    EXPECT_TRUE(refused(b));
    b = wav;
    b[24] = b[25] = b[26] = b[27] = 0;
    EXPECT_TRUE(refused(b));
    b = au;
    b[20] = b[21] = b[22] = b[23] = 0;
    EXPECT_TRUE(refused(b));
    // An AU data offset past the end, and an unknown AU encoding.
    b = au;
    b[4] = 0x7F;
    EXPECT_TRUE(refused(b));
    b = au;
    b[15] = 27;
    EXPECT_TRUE(refused(b));
    // A lying chunk size.
    b = wav;
    b[16] = b[17] = b[18] = (char)0xFF;
    EXPECT_TRUE(refused(b));
    EXPECT_TRUE(refused(std::string()));
}

TEST(SoundFile, MulawExpansionMatchesTheStandardTable)
{
    // Code, linear value: the G.711 table's ends and a few between.
    const struct {
        uint1 code;
        int2 linear;
    } rows[] = {{0x00, -32124}, {0x7F, 0}, {0x80, 32124}, {0xFF, 0},
                {0x0F, -16764}, {0x70, -120}, {0xF0, 120}, {0x8F, 16764}};
    for (const auto &r : rows)
        EXPECT_EQ(HXSF_ulaw2linear(r.code), r.linear) << (int)r.code;
    for (int code = 0; code < 256; code++) {
        int2 v = HXSF_ulaw2linear((uint1)code);
        // Codes 0x7F and 0xFF both stand for zero.
        if (code != 0x7F) {
            EXPECT_EQ(HXSF_ulaw2linear(HXSF_linear2ulaw(v)), v) << code;
        }
    }
}

TEST(SoundFile, WrittenFilesReadBackThroughSox)
{
    // 16-bit stereo samples at 22049.8 Hz, as a recording gives them.
    std::string samples;
    for (int i = 0; i < 200; i++) {
        int2 s = (int2)(i * 300 - 30000);
        samples.push_back((char)(s >> 8));
        samples.push_back((char)s);
    }
    const struct {
        Sound_filekind kind;
        const char *name, *sox;
    } rows[] = {{SK_WAVE, "w.wav", "-e signed -b 16 -B"},
                {SK_AIFF, "a.aiff", "-e signed -b 16 -B"}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        std::string file = HXSF_write(r.kind, (const uint1 *)samples.data(),
                                      (uint4)samples.size(), 2, 2, 22049.8);
        std::string path = testing::TempDir() + r.name;
        std::ofstream(path, std::ios::binary) << file;
        EXPECT_TRUE(soxraw(path, r.sox) == samples);
        HXSoundLayout l;
        ASSERT_TRUE(HXSF_parse((const uint1 *)file.data(), (uint4)file.size(), l));
        EXPECT_EQ(l.channels, 2);
        EXPECT_EQ(l.rate, r.kind == SK_AIFF ? 22049 : 22050);
        remove(path.c_str());
    }
}

} // namespace
