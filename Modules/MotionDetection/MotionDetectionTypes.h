#pragma once
// The numbered choices of the motion detection settings, with the numbers that are stored in the
// profile and used as list indexes by the main dialog.

#include "zorvex/ZMotionDetection.h"

#include <cstdint>

// TriggerType: what the trigger does once the condition has held for TriggerFrames frames. The
// value is the index in the main dialog's "Event to Trigger:" list.
enum eTriggerType : int32_t {
    TRIGGER_NOT_SELECTED = 0,         // "Not Selected": nothing
    TRIGGER_RECORD_START = 1,         // "Record Start"
    TRIGGER_RECORD_STOP = 2,          // "Record Stop"
    TRIGGER_PRE_POST_CONTINUOUS = 3,  // "Pre/Post Continuous"
    TRIGGER_PRE_POST_ONCE = 4,        // "Pre/Post Once": fires, then switches detection off
    TRIGGER_MARK_FRAME = 5,           // "Mark Frame": saved images get a bookmark while it holds
    TRIGGER_RECORD_START_ONCE = 6,    // "Record Start Once"
    TRIGGER_RECORD_STOP_ONCE = 7,     // "Record Stop Once"
    TRIGGER_MARK_FRAME_ONCE = 8,      // "Mark Frame Once": the next saved image, then detection off
};

// The trigger types that mark saved images instead of acting on the recording.
constexpr bool IsMarkTrigger(int32_t type) { return type == TRIGGER_MARK_FRAME || type == TRIGGER_MARK_FRAME_ONCE; }

// MotionDetectionMode: the measure. The values are the imaging library's detection modes
// (eZMotionDetectionMode): Z_MOTION_MEAN_GRAY 0, Z_MOTION_ABS_DIFF 1, Z_MOTION_EDGE 2,
// Z_MOTION_ADAPTIVE_EDGE 3. The main dialog's algorithm list offers the first two.

// MonitorGrayType: how the mean gray measure compares with its threshold.
enum eMonitorGrayType : int32_t {
    GRAY_ABOVE_THRESHOLD = 0,  // "Above Threshold": value >= limit
    GRAY_BELOW_THRESHOLD = 1,  // "Below Threshold": value <= limit
};
