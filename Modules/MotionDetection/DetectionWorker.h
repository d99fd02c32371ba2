#pragma once
// CDetectionWorker: the detection worker of one module, with the frame hand-over.
//
// Frames arrive on host threads through HandOverFrame, a single-slot mailbox: a frame that
// arrives while the worker is busy is dropped, so the worker always measures the newest frame it
// can take. The worker thread converts to gray, runs the selected measure (MeasurePipelines.cpp)
// and calls the module's EvaluateFrame. The display item draws the frame the worker holds, under
// the same lock (LockFrame).

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

class CMotionDetectionModule;
class ZImage;
class ZMotionDetection;

class CDetectionWorker {
public:
    // Starts the worker thread, which waits for the first frame.
    CDetectionWorker(CMotionDetectionModule* module, ZMotionDetection& detector);
    ~CDetectionWorker();  // StopWorker, then frees the images
    CDetectionWorker(const CDetectionWorker&) = delete;
    CDetectionWorker& operator=(const CDetectionWorker&) = delete;

    // ---- Hand-over (host threads) ------------------------------------------------------------
    // Copies the frame as the current frame, serves a pending reference capture and wakes the
    // worker when detection is on. False when the worker is busy: the frame is dropped.
    bool HandOverFrame(const ZImage* frame);
    // Signals the worker to stop and waits until it has finished its frame. Idempotent.
    void StopWorker();

    // ---- Any thread ----------------------------------------------------------------------------
    // Copies the current frame under the lock.
    bool CopyCurrentImage(ZImage* out);
    // Frames measured since construction.
    uint64_t MeasuredFrames() const { return measuredFrames_.load(); }
    // Frames the hand-over dropped because the worker was busy, since construction.
    uint64_t DroppedFrames() const { return droppedFrames_.load(); }
    // Why the last frame measured nothing that the user can mend (CModuleIdleReason bits): no
    // usable reference image, an ROI that misses the frame. Each reason that appears is written
    // once as a diagnostic line, and again only after it has gone and come back.
    uint32_t IdleReasons() const { return idleReasons_.load(std::memory_order_relaxed); }
    // True while the worker measures a frame.
    bool IsWorkerBusy();
    // Runs `work` under the lock once the worker is idle: nothing is measured meanwhile (used to
    // replace images the worker reads, such as the reference image).
    void RunWhileWorkerIdle(const std::function<void()>& work);
    // Whether overlays are worth painting: they only serve the drawing (set by the display item).
    void SetOverlayShown(bool shown) { overlayShown_ = shown; }

    // ---- Drawing (interface thread) ----------------------------------------------------------
    // The lock that guards the current frame; hold it while reading CurrentFrame().
    std::unique_lock<std::mutex> LockFrame() { return std::unique_lock<std::mutex>(DisplayLock); }
    // The current frame; only while LockFrame() is held.
    const ZImage* CurrentFrame() const { return CurrentImage; }

private:
    void WorkerLoop();
    void MeasureFrame();
    // The measures of MeasurePipelines.cpp, on the worker thread.
    bool RunAbsDiff(ZImage* gray, double& value, double& level, bool& keepGrayAsPrevious);
    bool RunEdge(const ZImage* gray, double& value);
    bool RunAdaptiveEdge(const ZImage* gray, double& value);
    bool PaintsOverlay() const;
    // Stores the reasons found for this frame and writes a line for each new one.
    void PublishIdleReasons(uint32_t reasons, const ZImage* frame, int32_t x, int32_t y, int32_t w, int32_t h);
    void PaintOverlay();

    CMotionDetectionModule* module_;
    ZMotionDetection& Detector;
    ZImage* CurrentImage = nullptr;   // last frame handed over; drawn; overlay target
    ZImage* PreviousImage = nullptr;  // previous gray frame (measure 1) or background (measure 3)
    ZImage* EdgeImage = nullptr;      // edge mask for overlays
    ZImage* GrayImage = nullptr;      // the worker's gray frame, reused
    std::mutex DisplayLock;           // CurrentImage hand-over, WorkerBusy, drawing
    int32_t BackgroundAge = 0;
    bool WorkerBusy = false;
    std::condition_variable idle_;  // signalled when WorkerBusy is cleared

    std::mutex wakeMutex_;
    std::condition_variable wake_;
    bool detectReady_ = false;  // auto-reset: consumed by the worker
    bool exitRequested_ = false;
    std::thread WorkerThread;
    std::atomic<uint64_t> measuredFrames_{0};
    std::atomic<uint64_t> droppedFrames_{0};
    std::atomic<bool> overlayShown_{false};
    uint32_t frameIdleReasons_ = 0;         // found while measuring the current frame (worker thread)
    std::array<int64_t, 6> reportedRoi_{};  // the ROI and frame size last reported as missing the frame
    std::atomic<uint32_t> idleReasons_{0};
};
