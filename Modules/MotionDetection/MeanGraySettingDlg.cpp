/*
 * Builds the mean-gray section from its template, swapping the chart and both captions for
 * self-drawing controls, and keeps the module's MonitorGrayType and MaxGrayLevel, the trackbar,
 * the percent text and the chart's threshold line in step. The trackbar runs in tenths of a
 * percent with 0 at the top, and PositionOf and PercentOf convert between position and percent. A
 * user scroll writes the module setting, while RefreshFromSettings places the thumb with its
 * signals blocked. AddValue feeds the chart and Fed alike, so Values() returns the same numbers
 * the chart shows.
 */
#include "MeanGraySettingDlg.h"

#include "DialogResources.h"
#include "MotionDetectionModule.h"
#include "controls/HistogramCtrl.h"
#include "controls/Label.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>
#include <algorithm>
#include <cmath>

CMeanGraySettingDlg::CMeanGraySettingDlg(CMotionDetectionModule* module, QWidget* parent)
    : CArgSettingDlg(module, resources::MeanGrayDialog, parent) {
    EventWhenList = qobject_cast<QComboBox*>(Control(IDC_EVENT_WHEN));
    ThresholdSlider = qobject_cast<QSlider*>(Control(IDC_THRESHOLD));
    // The two captions become labels that draw themselves (the vertical one turned by 90 degrees).
    FramesLabel = static_cast<CLabel*>(dialog_template::ReplaceControl(
        this, IDC_FRAMES_LABEL, new CLabel(qobject_cast<QLabel*>(Control(IDC_FRAMES_LABEL))->text(), this)));
    MeanGrayLabel = static_cast<CLabel*>(dialog_template::ReplaceControl(
        this, IDC_MEAN_GRAY_LABEL, new CLabel(qobject_cast<QLabel*>(Control(IDC_MEAN_GRAY_LABEL))->text(), this)));
    ThresholdText = qobject_cast<QLineEdit*>(Control(IDC_THRESHOLD_TEXT));

    // OnEventWhenChanged stores the item index as it is, so index 0 means above and index 1 means
    // below the threshold.
    EventWhenList->addItems({QStringLiteral("Above Threshold"), QStringLiteral("Below Threshold")});
    Chart = static_cast<CHistogramCtrl*>(dialog_template::ReplaceControl(this, IDC_CHART, new CHistogramCtrl(this)));
    Chart->SetLabelsLeft(true);
    Chart->SetNewestLeft(false);  // newest bar at the right
    // A full scale of 100 matches the values and thresholds, which are all in percent.
    Chart->SetFullScale(100.0);
    Chart->SetFaceColor(0x000000);
    Chart->SetBarColor(0x00C000);        // RGB 0, 192, 0
    Chart->SetThresholdColor(0x0000C0);  // RGB 192, 0, 0
    MeanGrayLabel->SetText(QStringLiteral("Mean Gray"))
        .SetTransparent(true)
        .SetRotationAngle(90, true)
        .SetFontName(QStringLiteral("Tahoma"), 0)
        .SetFontSize(8)
        .SetFontBold(true);
    FramesLabel->SetText(QStringLiteral("Frames"))
        .SetTransparent(true)
        .SetFontName(QStringLiteral("Tahoma"), 0)
        .SetFontSize(8)
        .SetFontBold(true);
    // Position 0 is the top of the trackbar and stands for 100 %.
    ThresholdSlider->setRange(0, 1000);
    ThresholdSlider->setInvertedAppearance(true);
    // Inverted controls make the keys and the wheel move the thumb the same way as the inverted
    // appearance, so a step up raises the percent.
    ThresholdSlider->setInvertedControls(true);
    // One page step is 100 positions, which is 10 percentage points.
    ThresholdSlider->setPageStep(100);
    ThresholdSlider->setTickInterval(100);

    connect(EventWhenList, &QComboBox::activated, this, [this] { OnEventWhenChanged(); });
    connect(ThresholdSlider, &QSlider::valueChanged, this, [this](int position) { OnThresholdScroll(position); });
    RefreshFromSettings();
}

int CMeanGraySettingDlg::PositionOf(double percent) {
    // A stored level outside 0..100 % (the profile holds any tenths) puts the thumb at the end of
    // the scale; the conversion to int never sees a value it cannot hold.
    const double position = 1000.0 - std::trunc(percent * 10.0);
    // A NaN percent makes position NaN, which std::clamp would pass through unchanged; it is
    // mapped to 1000, the bottom (0 %). Example: 37.46 gives 1000 - 374 = 626, and 120 gives -200,
    // which is clamped to 0.
    if (std::isnan(position)) return 1000;
    return static_cast<int>(std::clamp(position, 0.0, 1000.0));
}

// Example: position 626 gives 100 - 62.6 = 37.4, so a round trip through PositionOf keeps only
// tenths.
double CMeanGraySettingDlg::PercentOf(int position) { return 100.0 - position / 10.0; }

void CMeanGraySettingDlg::RefreshFromSettings() {
    EventWhenList->setCurrentIndex(Module->MonitorGrayType);
    const double t = Module->MaxGrayLevel;
    // The chart line and the text are set before the thumb moves, because the blocked slider sends
    // no valueChanged that would set them.
    SetThreshold(t, 0);
    ShowThreshold(t);
    // Placing the trackbar is no scroll by the user: it must not write the setting back.
    const QSignalBlocker quiet(ThresholdSlider);
    ThresholdSlider->setValue(PositionOf(t));
}

void CMeanGraySettingDlg::AddValue(double value, int) {
    Chart->PushValue(value);
    Fed.Push(0, value);
}

void CMeanGraySettingDlg::ClearValues(int) {
    Chart->ClearValues();
    Fed.Clear(0);
}

double CMeanGraySettingDlg::GetThreshold(int) { return Chart->Threshold; }

void CMeanGraySettingDlg::SetThreshold(double value, int) { Chart->SetThreshold(value); }

void CMeanGraySettingDlg::EnableControls(bool enable) { EventWhenList->setEnabled(enable); }

void CMeanGraySettingDlg::OnEventWhenChanged() { Module->MonitorGrayType = EventWhenList->currentIndex(); }

void CMeanGraySettingDlg::OnThresholdScroll(int position) {
    // Every valueChanged, from dragging, keys or page steps, writes the new level to the module at
    // once.
    const double t = PercentOf(position);
    Module->MaxGrayLevel = t;
    SetThreshold(t, 0);
    ShowThreshold(t);
}

void CMeanGraySettingDlg::ShowThreshold(double percent) {
    // One decimal and a percent sign, for example 37.4 shows as "37.4%".
    ThresholdText->setText(QString::asprintf("%.1f%%", percent));
}
