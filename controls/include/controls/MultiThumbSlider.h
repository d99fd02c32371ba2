#pragma once
// CMultiThumbSlider: a slider with several thumbs on one value range (floats), used to set a
// pair of thresholds by dragging. The thumbs are kept in a list ascending by value; each keeps
// the index of its creation.
//
// Every change is reported to the owner synchronously, before the handler that made it returns,
// through the ThumbChanged signal (code, value, index):
//   ThumbDragging (-2) for each move of a thumb while it is dragged (also for the second thumb
//                      of a control-drag of two thumbs);
//   ThumbSet      (-1) when a thumb's value is set: the drag ends (button released), a thumb is
//                      inserted, or a value was typed into the value dialog.
// A refresh that re-creates the thumbs sends ThumbSet for each new thumb; owners that must not
// store anything then block the slider's signals (QSignalBlocker) while refreshing.
//
// Mouse: a left press on a thumb holds it, a move drags it (control-drag moves two thumbs
// together), the release drops it; a right click on a thumb opens the value dialog
// (CEditIntervalDlg) when the EditOnRightClick option is set.
// Drawing: the channel, the ticks (every 10 units) and the thumbs come from the widget's QStyle;
// thumb values are labelled in Arial 12 pixels, "%.0lf" for whole values, else "%.1lf".
// Interface thread only.

#include "controls/Edges.h"
#include "controls/SliderGeometry.h"

#include <QFont>
#include <QSlider>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CEditIntervalDlg;
class QStyleOptionSlider;

// One thumb of a CMultiThumbSlider.
class CThumb {
public:
    virtual ~CThumb() = default;

    int Index = -1;       // order of creation: the number of thumbs after its insertion, minus one
    float Value = -1.0f;  // position on the value range
    // The thumb's drawn parts (main rectangle, the style's handle, its value label); a point in
    // any of them hits the thumb. Laid out by the slider whenever the value or the size changes.
    std::array<controls::Edges, 3> Rects{};

    bool Contains(const QPoint& point) const;
    QRect Bounds() const;  // the union of the three rectangles
};

class CMultiThumbSlider : public QSlider {
    Q_OBJECT

public:
    // Notification codes of ThumbChanged.
    static constexpr int ThumbSet = -1;
    static constexpr int ThumbDragging = -2;

    // Option bits.
    static constexpr uint32_t StopAtNeighbours = 0x20;    // a dragged thumb stops at its neighbours
    static constexpr uint32_t EditOnRightClick = 0x80;    // a right click on a thumb opens the value dialog
    static constexpr uint32_t ReversedDirection = 0x100;  // values grow right to left / top down
    static constexpr uint32_t DefaultOptions = 130;       // 0x82

    // Runs the value dialog, already filled with the thumb's value and bounds; returns its result
    // (QDialog::Accepted or Rejected). The default runs it modally (exec); tests replace it.
    using ValueDialogRunner = std::function<int(CEditIntervalDlg& dialog)>;
    // The tool tip text for the held thumb; empty for none.
    using ToolTipText = std::function<QString(const CThumb& thumb)>;

    explicit CMultiThumbSlider(Qt::Orientation orientation, QWidget* parent = nullptr);
    explicit CMultiThumbSlider(QWidget* parent = nullptr) : CMultiThumbSlider(Qt::Vertical, parent) {}
    ~CMultiThumbSlider() override;

    // Sets the range min..max, the options to DefaultOptions, ticks every 10, no colours, and
    // replaces the thumbs by two new ones at `first` and `second` (each inserted, so each sends
    // ThumbSet). Any held or edited thumb is dropped.
    void SetRangeAndThumbs(float minimum, float maximum, float first, float second);
    // Takes the thumb, inserts it before the first thumb of at least its value, gives it the index
    // (count - 1), sends ThumbSet for it and returns its position in the list; -1 for null.
    int InsertThumb(std::unique_ptr<CThumb> thumb);
    // Removes and deletes the thumb; false when it is not one of this slider's.
    bool RemoveThumb(CThumb* thumb);
    // Deletes every thumb; the held and the edited thumb become null.
    void RemoveAllThumbs();
    // The thumbs' values in list order, at most `capacity` of them; returns the thumb count.
    int GetThumbValues(float* values, int capacity) const;
    std::vector<float> ThumbValues() const;
    // The first thumb in list order that one of whose rectangles contains the point, or null.
    CThumb* ThumbAt(const QPoint& point) const;

    int ThumbCount() const { return static_cast<int>(thumbs.size()); }
    CThumb* Thumb(int position) const;              // in list order; null when out of range
    CThumb* HeldThumb() const { return held; }      // the thumb being dragged, or null
    CThumb* EditedThumb() const { return edited; }  // the thumb whose value dialog is open, or null

    float MinValue() const { return rangeMin; }
    float MaxValue() const { return rangeMax; }
    uint32_t Options() const { return options; }
    void SetOptions(uint32_t bits);
    // Colours (colour values, red in byte 0) painted in the channel between thumb i and i + 1.
    void SetColors(std::vector<uint32_t> colors);
    const std::vector<uint32_t>& Colors() const { return colors; }

    void SetValueDialogRunner(ValueDialogRunner runner);  // empty restores the modal run
    void SetToolTipText(ToolTipText text);

    // floor(value x 10^decimals + 0.5) / 10^decimals in single precision.
    static float RoundToDecimals(float value, int decimals) {
        return controls::slider::RoundToDecimals(value, decimals);
    }

    // Geometry of the current size and style: the track and the channel it runs along.
    controls::slider::Track Track() const;
    controls::Edges Channel() const;
    // The pixel along the track of a value, and the value at a point (rounded to 1 decimal).
    int PixelOf(float value) const;
    float ValueAt(const QPoint& point) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // A thumb changed: code ThumbSet or ThumbDragging, the thumb's value and index.
    void ThumbChanged(int code, float value, int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    // The slider's single position is not used: keys and the wheel leave it alone.
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void InitOption(QStyleOptionSlider& option) const;
    // The style option that places the style's handle at `pixel` along the track.
    void HandleOption(QStyleOptionSlider& option, int pixel) const;
    void LayOutThumb(CThumb& thumb) const;
    void LayOutThumbs();
    void SortThumbs();
    void Notify(int code, const CThumb& thumb);
    void ShowToolTip();
    void HideToolTip();
    int PositionOf(const CThumb* thumb) const;
    void EditThumb(CThumb* thumb);
    QString LabelText(float value) const;

    std::vector<std::unique_ptr<CThumb>> thumbs;
    CThumb* held = nullptr;
    CThumb* edited = nullptr;
    float lowerBound = 0.0f;
    float upperBound = 0.0f;
    bool focused = false;  // set on focus gain, cleared on focus loss
    QFont labelFont;
    uint32_t options = DefaultOptions;
    std::vector<uint32_t> colors{0xFFFFFF};
    float rangeMin = 0.0f;
    float rangeMax = 100.0f;
    float range = 100.0f;
    bool movePair = false;
    float valueAtPress = 0.0f;
    bool trackingToolTip = false;
    ValueDialogRunner runDialog;
    ToolTipText toolTipText;
};
