#pragma once
// CSetupManager: the host's register of its workspaces (setups, in host order) and of the user
// variables: persistent CVarBool and CVarUINT values that exist once per application and that
// script lines pass as "USERVAR:<name>". It stores the user variables in the profile store, one
// section "Variables\<name>" each with "Type", "Description" and "Value", and it carries the
// playback synchronisation record. It holds no lock: the host changes its lists on its main
// thread, the script compiler reads them while compiling.

#include "script/PlaybackSynchData.h"

#include <QString>
#include <cstdint>
#include <vector>

class CScriptVariable;
class CWorkspace;
namespace platform {
class CProfileStore;
}

class CSetupManager {
public:
    // `profile` (not owned, may be null) is where LoadVariables and SaveVariables read and write.
    explicit CSetupManager(platform::CProfileStore* profile);
    // Deletes the user variables, last first; the workspaces belong to the host.
    virtual ~CSetupManager();
    CSetupManager(const CSetupManager&) = delete;
    CSetupManager& operator=(const CSetupManager&) = delete;

    // The first workspace whose name equals `name` exactly, or null.
    CWorkspace* FindWorkspace(const QString& name) const;
    // The current workspace becomes the first active one, or null.
    void UpdateCurrentWorkspace();
    CWorkspace* GetCurrentWorkspace() const { return currentWorkspace_; }
    // The first user variable whose name equals `name` exactly, or null.
    CScriptVariable* FindUserVariable(const QString& name) const;

    // Replaces the user variables by the stored ones. Entries of another type than "CVarBool" or
    // "CVarUINT", and booleans whose "Value" is not 0 or 1, are skipped; a "CVarUINT" without
    // "Value" loads as 0. Scripts compiled against the old variables must be recompiled.
    void LoadVariables();
    // Replaces the stored user variables by the current ones (variables of other types are not
    // stored).
    void SaveVariables();

    // Broadcast notifications 4, 5 and 27 to every workspace, in list order.
    void NotifyAllWorkspaces4();
    void NotifyAllWorkspaces5();
    void NotifyAllWorkspaces27();

    // Host side: the workspace list (not owned).
    void AddWorkspace(CWorkspace* workspace);
    // Removes a workspace; the current workspace becomes null when it was this one.
    void RemoveWorkspace(CWorkspace* workspace);
    int32_t GetWorkspaceCount() const { return static_cast<int32_t>(workspaces_.size()); }
    // Workspace `index`, or null outside the list.
    CWorkspace* GetWorkspace(int32_t index) const;

    // Host side: the user variables. AddUserVariable takes ownership; RemoveUserVariable deletes
    // the variable and is false when it is not in the list.
    void AddUserVariable(CScriptVariable* variable);
    bool RemoveUserVariable(CScriptVariable* variable);
    int32_t GetUserVariableCount() const { return static_cast<int32_t>(userVariables_.size()); }
    // User variable `index`, or null outside the list.
    CScriptVariable* GetUserVariable(int32_t index) const;

    CPlaybackSynchData& GetPlaybackSynch() { return playbackSynch_; }

private:
    void DeleteUserVariables();

    CPlaybackSynchData playbackSynch_;
    CWorkspace* currentWorkspace_ = nullptr;
    std::vector<CWorkspace*> workspaces_;
    std::vector<CScriptVariable*> userVariables_;
    platform::CProfileStore* profile_;
};
