#pragma once
// A small stand-in host for the module tests: workspaces with a recording state and the host's
// core module "CorvanaCore" with its five events, a host application with a real profile file,
// and a harness that creates, attaches and starts motion detection modules and fires frames
// through the real image events.

#include "MotionDetectionDisplay.h"
#include "MotionDetectionDlg.h"
#include "MotionDetectionModule.h"
#include "host/HostApplication.h"
#include "host/SequenceEvent.h"
#include "NullWorkspace.h"
#include "StandInCoreModule.h"
#include "platform/ProfileStore.h"
#include "script/ParamInfo.h"
#include "script/ScriptEvent.h"
#include "script/ScriptVariable.h"
#include "script/SetupManager.h"
#include "zorvex/ZImage.h"
#include "zorvex/ZSequence.h"

#include <QCoreApplication>
#include <QObject>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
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
    platform::CProfileStore* GetProfile() override { return &profile; }
    QObject* GetMainWindow() override { return &mainWindow; }

    platform::CSettingsProfileStore profile;
    CSetupManager manager;
    QObject mainWindow;
    std::vector<CDisplayItem*> items;
    std::vector<CDockedDlg*> docked;
    CDisplayItem* activated = nullptr;
    std::atomic<int> refreshes{0};
};

// A BGR24 frame filled with one gray level, with a square of another level at (x, y).
inline ZImage* MakeFrame(uint32_t width, uint32_t height, uint8_t level, int32_t seconds = 0) {
    ZImage* image = ZImage::CreateZImage();
    image->ReallocateImage(width, height, 8, 8, Z_FORMAT_BGR24);
    std::fill_n(image->GetRedChannel(), image->GetImageSizeBytes(), level);
    image->SetTimestamp(seconds, 0, 0);
    return image;
}

inline void PaintSquare(ZImage* image, uint32_t x0, uint32_t y0, uint32_t size, uint8_t level) {
    for (uint32_t y = y0; y < y0 + size && y < image->GetImageHeight(); ++y)
        for (uint32_t x = x0; x < x0 + size && x < image->GetImageWidth(); ++x)
            std::fill_n(image->GetRedChannel() + (size_t{y} * image->GetImageWidth() + x) * 3, 3, level);
}

struct FrameDeleter {
    void operator()(ZImage* image) const { ZImage::DeleteZImage(image); }
};
using Frame = std::unique_ptr<ZImage, FrameDeleter>;

// Workspaces with one motion detection module each, attached, created and started.
class Harness {
public:
    explicit Harness(const QStringList& names = {QStringLiteral("Camera 1")}, const QString& iniFile = {})
        : host_(iniFile.isEmpty() ? dir_.filePath("profile.ini") : iniFile) {
        previousDataHome_ = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", dir_.filePath("data").toUtf8());
        for (const QString& name : names) {
            auto ws = std::make_unique<Workspace>(name, &host_.manager);
            host_.manager.AddWorkspace(ws.get());
            workspaces_.push_back(std::move(ws));
        }
        for (auto& ws : workspaces_) {
            auto* module = new CMotionDetectionModule();
            ws->modules.push_back(module);
            modules_.push_back(module);
        }
    }

    ~Harness() {
        for (size_t i = 0; i < modules_.size(); ++i) Destroy(static_cast<int>(i));
        for (auto& ws : workspaces_) host_.manager.RemoveWorkspace(ws.get());
        QCoreApplication::sendPostedEvents();
        if (previousDataHome_.isEmpty()) qunsetenv("XDG_DATA_HOME");
        else qputenv("XDG_DATA_HOME", previousDataHome_);
    }

    // Attach, Create and Start, then enable commands without waiting for the start delay.
    void Start(int i = 0, bool enableCommands = true) {
        CMotionDetectionModule& m = Module(i);
        m.Attach(workspaces_[i].get(), &host_);
        m.Create();
        m.Start();
        if (enableCommands) m.CommandsEnabled = true;
    }
    void StartAll() {
        for (size_t i = 0; i < modules_.size(); ++i) Start(static_cast<int>(i));
    }

    // Switches detection on through the main dialog's Detect button handler.
    void DetectOn(int i = 0) {
        if (!Module(i).DetectOn) Module(i).MainDialog->OnDetect();
    }

    // Fires a frame through the workspace's camera or playback image event.
    void Fire(ZImage* frame, int i = 0, bool camera = true) {
        CVarImage variable;
        variable.SetImage(frame);
        const CParamList args{CCommandParam(&variable)};
        StandInCoreModule& core = workspaces_[i]->core;
        (camera ? core.imageCaptured : core.sequenceRead)->Fire(args);
    }

    // Fires a frame and waits until the worker has measured it.
    void FireAndMeasure(ZImage* frame, int i = 0, bool camera = true) {
        Fire(frame, i, camera);
        WaitIdle(i);
    }

    void WaitIdle(int i = 0) {
        while (Module(i).Display->IsWorkerBusy()) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }

    // Delivers posted window messages (detection toggles, ROI refreshes).
    static void DeliverPosted() { QCoreApplication::sendPostedEvents(); }

    void Destroy(int i) {
        if (modules_[i] == nullptr) return;
        modules_[i]->WaitForEvents();
        std::erase(workspaces_[i]->modules, modules_[i]);
        delete static_cast<CModule*>(modules_[i]);
        modules_[i] = nullptr;
    }

    CMotionDetectionModule& Module(int i = 0) { return *modules_[i]; }
    Workspace& Ws(int i = 0) { return *workspaces_[i]; }
    Host& HostApp() { return host_; }
    QString Dir() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    QByteArray previousDataHome_;
    Host host_;
    std::vector<std::unique_ptr<Workspace>> workspaces_;
    std::vector<CMotionDetectionModule*> modules_;
};

}  // namespace standin
