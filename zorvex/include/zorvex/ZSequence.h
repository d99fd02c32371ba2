#pragma once
// ZSequence: a recorded sequence as the imaging library sees it. The recorder advances the
// recording position as it stores frames; anyone may read it from any thread.
#include <atomic>
#include <cstdint>

class ZSequence {
public:
    ZSequence() = default;
    virtual ~ZSequence() = default;
    ZSequence(const ZSequence&) = delete;
    ZSequence& operator=(const ZSequence&) = delete;

    // Index of the frame that the recorder stores next (the number of frames stored so far).
    uint32_t GetRecordingPosition() const { return position_.load(std::memory_order_acquire); }
    void SetRecordingPosition(uint32_t position) { position_.store(position, std::memory_order_release); }

private:
    std::atomic<uint32_t> position_{0};
};
