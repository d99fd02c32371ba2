// Detection on gray frames delivered by the source (`clip.mp4:gray`) against an FFmpeg luma chain
// doing the same job, on the same frames, side by side in one run: absolute difference with the
// previous frame over the lower half of a 3840x2160 luma plane.
//
//   roi_bench [--frames N] [--rows]
//
// Per frame, CPU time:
//   roi        the ROI's own detection: ZMotionDetection::AbsDiffDetect over the lower half,
//              frame against the frame before (the calling thread's CPU);
//   plug-in    the same through the whole plug-in: the frame fired through "On Image Captured",
//              handed over, measured and evaluated (every thread of the process);
//   ffmpeg 1t  libavfilter: the frame as yuv420p (its luma plane is the gray frame), crop to the
//              lower half, format=gray, tblend=all_mode=difference, one filter thread;
//   ffmpeg mt  the same with FFmpeg's own thread count (every thread of the process).
// The goal: roi within 1.5x of the FFmpeg chain. --rows also prints the figures as ROW lines for
// scripts/bench.

#include "FramePool.h"
#include "PipelineRig.h"
#include "zorvex/ZImage.h"
#include "zorvex/ZMotionDetection.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
}

#include <time.h>
#include <QApplication>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kWidth = 3840;
constexpr uint32_t kHeight = 2160;
constexpr double kGoal = 1.5;

double CpuSeconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The gray frames: the pipeline benchmark's colour frames (gradient, noise, a moving square)
// converted once, as a source delivering `:gray` gives them.
std::vector<ZImage*> GrayFrames() {
    const bench::FramePool& colour = bench::FramePool::For(kWidth, kHeight);
    const size_t count = std::max<size_t>(8, colour.Count() / 3);  // still larger than the caches
    std::vector<ZImage*> frames;
    ZMotionDetection converter;
    for (size_t i = 0; i < count; ++i) {
        ZImage* gray = ZImage::CreateZImage();
        converter.ConvertToGray(colour.Frame(i), gray);
        frames.push_back(gray);
    }
    return frames;
}

void NoFree(void*, uint8_t*) {}

// An FFmpeg filter graph: yuv420p frames in, the lower half's luma difference out.
class LumaChain {
public:
    explicit LumaChain(int threads) {
        graph_ = avfilter_graph_alloc();
        graph_->nb_threads = threads;
        char args[160];
        std::snprintf(args, sizeof args, "video_size=%ux%u:pix_fmt=yuv420p:time_base=1/60:pixel_aspect=1/1", kWidth,
                      kHeight);
        AVFilterContext *crop = nullptr, *format = nullptr, *blend = nullptr;
        char cropArgs[64];
        std::snprintf(cropArgs, sizeof cropArgs, "w=%u:h=%u:x=0:y=%u", kWidth, kHeight / 2, kHeight / 2);
        ok_ =
            avfilter_graph_create_filter(&source_, avfilter_get_by_name("buffer"), "in", args, nullptr, graph_) >= 0 &&
            avfilter_graph_create_filter(&crop, avfilter_get_by_name("crop"), "crop", cropArgs, nullptr, graph_) >= 0 &&
            avfilter_graph_create_filter(&format, avfilter_get_by_name("format"), "gray", "pix_fmts=gray", nullptr,
                                         graph_) >= 0 &&
            avfilter_graph_create_filter(&blend, avfilter_get_by_name("tblend"), "blend", "all_mode=difference",
                                         nullptr, graph_) >= 0 &&
            avfilter_graph_create_filter(&sink_, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr, graph_) >=
                0 &&
            avfilter_link(source_, 0, crop, 0) >= 0 && avfilter_link(crop, 0, format, 0) >= 0 &&
            avfilter_link(format, 0, blend, 0) >= 0 && avfilter_link(blend, 0, sink_, 0) >= 0 &&
            avfilter_graph_config(graph_, nullptr) >= 0;
        chroma_.assign(size_t{kWidth / 2} * (kHeight / 2), 128);
        out_ = av_frame_alloc();
    }
    ~LumaChain() {
        av_frame_free(&out_);
        avfilter_graph_free(&graph_);
    }
    bool Ok() const { return ok_; }

    // Pushes one frame whose luma plane is `gray` and takes what comes out.
    bool Run(const ZImage* gray, int64_t pts) {
        AVFrame* in = av_frame_alloc();
        in->format = AV_PIX_FMT_YUV420P;
        in->width = static_cast<int>(kWidth);
        in->height = static_cast<int>(kHeight);
        in->pts = pts;
        uint8_t* luma = const_cast<uint8_t*>(gray->GetRedChannel());
        in->buf[0] = av_buffer_create(luma, gray->GetImageSizeBytes(), NoFree, nullptr, AV_BUFFER_FLAG_READONLY);
        in->buf[1] = av_buffer_create(chroma_.data(), static_cast<int>(chroma_.size()), NoFree, nullptr,
                                      AV_BUFFER_FLAG_READONLY);
        in->data[0] = luma;
        in->data[1] = in->data[2] = chroma_.data();
        in->linesize[0] = static_cast<int>(kWidth);
        in->linesize[1] = in->linesize[2] = static_cast<int>(kWidth / 2);
        const bool pushed = av_buffersrc_add_frame(source_, in) >= 0;
        av_frame_free(&in);
        if (!pushed) return false;
        while (av_buffersink_get_frame(sink_, out_) >= 0) av_frame_unref(out_);
        return true;
    }

private:
    AVFilterGraph* graph_ = nullptr;
    AVFilterContext* source_ = nullptr;
    AVFilterContext* sink_ = nullptr;
    AVFrame* out_ = nullptr;
    std::vector<uint8_t> chroma_;
    bool ok_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    int frames = 240;
    bool rows = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--frames" && i + 1 < argc)
            frames = std::max(2, std::atoi(argv[++i]));
        else if (arg == "--rows")
            rows = true;
        else {
            std::fprintf(stderr, "usage: roi_bench [--frames N] [--rows]\n");
            return 2;
        }
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dataHome;
    qputenv("XDG_DATA_HOME", dataHome.path().toUtf8());
    QApplication app(argc, argv);

    const std::vector<ZImage*> gray = GrayFrames();
    ZMotionDetection detector;
    detector.SetThresholdValue(10.0);
    detector.SetRoi(0, kHeight / 2, kWidth, kHeight / 2);
    bench::MeasureSetup setup{"abs_diff_previous", 1, false, 0, kHeight / 2, kWidth, kHeight / 2};
    bench::PipelineRig rig(setup);
    LumaChain single(1);
    LumaChain multi(0);
    if (!single.Ok() || !multi.Ok()) {
        std::fprintf(stderr, "roi_bench: the FFmpeg filter graph could not be set up\n");
        return 1;
    }
    // Warm-up: the plug-in primes its previous frame, FFmpeg's tblend its first.
    for (int i = 0; i < 4; ++i) {
        rig.Fire(gray[static_cast<size_t>(i) % gray.size()]);
        rig.BlockUntilIdle();
        single.Run(gray[static_cast<size_t>(i) % gray.size()], i);
        multi.Run(gray[static_cast<size_t>(i) % gray.size()], i);
    }
    double roi = 0, plugin = 0, ffmpeg1 = 0, ffmpegMt = 0;
    for (int f = 4; f < frames + 4; ++f) {
        const ZImage* frame = gray[static_cast<size_t>(f) % gray.size()];
        const ZImage* previous = gray[static_cast<size_t>(f - 1) % gray.size()];
        double value = 0, level = 0;
        double t0 = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        detector.AbsDiffDetect(frame, previous, value, level);
        roi += CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - t0;

        t0 = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        single.Run(frame, f);
        ffmpeg1 += CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - t0;

        t0 = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        multi.Run(frame, f);
        ffmpegMt += CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - t0;

        t0 = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        rig.Fire(const_cast<ZImage*>(frame));
        rig.BlockUntilIdle();
        plugin += CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - t0;
        QCoreApplication::sendPostedEvents();
    }
    const double n = frames;
    const double roiMs = roi * 1e3 / n, pluginMs = plugin * 1e3 / n;
    const double ffmpeg1Ms = ffmpeg1 * 1e3 / n, ffmpegMtMs = ffmpegMt * 1e3 / n;
    std::printf("%ux%u gray frames, lower-half ROI, %d frames, CPU ms per frame\n", kWidth, kHeight, frames);
    std::printf("%-34s %8.2f\n", "roi (AbsDiffDetect)", roiMs);
    std::printf("%-34s %8.2f\n", "plug-in (hand-over .. evaluation)", pluginMs);
    std::printf("%-34s %8.2f\n", "ffmpeg luma chain, 1 thread", ffmpeg1Ms);
    std::printf("%-34s %8.2f\n", "ffmpeg luma chain, auto threads", ffmpegMtMs);
    std::printf(
        "roi / ffmpeg 1 thread %.2fx, roi / ffmpeg auto threads %.2fx, plug-in / ffmpeg 1 thread %.2fx (goal: "
        "roi %.1fx or less)\n",
        roiMs / ffmpeg1Ms, roiMs / ffmpegMtMs, pluginMs / ffmpeg1Ms, kGoal);
    if (rows) {
        std::printf(
            "ROW\tROI vs FFmpeg luma chain (4K gray, lower half, 1 thread)\t%.2f / %.2f ms = %.2fx\t<= %.1fx\t%s\n",
            roiMs, ffmpeg1Ms, roiMs / ffmpeg1Ms, kGoal, roiMs / ffmpeg1Ms <= kGoal ? "met" : "NOT met");
        std::printf("ROW\tROI vs FFmpeg luma chain (auto threads)\t%.2f / %.2f ms = %.2fx\t<= %.1fx\t%s\n", roiMs,
                    ffmpegMtMs, roiMs / ffmpegMtMs, kGoal, roiMs / ffmpegMtMs <= kGoal ? "met" : "NOT met");
        std::printf("ROW\tplug-in on gray frames vs FFmpeg luma chain (1 thread)\t%.2f / %.2f ms = %.2fx\t-\t-\n",
                    pluginMs, ffmpeg1Ms, pluginMs / ffmpeg1Ms);
    }
    for (ZImage* image : gray) ZImage::DeleteZImage(image);
    return 0;
}
