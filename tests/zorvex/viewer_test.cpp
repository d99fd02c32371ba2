/*
 * Draws one-pixel images of each format onto black QImage canvases through ZViewer and reads the
 * canvas pixels back. The tests check the colour mapping per format, the placement of 1:1 and
 * scaled drawing, and the cases the viewer refuses.
 */
#include "ZImageTestSupport.h"
#include "zorvex/ZViewer.h"

#include <gtest/gtest.h>
#include <QImage>
#include <QPainter>

#include <vector>

namespace {

// A black canvas, the image drawn 1:1 at (2, 1).
QImage Drawn(const ZImage* image) {
    QImage canvas(8, 6, QImage::Format_RGB32);
    canvas.fill(Qt::black);
    QPainter painter(&canvas);
    ZViewer viewer;
    EXPECT_TRUE(viewer.ShowImage(&painter, image, 2, 1));
    painter.end();
    return canvas;
}

// The byte count must match the format's bytes per pixel, because the bytes are copied straight
// into a buffer sized for a single pixel.
ZImagePtr OnePixel(uint32_t format, std::vector<uint8_t> bytes, uint32_t realDepth = 8) {
    ZImagePtr image = NewImage(1, 1, format, realDepth);
    std::memcpy(image->GetRedChannel(), bytes.data(), bytes.size());
    return image;
}

}  // namespace

TEST(ZViewer, DrawsEachFormatInItsColours) {
    struct Row {
        const char* name;
        uint32_t format;
        uint32_t realDepth;
        std::vector<uint8_t> bytes;
        QRgb expected;
    };
    // On a little-endian host the Mono16 bytes {0xFF, 0x0F} read as 4095, the 12-bit maximum,
    // which is drawn white. {0x00, 0x08} reads as 2048, and 2048 / 4095 of 255 rounds to 128. With
    // a real depth of 10 the maximum is 1023, so 2048 lies above it and is drawn white.
    const Row rows[] = {
        {"Mono8", Z_FORMAT_MONO8, 8, {100}, qRgb(100, 100, 100)},
        {"Mono16 maximum of 12 bits is white", Z_FORMAT_MONO16, 12, {0xFF, 0x0F}, qRgb(255, 255, 255)},
        {"Mono16 half of 12 bits", Z_FORMAT_MONO16, 12, {0x00, 0x08}, qRgb(128, 128, 128)},
        {"Mono16 above the real depth shows white", Z_FORMAT_MONO16, 10, {0x00, 0x08}, qRgb(255, 255, 255)},
        {"BGR24", Z_FORMAT_BGR24, 8, {10, 20, 30}, qRgb(30, 20, 10)},
        {"RGB24", Z_FORMAT_RGB24, 8, {10, 20, 30}, qRgb(10, 20, 30)},
        {"BGRA32 is drawn opaque", Z_FORMAT_BGRA32, 8, {10, 20, 30, 0}, qRgb(30, 20, 10)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ZImagePtr image = OnePixel(row.format, row.bytes, row.realDepth);
        const QImage canvas = Drawn(image.get());
        EXPECT_EQ(canvas.pixel(2, 1), row.expected);
        // The black neighbours left of, right of and above (2, 1) show that the pixel was drawn
        // 1:1 and not spread.
        EXPECT_EQ(canvas.pixel(1, 1), qRgb(0, 0, 0));
        EXPECT_EQ(canvas.pixel(3, 1), qRgb(0, 0, 0));
        EXPECT_EQ(canvas.pixel(2, 0), qRgb(0, 0, 0));
    }
}

TEST(ZViewer, ScaledDrawingFillsTheRectangleGivenTopFirst) {
    ZImagePtr image = OnePixel(Z_FORMAT_RGB24, {200, 0, 0});
    QImage canvas(10, 6, QImage::Format_RGB32);
    canvas.fill(Qt::black);
    QPainter painter(&canvas);
    ZViewer viewer;
    // The call passes top before left, so the 4x2 rectangle covers x 5..8 and y 1..2, and every
    // other pixel stays black.
    ASSERT_TRUE(viewer.ShowScaledImage(&painter, image.get(), 1, 5, 4, 2));  // top 1, left 5
    painter.end();
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 10; ++x) {
            const bool inside = x >= 5 && x < 9 && y >= 1 && y < 3;
            EXPECT_EQ(canvas.pixel(x, y), inside ? qRgb(200, 0, 0) : qRgb(0, 0, 0)) << x << "," << y;
        }
    }
}

TEST(ZViewer, RefusesWhatItCannotDraw) {
    ZImagePtr image = OnePixel(Z_FORMAT_MONO8, {1});
    ZImagePtr empty = NewImage();
    QImage canvas(4, 4, QImage::Format_RGB32);
    ZViewer viewer;
    QPainter inactive;
    EXPECT_FALSE(viewer.ShowImage(nullptr, image.get(), 0, 0));
    // A default-constructed QPainter has no paint device and is inactive, so drawing with it must
    // be refused just as a null painter is.
    EXPECT_FALSE(viewer.ShowImage(&inactive, image.get(), 0, 0));
    QPainter painter(&canvas);
    EXPECT_FALSE(viewer.ShowImage(&painter, empty.get(), 0, 0));
    EXPECT_FALSE(viewer.ShowImage(&painter, nullptr, 0, 0));
    // A scaled target of width 0 is refused even though the painter and the image are valid.
    EXPECT_FALSE(viewer.ShowScaledImage(&painter, image.get(), 0, 0, 0, 4));
}
