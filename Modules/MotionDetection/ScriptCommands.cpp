// The module's script commands ("Motion Detect", "Query Save", "Record Start", "Record Stop"),
// the event bindings it asks for, and the "MotionDetection Event" bookmark.
#include "MotionDetectionModule.h"

#include "HostNames.h"
#include "NewOrNull.h"
#include "TriggerTargets.h"
#include "host/SequenceEvent.h"
#include "host/Workspace.h"
#include "script/ScriptCommandInfo.h"
#include "script/ScriptVariable.h"
#include "script/TimestampText.h"
#include "zorvex/ZSequence.h"

// Creates one command description per declaration and records it both in the module's field and in
// `commands`. A field that is already set is skipped, so a repeated call adds no duplicates; when
// NewOrNull yields null the field stays null and a later call tries that command again.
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
        {&RecordStartCommand, CMD_RECORD_START, "Record Start", "Start to Record.", "Record Start.", nullptr, nullptr,
         nullptr},
        {&RecordStopCommand, CMD_RECORD_STOP, "Record Stop", "Stop to Record.", "Record Stop.", nullptr, nullptr,
         nullptr},
    };
    for (const Declaration& d : declarations) {
        if (*d.field != nullptr) continue;  // created once
        auto* info = NewOrNull<CScriptCommandInfo>("Motion Detection: no command description");
        if (info == nullptr) continue;
        info->SetName(QString::fromUtf8(d.name));
        info->SetDescription(QString::fromUtf8(d.description));
        info->SetText(QString::fromUtf8(d.text));
        info->SetModule(this);
        info->SetID(d.id);
        // Record Start and Record Stop declare no parameter type, so they get no parameter.
        if (d.paramType != nullptr)
            info->AddParam(QString::fromUtf8(d.paramType), QString::fromUtf8(d.paramName),
                           QString::fromUtf8(d.paramText));
        *d.field = info;
        commands.push_back(info);
    }
}

// Matches the three indices 0 to 2 that GetEventInfo fills.
int32_t CMotionDetectionModule::GetEventCount() { return 3; }

// Each binding joins the module's name with a command and the handler to call; an index outside 0
// to 2 yields a default-constructed binding.
void CMotionDetectionModule::GetEventInfo(CEventBinding& record, int32_t index) {
    switch (index) {
    case 0:
        record = {GetName() + QStringLiteral(":Query Save,save"), kCoreModule, QStringLiteral("On Query Save Image")};
        break;
    case 1:
        record = {GetName() + QStringLiteral(":Record Start"), kCoreModule, QStringLiteral("On Recording Started")};
        break;
    case 2:
        record = {GetName() + QStringLiteral(":Record Stop"), kCoreModule, QStringLiteral("On Stop Recording")};
        break;
    default: record = CEventBinding{}; break;
    }
}

// Every branch returns false, handled commands included, and any exception is caught and reported.
bool CMotionDetectionModule::ExecuteCommand(int32_t commandId, const CParamList& params, const CParamList& eventArgs) {
    if (!CommandsEnabled) return false;
    try {
        switch (commandId) {
        case CMD_MOTION_DETECT: {
            if (params.empty()) return false;
            // The first parameter is resolved against the event's arguments; a missing variable or
            // one that is not a CVarImage is ignored, and the type-name check is what makes the
            // static_cast below sound.
            CScriptVariable* variable = params.front().GetVariable(eventArgs);
            if (variable == nullptr || variable->GetTypeName() != QLatin1String("CVarImage")) return false;
            IntakeFrame(static_cast<CVarImage*>(variable)->GetImage());
            return false;
        }
        case CMD_QUERY_SAVE: {
            // TriggerType is read once so that both checks below see the same value.
            const int32_t type = TriggerType;
            // Bookmarks are added only while MarkFramesActive is set and the trigger type is a
            // mark type, to the own workspace or, with Broadcast, to every workspace; the once
            // variant then calls RequestDetectToggle.
            if (!MarkFramesActive || !IsMarkTrigger(type)) return false;
            ForEachTarget([this](CWorkspace* target) { AddBookmark(target); });
            if (type == TRIGGER_MARK_FRAME_ONCE) RequestDetectToggle();
            return false;
        }
        case CMD_RECORD_START: {
            const int32_t type = TriggerType;
            // Record Start clears TriggerFired for the stop and pre/post trigger types, while
            // Record Stop clears it only for the start types.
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
        default: return false;
        }
    } catch (...) {
        // The command then reports false like every other path.
        platform::OutputCaughtException("Motion Detection: command failed");
        return false;
    }
}

// A target without a sequence gets no bookmark; otherwise the event is placed at the current
// recording position and stamped with the last frame's time, formatted according to ShowAsUTC.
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
