#include "GuiCommand.h"

#include "DockArea.h"
#include "MainWindow.h"
#include "corvana/HeadlessHost.h"
#include "ui/DockedDlg.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QRegularExpression>
#include <QTimer>
#include <chrono>

namespace corvana {
namespace {

// After the modules' start delay.
constexpr std::chrono::milliseconds kClickDelay(1500);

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
    Session session(options);
    session.SetNoticeHandler(notice);
    if (!session.Prepare(error)) return 1;

    // The session's own loop runs the window; closing the window must not end that loop early.
    QApplication::setQuitOnLastWindowClosed(false);
    MainWindow window(session.Host()->Workspaces());
    session.Host()->SetWindow(&window);
    window.SetCloseHandler([&session] { session.Stop(); });
    const bool endsByItself = options.limits.frames > 0 || options.limits.seconds > 0.0 || !gui.screenshot.isEmpty();
    bool screenshotFailed = false;
    session.SetEndedHandler([&] {
        window.SourcesEnded();
        if (!gui.screenshot.isEmpty()) {
            window.Tick();
            const QImage picture = window.grab().toImage();
            if (picture.isNull() || !picture.save(gui.screenshot, "PNG")) screenshotFailed = true;
            return;
        }
        // Sources that ended by themselves leave the last frames on show until the user closes.
        if (endsByItself || !window.isVisible()) return;
        QEventLoop untilClosed;
        window.SetCloseHandler([&untilClosed] { untilClosed.quit(); });
        untilClosed.exec();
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
