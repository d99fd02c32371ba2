#include "MotionDetectionDisplay.h"

#include "MotionDetectionModule.h"
#include "MotionDetectionROIDlg.h"
#include "RawImageManager.h"
#include "host/HostApplication.h"
#include "platform/WindowMessages.h"
#include "zorvex/ZImage.h"

#include <QPainter>
#include <utility>

using namespace display_geometry;

namespace {

QImage MakeItemBitmap() {
    // 20 x 20, two figures: a frame (the ROI) around a moving dot.
    QImage bitmap(20, 20, QImage::Format_RGB32);
    bitmap.fill(Qt::white);
    QPainter p(&bitmap);
    p.setPen(QPen(Qt::black, 2));
    p.drawRect(3, 3, 14, 14);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::red);
    p.drawEllipse(8, 8, 5, 5);
    return bitmap;
}

}  // namespace

CMotionDetectionDisplay::CMotionDetectionDisplay(CMotionDetectionModule* module) : module_(module) {
    CurrentImage = ZImage::CreateZImage();
    PreviousImage = ZImage::CreateZImage();
    EdgeImage = ZImage::CreateZImage();
    GrayImage = ZImage::CreateZImage();
    MovedImage = ZImage::CreateZImage();
    WorkerThread = std::thread([this] { WorkerLoop(); });
    RoiPen = QPen(Qt::black, 2, Qt::SolidLine);
    bitmap_ = MakeItemBitmap();
}

CMotionDetectionDisplay::~CMotionDetectionDisplay() {
    StopWorker();
    for (ZImage* image : {CurrentImage, PreviousImage, EdgeImage, GrayImage, MovedImage}) ZImage::DeleteZImage(image);
}

void CMotionDetectionDisplay::StopWorker() {
    {
        std::lock_guard lock(wakeMutex_);
        exitRequested_ = true;
    }
    wake_.notify_all();
    if (WorkerThread.joinable()) WorkerThread.join();
}

// ---- Frame intake -------------------------------------------------------------------------

bool CMotionDetectionDisplay::HandOverFrame(const ZImage* frame) {
    if (frame == nullptr) return false;
    std::lock_guard lock(DisplayLock);
    if (WorkerBusy) return false;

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

bool CMotionDetectionDisplay::IsWorkerBusy() {
    std::lock_guard lock(DisplayLock);
    return WorkerBusy;
}

bool CMotionDetectionDisplay::CopyCurrentImage(ZImage* out) {
    std::lock_guard lock(DisplayLock);
    return ZImage::CloneZImage(CurrentImage, out);
}

void CMotionDetectionDisplay::RunWhileWorkerIdle(const std::function<void()>& work) {
    std::unique_lock lock(DisplayLock);
    idle_.wait(lock, [this] { return !WorkerBusy; });
    work();
}

// ---- Worker ---------------------------------------------------------------------------------

void CMotionDetectionDisplay::WorkerLoop() {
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

void CMotionDetectionDisplay::MeasureFrame() {
    // WorkerBusy keeps CurrentImage and GrayImage stable: the hand-over refuses frames until it
    // is cleared. The hand-over made GrayImage from this frame.
    const ZImage* frame = CurrentImage;

    double value = 0.0;
    double level = 0.0;
    bool measured = false;
    switch (module_->MotionDetectionMode.load()) {
    case Z_MOTION_MEAN_GRAY:
        measured = Detector.MeanGrayDetect(GrayImage, value);
        break;
    case Z_MOTION_ABS_DIFF: {
        bool keepAsPrevious = false;
        measured = RunAbsDiff(GrayImage, value, level, keepAsPrevious);
        if (measured && keepAsPrevious) std::swap(GrayImage, PreviousImage);
        break;
    }
    case Z_MOTION_EDGE:
        measured = RunEdge(GrayImage, value);
        break;
    case Z_MOTION_ADAPTIVE_EDGE:
        measured = RunAdaptiveEdge(GrayImage, value);
        break;
    default:
        return;
    }
    if (!measured) return;

    // The rectangle the library measured: the ROI clipped to the frame (the whole frame when the
    // ROI has no width or height).
    int32_t x, y, w, h;
    Detector.GetRoi(x, y, w, h);
    const ZRect roi = ZClipRoi(x, y, w, h, frame->GetImageWidth(), frame->GetImageHeight());
    const int32_t maxGray = static_cast<int32_t>((uint32_t{1} << frame->GetImageBitDepthReal()) - 1);
    module_->EvaluateFrame(roi.x, roi.y, roi.w, roi.h, maxGray, value, level);
}

bool CMotionDetectionDisplay::RunAbsDiff(ZImage* gray, double& value, double& level, bool& keepGrayAsPrevious) {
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
    if (reference == nullptr || !reference->captured || !reference->MatchesImage(gray)) return false;
    return Detector.AbsDiffDetect(gray, reference->GetImage(), value, level);
}

bool CMotionDetectionDisplay::PaintsOverlay() const {
    // The overlay only serves the drawing: nothing is painted while the host does not show the item.
    return module_->OverlayColor && shown_;
}

bool CMotionDetectionDisplay::RunEdge(const ZImage* gray, double& value) {
    if (!PaintsOverlay()) return Detector.EdgeDetect(gray, value);
    if (!Detector.EdgeDetect(gray, EdgeImage, value)) return false;
    PaintOverlay();
    return true;
}

bool CMotionDetectionDisplay::RunAdaptiveEdge(const ZImage* gray, double& value) {
    if (module_->ResetBackgroundImage.exchange(false)) {
        ZImage::CloneZImage(gray, PreviousImage);  // this frame becomes the background
        BackgroundAge = 0;
        return false;
    }
    if (++BackgroundAge == 2) {
        if (!Detector.MoveTowards(PreviousImage, gray, MovedImage)) return false;
        BackgroundAge = 0;
        std::swap(MovedImage, PreviousImage);
    }
    bool detected;
    if (PaintsOverlay()) {
        detected = Detector.AdaptiveEdgeDetect(gray, PreviousImage, EdgeImage, value);
        if (detected) PaintOverlay();
    } else {
        detected = Detector.AdaptiveEdgeDetect(gray, PreviousImage, value);
    }
    if (!detected) module_->ResetBackgroundImage = true;
    return detected;
}

void CMotionDetectionDisplay::PaintOverlay() {
    const uint32_t color = module_->Color;
    // Under the lock, so a redraw never reads a half-painted frame.
    std::lock_guard lock(DisplayLock);
    Detector.OverlayImage(CurrentImage, EdgeImage, color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

// ---- Settings -------------------------------------------------------------------------------

void CMotionDetectionDisplay::ApplyDetectorSettings() {
    const int32_t mode = module_->MotionDetectionMode;
    Detector.SetMotionDetectionMode(mode);
    Detector.SetSolbelDetectionMode(module_->SolbelMode);
    if (mode == Z_MOTION_ABS_DIFF) Detector.SetThresholdValue(module_->AbsDiffThreshold);
    else if (mode == Z_MOTION_ADAPTIVE_EDGE) Detector.SetThresholdValue(module_->AdaptureThreshold);
}

void CMotionDetectionDisplay::SetDetectorRoi(int32_t x, int32_t y, int32_t w, int32_t h) {
    Detector.SetRoi(x, y, w, h);
    module_->OffsetX = x;
    module_->OffsetY = y;
    module_->Width = w;
    module_->Height = h;
    platform::PostMessage(module_->RoiDialog, CMotionDetectionROIDlg::WM_REFRESH_ROI, 0, 0);
    if (CHostApplication* host = module_->GetHost()) host->Refresh(1);
}

// ---- Display item ---------------------------------------------------------------------------

void CMotionDetectionDisplay::SetItemRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    ItemRect = {left, top, right, bottom};
}

QString CMotionDetectionDisplay::GetItemName() { return QStringLiteral("Motion Detection"); }

void CMotionDetectionDisplay::ShowItem() {
    CDisplayItem::ShowItem();
    shown_ = true;
}

void CMotionDetectionDisplay::HideItem() {
    CDisplayItem::HideItem();
    shown_ = false;
}

bool CMotionDetectionDisplay::IsItemVisible() { return shown_; }

const QImage* CMotionDetectionDisplay::GetItemBitmap() { return &bitmap_; }

void CMotionDetectionDisplay::SetFitToWindow(uint8_t fit) { FitToWindow = fit != 0; }

bool CMotionDetectionDisplay::ProvidesImage() { return true; }

QString CMotionDetectionDisplay::GetImageInfo(uint32_t& width, uint32_t& height, uint32_t& realDepth,
                                              uint32_t& depth, uint32_t& bytes) {
    std::lock_guard lock(DisplayLock);
    width = CurrentImage->GetImageWidth();
    height = CurrentImage->GetImageHeight();
    realDepth = CurrentImage->GetImageBitDepthReal();
    depth = CurrentImage->GetImageBitDepth();
    bytes = CurrentImage->GetImageSizeBytes();
    return QString::fromUtf16(ZImageFormatString(CurrentImage->GetImageFormat()));
}

void CMotionDetectionDisplay::GetZoom(int32_t& zx, int32_t& zy) { zx = zy = ZoomPercent; }

void CMotionDetectionDisplay::SetZoom(int32_t zx, int32_t) { ZoomPercent = zx; }

void CMotionDetectionDisplay::ResetZoom() { ZoomPercent = 100; }

ImagePlacement CMotionDetectionDisplay::Placement() const {
    return PlaceImage(ItemRect, CurrentImage->GetImageWidth(), CurrentImage->GetImageHeight(), FitToWindow,
                      ZoomPercent);
}

void CMotionDetectionDisplay::Draw(QPainter* dc) {
    if (dc == nullptr) return;
    std::lock_guard lock(DisplayLock);
    const ImagePlacement placement = Placement();
    if (placement.scaled)
        Viewer.ShowScaledImage(dc, CurrentImage, placement.top, placement.left, placement.width, placement.height);
    else
        Viewer.ShowImage(dc, CurrentImage, placement.left, placement.top);

    Edges frame;
    if (Dragging && RoiDragEnabled) {
        frame = {DragStart.x, DragStart.y, DragCurrent.x, DragCurrent.y};
    } else {
        frame = RoiFrame(ItemRect, placement, module_->OffsetX, module_->OffsetY, module_->Width, module_->Height,
                         CurrentImage->GetImageWidth(), CurrentImage->GetImageHeight());
    }
    // The frame inverts what lies below it, so it shows on any picture.
    dc->save();
    dc->setPen(RoiPen);
    dc->setBrush(Qt::NoBrush);
    dc->setRenderHint(QPainter::Antialiasing, false);
    dc->setCompositionMode(QPainter::RasterOp_NotDestination);
    // Right and bottom are exclusive edges.
    const QRect outline = QRect(QPoint(frame.left, frame.top), QPoint(frame.right, frame.bottom)).normalized();
    dc->drawRect(outline.adjusted(0, 0, -1, -1));
    dc->restore();
}

// ---- ROI drag -------------------------------------------------------------------------------

QCursor CMotionDetectionDisplay::CurrentCursor() const {
    switch (cursor_) {
    case DragCursor::FullImage: return QCursor(Qt::SizeAllCursor);
    case DragCursor::Prohibited: return QCursor(Qt::ForbiddenCursor);
    case DragCursor::RoiArrow: break;
    }
    return QCursor(Qt::CrossCursor);
}

void CMotionDetectionDisplay::UpdateDragRect() {
    ImagePlacement placement;
    {
        std::lock_guard lock(DisplayLock);
        placement = Placement();
    }
    // A view that shows nothing (zoom 0) maps no drag: the ROI stays as it was.
    DragRect = DragInImage(DragStart, DragCurrent, ItemRect, placement).value_or(Edges{});
}

bool CMotionDetectionDisplay::OnMouseMove(uint32_t, int32_t x, int32_t y) {
    DragCurrent = {x, y};
    if (!RoiDragEnabled) return false;
    if (!Dragging) {
        cursor_ = DragCursor::RoiArrow;
        return false;
    }
    cursor_ = CursorForDrag(DragStart, DragCurrent);
    UpdateDragRect();
    return true;
}

bool CMotionDetectionDisplay::OnLButtonDown(uint32_t flags, int32_t x, int32_t y) {
    if (Dragging) {
        OnLButtonUp(flags, x, y);  // a missed release completes the drag
        return true;
    }
    if (!RoiDragEnabled) return false;
    cursor_ = DragCursor::RoiArrow;
    DragStart = DragCurrent = {x, y};
    Dragging = true;
    UpdateDragRect();
    return true;
}

bool CMotionDetectionDisplay::OnLButtonUp(uint32_t, int32_t, int32_t) {
    Dragging = false;
    if (!RoiDragEnabled) return false;
    cursor_ = DragCursor::RoiArrow;
    UpdateDragRect();
    FinishDrag();
    return true;
}

void CMotionDetectionDisplay::FinishDrag() {
    const DragResult result = ResolveDrag(DragRect);
    if (result.kind == DragResult::WholeImage) SetDetectorRoi(0, 0, 0, 0);
    else if (result.kind == DragResult::Roi) SetDetectorRoi(result.x, result.y, result.width, result.height);
    // One drag defines one ROI; the user arms the next one.
    if (module_->RoiDialog != nullptr) module_->RoiDialog->DisarmDrag();
    RoiDragEnabled = false;
}
