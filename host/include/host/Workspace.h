#pragma once
// A workspace (setup) of the host application, as its modules see it. The host implements it;
// the number after each operation is its slot in the host's workspace table.

#include <QString>

class CModule;
class CSetupManager;
class ZSequence;
struct CSequenceEvent;

class CWorkspace {
public:
    virtual ~CWorkspace() = default;

    // Broadcast notifications (4, 5, 27): sent to every workspace around a change of an image
    // subscription: 5 before it, 27 and then 4 after it.
    virtual void Notification4() = 0;
    virtual void Notification5() = 0;
    virtual void Notification27() = 0;

    virtual CModule* FindModule(const QString& name) = 0;         // 6: module of that name, or null
    virtual CSetupManager* GetSetupManager() = 0;                 // 7: the host's setup manager
    virtual QString GetName() = 0;                                // 9: the workspace's (setup's) name
    virtual int QueryState() = 0;                                 // 10: a state the display item reports
    virtual void EndModuleAccess() = 0;                           // 26: ends an access begun by FindModule
    virtual ZSequence* GetSequence() = 0;                         // 42: the sequence being recorded, or null
    virtual void AddSequenceEvent(const CSequenceEvent& event) = 0;  // 48: bookmark in that sequence
    virtual bool IsActive() = 0;                                  // 105
    virtual bool CanStartRecording() = 0;                         // 170
    virtual bool CanStopRecording() = 0;                          // 171
    virtual void StartRecording() = 0;                            // 172
    virtual void StopRecording() = 0;                             // 173
    virtual bool CanTriggerPrePost() = 0;                         // 176
    virtual void TriggerPrePost() = 0;                            // 177
};
