// EvaluateFrame: whether a measured frame meets the condition, the count of such frames in a
// row, the trigger action on the recording of the target workspaces, and the chart feed; and
// RequestDetectToggle, by which the once-only triggers switch detection off.
#include "MotionDetectionModule.h"

#include "MotionDetectionDlg.h"
#include "MotionDetectionROIDlg.h"
#include "SettingDialogs.h"
#include "TriggerTargets.h"
#include "platform/WindowMessages.h"

#include <cmath>

void CMotionDetectionModule::EvaluateFrame(int32_t x, int32_t y, int32_t w, int32_t h, int32_t maxGray, double value,
                                           double level) {
    { std::lock_guard barrier(ModuleLock); }  // waits while StopMarking runs

    // A changed rectangle is stored and the ROI dialog is told by a posted message, since this
    // runs on the worker thread.
    if (x != OffsetX || y != OffsetY || w != Width || h != Height) {
        OffsetX = x;
        OffsetY = y;
        Width = w;
        Height = h;
        platform::PostMessage(RoiDialog, CMotionDetectionROIDlg::WM_REFRESH_ROI, 0, 0);
    }

    const int32_t mode = MotionDetectionMode;
    const int32_t type = TriggerType;
    // The product is 64-bit, so large ROIs cannot overflow it; 50000 x 50000 would exceed int32.
    const int64_t area = int64_t{w} * h;

    // Frames from other sources are only charted, never judged.
    if (SourceFromCamera) {
        bool meets;
        if (mode == Z_MOTION_MEAN_GRAY) {
            // The limit is MaxGrayLevel percent of full scale: for 8-bit, maxGray 255 at 40
            // percent gives 102.
            const double limit = maxGray * MaxGrayLevel / 100.0;
            meets = MonitorGrayType == GRAY_BELOW_THRESHOLD ? value <= limit : value >= limit;
        } else {
            // Other measures need more changed pixels than the share: a 100x50 ROI at 2.5 percent
            // gives trunc(125.0), so 126 pixels are needed.
            meets = value > std::trunc(static_cast<double>(area) * MonitorThresholdRelate / 100.0);
        }

        if (!meets) {
            // A miss resets the run, re-arms the once-only pre/post trigger and stops mark
            // triggers.
            ConsecutiveCount = 0;
            PrePostOnceArmed = true;
            if (IsMarkTrigger(type)) MarkFramesActive = false;
        } else if (++ConsecutiveCount < TriggerFrames) {
            if (IsMarkTrigger(type)) MarkFramesActive = false;
        } else if (SubscribedToCamera) {
            // The run restarts after each action: with TriggerFrames 3, the action repeats every
            // third meeting frame.
            ConsecutiveCount = 0;
            // Every target sees the latches as they were before this frame's action.
            const bool fired = TriggerFired;
            const bool prePostArmed = PrePostOnceArmed;
            bool acted = false;
            ForEachTarget(
                [&](CWorkspace* target) { acted = TriggerAction(target, type, fired, prePostArmed) || acted; });
            if (acted) {
                if (type == TRIGGER_RECORD_START || type == TRIGGER_RECORD_STOP ||
                    type == TRIGGER_PRE_POST_CONTINUOUS || type == TRIGGER_RECORD_START_ONCE ||
                    type == TRIGGER_RECORD_STOP_ONCE) {
                    // From here on, a set TriggerFired makes TriggerAction return false for these
                    // types.
                    TriggerFired = true;
                } else if (type == TRIGGER_PRE_POST_ONCE) {
                    PrePostOnceArmed = false;
                    TriggerFired = true;
                }
            }
        }
    }
    FeedChart(mode, area, maxGray, value, level);
}

// Each recording case acts only when the latches allow it and the target accepts; the once-only
// types also post the detect toggle.
bool CMotionDetectionModule::TriggerAction(CWorkspace* target, int32_t type, bool fired, bool prePostArmed) {
    switch (type) {
    case TRIGGER_RECORD_START:
    case TRIGGER_RECORD_START_ONCE:
        if (fired || !target->CanStartRecording()) return false;
        target->StartRecording();
        if (type == TRIGGER_RECORD_START_ONCE) RequestDetectToggle();
        return true;
    case TRIGGER_RECORD_STOP:
    case TRIGGER_RECORD_STOP_ONCE:
        if (fired || !target->CanStopRecording()) return false;
        target->StopRecording();
        if (type == TRIGGER_RECORD_STOP_ONCE) RequestDetectToggle();
        return true;
    case TRIGGER_PRE_POST_CONTINUOUS:
        if (fired || !target->CanTriggerPrePost()) return false;
        target->TriggerPrePost();
        return true;
    case TRIGGER_PRE_POST_ONCE:
        if (!prePostArmed || fired || !target->CanTriggerPrePost()) return false;
        target->TriggerPrePost();
        RequestDetectToggle();
        return true;
    case TRIGGER_MARK_FRAME:
    // Marking needs no target, so it reports acted for each one.
    case TRIGGER_MARK_FRAME_ONCE: MarkFramesActive = true; return true;
    default: return true;
    }
}

void CMotionDetectionModule::FeedChart(int32_t mode, int64_t area, int32_t maxGray, double value, double level) {
    if (MainDialog == nullptr) return;
    // An empty ROI has no share to show.
    const bool hasArea = area > 0;
    switch (mode) {
    case Z_MOTION_MEAN_GRAY:
        // Charted as percent: mean gray 128 of 255 charts as about 50.2.
        if (maxGray > 0) MainDialog->MeanGrayDialog->AddValue(value * 100.0 / maxGray, 0);
        break;
    case Z_MOTION_ABS_DIFF:
        if (hasArea) MainDialog->AbsDiffDialog->AddValue(value * 100.0 / static_cast<double>(area), 0);
        if (maxGray > 0) MainDialog->AbsDiffDialog->AddValue(level * 100.0 / maxGray, 1);
        break;
    case Z_MOTION_EDGE:
        if (hasArea) MainDialog->EdgeDialog->AddValue(value * 100.0 / static_cast<double>(area), 0);
        break;
    case Z_MOTION_ADAPTIVE_EDGE:
        if (hasArea) MainDialog->AdaptiveEdgeDialog->AddValue(value * 100.0 / static_cast<double>(area), 0);
        break;
    default: break;
    }
}

void CMotionDetectionModule::RequestDetectToggle() {
    // Posts a Detect button click, so the toggle runs on the interface thread as a user click
    // would.
    platform::PostMessage(MainDialog, platform::WM_COMMAND,
                          platform::MakeCommandParam(CMotionDetectionDlg::IDC_DETECT, platform::BN_CLICKED), 0);
}
