// corvana: the host. `run` drives the plug-ins on live sources, `gui` does the same with the
// main window open, `play` drives them on a recorded sequence, `export` turns a sequence into a
// lossless video (see CommandLine.h and the README).
#include "corvana/CommandLine.h"
#include "corvana/Export.h"
#include "corvana/Session.h"
#include "corvana/SiteListing.h"
#include "gui/GuiCommand.h"
#include "platform/DebugOutput.h"

#include <QApplication>
#include <QStringList>

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace {

// Qt wants a private runtime folder; a machine without a login session has none. Give it one
// rather than a warning on every run.
void EnsureRuntimeFolder() {
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) return;
    const QByteArray folder = QByteArray("/tmp/corvana-runtime-") + QByteArray::number(getuid());
    if (mkdir(folder.constData(), 0700) != 0 && errno != EEXIST) return;
    struct stat info {};
    if (lstat(folder.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid() &&
        (info.st_mode & 0077) == 0)
        qputenv("XDG_RUNTIME_DIR", folder);
}

void PrintLine(FILE* stream, const QString& line) { std::fprintf(stream, "%s\n", line.toLocal8Bit().constData()); }

int Fail(const QString& message, int code = 1) {
    PrintLine(stderr, QStringLiteral("corvana: %1").arg(message));
    return code;
}

// Qt's own warnings are diagnostics like the system's: they would break the one-line messages.
void QtMessageToDebugOutput(QtMsgType, const QMessageLogContext&, const QString& message) {
    platform::OutputDebugLine(QStringLiteral("Qt: %1").arg(message));
}

// The first Ctrl-C (or SIGTERM) asks for a clean stop; a second one ends the program at once.
void OnStopSignal(int signalNumber) {
    corvana::Session::RequestStopFromSignal();
    std::signal(signalNumber, SIG_DFL);
}

int RunGui(const corvana::CommandLine& commandLine) {
    QString summary, error;
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
    const int code = corvana::RunGui(
        commandLine.session, corvana::GuiOptions{commandLine.screenshot, commandLine.clicks},
        [](const QString& line) { PrintLine(stderr, QStringLiteral("corvana: %1").arg(line)); }, &summary, &error);
    std::fputs(summary.toLocal8Bit().constData(), stdout);
    return code == 0 ? 0 : Fail(error, code);
}

int RunSession(const corvana::SessionOptions& options) {
    corvana::Session session(options);
    const bool terminal = isatty(STDERR_FILENO) != 0;
    session.SetNoticeHandler([terminal](const QString& line) {
        if (terminal) std::fputs("\r\033[K", stderr);  // over the progress line
        PrintLine(stderr, QStringLiteral("corvana: %1").arg(line));
    });
    if (terminal)
        session.SetProgressHandler([](const QString& line) {
            std::fprintf(stderr, "\r%s\033[K", line.toLocal8Bit().constData());
            std::fflush(stderr);
        });
    QString error;
    if (!session.Prepare(&error)) return Fail(error, session.BadSetting() ? 2 : 1);
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
    const bool ok = session.Run(&error);
    if (terminal) std::fprintf(stderr, "\r\033[K");
    std::fputs(corvana::SummaryText(session.Reports()).toLocal8Bit().constData(), stdout);
    return ok ? 0 : Fail(error);
}

}  // namespace

int main(int argc, char** argv) {
    // Only `gui` opens a window (not when it is asked for its usage); without a display it says
    // so instead of letting the platform abort the program.
    bool asksHelp = false;
    for (int i = 2; i < argc; ++i)
        asksHelp = asksHelp || std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0;
    const bool gui = argc > 1 && std::strcmp(argv[1], "gui") == 0 && !asksHelp;
    if (gui) {
        QString why;
        if (!corvana::DisplayAvailable(qEnvironmentVariable("QT_QPA_PLATFORM"), qEnvironmentVariable("DISPLAY"),
                                       qEnvironmentVariable("WAYLAND_DISPLAY"), QStringLiteral("/tmp/.X11-unix"), &why))
            return Fail(why);
    } else if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    EnsureRuntimeFolder();
    qInstallMessageHandler(QtMessageToDebugOutput);
    QApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();

    corvana::CommandLine commandLine;
    QString error;
    if (!corvana::ParseCommandLine(arguments, &commandLine, &error)) return Fail(error, 2);
    switch (commandLine.command) {
    case corvana::CommandLine::Command::Help:
        std::fputs(corvana::UsageText(commandLine.helpTopic).toLocal8Bit().constData(), stdout);
        return 0;
    case corvana::CommandLine::Command::Export:
        if (!corvana::ExportSequence(commandLine.sequence, commandLine.exportFile, &error)) return Fail(error);
        // With "-" the video is standard output: the word goes to standard error.
        PrintLine(commandLine.exportFile == QLatin1String("-") ? stderr : stdout,
                  QStringLiteral("exported %1 to %2").arg(commandLine.sequence, commandLine.exportFile));
        return 0;
    case corvana::CommandLine::Command::Site: {
        QString text;
        if (!corvana::ListSite(commandLine.site, &text, &error)) return Fail(error);
        std::fputs(text.toLocal8Bit().constData(), stdout);
        return 0;
    }
    case corvana::CommandLine::Command::Gui: return RunGui(commandLine);
    case corvana::CommandLine::Command::Run:
    case corvana::CommandLine::Command::Play: return RunSession(commandLine.session);
    }
    return 1;
}
