/*
 * Mirrors the module's ROI settings (OffsetX, OffsetY, Width, Height) in four edit fields through
 * the RoiX..RoiHeight copies. ShowSettings fills the copies and fields from the module, and
 * OnApply sends the typed values to the display's detector and the module, then posts
 * WM_REFRESH_ROI to show them again. The drag button toggles RoiDragArmed and passes it to the
 * display's RoiDragEnabled, and UpdateRoiControls makes the typed controls follow that flag and
 * DetectOn.
 */
#include "MotionDetectionROIDlg.h"

#include "DialogResources.h"
#include "MotionDetectionDisplay.h"
#include "MotionDetectionModule.h"
#include "host/HostApplication.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// labelIds and editIds are paired by index, so Labels[i] and Edits[i] always belong to the same
// value. The closing ShowSettings fills the fields before the dialog is first shown.
CMotionDetectionROIDlg::CMotionDetectionROIDlg(CMotionDetectionModule* module) : Module(module) {
    dialog_template::Build(this, resources::RoiDialog);
    const uint16_t labelIds[] = {IDC_OFFSET_X_LABEL, IDC_OFFSET_Y_LABEL, IDC_WIDTH_LABEL, IDC_HEIGHT_LABEL};
    const uint16_t editIds[] = {IDC_OFFSET_X, IDC_OFFSET_Y, IDC_WIDTH, IDC_HEIGHT};
    for (int i = 0; i < 4; ++i) {
        Labels[i] = qobject_cast<QLabel*>(Control(labelIds[i]));
        Edits[i] = qobject_cast<QLineEdit*>(Control(editIds[i]));
    }
    ApplyButton = qobject_cast<QPushButton*>(Control(IDC_APPLY));
    DragButton = qobject_cast<QPushButton*>(Control(IDC_DRAG));

    SetModuleName(QStringLiteral("Motion Detection"));
    DockOrder = 1000;
    DockIndex = 1;

    connect(ApplyButton, &QPushButton::clicked, this, [this] { OnApply(); });
    connect(DragButton, &QPushButton::clicked, this, [this] { OnDragButton(); });
    ShowSettings();
}

void CMotionDetectionROIDlg::WriteFields() {
    const int32_t values[] = {RoiX, RoiY, RoiWidth, RoiHeight};
    for (int i = 0; i < 4; ++i) Edits[i]->setText(QString::number(values[i]));
}

void CMotionDetectionROIDlg::ReadFields() {
    // Taken as typed; a field that is not an integer stops the reading there, and it and the
    // fields after it keep their previous values.
    int32_t* values[] = {&RoiX, &RoiY, &RoiWidth, &RoiHeight};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        // Leading and trailing spaces are dropped first, so " 20 " reads as 20. "12a" or an empty
        // field fails and ends the reading.
        const int32_t value = Edits[i]->text().trimmed().toInt(&ok);
        if (!ok) {
            Edits[i]->setFocus();
            Edits[i]->selectAll();
            return;
        }
        *values[i] = value;
    }
}

void CMotionDetectionROIDlg::ShowSettings() {
    RoiX = Module->OffsetX;
    RoiY = Module->OffsetY;
    RoiWidth = Module->Width;
    RoiHeight = Module->Height;
    WriteFields();
}

void CMotionDetectionROIDlg::UpdateRoiControls() {
    // The drag button is left out here, so an armed drag can still be switched off while
    // everything else is disabled.
    const bool editable = !Module->DetectOn && RoiDragArmed == 0;
    for (QWidget* w : Edits) w->setEnabled(editable);
    for (QWidget* w : Labels) w->setEnabled(editable);
    ApplyButton->setEnabled(editable);
}

// Unlike UpdateRoiControls, this also covers the drag button and ignores DetectOn and
// RoiDragArmed.
void CMotionDetectionROIDlg::EnableRoiControls(bool enable) {
    for (QWidget* w : Edits) w->setEnabled(enable);
    for (QWidget* w : Labels) w->setEnabled(enable);
    ApplyButton->setEnabled(enable);
    DragButton->setEnabled(enable);
}

void CMotionDetectionROIDlg::DisarmDrag() {
    RoiDragArmed = 0;
    DragButton->setChecked(false);
    UpdateRoiControls();
}

void CMotionDetectionROIDlg::OnDragButton() {
    // The flag only ever holds 0 or 1, and the check mark follows it.
    RoiDragArmed = RoiDragArmed != 0 ? 0 : 1;
    DragButton->setChecked(RoiDragArmed != 0);
    UpdateRoiControls();
    CMotionDetectionDisplay* display = Module->Display;
    if (display != nullptr) {
        display->RoiDragEnabled = RoiDragArmed != 0;
        if (CHostApplication* host = Module->GetHost()) host->ActivateDisplayItem(display);
    }
}

void CMotionDetectionROIDlg::OnApply() {
    ReadFields();
    // Values from a partly failed read are still applied: the fields before the bad one are new
    // and the rest are the old ones.
    if (Module->Display != nullptr) Module->Display->Detector.SetRoi(RoiX, RoiY, RoiWidth, RoiHeight);
    Module->OffsetX = RoiX;
    Module->OffsetY = RoiY;
    Module->Width = RoiWidth;
    Module->Height = RoiHeight;
    // The message is posted, not handled here, so the fields are refreshed after this handler
    // returns. That replaces any text that did not parse with the stored value.
    platform::PostMessage(this, WM_REFRESH_ROI, 0, 0);
    if (CHostApplication* host = Module->GetHost()) host->Refresh(1);
}

bool CMotionDetectionROIDlg::OnWindowMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (message == WM_REFRESH_ROI) {
        ShowSettings();
        return true;
    }
    // Every other message goes to the docked dialog base.
    return CDockedDlg::OnWindowMessage(message, wParam, lParam);
}
