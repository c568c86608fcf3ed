// A text host for the field text tests: a font table like a stack's and a field font, plus
// byte helpers for records written to and read from memory.
#ifndef HX_FIELDTEST_H
#define HX_FIELDTEST_H

#include <cstdio>
#include <string>
#include <vector>

#include "../testutil.h"
#include "text/HXParagraph.h"
#include "text/HXTextHost.h"
#include "foundation/HXIO.h"
#include "foundation/HXUIDC.h"
#include "system/HXSystem.h"

class TestFonts : public HXFontTable {
public:
    struct Entry {
        std::string name;
        uint2 size;
        uint2 style;
    };
    std::vector<Entry> entries;
    uint2 loadfont(const char *name, uint2 size, uint2 style) override
    {
        for (size_t i = 0; i < entries.size(); i++)
            if (entries[i].name == name && entries[i].size == size && entries[i].style == style)
                return (uint2)i;
        entries.push_back({ name, size, style });
        return (uint2)(entries.size() - 1);
    }
    void getfontcache(uint2 index, const char *&name, uint2 &size, uint2 &style,
                      HXFontStruct *&font) override
    {
        font = nullptr;
        if (index < entries.size()) {
            name = entries[index].name.c_str();
            size = entries[index].size;
            style = entries[index].style;
        } else {
            name = "helvetica";
            size = 14;
            style = 0x55;
        }
    }
};

class TestHost : public HXTextHost {
public:
    TestFonts fonts;
    const char *fontname = "Helvetica";
    uint2 fontsize = 12;
    uint2 fontstyle = 0x55;
    HXFontTable *getfonttable() override { return &fonts; }
    void getfontatts(const char *&name, uint2 &size, uint2 &style, HXFontStruct *&font) override
    {
        name = fontname;
        size = fontsize;
        style = fontstyle;
        font = nullptr;
    }
};

// Collects what a writer puts into a stream.
class MemoryWriter {
    FILE *f;

public:
    IO_header *stream;
    MemoryWriter() : f(tmpfile()), stream(new IO_header(f, 0, 0, nullptr, nullptr, 0, 0)) {}
    ~MemoryWriter()
    {
        fclose(f);
        delete stream;
    }
    std::string bytes()
    {
        fflush(f);
        long n = ftell(f);
        std::string s((size_t)n, '\0');
        rewind(f);
        size_t got = fread(&s[0], 1, (size_t)n, f);
        s.resize(got);
        return s;
    }
};

// A read stream over bytes kept by the caller.
inline IO_header *readstream(const std::string &bytes)
{
    return HXS_fakeopen(HXString(bytes.data(), (uint4)bytes.size()));
}

// Bytes written as a readable table: "0C 00 03 'ab'" style helpers.
inline std::string be16(uint2 v)
{
    return std::string{ (char)(v >> 8), (char)(v & 0xFF) };
}
inline std::string be32(uint4 v)
{
    return be16((uint2)(v >> 16)) + be16((uint2)(v & 0xFFFF));
}
// A string record with a 2-byte length counting its NUL.
inline std::string str2(const std::string &s)
{
    return be16((uint2)(s.size() + 1)) + s + std::string(1, '\0');
}

// The texts of a paragraph ring, one string each.
inline std::vector<std::string> texts(HXParagraph *list)
{
    std::vector<std::string> result;
    if (list == nullptr)
        return result;
    HXParagraph *pg = list;
    do {
        result.push_back(pg->gettext());
        pg = pg->next();
    } while (pg != list);
    return result;
}

inline void deleteparagraphs(HXParagraph *&list)
{
    while (list != nullptr) {
        HXParagraph *pg = list;
        pg->remove(list);
        delete pg;
    }
}

// A run layout as "index+size" items, e.g. "0+3 3+2".
inline std::string runs(HXParagraph *pg)
{
    std::string s;
    pg->indextoblock(0, false);
    HXBlock *first = pg->getblocks();
    HXBlock *b = first;
    do {
        if (!s.empty())
            s += " ";
        s += std::to_string(b->getindex()) + "+" + std::to_string(b->getsize());
        b = b->next();
    } while (b != first);
    return s;
}

class FieldTextTest : public ErrorListTest {
protected:
    TestHost host;
    Boolean savedswap = false;
    void SetUp() override
    {
        ErrorListTest::SetUp();
        HXscreen = new HXUIDC;
        savedswap = HXswapped;
        HXswapped = true;   // stack files are big-endian; this host is little-endian
    }
    void TearDown() override
    {
        HXswapped = savedswap;
        delete HXscreen;
        HXscreen = nullptr;
        ErrorListTest::TearDown();
    }
    HXParagraph *paragraph(const char *text)
    {
        HXParagraph *list = HXParagraph::fromtext(&host, HXString(text), false);
        return list;
    }
};

#endif
