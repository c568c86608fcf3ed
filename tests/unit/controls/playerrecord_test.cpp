// The player record: file name, selection, rate and callbacks as a table of records written
// by the test writer, read, checked through the properties and written again byte for byte.
#include <functional>

#include "controls/HXPlayer.h"
#include "foundation/HXIO.h"
#include "tests/stackbuilder/HXStackBuilder.h"
#include "tests/unit/objects/modeltest.h"

using namespace modeltest;

namespace {

class PlayerRecord : public Model {
protected:
    HXPlayer *load(const std::string &record)
    {
        return loadrecord<HXPlayer>(record, '\x17');
    }
    std::string save(HXPlayer *p)
    {
        return saverecord(p);
    }
    std::string get(HXObject *o, Properties which)
    {
        HXExecPoint ep;
        EXPECT_EQ(o->getprop(0, which, ep, HXString(), false), ES_NORMAL) << which;
        ep.tos();
        return text(ep);
    }
    Exec_stat set(HXObject *o, Properties which, const char *value)
    {
        HXExecPoint ep;
        ep.setsvalue(HXString(value));
        return o->setprop(0, which, ep, HXString(), HXString(), false);
    }
};

using Recordcase = Recordrow<hxbuild::Playerdesc>;

const Recordcase recordcases[] = {
    {"no file name, no selection", [](hxbuild::Playerdesc &) {},
     {{P_FILE_NAME, ""}, {P_START_TIME, ""}, {P_END_TIME, ""}, {P_PLAY_RATE, "1"},
      {P_CALLBACKS, ""}}},
    {"a file and a selection",
     [](hxbuild::Playerdesc &p) {
         p.file = "movies/clip.mov";
         p.start = 100;
         p.end = 900;
     },
     {{P_FILE_NAME, "movies/clip.mov"}, {P_START_TIME, "100"}, {P_END_TIME, "900"}}},
    {"a backwards rate", [](hxbuild::Playerdesc &p) { p.rate = (uint32_t)-214748364; },
     {{P_PLAY_RATE, "-1"}}},
    {"the largest rate", [](hxbuild::Playerdesc &p) { p.rate = 0x7FFFFFFF; },
     {{P_PLAY_RATE, "10"}}},
    {"a rate code that does not encode back from its rate",
     [](hxbuild::Playerdesc &p) { p.rate = 429496729; }, {{P_PLAY_RATE, "2"}}},
    {"callbacks",
     [](hxbuild::Playerdesc &p) { p.callbacks = "500,halfway\n1000,done now"; },
     {{P_CALLBACKS, "500,halfway\n1000,done now"}}},
    {"the player's flags",
     [](hxbuild::Playerdesc &p) { p.flags |= 0x8000 | 0x20000 | 0x80000 | 0x200000; },
     {{P_ALWAYS_BUFFER, "true"}, {P_SHOW_CONTROLLER, "true"}, {P_LOOPING, "true"},
      {P_SHOW_SELECTION, "true"}, {P_SHOW_BADGE, "false"}, {P_PLAY_SELECTION, "false"},
      {P_DONT_REFRESH, "false"}}},
    {"custom properties", [](hxbuild::Playerdesc &p) { p.props = {{"kind", "trailer"}}; },
     {{P_CUSTOM_KEYS, "kind"}}},
};

class PlayerRecords : public PlayerRecord, public ::testing::WithParamInterface<Recordcase> {};

TEST_P(PlayerRecords, ReadAndWrittenAgainAsTheyWere)
{
    const Recordcase &c = GetParam();
    hxbuild::Playerdesc desc;
    desc.id = 7;
    desc.name = "Movie";
    desc.x = 10;
    desc.y = 20;
    desc.width = 160;
    desc.height = 135;
    c.make(desc);
    std::string record = hxbuild::player(desc);
    HXPlayer *p = load(record);
    for (const auto &r : c.reads)
        EXPECT_EQ(get(p, r.first), r.second) << c.what << " " << r.first;
    EXPECT_EQ(get(p, P_RECTANGLE), "10,20,170,155") << c.what;
    EXPECT_EQ(hex(save(p)), hex(record)) << c.what;
    // A copy writes the same record but for its id (a new one when it is placed).
    EXPECT_EQ(hex(savecopy(p).substr(5)), hex(record.substr(5))) << c.what;
    delete p;
}

INSTANTIATE_TEST_SUITE_P(Player, PlayerRecords, ::testing::ValuesIn(recordcases));

// Each field cut short fails the load with the stream's error, and nothing leaks.
TEST_F(PlayerRecord, TruncatedRecordsFail)
{
    hxbuild::Playerdesc desc;
    desc.file = "a.mov";
    desc.callbacks = "1,x";
    std::string record = hxbuild::player(desc).substr(1);
    for (size_t n = 0; n < record.size(); n++) {
        HXPlayer *p = new HXPlayer;
        p->setparent(card);
        Reader r(record.substr(0, n));
        EXPECT_NE(p->load(r.stream, "2.4"), IO_NORMAL) << n;
        delete p;
    }
}

// Rates set by scripts: the stored code is a tenth of the int32 range per unit, and rates
// beyond ten in either direction store the end of the range.
TEST_F(PlayerRecord, RatesSetByScriptsStoreTheirCode)
{
    const struct {
        const char *rate;
        int4 code;
    } cases[] = {{"1", 214748364}, {"-1", -214748364}, {"2", 429496729}, {"0", 0},
                 {"10", 2147483647}, {"25", 2147483647}, {"-40", (int4)0x80000000}};
    HXPlayer p;
    // Where the rate sits: a new player's rate is 1.
    std::string first = save(&p);
    size_t at = first.find("\x0C\xCC\xCC\xCC");
    ASSERT_NE(at, std::string::npos);
    for (const auto &c : cases) {
        EXPECT_EQ(set(&p, P_PLAY_RATE, c.rate), ES_NORMAL) << c.rate;
        EXPECT_EQ(get(&p, P_PLAY_RATE), c.rate);
        std::string saved = save(&p);
        ASSERT_EQ(saved.size(), first.size());
        EXPECT_EQ(hex(saved.substr(at, 4)), hex(hxbuild::Bytes().u4((uint32_t)c.code).b))
            << c.rate;
    }
    EXPECT_EQ(set(&p, P_PLAY_RATE, "fast"), ES_ERROR);
}

// The selection's two ends keep each other in order; empty clears both.
TEST_F(PlayerRecord, SelectionEndsFollowEachOther)
{
    HXPlayer p;
    EXPECT_EQ(set(&p, P_END_TIME, "500"), ES_NORMAL);
    EXPECT_EQ(get(&p, P_START_TIME) + "," + get(&p, P_END_TIME), "0,500");
    EXPECT_EQ(set(&p, P_START_TIME, "900"), ES_NORMAL);
    EXPECT_EQ(get(&p, P_START_TIME) + "," + get(&p, P_END_TIME), "900,900");
    EXPECT_EQ(set(&p, P_END_TIME, "300"), ES_NORMAL);
    EXPECT_EQ(get(&p, P_START_TIME) + "," + get(&p, P_END_TIME), "300,300");
    EXPECT_EQ(set(&p, P_START_TIME, ""), ES_NORMAL);
    EXPECT_EQ(get(&p, P_START_TIME) + "," + get(&p, P_END_TIME), ",");
    EXPECT_EQ(set(&p, P_START_TIME, "soon"), ES_ERROR);
}

} // namespace
