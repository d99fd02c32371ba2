/*
 * A QLabel that paints its own background, frame and text. The background is solid, a gradient, or
 * the highlight colour while blinking. The font is kept as a separate record and rebuilt into a
 * QFont whenever a font setter changes it. Most setters return the label for chaining and repaint
 * at once. A 500 ms timer flips blinkOn for text or background blinking. A left click either emits
 * Notify or opens the link through a replaceable opener. Painting uses an off-screen buffer unless
 * the label is transparent.
 */
#include "controls/Label.h"

#include "controls/MemDC.h"
#include "ui/ColorRef.h"

#include <QDesktopServices>
#include <QFontInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QTimerEvent>
#include <algorithm>

using controls::Edges;

namespace controls::label {

namespace {

// Extracts one 8-bit channel; shifts 0, 8 and 16 pick the three colour bytes.
int Channel(uint32_t color, int shift) { return static_cast<int>((color >> shift) & 0xFF); }

}  // namespace

std::vector<GradientBand> GradientBands(const Edges& rect, uint32_t from, uint32_t to) {
    std::vector<GradientBand> bands;
    const int width = rect.Width();
    if (width <= 0 || rect.Height() <= 0) return bands;
    // There are at most 100 bands and never more than one per pixel column.
    const int count = std::min(width, 100);
    bands.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        uint32_t color = 0;
        for (const int shift : {0, 8, 16}) {
            const int first = Channel(from, shift);
            // The step uses 8 fractional bits. Going from 0 to 255 over 100 bands gives step
            // 255*256/100 = 652, so band 50 gets (0 + 652*50)/256 = 127.
            const int step = (Channel(to, shift) - first) * 256 / count;  // in 1/256 units
            color |= static_cast<uint32_t>(std::clamp((first * 256 + step * i) / 256, 0, 255)) << shift;
        }
        const int left = rect.left + i * width / count;
        // The last band ends exactly at rect.right, so truncation leaves no gap. Width 250 over
        // 100 bands gives bands alternately 2 and 3 pixels wide.
        const int right = i + 1 == count ? rect.right : rect.left + (i + 1) * width / count;
        bands.push_back({{left, rect.top, right, rect.bottom}, color});
    }
    return bands;
}

}  // namespace controls::label

namespace {

bool OpenWithDesktop(const QUrl& url) { return QDesktopServices::openUrl(url); }

}  // namespace

CLabel::CLabel(QWidget* parent) : CLabel(QString(), parent) {}

CLabel::CLabel(const QString& text, QWidget* parent)
    : QLabel(text, parent),
      textColor(ui::ToColorRef(palette().color(QPalette::WindowText))),
      faceColor(ui::ToColorRef(palette().color(QPalette::Button))),
      openUrl(OpenWithDesktop) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    const QFont base = font();
    // Face names are cut to 32 characters here and in every setter that takes one.
    record.faceName = base.family().left(32);
    record.height = QFontInfo(base).pixelSize();
    // Weight is kept as 700 for bold or 400 otherwise, and RebuildFont turns it back into Bold or
    // Normal.
    record.weight = base.weight() >= QFont::Bold ? 700 : 400;
    record.italic = base.italic();
    record.underline = base.underline();
    record.strikeOut = base.strikeOut();
    RebuildFont();
}

CLabel::~CLabel() = default;

void CLabel::Redraw() { repaint(); }

void CLabel::RebuildFont() {
    QFont font(record.faceName);
    font.setStyleHint(QFont::SansSerif);
    // A height of 0 or less keeps the family's default size.
    if (record.height > 0) font.setPixelSize(record.height);
    font.setWeight(record.weight >= 700 ? QFont::Bold : QFont::Normal);
    font.setItalic(record.italic);
    font.setUnderline(record.underline);
    font.setStrikeOut(record.strikeOut);
    labelFont = font;
}

// An empty opener restores the desktop default, so openUrl is never empty.
void CLabel::SetUrlOpener(UrlOpener opener) { openUrl = opener ? std::move(opener) : UrlOpener(OpenWithDesktop); }

CLabel& CLabel::SetBkColor(uint32_t color, uint32_t second, bool useGradient) {
    backColor = color;
    secondColor = second;
    gradient = useGradient;
    // Once set, hasBackBrush stays true, so later plain fills use backColor instead of the palette
    // face. Asking for a gradient does not set it.
    if (!useGradient) hasBackBrush = true;
    Redraw();
    return *this;
}

CLabel& CLabel::SetTextColor(uint32_t color) {
    textColor = color;
    Redraw();
    return *this;
}

CLabel& CLabel::SetFontBold(bool bold) {
    record.weight = bold ? 700 : 400;
    RebuildFont();
    Redraw();
    return *this;
}

CLabel& CLabel::SetFontName(const QString& face, uint8_t charSet) {
    record.faceName = face.left(32);
    record.charSet = charSet;
    RebuildFont();
    Redraw();
    return *this;
}

CLabel& CLabel::SetFontUnderline(bool underline) {
    record.underline = underline;
    RebuildFont();
    Redraw();
    return *this;
}

CLabel& CLabel::SetFontItalic(bool italic) {
    record.italic = italic;
    RebuildFont();
    Redraw();
    return *this;
}

// Points become a pixel height through QFontInfo for the current face. Sizes below 1 are raised to
// 1.
CLabel& CLabel::SetFontSize(int points) {
    QFont sized(record.faceName);
    sized.setPointSize(std::max(points, 1));
    const QFontInfo info(sized);
    record.height = info.pixelSize();
    record.width = 0;
    RebuildFont();
    Redraw();
    return *this;
}

void CLabel::UpdateFrame() {
    // Sunken takes priority over a plain border.
    if (sunken)
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
    else if (border)
        setFrameStyle(QFrame::Box | QFrame::Plain);
    else
        setFrameStyle(QFrame::NoFrame);
}

CLabel& CLabel::SetSunken(bool value) {
    sunken = value;
    UpdateFrame();
    return *this;
}

CLabel& CLabel::SetBorder(bool value) {
    border = value;
    UpdateFrame();
    return *this;
}

CLabel& CLabel::SetTransparent(bool value) {
    transparent = value;
    setAttribute(Qt::WA_OpaquePaintEvent, !value);  // a transparent label lets its parent paint first
    Redraw();
    return *this;
}

void CLabel::StartBlinking(BlinkMode mode, bool flash) {
    // Any blinking is stopped and reset first, so switching modes or turning blinking off leaves
    // the label fully drawn.
    blinkTimer.stop();
    blinkMode = BlinkOff;
    blinkOn = false;
    if (!flash) return;
    blinkMode = mode;
    blinkTimer.start(500, this);
}

CLabel& CLabel::FlashText(bool flash) {
    StartBlinking(BlinkText, flash);
    return *this;
}

CLabel& CLabel::FlashBackground(bool flash) {
    StartBlinking(BlinkBackground, flash);
    return *this;
}

CLabel& CLabel::SetLink(bool link, bool notify) {
    linkKind = link ? UrlLink : NoLink;
    notifyOnClick = notify;
    return *this;
}

CLabel& CLabel::SetLinkCursor(const QCursor& cursor) {
    setCursor(cursor);
    return *this;
}

CLabel& CLabel::SetText3D(int offsetX, int offsetY) {
    text3DX = offsetX;
    text3DY = offsetY;
    Redraw();
    return *this;
}

CLabel& CLabel::SetRotationAngle(int degrees, bool flag) {
    // The angle is stored in tenths of a degree.
    record.angle = degrees * 10;
    rotationFlag = flag;
    RebuildFont();
    Redraw();
    return *this;
}

CLabel& CLabel::SetEffectColor(uint32_t color) {
    effectColor = color;
    Redraw();
    return *this;
}

CLabel& CLabel::SetFontRecord(const FontRecord& value, bool redraw) {
    record = value;
    record.faceName = record.faceName.left(32);
    RebuildFont();
    if (redraw) Redraw();
    return *this;
}

CLabel& CLabel::SetMailLink(bool mail, bool notify) {
    linkKind = mail ? MailLink : NoLink;
    notifyOnClick = notify;
    return *this;
}

CLabel& CLabel::SetLinkUrl(const QString& url) {
    linkUrl = url;
    return *this;
}

CLabel& CLabel::SetText(const QString& text) {
    setText(text);
    Redraw();
    return *this;
}

void CLabel::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // With notify on, a click only emits the notification and opens nothing.
        if (notifyOnClick) {
            emit Notify(ClickNotification);
            return;
        }
        // A URL link opens linkUrl, or the label text when linkUrl is empty. fromUserInput turns
        // plain text such as a host name into a URL.
        if (linkKind == UrlLink) openUrl(QUrl::fromUserInput(linkUrl.isEmpty() ? text() : linkUrl));
        if (linkKind == MailLink) openUrl(QUrl(QStringLiteral("mailto:") + text()));
    }
    QLabel::mousePressEvent(event);
}

void CLabel::timerEvent(QTimerEvent* event) {
    if (event->timerId() != blinkTimer.timerId()) return QLabel::timerEvent(event);
    blinkOn = !blinkOn;
    Redraw();
}

void CLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        // faceColor follows palette changes; textColor keeps whatever was set.
        faceColor = ui::ToColorRef(palette().color(QPalette::Button));
        update();
    }
}

void CLabel::paintEvent(QPaintEvent*) {
    // A transparent label draws straight onto itself so the parent's painting shows through.
    // Otherwise it draws into the buffer, which CMemDC copies out when it leaves scope.
    if (transparent) {
        QPainter painter(this);
        Draw(painter, rect());
        return;
    }
    CMemDC dc(this, buffer);
    if (dc.IsValid()) Draw(dc.Painter(), dc.ClientRect());
}

void CLabel::Draw(QPainter& painter, const QRect& client) {
    // Background: the face, the background colour or its gradient; nothing when transparent. In
    // background blink mode every other tick shows the highlight colour instead.
    if (blinkMode == BlinkBackground && blinkOn) {
        painter.fillRect(client, palette().color(QPalette::Highlight));
    } else if (!transparent) {
        if (gradient) {
            for (const auto& band : controls::label::GradientBands(Edges::FromQRect(client), backColor, secondColor))
                painter.fillRect(band.rect.ToQRect(), ui::ToQColor(band.color));
        } else {
            painter.fillRect(client, ui::ToQColor(hasBackBrush ? backColor : faceColor));
        }
    }
    drawFrame(&painter);

    if (blinkMode == BlinkText && blinkOn) return;  // text hidden every other tick
    // Text is kept inside the frame and the label's margin on every side.
    const QRect area = contentsRect().marginsRemoved(QMargins(margin(), margin(), margin(), margin()));
    painter.setFont(labelFont);
    const int flags = static_cast<int>(alignment()) | (wordWrap() ? Qt::TextWordWrap : 0);
    const QColor color =
        isEnabled() ? ui::ToQColor(textColor) : palette().color(QPalette::Disabled, QPalette::WindowText);

    // save and restore keep the rotation from leaking into later painting.
    painter.save();
    QRect textRect = area;
    // Angles that are whole turns draw unrotated.
    if (record.angle % 3600 != 0) {
        // Turned text: about the middle of the label; a quarter turn swaps width and height.
        const double degrees = record.angle / 10.0;
        painter.translate(area.center() + QPointF(0.5, 0.5));
        // Qt turns clockwise for positive angles, so a positive stored angle turns the text
        // counter-clockwise.
        painter.rotate(-degrees);
        // A quarter turn is an odd multiple of 90 degrees, such as 900 or 2700; at 1800 the size
        // is kept.
        const bool quarter = (record.angle / 900) % 2 != 0 && record.angle % 900 == 0;
        const QSize size = quarter ? area.size().transposed() : area.size();
        textRect = QRect(QPoint(-size.width() / 2, -size.height() / 2), size);
    }
    // The effect copy is drawn first, offset, so the main text covers it.
    if (text3DX != 0 || text3DY != 0) {
        painter.setPen(ui::ToQColor(effectColor));
        painter.drawText(textRect.translated(text3DX, text3DY), flags, text());
    }
    painter.setPen(color);
    painter.drawText(textRect, flags, text());
    painter.restore();
}
