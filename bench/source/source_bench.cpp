// The file source end to end: CPU per delivered frame of corvana's FfmpegSource against FFmpeg
// itself decoding the same clip to the same pixel format with its default conversion, measured
// side by side in one run. The clips are made here, into a temporary folder, from FFmpeg's own
// test pattern (testsrc2): MJPEG and H.264, 1080p and 4K.
//
//   source_bench [--seconds S] [--repeats N] [--only TEXT] [--corvana PATH]
//
// With --corvana (the corvana executable), each clip and format on all cores also gets a row for
// `corvana run --fast` on it: the whole host, the source, the hand-over and mean gray detection
// (with a threshold no frame reaches, so nothing is recorded), its CPU per frame against the same
// FFmpeg figure.
//
// Each row is measured on all cores (decode threads as the source uses them for files) and
// pinned to one core (where FFmpeg's automatic thread count comes to one thread). CPU time is the
// whole process's (every decode thread), the best of N runs. Ratio = source / FFmpeg; the goal is
// at most 1.2.

#include "corvana/FfmpegSource.h"
#include "zorvex/ZImage.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <sched.h>
#include <sys/resource.h>
#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Clip {
    const char* name;
    const char* size;
    const char* file;
    const char* encoding;  // ffmpeg's options for the codec
};

constexpr Clip kClips[] = {
    {"MJPEG 1080p", "1920x1080", "mjpeg-1080p.mkv", "-c:v mjpeg -pix_fmt yuvj420p -q:v 3"},
    {"MJPEG 4K", "3840x2160", "mjpeg-4k.mkv", "-c:v mjpeg -pix_fmt yuvj420p -q:v 3"},
    {"H.264 1080p", "1920x1080", "h264-1080p.mkv", "-c:v libx264 -preset veryfast -pix_fmt yuv420p"},
    {"H.264 4K", "3840x2160", "h264-4k.mkv", "-c:v libx264 -preset veryfast -pix_fmt yuv420p"},
};

double CpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

struct Measure {
    double cpu = 0;  // seconds
    int frames = 0;
};

// FFmpeg's own decode loop with its default conversion (what `ffmpeg -pix_fmt FORMAT` does).
Measure DecodeWithFfmpeg(const std::string& path, AVPixelFormat target) {
    Measure measure;
    const double start = CpuSeconds();
    AVFormatContext* input = nullptr;
    if (avformat_open_input(&input, path.c_str(), nullptr, nullptr) < 0) return measure;
    avformat_find_stream_info(input, nullptr);
    const AVCodec* codec = nullptr;
    const int stream = av_find_best_stream(input, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(context, input->streams[stream]->codecpar);
    context->thread_count = 0;
    avcodec_open2(context, codec, nullptr);
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    SwsContext* scale = nullptr;
    std::vector<uint8_t> output;
    auto convert = [&] {
        if (scale == nullptr) {
            scale = sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), frame->width,
                                   frame->height, target, SWS_BICUBIC, nullptr, nullptr, nullptr);
            output.resize(size_t(av_image_get_buffer_size(target, frame->width, frame->height, 1)));
        }
        uint8_t* planes[4] = {output.data(), nullptr, nullptr, nullptr};
        int strides[4] = {0, 0, 0, 0};
        av_image_fill_linesizes(strides, target, frame->width);
        sws_scale(scale, frame->data, frame->linesize, 0, frame->height, planes, strides);
        ++measure.frames;
        av_frame_unref(frame);
    };
    bool flushed = false;
    while (!flushed) {
        if (av_read_frame(input, packet) < 0) {
            avcodec_send_packet(context, nullptr);
            flushed = true;
        } else {
            if (packet->stream_index == stream) avcodec_send_packet(context, packet);
            av_packet_unref(packet);
        }
        while (avcodec_receive_frame(context, frame) == 0) convert();
    }
    sws_freeContext(scale);
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&context);
    avformat_close_input(&input);
    measure.cpu = CpuSeconds() - start;
    return measure;
}

Measure ReadWithSource(const std::string& path, corvana::VideoOptions options) {
    Measure measure;
    const double start = CpuSeconds();
    corvana::FfmpegSource source(QString::fromStdString(path), {}, options);
    if (!source.Open()) {
        std::fprintf(stderr, "%s\n", source.LastError().toUtf8().constData());
        return measure;
    }
    std::unique_ptr<ZImage, decltype(&ZImage::DeleteZImage)> image(ZImage::CreateZImage(), &ZImage::DeleteZImage);
    while (source.ReadFrame(*image) == corvana::ReadStatus::Frame) ++measure.frames;
    measure.cpu = CpuSeconds() - start;
    return measure;
}

bool MakeClip(const Clip& clip, const QString& path, double seconds) {
    QStringList arguments{"-v",
                          "error",
                          "-y",
                          "-f",
                          "lavfi",
                          "-i",
                          QStringLiteral("testsrc2=size=%1:rate=30").arg(clip.size),
                          "-t",
                          QString::number(seconds)};
    arguments += QString::fromUtf8(clip.encoding).split(' ');
    arguments += path;
    QProcess process;
    process.start(QStandardPaths::findExecutable("ffmpeg"), arguments);
    return process.waitForFinished(600'000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

double ChildrenCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// `corvana run --fast` on `source`; CPU seconds of the whole run, or a negative number.
double RunCorvana(const QString& corvana, const QString& source, const QTemporaryDir& dir) {
    const double before = ChildrenCpuSeconds();
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(corvana, {"run", "--workspace", "A=" + source, "--fast", "--settings", dir.filePath("settings.ini"),
                            "--output", dir.filePath("recordings"), "--set", "MotionDetectionMode=0", "--set",
                            "MonitorGrayType=0", "--set", "MaxGrayLevel=100"});
    if (!process.waitForFinished(600'000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return -1;
    return ChildrenCpuSeconds() - before;
}

void Pin(bool oneCore, const cpu_set_t& all) {
    if (!oneCore) {
        sched_setaffinity(0, sizeof all, &all);
        return;
    }
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &all)) {
            CPU_SET(cpu, &one);
            break;
        }
    sched_setaffinity(0, sizeof one, &one);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    double seconds = 2.0;
    int repeats = 3;
    QString only, corvana;
    const QStringList arguments = application.arguments();
    for (int i = 1; i + 1 < arguments.size(); i += 2) {
        if (arguments[i] == "--seconds")
            seconds = arguments[i + 1].toDouble();
        else if (arguments[i] == "--repeats")
            repeats = std::max(1, arguments[i + 1].toInt());
        else if (arguments[i] == "--only")
            only = arguments[i + 1];
        else if (arguments[i] == "--corvana")
            corvana = arguments[i + 1];
    }
    if (QStandardPaths::findExecutable("ffmpeg").isEmpty()) {
        std::fprintf(stderr, "source_bench: FFmpeg's command-line tool is needed to make the clips\n");
        return 1;
    }
    QTemporaryDir dir;
    cpu_set_t all;
    sched_getaffinity(0, sizeof all, &all);
    av_log_set_level(AV_LOG_ERROR);

    struct Format {
        const char* name;
        AVPixelFormat ffmpeg;
        corvana::VideoOptions options;
    };
    const Format formats[] = {{"BGR24", AV_PIX_FMT_BGR24, {}}, {"Gray8", AV_PIX_FMT_GRAY8, {.gray = true}}};

    std::printf("%-12s %-6s %-6s %7s %12s %12s %7s\n", "clip", "format", "cores", "frames", "source ms/f",
                "FFmpeg ms/f", "ratio");
    for (const Clip& clip : kClips) {
        if (!only.isEmpty() && !QString::fromUtf8(clip.name).contains(only, Qt::CaseInsensitive)) continue;
        const QString path = dir.filePath(clip.file);
        if (!MakeClip(clip, path, seconds)) {
            std::printf("%-12s could not be made (is ffmpeg built with this encoder?)\n", clip.name);
            continue;
        }
        for (const Format& format : formats) {
            for (const bool oneCore : {false, true}) {
                Pin(oneCore, all);
                Measure source{1e9, 0}, ffmpeg{1e9, 0};
                for (int run = 0; run < repeats; ++run) {
                    const Measure f = DecodeWithFfmpeg(path.toStdString(), format.ffmpeg);
                    const Measure s = ReadWithSource(path.toStdString(), format.options);
                    if (f.cpu < ffmpeg.cpu) ffmpeg = f;
                    if (s.cpu < source.cpu) source = s;
                }
                Pin(false, all);
                if (source.frames == 0 || ffmpeg.frames == 0) {
                    std::printf("%-12s %-6s failed\n", clip.name, format.name);
                    continue;
                }
                const double sourceMs = source.cpu * 1e3 / source.frames, ffmpegMs = ffmpeg.cpu * 1e3 / ffmpeg.frames;
                std::printf("%-12s %-6s %-6s %7d %12.2f %12.2f %6.2fx\n", clip.name, format.name, oneCore ? "1" : "all",
                            source.frames, sourceMs, ffmpegMs, sourceMs / ffmpegMs);
                std::fflush(stdout);
                if (oneCore || corvana.isEmpty()) continue;
                double run = 1e9;
                for (int i = 0; i < repeats; ++i) {
                    const double cpu = RunCorvana(corvana, format.options.gray ? path + ":gray" : path, dir);
                    if (cpu >= 0) run = std::min(run, cpu);
                }
                if (run == 1e9) {
                    std::printf("%-12s %-6s corvana run failed\n", clip.name, format.name);
                    continue;
                }
                const double runMs = run * 1e3 / ffmpeg.frames;
                std::printf("%-12s %-6s %-6s %7d %12.2f %12.2f %6.2fx  corvana run --fast\n", clip.name, format.name,
                            "all", ffmpeg.frames, runMs, ffmpegMs, runMs / ffmpegMs);
                std::fflush(stdout);
            }
        }
    }
    return 0;
}
