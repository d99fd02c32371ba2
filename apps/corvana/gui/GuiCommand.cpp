#include "GuiCommand.h"

#include "DockArea.h"
#include "ImageView.h"
#include "MainWindow.h"
#include "SequencePlayer.h"
#include "corvana/HeadlessHost.h"
#include "corvana/HostWorkspace.h"
#include "ui/DockedDlg.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QRegularExpression>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <memory>

namespace corvana {
namespace {

// After the modules' start delay.
constexpr std::chrono::milliseconds kClickDelay(1500);
constexpr double kScreenshotMargin = 1.0;
const QString kPlaybackWorkspace = QStringLiteral("Playback");
const QString kSourceSetting = QStringLiteral("SourceFromCamera");
constexpr int kScreenshotPollMs = 10;
constexpr int kSignalPollMs = 50;

}  // namespace

bool DisplayAvailable(const QString& platform, const QString& display, const QString& waylandDisplay,
                      const QString& x11SocketFolder, QString* why) {
    const QString name = platform.section(QLatin1Char(':'), 0, 0);
    if (name == QLatin1String("offscreen") || name == QLatin1String("minimal") || name == QLatin1String("vnc") ||
        name == QLatin1String("linuxfb") || name == QLatin1String("eglfs"))
        return true;
    const bool wantX = name == QLatin1String("xcb") || (name.isEmpty() && waylandDisplay.isEmpty());
    if (name.startsWith(QLatin1String("wayland")) || (name.isEmpty() && !waylandDisplay.isEmpty())) {
        if (!waylandDisplay.isEmpty()) return true;
        *why = QStringLiteral("no display: WAYLAND_DISPLAY is not set (QT_QPA_PLATFORM=offscreen runs without one)");
        return false;
    }
    if (!wantX) return true;  // a platform of its own: Qt decides
    if (display.isEmpty()) {
        *why = QStringLiteral("no display: DISPLAY is not set (QT_QPA_PLATFORM=offscreen runs without one)");
        return false;
    }
    // A local display ":N" or ":N.S" has its socket; a remote one is left to the connection.
    static const QRegularExpression local(QStringLiteral("^(unix)?:(\\d+)(\\.\\d+)?$"));
    const QRegularExpressionMatch match = local.match(display);
    if (!match.hasMatch()) return true;
    if (QFileInfo::exists(QDir(x11SocketFolder).filePath(QStringLiteral("X%1").arg(match.captured(2))))) return true;
    *why = QStringLiteral("no display: nothing listens on DISPLAY '%1' (QT_QPA_PLATFORM=offscreen runs without one)")
               .arg(display);
    return false;
}

int RunGui(const SessionOptions& options, const GuiOptions& gui, const std::function<void(const QString&)>& notice,
           QString* summary, QString* error) {
    if (!gui.screenshot.isEmpty()) {
        // Refused before anything runs, not after the footage.
        const QFileInfo file(gui.screenshot);
        const QFileInfo folder(file.absolutePath());
        if (file.isDir() || (file.exists() && !file.isWritable()) || !folder.isDir() || !folder.isWritable()) {
            *error = QStringLiteral("cannot write the screenshot '%1'").arg(gui.screenshot);
            return 1;
        }
    }
    SessionOptions sessionOptions = options;
    // The picture is taken while the footage runs, at S seconds; the sources stop a moment later.
    if (!gui.screenshot.isEmpty()) sessionOptions.limits.seconds += kScreenshotMargin;
    Session session(sessionOptions);
    session.SetNoticeHandler(notice);
    if (!session.Prepare(error)) return session.BadSetting() ? 2 : 1;

    // Recorded sequences play through the plug-in in a workspace of their own, which records
    // nothing; its module listens to the sequence event.
    HeadlessHost* host = session.Host();
    const std::vector<HostWorkspace*> live = host->Workspaces();
    QString playbackName = kPlaybackWorkspace;
    for (int n = 2;
         std::any_of(live.begin(), live.end(), [&](HostWorkspace* w) { return w->GetName() == playbackName; }); ++n)
        playbackName = QStringLiteral("%1 %2").arg(kPlaybackWorkspace).arg(n);
    // For this process only: the stored setting stays as it is unless the user picks "From
    // Camera" in the playback workspace's dialog.
    session.OverrideModuleSetting(playbackName, kSourceSetting, 0);
    HostWorkspace* playback = host->AddWorkspace(playbackName, RecordingOptions{});
    if (!host->CreateModules(playback, error)) return 1;
    SequencePlayer player(*playback);

    // The session's own loop runs the window; closing the window must not end that loop early.
    QApplication::setQuitOnLastWindowClosed(false);
    MainWindow window(host->Workspaces());
    host->SetWindow(&window);
    if (!options.recording.outputFolder.isEmpty())
        window.AddRecordingsPanel(window.WorkspaceCount() - 1, &player, options.recording.outputFolder);
    window.SetCloseHandler([&session, &player] {
        player.Close();
        session.Stop();
    });
    const bool endsByItself = options.limits.frames > 0 || options.limits.seconds > 0.0 || !gui.screenshot.isEmpty();
    bool screenshotTaken = false, screenshotFailed = false;
    const auto takeScreenshot = [&] {
        screenshotTaken = true;
        window.Tick();
        const QImage picture = window.grab().toImage();
        if (picture.isNull() || !picture.save(gui.screenshot, "PNG")) screenshotFailed = true;
        session.Stop();
    };
    QTimer screenshotTimer;
    if (!gui.screenshot.isEmpty()) {
        QObject::connect(&screenshotTimer, &QTimer::timeout, &window, [&] {
            const int current = window.CurrentWorkspace();
            HostWorkspace* workspace =
                current >= 0 ? session.Host()->Workspaces()[static_cast<size_t>(current)] : nullptr;
            const int64_t shown = window.View(current) != nullptr ? window.View(current)->FrameMicros() : -1;
            if (screenshotTaken || workspace == nullptr || shown < 0 || workspace->FirstFrameMicros() < 0) return;
            if (static_cast<double>(shown - workspace->FirstFrameMicros()) >= options.limits.seconds * 1e6)
                takeScreenshot();
        });
        screenshotTimer.start(kScreenshotPollMs);
    }
    session.SetEndedHandler([&] {
        screenshotTimer.stop();
        player.Close();
        if (!gui.screenshot.isEmpty()) {
            if (!screenshotTaken) takeScreenshot();  // the sources ended early
            return;
        }
        window.SourcesEnded();
        // Sources that ended by themselves leave the last frames on show until the user closes.
        if (endsByItself || !window.isVisible()) return;
        QEventLoop untilClosed;
        window.SetCloseHandler([&untilClosed] { untilClosed.quit(); });
        // Ctrl-C still ends the program cleanly.
        QTimer signalPoll;
        QObject::connect(&signalPoll, &QTimer::timeout, &untilClosed, [&untilClosed] {
            if (Session::StopRequestedFromSignal()) untilClosed.quit();
        });
        signalPoll.start(kSignalPollMs);
        untilClosed.exec();
        player.Close();
    });
    window.show();
    // The modules start inside Run(), which processes interface events while they get ready.
    QTimer::singleShot(kClickDelay, &window, [&window, clicks = gui.clicks] {
        for (int id : clicks)
            for (CDockedDlg* dialog : window.Docks().Dialogs())
                if (dialog->Control(id) != nullptr) PostButtonClick(dialog, static_cast<uint16_t>(id));
    });
    const bool ok = session.Run(error);
    *summary = SummaryText(session.Reports());
    if (!ok) return 1;
    if (screenshotFailed) {
        *error = QStringLiteral("cannot write the screenshot '%1'").arg(gui.screenshot);
        return 1;
    }
    return 0;
}

}  // namespace corvana
