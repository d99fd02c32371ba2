#pragma once
// The diagnostic sink: where the system's single-line diagnostics go ("debugger output").
// One sink per process. Lines reach standard error when the environment variable
// CORVANA_DEBUG is set; a test installs a capture to read them.

#include <QString>
#include <QStringList>
#include <functional>
#include <mutex>

namespace platform {

// Writes one diagnostic line. Thread-safe; never throws.
void OutputDebugLine(const QString& line);

// A text from a file or the user as a one-line message may show it: control characters as "?",
// at most 40 characters, and "..." after a longer one.
QString LineExcerpt(const QString& text);

// Inside a catch block: writes "<where>: <what>" for the exception being handled (what() of a
// std::exception, else "unknown exception"). For a `catch (...)` that swallows an exception and
// returns false or null. Never throws.
void OutputCaughtException(const char* where);

// Replaces the process-wide sink; an empty function restores the default (stderr when
// CORVANA_DEBUG is set). Returns the previous sink.
using DebugSink = std::function<void(const QString&)>;
DebugSink SetDebugSink(DebugSink sink);

// Collects every diagnostic line written while it lives (for tests).
class ScopedDebugCapture {
public:
    ScopedDebugCapture();
    ~ScopedDebugCapture();
    ScopedDebugCapture(const ScopedDebugCapture&) = delete;
    ScopedDebugCapture& operator=(const ScopedDebugCapture&) = delete;

    QStringList Lines() const;
    void Clear();

private:
    mutable std::mutex mutex_;
    QStringList lines_;
    DebugSink previous_;
};

}  // namespace platform
