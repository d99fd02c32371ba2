#pragma once
// PrePostRecorder: keeps the last N frames in a ring of reused images; a trigger opens a new
// sequence, and the next frame pushed stores the N kept frames followed by itself and the frames
// after it, M post-trigger frames in all; then the sequence is closed and keeping starts afresh.
// The ring holds at most `memoryBudget` bytes of pixels: a frame that would take it past that,
// or that cannot be copied for want of memory, is not kept and is counted (FramesNotKept).
// Push() and Finish() belong to the thread that delivers frames; Trigger(), CanTrigger(),
// FramesNotKept() and Writer() may be called from any thread.

#include "corvana/SequenceStore.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace corvana {

class PrePostRecorder {
public:
    // `hooks` are those of each sequence the recorder writes.
    // `memoryBudget` 0: no limit.
    PrePostRecorder(uint32_t preFrames, uint32_t postFrames, RecordingHooks hooks = {}, uint64_t memoryBudget = 0);
    ~PrePostRecorder();
    PrePostRecorder(const PrePostRecorder&) = delete;
    PrePostRecorder& operator=(const PrePostRecorder&) = delete;

    // Takes the next frame: kept for a later trigger, or stored after one. False when storing
    // failed (LastError()).
    bool Push(const ZImage& image);
    // True when no triggered sequence is being written, so a trigger would start one.
    bool CanTrigger() const;
    // Opens a sequence in `folder` for the kept frames and the post-trigger frames to come.
    bool Trigger(const QString& folder);
    // Closes a triggered sequence before its post-trigger frames are complete (on shut-down).
    void Finish();
    // The writer of the triggered sequences; its recording position counts the stored frames.
    SequenceWriter& Writer() { return writer_; }
    QString LastError() const;
    // Frames the ring could not keep (over the budget, or out of memory); a pre/post sequence
    // triggered after them lacks them.
    uint64_t FramesNotKept() const { return notKept_; }

private:
    enum class State { Keeping, Opening, Triggered, Recording };
    void Keep(const ZImage& image);
    void NotKept();
    bool Store(const ZImage& image);
    void EndSequence();

    const uint32_t preFrames_;
    const uint32_t postFrames_;
    const uint64_t memoryBudget_;
    std::atomic<uint64_t> notKept_{0};
    SequenceWriter writer_;
    std::vector<ZImage*> ring_;  // grows to preFrames_ images, then reused
    uint32_t oldest_ = 0;        // ring slot of the oldest kept frame
    uint32_t kept_ = 0;
    uint32_t postLeft_ = 0;
    mutable std::mutex mutex_;  // guards state_ and lastError_
    State state_ = State::Keeping;
    QString lastError_;
};

}  // namespace corvana
