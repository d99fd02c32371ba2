#pragma once
// CAbsDiffSettingDlg: section of measure 1, the absolute difference against the previous frame
// or a captured reference image. Two thresholds on one two-thumb slider: thumb 0 is the share of
// the ROI that must change (MonitorThresholdRelate, chart series "ROI[%]"), thumb 1 the per-pixel
// difference (AbsDiffThreshold, series "Mean Gray[%]"). The chart draws each threshold as its
// series' marker. Everything stays usable while detection runs.

#include "ArgSettingDlg.h"
#include "ChartValues.h"

#include <cstdint>

class CMultiThumbSlider;
class CPlotCtrl;
class QPushButton;
class QRadioButton;

class CAbsDiffSettingDlg final : public CArgSettingDlg {
public:
    enum : uint16_t {
        IDD = 14505,
        IDC_CAPTURE = 14509,
        IDC_USE_PREVIOUS = 14523,
        IDC_USE_CONSTANT = 14524,
        IDC_CHART = 14544,
        IDC_FRAME = 14550,
        IDC_SLIDER = 14569,
    };
    // Slider notification codes: a thumb is being dragged; a thumb's value was set.
    static constexpr int kThumbDragging = -2;
    static constexpr int kThumbValueSet = -1;

    CAbsDiffSettingDlg(CMotionDetectionModule* module, QWidget* parent);

    void AddValue(double value, int series) override;  // 0 "ROI[%]", 1 "Mean Gray[%]"; others ignored
    void ClearValues(int series) override;
    double GetThreshold(int series) override;  // the series' marker
    void SetThreshold(double value, int series) override;
    void RefreshFromSettings() override;
    QList<double> Values(int series) const override;

    // A notification of the slider: `code` is kThumbDragging or kThumbValueSet.
    void OnSliderNotify(int code, float value, int thumb);

    // The marker drawn for a threshold of `percent`.
    static double MarkerOf(double percent) { return 100.0 - percent; }
    // The slider's tool tip for a thumb value: "%.01f%%".
    static QString ToolTipOf(float value);

    int32_t ReferenceIndex = 0;                    // 0 "Use Previous Image", 1 "Use Constant Image"
    CMultiThumbSlider* ThresholdSlider = nullptr;  // null when it could not be created
    CPlotCtrl* Chart = nullptr;                    // null when it could not be created
    int32_t MeanGraySeries = -1;                   // series of "Mean Gray[%]"
    int32_t RoiSeries = -1;                        // series of "ROI[%]"

    QPushButton* CaptureButton = nullptr;
    QRadioButton* UsePreviousButton = nullptr;
    QRadioButton* UseConstantButton = nullptr;
    CChartValues Fed{2, 256};  // the newest values fed to the chart per series, for Values()

private:
    void OnCapture();
    void OnReference();
    void SetMarker(int series, double percent);
    bool refreshing_ = false;  // the slider's thumbs are being re-created from the settings
};
