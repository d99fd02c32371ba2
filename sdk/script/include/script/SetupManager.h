#pragma once
// CSetupManager: the host's register of its workspaces (setups, in host order) and of the user
// variables: persistent CVarBool and CVarUINT values that exist once per application and that
// script lines pass as "USERVAR:<name>". It stores the user variables in the profile store, one
// section "Variables\<name>" each with "Type", "Description" and "Value", and it carries the
// playback synchronisation record. The user variables have no lock: the host changes them on
// its main thread, the script compiler reads them while compiling. The workspace list has one:
// the host may append a workspace from any thread (a workspace of another host that joined
// later) while modules walk the list by index on their worker threads. A listed workspace stays
// valid until the host shuts its modules down, so a pointer read from the list may be used after
// the lock is released; every walk inside works on a copy, so no workspace operation runs under
// the lock.

#include "script/PlaybackSynchData.h"

#include <QString>
#include <cstdint>
#include <mutex>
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

    // The first workspace whose name equals `name` exactly, or null. Any thread.
    CWorkspace* FindWorkspace(const QString& name) const;
    // The current workspace becomes the first active one, or null.
    void UpdateCurrentWorkspace();
    CWorkspace* GetCurrentWorkspace() const;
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

    // Host side: the workspace list (not owned). Appends; any thread.
    void AddWorkspace(CWorkspace* workspace);
    // Removes a workspace; the current workspace becomes null when it was this one. Only while no
    // module walks the list (the host removes workspaces when it shuts down).
    void RemoveWorkspace(CWorkspace* workspace);
    // Any thread; the count may grow between two calls.
    int32_t GetWorkspaceCount() const;
    // Workspace `index`, or null outside the list. Any thread.
    CWorkspace* GetWorkspace(int32_t index) const;
    // A copy of the list, in host order. Any thread.
    std::vector<CWorkspace*> Workspaces() const;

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
    mutable std::mutex workspacesMutex_;  // the two below
    CWorkspace* currentWorkspace_ = nullptr;
    std::vector<CWorkspace*> workspaces_;
    std::vector<CScriptVariable*> userVariables_;
    platform::CProfileStore* profile_;
};
