/*
 * Hosts plugin modules without a main window. It owns the workspaces, libraries and created
 * modules, and registers workspaces with the manager. Display items, docked dialogs and remote
 * workspaces are forwarded to a HostWindow, and SetWindow replays the current lists when one is
 * attached. StartModules starts only the modules created so far, so CreateModules comes first.
 * WaitUntilModulesReady and SwitchDetectionOn pump the Qt event loop until their condition holds
 * or kReadyLimit passes. Shutdown, which the destructor also runs, tears things down in reverse
 * order.
 */
#include "corvana/HeadlessHost.h"

#include "corvana/EventLog.h"
#include "module/CModule.h"
#include "ui/DockedDlg.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <algorithm>
#include <thread>

namespace corvana {
namespace {

const QString kDetectionDialog = QStringLiteral("Motion Detection");
// Control id of the detection button inside that dialog.
constexpr uint16_t kDetectButton = 14551;
// A module the host cannot ask ignores commands for this long after Start.
constexpr std::chrono::milliseconds kStartDelay(1100);
// Longest wait for modules to take commands or to switch detection on.
constexpr std::chrono::milliseconds kReadyLimit(10'000);

}  // namespace

HeadlessHost::HeadlessHost(std::unique_ptr<platform::CProfileStore> profile, EventLog& log)
    : profile_(std::move(profile)), log_(log), manager_(profile_.get()) {}

HeadlessHost::~HeadlessHost() { Shutdown(); }

HostWorkspace* HeadlessHost::AddWorkspace(const QString& name, const RecordingOptions& options) {
    // The host owns the workspace; the manager gets only a pointer to it.
    workspaces_.push_back(std::make_unique<HostWorkspace>(name, &manager_, options, log_));
    manager_.AddWorkspace(workspaces_.back().get());
    return workspaces_.back().get();
}

std::vector<HostWorkspace*> HeadlessHost::Workspaces() const {
    std::vector<HostWorkspace*> list;
    for (const auto& workspace : workspaces_) list.push_back(workspace.get());
    return list;
}

// remotes_ is guarded by remotesMutex_, which SetWindow also takes while replaying the list.
void HeadlessHost::AddRemoteWorkspace(CWorkspace* workspace) {
    std::lock_guard lock(remotesMutex_);
    remotes_.push_back(workspace);
    manager_.AddWorkspace(workspace);
    if (HostWindow* window = window_.load()) window->RemoteWorkspaceAdded(workspace);
}

void HeadlessHost::AddLibrary(std::unique_ptr<PluginLibrary> library) { libraries_.push_back(std::move(library)); }

bool HeadlessHost::CreateModules(QString* error) {
    // Stops at the first failure; modules already created stay in modules_ for Shutdown to remove.
    for (const auto& workspace : workspaces_)
        if (!CreateModules(workspace.get(), error)) return false;
    return true;
}

bool HeadlessHost::CreateModules(HostWorkspace* workspace, QString* error) {
    for (const auto& library : libraries_) {
        // Each library is initialized once per workspace, so two workspaces and three libraries
        // yield six modules.
        CModule* module = library->Initialize();
        if (module == nullptr) {
            if (error != nullptr) *error = QStringLiteral("'%1' gave no module").arg(library->Path());
            return false;
        }
        AddModule(workspace, module);
    }
    return true;
}

void HeadlessHost::AddModule(HostWorkspace* workspace, CModule* module) {
    // The module is recorded, attached and added to the workspace before Create runs.
    modules_.push_back({workspace, module});
    module->Attach(workspace, this);
    workspace->AddModule(module);
    module->Create();
}

void HeadlessHost::StartModules() {
    // Variables are loaded before anything starts, and core modules start before plugin modules;
    // started_ is the reference point for kStartDelay.
    manager_.LoadVariables();
    for (const auto& workspace : workspaces_) workspace->Core().Start();
    for (const OwnedModule& owned : modules_) owned.module->Start();
    started_ = std::chrono::steady_clock::now();
}

template <typename Done>
void HeadlessHost::ProcessEventsUntil(Done done, std::chrono::milliseconds limit) {
    // Polls every 5 ms and returns on success or at the deadline without saying which happened.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        QCoreApplication::processEvents();
        // done is checked after processing events, so a condition met by queued events is seen at
        // once.
        if (done() || std::chrono::steady_clock::now() >= deadline) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void HeadlessHost::WaitUntilModulesReady() {
    bool anyUnknown = false;
    // If any module cannot be probed, readiness waits for kStartDelay: after starting at t, ready
    // stays false until t+1.1 s, even when every module accepts commands.
    for (const OwnedModule& owned : modules_) anyUnknown = anyUnknown || !ModuleProbe(owned.module).Known();
    const auto ready = [&] {
        if (anyUnknown && std::chrono::steady_clock::now() - started_ < kStartDelay) return false;
        return std::all_of(modules_.begin(), modules_.end(),
                           [](const OwnedModule& owned) { return ModuleProbe(owned.module).AcceptsCommands(); });
    };
    ProcessEventsUntil(ready, kReadyLimit);
}

int HeadlessHost::SwitchDetectionOn() {
    std::vector<ModuleProbe> switched;
    for (CDockedDlg* dialog : docked_) {
        if (dialog->GetDialogName() != kDetectionDialog) continue;
        const ModuleProbe probe = ProbeFor(dialog);
        // Only detection dialogs whose module reports detection off get a posted click.
        if (probe.DetectionOn()) continue;
        PostButtonClick(dialog, kDetectButton);
        switched.push_back(probe);
    }
    ProcessEventsUntil(
        [&] {
            return std::all_of(switched.begin(), switched.end(),
                               [](const ModuleProbe& probe) { return !probe.Known() || probe.DetectionOn(); });
        },
        kReadyLimit);
    // Counts the clicks posted, not the switches confirmed.
    return static_cast<int>(switched.size());
}

void HeadlessHost::Shutdown() {
    // Every module finishes its pending events before any module is removed or deleted.
    for (const OwnedModule& owned : modules_) owned.module->WaitForEvents();
    for (const OwnedModule& owned : modules_) {
        owned.workspace->RemoveModule(owned.module);
        delete owned.module;  // the module's own virtual destructor
    }
    modules_.clear();
    // Core events are drained after the plugin modules are gone and before the workspaces leave
    // the manager.
    for (const auto& workspace : workspaces_) workspace->Core().WaitForEvents();
    for (const auto& workspace : workspaces_) manager_.RemoveWorkspace(workspace.get());
    {
        std::lock_guard lock(remotesMutex_);
        for (CWorkspace* remote : remotes_) manager_.RemoveWorkspace(remote);
        remotes_.clear();
    }
    workspaces_.clear();
    // Libraries are released last, after the modules they created have been deleted.
    libraries_.clear();
}

// ---- Display items and docked dialogs -----------------------------------------------------------

void HeadlessHost::SetWindow(HostWindow* window) {
    window_ = window;
    mainWindow_ = window != nullptr ? window->WindowObject() : nullptr;
    if (window == nullptr) return;
    // Replays state in this order: items, then the active item, then dialogs, then remotes.
    for (CDisplayItem* item : items_) window->DisplayItemAdded(item);
    if (activeItem_ != nullptr) window->DisplayItemActivated(activeItem_);
    for (CDockedDlg* dialog : docked_) window->DockedDialogShown(dialog);
    // One appended meanwhile may reach the window twice; it lists each once.
    std::lock_guard lock(remotesMutex_);
    for (CWorkspace* remote : remotes_) window->RemoteWorkspaceAdded(remote);
}

void HeadlessHost::AddDisplayItem(CDisplayItem* item) {
    // Null and duplicate items are ignored.
    if (item == nullptr || std::find(items_.begin(), items_.end(), item) != items_.end()) return;
    items_.push_back(item);
    if (HostWindow* window = window_.load()) window->DisplayItemAdded(item);
}

void HeadlessHost::RemoveDisplayItem(CDisplayItem* item) {
    // An item that is not listed is ignored, and the window hears nothing.
    if (std::erase(items_, item) == 0) return;
    // Clearing the active item keeps SetWindow from replaying a removed item.
    if (activeItem_ == item) activeItem_ = nullptr;
    if (HostWindow* window = window_.load()) window->DisplayItemRemoved(item);
}

void HeadlessHost::ActivateDisplayItem(CDisplayItem* item) {
    activeItem_ = item;
    if (HostWindow* window = window_.load()) window->DisplayItemActivated(item);
}

void HeadlessHost::Refresh(int) {
    if (HostWindow* window = window_.load()) window->RefreshRequested();
}

void HeadlessHost::ShowDockedDialog(CDockedDlg* dialog) {
    if (dialog == nullptr || std::find(docked_.begin(), docked_.end(), dialog) != docked_.end()) return;
    docked_.push_back(dialog);
    if (dialog->GetDialogName() == kDetectionDialog) WatchDetectButton(dialog);
    if (HostWindow* window = window_.load()) window->DockedDialogShown(dialog);
}

void HeadlessHost::HideDockedDialog(CDockedDlg* dialog) {
    if (std::erase(docked_, dialog) == 0) return;
    if (HostWindow* window = window_.load()) window->DockedDialogHidden(dialog);
}

// Matches on workspace and module name and returns the first hit, or an unknown probe when none
// matches.
ModuleProbe HeadlessHost::ProbeFor(CDockedDlg* dialog) const {
    for (const OwnedModule& owned : modules_)
        if (owned.workspace == dialog->GetWorkspace() && owned.module->GetName() == dialog->GetModuleName())
            return ModuleProbe(owned.module);
    return ModuleProbe(nullptr);
}

void HeadlessHost::WatchDetectButton(CDockedDlg* dialog) {
    auto* button = qobject_cast<QAbstractButton*>(dialog->Control(kDetectButton));
    CWorkspace* workspace = dialog->GetWorkspace();
    // Without the button or a workspace nothing is logged for this dialog.
    if (button == nullptr || workspace == nullptr) return;
    // The name is copied now so that the handler can use it later.
    const QString name = workspace->GetName();
    // The module switches detection in its own click handler, connected before this one.
    QObject::connect(button, &QAbstractButton::clicked, button, [this, dialog, name] {
        const ModuleProbe probe = ProbeFor(dialog);
        // Logs only when the module can be probed, writing its detection state after the click.
        if (probe.Known())
            log_.Write(name, probe.DetectionOn() ? QStringLiteral("detection on") : QStringLiteral("detection off"));
    });
}

}  // namespace corvana
