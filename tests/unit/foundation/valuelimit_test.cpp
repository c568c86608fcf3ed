// The value limit: HXU_grow and the execution point's growths at the limit (lowered for
// the test), which fail with error 650 and leave the value as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/HXErrorCodes.h"
#include "foundation/HXExecPoint.h"
#include "foundation/HXUtil.h"
#include "tests/unit/testutil.h"

namespace {

// A limit of 1,000 bytes while a test runs.
class ValueLimitTest : public ErrorListTest {
protected:
    void SetUp() override
    {
        ErrorListTest::SetUp();
        HXU_setmaxvalue(1000);
    }
    void TearDown() override
    {
        HXU_setmaxvalue(HX_MAX_VALUE);
        ErrorListTest::TearDown();
    }
};

TEST_F(ValueLimitTest, GrowKeepsBytesAndRefusesPastTheLimit)
{
    char *b = nullptr;
    uint4 size = 0;
    ASSERT_TRUE(HXU_grow(b, size, 10, 16, 0));
    EXPECT_EQ(size, 16u);
    memcpy(b, "0123456789", 10);
    // Growing keeps the bytes in use; a want beyond the limit is only the buffer's size.
    ASSERT_TRUE(HXU_grow(b, size, 1000, 4096, 10));
    EXPECT_EQ(size, 4096u);
    EXPECT_EQ(std::string(b, 10), "0123456789");
    EXPECT_TRUE(codes(HXeerror).empty());

    char *before = b;
    EXPECT_FALSE(HXU_grow(b, size, 1001, 8192, 10));
    EXPECT_EQ(b, before);
    EXPECT_EQ(size, 4096u);
    EXPECT_EQ(std::string(b, 10), "0123456789");
    EXPECT_EQ(codes(HXeerror), std::vector<int>{number(EE_VALUE_TOOLONG)});

    // Sums beyond 32 bits are refused as well, never wrapped.
    EXPECT_FALSE(HXU_checklength((uint64_t)UINT32_MAX + 5));
    EXPECT_TRUE(HXU_checklength(1000));
    HXU_freetext(b);
}

TEST_F(ValueLimitTest, ExecPointGrowthsLeaveTheValue)
{
    std::string full(1000, 'a');
    struct {
        const char *what;
        bool (*grow)(HXExecPoint &);
    } cases[] = {
        {"concat", [](HXExecPoint &ep) { return ep.concat(HXString("b", 1), EC_NONE, false); }},
        {"separator", [](HXExecPoint &ep) { return ep.concat(HXString(), EC_SPACE, false); }},
        {"own text", [](HXExecPoint &ep) {
             HXString s = ep.getsvalue();
             return ep.concat(HXString(s.getstring(), 1), EC_NONE, false);
         }},
        {"insert", [](HXExecPoint &ep) { return ep.insert(HXString("xy", 2), 3, 4); }},
        {"fill", [](HXExecPoint &ep) { return ep.fill(0, ',', 1); }},
        {"pad", [](HXExecPoint &ep) { return ep.pad(' ', 1) != nullptr; }},
    };
    for (const auto &c : cases) {
        HXeerror->clear();
        HXExecPoint ep;
        ASSERT_TRUE(ep.copysvalue(full.data(), (uint4)full.size()));
        EXPECT_FALSE(c.grow(ep)) << c.what;
        EXPECT_EQ(text(ep.getsvalue()), full) << c.what;
        EXPECT_EQ(codes(HXeerror), std::vector<int>{number(EE_VALUE_TOOLONG)}) << c.what;
    }
    // Up to the limit itself all is well.
    HXeerror->clear();
    HXExecPoint ep;
    ASSERT_TRUE(ep.copysvalue(full.data(), 999));
    EXPECT_TRUE(ep.concat(HXString("b", 1), EC_NONE, false));
    EXPECT_EQ(ep.getsvalue().getlength(), 1000u);
    HXExecPoint big;
    EXPECT_FALSE(big.copysvalue(std::string(1001, 'c').data(), 1001));
    EXPECT_EQ(big.getformat(), VF_UNDEFINED);
}

} // namespace
