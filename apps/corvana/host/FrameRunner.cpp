/*
 * Reads frames from a FrameSource on its own thread, paces them by timestamp and hands each to a
 * HostWorkspace. The run ends on stop, end of stream, error, or a frame or time limit. Start
 * launches the thread at most once. Stop sets a flag and wakes the pacer and the workspace waits.
 * Loop stores the end reason and any source error under the mutex, so Reason and Error can be read
 * from another thread.
 */
#include "corvana/FrameRunner.h"

#include "corvana/HostWorkspace.h"
#include "zorvex/ZImage.h"

namespace corvana {

QString EndReasonText(EndReason reason) {
    switch (reason) {
    case EndReason::Running: return QStringLiteral("running");
    case EndReason::EndOfStream: return QStringLiteral("end of stream");
    case EndReason::FrameLimit: return QStringLiteral("frame limit");
    case EndReason::TimeLimit: return QStringLiteral("time limit");
    case EndReason::Stopped: return QStringLiteral("stopped");
    case EndReason::Error: return QStringLiteral("error");
    }
    return {};
}

FrameRunner::FrameRunner(HostWorkspace& workspace, std::unique_ptr<FrameSource> source, bool playback, bool realTime,
                         RunLimits limits)
    : workspace_(workspace), source_(std::move(source)), playback_(playback), limits_(limits), pacer_(realTime) {}

// Takes an injected clock and sleep, and always paces in real time.
FrameRunner::FrameRunner(HostWorkspace& workspace, std::unique_ptr<FrameSource> source, bool playback, RunLimits limits,
                         Pacer::Clock clock, Pacer::Sleep sleep)
    : workspace_(workspace),
      source_(std::move(source)),
      playback_(playback),
      limits_(limits),
      pacer_(true, std::move(clock), std::move(sleep)) {}

// Stop comes before Join so that a loop blocked in pacing or waits wakes up and the join can
// finish.
FrameRunner::~FrameRunner() {
    Stop();
    Join();
}

void FrameRunner::Start() {
    // finished_ prevents a restart after a run has ended, and the joinable check prevents a second
    // thread.
    if (!thread_.joinable() && !finished_) thread_ = std::thread([this] { Loop(); });
}

void FrameRunner::Stop() {
    stop_ = true;
    pacer_.Interrupt();
    workspace_.CancelWaits();
}

void FrameRunner::Join() {
    if (thread_.joinable()) thread_.join();
}

EndReason FrameRunner::Reason() const {
    std::lock_guard lock(mutex_);
    return reason_;
}

QString FrameRunner::Error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

void FrameRunner::Loop() {
    const EndReason reason = Deliver();
    // Recording is finished on the worker thread whatever ended the run, including Stop.
    workspace_.FinishRecording();
    {
        std::lock_guard lock(mutex_);
        reason_ = reason;
        if (reason == EndReason::Error) error_ = source_->LastError();
    }
    // Set only after reason_ is stored.
    finished_ = true;
}

EndReason FrameRunner::Deliver() {
    // A single frame is reused for every read; owner frees it on every return path.
    ZImage* frame = ZImage::CreateZImage();
    if (frame == nullptr) return EndReason::Error;
    const std::unique_ptr<ZImage, void (*)(ZImage*)> owner(frame, &ZImage::DeleteZImage);
    uint64_t delivered = 0;
    int64_t firstMicros = 0;
    for (;;) {
        if (stop_) return EndReason::Stopped;
        // A limit of 0 means no limit; with frames set to 3 the run ends before the fourth read.
        if (limits_.frames > 0 && delivered >= limits_.frames) return EndReason::FrameLimit;
        switch (source_->ReadFrame(*frame)) {
        case ReadStatus::EndOfStream: return EndReason::EndOfStream;
        case ReadStatus::Error: return EndReason::Error;
        case ReadStatus::Frame: break;
        }
        const int64_t micros = TimestampMicros(*frame);
        if (delivered == 0) firstMicros = micros;
        // Time is measured from the first frame's timestamp: with seconds 2.0 and a first frame at
        // 1,000,000 µs, a frame at 3,000,000 µs ends the run without being delivered.
        if (limits_.seconds > 0.0 && static_cast<double>(micros - firstMicros) >= limits_.seconds * 1e6)
            return EndReason::TimeLimit;
        // A false result from Pace is treated as a stop.
        if (!pacer_.Pace(micros)) return EndReason::Stopped;
        // The wait is bounded by the pacer's last lateness and is given one predicate for busy
        // modules and one for stop.
        if (pacer_.RealTime())
            catchUp_.Wait(
                std::chrono::microseconds(pacer_.LastLateness()), [this] { return workspace_.ModulesBusy(); },
                [this] { return stop_.load(); });
        // The last argument is true only when pacing is not real-time.
        workspace_.DeliverFrame(*frame, playback_, !pacer_.RealTime());
        ++delivered;
    }
}

}  // namespace corvana
