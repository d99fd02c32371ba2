#pragma once
// Control numbers: the dialog-wide identifiers by which window messages name a dialog's
// controls (WM_COMMAND's low word, the wParam of a control's notification to its dialog).

class QWidget;

namespace ui {

// Gives `control` its control number; 0 takes it away. Does nothing for a null control.
void SetControlId(QWidget* control, int id);

// The control number of `control`, or 0 when it has none.
int ControlId(const QWidget* control);

// The control of `dialog` with number `id`, or null; null for 0. Like the platform's dialog item
// lookup: the first widget with that number among the dialog's children, searched depth first
// through containers such as group boxes but not into a dialog nested in it, whose controls
// have numbers of their own.
QWidget* FindControl(const QWidget* dialog, int id);

}  // namespace ui
