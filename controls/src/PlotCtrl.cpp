#include "controls/PlotCtrl.h"

#include "controls/PlotGeometry.h"
#include "ui/ColorRef.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QTimerEvent>
#include <algorithm>
#include <cstring>

using controls::Edges;
namespace plot = controls::plot;

namespace {

// The label font: Arial, 12 pixels high, weight 300, a swiss (sans serif) family.
QFont LabelFont() {
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(12);
    font.setWeight(QFont::Light);
    return font;
}

// Fills `area` of `image` (clipped to the image) with `color`.
void Fill(QImage& image, const Edges& area, QRgb color) {
    const QRect clipped = area.ToQRect() & image.rect();
    for (int y = clipped.top(); y < clipped.top() + clipped.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        std::fill(row + clipped.left(), row + clipped.left() + clipped.width(), color);
    }
}

QRgb Opaque(uint32_t colorRef) { return ui::ToQColor(colorRef).rgb(); }

}  // namespace

CPlotCtrl::CPlotCtrl(QWidget* parent) : QFrame(parent), interfaceThread(std::this_thread::get_id()) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(2);
    setAttribute(Qt::WA_OpaquePaintEvent);
    const QRect contents = contentsRect();
    LayOut(contents.width(), contents.height());
    feedTimer.start(FeedInterval, Qt::CoarseTimer, this);
}

CPlotCtrl::~CPlotCtrl() = default;

QSize CPlotCtrl::sizeHint() const { return QSize(320, 160); }

QSize CPlotCtrl::minimumSizeHint() const { return QSize(80, 48); }

void CPlotCtrl::LayOut(int cx, int cy) {
    client = {0, 0, cx, cy};
    plotRect = plot::PlotRectForClient(cx, cy);
    if (backgroundDrawn) plotRect.left = client.left + plot::BoundLabelWidth(MinValue, MaxValue, Precision);
    if (ValueRange != 0.0) PixelsPerUnit = plotRect.Height() / ValueRange;
}

void CPlotCtrl::SyncSize() {
    const QSize size = contentsRect().size();
    if (size == QSize(client.Width(), client.Height())) return;
    LayOut(size.width(), size.height());
    // The layers follow the new size at once (the traces start afresh).
    if (backgroundDrawn) DrawBackground();
}

controls::Edges CPlotCtrl::ClientRect() {
    SyncSize();
    return client;
}

controls::Edges CPlotCtrl::PlotRect() {
    SyncSize();
    return plotRect;
}

int CPlotCtrl::AddPlot(const QString& xLabel, const QString& yLabel, uint32_t color) {
    auto series = std::make_unique<CPlot>();
    series->Id = PlotCount();
    series->XLabel = xLabel;
    series->YLabel = yLabel;
    series->Color = color;
    const int id = series->Id;
    plots.push_back(std::move(series));
    {
        const std::lock_guard lock(feedLock);
        feedSeriesCount = PlotCount();
    }
    DrawBackground();
    return id;
}

CPlot* CPlotCtrl::Plot(int id) const {
    for (const auto& series : plots)
        if (series->Id == id) return series.get();
    return nullptr;
}

void CPlotCtrl::RemoveAllPlots() {
    {
        const std::lock_guard lock(feedLock);
        feedSeriesCount = 0;
        queuedCount = 0;
    }
    plots.clear();
}

bool CPlotCtrl::SetPlotValue(double value, int id) {
    if (std::this_thread::get_id() == interfaceThread) {
        ApplyQueuedValues();
        return ApplyValue(value, id);
    }
    const std::lock_guard lock(feedLock);
    if (id < 0 || id >= feedSeriesCount) return false;
    if (queuedCount == FeedCapacity) {  // full: the oldest value goes
        queuedFirst = (queuedFirst + 1) % FeedCapacity;
        --queuedCount;
    }
    queued[(queuedFirst + queuedCount) % FeedCapacity] = {id, value};
    ++queuedCount;
    return true;
}

void CPlotCtrl::ApplyQueuedValues() {
    int count = 0;
    {
        const std::lock_guard lock(feedLock);
        for (; count < queuedCount; ++count) draining[count] = queued[(queuedFirst + count) % FeedCapacity];
        queuedFirst = 0;
        queuedCount = 0;
    }
    for (int i = 0; i < count; ++i) ApplyValue(draining[i].value, draining[i].id);
}

bool CPlotCtrl::ApplyValue(double value, int id) {
    CPlot* series = Plot(id);
    if (series == nullptr) return false;
    series->NewValue = value;
    ScrollPlots();
    update();
    return true;
}

void CPlotCtrl::DrawBackground() {
    SyncSize();
    backgroundDrawn = true;
    const QSize size(client.Width(), client.Height());
    if (size.isEmpty()) {  // nothing to draw on; the layers come with the first real size
        gridLayer = QImage();
        traceLayer = QImage();
        return;
    }
    if (gridLayer.size() != size) gridLayer = QImage(size, QImage::Format_RGB32);
    const QColor back = ui::ToQColor(BackColor);
    const QColor grid = ui::ToQColor(GridColor);

    // 1. Background; 2. the label column moves the plot area's left edge.
    gridLayer.fill(back);
    plotRect.left = client.left + plot::BoundLabelWidth(MinValue, MaxValue, Precision);

    QPainter painter(&gridLayer);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBackground(back);

    // 3. Frame: from (left, top) around to (right + 1, bottom + 1).
    painter.setPen(QPen(grid, 0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(plotRect.left, plotRect.top, plotRect.Width() + 1, plotRect.Height() + 1));

    // 4. Dotted grid: one pixel every 4 from the left edge, while left of the right edge.
    const QRgb gridRgb = grid.rgb();
    for (const int row : plot::GridRows(plotRect)) {
        if (row < 0 || row >= gridLayer.height()) continue;
        auto* line = reinterpret_cast<QRgb*>(gridLayer.scanLine(row));
        for (int x = std::max(plotRect.left, 0); x < std::min(plotRect.right, gridLayer.width()); x += 4)
            line[x] = gridRgb;
    }

    // 5., 6. Bounds, right-aligned 4 pixels left of the plot area: the upper at its top, the lower
    // with its baseline on its bottom.
    const QFont font = LabelFont();
    const QFontMetrics metrics(font);
    painter.setFont(font);
    const QString upper = plot::FormatBound(MaxValue, Precision);
    const QString lower = plot::FormatBound(MinValue, Precision);
    const int labelRight = plotRect.left - 4;
    painter.drawText(labelRight - metrics.horizontalAdvance(upper), plotRect.top + metrics.ascent(), upper);
    painter.drawText(labelRight - metrics.horizontalAdvance(lower), plotRect.bottom, lower);

    // 7. Series labels in their colours: x under the plot area, y turned by 90 degrees at the left.
    int yLabelX = client.left + 4;
    for (const auto& series : plots) {
        painter.setPen(ui::ToQColor(series->Color));
        const QRect under(plotRect.left, client.top, plotRect.Width(), client.Height() - 2);
        painter.drawText(under, Qt::AlignHCenter | Qt::AlignBottom | Qt::TextSingleLine, series->XLabel);
        const int textWidth = metrics.horizontalAdvance(series->YLabel);
        painter.save();
        painter.translate(yLabelX, (client.top + client.bottom + textWidth) / 2);
        painter.rotate(-90.0);
        painter.drawText(0, metrics.ascent(), series->YLabel);
        painter.restore();
        yLabelX += metrics.height() + 2;
    }
    painter.end();

    // 8. A clear trace layer of the same size.
    if (traceLayer.size() != size) traceLayer = QImage(size, QImage::Format_RGB32);
    traceLayer.fill(back);
    update();
}

void CPlotCtrl::ScrollPlots() {
    SyncSize();
    if (traceLayer.isNull()) DrawBackground();
    if (traceLayer.isNull()) return;
    const QRgb back = Opaque(BackColor);
    const int left = std::max(plotRect.left, 0);
    const int right = std::min(plotRect.right, traceLayer.width());
    const int step = std::clamp(ScrollStep, 0, std::max(right - left, 0));

    // 1. The plot area one step to the left; the freed strip at the right gets the background.
    const int firstRow = std::max(plotRect.top + 1, 0);
    const int endRow = std::min(plotRect.top + 1 + PlotHeight(), traceLayer.height());
    for (int y = firstRow; y < endRow && right - left > step; ++y) {
        auto* row = reinterpret_cast<QRgb*>(traceLayer.scanLine(y));
        std::memmove(row + left, row + left + step, sizeof(QRgb) * static_cast<size_t>(right - left - step));
    }
    Fill(traceLayer, {plotRect.right - step, plotRect.top, plotRect.right, plotRect.bottom + 1}, back);

    // 2. Each series' newest segment; what goes past the top or bottom is wiped off the frame.
    QPainter painter(&traceLayer);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const int x0 = plotRect.right - SegmentStart;
    const int x1 = plotRect.right - SegmentEnd;
    for (const auto& series : plots) {
        const auto from = plot::ValueToRow(series->PreviousValue, plotRect.bottom, MinValue, PixelsPerUnit);
        const auto to = plot::ValueToRow(series->NewValue, plotRect.bottom, MinValue, PixelsPerUnit);
        series->PreviousValue = series->NewValue;
        if (!from || !to) continue;  // NaN or infinite: a gap in the trace
        painter.setPen(QPen(ui::ToQColor(series->Color), 0));
        painter.drawLine(x0, *from, x1, *to);
        if (*from <= plotRect.top || *to <= plotRect.top)
            Fill(traceLayer, {x0, client.top, x1 + 1, plotRect.top + 1}, back);
        if (*from >= plotRect.bottom || *to >= plotRect.bottom)
            Fill(traceLayer, {x0, plotRect.bottom + 1, x1 + 1, client.bottom + 1}, back);
    }
}

void CPlotCtrl::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    SyncSize();
    if (gridLayer.isNull()) DrawBackground();
    if (gridLayer.isNull() || traceLayer.size() != gridLayer.size()) return;

    if (composite.size() != gridLayer.size()) composite = QImage(gridLayer.size(), QImage::Format_RGB32);
    QPainter memory(&composite);
    memory.setCompositionMode(QPainter::CompositionMode_Source);
    memory.drawImage(0, 0, gridLayer);
    memory.setCompositionMode(QPainter::RasterOp_SourceOrDestination);
    memory.drawImage(0, 0, traceLayer);
    memory.setCompositionMode(QPainter::CompositionMode_SourceOver);
    for (const auto& series : plots) {
        // A solid line 2 pixels wide (the marker's row and the one above it) from the plot's right
        // edge to its left one, the left end not drawn: columns left + 1 .. right.
        const auto row = plot::MarkerRow(plotRect, series->Marker);
        if (!row) continue;
        memory.fillRect(QRect(plotRect.left + 1, *row - 1, plotRect.Width(), 2), ui::ToQColor(series->Color));
    }
    memory.end();

    QPainter window(this);
    window.drawImage(contentsRect().topLeft(), composite);
}

void CPlotCtrl::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    SyncSize();
}

void CPlotCtrl::timerEvent(QTimerEvent* event) {
    if (event->timerId() != feedTimer.timerId()) return QFrame::timerEvent(event);
    ApplyQueuedValues();
}
