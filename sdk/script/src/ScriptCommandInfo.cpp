/*
 * Answers questions about a command description's parameters. An out-of-range index returns the
 * fixed out-of-bounds text instead of failing. CreateCommand builds commands only for descriptions
 * bound to a module with a valid number.
 */
#include "script/ScriptCommandInfo.h"

#include "platform/DebugOutput.h"
#include "script/ScriptCommand.h"

namespace {
const QString kOutOfBounds = QStringLiteral("Param index is out of bounds.");
}

void CScriptCommandInfo::AddParam(const QString& typeName, const QString& name, const QString& description) {
    params_.emplace_back(typeName, name, description);
}

QString CScriptCommandInfo::GetParamType(uint32_t index) const {
    return index < params_.size() ? params_[index].GetTypeName() : kOutOfBounds;
}

QString CScriptCommandInfo::GetParamDescription(uint32_t index) const {
    return index < params_.size() ? params_[index].GetDescription() : kOutOfBounds;
}

CScriptCommand* CScriptCommandInfo::CreateCommand() {
    // Command number 0 is valid; only negative numbers are refused.
    if (module_ == nullptr || id_ < 0) {
        platform::OutputDebugLine(
            QStringLiteral("Corvana 4 - Could not create the command : Module is NULL or ID < 0"));
        return nullptr;
    }
    return new CScriptCommand(this);
}
