// Renders each drawing control in a few states to PNG files, for a look at them without a host:
//   controls_gallery [folder]        (default: "gallery" in the current folder)
// Runs on Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include "controls/EditIntervalDlg.h"
#include "controls/HistogramCtrl.h"
#include "controls/Label.h"
#include "controls/MultiThumbSlider.h"
#include "controls/PlotCtrl.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QWidget>
#include <cmath>
#include <cstdio>

namespace {

// Set by main before any Save; every PNG is written into this folder.
QString outFolder;

bool Save(QWidget& widget, const char* name) {
    const QString path = QDir(outFolder).filePath(QString::fromLatin1(name) + QStringLiteral(".png"));
    // grab renders the widget into a pixmap, and the .png suffix picks the format. A failure is
    // printed but does not stop the remaining images.
    const bool saved = widget.grab().save(path);
    std::printf("%s %s\n", saved ? "wrote" : "FAILED", qPrintable(path));
    return saved;
}

// The absolute difference dialog's chart: percent, green grid, two series and their markers.
void SetUpChart(CPlotCtrl& chart) {
    chart.MinValue = 0.0;
    chart.MaxValue = 100.0;
    chart.ValueRange = 100.0;
    // PlotHeight depends on the widget's size, so each chart is resized before this call.
    chart.PixelsPerUnit = chart.PlotHeight() / 100.0;
    chart.Precision = 1;
    chart.GridColor = 0x00C000;
    chart.DrawBackground();
    chart.AddPlot(QStringLiteral("Frames"), QStringLiteral("ROI[%]"), 0x00FFFF);
    chart.AddPlot(QStringLiteral("Frames"), QStringLiteral("Mean Gray[%]"), 0xFFFF00);
}

bool Plots() {
    bool ok = true;
    CPlotCtrl empty;
    empty.resize(300, 160);
    SetUpChart(empty);
    ok &= Save(empty, "plot_empty");

    CPlotCtrl fed;
    fed.resize(300, 160);
    SetUpChart(fed);
    // Markers are given as 100 minus the percent, so 35 and 12 become 65 and 88.
    fed.Plot(0)->Marker = 100.0 - 35.0;
    fed.Plot(1)->Marker = 100.0 - 12.0;
    for (int i = 0; i < 160; ++i) {
        // A wave between 5 and 35 percent, with a burst of 40 more on samples 101 to 114 that
        // peaks near 75.
        const double roi = 20.0 + 15.0 * std::sin(i / 9.0) + (i > 100 && i < 115 ? 40.0 : 0.0);
        // Between 2 and 14 percent, on a faster wave than the first series.
        const double gray = 8.0 + 6.0 * std::sin(i / 5.0 + 1.0);
        fed.SetPlotValue(roi, 0);
        fed.SetPlotValue(gray, 1);
    }
    ok &= Save(fed, "plot_fed");

    CPlotCtrl clipped;  // values beyond the range stay inside the frame
    clipped.resize(300, 160);
    SetUpChart(clipped);
    // 20 samples of 140, then 20 of -30, repeated, so the values go both above and below the 0 to
    // 100 range.
    for (int i = 0; i < 120; ++i) clipped.SetPlotValue(i % 40 < 20 ? 140.0 : -30.0, 0);
    ok &= Save(clipped, "plot_clipped");
    return ok;
}

bool Sliders() {
    bool ok = true;
    CMultiThumbSlider vertical(Qt::Vertical);
    vertical.resize(56, 200);
    vertical.SetRangeAndThumbs(0.0f, 100.0f, 70.0f, 30.0f);
    ok &= Save(vertical, "slider_vertical");

    CMultiThumbSlider close(Qt::Vertical);  // the absolute difference dialog's thresholds: labels kept apart
    close.resize(40, 140);
    close.setTickPosition(QSlider::TicksBothSides);
    // Thumbs at 5 and 10 on a 140 px track are only about 7 px apart.
    close.SetRangeAndThumbs(0.0f, 100.0f, 5.0f, 10.0f);
    ok &= Save(close, "slider_close_thumbs");

    CMultiThumbSlider colored(Qt::Horizontal);
    colored.resize(260, 56);
    colored.SetRangeAndThumbs(0.0f, 100.0f, 72.5f, 25.0f);
    colored.SetColors({0x00C000});
    ok &= Save(colored, "slider_horizontal");
    return ok;
}

// The mean gray dialog's chart: labels left, newest at the right, black face, green bars, red line.
void SetUpHistogram(CHistogramCtrl& chart) {
    chart.SetLabelsLeft(true);
    chart.SetNewestLeft(false);
    chart.SetFullScale(100.0);
    chart.SetFaceColor(0x000000);
    chart.SetBarColor(0x00C000);
    chart.SetThresholdColor(0x0000C0);
}

bool Histograms() {
    bool ok = true;
    CHistogramCtrl fed;
    fed.resize(280, 140);
    SetUpHistogram(fed);
    fed.SetThreshold(62.5);
    // A 25 to 65 wave, with a spike of 30 added on every 17th sample, so some bars cross the 62.5
    // threshold and others stay below it.
    for (int i = 0; i < 120; ++i) fed.PushValue(45.0 + 20.0 * std::sin(i / 7.0) + (i % 17 == 0 ? 30.0 : 0.0));
    ok &= Save(fed, "histogram_fed");

    CHistogramCtrl labelled;  // a label column at the right, newest at the left, the palette's colours
    labelled.resize(280, 140);
    // Set as fields here; the rest of SetUpHistogram is not applied to this chart.
    labelled.LabelsLeft = false;
    labelled.NewestLeft = true;
    const char* texts[] = {"100%", "75%", "50%", "25%", "0%"};
    for (int i = 0; i < 5; ++i) labelled.SetLabel(i, QString::fromLatin1(texts[i]));
    labelled.SetLabels(5, 40);
    labelled.SetThreshold(20.0);
    // A sawtooth from 0 to 101.5 in steps of 3.5, three rises over the 90 samples.
    for (int i = 0; i < 90; ++i) labelled.PushValue(i % 30 * 3.5);
    ok &= Save(labelled, "histogram_labelled");
    return ok;
}

bool Labels() {
    // The mean gray dialog's axis captions over a black chart.
    QWidget panel;
    // Together with the black Window colour, this makes the panel paint black behind the chart and
    // the transparent captions.
    panel.setAutoFillBackground(true);
    QPalette palette = panel.palette();
    palette.setColor(QPalette::Window, Qt::black);
    panel.setPalette(palette);
    panel.resize(260, 150);
    CHistogramCtrl chart(&panel);
    chart.setGeometry(24, 4, 232, 120);
    SetUpHistogram(chart);
    chart.SetThreshold(50.0);
    for (int i = 0; i < 80; ++i) chart.PushValue(30.0 + 25.0 * std::sin(i / 6.0));
    // Each caption is parented to the panel, which deletes it. The setters return the label, so
    // they chain.
    auto caption = [&panel](const QString& text, int angle, const QRect& where) {
        auto* label = new CLabel(&panel);
        label->setGeometry(where);
        label->setAlignment(Qt::AlignCenter);
        label->SetText(text).SetTransparent(true).SetTextColor(0xFFFFFF).SetRotationAngle(angle, true);
        label->SetFontName(QStringLiteral("Tahoma"), 0).SetFontSize(8).SetFontBold(true);
    };
    // Rotated 90 degrees to caption the vertical axis, in the 20 px column to the left of the
    // chart.
    caption(QStringLiteral("Mean Gray"), 90, QRect(2, 4, 20, 120));
    caption(QStringLiteral("Frames"), 0, QRect(24, 126, 232, 20));
    bool ok = Save(panel, "label_captions");

    QWidget styles;
    // The layout and the labels are parented to styles and are deleted with it.
    auto* layout = new QVBoxLayout(&styles);
    auto* gradient = new CLabel(QStringLiteral("Gradient background"), &styles);
    gradient->SetBkColor(0x400000, 0xFFC080, true).SetTextColor(0xFFFFFF).SetFontBold(true);
    auto* sunken = new CLabel(QStringLiteral("Sunken, solid, italic"), &styles);
    sunken->SetBkColor(0xC0FFFF).SetSunken(true).SetFontItalic(true);
    auto* link = new CLabel(QStringLiteral("support@example.org"), &styles);
    link->SetMailLink(true, false).SetTextColor(0xCC0000).SetFontUnderline(true);
    auto* shadow = new CLabel(QStringLiteral("Text with an effect"), &styles);
    shadow->SetText3D(1, 1).SetEffectColor(0x808080).SetFontSize(12).SetBorder(true);
    for (QWidget* w : {static_cast<QWidget*>(gradient), static_cast<QWidget*>(sunken), static_cast<QWidget*>(link),
                       static_cast<QWidget*>(shadow)}) {
        w->setMinimumSize(220, 24);
        layout->addWidget(w);
    }
    // Sizes the widget to its layout's hint, so the grab shows all four labels at their 220x24
    // minimum or larger.
    styles.adjustSize();
    ok &= Save(styles, "label_styles");
    return ok;
}

bool Dialogs() {
    CEditIntervalDlg dialog;
    dialog.Value = 42.5f;
    dialog.Minimum = 0.0f;
    dialog.Maximum = 100.0f;
    // show runs showEvent and lays the dialog out without exec's modal loop, so grab has a
    // laid-out dialog to render.
    dialog.show();
    return Save(dialog, "edit_interval_dlg");
}

}  // namespace

int main(int argc, char** argv) {
    // The platform is chosen when QApplication is built, so this must come first; a
    // QT_QPA_PLATFORM that is already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    outFolder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("gallery");
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(outFolder)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(outFolder));
        return 1;
    }
    // Each step runs even after an earlier one failed, and the exit code is 1 if any image could
    // not be written.
    bool ok = Plots();
    ok &= Histograms();
    ok &= Sliders();
    ok &= Labels();
    ok &= Dialogs();
    return ok ? 0 : 1;
}
