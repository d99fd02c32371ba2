#pragma once
// CScriptCommandInfo: a command that a module offers to scripts: its name (what script lines
// write), a description, a display text (the parameter's place marked "[PARAM]"), its
// parameters, and the command number handed back to the declaring module on execution. Owned by
// the declaring module, which keeps it in its command list.

#include "script/ParamInfo.h"

#include <QString>
#include <cstdint>
#include <vector>

class CModule;
class CScriptCommand;

class CScriptCommandInfo {
public:
    CScriptCommandInfo() = default;
    virtual ~CScriptCommandInfo() = default;
    CScriptCommandInfo(const CScriptCommandInfo&) = delete;
    CScriptCommandInfo& operator=(const CScriptCommandInfo&) = delete;

    void SetName(const QString& text) { name_ = text; }
    QString GetName() const { return name_; }
    void SetDescription(const QString& text) { description_ = text; }
    QString GetDescription() const { return description_; }
    void SetText(const QString& text) { text_ = text; }
    QString GetText() const { return text_; }

    // Appends a parameter description built from the three texts.
    void AddParam(const QString& typeName, const QString& name, const QString& description);
    int32_t GetParamCount() const { return static_cast<int32_t>(params_.size()); }
    // The type name of parameter `index`, or "Param index is out of bounds.".
    QString GetParamType(uint32_t index) const;
    // The description of parameter `index`, or "Param index is out of bounds.".
    QString GetParamDescription(uint32_t index) const;

    void SetID(int32_t id) { id_ = id; }
    int32_t GetID() const { return id_; }
    // A flag kept for the declaring module; the framework does not read it.
    void SetFlag(bool value) { flag_ = value; }
    bool GetFlag() const { return flag_; }
    void SetModule(CModule* module) { module_ = module; }
    CModule* GetModule() const { return module_; }

    // A new command for this description, owned by the caller; null (with a debug line) when
    // there is no module or the command number is negative.
    CScriptCommand* CreateCommand();

private:
    QString name_;
    QString description_;
    QString text_;
    std::vector<CParamInfo> params_;
    int32_t id_ = -1;
    bool flag_ = false;
    CModule* module_ = nullptr;
};
