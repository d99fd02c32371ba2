#include "script/CommandParam.h"

#include "script/ScriptVariable.h"

CScriptVariable* CCommandParam::GetVariable(const CParamList& eventArgs) const {
    // Follow argument references; a chain longer than the argument list must revisit a value,
    // so it loops and resolves to nothing.
    const CCommandParam* current = this;
    for (size_t hops = 0; current->isReference_; ++hops) {
        if (current->index_ >= eventArgs.size() || hops > eventArgs.size()) return nullptr;
        current = &eventArgs[current->index_];
    }
    return current->variable_;
}

QString CCommandParam::GetText() const { return variable_ != nullptr ? variable_->GetName() : literal_; }
