#pragma once
// The stand-in host shared by the tests and the benchmarks: a workspace that holds the host's
// core module "CorvanaCore" with its five events and the modules added to it, and keeps a
// recording state, bookmarks and counts of what a module asked of it; and a host application
// with a real profile file and the setup manager. Everything else answers as NullWorkspace does.

#include "NullWorkspace.h"
#include "StandInCoreModule.h"
#include "host/HostApplication.h"
#include "host/SequenceEvent.h"
#include "platform/ProfileStore.h"
#include "script/SetupManager.h"
#include "zorvex/ZSequence.h"

#include <QObject>
#include <QString>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace standin {

class Workspace final : public NullWorkspace {
public:
    Workspace(const QString& name, CSetupManager* manager) : name_(name), manager_(manager) {
        core.Attach(this, nullptr);
    }

    void Notification4() override {
        ++notify4;
        core.CompileAll();  // the host recompiles its scripts after a subscription change
    }
    void Notification5() override { ++notify5; }
    void Notification27() override { ++notify27; }
    CModule* FindModule(const QString& name) override {
        if (name == core.GetName()) return &core;
        for (CModule* m : modules)
            if (m->GetName() == name) return m;
        return nullptr;
    }
    CSetupManager* GetSetupManager() override { return manager_; }
    QString GetName() override { return name_; }
    void EndModuleAccess() override { ++endAccess; }
    ZSequence* GetSequence() override { return hasSequence ? &sequence : nullptr; }
    void AddSequenceEvent(const CSequenceEvent& event) override {
        std::lock_guard lock(mutex_);
        bookmarks.push_back(event);
    }
    bool IsActive() override { return true; }
    bool CanStartRecording() override { return !refuse && !recording; }
    bool CanStopRecording() override { return !refuse && recording; }
    void StartRecording() override {
        if (throwOnStart) throw std::runtime_error("disk full");
        WaitWhileBlocked();
        recording = true;
        ++starts;
    }
    void StopRecording() override {
        recording = false;
        ++stops;
    }
    bool CanTriggerPrePost() override { return !refuse; }
    void TriggerPrePost() override { ++prePosts; }

    std::vector<CSequenceEvent> Bookmarks() {
        std::lock_guard lock(mutex_);
        return bookmarks;
    }

    // StartRecording waits while blocked: keeps the detection worker busy on demand.
    void Block() {
        std::lock_guard lock(mutex_);
        blocked_ = true;
    }
    void Unblock() {
        {
            std::lock_guard lock(mutex_);
            blocked_ = false;
        }
        unblocked_.notify_all();
    }
    bool WaitUntilInStart() {
        for (int i = 0; i < 2000 && !inStart; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return inStart;
    }

    StandInCoreModule core;
    std::vector<CModule*> modules;
    std::atomic<bool> recording{false};
    std::atomic<bool> refuse{false};
    std::atomic<bool> hasSequence{true};
    std::atomic<int> starts{0}, stops{0}, prePosts{0};
    std::atomic<int> notify4{0}, notify5{0}, notify27{0}, endAccess{0};
    std::atomic<bool> inStart{false};
    std::atomic<bool> throwOnStart{false};  // StartRecording throws
    ZSequence sequence;

private:
    void WaitWhileBlocked() {
        std::unique_lock lock(mutex_);
        inStart = blocked_;
        unblocked_.wait(lock, [this] { return !blocked_; });
    }

    QString name_;
    CSetupManager* manager_;
    std::mutex mutex_;
    std::condition_variable unblocked_;
    bool blocked_ = false;
    std::vector<CSequenceEvent> bookmarks;
};

class Host final : public CHostApplication {
public:
    explicit Host(const QString& iniFile) : profile(iniFile), manager(&profile) {}

    void AddDisplayItem(CDisplayItem* item) override { items.push_back(item); }
    void RemoveDisplayItem(CDisplayItem* item) override { std::erase(items, item); }
    void ActivateDisplayItem(CDisplayItem* item) override { activated = item; }
    void Refresh(int) override { ++refreshes; }
    void ShowDockedDialog(CDockedDlg* dialog) override { docked.push_back(dialog); }
    void HideDockedDialog(CDockedDlg* dialog) override { std::erase(docked, dialog); }
    CSetupManager* GetWorkspaces() override { return &manager; }
    platform::CProfileStore* GetProfile() override { return replacedProfile != nullptr ? replacedProfile : &profile; }
    QObject* GetMainWindow() override { return &mainWindow; }

    platform::CSettingsProfileStore profile;
    platform::CProfileStore* replacedProfile = nullptr;  // while set, the store GetProfile gives
    CSetupManager manager;
    QObject mainWindow;
    std::vector<CDisplayItem*> items;
    std::vector<CDockedDlg*> docked;
    CDisplayItem* activated = nullptr;
    std::atomic<int> refreshes{0};
};

}  // namespace standin
