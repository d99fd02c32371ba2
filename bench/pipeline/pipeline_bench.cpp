// The motion detection pipeline as the host drives it: frames fired through "On Image Captured",
// handed over to the detection worker, converted to gray, measured and evaluated. For each
// measure and frame size:
//   Fed/...          frames fired one after the other, each as soon as the worker has finished
//                    the last; measured frames per second (goal at 3840x2160 for the edge
//                    measures with overlay: 120 or more), which the rest of the machine's load
//                    lowers;
//   Paced60/...      frames fired at 60 per second for two seconds (--paced_seconds=S); frames
//                    the hand-over dropped because the worker was still busy (goal: none), and
//                    frames the feeder itself fired a whole frame late; a frame that finds the
//                    worker busy waits as the host's frame thread lets it (corvana::CatchUp);
//   PacedTwo/...     the same for two workspaces at once, each with its own feeder thread;
//                    both also count the machine's stalls over the run (a thread that only
//                    sleeps 1 ms at a time on each processor woken more than 8 ms late) and the
//                    longest, and which of the dropped frames came right after the machine held
//                    a thread up: in a burst (less than 12.5 ms after the frame before, the
//                    feeder catching up) or within two periods of a stall;
//   Allocations/...  heap allocations per frame in steady state, the host's interface thread
//                    delivering what the worker posted between frames (goal: none), and the
//                    page faults per frame;
//   Pipeline/...     CPU per frame of the whole pipeline (hand-over, gray, measure, evaluation;
//                    every thread of the process), one frame at a time, and side by side with
//                    it, in the same loop, the CPU of one read+copy pass (memcpy) of another
//                    frame of the pool: x_copy is their ratio (goal at 3840x2160: 2 or less);
//                    cpu_fps the frame rate that CPU per frame allows (the hand-over and the
//                    worker never overlap), whatever else the machine runs;
//   Draw/...         the interface thread's part of the overlay path: drawing the item (frame,
//                    overlay, ROI frame) fitted into a 1920x1080 view after each frame;
//   Latency/...      from the firing to the end of the evaluation of one frame, worker idle
//                    (the time column is the mean; p95_ms and max_ms the slow frames; fire_ms
//                    the firing thread's part, mostly the hand-over's copy).
// --rows prints the figures of the goals as ROW lines after the run, for scripts/bench's table.
#include "AllocationCounter.h"
#include "FramePool.h"
#include "OtherLoad.h"
#include "PipelineRig.h"
#include "StallWatch.h"
#include "corvana/CatchUp.h"
#include "zorvex/ZImage.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>
#include "MotionDetectionDisplay.h"
#include "MotionDetectionModule.h"

#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using bench::FramePool;
using bench::MeasureSetup;
using bench::PipelineRig;

struct FrameSize {
    uint32_t width;
    uint32_t height;
};

constexpr FrameSize kSizes[] = {{1920, 1080}, {3840, 2160}};

constexpr MeasureSetup kMeasures[] = {
    {"mean_gray", 0, false},   {"abs_diff_previous", 1, false}, {"edge", 2, false},
    {"edge_overlay", 2, true}, {"adaptive_edge", 3, false},     {"adaptive_edge_overlay", 3, true},
};

constexpr auto kFedWarmUp = std::chrono::milliseconds(500);
constexpr auto kFedWindow = std::chrono::seconds(2);
constexpr auto kPacedPeriod = std::chrono::microseconds(16667);  // 60 frames a second
// Paced frames come a period apart; one that comes this much sooner after the frame before is the
// feeder catching up after it was held up.
constexpr auto kBurstGap = std::chrono::microseconds(12500);
constexpr int kWarmUpFrames = 4;                                 // first frames size the buffers
constexpr int kAllocationFrames = 60;
constexpr int kPipelineFrames = 60;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double Millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// How long the paced rows feed frames (--paced_seconds=S; 300 for the five-minute run).
double pacedSeconds = 2.0;

// The figures for scripts/bench's table (--rows): one ROW line each, printed after the run.
std::vector<std::string> rows;

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

std::string SizeText(FrameSize size) { return size.height == 2160 ? "4K" : std::to_string(size.height) + "p"; }

std::string SecondsText(double seconds) { return Format("%.0f s", seconds); }

void AddRow(const std::string& name, const std::string& figure, const std::string& goal, bool met) {
    rows.push_back("ROW\t" + name + "\t" + figure + "\t" + goal + "\t" + (met ? "met" : "NOT met"));
}

// Page faults of the process so far that needed no disk: fresh or reclaimed pages being touched.
long MinorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// CPU seconds used so far by the process (every thread) or by the calling thread.
double CpuSeconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Fires a few frames one by one, each measured before the next, so that every buffer of the
// measure has its size and measures 1 and 3 have their previous frame or background.
void WarmUp(PipelineRig& rig, const FramePool& pool) {
    for (int i = 0; i < kWarmUpFrames; ++i) {
        rig.Fire(pool.Frame(static_cast<size_t>(i)));
        rig.WaitIdle();
    }
    QCoreApplication::sendPostedEvents();
}

void Fed(benchmark::State& state, MeasureSetup setup, FrameSize size) {
    const FramePool& pool = FramePool::For(size.width, size.height);
    PipelineRig rig(setup);
    WarmUp(rig, pool);
    for (auto _ : state) {
        std::atomic<bool> stop{false};
        std::atomic<uint64_t> fired{0};
        // The hand-over takes a frame only while the worker is idle, so a frame is fired as soon as
        // the worker has finished the last one; waiting for that blocks, so the feeder does not
        // take CPU from the worker on a small machine.
        std::thread feeder([&] {
            for (size_t i = kWarmUpFrames; !stop.load(std::memory_order_relaxed); ++i) {
                rig.Fire(pool.Frame(i));
                fired.fetch_add(1, std::memory_order_relaxed);
                rig.BlockUntilIdle();
            }
        });
        std::this_thread::sleep_for(kFedWarmUp);
        const bench::OtherLoad load;
        const uint64_t measured0 = rig.MeasuredFrames();
        const uint64_t fired0 = fired.load();
        const Clock::time_point start = Clock::now();
        std::this_thread::sleep_for(kFedWindow);
        const uint64_t measured1 = rig.MeasuredFrames();
        const uint64_t fired1 = fired.load();
        const double wall = Seconds(Clock::now() - start);
        state.counters["other_cpus"] = load.Cores();
        state.counters["steal_cpus"] = load.StolenCores();
        stop = true;
        feeder.join();
        rig.WaitIdle();

        state.SetIterationTime(wall);
        const double fps = static_cast<double>(measured1 - measured0) / wall;
        state.counters["fps"] = fps;
        if (setup.overlay)
            AddRow(std::string("overlay path, measured fps, ") + SizeText(size) + " " + setup.name,
                   Format("%.0f fps (other load %.2f cores)", fps, load.Cores()), ">= 120 fps", fps >= 120.0);
        state.counters["fired/s"] = static_cast<double>(fired1 - fired0) / wall;
        state.counters["pool_MiB"] = static_cast<double>(pool.Bytes()) / (1 << 20);
    }
}

// What one paced feed of frames came to.
struct PacedResult {
    int fired = 0;
    int64_t dropped = 0;  // fired, but refused by the hand-over because the worker was still busy
    int late = 0;         // the feeder itself fell a whole frame behind
    uint64_t caughtUp = 0;  // waited for the busy worker, as the host's frame thread lets them
    // Of the dropped, those right after the machine held a thread up: they came less than
    // kBurstGap after the frame before, or up to two periods after a stall the watch saw began.
    int64_t droppedAfterStalls = 0;
    Clock::duration longestFire{};
};

// Fires `frames` frames at 60 per second into the rig, then waits until the worker is idle. A
// frame that finds the worker busy waits as the host's frame thread lets it in a real-time run
// (corvana::CatchUp).
PacedResult PacedFeed(PipelineRig& rig, const FramePool& pool, int frames, const bench::StallWatch& stalls) {
    PacedResult result;
    corvana::CatchUp catchUp;
    const uint64_t measured0 = rig.MeasuredFrames();
    Clock::time_point due = Clock::now();
    Clock::time_point lastFire = due - kPacedPeriod;
    std::vector<Clock::time_point> droppedOnTime;
    droppedOnTime.reserve(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        std::this_thread::sleep_until(due);
        const Clock::time_point fireStart = Clock::now();
        if (fireStart - due > kPacedPeriod) ++result.late;
        catchUp.Wait(
            std::chrono::duration_cast<std::chrono::microseconds>(std::max(fireStart - due, Clock::duration::zero())),
            [&] { return rig.WorkerBusy(); }, [] { return false; });
        const uint64_t dropped = rig.DroppedFrames();
        rig.Fire(pool.Frame(static_cast<size_t>(kWarmUpFrames + i)));
        if (rig.DroppedFrames() != dropped) {
            if (fireStart - lastFire < kBurstGap)
                ++result.droppedAfterStalls;
            else
                droppedOnTime.push_back(fireStart);
        }
        lastFire = fireStart;
        result.longestFire = std::max(result.longestFire, Clock::now() - fireStart);
        due += kPacedPeriod;
    }
    rig.WaitIdle();
    // A frame that came on time but found the worker still busy: was the worker held up?
    for (const Clock::time_point t : droppedOnTime)
        if (stalls.NearStall(t, 2 * kPacedPeriod, std::chrono::milliseconds(1))) ++result.droppedAfterStalls;
    // Every frame the hand-over accepted is measured exactly once.
    const uint64_t accepted = rig.MeasuredFrames() - measured0;
    result.fired = frames;
    result.dropped = frames - static_cast<int64_t>(accepted);
    result.caughtUp = catchUp.Waited();
    return result;
}

int PacedFrames() { return std::max(1, static_cast<int>(pacedSeconds * 60.0)); }

// Both feeders' figures of a run of two workspaces together.
PacedResult operator+(PacedResult a, const PacedResult& b) {
    a.fired += b.fired;
    a.dropped += b.dropped;
    a.late += b.late;
    a.caughtUp += b.caughtUp;
    a.droppedAfterStalls += b.droppedAfterStalls;
    a.longestFire = std::max(a.longestFire, b.longestFire);
    return a;
}

// The counters and the row of a paced run.
void ReportPaced(benchmark::State& state, const std::string& name, const PacedResult& result, double wall,
                 const bench::OtherLoad& load, const bench::StallWatch& stalls) {
    state.SetIterationTime(wall);
    state.counters["fired"] = result.fired;
    state.counters["dropped"] = static_cast<double>(result.dropped);
    state.counters["late"] = result.late;
    state.counters["caught_up"] = static_cast<double>(result.caughtUp);
    state.counters["dropped_after_stalls"] = static_cast<double>(result.droppedAfterStalls);
    state.counters["max_fire_ms"] = Millis(result.longestFire);
    state.counters["other_cpus"] = load.Cores();
    state.counters["steal_cpus"] = load.StolenCores();
    state.counters["stalls"] = stalls.Stalls();
    state.counters["stall_max_ms"] = stalls.LongestMs();
    AddRow(name + ", " + SecondsText(wall),
           Format("%lld dropped of %d (%lld of them right after the machine held a thread up); %d fired a whole "
                  "frame late, %llu waited for the busy worker; other load %.2f cores, %d machine "
                  "stalls (longest %.0f ms)",
                  static_cast<long long>(result.dropped), result.fired,
                  static_cast<long long>(result.droppedAfterStalls), result.late,
                  static_cast<unsigned long long>(result.caughtUp), load.Cores(), stalls.Stalls(),
                  stalls.LongestMs()),
           "0 dropped", result.dropped == 0);
}

void Paced60(benchmark::State& state, MeasureSetup setup, FrameSize size) {
    const FramePool& pool = FramePool::For(size.width, size.height);
    PipelineRig rig(setup);
    WarmUp(rig, pool);
    for (auto _ : state) {
        const bench::OtherLoad load;
        const bench::StallWatch stalls;
        const Clock::time_point start = Clock::now();
        const PacedResult result = PacedFeed(rig, pool, PacedFrames(), stalls);
        ReportPaced(state, std::string("paced 60 fps, ") + SizeText(size) + " " + setup.name, result,
                    Seconds(Clock::now() - start), load, stalls);
    }
}

// Two workspaces, each with its own module and its own feeder at 60 frames per second.
void PacedTwo(benchmark::State& state, MeasureSetup setup, FrameSize size) {
    const FramePool& pool = FramePool::For(size.width, size.height);
    PipelineRig first(setup);
    PipelineRig second(setup);
    WarmUp(first, pool);
    WarmUp(second, pool);
    for (auto _ : state) {
        const bench::OtherLoad load;
        const bench::StallWatch stalls;
        const Clock::time_point start = Clock::now();
        PacedResult results[2];
        std::thread other([&] { results[1] = PacedFeed(second, pool, PacedFrames(), stalls); });
        results[0] = PacedFeed(first, pool, PacedFrames(), stalls);
        other.join();
        ReportPaced(state, std::string("two workspaces paced 60 fps, ") + SizeText(size) + " " + setup.name,
                    results[0] + results[1], Seconds(Clock::now() - start), load, stalls);
    }
}

void Pipeline(benchmark::State& state, MeasureSetup setup, FrameSize size) {
    const FramePool& pool = FramePool::For(size.width, size.height);
    PipelineRig rig(setup);
    WarmUp(rig, pool);
    const size_t bytes = pool.Frame(0)->GetImageSizeBytes();
    const std::unique_ptr<uint8_t[]> copy(new uint8_t[bytes]);
    std::memset(copy.get(), 0, bytes);  // its pages exist before the first timed copy
    double pipeline = 0.0, handOver = 0.0, copied = 0.0;
    size_t frame = kWarmUpFrames;
    for (auto _ : state) {
        const double process0 = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        const double fire0 = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        rig.Fire(pool.Frame(frame));
        const double fire1 = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        rig.BlockUntilIdle();
        const double process1 = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        // One read+copy pass of a frame the pipeline has not touched for a while (memory, not cache).
        const double copy0 = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        std::memcpy(copy.get(), pool.Frame(frame + pool.Count() / 2)->GetRedChannel(), bytes);
        benchmark::ClobberMemory();
        const double copy1 = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        pipeline += process1 - process0;
        handOver += fire1 - fire0;
        copied += copy1 - copy0;
        state.SetIterationTime(process1 - process0);
        ++frame;
        QCoreApplication::sendPostedEvents();
    }
    const double frames = static_cast<double>(state.iterations());
    const double worker = std::max(pipeline - handOver, 0.0);
    state.counters["pipeline_ms"] = pipeline * 1e3 / frames;
    state.counters["handover_ms"] = handOver * 1e3 / frames;
    state.counters["worker_ms"] = worker * 1e3 / frames;
    state.counters["copy_ms"] = copied * 1e3 / frames;
    state.counters["x_copy"] = copied > 0.0 ? pipeline / copied : 0.0;
    // The hand-over takes a frame only while the worker is idle: the two never overlap.
    const double cpuFps = pipeline > 0.0 ? frames / pipeline : 0.0;
    state.counters["cpu_fps"] = cpuFps;
    const double ratio = copied > 0.0 ? pipeline / copied : 0.0;
    AddRow(std::string("pipeline vs read+copy, ") + SizeText(size) + " " + setup.name,
           Format("%.2f / %.2f ms = %.2fx", pipeline * 1e3 / frames, copied * 1e3 / frames, ratio), "<= 2x",
           ratio <= 2.0);
    if (setup.overlay)
        AddRow(std::string("overlay path, CPU-bound fps, ") + SizeText(size) + " " + setup.name,
               Format("%.0f fps (hand-over %.2f ms, worker %.2f ms)", cpuFps, handOver * 1e3 / frames,
                      worker * 1e3 / frames),
               ">= 120 fps", cpuFps >= 120.0);
}

// The interface thread's part of the overlay path: the host redraws the item after every frame
// (the frame with its overlay, fitted into a 1920x1080 view) while the worker measures the next.
void Draw(benchmark::State& state, MeasureSetup setup, FrameSize size) {
    const FramePool& pool = FramePool::For(size.width, size.height);
    PipelineRig rig(setup);
    WarmUp(rig, pool);
    CMotionDetectionDisplay& display = *rig.Module().Display;
    display.SetItemRect(0, 0, 1920, 1080);
    display.SetFitToWindow(1);
    QImage view(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    size_t frame = kWarmUpFrames;
    double drawn = 0.0;
    for (auto _ : state) {
        rig.Fire(pool.Frame(frame++));
        rig.BlockUntilIdle();
        const double start = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        {
            QPainter painter(&view);
            display.Draw(&painter);
        }
        const double seconds = CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - start;
        drawn += seconds;
        state.SetIterationTime(seconds);
    }
    state.counters["draw_ms"] = drawn * 1e3 / static_cast<double>(state.iterations());
    AddRow(std::string("overlay path, drawing the item, ") + SizeText(size) + " " + setup.name + " in a 1080p view",
           Format("%.2f ms per frame (interface thread)", drawn * 1e3 / static_cast<double>(state.iterations())), "-",
           true);
}

void Allocations(benchmark::State& state, MeasureSetup setup, FrameSize size) {
    const FramePool& pool = FramePool::For(size.width, size.height);
    PipelineRig rig(setup);
    WarmUp(rig, pool);
    bench::AllocationCount total;
    uint64_t interfaceHeap = 0;
    long faults = 0;
    size_t frame = kWarmUpFrames;
    for (auto _ : state) {
        const long faultsBefore = MinorFaults();
        const bench::AllocationCount before = bench::CountAllocations();
        rig.Fire(pool.Frame(frame++));
        rig.WaitIdle();
        const bench::AllocationCount after = bench::CountAllocations();
        faults += MinorFaults() - faultsBefore;
        total.heap += after.heap - before.heap;
        total.news += after.news - before.news;
        // The interface thread's turn: repaints and window messages the worker posted.
        QCoreApplication::sendPostedEvents();
        interfaceHeap += bench::CountAllocations().heap - after.heap;
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["allocs/frame"] = static_cast<double>(total.heap) / frames;
    state.counters["news/frame"] = static_cast<double>(total.news) / frames;
    state.counters["faults/frame"] = static_cast<double>(faults) / frames;
    state.counters["ui_allocs/frame"] = static_cast<double>(interfaceHeap) / frames;
    AddRow(std::string("heap allocations per frame, ") + SizeText(size) + " " + setup.name +
               (setup.overlay ? " (overlay shown)" : "") + ", charts fed",
           Format("%.2f (interface thread %.2f)", static_cast<double>(total.heap) / frames,
                  static_cast<double>(interfaceHeap) / frames),
           "0", total.heap == 0);
}

void Latency(benchmark::State& state, MeasureSetup setup, FrameSize size) {
    const FramePool& pool = FramePool::For(size.width, size.height);
    PipelineRig rig(setup);
    WarmUp(rig, pool);
    size_t frame = kWarmUpFrames;
    double fireMs = 0.0;
    std::vector<double> latencies;
    for (auto _ : state) {
        const uint64_t before = rig.MeasuredFrames();
        const Clock::time_point start = Clock::now();
        rig.Fire(pool.Frame(frame++));
        const Clock::time_point fired = Clock::now();
        if (!rig.SpinUntilMeasured(before)) {
            state.SkipWithError("the frame was not measured within a second");
            break;
        }
        const Clock::time_point measured = Clock::now();
        state.SetIterationTime(Seconds(measured - start));
        fireMs += Millis(fired - start);
        latencies.push_back(Millis(measured - start));
        rig.WaitIdle();
    }
    state.counters["fire_ms"] = benchmark::Counter(fireMs, benchmark::Counter::kAvgIterations);
    if (latencies.empty()) return;
    std::sort(latencies.begin(), latencies.end());
    state.counters["p95_ms"] = latencies[latencies.size() * 95 / 100];
    state.counters["max_ms"] = latencies.back();
}

std::string RowName(const char* kind, FrameSize size, const MeasureSetup& setup) {
    return std::string(kind) + "/" + std::to_string(size.width) + "x" + std::to_string(size.height) + "/" + setup.name;
}

// Size by size, so each frame pool is built once.
void RegisterAll() {
    for (const FrameSize& size : kSizes) {
        for (const MeasureSetup& setup : kMeasures)
            benchmark::RegisterBenchmark(RowName("Fed", size, setup).c_str(), Fed, setup, size)
                ->Iterations(1)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        for (const MeasureSetup& setup : kMeasures)
            benchmark::RegisterBenchmark(RowName("Paced60", size, setup).c_str(), Paced60, setup, size)
                ->Iterations(1)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        for (const MeasureSetup& setup : kMeasures)
            if (setup.overlay && setup.mode == 2)
                benchmark::RegisterBenchmark(RowName("PacedTwo", size, setup).c_str(), PacedTwo, setup, size)
                    ->Iterations(1)
                    ->UseManualTime()
                    ->Unit(benchmark::kMillisecond);
        for (const MeasureSetup& setup : kMeasures)
            benchmark::RegisterBenchmark(RowName("Pipeline", size, setup).c_str(), Pipeline, setup, size)
                ->Iterations(kPipelineFrames)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        for (const MeasureSetup& setup : kMeasures)
            if (setup.overlay)
                benchmark::RegisterBenchmark(RowName("Draw", size, setup).c_str(), Draw, setup, size)
                    ->Iterations(kPipelineFrames)
                    ->UseManualTime()
                    ->Unit(benchmark::kMillisecond);
        for (const MeasureSetup& setup : kMeasures)
            benchmark::RegisterBenchmark(RowName("Allocations", size, setup).c_str(), Allocations, setup, size)
                ->Iterations(kAllocationFrames)
                ->Unit(benchmark::kMillisecond);
        for (const MeasureSetup& setup : kMeasures)
            benchmark::RegisterBenchmark(RowName("Latency", size, setup).c_str(), Latency, setup, size)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
    }
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Reference images and profiles go to a folder of this run only.
    QTemporaryDir dataHome;
    qputenv("XDG_DATA_HOME", dataHome.path().toUtf8());
    // Our own flags, taken out before Google Benchmark reads the rest.
    bool printRows = false;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--rows")
            printRows = true;
        else if (arg.rfind("--paced_seconds=", 0) == 0)
            pacedSeconds = std::max(0.1, std::atof(arg.c_str() + 16));
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RegisterAll();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (printRows)
        for (const std::string& row : rows) std::printf("%s\n", row.c_str());
    return 0;
}
