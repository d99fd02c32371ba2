// CMotionDetectionModule: construction, destruction and the host's activity query. Its other
// jobs live in files named after them: SettingsPersistence.cpp, ScriptCommands.cpp,
// ImageIntake.cpp and DetectionEvaluation.cpp.
#include "MotionDetectionModule.h"

#include "MotionDetectionDisplay.h"
#include "MotionDetectionDlg.h"
#include "MotionDetectionROIDlg.h"
#include "NewOrNull.h"
#include "RawImageManager.h"
#include "host/HostApplication.h"
#include "platform/DebugOutput.h"
#include "script/ScriptCommandInfo.h"

CMotionDetectionModule::CMotionDetectionModule() {
    SetName(QStringLiteral("Motion Detection"));
    SetDLLName(QStringLiteral("MotionDetection.dll"));
    MainDialog = NewOrNull<CMotionDetectionDlg>("Motion Detection: no main dialog", this);
    RoiDialog = NewOrNull<CMotionDetectionROIDlg>("Motion Detection: no ROI dialog", this);
    Display = NewOrNull<CMotionDetectionDisplay>("Motion Detection: no display", this);
    ReferenceImage = NewOrNull<CRawImageManager>("Motion Detection: no reference image", this);
}

CMotionDetectionModule::~CMotionDetectionModule() {
    try {
        CommandsEnabled = false;
        StopStartDelay();
        // No host event may reach the module while it comes apart: detach every line it added.
        // Each removal recompiles the host's event under its lock, so a firing in progress
        // finishes first.
        DetachImageBinding();
        UnsubscribeEvents();
        // A module that never loaded its settings holds only built-in values: saving them would
        // overwrite what the user stored.
        if (settingsLoaded_) SaveSettings();
        if (host != nullptr) {
            if (Display != nullptr) host->RemoveDisplayItem(Display);
            if (RoiDialog != nullptr) host->HideDockedDialog(RoiDialog);
            if (MainDialog != nullptr) host->HideDockedDialog(MainDialog);
        }
        // The worker may be evaluating a frame that calls into the dialogs: finish it first.
        if (Display != nullptr) Display->StopWorker();
    } catch (...) {
        platform::OutputCaughtException("Motion Detection: shutting down");
    }
    delete RoiDialog;
    RoiDialog = nullptr;
    delete MainDialog;
    MainDialog = nullptr;
    delete Display;
    Display = nullptr;
    delete ReferenceImage;
    ReferenceImage = nullptr;
    commands.clear();
    for (CScriptCommandInfo* command : {MotionDetectCommand, QuerySaveCommand, RecordStartCommand, RecordStopCommand})
        delete command;
}

void CMotionDetectionModule::StopMarking(int32_t) {
    std::lock_guard lock(ModuleLock);
    MarkFramesActive = false;
}

bool CMotionDetectionModule::QueryActivity(CModuleActivity& activity) const {
    activity.acceptsCommands = CommandsEnabled;
    activity.processing = DetectOn;
    activity.processedFrames = Display != nullptr ? Display->MeasuredFrames() : 0;
    activity.idleReasons = Display != nullptr ? Display->IdleReasons() : 0;
    activity.busy = Display != nullptr && Display->IsWorkerBusy();
    return true;
}
