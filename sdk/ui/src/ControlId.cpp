#include "ui/ControlId.h"

#include <QVariant>
#include <QWidget>

namespace ui {

namespace {
constexpr char kControlIdProperty[] = "corvanaControlId";
}

void SetControlId(QWidget* control, int id) {
    if (control == nullptr) return;
    control->setProperty(kControlIdProperty, id == 0 ? QVariant() : QVariant(id));
}

int ControlId(const QWidget* control) {
    return control == nullptr ? 0 : control->property(kControlIdProperty).toInt();
}

QWidget* FindControl(const QWidget* dialog, int id) {
    if (dialog == nullptr || id == 0) return nullptr;
    const auto children = dialog->findChildren<QWidget*>();
    for (QWidget* child : children)
        if (ControlId(child) == id) return child;
    return nullptr;
}

}  // namespace ui
