#pragma once
// The fast pixel kernels behind ZMotionDetection. They work on plain pixel rectangles and do no
// argument checking: the caller clips the rectangle to the image and checks formats and sizes.
// Each kernel is one pass over its pixels in loops that the compiler vectorises; on x86-64 GCC
// builds an AVX-512, an AVX2 and a baseline version of each and picks one at load time.
// zorvex::reference (ReferenceKernels.h) holds the plain loops they must agree with.

#include <cstddef>
#include <cstdint>

namespace zorvex::kernels {

// A rectangle of pixels of type T: the first pixel, the row stride in pixels, width, height.
template <typename T>
struct View {
    const T* data = nullptr;
    size_t stride = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    const T* Row(uint32_t y) const { return data + y * stride; }
    // Whole rows (width == stride) are one contiguous run: the same pixels as one long row.
    View Flattened() const {
        if (width != stride || height <= 1) return *this;
        const uint64_t pixels = uint64_t{width} * height;  // below 2^31: images stay below 2^31 bytes
        return {data, static_cast<size_t>(pixels), static_cast<uint32_t>(pixels), 1};
    }
};

// The same for written pixels (edge masks), with an optional note of where the mask may hold
// edges. The Sobel kernels write their rectangle in blocks of kMaskBlock pixels from its left
// edge; the last block of a row ends at the row's end (it overlaps the one before), and a row
// narrower than one block is one block. `note` (null: none kept) holds NoteBlocks(width) bytes a
// row, one per block: 0 when every mask byte of the block is 0. With `noteKnown` the note
// describes the mask as it is (an earlier pass over the same rectangle wrote both), and a block
// without edges whose note is 0 is not written again; the kernel leaves the note describing the
// new mask.
inline constexpr uint32_t kMaskBlock = 64;
constexpr uint32_t NoteBlocks(uint32_t width) {
    return width <= kMaskBlock ? 1 : (width + kMaskBlock - 1) / kMaskBlock;
}
struct MaskView {
    uint8_t* data = nullptr;
    size_t stride = 0;
    uint8_t* note = nullptr;
    bool noteKnown = false;
    uint8_t* Row(uint32_t y) const { return data + y * stride; }
};

// BT.601 gray in 8-bit fixed point: gray = (R*kRed + G*kGreen + B*kBlue + kHalf) >> kGrayShift.
// The weighted sum stays below 2^16, so the conversion runs in 16-bit lanes. Each weight is off
// by less than 0.0018, so the sum is within 255 * 0.0018 = 0.46 of the exact value and the
// rounded result within 1 of the exactly rounded gray.
inline constexpr uint32_t kGrayShift = 8;
inline constexpr uint32_t kRed = 77;     // 0.299 * 256 = 76.5
inline constexpr uint32_t kGreen = 150;  // 0.587 * 256 = 150.3
inline constexpr uint32_t kBlue = 29;    // 0.114 * 256 = 29.2
inline constexpr uint32_t kHalf = 1u << (kGrayShift - 1);
static_assert(kRed + kGreen + kBlue == 1u << kGrayShift, "the weights must sum to one, so white stays 255");
static_assert(255 * (kRed + kGreen + kBlue) + kHalf < 65536, "the weighted sum must fit 16 bits");

// The fixed-point BT.601 gray of one colour.
constexpr uint8_t GrayOf(uint8_t red, uint8_t green, uint8_t blue) {
    return static_cast<uint8_t>((red * kRed + green * kGreen + blue * kBlue + kHalf) >> kGrayShift);
}

// Byte positions of the three colours inside one pixel of a colour format.
struct ChannelOrder {
    uint32_t bytesPerPixel, red, green, blue;
};
inline constexpr ChannelOrder kBgr24{3, 2, 1, 0};
inline constexpr ChannelOrder kRgb24{3, 0, 1, 2};
inline constexpr ChannelOrder kBgra32{4, 2, 1, 0};

// Gray of `pixels` packed colour pixels into `gray`.
void ConvertBgr24ToGray(const uint8_t* src, uint8_t* gray, size_t pixels);
void ConvertRgb24ToGray(const uint8_t* src, uint8_t* gray, size_t pixels);
void ConvertBgra32ToGray(const uint8_t* src, uint8_t* gray, size_t pixels);

// Sum of the pixels of the rectangle.
uint64_t Sum(View<uint8_t> v);
uint64_t Sum(View<uint16_t> v);

// Over two equally placed rectangles: `count` of pixels with |a - b| > threshold and `sum` of
// |a - b|. A threshold of -1 counts every pixel.
struct AbsDiffResult {
    uint64_t count = 0;
    uint64_t sum = 0;
};
AbsDiffResult AbsDiff(View<uint8_t> a, View<uint8_t> b, int32_t threshold);
AbsDiffResult AbsDiff(View<uint16_t> a, View<uint16_t> b, int32_t threshold);

// Sobel edges over a rectangle that keeps one pixel away from every image border (the kernels
// read the pixels around it). `mode` is an eZSobelMode; a pixel is an edge when its magnitude
// (|Gx|, |Gy| or |Gx| + |Gy|) exceeds `threshold` (-1 makes every pixel an edge). The adaptive
// forms count the edges of `frame` that are not edges of `background` (same geometry). The mask
// forms also write 255 (edge) or 0 into the rectangle's place in `mask`. Return the edge count.
uint64_t SobelCount(View<uint8_t> frame, int32_t mode, int32_t threshold);
uint64_t SobelCount(View<uint16_t> frame, int32_t mode, int32_t threshold);
uint64_t SobelMask(View<uint8_t> frame, int32_t mode, int32_t threshold, MaskView mask);
uint64_t SobelMask(View<uint16_t> frame, int32_t mode, int32_t threshold, MaskView mask);
uint64_t AdaptiveSobelCount(View<uint8_t> frame, View<uint8_t> background, int32_t mode, int32_t threshold);
uint64_t AdaptiveSobelCount(View<uint16_t> frame, View<uint16_t> background, int32_t mode, int32_t threshold);
uint64_t AdaptiveSobelMask(View<uint8_t> frame, View<uint8_t> background, int32_t mode, int32_t threshold,
                           MaskView mask);
uint64_t AdaptiveSobelMask(View<uint16_t> frame, View<uint16_t> background, int32_t mode, int32_t threshold,
                           MaskView mask);

// The widest hand-written vector forms the kernels may take on processors that have them: 512
// (the default: AVX-512, else AVX2), 256 (AVX2 at most) or 0 (none: the plain loops, as the
// compiler vectorised them). Tests hold each form to the same references.
void LimitHandWrittenVectors(uint32_t bits);

// out = background moved one level towards gray, over `pixels` pixels. `out` may be either input.
void MoveTowards(const uint8_t* background, const uint8_t* gray, uint8_t* out, size_t pixels);
void MoveTowards(const uint16_t* background, const uint16_t* gray, uint16_t* out, size_t pixels);

// Pixels of `target` under non-zero `mask` bytes take `value` (mono targets) or the colour laid
// out as `order` says (colour targets).
void Paint(uint8_t* target, const uint8_t* mask, size_t pixels, uint8_t value);
void Paint(uint16_t* target, const uint8_t* mask, size_t pixels, uint16_t value);
void Paint(uint8_t* target, const uint8_t* mask, size_t pixels, ChannelOrder order, uint8_t red, uint8_t green,
           uint8_t blue);

}  // namespace zorvex::kernels
