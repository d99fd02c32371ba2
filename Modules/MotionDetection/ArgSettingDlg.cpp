/*
 * Base of the setting sections: builds a hidden, non-window child from a template, looks controls
 * up by number, and routes posted window-message events to OnWindowMessage, which handles nothing
 * by default.
 */
#include "ArgSettingDlg.h"

#include "platform/WindowMessages.h"
#include "ui/ControlId.h"

CArgSettingDlg::CArgSettingDlg(CMotionDetectionModule* module, const dialog_template::Template& table, QWidget* parent)
    : QDialog(parent), Module(module) {
    // A child inside the main dialog, not a window of its own.
    setWindowFlags(Qt::Widget);
    dialog_template::Build(this, table);
    hide();
}

QWidget* CArgSettingDlg::Control(int id) const { return ui::FindControl(this, id); }

bool CArgSettingDlg::event(QEvent* event) {
    if (event->type() != platform::CWindowMessageEvent::EventType()) return QDialog::event(event);
    const auto* message = static_cast<const platform::CWindowMessageEvent*>(event);
    OnWindowMessage(message->Message(), message->WParam(), message->LParam());
    // Message events count as handled whatever OnWindowMessage returns.
    return true;
}

bool CArgSettingDlg::OnWindowMessage(uint32_t, uintptr_t, intptr_t) { return false; }
