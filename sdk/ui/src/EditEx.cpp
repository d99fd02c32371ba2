#include "ui/EditEx.h"

#include <QDialog>
#include <QKeyEvent>

namespace {

bool MovesFocus(const QKeyEvent& event) {
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return true;
    default: return false;
    }
}

// The dialog the field is in, at any depth: docked dialogs live inside the host's window.
bool IsInDialog(const QWidget* widget) {
    for (const QWidget* ancestor = widget->parentWidget(); ancestor != nullptr; ancestor = ancestor->parentWidget())
        if (qobject_cast<const QDialog*>(ancestor) != nullptr) return true;
    return false;
}

}  // namespace

CEditEx::CEditEx(QWidget* parent) : QLineEdit(parent) {}

bool CEditEx::IsDialogKey(const QKeyEvent& event) {
    if ((event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0) return false;
    return MovesFocus(event) || event.key() == Qt::Key_Escape;
}

bool CEditEx::event(QEvent* event) {
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress) return QLineEdit::event(event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (!IsDialogKey(*key)) return QLineEdit::event(event);
    // Claiming the override keeps window shortcuts from taking the key; the press follows.
    if (event->type() == QEvent::KeyPress && MovesFocus(*key) && IsInDialog(this)) focusNextChild();
    event->accept();
    return true;
}
