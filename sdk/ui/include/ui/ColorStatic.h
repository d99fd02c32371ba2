#pragma once
// CColorStatic: a colour swatch. It paints its background in Color and its text in TextColor,
// tells its parent about presses, and lets the user pick its colour with a double click.
//
// The parent hears of it through the registered message
// WM_MOTION_DECTECTION_ON_STATIC_GET_FOCUS, posted with wParam = the swatch's control number
// (ui::ControlId) and lParam = 0 after a left press, 1 after a colour was chosen.

#include <QColor>
#include <QLabel>
#include <cstdint>
#include <functional>

class CColorStatic : public QLabel {
    Q_OBJECT

public:
    // Bits of Flags.
    static constexpr uint8_t NotifyOnPress = 0x01;        // a left press notifies the parent
    static constexpr uint8_t ChooseOnDoubleClick = 0x02;  // a double click opens the colour chooser

    // Asks the user for a colour, starting at `initial`; an invalid colour when cancelled.
    using ColorChooser = std::function<QColor(const QColor& initial)>;

    explicit CColorStatic(QWidget* parent = nullptr);

    uint8_t GetFlags() const { return Flags; }
    void SetFlags(uint8_t flags) { Flags = flags; }
    uint32_t GetColor() const { return Color; }
    void SetColor(uint32_t color);  // stores the swatch colour and repaints
    uint32_t GetTextColor() const { return TextColor; }
    void SetTextColor(uint32_t color);  // stores the text colour and repaints

    // Replaces the colour chooser (the platform's colour dialog); an empty one restores it.
    void SetColorChooser(ColorChooser chooser);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // Posts the registered message to the parent with (control number, lParam).
    void NotifyParent(intptr_t lParam);

    uint8_t Flags = 0xFF;
    uint32_t Color = 0;      // red, green, blue in bytes 0, 1, 2; the palette's button colour at first
    uint32_t TextColor = 0;  // black
    ColorChooser chooser;
};
