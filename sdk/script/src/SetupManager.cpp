/*
 * Keeps the workspace list and the user's script variables, and stores those variables in the
 * profile under "Variables\<name>" with Type, Description and Value. The workspace list and
 * current workspace are guarded by workspacesMutex_. The loops walk a copy from Workspaces(), so
 * workspace calls run without the lock. The manager owns its user variables: removal, reloading
 * and destruction delete them. Only CVarBool and CVarUINT are written on save or built on load;
 * other types are skipped.
 */
#include "script/SetupManager.h"

#include "host/Workspace.h"
#include "platform/ProfileStore.h"
#include "script/ScriptVariable.h"

#include <algorithm>

namespace {

const QString kVariables = QStringLiteral("Variables");
const QString kType = QStringLiteral("Type");
const QString kDescription = QStringLiteral("Description");
const QString kValue = QStringLiteral("Value");
const QString kBoolType = QStringLiteral("CVarBool");
const QString kUintType = QStringLiteral("CVarUINT");

QString VariableSection(const QString& name) { return kVariables + QLatin1Char('\\') + name; }

// The element `index` of a list, or null outside it.
template <typename T>
T* ElementAt(const std::vector<T*>& list, int32_t index) {
    return index >= 0 && static_cast<size_t>(index) < list.size() ? list[static_cast<size_t>(index)] : nullptr;
}

// A variable of a stored type made from its section, or null when the entry is skipped.
CScriptVariable* LoadVariable(platform::CProfileStore& profile, const QString& section) {
    const QString type = profile.GetProfileText(section, kType, QString());
    if (type == kBoolType) {
        // The default 2 marks a missing value. Only 0 or 1 makes a variable; any other stored
        // number skips the entry.
        const int32_t value = profile.GetProfileNumber(section, kValue, 2);
        return value == 0 || value == 1 ? new CVarBool(value == 1) : nullptr;
    }
    // A missing value loads as 0. A stored negative number converts modulo 2^32, e.g. -1 becomes
    // 4294967295.
    if (type == kUintType) return new CVarUINT(static_cast<uint32_t>(profile.GetProfileNumber(section, kValue, 0)));
    return nullptr;
}

}  // namespace

CSetupManager::CSetupManager(platform::CProfileStore* profile) : profile_(profile) {}

CSetupManager::~CSetupManager() { DeleteUserVariables(); }

CWorkspace* CSetupManager::FindWorkspace(const QString& name) const {
    for (CWorkspace* workspace : Workspaces())
        if (workspace->GetName() == name) return workspace;
    return nullptr;
}

// The first active workspace in list order becomes current, or null when none is active. The scan
// uses a copy, and only the store happens under the lock.
void CSetupManager::UpdateCurrentWorkspace() {
    CWorkspace* active = nullptr;
    for (CWorkspace* workspace : Workspaces()) {
        if (!workspace->IsActive()) continue;
        active = workspace;
        break;
    }
    std::lock_guard lock(workspacesMutex_);
    currentWorkspace_ = active;
}

CWorkspace* CSetupManager::GetCurrentWorkspace() const {
    std::lock_guard lock(workspacesMutex_);
    return currentWorkspace_;
}

CScriptVariable* CSetupManager::FindUserVariable(const QString& name) const {
    auto found = std::find_if(userVariables_.begin(), userVariables_.end(),
                              [&name](CScriptVariable* variable) { return variable->GetName() == name; });
    return found != userVariables_.end() ? *found : nullptr;
}

void CSetupManager::LoadVariables() {
    // Existing variables are deleted first, so a repeated load does not duplicate them. Without a
    // profile the list is left empty.
    DeleteUserVariables();
    if (profile_ == nullptr) return;
    for (const QString& name : profile_->ListSubkeys(kVariables)) {
        const QString section = VariableSection(name);
        CScriptVariable* variable = LoadVariable(*profile_, section);
        if (variable == nullptr) continue;
        // The name is the subkey itself, not an entry inside the section.
        variable->SetNameAndDescription(name, profile_->GetProfileText(section, kDescription, QString()));
        userVariables_.push_back(variable);
    }
}

void CSetupManager::SaveVariables() {
    if (profile_ == nullptr) return;
    // The whole Variables section is deleted before writing, so removed variables disappear from
    // the store. The batch spans the delete and all writes.
    platform::CProfileBatch batch(*profile_);
    profile_->DeleteSection(kVariables);
    for (const CScriptVariable* variable : userVariables_) {
        const QString section = VariableSection(variable->GetName());
        uint32_t value = 0;
        // CVarBool is checked first. A variable of neither stored type writes no section at all.
        if (auto* flag = dynamic_cast<const CVarBool*>(variable))
            value = flag->GetValue() ? 1 : 0;
        else if (auto* number = dynamic_cast<const CVarUINT*>(variable))
            value = number->GetValue();
        else
            continue;
        profile_->WriteProfileText(section, kType, variable->GetTypeName());
        profile_->WriteProfileText(section, kDescription, variable->GetDescription());
        // Values above INT32_MAX are stored as negative numbers and come back whole on load, e.g.
        // 3000000000 is written as -1294967296.
        profile_->WriteProfileNumber(section, kValue, static_cast<int32_t>(value));
    }
}

void CSetupManager::NotifyAllWorkspaces4() {
    for (CWorkspace* workspace : Workspaces()) workspace->Notification4();
}

void CSetupManager::NotifyAllWorkspaces5() {
    for (CWorkspace* workspace : Workspaces()) workspace->Notification5();
}

void CSetupManager::NotifyAllWorkspaces27() {
    for (CWorkspace* workspace : Workspaces()) workspace->Notification27();
}

void CSetupManager::AddWorkspace(CWorkspace* workspace) {
    if (workspace == nullptr) return;
    std::lock_guard lock(workspacesMutex_);
    workspaces_.push_back(workspace);
}

void CSetupManager::RemoveWorkspace(CWorkspace* workspace) {
    std::lock_guard lock(workspacesMutex_);
    // Removes every entry equal to `workspace` without deleting it. The current workspace is
    // cleared if it was that one.
    std::erase(workspaces_, workspace);
    if (currentWorkspace_ == workspace) currentWorkspace_ = nullptr;
}

int32_t CSetupManager::GetWorkspaceCount() const {
    std::lock_guard lock(workspacesMutex_);
    return static_cast<int32_t>(workspaces_.size());
}

CWorkspace* CSetupManager::GetWorkspace(int32_t index) const {
    std::lock_guard lock(workspacesMutex_);
    return ElementAt(workspaces_, index);
}

std::vector<CWorkspace*> CSetupManager::Workspaces() const {
    std::lock_guard lock(workspacesMutex_);
    return workspaces_;
}

// Takes ownership. Null is ignored, and names are not checked for duplicates.
void CSetupManager::AddUserVariable(CScriptVariable* variable) {
    if (variable != nullptr) userVariables_.push_back(variable);
}

bool CSetupManager::RemoveUserVariable(CScriptVariable* variable) {
    auto found = std::find(userVariables_.begin(), userVariables_.end(), variable);
    // A variable not in the list returns false and is not deleted.
    if (found == userVariables_.end()) return false;
    userVariables_.erase(found);
    delete variable;
    return true;
}

CScriptVariable* CSetupManager::GetUserVariable(int32_t index) const { return ElementAt(userVariables_, index); }

void CSetupManager::DeleteUserVariables() {
    // Deletes in reverse order of addition, then empties the list.
    for (auto it = userVariables_.rbegin(); it != userVariables_.rend(); ++it) delete *it;
    userVariables_.clear();
}
