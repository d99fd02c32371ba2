/*
 * Checks, row by row, that a microsecond timestamp written into an image splits into whole
 * seconds, milliseconds and microseconds and that the image reads back the same count. Each row
 * names its case, and the name becomes the test's suffix.
 */
#include "corvana/FrameSource.h"

#include "MediaTestSupport.h"

#include <gtest/gtest.h>

namespace {

struct TimestampRow {
    const char* name;
    int64_t micros;
    int32_t seconds;
    uint16_t milliseconds;
    uint16_t microseconds;
};
void PrintTo(const TimestampRow& row, std::ostream* out) { *out << row.name; }

class TimestampMicros : public testing::TestWithParam<TimestampRow> {};

TEST_P(TimestampMicros, SplitsIntoTheImageFieldsAndBack) {
    const TimestampRow& row = GetParam();
    media_test::ImagePtr image = media_test::NewImage();
    corvana::SetTimestampMicros(*image, row.micros);
    EXPECT_EQ(image->GetTimestamp(), row.seconds);
    EXPECT_EQ(image->GetTimestampMS(), row.milliseconds);
    EXPECT_EQ(image->GetTimestampUS(), row.microseconds);
    EXPECT_EQ(corvana::TimestampMicros(*image), row.micros);
}

// Seconds are floored, so the two sub-second parts stay in 0..999. For example, -1 µs gives -1 s +
// 999 ms + 999 µs, and 999'999 µs gives 0 s, 999 ms, 999 µs. The last row puts the largest int32_t
// second in the seconds field.
INSTANTIATE_TEST_SUITE_P(
    Rows, TimestampMicros,
    testing::Values(TimestampRow{"Epoch", 0, 0, 0, 0},
                    TimestampRow{"DemoStartPlusOneFrame", 1'704'067'200'033'333, 1'704'067'200, 33, 333},
                    TimestampRow{"LastMicrosecondOfASecond", 999'999, 0, 999, 999},
                    TimestampRow{"BeforeEpochKeepsPartsPositive", -1, -1, 999, 999},
                    TimestampRow{"Latest32BitSecond", int64_t{2'147'483'647} * 1'000'000 + 5, 2'147'483'647, 0, 5}),
    [](const testing::TestParamInfo<TimestampRow>& info) { return info.param.name; });

}  // namespace
