// Heap allocations per frame of the host's frame delivery in steady state: HostWorkspace
// delivers frames through "On Image Captured" to a module that reports its activity and measures
// every frame, waiting for it as `corvana run` does. AllocationCounter.cpp replaces the process's
// allocator with a counting one. Prints the figure, and a ROW line for scripts/bench with --rows;
// exits with 1 when a frame allocates.
#include "AllocationCounter.h"
#include "corvana/EventLog.h"
#include "corvana/HostWorkspace.h"
#include "module/CModule.h"
#include "script/ScriptCommandInfo.h"
#include "script/ScriptVariable.h"
#include "script/SetupManager.h"
#include "zorvex/ZImage.h"

#include <QCoreApplication>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int kWarmUpFrames = 8;
constexpr int kFrames = 1000;

// A module named "Counter" that measures each image it is given by counting it, and reports
// that as its activity, so the workspace watches it and waits for it after every frame.
class CountingModule final : public CModule {
public:
    CountingModule() { SetName(QStringLiteral("Counter")); }
    ~CountingModule() override {
        commands.clear();
        delete info_;
    }

    void CreateCommands() override {
        info_ = new CScriptCommandInfo();
        info_->SetName(QStringLiteral("Seen"));
        info_->SetModule(this);
        info_->SetID(0);
        info_->AddParam(QStringLiteral("CVarImage"), QStringLiteral("image"), QString());
        commands.push_back(info_);
    }
    int32_t GetEventCount() override { return 1; }
    void GetEventInfo(CEventBinding& record, int32_t index) override {
        record = index == 0 ? CEventBinding{QStringLiteral("Counter:Seen,image"), QStringLiteral("CorvanaCore"),
                                            QStringLiteral("On Image Captured")}
                            : CEventBinding{};
    }
    bool ExecuteCommand(int32_t, const CParamList&, const CParamList&) override {
        ++seen_;
        return false;
    }
    bool QueryActivity(CModuleActivity& activity) const override {
        activity.acceptsCommands = true;
        activity.processing = true;
        activity.processedFrames = seen_;
        activity.idleReasons = 0;
        return true;
    }

private:
    CScriptCommandInfo* info_ = nullptr;
    std::atomic<uint64_t> seen_{0};
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const bool rowsOnly = argc > 1 && std::strcmp(argv[1], "--rows") == 0;

    corvana::EventLog log;
    CSetupManager manager(nullptr);
    corvana::HostWorkspace workspace(QStringLiteral("Cam"), &manager, corvana::RecordingOptions{}, log);
    manager.AddWorkspace(&workspace);
    CountingModule module;
    module.Attach(&workspace, nullptr);
    module.Create();
    workspace.AddModule(&module);
    workspace.Core().Start();
    module.Start();
    workspace.Notification4();

    ZImage* frame = ZImage::CreateZImage();
    if (!frame->ReallocateImage(64, 48, 8, 8, Z_FORMAT_BGR24)) return 2;
    for (int i = 0; i < kWarmUpFrames; ++i) workspace.DeliverFrame(*frame, false, true);
    const bench::AllocationCount before = bench::CountAllocations();
    for (int i = 0; i < kFrames; ++i) workspace.DeliverFrame(*frame, false, true);
    const bench::AllocationCount after = bench::CountAllocations();
    const double perFrame = static_cast<double>(after.heap - before.heap) / kFrames;
    const bool measured = workspace.FramesDropped() == 0 && workspace.FramesDelivered() == kWarmUpFrames + kFrames;
    workspace.FinishRecording();
    ZImage::DeleteZImage(frame);

    if (!rowsOnly)
        std::printf("host frame delivery: %d frames, %.2f heap allocations per frame (operator new %.2f), %s\n",
                    kFrames, perFrame, static_cast<double>(after.news - before.news) / kFrames,
                    measured ? "every frame measured" : "frames NOT measured");
    std::printf("ROW\theap allocations per frame, host frame delivery (waiting for the module)\t%.2f\t0\t%s\n",
                perFrame, perFrame == 0.0 && measured ? "met" : "NOT met");
    return perFrame == 0.0 && measured ? 0 : 1;
}
