#pragma once
// Texts of frame timestamps (seconds since 1970 UTC, milliseconds, microseconds) and of time
// spans, and the span between two timestamps.
//
// The date part is the first 19 characters of the classic date text, in UTC or in local time:
// weekday, month, day with a leading zero, hh:mm:ss, e.g. "Mon Dec 07 04:10:17" (no year).
// Seconds before 1970 (negative), or seconds the time conversion rejects, have no date: the
// date part is then kNoDateText, "--- --- -- --:--:--". Sub-second parts print at least three
// digits (a value of 1234 prints all four).

#include <QString>
#include <cstdint>

// The date part that stands for seconds that cannot be converted.
inline constexpr const char* kNoDateText = "--- --- -- --:--:--";

// "Mon Dec 07 04:10:17".
QString FormatTimestamp(int32_t seconds, bool utc);
// "Mon Dec 07 04:10:17.007".
QString FormatTimestampMs(int32_t seconds, uint16_t milliseconds, bool utc);
// "Mon Dec 07 04:10:17.007045".
QString FormatTimestampUs(int32_t seconds, uint16_t milliseconds, uint16_t microseconds, bool utc);
// The date, a point and the last two characters of the fraction printed with "%.2f"
// (0.25 gives ".25"; 0.996 gives ".00" without carrying into the seconds).
QString FormatTimestampFraction(int32_t seconds, double fraction, bool utc);

// A span as hours:minutes:seconds.milliseconds, "-" in front when `negative`; the caller passes
// the magnitude. Hours are not wrapped: 723 s, 4 ms gives "0:12:03.004".
QString FormatDuration(int32_t seconds, int16_t milliseconds, bool negative);
// The same with the microseconds after the milliseconds: "0:12:03.004005".
QString FormatDurationUs(int32_t seconds, int16_t milliseconds, int16_t microseconds, bool negative);

// The span from the first timestamp to the second as a magnitude (sub-second parts in 0..999
// for valid inputs) and `positive`, true when the second is not earlier than the first.
void ComputeTimeSpan(int32_t seconds1, uint16_t milliseconds1, uint16_t microseconds1, int32_t seconds2,
                     uint16_t milliseconds2, uint16_t microseconds2, int32_t& seconds, int16_t& milliseconds,
                     int16_t& microseconds, bool& positive);
