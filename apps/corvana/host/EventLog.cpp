/*
 * Writes one compact JSON line per event, both to an optional listener and to a log file that Open
 * truncates. The listener call and the file write share one mutex. Each line starts with the UTC
 * time, then the workspace if it is non-empty, then the event name and the caller's fields.
 */
#include "corvana/EventLog.h"

#include <QDateTime>
#include <QJsonDocument>

namespace corvana {

bool EventLog::Open(const QString& path, QString* error) {
    std::lock_guard lock(mutex_);
    // Closing first lets Open be called again to switch to another file.
    file_.close();
    file_.setFileName(path);
    if (file_.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) return true;
    if (error != nullptr) *error = QStringLiteral("Cannot write the log '%1': %2").arg(path, file_.errorString());
    return false;
}

void EventLog::Write(const QString& workspace, const QString& event, const QJsonObject& fields) {
    // The three common fields first, in this order (a QJsonObject would sort them).
    QJsonObject head{{"time", QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)}};
    QByteArray text = QJsonDocument(head).toJson(QJsonDocument::Compact);
    // Drops the closing brace so that more pairs can be appended.
    text.chop(1);
    const auto append = [&text](const QString& key, const QJsonValue& value) {
        const QByteArray pair = QJsonDocument(QJsonObject{{key, value}}).toJson(QJsonDocument::Compact);
        // Strips the braces of a one-pair object, so {"k":1} becomes "k":1 after a comma.
        text += ',' + pair.mid(1, pair.size() - 2);
    };
    if (!workspace.isEmpty()) append(QStringLiteral("workspace"), workspace);
    append(QStringLiteral("event"), event);
    // The caller's fields follow in the QJsonObject's sorted key order.
    for (auto it = fields.begin(); it != fields.end(); ++it) append(it.key(), it.value());
    text += "}\n";
    std::lock_guard lock(mutex_);
    if (listener_) listener_(workspace, text);
    // With no open file the listener still receives the line.
    if (!file_.isOpen()) return;
    file_.write(text);
    file_.flush();
}

}  // namespace corvana
