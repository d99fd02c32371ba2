// The module's scripting members. Interim version until the script framework lands: index
// access works, lookups find nothing and nothing is bound.
#include "module/CModule.h"

void CModule::Start() { SubscribeEvents(); }

void CModule::AddScript(CScriptEvent* event) { events.push_back(event); }
void CModule::LoadScripts() {}
void CModule::SaveScripts() {}
void CModule::ResetScripts() {}

CScriptCommandInfo* CModule::GetCommand(int32_t index) const {
    return index >= 0 && index < GetCommandCount() ? commands[static_cast<size_t>(index)] : nullptr;
}
CScriptEvent* CModule::GetScript(int32_t index) const {
    return index >= 0 && index < GetScriptCount() ? events[static_cast<size_t>(index)] : nullptr;
}
CScriptVariable* CModule::GetVariable(int32_t index) const {
    return index >= 0 && index < GetVariableCount() ? variables[static_cast<size_t>(index)] : nullptr;
}

CScriptVariable* CModule::FindVariable(const QString&) const { return nullptr; }
CScriptCommandInfo* CModule::FindCommand(const QString&) const { return nullptr; }
CScriptEvent* CModule::FindScriptById(int32_t) const { return nullptr; }
CScriptEvent* CModule::FindEvent(const QString&) const { return nullptr; }

void CModule::SubscribeEvents() {}
void CModule::UnsubscribeEvents() { subscriptions.clear(); }
