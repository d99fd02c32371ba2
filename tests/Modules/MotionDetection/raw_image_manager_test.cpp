/*
 * Tests CRawImageManager, which keeps one reference image per workspace, saves it as "<workspace
 * name>.dat" in a folder under XDG_DATA_HOME, and loads it back. A capture starts when `captured`
 * is set false. SaveRawImageManager then copies the next frame, sets `captured` and writes the
 * file, marking `saved` on success. The file holds a 24-byte header of six 32-bit fields, least
 * significant byte first (width, height, real depth, stored depth, byte count, format), followed
 * by the pixels. The fixture redirects XDG_DATA_HOME to a temporary folder and attaches the module
 * to a workspace named "Setup 1".
 */
#include "RawImageManager.h"

#include "MotionDetectionModule.h"
#include "NullWorkspace.h"
#include "platform/DebugOutput.h"
#include "zorvex/ZImage.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <cstring>
#include <memory>
#include <random>

namespace {

// The one thing the store asks of a workspace: its name.
class NamedWorkspace final : public NullWorkspace {
public:
    explicit NamedWorkspace(QString name) : name_(std::move(name)) {}
    QString GetName() override { return name_; }

private:
    QString name_;
};

// Images are released through ZImage::DeleteZImage, matching CreateZImage.
struct ImageDeleter {
    void operator()(ZImage* image) const { ZImage::DeleteZImage(image); }
};
using ImagePtr = std::unique_ptr<ZImage, ImageDeleter>;

// Stored depth is 16 for MONO16 and 8 otherwise, with realDepth given separately. Every byte comes
// from a generator seeded with `seed`, so equal seeds give equal pixels. A 5 x 3 MONO16 image has
// 30 bytes.
ImagePtr RandomImage(uint32_t width, uint32_t height, uint32_t format, uint32_t realDepth, unsigned seed) {
    ImagePtr image(ZImage::CreateZImage());
    image->ReallocateImage(width, height, format == Z_FORMAT_MONO16 ? 16 : 8, realDepth, format);
    std::mt19937 rng(seed);
    for (uint32_t i = 0; i < image->GetImageSizeBytes(); ++i) image->GetRedChannel()[i] = static_cast<uint8_t>(rng());
    return image;
}

QByteArray Pixels(const ZImage& image) {
    return QByteArray(reinterpret_cast<const char*>(image.GetRedChannel()), image.GetImageSizeBytes());
}

// An unreadable or missing file gives an empty array.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Each of the six fields becomes 4 bytes, least significant first: width 5 gives 05 00 00 00.
QByteArray Header(uint32_t width, uint32_t height, uint32_t real, uint32_t depth, uint32_t count, uint32_t format) {
    QByteArray bytes;
    for (uint32_t field : {width, height, real, depth, count, format})
        for (int shift = 0; shift < 32; shift += 8) bytes.append(static_cast<char>((field >> shift) & 0xFF));
    return bytes;
}

// A module on a workspace, its store, and a private per-user data folder.
class RawImageManagerTest : public ::testing::Test {
protected:
    // The previous XDG_DATA_HOME is kept so TearDown can restore it.
    void SetUp() override {
        ASSERT_TRUE(dataHome_.isValid());
        previousDataHome_ = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", dataHome_.path().toUtf8());
        module_.Attach(&workspace_, nullptr);
    }
    void TearDown() override {
        // An empty earlier value is treated as unset.
        if (previousDataHome_.isEmpty())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", previousDataHome_);
    }

    static QString FilePath() { return CRawImageManager::ReferenceFilePath(QStringLiteral("Setup 1")); }

    // Requests a capture and serves it with `gray`, as the frame hand-off does.
    void Capture(CRawImageManager& store, const ZImage& gray) {
        // `captured` false marks a pending request, which the call then serves with `gray`.
        store.captured = false;
        store.SaveRawImageManager(&gray);
    }

    QTemporaryDir dataHome_;
    QByteArray previousDataHome_;
    NamedWorkspace workspace_{QStringLiteral("Setup 1")};
    CMotionDetectionModule module_;
};

}  // namespace

TEST_F(RawImageManagerTest, StartsEmptyAndCaptured) {
    CRawImageManager store(&module_);
    // The image object exists, but it has no pixel buffer yet.
    ASSERT_NE(store.GetImage(), nullptr);
    EXPECT_EQ(store.GetImage()->GetRedChannel(), nullptr);
    EXPECT_FALSE(store.saved);
    EXPECT_TRUE(store.captured);
    // The path is the data home, the folder, the workspace name and ".dat".
    EXPECT_EQ(FilePath(), dataHome_.path() + "/Altemir/Setup 1.dat");
}

TEST_F(RawImageManagerTest, CaptureWritesTheFileByteForByteAndLoadReadsItBack) {
    const ImagePtr gray = RandomImage(5, 3, Z_FORMAT_MONO16, 12, 1);
    {
        platform::ScopedDebugCapture log;
        CRawImageManager store(&module_);
        Capture(store, *gray);
        EXPECT_TRUE(store.captured);
        EXPECT_TRUE(store.saved);
        // The log shows exactly one save and its success, in this order.
        EXPECT_EQ(log.Lines(), (QStringList{" CRawImageManager::SaveRawImageManager()",
                                            "Call CRawImageManager::SaveRawImageManagerToDisk()", FilePath(),
                                            "Call CRawImageManager::SaveRawImageManagerToDisk()...OK."}));
    }
    const QByteArray file = ReadAll(FilePath());
    // 24 header bytes plus 5 x 3 x 2 = 30 pixel bytes.
    ASSERT_EQ(file.size(), 24 + 30);
    // Real depth 12, stored depth 16, byte count 30.
    EXPECT_EQ(file.left(24), Header(5, 3, 12, 16, 30, Z_FORMAT_MONO16));
    EXPECT_EQ(file.mid(24), Pixels(*gray));
    EXPECT_EQ(QDir(dataHome_.path() + "/Altemir").entryList(QDir::Files), QStringList{"Setup 1.dat"});

    platform::ScopedDebugCapture log;
    CRawImageManager loaded(&module_);
    // `captured` is cleared first, so the test sees the load set it again together with `saved`.
    loaded.captured = false;
    ASSERT_TRUE(loaded.LoadRawImageManagerFromDisk("Setup 1"));
    EXPECT_EQ(log.Lines(),
              (QStringList{"Try to load Background Image from disk...", "Load Background Image from disk...OK"}));
    EXPECT_TRUE(loaded.saved);
    EXPECT_TRUE(loaded.captured);
    EXPECT_TRUE(loaded.MatchesImage(gray.get()));
    EXPECT_EQ(Pixels(*loaded.GetImage()), Pixels(*gray));
}

TEST_F(RawImageManagerTest, TwoCapturesInARowEachWriteTheFile) {
    CRawImageManager store(&module_);
    const ImagePtr first = RandomImage(4, 4, Z_FORMAT_MONO8, 8, 2);
    const ImagePtr second = RandomImage(6, 2, Z_FORMAT_MONO8, 8, 3);
    Capture(store, *first);
    EXPECT_EQ(ReadAll(FilePath()).mid(24), Pixels(*first));
    platform::ScopedDebugCapture log;
    Capture(store, *second);
    EXPECT_EQ(log.Lines().count("Call CRawImageManager::SaveRawImageManagerToDisk()...OK."), 1);
    const QByteArray file = ReadAll(FilePath());
    // The second capture rewrites the whole header: 6 x 2 MONO8 gives a byte count of 12.
    EXPECT_EQ(file.left(24), Header(6, 2, 8, 8, 12, Z_FORMAT_MONO8));
    EXPECT_EQ(file.mid(24), Pixels(*second));
}

TEST_F(RawImageManagerTest, NothingHappensWithoutACaptureRequestOrWhenAlreadySaved) {
    CRawImageManager store(&module_);
    const ImagePtr gray = RandomImage(4, 4, Z_FORMAT_MONO8, 8, 4);
    platform::ScopedDebugCapture log;
    // With `captured` still true no request is pending, so the frame is ignored entirely.
    store.SaveRawImageManager(gray.get());  // captured: no request pending
    EXPECT_EQ(store.GetImage()->GetRedChannel(), nullptr);
    EXPECT_FALSE(store.SaveRawImageManagerToDisk("Setup 1"));  // nothing to write
    EXPECT_TRUE(log.Lines().isEmpty());
    EXPECT_FALSE(QFile::exists(FilePath()));

    Capture(store, *gray);
    // Once `saved` is set, SaveRawImageManagerToDisk returns true without writing, so the removed
    // file stays gone.
    QFile::remove(FilePath());
    log.Clear();
    EXPECT_TRUE(store.SaveRawImageManagerToDisk("Setup 1"));  // saved: the file is taken as written
    EXPECT_TRUE(log.Lines().isEmpty());
    EXPECT_FALSE(QFile::exists(FilePath()));
}

// A failed write keeps the new reference in memory and ends the capture; no failure line.
TEST_F(RawImageManagerTest, AFailedSaveStillEndsTheCapture) {
    // A plain file where the folder belongs makes the folder impossible to create.
    WriteAll(dataHome_.path() + "/Altemir", "a file where the folder should be");
    CRawImageManager store(&module_);
    const ImagePtr gray = RandomImage(4, 4, Z_FORMAT_MONO8, 8, 5);
    platform::ScopedDebugCapture log;
    Capture(store, *gray);
    EXPECT_TRUE(store.captured);
    EXPECT_FALSE(store.saved);
    EXPECT_EQ(Pixels(*store.GetImage()), Pixels(*gray));
    EXPECT_FALSE(log.Lines().contains("Call CRawImageManager::SaveRawImageManagerToDisk()...OK."));
}

TEST_F(RawImageManagerTest, ACaptureWithoutAWorkspaceKeepsTheImageOnly) {
    // A module attached to no workspace has no name for the file, so only the image is kept.
    CMotionDetectionModule detached;
    CRawImageManager store(&detached);
    const ImagePtr gray = RandomImage(3, 3, Z_FORMAT_MONO8, 8, 6);
    Capture(store, *gray);
    EXPECT_TRUE(store.captured);
    EXPECT_FALSE(store.saved);
    EXPECT_TRUE(store.MatchesImage(gray.get()));
    EXPECT_FALSE(QDir(dataHome_.path() + "/Altemir").exists());
}

// A bad file fails the load and leaves the record as it was.
TEST_F(RawImageManagerTest, BadFilesLeaveTheRecordAsItWas) {
    struct Row {
        const char* name;
        QByteArray contents;  // empty: no file at all
    };
    // A 2 x 2 MONO8 image needs exactly 4 pixel bytes, so counts of 3 and 5 fail. 65536 x 65536 is
    // 2^32, which is 0 in 32 bits, and must still not match a count of 0. 46000 x 46000 fits in 32
    // bits, but the file has no pixels. Real depth 20 exceeds stored depth 16.
    const Row rows[] = {
        {"missing file", QByteArray()},
        {"header cut short", Header(2, 2, 8, 8, 4, Z_FORMAT_MONO8).left(23)},
        {"pixels cut short", Header(2, 2, 8, 8, 4, Z_FORMAT_MONO8) + QByteArray(3, 'x')},
        {"count beyond the image", Header(2, 2, 8, 8, 0xFFFFFFFFu, Z_FORMAT_MONO8) + QByteArray(64, 'x')},
        {"count one beyond the image", Header(2, 2, 8, 8, 5, Z_FORMAT_MONO8) + QByteArray(5, 'x')},
        {"count below the image", Header(2, 2, 8, 8, 3, Z_FORMAT_MONO8) + QByteArray(3, 'x')},
        {"no pixels for a large image", Header(4000, 4000, 8, 8, 0, Z_FORMAT_MONO8)},
        {"a huge image in a 24-byte file", Header(46000, 46000, 8, 8, 46000u * 46000u, Z_FORMAT_MONO8)},
        {"a count that wraps", Header(65536, 65536, 8, 8, 0, Z_FORMAT_MONO8)},
        {"unknown format", Header(2, 2, 8, 8, 4, 77) + QByteArray(4, 'x')},
        {"depths that do not fit the format", Header(2, 2, 20, 16, 8, Z_FORMAT_MONO16) + QByteArray(8, 'x')},
    };
    const ImagePtr kept = RandomImage(3, 2, Z_FORMAT_MONO8, 8, 7);
    const QString bad = CRawImageManager::ReferenceFilePath("Bad");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QFile::remove(bad);
        if (!row.contents.isEmpty()) WriteAll(bad, row.contents);
        CRawImageManager store(&module_);
        // The store first holds `kept`. Both flags are then cleared, to show that a failed load
        // leaves them as they were.
        Capture(store, *kept);
        store.saved = false;
        store.captured = false;
        platform::ScopedDebugCapture log;
        EXPECT_FALSE(store.LoadRawImageManagerFromDisk("Bad"));
        // Only the attempt is logged, never the success line.
        EXPECT_EQ(log.Lines(), QStringList{"Try to load Background Image from disk..."});
        EXPECT_FALSE(store.saved);
        EXPECT_FALSE(store.captured);
        EXPECT_TRUE(store.MatchesImage(kept.get()));
        EXPECT_EQ(Pixels(*store.GetImage()), Pixels(*kept));
    }
}

// A FIFO in the file's place would block the open until something writes to it.
TEST_F(RawImageManagerTest, AFifoInPlaceOfTheFileIsNotOpened) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(FilePath()).path()));
    ASSERT_EQ(::mkfifo(QFile::encodeName(FilePath()).constData(), 0600), 0);
    CRawImageManager store(&module_);
    // The load returns false rather than waiting on the FIFO.
    EXPECT_FALSE(store.LoadRawImageManagerFromDisk("Setup 1"));
}

TEST_F(RawImageManagerTest, UnsafeWorkspaceNamesStayInsideTheFolder) {
    struct Row {
        QString name;
        QString fileName;
    };
    // '/', '\', NUL and '%' become %XX, and a name made only of dots has each dot escaped. The
    // empty name gives "%.dat". "Setup .." keeps its dots because it is not made only of dots.
    const Row rows[] = {
        {"../x", "..%2Fx.dat"}, {"..", "%2E%2E.dat"},  {".", "%2E.dat"},
        {"", "%.dat"},          {"a\\b", "a%5Cb.dat"}, {QString("a") + QChar(0) + "b", "a%00b.dat"},
        {"100%", "100%25.dat"}, {"%2F", "%252F.dat"},  {"Setup ..", "Setup ...dat"},
    };
    const QString folder = dataHome_.path() + "/Altemir/";
    QStringList written;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name.toStdString());
        EXPECT_EQ(CRawImageManager::ReferenceFilePath(row.name), folder + row.fileName);
        CRawImageManager store(&module_);
        Capture(store, *RandomImage(2, 2, Z_FORMAT_MONO8, 8, 8));  // writes "Setup 1.dat"
        store.saved = false;
        ASSERT_TRUE(store.SaveRawImageManagerToDisk(row.name));
        written << row.fileName;
    }
    written << "Setup 1.dat";  // from the captures
    written.sort();
    // Hidden is included, so any file whose name starts with a dot would be counted too.
    QStringList found = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    found.sort();
    EXPECT_EQ(found, written);
    // Nothing may appear in the data home outside the one folder.
    EXPECT_EQ(QDir(dataHome_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"Altemir"});
}

TEST_F(RawImageManagerTest, MatchesImageComparesEveryField) {
    struct Kind {
        uint32_t width, height, format, realDepth;
    };
    struct Row {
        const char* name;
        Kind reference, frame;
        bool matches;
    };
    const Row rows[] = {
        {"same geometry and format", {8, 6, Z_FORMAT_MONO16, 12}, {8, 6, Z_FORMAT_MONO16, 12}, true},
        {"width", {8, 6, Z_FORMAT_MONO16, 12}, {9, 6, Z_FORMAT_MONO16, 12}, false},
        {"height", {8, 6, Z_FORMAT_MONO16, 12}, {8, 5, Z_FORMAT_MONO16, 12}, false},
        {"real bit depth", {8, 6, Z_FORMAT_MONO16, 12}, {8, 6, Z_FORMAT_MONO16, 10}, false},
        {"stored bit depth", {8, 6, Z_FORMAT_MONO16, 12}, {8, 6, Z_FORMAT_MONO8, 8}, false},
        {"format alone", {8, 6, Z_FORMAT_MONO8, 8}, {8, 6, Z_FORMAT_BGR24, 8}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CRawImageManager store(&module_);
        const Kind& r = row.reference;
        const Kind& f = row.frame;
        const ImagePtr frame = RandomImage(f.width, f.height, f.format, f.realDepth, 10);
        // An empty reference matches no frame, and null never matches.
        EXPECT_FALSE(store.MatchesImage(frame.get()));  // an empty reference matches nothing
        Capture(store, *RandomImage(r.width, r.height, r.format, r.realDepth, 9));
        // Every field must agree: MONO8 against BGR24 fails at the same size and depths.
        EXPECT_EQ(store.MatchesImage(frame.get()), row.matches);
        EXPECT_FALSE(store.MatchesImage(nullptr));
    }
}
