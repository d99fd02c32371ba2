#pragma once
// Frame timestamps: (seconds since 1970 UTC as signed 32-bit, milliseconds, microseconds).
#include <cstdint>

// -1, 0 or 1 when the first timestamp is earlier than, equal to or later than the second.
int CompareTimestamps(int32_t seconds1, uint16_t milliseconds1, uint16_t microseconds1, int32_t seconds2,
                      uint16_t milliseconds2, uint16_t microseconds2);

// The span from the first timestamp to the second as a magnitude (seconds, milliseconds and
// microseconds, the two sub-second parts in 0..999 for valid inputs) and `positive`, true when
// the second timestamp is not earlier than the first.
void ComputeTimeDifference(int32_t seconds1, uint16_t milliseconds1, uint16_t microseconds1, int32_t seconds2,
                           uint16_t milliseconds2, uint16_t microseconds2, int32_t& seconds, int16_t& milliseconds,
                           int16_t& microseconds, bool& positive);
