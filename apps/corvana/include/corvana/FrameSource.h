#pragma once
// FrameSource: where a workspace's frames come from (the built-in demo scene, a video file, a
// camera). A source is used from one thread at a time.

#include <QString>
#include <cstdint>

class ZImage;

namespace corvana {

// What a source delivers.
struct FrameFormat {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t format = 0;        // an eZImageFormat
    uint32_t bitDepthReal = 0;  // significant bits per channel (8 for all but Mono16)
    double frameRate = 0.0;     // nominal frames per second; 0 when the source does not say
};

enum class ReadStatus { Frame, EndOfStream, Error };

class FrameSource {
public:
    FrameSource() = default;
    virtual ~FrameSource() = default;
    FrameSource(const FrameSource&) = delete;
    FrameSource& operator=(const FrameSource&) = delete;

    // A short name for messages: "demo", the file or the device.
    virtual QString Name() const = 0;
    // Opens the source; false, with LastError() set, when it cannot.
    virtual bool Open() = 0;
    // Size, pixel format and nominal rate of the frames; valid after a successful Open().
    virtual FrameFormat Format() const = 0;
    // Writes the next frame and its timestamp into `image`, which is reallocated only when the
    // frame size changes. Error leaves LastError() set.
    virtual ReadStatus ReadFrame(ZImage& image) = 0;

    // The last failure as one line ("Cannot open video 'x.mkv': No such file or directory").
    QString LastError() const { return lastError_; }

protected:
    // Keeps `message` as LastError(), writes it as a diagnostic line and returns Error.
    ReadStatus Fail(const QString& message);

private:
    QString lastError_;
};

// A frame's timestamp as microseconds since 1970 UTC.
int64_t TimestampMicros(const ZImage& image);
// Sets a frame's (seconds, milliseconds, microseconds) from microseconds since 1970 UTC.
void SetTimestampMicros(ZImage& image, int64_t micros);

}  // namespace corvana
