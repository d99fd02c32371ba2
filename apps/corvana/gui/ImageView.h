#pragma once
// ImageView: a workspace's image view. It shows the newest frame that the workspace's frame
// thread handed over (FrameHandOff), fitted into the view or at a zoom, anchored at the view's
// top-left corner, then asks each display item of the workspace to draw over it with the same
// rectangle, fit and zoom. Pointer presses, moves and releases go to the active display item.

#include <QElapsedTimer>
#include <QSize>
#include <QWidget>
#include <memory>
#include <vector>

class CDisplayItem;
class ZImage;
class ZViewer;

namespace corvana {

class FrameHandOff;

// Where a frame of `frame` pixels goes in a view of `view` pixels: fitted, a frame larger than
// the view is shrunk to fit keeping its proportions and a smaller one is shown 1:1; otherwise it
// is shown at `zoomPercent` (none for a zoom of 0 or less). Top-left at (0, 0).
QSize PlaceFrame(QSize view, QSize frame, bool fit, int zoomPercent);

// The next zoom step above (`in`) or below the current scale, from 10 % to 800 %.
int NextZoomPercent(double currentScale, bool in);

class ImageView : public QWidget {
    Q_OBJECT

public:
    explicit ImageView(FrameHandOff* handOff, QWidget* parent = nullptr);
    ~ImageView() override;

    QSize sizeHint() const override { return {640, 480}; }

    void SetFitToWindow(bool fit);
    bool FitToWindow() const { return fit_; }
    void SetZoomPercent(int percent);  // leaves the fitted view
    int ZoomPercent() const { return zoom_; }
    // The scale at which the frame is shown now (window pixels per frame pixel).
    double CurrentScale() const;

    void AddItem(CDisplayItem* item);
    void RemoveItem(CDisplayItem* item);
    // The item that gets the pointer input (null: none).
    void SetActiveItem(CDisplayItem* item) { active_ = item; }
    CDisplayItem* ActiveItem() const { return active_; }

    // Takes a newly handed-over frame, if any, and repaints when there was one or when
    // `refresh` is set. Returns true when a frame was taken. A view whose painting is slow (a
    // large frame scaled down) waits three times its last painting time between repaints, so
    // that painting, and the display items' locks held while they draw, take at most a quarter
    // of the time.
    bool Tick(bool refresh);
    // Frames the view in a grid as the current one.
    void SetHighlighted(bool highlighted);

    // Size of the frame shown (empty before the first frame).
    QSize FrameSize() const;
    // Timestamp of the frame shown in microseconds since 1970; -1 before the first frame.
    int64_t FrameMicros() const;

signals:
    // The user pressed a mouse button on the view.
    void Pressed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void PrepareItem(CDisplayItem* item) const;
    void PaintContents();

    FrameHandOff* handOff_;
    ZImage* shown_;
    std::unique_ptr<ZViewer> viewer_;
    QElapsedTimer sincePaint_;  // since the last paint ended
    qint64 lastPaintNs_ = 0;
    bool refreshPending_ = false;
    bool highlighted_ = false;
    bool fit_ = true;
    int zoom_ = 100;
    std::vector<CDisplayItem*> items_;
    CDisplayItem* active_ = nullptr;
};

}  // namespace corvana
