// The drawing controls fed the way the detection worker feeds them, and repainted at the size
// they have in the setting dialogs.
//
// Worker side: one SetPlotValue / PushValue from a thread other than the interface thread; the
// counter allocs_per_call is the heap allocations of the whole process per call (goal: 0), and
// the time per call should stay below 1 us. Interface side: one value applied and one complete
// repaint of each control (goal: below 1 ms).

#include "AllocationCounter.h"

#include "controls/HistogramCtrl.h"
#include "controls/MultiThumbSlider.h"
#include "controls/PlotCtrl.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <thread>

namespace {

// The chart of the absolute difference dialog and the history of the mean gray dialog, at
// about their size in those dialogs.
const QSize PlotSize(300, 160);
const QSize HistogramSize(240, 150);
const QSize SliderSize(40, 160);

void SetUpPlot(CPlotCtrl& chart) {
    chart.resize(PlotSize);
    chart.MinValue = 0.0;
    chart.MaxValue = 100.0;
    chart.ValueRange = 100.0;
    chart.PixelsPerUnit = chart.PlotHeight() / 100.0;
    chart.Precision = 1;
    chart.GridColor = 0x00C000;
    chart.DrawBackground();
    chart.AddPlot(QStringLiteral("Frames"), QStringLiteral("ROI[%]"), 0x00FFFF);
    chart.AddPlot(QStringLiteral("Frames"), QStringLiteral("Mean Gray[%]"), 0xFFFF00);
    chart.Plot(0)->Marker = 60.0;
    chart.Plot(1)->Marker = 85.0;
}

void SetUpHistogram(CHistogramCtrl& chart) {
    chart.resize(HistogramSize);
    chart.SetLabelsLeft(true);
    chart.SetNewestLeft(false);
    chart.SetFullScale(100.0);
    chart.SetFaceColor(0x000000);
    chart.SetBarColor(0x00C000);
    chart.SetThresholdColor(0x0000C0);
    chart.SetThreshold(40.0);
}

// Runs the benchmark loop on a second thread (the detection worker's place) and reports the
// process's allocations per iteration.
template <typename Call>
void OnWorkerThread(benchmark::State& state, Call call) {
    uint64_t allocations = 0;
    std::thread worker([&] {
        const uint64_t before = bench::CountAllocations().heap;
        double value = 0.0;
        for (auto _ : state) {
            call(value);
            value = value >= 100.0 ? 0.0 : value + 0.7;
        }
        allocations = bench::CountAllocations().heap - before;
    });
    worker.join();
    state.counters["allocs_per_call"] =
        benchmark::Counter(static_cast<double>(allocations) / std::max<int64_t>(state.iterations(), 1));
}

void BM_SetPlotValueFromWorker(benchmark::State& state) {
    CPlotCtrl chart;
    SetUpPlot(chart);
    OnWorkerThread(state, [&chart](double value) { benchmark::DoNotOptimize(chart.SetPlotValue(value, 1)); });
}
BENCHMARK(BM_SetPlotValueFromWorker)->UseRealTime();

void BM_PushValueFromWorker(benchmark::State& state) {
    CHistogramCtrl chart;
    SetUpHistogram(chart);
    OnWorkerThread(state, [&chart](double value) { chart.PushValue(value); });
}
BENCHMARK(BM_PushValueFromWorker)->UseRealTime();

// Interface thread: one value scrolled into the trace layer (what the timer does per queued value).
void BM_PlotApplyValue(benchmark::State& state) {
    CPlotCtrl chart;
    SetUpPlot(chart);
    double value = 0.0;
    for (auto _ : state) {
        chart.SetPlotValue(value, 0);
        value = value >= 100.0 ? 0.0 : value + 0.7;
    }
}
BENCHMARK(BM_PlotApplyValue);

// One complete paint of a control into an image of its size (the paint event, without the screen).
template <typename Widget>
void Repaint(benchmark::State& state, Widget& widget) {
    QImage target(widget.size(), QImage::Format_RGB32);
    for (auto _ : state) {
        widget.render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
}

void BM_PlotRepaint(benchmark::State& state) {
    CPlotCtrl chart;
    SetUpPlot(chart);
    for (int i = 0; i < 400; ++i) chart.SetPlotValue(50.0 + 40.0 * std::sin(i / 9.0), i % 2);
    Repaint(state, chart);
}
BENCHMARK(BM_PlotRepaint);

void BM_HistogramRepaint(benchmark::State& state) {
    CHistogramCtrl chart;
    SetUpHistogram(chart);
    for (int i = 0; i < 400; ++i) chart.PushValue(50.0 + 40.0 * std::sin(i / 9.0));
    Repaint(state, chart);
}
BENCHMARK(BM_HistogramRepaint);

void BM_SliderRepaint(benchmark::State& state) {
    CMultiThumbSlider slider(Qt::Vertical);
    slider.resize(SliderSize);
    slider.SetRangeAndThumbs(0.0f, 100.0f, 70.0f, 30.0f);
    Repaint(state, slider);
}
BENCHMARK(BM_SliderRepaint);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
