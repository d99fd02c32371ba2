#include "FramePool.h"

#include "zorvex/ZImage.h"

#include <unistd.h>
#include <algorithm>
#include <cstring>

namespace bench {

namespace {

constexpr size_t kMinPoolBytes = size_t{256} << 20;
constexpr size_t kMinFrames = 4;

// Bytes of pool that no cache of this machine holds: one and a half times its largest cache.
size_t PoolBytes() {
    const long l3 = sysconf(_SC_LEVEL3_CACHE_SIZE);
    const long l2 = sysconf(_SC_LEVEL2_CACHE_SIZE);
    const size_t largest = static_cast<size_t>(std::max({l3, l2, 0L}));
    return std::max(kMinPoolBytes, largest + largest / 2);
}

// xorshift64: cheap noise, the same on every run.
uint64_t NextNoise(uint64_t& state) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
}

void PaintFrame(ZImage* frame, size_t index) {
    const uint32_t width = frame->GetImageWidth();
    const uint32_t height = frame->GetImageHeight();
    const size_t stride = size_t{width} * 3;
    uint8_t* pixels = frame->GetRedChannel();
    uint64_t noise = 0x9E3779B97F4A7C15ull ^ (index + 1) * 0xD1B54A32D192ED03ull;
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* row = pixels + y * stride;
        // A diagonal gradient with fine noise (the low three bits of every byte).
        for (size_t x = 0; x < stride; ++x) row[x] = static_cast<uint8_t>((x / 3 + y) / 8 + 32);
        size_t x = 0;
        for (; x + 8 <= stride; x += 8) {
            uint64_t word;
            std::memcpy(&word, row + x, 8);
            word ^= NextNoise(noise) & 0x0707070707070707ull;
            std::memcpy(row + x, &word, 8);
        }
    }
    // A bright square of an eighth of the height, moving right and down by 16 pixels a frame.
    const uint32_t side = std::max<uint32_t>(height / 8, 1);
    const uint32_t left = static_cast<uint32_t>((index * 16) % (width - std::min(width, side) + 1));
    const uint32_t top = static_cast<uint32_t>((index * 16) % (height - std::min(height, side) + 1));
    for (uint32_t y = top; y < top + side && y < height; ++y)
        std::memset(pixels + y * stride + size_t{left} * 3, 230, size_t{std::min(side, width - left)} * 3);
}

}  // namespace

const FramePool& FramePool::For(uint32_t width, uint32_t height) {
    static std::unique_ptr<FramePool> pool;
    if (!pool || pool->width_ != width || pool->height_ != height) {
        pool.reset();  // free the old frames before taking the new ones
        const size_t frameBytes = size_t{width} * height * 3;
        const size_t count = std::max(kMinFrames, (PoolBytes() + frameBytes - 1) / frameBytes);
        pool = std::make_unique<FramePool>(width, height, count);
    }
    return *pool;
}

FramePool::FramePool(uint32_t width, uint32_t height, size_t count) : width_(width), height_(height) {
    frames_.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        ZImage* frame = ZImage::CreateZImage();
        frame->ReallocateImage(width, height, 8, 8, Z_FORMAT_BGR24);
        frame->SetTimestamp(static_cast<int32_t>(i), 0, 0);
        PaintFrame(frame, i);
        frames_.push_back(frame);
    }
}

FramePool::~FramePool() {
    for (ZImage* frame : frames_) ZImage::DeleteZImage(frame);
}

size_t FramePool::Bytes() const { return frames_.size() * size_t{width_} * height_ * 3; }

}  // namespace bench
