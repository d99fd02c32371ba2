/*
 * Holds playback of timestamped frames to wall-clock speed. Pace maps each frame time onto a clock
 * origin taken from an earlier frame and sleeps until that moment. It takes a new origin when the
 * stream jumps back, falls far behind or would wait too long. Interrupt, from another thread, ends
 * a sleep and makes Pace return false.
 */
#include "corvana/Pacer.h"

#include <chrono>

namespace corvana {

Pacer::Pacer(bool realTime)
    : Pacer(realTime,
            [] {
                return std::chrono::duration_cast<std::chrono::microseconds>(
                           std::chrono::steady_clock::now().time_since_epoch())
                    .count();
            },
            {}) {}

Pacer::Pacer(bool realTime, Clock clock, Sleep sleep)
    : realTime_(realTime), clock_(std::move(clock)), sleep_(std::move(sleep)) {
    // The default sleep waits on the condition variable, so Interrupt cuts it short.
    if (!sleep_) sleep_ = [this](int64_t micros) { WaitInterruptibly(micros); };
}

bool Pacer::Pace(int64_t frameMicros) {
    lastLateness_ = 0;
    if (Interrupted()) return false;
    if (!realTime_) return true;
    const int64_t now = clock_();
    // Example: origin at clock 1,000,000 for frame 0; frame 40,000 is due at 1,040,000, so at
    // 1,010,000 it sleeps 30,000 µs.
    const int64_t due = originWall_ + (frameMicros - originFrame_);
    const int64_t interval = frameMicros - lastFrame_;
    const bool farBehind = started_ && frameMicros >= lastFrame_ && now - due > kMaxLateMicros;
    const bool resynchronise = !started_ || frameMicros < lastFrame_ || farBehind || due - now > kMaxWaitMicros;
    // A frame counts as late when it is behind by at least its interval since the previous frame,
    // or when it is far behind.
    if (farBehind || (started_ && !resynchronise && interval > 0 && now - due >= interval))
        late_.fetch_add(1, std::memory_order_relaxed);
    lastFrame_ = frameMicros;
    if (resynchronise) {
        started_ = true;
        originWall_ = now;
        originFrame_ = frameMicros;
        return true;
    }
    if (due > now)
        sleep_(due - now);
    else
        lastLateness_ = now - due;
    return !Interrupted();
}

void Pacer::Restart() { started_ = false; }

void Pacer::Interrupt() {
    {
        std::lock_guard lock(mutex_);
        interrupted_ = true;
    }
    wake_.notify_all();
}

bool Pacer::Interrupted() {
    std::lock_guard lock(mutex_);
    return interrupted_;
}

void Pacer::WaitInterruptibly(int64_t micros) {
    std::unique_lock lock(mutex_);
    wake_.wait_for(lock, std::chrono::microseconds(micros), [this] { return interrupted_; });
}

}  // namespace corvana
