#pragma once
// CMeanGraySettingDlg: section of measure 0, the ROI's mean gray level. "Event When" picks
// above or below the threshold; the vertical trackbar sets the threshold in tenths of a percent
// (top 100 %, bottom 0 %) and stays usable while detection runs; the chart shows the measured
// level in percent of the maximum gray value with the threshold line.

#include "ArgSettingDlg.h"
#include "ChartValues.h"

class CHistogramCtrl;
class CLabel;
class QComboBox;
class QLineEdit;
class QSlider;

class CMeanGraySettingDlg final : public CArgSettingDlg {
public:
    enum : uint16_t {
        IDD = 14504,
        IDC_EVENT_WHEN = 14511,
        IDC_THRESHOLD = 14539,
        IDC_CHART = 14541,
        IDC_THRESHOLD_TEXT = 14547,
        IDC_MEAN_GRAY_LABEL = 14548,
        IDC_FRAMES_LABEL = 14549,
    };

    CMeanGraySettingDlg(CMotionDetectionModule* module, QWidget* parent);

    void AddValue(double value, int series) override;  // the series is ignored
    void ClearValues(int series) override;
    double GetThreshold(int series) override;
    void SetThreshold(double value, int series) override;
    void EnableControls(bool enable) override;  // "Event When" only
    void RefreshFromSettings() override;
    QList<double> Values(int) const override { return Fed.Values(0); }

    // Trackbar position for a threshold in percent: 1000 - (t * 10 truncated), kept within 0..1000.
    static int PositionOf(double percent);
    // Threshold in percent for a trackbar position: 100 - p / 10.
    static double PercentOf(int position);

    QComboBox* EventWhenList = nullptr;
    CHistogramCtrl* Chart = nullptr;
    QSlider* ThresholdSlider = nullptr;
    CLabel* FramesLabel = nullptr;
    CLabel* MeanGrayLabel = nullptr;
    QLineEdit* ThresholdText = nullptr;
    CChartValues Fed{1, 256};  // the newest values fed to the chart, for Values()

private:
    void OnEventWhenChanged();
    void OnThresholdScroll(int position);
    void ShowThreshold(double percent);
};
