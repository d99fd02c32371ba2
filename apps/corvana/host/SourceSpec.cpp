/*
 * Turns a source text into a SourceSpec, builds the matching FrameSource from it and describes it
 * for messages. "demo", or "demo:" with comma-separated options, selects the built-in scene. Any
 * other non-empty text is a path, optionally followed by video options after its last colon. A
 * path of the form /dev/videoN is a camera. ParseSourceSpec only yields Demo, Camera or File.
 */
#include "corvana/SourceSpec.h"

#include "corvana/FfmpegSource.h"
#include "corvana/SequenceStore.h"

#include <QRegularExpression>
#include <QStringList>
#include <cmath>

namespace corvana {
namespace {

// With the lower bound of 16, this bounds both sides of a demo size.
constexpr uint32_t kMaxDemoSide = 8192;

// Only mono16 is a bare flag; the other keys need "=value", so "mono16=1" or a bare "seed" falls
// through to the unknown-option error.
bool ParseDemoOption(const QString& option, DemoOptions* demo, QString* error) {
    const qsizetype equals = option.indexOf(QLatin1Char('='));
    const QString key = equals < 0 ? option : option.left(equals);
    const QString value = equals < 0 ? QString() : option.mid(equals + 1);
    bool ok = false;
    if (key == QLatin1String("mono16") && equals < 0) {
        demo->mono16 = true;
        return true;
    }
    if (key == QLatin1String("seed") && equals >= 0) {
        demo->seed = value.toULongLong(&ok);
        if (ok) return true;
        *error = QStringLiteral("demo seed '%1' is not a whole number").arg(value);
        return false;
    }
    if (key == QLatin1String("size") && equals >= 0) {
        // At most five digits per side keeps toUInt from overflowing; "99999x20" matches but then
        // fails the range check.
        static const QRegularExpression pattern(QStringLiteral("^(\\d{1,5})x(\\d{1,5})$"));
        const QRegularExpressionMatch match = pattern.match(value);
        const uint32_t width = match.hasMatch() ? match.captured(1).toUInt() : 0;
        const uint32_t height = match.hasMatch() ? match.captured(2).toUInt() : 0;
        // "640x480" passes; "8x8", "20000x16" and "640*480" (no match, sides 0) fail.
        if (width >= 16 && height >= 16 && width <= kMaxDemoSide && height <= kMaxDemoSide) {
            demo->width = width;
            demo->height = height;
            return true;
        }
        *error = QStringLiteral("demo size '%1' is not WIDTHxHEIGHT with sides of 16 to %2")
                     .arg(value, QString::number(kMaxDemoSide));
        return false;
    }
    if (key == QLatin1String("fps") && equals >= 0) {
        const double fps = value.toDouble(&ok);
        if (ok && std::isfinite(fps) && fps >= 1.0 && fps <= 1000.0) {
            demo->frameRate = fps;
            return true;
        }
        *error = QStringLiteral("demo fps '%1' is not a number from 1 to 1000").arg(value);
        return false;
    }
    *error = QStringLiteral("unknown demo option '%1' (known: seed=N, size=WxH, fps=F, mono16)").arg(option);
    return false;
}

// Reads the options after a video's last ':' when they are all known; false leaves `video` as it
// was and the colon as part of the path.
bool ParseVideoOptions(const QString& options, VideoOptions* video) {
    // A trailing colon ("clip.mkv:") gives an empty list, so the colon stays in the path.
    if (options.isEmpty()) return false;
    VideoOptions parsed;
    // Any unknown or empty item rejects the whole list: "host:5000" keeps its full text as the
    // path, and "clip.mkv:gray,,accurate" does too.
    for (const QString& option : options.split(QLatin1Char(','))) {
        if (option == QLatin1String("gray"))
            parsed.gray = true;
        else if (option == QLatin1String("accurate"))
            parsed.accurate = true;
        else
            return false;
    }
    *video = parsed;
    return true;
}

}  // namespace

bool ParseSourceSpec(const QString& text, SourceSpec* spec, QString* error) {
    *spec = SourceSpec{};
    // "demofile.mp4" is not caught here, since only the exact word or a "demo:" prefix counts.
    if (text == QLatin1String("demo") || text.startsWith(QLatin1String("demo:"))) {
        spec->kind = SourceSpec::Kind::Demo;
        const QString options = text.mid(5);
        // mid(5) is empty both for "demo" and for "demo:", so the length tells them apart.
        if (text.size() > 4 && options.isEmpty()) {
            *error = QStringLiteral("'demo:' needs options after the colon");
            return false;
        }
        // Empty items are skipped ("demo:seed=3,,fps=10" is accepted); the first bad option stops
        // parsing with its error.
        for (const QString& option : options.split(QLatin1Char(','), Qt::SkipEmptyParts))
            if (!ParseDemoOption(option, &spec->demo, error)) return false;
        return true;
    }
    if (text.isEmpty()) {
        *error = QStringLiteral("empty source");
        return false;
    }
    QString path = text;
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    // colon > 0 keeps a leading colon in the path.
    if (colon > 0 && ParseVideoOptions(text.mid(colon + 1), &spec->video)) path = text.left(colon);
    static const QRegularExpression camera(QStringLiteral("^/dev/video\\d+$"));
    // The camera test runs after options are stripped, so "/dev/video0:gray" is a grey camera.
    spec->kind = camera.match(path).hasMatch() ? SourceSpec::Kind::Camera : SourceSpec::Kind::File;
    spec->path = path;
    return true;
}

std::unique_ptr<FrameSource> MakeSource(const SourceSpec& spec) {
    switch (spec.kind) {
    case SourceSpec::Kind::Demo: return std::make_unique<DemoSource>(spec.demo);
    case SourceSpec::Kind::Sequence: return std::make_unique<SequenceReader>(spec.path);
    case SourceSpec::Kind::Camera:
    // Cameras and files share FfmpegSource, with no input options passed.
    case SourceSpec::Kind::File: return std::make_unique<FfmpegSource>(spec.path, QMap<QString, QString>{}, spec.video);
    }
    // Reached only for a kind outside the enumerators.
    return nullptr;
}

QString DescribeSource(const SourceSpec& spec) {
    QString video;
    if (spec.video.gray) video += QStringLiteral(", gray");
    if (spec.video.accurate) video += QStringLiteral(", accurate");
    switch (spec.kind) {
    // Demo descriptions show only the seed.
    case SourceSpec::Kind::Demo: return QStringLiteral("demo, seed %1").arg(spec.demo.seed);
    case SourceSpec::Kind::Camera: return QStringLiteral("camera %1").arg(spec.path) + video;
    case SourceSpec::Kind::File: return QStringLiteral("file %1").arg(spec.path) + video;
    case SourceSpec::Kind::Sequence: return QStringLiteral("sequence %1").arg(spec.path);
    }
    return {};
}

}  // namespace corvana
