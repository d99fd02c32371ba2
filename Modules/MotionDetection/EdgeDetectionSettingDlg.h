#pragma once
// The sections of the two edge measures: CEdgeDetectionSettingDlg (measure 2) and
// CAdaptiveEdgeDetectionSetting (measure 3). Both edit the overlay of detected edges: the
// "Overlay" check box (OverlayColor), a colour swatch that a double click lets the user
// change (Color) and, beside it, a disabled swatch in the colour's gray. The edge section also
// picks the edge direction (SolbelMode). Each shows a chart of the edge share of the ROI.

#include "ArgSettingDlg.h"
#include "ChartValues.h"

#include <cstdint>

class CColorStatic;
class CHistogramCtrl;
class QCheckBox;
class QComboBox;

// The gray of a colour value (red, green, blue in bytes 0, 1, 2): g = 0.299 R + 0.587 G +
// 0.114 B truncated, as a colour value with all three bytes g.
uint32_t GrayOf(uint32_t color);

// What both edge sections share: the overlay controls and the chart.
class CEdgeOverlaySettingDlg : public CArgSettingDlg {
public:
    enum : uint16_t { IDC_OVERLAY = 14532, IDC_COLOR = 14533, IDC_GRAY = 14535, IDC_CHART = 14541 };

    void AddValue(double value, int series) override;  // the series is ignored
    void ClearValues(int series) override;
    double GetThreshold(int series) override;
    void SetThreshold(double value, int series) override;
    void RefreshFromSettings() override;
    QList<double> Values(int) const override { return Fed.Values(0); }

    int32_t OverlayChecked = 0;
    CColorStatic* ColorSwatch = nullptr;
    CColorStatic* GraySwatch = nullptr;
    CHistogramCtrl* Chart = nullptr;
    QCheckBox* OverlayCheck = nullptr;
    CChartValues Fed{1, 256};  // the newest values fed to the chart, for Values()

protected:
    CEdgeOverlaySettingDlg(CMotionDetectionModule* module, const dialog_template::Template& table, QWidget* parent);
    // A swatch's registered message: Color takes the colour swatch's colour.
    bool OnWindowMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;

private:
    void OnOverlay();
    void ShowSwatches();
};

class CEdgeDetectionSettingDlg final : public CEdgeOverlaySettingDlg {
public:
    enum : uint16_t { IDD = 14506, IDC_DIRECTION = 14510 };

    CEdgeDetectionSettingDlg(CMotionDetectionModule* module, QWidget* parent);
    void RefreshFromSettings() override;

    QComboBox* DirectionList = nullptr;

private:
    void OnDirectionChanged();
};

class CAdaptiveEdgeDetectionSetting final : public CEdgeOverlaySettingDlg {
public:
    enum : uint16_t { IDD = 14512 };

    CAdaptiveEdgeDetectionSetting(CMotionDetectionModule* module, QWidget* parent);
};
