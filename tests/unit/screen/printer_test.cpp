// The printer: the page layout of recorded cards, the print properties' formats and
// errors, black-and-white printing, nesting, and the PDF a job writes, read back by an
// independent renderer (pdftoppm).
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include "foundation/HXError.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXGlobals.h"
#include "foundation/HXNames.h"
#include "screen/HXPrinterDC.h"
#include "screentest.h"
#include "script/HXEnums.h"
#include "script/HXVariable.h"
#include "../testutil.h"

namespace {

class PrinterTest : public ErrorListTest {
protected:
    std::unique_ptr<HXPrinterDC> printer;
    std::string dir;

    void SetUp() override
    {
        ErrorListTest::SetUp();
        HXresult = new HXVariable(HXString("HXresult"));
        HXtruestring = HXtruetext;
        HXfalsestring = HXfalsetext;
        printer.reset(new HXPrinterDC);
        char name[] = "/tmp/hxprintXXXXXX";
        dir = mkdtemp(name);
        set(P_PRINT_COMMAND, dir + "/job.pdf");
    }
    void TearDown() override
    {
        printer.reset();
        delete HXresult;
        HXresult = nullptr;
        std::string rm = "rm -rf '" + dir + "'";
        EXPECT_EQ(system(rm.c_str()), 0);
        ErrorListTest::TearDown();
    }
    std::string result()
    {
        HXExecPoint ep;
        HXresult->eval(ep, false);
        return value(ep);
    }
    bool set(uint2 which, const std::string &v) { return printer->setprop(which, HXString(v.c_str())); }
    std::string get(uint2 which)
    {
        HXExecPoint ep;
        EXPECT_EQ(printer->getprop(which, ep), ES_NORMAL);
        return value(ep);
    }
    // Records a card of that size filled with a colour.
    void card(uint2 w, uint2 h, uint4 colour = 0x3366CC)
    {
        HXRectangle r = {0, 0, w, h};
        printer->startcard(r);
        printer->setforeground(rgb(colour));
        printer->fillrect(r);
        printer->endcard();
    }
};

// Three 400 by 300 cards on letter paper, 72-point margins, 36-point gutters, rows first:
// the second starts a row, the third a page.
TEST_F(PrinterTest, Layout)
{
    struct Placed {
        int x, y;
        bool breakbefore;
    };
    ASSERT_TRUE(printer->open());
    for (int i = 0; i < 3; i++)
        card(400, 300);
    const std::vector<HXPrinterDC::Entry> &e = printer->getentries();
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(e[0].rect.x, 72);
    EXPECT_EQ(e[0].rect.y, 72);
    EXPECT_EQ(e[1].rect.x, 72);
    EXPECT_EQ(e[1].rect.y, 72 + 336);
    EXPECT_EQ(e[2].picture, nullptr);
    EXPECT_EQ(e[3].rect.x, 72);
    EXPECT_EQ(e[3].rect.y, 72);
    EXPECT_EQ(e[3].rect.width, 400);
    EXPECT_TRUE(printer->close(false));

    // Small cards fill a row before the next; at scale 0.5 they take half the room.
    set(P_PRINT_SCALE, "0.5");
    ASSERT_TRUE(printer->open());
    for (int i = 0; i < 3; i++)
        card(200, 100);
    const std::vector<HXPrinterDC::Entry> &f = printer->getentries();
    ASSERT_EQ(f.size(), 3u);
    const Placed want[] = {{72, 72, false}, {72 + 136, 72, false}, {72 + 272, 72, false}};
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(f[i].rect.x, want[i].x) << i;
        EXPECT_EQ(f[i].rect.y, want[i].y) << i;
        EXPECT_EQ(f[i].rect.width, 100);
    }
    EXPECT_TRUE(printer->close(false));

    // Columns first: down the page, then the next column.
    set(P_PRINT_SCALE, "1");
    set(P_PRINT_ROWS_FIRST, "false");
    ASSERT_TRUE(printer->open());
    for (int i = 0; i < 3; i++)
        card(200, 250);
    const std::vector<HXPrinterDC::Entry> &g = printer->getentries();
    ASSERT_EQ(g.size(), 3u);
    EXPECT_EQ(g[1].rect.x, 72);
    EXPECT_EQ(g[1].rect.y, 72 + 286);
    EXPECT_EQ(g[2].rect.x, 72 + 236);
    EXPECT_EQ(g[2].rect.y, 72);
    EXPECT_TRUE(printer->close(false));

    // A fixed rectangle places the next card there, scaled to its width.
    ASSERT_TRUE(printer->open());
    printer->setrect({100, 200, 50, 25}, {0, 0, 100, 50});
    card(100, 50);
    EXPECT_EQ(printer->getentries()[0].rect.x, 100);
    EXPECT_EQ(printer->getentries()[0].rect.y, 200);
    EXPECT_EQ(printer->getentries()[0].rect.width, 50);
    EXPECT_EQ(printer->getentries()[0].rect.height, 25);
    EXPECT_TRUE(printer->close(false));
}

TEST_F(PrinterTest, Properties)
{
    struct Prop {
        uint2 which;
        const char *value;
        const char *reads;
    };
    const Prop cases[] = {
        {P_PRINT_CARD_BORDERS, "true", "true"},
        {P_PRINT_COLORS, "FALSE", "false"},
        {P_PRINT_GUTTERS, "10,20", "10,20"},
        {P_PRINT_MARGINS, "1,2,3,4", "1,2,3,4"},
        {P_PRINT_ROWS_FIRST, "false", "false"},
        {P_PRINT_SCALE, "1.5", "1.5"},
        {P_PRINT_TEXT_SIZE, "20", "20"},
        {P_PRINT_TEXT_FONT, "Courier", "Courier"},
        {P_PRINT_TEXT_STYLE, "bold", "bold"},
    };
    for (const Prop &c : cases) {
        EXPECT_TRUE(set(c.which, c.value)) << c.value;
        EXPECT_EQ(get(c.which), c.reads) << c.value;
    }
    EXPECT_EQ(get(P_PRINT_FONT_TABLE), "");
    // Values that do not parse: error 437 with the value, the setting unchanged.
    const Prop bad[] = {
        {P_PRINT_MARGINS, "none", "1,2,3,4"},
        {P_PRINT_GUTTERS, "1", "10,20"},
        {P_PRINT_PAPER_SIZE, "a4", "612,792"},
        {P_PRINT_CARD_BORDERS, "yes", "true"},
        {P_PRINT_SCALE, "big", "1.5"},
        {P_PRINT_TEXT_SIZE, "huge", "20"},
    };
    for (const Prop &c : bad) {
        HXeerror->clear();
        EXPECT_FALSE(set(c.which, c.value)) << c.value;
        EXPECT_TRUE(hascode(HXeerror, 437)) << c.value;
        EXPECT_NE(text(HXeerror->getsvalue()).find(c.value), std::string::npos);
        EXPECT_EQ(get(c.which), c.reads) << c.value;
    }
    // A rotated paper size reads as given and is kept the other way round: the pages of a
    // job are landscape.
    set(P_PRINT_ROTATED, "true");
    EXPECT_TRUE(set(P_PRINT_PAPER_SIZE, "595,842"));
    EXPECT_EQ(get(P_PRINT_PAPER_SIZE), "595,842");
    ASSERT_TRUE(printer->open());
    card(10, 10);
    ASSERT_TRUE(printer->close(false));
    FILE *p = popen(("pdfinfo '" + dir + "/job.pdf' | grep 'Page size'").c_str(), "r");
    char line[128] = "";
    ASSERT_NE(p, nullptr);
    EXPECT_NE(fgets(line, sizeof line, p), nullptr);
    pclose(p);
    EXPECT_NE(std::string(line).find("842 x 595"), std::string::npos) << line;
    // Turning rotation off exchanges the sizes again.
    set(P_PRINT_ROTATED, "false");
    EXPECT_EQ(get(P_PRINT_PAPER_SIZE), "595,842");
    // reset puts everything back but the font.
    printer->reset();
    EXPECT_EQ(get(P_PRINT_MARGINS), "72,72,72,72");
    EXPECT_EQ(get(P_PRINT_PAPER_SIZE), "612,792");
    EXPECT_EQ(get(P_PRINT_CARD_BORDERS), "false");
    EXPECT_EQ(get(P_PRINT_TEXT_SIZE), "14");
    EXPECT_EQ(get(P_PRINT_TEXT_FONT), "Courier");
}

// The page as an independent renderer shows it: "WIDTH HEIGHT" and RGB hex rows.
std::vector<uint4> render(const std::string &pdf, int pageno, int &w, int &h)
{
    std::string cmd = "pdftoppm -r 72 -f " + std::to_string(pageno) + " -l " + std::to_string(pageno)
                      + " '" + pdf + "' | /usr/bin/python3 -c \"import sys; from PIL import Image; "
                        "im=Image.open(sys.stdin.buffer).convert('RGB'); print(*im.size); "
                        "print(im.tobytes().hex())\"";
    FILE *p = popen(cmd.c_str(), "r");
    std::string out;
    char b[65536];
    size_t n;
    while (p != nullptr && (n = fread(b, 1, sizeof b, p)) > 0)
        out.append(b, n);
    if (p != nullptr)
        pclose(p);
    std::vector<uint4> px;
    w = h = 0;
    size_t nl = out.find('\n');
    if (nl == std::string::npos || sscanf(out.c_str(), "%d %d", &w, &h) != 2)
        return px;
    for (size_t i = nl + 1; i + 6 <= out.size(); i += 6)
        px.push_back((uint4)std::stoul(out.substr(i, 6), nullptr, 16));
    return px;
}

int pagecount(const std::string &pdf)
{
    std::string cmd = "pdfinfo '" + pdf + "' | grep Pages:";
    FILE *p = popen(cmd.c_str(), "r");
    int pages = -1;
    if (p != nullptr) {
        if (fscanf(p, "Pages: %d", &pages) != 1)
            pages = -1;
        pclose(p);
    }
    return pages;
}

// The job's PDF: a page per page break, each card's pixels at its place.
TEST_F(PrinterTest, PDFPages)
{
    printer->setjobname("A (job)");
    ASSERT_TRUE(printer->open());
    HXRectangle r = {0, 0, 100, 60};
    printer->startcard(r);
    printer->setforeground(rgb(0xFF0000));
    printer->fillrect(r);
    printer->setforeground(rgb(0x0000FF));
    printer->fillrect({10, 10, 20, 20});
    printer->endcard();
    printer->showpage();
    card(50, 50, 0x00FF00);
    ASSERT_TRUE(printer->close(false)) << result();
    std::string pdf = dir + "/job.pdf";
    ASSERT_EQ(pagecount(pdf), 2);
    int w, h;
    std::vector<uint4> page = render(pdf, 1, w, h);
    ASSERT_EQ(w, 612);
    ASSERT_EQ(h, 792);
    struct Probe {
        int x, y;
        uint4 colour;
    };
    const Probe probes[] = {{72, 72, 0xFF0000}, {171, 131, 0xFF0000}, {72 + 15, 72 + 15, 0x0000FF},
                            {70, 70, 0xFFFFFF}, {174, 100, 0xFFFFFF}, {300, 300, 0xFFFFFF}};
    for (const Probe &p : probes)
        EXPECT_EQ(page[(size_t)p.y * w + p.x], p.colour) << p.x << "," << p.y;
    // A page break starts the next page at its top-left corner.
    page = render(pdf, 2, w, h);
    ASSERT_EQ(w, 612);
    EXPECT_EQ(page[(size_t)80 * w + 80], 0x00FF00u);
    EXPECT_EQ(page[(size_t)130 * w + 130], 0xFFFFFFu);
}

// Without colours, light colours print white and dark ones black.
TEST_F(PrinterTest, BlackAndWhite)
{
    set(P_PRINT_COLORS, "false");
    ASSERT_TRUE(printer->open());
    // Still deep: objects hand their own colours to the black-or-white rule.
    EXPECT_GT(printer->getdepth(), 1);
    HXRectangle r = {0, 0, 20, 10};
    printer->startcard(r);
    printer->setforeground(rgb(0xFFFF00));
    printer->fillrect({0, 0, 10, 10});
    printer->setforeground(rgb(0x000080));
    printer->fillrect({10, 0, 10, 10});
    printer->endcard();
    const HXPixmap *pic = printer->getentries()[0].picture;
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(pic->getrgb(2, 2), 0xFFFFFFu);
    EXPECT_EQ(pic->getrgb(15, 2), 0x000000u);
    EXPECT_TRUE(printer->close(false));
}

// Nested jobs print at the outermost close; close without a job fails.
TEST_F(PrinterTest, Nesting)
{
    std::string pdf = dir + "/job.pdf";
    EXPECT_FALSE(printer->close(false));
    ASSERT_TRUE(printer->open());
    ASSERT_TRUE(printer->open());
    card(10, 10);
    EXPECT_TRUE(printer->close(false));
    EXPECT_FALSE(std::ifstream(pdf).good());
    EXPECT_EQ(printer->getopencount(), 1);
    EXPECT_TRUE(printer->close(false));
    EXPECT_TRUE(std::ifstream(pdf).good());
    EXPECT_EQ(printer->getopencount(), 0);
    // A file that cannot be written fails the job with the document's text and keeps it.
    set(P_PRINT_COMMAND, dir + "/no/such/folder/job.pdf");
    ASSERT_TRUE(printer->open());
    card(10, 10);
    EXPECT_FALSE(printer->close(false));
    EXPECT_EQ(result(), "can't end document");
    EXPECT_EQ(printer->getentries().size(), 1u);
}

// A job whose file is a pipe, with or without a reader, a folder, a socket, a link to a
// pipe or a device fails at once with the document's text and keeps its pages, and what is
// at the path stays as it was; a link to a file is printed through. A watchdog reads the
// pipe should a job wait for a reader, so that the fault fails the test, not hangs it.
TEST_F(PrinterTest, SpecialFilesAreRefusedWithoutWaiting)
{
    auto at = [this](const char *name) { return dir + "/" + name; };
    ASSERT_EQ(mkfifo(at("pipe").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(at("readpipe").c_str(), 0600), 0);
    ASSERT_EQ(mkdir(at("folder").c_str(), 0700), 0);
    ASSERT_EQ(symlink("pipe", at("pipelink").c_str()), 0);
    int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    struct sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    ASSERT_LT(at("socket").size(), sizeof address.sun_path);
    strcpy(address.sun_path, at("socket").c_str());
    ASSERT_EQ(bind(sock, (struct sockaddr *)&address, sizeof address), 0);
    // A reader that holds the second pipe open for the whole test.
    int reader = open(at("readpipe").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    struct Case {
        std::string name;
        mode_t kind;
    };
    std::vector<Case> cases = {{at("pipe"), S_IFIFO},       {at("readpipe"), S_IFIFO},
                               {at("folder"), S_IFDIR},     {at("socket"), S_IFSOCK},
                               {at("pipelink"), S_IFLNK}};
    if (geteuid() == 0 && mknod(at("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0)
        cases.push_back({at("null"), S_IFCHR});
    else
        fprintf(stderr, "not root: the device case is skipped\n");
    for (const Case &c : cases) {
        std::atomic<bool> done(false);
        std::atomic<bool> unblocked(false);
        std::thread watchdog([&] {
            for (int i = 0; i < 600 && !done; i++)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (done)
                return;
            unblocked = true;
            int fd = open(c.name.c_str(), O_RDONLY | O_NONBLOCK);
            char buffer[4096];
            while (fd >= 0 && !done)
                if (read(fd, buffer, sizeof buffer) <= 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (fd >= 0)
                close(fd);
        });
        set(P_PRINT_COMMAND, c.name);
        ASSERT_TRUE(printer->open()) << c.name;
        card(10, 10);
        Boolean printed = printer->close(false);
        done = true;
        watchdog.join();
        EXPECT_FALSE(unblocked) << c.name << ": the job waited for a reader";
        EXPECT_FALSE(printed) << c.name;
        EXPECT_EQ(result(), "can't end document") << c.name;
        EXPECT_EQ(printer->getentries().size(), 1u) << c.name;
        struct stat st;
        ASSERT_EQ(lstat(c.name.c_str(), &st), 0) << c.name;
        EXPECT_EQ(st.st_mode & S_IFMT, c.kind) << c.name;
    }
    char byte;
    EXPECT_EQ(read(reader, &byte, 1), 0);   // nothing came down the pipe
    close(reader);
    close(sock);

    // A link to a file, even one yet to be made, is printed through and stays a link.
    ASSERT_EQ(symlink("made.pdf", at("filelink").c_str()), 0);
    set(P_PRINT_COMMAND, at("filelink"));
    ASSERT_TRUE(printer->open());
    card(10, 10);
    EXPECT_TRUE(printer->close(false));
    struct stat st;
    ASSERT_EQ(lstat(at("filelink").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    std::ifstream made(at("made.pdf"));
    std::string start(5, '\0');
    made.read(&start[0], 5);
    EXPECT_EQ(start, "%PDF-");
}

} // namespace
