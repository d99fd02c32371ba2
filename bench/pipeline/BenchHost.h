#pragma once
// The smallest host the motion detection module runs in: one kind of workspace that holds the
// host's core module "CorvanaCore" with its five events, and a host application with a real
// profile file. Recording requests are refused; the benchmarks use trigger type 0, which makes
// none.

#include "host/HostApplication.h"
#include "NullWorkspace.h"
#include "StandInCoreModule.h"
#include "module/CModule.h"
#include "platform/ProfileStore.h"
#include "script/ParamInfo.h"
#include "script/ScriptEvent.h"
#include "script/SetupManager.h"

#include <QObject>
#include <QString>
#include <algorithm>
#include <vector>

namespace bench {

// A workspace with the core module and the modules added to it.
class Workspace final : public NullWorkspace {
public:
    Workspace(const QString& name, CSetupManager* manager) : name_(name), manager_(manager) {
        core.Attach(this, nullptr);
    }

    void Notification4() override { core.CompileAll(); }
    CModule* FindModule(const QString& name) override {
        if (name == core.GetName()) return &core;
        for (CModule* module : modules)
            if (module->GetName() == name) return module;
        return nullptr;
    }
    CSetupManager* GetSetupManager() override { return manager_; }
    QString GetName() override { return name_; }
    bool IsActive() override { return true; }

    StandInCoreModule core;
    std::vector<CModule*> modules;

private:
    QString name_;
    CSetupManager* manager_;
};

// The host application: a profile file, the setup manager and a main window object.
class Host final : public CHostApplication {
public:
    explicit Host(const QString& iniFile) : profile(iniFile), manager(&profile) {}

    void AddDisplayItem(CDisplayItem*) override {}
    void RemoveDisplayItem(CDisplayItem*) override {}
    void ActivateDisplayItem(CDisplayItem*) override {}
    void Refresh(int) override {}
    void ShowDockedDialog(CDockedDlg*) override {}
    void HideDockedDialog(CDockedDlg*) override {}
    CSetupManager* GetWorkspaces() override { return &manager; }
    platform::CProfileStore* GetProfile() override { return &profile; }
    QObject* GetMainWindow() override { return &mainWindow; }

    platform::CSettingsProfileStore profile;
    CSetupManager manager;
    QObject mainWindow;
};

}  // namespace bench
