#pragma once
// CScriptCommand: one compiled script line: the command description it was created from, the
// parameter values of the line in token order, and the commands nested one level deeper (lines
// with one more leading "*"), which it owns. Runs on the firing thread under the event's lock.

#include "script/CommandParam.h"

#include <cstdint>
#include <vector>

class CScriptCommandInfo;

class CScriptCommand {
public:
    CScriptCommand() = default;
    explicit CScriptCommand(CScriptCommandInfo* info) : info_(info) {}
    // Deletes the nested commands, first first.
    virtual ~CScriptCommand();
    CScriptCommand(const CScriptCommand&) = delete;
    CScriptCommand& operator=(const CScriptCommand&) = delete;

    // Calls the declaring module's ExecuteCommand with the command number, the parameters and the
    // event's argument values; when it answers true, runs the nested commands in order. The
    // walk over the nested commands is local to this call, so a command that fires its own
    // event again does not disturb an outer run. Always true; a command without a description
    // or module does nothing.
    bool Execute(const CParamList& eventArgs);

    // Nests `command` (taking ownership): at depth 0, or when there is nothing to nest under,
    // as the last direct child; otherwise under the last child with depth - 1.
    void AddChild(CScriptCommand* command, int depth);
    int32_t GetChildCount() const { return static_cast<int32_t>(children_.size()); }
    // Direct child `index`, or null outside the list.
    CScriptCommand* GetChild(int32_t index) const;

    CScriptCommandInfo* GetCommandInfo() const { return info_; }

    // Appends a parameter value (the compiler does this once per parameter token).
    void AddParameter(const CCommandParam& param) { parameters_.push_back(param); }
    const CParamList& GetParameters() const { return parameters_; }

    // A value kept for the command's owner; the framework does not read it.
    void SetUserValue(int32_t value) { userValue_ = value; }
    int32_t GetUserValue() const { return userValue_; }

private:
    CScriptCommandInfo* info_ = nullptr;
    int32_t userValue_ = 0;
    std::vector<CScriptCommand*> children_;
    CParamList parameters_;
};
