#pragma once
// CAlarmSettingDlg: the main dialog's trigger section, one line: "Generate Event After" <frame
// count> "Img Verify Condition". The frame count is how many frames in a row must meet the
// detection condition before the trigger acts (TriggerFrames).

#include <QDialog>
#include <QString>
#include <cstdint>

class CEditEx;
class CMotionDetectionModule;

class CAlarmSettingDlg final : public QDialog {
public:
    enum : uint16_t { IDC_FRAMES = 14510 };

    // Creates the section's controls from template 14508 as a child of `parent`.
    CAlarmSettingDlg(CMotionDetectionModule* module, QWidget* parent);

    // Shows TriggerFrames in the frame count field (interface thread).
    void RefreshFromSettings();
    // Reads the field when it loses the focus: a positive number becomes TriggerFrames;
    // anything else shows the setting again.
    void CommitFrames();
    CEditEx* FramesEdit() const { return FramesEdit_; }

    // Enter and Escape never end the section.
    void accept() override {}
    void reject() override {}

    // The leading integer of a text the way the C library's wide atoi reads it: blanks, a sign,
    // digits up to the first other character; 0 without digits. Saturates instead of overflowing.
    static int32_t LeadingInteger(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CMotionDetectionModule* Module;
    CEditEx* FramesEdit_ = nullptr;
};
