#include "corvana/Pacer.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

using corvana::Pacer;

// A pacer on a clock that moves only when the pacer sleeps or the test says so.
class PacerOnFakeClock : public testing::Test {
protected:
    Pacer MakePacer(bool realTime) {
        return Pacer(
            realTime, [this] { return now_; },
            [this](int64_t micros) {
                sleeps_.push_back(micros);
                now_ += micros;
            });
    }
    int64_t now_ = 1'000'000'000;
    std::vector<int64_t> sleeps_;
};

TEST_F(PacerOnFakeClock, FastModeNeverWaits) {
    Pacer pacer = MakePacer(false);
    for (int64_t t : {0, 33'333, 66'667, 10'000'000}) EXPECT_TRUE(pacer.Pace(t));
    EXPECT_TRUE(sleeps_.empty());
}

TEST_F(PacerOnFakeClock, WaitsForEachFrameByItsTimestampWithoutDrift) {
    Pacer pacer = MakePacer(true);
    EXPECT_TRUE(pacer.Pace(5'000'000));  // the first frame sets the timing
    EXPECT_TRUE(pacer.Pace(5'033'333));
    now_ += 10'000;  // the caller spent 10 ms on the frame
    EXPECT_TRUE(pacer.Pace(5'066'667));
    EXPECT_TRUE(pacer.Pace(5'100'000));
    EXPECT_EQ(sleeps_, (std::vector<int64_t>{33'333, 23'334, 33'333}));
}

TEST_F(PacerOnFakeClock, SlightlyLateFramesGoAtOnceAndCatchUp) {
    Pacer pacer = MakePacer(true);
    pacer.Pace(0);
    now_ += 50'000;  // frame 1 was due after 33 ms
    EXPECT_TRUE(pacer.Pace(33'333));
    EXPECT_TRUE(pacer.Pace(66'667));
    EXPECT_EQ(sleeps_, (std::vector<int64_t>{16'667})) << "frame 2 keeps its place on the original timing";
}

// The caller stalls before some frames (a blocked disk, a busy detection): the pacer tells how
// far behind each frame was, and counts a frame taken after the next one was due as late; one
// that is merely behind is not.
TEST_F(PacerOnFakeClock, TellsHowLateAFrameWasAndCountsItOnceTheNextWasDue) {
    struct Row {
        const char* name;
        int64_t stall;  // wall time the caller spends before frame 1 (due at 40 ms)
        uint64_t late;
        int64_t lateness;
    };
    const Row rows[] = {
        {"on time", 0, 0, 0},
        {"behind by less than a frame", 39'999, 0, 39'999},
        {"behind by a whole frame", 40'000, 1, 40'000},
        {"behind by several frames", 130'000, 1, 130'000},
        {"over a second behind: the timing starts afresh", 1'500'000, 1, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Pacer pacer = MakePacer(true);
        pacer.Pace(0);
        now_ += 40'000 + row.stall;
        EXPECT_TRUE(pacer.Pace(40'000));
        EXPECT_EQ(pacer.LateFrames(), row.late);
        EXPECT_EQ(pacer.LastLateness(), row.lateness);
        EXPECT_TRUE(pacer.Pace(80'000 + row.stall));
        EXPECT_EQ(pacer.LastLateness(), 0) << "the frame after it is on time again";
    }
}

TEST_F(PacerOnFakeClock, CountsEveryFrameOfALongStallThatIsStillLate) {
    Pacer pacer = MakePacer(true);
    pacer.Pace(0);
    now_ += 200'000;  // frames 1..5 at 40 ms spacing are all taken at 200 ms, when 5 is due
    for (int64_t t = 40'000; t <= 200'000; t += 40'000) pacer.Pace(t);
    EXPECT_EQ(pacer.LateFrames(), 4u) << "frames 1 to 4 were taken once their next was due";
}

TEST_F(PacerOnFakeClock, NoFrameIsLateInFastModeOrAfterAGapOrAStepBack) {
    Pacer fast = MakePacer(false);
    fast.Pace(0);
    now_ += 10'000'000;
    fast.Pace(40'000);
    EXPECT_EQ(fast.LateFrames(), 0u);

    Pacer pacer = MakePacer(true);
    pacer.Pace(10'000'000);
    pacer.Pace(9'000'000);                              // timestamp went back
    pacer.Pace(9'000'000 + Pacer::kMaxWaitMicros + 1);  // a gap in the recording
    EXPECT_EQ(pacer.LateFrames(), 0u);
}

struct RestartRow {
    const char* name;
    int64_t stall;   // wall time the caller spends before the second frame
    int64_t second;  // timestamp of the second frame (the first is 10 s)
};
void PrintTo(const RestartRow& row, std::ostream* out) { *out << row.name; }

class PacerRestarts : public PacerOnFakeClock, public testing::WithParamInterface<RestartRow> {};

TEST_P(PacerRestarts, TheTimingAfreshAtTheSecondFrame) {
    const RestartRow& row = GetParam();
    Pacer pacer = MakePacer(true);
    pacer.Pace(10'000'000);
    now_ += row.stall;
    EXPECT_TRUE(pacer.Pace(row.second));
    EXPECT_TRUE(sleeps_.empty()) << "no wait for the second frame";
    EXPECT_TRUE(pacer.Pace(row.second + 40'000));
    EXPECT_EQ(sleeps_, (std::vector<int64_t>{40'000})) << "the third is timed from the second";
}

INSTANTIATE_TEST_SUITE_P(Rows, PacerRestarts,
                         testing::Values(RestartRow{"FarBehind", 3'000'000, 10'040'000},
                                         RestartRow{"TimestampWentBack", 0, 9'000'000},
                                         RestartRow{"GapInTheRecording", 0, 10'000'000 + Pacer::kMaxWaitMicros + 1}),
                         [](const testing::TestParamInfo<RestartRow>& info) { return info.param.name; });

TEST_F(PacerOnFakeClock, RestartMakesTheNextFrameSetTheTiming) {
    Pacer pacer = MakePacer(true);
    pacer.Pace(0);
    pacer.Restart();
    EXPECT_TRUE(pacer.Pace(2'000'000));
    EXPECT_TRUE(sleeps_.empty());
}

TEST(Pacer, InterruptEndsAWaitAndEveryLaterOne) {
    Pacer pacer(true);
    ASSERT_TRUE(pacer.Pace(0));
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        pacer.Interrupt();
    });
    EXPECT_FALSE(pacer.Pace(Pacer::kMaxWaitMicros - 1)) << "woken from a wait of nearly 5 s";
    stopper.join();
    EXPECT_FALSE(pacer.Pace(Pacer::kMaxWaitMicros));
    Pacer fast(false);
    fast.Interrupt();
    EXPECT_FALSE(fast.Pace(0));
}

}  // namespace
