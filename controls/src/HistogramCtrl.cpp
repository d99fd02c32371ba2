/*
 * A widget that draws a scrolling bar chart of recent values, with a label column, horizontal grid
 * lines and a threshold line. The values sit in a ring buffer guarded by valuesLock. PushValue may
 * run on any thread: it repaints directly on the interface thread, and elsewhere it only raises
 * the pushed flag, which a coarse timer polls. paintEvent copies the newest values out under the
 * lock, then places everything with the histogram geometry helpers in an off-screen buffer.
 */
#include "controls/HistogramCtrl.h"

#include "controls/HistogramGeometry.h"
#include "controls/MemDC.h"
#include "ui/ColorRef.h"

#include <QGuiApplication>
#include <QPaintEvent>
#include <QScreen>
#include <QTimerEvent>
#include <algorithm>

using controls::Edges;
namespace histogram = controls::histogram;

namespace {

// The ring has one slot per pixel of primary screen width, so the chart can fill a full-width
// window. The result is at least 1, so the ring is never empty even without a screen.
int ScreenWidth() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int width = screen != nullptr ? screen->geometry().width() : 0;
    return std::max(width, 1);
}

}  // namespace

CHistogramCtrl::CHistogramCtrl(QWidget* parent)
    : QWidget(parent),
      BarColor(ui::ToColorRef(palette().color(QPalette::Light))),
      ThresholdColor(ui::ToColorRef(palette().color(QPalette::Link))),
      FaceColor(ui::ToColorRef(palette().color(QPalette::Button))),
      values(static_cast<size_t>(ScreenWidth()), 0.0),
      newestFirst(values.size(), 0.0),
      interfaceThread(std::this_thread::get_id()) {
    // The widget fills its whole area itself, so Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // For pushes from other threads this timer is the only path to a repaint, so FeedInterval
    // bounds how late such a repaint can come.
    feedTimer.start(FeedInterval, Qt::CoarseTimer, this);
}

CHistogramCtrl::~CHistogramCtrl() = default;

QSize CHistogramCtrl::sizeHint() const { return QSize(240, 120); }

void CHistogramCtrl::PushValue(double x) {
    {
        const std::lock_guard lock(valuesLock);
        // The position advances before the write, so writePos always indexes the newest value.
        // With 3 slots it goes 0, 1, 2, 0, and after ClearValues the first push lands in slot 1.
        writePos = writePos + 1 >= ValueCount() ? 0 : writePos + 1;
        values[static_cast<size_t>(writePos)] = x;
    }
    // Widgets are touched only from the interface thread. Other threads just raise a flag that
    // timerEvent consumes.
    if (std::this_thread::get_id() == interfaceThread)
        update();
    else
        pushed.store(true, std::memory_order_release);
}

// No repaint is requested here; the cleared chart appears at the next paint.
void CHistogramCtrl::ClearValues() {
    const std::lock_guard lock(valuesLock);
    std::fill(values.begin(), values.end(), 0.0);
    writePos = 0;
}

int CHistogramCtrl::WritePos() const {
    const std::lock_guard lock(valuesLock);
    return writePos;
}

double CHistogramCtrl::Value(int index) const {
    const std::lock_guard lock(valuesLock);
    // An index outside the ring reads as 0 instead of failing.
    return index >= 0 && index < ValueCount() ? values[static_cast<size_t>(index)] : 0.0;
}

void CHistogramCtrl::SetThreshold(double x) {
    Threshold = x;
    update();
}

void CHistogramCtrl::SetLabelsLeft(bool left) {
    LabelsLeft = left;
    update();
}

void CHistogramCtrl::SetNewestLeft(bool left) {
    NewestLeft = left;
    update();
}

void CHistogramCtrl::SetFullScale(double fullScale) {
    FullScale = fullScale;
    update();
}

void CHistogramCtrl::SetFaceColor(uint32_t color) {
    FaceColor = color;
    update();
}

void CHistogramCtrl::SetBarColor(uint32_t color) {
    BarColor = color;
    update();
}

void CHistogramCtrl::SetThresholdColor(uint32_t color) {
    ThresholdColor = color;
    update();
}

void CHistogramCtrl::SetLabel(int i, const QString& text) {
    // An index outside 0..MaxLabels-1 is ignored.
    if (i < 0 || i >= MaxLabels) return;
    Labels[static_cast<size_t>(i)] = text;
    update();
}

void CHistogramCtrl::SetLabels(int count, int width) {
    // count is not limited here; paintEvent clamps it to MaxLabels when drawing.
    LabelCount = count;
    LabelWidth = width;
    update();
}

void CHistogramCtrl::timerEvent(QTimerEvent* event) {
    if (event->timerId() != feedTimer.timerId()) return QWidget::timerEvent(event);
    // exchange reads and clears the flag in one step, so a push arriving just afterwards raises it
    // again for the next tick.
    if (pushed.exchange(false, std::memory_order_acquire)) update();
}

void CHistogramCtrl::paintEvent(QPaintEvent*) {
    // CMemDC paints into the reused buffer and copies it to the widget when it leaves scope at the
    // end of this function. For an empty widget it is invalid and nothing is drawn.
    CMemDC dc(this, buffer);
    if (!dc.IsValid()) return;
    QPainter& painter = dc.Painter();
    const Edges client = Edges::FromQRect(dc.ClientRect());
    const QColor face = ui::ToQColor(FaceColor);

    // 1. Background.
    painter.fillRect(client.ToQRect(), face);
    // h leaves a 2-pixel margin. Bar heights, grid rows and the threshold row are all scaled to
    // it.
    const int h = client.Height() - 2;

    // 2. Label column: each label centred in its row, in the button text colour.
    const int labels = std::clamp(LabelCount, 0, MaxLabels);
    const Edges column = histogram::LabelColumn(client, LabelWidth, LabelsLeft);
    painter.fillRect(column.ToQRect(), face);
    painter.setPen(palette().color(QPalette::ButtonText));
    for (int i = 0; i < labels; ++i)
        painter.drawText(histogram::LabelRow(column, client.Height(), i, labels).ToQRect(),
                         Qt::AlignCenter | Qt::TextSingleLine, Labels[static_cast<size_t>(i)]);

    // 3. Grid across the whole width, in dark green.
    const QColor gridColor = ui::ToQColor(0x008000);
    for (const int row : histogram::GridRows(FullScale, client.bottom, h))
        painter.fillRect(QRect(client.left, row, client.Width(), 1), gridColor);

    // 4. Bars, newest first, from the ring backwards.
    const Edges area = histogram::BarArea(client, LabelWidth, LabelsLeft);
    if (FullScale != 0.0) {
        // There are never more bars than ring slots, so the backward walk below never revisits a
        // value.
        const int bars = std::min(histogram::VisibleBars(area, NewestLeft), ValueCount());
        {
            const std::lock_guard lock(valuesLock);
            // Walking back from writePos yields the newest value first and wraps from slot 0 to
            // the last slot. With 5 slots and writePos 1 the order is 1, 0, 4, 3, 2.
            int index = writePos;
            for (int n = 0; n < bars; ++n) {
                newestFirst[static_cast<size_t>(n)] = values[static_cast<size_t>(index)];
                index = index == 0 ? ValueCount() - 1 : index - 1;
            }
        }
        const QColor bar = ui::ToQColor(BarColor);
        for (int n = 0; n < bars; ++n) {
            const int left = histogram::BarLeft(area, n, NewestLeft);
            const int barHeight = histogram::BarHeight(newestFirst[static_cast<size_t>(n)], FullScale, h);
            // Each bar is 2 pixels wide. The part above it is refilled with the face colour, and
            // the rest is filled in the bar colour from area.bottom upwards.
            painter.fillRect(QRect(left, area.top, 2, area.bottom - barHeight - area.top), face);
            painter.fillRect(QRect(left, area.bottom - barHeight, 2, barHeight), bar);
        }
    }

    // 5. Threshold: a line 2 pixels wide (its row and the one above) across the bar area.
    if (const auto row = histogram::ThresholdRow(Threshold, FullScale, client.bottom, h))
        painter.fillRect(QRect(area.left, *row - 1, area.Width(), 2), ui::ToQColor(ThresholdColor));
}
