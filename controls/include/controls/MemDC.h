#pragma once
// CMemDC: a paint context that draws into an off-screen image of the widget's size and copies it
// to the widget when it goes out of scope, so that a control repaints without flicker. Use it
// inside paintEvent, in place of a QPainter on the widget:
//
//     void CMyCtrl::paintEvent(QPaintEvent*) {
//         CMemDC dc(this, buffer);       // buffer: a QImage member kept between paints
//         dc->fillRect(dc.ClientRect(), Qt::black);
//         ...
//     }                                  // copied to the widget here
//
// The image is Format_RGB32 in logical pixels. Without a buffer of its own it allocates one
// image per paint.

#include <QImage>
#include <QPainter>
#include <QRect>

class QWidget;

class CMemDC {
public:
    // Draws into an image of its own.
    explicit CMemDC(QWidget* widget);
    // Draws into `buffer`, re-created only when the widget's size changed.
    CMemDC(QWidget* widget, QImage& buffer);
    ~CMemDC();

    CMemDC(const CMemDC&) = delete;
    CMemDC& operator=(const CMemDC&) = delete;

    // False when the widget has no area to paint (nothing is drawn or copied then).
    bool IsValid() const { return painter.isActive(); }
    QRect ClientRect() const { return client; }
    QPainter& Painter() { return painter; }
    QPainter* operator->() { return &painter; }
    const QImage& Image() const { return *image; }

private:
    void Begin();

    QWidget* widget;
    QImage own;
    QImage* image;
    QRect client;
    QPainter painter;
};
