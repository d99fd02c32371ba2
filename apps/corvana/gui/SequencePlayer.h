#pragma once
// SequencePlayer: plays a recorded sequence through a workspace's "On Sequence Image Read", as
// `corvana play` does, under the window's control: play and pause, go to any frame. Its thread
// is the workspace's frame thread; it paces frames by their timestamps and pauses at the end.
// The controls are called on the interface thread and never wait for a frame in progress
// longer than its delivery.

#include <QString>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "host/SequenceEvent.h"

namespace corvana {

class HostWorkspace;
class SequenceReader;

class SequencePlayer {
public:
    explicit SequencePlayer(HostWorkspace& workspace);
    ~SequencePlayer();  // Close()
    SequencePlayer(const SequencePlayer&) = delete;
    SequencePlayer& operator=(const SequencePlayer&) = delete;

    // Opens the sequence in `folder` (closing the one before) and shows its first frame, paused.
    // False with a one-line `error`.
    bool Open(const QString& folder, QString* error);
    // Stops the thread; nothing is open afterwards.
    void Close();

    bool IsOpen() const { return frameCount_ > 0; }
    QString Folder() const { return folder_; }
    uint32_t FrameCount() const { return frameCount_; }
    const std::vector<CSequenceEvent>& Bookmarks() const { return bookmarks_; }
    // The frame a bookmark points at (its recording position, within the sequence).
    uint32_t BookmarkFrame(const CSequenceEvent& bookmark) const;

    void Play();
    void Pause();
    bool Playing() const { return playing_; }
    // Shows frame `index` (clamped to the sequence); playing goes on from there.
    void Seek(uint32_t index);
    // The frame last delivered, or the one asked for.
    uint32_t Position() const { return position_; }
    // Frames delivered since Open.
    uint64_t Delivered() const { return delivered_; }

private:
    void Loop();

    HostWorkspace& workspace_;
    std::unique_ptr<SequenceReader> reader_;
    QString folder_;
    uint32_t frameCount_ = 0;
    std::vector<CSequenceEvent> bookmarks_;

    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;    // under mutex_
    int64_t seekTo_ = -1;  // under mutex_: a frame to show next
    std::atomic<bool> playing_{false};
    std::atomic<uint32_t> position_{0};
    std::atomic<uint64_t> delivered_{0};
    std::thread thread_;
};

}  // namespace corvana
