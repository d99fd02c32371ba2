// Start (slot 4), the one-second start delay, the binding of "Motion Detect" to the host's image
// event, and the intake of each frame into the display's hand-over.
#include "MotionDetectionModule.h"

#include "HostNames.h"
#include "MotionDetectionDisplay.h"
#include "MotionDetectionDlg.h"
#include "MotionDetectionROIDlg.h"
#include "host/HostApplication.h"
#include "host/Workspace.h"
#include "script/ScriptEvent.h"
#include "script/SetupManager.h"
#include "zorvex/ZImage.h"

#include <chrono>

void CMotionDetectionModule::Start() {
    // The workspace goes to the dialogs and the display item first; settings are loaded only after
    // that, and the dialogs are refreshed from them last, so they show the loaded values.
    if (RoiDialog != nullptr) RoiDialog->SetWorkspace(workspace);
    if (MainDialog != nullptr) MainDialog->SetWorkspace(workspace);
    if (host != nullptr && MainDialog != nullptr) host->ShowDockedDialog(MainDialog);
    if (Display != nullptr) {
        Display->SetItemWorkspace(workspace);
        if (host != nullptr) host->AddDisplayItem(Display);
    }
    LoadSettings();
    if (MainDialog != nullptr) MainDialog->RefreshFromModule();
    if (RoiDialog != nullptr) RoiDialog->ShowSettings();

    // Any earlier delay thread is stopped and joined first; assigning a new thread to a
    // still-joinable std::thread would call std::terminate.
    StopStartDelay();
    {
        std::lock_guard lock(startDelayMutex_);
        // The flag is cleared under the lock before the new thread starts, otherwise the new wait
        // would see the old stop request and return at once.
        startDelayStop_ = false;
    }
    // Commands are ignored for the first second. The thread ends with the module at the latest.
    startDelay_ = std::thread([this] {
        std::unique_lock lock(startDelayMutex_);
        // wait_for with a predicate returns false only when the full second passes without a stop;
        // a stop during the wait leaves CommandsEnabled untouched.
        if (!startDelayWake_.wait_for(lock, std::chrono::milliseconds(1000), [this] { return startDelayStop_; }))
            CommandsEnabled = true;
    });
    MarkFramesActive = true;
    CModule::Start();
}

void CMotionDetectionModule::StopStartDelay() {
    {
        std::lock_guard lock(startDelayMutex_);
        // Setting the flag under the same mutex before notify_all means the waiting thread cannot
        // miss the wake-up between testing the predicate and blocking.
        startDelayStop_ = true;
    }
    startDelayWake_.notify_all();
    if (startDelay_.joinable()) startDelay_.join();
}

QString CMotionDetectionModule::ImageBindingLine() const {
    // Example: workspace "W1" and module "MD" give "W1:MD:Motion Detect,image".
    return workspace->GetName() + QLatin1Char(':') + GetName() + QStringLiteral(":Motion Detect,image");
}

void CMotionDetectionModule::EditImageBinding(const QString& eventName, bool add) {
    const QString line = ImageBindingLine();
    if (CModule* core = workspace->FindModule(kCoreModule)) {
        if (CScriptEvent* event = core->FindEvent(eventName)) {
            QStringList& lines = event->Lines();
            // Adding skips a line that is already present, so repeated calls keep one binding;
            // removing drops every copy.
            if (!add)
                lines.removeAll(line);
            else if (!lines.contains(line))
                lines.append(line);
        }
    }
    // EndModuleAccess runs on every path, also when the core module or the event is missing.
    workspace->EndModuleAccess();
}

void CMotionDetectionModule::SetImageSource(bool fromCamera) {
    if (workspace == nullptr) return;
    CSetupManager* manager = host != nullptr ? host->GetWorkspaces() : nullptr;
    if (manager != nullptr) manager->NotifyAllWorkspaces5();
    // Exactly one event keeps the binding: true adds it to the camera event and removes it from
    // the playback event, and false does the reverse.
    EditImageBinding(kCameraEvent, fromCamera);
    EditImageBinding(kPlaybackEvent, !fromCamera);
    SubscribedToCamera = fromCamera;
    if (manager != nullptr) {
        manager->NotifyAllWorkspaces27();
        manager->NotifyAllWorkspaces4();
    }
}

void CMotionDetectionModule::DetachImageBinding() {
    if (workspace == nullptr) return;
    const QString line = ImageBindingLine();
    if (CModule* core = workspace->FindModule(kCoreModule)) {
        for (const QString& eventName : {kCameraEvent, kPlaybackEvent})
            if (CScriptEvent* event = core->FindEvent(eventName)) event->RemoveScriptLine(line);
    }
    workspace->EndModuleAccess();
}

void CMotionDetectionModule::IntakeFrame(const ZImage* frame) {
    if (frame == nullptr) return;
    // The timestamp counts also for a frame that the hand-over drops.
    LastFrameSeconds = frame->GetTimestamp();
    LastFrameMilliseconds = frame->GetTimestampMS();
    LastFrameMicroseconds = frame->GetTimestampUS();
    if (Display != nullptr) {
        Display->HandOverFrame(frame);
        // The view is refreshed only while the host shows the item, whether or not the hand-over
        // kept the frame.
        if (Display->IsItemVisible() && host != nullptr) host->Refresh(1);
    }
}
