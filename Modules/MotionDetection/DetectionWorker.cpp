#include "DetectionWorker.h"

#include "MotionDetectionModule.h"
#include "RawImageManager.h"
#include "host/Workspace.h"
#include "platform/DebugOutput.h"
#include "zorvex/ZImage.h"
#include "zorvex/ZMotionDetection.h"

#include <array>
#include <utility>

CDetectionWorker::CDetectionWorker(CMotionDetectionModule* module, ZMotionDetection& detector)
    : module_(module), Detector(detector) {
    CurrentImage = ZImage::CreateZImage();
    PreviousImage = ZImage::CreateZImage();
    EdgeImage = ZImage::CreateZImage();
    GrayImage = ZImage::CreateZImage();
    WorkerThread = std::thread([this] { WorkerLoop(); });
}

CDetectionWorker::~CDetectionWorker() {
    StopWorker();
    for (ZImage* image : {CurrentImage, PreviousImage, EdgeImage, GrayImage}) ZImage::DeleteZImage(image);
}

void CDetectionWorker::StopWorker() {
    {
        std::lock_guard lock(wakeMutex_);
        exitRequested_ = true;
    }
    wake_.notify_all();
    if (WorkerThread.joinable()) WorkerThread.join();
}

// ---- Hand-over ------------------------------------------------------------------------------

bool CDetectionWorker::HandOverFrame(const ZImage* frame) {
    if (frame == nullptr) return false;
    std::lock_guard lock(DisplayLock);
    if (WorkerBusy) {
        ++droppedFrames_;
        return false;
    }

    // The worker is idle, so its gray image is free: when detection or a reference capture
    // needs the gray frame, it is made in the same pass as the copy for display.
    CRawImageManager* reference = module_->ReferenceImage;
    const bool capture = reference != nullptr && !reference->captured;
    const bool detecting = module_->DetectOn;
    const bool gray = (detecting || capture) && Detector.CopyAndConvertToGray(frame, CurrentImage, GrayImage);
    if (!gray && !ZImage::CloneZImage(frame, CurrentImage)) return false;

    // A capture was asked for: this frame becomes the reference, detection on or off.
    if (capture && gray) reference->SaveRawImageManager(GrayImage);

    if (!detecting) {
        module_->MarkFramesActive = false;
    } else if (gray) {
        WorkerBusy = true;
        {
            std::lock_guard wakeLock(wakeMutex_);
            detectReady_ = true;
        }
        wake_.notify_one();
    }
    return true;
}

bool CDetectionWorker::IsWorkerBusy() {
    std::lock_guard lock(DisplayLock);
    return WorkerBusy;
}

bool CDetectionWorker::CopyCurrentImage(ZImage* out) {
    std::lock_guard lock(DisplayLock);
    return ZImage::CloneZImage(CurrentImage, out);
}

void CDetectionWorker::RunWhileWorkerIdle(const std::function<void()>& work) {
    std::unique_lock lock(DisplayLock);
    idle_.wait(lock, [this] { return !WorkerBusy; });
    work();
}

// ---- Worker ---------------------------------------------------------------------------------

void CDetectionWorker::WorkerLoop() {
    for (;;) {
        {
            std::unique_lock lock(wakeMutex_);
            // A waiting frame is measured before an exit request is honoured.
            wake_.wait(lock, [this] { return detectReady_ || exitRequested_; });
            if (!detectReady_) return;
            detectReady_ = false;
        }
        try {
            MeasureFrame();
        } catch (...) {
            // A failing host call must not end the worker; the frame is simply lost.
            platform::OutputCaughtException("Motion Detection: frame not evaluated");
        }
        {
            std::lock_guard lock(DisplayLock);
            WorkerBusy = false;
            // Counted once the worker is idle: whoever sees the count grow can hand over the next frame.
            ++measuredFrames_;
        }
        idle_.notify_all();
    }
}

void CDetectionWorker::MeasureFrame() {
    // WorkerBusy keeps CurrentImage and GrayImage stable: the hand-over refuses frames until it
    // is cleared. The hand-over made GrayImage from this frame.
    const ZImage* frame = CurrentImage;

    // The rectangle the library measures: the ROI clipped to the frame (the whole frame when the
    // ROI has no width or height). Empty for a frame with pixels: the ROI misses the frame.
    int32_t x, y, w, h;
    Detector.GetRoi(x, y, w, h);
    const ZRect roi = ZClipRoi(x, y, w, h, frame->GetImageWidth(), frame->GetImageHeight());
    const bool hasPixels = frame->GetImageWidth() > 0 && frame->GetImageHeight() > 0;
    frameIdleReasons_ = roi.Empty() && hasPixels ? uint32_t{MODULE_IDLE_ROI_OUTSIDE_FRAME} : 0u;

    double value = 0.0;
    double level = 0.0;
    bool measured = false;
    switch (module_->MotionDetectionMode.load()) {
    case Z_MOTION_MEAN_GRAY: measured = Detector.MeanGrayDetect(GrayImage, value); break;
    case Z_MOTION_ABS_DIFF: {
        bool keepAsPrevious = false;
        measured = RunAbsDiff(GrayImage, value, level, keepAsPrevious);
        if (measured && keepAsPrevious) std::swap(GrayImage, PreviousImage);
        break;
    }
    case Z_MOTION_EDGE: measured = RunEdge(GrayImage, value); break;
    case Z_MOTION_ADAPTIVE_EDGE: measured = RunAdaptiveEdge(GrayImage, value); break;
    default: break;
    }
    PublishIdleReasons(frameIdleReasons_, frame, x, y, w, h);
    if (!measured) return;

    const int32_t maxGray = static_cast<int32_t>((uint32_t{1} << frame->GetImageBitDepthReal()) - 1);
    module_->EvaluateFrame(roi.x, roi.y, roi.w, roi.h, maxGray, value, level);
}

void CDetectionWorker::PublishIdleReasons(uint32_t reasons, const ZImage* frame, int32_t x, int32_t y, int32_t w,
                                          int32_t h) {
    const uint32_t before = idleReasons_.load(std::memory_order_relaxed);
    uint32_t appeared = reasons & ~before;
    if ((reasons & before & MODULE_IDLE_ROI_OUTSIDE_FRAME) != 0) {
        // Still outside, but another ROI or frame size than the one reported: worth a new line.
        const std::array<int64_t, 6> now{x, y, w, h, frame->GetImageWidth(), frame->GetImageHeight()};
        if (now != reportedRoi_) appeared |= MODULE_IDLE_ROI_OUTSIDE_FRAME;
    }
    if (reasons != before) idleReasons_.store(reasons, std::memory_order_relaxed);
    if (appeared == 0) return;  // the usual case: nothing to say
    CWorkspace* workspace = module_->GetWorkspace();
    const QString prefix = QStringLiteral("Motion Detection: workspace '%1': ")
                               .arg(workspace != nullptr ? workspace->GetName() : QString());
    const QString frameSize = QStringLiteral("%1 x %2").arg(QString::number(frame->GetImageWidth()), QString::number(frame->GetImageHeight()));
    if ((appeared & MODULE_IDLE_ROI_OUTSIDE_FRAME) != 0) {
        reportedRoi_ = {x, y, w, h, frame->GetImageWidth(), frame->GetImageHeight()};
        platform::OutputDebugLine(
            prefix +
            QStringLiteral("the region of interest (%1, %2, %3 x %4) lies outside the %5 frame: nothing is "
                           "measured")
                .arg(QString::number(x), QString::number(y), QString::number(w), QString::number(h), frameSize));
    }
    if ((appeared & MODULE_IDLE_NO_REFERENCE) != 0)
        platform::OutputDebugLine(prefix + QStringLiteral("no reference image is stored: the absolute difference "
                                                          "against it measures nothing until one is captured"));
    if ((appeared & MODULE_IDLE_REFERENCE_MISMATCH) != 0) {
        const ZImage* reference = module_->ReferenceImage != nullptr ? module_->ReferenceImage->GetImage() : nullptr;
        const QString stored = reference == nullptr ? QString()
                                                    : QStringLiteral(" (%1 x %2, %3-bit)")
                                                          .arg(QString::number(reference->GetImageWidth()),
                                                               QString::number(reference->GetImageHeight()),
                                                               QString::number(reference->GetImageBitDepthReal()));
        platform::OutputDebugLine(
            prefix + QStringLiteral("the reference image%1 does not match the frames (%2, %3-bit): the absolute "
                                    "difference against it measures nothing until one is captured")
                         .arg(stored, frameSize, QString::number(frame->GetImageBitDepthReal())));
    }
}
