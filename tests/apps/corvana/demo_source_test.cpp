/*
 * Checks the synthetic demo source through its public calls: the default format, identical frames
 * for identical options and seed, timestamps derived from start, index and rate, sensor noise and
 * slow lighting drift, the schedule of objects crossing the view, the 12-bit mono mode, the end
 * after a frame count, and the single error line for rejected options. Each test opens a source
 * before reading. ReadFrame steps through frames in order, while RenderFrame draws any index
 * directly, and one test checks that the two agree. Pixel checks rely on two small helpers that
 * average byte values over a rectangle or over a whole image.
 */
#include "corvana/DemoSource.h"

#include "MediaTestSupport.h"
#include "platform/DebugOutput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

using corvana::DemoOptions;
using corvana::DemoSource;
using corvana::ReadStatus;
using media_test::NewImage;
using media_test::Pixels;

// Mean absolute difference of two equally sized 8-bit images inside `area`.
double MeanDifference(const ZImage& a, const ZImage& b, const QRect& area) {
    // Both images are read through GetRedChannel as one interleaved byte array, so `at` is the
    // row-major pixel index times the channel count plus the channel; b is expected to share a's
    // width and channel count.
    const uint32_t channels = a.GetBytesPerPixel();
    double sum = 0;
    // QRect's bottom() and right() are inclusive, so the loops visit exactly width() by height()
    // pixels, matching the divisor: a 64x48 area at the origin runs y over 0..47 and x over 0..63.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            for (uint32_t c = 0; c < channels; ++c) {
                const size_t at = (static_cast<size_t>(y) * a.GetImageWidth() + x) * channels + c;
                // The uint8_t operands promote to int before the subtraction, so a negative
                // difference stays negative and abs gives its size instead of a wrapped value.
                sum += std::abs(a.GetRedChannel()[at] - b.GetRedChannel()[at]);
            }
    return sum / (static_cast<double>(area.width()) * area.height() * channels);
}

// Averages every byte of the image, so each channel of a colour frame counts equally; used to
// compare the overall brightness of whole frames.
double MeanLevel(const ZImage& image) {
    double sum = 0;
    for (uint32_t i = 0; i < image.GetImageSizeBytes(); ++i) sum += image.GetRedChannel()[i];
    return sum / image.GetImageSizeBytes();
}

TEST(DemoSource, DefaultsTo640x480Bgr24At30Fps) {
    DemoSource source;
    ASSERT_TRUE(source.Open());
    const corvana::FrameFormat format = source.Format();
    EXPECT_EQ(format.width, 640u);
    EXPECT_EQ(format.height, 480u);
    EXPECT_EQ(format.format, uint32_t{Z_FORMAT_BGR24});
    EXPECT_EQ(format.bitDepthReal, 8u);
    // An exact double comparison: the default rate must be exactly 30.
    EXPECT_EQ(format.frameRate, 30.0);

    auto image = NewImage();
    ASSERT_EQ(source.ReadFrame(*image), ReadStatus::Frame);
    EXPECT_EQ(image->GetImageFormat(), uint32_t{Z_FORMAT_BGR24});
    // 640 * 480 * 3 = 921600 bytes of interleaved BGR.
    EXPECT_EQ(image->GetImageSizeBytes(), 640u * 480u * 3u);
}

TEST(DemoSource, SameOptionsGiveTheSameFramesAndAnotherSeedDoesNot) {
    DemoOptions options;
    options.width = 96;
    options.height = 72;
    options.seed = 7;
    // Two sources with identical options must produce identical output; the third differs only in
    // its seed.
    DemoSource first(options), second(options);
    options.seed = 8;
    DemoSource other(options);
    ASSERT_TRUE(first.Open() && second.Open() && other.Open());

    auto a = NewImage(), b = NewImage(), c = NewImage(), random = NewImage();
    for (int i = 0; i < 80; ++i) {  // past the first object's entry at 2 s
        ASSERT_EQ(first.ReadFrame(*a), ReadStatus::Frame);
        ASSERT_EQ(second.ReadFrame(*b), ReadStatus::Frame);
        ASSERT_EQ(other.ReadFrame(*c), ReadStatus::Frame);
        ASSERT_EQ(Pixels(*a), Pixels(*b)) << "frame " << i;
        ASSERT_EQ(corvana::TimestampMicros(*a), corvana::TimestampMicros(*b));
        // Checked from frame 0 on, so the seed must already change the noise before any object
        // appears.
        ASSERT_NE(Pixels(*a), Pixels(*c)) << "frame " << i;
    }
    // After 80 reads the last frame read has index 79, so drawing index 79 directly must reproduce
    // the bytes that sequential reading produced.
    ASSERT_TRUE(first.RenderFrame(79, *random));
    EXPECT_EQ(Pixels(*random), Pixels(*a)) << "random access draws what reading drew";
}

// One timestamp case: the rate, a frame index, and the expected offset in microseconds from
// options.startMicros.
struct TimeRow {
    const char* name;
    double frameRate;
    uint64_t index;
    int64_t offsetMicros;
};
// Lets gtest name a failing parameter by its row name instead of dumping its bytes.
void PrintTo(const TimeRow& row, std::ostream* out) { *out << row.name; }

class DemoTimestamps : public testing::TestWithParam<TimeRow> {};

TEST_P(DemoTimestamps, AreTheStartPlusIndexOverRateInWholeMicroseconds) {
    const TimeRow& row = GetParam();
    DemoOptions options;
    options.width = 8;
    options.height = 8;
    options.frameRate = row.frameRate;
    DemoSource source(options);
    ASSERT_TRUE(source.Open());
    auto image = NewImage();
    ASSERT_TRUE(source.RenderFrame(row.index, *image));
    EXPECT_EQ(corvana::TimestampMicros(*image), options.startMicros + row.offsetMicros);
    // The timestamp stamped into the rendered image and the schedule's own FrameTimeMicros must
    // both give the same value.
    EXPECT_EQ(source.FrameTimeMicros(row.index), options.startMicros + row.offsetMicros);
}

// Offsets are index / rate seconds, rounded to the nearest microsecond. Frame 2 at 30 fps is
// 66666.67 us, stored as 66667. Frame 108000 at 30 fps is exactly 3600 s, and frame 30000 at
// 30000/1001 fps is exactly 1001 s. These results hold only if the time is computed from the index
// directly, not by adding one rounded frame period after another.
INSTANTIATE_TEST_SUITE_P(Rows, DemoTimestamps,
                         testing::Values(TimeRow{"First", 30, 0, 0}, TimeRow{"SecondAt30", 30, 1, 33'333},
                                         TimeRow{"ThirdRoundsUp", 30, 2, 66'667}, TimeRow{"ThirdExact", 30, 3, 100'000},
                                         TimeRow{"OneHourAt30NoDrift", 30, 108'000, 3'600'000'000},
                                         TimeRow{"NtscRate", 30000.0 / 1001.0, 30'000, 1'001'000'000}),
                         [](const testing::TestParamInfo<TimeRow>& info) { return info.param.name; });

TEST(DemoSource, NoiseChangesEveryFrameWhileLightingDriftsSlowly) {
    DemoOptions options;
    options.width = 64;
    options.height = 48;
    DemoSource source(options);
    ASSERT_TRUE(source.Open());
    auto first = NewImage(), second = NewImage(), later = NewImage();
    ASSERT_TRUE(source.RenderFrame(0, *first));
    ASSERT_TRUE(source.RenderFrame(1, *second));
    ASSERT_TRUE(source.RenderFrame(150, *later));  // 5 s: a quarter of the drift period, the brightest point
    const QRect all(0, 0, 64, 48);
    // Between consecutive frames the mean byte change must exceed 0.5, so noise is present, and
    // stay under 3, so nothing else changes.
    EXPECT_GT(MeanDifference(*first, *second, all), 0.5) << "sensor noise";
    EXPECT_LT(MeanDifference(*first, *second, all), 3.0) << "only noise";
    // Noise averages out over the whole frame, so one frame's drift leaves the mean level almost
    // unchanged.
    EXPECT_LT(std::abs(MeanLevel(*first) - MeanLevel(*second)), 0.5) << "drift is slow";
    // A ratio of 1.08 means the brightest point of the drift is about 8% above frame 0.
    EXPECT_NEAR(MeanLevel(*later) / MeanLevel(*first), 1.08, 0.02) << "drift is there";
}

TEST(DemoSource, ScheduleSaysWhenEachObjectIsInViewAndThePixelsAgree) {
    DemoOptions options;
    options.width = 160;
    options.height = 120;
    DemoSource source(options);
    ASSERT_TRUE(source.Open());

    const corvana::DemoCrossing first = source.Crossing(0);
    // At 30 fps, 60 frames is 2 s and 180 frames is 6 s. The checks one frame outside each end
    // show that firstFrame and lastFrame are both inclusive.
    EXPECT_GE(first.firstFrame, 60u) << "object 0 starts entering 2 s in";
    EXPECT_LE(first.lastFrame, 180u) << "and is gone 4 s later";
    EXPECT_TRUE(source.ObjectsAt(first.firstFrame - 1).empty());
    ASSERT_EQ(source.ObjectsAt(first.firstFrame).size(), 1u);
    EXPECT_EQ(source.ObjectsAt(first.firstFrame)[0].id, 0u);
    EXPECT_TRUE(source.ObjectsAt(first.lastFrame + 1).empty());
    // 180 frames at 30 fps is 6 s between the starts of consecutive crossings.
    EXPECT_EQ(source.Crossing(1).firstFrame, first.firstFrame + 180) << "one object every 6 s";

    // Where the schedule puts the object, the picture changes well beyond the noise.
    const uint64_t middle = (first.firstFrame + first.lastFrame) / 2;
    // While it enters or leaves, the object's rectangle can reach past the frame, so it is clipped
    // to the 160x120 image before it serves as the area to compare.
    const QRect object = source.ObjectsAt(middle)[0].rect.intersected(QRect(0, 0, 160, 120));
    auto empty = NewImage(), occupied = NewImage();
    // 120 frames at 30 fps is 4 s; the assertion below makes sure the schedule has nothing in view
    // then, so the comparison is against plain background.
    ASSERT_TRUE(source.RenderFrame(middle - 120, *empty));  // 4 s earlier: nothing in view
    ASSERT_TRUE(source.RenderFrame(middle, *occupied));
    ASSERT_TRUE(source.ObjectsAt(middle - 120).empty());
    // 40 is far above the mean change of under 3 that noise alone causes between frames.
    EXPECT_GT(MeanDifference(*empty, *occupied, object), 40.0);
}

TEST(DemoSource, FindsTheFrameWhereAnObjectFirstReachesAnArea) {
    DemoOptions options;
    options.width = 160;
    options.height = 120;
    DemoSource source(options);
    ASSERT_TRUE(source.Open());
    const QRect roi(60, 40, 40, 40);
    const std::optional<uint64_t> enters = source.FirstFrameOverlapping(roi, 0, 400);
    ASSERT_TRUE(enters.has_value());
    // The area lies inside the frame, so the object is already in view before it reaches the area,
    // and the first overlap comes after the crossing's first frame.
    EXPECT_GT(*enters, source.Crossing(0).firstFrame);

    auto before = NewImage(), after = NewImage();
    ASSERT_TRUE(source.RenderFrame(*enters - 1, *before));
    ASSERT_TRUE(source.RenderFrame(*enters, *after));
    // The first listed object is the one that reached the area, and its clipped overlap with the
    // area is where the pixels must change.
    const QRect entered = source.ObjectsAt(*enters)[0].rect.intersected(roi);
    EXPECT_GT(MeanDifference(*before, *after, entered), 40.0) << "the object is drawn where the schedule says";
    // A search that ends at `*enters` finds nothing, so the end of the searched range is excluded.
    EXPECT_FALSE(source.FirstFrameOverlapping(roi, 0, *enters).has_value());
}

TEST(DemoSource, Mono16HasTwelveRealBits) {
    DemoOptions options;
    options.width = 64;
    options.height = 48;
    options.mono16 = true;
    DemoSource source(options);
    ASSERT_TRUE(source.Open());
    EXPECT_EQ(source.Format().format, uint32_t{Z_FORMAT_MONO16});
    EXPECT_EQ(source.Format().bitDepthReal, 12u);
    auto image = NewImage();
    ASSERT_EQ(source.ReadFrame(*image), ReadStatus::Frame);
    EXPECT_EQ(image->GetImageBitDepth(), 16u);
    EXPECT_EQ(image->GetImageBitDepthReal(), 12u);
    // A MONO16 buffer holds 16-bit words, so it is read as uint16_t to see pixel values rather
    // than bytes.
    const auto* words = reinterpret_cast<const uint16_t*>(image->GetRedChannel());
    uint16_t highest = 0;
    for (uint32_t i = 0; i < 64 * 48; ++i) highest = std::max(highest, words[i]);
    // 4095 is the largest 12-bit value. Requiring more than 1000 rules out 8-bit values, which
    // stop at 255, merely stored in 16-bit words.
    EXPECT_LE(highest, 4095);
    EXPECT_GT(highest, 1000) << "uses the 12-bit range, not 8 bits";
}

TEST(DemoSource, EndsAfterFrameCountAndKeepsOneBuffer) {
    DemoOptions options;
    options.width = 32;
    options.height = 24;
    options.frameCount = 3;
    DemoSource source(options);
    ASSERT_TRUE(source.Open());
    auto image = NewImage();
    ASSERT_EQ(source.ReadFrame(*image), ReadStatus::Frame);
    // The buffer address after the first read, which later reads are compared against.
    const uint8_t* buffer = image->GetRedChannel();
    ASSERT_EQ(source.ReadFrame(*image), ReadStatus::Frame);
    ASSERT_EQ(source.ReadFrame(*image), ReadStatus::Frame);
    // The third read still writes into the same memory, so the source reuses the image's
    // allocation rather than allocating a new one per frame.
    EXPECT_EQ(image->GetRedChannel(), buffer);
    // With frameCount 3, the fourth read reports the end of the stream.
    EXPECT_EQ(source.ReadFrame(*image), ReadStatus::EndOfStream);
}

struct BadOptionsRow {
    const char* name;
    uint32_t width;
    uint32_t height;
    double frameRate;
    const char* message;
};
void PrintTo(const BadOptionsRow& row, std::ostream* out) { *out << row.name; }

class DemoBadOptions : public testing::TestWithParam<BadOptionsRow> {};

TEST_P(DemoBadOptions, FailToOpenWithAClearMessage) {
    const BadOptionsRow& row = GetParam();
    DemoOptions options;
    options.width = row.width;
    options.height = row.height;
    options.frameRate = row.frameRate;
    DemoSource source(options);
    // Collects the debug output produced while Open runs.
    platform::ScopedDebugCapture capture;
    EXPECT_FALSE(source.Open());
    EXPECT_EQ(source.LastError(), QString::fromUtf8(row.message));
    // Open reports its failure as exactly one debug line, identical to LastError.
    EXPECT_EQ(capture.Lines(), QStringList{source.LastError()});
    auto image = NewImage();
    // A source that failed to open returns Error on read, not EndOfStream.
    EXPECT_EQ(source.ReadFrame(*image), ReadStatus::Error) << "not open";
}

// A zero dimension and an oversized 100000x100000 frame are both rejected as unusable sizes. The
// rate must lie in (0, 1000]. NaN fails every comparison, so it is rejected too, and the message
// prints it as nan.
INSTANTIATE_TEST_SUITE_P(
    Rows, DemoBadOptions,
    testing::Values(BadOptionsRow{"ZeroWidth", 0, 480, 30, "Demo scene: unusable size 0x480"},
                    BadOptionsRow{"Huge", 100000, 100000, 30, "Demo scene: unusable size 100000x100000"},
                    BadOptionsRow{"ZeroRate", 640, 480, 0, "Demo scene: frame rate 0 is not in (0, 1000]"},
                    BadOptionsRow{"NotANumber", 640, 480, std::nan(""),
                                  "Demo scene: frame rate nan is not in (0, 1000]"}),
    [](const testing::TestParamInfo<BadOptionsRow>& info) { return info.param.name; });

}  // namespace
