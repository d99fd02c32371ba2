#pragma once
// Window messages between the host, its plug-ins and their threads.
//
// A message is (number, wParam, lParam) posted to a QObject: it travels as a
// CWindowMessageEvent through Qt's event queue and is delivered on the thread that owns the
// object (the interface thread for widgets). Posting is thread-safe. Registered messages map a
// name to a number that is the same for every caller in the process.

#include <QEvent>
#include <QString>
#include <cstdint>

class QObject;

namespace platform {

inline constexpr uint32_t WM_COMMAND = 0x0111;
inline constexpr uint32_t WM_USER = 0x0400;
inline constexpr uint32_t BM_SETCHECK = 0x00F1;
inline constexpr uint32_t BN_CLICKED = 0;

// wParam of WM_COMMAND: control identifier in the low word, notification code in the high word.
constexpr uintptr_t MakeCommandParam(uint16_t controlId, uint16_t code) {
    return (static_cast<uintptr_t>(code) << 16) | controlId;
}

// The process-wide number of a registered message name, in 0xC000..0xFFFF; the same name always
// gives the same number. Returns 0 for an empty name or when the range is exhausted.
uint32_t RegisterWindowMessage(const QString& name);

class CWindowMessageEvent final : public QEvent {
public:
    CWindowMessageEvent(uint32_t message, uintptr_t wParam, intptr_t lParam);

    // The QEvent type that carries window messages.
    static QEvent::Type EventType();

    uint32_t Message() const { return message_; }
    uintptr_t WParam() const { return wParam_; }
    intptr_t LParam() const { return lParam_; }

private:
    uint32_t message_;
    uintptr_t wParam_;
    intptr_t lParam_;
};

// Queues the message for `target` and returns at once; false when there is no target.
// The receiver handles it on its own thread.
bool PostMessage(QObject* target, uint32_t message, uintptr_t wParam, intptr_t lParam);

}  // namespace platform
