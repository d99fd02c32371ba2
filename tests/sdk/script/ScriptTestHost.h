#pragma once
// Stand-ins for the host objects the script framework talks to (a workspace, the host
// application) and a module that records the commands it runs, plus a small world that wires
// them to a real setup manager and a real settings file in a temporary folder.

#include "NullWorkspace.h"
#include "host/HostApplication.h"
#include "module/CModule.h"
#include "platform/ProfileStore.h"
#include "script/ScriptCommandInfo.h"
#include "script/ScriptEvent.h"
#include "script/ScriptVariable.h"
#include "script/SetupManager.h"

#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <vector>

namespace scripttest {

// A workspace with a name, a module list and a setup manager; counts its notifications.
struct Workspace : NullWorkspace {
    Workspace(const QString& workspaceName, CSetupManager* manager) : name(workspaceName), setups(manager) {}

    QString name;
    CSetupManager* setups;
    bool active = false;
    std::vector<CModule*> modules;
    std::vector<int> notifications;  // 4, 5 or 27, in call order

    void Notification4() override { notifications.push_back(4); }
    void Notification5() override { notifications.push_back(5); }
    void Notification27() override { notifications.push_back(27); }
    CModule* FindModule(const QString& moduleName) override {
        for (CModule* module : modules)
            if (module->GetName() == moduleName) return module;
        return nullptr;
    }
    CSetupManager* GetSetupManager() override { return setups; }
    QString GetName() override { return name; }
    bool IsActive() override { return active; }
};

// A host application that only offers its profile store and setup manager.
struct Host : CHostApplication {
    Host(platform::CProfileStore* store, CSetupManager* manager) : profile(store), setups(manager) {}

    platform::CProfileStore* profile;
    CSetupManager* setups;

    void AddDisplayItem(CDisplayItem*) override {}
    void RemoveDisplayItem(CDisplayItem*) override {}
    void ActivateDisplayItem(CDisplayItem*) override {}
    void Refresh(int) override {}
    void ShowDockedDialog(CDockedDlg*) override {}
    void HideDockedDialog(CDockedDlg*) override {}
    CSetupManager* GetWorkspaces() override { return setups; }
    platform::CProfileStore* GetProfile() override { return profile; }
    QObject* GetMainWindow() override { return nullptr; }
};

// A module that owns what it declares and records every command it runs (its number) and every
// notification of its own events (-1 begin, -2 end). `onExecute`, when set, decides the result
// of a command (and may throw); otherwise commands answer true.
struct Module : CModule {
    static constexpr int32_t kBegin = -1;
    static constexpr int32_t kEnd = -2;

    explicit Module(const QString& moduleName) { SetName(moduleName); }
    ~Module() override {
        for (CScriptEvent* event : events) delete event;
        for (CScriptCommandInfo* info : commands) delete info;
        for (CScriptVariable* variable : variables) delete variable;
    }

    // Declares a command the way a module does.
    CScriptCommandInfo* DeclareCommand(const QString& commandName, int32_t id) {
        auto* info = new CScriptCommandInfo;
        info->SetName(commandName);
        info->SetModule(this);
        info->SetID(id);
        commands.push_back(info);
        return info;
    }
    // Publishes a CVarUINT under a name.
    CVarUINT* PublishVariable(const QString& variableName, uint32_t value) {
        auto* variable = new CVarUINT(value);
        variable->SetNameAndDescription(variableName, QString());
        variables.push_back(variable);
        return variable;
    }
    // Creates an event with default lines and adds it (AddScript).
    CScriptEvent* AnnounceEvent(const QString& eventName, int32_t id, const QStringList& lines = {}) {
        auto* event = new CScriptEvent(eventName, QStringLiteral("test event"), id, this);
        event->Lines() = lines;
        AddScript(event);
        return event;
    }
    size_t SubscriptionCount() const { return subscriptions.size(); }

    bool ExecuteCommand(int32_t commandId, const CParamList& params, const CParamList& eventArgs) override {
        calls.push_back(commandId);
        return onExecute ? onExecute(commandId, params, eventArgs) : true;
    }
    void OnEventScriptBegin(int32_t, const CParamList&) override { calls.push_back(kBegin); }
    void OnEventScriptEnd(int32_t, const CParamList&) override { calls.push_back(kEnd); }
    int32_t GetEventCount() override { return static_cast<int32_t>(bindings.size()); }
    void GetEventInfo(CEventBinding& record, int32_t index) override {
        record = bindings.at(static_cast<size_t>(index));
    }

    std::vector<int32_t> calls;
    std::function<bool(int32_t, const CParamList&, const CParamList&)> onExecute;
    std::vector<CEventBinding> bindings;
};

// A settings file in a temporary folder, the setup manager on it, a host, and workspaces with
// modules.
class World {
public:
    World() : store(dir.filePath(QStringLiteral("profile.ini"))), setups(&store), host(&store, &setups) {}
    // Destroys the modules last first, as the host does, while their workspaces still exist.
    ~World() {
        while (!modules.empty()) DestroyModule(*modules.back());
    }

    Workspace& AddWorkspace(const QString& workspaceName) {
        workspaces.push_back(std::make_unique<Workspace>(workspaceName, &setups));
        setups.AddWorkspace(workspaces.back().get());
        return *workspaces.back();
    }
    // A module attached to `workspace` and registered in it.
    Module& AddModule(Workspace& workspace, const QString& moduleName) {
        modules.push_back(std::make_unique<Module>(moduleName));
        Module& module = *modules.back();
        module.Attach(&workspace, &host);
        workspace.modules.push_back(&module);
        return module;
    }
    // Destroys a module, as the host does, after unregistering it from its workspace.
    void DestroyModule(Module& module) {
        for (auto& workspace : workspaces) std::erase(workspace->modules, &module);
        std::erase_if(modules, [&module](const std::unique_ptr<Module>& m) { return m.get() == &module; });
    }
    QString FilePath() const { return dir.filePath(QStringLiteral("profile.ini")); }

    QTemporaryDir dir;
    platform::CSettingsProfileStore store;
    CSetupManager setups;
    Host host;
    std::vector<std::unique_ptr<Workspace>> workspaces;
    std::vector<std::unique_ptr<Module>> modules;
};

}  // namespace scripttest
