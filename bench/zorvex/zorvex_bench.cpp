// Speed of the imaging library's kernels on one thread, at 640x480, 1920x1080 and 3840x2160,
// each iteration on the next frame of a pool larger than the caches. When OpenCV is available
// its equivalents run in the same binary on the same frames, and the closing table gives the
// time ratios Zorvex / OpenCV (and the gray + absolute difference pair against one memcpy of
// the colour frame).

#include "zorvex/ZImage.h"
#include "zorvex/ZMotionDetection.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#ifdef ZORVEX_BENCH_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

struct Size {
    uint32_t width, height;
};
constexpr Size kSizes[] = {{640, 480}, {1920, 1080}, {3840, 2160}};

// Every pool holds at least 8 frames and twice the last-level cache (64 MiB to 1 GiB), so each
// frame comes from memory as a camera's would.
size_t PoolBytes() {
    // sysconf with _SC_LEVEL3_CACHE_SIZE reports the last-level cache size, and a result of 0 or
    // below falls to the 64 MiB floor. With a 32 MiB cache the pool is 64 MiB, with 24 MiB it is
    // still 64 MiB, and with 1 GiB or more it stops at 1 GiB.
    const long cache = sysconf(_SC_LEVEL3_CACHE_SIZE);
    return std::clamp<size_t>(cache > 0 ? 2 * static_cast<size_t>(cache) : 0, size_t{64} << 20, size_t{1} << 30);
}

// Lets unique_ptr release frames through DeleteZImage instead of delete.
struct ImageDeleter {
    void operator()(ZImage* image) const { ZImage::DeleteZImage(image); }
};
using ImagePtr = std::unique_ptr<ZImage, ImageDeleter>;

// A pool of random frames of one size and format, made on first use and kept while the
// benchmarks of that size run (those of one size are registered together).
const std::vector<ImagePtr>& Pool(Size size, uint32_t format) {
    // Keyed by the packed width and height and the format; a std::map keeps each vector in place
    // when others are added, so a returned reference stays valid until a call for another size
    // erases it.
    static std::map<std::pair<uint64_t, uint32_t>, std::vector<ImagePtr>> pools;
    const uint64_t sizeKey = uint64_t{size.width} << 32 | size.height;
    // Drops the pools of every other size before looking up this one, so at most one size's frames
    // are in memory at once. This relies on the benchmarks of one size running together, and no
    // Frames of another size may be alive across such a call, since it holds a reference into the
    // erased vector.
    std::erase_if(pools, [&](const auto& entry) { return entry.first.first != sizeKey; });
    std::vector<ImagePtr>& pool = pools[{sizeKey, format}];
    // An existing pool is returned as is, so frames are drawn once per size and format and the
    // repetitions reuse them.
    if (!pool.empty()) return pool;
    const size_t frameBytes = size_t{size.width} * size.height * ZImageBytesPerPixel(format);
    // Rounds up so the pool covers PoolBytes, with at least 8 frames. With one byte per pixel a
    // 640x480 frame is 307200 bytes, and a 64 MiB pool needs 219 of them. A 3840x2160 frame at
    // three bytes per pixel is 24883200 bytes, so 3 would do and 8 are made.
    const size_t count = std::max<size_t>(8, (PoolBytes() + frameBytes - 1) / frameBytes);
    // Seeded from the frame size and format so pools of different kinds differ; the state carries
    // on from frame to frame, so later frames continue the sequence instead of repeating the
    // first.
    uint64_t state = 0x9E3779B97F4A7C15ull ^ frameBytes ^ format;
    for (size_t i = 0; i < count; ++i) {
        ImagePtr image(ZImage::CreateZImage());
        image->ReallocateImage(size.width, size.height, 8, 8, format);
        // The fill writes frameBytes bytes onward from this pointer, treating the pixel data as
        // one contiguous block.
        uint8_t* p = image->GetRedChannel();
        for (size_t b = 0; b < frameBytes; b += 8) {
            // A xorshift64 step with shifts 13, 7 and 17; each step supplies the next 8 bytes of
            // the frame.
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            // Copies at most the bytes left, so a frame whose size is not a multiple of 8 is not
            // overrun at its end.
            std::memcpy(p + b, &state, std::min<size_t>(8, frameBytes - b));
        }
        pool.push_back(std::move(image));
    }
    return pool;
}

// Walks a pool: the frame of this iteration and the one before it.
class Frames {
public:
    // Holds a reference to the pool, not a copy.
    Frames(Size size, uint32_t format) : pool_(Pool(size, format)) {}
    const ZImage* Next() {
        // Advances before returning, so the first call gives frame 1 and the walk wraps to frame 0
        // after the last one.
        index_ = (index_ + 1) % pool_.size();
        return pool_[index_].get();
    }
    // The frame the last Next returned, so call it after Next in each iteration. Because a pool
    // has at least 8 frames, this is never the current frame. Before any Next it is the pool's
    // last frame.
    const ZImage* Previous() const { return pool_[(index_ + pool_.size() - 1) % pool_.size()].get(); }

private:
    const std::vector<ImagePtr>& pool_;
    size_t index_ = 0;
};

// "<measure>/<implementation>/<width>x<height>", the name of one benchmark.
std::string Name(const std::string& measure, const char* implementation, Size size) {
    // Enough for every name built here; snprintf would cut a longer one rather than write past the
    // buffer.
    char name[128];
    std::snprintf(name, sizeof name, "%s/%s/%ux%u", measure.c_str(), implementation, size.width, size.height);
    return name;
}

// Each benchmark runs three times and reports in microseconds; RatioReporter keeps the fastest of
// the three.
void Register(const std::string& name, std::function<void(benchmark::State&)> body) {
    benchmark::RegisterBenchmark(name.c_str(), [body](benchmark::State& state) { body(state); })
        ->Repetitions(3)
        ->Unit(benchmark::kMicrosecond);
}

// Modes 0 and 1 name vertical and horizontal, anything else both; the results must match the rows
// EdgeVertical, EdgeHorizontal and EdgeBoth in PrintRatios.
const char* SobelName(int32_t mode) { return mode == 0 ? "Vertical" : mode == 1 ? "Horizontal" : "Both"; }

void RegisterZorvex(Size size) {
    // The frames and the detector are made inside the body, before the timed loop, so building the
    // pool is not measured and happens when the benchmark runs, not at registration.
    Register(Name("Gray", "Zorvex", size), [size](benchmark::State& state) {
        Frames colour(size, Z_FORMAT_BGR24);
        ZMotionDetection d;
        // The destination is made once, outside the timed loop, so each iteration converts into
        // the same image.
        ImagePtr gray(ZImage::CreateZImage());
        for (auto _ : state) benchmark::DoNotOptimize(d.ConvertToGray(colour.Next(), gray.get()));
    });
    Register(Name("Mean", "Zorvex", size), [size](benchmark::State& state) {
        Frames gray(size, Z_FORMAT_MONO8);
        ZMotionDetection d;
        double value = 0;
        for (auto _ : state) benchmark::DoNotOptimize(d.MeanGrayDetect(gray.Next(), value));
    });
    Register(Name("AbsDiff", "Zorvex", size), [size](benchmark::State& state) {
        Frames gray(size, Z_FORMAT_MONO8);
        ZMotionDetection d;
        double value = 0, level = 0;
        for (auto _ : state) {
            // Next must come before Previous, because Previous is taken relative to the position
            // Next has just moved to.
            const ZImage* frame = gray.Next();
            benchmark::DoNotOptimize(d.AbsDiffDetect(frame, gray.Previous(), value, level));
        }
    });
    // One benchmark per Sobel mode on the same pool, so the three directions compare directly.
    for (int32_t mode : {Z_SOBEL_VERTICAL, Z_SOBEL_HORIZONTAL, Z_SOBEL_BOTH}) {
        Register(Name(std::string("Edge") + SobelName(mode), "Zorvex", size), [size, mode](benchmark::State& state) {
            Frames gray(size, Z_FORMAT_MONO8);
            ZMotionDetection d;
            d.SetSolbelDetectionMode(mode);
            double value = 0;
            for (auto _ : state) benchmark::DoNotOptimize(d.EdgeDetect(gray.Next(), value));
        });
    }
    Register(Name("EdgeBothMask", "Zorvex", size), [size](benchmark::State& state) {
        Frames gray(size, Z_FORMAT_MONO8);
        ZMotionDetection d;
        d.SetSolbelDetectionMode(Z_SOBEL_BOTH);
        ImagePtr mask(ZImage::CreateZImage());
        double value = 0;
        for (auto _ : state) benchmark::DoNotOptimize(d.EdgeDetect(gray.Next(), mask.get(), value));
    });
    Register(Name("AdaptiveEdgeBoth", "Zorvex", size), [size](benchmark::State& state) {
        Frames gray(size, Z_FORMAT_MONO8);
        ZMotionDetection d;
        d.SetSolbelDetectionMode(Z_SOBEL_BOTH);
        double value = 0;
        for (auto _ : state) {
            const ZImage* frame = gray.Next();
            benchmark::DoNotOptimize(d.AdaptiveEdgeDetect(frame, gray.Previous(), value));
        }
    });
    Register(Name("MoveTowards", "Zorvex", size), [size](benchmark::State& state) {
        Frames gray(size, Z_FORMAT_MONO8);
        ZMotionDetection d;
        ImagePtr moved(ZImage::CreateZImage());
        for (auto _ : state) {
            const ZImage* frame = gray.Next();
            // MoveTowards takes the previous frame first and the current one second, the reverse
            // of AbsDiffDetect's order.
            benchmark::DoNotOptimize(d.MoveTowards(gray.Previous(), frame, moved.get()));
        }
    });
    // The measure of the previous-frame mode from the colour frame: gray, then absolute difference.
    Register(Name("GrayAbsDiffPair", "Zorvex", size), [size](benchmark::State& state) {
        Frames colour(size, Z_FORMAT_BGR24);
        ZMotionDetection d;
        ImagePtr gray(ZImage::CreateZImage());
        ImagePtr previous(ZImage::CreateZImage());
        // Fills previous from a first frame before timing, so the first timed difference compares
        // two gray frames.
        d.ConvertToGray(colour.Next(), previous.get());
        double value = 0, level = 0;
        for (auto _ : state) {
            // One conversion and one difference per iteration, what each new colour frame of a
            // stream costs.
            d.ConvertToGray(colour.Next(), gray.get());
            benchmark::DoNotOptimize(d.AbsDiffDetect(gray.get(), previous.get(), value, level));
            // This iteration's gray image becomes the next one's previous; swapping the pointers
            // avoids a copy.
            std::swap(gray, previous);
        }
    });
    // The reference for the pair: one copy of a colour frame, three bytes per pixel, from the same
    // kind of pool.
    Register(Name("GrayAbsDiffPair", "Memcpy", size), [size](benchmark::State& state) {
        Frames colour(size, Z_FORMAT_BGR24);
        std::vector<uint8_t> copy(size_t{size.width} * size.height * 3);
        for (auto _ : state) {
            std::memcpy(copy.data(), colour.Next()->GetRedChannel(), copy.size());
            // Makes the compiler treat memory as read, so the copy into the otherwise unused
            // vector is kept.
            benchmark::ClobberMemory();
        }
    });
}

#ifdef ZORVEX_BENCH_OPENCV
// Wraps the frame's pixels in a cv::Mat header without copying them, using the default row step of
// width times channels. The Mat is usable only while the frame lives. The const_cast is needed for
// the cv::Mat constructor, and every caller here only reads through it.
cv::Mat MatOf(const ZImage* image) {
    const int type = image->GetImageFormat() == Z_FORMAT_BGR24 ? CV_8UC3 : CV_8UC1;
    return cv::Mat(static_cast<int>(image->GetImageHeight()), static_cast<int>(image->GetImageWidth()), type,
                   const_cast<uint8_t*>(image->GetRedChannel()));
}

// The pixel threshold of the default 30 percent.
constexpr double kThreshold = 30.0 * 255 / 100;

// The edge mask as OpenCV's pipeline builds it: Sobel dx and/or dy, absolute values scaled by the
// kernel gain, their sum, a threshold.
void OpenCvEdges(const cv::Mat& gray, int32_t mode, cv::Mat& dx, cv::Mat& dy, cv::Mat& ax, cv::Mat& ay,
                 cv::Mat& edges) {
    // 16-bit signed output keeps negative slopes until the absolute value is taken.
    if (mode == Z_SOBEL_VERTICAL || mode == Z_SOBEL_BOTH) cv::Sobel(gray, dx, CV_16S, 1, 0, 3);
    if (mode == Z_SOBEL_HORIZONTAL || mode == Z_SOBEL_BOTH) cv::Sobel(gray, dy, CV_16S, 0, 1, 3);
    // A 3x3 Sobel reaches at most 4 x 255 = 1020, so 0.25 brings one direction into 0..255. With
    // both directions each is scaled by 0.125, to at most 127.5, and their sum stays within 255.
    const double scale = mode == Z_SOBEL_BOTH ? 0.125 : 0.25;
    if (mode == Z_SOBEL_VERTICAL) cv::convertScaleAbs(dx, ax, scale);
    if (mode == Z_SOBEL_HORIZONTAL) cv::convertScaleAbs(dy, ax, scale);
    if (mode == Z_SOBEL_BOTH) {
        cv::convertScaleAbs(dx, ax, scale);
        cv::convertScaleAbs(dy, ay, scale);
        // cv::add on 8-bit images saturates at 255.
        cv::add(ax, ay, ax);
    }
    // THRESH_BINARY sets 255 where a value exceeds 76.5, so pixels of 77 and above count as edges.
    cv::threshold(ax, edges, kThreshold, 255, cv::THRESH_BINARY);
}

void RegisterOpenCv(Size size) {
    Register(Name("Gray", "OpenCV", size), [size](benchmark::State& state) {
        Frames colour(size, Z_FORMAT_BGR24);
        // gray is kept across iterations; cvtColor allocates it again only when its size or type
        // would change.
        cv::Mat gray;
        for (auto _ : state) cv::cvtColor(MatOf(colour.Next()), gray, cv::COLOR_BGR2GRAY);
    });
    Register(Name("Mean", "OpenCV", size), [size](benchmark::State& state) {
        Frames gray(size, Z_FORMAT_MONO8);
        for (auto _ : state) benchmark::DoNotOptimize(cv::mean(MatOf(gray.Next())));
    });
    Register(Name("AbsDiff", "OpenCV", size), [size](benchmark::State& state) {
        Frames gray(size, Z_FORMAT_MONO8);
        cv::Mat diff, changed;
        for (auto _ : state) {
            const cv::Mat frame = MatOf(gray.Next());
            cv::absdiff(frame, MatOf(gray.Previous()), diff);
            cv::threshold(diff, changed, kThreshold, 255, cv::THRESH_BINARY);
            // countNonZero turns the mask into a number, which DoNotOptimize then keeps.
            benchmark::DoNotOptimize(cv::countNonZero(changed));
        }
    });
    for (int32_t mode : {Z_SOBEL_VERTICAL, Z_SOBEL_HORIZONTAL, Z_SOBEL_BOTH}) {
        Register(Name(std::string("Edge") + SobelName(mode), "OpenCV", size), [size, mode](benchmark::State& state) {
            Frames gray(size, Z_FORMAT_MONO8);
            // The intermediate images live outside the loop, so OpenCV allocates them on the first
            // iteration and later ones only compute.
            cv::Mat dx, dy, ax, ay, edges;
            for (auto _ : state) {
                OpenCvEdges(MatOf(gray.Next()), mode, dx, dy, ax, ay, edges);
                benchmark::DoNotOptimize(cv::countNonZero(edges));
            }
        });
    }
    Register(Name("AdaptiveEdgeBoth", "OpenCV", size), [size](benchmark::State& state) {
        Frames gray(size, Z_FORMAT_MONO8);
        cv::Mat dx, dy, ax, ay, edges, backgroundEdges;
        for (auto _ : state) {
            const cv::Mat frame = MatOf(gray.Next());
            OpenCvEdges(frame, Z_SOBEL_BOTH, dx, dy, ax, ay, edges);
            // The previous frame's edges are computed again in every iteration. This second call
            // overwrites dx, dy, ax and ay, which the first call no longer needs.
            OpenCvEdges(MatOf(gray.Previous()), Z_SOBEL_BOTH, dx, dy, ax, ay, backgroundEdges);
            cv::subtract(edges, backgroundEdges, edges);  // saturating: edges of the frame only
            benchmark::DoNotOptimize(cv::countNonZero(edges));
        }
    });
}

#endif

// Keeps the fastest repetition of every benchmark and prints the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal.
    RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

    // Called as runs finish: a benchmark's three repetitions arrive as separate iteration runs,
    // and its aggregates arrive after them.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // Aggregates such as mean and median are skipped, and so are failed runs, so only
            // single repetitions compete for the best time.
            if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
            // function_name is the string given to RegisterBenchmark, the same one Name builds,
            // which is what lets PrintRatios look it up.
            const std::string name = run.run_name.function_name;
            // CPU time per iteration in the benchmark's unit, microseconds for all of them, so the
            // ratios have no unit.
            const double time = run.GetAdjustedCPUTime();
            auto found = best_.find(name);
            if (found == best_.end() || time < found->second) best_[name] = time;
        }
        // The base class still prints every run, aggregates included.
        ConsoleReporter::ReportRuns(runs);
    }

    // Each cell divides the Zorvex time by the other side's. For example, 150 us against 300 us
    // prints 0.500, and a value below 1 means Zorvex is faster.
    void PrintRatios() const {
        std::printf("\nTime ratios (fastest of the repetitions, CPU time):\n");
        std::printf("%-34s %12s %12s %12s\n", "measure", "640x480", "1920x1080", "3840x2160");
        const std::pair<const char*, const char*> rows[] = {
            {"Gray", "OpenCV"},
            {"Mean", "OpenCV"},
            {"AbsDiff", "OpenCV"},
            {"EdgeVertical", "OpenCV"},
            {"EdgeHorizontal", "OpenCV"},
            {"EdgeBoth", "OpenCV"},
            {"AdaptiveEdgeBoth", "OpenCV"},
            {"GrayAbsDiffPair", "Memcpy"},
        };
        for (const auto& [measure, against] : rows) {
            char label[64];
            std::snprintf(label, sizeof label, "%s Zorvex / %s", measure, against);
            std::printf("%-34s", label);
            for (const Size& size : kSizes) {
                const auto ours = best_.find(Name(measure, "Zorvex", size));
                const auto theirs = best_.find(Name(measure, against, size));
                // A dash where either side has no time, as when OpenCV is not built in or a filter
                // left a benchmark out.
                if (ours == best_.end() || theirs == best_.end())
                    std::printf(" %12s", "-");
                else
                    std::printf(" %12.3f", ours->second / theirs->second);
            }
            std::printf("\n");
        }
    }

private:
    // Fastest CPU time seen for each benchmark name.
    std::map<std::string, double> best_;
};

}  // namespace

int main(int argc, char** argv) {
#ifdef ZORVEX_BENCH_OPENCV
    // Keeps OpenCV to one thread so that both sides run on one core.
    cv::setNumThreads(1);
#endif
    // Registers every benchmark of one size, both implementations included, before the next size.
    // Running in this order lets Pool hold one size's frames at a time.
    for (const Size& size : kSizes) {
        RegisterZorvex(size);
#ifdef ZORVEX_BENCH_OPENCV
        RegisterOpenCv(size);
#endif
    }
    // Initialize parses the benchmark flags and removes them from argv; anything left is an
    // unknown argument and ends the program with 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The table comes after the console output, once every benchmark has reported.
    reporter.PrintRatios();
#ifndef ZORVEX_BENCH_OPENCV
    std::printf("OpenCV was not found at build time: no comparison with it.\n");
#endif
    benchmark::Shutdown();
    return 0;
}
