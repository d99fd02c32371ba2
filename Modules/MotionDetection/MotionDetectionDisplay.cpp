/*
 * Implements the module's display item: it paints the worker's current frame, scaled or unscaled
 * as the placement from display_geometry decides, with the ROI frame drawn on top, and it turns a
 * mouse drag into a new detector ROI. Every read of the worker's frame happens under the lock that
 * LockFrame returns. Module settings reach the detector through ApplyDetectorSettings, and a
 * finished drag writes the ROI into both the detector and the module before the ROI dialog and the
 * host view are refreshed. Showing or hiding the item switches the worker's overlay painting on or
 * off.
 */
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

CMotionDetectionDisplay::CMotionDetectionDisplay(CMotionDetectionModule* module)
    : module_(module), worker_(module, Detector) {
    RoiPen = QPen(Qt::black, 2, Qt::SolidLine);
    bitmap_ = MakeItemBitmap();
}

CMotionDetectionDisplay::~CMotionDetectionDisplay() = default;  // the worker stops first

// ---- Settings -------------------------------------------------------------------------------

void CMotionDetectionDisplay::ApplyDetectorSettings() {
    const int32_t mode = module_->MotionDetectionMode;
    Detector.SetMotionDetectionMode(mode);
    Detector.SetSolbelDetectionMode(module_->SolbelMode);
    // The other modes leave the detector's threshold at whatever value it last had.
    if (mode == Z_MOTION_ABS_DIFF)
        Detector.SetThresholdValue(module_->AbsDiffThreshold);
    else if (mode == Z_MOTION_ADAPTIVE_EDGE)
        Detector.SetThresholdValue(module_->AdaptureThreshold);
}

void CMotionDetectionDisplay::SetDetectorRoi(int32_t x, int32_t y, int32_t w, int32_t h) {
    Detector.SetRoi(x, y, w, h);
    // The module's fields get the same ROI as the detector, so the stored settings and the running
    // detection agree.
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
    // shown_ is atomic because frame threads read it through IsItemVisible to decide whether the
    // host view needs a refresh.
    shown_ = true;
    worker_.SetOverlayShown(true);
}

void CMotionDetectionDisplay::HideItem() {
    CDisplayItem::HideItem();
    shown_ = false;
    worker_.SetOverlayShown(false);
}

bool CMotionDetectionDisplay::IsItemVisible() { return shown_; }

const QImage* CMotionDetectionDisplay::GetItemBitmap() { return &bitmap_; }

void CMotionDetectionDisplay::SetFitToWindow(uint8_t fit) { FitToWindow = fit != 0; }

bool CMotionDetectionDisplay::ProvidesImage() { return true; }

QString CMotionDetectionDisplay::GetImageInfo(uint32_t& width, uint32_t& height, uint32_t& realDepth, uint32_t& depth,
                                              uint32_t& bytes) {
    // The lock is held for every read, so size, depth and format all describe the same frame even
    // if the worker swaps it meanwhile.
    const auto lock = worker_.LockFrame();
    const ZImage* frame = worker_.CurrentFrame();
    width = frame->GetImageWidth();
    height = frame->GetImageHeight();
    realDepth = frame->GetImageBitDepthReal();
    depth = frame->GetImageBitDepth();
    bytes = frame->GetImageSizeBytes();
    return QString::fromUtf16(ZImageFormatString(frame->GetImageFormat()));
}

void CMotionDetectionDisplay::GetZoom(int32_t& zx, int32_t& zy) { zx = zy = ZoomPercent; }

void CMotionDetectionDisplay::SetZoom(int32_t zx, int32_t) { ZoomPercent = zx; }

void CMotionDetectionDisplay::ResetZoom() { ZoomPercent = 100; }

ImagePlacement CMotionDetectionDisplay::Placement(const ZImage* frame) const {
    return PlaceImage(ItemRect, frame->GetImageWidth(), frame->GetImageHeight(), FitToWindow, ZoomPercent);
}

void CMotionDetectionDisplay::Draw(QPainter* dc) {
    if (dc == nullptr) return;
    const auto lock = worker_.LockFrame();
    const ZImage* image = worker_.CurrentFrame();
    const ImagePlacement placement = Placement(image);
    if (placement.scaled)
        Viewer.ShowScaledImage(dc, image, placement.top, placement.left, placement.width, placement.height);
    else
        Viewer.ShowImage(dc, image, placement.left, placement.top);

    Edges frame;
    // During a drag the frame follows the raw mouse points in item coordinates; otherwise the
    // stored ROI is mapped into the view through the current placement.
    if (Dragging && RoiDragEnabled) {
        frame = {DragStart.x, DragStart.y, DragCurrent.x, DragCurrent.y};
    } else {
        frame = RoiFrame(ItemRect, placement, module_->OffsetX, module_->OffsetY, module_->Width, module_->Height,
                         image->GetImageWidth(), image->GetImageHeight());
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
    // RoiArrow and any value not listed fall through to the cross cursor.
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
        const auto lock = worker_.LockFrame();
        // The lock covers only the placement, so the drag maths below does not hold up the worker.
        placement = Placement(worker_.CurrentFrame());
    }
    // A view that shows nothing (zoom 0) maps no drag: the ROI stays as it was.
    DragRect = DragInImage(DragStart, DragCurrent, ItemRect, placement).value_or(Edges{});
}

bool CMotionDetectionDisplay::OnMouseMove(uint32_t, int32_t x, int32_t y) {
    DragCurrent = {x, y};
    // A false return leaves the event to the host when no ROI drag is armed or no button is held.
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
    // Dragging ends even when the drag was disarmed meanwhile, for example by switching detection
    // on, and in that case no ROI is applied.
    Dragging = false;
    if (!RoiDragEnabled) return false;
    cursor_ = DragCursor::RoiArrow;
    // The release point is ignored: the rectangle is rebuilt from the last DragCurrent, which came
    // from the last mouse move or button press.
    UpdateDragRect();
    FinishDrag();
    return true;
}

void CMotionDetectionDisplay::FinishDrag() {
    const DragResult result = ResolveDrag(DragRect);
    // WholeImage is sent as a zero ROI; any other result kind sets nothing, yet it still disarms
    // the drag.
    if (result.kind == DragResult::WholeImage)
        SetDetectorRoi(0, 0, 0, 0);
    else if (result.kind == DragResult::Roi)
        SetDetectorRoi(result.x, result.y, result.width, result.height);
    // One drag defines one ROI; the user arms the next one.
    if (module_->RoiDialog != nullptr) module_->RoiDialog->DisarmDrag();
    RoiDragEnabled = false;
}
