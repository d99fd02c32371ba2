#pragma once
// Helpers shared by the imaging library's tests: owned images and random pixel filling.

#include "zorvex/ZImage.h"

#include <cstring>
#include <memory>
#include <random>

struct ZImageDeleter {
    void operator()(ZImage* image) const { ZImage::DeleteZImage(image); }
};
using ZImagePtr = std::unique_ptr<ZImage, ZImageDeleter>;

inline ZImagePtr NewImage() { return ZImagePtr(ZImage::CreateZImage()); }

// An image of this geometry; its pixels are left as the allocation gives them.
inline ZImagePtr NewImage(uint32_t width, uint32_t height, uint32_t format, uint32_t realDepth = 8) {
    ZImagePtr image = NewImage();
    const uint32_t depth = format == Z_FORMAT_MONO16 ? 16 : 8;
    if (!image->ReallocateImage(width, height, depth, realDepth, format)) return nullptr;
    return image;
}

// Writes pixel `index` of a Mono8 or Mono16 image.
inline void SetLevel(ZImage& image, size_t index, uint32_t level) {
    if (image.GetImageFormat() == Z_FORMAT_MONO16) {
        const auto value = static_cast<uint16_t>(level);
        std::memcpy(image.GetRedChannel() + 2 * index, &value, sizeof value);
    } else {
        image.GetRedChannel()[index] = static_cast<uint8_t>(level);
    }
}

// Fills every byte (colour images) or every level from 0 to the maximum gray (mono images)
// uniformly at random.
inline void FillRandom(ZImage& image, std::mt19937& rng) {
    if (image.GetImageFormat() == Z_FORMAT_MONO16) {
        std::uniform_int_distribution<uint32_t> level(0, (1u << image.GetImageBitDepthReal()) - 1);
        for (size_t i = 0; i < size_t{image.GetImageWidth()} * image.GetImageHeight(); ++i)
            SetLevel(image, i, level(rng));
        return;
    }
    std::uniform_int_distribution<uint32_t> byte(0, 255);
    for (uint32_t i = 0; i < image.GetImageSizeBytes(); ++i) image.GetRedChannel()[i] = static_cast<uint8_t>(byte(rng));
}
