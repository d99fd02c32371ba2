/*
 * Implements the two edge sections on a shared base. CEdgeOverlaySettingDlg builds its template
 * through CArgSettingDlg, finds the overlay check box and the two swatches by number, and replaces
 * the frame 14541 with a CHistogramCtrl. Values passed to AddValue go both to that chart and to
 * Fed, which backs Values(). RefreshFromSettings copies the module's OverlayColor, Color and
 * SolbelMode into the controls. The handlers write user changes back, and a direction change also
 * has the display re-apply the detector settings.
 */
#include "EdgeDetectionSettingDlg.h"

#include "DialogResources.h"
#include "MotionDetectionDisplay.h"
#include "MotionDetectionModule.h"
#include "controls/HistogramCtrl.h"
#include "module/RegisteredMessages.h"
#include "ui/ColorStatic.h"

#include <QCheckBox>
#include <QComboBox>

// Takes red from the low byte. For example, pure red 255 gives 0.299 × 255 = 76.245, truncated to
// 76, so all three bytes become 76.
uint32_t GrayOf(uint32_t color) {
    const uint32_t r = color & 0xFF, g = (color >> 8) & 0xFF, b = (color >> 16) & 0xFF;
    const auto gray = static_cast<uint32_t>(0.299 * r + 0.587 * g + 0.114 * b);
    return gray | (gray << 8) | (gray << 16);
}

// ---- Both edge sections -------------------------------------------------------------------------

CEdgeOverlaySettingDlg::CEdgeOverlaySettingDlg(CMotionDetectionModule* module, const dialog_template::Template& table,
                                               QWidget* parent)
    : CArgSettingDlg(module, table, parent) {
    // Both edge templates give these numbers a check box and two colour swatches, so each cast
    // finds its widget.
    OverlayCheck = qobject_cast<QCheckBox*>(Control(IDC_OVERLAY));
    ColorSwatch = qobject_cast<CColorStatic*>(Control(IDC_COLOR));
    GraySwatch = qobject_cast<CColorStatic*>(Control(IDC_GRAY));
    // The chart keeps its own defaults.
    Chart = static_cast<CHistogramCtrl*>(dialog_template::ReplaceControl(this, IDC_CHART, new CHistogramCtrl(this)));
    // clicked fires only on user action, not on setChecked, so refreshing from the settings never
    // writes back to the module.
    connect(OverlayCheck, &QCheckBox::clicked, this, [this] { OnOverlay(); });
}

// The series argument is ignored; every value goes to series 0 of Fed, which is sized for one
// series.
void CEdgeOverlaySettingDlg::AddValue(double value, int) {
    Chart->PushValue(value);
    Fed.Push(0, value);
}

void CEdgeOverlaySettingDlg::ClearValues(int) {
    Chart->ClearValues();
    Fed.Clear(0);
}

double CEdgeOverlaySettingDlg::GetThreshold(int) { return Chart->Threshold; }

void CEdgeOverlaySettingDlg::SetThreshold(double value, int) { Chart->SetThreshold(value); }

// OverlayChecked is set first because ShowSwatches reads it. The gray swatch is always disabled,
// so only the colour swatch can be edited.
void CEdgeOverlaySettingDlg::RefreshFromSettings() {
    OverlayChecked = Module->OverlayColor ? 1 : 0;
    ColorSwatch->SetColor(Module->Color);
    ColorSwatch->repaint();
    GraySwatch->setEnabled(false);
    GraySwatch->SetColor(GrayOf(Module->Color));
    GraySwatch->repaint();
    ShowSwatches();
    OverlayCheck->setChecked(OverlayChecked != 0);
}

// Reads the box the user just clicked, stores the choice in the module, and shows or hides the
// swatches to match.
void CEdgeOverlaySettingDlg::OnOverlay() {
    OverlayChecked = OverlayCheck->isChecked() ? 1 : 0;
    Module->OverlayColor = OverlayChecked != 0;
    ShowSwatches();
}

// The colour swatch is enabled and visible only while Overlay is checked. The gray one follows
// visibility only and stays disabled.
void CEdgeOverlaySettingDlg::ShowSwatches() {
    const bool checked = OverlayChecked != 0;
    ColorSwatch->setEnabled(checked);
    ColorSwatch->setVisible(checked);
    GraySwatch->setVisible(checked);
}

bool CEdgeOverlaySettingDlg::OnWindowMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    // A zero message never counts as the swatch's message, even if the registered value were zero.
    // Every other message goes to the base class.
    if (message == 0 || message != WM_MOTION_DECTECTION_ON_STATIC_GET_FOCUS)
        return CArgSettingDlg::OnWindowMessage(message, wParam, lParam);
    // The module's colour follows the swatch, and the gray swatch is recomputed from it. Returning
    // true ends handling here without calling the base class.
    Module->Color = ColorSwatch->GetColor();
    GraySwatch->SetColor(GrayOf(Module->Color));
    GraySwatch->repaint();
    return true;
}

// ---- Edge section -----------------------------------------------------------------------------

CEdgeDetectionSettingDlg::CEdgeDetectionSettingDlg(CMotionDetectionModule* module, QWidget* parent)
    : CEdgeOverlaySettingDlg(module, resources::EdgeDialog, parent) {
    DirectionList = qobject_cast<QComboBox*>(Control(IDC_DIRECTION));
    // The list index equals the SolbelMode value: 0 Vertical, 1 Horizontal, 2 Both.
    DirectionList->addItems({QStringLiteral("Vertical"), QStringLiteral("Horizontal"), QStringLiteral("Both")});
    // activated fires only on a user choice, not on setCurrentIndex during a refresh.
    connect(DirectionList, &QComboBox::activated, this, [this] { OnDirectionChanged(); });
    // Called here rather than in the base constructor, because there the virtual call would not
    // reach this override and DirectionList would not exist yet.
    RefreshFromSettings();
}

void CEdgeDetectionSettingDlg::RefreshFromSettings() {
    const int32_t mode = Module->SolbelMode;
    // Any mode other than 1 or 2 shows as Vertical; mode 5, for example, selects index 0.
    DirectionList->setCurrentIndex(mode == 1 || mode == 2 ? mode : 0);
    CEdgeOverlaySettingDlg::RefreshFromSettings();
}

void CEdgeDetectionSettingDlg::OnDirectionChanged() {
    const int index = DirectionList->currentIndex();
    // An index of -1 (nothing selected) is stored as mode 0.
    Module->SolbelMode = index == 1 || index == 2 ? index : 0;
    // With no display, only the setting is stored.
    if (Module->Display != nullptr) Module->Display->ApplyDetectorSettings();
}

// ---- Adaptive edge section ----------------------------------------------------------------------

CAdaptiveEdgeDetectionSetting::CAdaptiveEdgeDetectionSetting(CMotionDetectionModule* module, QWidget* parent)
    : CEdgeOverlaySettingDlg(module, resources::AdaptiveEdgeDialog, parent) {
    // This section has no controls of its own beyond the base, so the base refresh fills
    // everything.
    RefreshFromSettings();
}
