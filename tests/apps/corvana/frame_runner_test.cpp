// The frame thread of a workspace, paced in real time on a clock of the test's own: a delivery
// that blocks (a disk that does not keep up, a slow frame observer) makes the frames after it
// late, and the runner counts them instead of losing them silently.
#include "corvana/FrameRunner.h"

#include "corvana/DemoSource.h"
#include "corvana/EventLog.h"
#include "corvana/HostWorkspace.h"
#include "module/CModule.h"
#include "script/ScriptCommandInfo.h"
#include "script/SetupManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <vector>
#include <memory>

namespace {

using corvana::DemoOptions;
using corvana::DemoSource;
using corvana::EndReason;
using corvana::FrameRunner;
using corvana::HostWorkspace;

// A demo clip of `frames` frames at 10 fps: one frame every 100 ms.
std::unique_ptr<DemoSource> Clip(uint64_t frames) {
    DemoOptions options;
    options.width = 32;
    options.height = 24;
    options.frameRate = 10.0;
    options.frameCount = frames;
    auto source = std::make_unique<DemoSource>(options);
    EXPECT_TRUE(source->Open());
    return source;
}

class FrameRunnerOnFakeClock : public testing::Test {
protected:
    // Runs `frames` frames; delivering frame `blocked` (from 0) holds the frame thread for `stall`
    // microseconds of the fake clock. Returns the late frames the runner counted.
    uint64_t Run(uint64_t frames, int blocked, int64_t stall) {
        HostWorkspace workspace("Cam", &manager_, {}, log_);
        int delivered = 0;
        workspace.SetFrameObserver([&](const ZImage&) {
            if (delivered++ == blocked) now_ += stall;
        });
        FrameRunner runner(
            workspace, Clip(frames), false, {}, [this] { return now_.load(); },
            [this](int64_t micros) { now_ += micros; });
        runner.Start();
        runner.Join();
        EXPECT_EQ(runner.Reason(), EndReason::EndOfStream);
        EXPECT_EQ(delivered, static_cast<int>(frames)) << "a late frame is still delivered";
        return runner.LateFrames();
    }

    CSetupManager manager_{nullptr};
    corvana::EventLog log_;
    std::atomic<int64_t> now_{1'000'000'000};
};

TEST_F(FrameRunnerOnFakeClock, CountsTheFramesABlockedDeliveryMadeLate) {
    struct Row {
        const char* name;
        int64_t stall;
        uint64_t late;
    };
    // Frame 2 is delivered at 200 ms; frames 3, 4, 5 are due at 300, 400, 500 ms.
    const Row rows[] = {
        {"a short hold keeps real time", 50'000, 0},
        {"held for less than a frame", 150'000, 0},               // frame 3 taken at 350 ms
        {"held until the frame after next was due", 250'000, 1},  // frame 3 taken at 450 ms
        {"held for three and a half frames", 350'000, 2},         // frames 3 and 4 taken at 550 ms
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Run(10, 2, row.stall), row.late);
    }
}

// A detecting module that is busy for 50 ms of real time after each frame it is handed, and
// notes the frames it was handed while still busy (it would drop those).
class BusyModule final : public CModule {
public:
    BusyModule() {
        SetName(QStringLiteral("Busy"));
        info_.SetName(QStringLiteral("Take"));
        info_.SetModule(this);
        info_.SetID(0);
        info_.AddParam(QStringLiteral("CVarImage"), QStringLiteral("image"), QString());
    }
    ~BusyModule() override { commands.clear(); }

    void CreateCommands() override { commands.push_back(&info_); }
    int32_t GetEventCount() override { return 1; }
    void GetEventInfo(CEventBinding& record, int32_t index) override {
        record = index == 0 ? CEventBinding{QStringLiteral("Busy:Take,image"), QStringLiteral("CorvanaCore"),
                                            QStringLiteral("On Image Captured")}
                            : CEventBinding{};
    }
    bool ExecuteCommand(int32_t, const CParamList&, const CParamList&) override {
        std::lock_guard lock(mutex_);
        if (Busy()) handedWhileBusy_.push_back(handed_);
        ++handed_;
        busyUntil_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
        return false;
    }
    bool QueryActivity(CModuleActivity& activity) const override {
        std::lock_guard lock(mutex_);
        activity = {true, true, 0, 0, Busy()};
        return true;
    }
    // The frames (from 0) it was handed while busy.
    std::vector<int> HandedWhileBusy() const {
        std::lock_guard lock(mutex_);
        return handedWhileBusy_;
    }

private:
    bool Busy() const { return std::chrono::steady_clock::now() < busyUntil_; }

    CScriptCommandInfo info_;
    mutable std::mutex mutex_;
    int handed_ = 0;
    std::vector<int> handedWhileBusy_;
    std::chrono::steady_clock::time_point busyUntil_;
};

// The frames come one right after the other in real time (the fake clock's sleeps take none), so
// each finds the module busy with the one before; delivering frame 2 holds the frame thread up for
// 120 ms of the fake clock, so frame 3 comes 20 ms late. The module keeps up otherwise: every
// frame waits until it is free, the late one too.
TEST_F(FrameRunnerOnFakeClock, FramesWaitForABusyModuleThatUsuallyKeepsUp) {
    HostWorkspace workspace("Cam", &manager_, {}, log_);
    manager_.AddWorkspace(&workspace);
    BusyModule module;
    module.Attach(&workspace, nullptr);
    module.Create();
    workspace.AddModule(&module);
    workspace.Core().Start();
    module.Start();
    workspace.Notification4();
    int delivered = 0;
    workspace.SetFrameObserver([&](const ZImage&) {
        if (delivered++ == 2) now_ += 120'000;
    });
    FrameRunner runner(
        workspace, Clip(6), false, {}, [this] { return now_.load(); }, [this](int64_t micros) { now_ += micros; });
    runner.Start();
    runner.Join();
    EXPECT_EQ(delivered, 6);
    EXPECT_EQ(runner.CaughtUpFrames(), 5u);
    EXPECT_EQ(module.HandedWhileBusy(), std::vector<int>{}) << "no frame was handed to the busy module";
    module.WaitForEvents();
    workspace.RemoveModule(&module);
}

TEST_F(FrameRunnerOnFakeClock, FastModeCountsNothingLate) {
    HostWorkspace workspace("Cam", &manager_, {}, log_);
    workspace.SetFrameObserver([&](const ZImage&) { now_ += 1'000'000; });
    FrameRunner runner(workspace, Clip(5), false, false, {});
    runner.Start();
    runner.Join();
    EXPECT_EQ(runner.LateFrames(), 0u);
    EXPECT_FALSE(runner.RealTime());
}

}  // namespace
