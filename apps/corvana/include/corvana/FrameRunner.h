#pragma once
// FrameRunner: a workspace's frame thread. It reads its source's frames, paces them by their
// timestamps (or, in fast mode, hands the next one over as soon as the watched modules have
// measured the last), and delivers each to the workspace. It stops at the end of the stream, at
// a limit, on a read error or on Stop(); the workspace then finishes its recording on this
// thread, so the open sequence is closed and its last events fire before the thread ends.

#include "corvana/CatchUp.h"
#include "corvana/FrameSource.h"
#include "corvana/Pacer.h"

#include <QString>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

namespace corvana {

class HostWorkspace;

// When a run stops on its own; 0 means no limit.
struct RunLimits {
    uint64_t frames = 0;   // frames delivered per workspace
    double seconds = 0.0;  // seconds of footage per workspace, by the frames' timestamps
};

enum class EndReason { Running, EndOfStream, FrameLimit, TimeLimit, Stopped, Error };

// "end of stream", "frame limit", ... for messages.
QString EndReasonText(EndReason reason);

class FrameRunner {
public:
    // `source` must be open. `playback` delivers through "On Sequence Image Read".
    FrameRunner(HostWorkspace& workspace, std::unique_ptr<FrameSource> source, bool playback, bool realTime,
                RunLimits limits);
    // Paced in real time on a clock and a sleep of the caller's own (for tests; see Pacer).
    FrameRunner(HostWorkspace& workspace, std::unique_ptr<FrameSource> source, bool playback, RunLimits limits,
                Pacer::Clock clock, Pacer::Sleep sleep);
    ~FrameRunner();  // Stop(), then waits for the thread
    FrameRunner(const FrameRunner&) = delete;
    FrameRunner& operator=(const FrameRunner&) = delete;

    void Start();
    // Asks the thread to stop after the frame in hand; any thread.
    void Stop();
    // Waits until the thread has ended.
    void Join();
    // True once the thread has finished, recording included.
    bool Finished() const { return finished_; }
    EndReason Reason() const;
    QString Error() const;  // the read error, when Reason() is Error
    // Frames taken too late for real time (Pacer::LateFrames; 0 in fast mode); any thread.
    uint64_t LateFrames() const { return pacer_.LateFrames(); }
    // Frames that waited for a busy plug-in (CatchUp; 0 in fast mode); any thread.
    uint64_t CaughtUpFrames() const { return catchUp_.Waited(); }
    bool RealTime() const { return pacer_.RealTime(); }
    const FrameSource& Source() const { return *source_; }

private:
    void Loop();
    EndReason Deliver();

    HostWorkspace& workspace_;
    std::unique_ptr<FrameSource> source_;
    const bool playback_;
    const RunLimits limits_;
    Pacer pacer_;
    CatchUp catchUp_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> finished_{false};
    mutable std::mutex mutex_;  // reason_, error_
    EndReason reason_ = EndReason::Running;
    QString error_;
    std::thread thread_;
};

}  // namespace corvana
