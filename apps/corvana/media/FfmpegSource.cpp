/*
 * Reads video from a file or a capture device through FFmpeg and delivers each decoded frame as a
 * ZImage stamped in microseconds. Open checks the path, opens the demuxer and the decoder for the
 * best video stream, and reports a first FrameFormat. ReadFrame then feeds packets to the decoder
 * and hands each decoded frame to Deliver until the stream ends. Deliver picks a target layout
 * with TargetFor, either copying rows unchanged or converting through a swscale context cached in
 * the Decoder, and turns the frame's pts into microseconds from a base time. All FFmpeg state
 * lives in the Decoder, which Open replaces and its destructor closes.
 */
#include "corvana/FfmpegSource.h"

#include "FfmpegSupport.h"
#include "zorvex/ZImage.h"

extern "C" {
#include <libavutil/parseutils.h>
#include <libavutil/pixdesc.h>
}

#include <sys/stat.h>
#include <QFile>
#include <chrono>
#include <cstring>

namespace corvana {
namespace {

// Timestamps handed to images are in microseconds.
constexpr AVRational kMicroseconds{1, 1'000'000};

// How a decoded pixel format lands in a ZImage.
struct Target {
    // The defaults, BGR24 produced by swscale, are what every colour source gets.
    uint32_t format = Z_FORMAT_BGR24;
    uint32_t bitDepthReal = 8;
    AVPixelFormat pixelFormat = AV_PIX_FMT_BGR24;  // what swscale converts to
    bool copyRows = false;                         // the decoded rows are already in that layout
};

// With gray set, every source becomes MONO8. The luma test accepts formats whose first component
// alone fills plane 0 one byte per pixel, such as YUV420P or NV12, whose first plane is then
// copied as it is; packed YUYV422, with a step of 2, goes through swscale.
Target TargetFor(AVPixelFormat source, bool gray) {
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(source);
    if (gray) {
        // Planar 8-bit luma (YUV or grey) is copied as it is; anything else is converted to grey.
        const bool luma =
            descriptor != nullptr && (descriptor->flags & (AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_PAL)) == 0 &&
            (descriptor->flags & AV_PIX_FMT_FLAG_BITSTREAM) == 0 && descriptor->comp[0].plane == 0 &&
            descriptor->comp[0].step == 1 && descriptor->comp[0].offset == 0 && descriptor->comp[0].shift == 0 &&
            descriptor->comp[0].depth == 8 && (descriptor->nb_components == 1 || descriptor->comp[1].plane != 0) &&
            (descriptor->nb_components < 4 || descriptor->comp[3].plane != 0);
        return {Z_FORMAT_MONO8, 8, AV_PIX_FMT_GRAY8, luma};
    }
    // Without gray, only sources of one or two components that are neither RGB nor palette count
    // as grey; any other source gets the default Target.
    const bool grey = descriptor != nullptr && descriptor->nb_components <= 2 &&
                      (descriptor->flags & (AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_PAL)) == 0;
    if (!grey) return {};
    const int depth = descriptor->comp[0].depth;
    // Grey of up to 8 bits becomes MONO8; only GRAY8 itself is copied, while grey with alpha is
    // converted.
    if (depth <= 8) return {Z_FORMAT_MONO8, 8, AV_PIX_FMT_GRAY8, source == AV_PIX_FMT_GRAY8};
    // Little-endian grey keeps its values and significant bits; anything else is widened to 16.
    const bool littleGrey = descriptor->nb_components == 1 && (descriptor->flags & AV_PIX_FMT_FLAG_BE) == 0;
    // Example: GRAY12LE is copied as it is and reported as MONO16 with 12 real bits, while
    // GRAY16BE or two-component grey is converted to GRAY16LE and reported with 16.
    if (littleGrey) return {Z_FORMAT_MONO16, static_cast<uint32_t>(depth), source, true};
    return {Z_FORMAT_MONO16, 16, AV_PIX_FMT_GRAY16LE, false};
}

// Wall-clock time as microseconds since the epoch; Deliver uses it once, as a camera's base time.
int64_t WallClockMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

// Owns the demuxer, the decoder, a reused frame and packet, and the cached converter, plus the
// state that turns stream timestamps into microseconds.
struct FfmpegSource::Decoder {
    ~Decoder() { avformat_close_input(&input); }

    // The converter from `frame`'s layout to `target`, made again only when the layout changes.
    SwsContext* Scaler(const AVFrame& frame, AVPixelFormat target, bool accurate) {
        // The key holds everything the converter depends on, including the colorspace and range
        // applied below; a change in any field rebuilds it.
        const ScaleKey key{frame.width, frame.height, frame.format, frame.colorspace, frame.color_range, target};
        if (scale && key == scaleKey) return scale.get();
        const auto source = static_cast<AVPixelFormat>(frame.format);
        // A failed sws_getContext leaves scale null, which Deliver reports as a conversion
        // failure.
        scale.reset(sws_getContext(frame.width, frame.height, source, frame.width, frame.height, target,
                                   ffmpeg::ConversionFlags(accurate), nullptr, nullptr, nullptr));
        scaleKey = key;
        const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(source);
        const bool yuv = descriptor != nullptr && descriptor->nb_components >= 3 &&
                         (descriptor->flags & (AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_PAL)) == 0;
        if (scale && yuv) {
            // Honour the source's colour matrix, and its range when it states one.
            int *inverse = nullptr, *table = nullptr;
            int sourceRange = 0, targetRange = 0, brightness = 0, contrast = 0, saturation = 0;
            sws_getColorspaceDetails(scale.get(), &inverse, &sourceRange, &table, &targetRange, &brightness, &contrast,
                                     &saturation);
            // The matrix comes from the frame's colorspace. The source range becomes 1 for full
            // (JPEG) range and 0 for limited, and an unspecified range keeps swscale's own value.
            if (frame.color_range != AVCOL_RANGE_UNSPECIFIED) sourceRange = frame.color_range == AVCOL_RANGE_JPEG;
            sws_setColorspaceDetails(scale.get(), sws_getCoefficients(frame.colorspace), sourceRange, table,
                                     targetRange, brightness, contrast, saturation);
        }
        return scale.get();
    }

    struct ScaleKey {
        int width, height, format;
        AVColorSpace colorspace;
        AVColorRange range;
        AVPixelFormat target;
        bool operator==(const ScaleKey&) const = default;
    };

    AVFormatContext* input = nullptr;
    ffmpeg::CodecPtr codec;
    ffmpeg::FramePtr frame{av_frame_alloc()};
    ffmpeg::PacketPtr packet{av_packet_alloc()};
    ffmpeg::ScalePtr scale;
    ScaleKey scaleKey{};
    int streamIndex = -1;
    AVRational timeBase{1, 1};
    int64_t frameDuration = 0;  // nominal, in stream time base units
    int64_t baseMicros = 0;     // the timestamp of the first frame
    // Pts of the first delivered frame; every later frame is timed relative to it.
    int64_t originPts = AV_NOPTS_VALUE;
    // Pts of the last delivered frame, used to give a following frame without a timestamp one.
    int64_t lastPts = AV_NOPTS_VALUE;
    // Set once the demuxer reached its end and a flush was sent to the decoder.
    bool draining = false;
    // Once set, ReadFrame returns end of stream without calling FFmpeg.
    bool ended = false;
};

FfmpegSource::FfmpegSource(QString url, QMap<QString, QString> inputOptions, VideoOptions options)
    : url_(std::move(url)), inputOptions_(std::move(inputOptions)), options_(options) {}

FfmpegSource::~FfmpegSource() = default;

QString FfmpegSource::Name() const { return url_; }

// Only a path beginning with /dev/video counts as a camera; it then opens through video4linux2,
// decodes on one thread and is timed from the wall clock.
bool FfmpegSource::IsCamera() const { return url_.startsWith(QStringLiteral("/dev/video")); }

FrameFormat FfmpegSource::Format() const { return format_; }

// May be called again: it first drops any previous Decoder and format.
bool FfmpegSource::Open() {
    decoder_.reset();
    format_ = {};
    ffmpeg::Initialise();
    const QString what = IsCamera() ? QStringLiteral("camera") : QStringLiteral("video");
    auto fail = [&](const QString& reason) {
        decoder_.reset();
        Fail(QStringLiteral("Cannot open %1 '%2': %3").arg(what, url_, reason));
        return false;
    };

    // A FIFO (or a socket, a folder) would block or confuse the demuxer: only regular files and
    // capture devices are read. An existing file is named as one, so that a ':' in its name is
    // not taken for a protocol.
    QByteArray url = url_.toUtf8();
    struct stat info {};
    // A path that does not exist, such as a network URL, skips these checks and reaches FFmpeg
    // unchanged.
    if (::stat(QFile::encodeName(url_).constData(), &info) == 0) {
        if (!S_ISREG(info.st_mode) && !S_ISCHR(info.st_mode))
            return fail(QStringLiteral("it is neither a regular file nor a capture device"));
        if (S_ISREG(info.st_mode)) url.prepend("file:");
    }

    auto decoder = std::make_unique<Decoder>();
    if (!decoder->frame || !decoder->packet) return fail(QStringLiteral("out of memory"));
    // The caller's options go to the demuxer; av_dict_free then releases whatever entries it did
    // not consume.
    AVDictionary* options = nullptr;
    for (auto it = inputOptions_.cbegin(); it != inputOptions_.cend(); ++it)
        av_dict_set(&options, it.key().toUtf8().constData(), it.value().toUtf8().constData(), 0);
    const AVInputFormat* inputFormat = IsCamera() ? av_find_input_format("video4linux2") : nullptr;
    int result = avformat_open_input(&decoder->input, url.constData(), inputFormat, &options);
    av_dict_free(&options);
    if (result < 0) return fail(ffmpeg::ErrorText(result));
    // Stored only after the input opened, so from here on fail's reset closes it.
    decoder_ = std::move(decoder);
    Decoder& d = *decoder_;

    if ((result = avformat_find_stream_info(d.input, nullptr)) < 0) return fail(ffmpeg::ErrorText(result));
    const AVCodec* codec = nullptr;
    // av_find_best_stream also returns the stream's decoder; a stream without one yields a
    // different negative code, reported below.
    d.streamIndex = av_find_best_stream(d.input, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (d.streamIndex == AVERROR_STREAM_NOT_FOUND) return fail(QStringLiteral("no video stream"));
    if (d.streamIndex < 0 || codec == nullptr) return fail(QStringLiteral("no decoder for its video"));
    const AVStream* stream = d.input->streams[d.streamIndex];
    d.codec.reset(avcodec_alloc_context3(codec));
    if (!d.codec) return fail(QStringLiteral("out of memory"));
    if ((result = avcodec_parameters_to_context(d.codec.get(), stream->codecpar)) < 0)
        return fail(ffmpeg::ErrorText(result));
    // Tells the decoder the time base of the packet timestamps it receives.
    d.codec->pkt_timebase = stream->time_base;
    d.codec->thread_count = IsCamera() ? 1 : 0;  // files decode on as many threads as help
    if ((result = avcodec_open2(d.codec.get(), codec, nullptr)) < 0) return fail(ffmpeg::ErrorText(result));

    d.timeBase = stream->time_base;
    const AVRational rate = av_guess_frame_rate(d.input, const_cast<AVStream*>(stream), nullptr);
    // Nominal frame length in stream ticks: 25 fps with a 1/90000 time base gives 3600. It stays 0
    // when no rate can be guessed.
    if (rate.num > 0 && rate.den > 0) d.frameDuration = av_rescale_q(1, av_inv_q(rate), d.timeBase);
    // A file is timed from its creation_time metadata when that parses, else from 0; a camera from
    // the wall clock at its first frame, set in Deliver.
    if (!IsCamera()) {
        const AVDictionaryEntry* created = av_dict_get(d.input->metadata, "creation_time", nullptr, 0);
        int64_t micros = 0;
        if (created != nullptr && av_parse_time(&micros, created->value, 0) == 0) d.baseMicros = micros;
    }
    // This first format comes from the stream parameters, with a frame rate of 0 when unknown;
    // Deliver overwrites it from each decoded frame.
    const Target target = TargetFor(static_cast<AVPixelFormat>(stream->codecpar->format), options_.gray);
    format_ = {static_cast<uint32_t>(stream->codecpar->width), static_cast<uint32_t>(stream->codecpar->height),
               target.format, target.bitDepthReal, rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0.0};
    return true;
}

// Decoded frames are asked for before any new packet is read, so frames the decoder already holds
// come first. At the demuxer's end a null packet flushes the decoder; its AVERROR_EOF, or a second
// end from the demuxer, ends the stream for good.
ReadStatus FfmpegSource::ReadFrame(ZImage& image) {
    if (!decoder_) return Fail(QStringLiteral("'%1' is not open").arg(url_));
    Decoder& d = *decoder_;
    while (!d.ended) {
        int result = avcodec_receive_frame(d.codec.get(), d.frame.get());
        if (result == 0) return Deliver(image);
        if (result == AVERROR_EOF) break;
        if (result != AVERROR(EAGAIN))
            return Fail(QStringLiteral("Cannot decode '%1': %2").arg(url_, ffmpeg::ErrorText(result)));

        result = av_read_frame(d.input, d.packet.get());
        if (result == AVERROR_EOF) {
            if (d.draining) break;
            d.draining = true;
            avcodec_send_packet(d.codec.get(), nullptr);  // flush the frames the decoder still holds
            continue;
        }
        if (result == AVERROR(EAGAIN)) continue;
        if (result < 0) return Fail(QStringLiteral("Cannot read '%1': %2").arg(url_, ffmpeg::ErrorText(result)));
        // Packets of other streams are dropped unsent; result then keeps av_read_frame's 0.
        if (d.packet->stream_index == d.streamIndex) result = avcodec_send_packet(d.codec.get(), d.packet.get());
        av_packet_unref(d.packet.get());
        if (result == AVERROR_INVALIDDATA) continue;  // a damaged packet costs its frame, not the stream
        if (result < 0) return Fail(QStringLiteral("Cannot decode '%1': %2").arg(url_, ffmpeg::ErrorText(result)));
    }
    d.ended = true;
    return ReadStatus::EndOfStream;
}

// The target is worked out again for every frame, so a change of size or pixel format mid-stream
// reallocates the image and updates format_.
ReadStatus FfmpegSource::Deliver(ZImage& image) {
    Decoder& d = *decoder_;
    AVFrame& frame = *d.frame;
    const auto pixelFormat = static_cast<AVPixelFormat>(frame.format);
    const Target target = TargetFor(pixelFormat, options_.gray);
    const uint32_t width = static_cast<uint32_t>(frame.width), height = static_cast<uint32_t>(frame.height);
    // MONO16 images get 16-bit storage with the source's real depth; all other targets get 8 bits.
    if (!image.ReallocateImage(width, height, target.format == Z_FORMAT_MONO16 ? 16 : 8, target.bitDepthReal,
                               target.format)) {
        av_frame_unref(&frame);
        return Fail(QStringLiteral("Cannot decode '%1': frame of %2x%3 does not fit an image")
                        .arg(url_, QString::number(width), QString::number(height)));
    }
    format_.width = width;
    format_.height = height;
    format_.format = target.format;
    format_.bitDepthReal = target.bitDepthReal;

    uint8_t* destination = image.GetRedChannel();
    const int stride = static_cast<int>(image.GetStride());
    if (target.copyRows) {
        // Equal strides allow one copy of the whole plane; otherwise each row copies stride bytes
        // from a decoded row of linesize bytes.
        if (frame.linesize[0] == stride) {
            std::memcpy(destination, frame.data[0], size_t{height} * stride);
        } else {
            for (uint32_t y = 0; y < height; ++y)
                std::memcpy(destination + size_t{y} * stride, frame.data[0] + ptrdiff_t{frame.linesize[0]} * y, stride);
        }
    } else {
        SwsContext* scale = d.Scaler(frame, target.pixelFormat, options_.accurate);
        if (scale == nullptr) {
            av_frame_unref(&frame);
            return Fail(QStringLiteral("Cannot convert the frames of '%1' from %2")
                            .arg(url_, QString::fromUtf8(av_get_pix_fmt_name(pixelFormat))));
        }
        uint8_t* planes[4] = {destination, nullptr, nullptr, nullptr};
        const int strides[4] = {stride, 0, 0, 0};
        sws_scale(scale, frame.data, frame.linesize, 0, frame.height, planes, strides);
    }

    // best_effort_timestamp is in stream ticks; without one, the first frame gets 0 and each later
    // one the previous pts plus frameDuration.
    int64_t pts = frame.best_effort_timestamp;
    if (pts == AV_NOPTS_VALUE) pts = d.lastPts == AV_NOPTS_VALUE ? 0 : d.lastPts + d.frameDuration;
    if (d.originPts == AV_NOPTS_VALUE) {
        d.originPts = pts;
        // A camera's base is the wall clock when its first frame is delivered, so its frames carry
        // wall-clock times.
        if (IsCamera()) d.baseMicros = WallClockMicros();
    }
    d.lastPts = pts;
    // Example: time base 1/90000, originPts 180000 and pts 183600 give 3600 ticks, so baseMicros
    // plus 40000.
    SetTimestampMicros(image, d.baseMicros + av_rescale_q(pts - d.originPts, d.timeBase, kMicroseconds));
    // Releases the decoded buffers before the next avcodec_receive_frame refills the frame.
    av_frame_unref(&frame);
    return ReadStatus::Frame;
}

}  // namespace corvana
