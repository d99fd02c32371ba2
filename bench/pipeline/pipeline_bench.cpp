// The motion detection pipeline as the host drives it: frames fired through "On Image Captured",
// handed over to the detection worker, converted to gray, measured and evaluated. For each
// measure and frame size:
//   Fed/...          frames fired as fast as one feeder thread can; the worker's measured frames
//                    per second (goal at 3840x2160: 100 or more for every measure);
//   Paced60/...      frames fired at 60 per second for two seconds; frames the hand-over dropped
//                    because the worker was still busy (goal: none);
//   Allocations/...  heap allocations per frame in steady state, the host's interface thread
//                    delivering what the worker posted between frames (goal: none), and the
//                    page faults per frame;
//   Pipeline/...     CPU per frame of the whole pipeline (hand-over, gray, measure, evaluation;
//                    every thread of the process), one frame at a time, and side by side with
//                    it, in the same loop, the CPU of one read+copy pass (memcpy) of another
//                    frame of the pool: x_copy is their ratio (goal at 3840x2160: 2 or less);
//                    cpu_fps the frame rate the CPU allows with the hand-over and the worker on
//                    two cores (goal for the edge measures with overlay: 120 or more);
//   Latency/...      from the firing to the end of the evaluation of one frame, worker idle
//                    (the time column is the mean; p95_ms and max_ms the slow frames; fire_ms
//                    the firing thread's part, mostly the hand-over's copy).
#include "AllocationCounter.h"
#include "FramePool.h"
#include "OtherLoad.h"
#include "PipelineRig.h"
#include "zorvex/ZImage.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>
#include <QApplication>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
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
constexpr int kPacedFrames = 120;                                // two seconds
constexpr int kWarmUpFrames = 4;                                 // first frames size the buffers
constexpr int kAllocationFrames = 60;
constexpr int kPipelineFrames = 60;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double Millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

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
        std::thread feeder([&] {
            for (size_t i = kWarmUpFrames; !stop.load(std::memory_order_relaxed); ++i) {
                rig.Fire(pool.Frame(i));
                fired.fetch_add(1, std::memory_order_relaxed);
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
        state.counters["fps"] = static_cast<double>(measured1 - measured0) / wall;
        state.counters["fired/s"] = static_cast<double>(fired1 - fired0) / wall;
        state.counters["pool_MiB"] = static_cast<double>(pool.Bytes()) / (1 << 20);
    }
}

void Paced60(benchmark::State& state, MeasureSetup setup, FrameSize size) {
    const FramePool& pool = FramePool::For(size.width, size.height);
    PipelineRig rig(setup);
    WarmUp(rig, pool);
    for (auto _ : state) {
        const bench::OtherLoad load;
        const uint64_t measured0 = rig.MeasuredFrames();
        int late = 0;
        Clock::duration longestFire{};
        const Clock::time_point start = Clock::now();
        Clock::time_point due = start;
        for (int i = 0; i < kPacedFrames; ++i) {
            std::this_thread::sleep_until(due);
            const Clock::time_point fireStart = Clock::now();
            if (fireStart - due > kPacedPeriod) ++late;  // the feeder itself fell a frame behind
            rig.Fire(pool.Frame(static_cast<size_t>(kWarmUpFrames + i)));
            longestFire = std::max(longestFire, Clock::now() - fireStart);
            due += kPacedPeriod;
        }
        const double wall = Seconds(Clock::now() - start);
        rig.WaitIdle();
        // Every frame the hand-over accepted is measured exactly once.
        const uint64_t accepted = rig.MeasuredFrames() - measured0;

        state.SetIterationTime(wall);
        state.counters["fired"] = kPacedFrames;
        state.counters["dropped"] = static_cast<double>(kPacedFrames - static_cast<int64_t>(accepted));
        state.counters["late"] = late;
        state.counters["max_fire_ms"] = Millis(longestFire);
        state.counters["other_cpus"] = load.Cores();
        state.counters["steal_cpus"] = load.StolenCores();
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
    const double slowest = std::max(handOver, worker);
    state.counters["cpu_fps"] = slowest > 0.0 ? frames / slowest : 0.0;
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
            benchmark::RegisterBenchmark(RowName("Pipeline", size, setup).c_str(), Pipeline, setup, size)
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
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RegisterAll();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
