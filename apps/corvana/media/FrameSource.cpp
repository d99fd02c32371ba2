/*
 * Helpers shared by frame sources: recording a read error, and converting an image's split
 * timestamp to and from one count of microseconds.
 */
#include "corvana/FrameSource.h"

#include "platform/DebugOutput.h"
#include "zorvex/ZImage.h"

namespace corvana {

ReadStatus FrameSource::Fail(const QString& message) {
    lastError_ = message;
    platform::OutputDebugLine(message);
    return ReadStatus::Error;
}

int64_t TimestampMicros(const ZImage& image) {
    return int64_t{image.GetTimestamp()} * 1'000'000 + int64_t{image.GetTimestampMS()} * 1'000 + image.GetTimestampUS();
}

void SetTimestampMicros(ZImage& image, int64_t micros) {
    // Floor division keeps milliseconds and microseconds in 0..999 before 1970 as well.
    int64_t seconds = micros / 1'000'000;
    int64_t rest = micros % 1'000'000;
    // Example: -1,500 µs truncates to 0 s and -1,500, which becomes -1 s and 998,500, so it is
    // stored as -1 s, 998 ms and 500 µs.
    if (rest < 0) {
        rest += 1'000'000;
        --seconds;
    }
    image.SetTimestamp(static_cast<int32_t>(seconds), static_cast<uint16_t>(rest / 1'000),
                       static_cast<uint16_t>(rest % 1'000));
}

}  // namespace corvana
