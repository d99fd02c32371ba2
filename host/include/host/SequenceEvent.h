#pragma once
#include <QString>
#include <cstdint>

// A bookmark in a recorded sequence, handed to CWorkspace::AddSequenceEvent. Shared with the
// host; fields in this order.
struct CSequenceEvent {
    QString name;                // e.g. "MotionDetection Event"
    uint32_t framePosition = 0;  // the sequence's recording position when the bookmark was made
    int32_t seconds = 0;         // frame timestamp, seconds since 1970 UTC
    uint16_t milliseconds = 0;   // frame timestamp, milliseconds
    QString timeText;            // the timestamp as text
    QString secondText;          // a second text; may be empty
    uint8_t flag = 1;
};
