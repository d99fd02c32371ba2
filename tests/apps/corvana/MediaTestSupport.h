#pragma once
// Small helpers shared by the media tests.

#include "corvana/FrameSource.h"
#include "zorvex/ZImage.h"

#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <memory>

namespace media_test {

using ImagePtr = std::unique_ptr<ZImage, decltype(&ZImage::DeleteZImage)>;

inline ImagePtr NewImage() { return ImagePtr(ZImage::CreateZImage(), &ZImage::DeleteZImage); }

// The image's pixels as bytes.
inline QByteArray Pixels(const ZImage& image) {
    return QByteArray(reinterpret_cast<const char*>(image.GetRedChannel()), image.GetImageSizeBytes());
}

// An image of the given format whose pixel bytes follow a pattern fixed by `seed`, stamped with
// `micros`. Mono16 values stay below 2^bitDepthReal.
inline ImagePtr PatternImage(uint32_t width, uint32_t height, uint32_t format, uint32_t bitDepthReal, uint32_t seed,
                             int64_t micros) {
    ImagePtr image = NewImage();
    const uint32_t depth = format == Z_FORMAT_MONO16 ? 16 : 8;
    image->ReallocateImage(width, height, depth, bitDepthReal, format);
    uint8_t* bytes = image->GetRedChannel();
    uint32_t state = seed * 2654435761u + 1;
    for (uint32_t i = 0; i < image->GetImageSizeBytes(); ++i) {
        state = state * 1664525u + 1013904223u;
        bytes[i] = static_cast<uint8_t>(state >> 24);
    }
    if (format == Z_FORMAT_MONO16) {
        auto* words = reinterpret_cast<uint16_t*>(bytes);
        for (uint32_t i = 0; i < width * height; ++i) words[i] &= static_cast<uint16_t>((1u << bitDepthReal) - 1);
    }
    corvana::SetTimestampMicros(*image, micros);
    return image;
}

// Runs one of FFmpeg's command-line tools ("ffmpeg", "ffprobe") quietly; its standard output, or
// a null array when the tool is missing or fails.
inline QByteArray RunTool(const QString& tool, const QStringList& arguments) {
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty()) return {};
    QProcess process;
    process.start(program, QStringList{"-v", "error"} + arguments);
    if (!process.waitForFinished(60'000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    QByteArray output = process.readAllStandardOutput();
    if (output.isNull()) output = QByteArray("");
    return output;
}

// True when FFmpeg's command-line tools are installed.
inline bool HaveFfmpegTools() {
    return !QStandardPaths::findExecutable("ffmpeg").isEmpty() && !QStandardPaths::findExecutable("ffprobe").isEmpty();
}

}  // namespace media_test
