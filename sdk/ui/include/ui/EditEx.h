#pragma once
// CEditEx: a single-line edit field in which Enter and Tab move the focus to the next control
// of the dialog's tab order (Shift+Tab too: only the key counts, not the direction) and Escape
// does nothing. None of the three reaches the dialog, so it neither clicks its default button,
// nor closes, nor fires a shortcut bound to them. Other keys are edited as usual, unfiltered.

#include <QLineEdit>

class QKeyEvent;

class CEditEx : public QLineEdit {
    Q_OBJECT

public:
    explicit CEditEx(QWidget* parent = nullptr);

    // True for the keys the field takes from its dialog: Enter, Tab (with or without Shift) and
    // Escape, without Ctrl, Alt or Meta.
    static bool IsDialogKey(const QKeyEvent& event);

protected:
    bool event(QEvent* event) override;
};
