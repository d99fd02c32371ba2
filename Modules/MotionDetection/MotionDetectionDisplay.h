#pragma once
// CMotionDetectionDisplay: the module's display item and the owner of its detection worker.
//
// Frames arrive on host threads through HandOverFrame, a single-slot mailbox: a frame that
// arrives while the worker is busy is dropped, so the worker always measures the newest frame it
// can take. The worker converts to gray, runs the selected measure and calls the module's
// EvaluateFrame. The interface thread draws the current frame, its overlays and the ROI frame.

#include "DisplayGeometry.h"
#include "ui/DisplayItem.h"
#include "zorvex/ZMotionDetection.h"
#include "zorvex/ZViewer.h"

#include <QCursor>
#include <QImage>
#include <QPen>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class CMotionDetectionModule;
class ZImage;

class CMotionDetectionDisplay final : public CDisplayItem {
public:
    explicit CMotionDetectionDisplay(CMotionDetectionModule* module);
    ~CMotionDetectionDisplay() override;  // stops the worker (finishing its frame), then frees everything

    // ---- Frame intake (host threads) --------------------------------------------------------
    // Copies the frame for display, serves a pending reference capture and wakes the worker when
    // detection is on. False when the worker is busy: the frame is dropped.
    bool HandOverFrame(const ZImage* frame);
    // Signals the worker to stop and waits until it has finished its frame. Idempotent.
    void StopWorker();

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

    // Copies of the last frame, for tests and the host: taken under the display lock.
    bool CopyCurrentImage(ZImage* out);
    // Frames measured since construction (worker).
    uint64_t MeasuredFrames() const { return measuredFrames_.load(); }
    // True while the worker measures a frame.
    bool IsWorkerBusy();
    // Runs `work` under the display lock once the worker is idle: nothing is measured meanwhile
    // (used to replace images the worker reads, such as the reference image).
    void RunWhileWorkerIdle(const std::function<void()>& work);

private:
    void WorkerLoop();
    void MeasureFrame();
    bool RunAbsDiff(ZImage* gray, double& value, double& level, bool& keepGrayAsPrevious);
    bool RunEdge(const ZImage* gray, double& value);
    bool RunAdaptiveEdge(const ZImage* gray, double& value);
    bool PaintsOverlay() const;
    void PaintOverlay();
    void UpdateDragRect();
    display_geometry::ImagePlacement Placement() const;  // under DisplayLock
    void FinishDrag();

    CMotionDetectionModule* module_;
    ZImage* CurrentImage = nullptr;   // last frame handed over; drawn; overlay target
    ZImage* PreviousImage = nullptr;  // previous gray frame (measure 1) or background (measure 3)
    ZImage* EdgeImage = nullptr;      // edge mask for overlays
    ZImage* GrayImage = nullptr;      // the worker's gray frame, reused
    ZImage* MovedImage = nullptr;     // the moved background, reused
    std::mutex DisplayLock;           // CurrentImage hand-over, WorkerBusy, drawing
    int32_t BackgroundAge = 0;
    bool WorkerBusy = false;
    std::condition_variable idle_;    // signalled when WorkerBusy is cleared

    std::mutex wakeMutex_;
    std::condition_variable wake_;
    bool detectReady_ = false;  // auto-reset: consumed by the worker
    bool exitRequested_ = false;
    std::thread WorkerThread;
    std::atomic<uint64_t> measuredFrames_{0};
    std::atomic<bool> shown_{false};  // the host shows the item (read by frame threads and the worker)

    QPen RoiPen;
    ZViewer Viewer;
    QImage bitmap_;
    display_geometry::DragCursor cursor_ = display_geometry::DragCursor::RoiArrow;
};
