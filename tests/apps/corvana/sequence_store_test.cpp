/*
 * Exercises the sequence store on disk: SequenceWriter records frames of one size and pixel format
 * into a folder, and SequenceReader gives them back with their timestamps and bookmarks. A writer
 * is used as Open, then AppendFrame and AddBookmark, then Close, and it may open another folder
 * afterwards. Optional RecordingHooks are told when recording starts and stops, and are asked
 * before each frame is stored. The tests check the round trip for each pixel format, what a crash
 * or a truncated file leaves readable, the one-line messages for damaged or foreign folders, and
 * failures forced by a lowered file size limit.
 */
#include "corvana/SequenceStore.h"

#include "MediaTestSupport.h"
#include "platform/DebugOutput.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <sys/stat.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

namespace {

using corvana::ReadStatus;
using corvana::RecordingHooks;
using corvana::SaveResult;
using corvana::SequenceReader;
using corvana::SequenceWriter;
using media_test::ImagePtr;
using media_test::NewImage;
using media_test::PatternImage;
using media_test::Pixels;

// The timestamp, in microseconds, of the first frame in every sequence these tests write.
constexpr int64_t kStart = 1'704'067'200'000'000;

class SequenceStore : public testing::Test {
protected:
    // Each test gets its own temporary folder, so sequence folder names never collide between
    // tests.
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    // The default name "seq" is what the hook test expects to see as the folder's dirName in its
    // started and stopped calls.
    QString Folder(const QString& name = "seq") const { return dir_.filePath(name); }

    // Frames 7x5 of `format`, 40 ms apart plus a few microseconds so every part of the time counts.
    static std::vector<ImagePtr> Frames(uint32_t format, uint32_t bitDepthReal, int count) {
        std::vector<ImagePtr> frames;
        // Frame i is stamped kStart + i * 40'007 µs. For example, frame 2 is stamped kStart +
        // 80'014, so the seconds, milliseconds and microseconds parts all differ between frames.
        for (int i = 0; i < count; ++i)
            frames.push_back(
                PatternImage(7, 5, format, bitDepthReal, static_cast<uint32_t>(i + 1), kStart + i * 40'007));
        return frames;
    }

    // Compares size, format, both bit depths, the full microsecond timestamp and the raw pixel
    // bytes, so a reader that drops the microseconds or reorders channels fails here.
    static void ExpectSameFrame(const ZImage& expected, const ZImage& actual) {
        EXPECT_EQ(actual.GetImageWidth(), expected.GetImageWidth());
        EXPECT_EQ(actual.GetImageHeight(), expected.GetImageHeight());
        EXPECT_EQ(actual.GetImageFormat(), expected.GetImageFormat());
        EXPECT_EQ(actual.GetImageBitDepth(), expected.GetImageBitDepth());
        EXPECT_EQ(actual.GetImageBitDepthReal(), expected.GetImageBitDepthReal());
        EXPECT_EQ(corvana::TimestampMicros(actual), corvana::TimestampMicros(expected));
        EXPECT_EQ(Pixels(actual), Pixels(expected));
    }

    QTemporaryDir dir_;
};

// name labels the test case, both through PrintTo and through the name generator of the
// instantiation.
struct FormatRow {
    const char* name;
    uint32_t format;
    uint32_t bitDepthReal;
};
void PrintTo(const FormatRow& row, std::ostream* out) { *out << row.name; }

class SequenceRoundTrip : public SequenceStore, public testing::WithParamInterface<FormatRow> {};

TEST_P(SequenceRoundTrip, GivesBackEveryFrameByteForByteWithItsTimestamp) {
    const FormatRow& row = GetParam();
    const std::vector<ImagePtr> frames = Frames(row.format, row.bitDepthReal, 4);
    SequenceWriter writer;
    ASSERT_TRUE(writer.Open(Folder()));
    for (const ImagePtr& frame : frames) ASSERT_EQ(writer.AppendFrame(*frame), SaveResult::Saved);
    // The recording position counts stored frames: after four saves it is 4.
    EXPECT_EQ(writer.GetRecordingPosition(), 4u);
    ASSERT_TRUE(writer.Close());

    SequenceReader reader(Folder());
    ASSERT_TRUE(reader.Open()) << reader.LastError().toStdString();
    ASSERT_EQ(reader.FrameCount(), 4u);
    EXPECT_EQ(reader.Format().width, 7u);
    EXPECT_EQ(reader.Format().height, 5u);
    EXPECT_EQ(reader.Format().format, row.format);
    EXPECT_EQ(reader.Format().bitDepthReal, row.bitDepthReal);
    // With frames 40'007 µs apart, the rate is 1e6 / 40'007, about 24.9956 frames per second. The
    // tolerance of 1e-9 means the reader must derive the rate from the exact spacing.
    EXPECT_NEAR(reader.Format().frameRate, 1e6 / 40'007, 1e-9);
    auto image = NewImage();
    for (uint32_t i = 0; i < 4; ++i) {
        ASSERT_EQ(reader.ReadFrame(*image), ReadStatus::Frame);
        ExpectSameFrame(*frames[i], *image);
    }
    // After the fourth frame, sequential reading reports EndOfStream. ReadFrameAt still works
    // afterwards, so random access does not depend on the sequential position.
    EXPECT_EQ(reader.ReadFrame(*image), ReadStatus::EndOfStream);
    ASSERT_TRUE(reader.ReadFrameAt(2, *image)) << "any frame by number";
    ExpectSameFrame(*frames[2], *image);
    // Frame 3 is stamped kStart + 3 * 40'007 = kStart + 120'021.
    EXPECT_EQ(reader.FrameTimeMicros(3), kStart + 3 * 40'007);
}

// The two Mono16 rows differ only in bitDepthReal, 12 against 16, so the header must keep the real
// depth apart from the storage depth. The three colour rows cover the byte orders the store
// accepts.
INSTANTIATE_TEST_SUITE_P(Rows, SequenceRoundTrip,
                         testing::Values(FormatRow{"Mono8", Z_FORMAT_MONO8, 8},
                                         FormatRow{"Mono16Of12Bits", Z_FORMAT_MONO16, 12},
                                         FormatRow{"Mono16Of16Bits", Z_FORMAT_MONO16, 16},
                                         FormatRow{"BGR24", Z_FORMAT_BGR24, 8}, FormatRow{"RGB24", Z_FORMAT_RGB24, 8},
                                         FormatRow{"BGRA32", Z_FORMAT_BGRA32, 8}),
                         [](const testing::TestParamInfo<FormatRow>& info) { return info.param.name; });

TEST_F(SequenceStore, BookmarksComeBackWithEveryField) {
    SequenceWriter writer;
    ASSERT_TRUE(writer.Open(Folder()));
    const std::vector<ImagePtr> frames = Frames(Z_FORMAT_MONO8, 8, 3);
    // The first bookmark is added after frame 0 is saved, and the second after frame 2. The second
    // has a non-ASCII name, negative seconds and 999 ms, and each of these must come back
    // unchanged.
    CSequenceEvent first{"MotionDetection Event", 0, 1'704'067'200, 40, "Mon Jan  1 00:00:00 2024", "", 1};
    CSequenceEvent second{QString::fromUtf8("Mark \u00e9t\u00e9"), 2, -5, 999, "text", "second text", 0};
    ASSERT_EQ(writer.AppendFrame(*frames[0]), SaveResult::Saved);
    ASSERT_TRUE(writer.AddBookmark(first));
    ASSERT_EQ(writer.AppendFrame(*frames[1]), SaveResult::Saved);
    ASSERT_EQ(writer.AppendFrame(*frames[2]), SaveResult::Saved);
    ASSERT_TRUE(writer.AddBookmark(second));
    writer.Close();

    SequenceReader reader(Folder());
    ASSERT_TRUE(reader.Open());
    ASSERT_EQ(reader.Bookmarks().size(), 2u);
    // Bookmarks are compared in the order they were added.
    for (const auto& [expected, actual] :
         {std::pair{first, reader.Bookmarks()[0]}, std::pair{second, reader.Bookmarks()[1]}}) {
        EXPECT_EQ(actual.name, expected.name);
        EXPECT_EQ(actual.framePosition, expected.framePosition);
        EXPECT_EQ(actual.seconds, expected.seconds);
        EXPECT_EQ(actual.milliseconds, expected.milliseconds);
        EXPECT_EQ(actual.timeText, expected.timeText);
        EXPECT_EQ(actual.secondText, expected.secondText);
        EXPECT_EQ(actual.flag, expected.flag);
    }
}

TEST_F(SequenceStore, HooksSeeEachFrameBeforeItIsStoredAndMayBookmarkOrSkipIt) {
    std::vector<QString> calls;
    // The hooks are handed to the writer at construction, but the lambdas need the writer itself,
    // so self is set only after the writer exists.
    SequenceWriter* self = nullptr;
    RecordingHooks hooks;
    hooks.started = [&](const QString& folder) { calls.push_back("started " + QDir(folder).dirName()); };
    hooks.stopped = [&](const QString& folder, uint32_t frames) {
        calls.push_back(QStringLiteral("stopped %1 %2").arg(QDir(folder).dirName()).arg(frames));
    };
    hooks.querySave = [&](const ZImage& image) {
        const uint32_t position = self->GetRecordingPosition();
        calls.push_back(QStringLiteral("query %1").arg(position));
        if (image.GetRedChannel()[0] == 0xEE) return false;  // the test's mark for "do not save"
        // As a module does from its save query: bookmark the frame about to be stored.
        self->AddBookmark(CSequenceEvent{"Query", position, image.GetTimestamp(), image.GetTimestampMS(), {}, {}, 1});
        return true;
    };
    SequenceWriter writer(hooks);
    self = &writer;
    std::vector<ImagePtr> frames = Frames(Z_FORMAT_MONO8, 8, 3);
    // Frame 1 carries the mark that querySave rejects, so it must be Skipped and must not advance
    // the position.
    frames[1]->GetRedChannel()[0] = 0xEE;
    ASSERT_TRUE(writer.Open(Folder()));
    EXPECT_EQ(writer.AppendFrame(*frames[0]), SaveResult::Saved);
    EXPECT_EQ(writer.AppendFrame(*frames[1]), SaveResult::Skipped);
    EXPECT_EQ(writer.AppendFrame(*frames[2]), SaveResult::Saved);
    EXPECT_TRUE(writer.Close());
    // A second Close has no open sequence and returns false.
    EXPECT_FALSE(writer.Close()) << "nothing left to close";
    // "query 1" appears twice because the skipped frame left the position at 1. The stopped hook
    // gets 2, the count of frames actually stored.
    EXPECT_EQ(calls, (std::vector<QString>{"started seq", "query 0", "query 1", "query 1", "stopped seq 2"}));

    SequenceReader reader(Folder());
    ASSERT_TRUE(reader.Open());
    ASSERT_EQ(reader.FrameCount(), 2u);
    auto image = NewImage();
    ASSERT_TRUE(reader.ReadFrameAt(1, *image));
    ExpectSameFrame(*frames[2], *image);
    ASSERT_EQ(reader.Bookmarks().size(), 2u);
    // The bookmark added while querying the third frame points at position 1, where that frame was
    // stored.
    EXPECT_EQ(reader.Bookmarks()[1].framePosition, 1u);
}

TEST_F(SequenceStore, ASaveQueryThatStopsTheRecordingSkipsTheFrame) {
    SequenceWriter* self = nullptr;
    RecordingHooks hooks;
    hooks.querySave = [&](const ZImage&) {
        // Close is called from inside the save query while frame 1 is being appended. The writer
        // then reports Skipped although the query returned true, and the position stays at 1.
        if (self->GetRecordingPosition() == 1) self->Close();  // a script stops the recording and says "save"
        return true;
    };
    SequenceWriter writer(hooks);
    self = &writer;
    const std::vector<ImagePtr> frames = Frames(Z_FORMAT_MONO8, 8, 2);
    ASSERT_TRUE(writer.Open(Folder()));
    EXPECT_EQ(writer.AppendFrame(*frames[0]), SaveResult::Saved);
    EXPECT_EQ(writer.AppendFrame(*frames[1]), SaveResult::Skipped);
    EXPECT_FALSE(writer.IsOpen());
    EXPECT_EQ(writer.GetRecordingPosition(), 1u);
}

// Numbers have four digits and skip any name already taken, whether by a folder or by a plain
// file. Each prefix is counted on its own, so "other" starts again at 0001.
TEST_F(SequenceStore, NewSequenceFoldersAreNumberedPastTakenNames) {
    EXPECT_EQ(corvana::NewSequenceFolder(dir_.path(), "cam"), dir_.filePath("cam-0001"));
    ASSERT_TRUE(QDir().mkpath(dir_.filePath("cam-0001")));
    QFile taken(dir_.filePath("cam-0002"));
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.close();
    EXPECT_EQ(corvana::NewSequenceFolder(dir_.path(), "cam"), dir_.filePath("cam-0003"));
    EXPECT_EQ(corvana::NewSequenceFolder(dir_.path(), "other"), dir_.filePath("other-0001"));
}

// Percent signs and dots in the name must come through unchanged into the folder name.
TEST_F(SequenceStore, NewSequenceFolderKeepsPercentSignsOfTheNameAsTheyAre) {
    EXPECT_EQ(corvana::NewSequenceFolder(dir_.path(), "%2F..%2Fx"), dir_.filePath("%2F..%2Fx-0001"));
    EXPECT_EQ(corvana::NewSequenceFolder(dir_.path(), "%1%2"), dir_.filePath("%1%2-0001"));
}

TEST_F(SequenceStore, OneWriterRecordsSequencesOneAfterAnother) {
    SequenceWriter writer;
    const std::vector<ImagePtr> frames = Frames(Z_FORMAT_BGR24, 8, 3);
    ASSERT_TRUE(writer.Open(Folder("first")));
    writer.AppendFrame(*frames[0]);
    writer.AppendFrame(*frames[1]);
    // A second Open while a sequence is still open fails and leaves the first recording as it is.
    EXPECT_FALSE(writer.Open(Folder("second"))) << "one at a time";
    writer.Close();
    EXPECT_EQ(writer.GetRecordingPosition(), 2u) << "the position stays after closing";
    ASSERT_TRUE(writer.Open(Folder("second")));
    // Opening the next sequence resets the position to 0, and Folder() then reports the newest
    // folder.
    EXPECT_EQ(writer.GetRecordingPosition(), 0u);
    writer.AppendFrame(*frames[2]);
    writer.Close();
    EXPECT_EQ(writer.Folder(), Folder("second"));
    SequenceReader first(Folder("first")), second(Folder("second"));
    ASSERT_TRUE(first.Open() && second.Open());
    EXPECT_EQ(first.FrameCount(), 2u);
    EXPECT_EQ(second.FrameCount(), 1u);
}

TEST_F(SequenceStore, EveryCompletedFrameIsReadableWhileRecordingAndAfterACrash) {
    SequenceWriter writer;
    const std::vector<ImagePtr> frames = Frames(Z_FORMAT_BGR24, 8, 3);
    ASSERT_TRUE(writer.Open(Folder()));
    for (const ImagePtr& frame : frames) writer.AppendFrame(*frame);
    // The writer is still open; a crash now would leave the files as they are. Add what a crash
    // during the fourth frame leaves behind: part of its pixels and part of its index line.
    {
        // The writer is never closed here. The extra 50 bytes make a partial fourth frame.
        QFile pixels(QDir(Folder()).filePath("frames.raw"));
        ASSERT_TRUE(pixels.open(QIODevice::Append));
        pixels.write(QByteArray(50, '\x7f'));
        QFile index(QDir(Folder()).filePath("index.csv"));
        ASSERT_TRUE(index.open(QIODevice::Append));
        // This index line has no newline and fewer fields than the heading's five, just as a write
        // stopped midway would leave it. The reader must list only the three complete frames.
        index.write("3,1704067200,120");
    }
    SequenceReader reader(Folder());
    ASSERT_TRUE(reader.Open()) << reader.LastError().toStdString();
    ASSERT_EQ(reader.FrameCount(), 3u);
    auto image = NewImage();
    for (uint32_t i = 0; i < 3; ++i) {
        ASSERT_TRUE(reader.ReadFrameAt(i, *image));
        ExpectSameFrame(*frames[i], *image);
    }
}

TEST_F(SequenceStore, IndexLinesWhosePixelsAreMissingAreLeftOut) {
    SequenceWriter writer;
    ASSERT_TRUE(writer.Open(Folder()));
    for (const ImagePtr& frame : Frames(Z_FORMAT_MONO8, 8, 3)) writer.AppendFrame(*frame);
    writer.Close();
    QFile pixels(QDir(Folder()).filePath("frames.raw"));
    // A 7x5 Mono8 frame is 35 bytes, so 2 * 35 + 10 = 80 bytes keeps frames 0 and 1 whole and only
    // 10 bytes of frame 2. The third index line is therefore dropped.
    ASSERT_TRUE(pixels.resize(2 * 35 + 10));
    // The capture collects debug output while it lives; the last line must name the first frame
    // left out.
    platform::ScopedDebugCapture capture;
    SequenceReader reader(Folder());
    ASSERT_TRUE(reader.Open());
    EXPECT_EQ(reader.FrameCount(), 2u);
    EXPECT_TRUE(capture.Lines().last().contains("frame 2 and later are missing"));
}

// A writer opened and closed with no frames still leaves a folder the reader accepts; it reads as
// empty, with EndOfStream straight away.
TEST_F(SequenceStore, ASequenceWithoutFramesReadsAsEmpty) {
    SequenceWriter writer;
    ASSERT_TRUE(writer.Open(Folder()));
    writer.Close();
    SequenceReader reader(Folder());
    ASSERT_TRUE(reader.Open()) << reader.LastError().toStdString();
    EXPECT_EQ(reader.FrameCount(), 0u);
    auto image = NewImage();
    EXPECT_EQ(reader.ReadFrame(*image), ReadStatus::EndOfStream);
}

TEST_F(SequenceStore, WriterRefusesWhatItCannotStore) {
    QFile plain(dir_.filePath("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    SequenceWriter writer;
    platform::ScopedDebugCapture capture;
    // A path under a plain file cannot become a folder. Open must fail with this exact message,
    // print it as the only debug line, and create nothing.
    const QString underAFile = dir_.filePath("plain/seq");
    EXPECT_FALSE(writer.Open(underAFile));
    EXPECT_EQ(writer.LastError(), QStringLiteral("Cannot create the sequence folder '%1'").arg(underAFile));
    EXPECT_EQ(capture.Lines(), QStringList{writer.LastError()});
    EXPECT_FALSE(QFileInfo::exists(underAFile));

    const std::vector<ImagePtr> frames = Frames(Z_FORMAT_MONO8, 8, 1);
    // Without an open sequence, AppendFrame fails with its own message, and AddBookmark returns
    // false.
    EXPECT_EQ(writer.AppendFrame(*frames[0]), SaveResult::Failed);
    EXPECT_EQ(writer.LastError(), "No sequence is being recorded");
    EXPECT_FALSE(writer.AddBookmark(CSequenceEvent{}));

    ASSERT_TRUE(writer.Open(Folder()));
    ASSERT_EQ(writer.AppendFrame(*frames[0]), SaveResult::Saved);
    const ImagePtr wider = PatternImage(8, 5, Z_FORMAT_MONO8, 8, 9, kStart);
    const ImagePtr colour = PatternImage(7, 5, Z_FORMAT_BGR24, 8, 9, kStart);
    EXPECT_EQ(writer.AppendFrame(*wider), SaveResult::Failed);
    // The frame number in the message is the position the frame would have taken (1). The sizes
    // are written as WxH followed by the format's name.
    EXPECT_EQ(writer.LastError(),
              QStringLiteral("Frame 1 (8x5 Mono8) does not match the sequence '%1' (7x5 Mono8)").arg(Folder()));
    EXPECT_EQ(writer.AppendFrame(*colour), SaveResult::Failed);
    // Neither mismatched frame advanced the position.
    EXPECT_EQ(writer.GetRecordingPosition(), 1u);
    writer.Close();

    SequenceWriter again;
    // A folder that already holds a sequence is refused, and the reader then still finds its
    // single frame.
    EXPECT_FALSE(again.Open(Folder()));
    EXPECT_EQ(again.LastError(), QStringLiteral("'%1' already holds a sequence").arg(Folder()));
    SequenceReader reader(Folder());
    ASSERT_TRUE(reader.Open());
    EXPECT_EQ(reader.FrameCount(), 1u) << "the existing sequence is untouched";
}

// Files of this process stop growing at `bytes`: a write across the limit stores what fits and
// then fails with EFBIG, as a write onto a full disk fails with ENOSPC.
class ScopedFileSizeLimit {
public:
    explicit ScopedFileSizeLimit(rlim_t bytes) {
        // The old limit is saved for the destructor. Only the soft limit is lowered, which needs
        // no privilege, so the destructor can raise it back as far as the unchanged hard limit.
        getrlimit(RLIMIT_FSIZE, &previous_);
        // SIGXFSZ is ignored, because its default action ends the process; with it ignored, the
        // write returns EFBIG instead.
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = previous_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The limit is restored before the handler, so no write can cross the limit while SIGXFSZ is
    // handled by its default action again.
    ~ScopedFileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    // Copying is deleted so that only one object restores the saved limit and handler.
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};

TEST_F(SequenceStore, AFrameCutShortByTheFileSizeLimitFailsWithTheSystemsReason) {
    const ImagePtr frames[2] = {PatternImage(64, 48, Z_FORMAT_BGR24, 8, 1, kStart),
                                PatternImage(64, 48, Z_FORMAT_BGR24, 8, 2, kStart + 40'000)};
    SequenceWriter writer;
    ASSERT_TRUE(writer.Open(Folder()));
    {
        // A 64x48 BGR24 frame is 9'216 bytes, so the limit is 13'824. frames.raw takes frame 0
        // whole and only part of frame 1. The limit is set after Open, so the index heading has
        // already been written.
        ScopedFileSizeLimit limit(frames[0]->GetImageSizeBytes() * 3 / 2);  // room for one frame and a half
        ASSERT_EQ(writer.AppendFrame(*frames[0]), SaveResult::Saved);
        EXPECT_EQ(writer.AppendFrame(*frames[1]), SaveResult::Failed);
    }
    // The message names frame 1 and ends with the system's text for EFBIG.
    EXPECT_EQ(writer.LastError().toStdString(), QStringLiteral("Cannot write frame 1 to '%1': %2")
                                                    .arg(Folder(), QString::fromLocal8Bit(std::strerror(EFBIG)))
                                                    .toStdString());
    writer.Close();
    SequenceReader reader(Folder());
    ASSERT_TRUE(reader.Open()) << reader.LastError().toStdString();
    // The cut frame is not listed, so the reader sees only frame 0.
    EXPECT_EQ(reader.FrameCount(), 1u) << "the cut frame is not listed";
}

TEST_F(SequenceStore, AHeaderCutShortFailsTheFrameInsteadOfLeavingATornHeader) {
    SequenceWriter writer;
    ASSERT_TRUE(writer.Open(Folder()));
    {
        // The header is written with the first frame, so the frame fails. Afterwards no
        // header.json may exist, not even a partly written one.
        ScopedFileSizeLimit limit(100);  // the index heading fits, the header does not
        EXPECT_EQ(writer.AppendFrame(*Frames(Z_FORMAT_MONO8, 8, 1)[0]), SaveResult::Failed);
    }
    EXPECT_EQ(writer.LastError().toStdString(), QStringLiteral("Cannot write the header of '%1': %2")
                                                    .arg(Folder(), QString::fromLocal8Bit(std::strerror(EFBIG)))
                                                    .toStdString());
    EXPECT_FALSE(QFileInfo::exists(QDir(Folder()).filePath("header.json")));
}

TEST_F(SequenceStore, ASequenceFolderThatCannotTakeItsFirstFileIsRemoved) {
    SequenceWriter writer;
    {
        // The limit is lowered before Open, so the index heading, written while opening, fails.
        // The new folder must be removed again.
        ScopedFileSizeLimit limit(10);  // the index heading does not fit
        EXPECT_FALSE(writer.Open(Folder()));
    }
    EXPECT_EQ(writer.LastError().toStdString(), QStringLiteral("Cannot write to the sequence folder '%1': %2")
                                                    .arg(Folder(), QString::fromLocal8Bit(std::strerror(EFBIG)))
                                                    .toStdString());
    EXPECT_FALSE(QFileInfo::exists(Folder()));
}

// A damaged or foreign folder: how the reader says so.
struct DamageRow {
    // The name labels the test case through PrintTo and the name generator.
    const char* name;
    const char* file;  // replaced in a good two-frame Mono8 sequence; null: use an empty folder
    const char* contents;
    const char* message;  // %1 stands for the folder
};
void PrintTo(const DamageRow& row, std::ostream* out) { *out << row.name; }

class SequenceDamage : public SequenceStore, public testing::WithParamInterface<DamageRow> {};

TEST_P(SequenceDamage, IsReportedInOneLine) {
    const DamageRow& row = GetParam();
    ASSERT_TRUE(QDir().mkpath(Folder()));
    // With a file named, a good sequence is written first. A null contents deletes that file; any
    // other value overwrites it completely.
    if (row.file != nullptr) {
        SequenceWriter writer;
        ASSERT_TRUE(writer.Open(Folder()));
        for (const ImagePtr& frame : Frames(Z_FORMAT_MONO8, 8, 2)) writer.AppendFrame(*frame);
        writer.Close();
        QFile file(QDir(Folder()).filePath(row.file));
        if (row.contents == nullptr) {
            ASSERT_TRUE(file.remove());
        } else {
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(row.contents);
        }
    }
    SequenceReader reader(Folder());
    EXPECT_FALSE(reader.Open());
    EXPECT_EQ(reader.LastError(), QString::fromUtf8(row.message).arg(Folder()));
    auto image = NewImage();
    // After a failed Open, reading reports Error, not EndOfStream.
    EXPECT_EQ(reader.ReadFrame(*image), ReadStatus::Error);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SequenceDamage,
    testing::Values(DamageRow{"NotASequence", nullptr, nullptr, "'%1' is not a sequence (it has no index.csv)"},
                    DamageRow{"HeaderMissing", "header.json", nullptr, "'%1' lists frames but has no header.json"},
                    DamageRow{"HeaderNotJson", "header.json", "{ width: 7",
                              "'%1/header.json' is damaged: not a version 1 sequence header"},
                    DamageRow{"UnknownPixelFormat", "header.json",
                              R"({"format":"corvana-sequence","version":1,"width":7,"height":5,"pixelFormat":"YUV",)"
                              R"("bitDepth":8,"bitDepthReal":8,"bytesPerFrame":35})",
                              "'%1/header.json' is damaged: unknown pixel format"},
                    DamageRow{"DepthsDoNotFit", "header.json",
                              R"({"format":"corvana-sequence","version":1,"width":7,"height":5,"pixelFormat":"Mono16",)"
                              R"("bitDepth":16,"bitDepthReal":8,"bytesPerFrame":70})",
                              "'%1/header.json' is damaged: bit depths do not fit the pixel format"},
                    DamageRow{"SizeDisagrees", "header.json",
                              R"({"format":"corvana-sequence","version":1,"width":7,"height":5,"pixelFormat":"Mono8",)"
                              R"("bitDepth":8,"bitDepthReal":8,"bytesPerFrame":36})",
                              "'%1/header.json' is damaged: unusable frame size"},
                    DamageRow{"IndexWithoutHeading", "index.csv", "0,1,2,3,0\n",
                              "'%1/index.csv' is damaged: it does not start with its heading"},
                    DamageRow{"IndexLineGarbled", "index.csv",
                              "index,seconds,milliseconds,microseconds,offset\n0,1704067200,0,0,0\n1,17040x,0,0,35\n",
                              "'%1/index.csv' is damaged at line 3"},
                    DamageRow{"IndexOutOfOrder", "index.csv",
                              "index,seconds,milliseconds,microseconds,offset\n1,1704067200,0,0,0\n",
                              "'%1/index.csv' is damaged at line 2"},
                    DamageRow{"MillisecondsOutOfRange", "index.csv",
                              "index,seconds,milliseconds,microseconds,offset\n0,1704067200,1000,0,0\n",
                              "'%1/index.csv' is damaged at line 2"}),
    [](const testing::TestParamInfo<DamageRow>& info) { return info.param.name; });

// Opening a FIFO for reading blocks until a writer appears, so the reader must check the file type
// before opening it. A FIFO in place of header.json or frames.raw fails the sequence, while one in
// place of bookmarks.json is skipped.
TEST_F(SequenceStore, AFifoInPlaceOfAFileIsNeverOpened) {
    struct Row {
        const char* file;
        const char* message;  // empty: the sequence opens without that file's contents
    };
    const Row rows[] = {{"header.json", "'%1' is damaged: header.json is not a regular file"},
                        {"frames.raw", "'%1' is damaged: frames.raw is not a regular file"},
                        {"bookmarks.json", ""}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        // Each row gets its own folder, named after the file it replaces.
        const QString folder = Folder(QString::fromLatin1(row.file));
        SequenceWriter writer;
        ASSERT_TRUE(writer.Open(folder));
        for (const ImagePtr& frame : Frames(Z_FORMAT_MONO8, 8, 2))
            ASSERT_EQ(writer.AppendFrame(*frame), SaveResult::Saved);
        writer.Close();
        const QString path = QDir(folder).filePath(row.file);
        QFile::remove(path);
        // Mode 0600 gives read and write to the owner; the call must succeed for the row to mean
        // anything.
        ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        SequenceReader reader(folder);
        const QString message = QString::fromLatin1(row.message);
        EXPECT_EQ(reader.Open(), message.isEmpty());
        if (!message.isEmpty())
            EXPECT_EQ(reader.LastError().toStdString(), message.arg(folder).toStdString());
        else
            EXPECT_EQ(reader.FrameCount(), 2u);
    }
}

TEST_F(SequenceStore, DamagedBookmarksLeaveTheFramesReadable) {
    SequenceWriter writer;
    ASSERT_TRUE(writer.Open(Folder()));
    writer.AppendFrame(*Frames(Z_FORMAT_MONO8, 8, 1)[0]);
    writer.Close();
    QFile bookmarks(QDir(Folder()).filePath("bookmarks.json"));
    ASSERT_TRUE(bookmarks.open(QIODevice::WriteOnly));
    // The JSON is cut off in the middle of the first bookmark.
    bookmarks.write("[{\"name\":");
    bookmarks.close();
    platform::ScopedDebugCapture capture;
    SequenceReader reader(Folder());
    ASSERT_TRUE(reader.Open());
    EXPECT_EQ(reader.FrameCount(), 1u);
    EXPECT_TRUE(reader.Bookmarks().empty());
    // Damaged bookmarks cost only the bookmarks: the frames open, and one debug line names the
    // damaged file's path.
    EXPECT_EQ(capture.Lines(), QStringList{QStringLiteral("'%1' is damaged; the sequence is read without bookmarks")
                                               .arg(QDir(Folder()).filePath("bookmarks.json"))});
}

}  // namespace
