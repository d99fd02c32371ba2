// The host end to end: the real motion detection plug-in, loaded from the build's plug-in
// folder, on the demo scene; frames are handed over as fast as the plug-in measures them.
#include "corvana/Session.h"
#include "ScopedDataHome.h"

#include "HostTestSupport.h"
#include "MediaTestSupport.h"
#include "corvana/DemoSource.h"
#include "corvana/HeadlessHost.h"
#include "corvana/SequenceStore.h"
#include "platform/ProfileStore.h"

#include "ui/DockedDlg.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <thread>

namespace {

using corvana::DemoOptions;
using corvana::DemoSource;
using corvana::RecordingRecord;
using corvana::Session;
using corvana::SessionOptions;
using corvana::SourceSpec;
using corvana::WorkspaceReport;
using host_test::EventsNamed;
using host_test::ReadLog;

// The frame limit of most runs, and the range that FrameAt searches.
constexpr int kFrames = 60;
// A 120x120 region at (100, 60), inside the 320x240 demo frame; Options passes it to the module as
// OffsetX, OffsetY, Width and Height.
const QRect kRoi(100, 60, 120, 120);

DemoOptions Demo(uint64_t seed = 1) {
    // The same seed always gives the same scene, so a test can build a second DemoSource to check
    // where the objects were.
    DemoOptions demo;
    demo.width = 320;
    demo.height = 240;
    demo.frameRate = 10.0;  // object 0 enters the frame at frame 20, the ROI some 15 frames later
    demo.seed = seed;
    return demo;
}

// The frame of `demo` stamped `micros`, or -1.
int64_t FrameAt(const DemoSource& demo, int64_t micros) {
    // A linear search over the first kFrames frames for an exact timestamp. A time outside that
    // range gives -1, which makes the later comparisons fail.
    for (int64_t i = 0; i < kFrames; ++i)
        if (demo.FrameTimeMicros(static_cast<uint64_t>(i)) == micros) return i;
    return -1;
}

bool Overlaps(const DemoSource& demo, int64_t frame) {
    // True as soon as any object of that frame touches kRoi.
    for (const corvana::DemoObject& object : demo.ObjectsAt(static_cast<uint64_t>(frame)))
        if (object.rect.intersects(kRoi)) return true;
    return false;
}

// A recorded sequence of `frames` frames of the small demo scene, for playback.
void RecordSequence(const QString& folder, int frames) {
    DemoOptions small = Demo();
    // Half the size of the live demo scene, so the recorded sequences stay small.
    small.width = 160;
    small.height = 120;
    DemoSource demo(small);
    ASSERT_TRUE(demo.Open());
    corvana::SequenceWriter writer;
    ASSERT_TRUE(writer.Open(folder));
    media_test::ImagePtr frame = media_test::NewImage();
    // Every frame must come from the demo and be saved. A failure returns from this helper only,
    // and the caller's later checks then fail on the missing or short sequence.
    for (int i = 0; i < frames; ++i) {
        ASSERT_EQ(demo.ReadFrame(*frame), corvana::ReadStatus::Frame);
        ASSERT_EQ(writer.AppendFrame(*frame), corvana::SaveResult::Saved);
    }
    writer.Close();
}

class HostSession : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    // Workspaces on the demo scene whose module starts recording (TriggerType 1) once an object
    // has moved in the ROI for `triggerFrames` frames: absolute difference with the previous
    // frame, pixels changing by more than 10 %, on more than 1 % of the ROI.
    SessionOptions Options(const std::vector<std::pair<QString, uint64_t>>& workspaces, int triggerFrames = 1) {
        SessionOptions options;
        for (const auto& [name, seed] : workspaces) {
            SourceSpec source;
            source.demo = Demo(seed);
            options.workspaces.push_back({name, source});
        }
        // The settings file, the log and the output folder all lie in the test's temporary folder,
        // so runs never touch the user's files.
        options.pluginsFolder = CORVANA_PLUGINS_DIR;
        options.settingsFile = SettingsFile();
        options.logFile = LogFile();
        options.recording.outputFolder = dir_.filePath("out");
        options.limits.frames = kFrames;
        // In fast mode frames are not paced in real time; the host waits for the plug-in instead.
        options.fast = true;
        for (const QString& setting :
             {QStringLiteral("TriggerType=1"), QStringLiteral("TriggerFrames=%1").arg(triggerFrames),
              QStringLiteral("MotionDetectionMode=1"), QStringLiteral("RefByPrevious=1"),
              QStringLiteral("AbsDiffThreshold=10"), QStringLiteral("MonitorThresholdRelate=1"),
              QStringLiteral("OffsetX=%1").arg(kRoi.x()), QStringLiteral("OffsetY=%1").arg(kRoi.y()),
              QStringLiteral("Width=%1").arg(kRoi.width()), QStringLiteral("Height=%1").arg(kRoi.height())})
            Set(options, setting);
        return options;
    }
    static void Set(SessionOptions& options, const QString& text) {
        // Parses text of the form "Name=value" or "Workspace.Name=value". A parse error fails the
        // test with the parser's own message.
        corvana::SettingAssignment assignment;
        QString error;
        ASSERT_TRUE(corvana::ParseSettingAssignment(text, &assignment, &error)) << error.toStdString();
        options.settings.push_back(assignment);
    }
    static void Prepare(Session& session) {
        QString error;
        ASSERT_TRUE(session.Prepare(&error)) << error.toStdString();
    }
    static void Run(Session& session) {
        QString error;
        ASSERT_TRUE(session.Run(&error)) << error.toStdString();
    }
    // `play` of the recorded `sequence` in one workspace "Playback", to its end.
    SessionOptions PlaybackOptions(const QString& sequence) {
        // Starts from Options({}) so that the module settings come along, but with no demo
        // workspaces. Recording and limits are cleared, so the playback runs to the end of the
        // sequence and records nothing.
        SessionOptions options = Options({});
        options.playback = true;
        options.recording = {};
        options.limits = {};
        options.workspaces.push_back({"Playback", SourceSpec{SourceSpec::Kind::Sequence, {}, sequence, {}}});
        return options;
    }
    // Prepares and runs `session` to its end; the notices it gave.
    static QStringList RunForNotices(Session& session) {
        QStringList notices;
        // The handler is set before Prepare, because some warnings are given while preparing.
        session.SetNoticeHandler([&notices](const QString& line) { notices << line; });
        Prepare(session);
        Run(session);
        return notices;
    }
    QString SettingsFile() const { return dir_.filePath("settings.ini"); }
    QString LogFile() const { return dir_.filePath("log.jsonl"); }
    // Runs `corvana` with these arguments; `fileSizeLimit` (bytes) stops its files growing past it.
    QProcess* StartCorvana(const QStringList& arguments, rlim_t fileSizeLimit = RLIM_INFINITY) {
        process_ = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Points the child at the same data folder as dataHome_, so it sees the same reference
        // images as the in-process tests. CORVANA_DEBUG is removed, so the child runs without it
        // whatever the test runner's environment holds.
        environment.insert("XDG_DATA_HOME", dir_.filePath("data"));
        environment.remove("CORVANA_DEBUG");
        process_->setProcessEnvironment(environment);
        process_->setWorkingDirectory(dir_.path());
        if (fileSizeLimit != RLIM_INFINITY)
            process_->setChildProcessModifier([fileSizeLimit] {
                std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails with EFBIG instead
                const rlimit limit{fileSizeLimit, fileSizeLimit};
                setrlimit(RLIMIT_FSIZE, &limit);
            });
        process_->start(CORVANA_EXE, arguments);
        return process_.get();
    }

    QTemporaryDir dir_;
    // Declared after dir_, so the temporary folder exists before its path is used here, and it is
    // destroyed after this member.
    ScopedDataHome dataHome_{dir_.filePath("data")};  // the plug-in's reference images
    // Declared last, so a process still running is destroyed, and with it stopped, before the
    // folders are removed.
    std::unique_ptr<QProcess> process_;
};

TEST_F(HostSession, RecordingStartsWithinTriggerFramesOfTheFirstObjectEnteringTheRoi) {
    constexpr int kTriggerFrames = 3;
    SessionOptions options = Options({{"Cam", 1}}, kTriggerFrames);
    // The first recording stops after 5 frames, with the stop reason "limit".
    options.recording.limitFrames = 5;
    Session session(options);
    Prepare(session);
    Run(session);

    DemoSource demo(Demo());
    ASSERT_TRUE(demo.Open());
    const std::optional<uint64_t> entering = demo.FirstFrameOverlapping(kRoi, 0, kFrames);
    ASSERT_TRUE(entering.has_value());
    const WorkspaceReport& report = session.Reports().at(0);
    EXPECT_EQ(report.delivered, static_cast<uint64_t>(kFrames));
    EXPECT_EQ(report.reason, corvana::EndReason::FrameLimit);
    // A dropped count of -1 would mean the count is not known. The bound below adds the drops
    // because every dropped frame can delay the trigger by one frame.
    ASSERT_GE(report.dropped, 0);
    ASSERT_FALSE(report.recordings.empty());
    const RecordingRecord& first = report.recordings.front();
    EXPECT_EQ(first.kind, "recording");
    EXPECT_EQ(first.frames, 5u);
    EXPECT_EQ(first.stopReason, "limit");
    // The frame that completed the trigger is the first one recorded.
    const int64_t started = FrameAt(demo, first.firstMicros);
    EXPECT_GE(started, static_cast<int64_t>(*entering));
    // For example, if an object enters the ROI at frame 35 and nothing is dropped, the recording
    // must start between frames 35 and 38.
    EXPECT_LE(started, static_cast<int64_t>(*entering) + kTriggerFrames + report.dropped);

    corvana::SequenceReader reader(first.folder);
    ASSERT_TRUE(reader.Open());
    EXPECT_EQ(reader.FrameCount(), 5u);
    EXPECT_EQ(reader.FrameTimeMicros(0), first.firstMicros);

    const QList<QJsonObject> log = ReadLog(LogFile());
    // Detection turns on once in the run, however many frames keep the trigger.
    EXPECT_EQ(EventsNamed(log, "detection on").size(), 1);
    ASSERT_FALSE(EventsNamed(log, "recording started").isEmpty());
    EXPECT_EQ(EventsNamed(log, "recording started")[0].value("sequence").toString(), first.folder);
    const QJsonObject stopped = EventsNamed(log, "recording stopped").value(0);
    EXPECT_EQ(stopped.value("frames").toInt(), 5);
    EXPECT_EQ(stopped.value("reason").toString(), "limit");
    const QJsonObject ended = EventsNamed(log, "source ended").value(0);
    EXPECT_EQ(ended.value("workspace").toString(), "Cam");
    EXPECT_EQ(ended.value("delivered").toInt(), kFrames);
    EXPECT_EQ(ended.value("dropped").toInt(), report.dropped);
}

TEST_F(HostSession, MarkFrameBookmarksTheSavedImagesWhileTheObjectMovesInTheRoi) {
    SessionOptions options = Options({{"Cam", 1}});
    // TriggerType 5 bookmarks frames instead of starting a recording, so the test starts one by
    // hand after Prepare to store the whole run.
    Set(options, "TriggerType=5");
    Session session(options);
    Prepare(session);
    session.Host()->Workspaces().at(0)->StartRecording();  // the whole run is recorded
    Run(session);

    const RecordingRecord record = session.Reports().at(0).recordings.at(0);
    corvana::SequenceReader reader(record.folder);
    ASSERT_TRUE(reader.Open());
    EXPECT_EQ(reader.FrameCount(), static_cast<uint32_t>(kFrames));
    DemoSource demo(Demo());
    ASSERT_TRUE(demo.Open());
    const std::vector<CSequenceEvent>& bookmarks = reader.Bookmarks();
    ASSERT_FALSE(bookmarks.empty());
    EXPECT_EQ(record.bookmarks, bookmarks.size());
    // Each bookmark appears once: in the sequence, in the record's count and as a log event.
    EXPECT_EQ(EventsNamed(ReadLog(LogFile()), "bookmark added").size(), static_cast<qsizetype>(bookmarks.size()));
    for (const CSequenceEvent& bookmark : bookmarks) {
        const int64_t frame = bookmark.framePosition;
        EXPECT_EQ(bookmark.name, "MotionDetection Event");
        // Motion against the previous frame: the object is in the ROI now or was a frame ago.
        EXPECT_TRUE(Overlaps(demo, frame) || Overlaps(demo, frame - 1)) << "bookmark at frame " << frame;
        const int64_t micros = demo.FrameTimeMicros(static_cast<uint64_t>(frame));
        EXPECT_EQ(bookmark.seconds, micros / 1'000'000) << "frame " << frame;
        // Seconds and milliseconds are cut from the frame's microseconds. For example, 1'234'567
        // µs gives 1 s and 234 ms.
        EXPECT_EQ(bookmark.milliseconds, micros / 1'000 % 1'000) << "frame " << frame;
    }
}

TEST_F(HostSession, BroadcastStartsRecordingInBothWorkspaces) {
    SessionOptions options = Options({{"A", 1}, {"B", 2}});
    options.recording.limitFrames = 5;
    // Only A broadcasts, and B's module is told never to act, so any recording in B comes from A's
    // broadcast.
    Set(options, "A.Broadcast=1");
    Set(options, "B.TriggerType=0");  // B's own module never acts
    // The two frame threads run unpaced and independently: B's source outlasts A's by far, so B
    // still takes recordings when A's triggers come (with one frame limit for both, B sometimes
    // ended before A's first trigger on a busy machine).
    options.limits.frames = 0;
    options.workspaces[0].source.demo.frameCount = kFrames;
    options.workspaces[1].source.demo.frameCount = 5 * kFrames;
    Session session(options);
    Prepare(session);
    Run(session);

    for (const WorkspaceReport& report : session.Reports()) {
        ASSERT_FALSE(report.recordings.empty()) << report.name.toStdString();
        for (const RecordingRecord& record : report.recordings) {
            EXPECT_EQ(record.kind, "recording");
            // Each recording goes into a folder named after its own workspace, numbered as
            // "<name>-NNNN".
            EXPECT_TRUE(record.folder.contains(QStringLiteral("/%1-").arg(report.name))) << record.folder.toStdString();
        }
    }
}

TEST_F(HostSession, PlaybackFiresTheSequenceEventForEveryRecordedFrame) {
    constexpr int kRecorded = 12;
    const QString sequence = dir_.filePath("recorded");
    RecordSequence(sequence, kRecorded);
    SessionOptions options = PlaybackOptions(sequence);
    Session session(options);
    Prepare(session);
    auto notebook = std::make_shared<host_test::Notebook>();
    // The observer is added after Prepare and before Run; it notes the timestamp of each image it
    // is handed.
    session.Host()->AddModule(session.Host()->Workspaces().at(0), new host_test::ObserverModule(notebook));
    Run(session);

    corvana::SequenceReader reader(sequence);
    ASSERT_TRUE(reader.Open());
    std::vector<int64_t> recorded;
    for (uint32_t i = 0; i < reader.FrameCount(); ++i) recorded.push_back(reader.FrameTimeMicros(i));
    // Every recorded frame must reach the observer, in recorded order, with its recorded
    // timestamp.
    EXPECT_EQ(notebook->ImageTimes(), recorded);
    const WorkspaceReport& report = session.Reports().at(0);
    EXPECT_EQ(report.delivered, static_cast<uint64_t>(kRecorded));
    EXPECT_EQ(report.reason, corvana::EndReason::EndOfStream);
    // The plug-in measured the frames (a module listening to the camera event would have dropped
    // them all), so it listened to the sequence event for this run ...
    ASSERT_GE(report.dropped, 0);
    // Fewer than half of the 12 frames, that is at most 5, may be dropped.
    EXPECT_LT(report.dropped, kRecorded / 2);
    // ... and listens to the camera again afterwards: the setting was never stored (its default
    // is "From Camera").
    platform::CSettingsProfileStore profile(SettingsFile());
    // -1 means no SourceFromCamera entry exists in the file: the playback's source setting was
    // read but never written.
    EXPECT_EQ(profile.GetProfileNumber(corvana::ModuleSettingsSection("Playback"), "SourceFromCamera", -1), -1);
}

TEST_F(HostSession, ExportWritesAVideoThatFfmpegReadsWithTheSameFrameCount) {
    // The test is skipped, not failed, when ffprobe and its tools are missing.
    if (!media_test::HaveFfmpegTools()) GTEST_SKIP() << "FFmpeg's command-line tools are not installed";
    SessionOptions options = Options({{"Cam", 1}});
    options.limits.frames = 9;
    Set(options, "TriggerType=0");
    Session session(options);
    Prepare(session);
    // Recording starts before Run, so all 9 frames of the run are stored and the video must hold 9
    // frames.
    session.Host()->Workspaces().at(0)->StartRecording();
    Run(session);
    const QString sequence = session.Reports().at(0).recordings.at(0).folder;

    const QString video = dir_.filePath("out.mkv");
    QProcess* corvana = StartCorvana({"export", sequence, video});
    ASSERT_TRUE(corvana->waitForFinished(60'000));
    ASSERT_EQ(corvana->exitCode(), 0) << corvana->readAllStandardError().toStdString();
    const QByteArray frames = media_test::RunTool(
        "ffprobe",
        {"-count_frames", "-select_streams", "v:0", "-show_entries", "stream=nb_read_frames", "-of", "csv=p=0", video});
    EXPECT_EQ(frames.trimmed(), "9");
}

TEST_F(HostSession, ExportToADashWritesTheVideoToStandardOutput) {
    if (!media_test::HaveFfmpegTools()) GTEST_SKIP() << "FFmpeg's command-line tools are not installed";
    SessionOptions options = Options({{"Cam", 1}});
    options.limits.frames = 7;
    Set(options, "TriggerType=0");
    Session session(options);
    Prepare(session);
    session.Host()->Workspaces().at(0)->StartRecording();
    Run(session);
    const QString sequence = session.Reports().at(0).recordings.at(0).folder;

    const QString video = dir_.filePath("piped.mkv");
    // The process is started directly rather than through StartCorvana; its standard output is
    // written to the file.
    process_ = std::make_unique<QProcess>();
    process_->setStandardOutputFile(video);
    process_->start(CORVANA_EXE, {"export", sequence, "-"});
    ASSERT_TRUE(process_->waitForFinished(60'000));
    ASSERT_EQ(process_->exitCode(), 0) << process_->readAllStandardError().toStdString();
    // No file ending in ".partial" may remain in the temporary folder after the export to standard
    // output.
    EXPECT_EQ(QDir(dir_.path()).entryList({"*.partial"}, QDir::Files), QStringList{});
    const QByteArray frames = media_test::RunTool(
        "ffprobe",
        {"-count_frames", "-select_streams", "v:0", "-show_entries", "stream=nb_read_frames", "-of", "csv=p=0", video});
    EXPECT_EQ(frames.trimmed(), "7");
}

TEST_F(HostSession, AMinimumGrayLevelAboveTheMaximumIsWarnedAbout) {
    SessionOptions options = Options({{"A", 1}, {"B", 2}});
    // 60 % is above 12.5 %, so A is warned about. B's equal values, 10 and 10, are accepted.
    Set(options, "A.MinGrayLevel=60");
    Set(options, "A.MaxGrayLevel=12.5");
    Set(options, "B.MinGrayLevel=10");
    Set(options, "B.MaxGrayLevel=10");
    Session session(options);
    QStringList notices;
    session.SetNoticeHandler([&notices](const QString& line) { notices << line; });
    Prepare(session);
    // The warning is given during Prepare, and it is the only notice.
    EXPECT_EQ(notices, QStringList{"workspace 'A': warning: MinGrayLevel (60 %) is above MaxGrayLevel (12.5 %)"});
}

TEST_F(HostSession, ModulesThatNeverRanKeepTheStoredSettings) {
    SessionOptions options = Options({{"Cam", 1}});
    Set(options, "TriggerType=4");
    {
        Session session(options);
        Prepare(session);
    }  // destroyed without running: the modules were created, never started
    platform::CSettingsProfileStore profile(SettingsFile());
    const QString section = corvana::ModuleSettingsSection("Cam");
    // The stored values include this test's own assignment and the ROI offset from Options.
    EXPECT_EQ(profile.GetProfileNumber(section, "TriggerType", -1), 4);
    EXPECT_EQ(profile.GetProfileNumber(section, "OffsetY", -1), kRoi.y());
    // The assignment text said 10, but the file holds 100; the check pins the stored form.
    EXPECT_EQ(profile.GetProfileNumber(section, "AbsDiffThreshold", -1), 100);
}

// A run on the demo scene whose module asks to record from the first frame it measures (a mean
// gray of at least 0 % always holds).
QStringList RecordingRun(const QString& workspace, const QString& settings, const QString& output, const QString& log) {
    // Builds the command line for a live demo workspace at 160x120 and 20 fps; tests add --frames,
    // --fast or nothing.
    return {"run",
            "--workspace",
            workspace + "=demo:size=160x120,fps=20",
            "--settings",
            settings,
            "--plugins",
            CORVANA_PLUGINS_DIR,
            "--set",
            "MotionDetectionMode=0",
            "--set",
            "MaxGrayLevel=0",
            "--set",
            "TriggerType=1",
            "--output",
            output,
            "--log",
            log};
}

TEST_F(HostSession, ARecordingThatCannotStartIsReportedAndFailsTheRun) {
    // The folder name would be the 251 characters plus "-0001", 256 in all.
    const QString name(251, QLatin1Char('w'));  // "<name>-0001" is too long for a folder name
    QProcess* corvana = StartCorvana(RecordingRun(name, SettingsFile(), dir_.filePath("out"), LogFile()) +
                                     QStringList{"--frames", "10", "--fast"});
    ASSERT_TRUE(corvana->waitForFinished(60'000));
    const QString err = QString::fromLocal8Bit(corvana->readAllStandardError());
    const QString out = QString::fromLocal8Bit(corvana->readAllStandardOutput());

    EXPECT_EQ(corvana->exitCode(), 1) << err.toStdString();
    // However often the plug-in asked to record, the creation error appears once on standard
    // error.
    EXPECT_EQ(err.count("recording error: Cannot create the sequence folder"), 1)
        << "once, however often it was tried\n"
        << err.toStdString();
    EXPECT_TRUE(err.endsWith("corvana: a recording failed: frames the plug-in asked to record were not stored\n"))
        << err.toStdString();
    EXPECT_FALSE(out.contains("no recordings")) << out.toStdString();
    // The summary names the failed recording instead of saying there were none.
    EXPECT_TRUE(out.contains("recording 1: could not start (")) << out.toStdString();
}

TEST_F(HostSession, ADiskFillingUpWhileRecordingIsReportedWithItsReasonAndFailsTheRun) {
    // A 160x120 BGR24 frame is 57'600 bytes.
    constexpr rlim_t kFrameBytes = 160 * 120 * 3;
    QProcess* corvana = StartCorvana(
        RecordingRun("Cam", SettingsFile(), dir_.filePath("out"), LogFile()) + QStringList{"--frames", "12", "--fast"},
        kFrameBytes * 5 / 2);
    ASSERT_TRUE(corvana->waitForFinished(60'000));
    const QString err = QString::fromLocal8Bit(corvana->readAllStandardError());
    const QString out = QString::fromLocal8Bit(corvana->readAllStandardOutput());
    const QString reason = QString::fromLocal8Bit(std::strerror(EFBIG));

    EXPECT_EQ(corvana->exitCode(), 1) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("workspace 'Cam': recording error: Cannot write frame 2 to '%1': %2")
                                 .arg(dir_.filePath("out/Cam-0001"), reason)))
        << err.toStdString();
    // The summary shows the path with native separators and counts the one frame not stored.
    EXPECT_TRUE(out.contains(QStringLiteral("     error: Cannot write frame 2 to '%1': %2 (1 frame not stored)")
                                 .arg(QDir::toNativeSeparators(dir_.filePath("out/Cam-0001")), reason)))
        << out.toStdString();
    corvana::SequenceReader reader(dir_.filePath("out/Cam-0001"));
    ASSERT_TRUE(reader.Open()) << reader.LastError().toStdString();
    EXPECT_EQ(reader.FrameCount(), 2u);
}

TEST_F(HostSession, CtrlCFinishesTheOpenSequence) {
    // A mean gray of at least 0 % always holds: recording starts with the first frame measured.
    QProcess* corvana =
        StartCorvana({"run", "--workspace", "Cam=demo:size=160x120,fps=20", "--settings", SettingsFile(), "--plugins",
                      CORVANA_PLUGINS_DIR, "--set", "MotionDetectionMode=0", "--set", "MaxGrayLevel=0", "--set",
                      "TriggerType=1", "--output", dir_.filePath("out"), "--log", LogFile()});
    ASSERT_TRUE(corvana->waitForStarted());
    // Wait until the recording holds a few frames.
    const auto recordedFrames = [&] {
        const QJsonObject started = EventsNamed(ReadLog(LogFile()), "recording started").value(0);
        corvana::SequenceReader reader(started.value("sequence").toString());
        return started.isEmpty() || !reader.Open() ? 0u : reader.FrameCount();
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Polls every 50 ms for up to 30 s, and stops early if the process has ended.
    while (recordedFrames() < 3 && std::chrono::steady_clock::now() < deadline && corvana->state() == QProcess::Running)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_GE(recordedFrames(), 3u) << corvana->readAllStandardError().toStdString();
    // SIGINT, as Ctrl+C sends it: the run must end normally with exit code 0.
    ASSERT_EQ(::kill(static_cast<pid_t>(corvana->processId()), SIGINT), 0);
    ASSERT_TRUE(corvana->waitForFinished(60'000));

    EXPECT_EQ(corvana->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(corvana->exitCode(), 0) << corvana->readAllStandardError().toStdString();
    EXPECT_TRUE(corvana->readAllStandardOutput().contains("stopped: end of run"));
    const QList<QJsonObject> log = ReadLog(LogFile());
    const QJsonObject stopped = EventsNamed(log, "recording stopped").value(0);
    EXPECT_EQ(stopped.value("reason").toString(), "end of run");
    EXPECT_EQ(EventsNamed(log, "source ended").value(0).value("reason").toString(), "stopped");
    corvana::SequenceReader reader(stopped.value("sequence").toString());
    ASSERT_TRUE(reader.Open()) << reader.LastError().toStdString();
    EXPECT_GT(reader.FrameCount(), 0u);
    // The sequence holds exactly the frame count the log reported when the recording stopped.
    EXPECT_EQ(reader.FrameCount(), static_cast<uint32_t>(stopped.value("frames").toInt()));
}

// Frames lost to a slow machine show in the summary: those the plug-in dropped and, for a run
// paced in real time, those taken too late; a fast run has no late count to show.
TEST(SessionSummary, ShowsDroppedAndLateFrames) {
    // A late count of -1 leaves the late part out, as in a fast run. A dropped count of -1 is
    // shown as "dropped frames not known".
    struct Row {
        const char* name;
        int64_t dropped, late;
        const char* expected;
    };
    const Row rows[] = {
        {"real time", 3, 7,
         "  120 frames delivered, 3 dropped by the plug-in, 7 late for real time; ended: end of stream"},
        {"fast mode", 0, -1, "  120 frames delivered, 0 dropped by the plug-in; ended: end of stream"},
        {"no plug-in to ask", -1, 0, "  120 frames delivered, dropped frames not known, 0 late for real time; ended"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        WorkspaceReport report;
        report.name = "Cam";
        report.delivered = 120;
        report.dropped = row.dropped;
        report.late = row.late;
        report.reason = corvana::EndReason::EndOfStream;
        EXPECT_TRUE(corvana::SummaryText({report}).contains(QString::fromLatin1(row.expected)))
            << corvana::SummaryText({report}).toStdString();
    }
}

// Frames the plug-in never got, because its command is bound to the other image event, are told
// apart from frames it dropped, with the event it listens to.
TEST(SessionSummary, SaysWhyFramesWereNotTakenByThePlugIn) {
    // notTaken is equal for both rows; only the playback flag decides which event the text says
    // the plug-in listens to.
    const struct {
        const char* name;
        bool playback;
        const char* expected;
    } rows[] = {
        {"live frames, listening to sequences", false,
         "  120 frames delivered, 0 dropped by the plug-in, 120 not taken by the plug-in (it listens to sequences, "
         "not to camera frames); ended"},
        {"played frames, listening to cameras", true,
         "  120 frames delivered, 0 dropped by the plug-in, 120 not taken by the plug-in (it listens to camera "
         "frames, not to sequences); ended"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        WorkspaceReport report;
        report.name = "Cam";
        report.delivered = 120;
        report.dropped = 0;
        report.notTaken = 120;
        report.playback = row.playback;
        report.reason = corvana::EndReason::EndOfStream;
        EXPECT_TRUE(corvana::SummaryText({report}).contains(QString::fromLatin1(row.expected)))
            << corvana::SummaryText({report}).toStdString();
    }
}

TEST(SessionSummary, SaysHowManyFramesWaitedForThePlugIn) {
    WorkspaceReport report;
    report.name = "Cam";
    report.delivered = 600;
    report.dropped = 0;
    report.late = 2;
    report.reason = corvana::EndReason::TimeLimit;
    EXPECT_TRUE(corvana::SummaryText({report}).contains(
        "600 frames delivered, 0 dropped by the plug-in, 2 late for real time; ended"))
        << "nothing is said of waiting when no frame waited";
    // With caughtUp at 0 nothing is said of waiting; with 5 the summary adds ", 5 waited for the
    // plug-in".
    report.caughtUp = 5;
    const QString text = corvana::SummaryText({report});
    EXPECT_TRUE(text.contains("600 frames delivered, 0 dropped by the plug-in, 2 late for real time, 5 waited for the "
                              "plug-in; ended"))
        << text.toStdString();
}

}  // namespace

namespace {

int CountContaining(const QStringList& lines, const QString& part) {
    // Counts the lines that contain the part anywhere, with case significant.
    return static_cast<int>(lines.filter(part).size());
}

}  // namespace

TEST_F(HostSession, AReferenceMeasureWithoutAReferenceIsWarnedAboutOnceInTheLogAndTheSummary) {
    SessionOptions options = Options({{"Cam", 1}});
    // Measures against the reference image instead of the previous frame, while no reference image
    // is stored in the data folder.
    Set(options, "RefByPrevious=0");
    Session session(options);
    const QStringList notices = RunForNotices(session);

    const QString warning =
        "absolute difference against the reference image measures nothing: no reference image is stored";
    // The warning appears once in the notices, in the report, in the summary and in the log.
    EXPECT_EQ(CountContaining(notices, "workspace 'Cam': warning: " + warning), 1) << notices.join('\n').toStdString();
    const WorkspaceReport& report = session.Reports().at(0);
    EXPECT_EQ(report.delivered, static_cast<uint64_t>(kFrames));
    // Without a reference nothing is measured, so nothing triggers a recording.
    EXPECT_TRUE(report.recordings.empty()) << "nothing was measured";
    ASSERT_EQ(report.warnings.size(), 1u);
    EXPECT_TRUE(report.warnings[0].startsWith(warning));
    EXPECT_TRUE(corvana::SummaryText(session.Reports()).contains("  warning: " + warning));
    const QList<QJsonObject> warnings = EventsNamed(ReadLog(LogFile()), "warning");
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings[0].value("workspace").toString(), "Cam");
    EXPECT_TRUE(warnings[0].value("message").toString().startsWith(warning));
}

TEST_F(HostSession, CaptureReferenceStoresTheFirstFrameAsReferenceAndTheMovingObjectIsMeasured) {
    SessionOptions options = Options({{"Cam", 1}});
    Set(options, "RefByPrevious=0");
    // Capturing the reference stores the first frame in the data folder, and later frames are
    // measured against it.
    options.captureReference = true;
    options.recording.limitFrames = 5;
    Session session(options);
    const QStringList notices = RunForNotices(session);

    EXPECT_TRUE(QFileInfo(dir_.filePath("data/Altemir/Cam.dat")).isFile());
    EXPECT_EQ(CountContaining(notices, "warning"), 0) << notices.join('\n').toStdString();
    const WorkspaceReport& report = session.Reports().at(0);
    EXPECT_TRUE(report.warnings.empty());
    // The object that enters the ROI differs from the empty first frame: the trigger fires.
    ASSERT_FALSE(report.recordings.empty());
    DemoSource demo(Demo());
    ASSERT_TRUE(demo.Open());
    // The first recorded frame must show an object in the ROI.
    EXPECT_TRUE(Overlaps(demo, FrameAt(demo, report.recordings.front().firstMicros)));
}

TEST_F(HostSession, CaptureReferenceWithThePreviousFrameAsReferenceSaysTheButtonIsDisabled) {
    SessionOptions options = Options({{"Cam", 1}});
    // Here the previous frame is the reference (RefByPrevious=1 from Options), so the capture
    // cannot be done and no reference file may appear.
    options.captureReference = true;
    Session session(options);
    const QStringList notices = RunForNotices(session);
    EXPECT_EQ(CountContaining(notices,
                              "workspace 'Cam': warning: --capture-reference: the \"Capture\" button is "
                              "disabled"),
              1)
        << notices.join('\n').toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir_.filePath("data/Altemir/Cam.dat")));
}

TEST_F(HostSession, AnRoiOutsideTheFrameIsWarnedAboutOnce) {
    SessionOptions options = Options({{"Cam", 1}});
    // The frames are 320 wide, so an ROI starting at x = 400 lies wholly outside them; exactly one
    // notice mentions a warning.
    Set(options, "OffsetX=400");  // the frames are 320 wide
    Session session(options);
    const QStringList notices = RunForNotices(session);
    EXPECT_EQ(notices.filter("warning").size(), 1) << notices.join('\n').toStdString();
    EXPECT_EQ(CountContaining(notices, "workspace 'Cam': warning: the region of interest lies outside the frame"), 1);
    EXPECT_EQ(session.Reports().at(0).warnings.size(), 1u);
}

TEST_F(HostSession, ARunOfAWorkspaceStoredToListenToSequencesSaysItMeasuresNothing) {
    SessionOptions options = Options({{"Live", 1}, {"Other", 2}});
    // The prefix limits the setting to Live, so Other must get no notice and no warning.
    Set(options, "Live.SourceFromCamera=0");
    // In real time: without --fast the host does not wait for a module that never measures.
    options.fast = false;
    // Ten frames keep the real-time run short.
    options.limits.frames = 10;
    Session session(options);
    const QStringList notices = RunForNotices(session);
    const QString warning =
        "its stored source is \"From Sequence\" (SourceFromCamera=0) but its frames come from a "
        "camera or file: nothing is measured";
    EXPECT_EQ(CountContaining(notices, "workspace 'Live': warning: " + warning), 1) << notices.join('\n').toStdString();
    EXPECT_EQ(CountContaining(notices, "'Other'"), 0);
    EXPECT_TRUE(corvana::SummaryText(session.Reports()).contains("  warning: " + warning));
    EXPECT_TRUE(session.Reports().at(1).warnings.empty());
}

TEST_F(HostSession, AFastRunOfAWorkspaceListeningToSequencesCountsItsFramesAsNotTakenNotDropped) {
    SessionOptions options = Options({{"Live", 1}, {"Other", 2}});
    Set(options, "Live.SourceFromCamera=0");
    options.limits.frames = 20;
    Session session(options);
    Prepare(session);
    Run(session);
    const WorkspaceReport& live = session.Reports().at(0);
    EXPECT_EQ(live.delivered, 20u);
    // The frames were never handed to Live's plug-in, so they count as not taken, not as dropped.
    EXPECT_EQ(live.dropped, 0) << "the plug-in was never handed these frames";
    const QString summary = corvana::SummaryText(session.Reports());
    EXPECT_TRUE(summary.contains("  20 frames delivered, 0 dropped by the plug-in, 20 not taken by the plug-in (it "
                                 "listens to sequences, not to camera frames); ended: frame limit"))
        << summary.toStdString();
    // The workspace whose module takes its frames has none not taken.
    EXPECT_FALSE(summary.section("Other:", 1).contains("not taken")) << summary.toStdString();
    const QList<QJsonObject> ended = EventsNamed(ReadLog(LogFile()), "source ended");
    ASSERT_EQ(ended.size(), 2);
    for (const QJsonObject& line : ended) {
        const bool isLive = line.value("workspace").toString() == "Live";
        if (isLive) {
            EXPECT_EQ(line.value("dropped").toInt(-1), 0);
        }
        // The log has a notTaken field only for Live. Other's field is missing, so toInt(-1) reads
        // -1.
        EXPECT_EQ(line.value("notTaken").toInt(-1), isLive ? 20 : -1) << "a field only where frames were not taken";
    }
}

TEST_F(HostSession, AKilledPlaybackLeavesTheStoredSourceSettingAsItWas) {
    const QString sequence = dir_.filePath("recorded");
    // 100 frames from the 10 fps demo scene: a playback paced in real time takes 10 s, far longer
    // than the test waits before killing it.
    RecordSequence(sequence, 100);  // 10 s in real time
    const QString section = corvana::ModuleSettingsSection("W");
    {
        platform::CSettingsProfileStore profile(SettingsFile());
        // The stored values the killed playback must leave unchanged.
        ASSERT_TRUE(profile.WriteProfileNumber(section, "SourceFromCamera", 1));
        ASSERT_TRUE(profile.WriteProfileNumber(section, "TriggerType", 3));
    }
    QProcess* corvana = StartCorvana({"play", sequence, "--name", "W", "--settings", SettingsFile(), "--plugins",
                                      CORVANA_PLUGINS_DIR, "--log", LogFile()});
    ASSERT_TRUE(corvana->waitForStarted());
    // Killed once the plug-in measures the sequence's frames.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (EventsNamed(ReadLog(LogFile()), "source started").isEmpty() && std::chrono::steady_clock::now() < deadline &&
           corvana->state() == QProcess::Running)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(corvana->state(), QProcess::Running) << corvana->readAllStandardError().toStdString();
    // About 300 ms more, so the plug-in is measuring the sequence's frames when the process is
    // killed.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // SIGKILL gives the process no chance to run any cleanup, so the file shows only what was
    // written while it ran.
    ASSERT_EQ(::kill(static_cast<pid_t>(corvana->processId()), SIGKILL), 0);
    ASSERT_TRUE(corvana->waitForFinished(30'000));

    platform::CSettingsProfileStore profile(SettingsFile());
    EXPECT_EQ(profile.GetProfileNumber(section, "SourceFromCamera", -1), 1);
    EXPECT_EQ(profile.GetProfileNumber(section, "TriggerType", -1), 3);
}

TEST_F(HostSession, ASourceChosenInTheDialogDuringPlaybackIsStored) {
    const QString sequence = dir_.filePath("recorded");
    RecordSequence(sequence, 12);
    const QString section = corvana::ModuleSettingsSection("Playback");
    {
        platform::CSettingsProfileStore profile(SettingsFile());
        // The stored source starts as 0, so the click to 1 can only come from the dialog.
        ASSERT_TRUE(profile.WriteProfileNumber(section, "SourceFromCamera", 0));
    }
    SessionOptions options = PlaybackOptions(sequence);
    Session session(options);
    Prepare(session);
    bool clicked = false;
    // The handler runs after the frames end, and simulates the user's clicks in each docked
    // dialog.
    session.SetEndedHandler([&] {
        // The user switches detection off and picks "From Camera" in the workspace's dialog.
        for (CDockedDlg* dialog : session.Host()->DockedDialogs()) {
            auto* detect = qobject_cast<QAbstractButton*>(dialog->Control(14551));
            auto* fromCamera = qobject_cast<QAbstractButton*>(dialog->Control(14507));
            // Controls are looked up by their numbers, and dialogs lacking either button are
            // skipped.
            if (detect == nullptr || fromCamera == nullptr) continue;
            QTest::mouseClick(detect, Qt::LeftButton);
            // The click lands 4 pixels from the left edge, halfway down, so it falls on the button
            // itself; clicked becomes true only if the button ends up checked.
            QTest::mouseClick(fromCamera, Qt::LeftButton, {}, QPoint(4, fromCamera->height() / 2));
            clicked = fromCamera->isChecked();
        }
    });
    Run(session);
    ASSERT_TRUE(clicked);
    platform::CSettingsProfileStore profile(SettingsFile());
    // The choice made in the dialog reaches the file as 1.
    EXPECT_EQ(profile.GetProfileNumber(section, "SourceFromCamera", -1), 1);
}
