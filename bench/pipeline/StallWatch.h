#pragma once
// Whether the machine itself held threads up over a stretch of time: on each processor, a thread
// that does nothing but sleep 1 ms at a time notes every wake-up that came much later than asked.
// On a quiet machine none does; a virtual machine whose host runs something else, or a kernel busy
// with memory, holds a processor up for tens of milliseconds now and then, and frames paced at 60
// a second then arrive late or in a burst, or wait for a worker that was held up.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace bench {

class StallWatch {
public:
    using Clock = std::chrono::steady_clock;

    // Starts watching every processor this process may run on; a wake-up later than `threshold`
    // counts as a stall.
    explicit StallWatch(std::chrono::microseconds threshold = std::chrono::milliseconds(8));
    ~StallWatch();
    StallWatch(const StallWatch&) = delete;
    StallWatch& operator=(const StallWatch&) = delete;

    // Wake-ups so far, on all processors, that came later than the threshold.
    int Stalls() const { return stalls_.load(std::memory_order_relaxed); }
    // The longest delay of a wake-up so far, beyond the 1 ms asked for, in milliseconds.
    double LongestMs() const { return static_cast<double>(longestUs_.load(std::memory_order_relaxed)) / 1000.0; }
    // Whether a stall lasted into [t - before, t + after]: a thread held up then could have made
    // something happen at `t`.
    bool NearStall(Clock::time_point t, Clock::duration before, Clock::duration after) const;

private:
    void Watch(int cpu, std::chrono::microseconds threshold);

    std::atomic<bool> stop_{false};
    std::atomic<int> stalls_{0};
    std::atomic<int64_t> longestUs_{0};
    mutable std::mutex spansMutex_;
    std::vector<std::pair<Clock::time_point, Clock::time_point>> spans_;  // of the stalls, reserved
    std::vector<std::thread> threads_;
};

}  // namespace bench
