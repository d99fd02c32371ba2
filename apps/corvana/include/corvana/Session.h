#pragma once
// Session: one headless run of the host: `corvana run` (live sources firing "On Image
// Captured") or `corvana play` (a recorded sequence firing "On Sequence Image Read").
//
// Prepare() checks everything that can fail before anything is written (sources, plug-ins,
// output folder, settings file, log file), then writes the --set values into the module's
// profile section and builds the host: workspaces, core modules, one module per library and
// workspace. Run() starts the modules, waits out their start delay, switches detection on
// through the docked main dialog, runs one frame thread per workspace until the sources end,
// a limit is reached or a stop is asked for, and shuts everything down in order: frame threads
// (each closing its open sequence), modules, core modules, libraries.

#include "corvana/EventLog.h"
#include "corvana/FrameRunner.h"
#include "corvana/FrameSource.h"
#include "corvana/HostWorkspace.h"
#include "corvana/ModuleSettings.h"
#include "corvana/PluginLoader.h"
#include "corvana/ProfileOverlay.h"
#include "corvana/SiteLink.h"
#include "corvana/SourceSpec.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace platform {
class CProfileStore;
}

namespace corvana {

class HeadlessHost;

struct WorkspaceSpec {
    QString name;
    SourceSpec source;
};

struct SessionOptions {
    bool playback = false;  // frames go through "On Sequence Image Read"
    std::vector<WorkspaceSpec> workspaces;
    QString pluginsFolder;                    // empty: "plugins" beside the executable
    QString settingsFile;                     // empty: the user's settings
    std::vector<SettingAssignment> settings;  // --set, in order
    RunLimits limits;
    RecordingOptions recording;     // outputFolder empty: no recording
    bool fast = false;              // no real-time pacing
    bool detectOnStart = true;      // click every main dialog's Detect button at start
    QString logFile;                // empty: no event log
    QString snapshotsFolder;        // empty: no pictures of the docked dialogs
    SiteOptions site;               // site empty: the host stays on its own
    bool captureReference = false;  // press each motion detection dialog's "Capture" before the first frame
};

// What became of one workspace.
struct WorkspaceReport {
    QString name;
    QString source;  // DescribeSource
    FrameFormat format;
    uint64_t delivered = 0;
    int64_t dropped = -1;  // -1: not known
    int64_t notTaken = 0;  // frames the plug-in never got: it listens to the other image event
    bool playback = false;  // the frames came through "On Sequence Image Read"
    int64_t late = -1;     // frames taken too late for real time; -1: not paced (fast mode)
    uint64_t caughtUp = 0;  // frames that waited for a busy plug-in (CatchUp)
    int64_t firstFrameMicros = -1;
    EndReason reason = EndReason::Running;
    QString error;
    std::vector<RecordingRecord> recordings;
    std::vector<QString> warnings;  // why the plug-in measured nothing (a bad setting), each once
};

class Session {
public:
    explicit Session(SessionOptions options);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Receives one-line notices (a library that was skipped, a recording error as it happens);
    // default: none. Called on the interface thread.
    void SetNoticeHandler(std::function<void(const QString&)> handler) { notice_ = std::move(handler); }
    // Makes the motion detection setting `name` of `workspace` read as `value` in this process
    // only (ProfileOverlay): it is stored only if the user changes it to another value. After
    // Prepare(), before Run().
    void OverrideModuleSetting(const QString& workspace, const QString& name, int32_t value);
    // Receives the progress line about four times a second while running; default: none.
    void SetProgressHandler(std::function<void(const QString&)> handler) { progress_ = std::move(handler); }

    // Called on the interface thread once every frame thread has ended, before the modules are
    // shut down (a window takes its last picture here); default: none.
    void SetEndedHandler(std::function<void()> handler) { ended_ = std::move(handler); }

    // False with a one-line `error`; nothing is written then.
    bool Prepare(QString* error);
    // After a failed Prepare(): true when a --set name or value did not fit the module's settings
    // (bad input on the command line).
    bool BadSetting() const { return badSetting_; }
    // The host after Prepare(), to add modules of one's own before Run().
    HeadlessHost* Host() { return host_.get(); }
    // Runs to the end, once, after a successful Prepare() (needs a QApplication on this thread).
    // False, with `error`, when a source failed while running or a frame the plug-in asked to
    // record was not stored (a recording error); the reports are there either way.
    bool Run(QString* error);
    // Asks the running session to stop (interface thread).
    void Stop();
    // Asks any running session to stop; safe in a signal handler.
    static void RequestStopFromSignal();
    // True once a signal asked for a stop (any thread).
    static bool StopRequestedFromSignal();

    const std::vector<WorkspaceReport>& Reports() const { return reports_; }
    // The one-line status: frames, frame rate and recording state of each workspace.
    QString ProgressLine();

private:
    bool CheckTargets(QString* error) const;
    bool OpenSources(QString* error);
    bool LoadLibraries(QString* error);
    // With a site: joins it, and adds the other hosts' workspaces to the host's list.
    bool JoinSite(QString* error);
    // Refuses a --pre whose ring of the sources' frames would not fit the memory budget; else
    // gives each ring its share of the budget.
    bool CheckPreTriggerMemory(QString* error);
    // Checks the --set values against the settings a loaded library publishes.
    bool ResolveSettings(QString* error);
    bool WriteSettings(ProfileOverlay& profile, QString* error);
    // A notice for each workspace whose stored MinGrayLevel is above its MaxGrayLevel.
    void WarnAboutGrayLevels(platform::CProfileStore& profile) const;
    void LogFrames(const QString& event, bool withEnd);
    void CollectReports();
    // Warnings, each said once per workspace: on the notice handler, in the event log and in the
    // summary. A stored source "From Sequence" on live frames; a module that measures nothing
    // (ModuleProbe::IdleReasons); a --capture-reference that found no Capture button to press.
    void Warn(size_t workspace, const QString& text);
    void WarnAboutSequenceSource();
    void WarnAboutIdleModules();
    void CaptureReferences();
    void ReportRecordingErrors();
    // With a snapshots folder: unfolds the dialogs' sections, and saves pictures of the docked
    // dialogs of every workspace that has passed its next 10 seconds of footage (all of them
    // when `final`).
    void UnfoldDialogSections();
    void TakeSnapshots(bool final);
    bool SaveSnapshot(const QString& workspace, int64_t seconds);

    SessionOptions options_;
    std::function<void(const QString&)> notice_;
    std::function<void(const QString&)> progress_;
    std::function<void()> ended_;
    EventLog log_;
    std::vector<std::unique_ptr<FrameSource>> sources_;
    std::vector<std::unique_ptr<PluginLibrary>> libraries_;
    std::unique_ptr<SiteLink> site_;  // outlives host_: its proxies are in the host's list
    std::unique_ptr<HeadlessHost> host_;
    std::vector<std::unique_ptr<FrameRunner>> runners_;
    std::vector<WorkspaceReport> reports_;
    std::vector<size_t> errorsReported_;  // recording errors already passed to notice_, per workspace
    size_t recordingErrors_ = 0;
    bool stopRequested_ = false;
    bool badSetting_ = false;
    ProfileOverlay* profile_ = nullptr;           // the host's profile store, owned by host_
    std::vector<std::vector<QString>> warnings_;  // per workspace of the host, as said
    std::vector<uint32_t> idleSaid_;              // per workspace: the idle reasons already said
    // For the frame rates of the progress line: frames at the last measurement, and when.
    std::vector<uint64_t> lastFrames_;
    int64_t lastRateMicros_ = 0;
    std::vector<double> rates_;
    std::vector<double> frameRates_;            // per workspace, for the seconds of footage
    std::vector<int64_t> nextSnapshotSeconds_;  // per workspace
};

// The end-of-run summary: per workspace its source, frames delivered, dropped and not taken and
// why it ended, then each recording with its frames, the footage times it covers and its folder.
QString SummaryText(const std::vector<WorkspaceReport>& reports);

}  // namespace corvana
