#pragma once
// Distinct BGR24 frames of one size, together larger than the last-level cache, so a stream
// of them reaches the plug-in from memory as camera frames do. Each frame has a gradient, fine
// noise and a bright square that moves from frame to frame, so every measure sees motion and
// edges.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class ZImage;

namespace bench {

class FramePool {
public:
    // The pool for this size. One pool is kept at a time: asking for another size frees it.
    static const FramePool& For(uint32_t width, uint32_t height);

    FramePool(uint32_t width, uint32_t height, size_t count);
    ~FramePool();
    FramePool(const FramePool&) = delete;
    FramePool& operator=(const FramePool&) = delete;

    // Frame `index` modulo the pool size.
    ZImage* Frame(size_t index) const { return frames_[index % frames_.size()]; }
    size_t Count() const { return frames_.size(); }
    // Pixel bytes of all frames together.
    size_t Bytes() const;

private:
    uint32_t width_;
    uint32_t height_;
    std::vector<ZImage*> frames_;
};

}  // namespace bench
