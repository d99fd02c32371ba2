/*
 * A slider holding any number of float thumbs within rangeMin..rangeMax, each drawn as the current
 * style's handle and labelled with its value. Channel and Track map values to pixels along the
 * path the style's handle takes. LayOutThumbs caches each thumb's hit, handle and label rects in
 * Rects, so it must run after any change of values, options, size, style or font before painting
 * or hit tests. A press picks a thumb, moves drag it (both of a pair with Ctrl), a release reports
 * ThumbSet, and a right click can open CEditIntervalDlg. Changes are reported through
 * ThumbChanged.
 */
#include "controls/MultiThumbSlider.h"

#include "controls/EditIntervalDlg.h"
#include "ui/ColorRef.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QToolTip>
#include <algorithm>
#include <cmath>
#include <cstdio>

using controls::Edges;
namespace slider = controls::slider;

namespace {

QFont ArialLabelFont() {
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(12);
    return font;
}

QPoint Center(const QRect& rect) { return {rect.x() + rect.width() / 2, rect.y() + rect.height() / 2}; }

// This is the default dialog runner. SetValueDialogRunner can replace it with any function that
// runs the dialog and returns its result.
int RunModally(CEditIntervalDlg& dialog) { return dialog.exec(); }

}  // namespace

bool CThumb::Contains(const QPoint& point) const {
    // A point hits the thumb if it lies in any of its rects, so clicking the value label also
    // grabs the thumb.
    return std::any_of(Rects.begin(), Rects.end(), [&](const Edges& r) { return r.ToQRect().contains(point); });
}

QRect CThumb::Bounds() const {
    QRect bounds;
    // The union of all its rects, used to repaint the area that a removed thumb leaves.
    for (const Edges& r : Rects) bounds |= r.ToQRect();
    return bounds;
}

CMultiThumbSlider::CMultiThumbSlider(Qt::Orientation orientation, QWidget* parent)
    : QSlider(orientation, parent), labelFont(ArialLabelFont()), runDialog(RunModally) {
    setTickPosition(QSlider::TicksBelow);
    setTickInterval(10);
    setFocusPolicy(Qt::StrongFocus);
}

// The tooltip is hidden first, since it may still belong to this widget.
CMultiThumbSlider::~CMultiThumbSlider() {
    HideToolTip();
    RemoveAllThumbs();
    colors.clear();
}

QSize CMultiThumbSlider::sizeHint() const { return orientation() == Qt::Vertical ? QSize(56, 160) : QSize(160, 48); }

QSize CMultiThumbSlider::minimumSizeHint() const {
    return orientation() == Qt::Vertical ? QSize(40, 60) : QSize(60, 36);
}

void CMultiThumbSlider::SetOptions(uint32_t bits) {
    options = bits;
    LayOutThumbs();
    update();
}

void CMultiThumbSlider::SetColors(std::vector<uint32_t> newColors) {
    colors = std::move(newColors);
    update();
}

void CMultiThumbSlider::SetValueDialogRunner(ValueDialogRunner runner) {
    runDialog = runner ? std::move(runner) : ValueDialogRunner(RunModally);
}

void CMultiThumbSlider::SetToolTipText(ToolTipText text) { toolTipText = std::move(text); }

// Options, tick interval and colours are reset along with the thumbs, so any customisation must be
// applied again after each call.
void CMultiThumbSlider::SetRangeAndThumbs(float minimum, float maximum, float first, float second) {
    rangeMin = minimum;
    rangeMax = maximum;
    // range is zero or negative when maximum is not above minimum.
    range = maximum - minimum;
    options = DefaultOptions;
    setTickInterval(10);
    colors.clear();
    RemoveAllThumbs();  // a refresh replaces the thumbs; they never pile up
    for (const float value : {first, second}) {
        auto thumb = std::make_unique<CThumb>();
        thumb->Value = value;
        InsertThumb(std::move(thumb));
    }
    update();
}

int CMultiThumbSlider::InsertThumb(std::unique_ptr<CThumb> thumb) {
    if (!thumb) return -1;
    const int position = slider::InsertPosition(ThumbValues(), thumb->Value);
    CThumb& inserted = *thumb;
    thumbs.insert(thumbs.begin() + position, std::move(thumb));
    // Index records the thumb count at insertion rather than the sorted position. It stays fixed
    // while sorting reorders thumbs, and it is what ThumbChanged reports.
    inserted.Index = ThumbCount() - 1;
    LayOutThumbs();
    update();
    Notify(ThumbSet, inserted);
    return position;
}

bool CMultiThumbSlider::RemoveThumb(CThumb* thumb) {
    const int position = PositionOf(thumb);
    if (position < 0) return false;
    // held and edited are cleared so that no later event touches the erased thumb.
    if (held == thumb) held = nullptr;
    if (edited == thumb) edited = nullptr;
    const QRect area = thumb->Bounds();
    thumbs.erase(thumbs.begin() + position);
    update(area);
    return true;
}

void CMultiThumbSlider::RemoveAllThumbs() {
    thumbs.clear();
    held = nullptr;
    edited = nullptr;
    movePair = false;
    update();
}

int CMultiThumbSlider::GetThumbValues(float* values, int capacity) const {
    // At most capacity values are copied, in thumb order, but the full count is always returned so
    // a caller can tell its buffer was short. A null values pointer copies nothing.
    for (int i = 0; i < ThumbCount() && i < capacity && values != nullptr; ++i) values[i] = thumbs[i]->Value;
    return ThumbCount();
}

std::vector<float> CMultiThumbSlider::ThumbValues() const {
    std::vector<float> values;
    values.reserve(thumbs.size());
    for (const auto& thumb : thumbs) values.push_back(thumb->Value);
    return values;
}

// Thumbs are tested in stored order, so where rects overlap the earliest thumb wins.
CThumb* CMultiThumbSlider::ThumbAt(const QPoint& point) const {
    for (const auto& thumb : thumbs)
        if (thumb->Contains(point)) return thumb.get();
    return nullptr;
}

CThumb* CMultiThumbSlider::Thumb(int position) const {
    return position >= 0 && position < ThumbCount() ? thumbs[position].get() : nullptr;
}

int CMultiThumbSlider::PositionOf(const CThumb* thumb) const {
    for (int i = 0; i < ThumbCount(); ++i)
        if (thumbs[i].get() == thumb) return i;
    return -1;
}

// --- Geometry ---------------------------------------------------------------------------------

void CMultiThumbSlider::InitOption(QStyleOptionSlider& option) const {
    initStyleOption(&option);
    const bool reversed = (options & ReversedDirection) != 0;
    // Matching QSlider, an unreversed vertical slider has its minimum at the bottom, hence the
    // inverted flag for vertical.
    option.upsideDown = orientation() == Qt::Horizontal ? reversed : !reversed;
    option.minimum = 0;
    // The fixed 0..1000 position range only serves to find the handle's two end positions.
    option.maximum = 1000;
    option.sliderPosition = 0;
    option.sliderValue = 0;
    option.activeSubControls = QStyle::SC_None;
}

Edges CMultiThumbSlider::Channel() const {
    // The style moves its handle linearly with the position; the channel runs between the
    // handle's centres at the lowest and at the highest position.
    QStyleOptionSlider option;
    InitOption(option);
    const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    const QPoint atStart = Center(style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this));
    // The handle centre at the maximum position gives the other end. min and max keep the channel
    // ordered whatever the direction.
    option.sliderPosition = option.sliderValue = option.maximum;
    const QPoint atEnd = Center(style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this));
    const Edges grooveEdges = Edges::FromQRect(groove);
    if (orientation() == Qt::Horizontal)
        return {std::min(atStart.x(), atEnd.x()), grooveEdges.top, std::max(atStart.x(), atEnd.x()),
                grooveEdges.bottom};
    return {grooveEdges.left, std::min(atStart.y(), atEnd.y()), grooveEdges.right, std::max(atStart.y(), atEnd.y())};
}

slider::Track CMultiThumbSlider::Track() const {
    return slider::TrackOfChannel(Channel(), orientation() == Qt::Vertical, (options & ReversedDirection) != 0);
}

int CMultiThumbSlider::PixelOf(float value) const { return slider::ValueToPixel(value, rangeMin, range, Track()); }

float CMultiThumbSlider::ValueAt(const QPoint& point) const {
    // Only the coordinate along the track is used.
    return slider::PixelToValue(orientation() == Qt::Vertical ? point.y() : point.x(), rangeMin, range, Track());
}

void CMultiThumbSlider::HandleOption(QStyleOptionSlider& option, int pixel) const {
    InitOption(option);
    const slider::Track track = Track();
    const int span = std::abs(track.length);
    // Here the style's position range equals the track length in pixels, so the handle position is
    // the pixel's distance from track.start. With start 10, pixel 60 gives position 50.
    option.maximum = std::max(span, 1);
    option.sliderPosition = option.sliderValue = std::clamp(std::abs(pixel - track.start), 0, span);
}

QString CMultiThumbSlider::LabelText(float value) const {
    char text[64];
    const double v = value;
    // Whole values print without decimals and others with one, so 5 shows as "5" and 2.37 as
    // "2.4".
    std::snprintf(text, sizeof text, v == std::trunc(v) ? "%.0lf" : "%.1lf", v);
    return QString::fromLatin1(text);
}

void CMultiThumbSlider::LayOutThumb(CThumb& thumb) const {
    const bool vertical = orientation() == Qt::Vertical;
    const int pixel = PixelOf(thumb.Value);
    QStyleOptionSlider option;
    HandleOption(option, pixel);
    const Edges handle =
        Edges::FromQRect(style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this));
    // Rects[0] is the thumb's own hit rect from ThumbRect, Rects[1] the style handle and Rects[2]
    // the value label.
    thumb.Rects[0] = slider::ThumbRect(pixel, handle, vertical);
    thumb.Rects[1] = handle;

    // The value label beside the handle, on the side with more room.
    const QFontMetrics metrics(labelFont);
    const QString text = LabelText(thumb.Value);
    // Two extra pixels keep the text clear of the label edges.
    const int w = metrics.horizontalAdvance(text) + 2;
    const int h = metrics.height();
    if (vertical) {
        const int top = pixel - h / 2;
        // The label goes left of or above the handle when the gap there is at least as large as on
        // the other side; otherwise it goes right or below.
        thumb.Rects[2] = handle.left >= width() - handle.right
                             ? Edges{handle.left - 1 - w, top, handle.left - 1, top + h}
                             : Edges{handle.right + 1, top, handle.right + 1 + w, top + h};
    } else {
        const int left = pixel - w / 2;
        thumb.Rects[2] = handle.top >= height() - handle.bottom
                             ? Edges{left, handle.top - h, left + w, handle.top}
                             : Edges{left, handle.bottom, left + w, handle.bottom + h};
    }
}

void CMultiThumbSlider::LayOutThumbs() {
    for (const auto& thumb : thumbs) LayOutThumb(*thumb);
    // Labels of thumbs close together would overlap: each one after another (along the track, in
    // pixel order) moves on until it clears the one before it.
    const bool vertical = orientation() == Qt::Vertical;
    std::vector<CThumb*> order;
    for (const auto& thumb : thumbs) order.push_back(thumb.get());
    const auto start = [vertical](const CThumb* t) { return vertical ? t->Rects[2].top : t->Rects[2].left; };
    // stable_sort keeps labels with equal starts in thumb order.
    std::stable_sort(order.begin(), order.end(), [&](const CThumb* a, const CThumb* b) { return start(a) < start(b); });
    const auto shift = [vertical](Edges& label, int by) {
        (vertical ? label.top : label.left) += by;
        (vertical ? label.bottom : label.right) += by;
    };
    for (size_t i = 1; i < order.size(); ++i) {
        const Edges& before = order[i - 1]->Rects[2];
        Edges& label = order[i]->Rects[2];
        // Labels at [10,30) and [25,45) overlap by 5, so the second moves to [30,50).
        const int overlap = vertical ? before.bottom - label.top : before.right - label.left;
        if (overlap > 0) shift(label, overlap);
    }
    // Then back from the far end: what went past the widget's edge comes back, pushing the
    // labels before it.
    int limit = vertical ? height() : width();
    for (size_t i = order.size(); i-- > 0;) {
        Edges& label = order[i]->Rects[2];
        const int past = (vertical ? label.bottom : label.right) - limit;
        if (past > 0) shift(label, -past);
        // Each label's start becomes the limit for the one before it, so a push back cascades
        // toward the start.
        limit = vertical ? label.top : label.left;
    }
}

void CMultiThumbSlider::SortThumbs() {
    // stable_sort keeps thumbs with equal values in their existing relative order.
    std::stable_sort(thumbs.begin(), thumbs.end(), [](const auto& a, const auto& b) { return a->Value < b->Value; });
}

void CMultiThumbSlider::Notify(int code, const CThumb& thumb) { emit ThumbChanged(code, thumb.Value, thumb.Index); }

void CMultiThumbSlider::ShowToolTip() {
    // Shown only during a drag that began while a tooltip function was set.
    if (!trackingToolTip || held == nullptr || !toolTipText) return;
    QToolTip::showText(mapToGlobal(held->Rects[0].ToQRect().topLeft()), toolTipText(*held), this);
}

void CMultiThumbSlider::HideToolTip() {
    if (!trackingToolTip) return;
    trackingToolTip = false;
    QToolTip::hideText();
}

// --- Events -----------------------------------------------------------------------------------

void CMultiThumbSlider::resizeEvent(QResizeEvent* event) {
    QSlider::resizeEvent(event);
    LayOutThumbs();
}

void CMultiThumbSlider::changeEvent(QEvent* event) {
    QSlider::changeEvent(event);
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange) LayOutThumbs();
}

void CMultiThumbSlider::focusInEvent(QFocusEvent* event) {
    focused = true;
    QSlider::focusInEvent(event);
}

void CMultiThumbSlider::focusOutEvent(QFocusEvent* event) {
    focused = false;
    QSlider::focusOutEvent(event);
}

// Keys and the wheel bypass QSlider, so they never move the slider's own single value; the ignored
// event goes on to the parent.
void CMultiThumbSlider::keyPressEvent(QKeyEvent* event) { QWidget::keyPressEvent(event); }

void CMultiThumbSlider::wheelEvent(QWheelEvent* event) { QWidget::wheelEvent(event); }

void CMultiThumbSlider::mousePressEvent(QMouseEvent* event) {
    // The slider's own press handling would move its single position; thumbs replace it.
    event->accept();
    if (event->button() != Qt::LeftButton) return;
    held = ThumbAt(event->position().toPoint());
    if (held == nullptr) return;
    if (toolTipText) {
        trackingToolTip = true;
        ShowToolTip();
    }
    // Ctrl moves both thumbs together, and only when there are exactly two.
    movePair = (event->modifiers() & Qt::ControlModifier) != 0 && ThumbCount() == 2;
    valueAtPress = held->Value;
    const float pointer = ValueAt(event->position().toPoint());
    // lowerBound and upperBound become the nearest thumb values below and above the pointer,
    // starting from the range ends.
    lowerBound = rangeMin;
    upperBound = rangeMax;
    for (const auto& thumb : thumbs) {
        if (thumb->Value < pointer) lowerBound = std::max(lowerBound, thumb->Value);
        if (thumb->Value > pointer) upperBound = std::min(upperBound, thumb->Value);
    }
    update();
}

void CMultiThumbSlider::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    if (held == nullptr) return;
    float value = ValueAt(event->position().toPoint());
    const int position = PositionOf(held);
    // With StopAtNeighbours a thumb can reach its neighbours' values but not pass them.
    if ((options & StopAtNeighbours) != 0 && ThumbCount() > 1) {
        if (position > 0 && value <= thumbs[position - 1]->Value) value = thumbs[position - 1]->Value;
        if (position + 1 < ThumbCount() && value >= thumbs[position + 1]->Value) value = thumbs[position + 1]->Value;
    }
    const float delta = value - held->Value;
    // When the value does not change, nothing is reported.
    if (delta == 0.0f) return;

    CThumb* other = nullptr;
    if (movePair) {
        for (const auto& thumb : thumbs) {
            const float moved = thumb->Value + delta;
            if (moved < rangeMin || moved > rangeMax) return;  // either would leave the range: none moves
        }
        for (const auto& thumb : thumbs) {
            thumb->Value += delta;
            if (thumb.get() != held) other = thumb.get();
        }
    } else {
        // A single thumb dragged outside the range stays where it was rather than snapping to the
        // edge.
        if (value < rangeMin || value > rangeMax) return;
        held->Value = value;
    }
    LayOutThumbs();
    SortThumbs();
    update();

    // The owner may change the thumbs while it hears of the move; look them up afresh after it.
    const int otherIndex = other != nullptr ? other->Index : -1;
    const float otherValue = other != nullptr ? other->Value : 0.0f;
    Notify(ThumbDragging, *held);
    if (otherIndex >= 0) emit ThumbChanged(ThumbDragging, otherValue, otherIndex);
    ShowToolTip();
}

void CMultiThumbSlider::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() == Qt::RightButton) {
        CThumb* thumb = ThumbAt(event->position().toPoint());
        // edited lets RemoveThumb or RemoveAllThumbs, called while the dialog runs, null the
        // pointer. It is cleared once the edit is over.
        edited = thumb;
        if (thumb != nullptr && (options & EditOnRightClick) != 0) EditThumb(thumb);
        edited = nullptr;
        return;
    }
    if (event->button() != Qt::LeftButton) return;
    setFocus(Qt::MouseFocusReason);
    // On release the held thumb is reported as ThumbSet, then the other thumb too after a pair
    // move. Values and indices are copied before emitting, so slots that change the thumbs cannot
    // affect later reports.
    const bool pair = movePair;
    movePair = false;
    if (held != nullptr) {
        CThumb* thumb = held;
        held = nullptr;
        update();
        std::vector<std::pair<float, int>> set{{thumb->Value, thumb->Index}};
        if (pair)
            for (const auto& t : thumbs)
                if (t.get() != thumb) set.emplace_back(t->Value, t->Index);
        for (const auto& [value, index] : set) emit ThumbChanged(ThumbSet, value, index);
    }
    HideToolTip();
}

void CMultiThumbSlider::EditThumb(CThumb* thumb) {
    const int position = PositionOf(thumb);
    float lower = rangeMin;
    float upper = rangeMax;
    // Without StopAtNeighbours the dialog accepts any value in the whole range.
    if ((options & StopAtNeighbours) != 0) {
        if (position > 0) lower = thumbs[position - 1]->Value;
        if (position + 1 < ThumbCount()) upper = thumbs[position + 1]->Value;
    }
    // On the heap: the slider (and with it the dialog) may be destroyed while the dialog runs.
    QPointer<CEditIntervalDlg> dialog = new CEditIntervalDlg(this);
    dialog->Value = thumb->Value;
    dialog->Minimum = lower;
    dialog->Maximum = upper;
    dialog->move(mapToGlobal(thumb->Rects[0].ToQRect().center()));
    const QPointer<CMultiThumbSlider> alive(this);
    // The runner may spin an event loop, during which the slider may change or be destroyed.
    const int result = runDialog(*dialog);
    // If the slider was destroyed, its child dialog went with it, so nothing more is touched.
    if (alive.isNull() || dialog.isNull()) return;
    const float typed = dialog->Value;
    // The dialog is deleted here so that each edit leaves no child dialog behind.
    delete dialog.data();
    // A refresh while the dialog was open may have replaced the thumb.
    if (result != QDialog::Accepted || edited == nullptr) return;
    edited->Value = typed;
    LayOutThumbs();
    SortThumbs();
    update();
    Notify(ThumbSet, *edited);
}

// --- Painting ---------------------------------------------------------------------------------

void CMultiThumbSlider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QStyle* const st = style();

    // Channel and ticks: the ticks every tickInterval() units, in tenths so that they fall on values.
    QStyleOptionSlider option;
    InitOption(option);
    option.subControls = QStyle::SC_SliderGroove;
    if (tickPosition() != QSlider::NoTicks) option.subControls |= QStyle::SC_SliderTickmarks;
    // The style draws ticks on its own integer scale. range*10 positions with tickInterval*10
    // spacing put a tick every tickInterval value units, so a range of 50 with interval 10 gives
    // ticks at 0, 10, 20, 30, 40 and 50 past rangeMin.
    option.maximum = std::max(1, static_cast<int>(std::lround(std::fabs(range) * 10.0f)));
    option.tickInterval = std::max(1, tickInterval() * 10);
    st->drawComplexControl(QStyle::CC_Slider, &option, &painter, this);

    // Colours between neighbouring thumbs, in the middle of the channel.
    const Edges channel = Channel();
    const bool vertical = orientation() == Qt::Vertical;
    // Colour i fills the stretch between thumb i and thumb i+1. Extra colours are ignored, and
    // stretches without a colour stay unfilled.
    for (int i = 0; i + 1 < ThumbCount() && i < static_cast<int>(colors.size()); ++i) {
        const int a = PixelOf(thumbs[i]->Value);
        const int b = PixelOf(thumbs[i + 1]->Value);
        // Each band is 4 pixels thick and centred across the channel.
        const QRect band = vertical ? QRect(channel.left + channel.Width() / 2 - 2, std::min(a, b), 4, std::abs(b - a))
                                    : QRect(std::min(a, b), channel.top + channel.Height() / 2 - 2, std::abs(b - a), 4);
        painter.fillRect(band, ui::ToQColor(colors[i]));
    }

    // Thumbs, the held one pressed, then their value labels.
    for (const auto& thumb : thumbs) {
        QStyleOptionSlider handle;
        HandleOption(handle, PixelOf(thumb->Value));
        handle.subControls = QStyle::SC_SliderHandle;
        if (thumb.get() == held) {
            handle.activeSubControls = QStyle::SC_SliderHandle;
            handle.state |= QStyle::State_Sunken;
        }
        // The focus look follows focused, which the focus events keep up to date.
        if (!focused) handle.state &= ~QStyle::State_HasFocus;
        st->drawComplexControl(QStyle::CC_Slider, &handle, &painter, this);
    }
    painter.setFont(labelFont);
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    for (const auto& thumb : thumbs)
        painter.drawText(thumb->Rects[2].ToQRect(), Qt::AlignCenter | Qt::TextSingleLine, LabelText(thumb->Value));
}
