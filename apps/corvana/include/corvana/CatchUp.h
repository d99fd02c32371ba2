#pragma once
// CatchUp: lets a frame of a real-time run wait for a plug-in that something held up for a
// moment, so that a hold-up of the machine does not cost frames the plug-in could have measured.
//
// A plug-in whose measure is slower than the frames come finds most frames still busy with the
// frame before: it drops them and measures the newest frame it can take, and no frame waits for
// it. A plug-in that keeps up finds a frame busy only when something held it up, or held up the
// frame thread or its source (the frames held back then come late, one right after the other).
// Such a frame waits for the plug-in to finish the frame before:
//   - a frame that comes late (more than kLateAfter behind its time) whenever it finds the plug-in
//     busy;
//   - a frame on time only while few of the frames on time before it (fewer than kBusyInHistory
//     of the last kHistory frames) found the plug-in busy: otherwise the plug-in is slower than
//     the frames;
// and in both cases only while the frame stays less than kWithin behind its time, and for at
// most kMaxInRow frames in a row (a frame that finds the plug-in free starts the count afresh).
// For one thread; Waited() for any.

#include <atomic>
#include <bit>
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
    // A frame waits only while it is less than this behind its time: a quarter of a second, so
    // that the frames held back by a hold-up of some 100 ms (which a virtual machine's host does
    // now and then) are all measured, and the picture is never further behind than that.
    static constexpr std::chrono::microseconds kWithin{250'000};
    // At most this many frames in a row wait: catching up a quarter of a second of frames while
    // the plug-in takes some 40 % of each frame's time takes about 25.
    static constexpr int kMaxInRow = 30;
    // A frame on time waits only while fewer than kBusyInHistory of the last kHistory frames found
    // the plug-in busy.
    static constexpr int kHistory = 64;
    static constexpr int kBusyInHistory = 8;
    // How often a wait asks whether the plug-in is still busy.
    static constexpr std::chrono::microseconds kPoll{100};

    // For a frame `lateness` behind its time, about to be handed to the plug-in: waits as the
    // rules above say, while busy() and not stop(). True when the frame waited.
    template <typename Busy, typename Stop>
    bool Wait(std::chrono::microseconds lateness, Busy&& busy, Stop&& stop) {
        static_assert(kHistory == 64, "the history is one bit a frame in 64 bits");
        const bool keepsUp = std::popcount(history_) < kBusyInHistory;
        const bool found = busy();
        // Frames held back find the plug-in busy whatever its speed: only frames on time tell.
        history_ = history_ << 1 | uint64_t{found && lateness <= kLateAfter};
        if (!found) {
            inRow_ = 0;
            return false;
        }
        if (lateness >= kWithin || inRow_ >= kMaxInRow || (lateness <= kLateAfter && !keepsUp)) return false;
        ++inRow_;
        waited_.fetch_add(1, std::memory_order_relaxed);
        const Clock::time_point deadline = Clock::now() + (kWithin - lateness);
        while (!stop() && Clock::now() < deadline && busy()) std::this_thread::sleep_for(kPoll);
        return true;
    }

    // Frames that waited so far (any thread).
    uint64_t Waited() const { return waited_.load(std::memory_order_relaxed); }

private:
    uint64_t history_ = 0;  // bit i: the frame i frames back came on time and found the plug-in busy
    int inRow_ = 0;
    std::atomic<uint64_t> waited_{0};
};

}  // namespace corvana
