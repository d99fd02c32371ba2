/*
 * Starts one thread for each processor the process may run on, or a single unpinned one if the
 * allowed set cannot be read. Each thread sleeps 1 ms at a time and measures how late it woke. A
 * wake-up later than the threshold increments stalls_ and is kept as a time span, and the longest
 * lateness seen is kept in longestUs_. NearStall scans the kept spans under the mutex. The
 * destructor raises stop_ and joins, so each thread notices within about one nap.
 */
#include "StallWatch.h"

#include <pthread.h>
#include <sched.h>

namespace bench {

namespace {
// Once 4096 spans are kept, further stalls are still counted but NearStall can no longer see them.
constexpr size_t kKeptSpans = 4096;  // reserved: a stall is noted without allocating
}  // namespace

StallWatch::StallWatch(std::chrono::microseconds threshold) {
    spans_.reserve(kKeptSpans);
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0) {
        // cpu -1 tells Watch not to pin itself.
        threads_.emplace_back([this, threshold] { Watch(-1, threshold); });
        return;
    }
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &allowed)) threads_.emplace_back([this, cpu, threshold] { Watch(cpu, threshold); });
}

StallWatch::~StallWatch() {
    stop_.store(true, std::memory_order_relaxed);
    for (std::thread& thread : threads_) thread.join();
}

bool StallWatch::NearStall(Clock::time_point t, Clock::duration before, Clock::duration after) const {
    std::lock_guard lock(spansMutex_);
    for (const auto& [start, end] : spans_)
        if (end >= t - before && start <= t + after) return true;
    return false;
}

void StallWatch::Watch(int cpu, std::chrono::microseconds threshold) {
    if (cpu >= 0) {  // stays on its processor, so it sees that processor held up
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        pthread_setaffinity_np(pthread_self(), sizeof(one), &one);
    }
    constexpr auto kNap = std::chrono::milliseconds(1);
    while (!stop_.load(std::memory_order_relaxed)) {
        const Clock::time_point before = Clock::now();
        std::this_thread::sleep_for(kNap);
        const Clock::time_point after = Clock::now();
        // Example: a 1 ms nap that ends after 9.5 ms is 8.5 ms late, above the default 8 ms
        // threshold, so it counts as a stall.
        const auto late = std::chrono::duration_cast<std::chrono::microseconds>(after - before - kNap);
        if (late > threshold) {
            stalls_.fetch_add(1, std::memory_order_relaxed);
            std::lock_guard lock(spansMutex_);
            // The span runs from when the wake-up was due to when it actually came.
            if (spans_.size() < kKeptSpans) spans_.emplace_back(before + kNap, after);
        }
        int64_t longest = longestUs_.load(std::memory_order_relaxed);
        // On failure, compare_exchange_weak reloads longest, so the loop ends once a value at
        // least as large is stored, whether by this thread or another.
        while (late.count() > longest &&
               !longestUs_.compare_exchange_weak(longest, late.count(), std::memory_order_relaxed)) {
        }
    }
}

}  // namespace bench
