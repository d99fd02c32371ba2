/*
 * Sends diagnostic lines to one process-wide sink, guarded by one mutex: the function installed
 * with SetDebugSink, or else the stderr default. OutputDebugLine calls the sink while it holds
 * that mutex, so a sink must not write diagnostics itself. ScopedDebugCapture installs a
 * collecting sink and puts the previous one back when it is destroyed.
 */
#include "platform/DebugOutput.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace platform {
namespace {

// Function-local statics are built on first use, so diagnostics written during static
// initialisation still find them.
std::mutex& SinkMutex() {
    static std::mutex mutex;
    return mutex;
}

DebugSink& Sink() {
    static DebugSink sink;
    return sink;
}

void DefaultSink(const QString& line) {
    // The variable is read for every line, so setting it at run time takes effect at once.
    if (std::getenv("CORVANA_DEBUG") == nullptr) return;
    const QByteArray utf8 = line.toUtf8();
    std::fprintf(stderr, "%s\n", utf8.constData());
}

}  // namespace

void OutputDebugLine(const QString& line) {
    std::lock_guard lock(SinkMutex());
    try {
        if (Sink())
            Sink()(line);
        else
            DefaultSink(line);
    } catch (...) {
        // A diagnostic must never take its caller down.
    }
}

QString LineExcerpt(const QString& text) {
    constexpr qsizetype kMost = 40;
    QString shown = text.left(kMost);
    // Only C0 controls and DEL become "?"; for example "a\tb" shows as "a?b".
    for (QChar& c : shown)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) c = QLatin1Char('?');
    // A 45-character text gives its first 40 characters plus "...", 43 in all; a text of exactly
    // 40 is returned without the dots.
    return text.size() > kMost ? shown + QStringLiteral("...") : shown;
}

void OutputCaughtException(const char* where) {
    try {
        QString what = QStringLiteral("unknown exception");
        try {
            // Rethrows the exception being handled to learn its type; outside a catch block this
            // calls std::terminate.
            throw;
        } catch (const std::exception& error) {
            what = QString::fromLocal8Bit(error.what());
        } catch (...) {
        }
        OutputDebugLine(QStringLiteral("%1: %2").arg(QString::fromUtf8(where), what));
    } catch (...) {
        // Nothing of a report may escape.
    }
}

DebugSink SetDebugSink(DebugSink sink) {
    std::lock_guard lock(SinkMutex());
    // The mutex stays held until the new sink is in place, so no line sees the emptied slot.
    DebugSink previous = std::move(Sink());
    Sink() = std::move(sink);
    return previous;
}

ScopedDebugCapture::ScopedDebugCapture() {
    // The sink captures this; the destructor restores the previous sink under the same mutex, so
    // no later line reaches a destroyed capture.
    previous_ = SetDebugSink([this](const QString& line) {
        std::lock_guard lock(mutex_);
        lines_.append(line);
    });
}

ScopedDebugCapture::~ScopedDebugCapture() { SetDebugSink(std::move(previous_)); }

QStringList ScopedDebugCapture::Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

void ScopedDebugCapture::Clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

}  // namespace platform
