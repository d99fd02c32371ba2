#pragma once
// HeadlessHost: the host application, without a window of its own. It owns the profile store, the setup
// manager with its workspaces, the loaded module libraries and the modules they created, keeps
// the display items and docked dialogs that modules register (nothing is drawn or shown), and
// switches detection on through the docked main dialog's Detect button. A HostWindow attached
// with SetWindow draws the items and docks the dialogs.
// Everything here runs on the interface thread, except Refresh, AddRemoteWorkspace and the
// workspaces' own thread-safe operations.

#include "corvana/HostWindow.h"
#include "corvana/HostWorkspace.h"
#include "corvana/PluginLoader.h"
#include "host/HostApplication.h"
#include "platform/ProfileStore.h"
#include "script/SetupManager.h"

#include <QString>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

class CModule;

namespace corvana {

class EventLog;

class HeadlessHost final : public CHostApplication {
public:
    HeadlessHost(std::unique_ptr<platform::CProfileStore> profile, EventLog& log);
    ~HeadlessHost() override;  // Shutdown()
    HeadlessHost(const HeadlessHost&) = delete;
    HeadlessHost& operator=(const HeadlessHost&) = delete;

    // Adds a workspace with its core module; names are unique.
    HostWorkspace* AddWorkspace(const QString& name, const RecordingOptions& options);
    std::vector<HostWorkspace*> Workspaces() const;
    // Appends a workspace of another host (a site link's proxy, not owned; valid until Shutdown)
    // to the workspace list, after the host's own, and tells the window. Any thread, also while
    // modules walk the list. Shutdown removes it from the list.
    void AddRemoteWorkspace(CWorkspace* workspace);

    // Keeps a loaded module library; CreateModules makes its modules.
    void AddLibrary(std::unique_ptr<PluginLibrary> library);
    // For every workspace, one module of every library: Initialize, Attach, Create. False, with
    // a one-line `error`, when a library gives no module.
    bool CreateModules(QString* error);
    // The same for one workspace added later (before StartModules).
    bool CreateModules(HostWorkspace* workspace, QString* error);
    // Adds a module made by the caller, which the host owns from now on: Attach, Create.
    void AddModule(HostWorkspace* workspace, CModule* module);
    // Loads the user variables, compiles the core modules' events and starts every module, in
    // workspace order.
    void StartModules();
    // Processes interface events until every module takes commands: watched modules are asked
    // (ModuleProbe), the others are given a second, their start delay.
    void WaitUntilModulesReady();
    // Clicks the Detect button of every docked "Motion Detection" dialog whose detection is off
    // and processes interface events until detection is on. Returns the number of clicks.
    int SwitchDetectionOn();
    // Every module: WaitForEvents, then each is destroyed; then the workspaces with their core
    // modules; then the libraries are unloaded. Every frame thread must have ended.
    void Shutdown();

    // Attaches the window (null: none) before StartModules and detaches it after Shutdown; the
    // items, dialogs and workspaces of other hosts already registered are passed to a window
    // attached later.
    void SetWindow(HostWindow* window);

    CSetupManager& Manager() { return manager_; }
    const std::vector<CDockedDlg*>& DockedDialogs() const { return docked_; }
    const std::vector<CDisplayItem*>& DisplayItems() const { return items_; }

    // ---- CHostApplication ------------------------------------------------------------------
    void AddDisplayItem(CDisplayItem* item) override;
    void RemoveDisplayItem(CDisplayItem* item) override;
    void ActivateDisplayItem(CDisplayItem* item) override;
    void Refresh(int) override;  // passed to the window, if any
    void ShowDockedDialog(CDockedDlg* dialog) override;
    void HideDockedDialog(CDockedDlg* dialog) override;
    CSetupManager* GetWorkspaces() override { return &manager_; }
    platform::CProfileStore* GetProfile() override { return profile_.get(); }
    QObject* GetMainWindow() override { return mainWindow_.load(); }  // null without a window

private:
    struct OwnedModule {
        HostWorkspace* workspace;
        CModule* module;
    };
    void WatchDetectButton(CDockedDlg* dialog);
    ModuleProbe ProbeFor(CDockedDlg* dialog) const;
    // Processes interface events until `done` answers true or `limit` has passed.
    template <typename Done>
    static void ProcessEventsUntil(Done done, std::chrono::milliseconds limit);

    std::unique_ptr<platform::CProfileStore> profile_;
    EventLog& log_;
    CSetupManager manager_;
    std::vector<std::unique_ptr<PluginLibrary>> libraries_;
    std::vector<std::unique_ptr<HostWorkspace>> workspaces_;
    std::vector<OwnedModule> modules_;
    std::mutex remotesMutex_;
    std::vector<CWorkspace*> remotes_;  // under remotesMutex_
    std::vector<CDockedDlg*> docked_;
    std::vector<CDisplayItem*> items_;
    CDisplayItem* activeItem_ = nullptr;
    std::atomic<HostWindow*> window_{nullptr};
    std::atomic<QObject*> mainWindow_{nullptr};
    std::chrono::steady_clock::time_point started_;
};

}  // namespace corvana
