#pragma once
// A stand-in for the host's core module "CorvanaCore" with its five events, in the host's event
// order and with their parameters.

#include "module/CModule.h"
#include "script/ParamInfo.h"
#include "script/ScriptEvent.h"

#include <QString>

class StandInCoreModule final : public CModule {
public:
    StandInCoreModule() {
        SetName(QStringLiteral("CorvanaCore"));
        imageCaptured = Add("On Image Captured", 0, "CVarImage", "image");
        sequenceRead = Add("On Sequence Image Read", 1, "CVarImage", "image");
        querySave = Add("On Query Save Image", 2, "CVarBool", "save");
        recordingStarted = Add("On Recording Started", 3, nullptr, nullptr);
        stopRecording = Add("On Stop Recording", 4, nullptr, nullptr);
    }
    ~StandInCoreModule() override {
        for (CScriptEvent* e : {imageCaptured, sequenceRead, querySave, recordingStarted, stopRecording}) delete e;
    }
    // Recompiles every event, as the host does after a subscription change.
    void CompileAll() {
        for (CScriptEvent* e : {imageCaptured, sequenceRead, querySave, recordingStarted, stopRecording}) {
            QString error;
            e->Compile(error);
        }
    }

    CScriptEvent* imageCaptured;
    CScriptEvent* sequenceRead;
    CScriptEvent* querySave;
    CScriptEvent* recordingStarted;
    CScriptEvent* stopRecording;

private:
    CScriptEvent* Add(const char* name, int32_t id, const char* paramType, const char* paramName) {
        auto* event = new CScriptEvent(QString::fromLatin1(name), QString(), id, this);
        if (paramType != nullptr)
            event->AddParamInfo(CParamInfo(QString::fromLatin1(paramType), QString::fromLatin1(paramName), QString()));
        AddScript(event);
        return event;
    }
};
