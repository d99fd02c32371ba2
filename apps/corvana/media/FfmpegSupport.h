#pragma once
// What the FFmpeg-based media pieces share: error texts and owners of FFmpeg's objects.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <QString>
#include <memory>

namespace corvana::ffmpeg {

// FFmpeg's text for an error code ("No such file or directory").
QString ErrorText(int code);

// Registers the capture devices and sends FFmpeg's own warnings and errors to the diagnostic
// sink as lines starting "FFmpeg: "; does the work on the first call only.
void Initialise();

// The swscale flags of a same-size conversion: the fastest path (FFmpeg's unscaled converters
// where it has them), or with `accurate` bicubic chroma, exact rounding and full chroma
// interpolation, about three times the cost.
int ConversionFlags(bool accurate);

struct FrameFree {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFree {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct CodecFree {
    void operator()(AVCodecContext* codec) const { avcodec_free_context(&codec); }
};
struct ScaleFree {
    void operator()(SwsContext* scale) const { sws_freeContext(scale); }
};

using FramePtr = std::unique_ptr<AVFrame, FrameFree>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecFree>;
using ScalePtr = std::unique_ptr<SwsContext, ScaleFree>;

}  // namespace corvana::ffmpeg
