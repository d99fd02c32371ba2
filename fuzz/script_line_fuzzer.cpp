// The script line compiler: each input is an event's script, one line per input line, compiled
// whole and then line by line, in the workspace of the script compiler's tests (workspaces
// "Camera 1" and "Cam:2", modules "Mod" and "Other", commands, variables, a user variable).
#include "FuzzSupport.h"
#include "ScriptTestHost.h"

#include <memory>

namespace {

struct Setup {
    Setup()
        : camera1(world.AddWorkspace("Camera 1")),
          camera2(world.AddWorkspace("Cam:2")),
          module(world.AddModule(camera1, "Mod")),
          other(world.AddModule(camera2, "Other")) {
        module.DeclareCommand("Run", 1);
        module.DeclareCommand("Stop", 2);
        module.DeclareCommand("Broken", 3)->SetModule(nullptr);
        module.PublishVariable("image", 1);
        module.PublishVariable("count", 2);
        module.PublishVariable("", 3);
        other.DeclareCommand("Run", 10);
        other.PublishVariable("count", 4);
        auto* keep = new CVarBool;
        keep->SetNameAndDescription("keep", QString());
        world.setups.AddUserVariable(keep);
        event = module.AnnounceEvent("Ev", 7);
        event->AddParamInfo(CParamInfo("CVarImage", "image", "frame"));
        event->AddParamInfo(CParamInfo("CVarBool", "save", "saved"));
    }
    scripttest::World world;
    scripttest::Workspace& camera1;
    scripttest::Workspace& camera2;
    scripttest::Module& module;
    scripttest::Module& other;
    CScriptEvent* event = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ScratchFolder();
    static Setup* setup = new Setup;  // lives as long as the process
    if (size > 4096) return -1;
    const QStringList lines = QString::fromUtf8(fuzz::Bytes(data, size)).split(QLatin1Char('\n'));
    setup->event->Lines() = lines;
    QString errorLine;
    setup->event->Compile(errorLine);
    for (const QString& line : lines) setup->event->CompileLine(line);
    return 0;
}
