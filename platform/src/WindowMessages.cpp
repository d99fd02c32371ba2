/*
 * Maps message names to process-wide numbers and carries (message, wParam, lParam) triples as a
 * custom QEvent posted through Qt's queue. The event type is registered once and shared by every
 * CWindowMessageEvent.
 */
#include "platform/WindowMessages.h"

#include <QCoreApplication>
#include <QHash>
#include <mutex>

namespace platform {

uint32_t RegisterWindowMessage(const QString& name) {
    static std::mutex mutex;
    static QHash<QString, uint32_t> numbers;
    static uint32_t next = 0xC000;
    if (name.isEmpty()) return 0;
    std::lock_guard lock(mutex);
    if (auto it = numbers.constFind(name); it != numbers.constEnd()) return *it;
    // Only 16384 numbers exist (0xC000 to 0xFFFF); a name seen before still gets its number from
    // the lookup above after the range runs out.
    if (next > 0xFFFF) return 0;
    const uint32_t number = next++;
    numbers.insert(name, number);
    return number;
}

CWindowMessageEvent::CWindowMessageEvent(uint32_t message, uintptr_t wParam, intptr_t lParam)
    : QEvent(EventType()), message_(message), wParam_(wParam), lParam_(lParam) {}

QEvent::Type CWindowMessageEvent::EventType() {
    // Registered on the first call; the static's initialisation is thread-safe, so concurrent
    // first callers get the same type.
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

bool PostMessage(QObject* target, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (target == nullptr) return false;
    // Qt takes ownership of the event and deletes it after delivery.
    QCoreApplication::postEvent(target, new CWindowMessageEvent(message, wParam, lParam));
    return true;
}

}  // namespace platform
