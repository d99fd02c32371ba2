#pragma once
// The trigger targets of the module: its own workspace, or with Broadcast every workspace of the
// host in host order. Shared by the evaluation and the "Query Save" command.

#include "MotionDetectionModule.h"
#include "host/HostApplication.h"
#include "host/Workspace.h"
#include "script/SetupManager.h"

template <typename Action>
void CMotionDetectionModule::ForEachTarget(Action action) {
    if (!Broadcast) {
        if (workspace != nullptr) action(workspace);
        return;
    }
    CSetupManager* manager = host != nullptr ? host->GetWorkspaces() : nullptr;
    if (manager == nullptr) return;
    for (int32_t i = 0; i < manager->GetWorkspaceCount(); ++i)
        if (CWorkspace* target = manager->GetWorkspace(i)) action(target);
}
