#include "StallWatch.h"

namespace bench {

StallWatch::StallWatch(std::chrono::microseconds threshold) : thread_([this, threshold] { Watch(threshold); }) {}

StallWatch::~StallWatch() {
    stop_.store(true, std::memory_order_relaxed);
    thread_.join();
}

void StallWatch::Watch(std::chrono::microseconds threshold) {
    using Clock = std::chrono::steady_clock;
    constexpr auto kNap = std::chrono::milliseconds(1);
    while (!stop_.load(std::memory_order_relaxed)) {
        const Clock::time_point before = Clock::now();
        std::this_thread::sleep_for(kNap);
        const auto late = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - before - kNap);
        if (late > threshold) stalls_.fetch_add(1, std::memory_order_relaxed);
        if (late.count() > longestUs_.load(std::memory_order_relaxed))
            longestUs_.store(late.count(), std::memory_order_relaxed);
    }
}

}  // namespace bench
