#include "zorvex/ZViewer.h"

#include "zorvex/ZImage.h"

#include <QImage>
#include <QPainter>
#include <algorithm>

struct ZViewer::Buffer {
    QImage image;  // conversions that Qt cannot draw straight from the pixels

    // The buffer as a w x h image of `format`, reallocated only when that changes.
    QImage& Sized(int width, int height, QImage::Format format) {
        if (image.width() != width || image.height() != height || image.format() != format)
            image = QImage(width, height, format);
        return image;
    }

    // A QImage showing `image`: a view of its pixels where Qt has the format, else a conversion
    // in the buffer. Null for an image without pixels or of an unknown format.
    QImage Displayable(const ZImage* image);
};

namespace {

// Mono16 levels to 8 bits by the real depth (levels above the maximum show white).
void Mono16ToGray8(const ZImage& src, QImage& dst) {
    const uint32_t maxGray = (uint32_t{1} << src.GetImageBitDepthReal()) - 1;
    const auto* pixels = reinterpret_cast<const uint16_t*>(src.GetRedChannel());
    for (int y = 0; y < dst.height(); ++y) {
        const uint16_t* in = pixels + static_cast<size_t>(y) * src.GetImageWidth();
        uchar* out = dst.scanLine(y);
        for (int x = 0; x < dst.width(); ++x)
            out[x] = static_cast<uchar>((std::min<uint32_t>(in[x], maxGray) * 255 + maxGray / 2) / maxGray);
    }
}

// BGRA32 to opaque RGB32 (the same byte order, alpha forced to 255).
void Bgra32ToRgb32(const ZImage& src, QImage& dst) {
    const auto* pixels = reinterpret_cast<const uint32_t*>(src.GetRedChannel());
    for (int y = 0; y < dst.height(); ++y) {
        const uint32_t* in = pixels + static_cast<size_t>(y) * src.GetImageWidth();
        auto* out = reinterpret_cast<uint32_t*>(dst.scanLine(y));
        for (int x = 0; x < dst.width(); ++x) out[x] = in[x] | 0xff000000u;
    }
}

}  // namespace

ZViewer::ZViewer() : buffer_(std::make_unique<Buffer>()) {}

ZViewer::~ZViewer() = default;

bool ZViewer::ShowImage(QPainter* dc, const ZImage* image, int left, int top) {
    if (dc == nullptr || !dc->isActive()) return false;
    const QImage shown = buffer_->Displayable(image);
    if (shown.isNull()) return false;
    dc->drawImage(QPoint(left, top), shown);
    return true;
}

bool ZViewer::ShowScaledImage(QPainter* dc, const ZImage* image, int top, int left, int width, int height) {
    if (dc == nullptr || !dc->isActive() || width <= 0 || height <= 0) return false;
    const QImage shown = buffer_->Displayable(image);
    if (shown.isNull()) return false;
    dc->drawImage(QRect(left, top, width, height), shown);
    return true;
}

QImage ZViewer::Buffer::Displayable(const ZImage* image) {
    if (image == nullptr || image->GetRedChannel() == nullptr) return {};
    const int width = static_cast<int>(image->GetImageWidth());
    const int height = static_cast<int>(image->GetImageHeight());
    const uchar* pixels = image->GetRedChannel();
    const qsizetype stride = image->GetStride();
    switch (image->GetImageFormat()) {
    case Z_FORMAT_MONO8: return QImage(pixels, width, height, stride, QImage::Format_Grayscale8);
    case Z_FORMAT_RGB24: return QImage(pixels, width, height, stride, QImage::Format_RGB888);
    case Z_FORMAT_BGR24: return QImage(pixels, width, height, stride, QImage::Format_BGR888);
    case Z_FORMAT_MONO16: {
        QImage& out = Sized(width, height, QImage::Format_Grayscale8);
        Mono16ToGray8(*image, out);
        return out;
    }
    case Z_FORMAT_BGRA32: {
        QImage& out = Sized(width, height, QImage::Format_RGB32);
        Bgra32ToRgb32(*image, out);
        return out;
    }
    default: return {};
    }
}
