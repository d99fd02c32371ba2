// CModule's scripting members: its script events, command descriptions and variables, and the
// bindings of its own script lines to other modules' events.
#include "host/Workspace.h"
#include "module/CModule.h"
#include "script/ScriptCommandInfo.h"
#include "script/ScriptEvent.h"
#include "script/ScriptVariable.h"

#include <algorithm>

namespace {

// The element `index` of a list, or null outside it.
template <typename T>
T* ElementAt(const std::vector<T*>& list, int32_t index) {
    return index >= 0 && static_cast<size_t>(index) < list.size() ? list[static_cast<size_t>(index)] : nullptr;
}

// The first element whose key equals `value`, or null.
template <typename T, typename Key, typename Value>
T* FindFirst(const std::vector<T*>& list, Key key, const Value& value) {
    auto found = std::find_if(list.begin(), list.end(), [&](const T* item) { return (item->*key)() == value; });
    return found != list.end() ? *found : nullptr;
}

// The event a binding names: its source module in `workspace`, then the event; null if missing.
CScriptEvent* FindSourceEvent(CWorkspace* workspace, const CEventBinding& binding) {
    CModule* source = workspace != nullptr ? workspace->FindModule(binding.sourceModule) : nullptr;
    return source != nullptr ? source->FindEvent(binding.sourceEvent) : nullptr;
}

// Compiles an event, dropping the error line (the compiler reports it).
void CompileEvent(CScriptEvent* event) {
    QString errorLine;
    event->Compile(errorLine);
}

}  // namespace

void CModule::Start() {
    SubscribeEvents();
    for (CScriptEvent* event : events) CompileEvent(event);
}

void CModule::AddScript(CScriptEvent* event) {
    if (event == nullptr) return;
    event->SnapshotDefaultScript();
    events.push_back(event);
}

void CModule::LoadScripts() {
    for (CScriptEvent* event : events) event->LoadScript();
    for (CScriptEvent* event : events) CompileEvent(event);
}

void CModule::SaveScripts() {
    for (CScriptEvent* event : events) event->SaveScript();
}

void CModule::ResetScripts() {
    for (CScriptEvent* event : events) event->RestoreDefaultScript();
}

CScriptCommandInfo* CModule::GetCommand(int32_t index) const { return ElementAt(commands, index); }
CScriptEvent* CModule::GetScript(int32_t index) const { return ElementAt(events, index); }
CScriptVariable* CModule::GetVariable(int32_t index) const { return ElementAt(variables, index); }

CScriptVariable* CModule::FindVariable(const QString& text) const {
    return FindFirst(variables, &CScriptVariable::GetName, text);
}

CScriptCommandInfo* CModule::FindCommand(const QString& text) const {
    return FindFirst(commands, &CScriptCommandInfo::GetName, text);
}

CScriptEvent* CModule::FindScriptById(int32_t id) const { return FindFirst(events, &CScriptEvent::GetID, id); }

CScriptEvent* CModule::FindEvent(const QString& text) const { return FindFirst(events, &CScriptEvent::GetName, text); }

void CModule::SubscribeEvents() {
    const int32_t count = GetEventCount();
    for (int32_t i = 0; i < count; ++i) {
        CEventBinding binding;
        GetEventInfo(binding, i);
        CScriptEvent* event = FindSourceEvent(workspace, binding);
        if (event == nullptr) continue;
        event->AddScriptLine(binding.subscriber);
        subscriptions.push_back(binding);
    }
}

void CModule::UnsubscribeEvents() {
    while (!subscriptions.empty()) {
        const CEventBinding& binding = subscriptions.front();
        if (CScriptEvent* event = FindSourceEvent(workspace, binding)) event->RemoveScriptLine(binding.subscriber);
        subscriptions.pop_front();
    }
}
