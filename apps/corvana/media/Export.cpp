/*
 * Writes a recorded frame sequence out as a Matroska file of lossless FFV1 video, either to a
 * named file or to standard output. ExportSequence checks the destination, opens an Exporter on
 * the sequence folder, runs it into a side file ending in ".partial", and renames that over the
 * target only after a complete write, deleting it on failure. An Exporter must be opened before
 * Run. Run builds the muxer and encoder in Setup, then reads each frame, copies or converts it
 * into one reused AVFrame and encodes it, and finally flushes the encoder and writes the trailer.
 * Timestamps are milliseconds counted from the first frame.
 */
#include "corvana/Export.h"

#include "FfmpegSupport.h"
#include "corvana/SequenceStore.h"
#include "platform/DebugOutput.h"
#include "zorvex/ZImage.h"

extern "C" {
#include <libavutil/opt.h>
}

#include <sys/stat.h>
#include <unistd.h>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace corvana {
namespace {

// Time base of both the encoder and the stream: a pts of 40 means 40 ms after the first frame.
constexpr AVRational kMilliseconds{1, 1'000};
const QString kStandardOutput = QStringLiteral("-");

// Pixel formats for one sequence format; when they differ Setup builds a swscale converter, and
// when they are equal FillFrame copies rows unchanged.
struct Layout {
    AVPixelFormat source;   // the sequence's pixels as FFmpeg names them
    AVPixelFormat encoded;  // what FFV1 stores
};

// Sixteen-bit mono keeps its samples unconverted but is labelled by its real bit depth, so a
// bitDepthReal of 12 gives GRAY12LE on both sides. RGB24, and any format not listed (read as
// BGR24), is converted and encoded as BGR0.
Layout LayoutFor(const FrameFormat& format) {
    switch (format.format) {
    case Z_FORMAT_MONO8: return {AV_PIX_FMT_GRAY8, AV_PIX_FMT_GRAY8};
    case Z_FORMAT_MONO16: {
        const AVPixelFormat encoded = format.bitDepthReal <= 9    ? AV_PIX_FMT_GRAY9LE
                                      : format.bitDepthReal <= 10 ? AV_PIX_FMT_GRAY10LE
                                      : format.bitDepthReal <= 12 ? AV_PIX_FMT_GRAY12LE
                                                                  : AV_PIX_FMT_GRAY16LE;
        return {encoded, encoded};
    }
    case Z_FORMAT_RGB24: return {AV_PIX_FMT_RGB24, AV_PIX_FMT_BGR0};
    case Z_FORMAT_BGRA32: return {AV_PIX_FMT_BGRA, AV_PIX_FMT_BGRA};
    default: return {AV_PIX_FMT_BGR24, AV_PIX_FMT_BGR0};
    }
}

// "2024-01-01T00:00:00.033333Z" for a time in microseconds since 1970 UTC.
QByteArray CreationTime(int64_t micros) {
    // Rounds toward minus infinity so the fraction stays within 0..999999: micros = -1 gives
    // seconds = -1 and fraction 999999, the last microsecond before the epoch; 1'500'000 gives
    // seconds = 1 and fraction 500000.
    const int64_t seconds = micros >= 0 ? micros / 1'000'000 : -((-micros + 999'999) / 1'000'000);
    // The fraction is padded with zeros to six digits, so 33333 prints as ".033333".
    const QString text = QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).toString("yyyy-MM-ddTHH:mm:ss") +
                         QStringLiteral(".%1Z").arg(micros - seconds * 1'000'000, 6, 10, QChar('0'));
    return text.toLatin1();
}

// One export: FFmpeg's objects and the steps, each false with `error_` set on failure.
class Exporter {
public:
    explicit Exporter(const QString& folder) : reader_(folder) {}
    // Closes the output and frees the muxer when Setup or Run stopped early; after a complete Run,
    // avio_closep has already closed the output and set pb to null.
    ~Exporter() {
        if (muxer_ != nullptr) {
            avio_closep(&muxer_->pb);
            avformat_free_context(muxer_);
        }
    }

    // Reads the sequence's header and index.
    bool Open();
    // Writes the opened sequence to `target`, a file name or FFmpeg's "pipe:1".
    bool Run(const QString& target);
    QString Error() const { return error_; }

private:
    // Records the reason and returns false, so each step can end with return Fail(...); only the
    // latest reason is kept.
    bool Fail(const QString& reason) {
        error_ = reason;
        return false;
    }
    bool FailAv(const char* what, int code) {
        return Fail(QStringLiteral("%1: %2").arg(QString::fromLatin1(what), ffmpeg::ErrorText(code)));
    }
    bool Setup(const QString& partial);
    bool FillFrame(const ZImage& image);
    bool Encode(const AVFrame* frame);

    SequenceReader reader_;
    // Chosen in Setup from the sequence format; FillFrame relies on scale_ being set exactly when
    // the two formats differ.
    Layout layout_{};
    AVFormatContext* muxer_ = nullptr;
    AVStream* stream_ = nullptr;
    ffmpeg::CodecPtr encoder_;
    // One frame reused for every image; Setup allocates its buffer, and FillFrame makes it
    // writable again before each fill.
    ffmpeg::FramePtr frame_{av_frame_alloc()};
    ffmpeg::PacketPtr packet_{av_packet_alloc()};
    ffmpeg::ScalePtr scale_;
    QString error_;
};

bool Exporter::Setup(const QString& partial) {
    const FrameFormat format = reader_.Format();
    layout_ = LayoutFor(format);
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_FFV1);
    if (codec == nullptr) return Fail(QStringLiteral("this FFmpeg has no FFV1 encoder"));
    if (!frame_ || !packet_) return Fail(QStringLiteral("out of memory"));
    // The muxer is chosen by name, not from the file's extension, because the target ends in
    // ".partial" or is a pipe.
    int result = avformat_alloc_output_context2(&muxer_, nullptr, "matroska", partial.toUtf8().constData());
    if (result < 0) return FailAv("cannot make a Matroska file", result);
    stream_ = avformat_new_stream(muxer_, nullptr);
    encoder_.reset(avcodec_alloc_context3(codec));
    if (stream_ == nullptr || !encoder_) return Fail(QStringLiteral("out of memory"));

    AVCodecContext& e = *encoder_;
    e.width = static_cast<int>(format.width);
    e.height = static_cast<int>(format.height);
    e.pix_fmt = layout_.encoded;
    e.time_base = kMilliseconds;
    if (format.frameRate > 0) e.framerate = av_d2q(format.frameRate, 100'000);
    // Every frame is a keyframe, so each can be decoded on its own.
    e.gop_size = 1;
    // The level selects the FFV1 bitstream version, and slicecrc adds a checksum to each slice so
    // damage can be detected.
    e.level = 3;
    e.thread_count = 0;
    av_opt_set_int(e.priv_data, "slicecrc", 1, 0);
    // With this flag the codec's header goes into the stream's extradata rather than into the
    // packets.
    if (muxer_->oformat->flags & AVFMT_GLOBALHEADER) e.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if ((result = avcodec_open2(&e, codec, nullptr)) < 0) return FailAv("cannot start the FFV1 encoder", result);
    // Copied after avcodec_open2, so the stream parameters include the extradata the opened
    // encoder produced.
    if ((result = avcodec_parameters_from_context(stream_->codecpar, &e)) < 0) return FailAv("encoder", result);
    stream_->time_base = kMilliseconds;
    // The file's creation time is the first frame's capture time; Open has ensured frame 0 exists.
    av_dict_set(&muxer_->metadata, "creation_time", CreationTime(reader_.FrameTimeMicros(0)).constData(), 0);

    frame_->format = layout_.encoded;
    frame_->width = e.width;
    frame_->height = e.height;
    if ((result = av_frame_get_buffer(frame_.get(), 0)) < 0) return FailAv("out of memory", result);
    if (layout_.source != layout_.encoded) {
        // Both sides have the same width and height, so SWS_POINT only changes the pixel layout
        // and never interpolates.
        scale_.reset(sws_getContext(e.width, e.height, layout_.source, e.width, e.height, layout_.encoded, SWS_POINT,
                                    nullptr, nullptr, nullptr));
        if (!scale_) return Fail(QStringLiteral("cannot convert the pixels"));
    }
    // A plain name gets the file: protocol so that a ':' in it is not read as a protocol prefix;
    // "pipe:1" is passed as it is.
    const QByteArray url = partial.startsWith(QLatin1String("pipe:")) ? partial.toUtf8() : "file:" + partial.toUtf8();
    if ((result = avio_open(&muxer_->pb, url.constData(), AVIO_FLAG_WRITE)) < 0)
        return FailAv("cannot write the file", result);
    if ((result = avformat_write_header(muxer_, nullptr)) < 0) return FailAv("cannot write the file", result);
    return true;
}

bool Exporter::FillFrame(const ZImage& image) {
    // The encoder may still hold a reference to the previous frame's buffer; this gives the frame
    // a buffer of its own before it is overwritten.
    const int result = av_frame_make_writable(frame_.get());
    if (result < 0) return FailAv("out of memory", result);
    const uint8_t* source = image.GetRedChannel();
    const int stride = static_cast<int>(image.GetStride());
    if (scale_) {
        const uint8_t* planes[4] = {source, nullptr, nullptr, nullptr};
        const int strides[4] = {stride, 0, 0, 0};
        sws_scale(scale_.get(), planes, strides, 0, frame_->height, frame_->data, frame_->linesize);
    } else {
        // Both sides have the same layout: each row copies stride bytes from the image into a
        // frame row whose linesize may be larger.
        for (int y = 0; y < frame_->height; ++y)
            std::memcpy(frame_->data[0] + ptrdiff_t{frame_->linesize[0]} * y, source + ptrdiff_t{stride} * y, stride);
    }
    return true;
}

// Sends one frame, or null to flush, then writes every packet the encoder has ready. EAGAIN (it
// needs more input) and EOF (a flush is complete) both end the loop as success; any other code
// fails.
bool Exporter::Encode(const AVFrame* frame) {
    int result = avcodec_send_frame(encoder_.get(), frame);
    if (result < 0) return FailAv("cannot encode", result);
    while ((result = avcodec_receive_packet(encoder_.get(), packet_.get())) == 0) {
        // The muxer may change the stream's time base when it writes the header, so packet times
        // are converted from the encoder's.
        av_packet_rescale_ts(packet_.get(), encoder_->time_base, stream_->time_base);
        packet_->stream_index = stream_->index;
        if ((result = av_interleaved_write_frame(muxer_, packet_.get())) < 0)
            return FailAv("cannot write the file", result);
    }
    if (result != AVERROR(EAGAIN) && result != AVERROR_EOF) return FailAv("cannot encode", result);
    return true;
}

bool Exporter::Open() {
    if (!reader_.Open()) return Fail(reader_.LastError());
    // An empty sequence fails here, so Setup and Run can rely on frame 0 for the creation time and
    // the first timestamp.
    if (reader_.FrameCount() == 0) return Fail(QStringLiteral("the sequence has no frames"));
    return true;
}

bool Exporter::Run(const QString& partial) {
    if (!Setup(partial)) return false;
    ZImage* image = ZImage::CreateZImage();
    // The image is reused for every frame; a read failure leaves the loop by break and still
    // reaches DeleteZImage.
    if (image == nullptr) return Fail(QStringLiteral("out of memory"));
    const int64_t first = reader_.FrameTimeMicros(0);
    int64_t lastPts = -1;
    bool ok = true;
    for (uint32_t i = 0; ok && i < reader_.FrameCount(); ++i) {
        if (!reader_.ReadFrameAt(i, *image)) {
            ok = Fail(reader_.LastError());
            break;
        }
        // Milliseconds from the first frame, rounded; a frame never shares or precedes the last one's.
        int64_t pts = (TimestampMicros(*image) - first + 500) / 1'000;
        // Example: frames 33'400 and 33'450 µs after the first both round to 33, so the second
        // becomes 34. A frame earlier than the first is tested on its raw time, because the
        // truncating division would round a small negative offset to 0.
        if (TimestampMicros(*image) < first || pts <= lastPts) pts = lastPts + 1;
        lastPts = pts;
        frame_->pts = pts;
        ok = FillFrame(*image) && Encode(frame_.get());
    }
    ZImage::DeleteZImage(image);
    // Encode(nullptr) flushes the frames the encoder still holds; it is skipped once an earlier
    // step has failed.
    if (!ok || !Encode(nullptr)) return false;
    int result = av_write_trailer(muxer_);
    if (result < 0) return FailAv("cannot write the file", result);
    // Closing flushes buffered output, so its error counts as a failed export.
    if ((result = avio_closep(&muxer_->pb)) < 0) return FailAv("cannot write the file", result);
    return true;
}

// True when `path` exists and is not a regular file; a symbolic link counts as one, whatever it
// points to: renaming over it would replace the link, writing through it the file it names.
bool ExistsAndIsNotRegular(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && !S_ISREG(info.st_mode);
}

// True when `path` names a file inside `folder` (or the folder itself), by their real paths.
bool IsInside(const QString& path, const QString& folder) {
    const QString realFolder = QFileInfo(folder).canonicalFilePath();
    const QFileInfo info(path);
    const QString realParent = QFileInfo(info.absolutePath()).canonicalFilePath();
    // canonicalFilePath is empty for a path that does not exist, so the output's parent is
    // resolved instead of the output itself, which need not exist yet. Example: with folder
    // /data/seq, /data/seq/a.mkv is inside but /data/seq2/a.mkv is not, because the prefix test
    // includes the '/'.
    if (realFolder.isEmpty() || realParent.isEmpty()) return false;
    const QString realPath = QDir(realParent).filePath(info.fileName());
    return realPath == realFolder || realPath.startsWith(realFolder + QLatin1Char('/'));
}

}  // namespace

// Returns true on success; on failure the message names both paths and the reason, goes to the
// debug output and, when error is not null, into *error.
bool ExportSequence(const QString& sequenceFolder, const QString& outputFile, QString* error) {
    ffmpeg::Initialise();
    // "-" means standard output, which FFmpeg writes as "pipe:1", with no partial file and no
    // rename.
    const bool toStandardOutput = outputFile == kStandardOutput;
    const QString partial = outputFile + QStringLiteral(".partial");
    const auto fail = [&](const QString& reason) {
        const QString message =
            QStringLiteral("Cannot export '%1' to '%2': %3").arg(sequenceFolder, outputFile, reason);
        platform::OutputDebugLine(message);
        if (error != nullptr) *error = message;
        return false;
    };
    // Binary video is refused when it would go to a terminal.
    if (toStandardOutput && isatty(STDOUT_FILENO) != 0) return fail(QStringLiteral("standard output is a terminal"));
    if (!toStandardOutput && (ExistsAndIsNotRegular(outputFile) || ExistsAndIsNotRegular(partial)))
        return fail(QStringLiteral("it exists and is not a regular file"));
    QString reason;
    {
        // The exporter lives only in this block, so its destructor has closed the partial file
        // before the rename below.
        Exporter exporter(sequenceFolder);
        if (!exporter.Open()) return fail(exporter.Error());
        if (!toStandardOutput && IsInside(outputFile, sequenceFolder))
            return fail(QStringLiteral("it is inside the sequence folder"));
        if (!exporter.Run(toStandardOutput ? QStringLiteral("pipe:1") : partial)) reason = exporter.Error();
    }
    // The rename happens only after the whole file was written, so the output name never holds a
    // half-written export.
    if (reason.isEmpty() && !toStandardOutput &&
        std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(outputFile).constData()) != 0)
        reason = QString::fromLocal8Bit(std::strerror(errno));
    if (reason.isEmpty()) return true;
    // A failed export leaves no partial file behind; standard output has none to remove.
    if (!toStandardOutput) QFile::remove(partial);
    return fail(reason);
}

}  // namespace corvana
