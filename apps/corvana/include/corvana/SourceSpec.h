#pragma once
// Where a workspace's frames come from, as the command line writes it:
//   demo[:OPTION,...]  the built-in scene; options seed=N, size=WxH, fps=F, mono16
//   /dev/videoN        a V4L2 camera
//   anything else      a video file
// A camera or a file takes options after its last ':' when every one of them is a known video
// option: "clip.mp4:gray", "/dev/video0:gray", "clip.mp4:accurate".
// and, for playback, a recorded sequence folder.

#include "corvana/DemoSource.h"
#include "corvana/FfmpegSource.h"

#include <QString>
#include <memory>

namespace corvana {

class FrameSource;

struct SourceSpec {
    enum class Kind { Demo, Camera, File, Sequence };
    Kind kind = Kind::Demo;
    DemoOptions demo;    // for Demo
    QString path;        // for Camera, File and Sequence
    VideoOptions video;  // for Camera and File
};

// Parses a SOURCE text (never a sequence); false with a one-line `error`.
bool ParseSourceSpec(const QString& text, SourceSpec* spec, QString* error);
// A new, not yet opened source for `spec`.
std::unique_ptr<FrameSource> MakeSource(const SourceSpec& spec);
// "demo, seed 1", "camera /dev/video0", "file clip.mkv", "file clip.mkv, gray", "sequence seq-0001".
QString DescribeSource(const SourceSpec& spec);

}  // namespace corvana
