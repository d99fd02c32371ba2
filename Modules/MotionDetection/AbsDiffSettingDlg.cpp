/*
 * Builds the absolute-difference section: radio buttons choose the previous frame or a captured
 * image as reference, a chart shows the ROI-share and mean-gray series, and a two-thumb slider
 * beside the chart edits MonitorThresholdRelate and AbsDiffThreshold. Slider notifications move
 * the chart marker and write the setting. RefreshFromSettings pushes the settings back with
 * refreshing_ set. AddValue feeds both the chart and Fed, which Values reads.
 */
#include "AbsDiffSettingDlg.h"

#include "DialogResources.h"
#include "MotionDetectionDisplay.h"
#include "MotionDetectionModule.h"
#include "RawImageManager.h"
#include "controls/MultiThumbSlider.h"
#include "controls/PlotCtrl.h"
#include "ui/ControlId.h"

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

    // The chart takes the place of frame 14544.
    Chart = static_cast<CPlotCtrl*>(dialog_template::ReplaceControl(this, IDC_CHART, new CPlotCtrl(this)));
    // Returning here leaves ThresholdSlider null and both series ids at -1, so the other methods
    // check Chart or ThresholdSlider first.
    if (Chart == nullptr) return;  // neither chart nor slider
    Chart->MinValue = 0.0;
    Chart->MaxValue = 100.0;
    Chart->ValueRange = 100.0;
    // Maps the 0..100 percent range onto the plot: a 200-pixel plot gives 2 pixels per percent.
    Chart->PixelsPerUnit = Chart->PlotHeight() / 100.0;
    Chart->Precision = 1;
    Chart->DrawBackground();
    Chart->BackColor = 0x000000;
    Chart->DrawBackground();
    Chart->GridColor = 0x00C000;  // RGB 0, 192, 0
    Chart->DrawBackground();
    // OnSliderNotify compares thumb indices with these ids, and RefreshFromSettings gives the ROI
    // threshold to the first thumb and the mean-gray threshold to the second, so the numbering
    // must match.
    RoiSeries = Chart->AddPlot(QStringLiteral("Frames"), QStringLiteral("ROI[%]"), 0x00FFFF);             // yellow
    MeanGraySeries = Chart->AddPlot(QStringLiteral("Frames"), QStringLiteral("Mean Gray[%]"), 0xFFFF00);  // cyan

    // The slider runs along the chart's right edge to the frame's right edge.
    QWidget* frame = Control(IDC_FRAME);
    const QRect chart = Chart->geometry();
    const int left = dialog_template::RightEdge(chart);
    const int top = chart.y() - 2;
    // Chart x plus the frame's width, less 10; for example, chart x 10 and frame width 340 give
    // 340. Without the frame, the chart's width is used.
    const int right = chart.x() + (frame != nullptr ? frame->width() : chart.width()) - 10;
    const int bottom = dialog_template::BottomEdge(chart) - 2;
    ThresholdSlider = new CMultiThumbSlider(Qt::Vertical, this);
    ThresholdSlider->setFocusPolicy(Qt::StrongFocus);
    ThresholdSlider->setTickPosition(QSlider::TicksBothSides);
    ThresholdSlider->setGeometry(QRect(left, top, right - left, bottom - top));
    ui::SetControlId(ThresholdSlider, IDC_SLIDER);
    ThresholdSlider->SetToolTipText([](const CThumb& thumb) { return ToolTipOf(thumb.Value); });
    connect(ThresholdSlider, &CMultiThumbSlider::ThumbChanged, this,
            [this](int code, float value, int index) { OnSliderNotify(code, value, index); });
    ThresholdSlider->show();
}

QString CAbsDiffSettingDlg::ToolTipOf(float value) {
    // One decimal and a percent sign, so 12.345 gives "12.3%"; the text is capped at 79
    // characters.
    return QString::asprintf("%.01f%%", static_cast<double>(value)).left(79);
}

void CAbsDiffSettingDlg::RefreshFromSettings() {
    ReferenceIndex = Module->RefByPrevious ? 0 : 1;
    CaptureButton->setEnabled(ReferenceIndex == 1);
    if (ThresholdSlider != nullptr) {
        // Re-creating the thumbs reports them as set; that is no choice of the user's.
        refreshing_ = true;
        ThresholdSlider->SetRangeAndThumbs(0.0f, 100.0f, static_cast<float>(Module->MonitorThresholdRelate.load()),
                                           static_cast<float>(Module->AbsDiffThreshold.load()));
        refreshing_ = false;
    }
    // Markers are set here as well, so they follow the settings even when the slider is null.
    SetMarker(RoiSeries, Module->MonitorThresholdRelate);
    SetMarker(MeanGraySeries, Module->AbsDiffThreshold);
    UsePreviousButton->setChecked(ReferenceIndex == 0);
    UseConstantButton->setChecked(ReferenceIndex == 1);
}

void CAbsDiffSettingDlg::AddValue(double value, int series) {
    if (series != 0 && series != 1) return;
    if (Chart != nullptr) Chart->SetPlotValue(value, series == 0 ? RoiSeries : MeanGraySeries);
    // Fed is filled even without a chart, so Values keeps working; Push locks because this runs on
    // the worker thread.
    Fed.Push(series, value);
}

QList<double> CAbsDiffSettingDlg::Values(int series) const { return Fed.Values(series); }

// The series argument is ignored: both series are emptied, on the chart and in Fed.
void CAbsDiffSettingDlg::ClearValues(int) {
    if (Chart != nullptr) Chart->RemoveAllPlots();
    Fed.Clear(0);
    Fed.Clear(1);
}

double CAbsDiffSettingDlg::GetThreshold(int series) {
    // Returns the raw marker, which SetMarker stores as MarkerOf(percent): a threshold of 30 reads
    // back as 70.
    if (Chart == nullptr || (series != 0 && series != 1)) return 0.0;
    const CPlot* plot = Chart->Plot(series == 0 ? RoiSeries : MeanGraySeries);
    return plot != nullptr ? plot->Marker : 0.0;
}

void CAbsDiffSettingDlg::SetThreshold(double value, int series) {
    if (Chart == nullptr || (series != 0 && series != 1)) return;
    if (CPlot* plot = Chart->Plot(series == 0 ? RoiSeries : MeanGraySeries)) {
        plot->Marker = value;
        Chart->update();
    }
}

// Here series is a chart plot id, not AddValue's 0/1 numbering; 25 percent is drawn at marker 75.
void CAbsDiffSettingDlg::SetMarker(int series, double percent) {
    if (Chart == nullptr) return;
    if (CPlot* plot = Chart->Plot(series)) {
        plot->Marker = MarkerOf(percent);
        Chart->update();
    }
}

void CAbsDiffSettingDlg::OnCapture() {
    // Clearing captured makes the next HandOverFrame save its gray frame as the reference, whether
    // or not detection is on.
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
    // like the end of a drag, so that the thumb and the detector agree. Thumbs re-created from
    // the settings, and the end of a drag (stored while dragging), leave the setting as it is.
    if (code == kThumbDragging || (!refreshing_ && static_cast<float>(setting->load()) != value)) *setting = value;
    // Only the mean-gray threshold is pushed to the display; EvaluateFrame reads the ROI share
    // from the module on each frame.
    if (thumb == MeanGraySeries && Module->Display != nullptr) Module->Display->ApplyDetectorSettings();
}
