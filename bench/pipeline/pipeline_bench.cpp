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
//   Latency/...      from the firing to the end of the evaluation of one frame, worker idle
//                    (the time column is the mean; p95_ms and max_ms the slow frames; fire_ms
//                    the firing thread's part, mostly the hand-over's copy).
#include "AllocationCounter.h"
#include "FramePool.h"
#include "OtherLoad.h"
#include "PipelineRig.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <QApplication>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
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

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double Millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Page faults of the process so far that needed no disk: fresh or reclaimed pages being touched.
long MinorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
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

void Allocations(benchmark::State& state, MeasureSetup setup, FrameSize size) {
    const FramePool& pool = FramePool::For(size.width, size.height);
    PipelineRig rig(setup);
    WarmUp(rig, pool);
    bench::AllocationCount total;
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
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["allocs/frame"] = static_cast<double>(total.heap) / frames;
    state.counters["news/frame"] = static_cast<double>(total.news) / frames;
    state.counters["faults/frame"] = static_cast<double>(faults) / frames;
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
