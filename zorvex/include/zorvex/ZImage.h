#pragma once
// ZImage: an image of the Zorvex imaging library, handled by pointer, created and freed through
// the library's factory.
//
// Formats: Mono8 (8 bits), Mono16 (16 bits stored, 9..16 significant), BGR24, RGB24 and BGRA32
// (8 bits per channel). Rows are packed (the stride is width x bytes per pixel) and the pixel
// buffer starts at GetRedChannel(). Bit depths count bits per channel, so the maximum gray value
// of any image is 2^GetImageBitDepthReal() - 1. The buffer is 64-byte aligned and is kept by
// ReallocateImage when it is already large enough, so a stream of equal frames never allocates.

#include <cstddef>
#include <cstdint>

enum eZImageFormat : uint32_t {
    Z_FORMAT_UNKNOWN = 0,
    Z_FORMAT_MONO8 = 1,
    Z_FORMAT_MONO16 = 2,
    Z_FORMAT_BGR24 = 3,
    Z_FORMAT_RGB24 = 4,
    Z_FORMAT_BGRA32 = 5,
};

// The display name of a format ("Mono8", "Mono16", "BGR24", "RGB24", "BGRA32"; "Unknown format").
const char16_t* ZImageFormatString(uint32_t format);

// Bytes per pixel of a format; 0 for an unknown one.
uint32_t ZImageBytesPerPixel(uint32_t format);

class ZImage {
public:
    static ZImage* CreateZImage();
    static void DeleteZImage(ZImage* image);
    // `dst` becomes a full copy of `src` (pixels, geometry, format, timestamp). False on null
    // arguments or when `dst` cannot hold the pixels.
    static bool CloneZImage(const ZImage* src, ZImage* dst);

    uint32_t GetImageWidth() const { return width_; }
    uint32_t GetImageHeight() const { return height_; }
    uint32_t GetImageBitDepth() const { return bitDepth_; }
    uint32_t GetImageBitDepthReal() const { return bitDepthReal_; }
    uint32_t GetImageSizeBytes() const { return sizeBytes_; }
    uint32_t GetImageFormat() const { return format_; }
    uint32_t GetBytesPerPixel() const { return ZImageBytesPerPixel(format_); }
    uint32_t GetStride() const { return width_ * GetBytesPerPixel(); }

    // Start of the pixel buffer; null while the image has none.
    uint8_t* GetRedChannel() { return sizeBytes_ != 0 ? data_ : nullptr; }
    const uint8_t* GetRedChannel() const { return sizeBytes_ != 0 ? data_ : nullptr; }

    // Sizes the buffer for these values. Fails, leaving the image as it was, for a format it does
    // not know, bit depths that do not fit the format (Mono8 8/8, Mono16 16 with a real depth of
    // 9..16, colour formats 8/8) or a size beyond 2^31 bytes. Width or height 0 gives an image
    // without pixels. The contents of a reallocated buffer are unspecified.
    bool ReallocateImage(uint32_t width, uint32_t height, uint32_t bitDepth, uint32_t bitDepthReal, uint32_t format);

    // Frame timestamp: seconds since 1970 UTC, milliseconds and microseconds.
    int32_t GetTimestamp() const { return seconds_; }
    uint16_t GetTimestampMS() const { return milliseconds_; }
    uint16_t GetTimestampUS() const { return microseconds_; }
    void SetTimestamp(int32_t seconds, uint16_t milliseconds, uint16_t microseconds);

    // The capacity of the buffer in bytes (at least GetImageSizeBytes()).
    size_t GetCapacityBytes() const { return capacity_; }

    ZImage(const ZImage&) = delete;
    ZImage& operator=(const ZImage&) = delete;

private:
    ZImage() = default;
    ~ZImage();

    uint8_t* data_ = nullptr;
    size_t capacity_ = 0;
    uint32_t width_ = 0;
    uint32_t height_ = 0;
    uint32_t bitDepth_ = 0;
    uint32_t bitDepthReal_ = 0;
    uint32_t sizeBytes_ = 0;
    uint32_t format_ = Z_FORMAT_UNKNOWN;
    int32_t seconds_ = 0;
    uint16_t milliseconds_ = 0;
    uint16_t microseconds_ = 0;
};
