/*
 * ImageView takes frames from its FrameHandOff on each Tick, throttled by how long its last paint
 * took, and paints them through a ZViewer at the size PlaceFrame gives. Display items are kept in
 * a list and drawn after the frame. Before each draw or pointer event, PrepareItem gives an item
 * the view's rectangle, fit and zoom, so items and frame use the same mapping. The zoom table sets
 * both the clamp in SetZoomPercent and the steps of NextZoomPercent.
 */
#include "ImageView.h"

#include "FrameHandOff.h"
#include "ui/DisplayItem.h"
#include "zorvex/ZImage.h"
#include "zorvex/ZViewer.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>

namespace corvana {
namespace {

constexpr uint32_t kLeftButton = 0x0001;  // pointer flags: the left button is down
constexpr qint64 kPaintShare = 3;         // wait this many painting times between repaints
constexpr std::array<int, 12> kZoomSteps{10, 25, 33, 50, 67, 75, 100, 150, 200, 300, 400, 800};

uint32_t PointerFlags(const QMouseEvent* event) { return (event->buttons() & Qt::LeftButton) ? kLeftButton : 0; }

}  // namespace

QSize PlaceFrame(QSize view, QSize frame, bool fit, int zoomPercent) {
    if (frame.isEmpty()) return {};
    if (fit) {
        if (frame.width() <= view.width() && frame.height() <= view.height()) return frame;
        // Example: a 1280x720 frame in a 640x480 view gives min(0.5, 0.667) = 0.5 and a 640x360
        // result; the float products are truncated.
        const float scale = std::min(static_cast<float>(view.width()) / static_cast<float>(frame.width()),
                                     static_cast<float>(view.height()) / static_cast<float>(frame.height()));
        return {static_cast<int>(static_cast<float>(frame.width()) * scale),
                static_cast<int>(static_cast<float>(frame.height()) * scale)};
    }
    if (zoomPercent <= 0) return {};
    // 64-bit: a 65535-pixel frame at 800 % stays in range.
    return {static_cast<int>(int64_t{frame.width()} * zoomPercent / 100),
            static_cast<int>(int64_t{frame.height()} * zoomPercent / 100)};
}

int NextZoomPercent(double currentScale, bool in) {
    // The 0.5 tolerance skips a step the current scale already sits on: at scale 0.5 (50 %),
    // zooming in gives 67 and zooming out gives 33; past either end, the end step is returned.
    const double percent = currentScale * 100.0;
    if (in) {
        for (int step : kZoomSteps)
            if (step > percent + 0.5) return step;
        return kZoomSteps.back();
    }
    for (auto it = kZoomSteps.rbegin(); it != kZoomSteps.rend(); ++it)
        if (*it < percent - 0.5) return *it;
    return kZoomSteps.front();
}

ImageView::ImageView(FrameHandOff* handOff, QWidget* parent)
    : QWidget(parent), handOff_(handOff), shown_(ZImage::CreateZImage()), viewer_(std::make_unique<ZViewer>()) {
    // Opaque painting holds because PaintContents fills the whole rect before drawing anything.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setMinimumSize(160, 120);
}

ImageView::~ImageView() { ZImage::DeleteZImage(shown_); }

void ImageView::SetFitToWindow(bool fit) {
    fit_ = fit;
    update();
}

void ImageView::SetZoomPercent(int percent) {
    zoom_ = std::clamp(percent, kZoomSteps.front(), kZoomSteps.back());
    fit_ = false;
    update();
}

double ImageView::CurrentScale() const {
    const QSize frame = FrameSize();
    // Before any frame, the scale follows the settings: 1 when fitted, as a small frame would be
    // shown 1:1, else zoom_ / 100.
    if (frame.isEmpty()) return fit_ ? 1.0 : zoom_ / 100.0;
    return static_cast<double>(PlaceFrame(size(), frame, fit_, zoom_).width()) / frame.width();
}

void ImageView::AddItem(CDisplayItem* item) {
    if (item == nullptr || std::find(items_.begin(), items_.end(), item) != items_.end()) return;
    items_.push_back(item);
    item->ShowItem();
    update();
}

void ImageView::RemoveItem(CDisplayItem* item) {
    std::erase(items_, item);
    if (active_ == item) active_ = nullptr;
    update();
}

bool ImageView::Tick(bool refresh) {
    refreshPending_ = refreshPending_ || refresh;
    // The refresh request is recorded before this early return, so a throttled Tick carries it
    // over to the next one. Example: after a paint of 10 ms, every Tick within 30 ms of that
    // paint's end does nothing.
    if (sincePaint_.isValid() && sincePaint_.nsecsElapsed() < kPaintShare * lastPaintNs_) return false;
    // Take asks for the next frame on every call, so the frame thread copies again only after a
    // Tick gets past the throttle.
    const bool taken = handOff_ != nullptr && handOff_->Take(shown_);
    if (taken || refreshPending_) update();
    refreshPending_ = false;
    return taken;
}

QSize ImageView::FrameSize() const {
    if (shown_ == nullptr) return {};
    return {static_cast<int>(shown_->GetImageWidth()), static_cast<int>(shown_->GetImageHeight())};
}

int64_t ImageView::FrameMicros() const {
    // A frame with no bytes counts as no frame; this is how the empty buffer made in the
    // constructor reads.
    if (shown_ == nullptr || shown_->GetImageSizeBytes() == 0) return -1;
    // The seconds, milliseconds and microseconds fields are summed into one count, widened to 64
    // bits before multiplying.
    return int64_t{shown_->GetTimestamp()} * 1'000'000 + int64_t{shown_->GetTimestampMS()} * 1000 +
           shown_->GetTimestampUS();
}

void ImageView::PrepareItem(CDisplayItem* item) const {
    item->SetItemRect(0, 0, width(), height());
    item->SetFitToWindow(fit_ ? 1 : 0);
    item->SetZoom(zoom_, zoom_);
}

void ImageView::paintEvent(QPaintEvent*) {
    QElapsedTimer painting;
    painting.start();
    PaintContents();
    lastPaintNs_ = painting.nsecsElapsed();
    sincePaint_.start();
}

void ImageView::PaintContents() {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(40, 40, 44));
    const QSize placed = PlaceFrame(size(), FrameSize(), fit_, zoom_);
    if (!placed.isEmpty()) {
        // At the frame's own size the unscaled draw is used.
        if (placed == FrameSize())
            viewer_->ShowImage(&painter, shown_, 0, 0);
        else
            viewer_->ShowScaledImage(&painter, shown_, 0, 0, placed.width(), placed.height());
    }
    for (CDisplayItem* item : items_) {
        if (!item->IsItemVisible()) continue;
        PrepareItem(item);
        // The painter state is saved and restored around each item, so one item's pen, brush or
        // transform changes do not reach the next.
        painter.save();
        item->Draw(&painter);
        painter.restore();
    }
    if (highlighted_) {
        painter.setPen(QPen(palette().highlight().color(), 3));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect().adjusted(1, 1, -2, -2));
    }
}

void ImageView::SetHighlighted(bool highlighted) {
    highlighted_ = highlighted;
    update();
}

void ImageView::mousePressEvent(QMouseEvent* event) {
    emit Pressed();
    // Without an active item, or for other buttons, the event goes to QWidget; Pressed is emitted
    // first in every case.
    if (active_ == nullptr || event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    PrepareItem(active_);
    const QPoint at = event->position().toPoint();
    if (active_->OnLButtonDown(PointerFlags(event), at.x(), at.y())) update();
}

void ImageView::mouseMoveEvent(QMouseEvent* event) {
    if (active_ == nullptr) return QWidget::mouseMoveEvent(event);
    PrepareItem(active_);
    const QPoint at = event->position().toPoint();
    if (active_->OnMouseMove(PointerFlags(event), at.x(), at.y())) update();
}

void ImageView::mouseReleaseEvent(QMouseEvent* event) {
    if (active_ == nullptr || event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    PrepareItem(active_);
    const QPoint at = event->position().toPoint();
    if (active_->OnLButtonUp(PointerFlags(event), at.x(), at.y())) update();
}

}  // namespace corvana
