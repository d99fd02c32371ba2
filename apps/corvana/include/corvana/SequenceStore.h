#pragma once
// Sequence storage: each recorded sequence is a folder, written losslessly and readable after a
// crash up to the last completed frame (the format is described in the README):
//   index.csv       one line per stored frame: index,seconds,milliseconds,microseconds,offset
//   frames.raw      the frames' pixels back to back (packed rows, 16-bit values little-endian)
//   header.json     size, pixel format and bit depths, written with the first frame
//   bookmarks.json  the bookmarks (CSequenceEvent records), rewritten whole on each addition

#include "corvana/FrameSource.h"
#include "host/SequenceEvent.h"
#include "zorvex/ZSequence.h"

#include <QFile>
#include <QString>
#include <functional>
#include <mutex>
#include <vector>

namespace corvana {

enum class SaveResult { Saved, Skipped, Failed };

// What a recording tells its owner; each may be empty. They are called without any lock held, so
// they may call back into the writer (a bookmark from the save query, for instance).
struct RecordingHooks {
    std::function<bool(const ZImage&)> querySave;                         // before each frame; false skips it
    std::function<void(const QString& folder)> started;                   // after a sequence was opened
    std::function<void(const QString& folder, uint32_t frames)> stopped;  // after it was closed
};

// A folder for a new sequence in `outputFolder`: "<name>-0001", or the first higher number that
// is not taken yet.
QString NewSequenceFolder(const QString& outputFolder, const QString& name);

// Records sequences one after another; its recording position (ZSequence) counts the frames
// stored in the current sequence. Thread-safe.
class SequenceWriter final : public ZSequence {
public:
    explicit SequenceWriter(RecordingHooks hooks = {});
    ~SequenceWriter() override;  // closes the open sequence without calling the stopped hook

    // Starts a sequence in `folder`, creating it; false when it cannot be written or already
    // holds a sequence.
    bool Open(const QString& folder);
    // Stores a frame after asking the querySave hook (Skipped when it says no or the sequence
    // was closed meanwhile); every frame must match the first one's size and format.
    SaveResult AppendFrame(const ZImage& image);
    // Adds a bookmark to the open sequence.
    bool AddBookmark(const CSequenceEvent& event);
    // Ends the sequence; the stored frames and the position stay. False when none was open.
    bool Close();

    bool IsOpen() const;
    QString Folder() const;  // the current or last sequence's folder
    QString LastError() const;

private:
    SaveResult StoreLocked(const ZImage& image);
    bool StreamOut(qint64 offset, qint64 bytes, QString* reason);
    bool Fail(const QString& message);

    RecordingHooks hooks_;
    mutable std::mutex mutex_;
    QString folder_;
    QFile frames_;
    QFile index_;
    bool open_ = false;
    bool headerWritten_ = false;
    qint64 settledBytes_ = 0;  // the frames file up to here is on the disk and out of the page cache
    uint32_t width_ = 0, height_ = 0, format_ = 0, bitDepthReal_ = 0;
    std::vector<CSequenceEvent> bookmarks_;
    QString lastError_;
};

// Reads a stored sequence: in order through FrameSource, or any frame by number.
class SequenceReader final : public FrameSource {
public:
    explicit SequenceReader(QString folder);

    QString Name() const override;
    // Reads the header, index and bookmarks; the frame rate is estimated from the timestamps.
    bool Open() override;
    FrameFormat Format() const override;
    ReadStatus ReadFrame(ZImage& image) override;

    uint32_t FrameCount() const;
    // Reads frame `index` with its timestamp into `image`; false with LastError() when it cannot.
    bool ReadFrameAt(uint32_t index, ZImage& image);
    // Frame `index`'s timestamp in microseconds since 1970 UTC.
    int64_t FrameTimeMicros(uint32_t index) const;
    const std::vector<CSequenceEvent>& Bookmarks() const { return bookmarks_; }

private:
    struct Entry {
        int64_t micros;
        int64_t offset;
    };
    bool FailOpen(const QString& message);
    bool ReadHeader();
    bool ReadIndex();
    void ReadBookmarks();

    QString folder_;
    QFile frames_;
    FrameFormat format_;
    uint32_t frameBytes_ = 0;
    std::vector<Entry> entries_;
    std::vector<CSequenceEvent> bookmarks_;
    bool open_ = false;
    uint32_t next_ = 0;
};

}  // namespace corvana
