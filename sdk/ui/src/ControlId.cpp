/*
 * Stores an integer id on a widget as a dynamic property, and finds a widget by id with a
 * depth-first search of a dialog's widget children.
 */
#include "ui/ControlId.h"

#include <QDialog>
#include <QVariant>
#include <QWidget>

namespace ui {

namespace {
constexpr char kControlIdProperty[] = "corvanaControlId";
}

void SetControlId(QWidget* control, int id) {
    if (control == nullptr) return;
    // Id 0 clears the property, so ControlId reads 0 for that widget and FindControl, which
    // rejects 0, can never match it.
    control->setProperty(kControlIdProperty, id == 0 ? QVariant() : QVariant(id));
}

int ControlId(const QWidget* control) { return control == nullptr ? 0 : control->property(kControlIdProperty).toInt(); }

QWidget* FindControl(const QWidget* dialog, int id) {
    if (dialog == nullptr || id == 0) return nullptr;
    for (QObject* object : dialog->children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (child == nullptr) continue;
        if (ControlId(child) == id) return child;
        // A dialog inside the dialog numbers its own controls.
        if (qobject_cast<QDialog*>(child) != nullptr) continue;
        if (QWidget* found = FindControl(child, id)) return found;
    }
    return nullptr;
}

}  // namespace ui
