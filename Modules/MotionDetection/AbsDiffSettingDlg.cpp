#include "AbsDiffSettingDlg.h"

#include "DialogResources.h"
#include "MotionDetectionDisplay.h"
#include "MotionDetectionModule.h"
#include "RawImageManager.h"

#include <QPushButton>
#include <QRadioButton>

CAbsDiffSettingDlg::CAbsDiffSettingDlg(CMotionDetectionModule* module, QWidget* parent)
    : CArgSettingDlg(module, resources::AbsDiffDialog, parent) {
    CaptureButton = qobject_cast<QPushButton*>(Control(IDC_CAPTURE));
    UsePreviousButton = qobject_cast<QRadioButton*>(Control(IDC_USE_PREVIOUS));
    UseConstantButton = qobject_cast<QRadioButton*>(Control(IDC_USE_CONSTANT));
    UsePreviousButton->setChecked(true);
    connect(CaptureButton, &QPushButton::clicked, this, [this] { OnCapture(); });
    connect(UsePreviousButton, &QRadioButton::clicked, this, [this] { OnReference(); });
    connect(UseConstantButton, &QRadioButton::clicked, this, [this] { OnReference(); });
}

void CAbsDiffSettingDlg::RefreshFromSettings() {
    ReferenceIndex = Module->RefByPrevious ? 0 : 1;
    CaptureButton->setEnabled(ReferenceIndex == 1);
    SetMarker(RoiSeries, Module->MonitorThresholdRelate);
    SetMarker(MeanGraySeries, Module->AbsDiffThreshold);
    UsePreviousButton->setChecked(ReferenceIndex == 0);
    UseConstantButton->setChecked(ReferenceIndex == 1);
}

void CAbsDiffSettingDlg::AddValue(double value, int series) {
    if (series == 0) Chart.Push(RoiSeries, value);
    else if (series == 1) Chart.Push(MeanGraySeries, value);
}

QList<double> CAbsDiffSettingDlg::Values(int series) const {
    if (series == 0) return Chart.Values(RoiSeries);
    if (series == 1) return Chart.Values(MeanGraySeries);
    return {};
}

void CAbsDiffSettingDlg::ClearValues(int) {
    Chart.Clear(RoiSeries);
    Chart.Clear(MeanGraySeries);
}

double CAbsDiffSettingDlg::GetThreshold(int series) {
    if (series == 0) return Chart.Threshold(RoiSeries);
    if (series == 1) return Chart.Threshold(MeanGraySeries);
    return 0.0;
}

void CAbsDiffSettingDlg::SetThreshold(double value, int series) {
    if (series == 0 || series == 1) Chart.SetThreshold(series == 0 ? RoiSeries : MeanGraySeries, value);
}

void CAbsDiffSettingDlg::SetMarker(int series, double value) { Chart.SetThreshold(series, 100.0 - value); }

void CAbsDiffSettingDlg::OnCapture() {
    if (Module->ReferenceImage != nullptr) Module->ReferenceImage->captured = false;
}

void CAbsDiffSettingDlg::OnReference() {
    ReferenceIndex = UseConstantButton->isChecked() ? 1 : 0;
    Module->RefByPrevious = ReferenceIndex == 0;
    CaptureButton->setEnabled(ReferenceIndex == 1);
    Module->ResetPreviousImage = true;
}

void CAbsDiffSettingDlg::OnSliderNotify(int code, float value, int thumb) {
    if (code != kThumbDragging && code != kThumbValueSet) return;
    SetMarker(thumb, value);
    std::atomic<double>* setting = thumb == MeanGraySeries ? &Module->AbsDiffThreshold
                                   : thumb == RoiSeries    ? &Module->MonitorThresholdRelate
                                                           : nullptr;
    if (setting == nullptr) return;
    // A value set by other means than a drag (typed into the slider's value dialog) is stored
    // like the end of a drag, so that the thumb and the detector agree. A thumb placed at the
    // stored value (a refresh, the end of a drag) leaves the setting as it is.
    if (code == kThumbDragging || static_cast<float>(setting->load()) != value) *setting = value;
    if (thumb == MeanGraySeries && Module->Display != nullptr) Module->Display->ApplyDetectorSettings();
}
