/*
 * Checks FfmpegSource against videos that FFmpeg's command-line tools create on the spot from the
 * testsrc2 pattern. Each row encodes 6 frames of 64x48 at 10 fps and decodes a reference with
 * ffmpeg. The test then compares each frame the source delivers with the reference, either exactly
 * or within a per-row byte tolerance. Other tests cover the gray option, which must deliver the
 * decoded luma plane as 8-bit mono; the accurate option, which must match ffmpeg's accurate
 * scaler; and inputs that fail to open. Tests that need the tools are skipped without them, and
 * timestamps are checked as the file's creation time plus the frame's offset.
 */
#include "corvana/FfmpegSource.h"

#include "MediaTestSupport.h"
#include "platform/DebugOutput.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>

namespace {

using corvana::FfmpegSource;
using corvana::ReadStatus;
using media_test::NewImage;
using media_test::Pixels;
using media_test::RunTool;

// Shared by every video made here; at 10 fps consecutive frames are 100'000 us apart.
constexpr int kFrames = 6;
constexpr int kWidth = 64;
constexpr int kHeight = 48;
// 2024-05-01 10:00:00.250 UTC in microseconds.
constexpr int64_t kCreatedMicros = 1'714'557'600'250'000;

// One kind of test video: how FFmpeg's command line makes it and how it should arrive.
struct VideoRow {
    const char* name;
    const char* file;
    const char* encoding;   // codec and pixel format options for ffmpeg
    const char* rawFormat;  // the pixel format of the reference frames that ffmpeg decodes to
    uint32_t format;
    uint32_t bitDepthReal;
    int maxDifference;  // largest difference from the reference in any byte; -1: not compared
};
void PrintTo(const VideoRow& row, std::ostream* out) { *out << row.name; }

// The largest difference between two equally long byte arrays, or 256 when their sizes differ.
int LargestDifference(const QByteArray& a, const QByteArray& b) {
    // 256 exceeds any possible byte difference, so a size mismatch fails every tolerance.
    if (a.size() != b.size()) return 256;
    int largest = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        largest = std::max(largest, std::abs(int{uint8_t(a[i])} - int{uint8_t(b[i])}));
    return largest;
}

class FfmpegVideo : public testing::TestWithParam<VideoRow> {
protected:
    void SetUp() override {
        // Without the tools no video can be made, so every row is skipped.
        if (!media_test::HaveFfmpegTools()) GTEST_SKIP() << "FFmpeg's command-line tools are not installed";
        ASSERT_TRUE(dir_.isValid());
    }
    QString Path(const QString& name) const { return dir_.filePath(name); }

    // Encodes the test pattern at 10 fps with a creation time; returns its reference frames.
    QByteArray MakeVideo(const VideoRow& row) {
        QStringList arguments{"-f",        "lavfi",
                              "-i",        QStringLiteral("testsrc2=size=%1x%2:rate=10").arg(kWidth).arg(kHeight),
                              "-frames:v", QString::number(kFrames),
                              "-metadata", "creation_time=2024-05-01T10:00:00.250000Z"};
        // The encoding is split on single spaces, so each option and each value becomes its own
        // argument.
        arguments += QString::fromUtf8(row.encoding).split(' ');
        arguments += Path(row.file);
        // RunTool gives a null array on failure, so the function returns an empty reference and
        // the test stops at its assertion.
        if (RunTool("ffmpeg", QStringList{"-y"} + arguments).isNull()) return {};
        // The result of this run is not checked; if it fails, no reference file exists, the open
        // below fails, and an empty array comes back.
        RunTool("ffmpeg",
                {"-y", "-i", Path(row.file), "-f", "rawvideo", "-pix_fmt", row.rawFormat, Path("reference.raw")});
        QFile reference(Path("reference.raw"));
        return reference.open(QIODevice::ReadOnly) ? reference.readAll() : QByteArray();
    }

    QTemporaryDir dir_;
};

TEST_P(FfmpegVideo, DeliversEveryFrameWithItsPtsAsTimestamp) {
    const VideoRow& row = GetParam();
    const QByteArray reference = MakeVideo(row);
    ASSERT_FALSE(reference.isEmpty()) << "ffmpeg could not make " << row.file;

    FfmpegSource source(Path(row.file));
    ASSERT_TRUE(source.Open()) << source.LastError().toStdString();
    EXPECT_FALSE(source.IsCamera());
    const corvana::FrameFormat format = source.Format();
    EXPECT_EQ(format.width, uint32_t{kWidth});
    EXPECT_EQ(format.height, uint32_t{kHeight});
    EXPECT_EQ(format.format, row.format);
    EXPECT_EQ(format.bitDepthReal, row.bitDepthReal);
    EXPECT_DOUBLE_EQ(format.frameRate, 10.0);

    auto image = NewImage();
    const uint8_t* buffer = nullptr;
    // The reference holds all frames back to back; for bgr24, one frame is 64 * 48 * 3 = 9216
    // bytes.
    const qsizetype frameBytes = reference.size() / kFrames;
    int frames = 0;
    ReadStatus status;
    while ((status = source.ReadFrame(*image)) == ReadStatus::Frame) {
        // The buffer address of the first frame; every later frame must be written into the same
        // memory.
        if (frames == 0) buffer = image->GetRedChannel();
        EXPECT_EQ(image->GetRedChannel(), buffer) << "one buffer for the whole stream";
        EXPECT_EQ(image->GetImageFormat(), row.format);
        // At 10 fps, frame n is n * 100'000 us after the creation time written into the file.
        EXPECT_EQ(corvana::TimestampMicros(*image), kCreatedMicros + frames * 100'000) << "frame " << frames;
        ASSERT_EQ(image->GetImageSizeBytes(), frameBytes);
        // 0 demands identical bytes, a positive value bounds the largest byte difference, and a
        // negative value skips the pixel comparison.
        if (row.maxDifference == 0) {
            EXPECT_EQ(Pixels(*image), reference.mid(frames * frameBytes, frameBytes)) << "frame " << frames;
        } else if (row.maxDifference > 0) {
            EXPECT_LE(LargestDifference(Pixels(*image), reference.mid(frames * frameBytes, frameBytes)),
                      row.maxDifference)
                << "frame " << frames;
        }
        ++frames;
    }
    // If the stream ended on an error instead of its end, the message shows the source's reason.
    EXPECT_EQ(status, ReadStatus::EndOfStream) << source.LastError().toStdString();
    EXPECT_EQ(frames, kFrames);
    EXPECT_EQ(source.ReadFrame(*image), ReadStatus::EndOfStream) << "stays at the end";
}

// The lossless FFV1 rows are compared exactly, including planar gbrp, which must arrive
// interleaved as BGR24. The YUV rows, lossy or not, go through a colour conversion and may differ
// from ffmpeg's own BGR24 by at most 3 per byte.
INSTANTIATE_TEST_SUITE_P(
    Rows, FfmpegVideo,
    testing::Values(
        VideoRow{"LosslessColour", "colour.mkv", "-c:v ffv1 -pix_fmt bgr0", "bgr24", Z_FORMAT_BGR24, 8, 0},
        VideoRow{"PlanarColour", "planar.mkv", "-c:v ffv1 -pix_fmt gbrp", "bgr24", Z_FORMAT_BGR24, 8, 0},
        VideoRow{"Grey", "grey.mkv", "-c:v ffv1 -pix_fmt gray", "gray", Z_FORMAT_MONO8, 8, 0},
        VideoRow{"TwelveBitGrey", "grey12.mkv", "-c:v ffv1 -pix_fmt gray12le", "gray12le", Z_FORMAT_MONO16, 12, 0},
        // Lossy YUV: the colours of FFmpeg's own conversion to BGR24, give or take rounding.
        VideoRow{"LossyYuv", "lossy.mkv", "-c:v mpeg4 -pix_fmt yuv420p -q:v 2", "bgr24", Z_FORMAT_BGR24, 8, 3},
        VideoRow{"FullRangeYuv", "motion.mkv", "-c:v mjpeg -pix_fmt yuvj420p -q:v 2", "bgr24", Z_FORMAT_BGR24, 8, 3},
        VideoRow{"Yuv422", "yuv422.mkv", "-c:v ffv1 -pix_fmt yuv422p", "bgr24", Z_FORMAT_BGR24, 8, 3}),
    [](const testing::TestParamInfo<VideoRow>& info) { return info.param.name; });

// A video read with the gray option: how FFmpeg makes it, and the pixel format FFmpeg's own
// decoder delivers it in (its first plane being the luma the source should copy).
struct GrayRow {
    const char* name;
    const char* file;
    const char* encoding;
    const char* decodedFormat;
    int maxDifference;  // 0 for a copied luma plane; more where the source must convert to grey
};
void PrintTo(const GrayRow& row, std::ostream* out) { *out << row.name; }

class FfmpegGray : public testing::TestWithParam<GrayRow> {
protected:
    void SetUp() override {
        if (!media_test::HaveFfmpegTools()) GTEST_SKIP() << "FFmpeg's command-line tools are not installed";
        ASSERT_TRUE(dir_.isValid());
    }
    QTemporaryDir dir_;
};

TEST_P(FfmpegGray, DeliversTheDecodedLumaPlaneAsMono8) {
    const GrayRow& row = GetParam();
    const QString file = dir_.filePath(row.file), raw = dir_.filePath("decoded.raw");
    ASSERT_FALSE(RunTool("ffmpeg", QStringList{"-y", "-f", "lavfi", "-i",
                                               QStringLiteral("testsrc2=size=%1x%2:rate=10").arg(kWidth).arg(kHeight),
                                               "-frames:v", QString::number(kFrames)} +
                                       QString::fromUtf8(row.encoding).split(' ') + QStringList{file})
                     .isNull());
    // Decodes to the row's format so that the first plane of each decoded frame is the luma the
    // source must deliver.
    ASSERT_FALSE(RunTool("ffmpeg", {"-y", "-i", file, "-f", "rawvideo", "-pix_fmt", row.decodedFormat, raw}).isNull());
    QFile decodedFile(raw);
    ASSERT_TRUE(decodedFile.open(QIODevice::ReadOnly));
    const QByteArray decoded = decodedFile.readAll();
    // A decoded frame can hold more than luma: for yuv420p at 64x48, the luma is 3072 bytes and
    // the two chroma planes 768 bytes each, so a frame is 4608 bytes and only its first 3072 are
    // compared.
    const qsizetype decodedFrameBytes = decoded.size() / kFrames, lumaBytes = kWidth * kHeight;

    FfmpegSource source(file, {}, corvana::VideoOptions{.gray = true});
    ASSERT_TRUE(source.Open()) << source.LastError().toStdString();
    // With the gray option, the source's format is 8-bit mono whatever the file stores.
    EXPECT_EQ(source.Format().format, uint32_t{Z_FORMAT_MONO8});
    EXPECT_EQ(source.Format().bitDepthReal, 8u);
    auto image = NewImage();
    int frames = 0;
    while (source.ReadFrame(*image) == ReadStatus::Frame) {
        ASSERT_LT(frames, kFrames);
        EXPECT_EQ(image->GetImageFormat(), uint32_t{Z_FORMAT_MONO8});
        EXPECT_EQ(image->GetImageBitDepthReal(), 8u);
        // Takes the luma plane at the start of frame `frames` and skips the chroma planes that
        // follow it.
        const QByteArray luma = decoded.mid(frames * decodedFrameBytes, lumaBytes);
        if (row.maxDifference == 0)
            EXPECT_EQ(Pixels(*image), luma) << "frame " << frames;
        else
            EXPECT_LE(LargestDifference(Pixels(*image), luma), row.maxDifference) << "frame " << frames;
        ++frames;
    }
    EXPECT_EQ(frames, kFrames) << source.LastError().toStdString();
}

// For YUV and gray files the luma plane must be copied exactly. A bgr0 file has no luma plane and
// must be converted within 3, and 12-bit grey reduced to 8 bits within 1.
INSTANTIATE_TEST_SUITE_P(
    Rows, FfmpegGray,
    testing::Values(GrayRow{"Yuv420", "lossy.mkv", "-c:v mpeg4 -pix_fmt yuv420p -q:v 2", "yuv420p", 0},
                    GrayRow{"FullRangeMjpeg", "motion.mkv", "-c:v mjpeg -pix_fmt yuvj420p -q:v 2", "yuvj420p", 0},
                    GrayRow{"Yuv444", "yuv444.mkv", "-c:v ffv1 -pix_fmt yuv444p", "yuv444p", 0},
                    GrayRow{"Grey", "grey.mkv", "-c:v ffv1 -pix_fmt gray", "gray", 0},
                    // No luma plane to copy: converted to grey the way FFmpeg does it, give or take rounding.
                    GrayRow{"Colour", "colour.mkv", "-c:v ffv1 -pix_fmt bgr0", "gray", 3},
                    GrayRow{"TwelveBitGrey", "grey12.mkv", "-c:v ffv1 -pix_fmt gray12le", "gray", 1}),
    [](const testing::TestParamInfo<GrayRow>& info) { return info.param.name; });

TEST(FfmpegAccurate, ConvertsLikeFfmpegsAccurateConversion) {
    if (!media_test::HaveFfmpegTools()) GTEST_SKIP() << "FFmpeg's command-line tools are not installed";
    QTemporaryDir dir;
    const QString file = dir.filePath("lossy.mkv"), raw = dir.filePath("accurate.raw");
    ASSERT_FALSE(RunTool("ffmpeg", {"-y", "-f", "lavfi", "-i",
                                    QStringLiteral("testsrc2=size=%1x%2:rate=10").arg(kWidth).arg(kHeight), "-frames:v",
                                    "1", "-c:v", "mpeg4", "-pix_fmt", "yuv420p", "-q:v", "2", file})
                     .isNull());
    // The reference uses bicubic scaling with accurate rounding and full chroma interpolation,
    // which the accurate option must reproduce.
    ASSERT_FALSE(RunTool("ffmpeg", {"-y", "-i", file, "-sws_flags", "bicubic+accurate_rnd+full_chroma_int", "-f",
                                    "rawvideo", "-pix_fmt", "bgr24", raw})
                     .isNull());
    QFile reference(raw);
    ASSERT_TRUE(reference.open(QIODevice::ReadOnly));
    // The same file read twice: once with default options, once with accurate set.
    FfmpegSource fast(file), accurate(file, {}, corvana::VideoOptions{.accurate = true});
    ASSERT_TRUE(fast.Open());
    ASSERT_TRUE(accurate.Open());
    auto a = NewImage(), b = NewImage();
    ASSERT_EQ(fast.ReadFrame(*a), ReadStatus::Frame);
    ASSERT_EQ(accurate.ReadFrame(*b), ReadStatus::Frame);
    EXPECT_EQ(b->GetImageFormat(), uint32_t{Z_FORMAT_BGR24});
    // The accurate read may differ from ffmpeg's accurate conversion by at most 1 in any byte.
    EXPECT_LE(LargestDifference(Pixels(*b), reference.readAll()), 1);
    EXPECT_NE(Pixels(*a), Pixels(*b)) << "chroma is interpolated rather than replicated";
}

struct BadInputRow {
    const char* name;
    const char* url;       // relative to a temporary folder, or absolute
    const char* contents;  // written to the file first, unless null
    const char* message;   // %1 stands for the url as given to the source
};
void PrintTo(const BadInputRow& row, std::ostream* out) { *out << row.name; }

class FfmpegBadInput : public testing::TestWithParam<BadInputRow> {};

TEST_P(FfmpegBadInput, FailsToOpenWithOneClearLine) {
    const BadInputRow& row = GetParam();
    QTemporaryDir dir;
    // A url starting with '/', such as the camera device, is used as given; any other url names a
    // file in the temporary folder.
    const QString url = QString::fromUtf8(row.url).startsWith('/') ? QString::fromUtf8(row.url) : dir.filePath(row.url);
    if (row.contents != nullptr) {
        // "audio" is a marker, not contents: ffmpeg writes a 0.2 s sine tone to the url instead.
        if (QString(row.contents) == "audio") {
            if (!media_test::HaveFfmpegTools()) GTEST_SKIP() << "FFmpeg's command-line tools are not installed";
            ASSERT_FALSE(RunTool("ffmpeg", {"-f", "lavfi", "-i", "sine=duration=0.2", url}).isNull());
        } else {
            QFile file(url);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(row.contents);
        }
    }
    FfmpegSource source(url);
    platform::ScopedDebugCapture capture;
    EXPECT_FALSE(source.Open());
    // %1 in the expected message is replaced by the url exactly as the source was given it.
    EXPECT_EQ(source.LastError(), QString::fromUtf8(row.message).arg(url));
    ASSERT_FALSE(capture.Lines().isEmpty());
    EXPECT_EQ(capture.Lines().last(), source.LastError()) << "after what FFmpeg itself says";
    auto image = NewImage();
    EXPECT_EQ(source.ReadFrame(*image), ReadStatus::Error);
    // Reading after a failed open returns Error and replaces LastError with the not-open message.
    EXPECT_EQ(source.LastError(), QStringLiteral("'%1' is not open").arg(url));
}

// The missing file and the text file carry FFmpeg's own error text. An audio-only WAV is rejected
// for having no video stream, and a /dev/video path is reported as a camera, not as a video.
INSTANTIATE_TEST_SUITE_P(
    Rows, FfmpegBadInput,
    testing::Values(
        BadInputRow{"MissingFile", "missing.mkv", nullptr, "Cannot open video '%1': No such file or directory"},
        BadInputRow{"NotAVideo", "notes.mkv", "just some text, not a video\n",
                    "Cannot open video '%1': Invalid data found when processing input"},
        BadInputRow{"AudioOnly", "tone.wav", "audio", "Cannot open video '%1': no video stream"},
        BadInputRow{"MissingCamera", "/dev/video97", nullptr, "Cannot open camera '%1': No such file or directory"}),
    [](const testing::TestParamInfo<BadInputRow>& info) { return info.param.name; });

}  // namespace
