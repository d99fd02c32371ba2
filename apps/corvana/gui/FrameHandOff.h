#pragma once
// FrameHandOff: passes a workspace's newest frame from its frame thread to the window, which
// shows it. The frame thread never waits: it copies a frame only when the window has taken the
// last one (so at most once per repaint), and skips it when the window is just taking one. Older
// frames are dropped; the window always gets the newest copy made.

#include <atomic>
#include <memory>
#include <mutex>

class ZImage;

namespace corvana {

class FrameHandOff {
public:
    FrameHandOff();
    ~FrameHandOff();
    FrameHandOff(const FrameHandOff&) = delete;
    FrameHandOff& operator=(const FrameHandOff&) = delete;

    // Frame thread: offers a frame; copies it when one is wanted and the lock is free. Returns
    // true when it was copied.
    bool Offer(const ZImage& frame);
    // Interface thread: when a frame came since the last call, swaps it into `shown` (which must
    // not be null) and returns true. Asks for the next frame either way.
    bool Take(ZImage*& shown);
    // Frames offered so far, copied or not (any thread).
    uint64_t Offered() const { return offered_; }

private:
    std::mutex mutex_;    // guards pending_ and fresh_; the frame thread only tries it
    ZImage* pending_;     // the newest copied frame
    bool fresh_ = false;  // pending_ holds a frame the window has not taken
    std::atomic<bool> wanted_{true};
    std::atomic<uint64_t> offered_{0};
};

}  // namespace corvana
