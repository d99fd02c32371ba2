/*
 * Tests the text forms of timestamps and durations and the span between two timestamps. A
 * timestamp reads as weekday, month, day and time, with an optional fraction of milliseconds,
 * microseconds or a fraction of a second, shown either in UTC or in local time. Negative seconds
 * give the fixed no-date text. Durations carry an optional leading minus and hours that do not
 * wrap at a day. ScopedTimeZone sets TZ for one test and puts back the previous zone afterwards,
 * so the other tests keep the zone of the environment.
 */
#include "script/TimestampText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

constexpr int32_t kMonday = 1260159017;  // Mon Dec 07 2009 04:10:17 UTC

// Runs the test body with the local time zone set to `zone`, restoring it afterwards.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone) {
        // The old value is copied into a string before setenv, which may replace the memory that
        // getenv returned.
        const char* old = std::getenv("TZ");
        hadZone_ = old != nullptr;
        if (hadZone_) oldZone_ = old;
        setenv("TZ", zone, 1);
        // tzset makes the C library reread TZ, so the local-time conversions use the new zone.
        tzset();
    }
    ~ScopedTimeZone() {
        if (hadZone_)
            setenv("TZ", oldZone_.c_str(), 1);
        else
            unsetenv("TZ");
        // Rereading after the restore returns the later tests to the original zone.
        tzset();
    }

private:
    bool hadZone_ = false;
    std::string oldZone_;
};

}  // namespace

TEST(TimestampText, DateTextsInUtc) {
    struct Row {
        const char* name;
        QString text;
        QString expected;
    };
    // Milliseconds are padded to at least three digits but not clipped, so 1234 prints as four
    // digits. Seconds 983682367 give day 04 with its leading zero.
    const Row rows[] = {
        {"seconds", FormatTimestamp(kMonday, true), "Mon Dec 07 04:10:17"},
        {"milliseconds", FormatTimestampMs(kMonday, 7, true), "Mon Dec 07 04:10:17.007"},
        {"no milliseconds", FormatTimestampMs(kMonday, 0, true), "Mon Dec 07 04:10:17.000"},
        {"most milliseconds", FormatTimestampMs(kMonday, 999, true), "Mon Dec 07 04:10:17.999"},
        {"too many milliseconds", FormatTimestampMs(kMonday, 1234, true), "Mon Dec 07 04:10:17.1234"},
        {"microseconds", FormatTimestampUs(kMonday, 7, 45, true), "Mon Dec 07 04:10:17.007045"},
        {"no sub-seconds", FormatTimestampUs(kMonday, 0, 0, true), "Mon Dec 07 04:10:17.000000"},
        {"fraction", FormatTimestampFraction(kMonday, 0.25, true), "Mon Dec 07 04:10:17.25"},
        {"fraction rounding up", FormatTimestampFraction(kMonday, 0.996, true), "Mon Dec 07 04:10:17.00"},
        {"fraction 0.999", FormatTimestampFraction(kMonday, 0.999, true), "Mon Dec 07 04:10:17.00"},
        {"epoch", FormatTimestamp(0, true), "Thu Jan 01 00:00:00"},
        {"last 32-bit second", FormatTimestamp(2147483647, true), "Tue Jan 19 03:14:07"},
        {"single-digit day", FormatTimestamp(983682367, true), "Sun Mar 04 05:06:07"},
    };
    for (const Row& row : rows) EXPECT_EQ(row.text, row.expected) << row.name;
}

TEST(TimestampText, SecondsBefore1970HaveTheNoDateText) {
    const QString none = QString::fromLatin1(kNoDateText);
    // 19 is the width of a dated text such as "Mon Dec 07 04:10:17", so both forms line up.
    EXPECT_EQ(none.size(), 19);
    EXPECT_EQ(FormatTimestamp(-1, true), none);
    EXPECT_EQ(FormatTimestamp(INT32_MIN, false), none);
    // The millisecond part is still appended after the no-date text.
    EXPECT_EQ(FormatTimestampMs(-86400, 5, true), none + ".005");
}

TEST(TimestampText, LocalTimeFollowsTheTimeZone) {
    ScopedTimeZone zone("XST-3");  // three hours east of UTC
    // The zone is three hours ahead of UTC, so the local text reads 07:10:17 where the UTC text
    // reads 04:10:17.
    EXPECT_EQ(FormatTimestamp(kMonday, false), "Mon Dec 07 07:10:17");
    EXPECT_EQ(FormatTimestampUs(kMonday, 1, 2, false), "Mon Dec 07 07:10:17.001002");
    // With the UTC flag set, the zone makes no difference.
    EXPECT_EQ(FormatTimestamp(kMonday, true), "Mon Dec 07 04:10:17");
}

TEST(TimestampText, Durations) {
    struct Row {
        const char* name;
        QString text;
        QString expected;
    };
    const Row rows[] = {
        {"minutes", FormatDuration(723, 4, false), "0:12:03.004"},
        {"under a minute", FormatDuration(59, 999, false), "0:00:59.999"},
        {"hours not wrapped", FormatDuration(25 * 3600 + 61, 5, false), "25:01:01.005"},
        {"zero", FormatDuration(0, 0, false), "0:00:00.000"},
        {"negative", FormatDuration(723, 4, true), "-0:12:03.004"},
        {"microseconds", FormatDurationUs(723, 4, 5, false), "0:12:03.004005"},
        {"negative microseconds", FormatDurationUs(3600, 0, 999, true), "-1:00:00.000999"},
    };
    for (const Row& row : rows) EXPECT_EQ(row.text, row.expected) << row.name;
}

TEST(TimestampText, TimeSpanBothWays) {
    struct Row {
        const char* name;
        int32_t s1;
        uint16_t ms1, us1;
        int32_t s2;
        uint16_t ms2, us2;
        int32_t seconds;
        int16_t milliseconds, microseconds;
        bool positive;
    };
    // The span is the size of the second time minus the first, and positive says whether the
    // second time is not earlier. For example, 10.900 to 11.100 borrows a second and gives 0 s 200
    // ms forward. 10.000999 to 12.000000 borrows twice and gives 1 s 999 ms 1 us.
    const Row rows[] = {
        {"forward with borrow", 10, 900, 0, 11, 100, 0, 0, 200, 0, true},
        {"backward with borrow", 11, 100, 0, 10, 900, 0, 0, 200, 0, false},
        {"equal", 5, 5, 5, 5, 5, 5, 0, 0, 0, true},
        {"microseconds only, backward", 5, 5, 6, 5, 5, 5, 0, 0, 1, false},
        {"double borrow", 10, 0, 999, 12, 0, 0, 1, 999, 1, true},
        {"double borrow, backward", 12, 0, 0, 10, 0, 999, 1, 999, 1, false},
        {"across the epoch", -2, 500, 0, 1, 0, 0, 2, 500, 0, true},
    };
    for (const Row& row : rows) {
        // The outputs start at -7 and positive starts inverted, so each expectation shows the call
        // wrote that output.
        int32_t seconds = -7;
        int16_t milliseconds = -7, microseconds = -7;
        bool positive = !row.positive;
        ComputeTimeSpan(row.s1, row.ms1, row.us1, row.s2, row.ms2, row.us2, seconds, milliseconds, microseconds,
                        positive);
        EXPECT_EQ(seconds, row.seconds) << row.name;
        EXPECT_EQ(milliseconds, row.milliseconds) << row.name;
        EXPECT_EQ(microseconds, row.microseconds) << row.name;
        EXPECT_EQ(positive, row.positive) << row.name;
    }
}
