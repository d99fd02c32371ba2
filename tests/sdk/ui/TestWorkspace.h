#pragma once
// A stand-in for the host's workspace: answers QueryState with `state` and counts the queries.

#include "host/Workspace.h"

struct TestWorkspace : CWorkspace {
    int state = 0;
    int queries = 0;

    void Notification4() override {}
    void Notification5() override {}
    void Notification27() override {}
    CModule* FindModule(const QString&) override { return nullptr; }
    CSetupManager* GetSetupManager() override { return nullptr; }
    QString GetName() override { return {}; }
    int QueryState() override {
        ++queries;
        return state;
    }
    void EndModuleAccess() override {}
    ZSequence* GetSequence() override { return nullptr; }
    void AddSequenceEvent(const CSequenceEvent&) override {}
    bool IsActive() override { return true; }
    bool CanStartRecording() override { return false; }
    bool CanStopRecording() override { return false; }
    void StartRecording() override {}
    void StopRecording() override {}
    bool CanTriggerPrePost() override { return false; }
    void TriggerPrePost() override {}
};
