// Frames fired through the host's image events travel through the hand-over, the worker and the
// measures into the evaluation.
#include "MotionDetectionDlg.h"
#include "RawImageManager.h"
#include "SettingDialogs.h"
#include "StandInHost.h"
#include "platform/DebugOutput.h"

#include <gtest/gtest.h>
#include <QFileInfo>

using standin::Frame;
using standin::Harness;
using standin::MakeFrame;
using standin::PaintSquare;

namespace {

// Each test gets a started harness. m() and ws() reach the module and the workspace that records
// the host calls. ChartValues counts the points that one series of a section's chart holds, so a
// measure that only primes leaves the count unchanged.
class FrameRoadTest : public testing::Test {
protected:
    void SetUp() override { h_.Start(); }
    CMotionDetectionModule& m() { return h_.Module(); }
    standin::Workspace& ws() { return h_.Ws(); }
    int ChartValues(CArgSettingDlg* dialog, int series = 0) { return static_cast<int>(dialog->Values(series).size()); }
    Harness h_;
};

// Copies the image the display currently shows into a fresh image and returns its first
// red-channel byte, which for the flat test frames is their gray level. An empty copy, with
// nothing shown yet, gives 0.
uint8_t FirstByte(CMotionDetectionDisplay* display) {
    Frame copy(ZImage::CreateZImage());
    display->CopyCurrentImage(copy.get());
    return copy->GetImageSizeBytes() != 0 ? copy->GetRedChannel()[0] : 0;
}

}  // namespace

// The subscription line must sit in exactly one of the capture and sequence-read lists. Choosing
// the camera while it is already chosen must not add a duplicate entry.
TEST_F(FrameRoadTest, TheImageBindingFollowsTheSource) {
    const QString line = "Camera 1:Motion Detection:Motion Detect,image";
    EXPECT_EQ(ws().core.imageCaptured->Lines().count(line), 1);
    EXPECT_EQ(ws().core.sequenceRead->Lines().count(line), 0);
    m().SetImageSource(true);
    EXPECT_EQ(ws().core.imageCaptured->Lines().count(line), 1) << "switching twice keeps one entry";
    m().SetImageSource(false);
    EXPECT_EQ(ws().core.imageCaptured->Lines().count(line), 0);
    EXPECT_EQ(ws().core.sequenceRead->Lines().count(line), 1);
    EXPECT_FALSE(m().SubscribedToCamera);
    EXPECT_GE(ws().notify5, 1);
    EXPECT_GE(ws().notify27, 1);
}

// Uses its own harness started with (0, false), and fires before CommandsEnabled is set, so that
// frame is ignored and LastFrameSeconds stays 0. The loop waits at most 300 × 10 ms = 3 s for
// commands to open; after that the same frame's 5 s timestamp is taken.
TEST_F(FrameRoadTest, CommandsAreIgnoredDuringTheFirstSecond) {
    Harness h;
    h.Start(0, false);
    Frame frame(MakeFrame(32, 24, 90, 5));
    h.Fire(frame.get());
    EXPECT_EQ(h.Module().LastFrameSeconds, 0);
    for (int i = 0; i < 300 && !h.Module().CommandsEnabled; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(h.Module().CommandsEnabled);
    h.Fire(frame.get());
    EXPECT_EQ(h.Module().LastFrameSeconds, 5);
}

// Detection is not switched on. The frame (gray 90, 11 s) is still displayed and its timestamp is
// kept, and it clears MarkFramesActive, yet the measure counter stays at zero.
TEST_F(FrameRoadTest, WithDetectionOffFramesAreShownButNotMeasured) {
    Frame frame(MakeFrame(32, 24, 90, 11));
    m().MarkFramesActive = true;
    h_.Fire(frame.get());
    EXPECT_EQ(FirstByte(m().Display), 90);
    EXPECT_FALSE(m().MarkFramesActive);
    EXPECT_EQ(m().LastFrameSeconds, 11);
    EXPECT_EQ(m().Display->MeasuredFrames(), 0u);
}

// Mode 0 is the mean gray measure: a flat frame of 51 gives 51 / 255 = 20 % as the one charted
// value.
TEST_F(FrameRoadTest, MeanGrayFramesReachTheChart) {
    m().MotionDetectionMode = 0;
    h_.DetectOn();
    Frame frame(MakeFrame(32, 24, 51));
    h_.FireAndMeasure(frame.get());
    ASSERT_EQ(ChartValues(m().MainDialog->MeanGrayDialog), 1);
    EXPECT_NEAR(m().MainDialog->MeanGrayDialog->Values(0).back(), 20.0, 0.5);
}

// With RefByPrevious the first measured frame has nothing to compare with and only becomes the
// reference. ApplyDetectorSettings hands the mode and reference choice to the display's detector
// before detection starts.
TEST_F(FrameRoadTest, AbsoluteDifferenceAgainstThePreviousFramePrimesFirst) {
    m().MotionDetectionMode = 1;
    m().RefByPrevious = true;
    m().Display->ApplyDetectorSettings();
    h_.DetectOn();
    Frame first(MakeFrame(32, 24, 50));
    Frame second(MakeFrame(32, 24, 50));
    PaintSquare(second.get(), 0, 0, 16, 250);
    h_.FireAndMeasure(first.get());
    EXPECT_EQ(ChartValues(m().MainDialog->AbsDiffDialog), 0) << "the first frame only primes";
    h_.FireAndMeasure(second.get());
    // The square covers 256 of the 768 pixels and changes each by 200 levels, so 256 / 768 = 1/3
    // of the frame is charted as 100 / 3 percent.
    ASSERT_EQ(ChartValues(m().MainDialog->AbsDiffDialog), 1);
    // 16 x 16 changed pixels of 32 x 24.
    EXPECT_NEAR(m().MainDialog->AbsDiffDialog->Values(0).back(), 100.0 / 3, 0.01);
    // The same square frame fired again is compared with the second frame, not with the first, so
    // the difference is 0.
    h_.FireAndMeasure(second.get());
    EXPECT_DOUBLE_EQ(m().MainDialog->AbsDiffDialog->Values(0).back(), 0.0)
        << "compared with the frame measured just before";
}

// Mode 3 is the adaptive edge measure. The plain first frame becomes the background and charts
// nothing; the square frame after it then charts a positive value.
TEST_F(FrameRoadTest, AdaptiveEdgePrimesItsBackgroundFirst) {
    m().MotionDetectionMode = 3;
    h_.DetectOn();
    Frame frame(MakeFrame(32, 24, 50));
    PaintSquare(frame.get(), 8, 8, 8, 250);
    Frame plain(MakeFrame(32, 24, 50));
    h_.FireAndMeasure(plain.get());
    EXPECT_EQ(ChartValues(m().MainDialog->AdaptiveEdgeDialog), 0);
    h_.FireAndMeasure(frame.get());
    ASSERT_EQ(ChartValues(m().MainDialog->AdaptiveEdgeDialog), 1);
    EXPECT_GT(m().MainDialog->AdaptiveEdgeDialog->Values(0).back(), 0.0);
}

// The background takes one step towards the frame at every second measured frame (3, 5, 7, ...).
// A square 200 levels brighter than a flat background: its sides are edges of every frame, and
// become edges of the background too as the background inside the square rises (Sobel "Both",
// threshold 1 gray level): its corners once it has risen 2 levels (magnitude 12 / 8), its sides
// at 3 (12 / 8). So the count stays from frame 2 to 4, falls at frame 5, stays at 6 and falls
// again at 7.
TEST_F(FrameRoadTest, AdaptiveEdgeMovesItsBackgroundAtEverySecondFrame) {
    m().MotionDetectionMode = 3;
    m().SolbelMode = Z_SOBEL_BOTH;
    m().AdaptureThreshold = 100.0 / 255.0;
    // ApplyDetectorSettings runs after SolbelMode and AdaptureThreshold are set, so the detector
    // measures with them.
    m().Display->ApplyDetectorSettings();
    h_.DetectOn();
    Frame plain(MakeFrame(32, 24, 50));
    Frame square(MakeFrame(32, 24, 50));
    PaintSquare(square.get(), 8, 8, 8, 250);
    h_.FireAndMeasure(plain.get());  // frame 1 becomes the background
    // values[n] holds the value charted for frame n, while indices 0 and 1 keep -1. Frame n leaves
    // n - 1 chart points because frame 1 only primed.
    std::vector<double> values(8, -1.0);  // by frame number
    for (int frame = 2; frame <= 7; ++frame) {
        h_.FireAndMeasure(square.get());
        ASSERT_EQ(ChartValues(m().MainDialog->AdaptiveEdgeDialog), frame - 1);
        values[frame] = m().MainDialog->AdaptiveEdgeDialog->Values(0).back();
    }
    EXPECT_GT(values[2], 0.0);
    EXPECT_EQ(values[3], values[2]);
    EXPECT_EQ(values[4], values[2]);
    EXPECT_LT(values[5], values[4]);
    EXPECT_EQ(values[6], values[5]);
    EXPECT_LT(values[7], values[6]);
}

// LoadSettings sets both reset flags, so the next measured frame primes the previous-frame
// reference and the background anew.
TEST_F(FrameRoadTest, ASettingsLoadReprimesBothMeasures) {
    m().ResetPreviousImage = false;
    m().ResetBackgroundImage = false;
    m().LoadSettings();
    EXPECT_TRUE(m().ResetPreviousImage);
    EXPECT_TRUE(m().ResetBackgroundImage);
}

// Clearing captured asks for a reference. The next frame serves it even with detection off: it is
// kept as an 8-bit mono image of the frame's size and values and written to the reference file for
// 'Camera 1'.
TEST_F(FrameRoadTest, AReferenceCaptureIsServedWhileDetectionIsOff) {
    m().ReferenceImage->captured = false;
    Frame frame(MakeFrame(32, 24, 77));
    h_.Fire(frame.get());
    EXPECT_TRUE(m().ReferenceImage->captured);
    const ZImage* reference = m().ReferenceImage->GetImage();
    ASSERT_EQ(reference->GetImageFormat(), Z_FORMAT_MONO8);
    EXPECT_EQ(reference->GetImageWidth(), 32u);
    EXPECT_EQ(reference->GetRedChannel()[0], 77);
    EXPECT_TRUE(QFileInfo::exists(CRawImageManager::ReferenceFilePath("Camera 1")));
}

// Against a stored reference nothing is charted until one exists. Frames of another size than the
// reference are skipped rather than charted.
TEST_F(FrameRoadTest, AbsoluteDifferenceAgainstTheReferenceNeedsAMatchingCapture) {
    m().MotionDetectionMode = 1;
    m().RefByPrevious = false;
    h_.DetectOn();
    Frame frame(MakeFrame(32, 24, 77));
    h_.FireAndMeasure(frame.get());
    EXPECT_EQ(ChartValues(m().MainDialog->AbsDiffDialog), 0) << "no reference yet";
    m().ReferenceImage->captured = false;
    h_.FireAndMeasure(frame.get());  // captured, then measured against itself
    h_.FireAndMeasure(frame.get());
    // ASSERT_GE instead of an exact count, since the capturing frame and the one after it may each
    // chart a value. Both compare equal frames, so the last value is 0.
    ASSERT_GE(ChartValues(m().MainDialog->AbsDiffDialog), 1);
    EXPECT_DOUBLE_EQ(m().MainDialog->AbsDiffDialog->Values(0).back(), 0.0);
    Frame other(MakeFrame(16, 12, 77));
    const int before = ChartValues(m().MainDialog->AbsDiffDialog);
    h_.FireAndMeasure(other.get());
    EXPECT_EQ(ChartValues(m().MainDialog->AbsDiffDialog), before) << "another size never matches";
}

// MaxGrayLevel 10 with TriggerType 1 makes a frame of gray 200 (about 78 %) start a recording.
// Block holds the host's start call, so the worker stays busy on frame 1 while frames 2 to 4
// arrive.
TEST_F(FrameRoadTest, FramesArrivingWhileTheWorkerIsBusyAreDropped) {
    m().MotionDetectionMode = 0;
    m().MaxGrayLevel = 10.0;
    m().TriggerType = 1;
    h_.DetectOn();
    ws().Block();
    Frame first(MakeFrame(32, 24, 200, 1));
    h_.Fire(first.get());
    ASSERT_TRUE(ws().WaitUntilInStart());
    for (int i = 2; i <= 4; ++i) {
        Frame later(MakeFrame(32, 24, static_cast<uint8_t>(i), i));
        h_.Fire(later.get());
    }
    EXPECT_EQ(FirstByte(m().Display), 200) << "the dropped frames were not shown";
    EXPECT_EQ(m().LastFrameSeconds, 4) << "their timestamps still count";
    EXPECT_EQ(m().Display->DroppedFrames(), 3u);
    // Once the worker is released, only frame 1 was measured: the dropped frames are not queued
    // for later.
    ws().Unblock();
    h_.WaitIdle();
    EXPECT_EQ(m().Display->MeasuredFrames(), 1u);
    Frame next(MakeFrame(32, 24, 9, 5));
    h_.Fire(next.get());
    EXPECT_EQ(FirstByte(m().Display), 9) << "the next frame after the worker finished is taken";
}

TEST_F(FrameRoadTest, TheReportedRoiIsTheMeasuredOne) {
    m().MotionDetectionMode = 0;
    h_.DetectOn();
    // SetRoi takes x, y, width, height. A width of 0 makes the measured and reported ROI the whole
    // 32 x 24 frame, and the offsets 4, 20 are not kept.
    m().Display->Detector.SetRoi(4, 20, 0, 10);  // no width: the whole frame
    Frame frame(MakeFrame(32, 24, 50));
    h_.FireAndMeasure(frame.get());
    EXPECT_EQ(m().OffsetX, 0);
    EXPECT_EQ(m().OffsetY, 0);
    EXPECT_EQ(m().Width, 32);
    EXPECT_EQ(m().Height, 24);
    // The 100 x 100 ROI at (20, 10) is clipped to the frame: width 32 - 20 = 12, height 24 - 10 =
    // 14.
    m().Display->Detector.SetRoi(20, 10, 100, 100);  // reaches beyond the frame
    h_.FireAndMeasure(frame.get());
    EXPECT_EQ(m().Width, 12);
    EXPECT_EQ(m().Height, 14);
}

// The worker is held inside the host's start call when Destroy runs, and a second thread releases
// it after 50 ms. Afterwards the evaluation in flight counts as one start, and the module's image
// and recording subscriptions are gone.
TEST(ModuleLifetime, DestroyingAModuleWhileAFrameIsMeasuredFinishesThatFrame) {
    Harness h;
    h.Start();
    CMotionDetectionModule& m = h.Module();
    m.MotionDetectionMode = 0;
    m.MaxGrayLevel = 10.0;
    m.TriggerType = 1;
    h.DetectOn();
    h.Ws().Block();
    Frame frame(MakeFrame(32, 24, 200));
    h.Fire(frame.get());
    ASSERT_TRUE(h.Ws().WaitUntilInStart());
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        h.Ws().Unblock();
    });
    h.Destroy(0);
    release.join();
    EXPECT_EQ(h.Ws().starts, 1) << "the evaluation in flight completed";
    const QString line = "Camera 1:Motion Detection:Motion Detect,image";
    EXPECT_EQ(h.Ws().core.imageCaptured->Lines().count(line), 0) << "the module detached itself";
    EXPECT_EQ(h.Ws().core.recordingStarted->Lines().count("Motion Detection:Record Start"), 0);
    h.Fire(frame.get());  // reaches nothing
}

// Started with (0, false), as in the first-second test, so Destroy runs before CommandsEnabled is
// set. The test passes if nothing fails during destruction or in the 50 ms after it.
TEST(ModuleLifetime, DestroyingAModuleWithinItsFirstSecondIsSafe) {
    Harness h;
    h.Start(0, false);
    h.Destroy(0);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

// Mode 2 paints edge pixels in Color, and 0x00FF00 has only the green byte set. greenPixels reads
// the copied image as three bytes per pixel and counts exact (0, 255, 0) matches over the 32 x 24
// pixels.
TEST_F(FrameRoadTest, EdgeOverlaysArePaintedInTheColourWhileTheItemIsShown) {
    m().MotionDetectionMode = 2;
    m().OverlayColor = true;
    m().Color = 0x00FF00;  // green
    m().Display->ApplyDetectorSettings();
    h_.DetectOn();
    Frame frame(MakeFrame(32, 24, 20));
    PaintSquare(frame.get(), 8, 8, 8, 250);
    const auto greenPixels = [&] {
        Frame shown(ZImage::CreateZImage());
        m().Display->CopyCurrentImage(shown.get());
        int count = 0;
        for (size_t i = 0; i < size_t{32} * 24; ++i) {
            const uint8_t* p = shown->GetRedChannel() + i * 3;  // B, G, R
            count += p[0] == 0 && p[1] == 255 && p[2] == 0;
        }
        return count;
    };
    h_.FireAndMeasure(frame.get());
    EXPECT_EQ(greenPixels(), 0) << "nothing painted while the host does not show the item";
    // Only after ShowItem does a measured frame carry the overlay. Switching to mode 0 afterwards
    // leaves the next shown frame unpainted.
    m().Display->ShowItem();
    h_.FireAndMeasure(frame.get());
    EXPECT_GT(greenPixels(), 0);
    m().MotionDetectionMode = 0;
    h_.FireAndMeasure(frame.get());
    EXPECT_EQ(greenPixels(), 0) << "the mean gray measure never paints";
}

// QueryActivity is called through the CModule interface, as a host would call it. Before detection
// nothing is processed; after one measured mean gray frame, processing is true and the count is 1.
TEST_F(FrameRoadTest, TheHostLearnsCommandsDetectionAndMeasuredFramesThroughTheModuleContract) {
    const CModule& module = m();
    CModuleActivity activity;
    ASSERT_TRUE(module.QueryActivity(activity));
    EXPECT_TRUE(activity.acceptsCommands);
    EXPECT_FALSE(activity.processing);
    EXPECT_EQ(activity.processedFrames, 0u);

    m().MotionDetectionMode = 0;
    h_.DetectOn();
    Frame frame(MakeFrame(32, 24, 51));
    h_.FireAndMeasure(frame.get());
    ASSERT_TRUE(module.QueryActivity(activity));
    EXPECT_TRUE(activity.processing);
    EXPECT_EQ(activity.processedFrames, 1u);
}

// busy reads the activity flag through the module interface. It is false before the frame and
// after the worker goes idle, and true while the worker is held inside the host's start call.
TEST_F(FrameRoadTest, TheHostLearnsWhileTheWorkerIsBusyThroughTheModuleContract) {
    m().MaxGrayLevel = 10.0;
    const CModule& module = m();
    auto busy = [&] {
        CModuleActivity activity;
        return module.QueryActivity(activity) && activity.busy;
    };
    m().MotionDetectionMode = 0;
    m().TriggerType = 1;
    h_.DetectOn();
    EXPECT_FALSE(busy());
    ws().Block();
    Frame first(MakeFrame(32, 24, 200, 1));
    h_.Fire(first.get());
    ASSERT_TRUE(ws().WaitUntilInStart());
    EXPECT_TRUE(busy()) << "a frame given now would be dropped";
    ws().Unblock();
    h_.WaitIdle();
    EXPECT_FALSE(busy());
}

// throwOnStart makes the host's start call throw. The worker writes a 'frame not evaluated' line
// with the exception text and records no start, yet it still measures the next frame, so both
// count as measured and the second starts recording.
TEST_F(FrameRoadTest, TheWorkerReportsWhatAHostCallThrewAndTakesTheNextFrame) {
    platform::ScopedDebugCapture capture;
    m().MotionDetectionMode = Z_MOTION_MEAN_GRAY;
    m().MaxGrayLevel = 10.0;
    m().TriggerType = TRIGGER_RECORD_START;
    h_.DetectOn();
    ws().throwOnStart = true;
    Frame bright(MakeFrame(32, 24, 200, 1));
    h_.FireAndMeasure(bright.get());
    EXPECT_TRUE(capture.Lines().contains("Motion Detection: frame not evaluated: disk full"))
        << capture.Lines().join('\n').toStdString();
    EXPECT_EQ(ws().starts, 0);

    ws().throwOnStart = false;
    Frame next(MakeFrame(32, 24, 200, 2));
    h_.FireAndMeasure(next.get());
    EXPECT_EQ(m().Display->MeasuredFrames(), 2u);
    EXPECT_EQ(ws().starts, 1) << "the worker goes on";
}

namespace {

// The diagnostic lines that contain `part`.
int LinesWith(const platform::ScopedDebugCapture& capture, const QString& part) {
    // QStringList::filter matches case-sensitively by default, so the counts depend on the exact
    // casing of `part`.
    return static_cast<int>(capture.Lines().filter(part).size());
}

// Returns the idle-reason bits of the module's activity, or 0 when QueryActivity fails, so 0
// stands for both no reason and no answer.
uint32_t IdleReasons(const CModule& module) {
    CModuleActivity activity;
    return module.QueryActivity(activity) ? activity.idleReasons : 0;
}

}  // namespace

// Five frames without a reference write the 'no reference' line once. After a 32 x 24 capture,
// five 16 x 12 frames write the mismatch line once, and the earlier line is not repeated.
TEST_F(FrameRoadTest, AMissingOrMismatchedReferenceIsSaidOnceAndReportedToTheHost) {
    platform::ScopedDebugCapture capture;
    m().MotionDetectionMode = Z_MOTION_ABS_DIFF;
    m().RefByPrevious = false;
    h_.DetectOn();
    Frame frame(MakeFrame(32, 24, 77));
    for (int i = 0; i < 5; ++i) h_.FireAndMeasure(frame.get());
    EXPECT_EQ(LinesWith(capture, "Motion Detection: workspace 'Camera 1': no reference image is stored"), 1)
        << capture.Lines().join('\n').toStdString();
    EXPECT_EQ(IdleReasons(m()), MODULE_IDLE_NO_REFERENCE);

    m().ReferenceImage->captured = false;
    h_.FireAndMeasure(frame.get());  // captured, then measured against itself
    EXPECT_EQ(IdleReasons(m()), 0u);
    Frame smaller(MakeFrame(16, 12, 77));
    for (int i = 0; i < 5; ++i) h_.FireAndMeasure(smaller.get());
    EXPECT_EQ(LinesWith(capture, "the reference image (32 x 24, 8-bit) does not match the frames (16 x 12, 8-bit)"), 1)
        << capture.Lines().join('\n').toStdString();
    EXPECT_EQ(IdleReasons(m()), MODULE_IDLE_REFERENCE_MISMATCH);
    EXPECT_EQ(LinesWith(capture, "no reference image is stored"), 1);
}

// (40, 30) lies past the 32 x 24 frame. The line is written once per distinct ROI and frame size,
// while the frames still count as measured.
TEST_F(FrameRoadTest, AnRoiOutsideTheFrameIsSaidOnceAndAgainOnlyWhenItChanges) {
    platform::ScopedDebugCapture capture;
    m().MotionDetectionMode = Z_MOTION_MEAN_GRAY;
    h_.DetectOn();
    const QString outside = "Motion Detection: workspace 'Camera 1': the region of interest";
    m().Display->Detector.SetRoi(40, 30, 10, 10);
    Frame frame(MakeFrame(32, 24, 50));
    for (int i = 0; i < 5; ++i) h_.FireAndMeasure(frame.get());
    EXPECT_EQ(LinesWith(capture, outside), 1) << capture.Lines().join('\n').toStdString();
    EXPECT_TRUE(capture.Lines().contains(outside + " (40, 30, 10 x 10) lies outside the 32 x 24 frame: nothing is "
                                                   "measured"))
        << capture.Lines().join('\n').toStdString();
    EXPECT_EQ(IdleReasons(m()), MODULE_IDLE_ROI_OUTSIDE_FRAME);
    EXPECT_EQ(m().Display->MeasuredFrames(), 5u) << "the frames still reach the worker";

    // An ROI inside the frame clears the idle reason.
    m().Display->Detector.SetRoi(4, 4, 10, 10);
    h_.FireAndMeasure(frame.get());
    EXPECT_EQ(IdleReasons(m()), 0u);
    m().Display->Detector.SetRoi(40, 30, 10, 10);  // out again: said again
    h_.FireAndMeasure(frame.get());
    // -20 + 10 = -10, so this 10 x 10 ROI ends left of the frame.
    m().Display->Detector.SetRoi(-20, 0, 10, 10);  // another ROI that misses: said for it
    h_.FireAndMeasure(frame.get());
    h_.FireAndMeasure(frame.get());
    EXPECT_EQ(LinesWith(capture, outside), 3) << capture.Lines().join('\n').toStdString();
    Frame larger(MakeFrame(64, 48, 50));  // the ROI (-20, 0) still misses the larger frame
    h_.FireAndMeasure(larger.get());
    EXPECT_EQ(LinesWith(capture, outside), 4) << "another frame size: said for it";
}
