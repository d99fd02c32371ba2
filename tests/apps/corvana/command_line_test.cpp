/*
 * Tests corvana's command line in two ways: in process, through ParseCommandLine, UsageText and
 * the setting-assignment functions, and end to end, by starting the CORVANA_EXE executable with
 * QProcess. Parse expects each parse to succeed and hands back the result. RunCorvanaIn and
 * RunCorvana start the executable in a folder whose XDG config and data paths point inside it,
 * then collect the exit code, both output streams and, for RunCorvana, every path left behind. The
 * settings-file tests prepare a file with CSettingsProfileStore, run the executable, then read the
 * file again. The parameterised CommandLineErrors suite builds a fixture folder, substitutes it
 * for $DIR in each BadInput row, and checks for one error line, a nonzero exit and an unchanged
 * folder.
 */
#include "corvana/CommandLine.h"
#include "corvana/PluginLoader.h"
#include "platform/ProfileStore.h"

#include <gtest/gtest.h>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

using corvana::CommandLine;
using corvana::ParseCommandLine;
using corvana::SettingAssignment;
using corvana::SourceSpec;

// Records a nonfatal failure with the parser's error text but still returns the filled-in
// CommandLine, so the calling test goes on and reports its own mismatches too.
CommandLine Parse(const QStringList& arguments) {
    CommandLine commandLine;
    QString error;
    // EXPECT rather than ASSERT, because gtest's fatal assertions can only be used in functions
    // that return void.
    EXPECT_TRUE(ParseCommandLine(arguments, &commandLine, &error)) << error.toStdString();
    return commandLine;
}

// With nothing but the command, the parse supplies every default: one demo workspace named "Camera
// 1" that is 640 wide, output into "recordings", no pre/post ring, not fast and not playback.
TEST(CommandLineParse, RunWithoutOptionsRecordsTheDemoSceneInCameraOne) {
    const CommandLine line = Parse({"run"});
    EXPECT_EQ(line.command, CommandLine::Command::Run);
    ASSERT_EQ(line.session.workspaces.size(), 1u);
    EXPECT_EQ(line.session.workspaces[0].name, "Camera 1");
    EXPECT_EQ(line.session.workspaces[0].source.kind, SourceSpec::Kind::Demo);
    EXPECT_EQ(line.session.workspaces[0].source.demo.width, 640u);
    EXPECT_EQ(line.session.recording.outputFolder, "recordings");
    EXPECT_FALSE(line.session.recording.prePost);
    EXPECT_FALSE(line.session.fast);
    EXPECT_FALSE(line.session.playback);
}

// Mixes both spellings, "--opt value" and "--opt=value", in one command line; "clips/a b.mkv" is a
// single list element, so the space stays inside one path.
TEST(CommandLineParse, RunTakesEveryOptionWithItsValueAfterASpaceOrAnEqualsSign) {
    const CommandLine line = Parse({"run",
                                    "--workspace",
                                    "Left=demo:seed=3,size=320x200,fps=60,mono16",
                                    "--workspace=Right=/dev/video2",
                                    "--workspace",
                                    "Clip=clips/a b.mkv",
                                    "--plugins",
                                    "p",
                                    "--settings=s.ini",
                                    "--set",
                                    "TriggerType=4",
                                    "--set",
                                    "Left.MaxGrayLevel=12.5",
                                    "--frames",
                                    "90",
                                    "--record-limit-seconds=2.5",
                                    "--pre",
                                    "0",
                                    "--post",
                                    "7",
                                    "--output",
                                    "out",
                                    "--fast",
                                    "--log",
                                    "log.jsonl",
                                    "--capture-reference"});
    const corvana::SessionOptions& s = line.session;
    ASSERT_EQ(s.workspaces.size(), 3u);
    // The demo spec "seed=3,size=320x200,fps=60,mono16" is a comma list after "demo:"; size splits
    // at the x into width 320 and height 200, and mono16 is a bare flag with no value.
    const corvana::DemoOptions& demo = s.workspaces[0].source.demo;
    EXPECT_EQ(demo.seed, 3u);
    EXPECT_EQ(demo.width, 320u);
    EXPECT_EQ(demo.height, 200u);
    EXPECT_EQ(demo.frameRate, 60.0);
    EXPECT_TRUE(demo.mono16);
    // A /dev path is read as a camera, and any other path as a file.
    EXPECT_EQ(s.workspaces[1].source.kind, SourceSpec::Kind::Camera);
    EXPECT_EQ(s.workspaces[2].source.kind, SourceSpec::Kind::File);
    EXPECT_EQ(s.workspaces[2].source.path, "clips/a b.mkv");
    EXPECT_EQ(s.pluginsFolder, "p");
    EXPECT_EQ(s.settingsFile, "s.ini");
    // Index 1 is the second --set; "Left.MaxGrayLevel=12.5" splits at the dot into workspace and
    // name, and the value is still the raw text "12.5" because nothing resolves it against a
    // module here.
    ASSERT_EQ(s.settings.size(), 2u);
    EXPECT_EQ(s.settings[1].workspace, "Left");
    EXPECT_EQ(s.settings[1].name, "MaxGrayLevel");
    EXPECT_EQ(s.settings[1].value, "12.5");
    EXPECT_EQ(s.limits.frames, 90u);
    EXPECT_EQ(s.recording.limitSeconds, 2.5);
    // "--pre 0" still switches prePost on; zero frames before the trigger is a valid ring size.
    EXPECT_TRUE(s.recording.prePost);
    EXPECT_EQ(s.recording.preFrames, 0u);
    EXPECT_EQ(s.recording.postFrames, 7u);
    EXPECT_EQ(s.recording.outputFolder, "out");
    EXPECT_TRUE(s.fast);
    EXPECT_EQ(s.logFile, "log.jsonl");
    EXPECT_TRUE(s.captureReference);
    // Without the flag, captureReference stays off.
    EXPECT_FALSE(Parse({"run"}).session.captureReference);
}

TEST(CommandLineParse, RunJoinsASiteThroughABroker) {
    const CommandLine line = Parse({"run", "--site", "yard", "--broker", "127.0.0.1:1884", "--site-host", "north",
                                    "--broker-user", "cam", "--broker-password-file", "pw", "--broker-tls-ca=ca.pem"});
    const corvana::SiteOptions& site = line.session.site;
    EXPECT_EQ(site.site, "yard");
    EXPECT_EQ(site.host, "north");
    EXPECT_EQ(site.brokerHost, "127.0.0.1");
    EXPECT_EQ(site.brokerPort, 1884);
    EXPECT_EQ(site.user, "cam");
    EXPECT_EQ(site.passwordFile, "pw");
    EXPECT_EQ(site.tlsCaFile, "ca.pem");
    // Without --site-host, the host is still filled in; the test checks only that it is not empty.
    // "localhost" carries no port, and its port is not checked.
    EXPECT_FALSE(Parse({"run", "--site", "yard", "--broker", "localhost"}).session.site.host.isEmpty())
        << "the machine's name by default";
    // With no --site, every site field stays empty and the host runs alone.
    EXPECT_TRUE(Parse({"run"}).session.site.site.isEmpty()) << "no site: the host stays on its own";
}

// play takes the sequence as its positional argument and makes it a Sequence source in playback
// mode. The output folder stays empty, so nothing is recorded, and --seconds fills limits.seconds.
TEST(CommandLineParse, PlayUsesTheSequenceEventAndRecordsNothing) {
    const CommandLine line = Parse({"play", "seq-0001", "--name", "Camera 1", "--seconds", "3", "--capture-reference"});
    EXPECT_EQ(line.command, CommandLine::Command::Play);
    EXPECT_TRUE(line.session.playback);
    ASSERT_EQ(line.session.workspaces.size(), 1u);
    EXPECT_EQ(line.session.workspaces[0].name, "Camera 1");
    EXPECT_EQ(line.session.workspaces[0].source.kind, SourceSpec::Kind::Sequence);
    EXPECT_EQ(line.session.workspaces[0].source.path, "seq-0001");
    EXPECT_TRUE(line.session.recording.outputFolder.isEmpty());
    EXPECT_EQ(line.session.limits.seconds, 3.0);
    EXPECT_TRUE(line.session.captureReference);

    // export takes two positionals, the sequence and the output file, which land in CommandLine
    // itself rather than in the session.
    const CommandLine exported = Parse({"export", "seq-0001", "out.mkv"});
    EXPECT_EQ(exported.command, CommandLine::Command::Export);
    EXPECT_EQ(exported.sequence, "seq-0001");
    EXPECT_EQ(exported.exportFile, "out.mkv");
}

// A --help or -h anywhere after a command turns the parse into Command::Help and keeps the command
// as helpTopic, even after an unknown option such as --colour. "help X" names the topic directly,
// and a bare help or --help has topic Help.
TEST(CommandLineParse, HelpAfterACommandAsksForThatCommandsUsage) {
    using Command = CommandLine::Command;
    struct Row {
        const char* name;
        QStringList arguments;
        Command topic;
    };
    const Row rows[] = {
        {"help alone", {"help"}, Command::Help},
        {"--help alone", {"--help"}, Command::Help},
        {"run --help", {"run", "--help"}, Command::Run},
        {"run -h", {"run", "-h"}, Command::Run},
        {"run with options, then --help", {"run", "--frames", "5", "--help"}, Command::Run},
        {"run with a bad option and --help", {"run", "--colour", "red", "--help"}, Command::Run},
        {"gui --help", {"gui", "--help"}, Command::Gui},
        {"gui with options, then -h", {"gui", "--click", "14551", "-h"}, Command::Gui},
        {"play --help", {"play", "--help"}, Command::Play},
        {"play SEQUENCE --help", {"play", "seq-0001", "--help"}, Command::Play},
        {"export --help", {"export", "--help"}, Command::Export},
        {"export SEQUENCE --help", {"export", "seq-0001", "--help"}, Command::Export},
        {"help run", {"help", "run"}, Command::Run},
        {"help export", {"help", "export"}, Command::Export},
    };
    // Each row goes through Parse, so a failed parse also shows up as a failure carrying the
    // parser's error.
    for (const Row& row : rows) {
        const CommandLine line = Parse(row.arguments);
        EXPECT_EQ(line.command, Command::Help) << row.name;
        EXPECT_EQ(line.helpTopic, row.topic) << row.name;
    }
}

// Each topic's usage starts with "usage:\n" and holds its own lines. The trailing spaces in the
// shown strings pin the command's own usage line, and the hidden strings have none, so any mention
// of another command fails the row.
TEST(CommandLineUsage, EachCommandsUsageNamesOnlyThatCommand) {
    using Command = CommandLine::Command;
    struct Row {
        const char* name;
        Command topic;
        QStringList shown;
        QStringList hidden;
    };
    // The Help topic lists all five commands and has nothing hidden.
    const Row rows[] = {
        {"all",
         Command::Help,
         {"corvana run ", "corvana gui ", "corvana play ", "corvana export ", "corvana help"},
         {}},
        {"run",
         Command::Run,
         {"corvana run ", "--workspace NAME=SOURCE", "SOURCE: demo", "--capture-reference"},
         {"corvana gui", "corvana play", "corvana export"}},
        {"gui", Command::Gui, {"corvana gui ", "--click CONTROL"}, {"corvana run", "corvana play", "corvana export"}},
        {"play",
         Command::Play,
         {"corvana play SEQUENCE", "--name NAME", "--capture-reference"},
         {"corvana run", "corvana gui", "corvana export"}},
        {"export",
         Command::Export,
         {"corvana export SEQUENCE OUT.mkv"},
         {"corvana run", "corvana gui", "corvana play"}},
    };
    for (const Row& row : rows) {
        const QString usage = corvana::UsageText(row.topic);
        EXPECT_TRUE(usage.startsWith("usage:\n")) << row.name;
        for (const QString& text : row.shown)
            EXPECT_TRUE(usage.contains(text)) << row.name << ": " << text.toStdString();
        for (const QString& text : row.hidden)
            EXPECT_FALSE(usage.contains(text)) << row.name << ": " << text.toStdString();
    }
}

// What a run of the corvana executable came to; exit code -1 when it did not finish normally.
struct Finished {
    // Stays -1 when the process times out or does not exit normally; out and err then stay empty
    // as well.
    int exitCode = -1;
    QString out, err;
    // Full paths, listed recursively with hidden entries included.
    QStringList written;  // what it left in its folder (RunCorvana)
};

// Runs the corvana executable in `folder`, its settings and data folders there too; on the
// offscreen platform with `offscreen`, else without any display.
Finished RunCorvanaIn(const QString& folder, const QStringList& arguments, bool offscreen) {
    // Output is read only after the process ends, which is enough for the short runs these tests
    // make.
    QProcess process;
    process.setWorkingDirectory(folder);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Dropped so a CORVANA_DEBUG value set in the test's own environment cannot change what the
    // child prints.
    environment.remove("CORVANA_DEBUG");
    // Both XDG paths point inside the folder, so any settings or data the child writes under them
    // stay in the folder and show up in its listing.
    environment.insert("XDG_CONFIG_HOME", QDir(folder).filePath("config"));
    environment.insert("XDG_DATA_HOME", QDir(folder).filePath("data"));
    // All three display variables go first, so without `offscreen` the child has no display at
    // all; this is how gui --help is shown to work headless.
    for (const char* display : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) environment.remove(display);
    if (offscreen) environment.insert("QT_QPA_PLATFORM", "offscreen");
    process.setProcessEnvironment(environment);
    process.start(CORVANA_EXE, arguments);
    Finished finished;
    // Waits at most 60 seconds; a timeout or crash returns the default Finished with exitCode -1.
    if (!process.waitForFinished(60'000) || process.exitStatus() != QProcess::NormalExit) return finished;
    finished.exitCode = process.exitCode();
    finished.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    finished.err = QString::fromLocal8Bit(process.readAllStandardError());
    return finished;
}

// Runs the corvana executable in a fresh folder, without a display, and lists what it left there.
Finished RunCorvana(const QStringList& arguments) {
    // QTemporaryDir deletes the folder when it goes out of scope, so the listing has to be taken
    // before returning.
    QTemporaryDir dir;
    Finished finished = RunCorvanaIn(dir.path(), arguments, false);
    QDirIterator it(dir.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) finished.written << it.next();
    return finished;
}

// Help through the executable must exit 0, print exactly UsageText of the same topic on standard
// output, print nothing on standard error and leave the folder empty.
TEST(CommandLineHelp, PrintsTheCommandsUsageOnStandardOutputAndSucceeds) {
    using Command = CommandLine::Command;
    struct Row {
        const char* name;
        QStringList arguments;
        Command topic;
    };
    const Row rows[] = {
        {"run", {"run", "--help"}, Command::Run},
        {"gui, without a display", {"gui", "--help"}, Command::Gui},
        {"play", {"play", "--help"}, Command::Play},
        {"export", {"export", "--help"}, Command::Export},
        {"run with options", {"run", "--frames", "5", "-h"}, Command::Run},
        {"help", {"help"}, Command::Help},
    };
    for (const Row& row : rows) {
        const Finished finished = RunCorvana(row.arguments);
        EXPECT_EQ(finished.exitCode, 0) << row.name << ": " << finished.err.toStdString();
        EXPECT_EQ(finished.out, corvana::UsageText(row.topic)) << row.name;
        EXPECT_TRUE(finished.err.isEmpty()) << row.name << ": " << finished.err.toStdString();
        EXPECT_TRUE(finished.written.isEmpty()) << row.name << ": " << finished.written.join(", ").toStdString();
    }
}

// One row per --set text: the workspace and name the text splits into, and the int32 value the
// module stores for it.
struct SettingRow {
    const char* text;
    const char* workspace;
    const char* name;
    int32_t stored;
};

// gui accepts run's options such as --pre, --post and --seconds, plus its own --screenshot and
// --click. Clicks accumulate in the order given, from both spellings, and it still records into
// "recordings".
TEST(CommandLineParse, GuiTakesTheOptionsOfRunAndItsOwn) {
    const CommandLine line = Parse({"gui", "--workspace", "Left=demo", "--pre", "2", "--post", "3", "--seconds", "4",
                                    "--screenshot", "shot.png", "--click", "14520", "--click=14501"});
    EXPECT_EQ(line.command, CommandLine::Command::Gui);
    ASSERT_EQ(line.session.workspaces.size(), 1u);
    EXPECT_TRUE(line.session.recording.prePost);
    EXPECT_EQ(line.session.limits.seconds, 4.0);
    EXPECT_EQ(line.session.recording.outputFolder, "recordings");
    EXPECT_FALSE(line.session.playback);
    EXPECT_EQ(line.screenshot, "shot.png");
    EXPECT_EQ(line.clicks, (std::vector<int>{14520, 14501}));
}

// Loads the motion detection plug-in built with the tests and checks that it offers 19 settings
// before resolving against them.
TEST(CommandLineParse, SettingsAreStoredAsTheModuleStoresThem) {
    // The names, ranges and encodings come from the plug-in itself.
    QString error;
    const auto library = corvana::PluginLibrary::Load(MOTION_DETECTION_SO, &error);
    ASSERT_NE(library, nullptr) << error.toStdString();
    ASSERT_EQ(library->Settings().size(), 19u);
    // Percent settings are stored in tenths (12.5 → 125, 0.3 → 3, 100 → 1000). Hex and decimal
    // give the same Color, negatives stay negative, and "Cam.A.Width" splits at its last dot, so
    // the workspace name keeps its own dot.
    const SettingRow rows[] = {
        {"MaxGrayLevel=12.5", "", "MaxGrayLevel", 125},
        {"AbsDiffThreshold=0.3", "", "AbsDiffThreshold", 3},
        {"MonitorThresholdRelate=100", "", "MonitorThresholdRelate", 1000},
        {"Broadcast=1", "", "Broadcast", 1},
        {"TriggerFrames=25", "", "TriggerFrames", 25},
        {"Color=0xFF00", "", "Color", 0xFF00},
        {"Color=65280", "", "Color", 0xFF00},
        {"Cam.A.Width=64", "Cam.A", "Width", 64},
        {"OffsetX=-20", "", "OffsetX", -20},
    };
    for (const SettingRow& row : rows) {
        SettingAssignment assignment;
        // Parsing only splits the text; the following resolve call looks the name up in the
        // plug-in's settings and fills `stored`.
        ASSERT_TRUE(corvana::ParseSettingAssignment(row.text, &assignment, &error))
            << row.text << ": " << error.toStdString();
        ASSERT_TRUE(corvana::ResolveSettingAssignment(library->Settings(), &assignment, &error))
            << row.text << ": " << error.toStdString();
        EXPECT_EQ(assignment.workspace, row.workspace) << row.text;
        EXPECT_EQ(assignment.name, row.name) << row.text;
        EXPECT_EQ(assignment.stored, row.stored) << row.text;
    }
}

// TriggerType takes 0 to 8, so 9 must end both run and gui with exit code 2 before the settings
// file is created. Each command gets its own temporary folder.
TEST(CommandLineErrorCode, ASettingThatDoesNotFitIsACommandLineError) {
    for (const char* command : {"run", "gui"}) {
        QTemporaryDir dir;
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(environment);
        process.start(CORVANA_EXE, {command, "--settings", dir.filePath("s.ini"), "--plugins", CORVANA_PLUGINS_DIR,
                                    "--set", "TriggerType=9"});
        ASSERT_TRUE(process.waitForFinished(60'000)) << command;
        EXPECT_EQ(process.exitCode(), 2) << command;
        EXPECT_FALSE(QFile::exists(dir.filePath("s.ini"))) << command << ": nothing is written";
    }
}

// ---- The settings file, through the executable ----------------------------------------------------

QStringList ShortRun(const char* command, const QString& settings) {
    // A two-frame run of a small 64x48 demo workspace named "Cam", using the given settings file
    // and the built plug-in folder.
    return {command,  "--workspace", "Cam=demo:size=64x48,fps=50", "--frames", "2", "--settings",
            settings, "--plugins",   CORVANA_PLUGINS_DIR};
}

// A settings file that has a line the store cannot read stops the run with exit 1 and one exact
// message naming the first bad line. The file keeps its bytes and its modification time, and no
// recordings folder is made.
TEST(CommandLineSettingsFile, AFileThatCannotBeReadWholeStopsTheRunAndIsLeftAsItWas) {
    struct Row {
        const char* name;
        QByteArray text;
        const char* problem;
    };
    const Row rows[] = {
        {"garbage bytes", QByteArray("\x01\xff\xfe garbage\x80\n\x02\n", 14), "line 1 is not a setting"},
        {"one bad line among good ones",
         "[Setups]\nCam\\Motion%20Detection\\TriggerFrames=3\nlost line\nCam\\Motion%20Detection\\TriggerType=5\n",
         "line 3 is not a setting"},
    };
    for (const char* command : {"run", "gui"}) {
        for (const Row& row : rows) {
            QTemporaryDir dir;
            const QString settings = dir.filePath("s.ini");
            QFile file(settings);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(row.text);
            // Flushed before the time is set, so buffered bytes written later on close cannot move
            // the modification time past `old`.
            file.flush();
            // Set a day back, so a rewrite with identical bytes would still show up as a changed
            // time.
            const QDateTime old = QDateTime::currentDateTimeUtc().addDays(-1);
            ASSERT_TRUE(file.setFileTime(old, QFileDevice::FileModificationTime));
            file.close();

            // The offscreen platform lets gui get as far as reading the settings.
            const Finished run = RunCorvanaIn(dir.path(), ShortRun(command, settings), true);
            EXPECT_EQ(run.exitCode, 1) << command << ", " << row.name << ": " << run.err.toStdString();
            EXPECT_EQ(run.err,
                      QStringLiteral("corvana: Cannot read the settings '%1': %2\n").arg(settings, row.problem))
                << command << ", " << row.name;
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), row.text) << command << ", " << row.name;
            file.close();
            EXPECT_EQ(QFileInfo(settings).lastModified().toUTC(), old) << command << ", " << row.name;
            EXPECT_FALSE(QFileInfo::exists(dir.filePath("recordings"))) << command << ", " << row.name;
        }
    }
}

// An empty settings file is accepted and filled by the run. A section whose name needs escaping,
// written by the store between the runs, must then survive a second run untouched.
TEST(CommandLineSettingsFile, AnEmptyFileAndAFileOfTheStoresOwnAreRead) {
    QTemporaryDir dir;
    const QString settings = dir.filePath("s.ini");
    {
        QFile empty(settings);
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    }
    const Finished first =
        RunCorvanaIn(dir.path(), ShortRun("run", settings) + QStringList{"--set", "TriggerFrames=4"}, true);
    EXPECT_EQ(first.exitCode, 0) << first.err.toStdString();
    {
        // What the run and the module saved, plus a section whose name the store escapes.
        platform::CSettingsProfileStore store(settings);
        // An empty problem means the file the run wrote reads back whole.
        EXPECT_EQ(store.FormatProblem(), "");
        EXPECT_EQ(store.GetProfileNumber("Setups\\Cam\\Motion Detection", "TriggerFrames", 0), 4);
        // The section name holds %2F, a slash, a semicolon and quotes.
        EXPECT_TRUE(store.WriteProfileText("Variables\\50%2F/off; \"x\"", "Type", "CVarBool"));
    }
    const Finished second = RunCorvanaIn(dir.path(), ShortRun("run", settings), true);
    EXPECT_EQ(second.exitCode, 0) << second.err.toStdString();
    platform::CSettingsProfileStore store(settings);
    EXPECT_EQ(store.GetProfileNumber("Setups\\Cam\\Motion Detection", "TriggerFrames", 0), 4);
    EXPECT_EQ(store.GetProfileText("Variables\\50%2F/off; \"x\"", "Type", ""), "CVarBool");
}

// Stored values are checked against the module's ranges. Each rejected value gets one warning line
// and is replaced in the file, while the run still exits 0. Broadcast 2 passes silently but is
// stored back as 1. OffsetX -5 and TriggerType 0 are within range and produce no warning.
TEST(CommandLineSettingsFile, StoredValuesTheModuleDoesNotTakeAreNamedAndReplaced) {
    QTemporaryDir dir;
    const QString settings = dir.filePath("s.ini");
    const QString section = "Setups\\Cam\\Motion Detection";
    {
        platform::CSettingsProfileStore store(settings);
        store.WriteProfileNumber(section, "TriggerFrames", 0);
        store.WriteProfileNumber(section, "MaxGrayLevel", -1);
        store.WriteProfileText(section, "SolbelMode", "both");
        store.WriteProfileNumber(section, "Broadcast", 2);  // any number is a boolean
        store.WriteProfileNumber(section, "OffsetX", -5);   // a ROI may start left of the frame
        store.WriteProfileNumber(section, "TriggerType", 0);
    }
    const Finished run = RunCorvanaIn(dir.path(), ShortRun("run", settings), true);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList expected{
        "corvana: workspace 'Cam': the stored TriggerFrames 0 is outside 1 to 2147483647 and is not used",
        "corvana: workspace 'Cam': the stored MaxGrayLevel -1 is outside 0 to 1000 tenths of a percent and "
        "is not used",
        "corvana: workspace 'Cam': the stored SolbelMode 'both' is not a number and is not used",
    };
    // SkipEmptyParts drops the empty piece after the final newline; the warnings must come in this
    // exact order.
    EXPECT_EQ(run.err.split('\n', Qt::SkipEmptyParts), expected);
    platform::CSettingsProfileStore store(settings);
    // The replacements read back as 1, 500, 0 and 1.
    EXPECT_EQ(store.GetProfileNumber(section, "TriggerFrames", -1), 1);
    EXPECT_EQ(store.GetProfileNumber(section, "MaxGrayLevel", -1), 500);
    EXPECT_EQ(store.GetProfileNumber(section, "SolbelMode", -1), 0);
    EXPECT_EQ(store.GetProfileNumber(section, "Broadcast", -1), 1);
}

// ---- Bad input, through the executable -----------------------------------------------------------

struct BadInput {
    const char* name;
    QStringList arguments;
    // Matched with contains(), so it can be any part of the line.
    const char* message;  // a part of the one line on standard error
};

// gtest prints a parameter through this overload, so a failing row is shown by its name instead of
// as raw bytes.
void PrintTo(const BadInput& row, std::ostream* out) { *out << row.name; }

class CommandLineErrors : public testing::TestWithParam<BadInput> {
protected:
    // Builds what the $DIR rows point at: a junk.mkv that is not a video, an empty regular file,
    // an empty plug-in folder, a symbolic link to the empty file, a FIFO, and a seq folder whose
    // index.csv has only its header.
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        QFile junk(dir_.filePath("junk.mkv"));
        ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
        junk.write("this is not a video");
        junk.close();
        QFile file(dir_.filePath("afile"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        ASSERT_TRUE(QDir().mkpath(dir_.filePath("noplugins")));
        ASSERT_TRUE(QFile::link(dir_.filePath("afile"), dir_.filePath("link")));
        // The FIFO with mode 0600 backs the row that passes something neither a regular file nor a
        // capture device as a video.
        ASSERT_EQ(::mkfifo(QFile::encodeName(dir_.filePath("fifo")).constData(), 0600), 0);
        ASSERT_TRUE(QDir().mkpath(dir_.filePath("seq")));  // a sequence without frames
        QFile index(dir_.filePath("seq/index.csv"));
        ASSERT_TRUE(index.open(QIODevice::WriteOnly));
        index.write("index,seconds,milliseconds,microseconds,offset\n");
        index.close();
    }

    // The names of every file and folder in the test folder.
    QStringList Contents() const {
        QStringList names;
        QDirIterator it(dir_.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) names << it.next();
        names.sort();
        return names;
    }

    QTemporaryDir dir_;
};

// Each bad input must end normally with a nonzero exit and one "corvana: " line on standard error
// that contains the row's message. Standard output stays empty and the folder is left as it was.
TEST_P(CommandLineErrors, GiveOneLineAndANonZeroExitAndWriteNothing) {
    const QStringList before = Contents();
    QProcess process;
    process.setWorkingDirectory(dir_.path());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("CORVANA_DEBUG");
    // Pointing XDG inside dir_ makes any settings or data write show up in Contents().
    environment.insert("XDG_CONFIG_HOME", dir_.filePath("config"));  // the user's settings, were they touched
    environment.insert("XDG_DATA_HOME", dir_.filePath("data"));
    process.setProcessEnvironment(environment);
    QStringList arguments = GetParam().arguments;
    // Replaced inside every argument, including in the middle, as in "A=$DIR/none.mkv".
    arguments.replaceInStrings("$DIR", dir_.path());
    process.start(CORVANA_EXE, arguments);
    ASSERT_TRUE(process.waitForFinished(60'000));
    const QString err = QString::fromLocal8Bit(process.readAllStandardError());

    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(process.exitCode(), 0);
    EXPECT_EQ(err.count('\n'), 1) << err.toStdString();
    EXPECT_TRUE(err.startsWith("corvana: ")) << err.toStdString();
    EXPECT_TRUE(err.contains(GetParam().message)) << err.toStdString();
    EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
    // The fixture is built in SetUp, so `before` already holds it.
    EXPECT_EQ(Contents(), before);
}

// Rows that get past parsing use these, so the settings file would be created inside the test
// folder and the comparison of contents would catch it.
const QStringList kSettings{"--settings", "$DIR/s.ini", "--plugins", CORVANA_PLUGINS_DIR};

// The generator uses each row's name as the test name, so names must be unique identifiers. The
// pre-trigger row's figure follows from 2048 × 2048 × 3 BGR24 bytes = 12,582,912 per frame, ×
// 100000 = about 1.2583 × 10^12 bytes, or 1258.3 GB at 10^9 bytes each. LogIsTheSettingsByALink
// shows the same-file check follows the symbolic link. PlayOfNoSequence and ExportOfNoSequence
// pass the test folder itself rather than its seq subfolder.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandLineErrors,
    testing::Values(
        BadInput{"NoCommand", {}, "no command"}, BadInput{"UnknownCommand", {"record"}, "unknown command 'record'"},
        BadInput{"HelpOnAnUnknownCommand", {"help", "record"}, "unknown command 'record'"},
        BadInput{"UnknownOption", QStringList{"run", "--colour", "red"} + kSettings, "unknown option '--colour'"},
        BadInput{"MissingValue", {"run", "--frames"}, "--frames needs a value"},
        BadInput{"BadFrameCount", {"run", "--frames", "ten"}, "--frames 'ten'"},
        BadInput{"FramesAndSeconds", {"run", "--frames", "5", "--seconds", "1"}, "exclude each other"},
        BadInput{"PreWithoutPost", {"run", "--pre", "5"}, "--pre and --post go together"},
        BadInput{"SiteWithoutBroker", {"run", "--site", "yard"}, "--site and --broker go together"},
        BadInput{"BrokerWithoutSite", {"run", "--broker", "127.0.0.1"}, "--site and --broker go together"},
        BadInput{"BrokerPortOutOfRange", {"run", "--site", "yard", "--broker", "127.0.0.1:0"}, "the port must be"},
        BadInput{"UnreadableBrokerPassword",
                 QStringList{"run", "--site", "yard", "--broker", "127.0.0.1:1", "--broker-user", "u",
                             "--broker-password-file", "$DIR/none", "--frames", "1"} +
                     kSettings,
                 "cannot read the broker password file"},
        BadInput{"UnknownSetting", {"run", "--set", "Sensitivity=5"}, "unknown setting 'Sensitivity'"},
        BadInput{
            "SettingOutOfRange", {"run", "--set", "TriggerType=9"}, "TriggerType takes a whole number from 0 to 8"},
        BadInput{"PercentOutOfRange", {"run", "--set", "MaxGrayLevel=100.5"}, "MaxGrayLevel takes a percent"},
        BadInput{"BooleanNotZeroOrOne", {"run", "--set", "Broadcast=yes"}, "Broadcast takes 0 or 1"},
        BadInput{"SettingForNoWorkspace", {"run", "--set", "Left.TriggerType=1"}, "there is no workspace 'Left'"},
        BadInput{"TwiceTheSameWorkspace", {"run", "--workspace", "A=demo", "--workspace", "A=demo"}, "given twice"},
        BadInput{"BadWorkspaceName", {"run", "--workspace", "a/b=demo"}, "workspace name 'a/b'"},
        BadInput{"WorkspaceNameWithANewline", {"run", "--workspace", "a\nb=demo"}, "control characters"},
        BadInput{"WorkspaceNameWithAnEscape", {"run", "--workspace", "\x1b[31mred=demo"}, "control characters"},
        BadInput{"PlaybackNameWithATab", {"play", "$DIR", "--name", "a\tb"}, "control characters"},
        BadInput{"BadDemoOption", {"run", "--workspace", "A=demo:size=big"}, "demo size 'big'"},
        BadInput{"MissingVideo", QStringList{"run", "--workspace", "A=$DIR/none.mkv"} + kSettings, "Cannot open"},
        BadInput{"FifoAsVideo", QStringList{"run", "--workspace", "A=$DIR/fifo"} + kSettings,
                 "it is neither a regular file nor a capture device"},
        BadInput{"UnreadableVideo", QStringList{"run", "--workspace", "A=$DIR/junk.mkv"} + kSettings, "Cannot open"},
        BadInput{"UnwritableOutput", QStringList{"run", "--output", "$DIR/afile/out"} + kSettings,
                 "cannot write to the output folder"},
        BadInput{"LogIsTheSettings", QStringList{"run", "--log", "$DIR/s.ini"} + kSettings,
                 "the settings file and the log are the same file"},
        BadInput{"LogIsTheSettingsByALink", QStringList{"run", "--log", "$DIR/link", "--settings", "$DIR/afile"},
                 "the settings file and the log are the same file"},
        BadInput{"LogOverwritesTheVideo",
                 QStringList{"run", "--workspace", "A=$DIR/junk.mkv", "--log", "$DIR/junk.mkv"} + kSettings,
                 "the log and the source of workspace 'A' are the same file"},
        BadInput{
            "PreTriggerRingTooLargeForMemory",
            QStringList{"run", "--workspace", "A=demo:size=2048x2048", "--pre", "100000", "--post", "1"} + kSettings,
            "--pre 100000 keeps 1258.3 GB of 2048x2048 BGR24 frames in memory for workspace 'A'"},
        BadInput{"LogInsideThePlayedSequence",
                 QStringList{"play", "$DIR/seq", "--log", "$DIR/seq/index.csv"} + kSettings,
                 "/seq/index.csv' is inside the sequence being played"},
        BadInput{"UnwritableLog", QStringList{"run", "--log", "$DIR/missing/log.jsonl"} + kSettings,
                 "cannot write the log"},
        BadInput{"NoPlugInFolder", {"run", "--settings", "$DIR/s.ini", "--plugins", "$DIR/none"}, "no plug-in folder"},
        BadInput{
            "NoModuleLibrary", {"run", "--settings", "$DIR/s.ini", "--plugins", "$DIR/noplugins"}, "no module library"},
        BadInput{"PlayOfNoSequence", QStringList{"play", "$DIR"} + kSettings, "is not a sequence"},
        BadInput{"ExportOfNoSequence", {"export", "$DIR", "$DIR/out.mkv"}, "not a sequence"},
        BadInput{"ExportOverADevice", {"export", "$DIR", "/dev/null"}, "it exists and is not a regular file"},
        BadInput{"ExportOverASymbolicLink", {"export", "$DIR", "$DIR/link"}, "it exists and is not a regular file"},
        BadInput{"ExportOverAFolder", {"export", "$DIR", "$DIR/noplugins"}, "it exists and is not a regular file"},
        BadInput{"GuiIsNeverFast", {"gui", "--fast"}, "unknown option '--fast' for 'gui'"},
        BadInput{
            "GuiScreenshotWithoutSeconds", {"gui", "--screenshot", "$DIR/shot.png"}, "--screenshot needs --seconds"},
        BadInput{"GuiClickOfNoControl", {"gui", "--click", "button"}, "--click 'button'"},
        BadInput{"GuiScreenshotIntoAMissingFolder",
                 QStringList{"gui", "--seconds", "1", "--screenshot", "$DIR/missing/shot.png"} + kSettings,
                 "cannot write the screenshot"}),
    [](const testing::TestParamInfo<BadInput>& info) { return std::string(info.param.name); });

}  // namespace
