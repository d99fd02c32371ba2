#pragma once
// A workspace that does nothing: every operation answers null, false, 0 or an empty name.
// Test stand-ins derive from it and override only what their test needs.

#include "host/Workspace.h"

#include <QString>

class NullWorkspace : public CWorkspace {
public:
    void Notification4() override {}
    void Notification5() override {}
    void Notification27() override {}
    CModule* FindModule(const QString&) override { return nullptr; }
    CSetupManager* GetSetupManager() override { return nullptr; }
    QString GetName() override { return {}; }
    int QueryState() override { return 0; }
    void EndModuleAccess() override {}
    ZSequence* GetSequence() override { return nullptr; }
    void AddSequenceEvent(const CSequenceEvent&) override {}
    bool IsActive() override { return false; }
    bool CanStartRecording() override { return false; }
    bool CanStopRecording() override { return false; }
    void StartRecording() override {}
    void StopRecording() override {}
    bool CanTriggerPrePost() override { return false; }
    void TriggerPrePost() override {}
};
