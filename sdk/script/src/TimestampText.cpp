/*
 * Turns timestamps and durations into Latin-1 text. A timestamp starts with the 19-character date
 * from DateText, in local time or UTC, and appends a fractional part. A duration is
 * hours:minutes:seconds with a millisecond part. ComputeTimeSpan passes its arguments unchanged to
 * ComputeTimeDifference.
 */
#include "script/TimestampText.h"

#include "zorvex/ZTimestamp.h"

#include <cstdio>
#include <ctime>

namespace {

constexpr const char* kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The 19-character date part "Www Mmm dd hh:mm:ss", or kNoDateText.
QString DateText(int32_t seconds, bool utc) {
    // Negative seconds or a failed conversion give kNoDateText; the callers still append their
    // fractions to it.
    if (seconds < 0) return QString::fromLatin1(kNoDateText);
    const std::time_t time = seconds;
    std::tm parts{};
    const bool converted = utc ? gmtime_r(&time, &parts) != nullptr : localtime_r(&time, &parts) != nullptr;
    // The range checks keep the weekday and month table lookups in bounds.
    if (!converted || parts.tm_wday < 0 || parts.tm_wday > 6 || parts.tm_mon < 0 || parts.tm_mon > 11)
        return QString::fromLatin1(kNoDateText);
    char text[64];
    std::snprintf(text, sizeof text, "%s %s %02d %02d:%02d:%02d", kWeekdays[parts.tm_wday], kMonths[parts.tm_mon],
                  parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
    return QString::fromLatin1(text);
}

// Hours, then minutes and seconds of the hour, of a span in seconds.
struct SpanParts {
    int hours;
    int minutes;
    int seconds;
};
// Hours are not wrapped at 24: 3725 gives 1, 2, 5, and 90000 gives 25, 0, 0.
SpanParts SplitSeconds(int32_t seconds) { return {seconds / 3600, (seconds / 60) % 60, seconds % 60}; }

}  // namespace

QString FormatTimestamp(int32_t seconds, bool utc) { return DateText(seconds, utc); }

QString FormatTimestampMs(int32_t seconds, uint16_t milliseconds, bool utc) {
    char text[16];
    // Pads to three digits, e.g. 7 gives ".007". Values above 999 print more digits.
    std::snprintf(text, sizeof text, ".%.3hu", milliseconds);
    return DateText(seconds, utc) + QLatin1String(text);
}

QString FormatTimestampUs(int32_t seconds, uint16_t milliseconds, uint16_t microseconds, bool utc) {
    char text[24];
    // Milliseconds then microseconds, each three digits: 12 and 5 give ".012005".
    std::snprintf(text, sizeof text, ".%.3hu%03hu", milliseconds, microseconds);
    return DateText(seconds, utc) + QLatin1String(text);
}

QString FormatTimestampFraction(int32_t seconds, double fraction, bool utc) {
    char text[352];  // room for any double printed with "%.2f"
    std::snprintf(text, sizeof text, "%.2f", fraction);
    // Keeps the last two characters of the rounded text: 0.456 becomes "0.46", giving "46", while
    // 0.999 becomes "1.00", giving "00".
    return DateText(seconds, utc) + QLatin1Char('.') + QString::fromLatin1(text).right(2);
}

QString FormatDuration(int32_t seconds, int16_t milliseconds, bool negative) {
    const SpanParts parts = SplitSeconds(seconds);
    char text[64];
    // With 3725 seconds, 40 ms and negative set, this gives "-1:02:05.040".
    std::snprintf(text, sizeof text, "%s%d:%.2d:%.2d.%.3d", negative ? "-" : "", parts.hours, parts.minutes,
                  parts.seconds, milliseconds);
    return QString::fromLatin1(text);
}

QString FormatDurationUs(int32_t seconds, int16_t milliseconds, int16_t microseconds, bool negative) {
    const SpanParts parts = SplitSeconds(seconds);
    char text[80];
    std::snprintf(text, sizeof text, "%s%d:%.2d:%.2d.%.3d%.3d", negative ? "-" : "", parts.hours, parts.minutes,
                  parts.seconds, milliseconds, microseconds);
    return QString::fromLatin1(text);
}

void ComputeTimeSpan(int32_t seconds1, uint16_t milliseconds1, uint16_t microseconds1, int32_t seconds2,
                     uint16_t milliseconds2, uint16_t microseconds2, int32_t& seconds, int16_t& milliseconds,
                     int16_t& microseconds, bool& positive) {
    // The framework's span is the imaging library's, argument for argument.
    ComputeTimeDifference(seconds1, milliseconds1, microseconds1, seconds2, milliseconds2, microseconds2, seconds,
                          milliseconds, microseconds, positive);
}
