/*
 * Double-buffered painting for a widget. The constructor sizes an RGB32 image to the widget and
 * begins a painter on it. The destructor ends that painter and draws the image onto the widget, so
 * an object must live only within a paintEvent.
 */
#include "controls/MemDC.h"

#include <QWidget>

CMemDC::CMemDC(QWidget* target) : widget(target), image(&own) { Begin(); }

CMemDC::CMemDC(QWidget* target, QImage& buffer) : widget(target), image(&buffer) { Begin(); }

void CMemDC::Begin() {
    if (widget == nullptr) return;
    client = widget->rect();
    if (client.isEmpty()) return;
    // The image is reallocated only when its size or format differs, so a caller's buffer is
    // reused across paints. An empty widget leaves the painter inactive, and the destructor then
    // draws nothing.
    if (image->size() != client.size() || image->format() != QImage::Format_RGB32)
        *image = QImage(client.size(), QImage::Format_RGB32);
    painter.begin(image);
    painter.setFont(widget->font());
    painter.setPen(widget->palette().color(QPalette::WindowText));
}

CMemDC::~CMemDC() {
    if (!painter.isActive()) return;
    painter.end();
    QPainter window(widget);
    window.drawImage(client.topLeft(), *image);
}
