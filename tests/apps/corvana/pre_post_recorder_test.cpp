/*
 * Checks PrePostRecorder, which keeps the last `pre` pushed frames in a ring. On Trigger it opens
 * a sequence folder, writes the kept frames, then writes the next `post` pushed frames and closes
 * the sequence. Hooks report each stored frame through querySave, one start, and one stop with the
 * frame count. Results are read back with SequenceReader and compared by timestamp and pixels. The
 * tests cover ring wrap-around, refused and failed triggers, changes of frame size, a memory
 * budget, closing early with Finish, and a trigger sent from another thread.
 */
#include "corvana/PrePostRecorder.h"

#include "MediaTestSupport.h"
#include "platform/DebugOutput.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using corvana::PrePostRecorder;
using corvana::RecordingHooks;
using corvana::SequenceReader;
using media_test::ImagePtr;
using media_test::NewImage;
using media_test::PatternImage;
using media_test::Pixels;

// A base timestamp in microseconds; frame k is stamped k × 1'000 later, so a stored timestamp maps
// back to its frame index.
constexpr int64_t kStart = 1'704'067'200'000'000;

// Frame k of the test stream: 6x4 BGR24, its own pattern, stamped k ms after the start.
ImagePtr StreamFrame(int k, uint32_t width = 6) {
    // The seed k + 1 gives each frame its own pixels, so a frame stored in the wrong place fails
    // the pixel comparison.
    return PatternImage(width, 4, Z_FORMAT_BGR24, 8, static_cast<uint32_t>(k + 1), kStart + k * 1'000);
}

class PrePost : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    QString Folder(const QString& name = "seq") const { return dir_.filePath(name); }

    // querySave uses the comma operator to count the call and then return true, so every frame it
    // is asked about is stored.
    RecordingHooks CountingHooks() {
        RecordingHooks hooks;
        hooks.querySave = [this](const ZImage&) { return ++queries_, true; };
        hooks.started = [this](const QString&) { ++started_; };
        hooks.stopped = [this](const QString&, uint32_t frames) { stoppedWith_.push_back(frames); };
        return hooks;
    }

    // The stream frames numbered from `first` on, `count` of them, are what the sequence holds.
    void ExpectStreamFrames(const QString& folder, int first, int count) {
        SequenceReader reader(folder);
        ASSERT_TRUE(reader.Open()) << reader.LastError().toStdString();
        ASSERT_EQ(reader.FrameCount(), static_cast<uint32_t>(count));
        auto image = NewImage();
        for (int i = 0; i < count; ++i) {
            ASSERT_TRUE(reader.ReadFrameAt(static_cast<uint32_t>(i), *image));
            const ImagePtr expected = StreamFrame(first + i);
            EXPECT_EQ(corvana::TimestampMicros(*image), corvana::TimestampMicros(*expected)) << "frame " << i;
            EXPECT_EQ(Pixels(*image), Pixels(*expected)) << "frame " << i;
        }
    }

    QTemporaryDir dir_;
    int queries_ = 0;
    int started_ = 0;
    std::vector<uint32_t> stoppedWith_;
};

struct PrePostRow {
    const char* name;
    uint32_t pre;
    uint32_t post;
    int before;  // frames pushed before the trigger
    int after;   // frames pushed after it
    int first;   // the first stream frame in the sequence
    int count;   // frames in the sequence
};
void PrintTo(const PrePostRow& row, std::ostream* out) { *out << row.name; }

class PrePostWindows : public PrePost, public testing::WithParamInterface<PrePostRow> {};

// Trace of RingWrappedManyTimes (pre 3, post 2, 20 frames before, 4 after): the ring holds frames
// 17, 18 and 19, and post frames 20 and 21 follow, so the sequence starts at 17 and holds 5
// frames; frames 22 and 23 come after it is complete and are not stored.
TEST_P(PrePostWindows, StoreTheKeptFramesAndThenThePostTriggerFrames) {
    const PrePostRow& row = GetParam();
    PrePostRecorder recorder(row.pre, row.post, CountingHooks());
    int k = 0;
    for (; k < row.before; ++k) ASSERT_TRUE(recorder.Push(*StreamFrame(k)));
    ASSERT_TRUE(recorder.CanTrigger());
    ASSERT_TRUE(recorder.Trigger(Folder()));
    EXPECT_FALSE(recorder.CanTrigger());
    for (; k < row.before + row.after; ++k) ASSERT_TRUE(recorder.Push(*StreamFrame(k)));
    EXPECT_TRUE(recorder.CanTrigger()) << "the sequence is complete";
    EXPECT_FALSE(recorder.Writer().IsOpen());
    EXPECT_EQ(started_, 1);
    EXPECT_EQ(stoppedWith_, std::vector<uint32_t>{static_cast<uint32_t>(row.count)});
    // Only 5 of the 24 pushes in the row above are queried, so querySave runs for stored frames
    // only, not for each push.
    EXPECT_EQ(queries_, row.count) << "every stored frame was asked about";
    ExpectStreamFrames(Folder(), row.first, row.count);
}

INSTANTIATE_TEST_SUITE_P(Rows, PrePostWindows,
                         testing::Values(PrePostRow{"RingWrappedManyTimes", 3, 2, 20, 4, 17, 5},
                                         PrePostRow{"FewerKeptThanAsked", 3, 2, 1, 2, 0, 3},
                                         PrePostRow{"NoPreTriggerFrames", 0, 3, 5, 4, 5, 3},
                                         PrePostRow{"NoPostTriggerFrames", 4, 0, 6, 1, 2, 4}),
                         [](const testing::TestParamInfo<PrePostRow>& info) { return info.param.name; });

// The second sequence is 5 and 6, not 4 and 5, so frame 4, written as a post frame, is not in the
// ring the second trigger uses.
TEST_F(PrePost, KeepsGoingAfterASequenceAndSecondTriggerGetsFreshFrames) {
    PrePostRecorder recorder(2, 1, CountingHooks());
    for (int k = 0; k < 4; ++k) recorder.Push(*StreamFrame(k));
    ASSERT_TRUE(recorder.Trigger(Folder("one")));
    recorder.Push(*StreamFrame(4));  // post frame: the sequence is 2, 3, 4
    recorder.Push(*StreamFrame(5));  // kept again
    ASSERT_TRUE(recorder.Trigger(Folder("two")));
    recorder.Push(*StreamFrame(6));
    ExpectStreamFrames(Folder("one"), 2, 3);
    ExpectStreamFrames(Folder("two"), 5, 2);
}

TEST_F(PrePost, RefusesASecondTriggerWhileRecording) {
    // Built without hooks, using only the `pre` and `post` counts.
    PrePostRecorder recorder(1, 3);
    recorder.Push(*StreamFrame(0));
    ASSERT_TRUE(recorder.Trigger(Folder("one")));
    platform::ScopedDebugCapture capture;
    EXPECT_FALSE(recorder.Trigger(Folder("two")));
    EXPECT_EQ(recorder.LastError(), "A pre/post sequence is already being recorded");
    // The refusal is also sent to debug output, exactly once and with the same text.
    EXPECT_EQ(capture.Lines(), QStringList{recorder.LastError()});
    recorder.Push(*StreamFrame(1));
    // One of the three post frames has been stored, so the sequence is still open and a new
    // trigger is still refused.
    EXPECT_FALSE(recorder.Trigger(Folder("two"))) << "still in its post-trigger frames";
    EXPECT_FALSE(QFileInfo::exists(Folder("two")));
}

// A plain file named "plain" makes "plain/seq" impossible to create as a folder. The ring still
// holds frames 1 and 2 after the failure, and the next trigger plus frame 3 gives the sequence 1,
// 2, 3.
TEST_F(PrePost, AFailedTriggerKeepsTheFramesForTheNextOne) {
    QFile plain(dir_.filePath("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    PrePostRecorder recorder(2, 1);
    for (int k = 0; k < 3; ++k) recorder.Push(*StreamFrame(k));
    EXPECT_FALSE(recorder.Trigger(dir_.filePath("plain/seq")));
    EXPECT_EQ(recorder.LastError(),
              QStringLiteral("Cannot create the sequence folder '%1'").arg(dir_.filePath("plain/seq")));
    EXPECT_TRUE(recorder.CanTrigger());
    ASSERT_TRUE(recorder.Trigger(Folder()));
    recorder.Push(*StreamFrame(3));
    ExpectStreamFrames(Folder(), 1, 3);
}

// Frames 0 and 1 are 8 wide and frame 2 is 6 wide; the change of size drops 0 and 1, leaving frame
// 2 and post frame 3.
TEST_F(PrePost, AChangeOfFrameSizeForgetsTheOlderFrames) {
    PrePostRecorder recorder(3, 1);
    recorder.Push(*StreamFrame(0, 8));
    recorder.Push(*StreamFrame(1, 8));
    recorder.Push(*StreamFrame(2));
    ASSERT_TRUE(recorder.Trigger(Folder()));
    ASSERT_TRUE(recorder.Push(*StreamFrame(3))) << "no frame of another size reaches the sequence";
    ExpectStreamFrames(Folder(), 2, 2);
}

TEST_F(PrePost, FramesPastTheMemoryBudgetAreNotKeptAndAreCounted) {
    const uint64_t frameBytes = StreamFrame(0)->GetImageSizeBytes();
    // The budget fits exactly two 6x4 frames; the 8-wide frames are larger, so neither of them is
    // kept and both are counted.
    PrePostRecorder recorder(2, 1, {}, 2 * frameBytes);  // a ring of two 6x4 frames fits
    recorder.Push(*StreamFrame(0));
    recorder.Push(*StreamFrame(1));
    EXPECT_EQ(recorder.FramesNotKept(), 0u);
    recorder.Push(*StreamFrame(2, 8));  // two of these would not
    recorder.Push(*StreamFrame(3, 8));
    EXPECT_EQ(recorder.FramesNotKept(), 2u);
    EXPECT_EQ(recorder.LastError(), "the pre-trigger ring could not keep a frame (not enough memory)");
}

TEST_F(PrePost, FinishClosesATriggeredSequenceEarly) {
    PrePostRecorder recorder(2, 10, CountingHooks());
    for (int k = 0; k < 3; ++k) recorder.Push(*StreamFrame(k));
    ASSERT_TRUE(recorder.Trigger(Folder("one")));
    // Finish with no post frames yet still closes a sequence holding the kept frames 1 and 2.
    recorder.Finish();  // before any post-trigger frame: the kept ones are still stored
    EXPECT_TRUE(recorder.CanTrigger());
    ASSERT_TRUE(recorder.Trigger(Folder("two")));
    recorder.Push(*StreamFrame(3));
    recorder.Finish();
    // The repeated Finish, with nothing open, adds no stop report, so stoppedWith_ holds exactly
    // two counts.
    recorder.Finish();
    EXPECT_EQ(stoppedWith_, (std::vector<uint32_t>{2, 1}));
    ExpectStreamFrames(Folder("one"), 1, 2);
    ExpectStreamFrames(Folder("two"), 3, 1);
}

// Frames are pushed on another thread while this thread triggers, and the sequence must still be
// ten consecutive frames, with no frame skipped or repeated around the trigger.
TEST_F(PrePost, ATriggerFromAnotherThreadGivesAnUnbrokenRunOfFrames) {
    PrePostRecorder recorder(5, 5);
    std::atomic<int> pushed{0};
    std::atomic<bool> stop{false};
    std::thread frames([&] {
        for (int k = 0; !stop.load(); ++k) {
            recorder.Push(*StreamFrame(k));
            pushed.store(k + 1);
        }
    });
    while (pushed.load() < 50) std::this_thread::yield();
    const bool triggered = recorder.Trigger(Folder());
    while (triggered && !recorder.CanTrigger()) std::this_thread::yield();  // until the sequence is complete
    stop.store(true);
    frames.join();
    ASSERT_TRUE(triggered);
    SequenceReader reader(Folder());
    ASSERT_TRUE(reader.Open());
    ASSERT_EQ(reader.FrameCount(), 10u);
    const int64_t first = reader.FrameTimeMicros(0);
    // Consecutive stream frames are 1'000 microseconds apart, so any gap or repeat breaks this
    // check.
    for (uint32_t i = 1; i < 10; ++i) EXPECT_EQ(reader.FrameTimeMicros(i), first + i * 1'000) << "frame " << i;
    // For example, a first timestamp of kStart + 57'000 means stream frame 57, and frames 57 to 66
    // are compared.
    ExpectStreamFrames(Folder(), static_cast<int>((first - kStart) / 1'000), 10);
}

}  // namespace
