#pragma once
// CatchUp: lets a frame of a real-time run that comes late wait for a busy plug-in, so that a
// hold-up of the frame thread does not cost frames the plug-in could have measured.
//
// A frame that comes on time and finds the plug-in's detection still busy with the frame before
// is dropped by the plug-in: its measure is slower than the frames come, and it measures the
// newest frame it can take. A frame that comes late, because the frame thread or its source was
// held up and the frames held back then come one right after the other, would be dropped for the
// same reason although the detection keeps up. Such a frame waits for the detection to finish
// the frame before, while it stays less than kWithin behind its time. At most kMaxInRow frames in
// a row wait (a frame on time starts the count afresh), so that a detection slower than the
// frames does not hold the frame thread back for good. For one thread.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

namespace corvana {

class CatchUp {
public:
    using Clock = std::chrono::steady_clock;
    // A frame further than this behind its time was held up (a sleep wakes up later than asked
    // by far less).
    static constexpr std::chrono::microseconds kLateAfter{2'000};
    // A frame waits only while it is less than this behind its time.
    static constexpr std::chrono::microseconds kWithin{100'000};
    // At most this many frames in a row wait.
    static constexpr int kMaxInRow = 8;
    // How often a wait asks whether the detection is still busy.
    static constexpr std::chrono::microseconds kPoll{100};

    // For a frame `lateness` behind its time: waits as the rules above say, while busy() and not
    // stop(). True when the frame waited.
    template <typename Busy, typename Stop>
    bool Wait(std::chrono::microseconds lateness, Busy&& busy, Stop&& stop) {
        if (lateness <= kLateAfter) {
            inRow_ = 0;
            return false;
        }
        if (lateness >= kWithin || inRow_ >= kMaxInRow || !busy()) return false;
        ++inRow_;
        waited_.fetch_add(1, std::memory_order_relaxed);
        const Clock::time_point deadline = Clock::now() + (kWithin - lateness);
        while (!stop() && Clock::now() < deadline && busy()) std::this_thread::sleep_for(kPoll);
        return true;
    }

    // Frames that waited so far (any thread).
    uint64_t Waited() const { return waited_.load(std::memory_order_relaxed); }

private:
    int inRow_ = 0;
    std::atomic<uint64_t> waited_{0};
};

}  // namespace corvana
