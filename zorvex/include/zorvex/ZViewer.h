#pragma once
// ZViewer: draws images onto a QPainter. Mono16 images are scaled by their real bit depth for
// display. Keeps its conversion buffer between calls.

#include <cstdint>
#include <memory>

class QPainter;
class ZImage;

class ZViewer {
public:
    ZViewer();
    ~ZViewer();
    ZViewer(const ZViewer&) = delete;
    ZViewer& operator=(const ZViewer&) = delete;

    // Draws the image 1:1 with its top-left corner at (left, top). False for a null painter or an
    // empty image.
    bool ShowImage(QPainter* dc, const ZImage* image, int left, int top);
    // Draws the image scaled into width x height at (left, top); note the argument order.
    bool ShowScaledImage(QPainter* dc, const ZImage* image, int top, int left, int width, int height);

private:
    struct Buffer;
    std::unique_ptr<Buffer> buffer_;
};
