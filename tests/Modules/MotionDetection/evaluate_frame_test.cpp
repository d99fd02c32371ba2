// Judging measured frames: the condition, the frame count, the nine trigger actions, latches,
// re-arming, marking and Broadcast. Frames are judged by calling EvaluateFrame as the worker does.
#include "MotionDetectionDlg.h"
#include "SettingDialogs.h"
#include "StandInHost.h"

#include <gtest/gtest.h>

using standin::Harness;

namespace {

// A 10 x 10 ROI: the area is 100 pixels, so with MonitorThresholdRelate 30 a count above 30
// meets the condition.
constexpr double kMeets = 31.0;
constexpr double kFails = 30.0;

// The fixture uses count mode with a 30 % threshold and a one-frame run. One frame of value 0
// stores the 10 x 10 ROI, and the posted ROI refresh is delivered before each test.
class EvaluateFrameTest : public testing::Test {
protected:
    void SetUp() override {
        h_.Start();
        m().MotionDetectionMode = 1;
        m().MonitorThresholdRelate = 30.0;
        m().TriggerFrames = 1;
        Evaluate(0.0);  // takes the 10 x 10 ROI into the settings
        Harness::DeliverPosted();
    }
    CMotionDetectionModule& m() { return h_.Module(); }
    standin::Workspace& ws() { return h_.Ws(); }
    // The arguments are the ROI, the full-scale level 255, the measured value and a second value;
    // the charts test shows how each one is used.
    void Evaluate(double value) { m().EvaluateFrame(0, 0, 10, 10, 255, value, 0.0); }
    // Switches detection on (clearing the latches) the way the Detect button does.
    void SwitchDetectionOn() { h_.DetectOn(); }
    // Delivers pending detection toggles; true when detection ended up off.
    bool ToggledOff() {
        Harness::DeliverPosted();
        return !m().DetectOn;
    }

    Harness h_;
};

}  // namespace

TEST_F(EvaluateFrameTest, EachTriggerTypeActsOnceWhenTheConditionHolds) {
    struct Row {
        const char* name;
        int32_t type;
        bool recording;
        int starts, stops, prePosts;
        bool latched;      // TriggerFired after the frame
        bool switchedOff;  // a once-only type switched detection off
        bool marking;      // MarkFramesActive after the frame
    };
    const Row rows[] = {
        {"Not Selected", 0, false, 0, 0, 0, false, false, false},
        {"Record Start", 1, false, 1, 0, 0, true, false, false},
        {"Record Stop", 2, true, 0, 1, 0, true, false, false},
        {"Pre/Post Continuous", 3, false, 0, 0, 1, true, false, false},
        {"Pre/Post Once", 4, false, 0, 0, 1, true, true, false},
        {"Mark Frame", 5, false, 0, 0, 0, false, false, true},
        {"Record Start Once", 6, false, 1, 0, 0, true, true, false},
        {"Record Stop Once", 7, true, 0, 1, 0, true, true, false},
        {"Mark Frame Once", 8, false, 0, 0, 0, false, false, true},
        {"out of range", 42, false, 0, 0, 0, false, false, false},
    };
    for (const Row& row : rows) {
        Harness h;
        h.Start();
        CMotionDetectionModule& m = h.Module();
        m.MotionDetectionMode = 1;
        m.TriggerType = row.type;
        // Record Stop only has something to stop when the workspace is recording.
        h.Ws().recording = row.recording;
        h.DetectOn();
        m.EvaluateFrame(0, 0, 10, 10, 255, kMeets, 0.0);
        // Types 5 and 8 mark frames without latching, so the second frame is no problem for them.
        // Types 4, 6 and 7 act once and then request detection off.
        m.EvaluateFrame(0, 0, 10, 10, 255, kMeets, 0.0);  // the latch keeps a second action away
        Harness::DeliverPosted();
        EXPECT_EQ(h.Ws().starts, row.starts) << row.name;
        EXPECT_EQ(h.Ws().stops, row.stops) << row.name;
        EXPECT_EQ(h.Ws().prePosts, row.prePosts) << row.name;
        EXPECT_EQ(m.DetectOn.load(), !row.switchedOff) << row.name;
        // Once detection has been switched off, the latches are no longer checked.
        if (!row.switchedOff) {
            EXPECT_EQ(m.TriggerFired.load(), row.latched) << row.name;
            EXPECT_EQ(m.MarkFramesActive.load(), row.marking) << row.name;
        }
    }
}

TEST_F(EvaluateFrameTest, TheLatchHoldsUntilDetectionIsSwitchedOn) {
    m().TriggerType = 1;
    Evaluate(kMeets);
    // Start leaves the latch set, so nothing can fire until detection is switched on.
    EXPECT_EQ(ws().starts, 0);  // the latch starts set
    SwitchDetectionOn();
    Evaluate(kMeets);
    EXPECT_EQ(ws().starts, 1);
}

TEST_F(EvaluateFrameTest, RecordingEventsReArmTheirTriggerTypes) {
    m().TriggerType = 1;
    SwitchDetectionOn();
    Evaluate(kMeets);
    ASSERT_EQ(ws().starts, 1);
    ws().recording = false;
    Evaluate(kMeets);
    EXPECT_EQ(ws().starts, 1) << "latched until the host reports the recording stopped";

    // Only a reported stop re-arms Record Start; a recording-started event does not.
    ws().core.recordingStarted->Fire({});  // does not re-arm "Record Start"
    Evaluate(kMeets);
    EXPECT_EQ(ws().starts, 1);
    ws().core.stopRecording->Fire({});
    Evaluate(kMeets);
    EXPECT_EQ(ws().starts, 2);
}

TEST_F(EvaluateFrameTest, RecordStopIsReArmedByRecordingStarted) {
    m().TriggerType = 2;
    ws().recording = true;
    SwitchDetectionOn();
    Evaluate(kMeets);
    ws().recording = true;
    Evaluate(kMeets);
    EXPECT_EQ(ws().stops, 1);
    // Record Stop is the mirror case: the recording-started event re-arms it.
    ws().core.recordingStarted->Fire({});
    Evaluate(kMeets);
    EXPECT_EQ(ws().stops, 2);
}

TEST_F(EvaluateFrameTest, ConditionNeedsTriggerFramesInARow) {
    m().TriggerType = 3;
    m().TriggerFrames = 3;
    SwitchDetectionOn();
    Evaluate(kMeets);
    Evaluate(kMeets);
    Evaluate(kFails);  // the run breaks
    Evaluate(kMeets);
    Evaluate(kMeets);
    EXPECT_EQ(ws().prePosts, 0);
    Evaluate(kMeets);
    // The broken run restarted the count, so the action comes on the third meeting frame in a row,
    // and firing resets the count to 0.
    EXPECT_EQ(ws().prePosts, 1);
    EXPECT_EQ(m().ConsecutiveCount, 0);
}

TEST_F(EvaluateFrameTest, ARefusedActionWaitsForAnotherFullRun) {
    m().TriggerType = 1;
    m().TriggerFrames = 2;
    SwitchDetectionOn();
    ws().refuse = true;
    Evaluate(kMeets);
    // A refused action still resets the count, so the single meeting frame after it reaches only 1
    // of 2.
    Evaluate(kMeets);  // count reached, refused, count reset
    ws().refuse = false;
    Evaluate(kMeets);
    EXPECT_EQ(ws().starts, 0);
    Evaluate(kMeets);
    EXPECT_EQ(ws().starts, 1);
    EXPECT_TRUE(m().TriggerFired);
}

TEST_F(EvaluateFrameTest, LimitIsStrictForCountsAndInclusiveForMeanGray) {
    struct Row {
        const char* name;
        int32_t mode;
        int32_t grayType;
        double value;
        bool meets;
    };
    const Row rows[] = {
        {"count at the limit", 1, 0, 30.0, false},
        {"count above the limit", 1, 0, 30.5, true},
        {"edge count above", 2, 0, 31.0, true},
        {"mean gray above, at the limit", 0, 0, 102.0, true},
        {"mean gray below, at the limit", 0, 1, 102.0, true},
        {"mean gray above, under it", 0, 0, 101.9, false},
        {"mean gray below, over it", 0, 1, 102.1, false},
    };
    for (const Row& row : rows) {
        m().MotionDetectionMode = row.mode;
        m().MonitorGrayType = row.grayType;
        // TriggerFrames 5 keeps any action from firing, so ConsecutiveCount shows whether the
        // frame met the condition. Counts must exceed 30 of the 100 pixels. Mean gray is compared
        // inclusively against 102, from above for gray type 0 and from below for type 1.
        m().MaxGrayLevel = 40.0;  // 40 % of 255 = 102
        m().ConsecutiveCount = 0;
        m().TriggerFrames = 5;
        Evaluate(row.value);
        EXPECT_EQ(m().ConsecutiveCount, row.meets ? 1 : 0) << row.name;
    }
}

TEST_F(EvaluateFrameTest, ZeroThresholdMeetsAnyNonZeroCount) {
    m().MonitorThresholdRelate = 0.0;
    m().TriggerFrames = 5;
    // With a zero threshold the limit is still strict: 0 fails and 1 meets.
    Evaluate(0.0);
    EXPECT_EQ(m().ConsecutiveCount, 0);
    Evaluate(1.0);
    EXPECT_EQ(m().ConsecutiveCount, 1);
}

TEST_F(EvaluateFrameTest, MarkFrameIsSetEachTimeTheCountIsReached) {
    m().TriggerType = 5;
    m().TriggerFrames = 3;
    SwitchDetectionOn();
    std::vector<bool> marking;
    for (int i = 1; i <= 7; ++i) {
        Evaluate(kMeets);
        marking.push_back(m().MarkFramesActive);
    }
    // Marking is active only on the frame where the count reaches 3. The count then restarts, so
    // frames 4 and 5 are off, 6 is on and 7 is off; a failing frame turns it off.
    EXPECT_EQ(marking, (std::vector<bool>{false, false, true, false, false, true, false}));
    Evaluate(kFails);
    EXPECT_FALSE(m().MarkFramesActive);
}

TEST_F(EvaluateFrameTest, QuerySaveBookmarksWhileMarking) {
    m().TriggerType = 5;
    m().LastFrameSeconds = 1000;
    m().LastFrameMilliseconds = 7;
    m().ShowAsUTC = true;
    SwitchDetectionOn();
    CVarBool keep;
    const CParamList args{CCommandParam(&keep)};
    ws().core.querySave->Fire(args);
    EXPECT_TRUE(ws().Bookmarks().empty()) << "not marking yet";

    ws().sequence.SetRecordingPosition(17);
    // Marking now active, the next save request adds one bookmark at recording position 17. In
    // UTC, 1000 s plus 7 ms reads 00:16:40.007 in the time text.
    Evaluate(kMeets);
    ws().core.querySave->Fire(args);
    const auto bookmarks = ws().Bookmarks();
    ASSERT_EQ(bookmarks.size(), 1u);
    EXPECT_EQ(bookmarks[0].name, "MotionDetection Event");
    EXPECT_EQ(bookmarks[0].framePosition, 17u);
    EXPECT_EQ(bookmarks[0].seconds, 1000);
    EXPECT_EQ(bookmarks[0].milliseconds, 7);
    EXPECT_EQ(bookmarks[0].timeText, "Thu Jan 01 00:16:40.007");
    EXPECT_TRUE(bookmarks[0].secondText.isEmpty());
    EXPECT_EQ(bookmarks[0].flag, 1);
}

TEST_F(EvaluateFrameTest, MarkFrameOnceSwitchesDetectionOffAtTheNextSavedImage) {
    m().TriggerType = 8;
    SwitchDetectionOn();
    // Type 8 marks without switching anything off. The toggle off is posted only after the next
    // save request has bookmarked the frame.
    Evaluate(kMeets);
    EXPECT_FALSE(ToggledOff());
    CVarBool keep;
    ws().core.querySave->Fire({CCommandParam(&keep)});
    EXPECT_EQ(ws().Bookmarks().size(), 1u);
    EXPECT_TRUE(ToggledOff());
}

TEST_F(EvaluateFrameTest, ThePlaybackSourceFeedsTheChartButNeverActs) {
    m().TriggerType = 3;
    SwitchDetectionOn();
    m().SourceFromCamera = false;
    m().SetImageSource(false);
    Evaluate(kMeets);
    Evaluate(kMeets);
    EXPECT_EQ(ws().prePosts, 0);
    EXPECT_EQ(m().ConsecutiveCount, 0);
    // Frames from playback are still charted, but they never count or act.
    EXPECT_EQ(m().MainDialog->AbsDiffDialog->Values(0).size(), 3);  // the set-up frame and these two
    EXPECT_DOUBLE_EQ(m().MainDialog->AbsDiffDialog->Values(0).back(), kMeets);
}

TEST_F(EvaluateFrameTest, CameraSourceCountsButDoesNotActWhileSubscribedToPlayback) {
    m().TriggerType = 3;
    m().TriggerFrames = 2;
    SwitchDetectionOn();
    m().SubscribedToCamera = false;
    Evaluate(kMeets);
    Evaluate(kMeets);
    Evaluate(kMeets);
    EXPECT_EQ(ws().prePosts, 0);
    // While subscribed to playback, camera frames count (3 in a row) but take no action, so the
    // count is never reset.
    EXPECT_EQ(m().ConsecutiveCount, 3);
}

TEST_F(EvaluateFrameTest, ARoiThatDiffersFromTheSettingsIsStoredAndShown) {
    // An ROI passed in that differs from the settings is written back into them.
    m().EvaluateFrame(5, 6, 70, 80, 255, 0.0, 0.0);
    EXPECT_EQ(m().OffsetX, 5);
    EXPECT_EQ(m().OffsetY, 6);
    EXPECT_EQ(m().Width, 70);
    EXPECT_EQ(m().Height, 80);
}

TEST_F(EvaluateFrameTest, ChartsGetPercentages) {
    m().MotionDetectionMode = 1;
    // Percentages are taken of the full-scale level: 51 of 255 is 20 % and 1023.75 of 4095 is 25
    // %. In count mode, 25 of the 100-pixel area is 25 %.
    m().EvaluateFrame(0, 0, 10, 10, 255, 25.0, 51.0);
    EXPECT_DOUBLE_EQ(m().MainDialog->AbsDiffDialog->Values(0).back(), 25.0);
    EXPECT_DOUBLE_EQ(m().MainDialog->AbsDiffDialog->Values(1).back(), 20.0);
    m().MotionDetectionMode = 0;
    m().EvaluateFrame(0, 0, 10, 10, 4095, 1023.75, 0.0);
    EXPECT_DOUBLE_EQ(m().MainDialog->MeanGrayDialog->Values(0).back(), 25.0);
    m().MotionDetectionMode = 3;
    m().EvaluateFrame(0, 0, 10, 10, 255, 10.0, 0.0);
    EXPECT_DOUBLE_EQ(m().MainDialog->AdaptiveEdgeDialog->Values(0).back(), 10.0);
}

TEST_F(EvaluateFrameTest, AnEmptyRoiFeedsNoShareAndNeverMeetsTheCondition) {
    m().TriggerType = 3;
    SwitchDetectionOn();
    const auto before = m().MainDialog->AbsDiffDialog->Values(0).size();
    // An ROI of 0 x 0 adds no chart value and takes no action.
    m().EvaluateFrame(0, 0, 0, 0, 255, 0.0, 0.0);
    EXPECT_EQ(m().MainDialog->AbsDiffDialog->Values(0).size(), before);
    EXPECT_EQ(ws().prePosts, 0);
}

TEST(EvaluateFrameBroadcast, ActsOnEveryWorkspaceThatAccepts) {
    Harness h({"A", "B", "C"});
    h.StartAll();
    CMotionDetectionModule& m = h.Module(0);
    m.MotionDetectionMode = 1;
    // Workspace 1 refuses, so only workspaces 0 and 2 start recording.
    m.TriggerType = 6;  // "Record Start Once": each accepting workspace also asks for a toggle
    m.Broadcast = true;
    h.Ws(1).refuse = true;
    h.DetectOn(0);
    m.EvaluateFrame(0, 0, 10, 10, 255, kMeets, 0.0);
    EXPECT_EQ(h.Ws(0).starts, 1);
    EXPECT_EQ(h.Ws(1).starts, 0);
    EXPECT_EQ(h.Ws(2).starts, 1);
    EXPECT_TRUE(m.TriggerFired);
    Harness::DeliverPosted();
    // Each of the two accepting workspaces posts a toggle, so detection goes off and then on
    // again.
    EXPECT_TRUE(m.DetectOn) << "two toggle requests: off and on again";
}

TEST(EvaluateFrameBroadcast, QuerySaveSkipsAWorkspaceWithoutSequence) {
    Harness h({"A", "B", "C"});
    h.StartAll();
    CMotionDetectionModule& m = h.Module(0);
    m.TriggerType = 5;
    m.Broadcast = true;
    m.MarkFramesActive = true;
    h.Ws(1).hasSequence = false;
    CVarBool keep;
    // One save request while broadcasting bookmarks every workspace that has a sequence; workspace
    // 1 is skipped.
    h.Ws(0).core.querySave->Fire({CCommandParam(&keep)});
    EXPECT_EQ(h.Ws(0).Bookmarks().size(), 1u);
    EXPECT_EQ(h.Ws(1).Bookmarks().size(), 0u);
    EXPECT_EQ(h.Ws(2).Bookmarks().size(), 1u);
}

TEST(StopMarking, ClearsMarking) {
    Harness h;
    h.Start();
    h.Module().MarkFramesActive = true;
    h.Module().StopMarking(0);
    EXPECT_FALSE(h.Module().MarkFramesActive);
}
