#pragma once
// Pacer: holds frames back until their time has come, so that a file or the demo scene plays at
// the speed its timestamps give; in fast mode it never waits. The first frame after a start sets
// the timing: each later frame is due when as much wall time has passed as its timestamp is
// later than that frame's. Pace() and Restart() are for one thread; Interrupt() and LateFrames()
// for any thread.
//
// A frame taken so late that the next one was already due (later than its own due time by at
// least the interval from the frame before) is counted as late: a live camera would have replaced
// it by then, so for a real-time run it is a frame lost to a slow machine, a blocked disk or a
// busy detection. Frames that start the timing afresh because they were over a second late count
// too; the first frame, a gap and a timestamp going back do not.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace corvana {

class Pacer {
public:
    using Clock = std::function<int64_t()>;      // a monotonic time in microseconds
    using Sleep = std::function<void(int64_t)>;  // waits that many microseconds

    // Late by more than this, the pacer starts the timing afresh instead of hurrying to catch up.
    static constexpr int64_t kMaxLateMicros = 1'000'000;
    // A wait longer than this (a gap in the recording) is skipped and the timing starts afresh.
    static constexpr int64_t kMaxWaitMicros = 5'000'000;

    // Paced in real time, or as fast as frames are taken when `realTime` is false.
    explicit Pacer(bool realTime);
    // With a clock and a sleep of the caller's own (for tests).
    Pacer(bool realTime, Clock clock, Sleep sleep);
    Pacer(const Pacer&) = delete;
    Pacer& operator=(const Pacer&) = delete;

    // Waits until the frame stamped `frameMicros` is due; false once Interrupt() has been called.
    bool Pace(int64_t frameMicros);
    // The next frame sets the timing afresh (after a pause, for instance).
    void Restart();
    // Ends a wait in progress; every later Pace() returns false at once.
    void Interrupt();
    // True when paced in real time.
    bool RealTime() const { return realTime_; }
    // Frames taken late since construction (always 0 in fast mode).
    uint64_t LateFrames() const { return late_.load(std::memory_order_relaxed); }
    // How far the frame of the last Pace() was behind its due time when it was taken, in
    // microseconds: 0 when on time, when it set the timing afresh and in fast mode.
    int64_t LastLateness() const { return lastLateness_; }

private:
    void WaitInterruptibly(int64_t micros);
    bool Interrupted();

    const bool realTime_;
    Clock clock_;
    Sleep sleep_;
    bool started_ = false;
    int64_t originWall_ = 0;
    int64_t originFrame_ = 0;
    int64_t lastFrame_ = 0;
    int64_t lastLateness_ = 0;
    std::atomic<uint64_t> late_{0};
    std::mutex mutex_;
    std::condition_variable wake_;
    bool interrupted_ = false;
};

}  // namespace corvana
