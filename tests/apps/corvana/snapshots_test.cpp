// --snapshots: pictures of each workspace's docked dialogs every 10 seconds of footage and at the
// end, with the real plug-in on the demo scene.
#include "ScopedDataHome.h"
#include "corvana/CommandLine.h"
#include "corvana/Session.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

namespace {

using corvana::Session;
using corvana::SessionOptions;

// The fixture keeps the settings file, the snapshots folder and the plug-in's data home in one
// temporary folder per test.
class Snapshots : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
    }
    // One workspace "Cam" on a 160x120 demo scene at 10 frames a second, run in fast mode, so
    // `frames` divided by 10 is the seconds of footage.
    SessionOptions Options(uint64_t frames) {
        SessionOptions options;
        corvana::SourceSpec source;
        source.demo.width = 160;
        source.demo.height = 120;
        source.demo.frameRate = 10.0;
        options.workspaces.push_back({QStringLiteral("Cam"), source});
        options.pluginsFolder = CORVANA_PLUGINS_DIR;
        options.settingsFile = dir_.filePath("settings.ini");
        options.limits.frames = frames;
        options.fast = true;
        options.snapshotsFolder = dir_.filePath("snaps");
        return options;
    }

    QTemporaryDir dir_;
    // Declared after dir_ because members are built in declaration order and this initializer
    // needs dir_'s path.
    ScopedDataHome dataHome_{dir_.filePath("data")};  // the plug-in's reference images
};

}  // namespace

TEST_F(Snapshots, EveryTenSecondsOfFootageAndAtTheEnd) {
    Session session(Options(250));  // 25 seconds at 10 frames a second
    QString error;
    ASSERT_TRUE(session.Prepare(&error)) << error.toStdString();
    ASSERT_TRUE(session.Run(&error)) << error.toStdString();
    const QStringList files = QDir(dir_.filePath("snaps")).entryList({"*.png"}, QDir::Files, QDir::Name);
    // With 250 frames at 10 fps the run lasts 25 s: snapshots at 10 s and 20 s, then one at the
    // end, named workspace-seconds and sorted by name.
    EXPECT_EQ(files, QStringList({"Cam-10s.png", "Cam-20s.png", "Cam-25s.png"}));
    const QImage picture(QDir(dir_.filePath("snaps")).filePath("Cam-25s.png"));
    ASSERT_FALSE(picture.isNull());
    EXPECT_GT(picture.height(), picture.width()) << "the main dialog with both sections unfolded";
}

TEST_F(Snapshots, AFolderThatCannotBeWrittenIsRefusedBeforeTheRun) {
    SessionOptions options = Options(10);
    // Opening for writing creates a plain file, so "file/snaps" cannot be made: a component of its
    // path is not a folder.
    QFile blocker(dir_.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    options.snapshotsFolder = dir_.filePath("file/snaps");
    Session session(options);
    QString error;
    // Prepare already rejects the folder, before Run produces any footage.
    EXPECT_FALSE(session.Prepare(&error));
    EXPECT_NE(error.indexOf("snapshots folder"), -1) << error.toStdString();
}

TEST(SnapshotsOption, ParsesForRunAndPlayAndNeedsAFolder) {
    corvana::CommandLine line;
    QString error;
    // The option takes its folder either as the next argument or after "=", for both run and play;
    // the same CommandLine is parsed into again each time.
    ASSERT_TRUE(corvana::ParseCommandLine({"run", "--snapshots", "pics"}, &line, &error)) << error.toStdString();
    EXPECT_EQ(line.session.snapshotsFolder, "pics");
    ASSERT_TRUE(corvana::ParseCommandLine({"play", "seq", "--snapshots=out"}, &line, &error)) << error.toStdString();
    EXPECT_EQ(line.session.snapshotsFolder, "out");
    // An empty value after "=" is refused with this exact message.
    EXPECT_FALSE(corvana::ParseCommandLine({"run", "--snapshots="}, &line, &error));
    EXPECT_EQ(error, "--snapshots needs a folder");
}
