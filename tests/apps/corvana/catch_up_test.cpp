// A frame of a real-time run waits for a plug-in that was held up: a late frame whenever it
// finds it busy, a frame on time only while the plug-in usually keeps up; a plug-in that stays
// busy does not hold the frame thread for long.
#include "corvana/CatchUp.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using corvana::CatchUp;
using std::chrono::microseconds;

const microseconds kLate(20'000);

// A plug-in that reports busy for the first `busyAnswers` questions.
struct PlugIn {
    int busyAnswers = 0;
    int asked = 0;
    bool Busy() { return asked++ < busyAnswers; }
};

bool Wait(CatchUp& catchUp, microseconds lateness, PlugIn plugIn) {
    return catchUp.Wait(lateness, [&] { return plugIn.Busy(); }, [] { return false; });
}

TEST(CatchUp, AFrameWaitsForABusyPlugInUntilItIsFree) {
    struct Row {
        const char* name;
        microseconds lateness;
        int busyAnswers;
        bool waits;
    };
    const Row rows[] = {
        {"on time", microseconds(0), 5, true},
        {"held up", kLate, 5, true},
        {"plug-in free", kLate, 0, false},
        {"too far behind", CatchUp::kWithin, 5, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CatchUp catchUp;
        PlugIn plugIn{row.busyAnswers};
        EXPECT_EQ(catchUp.Wait(row.lateness, [&] { return plugIn.Busy(); }, [] { return false; }), row.waits);
        EXPECT_EQ(catchUp.Waited(), row.waits ? 1u : 0u);
        if (row.waits) {
            EXPECT_EQ(plugIn.asked, row.busyAnswers + 1) << "it waits until the plug-in is free";
        }
    }
}

TEST(CatchUp, AFrameOnTimeWaitsOnlyWhileThePlugInUsuallyKeepsUp) {
    // Every other frame finds the plug-in busy; the ninth such frame on time finds that 8 of the
    // last 64 did, and the plug-in slower than the frames: it is handed over as it comes. A late
    // frame still waits. Late frames that found it busy (frames held back) do not count.
    CatchUp catchUp;
    for (int i = 0; i < 2 * CatchUp::kBusyInHistory; ++i) {
        EXPECT_TRUE(Wait(catchUp, kLate, PlugIn{1}));
        EXPECT_FALSE(Wait(catchUp, microseconds(0), PlugIn{0}));
    }
    for (int busyFrame = 1; busyFrame <= CatchUp::kBusyInHistory; ++busyFrame) {
        EXPECT_TRUE(Wait(catchUp, microseconds(0), PlugIn{1})) << "busy frame " << busyFrame;
        EXPECT_FALSE(Wait(catchUp, microseconds(0), PlugIn{0}));
    }
    EXPECT_FALSE(Wait(catchUp, microseconds(0), PlugIn{1}));
    EXPECT_TRUE(Wait(catchUp, kLate, PlugIn{1}));
    // Once the busy frames have left the last 64, frames on time wait again.
    for (int i = 0; i < CatchUp::kHistory; ++i) EXPECT_FALSE(Wait(catchUp, microseconds(0), PlugIn{0}));
    EXPECT_TRUE(Wait(catchUp, microseconds(0), PlugIn{1}));
}

TEST(CatchUp, AtMostSomeFramesInARowWaitAndAFrameThatFindsThePlugInFreeStartsTheCountAfresh) {
    CatchUp catchUp;
    for (int i = 0; i < CatchUp::kMaxInRow; ++i) EXPECT_TRUE(Wait(catchUp, kLate, PlugIn{1})) << "frame " << i;
    EXPECT_FALSE(Wait(catchUp, kLate, PlugIn{1})) << "a plug-in slower than the frames is not waited for";
    EXPECT_FALSE(Wait(catchUp, kLate, PlugIn{0}));
    EXPECT_TRUE(Wait(catchUp, kLate, PlugIn{1}));
    EXPECT_EQ(catchUp.Waited(), static_cast<uint64_t>(CatchUp::kMaxInRow) + 1);
}

TEST(CatchUp, AWaitEndsWhenTheFrameWouldFallTooFarBehindOrTheRunStops) {
    // Busy for good: the wait ends by itself once the frame is kWithin behind its time (here
    // after about a millisecond), or as soon as the run stops.
    CatchUp catchUp;
    EXPECT_TRUE(catchUp.Wait(CatchUp::kWithin - microseconds(1'000), [] { return true; }, [] { return false; }));
    int asked = 0;
    EXPECT_TRUE(catchUp.Wait(kLate, [&] { return ++asked > 0; }, [&] { return asked >= 3; }));
    EXPECT_EQ(asked, 3);
}

}  // namespace
