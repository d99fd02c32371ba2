/*
 * Manages one pixel buffer per image. ReallocateImage checks the format's bit depths and a limit
 * below 2^31 bytes, and allocates a new 64-byte-aligned block only when the size exceeds the
 * current capacity, so shrinking keeps the old block. It then records the geometry. CloneZImage
 * reuses ReallocateImage, copies the bytes and the timestamp. The format helpers map codes to
 * names and pixel sizes, with 0 bytes for unknown codes.
 */
#include "zorvex/ZImage.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {
constexpr size_t kAlignment = 64;
constexpr uint64_t kMaxBytes = uint64_t{1} << 31;

// Mono16 must declare 16 bits, of which 9 to 16 are used. Every other known format is 8 and 8, and
// unknown formats are refused.
bool DepthsFit(uint32_t format, uint32_t bitDepth, uint32_t bitDepthReal) {
    switch (format) {
    case Z_FORMAT_MONO16: return bitDepth == 16 && bitDepthReal >= 9 && bitDepthReal <= 16;
    case Z_FORMAT_MONO8:
    case Z_FORMAT_BGR24:
    case Z_FORMAT_RGB24:
    case Z_FORMAT_BGRA32: return bitDepth == 8 && bitDepthReal == 8;
    default: return false;
    }
}
}  // namespace

const char16_t* ZImageFormatString(uint32_t format) {
    switch (format) {
    case Z_FORMAT_MONO8: return u"Mono8";
    case Z_FORMAT_MONO16: return u"Mono16";
    case Z_FORMAT_BGR24: return u"BGR24";
    case Z_FORMAT_RGB24: return u"RGB24";
    case Z_FORMAT_BGRA32: return u"BGRA32";
    default: return u"Unknown format";
    }
}

uint32_t ZImageBytesPerPixel(uint32_t format) {
    switch (format) {
    case Z_FORMAT_MONO8: return 1;
    case Z_FORMAT_MONO16: return 2;
    case Z_FORMAT_BGR24:
    case Z_FORMAT_RGB24: return 3;
    case Z_FORMAT_BGRA32: return 4;
    default: return 0;
    }
}

ZImage* ZImage::CreateZImage() { return new (std::nothrow) ZImage(); }

void ZImage::DeleteZImage(ZImage* image) { delete image; }

ZImage::~ZImage() { std::free(data_); }

bool ZImage::ReallocateImage(uint32_t width, uint32_t height, uint32_t bitDepth, uint32_t bitDepthReal,
                             uint32_t format) {
    if (!DepthsFit(format, bitDepth, bitDepthReal)) return false;
    const uint64_t bytes = uint64_t{width} * height * ZImageBytesPerPixel(format);
    if (bytes >= kMaxBytes) return false;
    if (bytes > capacity_) {
        // aligned_alloc needs a size that is a multiple of the alignment, so 100 bytes becomes
        // 128.
        const size_t rounded = (static_cast<size_t>(bytes) + kAlignment - 1) / kAlignment * kAlignment;
        void* fresh = std::aligned_alloc(kAlignment, rounded);
        // On failure the old buffer and geometry stay as they were.
        if (fresh == nullptr) return false;
        // The old pixels are not carried over.
        std::free(data_);
        data_ = static_cast<uint8_t*>(fresh);
        capacity_ = rounded;
    }
    width_ = width;
    height_ = height;
    bitDepth_ = bitDepth;
    bitDepthReal_ = bitDepthReal;
    format_ = format;
    sizeBytes_ = static_cast<uint32_t>(bytes);
    return true;
}

void ZImage::SetTimestamp(int32_t seconds, uint16_t milliseconds, uint16_t microseconds) {
    seconds_ = seconds;
    milliseconds_ = milliseconds;
    microseconds_ = microseconds;
}

bool ZImage::CloneZImage(const ZImage* src, ZImage* dst) {
    if (src == nullptr || dst == nullptr) return false;
    // Cloning an image onto itself changes nothing.
    if (src == dst) return true;
    if (src->format_ == Z_FORMAT_UNKNOWN) {
        // An empty image copies as an empty image.
        dst->width_ = dst->height_ = dst->bitDepth_ = dst->bitDepthReal_ = dst->sizeBytes_ = 0;
        dst->format_ = Z_FORMAT_UNKNOWN;
    } else {
        if (!dst->ReallocateImage(src->width_, src->height_, src->bitDepth_, src->bitDepthReal_, src->format_))
            return false;
        // A zero-byte image skips the copy.
        if (src->sizeBytes_ != 0) std::memcpy(dst->data_, src->data_, src->sizeBytes_);
    }
    dst->SetTimestamp(src->seconds_, src->milliseconds_, src->microseconds_);
    return true;
}
