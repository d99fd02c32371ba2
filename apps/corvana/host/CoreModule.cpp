/*
 * Declares the host's five script events from a table and fires them with their arguments. Image
 * events share one reused image variable, the save query passes a boolean that scripts may change,
 * and the recording events pass nothing. When an image event begins running, OnEventScriptBegin
 * collects the modules named anywhere in its command tree. ImageReached then tells whether a
 * module took part in the last frame. FireImage empties that list before each firing.
 */
#include "corvana/CoreModule.h"

#include "script/ParamInfo.h"
#include "script/ScriptCommand.h"
#include "script/ScriptCommandInfo.h"
#include "script/ScriptEvent.h"
#include "script/ScriptVariable.h"
#include "zorvex/ZImage.h"

#include <algorithm>

namespace corvana {
namespace {

// One table row per event; the three param fields are read only when paramType is set.
struct EventDeclaration {
    CoreModule::EventId id;
    const char* name;
    const char* description;
    const char* paramType;  // null: no parameter
    const char* paramName;
    const char* paramText;
};

constexpr EventDeclaration kEvents[] = {
    {CoreModule::kImageCaptured, "On Image Captured", "A frame was captured.", "CVarImage", "image",
     "The captured image."},
    {CoreModule::kSequenceImageRead, "On Sequence Image Read", "A frame of a sequence was read.", "CVarImage", "image",
     "The image read."},
    {CoreModule::kQuerySaveImage, "On Query Save Image", "An image is about to be saved.", "CVarBool", "save",
     "Save the image."},
    {CoreModule::kRecordingStarted, "On Recording Started", "A recording has started.", nullptr, nullptr, nullptr},
    {CoreModule::kStopRecording, "On Stop Recording", "A recording has stopped.", nullptr, nullptr, nullptr},
};

// Adds the modules of `command` and of the lines nested under it.
void AddTakers(const CScriptCommand* command, std::vector<const CModule*>& takers) {
    // Child slots may be null, which ends that branch.
    if (command == nullptr) return;
    if (const CScriptCommandInfo* info = command->GetCommandInfo(); info != nullptr && info->GetModule() != nullptr)
        takers.push_back(info->GetModule());
    // Walks depth first, so a module used by several commands is pushed more than once;
    // ImageReached only uses find, so duplicates do no harm.
    for (int32_t i = 0; i < command->GetChildCount(); ++i) AddTakers(command->GetChild(i), takers);
}

// Builds a list of zero or one argument, so events without a parameter get an empty list.
void FireWith(CScriptEvent* event, CScriptVariable* argument) {
    CParamList args;
    if (argument != nullptr) args.emplace_back(argument);
    event->Fire(args);
}

}  // namespace

CoreModule::CoreModule() {
    SetName(QStringLiteral("CorvanaCore"));
    SetDLLName(QStringLiteral("Corvana"));
    for (const EventDeclaration& d : kEvents) {
        auto* event = new CScriptEvent(QString::fromLatin1(d.name), QString::fromLatin1(d.description), d.id, this);
        if (d.paramType != nullptr)
            event->AddParamInfo(CParamInfo(QString::fromLatin1(d.paramType), QString::fromLatin1(d.paramName),
                                           QString::fromLatin1(d.paramText)));
        AddScript(event);
        // Event, FireImage and the other Fire methods index events_ by the same EventId values as
        // this table.
        events_[d.id] = event;
    }
    // image_ and imageArgs_ are set up once, so every image firing reuses the same variable and
    // argument list.
    image_.SetNameAndDescription(QStringLiteral("image"), QString());
    imageArgs_.emplace_back(&image_);
}

CoreModule::~CoreModule() {
    // Deletes each event that the constructor created.
    for (CScriptEvent* event : events_) delete event;
}

CScriptEvent* CoreModule::Event(EventId id) const { return events_[id]; }

// Each result is ignored, so one event failing to compile does not stop the others.
void CoreModule::CompileEvents() {
    for (CScriptEvent* event : events_) {
        QString errorLine;
        event->Compile(errorLine);  // the compiler reports a failing line itself
    }
}

void CoreModule::FireImage(ZImage* image, bool playback) {
    image_.SetImage(image);
    if (image != nullptr)
        image_.SetTimestamp(image->GetTimestamp(), image->GetTimestampMS(), image->GetTimestampUS(), 0, 0, 1);
    else
        image_.SetTimestamp(0, 0, 0, 0, 0, 1);  // as a fresh variable has it
    imageTakers_.clear();  // stays empty when the event is not run
    // Playback frames fire the sequence-read event and live frames fire the captured event; both
    // pass the same image_.
    events_[playback ? kSequenceImageRead : kImageCaptured]->Fire(imageArgs_);
    image_.SetImage(nullptr);  // the frame stays the caller's
}

bool CoreModule::ImageReached(const CModule* module) const {
    return std::find(imageTakers_.begin(), imageTakers_.end(), module) != imageTakers_.end();
}

void CoreModule::OnEventScriptBegin(int32_t eventId, const CParamList&) {
    // Only the two image events collect takers, so other events leave the list from the last frame
    // untouched.
    if (eventId != kImageCaptured && eventId != kSequenceImageRead) return;
    const CScriptEvent* event = events_[eventId];
    for (int32_t i = 0; i < event->GetCommandCount(); ++i) AddTakers(event->GetCommand(i), imageTakers_);
}

bool CoreModule::FireQuerySave() {
    // Starts as true, so when no script changes it the answer is to save.
    CVarBool save(true);
    save.SetNameAndDescription(QStringLiteral("save"), QString());
    FireWith(events_[kQuerySaveImage], &save);
    return save.GetValue();
}

void CoreModule::FireRecordingStarted() { FireWith(events_[kRecordingStarted], nullptr); }

void CoreModule::FireStopRecording() { FireWith(events_[kStopRecording], nullptr); }

}  // namespace corvana
