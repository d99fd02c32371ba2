// CScriptEvent: the line compiler. Every name is resolved here, once per compilation, by linear
// scans in list order; firing only walks the result.
#include "host/Workspace.h"
#include "module/CModule.h"
#include "platform/DebugOutput.h"
#include "script/ScriptCommand.h"
#include "script/ScriptCommandInfo.h"
#include "script/ScriptEvent.h"
#include "script/SetupManager.h"

#include <algorithm>
#include <memory>

namespace {

// The tokens of a line: split at every ","; empty tokens between commas count, a comma at the
// very end adds none, and an empty line has no token.
QStringList SplitTokens(const QString& line) {
    QStringList tokens = line.split(QLatin1Char(','));
    if (tokens.last().isEmpty()) tokens.removeLast();
    return tokens;
}

// The setup manager of a module's workspace, or null.
CSetupManager* SetupManagerOf(const CModule* module) {
    CWorkspace* workspace = module != nullptr ? module->GetWorkspace() : nullptr;
    return workspace != nullptr ? workspace->GetSetupManager() : nullptr;
}

}  // namespace

bool CScriptEvent::Compile(QString& errorLine) {
    std::lock_guard guard(lock_);
    DeleteCommands();
    errorLine.clear();
    const QStringList lines = lines_;
    for (const QString& line : lines) {
        // The first failing line is reported. An empty line leaves nothing to run and is never
        // the reported one, so a script whose only failures are empty lines compiles.
        if (!CompileLine(line) && errorLine.isEmpty()) errorLine = line;
    }
    if (errorLine.isEmpty()) return true;
    platform::OutputDebugLine(QStringLiteral("Error on line : '%1'").arg(errorLine));
    return false;
}

bool CScriptEvent::CompileLine(const QString& line) {
    std::lock_guard guard(lock_);
    const QStringList tokens = SplitTokens(line);
    if (tokens.isEmpty()) return false;
    int depth = 0;
    CScriptCommandInfo* info = ResolveCommand(tokens.first(), depth);
    if (info == nullptr) return false;
    std::unique_ptr<CScriptCommand> command(info->CreateCommand());
    if (command == nullptr) return false;
    for (qsizetype t = 1; t < tokens.size(); ++t) {
        const QString& token = tokens[t];
        auto parameter = std::find_if(params_.begin(), params_.end(),
                                      [&token](const CParamInfo& param) { return param.GetName() == token; });
        if (parameter != params_.end()) {
            command->AddParameter(CCommandParam(static_cast<uint32_t>(parameter - params_.begin())));
            continue;
        }
        CScriptVariable* variable = ResolveVariable(token);
        if (variable == nullptr) return false;
        command->AddParameter(CCommandParam(variable));
    }
    AddCommand(command.release(), depth);
    return true;
}

CScriptReference CScriptEvent::ParseReference(const QString& token) {
    CScriptReference reference;
    QString rest = token;
    while (rest.startsWith(QLatin1Char('*'))) {
        ++reference.depth;
        rest.remove(0, 1);
    }
    const qsizetype nameColon = rest.lastIndexOf(QLatin1Char(':'));
    if (nameColon < 0) {
        reference.name = rest;
        return reference;
    }
    reference.name = rest.mid(nameColon + 1);
    rest.truncate(nameColon);
    const qsizetype moduleColon = rest.lastIndexOf(QLatin1Char(':'));
    if (moduleColon < 0) {
        reference.module = rest;
    } else {
        reference.module = rest.mid(moduleColon + 1);
        reference.workspace = rest.left(moduleColon);
    }
    return reference;
}

CModule* CScriptEvent::ResolveModule(const CScriptReference& reference) const {
    if (module_ == nullptr) return nullptr;
    CWorkspace* workspace = module_->GetWorkspace();
    if (!reference.workspace.isEmpty()) {
        CSetupManager* setups = SetupManagerOf(module_);
        workspace = setups != nullptr ? setups->FindWorkspace(reference.workspace) : nullptr;
    }
    if (workspace == nullptr) return nullptr;
    if (reference.module.isEmpty()) return module_;
    return workspace->FindModule(reference.module);
}

CScriptCommandInfo* CScriptEvent::ResolveCommand(const QString& token, int& depth) {
    const CScriptReference reference = ParseReference(token);
    depth = reference.depth;
    CModule* module = ResolveModule(reference);
    return module != nullptr ? module->FindCommand(reference.name) : nullptr;
}

CScriptVariable* CScriptEvent::ResolveVariable(const QString& token) {
    const CScriptReference reference = ParseReference(token);
    if (reference.module == QLatin1String("USERVAR")) {
        CSetupManager* setups = SetupManagerOf(module_);
        return setups != nullptr ? setups->FindUserVariable(reference.name) : nullptr;
    }
    CModule* module = ResolveModule(reference);
    return module != nullptr ? module->FindVariable(reference.name) : nullptr;
}
