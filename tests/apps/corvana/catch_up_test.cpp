// A late frame of a real-time run waits for a busy plug-in; an on-time one never does, and a
// plug-in that stays busy does not hold the frame thread for long.
#include "corvana/CatchUp.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using corvana::CatchUp;
using std::chrono::microseconds;

// A detection that reports busy for the first `busyAnswers` questions.
struct Detection {
    int busyAnswers = 0;
    int asked = 0;
    bool Busy() { return asked++ < busyAnswers; }
};

bool Wait(CatchUp& catchUp, microseconds lateness, Detection& detection) {
    return catchUp.Wait(lateness, [&] { return detection.Busy(); }, [] { return false; });
}

TEST(CatchUp, ALateFrameWaitsForABusyDetectionAndNoOtherDoes) {
    struct Row {
        const char* name;
        microseconds lateness;
        int busyAnswers;
        bool waits;
    };
    const Row rows[] = {
        {"on time", microseconds(0), 5, false},
        {"the jitter of a sleep", CatchUp::kLateAfter, 5, false},
        {"held up", microseconds(20'000), 5, true},
        {"held up, detection idle", microseconds(20'000), 0, false},
        {"too far behind", CatchUp::kWithin, 5, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CatchUp catchUp;
        Detection detection{row.busyAnswers};
        EXPECT_EQ(Wait(catchUp, row.lateness, detection), row.waits);
        EXPECT_EQ(catchUp.Waited(), row.waits ? 1u : 0u);
        if (row.waits) {
            EXPECT_EQ(detection.asked, row.busyAnswers + 1) << "it waits until the detection is free";
        }
    }
}

TEST(CatchUp, AtMostSomeFramesInARowWaitAndAFrameOnTimeStartsTheCountAfresh) {
    CatchUp catchUp;
    const microseconds late(20'000);
    for (int i = 0; i < CatchUp::kMaxInRow; ++i) {
        Detection detection{1};
        EXPECT_TRUE(Wait(catchUp, late, detection)) << "frame " << i;
    }
    Detection stillBusy{1};
    EXPECT_FALSE(Wait(catchUp, late, stillBusy)) << "a detection slower than the frames is not waited for";
    Detection onTime{1};
    EXPECT_FALSE(Wait(catchUp, microseconds(0), onTime));
    Detection again{1};
    EXPECT_TRUE(Wait(catchUp, late, again));
    EXPECT_EQ(catchUp.Waited(), static_cast<uint64_t>(CatchUp::kMaxInRow) + 1);
}

TEST(CatchUp, AWaitEndsWhenTheFrameWouldFallTooFarBehindOrTheRunStops) {
    // Busy for good: the wait ends by itself once the frame is kWithin behind its time (here
    // after about a millisecond), or as soon as the run stops.
    CatchUp catchUp;
    EXPECT_TRUE(catchUp.Wait(CatchUp::kWithin - microseconds(1'000), [] { return true; }, [] { return false; }));
    int asked = 0;
    EXPECT_TRUE(catchUp.Wait(microseconds(20'000), [&] { return ++asked > 0; }, [&] { return asked >= 3; }));
    EXPECT_EQ(asked, 3);
}

}  // namespace
