#pragma once
// A workspace (setup) of the host application, as its modules see it. The host implements it;
// the number after each operation is its slot in the host's workspace table.
//
// Threads. The interface thread adds and removes modules and runs the dialogs; each workspace
// has one frame thread, which fires the core module's events (the image event, "On Query Save
// Image" and the recording events) and with them the modules' commands; each module may have
// worker threads of its own (the detection worker calls the recording operations). Every
// operation below states which of them may call it and what it may wait for. "Never blocks"
// means it takes no lock that is held across file access or a script event.
//
// Two rules keep callers out of deadlocks:
//   - no operation fires a script event from inside: the host fires "On Recording Started" and
//     "On Stop Recording" later, on the frame thread, before the next frame's image event, so a
//     module may call the recording operations while it holds its own locks;
//   - the frame thread holds the sequence's lock while it writes a frame to disk, so the
//     sequence queries and the recording operations may wait for one frame's file write.

#include <QString>

class CModule;
class CSetupManager;
class ZSequence;
struct CSequenceEvent;

class CWorkspace {
public:
    virtual ~CWorkspace() = default;

    // Broadcast notifications (4, 5, 27): sent to every workspace around a change of an image
    // subscription: 5 before it, 27 and then 4 after it. Interface thread.
    // 4 recompiles the core module's events: it waits, event by event, for a firing of that
    // event on the frame thread to end. Never call it from inside a command the core module's
    // events run. 5 and 27 do nothing and never block.
    virtual void Notification4() = 0;
    virtual void Notification5() = 0;
    virtual void Notification27() = 0;

    // 6: module of that name ("CorvanaCore" is the core module), or null. Any thread, while the
    // module list does not change (the interface thread changes it only while no frame thread
    // runs); never blocks.
    virtual CModule* FindModule(const QString& name) = 0;
    virtual CSetupManager* GetSetupManager() = 0;  // 7: the host's setup manager. Any thread; never blocks.
    virtual QString GetName() = 0;                 // 9: the workspace's (setup's) name. Any thread; never blocks.
    // 10: a state the display item reports: 1 while a sequence is being recorded, else 0. Any
    // thread; may wait for the frame thread to finish writing a frame.
    virtual int QueryState() = 0;
    virtual void EndModuleAccess() = 0;  // 26: ends an access begun by FindModule. Any thread; never blocks.
    // 42: the sequence being recorded, or null. Any thread; may wait for a frame's file write.
    // The pointer stays valid as long as the workspace; the sequence may close at any time.
    virtual ZSequence* GetSequence() = 0;
    // 48: bookmark in that sequence; nothing when none is open. Any thread (the module's "Query
    // Save" runs it on the frame thread, inside "On Query Save Image"); rewrites the sequence's
    // bookmark file, writes the run's log and may wait for a frame's file write.
    virtual void AddSequenceEvent(const CSequenceEvent& event) = 0;
    virtual bool IsActive() = 0;  // 105: the workspace is active. Any thread; never blocks.

    // Recording operations. Any thread: the detection worker calls them. Each may wait for
    // another recording operation of this workspace in progress (creating a sequence folder,
    // closing its files, writing the run's log) and for a frame's file write; none waits for the
    // interface thread or fires a script event.
    virtual bool CanStartRecording() = 0;  // 170: a recording could start now
    virtual bool CanStopRecording() = 0;   // 171: a recording is open (waits only for a frame's file write)
    virtual void StartRecording() = 0;     // 172: opens a new sequence folder; nothing when one is open
    virtual void StopRecording() = 0;      // 173: closes the open recording; nothing when none is
    virtual bool CanTriggerPrePost() = 0;  // 176: a pre/post sequence could start now
    // 177: opens a pre/post sequence; the frame thread stores the kept frames with the next frame.
    virtual void TriggerPrePost() = 0;
};
