// The window of `corvana gui` on the real plug-in and the demo scene, driven with the mouse
// under the offscreen platform; and the pieces it is made of.
#include "HostTestSupport.h"
#include "NullWorkspace.h"
#include "ScopedDataHome.h"
#include "corvana/EventLog.h"
#include "corvana/HeadlessHost.h"
#include "corvana/HostWorkspace.h"
#include "corvana/ModuleSettings.h"
#include "corvana/SequenceStore.h"
#include "corvana/Session.h"
#include "corvana/SiteLink.h"
#include "gui/DockArea.h"
#include "gui/FrameHandOff.h"
#include "gui/GuiCommand.h"
#include "gui/ImageView.h"
#include "gui/MainWindow.h"
#include "gui/RecordingsPanel.h"
#include "gui/SequencePlayer.h"
#include "platform/ProfileStore.h"
#include "ui/DockedDlg.h"
#include "zorvex/ZImage.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QAction>
#include <QDockWidget>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <chrono>

#include <functional>
#include <thread>

namespace {

using corvana::MainWindow;
using corvana::Session;
using corvana::SessionOptions;

// Control ids in the plug-in's docked dialogs, found through Dialog() and Button(). kRoiDrag is a
// checkable button, and the four ids after it are the ROI line edits.
constexpr int kDetect = 14551, kAlgorithmMore = 14520, kRoiMore = 14501;
constexpr int kRoiDrag = 14563, kOffsetX = 14564, kOffsetY = 14565, kWidth = 14566, kHeight = 14567;
const QString kWorkspace = QStringLiteral("Cam");

// ---- Pieces -------------------------------------------------------------------------------------

struct DisplayCase {
    const char* name;
    const char* platform;
    const char* display;
    const char* wayland;
    bool socket;  // the X socket of display :7 exists
    bool available;
};

class DisplayAvailable : public testing::TestWithParam<DisplayCase> {};

TEST_P(DisplayAvailable, AnswersFromTheEnvironment) {
    const DisplayCase& c = GetParam();
    QTemporaryDir sockets;
    ASSERT_TRUE(sockets.isValid());
    // Only the file's existence is checked. It is created empty in a temporary folder that is
    // passed as the socket folder.
    if (c.socket) QFile(sockets.filePath("X7")).open(QIODevice::WriteOnly);
    QString why;
    EXPECT_EQ(corvana::DisplayAvailable(c.platform, c.display, c.wayland, sockets.path(), &why), c.available);
    // A reason is given exactly when no display is available, and it must fit on one line.
    EXPECT_EQ(why.isEmpty(), c.available) << why.toStdString();
    EXPECT_FALSE(why.contains('\n'));
}

// A local display :7 or screen :7.0 counts only if its socket X7 exists. A remote display such as
// host:0 and a Wayland name count without a socket check, and the offscreen platform needs
// neither.
INSTANTIATE_TEST_SUITE_P(Cases, DisplayAvailable,
                         testing::Values(DisplayCase{"Offscreen", "offscreen", "", "", false, true},
                                         DisplayCase{"NothingSet", "", "", "", false, false},
                                         DisplayCase{"XWithoutDisplay", "xcb", "", "", false, false},
                                         DisplayCase{"LocalDisplayWithSocket", "", ":7", "", true, true},
                                         DisplayCase{"LocalScreenWithSocket", "xcb", ":7.0", "", true, true},
                                         DisplayCase{"LocalDisplayWithoutSocket", "", ":7", "", false, false},
                                         DisplayCase{"RemoteDisplay", "", "host:0", "", false, true},
                                         DisplayCase{"Wayland", "", "", "wayland-0", false, true},
                                         DisplayCase{"WaylandPlatformWithoutDisplay", "wayland", "", "", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct PlaceCase {
    const char* name;
    QSize view, frame;
    bool fit;
    int zoom;
    QSize placed;
};

class PlaceFrame : public testing::TestWithParam<PlaceCase> {};

TEST_P(PlaceFrame, ShrinksToFitOrZooms) {
    const PlaceCase& c = GetParam();
    EXPECT_EQ(corvana::PlaceFrame(c.view, c.frame, c.fit, c.zoom), c.placed);
}

// Fitting scales by the smaller of the two ratios and never enlarges. 1280x1024 into 640x480 uses
// min(0.5, 0.46875), giving 600x480, and 3840x2160 into 800x600 gives 800x450. With fit off the
// zoom alone decides, so 50 % of 640x480 is 320x240 whatever the view.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlaceFrame,
    testing::Values(PlaceCase{"LargeFrameFitted", {640, 480}, {1280, 1024}, true, 100, {600, 480}},
                    PlaceCase{"SmallFrameFittedStaysOneToOne", {640, 480}, {320, 240}, true, 100, {320, 240}},
                    PlaceCase{"FourKFittedIntoAView", {800, 600}, {3840, 2160}, true, 100, {800, 450}},
                    PlaceCase{"HalfZoom", {100, 100}, {640, 480}, false, 50, {320, 240}},
                    PlaceCase{"ZeroZoomShowsNothing", {100, 100}, {640, 480}, false, 0, {}},
                    PlaceCase{"NoFrame", {100, 100}, {}, true, 100, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ZoomSteps, GoToTheNextStepAndStopAtTheEnds) {
    // From 100 % the next steps are 150 % and 75 %. A fitted scale of 0.4688 steps up to 50 %, and
    // 800 % and 10 % stay where they are at the ends.
    EXPECT_EQ(corvana::NextZoomPercent(1.0, true), 150);
    EXPECT_EQ(corvana::NextZoomPercent(1.0, false), 75);
    EXPECT_EQ(corvana::NextZoomPercent(0.4688, true), 50);  // from a fitted view
    EXPECT_EQ(corvana::NextZoomPercent(8.0, true), 800);
    EXPECT_EQ(corvana::NextZoomPercent(0.1, false), 10);
}

TEST(WorkspaceStatus, ShowsRateDroppedAndRecording) {
    // The rate is rounded to one decimal, so 29.97 shows as 30.0. With -1 for dropped and for the
    // recording count, both parts are left out and "idle" is shown.
    EXPECT_EQ(corvana::WorkspaceStatusText("Cam", 29.97, 3, 120), "Cam: 30.0 fps, 3 dropped, REC 120");
    EXPECT_EQ(corvana::WorkspaceStatusText("Cam", 0, -1, -1), "Cam: 0.0 fps, idle");
}

TEST(SiteWorkspaceStatus, ShowsRecordingIdleOrOffline) {
    const struct {
        const char* name;
        bool reachable, recording;
        const char* expected;
    } rows[] = {{"recording", true, true, "B/Cam: recording"},
                {"idle", true, false, "B/Cam: idle"},
                {"offline, last heard recording", false, true, "B/Cam: offline"}};
    // An unreachable workspace reads offline whatever its recording flag says.
    for (const auto& row : rows)
        EXPECT_EQ(corvana::SiteWorkspaceText("B/Cam", row.reachable, row.recording), row.expected) << row.name;
}

// ---- Workspaces of other hosts of a site --------------------------------------------------------

// A workspace of another host as the host's list holds it (the site link's proxies are tested on a
// real broker in the site tests).
class OtherHostsWorkspace final : public NullWorkspace {
public:
    OtherHostsWorkspace(QString name, bool recording) : name_(std::move(name)), recording_(recording) {}
    QString GetName() override { return name_; }
    // Answers 1 while recording and 0 otherwise. The window shows these as recording and idle.
    int QueryState() override { return recording_ ? 1 : 0; }

private:
    const QString name_;
    const bool recording_;
};

class SiteWorkspacesInTheWindow : public testing::Test {
protected:
    // The host keeps its settings in the temporary folder and has one local workspace, Cam. Each
    // test adds the remote ones it needs.
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        host_ = std::make_unique<corvana::HeadlessHost>(
            std::make_unique<platform::CSettingsProfileStore>(dir_.filePath("settings.ini")), log_);
        host_->AddWorkspace(kWorkspace, {});
    }
    // Each test's window is a local and is already destroyed here, so the host drops its pointer
    // before the host itself is freed.
    void TearDown() override { host_->SetWindow(nullptr); }
    // The rows of the window's list of the site's other workspaces, as the user reads them.
    static QStringList Rows(MainWindow& window) {
        // The window is ticked first so the list reflects the host's current workspaces.
        window.Tick();
        auto* list = window.findChild<QListWidget*>("site-workspaces");
        QStringList rows;
        // A hidden list reads as no rows, so a test waiting for rows also waits for the list to be
        // shown.
        if (list == nullptr || !list->isVisibleTo(&window)) return rows;
        for (int i = 0; i < list->count(); ++i) rows << list->item(i)->text();
        return rows;
    }

    QTemporaryDir dir_;
    corvana::EventLog log_;
    OtherHostsWorkspace early_{"B/Early", true}, late_{"C/Late", false};  // outlive the host's list
    std::unique_ptr<corvana::HeadlessHost> host_;
};

TEST_F(SiteWorkspacesInTheWindow, ThoseKnownWhenTheWindowOpensAreListed) {
    host_->AddRemoteWorkspace(&early_);
    MainWindow window(host_->Workspaces());
    host_->SetWindow(&window);
    window.show();
    // qWaitFor keeps processing events for up to 3 s, because the list fills in on a later tick.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Rows(window) == QStringList{"B/Early: recording"}; }, 3000))
        << Rows(window).join(" | ").toStdString();
}

TEST_F(SiteWorkspacesInTheWindow, OneThatJoinsWhileTheWindowIsOpenIsAddedOnTheInterfaceThread) {
    host_->AddRemoteWorkspace(&early_);
    MainWindow window(host_->Workspaces());
    host_->SetWindow(&window);
    window.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Rows(window).size() == 1; }, 3000));
    // The site link's network thread appends it to the host's list.
    std::thread([&] { host_->AddRemoteWorkspace(&late_); }).join();
    EXPECT_EQ(Rows(window).size(), 1) << "no widget is touched from the link's thread";
    // The second row appears only after the interface thread has handled the addition, which this
    // wait gives it time to do.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return Rows(window) == QStringList{"B/Early: recording", "C/Late: idle"}; }, 3000))
        << Rows(window).join(" | ").toStdString();
}

TEST_F(SiteWorkspacesInTheWindow, AProxyWhoseLinkHasNoBrokerIsShownOffline) {
    corvana::SiteOptions options;
    options.site = "yard";
    options.host = "A";
    corvana::SiteLink link(options, nullptr);  // never started: no broker
    corvana::RemoteWorkspace proxy(link, &host_->Manager(), "B", "Cam");
    // The proxy is marked online and recording, yet its row must read offline, because its link
    // has no broker.
    proxy.SetOnline(true);
    proxy.SetState({.recording = true, .canStart = false, .canStop = true, .canTriggerPrePost = false});
    MainWindow window(host_->Workspaces());
    host_->SetWindow(&window);
    window.show();
    host_->AddRemoteWorkspace(&proxy);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Rows(window) == QStringList{"B/Cam: offline"}; }, 3000))
        << Rows(window).join(" | ").toStdString();
    host_->Shutdown();  // the proxy leaves the host's list before the link goes
}

// Frees through ZImage::DeleteZImage, so an ImagePtr can own an image made by CreateZImage.
struct ImageDeleter {
    void operator()(ZImage* image) const { ZImage::DeleteZImage(image); }
};
using ImagePtr = std::unique_ptr<ZImage, ImageDeleter>;

// A 4x2 Mono8 image whose seconds stamp is `second`, so the tests can tell frames apart by
// GetTimestamp.
ImagePtr Frame(int32_t second) {
    ImagePtr image(ZImage::CreateZImage());
    image->ReallocateImage(4, 2, 8, 8, Z_FORMAT_MONO8);
    image->SetTimestamp(second, 0, 0);
    return image;
}

TEST(FrameHandOff, TheWindowGetsTheFirstFrameOfferedAfterItsLastTake) {
    corvana::FrameHandOff handOff;
    ImagePtr shownOwner(ZImage::CreateZImage());
    // Released to a raw pointer because Take is handed a ZImage*. The test frees it itself at the
    // end.
    ZImage* shown = shownOwner.release();
    EXPECT_FALSE(handOff.Take(shown));  // nothing yet
    EXPECT_TRUE(handOff.Offer(*Frame(1)));
    EXPECT_FALSE(handOff.Offer(*Frame(2)));  // not wanted until the window took frame 1
    ASSERT_TRUE(handOff.Take(shown));
    EXPECT_EQ(shown->GetTimestamp(), 1);
    // Once frame 1 has been taken, an offer is wanted again, so frame 3 is shown next and frame 2
    // never is.
    EXPECT_TRUE(handOff.Offer(*Frame(3)));
    ASSERT_TRUE(handOff.Take(shown));
    EXPECT_EQ(shown->GetTimestamp(), 3);
    // Offered counts every Offer call, the refused frame 2 included.
    EXPECT_EQ(handOff.Offered(), 3u);
    ZImage::DeleteZImage(shown);
}

TEST(FrameHandOff, AFrameThreadNeverWaitsForTheWindow) {
    corvana::FrameHandOff handOff;
    ZImage* shown = ZImage::CreateZImage();
    std::atomic<bool> stop{false};
    // The window thread takes as fast as it can while this thread offers 20000 times. The loop can
    // only finish if no Offer blocks on the window.
    std::thread window([&] {
        while (!stop) handOff.Take(shown);
    });
    const ImagePtr frame = Frame(5);
    for (int i = 0; i < 20000; ++i) handOff.Offer(*frame);
    stop = true;
    window.join();
    // Every offer is counted, whether or not the window took it.
    EXPECT_EQ(handOff.Offered(), 20000u);
    ZImage::DeleteZImage(shown);
}

TEST(GuiCommand, WithoutADisplaySaysSoInOneLineAndExitsOne) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // All three display variables are removed, so the child process finds no display at all.
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) environment.remove(name);
    process.setProcessEnvironment(environment);
    process.start(CORVANA_EXE, {"gui", "--plugins", CORVANA_PLUGINS_DIR});
    ASSERT_TRUE(process.waitForFinished(30'000));
    const QString err = QString::fromLocal8Bit(process.readAllStandardError());
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 1);
    EXPECT_EQ(err, "corvana: no display: DISPLAY is not set (QT_QPA_PLATFORM=offscreen runs without one)\n");
}

// The process runs on the offscreen platform, with its data folder (reference images) in `dir`.
void UseOffscreenIn(QProcess& process, const QTemporaryDir& dir) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("XDG_DATA_HOME", dir.filePath("data"));
    process.setProcessEnvironment(environment);
}

TEST(GuiCommand, AKilledWindowLeavesThePlaybackSourceSettingAsItWas) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString settings = dir.filePath("s.ini");
    const QString log = dir.filePath("log.jsonl");
    const QString section = corvana::ModuleSettingsSection("Playback");
    // The setting is written as 1 before the run. Reading it back with -1 as the default tells a
    // missing key apart from a changed one.
    platform::CSettingsProfileStore(settings).WriteProfileNumber(section, "SourceFromCamera", 1);
    QProcess process;
    UseOffscreenIn(process, dir);
    process.start(CORVANA_EXE, {"gui", "--workspace", "Cam=demo:size=160x120,fps=15", "--settings", settings,
                                "--output", dir.filePath("out"), "--log", log, "--plugins", CORVANA_PLUGINS_DIR});
    ASSERT_TRUE(process.waitForStarted());
    // Killed once the frames run, the playback workspace made and listening to the sequences.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Polls the log every 20 ms until a "source started" event appears, the process exits or 30 s
    // pass.
    while (host_test::EventsNamed(host_test::ReadLog(log), "source started").isEmpty() &&
           std::chrono::steady_clock::now() < deadline && process.state() == QProcess::Running)
        QTest::qWait(20);
    // If the process has already exited, its error output is printed with the failure.
    ASSERT_EQ(process.state(), QProcess::Running) << process.readAllStandardError().toStdString();
    process.kill();  // SIGKILL
    ASSERT_TRUE(process.waitForFinished(30'000));
    EXPECT_EQ(platform::CSettingsProfileStore(settings).GetProfileNumber(section, "SourceFromCamera", -1), 1);
}

TEST(GuiCommand, ARunWithAScreenshotEndsWellAndLeavesThePlaybackSourceSettingAsItWas) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString settings = dir.filePath("s.ini");
    const QString section = corvana::ModuleSettingsSection("Playback");
    platform::CSettingsProfileStore(settings).WriteProfileNumber(section, "SourceFromCamera", 1);
    QProcess process;
    UseOffscreenIn(process, dir);
    // --seconds 0.5 ends the run by itself, and --screenshot writes the window to shot.png.
    process.start(CORVANA_EXE, {"gui", "--workspace", "Cam=demo:size=160x120,fps=15", "--seconds", "0.5",
                                "--screenshot", dir.filePath("shot.png"), "--settings", settings, "--output",
                                dir.filePath("out"), "--plugins", CORVANA_PLUGINS_DIR});
    ASSERT_TRUE(process.waitForFinished(60'000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    EXPECT_TRUE(process.readAllStandardOutput().contains("Cam: demo"));
    const QImage shot(dir.filePath("shot.png"));
    // At least 800 pixels wide, far beyond the 160x120 frame.
    EXPECT_GE(shot.width(), 800);
    EXPECT_EQ(platform::CSettingsProfileStore(settings).GetProfileNumber(section, "SourceFromCamera", -1), 1);
}

// ---- The window on the demo scene ---------------------------------------------------------------

class GuiWindow : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    // One workspace on a small, slow demo scene; detection left off. The module starts
    // recording (TriggerType 1) on every frame it measures: mean gray at or above 0 %.
    SessionOptions Options() {
        SessionOptions options;
        corvana::WorkspaceSpec workspace{kWorkspace, {}};
        QString error;
        EXPECT_TRUE(corvana::ParseSourceSpec("demo:size=320x240,fps=15", &workspace.source, &error));
        options.workspaces.push_back(workspace);
        options.pluginsFolder = CORVANA_PLUGINS_DIR;
        options.settingsFile = dir_.filePath("settings.ini");
        options.logFile = dir_.filePath("log.jsonl");
        options.recording.outputFolder = dir_.filePath("out");
        // Detection is off at start, so a recording begins only once a test turns detection on or
        // records by hand.
        options.detectOnStart = false;
        // Zero offsets and sizes give the ROI test a known starting point, so the values read
        // after the drag come from the drag alone.
        for (const char* text : {"TriggerType=1", "TriggerFrames=1", "MotionDetectionMode=0", "MonitorGrayType=0",
                                 "MaxGrayLevel=0", "OffsetX=0", "OffsetY=0", "Width=0", "Height=0"}) {
            corvana::SettingAssignment assignment;
            EXPECT_TRUE(corvana::ParseSettingAssignment(text, &assignment, &error));
            options.settings.push_back(assignment);
        }
        return options;
    }

    // Runs the session with the window open; `scenario` runs inside it once frames flow, and the
    // window is closed after it, which stops the session.
    void RunWindow(const SessionOptions& options, const std::function<void(MainWindow&)>& scenario) {
        Session session(options);
        QString error;
        ASSERT_TRUE(session.Prepare(&error)) << error.toStdString();
        MainWindow window(session.Host()->Workspaces());
        // The host is told of the window. The close handler stops the session, and that is what
        // ends Run below.
        session.Host()->SetWindow(&window);
        window.SetCloseHandler([&session] { session.Stop(); });
        window.show();
        // The scenario starts once frames flow (Run() first starts the modules and waits for
        // them, processing interface events).
        QTimer start;
        bool started = false;
        // Fires every 20 ms on the interface thread. The scenario runs once, on the first tick
        // after the first workspace has delivered a frame.
        QObject::connect(&start, &QTimer::timeout, &window, [&] {
            if (started || session.Host()->Workspaces().front()->FramesDelivered() == 0) return;
            started = true;
            scenario(window);
            // Closing calls the close handler, which stops the session and lets Run return.
            window.close();
        });
        start.start(20);
        // Run blocks until the session stops, and the timer's scenario runs inside it.
        ASSERT_TRUE(session.Run(&error)) << error.toStdString();
    }

    // Returns the first docked dialog holding the control, or null while the plug-in has not made
    // it yet, which the tests wait out with qWaitFor.
    static CDockedDlg* Dialog(MainWindow& window, int control) {
        for (CDockedDlg* dialog : window.Docks().Dialogs())
            if (dialog->Control(control) != nullptr) return dialog;
        return nullptr;
    }
    static QAbstractButton* Button(MainWindow& window, int control) {
        CDockedDlg* dialog = Dialog(window, control);
        // Null also when the control exists but is not a button.
        return dialog != nullptr ? qobject_cast<QAbstractButton*>(dialog->Control(control)) : nullptr;
    }
    // Clicks at the widget's centre with the left button, as a user would.
    static void Click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center()); }

    int CountEvents(const QString& event) const {
        // Rereads the whole log file on each call, so a qWaitFor on it sees events as the session
        // writes them.
        return static_cast<int>(host_test::EventsNamed(host_test::ReadLog(dir_.filePath("log.jsonl")), event).size());
    }

    QTemporaryDir dir_;
    ScopedDataHome dataHome_{dir_.filePath("data")};  // the plug-in's reference images
};

TEST_F(GuiWindow, ClickingTheDockedDetectButtonStartsARecording) {
    RunWindow(Options(), [&](MainWindow& window) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return Button(window, kDetect) != nullptr; }, 5000));
        QAbstractButton* detect = Button(window, kDetect);
        // The detect dialog's dock is shown from the start, without any unfolding.
        ASSERT_TRUE(window.Docks().DockFor(Dialog(window, kDetect))->isVisible());
        Click(detect);
        EXPECT_TRUE(QTest::qWaitFor([&] { return CountEvents("detection on") == 1; }, 3000));
        // With detection on, the first measured frame starts a recording, per the trigger settings
        // in Options.
        EXPECT_TRUE(QTest::qWaitFor([&] { return CountEvents("recording started") == 1; }, 5000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return window.StatusLabel(0)->text().contains("REC"); }, 3000))
            << window.StatusLabel(0)->text().toStdString();
    });
    // Closing the window finished the open sequence, as Ctrl-C does.
    EXPECT_EQ(CountEvents("recording stopped"), 1);
}

TEST_F(GuiWindow, RecordButtonRecordsByHandUntilTheWindowCloses) {
    RunWindow(Options(), [&](MainWindow& window) {
        // The record action is disabled until it can be used, so the test waits for it before
        // clicking.
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.RecordAction()->isEnabled(); }, 5000));
        auto* bar = window.findChild<QToolBar*>("main-toolbar");
        ASSERT_NE(bar, nullptr);
        Click(bar->widgetForAction(window.RecordAction()));
        EXPECT_TRUE(QTest::qWaitFor([&] { return CountEvents("recording started") == 1; }, 3000));
        // The same action toggles: while recording, its text reads Stop Recording.
        EXPECT_TRUE(QTest::qWaitFor([&] { return window.RecordAction()->text() == "Stop Recording"; }, 3000));
        EXPECT_FALSE(window.PrePostAction()->isEnabled());  // no --pre/--post
    });
    const QList<QJsonObject> stopped =
        host_test::EventsNamed(host_test::ReadLog(dir_.filePath("log.jsonl")), "recording stopped");
    // Exactly one stop, the one that closing the window causes, since the test never clicks stop.
    ASSERT_EQ(stopped.size(), 1);
}

TEST_F(GuiWindow, DraggingOnTheViewSetsTheRoiInTheDialogAndTheStoredSettings) {
    RunWindow(Options(), [&](MainWindow& window) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return Button(window, kRoiMore) != nullptr; }, 5000));
        // Unfolding the ROI section brings up the drag button and the ROI edits, which the test
        // then waits for.
        Click(Button(window, kRoiMore));
        ASSERT_TRUE(QTest::qWaitFor([&] { return Button(window, kRoiDrag) != nullptr; }, 3000));
        CDockedDlg* roi = Dialog(window, kRoiDrag);
        ASSERT_TRUE(window.Docks().DockFor(roi)->isVisible());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window.View(0)->FrameSize().isEmpty(); }, 3000));
        // Arms the drag. The release at the end of the drag unchecks the button again.
        Click(Button(window, kRoiDrag));

        // The frame (320 x 240) is shown 1:1 at the view's top-left corner.
        corvana::ImageView* view = window.View(0);
        ASSERT_EQ(window.View(0)->CurrentScale(), 1.0);
        // Press at (20, 30) and release at (220, 130). At scale 1 this gives offset 20, 30 and
        // size 220-20 = 200 by 130-30 = 100.
        QTest::mousePress(view, Qt::LeftButton, {}, QPoint(20, 30));
        QTest::mouseMove(view, QPoint(120, 90));
        QTest::mouseMove(view, QPoint(220, 130));
        QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(220, 130));
        const auto text = [&](int id) { return qobject_cast<QLineEdit*>(roi->Control(id))->text(); };
        EXPECT_TRUE(QTest::qWaitFor([&] { return text(kOffsetX) == "20"; }, 3000));
        EXPECT_EQ(text(kOffsetY), "30");
        EXPECT_EQ(text(kWidth), "200");
        EXPECT_EQ(text(kHeight), "100");
        EXPECT_FALSE(Button(window, kRoiDrag)->isChecked());  // one drag, one ROI
    });
    // Closing the window saved the settings.
    platform::CSettingsProfileStore stored(dir_.filePath("settings.ini"));
    const QString section = corvana::ModuleSettingsSection(kWorkspace);
    EXPECT_EQ(stored.GetProfileNumber(section, "OffsetX", -1), 20);
    EXPECT_EQ(stored.GetProfileNumber(section, "OffsetY", -1), 30);
    EXPECT_EQ(stored.GetProfileNumber(section, "Width", -1), 200);
    EXPECT_EQ(stored.GetProfileNumber(section, "Height", -1), 100);
}

TEST_F(GuiWindow, TheGridShowsEveryViewAndTheOneClickedBringsItsDocks) {
    SessionOptions options = Options();
    // A second workspace, Two, on the same demo source as the first.
    options.workspaces.push_back({"Two", options.workspaces.front().source});
    RunWindow(options, [&](MainWindow& window) {
        // One dialog per workspace once both plug-ins are up.
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.Docks().Dialogs().size() == 2; }, 5000));
        const auto dockOf = [&](int workspace) { return window.Docks().Docks()[static_cast<size_t>(workspace)]; };
        // Only the current workspace's docks are shown.
        EXPECT_TRUE(dockOf(0)->isVisible());
        EXPECT_FALSE(dockOf(1)->isVisible());

        auto* bar = window.findChild<QToolBar*>("main-toolbar");
        QAction* grid = window.findChild<QAction*>("grid");
        ASSERT_TRUE(bar != nullptr && grid != nullptr);
        Click(bar->widgetForAction(grid));
        ASSERT_TRUE(window.GridShown());
        EXPECT_TRUE(window.View(0)->isVisible());
        EXPECT_TRUE(window.View(1)->isVisible());
        // Both views take frames side by side.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window.View(1)->FrameSize().isEmpty(); }, 3000));

        // Clicking a view in the grid makes its workspace current and swaps the docks over.
        Click(window.View(1));
        EXPECT_EQ(window.CurrentWorkspace(), 1);
        EXPECT_FALSE(dockOf(0)->isVisible());
        EXPECT_TRUE(dockOf(1)->isVisible());

        Click(bar->widgetForAction(grid));  // back to tabs, on the same workspace
        EXPECT_FALSE(window.GridShown());
        EXPECT_TRUE(window.View(1)->isVisible());
        EXPECT_FALSE(window.View(0)->isVisible());
    });
}

TEST_F(GuiWindow, UnfoldingASectionGrowsItsDockAndFoldingShrinksIt) {
    RunWindow(Options(), [&](MainWindow& window) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return Button(window, kAlgorithmMore) != nullptr; }, 5000));
        QDockWidget* dock = window.Docks().DockFor(Dialog(window, kAlgorithmMore));
        // A short wait lets the dock settle before its folded height is taken.
        QTest::qWait(50);
        const int folded = dock->height();
        Click(Button(window, kAlgorithmMore));
        // Unfolded, the dock grows by more than 50 pixels. Folding again must bring it back to
        // exactly the folded height.
        EXPECT_TRUE(QTest::qWaitFor([&] { return dock->height() > folded + 50; }, 3000))
            << folded << " -> " << dock->height();
        Click(Button(window, kAlgorithmMore));
        EXPECT_TRUE(QTest::qWaitFor([&] { return dock->height() == folded; }, 3000))
            << folded << " -> " << dock->height();
    });
}

// A sequence of 8 Mono8 frames at 10 fps in `folder` with a bookmark at frame 5.
void WriteBookmarkedSequence(const QString& folder) {
    corvana::SequenceWriter writer;
    ASSERT_TRUE(writer.Open(folder)) << writer.LastError().toStdString();
    ImagePtr frame(ZImage::CreateZImage());
    frame->ReallocateImage(64, 48, 8, 8, Z_FORMAT_MONO8);
    for (uint16_t i = 0; i < 8; ++i) {
        // Frame i is filled with gray i·30, from 0 to 210, so the frames differ.
        std::fill_n(frame->GetRedChannel(), frame->GetImageSizeBytes(), static_cast<uint8_t>(i * 30));
        // Frames are 100 ms apart within one second, so the eight span 700 ms, shown as 0.70 s in
        // the panel.
        frame->SetTimestamp(1'700'000'000, static_cast<uint16_t>(i * 100), 0);
        ASSERT_EQ(writer.AppendFrame(*frame), corvana::SaveResult::Saved);
        // The bookmark is added after frame index 4 is appended, and it points at position 5.
        if (i == 4) {
            CSequenceEvent bookmark;
            bookmark.name = "MotionDetection Event";
            bookmark.framePosition = 5;
            ASSERT_TRUE(writer.AddBookmark(bookmark));
        }
    }
    // The sequence is only readable once Close has succeeded.
    ASSERT_TRUE(writer.Close());
}

TEST_F(GuiWindow, ARecordingOpensInThePlaybackWorkspaceAndStepsToItsBookmark) {
    // The folder name is what the panel shows as the row name Old-0001.
    WriteBookmarkedSequence(dir_.filePath("out/Old-0001"));
    SessionOptions options = Options();
    // The panel and the player are made by RunGui; here the test puts them together likewise.
    Session session(options);
    QString error;
    ASSERT_TRUE(session.Prepare(&error)) << error.toStdString();
    corvana::HeadlessHost* host = session.Host();
    // A playback workspace with no recording output. As the second workspace it has index 1, which
    // AddRecordingsPanel, CurrentWorkspace and View(1) refer to.
    corvana::HostWorkspace* playback = host->AddWorkspace("Playback", corvana::RecordingOptions{});
    ASSERT_TRUE(host->CreateModules(playback, &error));
    corvana::SequencePlayer player(*playback);
    MainWindow window(host->Workspaces());
    host->SetWindow(&window);
    window.AddRecordingsPanel(1, &player, options.recording.outputFolder);
    // The player is closed before the session stops.
    window.SetCloseHandler([&] {
        player.Close();
        session.Stop();
    });
    window.show();
    QTimer start;
    bool started = false;
    QObject::connect(&start, &QTimer::timeout, &window, [&] {
        if (started || host->Workspaces().front()->FramesDelivered() == 0) return;
        started = true;
        corvana::RecordingsPanel* panel = window.Recordings();
        ASSERT_NE(panel, nullptr);
        ASSERT_EQ(panel->List()->count(), 1);
        // Eight frames from 0 to 700 ms give 0.70 s, and the one bookmark is counted.
        EXPECT_EQ(panel->List()->item(0)->text(), "Old-0001: 8 frames, 0.70 s, 1 bookmark");
        // Double-click the sequence: it opens, its first frame shows in the playback tab.
        QListWidget* list = panel->List();
        const QPoint row = list->visualItemRect(list->item(0)).center();
        // A click selects the row first, and the double-click then opens it.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row);
        ASSERT_TRUE(QTest::qWaitFor([&] { return player.IsOpen() && player.Delivered() >= 1; }, 3000));
        EXPECT_EQ(window.CurrentWorkspace(), 1);
        // Eight frames give slider positions 0 to 7, and the bookmark at 5 is marked on the
        // slider.
        EXPECT_EQ(panel->Slider()->maximum(), 7);
        EXPECT_EQ(panel->Slider()->Marks(), std::vector<int>{5});
        // Frame 0's stamp in microseconds: 1'700'000'000 s with no sub-second part.
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.View(1)->FrameMicros() == 1'700'000'000'000'000; }, 3000));

        Click(panel->NextBookmarkButton());
        // Next bookmark jumps to position 5, whose stamp is 500 ms later.
        EXPECT_TRUE(QTest::qWaitFor([&] { return window.View(1)->FrameMicros() == 1'700'000'000'500'000; }, 3000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return panel->Slider()->value() == 5; }, 3000));
        EXPECT_EQ(player.Position(), 5u);

        // Play runs to the end and pauses there.
        Click(panel->PlayButton());
        // Play advances from 5 to the last position, 7, and stops playing there.
        EXPECT_TRUE(QTest::qWaitFor([&] { return player.Position() == 7 && !player.Playing(); }, 3000));
        // Closing inside the timer stops the session, so Run returns.
        window.close();
    });
    start.start(20);
    ASSERT_TRUE(session.Run(&error)) << error.toStdString();
}

}  // namespace
