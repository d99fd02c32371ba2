/*
 * A label painted as a solid colour swatch behind its own text. Depending on bits in Flags, a left
 * press posts a notification to the parent, and a left double click runs a replaceable colour
 * chooser, stores the chosen colour and notifies again. Both the swatch colour and the text colour
 * are kept as packed values and turned into QColor only when painting or setting the palette. A
 * notification carries the control id in wParam, with lParam 0 for a press and 1 for a newly
 * chosen colour.
 */
#include "ui/ColorStatic.h"

#include "ui/ColorRef.h"
#include "ui/ControlId.h"

#include "module/RegisteredMessages.h"
#include "platform/WindowMessages.h"

#include <QColorDialog>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace {

QColor PlatformColorChooser(const QColor& initial) { return QColorDialog::getColor(initial, nullptr); }

}  // namespace

// The swatch starts in the palette's button colour, and TextColor is applied at once so the
// palette matches the stored value.
CColorStatic::CColorStatic(QWidget* parent)
    : QLabel(parent), Color(ui::ToColorRef(palette().color(QPalette::Button))), chooser(PlatformColorChooser) {
    SetTextColor(TextColor);
}

void CColorStatic::SetColor(uint32_t color) {
    Color = color;
    update();
}

void CColorStatic::SetTextColor(uint32_t color) {
    TextColor = color;
    QPalette textPalette = palette();
    textPalette.setColor(foregroundRole(), ui::ToQColor(color));
    setPalette(textPalette);
    update();
}

void CColorStatic::SetColorChooser(ColorChooser newChooser) {
    // An empty chooser falls back to the platform dialog, so chooser is never empty when a double
    // click calls it.
    chooser = newChooser ? std::move(newChooser) : ColorChooser(PlatformColorChooser);
}

QSize CColorStatic::sizeHint() const { return QLabel::sizeHint().expandedTo(QSize(24, 16)); }

void CColorStatic::paintEvent(QPaintEvent* event) {
    {
        QPainter painter(this);
        // The painter is scoped so it ends before QLabel paints its text over the fill.
        painter.fillRect(rect(), ui::ToQColor(Color));
    }
    QLabel::paintEvent(event);
}

void CColorStatic::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && (Flags & NotifyOnPress) != 0) NotifyParent(0);
    QLabel::mousePressEvent(event);
}

void CColorStatic::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && (Flags & ChooseOnDoubleClick) != 0) {
        const QPointer<CColorStatic> alive(this);
        // The chooser is offered black as its starting colour, not the current Color.
        const QColor chosen = chooser(Qt::black);
        if (alive.isNull()) return;  // the swatch went away while the chooser was open
        // An invalid colour, which QColorDialog::getColor returns on cancel, leaves Color
        // unchanged and posts nothing.
        if (chosen.isValid()) {
            SetColor(ui::ToColorRef(chosen));
            // repaint draws at once instead of waiting for the update queued by SetColor.
            repaint();
            NotifyParent(1);
        }
    }
    // The label's own handling of the press; not mousePressEvent, which would notify again.
    QLabel::mousePressEvent(event);
}

void CColorStatic::NotifyParent(intptr_t lParam) {
    // wParam is the id set through ui::SetControlId, or 0 if none was set.
    platform::PostMessage(parentWidget(), WM_MOTION_DECTECTION_ON_STATIC_GET_FOCUS,
                          static_cast<uintptr_t>(ui::ControlId(this)), lParam);
}
