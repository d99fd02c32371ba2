// CScriptEvent: construction, parameters, firing and script editing. The compiler is in
// ScriptCompiler.cpp, the script store in ScriptStore.cpp.
#include "script/ScriptEvent.h"

#include "host/Workspace.h"
#include "module/CModule.h"
#include "platform/DebugOutput.h"
#include "script/ScriptCommand.h"

// The event keeps the raw module pointer and does not own it; Fire and ReportFiringError reach the
// module through it.
CScriptEvent::CScriptEvent(const QString& name, const QString& description, int32_t id, CModule* module)
    : name_(name), description_(description), id_(id), module_(module) {}

// The event owns every command in commands_, so destruction deletes them.
CScriptEvent::~CScriptEvent() { DeleteCommands(); }

void CScriptEvent::AddParamInfo(const CParamInfo& info) { params_.push_back(info); }

CParamInfo CScriptEvent::GetParamInfo(uint32_t index) const {
    // An index past the end yields a default-constructed CParamInfo instead of failing.
    return index < params_.size() ? params_[index] : CParamInfo();
}

// Every path returns true. With no module, nothing runs and no Begin/End calls are made.
bool CScriptEvent::Fire(const CParamList& eventArgs) {
    if (module_ == nullptr) return true;
    {
        std::lock_guard guard(lock_);
        // A refused BeginEvent returns before EndEvent, so EndEvent is only paired with a
        // successful BeginEvent.
        if (!module_->BeginEvent()) return true;
        try {
            module_->OnEventScriptBegin(id_, eventArgs);
            // A local index: a command that fires this event again runs its own walk, and this
            // one still runs every command once.
            for (size_t i = 0; i < commands_.size(); ++i) commands_[i]->Execute(eventArgs);
            module_->OnEventScriptEnd(id_, eventArgs);
        } catch (...) {
            // Catches anything thrown by the begin hook, a command or the end hook. After a
            // throwing command the remaining commands and OnEventScriptEnd are skipped, but
            // EndEvent still runs.
            ReportFiringError();
        }
    }
    // Called after the lock is released.
    module_->EndEvent();
    return true;
}

void CScriptEvent::ReportFiringError() const {
    try {
        CWorkspace* workspace = module_->GetWorkspace();
        const QString workspaceName = workspace != nullptr ? workspace->GetName() : QString();
        platform::OutputDebugLine(
            QStringLiteral("Error executing event : %1:%2:%3.").arg(workspaceName, module_->GetName(), name_));
    } catch (...) {
        // The barrier itself must not throw.
    }
}

// Each edit recompiles at once. The error line filled by Compile is discarded.
void CScriptEvent::AddScriptLine(const QString& line) {
    std::lock_guard guard(lock_);
    lines_.append(line);
    QString errorLine;
    Compile(errorLine);
}

void CScriptEvent::RemoveScriptLine(const QString& line) {
    std::lock_guard guard(lock_);
    // Removes every line equal to `line`. If none matches, the lines stay as they were but are
    // still recompiled.
    lines_.removeAll(line);
    QString errorLine;
    Compile(errorLine);
}

void CScriptEvent::RestoreDefaultScript() {
    std::lock_guard guard(lock_);
    lines_ = defaultLines_;
    QString errorLine;
    Compile(errorLine);
}

void CScriptEvent::SnapshotDefaultScript() {
    std::lock_guard guard(lock_);
    defaultLines_ = lines_;
}

bool CScriptEvent::IsDefaultScript() const {
    std::lock_guard guard(lock_);
    return lines_ == defaultLines_;
}

// Depth 0, or an empty list, adds a top-level command. Otherwise the command goes to the last
// top-level command with one level less, e.g. depth 2 becomes AddChild(command, 1).
void CScriptEvent::AddCommand(CScriptCommand* command, int depth) {
    if (command == nullptr) return;
    std::lock_guard guard(lock_);
    if (depth != 0 && !commands_.empty())
        commands_.back()->AddChild(command, depth - 1);
    else
        commands_.push_back(command);
}

CScriptCommand* CScriptEvent::GetCommand(int32_t index) const {
    return index >= 0 && static_cast<size_t>(index) < commands_.size() ? commands_[static_cast<size_t>(index)]
                                                                       : nullptr;
}

// Takes no lock.
void CScriptEvent::DeleteCommands() {
    for (CScriptCommand* command : commands_) delete command;
    commands_.clear();
}
