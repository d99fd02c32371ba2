/*
 * Tests a record holding a start and an end time in seconds, milliseconds and microseconds, plus
 * an order number and a tag. It starts zeroed, SetRange round-trips through the getters, and
 * CopyFrom takes range and order but keeps the destination's tag. The tests also fix Compare's
 * result and out-values for order-number and time cases, and check that two threads comparing the
 * same pair in opposite argument order both finish.
 */
#include "script/PlaybackSynchData.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// The result and out-values of one comparison.
struct Comparison {
    int result;
    int32_t seconds;
    int16_t milliseconds;
    int16_t microseconds;
    uint32_t ownOrderNumber;
    // The defaulted equality lets a whole expected row be checked in one assertion.
    bool operator==(const Comparison&) const = default;
};

Comparison Compare(const CPlaybackSynchData& a, const CPlaybackSynchData& b) {
    // Out-values are preset to 99 so a test can tell which ones Compare left untouched.
    Comparison c{0, 99, 99, 99, 99};
    c.result = a.Compare(b, c.seconds, c.milliseconds, c.microseconds, c.ownOrderNumber);
    return c;
}

}  // namespace

TEST(PlaybackSynchData, StartsZeroedAndKeepsItsRange) {
    CPlaybackSynchData data;
    int32_t s1 = 1, s2 = 1;
    uint16_t ms1 = 1, us1 = 1, ms2 = 1, us2 = 1;
    // The out-values were preset to 1, so the check below fails if GetRange leaves any of them
    // unwritten.
    data.GetRange(s1, ms1, us1, s2, ms2, us2);
    EXPECT_EQ(s1 + ms1 + us1 + s2 + ms2 + us2, 0);
    EXPECT_EQ(data.GetOrderNumber(), 0u);
    EXPECT_EQ(data.GetTag(), 0);

    // The arguments are start seconds, milliseconds and microseconds, then end seconds,
    // milliseconds and microseconds, then the order number, as the getters below confirm.
    data.SetRange(10, 20, 30, 40, 50, 60, 70);
    data.GetStart(s1, ms1, us1);
    data.GetEnd(s2, ms2, us2);
    EXPECT_EQ((std::vector<int>{s1, ms1, us1, s2, ms2, us2}), (std::vector<int>{10, 20, 30, 40, 50, 60}));
    EXPECT_EQ(data.GetOrderNumber(), 70u);
}

TEST(PlaybackSynchData, CopyFromTakesRangeAndOrderButNotTheTag) {
    CPlaybackSynchData source;
    source.SetRange(1, 2, 3, 4, 5, 6, 7);
    source.SetTag(11);
    CPlaybackSynchData copy;
    copy.SetTag(22);
    copy.CopyFrom(source);
    int32_t s1, s2;
    uint16_t ms1, us1, ms2, us2;
    copy.GetRange(s1, ms1, us1, s2, ms2, us2);
    EXPECT_EQ((std::vector<int>{s1, ms1, us1, s2, ms2, us2}), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(copy.GetOrderNumber(), 7u);
    // The tag set before CopyFrom survives, and the source's tag 11 is not taken.
    EXPECT_TRUE(copy.IsTag(22));
    EXPECT_FALSE(copy.IsTag(11));
}

// In the rows, when both order numbers are non-zero, order alone decides and the time out-values
// stay 0. Otherwise start times are compared. For "B after A", 300 s 200 ms minus 100 s 500 ms is
// 199 s 700 ms. For "B before A", 10.200 minus 100.500 is −90 s −300 ms. ownOrderNumber is always
// A's own order number.
TEST(PlaybackSynchData, Comparisons) {
    struct Row {
        const char* name;
        int32_t aStart, aEnd;
        uint32_t aOrder;
        int32_t bStart, bEnd;
        uint32_t bOrder;
        Comparison expected;
    };
    // Ranges in whole seconds; A's start has 500 ms, B's start 200 ms.
    const Row rows[] = {
        {"order numbers: B smaller", 100, 200, 5, 300, 400, 3, {-1, 0, 0, 0, 5}},
        {"order numbers: B larger", 300, 400, 3, 100, 200, 5, {1, 0, 0, 0, 3}},
        {"order numbers: equal", 100, 200, 4, 300, 400, 4, {0, 0, 0, 0, 4}},
        {"B before A", 100, 200, 0, 10, 50, 5, {-1, -90, -300, 0, 0}},
        {"B after A", 100, 200, 5, 300, 400, 0, {1, 199, 700, 0, 5}},
        {"overlapping", 100, 200, 0, 150, 400, 0, {0, 0, 0, 0, 0}},
        {"B inside A", 100, 200, 0, 120, 130, 0, {0, 0, 0, 0, 0}},
    };
    for (const Row& row : rows) {
        CPlaybackSynchData a;
        CPlaybackSynchData b;
        a.SetRange(row.aStart, 500, 0, row.aEnd, 0, 0, row.aOrder);
        b.SetRange(row.bStart, 200, 0, row.bEnd, 0, 0, row.bOrder);
        const Comparison c = Compare(a, b);
        EXPECT_EQ(c, row.expected) << row.name << ": " << c.result << " " << c.seconds << " " << c.milliseconds << " "
                                   << c.microseconds << " " << c.ownOrderNumber;
    }
}

TEST(PlaybackSynchData, ComparingWithItselfLeavesTheOutValues) {
    CPlaybackSynchData a;
    a.SetRange(1, 0, 0, 2, 0, 0, 5);
    // Comparing a record with itself returns 0 and writes none of the out-values.
    EXPECT_EQ(Compare(a, a), (Comparison{0, 99, 99, 99, 99}));
}

TEST(PlaybackSynchData, OppositeComparisonsOnTwoThreadsDoNotDeadlock) {
    CPlaybackSynchData a;
    CPlaybackSynchData b;
    a.SetRange(1, 0, 0, 2, 0, 0, 0);
    b.SetRange(5, 0, 0, 6, 0, 0, 0);
    // Each thread takes both records' locks, in opposite argument order; a lock order by
    // argument would deadlock within a few thousand rounds.
    std::thread other([&] {
        // Runs Compare(b, a) while the main thread runs Compare(a, b), so both threads hold locks
        // on the same two records from opposite sides.
        for (int i = 0; i < 20000; ++i) Compare(b, a);
    });
    for (int i = 0; i < 20000; ++i) {
        Compare(a, b);
        // CopyFrom writes into a while the other thread reads it; SetRange then restores a's range
        // of 1 to 2 seconds, so the final checks still see a before b.
        a.CopyFrom(b);
        a.SetRange(1, 0, 0, 2, 0, 0, 0);
    }
    other.join();
    // Both order numbers are 0, so the start times decide: a at 1 s against b at 5 s gives 1, and
    // the reverse gives −1.
    EXPECT_EQ(Compare(a, b).result, 1);
    EXPECT_EQ(Compare(b, a).result, -1);
}
