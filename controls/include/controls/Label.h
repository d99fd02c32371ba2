#pragma once
// CLabel: a static text with its own colours, font, rotation, blinking and link behaviour,
// configured through chainable setters:
//
//     label.SetText(tr("Mean Gray")).SetTransparent(true).SetRotationAngle(90, true)
//          .SetFontName(QStringLiteral("Tahoma")).SetFontSize(8).SetFontBold(true);
//
// Each setter stores its value, returns the label and (unless its comment says otherwise)
// repaints. The label paints off-screen (CMemDC) unless it is transparent, in which case it draws
// straight over its parent's background.
//
// A click on a label with "notify on click" emits Notify(ClickNotification) synchronously and
// does nothing else; otherwise a link label opens its address (or its text when no address is
// set), a mail label opens "mailto:" followed by its text. Blinking (text or background, 500 ms)
// uses one timer per label: starting one kind stops the other. Interface thread only.

#include "controls/Edges.h"

#include <QBasicTimer>
#include <QCursor>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QUrl>
#include <cstdint>
#include <functional>
#include <vector>

namespace controls::label {

struct GradientBand {
    Edges rect;
    uint32_t color;  // colour value, red in byte 0

    friend bool operator==(const GradientBand&, const GradientBand&) = default;
};

// The gradient from `from` to `to` across `rect`, left to right: at most 100 vertical bands (one
// per column when narrower), the columns shared out evenly, the last ending at the right edge;
// red, green and blue step linearly in 1/256 units from the first colour towards the second.
std::vector<GradientBand> GradientBands(const Edges& rect, uint32_t from, uint32_t to);

}  // namespace controls::label

class CLabel : public QLabel {
    Q_OBJECT

public:
    static constexpr int ClickNotification = 33280;  // code of Notify for a click

    enum LinkKind { NoLink = 0, UrlLink = 1, MailLink = 2 };
    enum BlinkMode { BlinkOff = 0, BlinkText = 1, BlinkBackground = 2 };

    // The font description the label's font is made from.
    struct FontRecord {
        int height = 0;    // character height in pixels; 0 for the default size
        int width = 0;     // average character width; 0 for the face's own
        int angle = 0;     // text angle (escapement) in tenths of a degree, counter-clockwise
        int weight = 400;  // 400 normal, 700 bold
        bool italic = false;
        bool underline = false;
        bool strikeOut = false;
        uint8_t charSet = 0;
        QString faceName;  // at most 32 characters

        friend bool operator==(const FontRecord&, const FontRecord&) = default;
    };

    // Opens a link or mail address; the default is QDesktopServices::openUrl. Tests replace it.
    using UrlOpener = std::function<bool(const QUrl& url)>;

    explicit CLabel(QWidget* parent = nullptr);
    explicit CLabel(const QString& text, QWidget* parent = nullptr);
    ~CLabel() override;

    virtual CLabel& SetBkColor(uint32_t color, uint32_t secondColor = 0, bool gradient = false);
    virtual CLabel& SetTextColor(uint32_t color);
    virtual CLabel& SetFontBold(bool bold);
    virtual CLabel& SetFontName(const QString& face, uint8_t charSet = 0);
    virtual CLabel& SetFontUnderline(bool underline);
    virtual CLabel& SetFontItalic(bool italic);
    virtual CLabel& SetFontSize(int points);
    virtual CLabel& SetSunken(bool sunken);  // no repaint of its own
    virtual CLabel& SetBorder(bool border);  // no repaint of its own
    virtual CLabel& SetTransparent(bool transparent);
    virtual CLabel& FlashText(bool flash);                   // no repaint of its own
    virtual CLabel& FlashBackground(bool flash);             // no repaint of its own
    virtual CLabel& SetLink(bool link, bool notifyOnClick);  // no repaint
    virtual CLabel& SetLinkCursor(const QCursor& cursor);    // no repaint
    virtual CLabel& SetText3D(int offsetX, int offsetY);     // a copy of the text in the effect colour, offset
    virtual CLabel& SetRotationAngle(int degrees, bool flag);
    virtual CLabel& SetEffectColor(uint32_t color);
    virtual CLabel& SetFontRecord(const FontRecord& record, bool redraw);
    virtual CLabel& SetMailLink(bool mail, bool notifyOnClick);  // no repaint
    virtual CLabel& SetLinkUrl(const QString& url);              // no repaint
    virtual CLabel& SetText(const QString& text);

    void SetUrlOpener(UrlOpener opener);  // empty restores QDesktopServices::openUrl

    uint32_t TextColor() const { return textColor; }
    uint32_t BackgroundColor() const { return backColor; }
    uint32_t SecondColor() const { return secondColor; }
    bool HasGradient() const { return gradient; }
    uint32_t EffectColor() const { return effectColor; }
    uint32_t FaceColor() const { return faceColor; }
    const FontRecord& GetFontRecord() const { return record; }
    QFont LabelFont() const { return labelFont; }
    int RotationAngle() const { return record.angle / 10; }
    bool IsTransparent() const { return transparent; }
    bool IsBlinking() const { return blinkTimer.isActive(); }
    BlinkMode GetBlinkMode() const { return blinkMode; }
    bool BlinkState() const { return blinkOn; }
    LinkKind GetLinkKind() const { return linkKind; }
    QString LinkUrl() const { return linkUrl; }
    bool NotifiesOnClick() const { return notifyOnClick; }

signals:
    // A click on a label that notifies on click (code ClickNotification).
    void Notify(int code);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void Redraw();
    void RebuildFont();
    void StartBlinking(BlinkMode mode, bool flash);
    void UpdateFrame();
    void Draw(QPainter& painter, const QRect& client);

    uint32_t textColor;
    uint32_t effectColor = 0;
    uint32_t faceColor;
    bool hasBackBrush = false;
    uint32_t backColor = 0;
    uint32_t secondColor = 0;
    bool gradient = false;
    FontRecord record;
    QFont labelFont;
    bool blinkOn = false;
    QBasicTimer blinkTimer;
    BlinkMode blinkMode = BlinkOff;
    LinkKind linkKind = NoLink;
    bool transparent = false;
    int text3DX = 0;
    int text3DY = 0;
    bool notifyOnClick = false;
    bool rotationFlag = false;
    bool sunken = false;
    bool border = false;
    QString linkUrl;
    UrlOpener openUrl;
    QImage buffer;
};
