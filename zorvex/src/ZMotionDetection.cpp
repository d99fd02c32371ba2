#include "zorvex/ZMotionDetection.h"

#include "Kernels.h"
#include "zorvex/ZImage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace k = zorvex::kernels;

namespace {

bool HasPixels(const ZImage* image) { return image != nullptr && image->GetRedChannel() != nullptr; }

bool IsGray(const ZImage* image) {
    return HasPixels(image) &&
           (image->GetImageFormat() == Z_FORMAT_MONO8 || image->GetImageFormat() == Z_FORMAT_MONO16);
}

bool SameKind(const ZImage* a, const ZImage* b) {
    return a->GetImageWidth() == b->GetImageWidth() && a->GetImageHeight() == b->GetImageHeight() &&
           a->GetImageFormat() == b->GetImageFormat() && a->GetImageBitDepth() == b->GetImageBitDepth() &&
           a->GetImageBitDepthReal() == b->GetImageBitDepthReal();
}

bool Is16Bit(const ZImage* image) { return image->GetImageFormat() == Z_FORMAT_MONO16; }

// The pixel threshold T of a percent threshold: percent x maxGray / 100.
double PixelThreshold(double percent, const ZImage* image) {
    const double maxGray = static_cast<double>((uint32_t{1} << image->GetImageBitDepthReal()) - 1);
    return percent * maxGray / 100.0;
}

// For integer levels 0..top: level > t exactly when level > IntegerThreshold(t, top). A NaN
// threshold lets nothing pass, as the comparison with NaN does.
int32_t IntegerThreshold(double t, int32_t top) {
    if (!(t < top)) return top;
    if (t < 0.0) return -1;
    return static_cast<int32_t>(std::floor(t));
}

int32_t TypeMax(const ZImage* image) { return Is16Bit(image) ? 65535 : 255; }

template <typename T>
k::View<T> ViewOf(const ZImage* image, ZRect r) {
    const size_t stride = image->GetImageWidth();
    const T* base = reinterpret_cast<const T*>(image->GetRedChannel());
    return {base + static_cast<size_t>(r.y) * stride + static_cast<size_t>(r.x), stride, static_cast<uint32_t>(r.w),
            static_cast<uint32_t>(r.h)};
}

// The part of a measured area whose pixels can be edges: one pixel away from every border.
ZRect EdgeArea(ZRect r, uint32_t width, uint32_t height) {
    const int64_t x0 = std::max<int64_t>(r.x, 1);
    const int64_t y0 = std::max<int64_t>(r.y, 1);
    const int64_t x1 = std::min<int64_t>(int64_t{r.x} + r.w, int64_t{width} - 1);
    const int64_t y1 = std::min<int64_t>(int64_t{r.y} + r.h, int64_t{height} - 1);
    if (x1 <= x0 || y1 <= y0) return {};
    return {static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(x1 - x0),
            static_cast<int32_t>(y1 - y0)};
}

// Sizes `mask` like the image and clears every byte outside `inner` (which the kernel writes).
bool PrepareMask(ZImage* mask, uint32_t width, uint32_t height, ZRect inner) {
    if (!mask->ReallocateImage(width, height, 8, 8, Z_FORMAT_MONO8)) return false;
    uint8_t* data = mask->GetRedChannel();
    if (data == nullptr) return true;
    if (inner.Empty()) {
        std::memset(data, 0, mask->GetImageSizeBytes());
        return true;
    }
    const size_t top = static_cast<size_t>(inner.y) * width;
    const size_t bottom = static_cast<size_t>(inner.y + inner.h) * width;
    std::memset(data, 0, top);
    std::memset(data + bottom, 0, mask->GetImageSizeBytes() - bottom);
    const size_t right = static_cast<size_t>(inner.x) + static_cast<size_t>(inner.w);
    for (int32_t y = inner.y; y < inner.y + inner.h; ++y) {
        uint8_t* row = data + static_cast<size_t>(y) * width;
        std::memset(row, 0, static_cast<size_t>(inner.x));
        std::memset(row + right, 0, width - right);
    }
    return true;
}

// The Sobel count over the edge area, for the frame alone or against a background, writing the
// mask when one is given.
template <typename T>
uint64_t SobelOver(const ZImage* gray, const ZImage* background, ZImage* mask, ZRect inner, int32_t mode,
                   int32_t threshold, uint8_t* note, bool noteKnown) {
    const k::View<T> f = ViewOf<T>(gray, inner);
    if (mask == nullptr) {
        if (background == nullptr) return k::SobelCount(f, mode, threshold);
        return k::AdaptiveSobelCount(f, ViewOf<T>(background, inner), mode, threshold);
    }
    const k::MaskView m{
        mask->GetRedChannel() + static_cast<size_t>(inner.y) * gray->GetImageWidth() + static_cast<size_t>(inner.x),
        gray->GetImageWidth(), note, noteKnown};
    if (background == nullptr) return k::SobelMask(f, mode, threshold, m);
    return k::AdaptiveSobelMask(f, ViewOf<T>(background, inner), mode, threshold, m);
}

// Rows of the background moved at a time, just ahead of the edge pass over them: about this
// many bytes of background (and of gray frame), which the second-level cache keeps until the
// pass reads them.
constexpr size_t kMoveStripBytes = size_t{16} << 10;

// MoveTowards of the background in place, fused with the adaptive Sobel pass over `inner`: the
// strip of rows the pass reads next (and the row below it) is moved just before, the rows above
// and below the area before and after.
template <typename T>
uint64_t MoveAndSobelOver(const ZImage* gray, ZImage* background, ZImage* mask, ZRect inner, int32_t mode,
                          int32_t threshold, uint8_t* note, bool noteKnown) {
    const size_t width = gray->GetImageWidth();
    T* b = reinterpret_cast<T*>(background->GetRedChannel());
    const T* g = reinterpret_cast<const T*>(gray->GetRedChannel());
    size_t moved = 0;  // rows of the background moved so far
    auto moveTo = [&](size_t rows) {
        if (rows <= moved) return;
        k::MoveTowards(b + moved * width, g + moved * width, b + moved * width, (rows - moved) * width);
        moved = rows;
    };
    uint64_t count = 0;
    if (!inner.Empty()) {
        const auto strip = static_cast<int32_t>(std::max<size_t>(1, kMoveStripBytes / (width * sizeof(T))));
        const int32_t bottom = inner.y + inner.h;
        for (int32_t y = inner.y; y < bottom; y += strip) {
            const int32_t rows = std::min(strip, bottom - y);
            // The area keeps one row away from the image's bottom, so the row below exists.
            moveTo(static_cast<size_t>(y + rows + 1));
            const size_t noteRow = static_cast<size_t>(y - inner.y) * k::NoteBlocks(static_cast<uint32_t>(inner.w));
            count += SobelOver<T>(gray, background, mask, {inner.x, y, inner.w, rows}, mode, threshold,
                                  note != nullptr ? note + noteRow : nullptr, noteKnown);
        }
    }
    moveTo(gray->GetImageHeight());
    return count;
}

bool SameRect(ZRect a, ZRect b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }

uint64_t PackPair(int32_t low, int32_t high) {
    return uint64_t{static_cast<uint32_t>(low)} | (uint64_t{static_cast<uint32_t>(high)} << 32);
}
int32_t Low(uint64_t pair) { return static_cast<int32_t>(static_cast<uint32_t>(pair)); }
int32_t High(uint64_t pair) { return static_cast<int32_t>(static_cast<uint32_t>(pair >> 32)); }

}  // namespace

ZRect ZClipRoi(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t imageWidth, uint32_t imageHeight) {
    if (w == 0 || h == 0) {
        if (imageWidth == 0 || imageHeight == 0) return {};
        return {0, 0, static_cast<int32_t>(imageWidth), static_cast<int32_t>(imageHeight)};
    }
    const int64_t x0 = std::max<int64_t>(x, 0);
    const int64_t y0 = std::max<int64_t>(y, 0);
    const int64_t x1 = std::min<int64_t>(int64_t{x} + w, imageWidth);
    const int64_t y1 = std::min<int64_t>(int64_t{y} + h, imageHeight);
    if (x1 <= x0 || y1 <= y0) return {};
    return {static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(x1 - x0),
            static_cast<int32_t>(y1 - y0)};
}

// The ROI is a sequence lock over two 64-bit halves: a writer makes the version odd, stores,
// makes it even again; a reader retries while the version is odd or has changed.
void ZMotionDetection::SetRoi(int32_t x, int32_t y, int32_t w, int32_t h) {
    uint32_t version = roiVersion_.load(std::memory_order_relaxed);
    while ((version & 1) != 0 || !roiVersion_.compare_exchange_weak(version, version + 1, std::memory_order_acquire,
                                                                    std::memory_order_relaxed)) {
        version = roiVersion_.load(std::memory_order_relaxed);
    }
    std::atomic_thread_fence(std::memory_order_release);
    roiXY_.store(PackPair(x, y), std::memory_order_relaxed);
    roiWH_.store(PackPair(w, h), std::memory_order_relaxed);
    roiVersion_.store(version + 2, std::memory_order_release);
}

void ZMotionDetection::GetRoi(int32_t& x, int32_t& y, int32_t& w, int32_t& h) const {
    uint64_t xy = 0;
    uint64_t wh = 0;
    for (;;) {
        const uint32_t before = roiVersion_.load(std::memory_order_acquire);
        if ((before & 1) != 0) continue;
        xy = roiXY_.load(std::memory_order_relaxed);
        wh = roiWH_.load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        if (roiVersion_.load(std::memory_order_relaxed) == before) break;
    }
    x = Low(xy);
    y = High(xy);
    w = Low(wh);
    h = High(wh);
}

bool ZMotionDetection::ConvertToGray(const ZImage* src, ZImage* dst) {
    if (!HasPixels(src) || dst == nullptr) return false;
    const uint32_t format = src->GetImageFormat();
    if (format == Z_FORMAT_MONO8 || format == Z_FORMAT_MONO16) return ZImage::CloneZImage(src, dst);
    if (src == dst) return false;
    if (!dst->ReallocateImage(src->GetImageWidth(), src->GetImageHeight(), 8, 8, Z_FORMAT_MONO8)) return false;
    const size_t pixels = size_t{src->GetImageWidth()} * src->GetImageHeight();
    switch (format) {
    case Z_FORMAT_BGR24: k::ConvertBgr24ToGray(src->GetRedChannel(), dst->GetRedChannel(), pixels); break;
    case Z_FORMAT_RGB24: k::ConvertRgb24ToGray(src->GetRedChannel(), dst->GetRedChannel(), pixels); break;
    default: k::ConvertBgra32ToGray(src->GetRedChannel(), dst->GetRedChannel(), pixels); break;
    }
    dst->SetTimestamp(src->GetTimestamp(), src->GetTimestampMS(), src->GetTimestampUS());
    return true;
}

bool ZMotionDetection::CopyAndConvertToGray(const ZImage* src, ZImage* copy, ZImage* gray) {
    if (!HasPixels(src) || copy == nullptr || gray == nullptr || copy == src || gray == src || copy == gray)
        return false;
    const uint32_t format = src->GetImageFormat();
    const bool mono = format == Z_FORMAT_MONO8 || format == Z_FORMAT_MONO16;
    const uint32_t width = src->GetImageWidth();
    const uint32_t height = src->GetImageHeight();
    if (!copy->ReallocateImage(width, height, src->GetImageBitDepth(), src->GetImageBitDepthReal(), format) ||
        (mono ? !gray->ReallocateImage(width, height, src->GetImageBitDepth(), src->GetImageBitDepthReal(), format)
              : !gray->ReallocateImage(width, height, 8, 8, Z_FORMAT_MONO8)))
        return false;
    const size_t bytesPerPixel = src->GetBytesPerPixel();
    const size_t pixels = size_t{width} * height;
    // Blocks of 4 Ki pixels (12 or 16 KiB of colour, with their gray a third of the first-level
    // data cache): copied, then converted (or, for mono frames, copied again) from the copy while
    // both are still in that cache.
    constexpr size_t kBlock = size_t{1} << 12;
    const uint8_t* from = src->GetRedChannel();
    uint8_t* to = copy->GetRedChannel();
    uint8_t* out = gray->GetRedChannel();
    for (size_t start = 0; start < pixels; start += kBlock) {
        const size_t n = std::min(kBlock, pixels - start);
        uint8_t* block = to + start * bytesPerPixel;
        std::memcpy(block, from + start * bytesPerPixel, n * bytesPerPixel);
        switch (format) {
        case Z_FORMAT_BGR24: k::ConvertBgr24ToGray(block, out + start, n); break;
        case Z_FORMAT_RGB24: k::ConvertRgb24ToGray(block, out + start, n); break;
        case Z_FORMAT_BGRA32: k::ConvertBgra32ToGray(block, out + start, n); break;
        default: std::memcpy(out + start * bytesPerPixel, block, n * bytesPerPixel); break;  // mono
        }
    }
    copy->SetTimestamp(src->GetTimestamp(), src->GetTimestampMS(), src->GetTimestampUS());
    gray->SetTimestamp(src->GetTimestamp(), src->GetTimestampMS(), src->GetTimestampUS());
    return true;
}

bool ZMotionDetection::MeanGrayDetect(const ZImage* gray, double& value) {
    int32_t x, y, w, h;
    GetRoi(x, y, w, h);
    if (!IsGray(gray)) return false;
    const ZRect area = ZClipRoi(x, y, w, h, gray->GetImageWidth(), gray->GetImageHeight());
    if (area.Empty()) return false;
    const uint64_t sum = Is16Bit(gray) ? k::Sum(ViewOf<uint16_t>(gray, area)) : k::Sum(ViewOf<uint8_t>(gray, area));
    value = static_cast<double>(sum) / (static_cast<double>(area.w) * area.h);
    return true;
}

bool ZMotionDetection::AbsDiffDetect(const ZImage* gray, const ZImage* reference, double& value, double& level) {
    const double percent = threshold_.load(std::memory_order_relaxed);
    int32_t x, y, w, h;
    GetRoi(x, y, w, h);
    if (!IsGray(gray) || !HasPixels(reference) || !SameKind(gray, reference)) return false;
    const ZRect area = ZClipRoi(x, y, w, h, gray->GetImageWidth(), gray->GetImageHeight());
    if (area.Empty()) return false;
    const int32_t threshold = IntegerThreshold(PixelThreshold(percent, gray), TypeMax(gray));
    const k::AbsDiffResult r =
        Is16Bit(gray) ? k::AbsDiff(ViewOf<uint16_t>(gray, area), ViewOf<uint16_t>(reference, area), threshold)
                      : k::AbsDiff(ViewOf<uint8_t>(gray, area), ViewOf<uint8_t>(reference, area), threshold);
    value = static_cast<double>(r.count);
    level = static_cast<double>(r.sum) / (static_cast<double>(area.w) * area.h);
    return true;
}

// EdgeDetect and AdaptiveEdgeDetect (background non-null), with or without a mask.
bool ZMotionDetection::Edges(const ZImage* gray, const ZImage* background, ZImage* mask, double& value,
                             ZImage* moveBackground) {
    const int32_t sobelMode = sobelMode_.load(std::memory_order_relaxed);
    const double percent = threshold_.load(std::memory_order_relaxed);
    int32_t x, y, w, h;
    GetRoi(x, y, w, h);
    if (!IsGray(gray)) return false;
    if (background != nullptr && (!HasPixels(background) || !SameKind(gray, background))) return false;
    if (mask != nullptr && (mask == gray || mask == background)) return false;
    if (sobelMode < Z_SOBEL_VERTICAL || sobelMode > Z_SOBEL_BOTH) return false;
    const uint32_t width = gray->GetImageWidth();
    const uint32_t height = gray->GetImageHeight();
    const ZRect area = ZClipRoi(x, y, w, h, width, height);
    if (area.Empty()) return false;
    const ZRect inner = EdgeArea(area, width, height);
    bool noteKnown = false;
    uint8_t* note = nullptr;
    if (mask != nullptr) {
        // The note holds while the mask keeps its pixels and size and the area stays: every byte
        // outside the area is still 0, and inside it the note tells the blocks that are not.
        const bool noted = NotedMask(mask);
        note_.valid = false;
        if (!mask->ReallocateImage(width, height, 8, 8, Z_FORMAT_MONO8)) return false;
        noteKnown = noted && mask->GetRedChannel() == note_.pixels && note_.width == width &&
                    note_.height == height && SameRect(note_.inner, inner);
        if (!noteKnown && !PrepareMask(mask, width, height, inner)) return false;
        note_.blocks.resize(inner.Empty() ? 0 : size_t(inner.h) * k::NoteBlocks(static_cast<uint32_t>(inner.w)));
        note = note_.blocks.data();
    }
    // |G| / gain > T exactly when |G| > T x gain: the gain is a power of two, so both sides are
    // exact in double.
    const int32_t gain = sobelMode == Z_SOBEL_BOTH ? 8 : 4;
    const int32_t threshold = IntegerThreshold(PixelThreshold(percent, gray) * gain, TypeMax(gray) * gain);
    uint64_t count = 0;
    if (moveBackground != nullptr) {
        count = Is16Bit(gray) ? MoveAndSobelOver<uint16_t>(gray, moveBackground, mask, inner, sobelMode, threshold,
                                                           note, noteKnown)
                              : MoveAndSobelOver<uint8_t>(gray, moveBackground, mask, inner, sobelMode, threshold,
                                                          note, noteKnown);
    } else if (!inner.Empty()) {
        count = Is16Bit(gray)
                    ? SobelOver<uint16_t>(gray, background, mask, inner, sobelMode, threshold, note, noteKnown)
                    : SobelOver<uint8_t>(gray, background, mask, inner, sobelMode, threshold, note, noteKnown);
    }
    if (mask != nullptr && mask->GetRedChannel() != nullptr) {
        note_.mask = mask;
        note_.pixels = mask->GetRedChannel();
        note_.width = width;
        note_.height = height;
        note_.inner = inner;
        note_.valid = true;
    }
    value = static_cast<double>(count);
    return true;
}

bool ZMotionDetection::NotedMask(const ZImage* mask) const {
    return note_.valid && mask == note_.mask && mask->GetRedChannel() == note_.pixels &&
           mask->GetImageFormat() == Z_FORMAT_MONO8 && mask->GetImageWidth() == note_.width &&
           mask->GetImageHeight() == note_.height;
}

bool ZMotionDetection::EdgeDetect(const ZImage* gray, double& value) {
    return Edges(gray, nullptr, nullptr, value, nullptr);
}

bool ZMotionDetection::EdgeDetect(const ZImage* gray, ZImage* mask, double& value) {
    return Edges(gray, nullptr, mask, value, nullptr);
}

bool ZMotionDetection::AdaptiveEdgeDetect(const ZImage* gray, const ZImage* background, double& value) {
    return AdaptiveEdgeDetect(gray, background, nullptr, value);
}

bool ZMotionDetection::AdaptiveEdgeDetect(const ZImage* gray, const ZImage* background, ZImage* mask, double& value) {
    if (background == nullptr) return false;
    return Edges(gray, background, mask, value, nullptr);
}

bool ZMotionDetection::MoveTowardsAndAdaptiveEdgeDetect(const ZImage* gray, ZImage* background, ZImage* mask,
                                                        double& value, bool& moved) {
    moved = false;
    if (!IsGray(background) || !HasPixels(gray) || !SameKind(background, gray)) return false;
    moved = true;
    if (Edges(gray, background, mask, value, background)) return true;
    // The move alone, as MoveTowards followed by a failing AdaptiveEdgeDetect leaves it.
    MoveTowards(background, gray, background);
    return false;
}

bool ZMotionDetection::MoveTowards(const ZImage* background, const ZImage* gray, ZImage* out) {
    if (!IsGray(background) || !HasPixels(gray) || !SameKind(background, gray) || out == nullptr) return false;
    if (out != background && out != gray &&
        !out->ReallocateImage(background->GetImageWidth(), background->GetImageHeight(), background->GetImageBitDepth(),
                              background->GetImageBitDepthReal(), background->GetImageFormat()))
        return false;
    const size_t pixels = size_t{background->GetImageWidth()} * background->GetImageHeight();
    if (Is16Bit(background)) {
        k::MoveTowards(reinterpret_cast<const uint16_t*>(background->GetRedChannel()),
                       reinterpret_cast<const uint16_t*>(gray->GetRedChannel()),
                       reinterpret_cast<uint16_t*>(out->GetRedChannel()), pixels);
    } else {
        k::MoveTowards(background->GetRedChannel(), gray->GetRedChannel(), out->GetRedChannel(), pixels);
    }
    return true;
}

bool ZMotionDetection::OverlayImage(ZImage* target, const ZImage* mask, uint8_t red, uint8_t green, uint8_t blue) {
    if (!HasPixels(target) || !HasPixels(mask) || mask->GetImageFormat() != Z_FORMAT_MONO8 ||
        mask->GetImageWidth() != target->GetImageWidth() || mask->GetImageHeight() != target->GetImageHeight())
        return false;
    uint8_t* data = target->GetRedChannel();
    const uint8_t* m = mask->GetRedChannel();
    const uint8_t gray = k::GrayOf(red, green, blue);
    // The 8-bit gray scaled to a Mono16 image's depth, rounded.
    const uint32_t maxGray = (uint32_t{1} << target->GetImageBitDepthReal()) - 1;
    const auto gray16 = static_cast<uint16_t>((gray * maxGray + 127) / 255);
    const uint32_t format = target->GetImageFormat();
    // Paints `n` pixels from pixel `start`.
    auto paint = [&](size_t start, size_t n) {
        switch (format) {
        case Z_FORMAT_MONO8: k::Paint(data + start, m + start, n, gray); break;
        case Z_FORMAT_MONO16: k::Paint(reinterpret_cast<uint16_t*>(data) + start, m + start, n, gray16); break;
        case Z_FORMAT_BGR24: k::Paint(data + 3 * start, m + start, n, k::kBgr24, red, green, blue); break;
        case Z_FORMAT_RGB24: k::Paint(data + 3 * start, m + start, n, k::kRgb24, red, green, blue); break;
        default: k::Paint(data + 4 * start, m + start, n, k::kBgra32, red, green, blue); break;
        }
    };
    if (format != Z_FORMAT_MONO8 && format != Z_FORMAT_MONO16 && format != Z_FORMAT_BGR24 &&
        format != Z_FORMAT_RGB24 && format != Z_FORMAT_BGRA32)
        return false;
    if (!NotedMask(mask)) {
        paint(0, size_t{target->GetImageWidth()} * target->GetImageHeight());
        return true;
    }
    // The mask this detector wrote last: only the runs of noted blocks, row by row, can hold
    // edges. A row's last block ends at the area's right edge (see kernels::MaskView).
    const ZRect inner = note_.inner;
    if (inner.Empty()) return true;
    const auto innerWidth = static_cast<uint32_t>(inner.w);
    const uint32_t blocks = k::NoteBlocks(innerWidth);
    const uint8_t* note = note_.blocks.data();
    // The runs are scattered over the frame, so each one waits for its mask to come from
    // memory: a run's mask lines are asked for kAhead runs before it is painted. (Asking for its
    // target lines too was slower: most of them hold no edge and are never written.)
    constexpr size_t kAhead = 8;
    struct Run {
        size_t start, n;
    };
    Run runs[kAhead];
    size_t found = 0;
    for (uint32_t y = 0; y < static_cast<uint32_t>(inner.h); ++y, note += blocks) {
        const size_t row = (static_cast<size_t>(inner.y) + y) * note_.width + static_cast<size_t>(inner.x);
        for (uint32_t b = 0; b < blocks; ++b) {
            if (b + 8 <= blocks) {  // most of the note is 0: eight blocks at a time
                uint64_t word;
                std::memcpy(&word, note + b, sizeof word);
                if (word == 0) {
                    b += 7;
                    continue;
                }
            }
            if (note[b] == 0) continue;
            const uint32_t first = b;
            while (b + 1 < blocks && note[b + 1] != 0) ++b;
            const uint32_t from = std::min(first * k::kMaskBlock, innerWidth - std::min(innerWidth, k::kMaskBlock));
            const uint32_t to = std::min((b + 1) * k::kMaskBlock, innerWidth);
            const Run run{row + from, to - from};
            for (size_t byte = 0; byte < run.n; byte += 64) __builtin_prefetch(m + run.start + byte);
            if (found >= kAhead) paint(runs[found % kAhead].start, runs[found % kAhead].n);
            runs[found++ % kAhead] = run;
        }
    }
    for (size_t i = found > kAhead ? found - kAhead : 0; i < found; ++i) paint(runs[i % kAhead].start, runs[i % kAhead].n);
    return true;
}
