/*
 * Table-driven checks of CompareTimestamps ordering and of ComputeTimeDifference, which returns a
 * span's magnitude and its direction separately.
 */
#include "zorvex/ZTimestamp.h"

#include <gtest/gtest.h>

namespace {
struct Stamp {
    int32_t s;
    uint16_t ms, us;
};
}  // namespace

TEST(CompareTimestamps, OrdersBySecondsThenMillisecondsThenMicroseconds) {
    struct Row {
        Stamp a, b;
        int expected;
    };
    // The last row compares INT32_MAX with INT32_MIN seconds and expects 1, so the seconds must be
    // compared as signed values and not subtracted, since the difference would overflow.
    const Row rows[] = {
        {{10, 0, 0}, {10, 0, 0}, 0},  {{9, 999, 999}, {10, 0, 0}, -1}, {{10, 1, 0}, {10, 0, 999}, 1},
        {{10, 5, 3}, {10, 5, 4}, -1}, {{-1, 0, 0}, {0, 0, 0}, -1},     {{2147483647, 0, 0}, {-2147483647 - 1, 0, 0}, 1},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(CompareTimestamps(r.a.s, r.a.ms, r.a.us, r.b.s, r.b.ms, r.b.us), r.expected)
            << r.a.s << "." << r.a.ms << "." << r.a.us << " vs " << r.b.s << "." << r.b.ms << "." << r.b.us;
    }
}

TEST(ComputeTimeDifference, GivesTheMagnitudeAndTheDirection) {
    struct Row {
        const char* name;
        Stamp a, b, span;
        bool positive;
    };
    // Worked example for "borrow through both parts": 3.000000 s minus 1.000999 s is 1.999001 s,
    // so the span is {1, 999, 1}.
    const Row rows[] = {
        {"equal", {7, 8, 9}, {7, 8, 9}, {0, 0, 0}, true},
        {"borrow from the seconds", {10, 900, 0}, {11, 100, 0}, {0, 200, 0}, true},
        {"backwards", {11, 100, 0}, {10, 900, 0}, {0, 200, 0}, false},
        {"borrow through both parts", {1, 0, 999}, {3, 0, 0}, {1, 999, 1}, true},
        {"microseconds only, backwards", {5, 5, 6}, {5, 5, 2}, {0, 0, 4}, false},
        {"across zero", {-1, 500, 0}, {1, 250, 0}, {1, 750, 0}, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Every output starts at a value that no row expects, so a call that leaves an output
        // unset fails the row.
        int32_t s = -1;
        int16_t ms = -1, us = -1;
        bool positive = !r.positive;
        ComputeTimeDifference(r.a.s, r.a.ms, r.a.us, r.b.s, r.b.ms, r.b.us, s, ms, us, positive);
        EXPECT_EQ(s, r.span.s);
        EXPECT_EQ(ms, r.span.ms);
        EXPECT_EQ(us, r.span.us);
        EXPECT_EQ(positive, r.positive);
    }
}
