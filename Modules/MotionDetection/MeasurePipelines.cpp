// The measures that keep images from frame to frame, run by the detection worker on its thread:
// absolute difference (previous frame or reference image), edge and adaptive edge, with their
// overlays. Mean gray is the bare library call (DetectionWorker.cpp).
#include "DetectionWorker.h"

#include "MotionDetectionModule.h"
#include "RawImageManager.h"
#include "zorvex/ZImage.h"
#include "zorvex/ZMotionDetection.h"

#include <utility>

bool CDetectionWorker::RunAbsDiff(ZImage* gray, double& value, double& level, bool& keepGrayAsPrevious) {
    if (module_->RefByPrevious) {
        if (module_->ResetPreviousImage.exchange(false)) {
            ZImage::CloneZImage(gray, PreviousImage);  // this frame only primes
            return false;
        }
        if (!Detector.AbsDiffDetect(gray, PreviousImage, value, level)) {
            module_->ResetPreviousImage = true;
            return false;
        }
        keepGrayAsPrevious = true;
        return true;
    }
    CRawImageManager* reference = module_->ReferenceImage;
    if (reference == nullptr || !reference->captured) return false;  // a capture is pending
    if (!reference->MatchesImage(gray)) {
        const bool stored = reference->GetImage() != nullptr && reference->GetImage()->GetRedChannel() != nullptr;
        frameIdleReasons_ |= stored ? MODULE_IDLE_REFERENCE_MISMATCH : MODULE_IDLE_NO_REFERENCE;
        return false;
    }
    return Detector.AbsDiffDetect(gray, reference->GetImage(), value, level);
}

bool CDetectionWorker::PaintsOverlay() const {
    // The overlay only serves the drawing: nothing is painted while the host does not show the item.
    return module_->OverlayColor && overlayShown_;
}

bool CDetectionWorker::RunEdge(const ZImage* gray, double& value) {
    if (!PaintsOverlay()) return Detector.EdgeDetect(gray, value);
    if (!Detector.EdgeDetect(gray, EdgeImage, value)) return false;
    PaintOverlay();
    return true;
}

bool CDetectionWorker::RunAdaptiveEdge(const ZImage* gray, double& value) {
    if (module_->ResetBackgroundImage.exchange(false)) {
        ZImage::CloneZImage(gray, PreviousImage);  // this frame becomes the background
        BackgroundAge = 0;
        return false;
    }
    ZImage* mask = PaintsOverlay() ? EdgeImage : nullptr;
    bool detected;
    if (++BackgroundAge == 2) {
        // The background moves one step towards the frame, in the same pass as the detection.
        bool moved = false;
        detected = Detector.MoveTowardsAndAdaptiveEdgeDetect(gray, PreviousImage, mask, value, moved);
        if (!moved) return false;
        BackgroundAge = 0;
    } else {
        detected = Detector.AdaptiveEdgeDetect(gray, PreviousImage, mask, value);
    }
    if (!detected) {
        module_->ResetBackgroundImage = true;
        return false;
    }
    if (mask != nullptr) PaintOverlay();
    return true;
}

void CDetectionWorker::PaintOverlay() {
    const uint32_t color = module_->Color;
    // Under the lock, so a redraw never reads a half-painted frame.
    std::lock_guard lock(DisplayLock);
    Detector.OverlayImage(CurrentImage, EdgeImage, color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}
