// The engine state the importer's tests need: error lists, a window-less screen, the
// dispatcher and the templates the importer copies; reading and importing bytes; the
// shared HyperCard stacks.
#ifndef HX_TEST_HCTEST_H
#define HX_TEST_HCTEST_H

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "controls/HXButton.h"
#include "fields/HXField.h"
#include "foundation/HXError.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXInit.h"
#include "foundation/HXUIDC.h"
#include "hcimport/HXHcimport.h"
#include "hcimport/HXHcstak.h"
#include "images/HXImage.h"
#include "objects/HXCard.h"
#include "objects/HXGroup.h"
#include "objects/HXObjptr.h"
#include "system/HXSystem.h"
#include "script/HXVariable.h"
#include "stacks/HXDispatch.h"
#include "stacks/HXStack.h"
#include "stacks/HXStacklist.h"
#include "tests/unit/hcimport/hcwriter.h"
#include "tests/unit/testutil.h"

// The folder of the shared HyperCard stacks, which the build finds.
inline std::string hcstacks()
{
    std::string dir = HX_SHARED_DATA;
    // A non-fatal check: the path is returned even when it fails, so a test using it still has to
    // check what it reads.
    EXPECT_NE(dir.find("testdata"), std::string::npos) << "the build found no shared/testdata";
    return dir + "/hcstacks/";
}

inline hcw::Bytes readbytes(const std::string &path)
{
    hcw::Bytes b;
    // Binary mode keeps the bytes as stored, carriage returns included.
    FILE *f = fopen(path.c_str(), "rb");
    // A file that can't be opened gives no bytes, the same as an empty file.
    if (f == nullptr)
        return b;
    // An int, so that the byte 0xFF stays distinct from EOF.
    int c;
    while ((c = fgetc(f)) != EOF)
        b.push_back((uint8_t)c);
    fclose(f);
    return b;
}

// SetUp builds the globals afresh for each test and TearDown frees them, so a derived fixture that
// overrides either must call the base version too, and must destroy its stacks while the
// dispatcher still exists.
class HcTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        HXperror = new HXError;
        HXeerror = new HXError;
        HXresult = new HXVariable(HXString("HXresult"));
        HXglobals = nullptr;
        HXcmd = "hx";
        HXswapped = byte_swapped();
        HXnoui = true;
        HXscreen = new HXUIDC;
        HXerrorlock = 0;
        HXlockmessages = false;
        HXdefaultstackptr = HXtopstackptr = nullptr;
        HXstacks = new HXStacklist;
        HXtodestroy = new HXStacklist;
        HXtemplatestack = new HXStack;
        HXtemplatecard = new HXCard;
        HXtemplategroup = new HXGroup;
        HXtemplatefield = new HXField;
        HXtemplatebutton = new HXButton;
        HXtemplateimage = new HXImage;
        HXdispatcher = new HXDispatch;
        hc_begin("test");
    }

    void TearDown() override
    {
        // The dispatcher goes first, while the templates, stack lists and screen it may refer to
        // still exist.
        delete HXdispatcher;
        HXdispatcher = nullptr;
        delete HXtemplatestack;
        delete HXtemplatecard;
        delete HXtemplategroup;
        delete HXtemplatefield;
        delete HXtemplatebutton;
        delete HXtemplateimage;
        HXtemplateimage = nullptr;
        HXtemplatebutton = nullptr;
        HXtemplatestack = nullptr;
        HXtemplatecard = nullptr;
        HXtemplategroup = nullptr;
        HXtemplatefield = nullptr;
        delete HXstacks;
        delete HXtodestroy;
        HXstacks = HXtodestroy = nullptr;
        HXdefaultstackptr = HXtopstackptr = nullptr;
        delete HXscreen;
        HXscreen = nullptr;
        delete[] HXhcstat;
        // Cleared after the free so that neither loglines nor a later TearDown meets a stale
        // pointer.
        HXhcstat = nullptr;
        delete HXperror;
        delete HXeerror;
        delete HXresult;
        HXperror = HXeerror = nullptr;
        HXresult = nullptr;
    }

    // Reads bytes as a HyperCard file into stak: the status of read.
    IO_stat read(HXHcstak &stak, const hcw::Bytes &bytes)
    {
        hc_begin(stak.name);
        IO_stat stat = stak.read(bytes);
        hc_end();
        return stat;
    }

    // Imports bytes through the engine's entry: the new stack, or none.
    HXStack *import(const hcw::Bytes &bytes, const char *path = "/some/folder/test.stack")
    {
        // The explicit length keeps the NUL bytes that fill a HyperCard file. The string is
        // declared before the stream and outlives it, as the stream is closed before the return.
        HXString s((const char *)bytes.data(), (uint4)bytes.size());
        IO_header *stream = HXS_fakeopen(s);
        HXStack *stack = nullptr;
        IO_stat stat = hc_import(path, stream, stack);
        (void)HXS_close(stream);
        // The stack counts only when the status is IO_NORMAL. The caller must then destroy it
        // through the dispatcher before TearDown.
        return stat == IO_NORMAL ? stack : nullptr;
    }

    // The import log's lines after its first.
    std::vector<std::string> loglines()
    {
        std::vector<std::string> lines;
        std::string log = HXhcstat != nullptr ? HXhcstat : "";
        size_t start = log.find('\n');
        // Each pass takes the text between two newlines: "first\nA\nB" gives "A", then "B", whose
        // missing newline ends the loop. A log ending in a newline would add an empty last line,
        // so the expected lists rely on there being none.
        while (start != std::string::npos) {
            size_t end = log.find('\n', start + 1);
            lines.push_back(log.substr(start + 1, end == std::string::npos ? end : end - start - 1));
            start = end;
        }
        return lines;
    }
};

#endif
