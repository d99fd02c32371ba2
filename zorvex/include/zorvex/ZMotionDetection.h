#pragma once
// ZMotionDetection: gray conversion, the four motion measures, the moving background and edge
// overlays.
//
// Thresholds: SetThresholdValue takes a percent of the image's maximum gray value
// (maxGray = 2^realDepth - 1); the pixel threshold is T = threshold x maxGray / 100.
// Measured area: the ROI (SetRoi) clipped to the image; width or height 0 means the whole image,
// a negative width or height an empty area. Initially: threshold 30.0, modes 0, ROI 0,0,0,0.
// A measure fails (returns false) for a null, empty or non-gray (Mono8/Mono16) input, images that
// differ in size, format or bit depths where two are compared, or a ROI that lies wholly outside
// the image; it then leaves its outputs untouched.
// Settings may be changed from another thread while a measure runs; each call reads them once.
// No call allocates once the output images have their size.
//
// Edge masks are mostly empty. The mask forms of EdgeDetect and AdaptiveEdgeDetect keep a note of
// which blocks of 64 pixels of the mask they wrote edges into. Called again with the same mask
// and the same measured area, they rewrite only the blocks that held or now hold edges, and
// OverlayImage with that mask visits only the blocks that hold edges. So a mask that such a call
// has written must not be written by anyone else until the next call, unless ForgetMask is called
// first. The mask forms, ForgetMask and OverlayImage of one detector are called on one thread.

#include <atomic>
#include <cstdint>
#include <vector>

class ZImage;

enum eZMotionDetectionMode : int32_t {
    Z_MOTION_MEAN_GRAY = 0,
    Z_MOTION_ABS_DIFF = 1,
    Z_MOTION_EDGE = 2,
    Z_MOTION_ADAPTIVE_EDGE = 3,
};

enum eZSobelMode : int32_t {
    Z_SOBEL_VERTICAL = 0,    // |Gx|, kernel gain 4
    Z_SOBEL_HORIZONTAL = 1,  // |Gy|, kernel gain 4
    Z_SOBEL_BOTH = 2,        // |Gx| + |Gy|, kernel gain 8
};

// The measured rectangle of a ROI on an image of the given size (clipped; w or h 0 = whole
// image). Empty (w or h 0) when nothing of the ROI lies on the image.
struct ZRect {
    int32_t x = 0, y = 0, w = 0, h = 0;
    bool Empty() const { return w <= 0 || h <= 0; }
};
ZRect ZClipRoi(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t imageWidth, uint32_t imageHeight);

class ZMotionDetection {
public:
    ZMotionDetection() = default;

    void SetMotionDetectionMode(int32_t mode) { mode_ = mode; }
    int32_t GetMotionDetectionMode() const { return mode_; }
    void SetSolbelDetectionMode(int32_t mode) { sobelMode_ = mode; }
    int32_t GetSolbelDetectionMode() const { return sobelMode_; }
    void SetThresholdValue(double percent) { threshold_ = percent; }
    double GetThresholdValue() const { return threshold_; }

    // GetRoi returns the values of the last SetRoi, as a consistent set.
    void SetRoi(int32_t x, int32_t y, int32_t w, int32_t h);
    void GetRoi(int32_t& x, int32_t& y, int32_t& w, int32_t& h) const;

    // dst = Mono8 BT.601 gray of a colour image (rounded, within 1 of the exact value), or a copy
    // of a Mono8/Mono16 image keeping its bit depths. dst keeps src's timestamp. A colour image
    // cannot be converted onto itself.
    bool ConvertToGray(const ZImage* src, ZImage* dst);
    // copy = a full copy of src and gray = its ConvertToGray, in one pass over src (each block is
    // converted while it is still in the cache). The three images must be distinct.
    bool CopyAndConvertToGray(const ZImage* src, ZImage* copy, ZImage* gray);
    // Mean gray level over the ROI.
    bool MeanGrayDetect(const ZImage* gray, double& value);
    // value: ROI pixels with |a - b| > T; level: mean |a - b| over the ROI, in gray levels.
    bool AbsDiffDetect(const ZImage* gray, const ZImage* reference, double& value, double& level);
    // value: ROI pixels whose Sobel magnitude / gain exceeds T (see eZSobelMode; an unknown mode
    // fails). Only pixels whose 3x3 neighbourhood lies inside the image can be edges. The mask
    // form writes a Mono8 mask of the image's size: 255 at the edges inside the ROI, 0 elsewhere.
    // The mask must be another image than the inputs.
    bool EdgeDetect(const ZImage* gray, double& value);
    bool EdgeDetect(const ZImage* gray, ZImage* mask, double& value);
    // Like EdgeDetect, counting pixels that are edges of `gray` and not of `background`.
    bool AdaptiveEdgeDetect(const ZImage* gray, const ZImage* background, double& value);
    bool AdaptiveEdgeDetect(const ZImage* gray, const ZImage* background, ZImage* mask, double& value);
    // out = background moved one gray level towards gray, pixel by pixel (a sigma-delta step);
    // the two inputs must agree in size, format and bit depths. out may be either input.
    bool MoveTowards(const ZImage* background, const ZImage* gray, ZImage* out);
    // MoveTowards(background, gray, background), then AdaptiveEdgeDetect(gray, background, mask,
    // value) (mask may be null), with the same results, in one pass: each strip of rows of the
    // background is moved just before the edge pass reads it. `moved` tells whether the
    // background was moved; when it was not (MoveTowards would have failed), nothing is detected.
    bool MoveTowardsAndAdaptiveEdgeDetect(const ZImage* gray, ZImage* background, ZImage* mask, double& value,
                                          bool& moved);
    // Target pixels under non-zero pixels of a Mono8 mask of the same size take the colour, in the
    // target's channel order. Mono targets take the colour's BT.601 gray (Mono16: scaled to the
    // real depth).
    bool OverlayImage(ZImage* target, const ZImage* mask, uint8_t red, uint8_t green, uint8_t blue);
    // Drops the note of the last mask written: the next mask form writes the whole mask again.
    void ForgetMask() { note_.valid = false; }

private:
    // What the last mask form wrote: the mask, its pixels and size, the area the Sobel kernel
    // wrote (every mask byte outside it is 0) and one byte per kernel block of that area, 0 when
    // the block's mask bytes are all 0.
    struct MaskNote {
        const ZImage* mask = nullptr;
        const uint8_t* pixels = nullptr;
        uint32_t width = 0, height = 0;
        ZRect inner;
        std::vector<uint8_t> blocks;
        bool valid = false;
    };
    // The edge measures; with `moveBackground` the background is moved first (it is then the
    // image `background` points to). False before anything is moved or written.
    bool Edges(const ZImage* gray, const ZImage* background, ZImage* mask, double& value, ZImage* moveBackground);
    bool NotedMask(const ZImage* mask) const;

    MaskNote note_;
    std::atomic<int32_t> mode_{0};
    std::atomic<int32_t> sobelMode_{0};
    std::atomic<double> threshold_{30.0};
    std::atomic<uint64_t> roiXY_{0};  // x in the low half, y in the high half
    std::atomic<uint64_t> roiWH_{0};
    std::atomic<uint32_t> roiVersion_{0};  // seqlock over the two halves
};
