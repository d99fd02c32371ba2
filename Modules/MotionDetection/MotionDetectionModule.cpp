#include "MotionDetectionModule.h"

#include "MotionDetectionDisplay.h"
#include "MotionDetectionDlg.h"
#include "MotionDetectionROIDlg.h"
#include "RawImageManager.h"
#include "SettingDialogs.h"
#include "SettingsTable.h"
#include "host/HostApplication.h"
#include "host/SequenceEvent.h"
#include "host/Workspace.h"
#include "platform/ProfileStore.h"
#include "platform/WindowMessages.h"
#include "script/ScriptCommandInfo.h"
#include "script/ScriptEvent.h"
#include "script/ScriptVariable.h"
#include "script/SetupManager.h"
#include "script/TimestampText.h"
#include "zorvex/ZImage.h"
#include "zorvex/ZSequence.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace {

const QString kCoreModule = QStringLiteral("CorvanaCore");
const QString kCameraEvent = QStringLiteral("On Image Captured");
const QString kPlaybackEvent = QStringLiteral("On Sequence Image Read");

template <typename T>
T* NewOrNull() {
    try {
        return new T();
    } catch (...) {
        return nullptr;
    }
}

template <typename T, typename Arg>
T* NewOrNull(Arg arg) {
    try {
        return new T(arg);
    } catch (...) {
        return nullptr;
    }
}

}  // namespace

CMotionDetectionModule::CMotionDetectionModule() {
    SetName(QStringLiteral("Motion Detection"));
    SetDLLName(QStringLiteral("MotionDetection.dll"));
    MainDialog = NewOrNull<CMotionDetectionDlg>(this);
    RoiDialog = NewOrNull<CMotionDetectionROIDlg>(this);
    Display = NewOrNull<CMotionDetectionDisplay>(this);
    ReferenceImage = NewOrNull<CRawImageManager>(this);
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

template <typename Action>
void CMotionDetectionModule::ForEachTarget(Action action) {
    if (!Broadcast) {
        if (workspace != nullptr) action(workspace);
        return;
    }
    CSetupManager* manager = host != nullptr ? host->GetWorkspaces() : nullptr;
    if (manager == nullptr) return;
    for (int32_t i = 0; i < manager->GetWorkspaceCount(); ++i)
        if (CWorkspace* target = manager->GetWorkspace(i)) action(target);
}

// ---- Commands and bindings ------------------------------------------------------------------

void CMotionDetectionModule::CreateCommands() {
    struct Declaration {
        CScriptCommandInfo** field;
        int32_t id;
        const char* name;
        const char* description;
        const char* text;
        const char* paramType;
        const char* paramName;
        const char* paramText;
    };
    const Declaration declarations[] = {
        {&MotionDetectCommand, CMD_MOTION_DETECT, "Motion Detect", "Motion Detection for an image.",
         "Motion  Detect in [PARAM].", "CVarImage", "image", "The image to Motion Detection."},
        {&QuerySaveCommand, CMD_QUERY_SAVE, "Query Save", "Set keep image to save", "Keep image at [PARAM].",
         "CVarBool", "keep", "Keep image to save."},
        {&RecordStartCommand, CMD_RECORD_START, "Record Start", "Start to Record.", "Record Start.", nullptr,
         nullptr, nullptr},
        {&RecordStopCommand, CMD_RECORD_STOP, "Record Stop", "Stop to Record.", "Record Stop.", nullptr, nullptr,
         nullptr},
    };
    for (const Declaration& d : declarations) {
        if (*d.field != nullptr) continue;  // created once
        auto* info = NewOrNull<CScriptCommandInfo>();
        if (info == nullptr) continue;
        info->SetName(QString::fromUtf8(d.name));
        info->SetDescription(QString::fromUtf8(d.description));
        info->SetText(QString::fromUtf8(d.text));
        info->SetModule(this);
        info->SetID(d.id);
        if (d.paramType != nullptr)
            info->AddParam(QString::fromUtf8(d.paramType), QString::fromUtf8(d.paramName),
                           QString::fromUtf8(d.paramText));
        *d.field = info;
        commands.push_back(info);
    }
}

int32_t CMotionDetectionModule::GetEventCount() { return 3; }

void CMotionDetectionModule::GetEventInfo(CEventBinding& record, int32_t index) {
    switch (index) {
    case 0: record = {GetName() + QStringLiteral(":Query Save,save"), kCoreModule, QStringLiteral("On Query Save Image")}; break;
    case 1: record = {GetName() + QStringLiteral(":Record Start"), kCoreModule, QStringLiteral("On Recording Started")}; break;
    case 2: record = {GetName() + QStringLiteral(":Record Stop"), kCoreModule, QStringLiteral("On Stop Recording")}; break;
    default: record = CEventBinding{}; break;
    }
}

bool CMotionDetectionModule::ExecuteCommand(int32_t commandId, const CParamList& params, const CParamList& eventArgs) {
    if (!CommandsEnabled) return false;
    try {
        switch (commandId) {
        case CMD_MOTION_DETECT: {
            if (params.empty()) return false;
            CScriptVariable* variable = params.front().GetVariable(eventArgs);
            if (variable == nullptr || variable->GetTypeName() != QLatin1String("CVarImage")) return false;
            const ZImage* frame = static_cast<CVarImage*>(variable)->GetImage();
            if (frame == nullptr) return false;
            LastFrameSeconds = frame->GetTimestamp();
            LastFrameMilliseconds = frame->GetTimestampMS();
            LastFrameMicroseconds = frame->GetTimestampUS();
            if (Display != nullptr) {
                Display->HandOverFrame(frame);
                if (Display->IsItemVisible() && host != nullptr) host->Refresh(1);
            }
            return false;
        }
        case CMD_QUERY_SAVE: {
            const int32_t type = TriggerType;
            if (!MarkFramesActive || !IsMarkTrigger(type)) return false;
            ForEachTarget([this](CWorkspace* target) { AddBookmark(target); });
            if (type == TRIGGER_MARK_FRAME_ONCE) RequestDetectToggle();
            return false;
        }
        case CMD_RECORD_START: {
            const int32_t type = TriggerType;
            if (type == TRIGGER_RECORD_STOP || type == TRIGGER_PRE_POST_CONTINUOUS || type == TRIGGER_PRE_POST_ONCE ||
                type == TRIGGER_RECORD_STOP_ONCE)
                TriggerFired = false;
            return false;
        }
        case CMD_RECORD_STOP: {
            const int32_t type = TriggerType;
            if (type == TRIGGER_RECORD_START || type == TRIGGER_RECORD_START_ONCE) TriggerFired = false;
            return false;
        }
        default:
            return false;
        }
    } catch (...) {
        return false;
    }
}

void CMotionDetectionModule::AddBookmark(CWorkspace* target) {
    ZSequence* sequence = target->GetSequence();
    if (sequence == nullptr) return;
    CSequenceEvent event;
    event.name = QStringLiteral("MotionDetection Event");
    event.framePosition = sequence->GetRecordingPosition();
    event.seconds = LastFrameSeconds;
    event.milliseconds = LastFrameMilliseconds;
    event.timeText = FormatTimestampMs(event.seconds, event.milliseconds, ShowAsUTC);
    event.flag = 1;
    target->AddSequenceEvent(event);
}

void CMotionDetectionModule::StopMarking(int32_t) {
    std::lock_guard lock(ModuleLock);
    MarkFramesActive = false;
}

bool CMotionDetectionModule::QueryActivity(CModuleActivity& activity) const {
    activity.acceptsCommands = CommandsEnabled;
    activity.processing = DetectOn;
    activity.processedFrames = Display != nullptr ? Display->MeasuredFrames() : 0;
    return true;
}

// ---- Start and image intake -----------------------------------------------------------------

void CMotionDetectionModule::Start() {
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

    StopStartDelay();
    {
        std::lock_guard lock(startDelayMutex_);
        startDelayStop_ = false;
    }
    // Commands are ignored for the first second. The thread ends with the module at the latest.
    startDelay_ = std::thread([this] {
        std::unique_lock lock(startDelayMutex_);
        if (!startDelayWake_.wait_for(lock, std::chrono::milliseconds(1000), [this] { return startDelayStop_; }))
            CommandsEnabled = true;
    });
    MarkFramesActive = true;
    CModule::Start();
}

void CMotionDetectionModule::StopStartDelay() {
    {
        std::lock_guard lock(startDelayMutex_);
        startDelayStop_ = true;
    }
    startDelayWake_.notify_all();
    if (startDelay_.joinable()) startDelay_.join();
}

QString CMotionDetectionModule::ImageBindingLine() const {
    return workspace->GetName() + QLatin1Char(':') + GetName() + QStringLiteral(":Motion Detect,image");
}

void CMotionDetectionModule::EditImageBinding(const QString& eventName, bool add) {
    const QString line = ImageBindingLine();
    if (CModule* core = workspace->FindModule(kCoreModule)) {
        if (CScriptEvent* event = core->FindEvent(eventName)) {
            QStringList& lines = event->Lines();
            if (!add) lines.removeAll(line);
            else if (!lines.contains(line)) lines.append(line);
        }
    }
    workspace->EndModuleAccess();
}

void CMotionDetectionModule::SetImageSource(bool fromCamera) {
    if (workspace == nullptr) return;
    CSetupManager* manager = host != nullptr ? host->GetWorkspaces() : nullptr;
    if (manager != nullptr) manager->NotifyAllWorkspaces5();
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

// ---- Settings -------------------------------------------------------------------------------

QString CMotionDetectionModule::SettingsSection() const {
    return QStringLiteral("Setups\\%1\\%2").arg(workspace != nullptr ? workspace->GetName() : QString(), GetName());
}

void CMotionDetectionModule::LoadSettings() {
    if (workspace == nullptr || host == nullptr || host->GetProfile() == nullptr) return;
    platform::CProfileStore& profile = *host->GetProfile();
    const QString section = SettingsSection();
    for (const CSettingRow& row : SettingsTable()) {
        const QString entry = QString::fromUtf16(row.description.name);
        ApplyStoredSetting(*this, row, profile.GetProfileNumber(section, entry, row.description.absent));
    }
    ShowAsUTC = profile.GetProfileNumber(QStringLiteral("GUI"), QStringLiteral("ShowAsUTC"), 0) != 0;

    SetImageSource(SourceFromCamera);
    if (Display != nullptr) {
        Display->ApplyDetectorSettings();
        Display->Detector.SetRoi(OffsetX, OffsetY, Width, Height);
        if (ReferenceImage != nullptr) {
            const QString name = workspace->GetName();
            // The worker may be comparing against the reference: replace it between frames.
            Display->RunWhileWorkerIdle([&] { ReferenceImage->LoadRawImageManagerFromDisk(name); });
        }
    }
    ResetPreviousImage = true;
    ResetBackgroundImage = true;
    settingsLoaded_ = true;
}

void CMotionDetectionModule::SaveSettings() {
    if (workspace == nullptr || host == nullptr || host->GetProfile() == nullptr) return;
    platform::CProfileStore& profile = *host->GetProfile();
    const QString section = SettingsSection();
    const platform::CProfileBatch batch(profile);  // one commit for the nineteen values
    for (const CSettingRow& row : SettingsTable())
        profile.WriteProfileNumber(section, QString::fromUtf16(row.description.name), StoredSetting(*this, row));
}

// ---- Evaluation -----------------------------------------------------------------------------

void CMotionDetectionModule::EvaluateFrame(int32_t x, int32_t y, int32_t w, int32_t h, int32_t maxGray, double value,
                                           double level) {
    { std::lock_guard barrier(ModuleLock); }  // waits while StopMarking runs

    if (x != OffsetX || y != OffsetY || w != Width || h != Height) {
        OffsetX = x;
        OffsetY = y;
        Width = w;
        Height = h;
        platform::PostMessage(RoiDialog, CMotionDetectionROIDlg::WM_REFRESH_ROI, 0, 0);
    }

    const int32_t mode = MotionDetectionMode;
    const int32_t type = TriggerType;
    const int64_t area = int64_t{w} * h;

    if (SourceFromCamera) {
        bool meets;
        if (mode == Z_MOTION_MEAN_GRAY) {
            const double limit = maxGray * MaxGrayLevel / 100.0;
            meets = MonitorGrayType == GRAY_BELOW_THRESHOLD ? value <= limit : value >= limit;
        } else {
            meets = value > std::trunc(static_cast<double>(area) * MonitorThresholdRelate / 100.0);
        }

        if (!meets) {
            ConsecutiveCount = 0;
            PrePostOnceArmed = true;
            if (IsMarkTrigger(type)) MarkFramesActive = false;
        } else if (++ConsecutiveCount < TriggerFrames) {
            if (IsMarkTrigger(type)) MarkFramesActive = false;
        } else if (SubscribedToCamera) {
            ConsecutiveCount = 0;
            // Every target sees the latches as they were before this frame's action.
            const bool fired = TriggerFired;
            const bool prePostArmed = PrePostOnceArmed;
            bool acted = false;
            ForEachTarget([&](CWorkspace* target) { acted = TriggerAction(target, type, fired, prePostArmed) || acted; });
            if (acted) {
                if (type == TRIGGER_RECORD_START || type == TRIGGER_RECORD_STOP || type == TRIGGER_PRE_POST_CONTINUOUS ||
                    type == TRIGGER_RECORD_START_ONCE || type == TRIGGER_RECORD_STOP_ONCE) {
                    TriggerFired = true;
                } else if (type == TRIGGER_PRE_POST_ONCE) {
                    PrePostOnceArmed = false;
                    TriggerFired = true;
                }
            }
        }
    }
    FeedChart(mode, area, maxGray, value, level);
}


bool CMotionDetectionModule::TriggerAction(CWorkspace* target, int32_t type, bool fired, bool prePostArmed) {
    switch (type) {
    case TRIGGER_RECORD_START:
    case TRIGGER_RECORD_START_ONCE:
        if (fired || !target->CanStartRecording()) return false;
        target->StartRecording();
        if (type == TRIGGER_RECORD_START_ONCE) RequestDetectToggle();
        return true;
    case TRIGGER_RECORD_STOP:
    case TRIGGER_RECORD_STOP_ONCE:
        if (fired || !target->CanStopRecording()) return false;
        target->StopRecording();
        if (type == TRIGGER_RECORD_STOP_ONCE) RequestDetectToggle();
        return true;
    case TRIGGER_PRE_POST_CONTINUOUS:
        if (fired || !target->CanTriggerPrePost()) return false;
        target->TriggerPrePost();
        return true;
    case TRIGGER_PRE_POST_ONCE:
        if (!prePostArmed || fired || !target->CanTriggerPrePost()) return false;
        target->TriggerPrePost();
        RequestDetectToggle();
        return true;
    case TRIGGER_MARK_FRAME:
    case TRIGGER_MARK_FRAME_ONCE:
        MarkFramesActive = true;
        return true;
    default:
        return true;
    }
}

void CMotionDetectionModule::FeedChart(int32_t mode, int64_t area, int32_t maxGray, double value, double level) {
    if (MainDialog == nullptr) return;
    // An empty ROI has no share to show.
    const bool hasArea = area > 0;
    switch (mode) {
    case Z_MOTION_MEAN_GRAY:
        if (maxGray > 0) MainDialog->MeanGrayDialog->AddValue(value * 100.0 / maxGray, 0);
        break;
    case Z_MOTION_ABS_DIFF:
        if (hasArea) MainDialog->AbsDiffDialog->AddValue(value * 100.0 / static_cast<double>(area), 0);
        if (maxGray > 0) MainDialog->AbsDiffDialog->AddValue(level * 100.0 / maxGray, 1);
        break;
    case Z_MOTION_EDGE:
        if (hasArea) MainDialog->EdgeDialog->AddValue(value * 100.0 / static_cast<double>(area), 0);
        break;
    case Z_MOTION_ADAPTIVE_EDGE:
        if (hasArea) MainDialog->AdaptiveEdgeDialog->AddValue(value * 100.0 / static_cast<double>(area), 0);
        break;
    default:
        break;
    }
}

void CMotionDetectionModule::RequestDetectToggle() {
    platform::PostMessage(MainDialog, platform::WM_COMMAND,
                          platform::MakeCommandParam(CMotionDetectionDlg::IDC_DETECT, platform::BN_CLICKED), 0);
}
