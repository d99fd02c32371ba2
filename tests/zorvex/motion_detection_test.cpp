/*
 * Tests ZMotionDetection's ROI clipping, default settings and each of its measures: mean gray,
 * absolute difference, Sobel edges, adaptive edges, background stepping, overlay and gray
 * conversion. Most measures are checked against the plain reference loops of ReferenceKernels over
 * tables of depths, widths, heights, ROIs and thresholds. The parametrised suite caps the
 * hand-written vector width before each test and restores it afterwards. ForEachCase draws random
 * image pairs from a fixed seed and calls a check for every non-empty clipped ROI, stopping at the
 * first failure. Other tests pin boundary cases with worked numbers, failures that leave outputs
 * untouched, buffer reuse, ForgetMask and ROI reads across threads.
 */
#include "Kernels.h"
#include "ReferenceKernels.h"
#include "ZImageTestSupport.h"
#include "zorvex/ZMotionDetection.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace ref = zorvex::reference;

namespace {

// Pairs a storage format with the number of significant bits it holds, so Mono16 can be tested at
// 10, 12 and 16 real bits.
struct Depth {
    uint32_t format;
    uint32_t real;
};
// Brightest level per entry is (1 << real) - 1: 255, 1023, 4095 and 65535.
constexpr Depth kDepths[] = {{Z_FORMAT_MONO8, 8}, {Z_FORMAT_MONO16, 10}, {Z_FORMAT_MONO16, 12}, {Z_FORMAT_MONO16, 16}};
// Heights 1 and 2 have no row with neighbours above and below, so the edge measures also meet
// frames with no inner pixels.
constexpr uint32_t kHeights[] = {1, 2, 3, 4, 9};

// Every width up to 9, then the odd ones up to 67, widths of two Sobel blocks (64 pixels) and a
// remainder, and of groups of four blocks with single blocks and a remainder after them.
std::vector<uint32_t> Widths() {
    // With w = 9 the step becomes 2, so the list runs 1..9 and then 11, 13, ..., 67.
    std::vector<uint32_t> widths;
    for (uint32_t w = 1; w <= 67; w += (w < 9 ? 1 : 2)) widths.push_back(w);
    // In 64-pixel blocks: 130 = 2*64+2, 197 = 3*64+5, 258 = 4*64+2, 389 = 4*64+2*64+5 and 579 =
    // 2*(4*64)+64+3.
    widths.insert(widths.end(), {130, 131, 197, 258, 389, 579});
    return widths;
}
// 0 and 100 are the extremes; the others give fractional pixel thresholds at every depth.
constexpr double kThresholds[] = {0.0, 7.3, 31.7, 100.0};

// Signed, because ROIs may start left of or above the image and SetRoi stores negative sizes as
// given.
struct Roi {
    int32_t x, y, w, h;
};

// ROIs that touch each border of a width x height image, stick out of it, or cover it all.
std::vector<Roi> RoisFor(int32_t width, int32_t height) {
    // On tiny images some entries clip to nothing: at 1x1, {width / 2, 1, width, height} = {0, 1,
    // 1, 1} lies below the only row, and ForEachCase skips it.
    return {
        {0, 0, 0, 0},                         // whole image
        {-3, -2, 4, 3},                       // top-left corner, partly outside
        {width - 2, height - 2, 5, 5},        // bottom-right corner, partly outside
        {0, 0, width, 1},                     // top row
        {0, height - 1, width, 1},            // bottom row
        {0, 0, 1, height},                    // left column
        {width / 2, 1, width, height},        // right part
        {-10, -10, width + 20, height + 20},  // larger than the image
    };
}

// A frame and a second image of the same kind, random, for every depth, width and height of the
// tables; calls `check` for every ROI of RoisFor.
void ForEachCase(const std::function<void(const ZImage&, const ZImage&, Roi, ZRect)>& check) {
    // A fixed seed draws the same images on every run, so a failing case reproduces.
    std::mt19937 rng(12345);
    for (const Depth& depth : kDepths) {
        for (uint32_t width : Widths()) {
            for (uint32_t height : kHeights) {
                // Both images share size, format and real depth, which AbsDiffDetect and the
                // adaptive measures require before they accept a pair.
                ZImagePtr a = NewImage(width, height, depth.format, depth.real);
                ZImagePtr b = NewImage(width, height, depth.format, depth.real);
                FillRandom(*a, rng);
                FillRandom(*b, rng);
                for (const Roi& roi : RoisFor(static_cast<int32_t>(width), static_cast<int32_t>(height))) {
                    // The reference gets this clipped area while the detector gets the raw ROI
                    // through SetRoi, so the detector's own clipping is checked against ZClipRoi
                    // too.
                    const ZRect area = ZClipRoi(roi.x, roi.y, roi.w, roi.h, width, height);
                    // Empty areas are skipped because the detectors fail on them, as
                    // MeasuresFailOnUnusableInput expects.
                    if (area.Empty()) continue;
                    SCOPED_TRACE(::testing::Message()
                                 << "real depth " << depth.real << ", " << width << "x" << height << ", ROI " << roi.x
                                 << "," << roi.y << "," << roi.w << "," << roi.h);
                    check(*a, *b, roi, area);
                    // An ASSERT inside `check` returns only from the lambda, so this check is what
                    // stops the remaining loops after the first failure.
                    if (::testing::Test::HasFailure()) return;
                }
            }
        }
    }
}

// Copies the raw bytes of the image buffer, so Mono16 images compare as two bytes per pixel and
// colour images as all their channels.
std::vector<uint8_t> Pixels(const ZImage& image) {
    return {image.GetRedChannel(), image.GetRedChannel() + image.GetImageSizeBytes()};
}

}  // namespace

TEST(ZClipRoi, ClipsToTheImage) {
    struct Row {
        const char* name;
        Roi roi;
        ZRect expected;
    };
    // All rows clip against a 40 x 30 image; for example {-5, -6, 10, 10} keeps x 0..4 and y 0..3,
    // giving {0, 0, 5, 4}.
    const Row rows[] = {
        {"zero width means the whole image", {5, 5, 0, 7}, {0, 0, 40, 30}},
        {"zero height means the whole image", {5, 5, 7, 0}, {0, 0, 40, 30}},
        {"inside stays as it is", {3, 4, 10, 5}, {3, 4, 10, 5}},
        {"negative origin is cut", {-5, -6, 10, 10}, {0, 0, 5, 4}},
        {"oversized is cut", {30, 20, 100, 100}, {30, 20, 10, 10}},
        {"wholly right of the image", {40, 0, 5, 5}, {}},
        {"wholly above the image", {0, -10, 5, 10}, {}},
        {"negative width is empty", {10, 10, -3, 5}, {}},
        {"huge values do not overflow", {2147483000, 0, 2147483000, 5}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const ZRect r = ZClipRoi(row.roi.x, row.roi.y, row.roi.w, row.roi.h, 40, 30);
        EXPECT_EQ(r.x, row.expected.x);
        EXPECT_EQ(r.y, row.expected.y);
        EXPECT_EQ(r.w, row.expected.w);
        EXPECT_EQ(r.h, row.expected.h);
    }
    // A zero-width image yields an empty area even for the whole-image ROI.
    EXPECT_TRUE(ZClipRoi(0, 0, 0, 0, 0, 10).Empty());
}

TEST(ZMotionDetection, StartsWithTheDocumentedSettings) {
    // A fresh detector: both modes 0, threshold 30 percent and a zero ROI, which means the whole
    // image.
    ZMotionDetection d;
    EXPECT_EQ(d.GetMotionDetectionMode(), 0);
    EXPECT_EQ(d.GetSolbelDetectionMode(), 0);
    EXPECT_DOUBLE_EQ(d.GetThresholdValue(), 30.0);
    int32_t x = -1, y = -1, w = -1, h = -1;
    d.GetRoi(x, y, w, h);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    // SetRoi keeps the values unclipped, negative height included; clipping happens only when a
    // measure uses them.
    d.SetRoi(-4, 7, 100, -2);
    d.GetRoi(x, y, w, h);
    EXPECT_EQ(x, -4);
    EXPECT_EQ(y, 7);
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, -2);
}

// The fast kernels against the plain reference loops, in each form they may take: hand-written
// for AVX-512 and for AVX2 (where the processor lacks one, the next narrower form runs), and the
// plain loops.
class ZMotionDetectionKernels : public ::testing::TestWithParam<uint32_t> {
protected:
    // Caps the hand-written vector width at the parameter; 0 leaves only the plain loops.
    void SetUp() override { zorvex::kernels::LimitHandWrittenVectors(GetParam()); }
    // Restores the widest form so tests that run later in the process are not left on a narrower
    // one.
    void TearDown() override { zorvex::kernels::LimitHandWrittenVectors(512); }
};
// Instances are named HandWritten512, HandWritten256 and PlainLoops.
INSTANTIATE_TEST_SUITE_P(Forms, ZMotionDetectionKernels, ::testing::Values(512u, 256u, 0u),
                         [](const ::testing::TestParamInfo<uint32_t>& info) {
                             return info.param == 0 ? std::string("PlainLoops")
                                                    : "HandWritten" + std::to_string(info.param);
                         });

TEST_P(ZMotionDetectionKernels, MeanGrayMatchesTheReference) {
    // One detector serves every case; each case sets its ROI before measuring.
    ZMotionDetection d;
    ForEachCase([&](const ZImage& a, const ZImage&, Roi roi, ZRect area) {
        d.SetRoi(roi.x, roi.y, roi.w, roi.h);
        double value = -1;
        ASSERT_TRUE(d.MeanGrayDetect(&a, value));
        // Compared exactly, not approximately: every vector form must produce the same double as
        // the reference loop.
        EXPECT_EQ(value, ref::MeanGray(a, area));
    });
}

TEST_P(ZMotionDetectionKernels, AbsDiffMatchesTheReference) {
    ZMotionDetection d;
    ForEachCase([&](const ZImage& a, const ZImage& b, Roi roi, ZRect area) {
        d.SetRoi(roi.x, roi.y, roi.w, roi.h);
        // Each threshold is set on the same detector, so a stale threshold from the previous pass
        // would show up as a mismatch.
        for (double threshold : kThresholds) {
            d.SetThresholdValue(threshold);
            double value = -1, level = -1;
            ASSERT_TRUE(d.AbsDiffDetect(&a, &b, value, level));
            const ref::AbsDiffResult expected = ref::AbsDiff(a, b, area, threshold);
            EXPECT_EQ(value, expected.value) << "threshold " << threshold;
            EXPECT_EQ(level, expected.level) << "threshold " << threshold;
        }
    });
}

TEST_P(ZMotionDetectionKernels, EdgeDetectMatchesTheReferenceInEveryMode) {
    ZMotionDetection d;
    // One mask image is reused for every case and mode, so each mask call must resize and rewrite
    // it to match the current frame.
    ZImagePtr mask = NewImage();
    ForEachCase([&](const ZImage& a, const ZImage&, Roi roi, ZRect area) {
        d.SetRoi(roi.x, roi.y, roi.w, roi.h);
        for (int32_t mode : {Z_SOBEL_VERTICAL, Z_SOBEL_HORIZONTAL, Z_SOBEL_BOTH}) {
            d.SetSolbelDetectionMode(mode);
            for (double threshold : kThresholds) {
                d.SetThresholdValue(threshold);
                SCOPED_TRACE(::testing::Message() << "mode " << mode << ", threshold " << threshold);
                std::vector<uint8_t> expectedMask;
                // A null background gives plain edges; the reference also fills the expected mask
                // bytes.
                const double expected = ref::EdgeCount(a, nullptr, area, mode, threshold, &expectedMask);
                double value = -1, masked = -1;
                ASSERT_TRUE(d.EdgeDetect(&a, value));
                // The count-only and the mask overloads must agree with each other as well as with
                // the reference.
                ASSERT_TRUE(d.EdgeDetect(&a, mask.get(), masked));
                EXPECT_EQ(value, expected);
                EXPECT_EQ(masked, expected);
                // The mask is Mono8 whatever the depth of the frame.
                EXPECT_EQ(mask->GetImageFormat(), uint32_t{Z_FORMAT_MONO8});
                EXPECT_EQ(Pixels(*mask), expectedMask);
            }
        }
    });
}

// With the background moved in the same pass: the whole background (inside and outside the ROI)
// moved as the reference steps it, and the edges counted against the moved background.
TEST_P(ZMotionDetectionKernels, AdaptiveEdgeDetectMatchesTheReferenceInEveryMode) {
    // In this test the second random image serves as the background.
    ZMotionDetection d;
    ZImagePtr mask = NewImage();
    ZImagePtr stepped = NewImage();
    ZImagePtr moving = NewImage();
    ForEachCase([&](const ZImage& a, const ZImage& background, Roi roi, ZRect area) {
        d.SetRoi(roi.x, roi.y, roi.w, roi.h);
        // The expected moved background is stepped over the whole image, not only the ROI, because
        // the fused call moves every pixel.
        ASSERT_TRUE(ZImage::CloneZImage(&background, stepped.get()));
        for (size_t i = 0; i < size_t{a.GetImageWidth()} * a.GetImageHeight(); ++i) {
            const auto x = static_cast<int64_t>(i % a.GetImageWidth());
            const auto y = static_cast<int64_t>(i / a.GetImageWidth());
            // SetLevel takes a linear index i, which is row y = i / width and column x = i %
            // width.
            SetLevel(*stepped, i, ref::StepTowards(ref::At(background, x, y), ref::At(a, x, y)));
        }
        for (int32_t mode : {Z_SOBEL_VERTICAL, Z_SOBEL_HORIZONTAL, Z_SOBEL_BOTH}) {
            d.SetSolbelDetectionMode(mode);
            for (double threshold : kThresholds) {
                d.SetThresholdValue(threshold);
                SCOPED_TRACE(::testing::Message() << "mode " << mode << ", threshold " << threshold);
                std::vector<uint8_t> expectedMask;
                const double expected = ref::EdgeCount(a, &background, area, mode, threshold, &expectedMask);
                double value = -1, masked = -1;
                ASSERT_TRUE(d.AdaptiveEdgeDetect(&a, &background, value));
                ASSERT_TRUE(d.AdaptiveEdgeDetect(&a, &background, mask.get(), masked));
                EXPECT_EQ(value, expected);
                EXPECT_EQ(masked, expected);
                EXPECT_EQ(Pixels(*mask), expectedMask);

                // The expected count after moving is measured against the stepped background; it
                // overwrites expectedMask for the fused checks.
                const double expectedMoved = ref::EdgeCount(a, stepped.get(), area, mode, threshold, &expectedMask);
                // The fused call runs once without a mask and once with one; both must move the
                // background identically.
                for (ZImage* fusedMask : {static_cast<ZImage*>(nullptr), mask.get()}) {
                    SCOPED_TRACE(fusedMask != nullptr ? "moved, with a mask" : "moved, count only");
                    // The fused call moves `moving` in place, so it is reset from the unmoved
                    // background before each pass.
                    ASSERT_TRUE(ZImage::CloneZImage(&background, moving.get()));
                    bool moved = false;
                    double fused = -1;
                    ASSERT_TRUE(d.MoveTowardsAndAdaptiveEdgeDetect(&a, moving.get(), fusedMask, fused, moved));
                    EXPECT_TRUE(moved);
                    EXPECT_EQ(fused, expectedMoved);
                    // Every pixel of the moved background must equal the reference step, outside
                    // the ROI too.
                    EXPECT_EQ(Pixels(*moving), Pixels(*stepped));
                    if (fusedMask != nullptr) {
                        EXPECT_EQ(Pixels(*mask), expectedMask);
                    }
                }
            }
        }
    });
}

TEST_P(ZMotionDetectionKernels, MoveTowardsMatchesTheReference) {
    ZMotionDetection d;
    ZImagePtr out = NewImage();
    // Here the first image is the background and the second the frame it steps towards.
    ForEachCase([&](const ZImage& background, const ZImage& gray, Roi roi, ZRect) {
        // Only the whole-image entry of RoisFor is kept, so each image pair is checked once.
        if (roi.w != 0) return;  // MoveTowards works on whole images
        ASSERT_TRUE(d.MoveTowards(&background, &gray, out.get()));
        // The output takes the background's format and real depth, not only its pixels.
        ASSERT_EQ(out->GetImageFormat(), background.GetImageFormat());
        ASSERT_EQ(out->GetImageBitDepthReal(), background.GetImageBitDepthReal());
        for (uint32_t y = 0; y < gray.GetImageHeight(); ++y)
            for (uint32_t x = 0; x < gray.GetImageWidth(); ++x)
                ASSERT_EQ(ref::At(*out, x, y), ref::StepTowards(ref::At(background, x, y), ref::At(gray, x, y)));
    });
}

// Overlays skip runs of empty mask: marks alone, in clusters, across run boundaries and in the
// tail after the last whole run must be painted exactly as the plain loop paints them.
TEST_P(ZMotionDetectionKernels, OverlayMatchesTheReferenceOnSparseMasks) {
    struct Row {
        const char* name;
        uint32_t format;
    };
    const Row formats[] = {
        {"Mono8", Z_FORMAT_MONO8}, {"BGR24", Z_FORMAT_BGR24}, {"RGB24", Z_FORMAT_RGB24}, {"BGRA32", Z_FORMAT_BGRA32}};
    std::mt19937 rng(777);
    ZMotionDetection d;
    for (const Row& row : formats) {
        // 63, 64 and 65 straddle one 64-pixel run; 1283 = 20*64 + 3 leaves a tail of three.
        for (uint32_t width : {1u, 63u, 64u, 65u, 200u, 1283u}) {
            SCOPED_TRACE(::testing::Message() << row.name << ", width " << width);
            const uint32_t height = 7;
            ZImagePtr target = NewImage(width, height, row.format);
            FillRandom(*target, rng);
            ZImagePtr mask = NewImage(width, height, Z_FORMAT_MONO8);
            uint8_t* m = mask->GetRedChannel();
            const size_t pixels = size_t{width} * height;
            std::memset(m, 0, pixels);
            // A few single marks, a cluster across the boundary at 64, the first and last pixel.
            for (size_t i = 0; i < pixels; i += 97) m[i] = static_cast<uint8_t>(1 + rng() % 255);
            // Pixels 60..69 cross the boundary at 64; the bound on `pixels` covers width 1, which
            // has only 7 pixels.
            for (size_t i = 60; i < 70 && i < pixels; ++i) m[i] = 255;
            m[0] = m[pixels - 1] = 255;
            // The reference is computed first because OverlayImage paints the target in place.
            const std::vector<uint8_t> expected = ref::Overlay(*target, *mask, 10, 200, 30);
            ASSERT_TRUE(d.OverlayImage(target.get(), mask.get(), 10, 200, 30));
            EXPECT_EQ(Pixels(*target), expected);
        }
    }
}

// Frames of one level with a few bright pixels at random places: sparse edges that come and go
// from block to block of the mask.
void FillSparse(ZImage& image, std::mt19937& rng) {
    // Gives every pixel a quarter of full scale, then one to three full-scale pixels at random
    // positions, which may coincide.
    const size_t pixels = size_t{image.GetImageWidth()} * image.GetImageHeight();
    // For the 8-bit depth bright is 255 and the base level 63; for 16 bits, 65535 and 16383.
    const uint32_t bright = (1u << image.GetImageBitDepthReal()) - 1;
    for (size_t i = 0; i < pixels; ++i) SetLevel(image, i, bright / 4);
    for (size_t spots = 1 + rng() % 3; spots > 0; --spots) SetLevel(image, rng() % pixels, bright);
}

// A mask written again and again by one detector (which then rewrites only the blocks that held
// or hold edges) stays equal to the reference mask, and an overlay painted from it (which visits
// only those blocks) equals the plain loop's, for both edge measures, the adaptive one with the
// background moved in the same pass too, and every ROI. Frames of 2049 x 23 are moved in several
// strips of rows.
TEST_P(ZMotionDetectionKernels, AMaskWrittenAgainAndItsOverlayMatchTheReference) {
    // Only the 8-bit and 16-bit depths are used, to keep the 2049-wide frames affordable.
    std::mt19937 rng(4242);
    for (const Depth& depth : {kDepths[0], kDepths[3]}) {
        for (uint32_t width : {1u, 5u, 63u, 64u, 65u, 66u, 130u, 131u, 197u, 2049u}) {
            for (uint32_t height : {3u, 9u, 23u}) {
                // Keeps width 2049 only with height 23 and every other width only with heights 3
                // and 9.
                if ((width == 2049) != (height == 23)) continue;
                ZImagePtr frame = NewImage(width, height, depth.format, depth.real);
                ZImagePtr background = NewImage(width, height, depth.format, depth.real);
                ZImagePtr target = NewImage(width, height, Z_FORMAT_BGR24);
                ZImagePtr mask = NewImage();
                for (const Roi& roi : RoisFor(static_cast<int32_t>(width), static_cast<int32_t>(height))) {
                    const ZRect area = ZClipRoi(roi.x, roi.y, roi.w, roi.h, width, height);
                    SCOPED_TRACE(::testing::Message()
                                 << "real depth " << depth.real << ", " << width << "x" << height << ", ROI " << roi.x
                                 << "," << roi.y << "," << roi.w << "," << roi.h);
                    // A fresh detector per ROI starts the mask history anew, while the twelve
                    // frames that follow share one detector and one mask.
                    ZMotionDetection d;
                    d.SetRoi(roi.x, roi.y, roi.w, roi.h);
                    d.SetSolbelDetectionMode(Z_SOBEL_BOTH);
                    d.SetThresholdValue(10.0);
                    for (int i = 0; i < 12; ++i) {
                        FillSparse(*frame, rng);
                        FillSparse(*background, rng);
                        FillRandom(*target, rng);
                        // Frames cycle through four kinds by i % 4: 0 and 1 plain edges, 2
                        // adaptive edges, 3 adaptive edges with the background moved in the same
                        // call.
                        const bool adaptive = i % 4 >= 2;
                        const bool moving = i % 4 == 3;
                        // Saved so the background can be put back after the reference steps it.
                        const std::vector<uint8_t> before = Pixels(*background);
                        // The expected edges are measured against the moved background, so the
                        // reference steps it before EdgeCount.
                        if (moving) {  // the reference steps the background first
                            for (size_t p = 0; p < size_t{width} * height; ++p)
                                SetLevel(*background, p,
                                         ref::StepTowards(ref::At(*background, p % width, p / width),
                                                          ref::At(*frame, p % width, p / width)));
                        }
                        std::vector<uint8_t> expectedMask;
                        const double expected = ref::EdgeCount(*frame, adaptive ? background.get() : nullptr, area,
                                                               Z_SOBEL_BOTH, 10.0, &expectedMask);
                        double value = -1;
                        if (moving) {
                            // Keeps the reference result and restores the unmoved background, so
                            // the fused call must do the stepping itself.
                            const std::vector<uint8_t> stepped = Pixels(*background);
                            std::memcpy(background->GetRedChannel(), before.data(), before.size());
                            bool moved = false;
                            ASSERT_TRUE(d.MoveTowardsAndAdaptiveEdgeDetect(frame.get(), background.get(), mask.get(),
                                                                           value, moved));
                            ASSERT_EQ(Pixels(*background), stepped) << "frame " << i;
                        } else {
                            ASSERT_TRUE(adaptive
                                            ? d.AdaptiveEdgeDetect(frame.get(), background.get(), mask.get(), value)
                                            : d.EdgeDetect(frame.get(), mask.get(), value));
                        }
                        EXPECT_EQ(value, expected) << "frame " << i;
                        // The mask is compared byte for byte after every frame, since later frames
                        // may rewrite only some of its blocks.
                        ASSERT_EQ(Pixels(*mask), expectedMask) << "frame " << i;
                        // The overlay reads the same mask the detector wrote, so blocks it skips
                        // must truly hold no marks.
                        const std::vector<uint8_t> painted = ref::Overlay(*target, *mask, 10, 200, 30);
                        ASSERT_TRUE(d.OverlayImage(target.get(), mask.get(), 10, 200, 30));
                        ASSERT_EQ(Pixels(*target), painted) << "frame " << i;
                    }
                }
            }
        }
    }
}

// The moving pass fails as the two calls it stands for: a background that MoveTowards refuses is
// left alone and nothing is detected; one it takes but the detection refuses (a ROI beside the
// image) is moved all the same.
TEST(ZMotionDetection, MoveTowardsAndAdaptiveEdgeDetectFailsAsItsTwoCallsWould) {
    // Every pixel of the frame is 50 and every pixel of the backgrounds 10, so one step moves a
    // background level to 11.
    ZImagePtr gray = NewImage(8, 8, Z_FORMAT_MONO8);
    std::memset(gray->GetRedChannel(), 50, 64);
    ZImagePtr background = NewImage(8, 8, Z_FORMAT_MONO8);
    ZImagePtr wider = NewImage(9, 8, Z_FORMAT_MONO8);
    std::memset(wider->GetRedChannel(), 10, 72);
    ZMotionDetection d;
    double value = -1;
    bool moved = true;
    // Widths 8 and 9 differ, so the move is refused, `moved` is cleared and the background keeps
    // all 72 bytes at 10.
    EXPECT_FALSE(d.MoveTowardsAndAdaptiveEdgeDetect(gray.get(), wider.get(), nullptr, value, moved));
    EXPECT_FALSE(moved);
    EXPECT_EQ(Pixels(*wider), std::vector<uint8_t>(72, 10));

    std::memset(background->GetRedChannel(), 10, 64);
    // An 8 x 8 image has no pixel at (20, 20), so detection fails after the move has already been
    // made.
    d.SetRoi(20, 20, 5, 5);
    EXPECT_FALSE(d.MoveTowardsAndAdaptiveEdgeDetect(gray.get(), background.get(), nullptr, value, moved));
    EXPECT_TRUE(moved);
    // Each level stepped once from 10 towards 50; value keeps its earlier -1 because detection
    // failed.
    EXPECT_EQ(Pixels(*background), std::vector<uint8_t>(64, 11));
    EXPECT_EQ(value, -1);

    // Mode 7 is not one of the Sobel modes, so detection fails while the background steps again,
    // from 11 to 12.
    d.SetSolbelDetectionMode(7);  // unknown
    d.SetRoi(0, 0, 0, 0);
    EXPECT_FALSE(d.MoveTowardsAndAdaptiveEdgeDetect(gray.get(), background.get(), nullptr, value, moved));
    EXPECT_TRUE(moved);
    EXPECT_EQ(Pixels(*background), std::vector<uint8_t>(64, 12));
}

// Whoever writes into a mask the detector wrote calls ForgetMask first: the next detection
// writes the whole mask, and the overlay reads the whole mask, again.
TEST(ZMotionDetection, ForgetMaskLetsTheCallerWriteIntoTheMask) {
    // A flat frame has no edges, so the first detection leaves the whole mask at zero.
    ZImagePtr flat = NewImage(70, 5, Z_FORMAT_MONO8);
    std::memset(flat->GetRedChannel(), 40, flat->GetImageSizeBytes());
    ZImagePtr mask = NewImage();
    ZMotionDetection d;
    double value = -1;
    ASSERT_TRUE(d.EdgeDetect(flat.get(), mask.get(), value));
    // A mark the detector did not write, inside the measured area and in a block without edges.
    d.ForgetMask();
    // Marks pixel (3, 2), inside the whole-image area and in a block where detection found no
    // edges.
    mask->GetRedChannel()[2 * 70 + 3] = 255;
    ZImagePtr target = NewImage(70, 5, Z_FORMAT_BGR24);
    std::memset(target->GetRedChannel(), 0, target->GetImageSizeBytes());
    ASSERT_TRUE(d.OverlayImage(target.get(), mask.get(), 10, 200, 30));
    // Byte 3 * (2 * 70 + 3) + 1 is the green channel of that pixel in BGR24, painted with green
    // 200.
    EXPECT_EQ(target->GetRedChannel()[3 * (2 * 70 + 3) + 1], 200);
    ASSERT_TRUE(d.EdgeDetect(flat.get(), mask.get(), value));
    // Detection after ForgetMask rewrites the whole mask, so the caller's mark is cleared along
    // with every other byte.
    EXPECT_EQ(Pixels(*mask), std::vector<uint8_t>(70 * 5, 0));
}

// Rows longer than one accumulator chunk, at the largest levels, must not overflow: columns in
// pairs of dark and bright make every inner pixel an edge.
TEST_P(ZMotionDetectionKernels, LongRowsOfExtremeLevelsMatchTheReference) {
    // 140000 pixels per row, at full scale, feeds sums across long rows of the largest levels.
    const uint32_t width = 140000;
    for (const Depth& depth : {kDepths[0], kDepths[3]}) {
        SCOPED_TRACE(depth.real);
        const uint32_t bright = (1u << depth.real) - 1;
        ZImagePtr stripes = NewImage(width, 3, depth.format, depth.real);
        ZImagePtr dark = NewImage(width, 3, depth.format, depth.real);
        for (size_t i = 0; i < size_t{width} * 3; ++i) {
            // Columns come in pairs: 0 and 1 bright, 2 and 3 dark, and so on. Since 140000 is a
            // multiple of 4, every row starts with the same pair.
            SetLevel(*stripes, i, (i / 2) % 2 == 0 ? bright : 0);
            SetLevel(*dark, i, 0);
        }
        ZMotionDetection d;
        // A threshold of 0 percent counts any non-zero response.
        d.SetThresholdValue(0.0);
        const ZRect all{0, 0, static_cast<int32_t>(width), 3};
        double value = 0, level = 0;
        ASSERT_TRUE(d.MeanGrayDetect(stripes.get(), value));
        EXPECT_EQ(value, ref::MeanGray(*stripes, all));
        ASSERT_TRUE(d.AbsDiffDetect(stripes.get(), dark.get(), value, level));
        EXPECT_EQ(value, ref::AbsDiff(*stripes, *dark, all, 0.0).value);
        EXPECT_EQ(level, ref::AbsDiff(*stripes, *dark, all, 0.0).level);
        d.SetSolbelDetectionMode(Z_SOBEL_BOTH);
        ASSERT_TRUE(d.EdgeDetect(stripes.get(), value));
        // With height 3 only the middle row is inner; columns x - 1 and x + 1 always fall in
        // different pairs, so all width - 2 inner columns are edges.
        EXPECT_EQ(value, double{width - 2});
        ASSERT_TRUE(d.AdaptiveEdgeDetect(stripes.get(), dark.get(), value));
        // Against an all-zero background the adaptive count is expected to equal the plain count.
        EXPECT_EQ(value, double{width - 2});
    }
}

// The threshold rule at its boundary: a difference equal to T does not count, one above does.
TEST(ZMotionDetection, AbsDiffCountsDifferencesAboveThePercentThreshold) {
    ZImagePtr a = NewImage(4, 1, Z_FORMAT_MONO8);
    ZImagePtr b = NewImage(4, 1, Z_FORMAT_MONO8);
    const uint8_t levelsA[] = {100, 100, 100, 0};
    const uint8_t levelsB[] = {151, 152, 100, 255};
    std::memcpy(a->GetRedChannel(), levelsA, 4);
    std::memcpy(b->GetRedChannel(), levelsB, 4);
    ZMotionDetection d;
    // The differences are 51, 52, 0 and 255: 51 equals T and is not counted, 52 and 255 are,
    // giving 2.
    d.SetThresholdValue(20.0);  // T = 51 gray levels
    double value = 0, level = 0;
    ASSERT_TRUE(d.AbsDiffDetect(a.get(), b.get(), value, level));
    EXPECT_EQ(value, 2.0);
    // The level is the mean absolute difference over the area, whether or not each difference was
    // counted.
    EXPECT_DOUBLE_EQ(level, (51.0 + 52.0 + 0.0 + 255.0) / 4.0);

    ZImagePtr deep = NewImage(2, 1, Z_FORMAT_MONO16, 12);
    ZImagePtr zero = NewImage(2, 1, Z_FORMAT_MONO16, 12);
    // At 12 bits full scale is 4095, so T = 819: a difference of 819 is not counted and 820 is;
    // level = (819 + 820) / 2 = 819.5.
    SetLevel(*deep, 0, 819);  // T = 20% of 4095 = 819
    SetLevel(*deep, 1, 820);
    SetLevel(*zero, 0, 0);
    SetLevel(*zero, 1, 0);
    ASSERT_TRUE(d.AbsDiffDetect(deep.get(), zero.get(), value, level));
    EXPECT_EQ(value, 1.0);
    EXPECT_DOUBLE_EQ(level, 819.5);
}

// A vertical step is an edge for |Gx| only, on the two columns beside it, never on the border.
TEST(ZMotionDetection, EdgeDirectionsAndTheMaskOfAVerticalStep) {
    // Columns 0..2 are 0 and columns 3..5 are 200, so the step lies between columns 2 and 3 of
    // every row.
    ZImagePtr step = NewImage(6, 4, Z_FORMAT_MONO8);
    for (size_t i = 0; i < 24; ++i) step->GetRedChannel()[i] = (i % 6) < 3 ? 0 : 200;
    ZMotionDetection d;
    d.SetThresholdValue(50.0);  // T = 127.5; |Gx| / 4 = 200 beside the step
    double value = 0;
    d.SetSolbelDetectionMode(Z_SOBEL_VERTICAL);
    ASSERT_TRUE(d.EdgeDetect(step.get(), value));
    EXPECT_EQ(value, 4.0);  // columns 2 and 3 of rows 1 and 2
    d.SetSolbelDetectionMode(Z_SOBEL_HORIZONTAL);
    ASSERT_TRUE(d.EdgeDetect(step.get(), value));
    EXPECT_EQ(value, 0.0);
    d.SetSolbelDetectionMode(Z_SOBEL_BOTH);  // (|Gx| + |Gy|) / 8 = 100 <= 127.5
    ASSERT_TRUE(d.EdgeDetect(step.get(), value));
    EXPECT_EQ(value, 0.0);
    // 39 percent of 255 is 99.45, and the combined response of 100 now exceeds it.
    d.SetThresholdValue(39.0);  // T = 99.45
    ASSERT_TRUE(d.EdgeDetect(step.get(), value));
    EXPECT_EQ(value, 4.0);

    ZImagePtr mask = NewImage();
    // The ROI keeps columns 3..5, so only column 3's two inner pixels count; the mask still covers
    // the whole image.
    d.SetRoi(3, 0, 10, 10);  // only column 3 of the two edge columns
    ASSERT_TRUE(d.EdgeDetect(step.get(), mask.get(), value));
    EXPECT_EQ(value, 2.0);
    ASSERT_EQ(mask->GetImageWidth(), 6u);
    ASSERT_EQ(mask->GetImageHeight(), 4u);
    const std::vector<uint8_t> expected = {0, 0, 0, 0,   0, 0,  //
                                           0, 0, 0, 255, 0, 0,  //
                                           0, 0, 0, 255, 0, 0,  //
                                           0, 0, 0, 0,   0, 0};
    // Edge pixels are marked 255; everything outside the ROI and on the image border stays 0.
    EXPECT_EQ(Pixels(*mask), expected);
}

TEST(ZMotionDetection, AdaptiveEdgesIgnoreEdgesOfTheBackground) {
    ZImagePtr frame = NewImage(6, 4, Z_FORMAT_MONO8);
    ZImagePtr background = NewImage(6, 4, Z_FORMAT_MONO8);
    for (size_t i = 0; i < 24; ++i) frame->GetRedChannel()[i] = (i % 6) < 3 ? 0 : 200;
    std::memcpy(background->GetRedChannel(), frame->GetRedChannel(), 24);
    // Threshold 10 percent is 25.5 on the 8-bit scale.
    ZMotionDetection d;
    d.SetThresholdValue(10.0);
    double value = -1;
    // A background equal to the frame cancels its step, so no edges are counted.
    ASSERT_TRUE(d.AdaptiveEdgeDetect(frame.get(), background.get(), value));
    EXPECT_EQ(value, 0.0);
    // A flat background leaves the frame's step standing out, and the same four inner pixels count
    // as in the plain vertical case.
    std::memset(background->GetRedChannel(), 90, 24);
    ASSERT_TRUE(d.AdaptiveEdgeDetect(frame.get(), background.get(), value));
    EXPECT_EQ(value, 4.0);
}

TEST(ZMotionDetection, MeanGrayOverTheRoi) {
    ZImagePtr image = NewImage(4, 2, Z_FORMAT_MONO16, 10);
    // Top row 1000, bottom row 10, at 10 real bits; the whole-image mean is (4*1000 + 4*10) / 8 =
    // 505.
    for (size_t i = 0; i < 8; ++i) SetLevel(*image, i, i < 4 ? 1000 : 10);
    ZMotionDetection d;
    double value = 0;
    ASSERT_TRUE(d.MeanGrayDetect(image.get(), value));
    EXPECT_DOUBLE_EQ(value, 505.0);
    // Rows -5..0 and columns 1..2 clip to the top row's two middle pixels, so the mean is 1000.
    d.SetRoi(1, -5, 2, 6);  // the top row's middle pixels
    ASSERT_TRUE(d.MeanGrayDetect(image.get(), value));
    EXPECT_DOUBLE_EQ(value, 1000.0);
}

TEST(ZMotionDetection, MoveTowardsStepsOneLevelAndMayWriteInPlace) {
    ZImagePtr background = NewImage(3, 1, Z_FORMAT_MONO16, 16);
    ZImagePtr gray = NewImage(3, 1, Z_FORMAT_MONO16, 16);
    // At 16 bits the extremes step by one level each: 0 towards 65535 gives 1, and 65535 towards 0
    // gives 65534; equal levels stay put.
    const uint32_t from[] = {0, 65535, 500};
    const uint32_t to[] = {65535, 0, 500};
    for (size_t i = 0; i < 3; ++i) {
        SetLevel(*background, i, from[i]);
        SetLevel(*gray, i, to[i]);
    }
    ZMotionDetection d;
    // The output is the background itself, so stepping in place must give the same result as into
    // a separate image.
    ASSERT_TRUE(d.MoveTowards(background.get(), gray.get(), background.get()));
    EXPECT_EQ(ref::At(*background, 0, 0), 1u);
    EXPECT_EQ(ref::At(*background, 1, 0), 65534u);
    EXPECT_EQ(ref::At(*background, 2, 0), 500u);
}

TEST(ZMotionDetection, ConvertToGrayMatchesTheReferenceWithinOneOfTheExactValue) {
    std::mt19937 rng(7);
    ZMotionDetection d;
    ZImagePtr gray = NewImage();
    for (uint32_t format : {Z_FORMAT_BGR24, Z_FORMAT_RGB24, Z_FORMAT_BGRA32}) {
        for (uint32_t width : {1u, 7u, 33u, 67u, 1283u}) {
            SCOPED_TRACE(::testing::Message() << "format " << format << ", width " << width);
            ZImagePtr colour = NewImage(width, 5, format);
            FillRandom(*colour, rng);
            // Timestamp parts are seconds, milliseconds and microseconds, as the getters checked
            // here and in the copying test read them.
            colour->SetTimestamp(1700000000, 12, 34);
            ASSERT_TRUE(d.ConvertToGray(colour.get(), gray.get()));
            ASSERT_EQ(gray->GetImageFormat(), uint32_t{Z_FORMAT_MONO8});
            ASSERT_EQ(gray->GetImageWidth(), width);
            EXPECT_EQ(gray->GetTimestamp(), 1700000000);
            EXPECT_EQ(gray->GetTimestampUS(), 34);
            for (size_t i = 0; i < size_t{width} * 5; ++i) {
                const uint8_t g = gray->GetRedChannel()[i];
                // The fast conversion must match the reference pixel exactly; the check below only
                // bounds its distance from the exact weighting.
                ASSERT_EQ(g, ref::GrayPixel(*colour, i));
                const uint8_t* p = colour->GetRedChannel() + i * colour->GetBytesPerPixel();
                // RGB24 stores red first, while BGR24 and BGRA32 store blue first.
                const double r = format == Z_FORMAT_RGB24 ? p[0] : p[2];
                const double b = format == Z_FORMAT_RGB24 ? p[2] : p[0];
                const double exact = std::round(0.299 * r + 0.587 * p[1] + 0.114 * b);
                ASSERT_LE(std::abs(g - exact), 1.0);
            }
        }
    }
    // Black and white stay exact, also where the largest sums pass through the vector loop's
    // 16-bit lanes, and so does a pixel that is white in one colour only.
    for (uint32_t format : {Z_FORMAT_BGR24, Z_FORMAT_RGB24}) {
        ZImagePtr extremes = NewImage(70, 1, format);
        std::vector<uint8_t> expected;
        for (uint32_t x = 0; x < 70; ++x) {
            uint8_t* p = extremes->GetRedChannel() + 3 * x;
            // Even pixels are black and odd pixels white, so neighbouring lanes see both extremes.
            std::memset(p, x % 2 == 0 ? 0 : 255, 3);
            // x % 10 == 4 is always even, so a black pixel gets one channel set to 255: x = 4 sets
            // channel 1, x = 14 channel 2, x = 24 channel 0.
            if (x % 10 == 4) p[x % 3] = 255;
            expected.push_back(ref::GrayPixel(*extremes, x));
        }
        // Black and white must come out as exactly 0 and 255.
        EXPECT_EQ(expected[0], 0);
        EXPECT_EQ(expected[1], 255);
        ASSERT_TRUE(d.ConvertToGray(extremes.get(), gray.get()));
        EXPECT_EQ(Pixels(*gray), expected) << "format " << format;
    }
}

TEST(ZMotionDetection, ConvertToGrayCopiesMonoImagesWithTheirDepths) {
    std::mt19937 rng(3);
    // Stored in 16 bits with 12 significant; the copy must keep both depths and every byte.
    ZImagePtr mono = NewImage(9, 4, Z_FORMAT_MONO16, 12);
    FillRandom(*mono, rng);
    ZImagePtr gray = NewImage();
    ZMotionDetection d;
    ASSERT_TRUE(d.ConvertToGray(mono.get(), gray.get()));
    EXPECT_EQ(gray->GetImageFormat(), uint32_t{Z_FORMAT_MONO16});
    EXPECT_EQ(gray->GetImageBitDepth(), 16u);
    EXPECT_EQ(gray->GetImageBitDepthReal(), 12u);
    EXPECT_EQ(Pixels(*gray), Pixels(*mono));
}

TEST(ZMotionDetection, CopyAndConvertToGrayEqualsACloneAndAConversion) {
    std::mt19937 rng(11);
    ZMotionDetection d;
    for (uint32_t format : {Z_FORMAT_BGR24, Z_FORMAT_RGB24, Z_FORMAT_BGRA32, Z_FORMAT_MONO8, Z_FORMAT_MONO16}) {
        // 181 x 97 pixels spans two blocks and ends inside a third.
        for (uint32_t width : {1u, 67u, 181u}) {
            SCOPED_TRACE(::testing::Message() << "format " << format << ", width " << width);
            // Mono16 frames carry 12 real bits, and the other formats 8.
            ZImagePtr frame = NewImage(width, 97, format, format == Z_FORMAT_MONO16 ? 12 : 8);
            FillRandom(*frame, rng);
            frame->SetTimestamp(1700000000, 5, 6);
            ZImagePtr copy = NewImage();
            ZImagePtr gray = NewImage();
            ZImagePtr expectedGray = NewImage();
            // One call must produce both an exact copy of the frame and the same gray image that
            // ConvertToGray gives.
            ASSERT_TRUE(d.CopyAndConvertToGray(frame.get(), copy.get(), gray.get()));
            ASSERT_TRUE(d.ConvertToGray(frame.get(), expectedGray.get()));
            EXPECT_EQ(Pixels(*copy), Pixels(*frame));
            EXPECT_EQ(copy->GetImageFormat(), format);
            EXPECT_EQ(copy->GetImageBitDepthReal(), frame->GetImageBitDepthReal());
            EXPECT_EQ(copy->GetTimestampMS(), 5);
            EXPECT_EQ(Pixels(*gray), Pixels(*expectedGray));
            EXPECT_EQ(gray->GetImageFormat(), expectedGray->GetImageFormat());
            EXPECT_EQ(gray->GetTimestampUS(), 6);
        }
    }
    ZImagePtr frame = NewImage(4, 4, Z_FORMAT_BGR24);
    ZImagePtr other = NewImage();
    // The call is refused when the copy is the frame, when the copy and the gray image are one
    // image, or when the frame is empty.
    EXPECT_FALSE(d.CopyAndConvertToGray(frame.get(), frame.get(), other.get()));
    EXPECT_FALSE(d.CopyAndConvertToGray(frame.get(), other.get(), other.get()));
    EXPECT_FALSE(d.CopyAndConvertToGray(NewImage().get(), other.get(), frame.get()));
}

TEST(ZMotionDetection, OverlayPaintsTheColourInEachFormat) {
    struct Row {
        const char* name;
        uint32_t format;
        uint32_t realDepth;
        std::vector<uint8_t> painted;  // the bytes of one painted pixel
    };
    // Colour red 10, green 200, blue 30: BT.601 gray 124 (123.81); at 10 bits 124 * 1023 / 255 = 497.46.
    const Row rows[] = {
        {"BGR24", Z_FORMAT_BGR24, 8, {30, 200, 10}},
        {"RGB24", Z_FORMAT_RGB24, 8, {10, 200, 30}},
        {"BGRA32 keeps alpha", Z_FORMAT_BGRA32, 8, {30, 200, 10, 7}},
        {"Mono8", Z_FORMAT_MONO8, 8, {124}},
        {"Mono16 at 10 bits", Z_FORMAT_MONO16, 10, {0xF1, 0x01}},  // 497
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ZImagePtr target = NewImage(3, 1, row.format, row.realDepth);
        std::memset(target->GetRedChannel(), 7, target->GetImageSizeBytes());
        ZImagePtr mask = NewImage(3, 1, Z_FORMAT_MONO8);
        // Mask 0 leaves pixel 0 alone, while 255 and even 1 paint pixels 1 and 2.
        const uint8_t marks[] = {0, 255, 1};
        std::memcpy(mask->GetRedChannel(), marks, 3);
        ZMotionDetection d;
        ASSERT_TRUE(d.OverlayImage(target.get(), mask.get(), 10, 200, 30));
        const size_t bpp = target->GetBytesPerPixel();
        // The unpainted pixel keeps its fill of 7 in every byte; the BGRA alpha byte also keeps 7
        // where painted.
        std::vector<uint8_t> expected(bpp, 7);
        for (const std::vector<uint8_t>& pixel : {row.painted, row.painted})
            expected.insert(expected.end(), pixel.begin(), pixel.end());
        EXPECT_EQ(Pixels(*target), expected);
    }
}

TEST(ZMotionDetection, MeasuresFailOnUnusableInput) {
    ZImagePtr gray = NewImage(8, 8, Z_FORMAT_MONO8);
    std::memset(gray->GetRedChannel(), 0, 64);
    ZImagePtr other = NewImage(8, 8, Z_FORMAT_MONO8);
    std::memset(other->GetRedChannel(), 0, 64);
    ZImagePtr wider = NewImage(9, 8, Z_FORMAT_MONO8);
    ZImagePtr taller = NewImage(8, 9, Z_FORMAT_MONO8);
    ZImagePtr deep12 = NewImage(8, 8, Z_FORMAT_MONO16, 12);
    ZImagePtr deep10 = NewImage(8, 8, Z_FORMAT_MONO16, 10);
    ZImagePtr colour = NewImage(8, 8, Z_FORMAT_BGR24);
    ZImagePtr empty = NewImage();
    ZImagePtr out = NewImage();
    struct Row {
        const char* name;
        std::function<bool(ZMotionDetection&)> call;
    };
    // Output variables shared by every row's lambda; each is reset before the call so a failing
    // call must leave them unchanged.
    double v = 0, l = 0;
    const Row rows[] = {
        {"mean of null", [&](ZMotionDetection& d) { return d.MeanGrayDetect(nullptr, v); }},
        {"mean of an empty image", [&](ZMotionDetection& d) { return d.MeanGrayDetect(empty.get(), v); }},
        {"mean of a colour image", [&](ZMotionDetection& d) { return d.MeanGrayDetect(colour.get(), v); }},
        {"abs diff, other width", [&](ZMotionDetection& d) { return d.AbsDiffDetect(gray.get(), wider.get(), v, l); }},
        {"abs diff, other height",
         [&](ZMotionDetection& d) { return d.AbsDiffDetect(gray.get(), taller.get(), v, l); }},
        {"abs diff, other format",
         [&](ZMotionDetection& d) { return d.AbsDiffDetect(gray.get(), deep12.get(), v, l); }},
        {"abs diff, other real depth",
         [&](ZMotionDetection& d) { return d.AbsDiffDetect(deep12.get(), deep10.get(), v, l); }},
        {"abs diff, null reference", [&](ZMotionDetection& d) { return d.AbsDiffDetect(gray.get(), nullptr, v, l); }},
        {"abs diff, empty reference",
         [&](ZMotionDetection& d) { return d.AbsDiffDetect(gray.get(), empty.get(), v, l); }},
        {"edge of a colour image", [&](ZMotionDetection& d) { return d.EdgeDetect(colour.get(), v); }},
        {"edge with an unknown Sobel mode",
         [&](ZMotionDetection& d) {
             // The test expects mode 3 to be rejected as unknown.
             d.SetSolbelDetectionMode(3);
             return d.EdgeDetect(gray.get(), v);
         }},
        {"edge mask onto its own input", [&](ZMotionDetection& d) { return d.EdgeDetect(gray.get(), gray.get(), v); }},
        {"adaptive, null background",
         [&](ZMotionDetection& d) { return d.AdaptiveEdgeDetect(gray.get(), nullptr, v); }},
        {"adaptive, other size", [&](ZMotionDetection& d) { return d.AdaptiveEdgeDetect(gray.get(), wider.get(), v); }},
        {"adaptive mask onto the background",
         [&](ZMotionDetection& d) { return d.AdaptiveEdgeDetect(gray.get(), other.get(), other.get(), v); }},
        {"move towards, other size",
         [&](ZMotionDetection& d) { return d.MoveTowards(gray.get(), wider.get(), out.get()); }},
        {"move towards, null out",
         [&](ZMotionDetection& d) { return d.MoveTowards(gray.get(), other.get(), nullptr); }},
        {"overlay, mask of another size",
         [&](ZMotionDetection& d) { return d.OverlayImage(colour.get(), wider.get(), 1, 2, 3); }},
        {"overlay, colour mask",
         [&](ZMotionDetection& d) { return d.OverlayImage(gray.get(), colour.get(), 1, 2, 3); }},
        {"gray of null", [&](ZMotionDetection& d) { return d.ConvertToGray(nullptr, out.get()); }},
        {"gray of an empty image", [&](ZMotionDetection& d) { return d.ConvertToGray(empty.get(), out.get()); }},
        {"gray of colour onto itself",
         [&](ZMotionDetection& d) { return d.ConvertToGray(colour.get(), colour.get()); }},
        {"mean, ROI wholly outside",
         [&](ZMotionDetection& d) {
             // On an 8-wide image column 8 is just past the right edge.
             d.SetRoi(8, 0, 4, 4);
             return d.MeanGrayDetect(gray.get(), v);
         }},
        {"abs diff, ROI wholly outside",
         [&](ZMotionDetection& d) {
             d.SetRoi(-9, -9, 5, 5);
             return d.AbsDiffDetect(gray.get(), other.get(), v, l);
         }},
        {"edge, ROI wholly outside",
         [&](ZMotionDetection& d) {
             d.SetRoi(0, 20, 4, 4);
             return d.EdgeDetect(gray.get(), v);
         }},
        {"adaptive, ROI with negative width",
         [&](ZMotionDetection& d) {
             // A negative width clips to an empty area, so the call fails.
             d.SetRoi(4, 4, -2, 2);
             return d.AdaptiveEdgeDetect(gray.get(), other.get(), v);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh detector per row keeps the ROI or mode set by one row from reaching the next.
        ZMotionDetection d;
        v = -7;
        l = -7;
        EXPECT_FALSE(row.call(d));
        // Both outputs still hold -7 after a failed call.
        EXPECT_EQ(v, -7.0);
        EXPECT_EQ(l, -7.0);
    }
}

// Edges on an image too small for a 3x3 neighbourhood: nothing to find, but no failure.
TEST(ZMotionDetection, TinyImagesHaveNoEdges) {
    // Width 2 gives no pixel a left and a right neighbour, so even a threshold of 0 finds no edge
    // despite the dark pixel at index 4.
    ZImagePtr tiny = NewImage(2, 5, Z_FORMAT_MONO8);
    std::memset(tiny->GetRedChannel(), 255, 10);
    tiny->GetRedChannel()[4] = 0;
    ZImagePtr mask = NewImage();
    ZMotionDetection d;
    d.SetThresholdValue(0.0);
    double value = -1;
    ASSERT_TRUE(d.EdgeDetect(tiny.get(), mask.get(), value));
    EXPECT_EQ(value, 0.0);
    // The call succeeds and still writes a full 2 x 5 mask of zeros.
    EXPECT_EQ(Pixels(*mask), std::vector<uint8_t>(10, 0));
}

TEST(ZMotionDetection, OutputBuffersAreKeptOnceTheirSizeIsStable) {
    std::mt19937 rng(1);
    ZImagePtr frame = NewImage(64, 48, Z_FORMAT_BGR24);
    FillRandom(*frame, rng);
    ZImagePtr gray = NewImage();
    ZImagePtr mask = NewImage();
    ZImagePtr moved = NewImage();
    ZMotionDetection d;
    double value = 0;
    // The first calls size the gray, mask and moved buffers for 64 x 48.
    ASSERT_TRUE(d.ConvertToGray(frame.get(), gray.get()));
    ASSERT_TRUE(d.EdgeDetect(gray.get(), mask.get(), value));
    // The gray image serves as both background and frame, so every level stays and only the output
    // buffer matters here.
    ASSERT_TRUE(d.MoveTowards(gray.get(), gray.get(), moved.get()));
    const uint8_t* grayBuffer = gray->GetRedChannel();
    const uint8_t* maskBuffer = mask->GetRedChannel();
    const uint8_t* movedBuffer = moved->GetRedChannel();
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(d.ConvertToGray(frame.get(), gray.get()));
        ASSERT_TRUE(d.EdgeDetect(gray.get(), mask.get(), value));
        ASSERT_TRUE(d.MoveTowards(gray.get(), gray.get(), moved.get()));
    }
    // Repeated calls at the same size keep each output's buffer address instead of allocating new
    // ones.
    EXPECT_EQ(gray->GetRedChannel(), grayBuffer);
    EXPECT_EQ(mask->GetRedChannel(), maskBuffer);
    EXPECT_EQ(moved->GetRedChannel(), movedBuffer);
}

// The interface thread sets the ROI while the worker reads it: every read is one whole set.
TEST(ZMotionDetection, RoiReadsAreConsistentWhileAnotherThreadSetsIt) {
    ZMotionDetection d;
    d.SetRoi(0, 1, 2, 3);
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        // Every set keeps y = x + 1, w = x + 2, h = x + 3; wrapping i at 1000000 keeps i + 3 well
        // inside int32.
        for (int32_t i = 0; !stop.load(); i = (i + 1) % 1000000) d.SetRoi(i, i + 1, i + 2, i + 3);
    });
    bool consistent = true;
    for (int i = 0; i < 200000 && consistent; ++i) {
        int32_t x, y, w, h;
        d.GetRoi(x, y, w, h);
        // A read that mixed two different sets would break at least one of these relations.
        consistent = y == x + 1 && w == x + 2 && h == x + 3;
    }
    // Stops the writer before joining so the thread ends even when the reads finish early.
    stop = true;
    writer.join();
    EXPECT_TRUE(consistent);
}
