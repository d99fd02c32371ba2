#pragma once
// FfmpegSource: frames from a video file or a V4L2 camera (/dev/videoN) through FFmpeg's
// libraries. Colour video arrives as BGR24, grey video as Mono8, or as Mono16 with the source's
// significant bits when it has more than 8. Timestamps come from the stream's pts: a file's frames
// count from its creation time (1970-01-01 when it has none), a camera's from the wall-clock time
// of its first frame.
//
// The colour conversion is a same-size one, so it asks swscale for its fastest path; `accurate`
// trades about three times the conversion's cost for exact rounding and full chroma
// interpolation. `gray` delivers Mono8 straight from the decoder's luma plane, with no colour
// conversion at all: the luma values as coded (limited-range video keeps its 16 to 235).

#include "corvana/FrameSource.h"

#include <QMap>
#include <memory>

namespace corvana {

// How a video's frames are delivered.
struct VideoOptions {
    bool gray = false;      // Mono8 from the luma plane
    bool accurate = false;  // exact colour conversion, at about three times its cost
    bool operator==(const VideoOptions&) const = default;
};

class FfmpegSource final : public FrameSource {
public:
    // `url`: a video file, or a /dev/video* device; `inputOptions`: options for FFmpeg's input,
    // such as "video_size", "framerate" or "input_format" for a camera; `options`: how frames
    // are delivered.
    explicit FfmpegSource(QString url, QMap<QString, QString> inputOptions = {}, VideoOptions options = {});
    ~FfmpegSource() override;

    QString Name() const override;
    bool Open() override;
    FrameFormat Format() const override;
    ReadStatus ReadFrame(ZImage& image) override;

    // True for a camera device (its frames come at the camera's pace).
    bool IsCamera() const;

private:
    struct Decoder;
    ReadStatus Deliver(ZImage& image);

    QString url_;
    QMap<QString, QString> inputOptions_;
    VideoOptions options_;
    std::unique_ptr<Decoder> decoder_;
    FrameFormat format_;
};

}  // namespace corvana
