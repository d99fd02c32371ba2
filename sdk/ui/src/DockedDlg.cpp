/*
 * A modeless dialog that finds its controls by id and turns posted window-message events into
 * OnWindowMessage calls. It swallows Enter and Escape, so they neither press a default button nor
 * close the dialog. A posted WM_COMMAND with BN_CLICKED and a control id clicks the matching
 * button; PostButtonClick queues exactly such a message.
 */
#include "ui/DockedDlg.h"

#include "ui/ControlId.h"

#include "platform/WindowMessages.h"

#include <QAbstractButton>
#include <QKeyEvent>

CDockedDlg::CDockedDlg(QWidget* parent) : QDialog(parent) { setModal(false); }

CDockedDlg::~CDockedDlg() = default;

void CDockedDlg::SetControlId(QWidget* control, int id) { ui::SetControlId(control, id); }

QWidget* CDockedDlg::Control(int id) const { return ui::FindControl(this, id); }

bool CDockedDlg::event(QEvent* event) {
    // Every window-message event counts as handled, whatever OnWindowMessage returns.
    if (event->type() != platform::CWindowMessageEvent::EventType()) return QDialog::event(event);
    const auto* message = static_cast<const platform::CWindowMessageEvent*>(event);
    OnWindowMessage(message->Message(), message->WParam(), message->LParam());
    return true;
}

void CDockedDlg::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape: event->accept(); return;
    default: QDialog::keyPressEvent(event);
    }
}

bool CDockedDlg::OnWindowMessage(uint32_t message, uintptr_t wParam, intptr_t /*lParam*/) {
    // wParam carries the control id in its low 16 bits and the notification code in its high 16
    // bits.
    const auto controlId = static_cast<uint16_t>(wParam & 0xFFFF);
    const auto code = static_cast<uint16_t>((wParam >> 16) & 0xFFFF);
    if (message != platform::WM_COMMAND || code != platform::BN_CLICKED) return false;
    auto* button = qobject_cast<QAbstractButton*>(Control(controlId));
    if (button == nullptr) return false;
    button->click();
    return true;
}

bool PostButtonClick(QObject* dialog, uint16_t controlId) {
    return platform::PostMessage(dialog, platform::WM_COMMAND,
                                 platform::MakeCommandParam(controlId, platform::BN_CLICKED), 0);
}
