#pragma once
// Plain, per-pixel versions of the imaging measures, written straight from their definitions:
// doubles for thresholds, a bounds test per pixel, no chunking. The fast kernels (Kernels.h)
// must give exactly the same results; the tests compare the two.

#include "zorvex/ZImage.h"
#include "zorvex/ZMotionDetection.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace zorvex::reference {

// The gray value of pixel (x, y) of a Mono8 or Mono16 image.
inline uint32_t At(const ZImage& image, int64_t x, int64_t y) {
    const size_t index = static_cast<size_t>(y) * image.GetImageWidth() + static_cast<size_t>(x);
    if (image.GetImageFormat() == Z_FORMAT_MONO8) return image.GetRedChannel()[index];
    uint16_t value;
    std::memcpy(&value, image.GetRedChannel() + 2 * index, sizeof value);
    return value;
}

inline double MaxGray(const ZImage& image) { return static_cast<double>((1u << image.GetImageBitDepthReal()) - 1); }

// T = percent x maxGray / 100.
inline double PixelThreshold(double percent, const ZImage& image) { return percent * MaxGray(image) / 100.0; }

// BT.601 gray of one colour pixel of a colour image, in 8-bit fixed point, rounded.
inline uint8_t GrayPixel(const ZImage& image, size_t index) {
    const uint8_t* p = image.GetRedChannel() + index * image.GetBytesPerPixel();
    uint32_t r = p[2], g = p[1], b = p[0];  // BGR24 and BGRA32
    if (image.GetImageFormat() == Z_FORMAT_RGB24) {
        r = p[0];
        b = p[2];
    }
    return static_cast<uint8_t>((r * 77 + g * 150 + b * 29 + 128) / 256);
}

inline double MeanGray(const ZImage& gray, ZRect area) {
    uint64_t sum = 0;
    for (int64_t y = area.y; y < area.y + area.h; ++y)
        for (int64_t x = area.x; x < area.x + area.w; ++x) sum += At(gray, x, y);
    return static_cast<double>(sum) / (static_cast<double>(area.w) * area.h);
}

struct AbsDiffResult {
    double value = 0;  // pixels with |a - b| > T
    double level = 0;  // mean |a - b|
};
inline AbsDiffResult AbsDiff(const ZImage& a, const ZImage& b, ZRect area, double percent) {
    const double t = PixelThreshold(percent, a);
    uint64_t count = 0, sum = 0;
    for (int64_t y = area.y; y < area.y + area.h; ++y) {
        for (int64_t x = area.x; x < area.x + area.w; ++x) {
            const int64_t d = std::llabs(int64_t{At(a, x, y)} - int64_t{At(b, x, y)});
            sum += static_cast<uint64_t>(d);
            if (static_cast<double>(d) > t) ++count;
        }
    }
    return {static_cast<double>(count), static_cast<double>(sum) / (static_cast<double>(area.w) * area.h)};
}

// Pixel (x, y) is a Sobel edge: its 3x3 neighbourhood lies inside the image and its magnitude
// divided by the kernel gain exceeds T.
inline bool IsEdge(const ZImage& image, int64_t x, int64_t y, int32_t mode, double t) {
    if (x < 1 || y < 1 || x + 1 >= image.GetImageWidth() || y + 1 >= image.GetImageHeight()) return false;
    auto p = [&](int64_t dx, int64_t dy) { return int64_t{At(image, x + dx, y + dy)}; };
    const int64_t gx = (p(1, -1) + 2 * p(1, 0) + p(1, 1)) - (p(-1, -1) + 2 * p(-1, 0) + p(-1, 1));
    const int64_t gy = (p(-1, 1) + 2 * p(0, 1) + p(1, 1)) - (p(-1, -1) + 2 * p(0, -1) + p(1, -1));
    double magnitude = 0, gain = 4;
    switch (mode) {
    case Z_SOBEL_VERTICAL: magnitude = static_cast<double>(std::llabs(gx)); break;
    case Z_SOBEL_HORIZONTAL: magnitude = static_cast<double>(std::llabs(gy)); break;
    default:
        magnitude = static_cast<double>(std::llabs(gx) + std::llabs(gy));
        gain = 8;
        break;
    }
    return magnitude / gain > t;
}

// Edge count over the area; with a background, only edges of `image` that are not edges of
// the background count. `mask` (if given) becomes the image-sized mask: 255 at counted pixels.
inline double EdgeCount(const ZImage& image, const ZImage* background, ZRect area, int32_t mode, double percent,
                        std::vector<uint8_t>* mask) {
    const double t = PixelThreshold(percent, image);
    if (mask != nullptr) mask->assign(size_t{image.GetImageWidth()} * image.GetImageHeight(), 0);
    uint64_t count = 0;
    for (int64_t y = area.y; y < area.y + area.h; ++y) {
        for (int64_t x = area.x; x < area.x + area.w; ++x) {
            bool edge = IsEdge(image, x, y, mode, t);
            if (background != nullptr && IsEdge(*background, x, y, mode, t)) edge = false;
            if (!edge) continue;
            ++count;
            if (mask != nullptr) (*mask)[static_cast<size_t>(y) * image.GetImageWidth() + static_cast<size_t>(x)] = 255;
        }
    }
    return static_cast<double>(count);
}

// One sigma-delta step of a background level towards a frame level.
inline uint32_t StepTowards(uint32_t background, uint32_t gray) {
    if (gray > background) return background + 1;
    if (gray < background) return background - 1;
    return background;
}

// The target after an overlay: every pixel under a non-zero mask byte takes the colour in the
// target's channel order (BGR24, RGB24, BGRA32), or for a Mono8 target the colour's gray.
inline std::vector<uint8_t> Overlay(const ZImage& target, const ZImage& mask, uint8_t red, uint8_t green,
                                    uint8_t blue) {
    std::vector<uint8_t> out(target.GetRedChannel(), target.GetRedChannel() + target.GetImageSizeBytes());
    const size_t bpp = target.GetBytesPerPixel();
    for (size_t i = 0; i < size_t{mask.GetImageWidth()} * mask.GetImageHeight(); ++i) {
        if (mask.GetRedChannel()[i] == 0) continue;
        uint8_t* p = out.data() + i * bpp;
        switch (target.GetImageFormat()) {
        case Z_FORMAT_MONO8: p[0] = static_cast<uint8_t>((red * 77 + green * 150 + blue * 29 + 128) / 256); break;
        case Z_FORMAT_RGB24:
            p[0] = red;
            p[1] = green;
            p[2] = blue;
            break;
        default:  // BGR24, BGRA32 (alpha kept)
            p[0] = blue;
            p[1] = green;
            p[2] = red;
            break;
        }
    }
    return out;
}

}  // namespace zorvex::reference
