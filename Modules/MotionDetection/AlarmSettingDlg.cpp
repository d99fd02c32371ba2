/*
 * Builds the trigger section from its template as a plain child widget and keeps its one
 * frame-count edit in step with Module->TriggerFrames. The constructor and RefreshFromSettings
 * write the setting into the edit, and the event filter commits the edit's text, parsed by
 * LeadingInteger, when the edit loses focus.
 */
#include "AlarmSettingDlg.h"

#include "DialogResources.h"
#include "MotionDetectionModule.h"
#include "ui/ControlId.h"
#include "ui/EditEx.h"

#include <QEvent>
#include <limits>

CAlarmSettingDlg::CAlarmSettingDlg(CMotionDetectionModule* module, QWidget* parent) : QDialog(parent), Module(module) {
    // A child inside the main dialog, not a window of its own.
    setWindowFlags(Qt::Widget);
    dialog_template::Build(this, resources::TriggerDialog);
    hide();
    FramesEdit_ = qobject_cast<CEditEx*>(ui::FindControl(this, IDC_FRAMES));
    if (FramesEdit_ != nullptr) FramesEdit_->installEventFilter(this);
    RefreshFromSettings();
}

bool CAlarmSettingDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FramesEdit_ && event->type() == QEvent::FocusOut) CommitFrames();
    // The filter only observes: the event still goes on to normal handling.
    return QDialog::eventFilter(watched, event);
}

void CAlarmSettingDlg::RefreshFromSettings() {
    if (FramesEdit_ != nullptr) FramesEdit_->setText(QString::number(Module->TriggerFrames.load()));
}

void CAlarmSettingDlg::CommitFrames() {
    if (FramesEdit_ == nullptr) return;
    const int32_t frames = LeadingInteger(FramesEdit_->text());
    // Zero, negative or non-numeric text, such as "abc" or "-3", puts the setting back into the
    // edit, while "12 frames" stores 12.
    if (frames <= 0)
        RefreshFromSettings();
    else
        Module->TriggerFrames = frames;
}

int32_t CAlarmSettingDlg::LeadingInteger(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\n' || text[i] == u'\r' ||
                               text[i] == u'\v' || text[i] == u'\f'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
    int64_t value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i].unicode() - u'0');
        // Checked per digit, so the int64 never overflows; "-99999999999" returns the int32
        // minimum.
        if (value > std::numeric_limits<int32_t>::max())
            return negative ? std::numeric_limits<int32_t>::min() : std::numeric_limits<int32_t>::max();
    }
    return static_cast<int32_t>(negative ? -value : value);
}
