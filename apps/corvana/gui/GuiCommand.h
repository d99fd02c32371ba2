#pragma once
// `corvana gui`: the session of `corvana run` with the main window open.

#include "corvana/Session.h"

#include <QString>
#include <functional>
#include <vector>

namespace corvana {

struct GuiOptions {
    // After the session's --seconds of footage, a PNG of the whole window goes here and the
    // program ends; empty: none.
    QString screenshot;
    // Buttons clicked once the modules have started, by control number, in every docked dialog
    // that has one (a scripted screenshot unfolds a section this way).
    std::vector<int> clicks;
};

// Whether a window can be opened, from the environment the platform would use: the platform
// name (QT_QPA_PLATFORM, may be empty), DISPLAY and WAYLAND_DISPLAY. False with the reason in one
// line. An X display ":N" must have its socket in `x11SocketFolder`.
bool DisplayAvailable(const QString& platform, const QString& display, const QString& waylandDisplay,
                      const QString& x11SocketFolder, QString* why);

// Runs the session with the window until the user closes it, a limit is reached or a stop is
// asked for (Session::RequestStopFromSignal); prints notices with `notice`. Returns the exit code
// like `run` (0 when every workspace ended well); the summary goes to `summary`.
int RunGui(const SessionOptions& options, const GuiOptions& gui, const std::function<void(const QString&)>& notice,
           QString* summary, QString* error);

}  // namespace corvana
