// The statistics step and the cleaning of the front- and back-script rings.
#include <gtest/gtest.h>

#include <vector>

#include "foundation/HXUtilScript.h"
#include "objects/HXObjectList.h"

namespace {

// Feeds HXU_dofunc one value at a time with a running count and result, and checks how marked
// entries leave a ring. ring builds a ring and also lists its entries in order, walk reads a ring
// back from its head, and the tests compare the two by pointer, without touching entries that have
// been taken out.
struct StatCase {
    Functions function;
    std::vector<double> values;
    double mean;
    uint4 count;
    double result;
};

TEST(Dofunc, Steps)
{
    // Results are running totals, not finished statistics: F_AVERAGE expects 1 + 2 + 6 = 9 with
    // count 3 and no division, and F_STD_DEV expects the squared distances from the mean 2, 1 + 1
    // = 2.
    const StatCase cases[] = {
        {F_UNDEFINED, {4, 5, 6}, 0, 3, 0},
        {F_AVERAGE, {1, 2, 6}, 0, 3, 9},
        {F_SUM, {1, 2, 6}, 0, 0, 9},           // sum does not count
        {F_MAX, {-5, -9, -2, -7}, 0, 4, -2},   // the first value counts, even below 0
        {F_MIN, {5, 9, 2, 7}, 0, 4, 2},
        {F_MIN, {5}, 0, 1, 5},
        {F_STD_DEV, {1, 3}, 2, 2, 2},
        {F_RANDOM, {1, 2}, 0, 0, 0},           // not a statistic: nothing happens
    };
    for (const StatCase &c : cases) {
        uint4 count = 0;
        double result = 0;
        for (double v : c.values)
            HXU_dofunc(c.function, count, result, v, c.mean, nullptr);
        EXPECT_EQ(count, c.count) << c.function;
        EXPECT_DOUBLE_EQ(result, c.result) << c.function;
    }
}

TEST(Dofunc, MedianStoresEveryValue)
{
    // One node for each value, filled in order of arrival; nothing is sorted at this step.
    HXSortnode nodes[3] = {};
    uint4 count = 0;
    double result = 0;
    for (double v : {7.0, 3.0, 5.0})
        HXU_dofunc(F_MEDIAN, count, result, v, 0, nodes);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(nodes[0].nvalue, 7);
    EXPECT_EQ(nodes[1].nvalue, 3);
    EXPECT_EQ(nodes[2].nvalue, 5);
}

// A ring of entries marked as given; the objects are never touched.
HXObjectList *ring(const std::vector<bool> &removed, std::vector<HXObjectList *> &entries)
{
    HXObjectList *head = nullptr;
    for (bool r : removed) {
        HXObjectList *e = new HXObjectList(nullptr);
        e->setremoved(r);
        e->appendto(head);
        entries.push_back(e);
    }
    return head;
}

std::vector<HXObjectList *> walk(HXObjectList *head)
{
    std::vector<HXObjectList *> v;
    if (head != nullptr) {
        HXObjectList *e = head;
        // The last entry leads back to the head, so the end test has to come after the first step.
        do {
            v.push_back(e);
            e = e->next();
        } while (e != head);
    }
    return v;
}

TEST(Inserted, FreeOneAtATime)
{
    HXObjectList *empty = nullptr;
    EXPECT_FALSE(HXU_freeinserted(empty));

    std::vector<HXObjectList *> e;
    HXObjectList *head = ring({true, false, true, false}, e);
    EXPECT_TRUE(HXU_freeinserted(head));        // the head itself
    EXPECT_EQ(walk(head), (std::vector<HXObjectList *>{e[1], e[2], e[3]}));
    // Entry 0 is gone and the head is now entry 1; this call goes past it to take out entry 2.
    EXPECT_TRUE(HXU_freeinserted(head));
    EXPECT_EQ(walk(head), (std::vector<HXObjectList *>{e[1], e[3]}));
    EXPECT_FALSE(HXU_freeinserted(head));
    e[1]->setremoved(true);
    e[3]->setremoved(true);
    EXPECT_TRUE(HXU_freeinserted(head));
    EXPECT_TRUE(HXU_freeinserted(head));
    EXPECT_EQ(head, nullptr);
    EXPECT_FALSE(HXU_freeinserted(head));
}

TEST(Inserted, CleanBothRings)
{
    std::vector<HXObjectList *> f, b;
    HXfrontscripts = ring({false, true, true, false, true}, f);
    HXbackscripts = ring({true, true}, b);
    HXU_cleaninserted();
    EXPECT_EQ(walk(HXfrontscripts), (std::vector<HXObjectList *>{f[0], f[3]}));
    EXPECT_EQ(HXbackscripts, nullptr);
    // The unmarked entries 0 and 3 are still in the global ring and would be left for later tests.
    while (HXfrontscripts != nullptr) {
        HXObjectList *e = HXfrontscripts;
        e->remove(HXfrontscripts);
        delete e;
    }
}

} // namespace
