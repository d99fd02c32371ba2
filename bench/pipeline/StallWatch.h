#pragma once
// Whether the machine itself held threads up over a stretch of time: a thread that does nothing
// but sleep 1 ms at a time notes every wake-up that came much later than asked. On a quiet
// machine it never does; a virtual machine whose host runs something else, or a kernel busy with
// memory, holds it up for tens of milliseconds now and then, and frames paced at 60 a second
// arrive late or in a burst at the same moments.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

namespace bench {

class StallWatch {
public:
    // Starts watching; a wake-up later than `threshold` counts as a stall.
    explicit StallWatch(std::chrono::microseconds threshold = std::chrono::milliseconds(8));
    ~StallWatch();
    StallWatch(const StallWatch&) = delete;
    StallWatch& operator=(const StallWatch&) = delete;

    // Wake-ups so far that came later than the threshold.
    int Stalls() const { return stalls_.load(std::memory_order_relaxed); }
    // The longest delay of a wake-up so far, beyond the 1 ms asked for, in milliseconds.
    double LongestMs() const { return static_cast<double>(longestUs_.load(std::memory_order_relaxed)) / 1000.0; }

private:
    void Watch(std::chrono::microseconds threshold);

    std::atomic<bool> stop_{false};
    std::atomic<int> stalls_{0};
    std::atomic<int64_t> longestUs_{0};
    std::thread thread_;
};

}  // namespace bench
