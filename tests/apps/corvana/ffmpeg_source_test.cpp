#include "corvana/FfmpegSource.h"

#include "MediaTestSupport.h"
#include "platform/DebugOutput.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using corvana::FfmpegSource;
using corvana::ReadStatus;
using media_test::NewImage;
using media_test::Pixels;
using media_test::RunTool;

constexpr int kFrames = 6;
constexpr int kWidth = 64;
constexpr int kHeight = 48;
// 2024-05-01 10:00:00.250 UTC in microseconds.
constexpr int64_t kCreatedMicros = 1'714'557'600'250'000;

// One kind of test video: how FFmpeg's command line makes it and how it should arrive.
struct VideoRow {
    const char* name;
    const char* file;
    const char* encoding;       // codec and pixel format options for ffmpeg
    const char* rawFormat;      // the pixel format of the reference frames that ffmpeg decodes to
    uint32_t format;
    uint32_t bitDepthReal;
    bool exactPixels;           // lossless codec and a lossless conversion
};
void PrintTo(const VideoRow& row, std::ostream* out) { *out << row.name; }

class FfmpegVideo : public testing::TestWithParam<VideoRow> {
protected:
    void SetUp() override {
        if (!media_test::HaveFfmpegTools()) GTEST_SKIP() << "FFmpeg's command-line tools are not installed";
        ASSERT_TRUE(dir_.isValid());
    }
    QString Path(const QString& name) const { return dir_.filePath(name); }

    // Encodes the test pattern at 10 fps with a creation time; returns its reference frames.
    QByteArray MakeVideo(const VideoRow& row) {
        QStringList arguments{"-f", "lavfi", "-i", QStringLiteral("testsrc2=size=%1x%2:rate=10").arg(kWidth).arg(kHeight),
                              "-frames:v", QString::number(kFrames),
                              "-metadata", "creation_time=2024-05-01T10:00:00.250000Z"};
        arguments += QString::fromUtf8(row.encoding).split(' ');
        arguments += Path(row.file);
        if (RunTool("ffmpeg", QStringList{"-y"} + arguments).isNull()) return {};
        RunTool("ffmpeg", {"-y", "-i", Path(row.file), "-f", "rawvideo", "-pix_fmt", row.rawFormat, Path("reference.raw")});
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
    const qsizetype frameBytes = reference.size() / kFrames;
    int frames = 0;
    ReadStatus status;
    while ((status = source.ReadFrame(*image)) == ReadStatus::Frame) {
        if (frames == 0) buffer = image->GetRedChannel();
        EXPECT_EQ(image->GetRedChannel(), buffer) << "one buffer for the whole stream";
        EXPECT_EQ(image->GetImageFormat(), row.format);
        EXPECT_EQ(corvana::TimestampMicros(*image), kCreatedMicros + frames * 100'000) << "frame " << frames;
        ASSERT_EQ(image->GetImageSizeBytes(), frameBytes);
        if (row.exactPixels) {
            EXPECT_EQ(Pixels(*image), reference.mid(frames * frameBytes, frameBytes)) << "frame " << frames;
        }
        ++frames;
    }
    EXPECT_EQ(status, ReadStatus::EndOfStream) << source.LastError().toStdString();
    EXPECT_EQ(frames, kFrames);
    EXPECT_EQ(source.ReadFrame(*image), ReadStatus::EndOfStream) << "stays at the end";
}

INSTANTIATE_TEST_SUITE_P(
    Rows, FfmpegVideo,
    testing::Values(VideoRow{"LosslessColour", "colour.mkv", "-c:v ffv1 -pix_fmt bgr0", "bgr24", Z_FORMAT_BGR24, 8, true},
                    VideoRow{"PlanarColour", "planar.mkv", "-c:v ffv1 -pix_fmt gbrp", "bgr24", Z_FORMAT_BGR24, 8, true},
                    VideoRow{"Grey", "grey.mkv", "-c:v ffv1 -pix_fmt gray", "gray", Z_FORMAT_MONO8, 8, true},
                    VideoRow{"TwelveBitGrey", "grey12.mkv", "-c:v ffv1 -pix_fmt gray12le", "gray12le", Z_FORMAT_MONO16, 12, true},
                    VideoRow{"LossyYuv", "lossy.mkv", "-c:v mpeg4 -pix_fmt yuv420p -q:v 2", "bgr24", Z_FORMAT_BGR24, 8, false}),
    [](const testing::TestParamInfo<VideoRow>& info) { return info.param.name; });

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
    const QString url = QString::fromUtf8(row.url).startsWith('/') ? QString::fromUtf8(row.url) : dir.filePath(row.url);
    if (row.contents != nullptr) {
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
    EXPECT_EQ(source.LastError(), QString::fromUtf8(row.message).arg(url));
    ASSERT_FALSE(capture.Lines().isEmpty());
    EXPECT_EQ(capture.Lines().last(), source.LastError()) << "after what FFmpeg itself says";
    auto image = NewImage();
    EXPECT_EQ(source.ReadFrame(*image), ReadStatus::Error);
    EXPECT_EQ(source.LastError(), QStringLiteral("'%1' is not open").arg(url));
}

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
