/*
 * Unit tests for ZImage. They cover the initial empty state, buffer sizing and alignment for each
 * format, reuse of a buffer that is already large enough, refusal of unsupported geometry without
 * changing the image, and CloneZImage. Images come from the NewImage and FillRandom helpers.
 */
#include "ZImageTestSupport.h"

#include <gtest/gtest.h>

#include <string>

TEST(ZImage, StartsEmpty) {
    ZImagePtr image = NewImage();
    EXPECT_EQ(image->GetImageWidth(), 0u);
    EXPECT_EQ(image->GetImageHeight(), 0u);
    EXPECT_EQ(image->GetImageSizeBytes(), 0u);
    EXPECT_EQ(image->GetImageFormat(), uint32_t{Z_FORMAT_UNKNOWN});
    EXPECT_EQ(image->GetRedChannel(), nullptr);
}

TEST(ZImage, ReallocateSizesEachFormat) {
    struct Row {
        uint32_t format, depth, real, bytesPerPixel;
        const char16_t* name;
    };
    const Row rows[] = {
        {Z_FORMAT_MONO8, 8, 8, 1, u"Mono8"},   {Z_FORMAT_MONO16, 16, 12, 2, u"Mono16"},
        {Z_FORMAT_BGR24, 8, 8, 3, u"BGR24"},   {Z_FORMAT_RGB24, 8, 8, 3, u"RGB24"},
        {Z_FORMAT_BGRA32, 8, 8, 4, u"BGRA32"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.format);
        ZImagePtr image = NewImage();
        ASSERT_TRUE(image->ReallocateImage(7, 3, row.depth, row.real, row.format));
        // For a 7x3 image the buffer holds 21 pixels times the bytes per pixel, for example 63
        // bytes for BGR24. The stride is packed at 7 times the bytes per pixel.
        EXPECT_EQ(image->GetImageSizeBytes(), 21 * row.bytesPerPixel);
        EXPECT_EQ(image->GetStride(), 7 * row.bytesPerPixel);
        EXPECT_EQ(image->GetImageBitDepth(), row.depth);
        EXPECT_EQ(image->GetImageBitDepthReal(), row.real);
        // The pixel buffer start must fall on a 64-byte boundary.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(image->GetRedChannel()) % 64, 0u);
        EXPECT_EQ(std::u16string(ZImageFormatString(row.format)), std::u16string(row.name));
    }
    EXPECT_EQ(std::u16string(ZImageFormatString(99)), u"Unknown format");
}

TEST(ZImage, ReallocateKeepsALargeEnoughBuffer) {
    ZImagePtr image = NewImage(640, 480, Z_FORMAT_BGR24);
    const uint8_t* buffer = image->GetRedChannel();
    // Mono8 at 640x480 needs a third of the BGR24 buffer, and BGR24 again needs exactly that
    // buffer, so both calls must keep the same pointer.
    ASSERT_TRUE(image->ReallocateImage(640, 480, 8, 8, Z_FORMAT_MONO8));
    EXPECT_EQ(image->GetRedChannel(), buffer);
    ASSERT_TRUE(image->ReallocateImage(640, 480, 8, 8, Z_FORMAT_BGR24));
    EXPECT_EQ(image->GetRedChannel(), buffer);
    ASSERT_TRUE(image->ReallocateImage(641, 480, 8, 8, Z_FORMAT_BGR24));
    // The new size exceeds the old capacity, so only the capacity is checked and the pointer may
    // change.
    EXPECT_GE(image->GetCapacityBytes(), size_t{641} * 480 * 3);
}

TEST(ZImage, ReallocateRefusesWhatDoesNotFitAndKeepsTheImage) {
    struct Row {
        const char* name;
        uint32_t width, height, depth, real, format;
    };
    // 65536 x 32768 Mono8 pixels come to exactly 2^31 bytes, which must be refused.
    const Row rows[] = {
        {"unknown format", 4, 4, 8, 8, 42},
        {"Mono8 with 16 bits", 4, 4, 16, 16, Z_FORMAT_MONO8},
        {"Mono16 with 8 real bits", 4, 4, 16, 8, Z_FORMAT_MONO16},
        {"Mono16 with 17 real bits", 4, 4, 16, 17, Z_FORMAT_MONO16},
        {"colour with 16 bits", 4, 4, 16, 16, Z_FORMAT_BGR24},
        {"2^31 bytes or more", 65536, 32768, 8, 8, Z_FORMAT_MONO8},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The starting image is 5x2 Mono16 with 10 real bits, which is 20 bytes, and every refused
        // call must leave all of these values as they were.
        ZImagePtr image = NewImage(5, 2, Z_FORMAT_MONO16, 10);
        EXPECT_FALSE(image->ReallocateImage(row.width, row.height, row.depth, row.real, row.format));
        EXPECT_EQ(image->GetImageWidth(), 5u);
        EXPECT_EQ(image->GetImageFormat(), uint32_t{Z_FORMAT_MONO16});
        EXPECT_EQ(image->GetImageBitDepthReal(), 10u);
        EXPECT_EQ(image->GetImageSizeBytes(), 20u);
    }
}

TEST(ZImage, CloneCopiesPixelsGeometryAndTimestamp) {
    // The fixed seed makes the random pixels the same on every run.
    std::mt19937 rng(5);
    ZImagePtr src = NewImage(9, 5, Z_FORMAT_MONO16, 12);
    FillRandom(*src, rng);
    src->SetTimestamp(-5, 999, 1);
    // The destination starts as a differently shaped BGRA32 image, so the clone must reshape it
    // and not merely copy into it.
    ZImagePtr dst = NewImage(2, 2, Z_FORMAT_BGRA32);
    ASSERT_TRUE(ZImage::CloneZImage(src.get(), dst.get()));
    EXPECT_EQ(dst->GetImageWidth(), 9u);
    EXPECT_EQ(dst->GetImageHeight(), 5u);
    EXPECT_EQ(dst->GetImageBitDepthReal(), 12u);
    EXPECT_EQ(dst->GetImageFormat(), uint32_t{Z_FORMAT_MONO16});
    EXPECT_EQ(0, std::memcmp(dst->GetRedChannel(), src->GetRedChannel(), src->GetImageSizeBytes()));
    EXPECT_EQ(dst->GetTimestamp(), -5);
    EXPECT_EQ(dst->GetTimestampMS(), 999);
    EXPECT_EQ(dst->GetTimestampUS(), 1);

    ZImagePtr empty = NewImage();
    // Cloning an image with no pixels succeeds and leaves the destination empty with an unknown
    // format.
    ASSERT_TRUE(ZImage::CloneZImage(empty.get(), dst.get()));
    EXPECT_EQ(dst->GetRedChannel(), nullptr);
    EXPECT_EQ(dst->GetImageFormat(), uint32_t{Z_FORMAT_UNKNOWN});
    EXPECT_FALSE(ZImage::CloneZImage(nullptr, dst.get()));
    EXPECT_FALSE(ZImage::CloneZImage(src.get(), nullptr));
}
