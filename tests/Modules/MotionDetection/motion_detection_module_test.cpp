/*
 * Checks a freshly constructed CMotionDetectionModule field by field against its defaults, and
 * checks that a module that was never started can be waited on and deleted.
 */
#include "MotionDetectionModule.h"

#include <gtest/gtest.h>

// Lists every setting, so any changed default in the constructor fails here rather than in a
// dialog test.
TEST(CMotionDetectionModule, ConstructionGivesTheInitialValues) {
    CMotionDetectionModule m;
    EXPECT_EQ(m.GetName(), "Motion Detection");
    EXPECT_EQ(m.GetDLLName(), "MotionDetection.dll");
    EXPECT_FALSE(m.RoiDialogShown);
    EXPECT_TRUE(m.SourceFromCamera);
    EXPECT_TRUE(m.PrePostOnceArmed);
    EXPECT_EQ(m.MonitorGrayType, 0);
    EXPECT_DOUBLE_EQ(m.MonitorThresholdRelate, 30.0);
    EXPECT_EQ(m.TriggerFrames, 1);
    EXPECT_EQ(m.TriggerType, 1);
    EXPECT_FALSE(m.OverlayColor);
    EXPECT_EQ(m.Color, 255u);
    EXPECT_EQ(m.MotionDetectionMode, 0);
    EXPECT_DOUBLE_EQ(m.MinGrayLevel, 20.0);
    EXPECT_DOUBLE_EQ(m.MaxGrayLevel, 50.0);
    EXPECT_EQ(m.SolbelMode, 0);
    EXPECT_TRUE(m.RefByPrevious);
    EXPECT_DOUBLE_EQ(m.AbsDiffThreshold, 50.0);
    EXPECT_TRUE(m.ResetPreviousImage);
    EXPECT_TRUE(m.ResetBackgroundImage);
    EXPECT_DOUBLE_EQ(m.AdaptureThreshold, 15.0);
    EXPECT_EQ(m.OffsetX, 0);
    EXPECT_EQ(m.OffsetY, 20);
    EXPECT_EQ(m.Width, 0);
    EXPECT_EQ(m.Height, 0);
    EXPECT_EQ(m.ConsecutiveCount, 0);
    EXPECT_FALSE(m.SubscribedToCamera);
    // TriggerFired starts true, and pressing Detect On clears it, as the main dialog test shows.
    EXPECT_TRUE(m.TriggerFired);
    EXPECT_FALSE(m.MarkFramesActive);
    EXPECT_EQ(m.LastFrameSeconds, 0);
    EXPECT_EQ(m.LastFrameMilliseconds, 0);
    EXPECT_EQ(m.LastFrameMicroseconds, 0);
    EXPECT_FALSE(m.CommandsEnabled);
    EXPECT_FALSE(m.DetectOn);
    EXPECT_FALSE(m.ShowAsUTC);
    EXPECT_FALSE(m.Broadcast);
}

TEST(CMotionDetectionModule, DestroyingAModuleThatWasNeverStartedIsSafe) {
    auto* m = new CMotionDetectionModule();
    // WaitForEvents must return on a module that was never started; the delete then goes through
    // the CModule base pointer.
    m->WaitForEvents();
    delete static_cast<CModule*>(m);
}
