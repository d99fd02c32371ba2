#pragma once
// EventLog: what happened during a run, as JSON lines, one object per line:
//   {"time": "2024-05-01T12:00:00.123Z", "workspace": "Camera 1", "event": "recording started", ...}
// "time" is the wall-clock time in UTC; the other fields depend on the event. Lines are written
// and flushed as events happen, from any thread. Without a file nothing is written.

#include <QFile>
#include <QJsonObject>
#include <QString>
#include <functional>
#include <mutex>

namespace corvana {

class EventLog {
public:
    EventLog() = default;
    EventLog(const EventLog&) = delete;
    EventLog& operator=(const EventLog&) = delete;

    // Starts a new log in `path` (replacing the file); false with a one-line `error`.
    bool Open(const QString& path, QString* error);
    // Writes one event of `workspace` (empty for the whole run) with its extra fields.
    void Write(const QString& workspace, const QString& event, const QJsonObject& fields = {});
    // Also hands every line, with or without a file, to `listener` (a site link publishes them);
    // any thread (a line being handed over finishes first).
    void SetListener(std::function<void(const QString& workspace, const QByteArray& line)> listener) {
        std::lock_guard lock(mutex_);
        listener_ = std::move(listener);
    }

private:
    std::mutex mutex_;
    QFile file_;
    std::function<void(const QString&, const QByteArray&)> listener_;
};

}  // namespace corvana
