#pragma once
// The harness of the module tests: motion detection modules in the shared stand-in host
// (tests/support/TestHost.h), created, attached and started, with frames fired through the real
// image events.

#include "MotionDetectionDisplay.h"
#include "MotionDetectionDlg.h"
#include "MotionDetectionModule.h"
#include "TestHost.h"
#include "script/ParamInfo.h"
#include "script/ScriptEvent.h"
#include "script/ScriptVariable.h"
#include "zorvex/ZImage.h"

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
        if (previousDataHome_.isEmpty())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", previousDataHome_);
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
