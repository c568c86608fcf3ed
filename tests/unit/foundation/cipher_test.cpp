// The stack cipher: both modes give every text back and keep their output in range.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/HXCipher.h"

namespace {

// Builds the result by length, not up to a zero, because keyed output may hold zero bytes of its
// own. HXX_en hands over a new[] array with a zero just past the text.
std::string enciphered(const std::string &text, const char *key)
{
    char *e = HXX_en(HXString(text.data(), (uint4)text.size()), key);
    std::string s(e, text.size());
    EXPECT_EQ(e[text.size()], '\0');
    delete[] e;
    return s;
}

std::string deciphered(const std::string &text, const char *key)
{
    // HXX_de works in place, so it gets a copy. The length it takes counts the terminator: a text
    // of 5 bytes is passed as 6.
    std::vector<char> b(text.begin(), text.end());
    b.push_back('\0');
    HXX_de(b.data(), key, (uint4)b.size());
    EXPECT_EQ(b.back(), '\0');
    return std::string(b.data(), text.size());
}

std::string allbytes(size_t length)
{
    // 7 is odd, so 256 consecutive values of i give all 256 byte values once each. A zero first
    // appears at i = 219 (7 * 219 + 3 = 1536 = 6 * 256), so the lengths 255, 256 and 1000 also
    // test text with zeros inside.
    std::string s;
    for (size_t i = 0; i < length; i++)
        s += (char)((i * 7 + 3) & 0xFF);
    return s;
}

TEST(Cipher, KeyedModeGivesAnyBytesBack)
{
    const char *keys[] = {"k3yB1t5!", "ZZZZZZZZ", "ab"};
    const size_t lengths[] = {0, 1, 2, 5, 7, 8, 9, 16, 255, 256, 1000};
    for (const char *key : keys)
        for (size_t length : lengths) {
            std::string text = allbytes(length);
            std::string e = enciphered(text, key);
            EXPECT_EQ(deciphered(e, key), text) << key << " " << length;
            // Short texts only have to come back; an empty one could never differ from its output.
            if (length >= 8) {
                EXPECT_NE(e, text) << key << " " << length;
            }
        }
}

TEST(Cipher, KeysMatter)
{
    const std::string text = "The same text under two keys.";
    std::string a = enciphered(text, "firstKey");
    std::string b = enciphered(text, "secondKy");
    EXPECT_NE(a, b);
    EXPECT_NE(deciphered(a, "secondKy"), text);
    EXPECT_EQ(enciphered("", "firstKey"), "");
    EXPECT_EQ(enciphered("", nullptr), "");
}

TEST(Cipher, PrintableModeStaysPrintable)
{
    std::string printable;
    for (int c = 32; c <= 126; c++)
        printable += (char)c;
    const std::string texts[] = {"", "a", "hello world", printable, printable + printable + "~~~ "};
    for (const std::string &text : texts) {
        std::string e = enciphered(text, nullptr);
        ASSERT_EQ(e.size(), text.size());
        // Works whether char is signed or not: a byte above 127 is either negative or greater than
        // 126.
        for (char c : e)
            EXPECT_TRUE(c >= 32 && c <= 126) << text;
        if (text.size() > 4) {
            EXPECT_NE(e, text);
        }
        EXPECT_EQ(deciphered(e, nullptr), text);
    }
    // Bytes outside 32 to 126 are not kept, but the output stays printable.
    std::string e = enciphered(allbytes(300), nullptr);
    // 300 bytes of the pattern include each byte value at least once, so both directions meet
    // every possible input.
    for (char c : e)
        EXPECT_TRUE(c >= 32 && c <= 126);
    for (char c : deciphered(allbytes(300), nullptr))
        EXPECT_TRUE(c >= 32 && c <= 126);
}

TEST(Cipher, DecipheringLeavesTheTerminatorAlone)
{
    char b[4] = {'x', 'y', 'z', 'q'};
    HXX_de(b, "k3yB1t5!", 0);
    EXPECT_EQ(std::string(b, 4), "xyzq");
    // A length of 3 means two bytes and the terminator's place, so b[2] must stay as it was
    // although it holds no zero here.
    HXX_de(b, "k3yB1t5!", 3);   // two bytes of text
    EXPECT_EQ(b[2], 'z');
    EXPECT_EQ(b[3], 'q');
}

TEST(Cipher, PassFormsUseTheStackKey)
{
    const std::string text = "stack script";
    char *e = HXX_passen(HXString(text.c_str()), "k3yB1t5!");
    EXPECT_EQ(std::string(e, text.size()), enciphered(text, "k3yB1t5!"));
    // Deciphers the array in place, terminator counted, so the next line can read it as a C
    // string.
    HXX_passde(e, "k3yB1t5!", (uint4)text.size() + 1);
    EXPECT_EQ(std::string(e), text);
    delete[] e;
}

TEST(Cipher, ScriptFormsArePrintableMode)
{
    const char *texts[] = {"", "x", "hxencrypt me", "~ !\"#$%&'()*+,-./0123456789:;<=>?@"};
    for (const char *text : texts) {
        char *e = HXX_ccen(text);
        // Reading up to the zero is enough here, since printable output holds no zero.
        EXPECT_EQ(std::string(e), enciphered(text, nullptr)) << text;
        HXX_ccde(e);
        EXPECT_STREQ(e, text);
        delete[] e;
    }
}

std::string derived(const std::string &password, const char *creator)
{
    // The length is passed so that "p\0w" reaches HXX_pass as three bytes and not as "p".
    char *k = HXX_pass(HXString(password.data(), (uint4)password.size()), creator);
    std::string key(k, 8);
    EXPECT_EQ(k[8], '\0');
    delete[] k;
    return key;
}

TEST(Cipher, DerivedKeys)
{
    // Near neighbours on purpose: one letter's case, one last letter, a zero inside, more than 255
    // bytes, and bytes above 127.
    const std::string passwords[] = {"a", "secret", "Secret", "secreu", std::string("p\0w", 3),
                                     std::string(300, 'z'), "\xA5\xFF\x80"};
    const char *creators[] = {"HXLVHSTK", "ttxtTEXT", "HX", nullptr};
    std::vector<std::string> keys;
    for (const std::string &password : passwords)
        for (const char *creator : creators) {
            std::string key = derived(password, creator);
            EXPECT_EQ(key, derived(password, creator));
            // Letters and digits only: a key is text and its 8 bytes are all there.
            for (char c : key)
                EXPECT_TRUE(isalnum((unsigned char)c)) << password;
            // Seven passwords by four creators make 28 keys, compared pairwise below.
            keys.push_back(key);
        }
    // Every password and creator above gives a key of its own.
    for (size_t i = 0; i < keys.size(); i++)
        for (size_t j = i + 1; j < keys.size(); j++)
            EXPECT_NE(keys[i], keys[j]) << i << " " << j;

    // A derived key works as a stack key.
    char *key = HXX_pass(HXString("open sesame"), "HXLVHSTK");
    const std::string text = allbytes(100);
    EXPECT_EQ(deciphered(enciphered(text, key), key), text);
    delete[] key;
}

TEST(Cipher, DerivedKeysFollowTheBuiltInKey)
{
    const std::string before = derived("secret", "HXLVHSTK");
    char saved[9];
    memcpy(saved, HXcipherkey, sizeof saved);
    // Flips one bit of a key shared by the whole program. The checks up to the restoring memcpy
    // must stay EXPECT: an ASSERT that failed would return early and leave the changed key to
    // later tests.
    HXcipherkey[3] ^= 0x40;
    EXPECT_NE(derived("secret", "HXLVHSTK"), before);
    memcpy(HXcipherkey, saved, sizeof saved);
    EXPECT_EQ(derived("secret", "HXLVHSTK"), before);
}

} // namespace
