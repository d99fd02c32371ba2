#pragma once
// Control numbers: the dialog-wide identifiers by which window messages name a dialog's
// controls (WM_COMMAND's low word, the wParam of a control's notification to its dialog).

class QWidget;

namespace ui {

// Gives `control` its control number; 0 takes it away. Does nothing for a null control.
void SetControlId(QWidget* control, int id);

// The control number of `control`, or 0 when it has none.
int ControlId(const QWidget* control);

// The first widget below `dialog` (at any depth) with control number `id`, or null; null for 0.
QWidget* FindControl(const QWidget* dialog, int id);

}  // namespace ui
