#pragma once
// CPlotCtrl: a scrolling strip chart. Each series (CPlot) is a trace that moves ScrollStep pixels
// to the left whenever a value arrives, over a frame with a dotted grid and the bounds written at
// the left; each series also draws a horizontal marker line (its threshold).
//
// Drawing is off-screen in two layers: the grid layer (background, frame, grid, labels) and the
// trace layer, which scrolls by one block copy per value; a paint copies the grid layer and ORs
// the trace layer over it, so traces show over the black background and the grid.
//
// Threads: everything runs on the interface thread except SetPlotValue, which the detection
// worker may call. From another thread it only queues the value (short lock, no allocation); the
// chart applies queued values on the interface thread within one timer tick (FeedInterval) and
// repaints. A paint shows the newest value or the one before it.

#include "controls/Edges.h"

#include <QBasicTimer>
#include <QFrame>
#include <QImage>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// One series of a CPlotCtrl.
class CPlot {
public:
    virtual ~CPlot() = default;

    int Id = -1;                           // the number of series present when it was added
    QString XLabel = QStringLiteral("X");  // drawn centred under the plot area
    QString YLabel = QStringLiteral("Y");  // drawn turned by 90 degrees at the left
    uint32_t Color = 0xFFFFFF;             // trace, label and marker colour (red in byte 0); white
    double NewValue = 0.0;                 // value of the latest update
    double PreviousValue = 0.0;            // value of the update before
    double Marker = 0.0;                   // marker line: offset in pixels below the plot top
};

class CPlotCtrl : public QFrame {
    Q_OBJECT

public:
    // How often queued values from other threads are applied (milliseconds).
    static constexpr int FeedInterval = 20;
    // Values queued between two ticks; when more arrive the oldest are dropped (they would have
    // scrolled out of any chart narrower than FeedCapacity x ScrollStep pixels anyway).
    static constexpr int FeedCapacity = 1024;

    explicit CPlotCtrl(QWidget* parent = nullptr);
    ~CPlotCtrl() override;

    // Public settings, set directly on the interface thread. After changing MinValue, MaxValue,
    // Precision, BackColor or GridColor call DrawBackground; after changing ValueRange also set
    // PixelsPerUnit = PlotHeight() / ValueRange. MaxValue only labels; the mapping uses MinValue
    // and PixelsPerUnit.
    int ScrollStep = 2;             // pixels scrolled per value
    int Precision = 3;              // decimals of the bound labels
    uint32_t BackColor = 0x000000;  // background (colour value: red in byte 0); black
    uint32_t GridColor = 0x00FF00;  // frame, grid dots and bound labels; green
    int SegmentEnd = 1;             // a new segment runs from (right - SegmentStart)
    int SegmentStart = 3;           //   to (right - SegmentEnd)
    double MinValue = 0.0;          // value at the plot bottom; lower bound label
    double MaxValue = 100.0;        // upper bound label
    double ValueRange = 100.0;      // value span mapped onto the plot height
    double PixelsPerUnit = 1.0;     // plot height / ValueRange

    // Interface thread. Adds a series and returns its id (the number of series before it), or -1.
    int AddPlot(const QString& xLabel, const QString& yLabel, uint32_t color);
    // Any thread. Gives series `id` the value as its newest point: the traces scroll and the chart
    // repaints. False when no series has that id. Never allocates; from a thread other than the
    // interface thread the value is applied at the next timer tick.
    bool SetPlotValue(double value, int id);
    // Interface thread. Deletes every series (and drops values still queued for them).
    void RemoveAllPlots();
    // Interface thread. The series with that id, or null.
    CPlot* Plot(int id) const;
    int PlotCount() const { return static_cast<int>(plots.size()); }

    // Interface thread. Redraws the grid layer (and clears the trace layer); creates both layers
    // at the client size when they are missing or of another size.
    virtual void DrawBackground();
    // Interface thread. Scrolls the trace layer by ScrollStep and draws each series' newest segment.
    virtual void ScrollPlots();

    // Interface thread. Applies the values queued by other threads; the timer calls it.
    void ApplyQueuedValues();

    // Geometry in client coordinates (the area inside the sunken frame), for the current size
    // (also while the chart is hidden and has not had its resize event yet).
    controls::Edges ClientRect();
    controls::Edges PlotRect();
    int PlotHeight() { return PlotRect().Height(); }
    int PlotWidth() { return PlotRect().Width(); }

    // The off-screen layers (null before the first DrawBackground).
    const QImage& GridLayer() {
        SyncSize();
        return gridLayer;
    }
    const QImage& TraceLayer() {
        SyncSize();
        return traceLayer;
    }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    struct QueuedValue {
        int id;
        double value;
    };

    // Size change: client and plot rectangles, PixelsPerUnit.
    void LayOut(int cx, int cy);
    // Lays out again (and redraws the layers) when the size differs from the last one.
    void SyncSize();
    // One value on the interface thread: store, scroll, repaint.
    bool ApplyValue(double value, int id);

    std::vector<std::unique_ptr<CPlot>> plots;
    controls::Edges client;
    controls::Edges plotRect;
    bool backgroundDrawn = false;  // DrawBackground has run: the plot area starts after the labels
    QImage gridLayer;
    QImage traceLayer;
    QImage composite;  // the paint's memory bitmap, kept between paints
    QBasicTimer feedTimer;
    const std::thread::id interfaceThread;

    // Shared with feeding threads, under feedLock.
    std::mutex feedLock;
    int feedSeriesCount = 0;
    int queuedFirst = 0;
    int queuedCount = 0;
    std::array<QueuedValue, FeedCapacity> queued{};
    std::array<QueuedValue, FeedCapacity> draining{};  // interface thread only
};
