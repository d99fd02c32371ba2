// Firing a script event whose script was compiled from three lines, the way the host fires its
// image event: argument values in, three commands of a module out. Goal: under 1 µs a firing.
#include "NullWorkspace.h"
#include "module/CModule.h"
#include "script/ScriptCommandInfo.h"
#include "script/ScriptEvent.h"
#include "script/ScriptVariable.h"
#include "script/SetupManager.h"

#include <benchmark/benchmark.h>

namespace {

// A workspace that holds one module.
struct BenchWorkspace : NullWorkspace {
    CModule* module = nullptr;
    CSetupManager* setups = nullptr;
    // Returns the one module only when the name matches exactly, so any other module name looks up
    // as null.
    CModule* FindModule(const QString& name) override { return module->GetName() == name ? module : nullptr; }
    CSetupManager* GetSetupManager() override { return setups; }
    // The third script line starts with "Camera 1", so this name and that prefix must stay equal.
    QString GetName() override { return QStringLiteral("Camera 1"); }
    bool IsActive() override { return true; }
};

// A module whose commands read their first parameter, as real command handlers do.
struct BenchModule : CModule {
    BenchModule() { SetName(QStringLiteral("Bench")); }
    // The module owns the command infos that Declare creates and deletes them here, with every
    // event in its event list.
    ~BenchModule() override {
        for (CScriptEvent* event : events) delete event;
        for (CScriptCommandInfo* info : commands) delete info;
    }
    // Each id is passed back to ExecuteCommand when its command runs, and the check after the loop
    // relies on ids 0, 1 and 2.
    void Declare(const char* commandName, int32_t id) {
        auto* info = new CScriptCommandInfo;
        info->SetName(QString::fromLatin1(commandName));
        info->SetModule(this);
        info->SetID(id);
        commands.push_back(info);
    }
    CScriptEvent* Announce() {
        auto* event = new CScriptEvent(QStringLiteral("On Image Captured"), QString(), 0, this);
        event->AddParamInfo(CParamInfo(QStringLiteral("CVarImage"), QStringLiteral("image"), QString()));
        event->AddParamInfo(CParamInfo(QStringLiteral("CVarBool"), QStringLiteral("save"), QString()));
        // The arguments "image" and "save" name the event's two parameters declared above.
        event->Lines() =
            QStringList{QStringLiteral("Bench:Motion Detect,image"), QStringLiteral("Bench:Query Save,save"),
                        QStringLiteral("Camera 1:Bench:Record Start")};
        AddScript(event);
        return event;
    }
    bool ExecuteCommand(int32_t id, const CParamList& params, const CParamList& eventArgs) override {
        // The ids 0, 1 and 2 add up to 3 per firing, so after 1000 firings this holds 3000.
        executed += id;
        // DoNotOptimize keeps the read of the first argument in the measured work.
        if (!params.empty()) benchmark::DoNotOptimize(params.front().GetVariable(eventArgs));
        return true;
    }
    int64_t executed = 0;
};

void BM_FireEventWithThreeCommands(benchmark::State& state) {
    CSetupManager setups(nullptr);
    BenchWorkspace workspace;
    BenchModule module;
    workspace.module = &module;
    workspace.setups = &setups;
    setups.AddWorkspace(&workspace);
    module.Attach(&workspace, nullptr);
    module.Declare("Motion Detect", 0);
    module.Declare("Query Save", 1);
    module.Declare("Record Start", 2);
    CScriptEvent* event = module.Announce();
    QString errorLine;
    // Stops early unless compiling turned all three lines into commands, so a partly compiled
    // script is never timed.
    if (!event->Compile(errorLine) || event->GetCommandCount() != 3) {
        state.SkipWithError("the script did not compile");
        return;
    }
    CVarImage image;
    CVarBool save;
    const CParamList args{CCommandParam(&image), CCommandParam(&save)};
    // The same two argument variables are passed on every firing.
    for (auto _ : state) benchmark::DoNotOptimize(event->Fire(args));
    // Marks the run as failed unless every firing ran all three commands.
    if (module.executed != static_cast<int64_t>(state.iterations()) * 3) state.SkipWithError("commands did not run");
}
BENCHMARK(BM_FireEventWithThreeCommands);

}  // namespace

BENCHMARK_MAIN();
