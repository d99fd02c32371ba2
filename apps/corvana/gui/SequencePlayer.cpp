/*
 * Plays a stored sequence into a workspace on a thread of its own. Open creates a SequenceReader,
 * resets the shared state and starts Loop with seekTo_ = 0, so the first frame is delivered at
 * once while paused. Play, Pause and Seek set playing_ and seekTo_, the last under mutex_, and
 * notify wake_. Loop waits for those, reads the frame, delivers it to the workspace and moves
 * position_. Close sets stop_, wakes the thread and joins it before dropping the reader, so Loop
 * never runs without one.
 */
#include "SequencePlayer.h"

#include "corvana/HostWorkspace.h"
#include "corvana/SequenceStore.h"
#include "zorvex/ZImage.h"

#include <algorithm>
#include <chrono>

namespace corvana {
namespace {

// A gap in the footage longer than this is played as this.
constexpr int64_t kLongestPauseMicros = 1'000'000;

}  // namespace

SequencePlayer::SequencePlayer(HostWorkspace& workspace) : workspace_(workspace) {}

SequencePlayer::~SequencePlayer() { Close(); }

bool SequencePlayer::Open(const QString& folder, QString* error) {
    // Ends any earlier thread first, so at most one Loop delivers to the workspace.
    Close();
    auto reader = std::make_unique<SequenceReader>(folder);
    if (!reader->Open()) {
        *error = reader->LastError();
        return false;
    }
    if (reader->FrameCount() == 0) {
        *error = QStringLiteral("the sequence '%1' holds no frames").arg(folder);
        return false;
    }
    reader_ = std::move(reader);
    folder_ = folder;
    frameCount_ = reader_->FrameCount();
    bookmarks_ = reader_->Bookmarks();
    position_ = 0;
    delivered_ = 0;
    playing_ = false;
    {
        std::lock_guard lock(mutex_);
        stop_ = false;
        seekTo_ = 0;
    }
    thread_ = std::thread([this] { Loop(); });
    return true;
}

void SequencePlayer::Close() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
    reader_.reset();
    folder_.clear();
    frameCount_ = 0;
    bookmarks_.clear();
    playing_ = false;
}

uint32_t SequencePlayer::BookmarkFrame(const CSequenceEvent& bookmark) const {
    // Clamps a bookmark that lies past the end: framePosition 120 in a 90-frame sequence gives 89.
    return frameCount_ == 0 ? 0 : std::min(bookmark.framePosition, frameCount_ - 1);
}

void SequencePlayer::Play() {
    if (!IsOpen()) return;
    {
        std::lock_guard lock(mutex_);
        // At the end, playing starts again from the first frame.
        if (position_ + 1 >= frameCount_ && seekTo_ < 0) seekTo_ = 0;
        playing_ = true;
    }
    wake_.notify_all();
}

void SequencePlayer::Pause() { playing_ = false; }

void SequencePlayer::Seek(uint32_t index) {
    if (!IsOpen()) return;
    {
        std::lock_guard lock(mutex_);
        seekTo_ = std::min(index, frameCount_ - 1);
        position_ = static_cast<uint32_t>(seekTo_);
    }
    wake_.notify_all();
}

void SequencePlayer::Loop() {
    ZImage* frame = ZImage::CreateZImage();
    if (frame == nullptr) return;
    const std::unique_ptr<ZImage, void (*)(ZImage*)> owner(frame, &ZImage::DeleteZImage);
    int64_t next = -1;  // the frame to play next while playing
    for (;;) {
        int64_t index = -1;
        {
            std::unique_lock lock(mutex_);
            // Wakes for a stop, a seek, or playing with a next frame. A seek takes priority over
            // the next frame.
            wake_.wait(lock, [&] { return stop_ || seekTo_ >= 0 || (playing_ && next >= 0); });
            if (stop_) return;
            if (seekTo_ >= 0) {
                index = seekTo_;
                seekTo_ = -1;
            } else {
                index = next;
            }
        }
        // A frame that cannot be read pauses playback instead of skipping ahead.
        if (!reader_->ReadFrameAt(static_cast<uint32_t>(index), *frame)) {
            playing_ = false;
            next = -1;
            continue;
        }
        workspace_.DeliverFrame(*frame, true, false);
        position_ = static_cast<uint32_t>(index);
        ++delivered_;
        // At the last frame playback stops, and Play then starts over from frame 0.
        if (index + 1 >= frameCount_) {
            playing_ = false;  // paused at the end
            next = -1;
            continue;
        }
        next = index + 1;
        if (!playing_) continue;
        // Paced by the timestamps; a seek or a stop cuts the wait short.
        const int64_t gap = std::clamp<int64_t>(reader_->FrameTimeMicros(static_cast<uint32_t>(next)) -
                                                    reader_->FrameTimeMicros(static_cast<uint32_t>(index)),
                                                0, kLongestPauseMicros);
        // Waits the real gap between timestamps, clamped to 0..1 s. Example: 40 000 µs apart waits
        // 40 ms, 3 s waits 1 s, and a backward step waits nothing. Pause does not end this wait
        // early, but the wait at the top of the loop then blocks because playing_ is false.
        std::unique_lock lock(mutex_);
        wake_.wait_for(lock, std::chrono::microseconds(gap), [&] { return stop_ || seekTo_ >= 0; });
    }
}

}  // namespace corvana
