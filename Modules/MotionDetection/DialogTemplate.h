#pragma once
// Dialog templates: a dialog described as a table of controls (control number, kind, text and
// rectangle in dialog units), turned into child widgets at absolute positions.
//
// Dialog units scale with the dialog's font the way the platform does it: one horizontal unit
// is a quarter of the font's average character width, one vertical unit an eighth of its
// height. No layout manager is involved: a dialog that moves controls works on their pixel
// rectangles, whose right and bottom edges are exclusive (x + width, y + height).

#include <QRect>
#include <QString>
#include <cstdint>
#include <span>

class QFont;
class QWidget;

namespace dialog_template {

// Control number of the controls that have none (labels and frames nobody addresses).
inline constexpr int IDC_STATIC = -1;

enum class Kind : uint8_t {
    PushButton,        // a push button
    DefPushButton,     // the dialog's default push button
    PushLikeCheckBox,  // a check box drawn as a push button that stays down
    CheckBox,          // a check box with its text at the right
    RadioButton,       // a radio button; the radio buttons of one dialog form one group
    GroupBox,          // a frame with a caption at its top left; drawn beneath the other controls
    Label,             // static text, left aligned
    LabelCenter,       // static text, centred
    Edit,              // a single-line edit field, bordered, scrolling
    EditEx,            // the same as a CEditEx: Enter and Tab move the focus on
    ReadOnlyEdit,      // the same, read-only
    DropList,          // a drop-down list (the rectangle's height is the open list's; the closed
                       // control is as high as the font needs)
    VerticalTrackbar,  // a vertical trackbar
    Frame,             // a sunken frame that marks where a self-drawn control goes
    ColorSwatch,       // a colour swatch (CColorStatic), bordered
};

struct Control {
    int id;  // control number, or IDC_STATIC
    Kind kind;
    const char* text;  // Latin-1 text; null for none
    int x, y, cx, cy;  // rectangle in dialog units
};

struct Template {
    int id;      // template number
    int cx, cy;  // client size in dialog units
    std::span<const Control> controls;
};

// Pixels per four horizontal and per eight vertical dialog units for `font`: the average width
// of the 52 Latin letters (rounded) and the font's height.
struct BaseUnits {
    int x = 0;
    int y = 0;
};
BaseUnits BaseUnitsOf(const QFont& font);

// a * b / c rounded to the nearest integer, halves away from zero; 0 for c == 0.
int MulDiv(int a, int b, int c);

// A rectangle given in dialog units, in pixels.
QRect MapDialogRect(const BaseUnits& units, const QRect& dialogUnits);

// Exclusive edges of a pixel rectangle.
inline int RightEdge(const QRect& r) { return r.x() + r.width(); }
inline int BottomEdge(const QRect& r) { return r.y() + r.height(); }

// Creates the controls of `table` as children of `dialog`, in table order, each at its mapped
// rectangle and carrying its control number, and sizes the dialog to the template's client
// size. Uses the dialog's font. Returns the client size in pixels.
QSize Build(QWidget* dialog, const Template& table);

// Puts `replacement` (a new child of `dialog`) in the place of the control `id`: its rectangle,
// its control number and its place in the stacking order; the old control is deleted. Returns
// the replacement, or null (and deletes it) when there is no such control.
QWidget* ReplaceControl(QWidget* dialog, int id, QWidget* replacement);

// The height a drop-down list shows closed, in pixels, for `font`.
int ClosedDropListHeight(const QFont& font);

}  // namespace dialog_template
