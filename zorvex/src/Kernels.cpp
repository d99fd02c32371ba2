#include "Kernels.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <type_traits>

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#define ZORVEX_SHUFFLED_GRAY 1
#endif

// Runtime dispatch: GCC compiles each entry point below for AVX-512 (x86-64-v4), AVX2
// (x86-64-v3) and the baseline, and the loader picks the best one the processor runs. The
// sanitizer builds keep the single baseline version.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && !defined(CORVANA_SANITIZE)
#define ZORVEX_DISPATCH __attribute__((target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default")))
#else
#define ZORVEX_DISPATCH
#endif

// The loop bodies, inlined into every dispatched version.
#define ZORVEX_INLINE [[gnu::always_inline]] inline

namespace zorvex::kernels {
namespace {

// The widest hand-written vector forms the kernels may take (LimitHandWrittenVectors).
std::atomic<uint32_t> handWrittenBits{512};
bool HandWrittenAllowed(uint32_t bits) { return handWrittenBits.load(std::memory_order_relaxed) >= bits; }

// Sums walk their rows in chunks of at most kChunk pixels so that the per-chunk accumulators can
// be 32 bits wide: a chunk's sum of 16-bit values stays below 65535 * 65535 < 2^32.
constexpr uint32_t kChunk = 65535;

// A zero the optimiser cannot see through. Sums of 8-bit values written as sums of absolute
// differences from it compile to the processor's sum-of-absolute-differences instruction, which
// adds 8 bytes in one step; a plain sum would widen every byte first.
ZORVEX_INLINE uint8_t OpaqueZero() {
    uint8_t zero = 0;
    asm("" : "+r"(zero));
    return zero;
}

// The signed type that holds a Sobel gradient of T pixels: 8-bit pixels give |Gx| + |Gy| of at
// most 8 * 255 = 2040, 16-bit ones at most 8 * 65535 < 2^20.
template <typename T>
using Gradient = std::conditional_t<sizeof(T) == 1, int16_t, int32_t>;

template <ChannelOrder Order>
ZORVEX_INLINE void GrayImpl(const uint8_t* src, uint8_t* gray, size_t pixels) {
    for (size_t i = 0; i < pixels; ++i) {
        const uint8_t* p = src + i * Order.bytesPerPixel;
        const auto weighted =  // below 2^16 (see kGrayShift)
            static_cast<uint16_t>(p[Order.red] * kRed + p[Order.green] * kGreen + p[Order.blue] * kBlue + kHalf);
        gray[i] = static_cast<uint8_t>(weighted >> kGrayShift);
    }
}

template <typename T>
ZORVEX_INLINE uint64_t SumImpl(View<T> whole) {
    const View<T> v = whole.Flattened();
    uint64_t total = 0;  // at most 2^31 pixels * 65535 < 2^47
    for (uint32_t y = 0; y < v.height; ++y) {
        const T* row = v.Row(y);
        for (uint32_t start = 0; start < v.width; start += kChunk) {
            const uint32_t n = std::min(kChunk, v.width - start);
            const T* p = row + start;
            uint32_t sum = 0;  // at most kChunk * 65535 < 2^32
            if constexpr (sizeof(T) == 1) {
                const uint8_t zero = OpaqueZero();
                for (uint32_t x = 0; x < n; ++x) sum += static_cast<uint32_t>(std::abs(int32_t{p[x]} - int32_t{zero}));
            } else {
                for (uint32_t x = 0; x < n; ++x) sum += p[x];
            }
            total += sum;
        }
    }
    return total;
}

template <typename T>
ZORVEX_INLINE AbsDiffResult AbsDiffImpl(View<T> wholeA, View<T> wholeB, int32_t threshold) {
    const View<T> a = wholeA.Flattened();
    const View<T> b = wholeB.Flattened();
    AbsDiffResult result;  // count at most 2^31, sum at most 2^31 * 65535 < 2^47
    for (uint32_t y = 0; y < a.height; ++y) {
        const T* rowA = a.Row(y);
        const T* rowB = b.Row(y);
        for (uint32_t start = 0; start < a.width; start += kChunk) {
            const uint32_t n = std::min(kChunk, a.width - start);
            const T* pa = rowA + start;
            const T* pb = rowB + start;
            uint32_t count = 0;  // at most kChunk
            uint32_t sum = 0;    // at most kChunk * 65535 < 2^32
            if constexpr (sizeof(T) == 1) {
                // In bytes: the difference, the comparison and both sums of absolute differences.
                const uint8_t zero = OpaqueZero();
                const auto t = static_cast<uint8_t>(std::clamp(threshold, 0, 255));
                for (uint32_t x = 0; x < n; ++x) {
                    const auto d = static_cast<uint8_t>(pa[x] > pb[x] ? pa[x] - pb[x] : pb[x] - pa[x]);
                    const uint8_t changed = d > t;
                    sum += static_cast<uint32_t>(std::abs(int32_t{d} - int32_t{zero}));
                    count += static_cast<uint32_t>(std::abs(int32_t{changed} - int32_t{zero}));
                }
                if (threshold < 0) count = n;  // every difference exceeds a negative threshold
            } else {
                for (uint32_t x = 0; x < n; ++x) {
                    const int32_t d = std::abs(int32_t{pa[x]} - int32_t{pb[x]});
                    sum += static_cast<uint32_t>(d);
                    count += d > threshold;
                }
            }
            result.count += count;
            result.sum += sum;
        }
    }
    return result;
}

// The Sobel magnitude at x of the middle row r1 (rows r0 above and r2 below), in Gradient<T>.
// x is signed: at x = 0 the left neighbours are r[-1], the pixels before the view. With an
// unsigned x, x - 1 would wrap to the largest value and r + (x - 1) would form a pointer by
// overflowing, undefined even though it lands on the same address.
template <int32_t Mode, typename T>
ZORVEX_INLINE Gradient<T> Magnitude(const T* r0, const T* r1, const T* r2, ptrdiff_t x) {
    using G = Gradient<T>;
    const auto gx = static_cast<G>((r0[x + 1] + 2 * r1[x + 1] + r2[x + 1]) - (r0[x - 1] + 2 * r1[x - 1] + r2[x - 1]));
    const auto gy = static_cast<G>((r2[x - 1] + 2 * r2[x] + r2[x + 1]) - (r0[x - 1] + 2 * r0[x] + r0[x + 1]));
    if constexpr (Mode == 0)
        return static_cast<G>(std::abs(gx));
    else if constexpr (Mode == 1)
        return static_cast<G>(std::abs(gy));
    else
        return static_cast<G>(std::abs(gx) + std::abs(gy));
}

// Counts as wide as the gradients keep the Sobel loop in one lane width.
template <typename T>
using EdgeCount = std::make_unsigned_t<Gradient<T>>;

// 1 when pixel x of the middle rows is a counted edge: an edge of the frame (f rows) and, for
// the adaptive measure, not one of the background (b rows).
template <int32_t Mode, bool Adaptive, typename T>
ZORVEX_INLINE EdgeCount<T> EdgeAt(const T* const f[3], const T* const b[3], ptrdiff_t x, Gradient<T> threshold) {
    EdgeCount<T> edge = Magnitude<Mode>(f[0], f[1], f[2], x) > threshold;
    if constexpr (Adaptive) edge &= Magnitude<Mode>(b[0], b[1], b[2], x) <= threshold;
    return edge;
}

// Sobel rows are walked in blocks of a fixed width: a loop of known length vectorises without a
// remainder, which for a row of a few hundred pixels would cost as much as the row itself.
constexpr size_t kBlock = 64;

// Edges are counted per lane, lane i gathering pixel i of every block, and the lanes are added up
// every kLaneBlocks blocks: adding up the lanes after every block cost a tenth of the whole loop.
// A lane gains at most 1 per block, so it stays at most kLaneBlocks, far below 2^16.
constexpr size_t kLaneBlocks = 1024;
template <typename T>
struct EdgeLanes {
    EdgeCount<T> lane[kBlock] = {};
    size_t blocks = 0;  // blocks gathered since the last addition, at most kLaneBlocks
};

// Adds the lanes up into `total` and clears them.
template <typename T>
ZORVEX_INLINE void AddLanes(EdgeLanes<T>& lanes, uint64_t& total) {
    uint32_t sum = 0;  // at most kBlock * kLaneBlocks
    for (size_t i = 0; i < kBlock; ++i) {
        sum += lanes.lane[i];
        lanes.lane[i] = 0;
    }
    total += sum;
    lanes.blocks = 0;
}

static_assert(kBlock == kMaskBlock, "the note of a mask has one byte per Sobel block");

// Where one block's mask bytes go and what the mask's note says of them (see MaskView).
struct MaskBlock {
    uint8_t* bytes;  // the block's first mask byte
    uint8_t* note;   // the block's note byte, or null
    bool noteKnown;
};

// The mask bytes of a block without edges.
constexpr uint8_t kNoEdges[kBlock] = {};

// Stores the block's mask bytes, unless it has none set and its note says the mask holds none
// there already, and notes whether it has any. The bytes are compared with a block of zeros
// (which compiles to a few word compares) rather than gathered across the vector.
ZORVEX_INLINE void StoreMaskBlock(MaskBlock m, const uint8_t* bytes) {
    const bool any = std::memcmp(bytes, kNoEdges, kBlock) != 0;
    if (any || !m.noteKnown || *m.note != 0) std::memcpy(m.bytes, bytes, kBlock);
    if (m.note != nullptr) *m.note = any;
}

// One block from x0: mask bytes for all its pixels (WithMask), and in `lanes` the edges of those
// from `countFrom` on. Adds the lanes up into `total` when they have gathered kLaneBlocks blocks.
template <int32_t Mode, bool Adaptive, bool WithMask, typename T>
ZORVEX_INLINE void SobelBlock(const T* const f[3], const T* const b[3], size_t x0, size_t countFrom,
                              Gradient<T> threshold, MaskBlock m, EdgeLanes<T>& lanes, uint64_t& total) {
    // The position test in the lane width of the count: 16-bit lanes for 8-bit pixels.
    const auto skip = static_cast<EdgeCount<T>>(countFrom - x0);
    uint8_t bytes[kBlock];  // the block's mask bytes: 255 (edge) or 0
    if constexpr (Adaptive) {
        // A pixel counts only where the frame has an edge, and edges are sparse: the frame's
        // edges come first, and a block without any needs no background gradients at all.
        EdgeCount<T> frameEdge[kBlock];
        EdgeCount<T> any = 0;
        for (EdgeCount<T> i = 0; i < kBlock; ++i) {
            frameEdge[i] = EdgeAt<Mode, false>(f, b, static_cast<ptrdiff_t>(x0 + i), threshold);
            any |= frameEdge[i];
        }
        if (any == 0) {
            if constexpr (WithMask) StoreMaskBlock(m, kNoEdges);
            return;
        }
        for (EdgeCount<T> i = 0; i < kBlock; ++i) {
            const EdgeCount<T> edge =
                frameEdge[i] &
                EdgeCount<T>{Magnitude<Mode>(b[0], b[1], b[2], static_cast<ptrdiff_t>(x0 + i)) <= threshold};
            if constexpr (WithMask) bytes[i] = static_cast<uint8_t>(0u - edge);
            lanes.lane[i] = static_cast<EdgeCount<T>>(lanes.lane[i] + (edge & EdgeCount<T>{i >= skip}));
        }
    } else {
        for (EdgeCount<T> i = 0; i < kBlock; ++i) {
            const EdgeCount<T> edge = EdgeAt<Mode, Adaptive>(f, b, static_cast<ptrdiff_t>(x0 + i), threshold);
            if constexpr (WithMask) bytes[i] = static_cast<uint8_t>(0u - edge);
            lanes.lane[i] = static_cast<EdgeCount<T>>(lanes.lane[i] + (edge & EdgeCount<T>{i >= skip}));
        }
    }
    if constexpr (WithMask) StoreMaskBlock(m, bytes);
    if (++lanes.blocks == kLaneBlocks) AddLanes(lanes, total);
}

// Whether the frame has edges is tested for kGroup blocks at once where the measure needs to
// know it (the adaptive measure, to skip the background; the mask, to skip empty blocks): the
// test gathers the flags across the vector, which after every block cost a fifth of the loop.
constexpr size_t kGroup = 4;

// kGroup whole blocks from x0, every pixel counted: as kGroup calls of SobelBlock, but with the
// frame's edges of the whole group computed first, and nothing more done for a group without.
template <int32_t Mode, bool Adaptive, bool WithMask, typename T>
ZORVEX_INLINE void SobelGroup(const T* const f[3], const T* const b[3], size_t x0, Gradient<T> threshold, MaskBlock m,
                              EdgeLanes<T>& lanes, uint64_t& total) {
    EdgeCount<T> frameEdge[kGroup * kBlock];
    EdgeCount<T> any = 0;
    for (size_t i = 0; i < kGroup * kBlock; ++i) {
        frameEdge[i] = EdgeAt<Mode, false>(f, b, static_cast<ptrdiff_t>(x0 + i), threshold);
        any |= frameEdge[i];
    }
    for (size_t k = 0; k < kGroup; ++k) {
        const MaskBlock mk{WithMask ? m.bytes + k * kBlock : nullptr, m.note != nullptr ? m.note + k : nullptr,
                           m.noteKnown};
        if (any == 0) {
            if constexpr (WithMask) StoreMaskBlock(mk, kNoEdges);
            continue;
        }
        const EdgeCount<T>* e = frameEdge + k * kBlock;
        const size_t xk = x0 + k * kBlock;
        uint8_t bytes[kBlock];  // 255 (edge) or 0
        for (size_t i = 0; i < kBlock; ++i) {
            EdgeCount<T> edge = e[i];
            if constexpr (Adaptive)
                edge &= EdgeCount<T>{Magnitude<Mode>(b[0], b[1], b[2], static_cast<ptrdiff_t>(xk + i)) <= threshold};
            if constexpr (WithMask) bytes[i] = static_cast<uint8_t>(0u - edge);
            lanes.lane[i] = static_cast<EdgeCount<T>>(lanes.lane[i] + edge);
        }
        if constexpr (WithMask) StoreMaskBlock(mk, bytes);
        if (++lanes.blocks == kLaneBlocks) AddLanes(lanes, total);
    }
}

// Asks for the cache lines of the kBlock pixels from p; never faults.
template <typename T>
ZORVEX_INLINE void Prefetch(const T* p) {
    constexpr size_t kLine = 64;
    for (size_t byte = 0; byte < kBlock * sizeof(T); byte += kLine)
        __builtin_prefetch(reinterpret_cast<const char*>(p) + byte);
}

// Asks for the block from x of the frame's row ahead[0] and (Adaptive) the background's ahead[1],
// where they are not null.
template <bool Adaptive>
ZORVEX_INLINE void PrefetchAhead(const uint8_t* const ahead[2], size_t x) {
    if (ahead[0] == nullptr) return;
    Prefetch(ahead[0] + x);
    if constexpr (Adaptive) Prefetch(ahead[1] + x);
}

// The threshold in the gradients' width: the largest magnitude fits Gradient<T>, so the clamped
// threshold decides the same way.
template <typename T>
ZORVEX_INLINE Gradient<T> SobelThreshold(int32_t wideThreshold) {
    return static_cast<Gradient<T>>(std::min(wideThreshold, 8 * int32_t{std::numeric_limits<T>::max()}));
}

// Row y of the mask of a rectangle `width` pixels wide: its bytes and its note bytes (null
// without a mask or a note).
struct MaskRow {
    uint8_t* bytes;
    uint8_t* note;
    bool noteKnown;
};
template <bool WithMask>
ZORVEX_INLINE MaskRow MaskRowOf(MaskView mask, uint32_t y, uint32_t width) {
    if constexpr (!WithMask) return {nullptr, nullptr, false};
    return {mask.Row(y), mask.note != nullptr ? mask.note + size_t{y} * NoteBlocks(width) : nullptr, mask.noteKnown};
}
// The mask bytes from `from` and the note byte of the block from x (the last block of a row
// starts before its note's block; every other block at it).
template <bool WithMask>
ZORVEX_INLINE MaskBlock BlockOf(MaskRow m, size_t x, size_t from) {
    if constexpr (!WithMask) return {};
    return {m.bytes + from, m.note != nullptr ? m.note + x / kBlock : nullptr, m.noteKnown};
}

// A row narrower than one block, always written: its edge count.
template <int32_t Mode, bool Adaptive, bool WithMask, typename T>
ZORVEX_INLINE uint64_t SobelNarrowRow(const T* const f[3], const T* const b[3], uint32_t width, Gradient<T> threshold,
                                      MaskRow m) {
    EdgeCount<T> any = 0;
    uint64_t count = 0;
    for (uint32_t x = 0; x < width; ++x) {
        const EdgeCount<T> edge = EdgeAt<Mode, Adaptive>(f, b, static_cast<ptrdiff_t>(x), threshold);
        if constexpr (WithMask) m.bytes[x] = static_cast<uint8_t>(0u - edge);
        any |= edge;
        count += edge;
    }
    if (m.note != nullptr) *m.note = any != 0;
    return count;
}

// One fused pass over the rectangle: gradients, threshold, count and (WithMask) the mask, for
// the frame alone or (Adaptive) for the frame against the background.
template <int32_t Mode, bool Adaptive, bool WithMask, typename T>
ZORVEX_INLINE uint64_t SobelImpl(View<T> f, View<T> b, int32_t wideThreshold, MaskView mask) {
    const Gradient<T> threshold = SobelThreshold<T>(wideThreshold);
    uint64_t total = 0;  // at most 2^31
    EdgeLanes<T> lanes;
    for (uint32_t y = 0; y < f.height; ++y) {
        const T* const fr[3] = {f.Row(y) - f.stride, f.Row(y), f.Row(y) + f.stride};
        const T* const br[3] = {b.Row(y) - b.stride, b.Row(y), b.Row(y) + b.stride};
        const MaskRow m = MaskRowOf<WithMask>(mask, y, f.width);
        auto block = [&](size_t x) { return BlockOf<WithMask>(m, x, x); };
        // Of the next row's three rows, one is not read by this row: it comes from memory, and is
        // fetched into the cache a block at a time one row ahead (the processor's own prefetcher
        // left the Sobel loop waiting for memory a third of its time). The background's too.
        const bool ahead = y + 2 < f.height;
        size_t x = 0;
        if constexpr (Adaptive || WithMask) {
            for (; x + kGroup * kBlock <= f.width; x += kGroup * kBlock) {
                if (ahead) {
                    for (size_t k = 0; k < kGroup; ++k) {
                        Prefetch(f.Row(y + 2) + x + k * kBlock);
                        if constexpr (Adaptive) Prefetch(b.Row(y + 2) + x + k * kBlock);
                    }
                }
                SobelGroup<Mode, Adaptive, WithMask>(fr, br, x, threshold, block(x), lanes, total);
            }
        }
        for (; x + kBlock <= f.width; x += kBlock) {
            if (ahead) {
                Prefetch(f.Row(y + 2) + x);
                if constexpr (Adaptive) Prefetch(b.Row(y + 2) + x);
            }
            SobelBlock<Mode, Adaptive, WithMask>(fr, br, x, x, threshold, block(x), lanes, total);
        }
        if (x == f.width) continue;
        if (f.width >= kBlock) {
            // The last block ends at the row's end; it counts only the pixels not yet counted.
            // Its note byte follows the whole blocks' ones.
            SobelBlock<Mode, Adaptive, WithMask>(fr, br, f.width - kBlock, x, threshold,
                                                 BlockOf<WithMask>(m, x, f.width - kBlock), lanes, total);
            continue;
        }
        total += SobelNarrowRow<Mode, Adaptive, WithMask>(fr, br, f.width, threshold, m);
    }
    AddLanes(lanes, total);
    return total;
}

template <bool Adaptive, bool WithMask, typename T>
ZORVEX_INLINE uint64_t SobelByMode(View<T> f, View<T> b, int32_t mode, int32_t threshold, MaskView mask) {
    switch (mode) {
    case 0: return SobelImpl<0, Adaptive, WithMask>(f, b, threshold, mask);
    case 1: return SobelImpl<1, Adaptive, WithMask>(f, b, threshold, mask);
    default: return SobelImpl<2, Adaptive, WithMask>(f, b, threshold, mask);
    }
}

template <typename T>
ZORVEX_INLINE void MoveTowardsImpl(const T* background, const T* gray, T* out, size_t pixels) {
    for (size_t i = 0; i < pixels; ++i) {
        const T b = background[i];
        const T g = gray[i];
        out[i] = static_cast<T>(b + (g > b) - (g < b));
    }
}

// The plain loops: every pixel under a non-zero mask byte takes the value or the colour.
template <typename T>
ZORVEX_INLINE void PaintMonoImpl(T* target, const uint8_t* mask, size_t pixels, T value) {
    for (size_t i = 0; i < pixels; ++i) target[i] = mask[i] != 0 ? value : target[i];
}

ZORVEX_INLINE void PaintColourImpl(uint8_t* target, const uint8_t* mask, size_t pixels, ChannelOrder order, uint8_t red,
                                   uint8_t green, uint8_t blue) {
    for (size_t i = 0; i < pixels; ++i) {
        if (mask[i] == 0) continue;
        uint8_t* p = target + i * order.bytesPerPixel;
        p[order.red] = red;
        p[order.green] = green;
        p[order.blue] = blue;
    }
}

// Edge masks are mostly zero. The fast path tests kPaintRun mask bytes at a time, as words, and
// leaves a run of zeros alone without touching its pixels (so the target is neither read nor
// written there); a run with a mark, and the tail shorter than a run, go through the plain loop.
// `unit` is the target's elements per pixel.
constexpr size_t kPaintRun = 64;

template <typename T, typename Plain>
ZORVEX_INLINE void PaintSparse(T* target, const uint8_t* mask, size_t pixels, Plain plain, size_t unit = 1) {
    size_t i = 0;
    for (; i + kPaintRun <= pixels; i += kPaintRun) {
        uint64_t any = 0;
        for (size_t w = 0; w < kPaintRun; w += sizeof(uint64_t)) {
            uint64_t word;
            std::memcpy(&word, mask + i + w, sizeof word);
            any |= word;
        }
        if (any != 0) plain(target + i * unit, mask + i, kPaintRun);
    }
    plain(target + i * unit, mask + i, pixels - i);
}

#ifdef ZORVEX_SHUFFLED_GRAY
// Gray of three-byte pixels without taking the colours apart. The compiler's loop moves every
// colour into lanes of its own (permutes and shuffles, which all run on one port of the
// processor: the conversion took a third of the hand-over). Here one byte shuffle turns 4 pixels
// into 4 groups [c0 G G c2] (c0 and c2 the outer bytes), a multiply-add of the bytes by the
// weights [w0 g0 g2 w2] makes the pairs c0*w0 + G*g0 and G*g2 + c2*w2, and a multiply-add of the
// pairs by 1 their sum: the plain loop's weighted sum, to which kHalf is added and which is
// shifted by kGrayShift as there. The green weight is split so that each pair's weights add up
// to 128: a pair is at most 128 * 255 = 32640, inside the signed 16 bits of the multiply-add, and
// the sum of both plus kHalf at most 65408, inside the unsigned 16 bits it is packed to.
template <ChannelOrder Order>
struct ShuffleWeights {
    static_assert(Order.bytesPerPixel == 3 && Order.green == 1, "three-byte pixels, green in the middle");
    static constexpr uint32_t first = Order.red == 0 ? kRed : kBlue;  // weight of byte 0
    static constexpr uint32_t last = Order.red == 0 ? kBlue : kRed;   // weight of byte 2
    static constexpr uint32_t greenFirst = 128 - first;
    static constexpr uint32_t greenLast = kGreen - greenFirst;
    static_assert(greenFirst < 128 && greenLast + last == 128, "each pair's weights add up to 128");
    static constexpr uint32_t packed = first | greenFirst << 8 | greenLast << 16 | last << 24;
};

// The weighted sums of the 8 pixels from p (24 bytes; reads 28) as eight 32-bit values: pixels
// 0-3 in the low half, 4-7 in the high half.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i WeightedSums8(const uint8_t* p, __m256i shuffle,
                                                                           __m256i weights, __m256i ones) {
    __m256i v = _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    v = _mm256_inserti128_si256(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 12)), 1);
    return _mm256_madd_epi16(_mm256_maddubs_epi16(_mm256_shuffle_epi8(v, shuffle), weights), ones);
}

template <ChannelOrder Order>
[[gnu::target("avx2")]] size_t ShuffledGrayAvx2(const uint8_t* src, uint8_t* gray, size_t pixels) {
    const __m256i shuffle = _mm256_setr_epi8(0, 1, 1, 2, 3, 4, 4, 5, 6, 7, 7, 8, 9, 10, 10, 11, 0, 1, 1, 2, 3, 4, 4, 5,
                                             6, 7, 7, 8, 9, 10, 10, 11);
    const __m256i weights = _mm256_set1_epi32(static_cast<int32_t>(ShuffleWeights<Order>::packed));
    const __m256i ones = _mm256_set1_epi16(1);
    const __m256i half = _mm256_set1_epi16(static_cast<int16_t>(kHalf));
    // The packs work per 128-bit half: the eight 4-pixel groups come out as 0 2 4 6 | 1 3 5 7.
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    size_t i = 0;
    // 32 pixels a step; the step's last load reads 16 bytes from pixel i + 28, which must lie
    // inside the source: 3 * (i + 28) + 16 <= 3 * pixels.
    for (; i + 34 <= pixels; i += 32) {
        const uint8_t* p = src + 3 * i;
        const __m256i a = WeightedSums8(p, shuffle, weights, ones);
        const __m256i b = WeightedSums8(p + 24, shuffle, weights, ones);
        const __m256i c = WeightedSums8(p + 48, shuffle, weights, ones);
        const __m256i d = WeightedSums8(p + 72, shuffle, weights, ones);
        const __m256i ab = _mm256_srli_epi16(_mm256_add_epi16(_mm256_packus_epi32(a, b), half), kGrayShift);
        const __m256i cd = _mm256_srli_epi16(_mm256_add_epi16(_mm256_packus_epi32(c, d), half), kGrayShift);
        const __m256i bytes = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(ab, cd), order);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(gray + i), bytes);
    }
    return i;
}

// The Sobel pass over 8-bit frames with AVX-512: 32 pixels a vector in 16-bit lanes, the same
// arithmetic as Magnitude (exact: a gradient of 8-bit pixels is at most 1020 in size and the
// magnitude at most 2040, inside the signed 16 bits). Each 64-pixel block comes out as one bit
// per pixel in a mask register, which is counted with popcnt, tested for any edge at once, and
// turned into the block's 64 mask bytes with one instruction: the plain loop's per-lane counts,
// its gathering of the flags across the vector and its byte compares are gone.
#define ZORVEX_AVX512_SOBEL [[gnu::target("avx512f,avx512bw,popcnt")]]

// The 32 pixels from p in 16-bit lanes.
ZORVEX_AVX512_SOBEL ZORVEX_INLINE __m512i Widened32(const uint8_t* p) {
    return _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
}
// a + c + 2 * b of the 32 pixels from a, b and c.
ZORVEX_AVX512_SOBEL ZORVEX_INLINE __m512i Smoothed32(const uint8_t* a, const uint8_t* b, const uint8_t* c) {
    const __m512i middle = Widened32(b);
    return _mm512_add_epi16(_mm512_add_epi16(Widened32(a), Widened32(c)), _mm512_add_epi16(middle, middle));
}

// The edge bits of the 32 pixels from x of the middle row r1.
template <int32_t Mode>
ZORVEX_AVX512_SOBEL ZORVEX_INLINE __mmask32 EdgeBits32(const uint8_t* r0, const uint8_t* r1, const uint8_t* r2,
                                                       ptrdiff_t x, __m512i threshold) {
    __m512i magnitude;
    if constexpr (Mode == 2) {
        // Both gradients share their corners: with u = r2[x+1] - r0[x-1] and v = r0[x+1] - r2[x-1],
        // Gx = u + v + 2 (r1[x+1] - r1[x-1]) and Gy = u - v + 2 (r2[x] - r0[x]), which takes 10
        // additions where the two sums take 14.
        const __m512i u = _mm512_sub_epi16(Widened32(r2 + x + 1), Widened32(r0 + x - 1));
        const __m512i v = _mm512_sub_epi16(Widened32(r0 + x + 1), Widened32(r2 + x - 1));
        const __m512i h = _mm512_sub_epi16(Widened32(r1 + x + 1), Widened32(r1 + x - 1));
        const __m512i k = _mm512_sub_epi16(Widened32(r2 + x), Widened32(r0 + x));
        const __m512i gx = _mm512_add_epi16(_mm512_add_epi16(u, v), _mm512_add_epi16(h, h));
        const __m512i gy = _mm512_add_epi16(_mm512_sub_epi16(u, v), _mm512_add_epi16(k, k));
        magnitude = _mm512_add_epi16(_mm512_abs_epi16(gx), _mm512_abs_epi16(gy));
    } else if constexpr (Mode == 0) {
        magnitude = _mm512_abs_epi16(_mm512_sub_epi16(Smoothed32(r0 + x + 1, r1 + x + 1, r2 + x + 1),
                                                      Smoothed32(r0 + x - 1, r1 + x - 1, r2 + x - 1)));
    } else {
        magnitude = _mm512_abs_epi16(
            _mm512_sub_epi16(Smoothed32(r2 + x - 1, r2 + x, r2 + x + 1), Smoothed32(r0 + x - 1, r0 + x, r0 + x + 1)));
    }
    return _mm512_cmpgt_epi16_mask(magnitude, threshold);
}

// The edge bits of the 64 pixels from x of the middle rows: bit i for pixel x + i.
template <int32_t Mode>
ZORVEX_AVX512_SOBEL ZORVEX_INLINE uint64_t EdgeBits64(const uint8_t* const r[3], ptrdiff_t x, __m512i threshold) {
    const __mmask32 low = EdgeBits32<Mode>(r[0], r[1], r[2], x, threshold);
    const __mmask32 high = EdgeBits32<Mode>(r[0], r[1], r[2], x + 32, threshold);
    // Joined in the mask registers: GCC 12's ThreadSanitizer build (-O1) left garbage in the
    // upper half when the 32-bit masks were widened to 64-bit integers and shifted.
    return _cvtmask64_u64(_mm512_kunpackd(high, low));
}

// The counted edges of the block from x0 as bits, and (WithMask) its mask bytes and note byte as
// StoreMaskBlock writes them.
template <int32_t Mode, bool Adaptive, bool WithMask>
ZORVEX_AVX512_SOBEL ZORVEX_INLINE uint64_t SobelBlock512(const uint8_t* const f[3], const uint8_t* const b[3],
                                                         size_t x0, __m512i threshold, MaskBlock m) {
    uint64_t edges = EdgeBits64<Mode>(f, static_cast<ptrdiff_t>(x0), threshold);
    if constexpr (Adaptive) {
        if (edges != 0) edges &= ~EdgeBits64<Mode>(b, static_cast<ptrdiff_t>(x0), threshold);
    }
    if constexpr (WithMask) {
        if (edges != 0 || !m.noteKnown || *m.note != 0)
            _mm512_storeu_si512(m.bytes, _mm512_movm_epi8(static_cast<__mmask64>(edges)));
        if (m.note != nullptr) *m.note = edges != 0;
    }
    return edges;
}

struct Avx512Rows {
    static bool Usable() {
        static const bool avx512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
        return avx512 && HandWrittenAllowed(512);
    }
    // The edge count of a row at least kBlock wide (see SobelByRows).
    template <int32_t Mode, bool Adaptive, bool WithMask>
    ZORVEX_AVX512_SOBEL static uint64_t Row(const uint8_t* const f[3], const uint8_t* const b[3],
                                            const uint8_t* const ahead[2], uint32_t width, Gradient<uint8_t> threshold,
                                            MaskRow m) {
        const __m512i thresholds = _mm512_set1_epi16(threshold);
        uint64_t total = 0;
        size_t x = 0;
        for (; x + kBlock <= width; x += kBlock) {
            PrefetchAhead<Adaptive>(ahead, x);
            const uint64_t edges =
                SobelBlock512<Mode, Adaptive, WithMask>(f, b, x, thresholds, BlockOf<WithMask>(m, x, x));
            total += static_cast<uint64_t>(_mm_popcnt_u64(edges));
        }
        if (x < width) {
            const size_t x0 = width - kBlock;
            const uint64_t edges =
                SobelBlock512<Mode, Adaptive, WithMask>(f, b, x0, thresholds, BlockOf<WithMask>(m, x, x0));
            total += static_cast<uint64_t>(_mm_popcnt_u64(edges >> (x - x0)));
        }
        return total;
    }
};

// The same with AVX2: 16 pixels a vector, the compares giving 0 or -1 in 16-bit lanes, packed
// into the mask bytes (0 or 255) of 32 pixels at a time, whose top bits are the edge bits.
#define ZORVEX_AVX2_SOBEL [[gnu::target("avx2,popcnt")]]

ZORVEX_AVX2_SOBEL ZORVEX_INLINE __m256i Widened16(const uint8_t* p) {
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}
ZORVEX_AVX2_SOBEL ZORVEX_INLINE __m256i Smoothed16(const uint8_t* a, const uint8_t* b, const uint8_t* c) {
    const __m256i middle = Widened16(b);
    return _mm256_add_epi16(_mm256_add_epi16(Widened16(a), Widened16(c)), _mm256_add_epi16(middle, middle));
}

// -1 for each of the 16 pixels from x of the middle row r1 that is an edge, else 0.
template <int32_t Mode>
ZORVEX_AVX2_SOBEL ZORVEX_INLINE __m256i EdgeWords16(const uint8_t* r0, const uint8_t* r1, const uint8_t* r2,
                                                    ptrdiff_t x, __m256i threshold) {
    __m256i magnitude;
    if constexpr (Mode == 2) {  // as EdgeBits32
        const __m256i u = _mm256_sub_epi16(Widened16(r2 + x + 1), Widened16(r0 + x - 1));
        const __m256i v = _mm256_sub_epi16(Widened16(r0 + x + 1), Widened16(r2 + x - 1));
        const __m256i h = _mm256_sub_epi16(Widened16(r1 + x + 1), Widened16(r1 + x - 1));
        const __m256i k = _mm256_sub_epi16(Widened16(r2 + x), Widened16(r0 + x));
        const __m256i gx = _mm256_add_epi16(_mm256_add_epi16(u, v), _mm256_add_epi16(h, h));
        const __m256i gy = _mm256_add_epi16(_mm256_sub_epi16(u, v), _mm256_add_epi16(k, k));
        magnitude = _mm256_add_epi16(_mm256_abs_epi16(gx), _mm256_abs_epi16(gy));
    } else if constexpr (Mode == 0) {
        magnitude = _mm256_abs_epi16(_mm256_sub_epi16(Smoothed16(r0 + x + 1, r1 + x + 1, r2 + x + 1),
                                                      Smoothed16(r0 + x - 1, r1 + x - 1, r2 + x - 1)));
    } else {
        magnitude = _mm256_abs_epi16(
            _mm256_sub_epi16(Smoothed16(r2 + x - 1, r2 + x, r2 + x + 1), Smoothed16(r0 + x - 1, r0 + x, r0 + x + 1)));
    }
    return _mm256_cmpgt_epi16(magnitude, threshold);
}

// The mask bytes of the 32 pixels from x: 255 for an edge, else 0.
template <int32_t Mode>
ZORVEX_AVX2_SOBEL ZORVEX_INLINE __m256i EdgeBytes32(const uint8_t* const r[3], ptrdiff_t x, __m256i threshold) {
    const __m256i low = EdgeWords16<Mode>(r[0], r[1], r[2], x, threshold);
    const __m256i high = EdgeWords16<Mode>(r[0], r[1], r[2], x + 16, threshold);
    // The pack works within each 128-bit half; the permute puts the four quarters in order.
    return _mm256_permute4x64_epi64(_mm256_packs_epi16(low, high), 0xD8);
}

// The block from x0 as SobelBlock512 does it.
template <int32_t Mode, bool Adaptive, bool WithMask>
ZORVEX_AVX2_SOBEL ZORVEX_INLINE uint64_t SobelBlock256(const uint8_t* const f[3], const uint8_t* const b[3], size_t x0,
                                                       __m256i threshold, MaskBlock m) {
    const auto x = static_cast<ptrdiff_t>(x0);
    __m256i low = EdgeBytes32<Mode>(f, x, threshold);
    __m256i high = EdgeBytes32<Mode>(f, x + 32, threshold);
    if constexpr (Adaptive) {
        if (!_mm256_testz_si256(_mm256_or_si256(low, high), _mm256_or_si256(low, high))) {
            low = _mm256_andnot_si256(EdgeBytes32<Mode>(b, x, threshold), low);
            high = _mm256_andnot_si256(EdgeBytes32<Mode>(b, x + 32, threshold), high);
        }
    }
    const uint64_t edges = uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(low))} |
                           uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(high))} << 32;
    if constexpr (WithMask) {
        if (edges != 0 || !m.noteKnown || *m.note != 0) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(m.bytes), low);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(m.bytes + 32), high);
        }
        if (m.note != nullptr) *m.note = edges != 0;
    }
    return edges;
}

struct Avx2Rows {
    static bool Usable() {
        static const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
        return avx2 && HandWrittenAllowed(256);
    }
    template <int32_t Mode, bool Adaptive, bool WithMask>
    ZORVEX_AVX2_SOBEL static uint64_t Row(const uint8_t* const f[3], const uint8_t* const b[3],
                                          const uint8_t* const ahead[2], uint32_t width, Gradient<uint8_t> threshold,
                                          MaskRow m) {
        const __m256i thresholds = _mm256_set1_epi16(threshold);
        uint64_t total = 0;
        size_t x = 0;
        for (; x + kBlock <= width; x += kBlock) {
            PrefetchAhead<Adaptive>(ahead, x);
            const uint64_t edges =
                SobelBlock256<Mode, Adaptive, WithMask>(f, b, x, thresholds, BlockOf<WithMask>(m, x, x));
            total += static_cast<uint64_t>(_mm_popcnt_u64(edges));
        }
        if (x < width) {
            const size_t x0 = width - kBlock;
            const uint64_t edges =
                SobelBlock256<Mode, Adaptive, WithMask>(f, b, x0, thresholds, BlockOf<WithMask>(m, x, x0));
            total += static_cast<uint64_t>(_mm_popcnt_u64(edges >> (x - x0)));
        }
        return total;
    }
};

// Converts a leading part of the pixels on processors with AVX2 and returns how many (the plain
// loop converts the rest).
template <ChannelOrder Order>
size_t ShuffledGray(const uint8_t* src, uint8_t* gray, size_t pixels) {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2 && HandWrittenAllowed(256) ? ShuffledGrayAvx2<Order>(src, gray, pixels) : 0;
}
#else
template <ChannelOrder>
size_t ShuffledGray(const uint8_t*, uint8_t*, size_t) {
    return 0;
}
// Without the hand-written forms, the plain loops do all the work.
struct Avx512Rows {
    static bool Usable() { return false; }
    template <int32_t, bool, bool>
    static uint64_t Row(const uint8_t* const[3], const uint8_t* const[3], const uint8_t* const[2], uint32_t,
                        Gradient<uint8_t>, MaskRow) {
        return 0;
    }
};
using Avx2Rows = Avx512Rows;
#endif

// A Sobel pass over 8-bit frames whose rows at least one block wide go through Rows::Row, a
// hand-written form of the plain loops' walk over whole blocks and the last block (with the
// same prefetching and the same results); narrower rows through the plain loop.
template <typename Rows, int32_t Mode, bool Adaptive, bool WithMask>
uint64_t SobelByRows(View<uint8_t> f, View<uint8_t> b, int32_t wideThreshold, MaskView mask) {
    const Gradient<uint8_t> threshold = SobelThreshold<uint8_t>(wideThreshold);
    uint64_t total = 0;  // at most 2^31
    for (uint32_t y = 0; y < f.height; ++y) {
        const uint8_t* const fr[3] = {f.Row(y) - f.stride, f.Row(y), f.Row(y) + f.stride};
        const uint8_t* const br[3] = {b.Row(y) - b.stride, b.Row(y), b.Row(y) + b.stride};
        const MaskRow m = MaskRowOf<WithMask>(mask, y, f.width);
        if (f.width < kBlock) {
            total += SobelNarrowRow<Mode, Adaptive, WithMask>(fr, br, f.width, threshold, m);
            continue;
        }
        const bool below = y + 2 < f.height;
        const uint8_t* const ahead[2] = {below ? f.Row(y + 2) : nullptr, below && Adaptive ? b.Row(y + 2) : nullptr};
        total += Rows::template Row<Mode, Adaptive, WithMask>(fr, br, ahead, f.width, threshold, m);
    }
    return total;
}

// The count of the hand-written form the processor runs; none where the plain loops must run.
template <bool Adaptive, bool WithMask>
std::optional<uint64_t> HandWrittenSobel(View<uint8_t> f, View<uint8_t> b, int32_t mode, int32_t threshold,
                                         MaskView mask) {
    auto byMode = [&]<typename Rows>() -> uint64_t {
        switch (mode) {
        case 0: return SobelByRows<Rows, 0, Adaptive, WithMask>(f, b, threshold, mask);
        case 1: return SobelByRows<Rows, 1, Adaptive, WithMask>(f, b, threshold, mask);
        default: return SobelByRows<Rows, 2, Adaptive, WithMask>(f, b, threshold, mask);
        }
    };
    if (Avx512Rows::Usable()) return byMode.template operator()<Avx512Rows>();
    if (Avx2Rows::Usable()) return byMode.template operator()<Avx2Rows>();
    return std::nullopt;
}

}  // namespace

// The plain loops of the three-byte formats, for what the shuffled conversion leaves.
ZORVEX_DISPATCH void PlainBgr24ToGray(const uint8_t* src, uint8_t* gray, size_t pixels) {
    GrayImpl<kBgr24>(src, gray, pixels);
}
ZORVEX_DISPATCH void PlainRgb24ToGray(const uint8_t* src, uint8_t* gray, size_t pixels) {
    GrayImpl<kRgb24>(src, gray, pixels);
}

void ConvertBgr24ToGray(const uint8_t* src, uint8_t* gray, size_t pixels) {
    const size_t done = ShuffledGray<kBgr24>(src, gray, pixels);
    PlainBgr24ToGray(src + 3 * done, gray + done, pixels - done);
}
void ConvertRgb24ToGray(const uint8_t* src, uint8_t* gray, size_t pixels) {
    const size_t done = ShuffledGray<kRgb24>(src, gray, pixels);
    PlainRgb24ToGray(src + 3 * done, gray + done, pixels - done);
}
ZORVEX_DISPATCH void ConvertBgra32ToGray(const uint8_t* src, uint8_t* gray, size_t pixels) {
    GrayImpl<kBgra32>(src, gray, pixels);
}

ZORVEX_DISPATCH uint64_t Sum(View<uint8_t> v) { return SumImpl(v); }
ZORVEX_DISPATCH uint64_t Sum(View<uint16_t> v) { return SumImpl(v); }

ZORVEX_DISPATCH AbsDiffResult AbsDiff(View<uint8_t> a, View<uint8_t> b, int32_t threshold) {
    return AbsDiffImpl(a, b, threshold);
}
ZORVEX_DISPATCH AbsDiffResult AbsDiff(View<uint16_t> a, View<uint16_t> b, int32_t threshold) {
    return AbsDiffImpl(a, b, threshold);
}

ZORVEX_DISPATCH uint64_t PlainSobelCount(View<uint8_t> frame, int32_t mode, int32_t threshold) {
    return SobelByMode<false, false>(frame, frame, mode, threshold, {});
}
ZORVEX_DISPATCH uint64_t SobelCount(View<uint16_t> frame, int32_t mode, int32_t threshold) {
    return SobelByMode<false, false>(frame, frame, mode, threshold, {});
}
ZORVEX_DISPATCH uint64_t PlainSobelMask(View<uint8_t> frame, int32_t mode, int32_t threshold, MaskView mask) {
    return SobelByMode<false, true>(frame, frame, mode, threshold, mask);
}
ZORVEX_DISPATCH uint64_t SobelMask(View<uint16_t> frame, int32_t mode, int32_t threshold, MaskView mask) {
    return SobelByMode<false, true>(frame, frame, mode, threshold, mask);
}
ZORVEX_DISPATCH uint64_t PlainAdaptiveSobelCount(View<uint8_t> frame, View<uint8_t> background, int32_t mode,
                                                 int32_t threshold) {
    return SobelByMode<true, false>(frame, background, mode, threshold, {});
}
ZORVEX_DISPATCH uint64_t AdaptiveSobelCount(View<uint16_t> frame, View<uint16_t> background, int32_t mode,
                                            int32_t threshold) {
    return SobelByMode<true, false>(frame, background, mode, threshold, {});
}
ZORVEX_DISPATCH uint64_t PlainAdaptiveSobelMask(View<uint8_t> frame, View<uint8_t> background, int32_t mode,
                                                int32_t threshold, MaskView mask) {
    return SobelByMode<true, true>(frame, background, mode, threshold, mask);
}
ZORVEX_DISPATCH uint64_t AdaptiveSobelMask(View<uint16_t> frame, View<uint16_t> background, int32_t mode,
                                           int32_t threshold, MaskView mask) {
    return SobelByMode<true, true>(frame, background, mode, threshold, mask);
}

// 8-bit frames take a hand-written form where the processor has one, the plain loops elsewhere.
uint64_t SobelCount(View<uint8_t> frame, int32_t mode, int32_t threshold) {
    if (const auto count = HandWrittenSobel<false, false>(frame, frame, mode, threshold, {})) return *count;
    return PlainSobelCount(frame, mode, threshold);
}
uint64_t SobelMask(View<uint8_t> frame, int32_t mode, int32_t threshold, MaskView mask) {
    if (const auto count = HandWrittenSobel<false, true>(frame, frame, mode, threshold, mask)) return *count;
    return PlainSobelMask(frame, mode, threshold, mask);
}
uint64_t AdaptiveSobelCount(View<uint8_t> frame, View<uint8_t> background, int32_t mode, int32_t threshold) {
    if (const auto count = HandWrittenSobel<true, false>(frame, background, mode, threshold, {})) return *count;
    return PlainAdaptiveSobelCount(frame, background, mode, threshold);
}
uint64_t AdaptiveSobelMask(View<uint8_t> frame, View<uint8_t> background, int32_t mode, int32_t threshold,
                           MaskView mask) {
    if (const auto count = HandWrittenSobel<true, true>(frame, background, mode, threshold, mask)) return *count;
    return PlainAdaptiveSobelMask(frame, background, mode, threshold, mask);
}

void LimitHandWrittenVectors(uint32_t bits) { handWrittenBits.store(bits, std::memory_order_relaxed); }

ZORVEX_DISPATCH void MoveTowards(const uint8_t* background, const uint8_t* gray, uint8_t* out, size_t pixels) {
    MoveTowardsImpl(background, gray, out, pixels);
}
ZORVEX_DISPATCH void MoveTowards(const uint16_t* background, const uint16_t* gray, uint16_t* out, size_t pixels) {
    MoveTowardsImpl(background, gray, out, pixels);
}

ZORVEX_DISPATCH void Paint(uint8_t* target, const uint8_t* mask, size_t pixels, uint8_t value) {
    PaintSparse(target, mask, pixels,
                [value](uint8_t* t, const uint8_t* m, size_t n) { PaintMonoImpl(t, m, n, value); });
}
ZORVEX_DISPATCH void Paint(uint16_t* target, const uint8_t* mask, size_t pixels, uint16_t value) {
    PaintSparse(target, mask, pixels,
                [value](uint16_t* t, const uint8_t* m, size_t n) { PaintMonoImpl(t, m, n, value); });
}
ZORVEX_DISPATCH void Paint(uint8_t* target, const uint8_t* mask, size_t pixels, ChannelOrder order, uint8_t red,
                           uint8_t green, uint8_t blue) {
    PaintSparse(
        target, mask, pixels,
        [&](uint8_t* t, const uint8_t* m, size_t n) { PaintColourImpl(t, m, n, order, red, green, blue); },
        order.bytesPerPixel);
}

}  // namespace zorvex::kernels
