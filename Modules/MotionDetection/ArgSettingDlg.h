#pragma once
// CArgSettingDlg: base of the measures' setting sections, which the main dialog shows below its
// "Algorithm:" row. A section is a child dialog built from its template; it edits its measure's
// settings straight in the module's record and shows a chart of the measured value, fed by the
// evaluation on the detection worker thread.

#include "DialogTemplate.h"

#include <QDialog>
#include <QList>
#include <cstdint>

class CMotionDetectionModule;

class CArgSettingDlg : public QDialog {
public:
    // Creates the section's controls from `table` as a child of `parent` (the main dialog).
    CArgSettingDlg(CMotionDetectionModule* module, const dialog_template::Template& table, QWidget* parent);

    // ---- Virtual operations, in slot order ---------------------------------------------------
    virtual void AddValue(double value, int series) = 0;      // worker thread: one measured value for the chart
    virtual void ClearValues(int series) = 0;                 // interface thread: empties the chart
    virtual double GetThreshold(int series) = 0;              // interface thread: the threshold the chart draws
    virtual void SetThreshold(double value, int series) = 0;  // interface thread: the chart's threshold line
    virtual void ValueHook(double, int) {}                    // unused
    virtual void EnableControls(bool) {}                      // interface thread: true while detection is off

    // Brings the controls in line with the settings without writing any setting (interface thread).
    virtual void RefreshFromSettings() {}

    // The values the chart holds for a series (numbered as for AddValue), oldest first.
    virtual QList<double> Values(int series) const = 0;

    // The control with number `id`, or null.
    QWidget* Control(int id) const;

    // Enter and Escape never end a section.
    void accept() override {}
    void reject() override {}

protected:
    // Delivers posted window messages to OnWindowMessage.
    bool event(QEvent* event) override;
    // One posted window message, on the interface thread; true when handled.
    virtual bool OnWindowMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);

    CMotionDetectionModule* Module;
};
