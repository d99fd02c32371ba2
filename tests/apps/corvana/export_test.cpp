/*
 * Checks ExportSequence, which turns a recorded frame sequence into a Matroska file. A fixture
 * first records 16x8 pattern frames with SequenceWriter into a temporary folder, then the export
 * runs. The result is read back with FfmpegSource and, when they are installed, with FFmpeg's
 * ffprobe and ffmpeg tools. The format rows check that each listed pixel layout is stored as
 * lossless FFV1 and decodes to exactly the recorded bytes. Further tests check that repeated or
 * backward timestamps still keep every frame, and that each failure leaves no partial file, keeps
 * an earlier output and the recording, and reports one line.
 */
#include "corvana/Export.h"

#include "MediaTestSupport.h"
#include "corvana/FfmpegSource.h"
#include "corvana/SequenceStore.h"
#include "platform/DebugOutput.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <vector>

namespace {

using corvana::ExportSequence;
using corvana::FfmpegSource;
using corvana::ReadStatus;
using corvana::SequenceWriter;
using media_test::ImagePtr;
using media_test::NewImage;
using media_test::PatternImage;
using media_test::Pixels;
using media_test::RunTool;

// 17 us after the demo's start, so that the creation time has to keep microseconds.
constexpr int64_t kFirst = 1'704'067'200'000'017;

class Export : public testing::Test {
protected:
    // Every path the tests use lies inside this temporary folder, so a failed creation ends the
    // test at once.
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    QString Path(const QString& name) const { return dir_.filePath(name); }

    // Records frames 16x8 of `format` with the given timestamps; returns their pixels back to back.
    QByteArray Record(uint32_t format, uint32_t bitDepthReal, const std::vector<int64_t>& times) {
        // Always writes into the folder "seq", which the export tests then read as the sequence.
        SequenceWriter writer;
        EXPECT_TRUE(writer.Open(Path("seq")));
        QByteArray all;
        for (size_t i = 0; i < times.size(); ++i) {
            const ImagePtr frame = PatternImage(16, 8, format, bitDepthReal, static_cast<uint32_t>(i + 1), times[i]);
            // Pixels are appended in recording order, so the returned array can be compared byte
            // for byte with ffmpeg's raw output of the whole file.
            EXPECT_EQ(writer.AppendFrame(*frame), corvana::SaveResult::Saved);
            all += Pixels(*frame);
        }
        // The sequence is closed before any export reads it.
        writer.Close();
        return all;
    }

    // What ffprobe says of the file's video stream, one "key=value" per line.
    QByteArray Probe(const QString& file) {
        // -count_frames makes nb_read_frames the number of frames actually decoded. "default=nw=1"
        // prints bare key=value lines without section wrappers, which is what the expected text
        // below matches.
        return RunTool("ffprobe", {"-count_frames", "-select_streams", "v:0", "-show_entries",
                                   "stream=codec_name,pix_fmt,nb_read_frames", "-of", "default=nw=1", file});
    }

    QTemporaryDir dir_;
};

struct ExportRow {
    const char* name;
    uint32_t format;
    uint32_t bitDepthReal;
    const char* pixelFormat;  // what the file stores and ffmpeg decodes back to the original bytes
    // The pixel format ffmpeg is asked to decode to, laid out exactly like the recorded frames.
    const char* rawFormat;
};
void PrintTo(const ExportRow& row, std::ostream* out) { *out << row.name; }

class ExportFormats : public Export, public testing::WithParamInterface<ExportRow> {};

TEST_P(ExportFormats, WritesLosslessFfv1ThatFfmpegReadsBackFrameForFrame) {
    const ExportRow& row = GetParam();
    // Frame periods of 33'333 and 33'334 us, like a 30 fps camera, so that rounding shows in the
    // file.
    const std::vector<int64_t> times{kFirst, kFirst + 33'333, kFirst + 66'667, kFirst + 100'000, kFirst + 133'333};
    const QByteArray pixels = Record(row.format, row.bitDepthReal, times);
    QString error;
    ASSERT_TRUE(ExportSequence(Path("seq"), Path("out.mkv"), &error)) << error.toStdString();
    EXPECT_TRUE(QFileInfo::exists(Path("out.mkv")));
    // After a successful export no .partial file is left beside the output.
    EXPECT_FALSE(QFileInfo::exists(Path("out.mkv.partial")));

    // Our own reader: frame count and timestamps (Matroska keeps milliseconds).
    FfmpegSource source(Path("out.mkv"));
    ASSERT_TRUE(source.Open()) << source.LastError().toStdString();
    auto image = NewImage();
    // The offsets come back rounded to whole milliseconds: 33'333 becomes 33'000, 66'667 becomes
    // 67'000 and 133'333 becomes 133'000, while kFirst itself, with its 17 us, must come back
    // unchanged.
    const std::vector<int64_t> offsets{0, 33'000, 67'000, 100'000, 133'000};
    size_t frames = 0;
    while (source.ReadFrame(*image) == ReadStatus::Frame) {
        // Stops before `offsets` is indexed past its end if the file holds more frames than were
        // recorded.
        ASSERT_LT(frames, offsets.size());
        EXPECT_EQ(corvana::TimestampMicros(*image), kFirst + offsets[frames]) << "frame " << frames;
        ++frames;
    }
    EXPECT_EQ(frames, times.size());

    // FFmpeg's own tools: the stream, the frame count and the very bytes.
    if (!media_test::HaveFfmpegTools()) GTEST_SKIP() << "FFmpeg's command-line tools are not installed";
    EXPECT_EQ(Probe(Path("out.mkv")),
              QByteArray("codec_name=ffv1\npix_fmt=") + row.pixelFormat + "\nnb_read_frames=5\n");
    // "-fps_mode passthrough" outputs each stored frame once, with none dropped or duplicated, so
    // the raw output must equal the recorded pixels concatenated.
    EXPECT_EQ(RunTool("ffmpeg", {"-i", Path("out.mkv"), "-fps_mode", "passthrough", "-f", "rawvideo", "-pix_fmt",
                                 row.rawFormat, "-"}),
              pixels);
}

// BGR24 and RGB24 are both stored as bgr0. A MONO16 depth of 10, 12 or 16 bits keeps its own
// format; 11 bits is stored as 12 and 14 bits as 16, the next larger depth listed.
INSTANTIATE_TEST_SUITE_P(
    Rows, ExportFormats,
    testing::Values(ExportRow{"Mono8", Z_FORMAT_MONO8, 8, "gray", "gray"},
                    ExportRow{"BGR24", Z_FORMAT_BGR24, 8, "bgr0", "bgr24"},
                    ExportRow{"RGB24", Z_FORMAT_RGB24, 8, "bgr0", "rgb24"},
                    ExportRow{"BGRA32", Z_FORMAT_BGRA32, 8, "bgra", "bgra"},
                    ExportRow{"Mono16Of10Bits", Z_FORMAT_MONO16, 10, "gray10le", "gray10le"},
                    ExportRow{"Mono16Of12Bits", Z_FORMAT_MONO16, 12, "gray12le", "gray12le"},
                    ExportRow{"Mono16Of11BitsAsTwelve", Z_FORMAT_MONO16, 11, "gray12le", "gray12le"},
                    ExportRow{"Mono16Of14BitsAsSixteen", Z_FORMAT_MONO16, 14, "gray16le", "gray16le"},
                    ExportRow{"Mono16Of16Bits", Z_FORMAT_MONO16, 16, "gray16le", "gray16le"}),
    [](const testing::TestParamInfo<ExportRow>& info) { return info.param.name; });

TEST_F(Export, KeepsEveryFrameWhenTimestampsRepeatOrGoBack) {
    // Each frame must come at least 1 ms after the one before. kFirst stays, the repeated kFirst
    // becomes +1'000, kFirst + 300 becomes +2'000, kFirst - 1 s becomes +3'000, and kFirst + 1 s
    // is already later, so it is kept.
    Record(Z_FORMAT_MONO8, 8, {kFirst, kFirst, kFirst + 300, kFirst - 1'000'000, kFirst + 1'000'000});
    ASSERT_TRUE(ExportSequence(Path("seq"), Path("out.mkv")));
    FfmpegSource source(Path("out.mkv"));
    ASSERT_TRUE(source.Open());
    auto image = NewImage();
    std::vector<int64_t> times;
    while (source.ReadFrame(*image) == ReadStatus::Frame) times.push_back(corvana::TimestampMicros(*image));
    EXPECT_EQ(times,
              (std::vector<int64_t>{kFirst, kFirst + 1'000, kFirst + 2'000, kFirst + 3'000, kFirst + 1'000'000}));
}

struct ExportFailureRow {
    const char* name;
    const char* sequence;  // "seq" holds a sequence of two frames, "empty" one without frames
    const char* output;
    const char* reason;  // %1: the sequence folder
};
void PrintTo(const ExportFailureRow& row, std::ostream* out) { *out << row.name; }

class ExportFailures : public Export, public testing::WithParamInterface<ExportFailureRow> {};

TEST_P(ExportFailures, LeaveNoFileAndSayWhyInOneLine) {
    const ExportFailureRow& row = GetParam();
    Record(Z_FORMAT_MONO8, 8, {kFirst, kFirst + 40'000});
    SequenceWriter empty;
    ASSERT_TRUE(empty.Open(Path("empty")));
    empty.Close();
    // A file already at the output path, which a failed export must leave as it was.
    QFile previous(Path("out.mkv"));  // an earlier export stays as it was
    ASSERT_TRUE(previous.open(QIODevice::WriteOnly));
    previous.write("earlier");
    previous.close();

    const QString sequence = Path(row.sequence), output = Path(row.output);
    platform::ScopedDebugCapture capture;
    QString error;
    EXPECT_FALSE(ExportSequence(sequence, output, &error));
    QString reason = QString::fromUtf8(row.reason);
    // Only the NoSequence reason has a %1; the others are used as written.
    if (reason.contains("%1")) reason = reason.arg(sequence);
    EXPECT_EQ(error, QStringLiteral("Cannot export '%1' to '%2': %3").arg(sequence, output, reason));
    // The error is also the last debug line, so any lines printed before it do not count.
    EXPECT_EQ(capture.Lines().last(), error);
    EXPECT_FALSE(QFileInfo::exists(output + ".partial"));
    ASSERT_TRUE(previous.open(QIODevice::ReadOnly));
    EXPECT_EQ(previous.readAll(), "earlier");
    // "seq" and "empty" are folders, so the only file left in the temporary folder is the earlier
    // export.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{"out.mkv"});
    corvana::SequenceReader reader(Path("seq"));
    ASSERT_TRUE(reader.Open()) << reader.LastError().toStdString();
    EXPECT_EQ(reader.FrameCount(), 2u) << "the recording stays";
}

// Both outputs inside the sequence folder are rejected, including "seq/../seq/./new.mkv", so the
// check works on the resolved path and not on the text. FolderMissing carries the system's own
// error text.
INSTANTIATE_TEST_SUITE_P(Rows, ExportFailures,
                         testing::Values(ExportFailureRow{"NoSequence", "nothing", "out.mkv",
                                                          "'%1' is not a sequence (it has no index.csv)"},
                                         ExportFailureRow{"NoFrames", "empty", "out.mkv", "the sequence has no frames"},
                                         ExportFailureRow{"FolderMissing", "seq", "missing/out.mkv",
                                                          "cannot write the file: No such file or directory"},
                                         ExportFailureRow{"OverTheSequencesFrames", "seq", "seq/frames.raw",
                                                          "it is inside the sequence folder"},
                                         ExportFailureRow{"IntoTheSequenceByAnotherPath", "seq", "seq/../seq/./new.mkv",
                                                          "it is inside the sequence folder"}),
                         [](const testing::TestParamInfo<ExportFailureRow>& info) { return info.param.name; });

}  // namespace
