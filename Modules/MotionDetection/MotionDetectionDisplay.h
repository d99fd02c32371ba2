#pragma once
// CMotionDetectionDisplay: the module's display item. It owns the detector and the detection
// worker (DetectionWorker.h), which takes the frames handed over and measures them; the item
// draws the worker's current frame, its overlays and the ROI frame, and lets the user drag a new
// ROI with the mouse (interface thread).

#include "DetectionWorker.h"
#include "DisplayGeometry.h"
#include "ui/DisplayItem.h"
#include "zorvex/ZMotionDetection.h"
#include "zorvex/ZViewer.h"

#include <QCursor>
#include <QImage>
#include <QPen>
#include <atomic>
#include <functional>

class CMotionDetectionModule;
class ZImage;

class CMotionDetectionDisplay final : public CDisplayItem {
public:
    explicit CMotionDetectionDisplay(CMotionDetectionModule* module);
    ~CMotionDetectionDisplay() override;  // stops the worker (finishing its frame), then frees everything

    // ---- Frame intake (host threads), handed to the worker ---------------------------------
    bool HandOverFrame(const ZImage* frame) { return worker_.HandOverFrame(frame); }
    void StopWorker() { worker_.StopWorker(); }

    // ---- Detector settings (interface thread) -------------------------------------------------
    // Hands the module's mode, Sobel direction and the threshold of modes 1 and 3 to the detector.
    void ApplyDetectorSettings();
    // Sets the detector's ROI and the module's ROI settings, refreshes the ROI dialog and the view.
    void SetDetectorRoi(int32_t x, int32_t y, int32_t w, int32_t h);

    // ---- Display item -----------------------------------------------------------------------
    void SetItemRect(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    QString GetItemName() override;
    void ShowItem() override;
    void HideItem() override;
    bool IsItemVisible() override;  // any thread
    const QImage* GetItemBitmap() override;
    void Draw(QPainter* dc) override;
    void SetFitToWindow(uint8_t fit) override;
    bool ProvidesImage() override;
    QString GetImageInfo(uint32_t& width, uint32_t& height, uint32_t& realDepth, uint32_t& depth,
                         uint32_t& bytes) override;
    void GetZoom(int32_t& zx, int32_t& zy) override;
    void SetZoom(int32_t zx, int32_t zy) override;
    void ResetZoom() override;
    bool OnLButtonDown(uint32_t flags, int32_t x, int32_t y) override;
    bool OnLButtonUp(uint32_t flags, int32_t x, int32_t y) override;
    bool OnMouseMove(uint32_t flags, int32_t x, int32_t y) override;

    // The cursor the drag shows now (for the host's view).
    QCursor CurrentCursor() const;

    ZMotionDetection Detector;

    // ---- State shared with the dialogs (interface thread) ------------------------------------
    std::atomic<bool> RoiDragEnabled{false};
    display_geometry::Edges ItemRect;
    std::atomic<bool> FitToWindow{false};
    std::atomic<int32_t> ZoomPercent{100};
    display_geometry::Point DragStart;
    display_geometry::Point DragCurrent;
    display_geometry::Edges DragRect;
    bool Dragging = false;

    // The worker's frame and counters (any thread).
    bool CopyCurrentImage(ZImage* out) { return worker_.CopyCurrentImage(out); }
    uint64_t MeasuredFrames() const { return worker_.MeasuredFrames(); }
    uint64_t DroppedFrames() const { return worker_.DroppedFrames(); }
    uint32_t IdleReasons() const { return worker_.IdleReasons(); }
    bool IsWorkerBusy() { return worker_.IsWorkerBusy(); }
    void RunWhileWorkerIdle(const std::function<void()>& work) { worker_.RunWhileWorkerIdle(work); }

private:
    void UpdateDragRect();
    display_geometry::ImagePlacement Placement(const ZImage* frame) const;  // under the frame lock
    void FinishDrag();

    CMotionDetectionModule* module_;
    std::atomic<bool> shown_{false};  // the host shows the item (read by frame threads)

    QPen RoiPen;
    ZViewer Viewer;
    QImage bitmap_;
    display_geometry::DragCursor cursor_ = display_geometry::DragCursor::RoiArrow;
    // Last: made after Detector, which it uses, and stopped before anything else goes.
    CDetectionWorker worker_;
};
