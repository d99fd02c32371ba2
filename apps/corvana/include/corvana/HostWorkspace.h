#pragma once
// HostWorkspace: a workspace (setup) of the headless host. It holds the host's core module
// "CorvanaCore" and the plug-in modules, delivers its source's frames through the core module's
// image event, and records sequences into the output folder:
//   - a recording, started and stopped by StartRecording/StopRecording (the plug-in's worker
//     thread calls them) or stopped by the recording limit;
//   - a pre/post sequence, fired by TriggerPrePost: the last N frames before the trigger and M
//     frames from it on.
// One sequence is written at a time. Before each image is saved "On Query Save Image" fires
// (its "save" value decides); "On Recording Started" and "On Stop Recording" fire on the frame
// thread before the next frame's image event (or when the workspace finishes), so that a module
// that changed the recording from its worker thread has finished that call first.
// Recording operations, bookmarks and the statistics are thread-safe; DeliverFrame and
// FinishRecording belong to the workspace's frame thread; the module list to the interface
// thread while no frame thread runs.

#include "corvana/CoreModule.h"
#include "corvana/ModuleProbe.h"
#include "corvana/PrePostRecorder.h"
#include "corvana/SequenceStore.h"
#include "host/Workspace.h"

#include <QString>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class ZImage;

namespace corvana {

class EventLog;

// How a workspace records.
struct RecordingOptions {
    QString outputFolder;          // where sequences go; empty: the workspace cannot record
    uint32_t limitFrames = 0;      // a recording stops after this many frames (0: no limit)
    double limitSeconds = 0.0;     // ... or after this many seconds of footage (0: no limit)
    bool prePost = false;          // the pre/post trigger is available
    uint32_t preFrames = 0;        // frames kept before a pre/post trigger
    uint32_t postFrames = 0;       // frames stored from the trigger on
    uint64_t preMemoryBudget = 0;  // bytes the frames kept before a trigger may take; 0: no limit
};

// One sequence the workspace recorded.
struct RecordingRecord {
    QString kind;  // "recording" or "pre/post"
    QString folder;
    uint32_t frames = 0;  // frames stored
    uint32_t bookmarks = 0;
    int64_t firstMicros = -1;  // timestamps of the first and last stored frames; -1: none
    int64_t lastMicros = -1;
    bool open = true;
    QString stopReason;       // "plug-in", "limit", "post-trigger frames stored", "end of run", or the error
    bool started = true;      // false: the sequence could not be started (`error` says why)
    uint32_t attempts = 1;    // for one that could not be started: how often the plug-in tried
    QString error;            // the first error; empty when every frame asked for was stored
    uint32_t framesLost = 0;  // frames asked for that could not be stored
};

class HostWorkspace final : public CWorkspace {
public:
    HostWorkspace(const QString& name, CSetupManager* manager, RecordingOptions options, EventLog& log);
    ~HostWorkspace() override;  // finishes the recording if the frame thread did not
    HostWorkspace(const HostWorkspace&) = delete;
    HostWorkspace& operator=(const HostWorkspace&) = delete;

    CoreModule& Core() { return core_; }
    // Modules of the workspace, found by FindModule (not owned).
    void AddModule(CModule* module);
    void RemoveModule(CModule* module);
    std::vector<CModule*> Modules() const;

    // ---- Frame thread ------------------------------------------------------------------------
    // Fires the recording events that are due, then the image event with `frame` ("On Sequence
    // Image Read" with `playback`, else "On Image Captured"). With `waitForModules` it then waits
    // until every watched module (ModuleProbe) whose detection is on and whose command the image
    // event ran has measured the frame.
    // Then it saves the frame when a sequence is being recorded.
    void DeliverFrame(ZImage& frame, bool playback, bool waitForModules);
    // Receives every delivered frame on the frame thread, right after the image event (a window's
    // view takes its copy here); it must not wait. Set before the frame thread starts.
    void SetFrameObserver(std::function<void(const ZImage&)> observer) { frameObserver_ = std::move(observer); }
    // Ends recording: no sequence starts any more, the open one is closed (a pre/post sequence
    // with its kept frames) and the last recording events fire.
    void FinishRecording();
    // True while a watched module still processes the last frame it took (it would drop a frame
    // delivered now).
    bool ModulesBusy() const;
    // Ends a wait for the modules in progress, and every later one (any thread).
    void CancelWaits();

    // ---- Statistics (any thread) ---------------------------------------------------------------
    uint64_t FramesDelivered() const { return delivered_; }
    // Frames that a watched module was handed while its detection was on and did not measure; -1
    // when the workspace has no watched module.
    int64_t FramesDropped() const;
    // Frames delivered while a watched module's detection was on that it was never handed: its
    // command is bound to the other image event (a module listening to sequences, while these
    // frames come from a camera); -1 when the workspace has no watched module.
    int64_t FramesNotTaken() const;
    // Timestamp of the first frame delivered, -1 before.
    int64_t FirstFrameMicros() const { return firstFrameMicros_; }
    // Frames in the open sequence; -1 when none is open.
    int64_t RecordingFrames() const;
    std::vector<RecordingRecord> Recordings() const;
    // Every recording error so far, one line each, oldest first: a sequence that could not be
    // started (once per distinct error) or the first frame a sequence could not store.
    std::vector<QString> RecordingErrors() const;

    // ---- CWorkspace ----------------------------------------------------------------------------
    void Notification4() override;  // recompiles the core module's events
    void Notification5() override {}
    void Notification27() override {}
    CModule* FindModule(const QString& name) override;
    CSetupManager* GetSetupManager() override { return manager_; }
    QString GetName() override { return name_; }
    int QueryState() override;  // 1 while a sequence is being recorded, else 0
    void EndModuleAccess() override {}
    ZSequence* GetSequence() override;
    void AddSequenceEvent(const CSequenceEvent& event) override;
    bool IsActive() override { return true; }
    bool CanStartRecording() override;
    bool CanStopRecording() override;
    void StartRecording() override;
    void StopRecording() override;
    bool CanTriggerPrePost() override;
    void TriggerPrePost() override;

private:
    enum Kind { kRecording = 0, kPrePost = 1 };
    enum class Due { Started, Stopped };
    struct Watched {
        CModule* module;
        ModuleProbe probe;
        std::atomic<uint64_t> measuredAtStart{0};
        std::atomic<uint64_t> deliveredWhileOn{0};  // frames handed to the module while detection was on
        std::atomic<uint64_t> notTakenWhileOn{0};   // frames its bound event did not reach while detection was on
        uint64_t measuredBefore = 0;  // frame thread: frames measured before the frame being delivered
        bool detecting = false;       // frame thread: detection was on when that frame was handed to it
        bool silent = false;          // frame thread: timed out without having measured a frame of this run;
                                      // not waited for again until it measures one
    };

    RecordingHooks HooksFor(Kind kind);
    bool QuerySave(Kind kind, const ZImage& image);
    void Started(Kind kind, const QString& folder);
    void Stopped(Kind kind, const QString& folder, uint32_t frames);
    bool CanStartLocked() const;
    bool CanTriggerLocked() const;
    void StopIf(const QString& folder, const QString& reason);
    void SaveFrame(const ZImage& frame);
    // Waits until every watched module that was detecting has measured the frame being delivered.
    void WaitForModules();
    void FireDueEvents();
    void SetStopReason(Kind kind, const QString& reason);
    int64_t OpenRecordFirstMicros(Kind kind) const;
    void StartFailed(Kind kind, const QString& error);
    void FrameLost(const QString& folder, const QString& error);

    const QString name_;
    CSetupManager* const manager_;
    const RecordingOptions options_;
    EventLog& log_;
    CoreModule core_;
    std::vector<CModule*> modules_;
    std::vector<std::unique_ptr<Watched>> watched_;
    std::function<void(const ZImage&)> frameObserver_;

    std::atomic<uint64_t> delivered_{0};
    std::atomic<int64_t> firstFrameMicros_{-1};
    std::atomic<bool> cancelWaits_{false};
    std::chrono::steady_clock::duration typicalMeasure_{};  // frame thread: how long modules take to measure

    std::mutex recordMutex_;  // serialises starting, stopping and triggering; never held while firing
    bool accepting_ = true;   // under recordMutex_
    bool finished_ = false;   // FinishRecording ran (frame thread)
    SequenceWriter writer_;
    std::unique_ptr<PrePostRecorder> prePost_;

    mutable std::mutex statsMutex_;  // records_, open_, stopReason_, errors_
    std::vector<RecordingRecord> records_;
    std::vector<QString> errors_;
    uint64_t notKeptReported_ = 0;  // frame thread: FramesNotKept() already reported
    int open_[2] = {-1, -1};        // index in records_ of each kind's open sequence
    QString stopReason_[2];

    std::mutex dueMutex_;
    std::vector<Due> due_;
};

}  // namespace corvana
