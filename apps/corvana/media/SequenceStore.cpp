/*
 * Stores a recording as a folder of files and reads it back. header.json fixes one frame shape,
 * and frames.raw holds fixed-size frames at index times frame size. index.csv lists each frame's
 * timestamp and offset, and bookmarks.json holds the bookmarks. SequenceWriter works under one
 * mutex and calls its hooks outside it. A frame exists once its index line is complete, so
 * SequenceReader ignores a line cut short and frames whose pixels are missing.
 */
#include "corvana/SequenceStore.h"

#include "platform/DebugOutput.h"
#include "zorvex/ZImage.h"

#include <fcntl.h>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <cerrno>
#include <cstring>
#include <limits>

namespace corvana {
namespace {

const QString kIndexFile = QStringLiteral("index.csv");
const QString kFramesFile = QStringLiteral("frames.raw");
const QString kHeaderFile = QStringLiteral("header.json");
const QString kBookmarksFile = QStringLiteral("bookmarks.json");
// The reader checks for this heading first; every line after it carries these five fields.
const QByteArray kIndexHeading = "index,seconds,milliseconds,microseconds,offset\n";
const QString kFormatName = QStringLiteral("corvana-sequence");
constexpr int kFormatVersion = 1;
// The reader refuses frames of 2^31 bytes or more, so a frame's size fits uint32_t and one read.
constexpr uint64_t kMaxFrameBytes = uint64_t{1} << 31;

QString FormatName(uint32_t format) { return QString::fromUtf16(ZImageFormatString(format)); }

// Reverses FormatName over the five formats a sequence can hold; any other name gives
// Z_FORMAT_UNKNOWN.
uint32_t FormatFromName(const QString& name) {
    for (uint32_t format : {Z_FORMAT_MONO8, Z_FORMAT_MONO16, Z_FORMAT_BGR24, Z_FORMAT_RGB24, Z_FORMAT_BGRA32})
        if (FormatName(format) == name) return format;
    return Z_FORMAT_UNKNOWN;
}

// The storage depth the header must give: 16 bits for MONO16, 8 for the other formats.
uint32_t BitDepth(uint32_t format) { return format == Z_FORMAT_MONO16 ? 16 : 8; }

// MONO16 may carry 9 to 16 significant bits; the other formats exactly 8.
bool RealDepthFits(uint32_t format, uint32_t bitDepthReal) {
    return format == Z_FORMAT_MONO16 ? bitDepthReal >= 9 && bitDepthReal <= 16 : bitDepthReal == 8;
}

// Writes all of `size` bytes at the file's position. A write that stops short is continued, so
// that the system's reason for the stop (a full disk, a file size limit) reaches `reason`; Qt
// reports a short count without one.
bool WriteFully(QFileDevice& file, const char* data, qint64 size, QString* reason) {
    for (qint64 done = 0; done < size;) {
        const qint64 written = file.write(data + done, size - done);
        if (written <= 0) {
            *reason = written < 0 ? file.errorString() : QString::fromLocal8Bit(std::strerror(ENOSPC));
            return false;
        }
        done += written;
    }
    return true;
}

// Writes `contents` to `path` so that the file is either the old one or the new one, never a mix.
bool WriteWhole(const QString& path, const QByteArray& contents, QString* error) {
    // Unbuffered, so that a write cut short is seen here: a buffered one would commit a torn file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        *error = file.errorString();
        return false;
    }
    // commit replaces the target only after every byte is written; until then the old file stays.
    if (WriteFully(file, contents.constData(), contents.size(), error) && file.commit()) return true;
    // Only a failed commit leaves error empty, because WriteFully sets it whenever it fails.
    if (error->isEmpty()) *error = file.errorString();
    file.cancelWriting();
    return false;
}

QJsonObject BookmarkToJson(const CSequenceEvent& event) {
    return QJsonObject{{"name", event.name},         {"framePosition", static_cast<qint64>(event.framePosition)},
                       {"seconds", event.seconds},   {"milliseconds", event.milliseconds},
                       {"timeText", event.timeText}, {"secondText", event.secondText},
                       {"flag", event.flag}};
}

// Missing keys read as 0 or empty text, except flag, which defaults to 1.
CSequenceEvent BookmarkFromJson(const QJsonObject& object) {
    CSequenceEvent event;
    event.name = object.value("name").toString();
    event.framePosition = static_cast<uint32_t>(object.value("framePosition").toInteger());
    event.seconds = static_cast<int32_t>(object.value("seconds").toInteger());
    event.milliseconds = static_cast<uint16_t>(object.value("milliseconds").toInteger());
    event.timeText = object.value("timeText").toString();
    event.secondText = object.value("secondText").toString();
    event.flag = static_cast<uint8_t>(object.value("flag").toInteger(1));
    return event;
}

}  // namespace

// Example: for the name 'run' it returns run-0001, or run-0002 if that exists, and so on; past
// 9999 the number grows wider.
QString NewSequenceFolder(const QString& outputFolder, const QString& name) {
    const QDir dir(outputFolder);
    for (int number = 1;; ++number) {
        const QString folder =
            dir.filePath(QStringLiteral("%1-%2").arg(name, QStringLiteral("%1").arg(number, 4, 10, QChar('0'))));
        if (!QFileInfo::exists(folder)) return folder;
    }
}

// ---- SequenceWriter ----

SequenceWriter::SequenceWriter(RecordingHooks hooks) : hooks_(std::move(hooks)) {}

// Closes the files without calling the stopped hook, unlike Close.
SequenceWriter::~SequenceWriter() {
    std::lock_guard lock(mutex_);
    frames_.close();
    index_.close();
}

bool SequenceWriter::Fail(const QString& message) {
    lastError_ = message;
    platform::OutputDebugLine(message);
    return false;
}

bool SequenceWriter::Open(const QString& folder) {
    {
        std::lock_guard lock(mutex_);
        if (open_) return Fail(QStringLiteral("A sequence is already being recorded in '%1'").arg(folder_));
        const QDir dir(folder);
        // existed decides below whether a failed open removes the folder again.
        const bool existed = QFileInfo::exists(folder);
        if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir())
            return Fail(QStringLiteral("Cannot create the sequence folder '%1'").arg(folder));
        // An existing index means a sequence is already there, and it is not overwritten.
        if (QFileInfo::exists(dir.filePath(kIndexFile)))
            return Fail(QStringLiteral("'%1' already holds a sequence").arg(folder));
        frames_.setFileName(dir.filePath(kFramesFile));
        index_.setFileName(dir.filePath(kIndexFile));
        // Unbuffered, so each write reaches the system at once and a failure shows at the write
        // that caused it.
        const auto mode = QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered;
        QString reason;
        if (!frames_.open(mode) || !index_.open(mode) ||
            !WriteFully(index_, kIndexHeading.constData(), kIndexHeading.size(), &reason)) {
            // WriteFully fills reason when it fails; otherwise one of the opens failed, checked
            // frames first.
            if (reason.isEmpty()) reason = frames_.isOpen() ? index_.errorString() : frames_.errorString();
            frames_.close();
            index_.close();
            // The files just made are removed, so the folder holds no partial sequence.
            QFile::remove(frames_.fileName());
            QFile::remove(index_.fileName());
            // A folder made for this sequence goes again: no empty folder is left behind.
            if (!existed) QDir().rmdir(folder);
            return Fail(QStringLiteral("Cannot write to the sequence folder '%1': %2").arg(folder, reason));
        }
        folder_ = folder;
        open_ = true;
        // The header waits for the first frame, which fixes the sequence's shape.
        headerWritten_ = false;
        settledBytes_ = 0;
        bookmarks_.clear();
        // The recording position is the next frame's index and, at the end, the frame count that
        // goes to the stopped hook.
        SetRecordingPosition(0);
    }
    if (hooks_.started) hooks_.started(folder);
    return true;
}

SaveResult SequenceWriter::AppendFrame(const ZImage& image) {
    // Checked before querySave, so no hook runs for a closed writer.
    if (!IsOpen()) {
        std::lock_guard lock(mutex_);
        Fail(QStringLiteral("No sequence is being recorded"));
        return SaveResult::Failed;
    }
    // querySave runs without the lock; a false answer skips the frame and leaves the files
    // untouched.
    if (hooks_.querySave && !hooks_.querySave(image)) return SaveResult::Skipped;
    std::lock_guard lock(mutex_);
    // open_ is checked again because Close may have run while the hook did; the frame is then
    // skipped.
    return open_ ? StoreLocked(image) : SaveResult::Skipped;
}

SaveResult SequenceWriter::StoreLocked(const ZImage& image) {
    const uint32_t position = GetRecordingPosition();
    const auto failed = [&](const QString& message) {
        Fail(message);
        return SaveResult::Failed;
    };
    // shape describes this frame, for the mismatch message.
    const QString shape = QStringLiteral("%1x%2 %3")
                              .arg(QString::number(image.GetImageWidth()), QString::number(image.GetImageHeight()),
                                   FormatName(image.GetImageFormat()));
    // The first frame writes the header and fixes width, height, format and real depth for every
    // later frame.
    if (!headerWritten_) {
        if (image.GetImageSizeBytes() == 0) return failed(QStringLiteral("Cannot record an empty image"));
        const QJsonObject header{{"format", kFormatName},
                                 {"version", kFormatVersion},
                                 {"width", static_cast<qint64>(image.GetImageWidth())},
                                 {"height", static_cast<qint64>(image.GetImageHeight())},
                                 {"pixelFormat", FormatName(image.GetImageFormat())},
                                 {"bitDepth", static_cast<qint64>(image.GetImageBitDepth())},
                                 {"bitDepthReal", static_cast<qint64>(image.GetImageBitDepthReal())},
                                 {"bytesPerFrame", static_cast<qint64>(image.GetImageSizeBytes())}};
        QString error;
        // If the header cannot be written, headerWritten_ stays false and the next frame tries
        // again.
        if (!WriteWhole(QDir(folder_).filePath(kHeaderFile), QJsonDocument(header).toJson(), &error))
            return failed(QStringLiteral("Cannot write the header of '%1': %2").arg(folder_, error));
        width_ = image.GetImageWidth();
        height_ = image.GetImageHeight();
        format_ = image.GetImageFormat();
        bitDepthReal_ = image.GetImageBitDepthReal();
        headerWritten_ = true;
    } else if (image.GetImageWidth() != width_ || image.GetImageHeight() != height_ ||
               image.GetImageFormat() != format_ || image.GetImageBitDepthReal() != bitDepthReal_) {
        return failed(QStringLiteral("Frame %1 (%2) does not match the sequence '%3' (%4x%5 %6)")
                          .arg(QString::number(position), shape, folder_, QString::number(width_),
                               QString::number(height_), FormatName(format_)));
    }
    // This check keeps position + 1 below from wrapping to 0.
    if (position == std::numeric_limits<uint32_t>::max())
        return failed(QStringLiteral("The sequence '%1' is full").arg(folder_));

    // Pixels first, then the index line: a frame exists once its line is complete.
    const qint64 bytes = image.GetImageSizeBytes();
    // Frame n lives at n times the frame size: frame 3 of a 640x480 MONO8 sequence, with 307,200
    // bytes per frame, starts at 921,600. Because this seeks rather than appends and the position
    // advances only on success, a retry after a failure rewrites the same slot.
    const qint64 offset = qint64{position} * bytes;
    QString reason;
    const bool seeked = frames_.seek(offset);
    if (!seeked) reason = frames_.errorString();
    if (!seeked || !WriteFully(frames_, reinterpret_cast<const char*>(image.GetRedChannel()), bytes, &reason) ||
        !StreamOut(offset, bytes, &reason))
        return failed(
            QStringLiteral("Cannot write frame %1 to '%2': %3").arg(QString::number(position), folder_, reason));
    // Example: 3,12,345,678,921600 is frame 3, stamped 12 s 345 ms 678 µs, at offset 921,600.
    const QByteArray line = QStringLiteral("%1,%2,%3,%4,%5\n")
                                .arg(position)
                                .arg(image.GetTimestamp())
                                .arg(image.GetTimestampMS())
                                .arg(image.GetTimestampUS())
                                .arg(offset)
                                .toLatin1();
    // The size before the write lets a failed line be cut off again.
    const qint64 indexSize = index_.size();
    if (!WriteFully(index_, line.constData(), line.size(), &reason)) {
        index_.resize(indexSize);  // no half line for the next one to run into
        return failed(
            QStringLiteral("Cannot write frame %1 to '%2': %3").arg(QString::number(position), folder_, reason));
    }
    // Only now does the frame count, with its pixels and its complete line both written.
    SetRecordingPosition(position + 1);
    return SaveResult::Saved;
}

// Frames go to the disk as they come instead of piling up as dirty pages: each frame's pages are
// sent as soon as it is written, and once more than kInFlightBytes are on their way the oldest
// are waited for and leave the page cache. A disk that keeps up costs no more than the copy into
// the page cache (left to itself, the kernel lets gigabytes pile up and then spends several times
// the copy's CPU on them); a burst up to kInFlightBytes is absorbed; a disk that does not keep up
// holds the recording back here. Nothing is done where the file system cannot (tmpfs), and a
// write-back error reaches the caller.
bool SequenceWriter::StreamOut(qint64 offset, qint64 bytes, QString* reason) {
    // 32 MiB may be on its way to the disk before writing waits.
    constexpr qint64 kInFlightBytes = qint64{32} << 20;
    const int fd = frames_.handle();
    const auto failedWith = [&](int error) {
        // These errors mean the file or file system cannot do this, so they count as success.
        if (error == EINVAL || error == ESPIPE || error == ENOSYS || error == EOPNOTSUPP) return true;
        *reason = QString::fromLocal8Bit(std::strerror(error));
        return false;
    };
    // Starts write-back of this frame's pages without waiting for it.
    if (sync_file_range(fd, offset, bytes, SYNC_FILE_RANGE_WRITE) != 0 && !failedWith(errno)) return false;
    const qint64 end = offset + bytes;
    if (offset < settledBytes_) settledBytes_ = offset;  // a frame written again further back
    // Example: with 8 MiB frames, the fifth frame ends at 40 MiB, 8 MiB beyond the limit with
    // nothing settled, so bytes 0 to 8 MiB are waited for and dropped from the cache.
    if (end - settledBytes_ <= kInFlightBytes) return true;
    const qint64 upTo = end - kInFlightBytes;
    if (sync_file_range(fd, settledBytes_, upTo - settledBytes_,
                        SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER) != 0 &&
        !failedWith(errno))
        return false;
    // Advice only, so its result is not checked; those pages have already been written back.
    posix_fadvise(fd, settledBytes_, upTo - settledBytes_, POSIX_FADV_DONTNEED);
    settledBytes_ = upTo;
    return true;
}

bool SequenceWriter::AddBookmark(const CSequenceEvent& event) {
    std::lock_guard lock(mutex_);
    if (!open_) return Fail(QStringLiteral("No sequence is being recorded"));
    bookmarks_.push_back(event);
    // The whole list is written again each time and replaces the file in one step.
    QJsonArray all;
    for (const CSequenceEvent& bookmark : bookmarks_) all.append(BookmarkToJson(bookmark));
    QString error;
    if (!WriteWhole(QDir(folder_).filePath(kBookmarksFile), QJsonDocument(all).toJson(), &error)) {
        // The bookmark is dropped again, so memory matches the file.
        bookmarks_.pop_back();
        return Fail(QStringLiteral("Cannot write the bookmarks of '%1': %2").arg(folder_, error));
    }
    return true;
}

bool SequenceWriter::Close() {
    QString folder;
    uint32_t frames = 0;
    {
        std::lock_guard lock(mutex_);
        // A second Close returns false, so the stopped hook runs once per sequence.
        if (!open_) return false;
        frames_.close();
        index_.close();
        open_ = false;
        folder = folder_;
        frames = GetRecordingPosition();
    }
    // The folder and count were copied under the lock, and the hook runs with none held.
    if (hooks_.stopped) hooks_.stopped(folder, frames);
    return true;
}

bool SequenceWriter::IsOpen() const {
    std::lock_guard lock(mutex_);
    return open_;
}

QString SequenceWriter::Folder() const {
    std::lock_guard lock(mutex_);
    return folder_;
}

QString SequenceWriter::LastError() const {
    std::lock_guard lock(mutex_);
    return lastError_;
}

// ---- SequenceReader ----

SequenceReader::SequenceReader(QString folder) : folder_(std::move(folder)) {}

QString SequenceReader::Name() const { return folder_; }

FrameFormat SequenceReader::Format() const { return format_; }

uint32_t SequenceReader::FrameCount() const { return static_cast<uint32_t>(entries_.size()); }

// Gives 0 for an index outside the sequence.
int64_t SequenceReader::FrameTimeMicros(uint32_t index) const {
    return index < entries_.size() ? entries_[index].micros : 0;
}

// Leaves the reader closed and empty, so a failed Open shows no partial sequence.
bool SequenceReader::FailOpen(const QString& message) {
    open_ = false;
    frames_.close();
    entries_.clear();
    bookmarks_.clear();
    Fail(message);
    return false;
}

// Open starts from scratch each time, so it may be called again on the same reader.
bool SequenceReader::Open() {
    frames_.close();
    entries_.clear();
    bookmarks_.clear();
    format_ = {};
    frameBytes_ = 0;
    next_ = 0;
    open_ = false;
    const QDir dir(folder_);
    if (!QFileInfo(dir.filePath(kIndexFile)).isFile())
        return FailOpen(QStringLiteral("'%1' is not a sequence (it has no %2)").arg(folder_, kIndexFile));
    // A sequence without a header still opens, but only if its index lists no frames.
    if (QFileInfo::exists(dir.filePath(kHeaderFile)) && !ReadHeader()) return false;
    // Regular files only: opening a FIFO would wait for a writer.
    const QFileInfo frames(dir.filePath(kFramesFile));
    if (frames.exists() && !frames.isFile())
        return FailOpen(QStringLiteral("'%1' is damaged: %2 is not a regular file").arg(folder_, kFramesFile));
    if (!ReadIndex()) return false;
    // An empty sequence needs no frames file.
    if (!entries_.empty()) {
        frames_.setFileName(dir.filePath(kFramesFile));
        if (!frames_.open(QIODevice::ReadOnly))
            return FailOpen(QStringLiteral("Cannot read '%1': %2").arg(frames_.fileName(), frames_.errorString()));
    }
    ReadBookmarks();
    // The rate comes from the timestamps: 26 frames spanning 1,000,000 µs give 25 frames per
    // second. With fewer than two frames, or no time between the first and last, the rate stays as
    // reset above.
    if (entries_.size() >= 2 && entries_.back().micros > entries_.front().micros)
        format_.frameRate = static_cast<double>(entries_.size() - 1) * 1e6 /
                            static_cast<double>(entries_.back().micros - entries_.front().micros);
    open_ = true;
    return true;
}

bool SequenceReader::ReadHeader() {
    QFile file(QDir(folder_).filePath(kHeaderFile));
    // Regular files only: opening a FIFO would wait for a writer.
    if (!QFileInfo(file.fileName()).isFile())
        return FailOpen(QStringLiteral("'%1' is damaged: %2 is not a regular file").arg(folder_, kHeaderFile));
    if (!file.open(QIODevice::ReadOnly))
        return FailOpen(QStringLiteral("Cannot read '%1': %2").arg(file.fileName(), file.errorString()));
    const QJsonObject header = QJsonDocument::fromJson(file.readAll()).object();
    const auto damaged = [&](const QString& what) {
        return FailOpen(QStringLiteral("'%1' is damaged: %2").arg(file.fileName(), what));
    };
    // Only the exact format name and version are read.
    if (header.value("format").toString() != kFormatName || header.value("version").toInt() != kFormatVersion)
        return damaged(QStringLiteral("not a version %1 sequence header").arg(kFormatVersion));
    const qint64 width = header.value("width").toInteger(), height = header.value("height").toInteger();
    const uint32_t format = FormatFromName(header.value("pixelFormat").toString());
    const qint64 bitDepth = header.value("bitDepth").toInteger();
    const qint64 bitDepthReal = header.value("bitDepthReal").toInteger();
    if (format == Z_FORMAT_UNKNOWN) return damaged(QStringLiteral("unknown pixel format"));
    if (bitDepth != BitDepth(format) || !RealDepthFits(format, static_cast<uint32_t>(bitDepthReal)))
        return damaged(QStringLiteral("bit depths do not fit the pixel format"));
    // Computed in 64 bits from the header's shape, and it must equal the header's bytesPerFrame.
    const uint64_t bytes = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * ZImageBytesPerPixel(format);
    // The size must stay below 2^31 so that it fits frameBytes_ and a single read.
    if (width <= 0 || height <= 0 || width > UINT32_MAX || height > UINT32_MAX || bytes >= kMaxFrameBytes ||
        header.value("bytesPerFrame").toInteger() != static_cast<qint64>(bytes))
        return damaged(QStringLiteral("unusable frame size"));
    format_ = {static_cast<uint32_t>(width), static_cast<uint32_t>(height), format, static_cast<uint32_t>(bitDepthReal),
               0.0};
    frameBytes_ = static_cast<uint32_t>(bytes);
    return true;
}

bool SequenceReader::ReadIndex() {
    const QDir dir(folder_);
    QFile file(dir.filePath(kIndexFile));
    if (!file.open(QIODevice::ReadOnly))
        return FailOpen(QStringLiteral("Cannot read '%1': %2").arg(file.fileName(), file.errorString()));
    const QByteArray text = file.readAll();
    if (!text.startsWith(kIndexHeading))
        return FailOpen(QStringLiteral("'%1' is damaged: it does not start with its heading").arg(file.fileName()));
    const qint64 dataSize = QFileInfo(dir.filePath(kFramesFile)).size();
    // Only complete lines count: a line cut short by a crash is ignored.
    const QList<QByteArray> lines = text.first(text.lastIndexOf('\n') + 1).split('\n');
    // Part 0 is the heading and the last part is empty, so both are skipped.
    for (qsizetype i = 1; i + 1 < lines.size(); ++i) {
        const QList<QByteArray> fields = lines[i].split(',');
        bool ok = fields.size() == 5;
        qint64 values[5] = {};
        for (int f = 0; ok && f < 5; ++f) values[f] = fields[f].toLongLong(&ok);
        const qint64 number = static_cast<qint64>(entries_.size());
        // Each line must carry the next index in order, seconds within int32_t, milliseconds and
        // microseconds from 0 to 999, and an offset of zero or more.
        ok = ok && values[0] == number && values[1] >= std::numeric_limits<int32_t>::min() &&
             values[1] <= std::numeric_limits<int32_t>::max() && values[2] >= 0 && values[2] <= 999 && values[3] >= 0 &&
             values[3] <= 999 && values[4] >= 0;
        if (!ok)
            return FailOpen(QStringLiteral("'%1' is damaged at line %2").arg(file.fileName(), QString::number(i + 1)));
        if (frameBytes_ == 0)
            return FailOpen(QStringLiteral("'%1' lists frames but has no %2").arg(folder_, kHeaderFile));
        // The first frame whose pixels run past the end of frames.raw ends the sequence, and the
        // lines after it are not read.
        if (values[4] + frameBytes_ > dataSize) {
            platform::OutputDebugLine(
                QStringLiteral("'%1': the pixels of frame %2 and later are missing; reading %2 frames")
                    .arg(folder_, QString::number(number)));
            break;
        }
        // Kept as microseconds: 12 s, 345 ms and 678 µs give 12,345,678.
        entries_.push_back({values[1] * 1'000'000 + values[2] * 1'000 + values[3], values[4]});
    }
    return true;
}

void SequenceReader::ReadBookmarks() {
    QFile file(QDir(folder_).filePath(kBookmarksFile));
    if (!file.exists()) return;
    QJsonParseError error{};
    // A bookmarks file that is not a regular file, or cannot be opened, gives an empty document,
    // which is handled as damage below.
    const QJsonDocument document = QFileInfo(file.fileName()).isFile() && file.open(QIODevice::ReadOnly)
                                       ? QJsonDocument::fromJson(file.readAll(), &error)
                                       : QJsonDocument();
    // Damaged bookmarks are reported but do not stop the sequence from opening.
    if (!document.isArray()) {
        platform::OutputDebugLine(
            QStringLiteral("'%1' is damaged; the sequence is read without bookmarks").arg(file.fileName()));
        return;
    }
    for (const QJsonValue& value : document.array()) bookmarks_.push_back(BookmarkFromJson(value.toObject()));
}

bool SequenceReader::ReadFrameAt(uint32_t index, ZImage& image) {
    if (!open_) {
        Fail(QStringLiteral("'%1' is not open").arg(folder_));
        return false;
    }
    if (index >= entries_.size()) {
        Fail(QStringLiteral("'%1' has no frame %2 (it holds %3)")
                 .arg(folder_, QString::number(index), QString::number(entries_.size())));
        return false;
    }
    // The image is reshaped to the header's shape, then exactly frameBytes_ bytes are read from
    // the frame's offset; a short read fails.
    if (!image.ReallocateImage(format_.width, format_.height, BitDepth(format_.format), format_.bitDepthReal,
                               format_.format) ||
        !frames_.seek(entries_[index].offset) ||
        frames_.read(reinterpret_cast<char*>(image.GetRedChannel()), frameBytes_) != frameBytes_) {
        Fail(QStringLiteral("Cannot read frame %1 of '%2': %3")
                 .arg(QString::number(index), folder_, frames_.errorString()));
        return false;
    }
    // Restores the index's timestamp, split back into seconds, milliseconds and microseconds.
    SetTimestampMicros(image, entries_[index].micros);
    return true;
}

ReadStatus SequenceReader::ReadFrame(ZImage& image) {
    // Checked only when open, so a closed reader reports Error through ReadFrameAt instead of the
    // end of the stream.
    if (open_ && next_ >= entries_.size()) return ReadStatus::EndOfStream;
    if (!ReadFrameAt(next_, image)) return ReadStatus::Error;
    // next_ moves on only after a successful read, so an Error leaves it on the same frame.
    ++next_;
    return ReadStatus::Frame;
}

}  // namespace corvana
