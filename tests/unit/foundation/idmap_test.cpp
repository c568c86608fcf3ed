// The id map: lookups after inserts, replacements and erases, against a standard map, with
// the keys that collide and wrap around the table's end, through growing and shrinking.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

#include "foundation/HXIdmap.h"

namespace {

// Every key of the model is found with its value, and every other key of the range is not.
void expectsame(const HXIdmap<int> &map, const std::map<uint4, int *> &model, uint4 range)
{
    ASSERT_EQ(map.size(), model.size());
    for (uint4 k = 0; k < range; k++) {
        auto it = model.find(k);
        EXPECT_EQ(map.find(k), it == model.end() ? nullptr : it->second) << "key " << k;
    }
}

} // namespace

TEST(Idmap, EmptyMapFindsNothing)
{
    HXIdmap<int> map;
    EXPECT_EQ(map.find(0), nullptr);
    EXPECT_EQ(map.find(1002), nullptr);
    map.erase(5);                              // erasing from an empty map is harmless
    EXPECT_EQ(map.size(), 0u);
}

TEST(Idmap, SetReplacesEraseRemovesOnlyItsKey)
{
    std::vector<int> values(4);
    HXIdmap<int> map;
    map.set(0, &values[0]);                    // 0 is a key like any other (shared text)
    map.set(1002, &values[1]);
    map.set(1002, &values[2]);                 // replaced, not added
    EXPECT_EQ(map.size(), 2u);
    EXPECT_EQ(map.find(1002), &values[2]);
    map.erase(1003);                           // absent: nothing changes
    EXPECT_EQ(map.size(), 2u);
    map.erase(0);
    EXPECT_EQ(map.find(0), nullptr);
    EXPECT_EQ(map.find(1002), &values[2]);
    map.clear();
    EXPECT_EQ(map.find(1002), nullptr);
    map.set(7, &values[3]);                    // usable again after clear
    EXPECT_EQ(map.find(7), &values[3]);
}

// Random operations over a small key range, so probe runs collide, wrap and are cut by
// erases in every position; the map must agree with the model after each step.
TEST(Idmap, AgreesWithAStandardMapThroughGrowthAndShrinking)
{
    std::vector<int> values(64);
    std::mt19937 random(25);
    for (uint4 range : {8u, 40u, 300u}) {
        HXIdmap<int> map;
        std::map<uint4, int *> model;
        for (int step = 0; step < 4000; step++) {
            uint4 key = random() % range;
            // Fill first, then empty, so the table both grows and shrinks.
            bool filling = (step / 1000) % 2 == 0;
            if (random() % 4 != 0 ? filling : !filling) {
                int *v = &values[random() % values.size()];
                if (random() % 2 == 0) {
                    map.set(key, v);
                    model[key] = v;
                } else {
                    // An insert keeps an entry there was and answers with it.
                    auto had = model.find(key);
                    EXPECT_EQ(map.insert(key, v), had == model.end() ? nullptr : had->second);
                    model.emplace(key, v);
                }
            } else {
                map.erase(key);
                model.erase(key);
            }
            if (step % 97 == 0)
                expectsame(map, model, range);
        }
        expectsame(map, model, range);
        for (auto &entry : std::map<uint4, int *>(model)) {
            map.erase(entry.first);
            model.erase(entry.first);
        }
        expectsame(map, model, range);
    }
}

// Card ids as a stack hands them out: consecutive from 1002, tens of thousands of them.
TEST(Idmap, ManyConsecutiveIds)
{
    int value = 0;
    HXIdmap<int> map;
    for (uint4 id = 1002; id < 1002 + 50000; id++)
        map.set(id, &value);
    EXPECT_EQ(map.size(), 50000u);
    for (uint4 id = 1002; id < 1002 + 50000; id += 2)
        map.erase(id);
    EXPECT_EQ(map.size(), 25000u);
    for (uint4 id = 1002; id < 1002 + 50000; id++)
        EXPECT_EQ(map.find(id) != nullptr, (id - 1002) % 2 == 1) << id;
}

// Ids that all share their low bits pile up in one probe run under the folding that keeps
// neighbouring ids together: the map must still find each, and in about constant time.
TEST(Idmap, KeysThatShareTheirLowBits)
{
    int value = 0;
    HXIdmap<int> map;
    for (uint4 i = 1; i <= 30000; i++)
        map.set(i << 16 | (i & 0xFF), &value);   // folded, these all land near one slot
    EXPECT_EQ(map.size(), 30000u);
    for (uint4 i = 1; i <= 30000; i++) {
        ASSERT_EQ(map.find(i << 16 | (i & 0xFF)), &value) << i;
        ASSERT_EQ(map.find(i << 16 | ((i + 1) & 0xFF)), nullptr) << i;
    }
    for (uint4 i = 1; i <= 30000; i += 3)
        map.erase(i << 16 | (i & 0xFF));
    for (uint4 i = 1; i <= 30000; i++)
        ASSERT_EQ(map.find(i << 16 | (i & 0xFF)) != nullptr, i % 3 != 1) << i;
}
