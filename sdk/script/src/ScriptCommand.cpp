/*
 * Runs a compiled command tree. Execute passes the description's command number and the parameters
 * to the module. Only when the module reports success do the nested commands run, in order. Each
 * command owns its children.
 */
#include "script/ScriptCommand.h"

#include "module/CModule.h"
#include "script/ScriptCommandInfo.h"

CScriptCommand::~CScriptCommand() {
    for (CScriptCommand* child : children_) delete child;
}

bool CScriptCommand::Execute(const CParamList& eventArgs) {
    CModule* module = info_ != nullptr ? info_->GetModule() : nullptr;
    // A missing description or module, or a failed module call, skips the children but still
    // reports true.
    if (module == nullptr || !module->ExecuteCommand(info_->GetID(), parameters_, eventArgs)) return true;
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->Execute(eventArgs);
    return true;
}

void CScriptCommand::AddChild(CScriptCommand* command, int depth) {
    if (command == nullptr) return;
    // Depth 2 places the command under the last child's last child; a level with no children yet
    // takes it directly.
    if (depth != 0 && !children_.empty())
        children_.back()->AddChild(command, depth - 1);
    else
        children_.push_back(command);
}

CScriptCommand* CScriptCommand::GetChild(int32_t index) const {
    return index >= 0 && static_cast<size_t>(index) < children_.size() ? children_[static_cast<size_t>(index)]
                                                                       : nullptr;
}
