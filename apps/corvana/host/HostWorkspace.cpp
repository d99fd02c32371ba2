/*
 * Runs one workspace: each frame goes to the core module, the watched modules are checked for
 * keeping up with it, and the frame is then saved to the plain recording and, when enabled, to the
 * pre/post recorder. Both writers call back through hooks (QuerySave, Started, Stopped), which
 * keep one record per recording under statsMutex_ and queue Started/Stopped events under
 * dueMutex_. The core only hears of those events when FireDueEvents runs, at the start of the next
 * frame or in FinishRecording. Starting, triggering and stopping take recordMutex_, and the
 * destructor runs FinishRecording if it has not run yet.
 */
#include "corvana/HostWorkspace.h"

#include "corvana/EventLog.h"
#include "host/SequenceEvent.h"
#include "zorvex/ZImage.h"

#include <QJsonObject>
#include <algorithm>
#include <chrono>
#include <thread>

namespace corvana {
namespace {

// Indexed by Kind, so kRecording and kPrePost pick the name written to logs and to each record's
// kind.
const QString kKindNames[2] = {QStringLiteral("recording"), QStringLiteral("pre/post")};
// How long the frame thread waits for a watched module to measure a frame, at most and at least.
constexpr std::chrono::steady_clock::duration kMaxModuleWait = std::chrono::seconds(5);
constexpr std::chrono::steady_clock::duration kMinModuleWait = std::chrono::seconds(1);

}  // namespace

HostWorkspace::HostWorkspace(const QString& name, CSetupManager* manager, RecordingOptions options, EventLog& log)
    : name_(name), manager_(manager), options_(std::move(options)), log_(log), writer_(HooksFor(kRecording)) {
    core_.Attach(this, nullptr);
    // Without prePost the recorder stays null, and every pre/post branch below is skipped.
    if (options_.prePost)
        prePost_ = std::make_unique<PrePostRecorder>(options_.preFrames, options_.postFrames, HooksFor(kPrePost),
                                                     options_.preMemoryBudget);
}

HostWorkspace::~HostWorkspace() {
    // Closes any open sequence, logs its end and fires the queued core events, unless
    // FinishRecording has already done so.
    if (!finished_) FinishRecording();
}

// ---- Modules ----------------------------------------------------------------------------------

void HostWorkspace::AddModule(CModule* module) {
    modules_.push_back(module);
    ModuleProbe probe(module);
    // Only a module whose probe answers at add time is watched; the others are listed for
    // FindModule but never counted or waited for.
    if (probe.Known()) watched_.push_back(std::unique_ptr<Watched>(new Watched{module, probe}));
}

void HostWorkspace::RemoveModule(CModule* module) {
    // Drops the module from both lists, so its counters no longer count toward FramesDropped or
    // FramesNotTaken.
    std::erase(modules_, module);
    std::erase_if(watched_, [module](const std::unique_ptr<Watched>& w) { return w->module == module; });
}

std::vector<CModule*> HostWorkspace::Modules() const { return modules_; }

CModule* HostWorkspace::FindModule(const QString& name) {
    // The core is checked first, so it wins over a plug-in module that has the same name.
    if (name == core_.GetName()) return &core_;
    for (CModule* module : modules_)
        if (module->GetName() == name) return module;
    return nullptr;
}

void HostWorkspace::Notification4() { core_.CompileEvents(); }

// ---- Frames -----------------------------------------------------------------------------------

void HostWorkspace::DeliverFrame(ZImage& frame, bool playback, bool waitForModules) {
    // Events queued while the previous frame was saved reach the core before this frame does.
    FireDueEvents();
    const int64_t micros = TimestampMicros(frame);
    // A negative value means no frame yet: the first frame sets the time origin used by Stopped,
    // and the measured count each module starts from.
    if (firstFrameMicros_ < 0) {
        firstFrameMicros_ = micros;
        for (auto& w : watched_) w->measuredAtStart = w->probe.MeasuredFrames();
    }
    // Each module's state before the frame is kept in its own entry: nothing is allocated per frame.
    for (auto& w : watched_) {
        w->measuredBefore = w->probe.MeasuredFrames();
        w->detecting = w->probe.DetectionOn();
    }
    core_.FireImage(&frame, playback);
    // A module that listens to the other image event was not handed the frame: it is neither
    // counted as dropping it nor waited for.
    for (auto& w : watched_) {
        if (!w->detecting) continue;
        w->detecting = core_.ImageReached(w->module);
        // Adds one to exactly one counter: deliveredWhileOn when the core reached the module,
        // notTakenWhileOn when it did not, and that result also decides whether the module is
        // waited for.
        ++(w->detecting ? w->deliveredWhileOn : w->notTakenWhileOn);
    }
    ++delivered_;
    if (frameObserver_) frameObserver_(frame);
    // The wait comes before SaveFrame, so a slow module holds up the saving of this frame too.
    if (waitForModules) WaitForModules();
    SaveFrame(frame);
}

void HostWorkspace::WaitForModules() {
    using Clock = std::chrono::steady_clock;
    const auto started = Clock::now();
    // A frame that a module dropped is never measured: stop waiting once it takes far longer
    // than measuring usually does.
    const auto limit = typicalMeasure_ == Clock::duration::zero()
                           ? kMaxModuleWait
                           : std::clamp<Clock::duration>(20 * typicalMeasure_, kMinModuleWait, kMaxModuleWait);
    // Stays true only if every module that was handed the frame measured it before the wait ended.
    bool measured = true;
    for (const auto& w : watched_) {
        if (!w->detecting) continue;
        const ModuleProbe& probe = w->probe;
        // A module that is handed the frames but never measures one (it gets no result from them
        // at all): after one full wait it is no longer waited for, so a fast run is not held up
        // for seconds at every frame.
        if (w->silent) {
            // A silent module is skipped until its count moves past the one it had at the first
            // frame; then it is waited for again.
            if (probe.MeasuredFrames() == w->measuredAtStart) continue;
            w->silent = false;
        }
        // started is shared by all modules, so one limit covers the whole wait and a later module
        // only gets what an earlier one left. The loop also ends when detection turns off or
        // CancelWaits is called.
        while (probe.DetectionOn() && probe.MeasuredFrames() == w->measuredBefore && !cancelWaits_ &&
               Clock::now() - started < limit)
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        const bool answered = probe.MeasuredFrames() != w->measuredBefore;
        // A module is marked silent only when the full limit ran out with detection still on, no
        // cancel, and not one frame measured since the first frame.
        if (!answered && !cancelWaits_ && probe.DetectionOn() && probe.MeasuredFrames() == w->measuredAtStart)
            w->silent = true;
        measured = measured && answered;
    }
    // A wait that ran out is not used as a sample, so dropped frames never raise the typical time.
    if (!measured) return;
    // The first full wait is taken as is; after that each new wait counts one eighth: typical 40
    // ms and a wait of 80 ms give 45 ms.
    typicalMeasure_ = typicalMeasure_ == Clock::duration::zero() ? Clock::now() - started
                                                                 : (7 * typicalMeasure_ + (Clock::now() - started)) / 8;
}

bool HostWorkspace::ModulesBusy() const {
    // Busy implies processing: one question per module.
    for (const auto& w : watched_)
        if (w->probe.Busy()) return true;
    // With no watched modules the workspace never reports busy.
    return false;
}

// Makes each wait loop end at its next check; nothing in this file sets the flag back to false.
void HostWorkspace::CancelWaits() { cancelWaits_ = true; }

void HostWorkspace::FireDueEvents() {
    std::vector<Due> due;
    {
        std::lock_guard lock(dueMutex_);
        // The queue is taken out under the lock and fired after releasing it, so a core handler
        // that starts or stops a recording can queue new events without blocking; those wait for
        // the next call.
        due.swap(due_);
    }
    for (Due event : due) {
        if (event == Due::Started)
            core_.FireRecordingStarted();
        else
            core_.FireStopRecording();
    }
}

void HostWorkspace::SaveFrame(const ZImage& frame) {
    // A frame the recorder could not take is logged and counted against the pre/post sequence's
    // record.
    if (prePost_ && !prePost_->Push(frame)) {
        const QString error = prePost_->LastError();
        log_.Write(name_, QStringLiteral("recording error"),
                   {{"sequence", prePost_->Writer().Folder()}, {"error", error}});
        FrameLost(prePost_->Writer().Folder(), error);
    }
    // FramesNotKept only grows, so a change here means more frames were left out since the last
    // frame.
    if (prePost_ && prePost_->FramesNotKept() != notKeptReported_) {
        // Said once: the frames after it will most likely not fit either.
        if (notKeptReported_ == 0) {
            const QString error =
                QStringLiteral("%1; pre/post sequences lack the frames it could not keep").arg(prePost_->LastError());
            log_.Write(name_, QStringLiteral("recording error"), {{"kind", kKindNames[kPrePost]}, {"error", error}});
            std::lock_guard lock(statsMutex_);
            errors_.push_back(error);
        }
        notKeptReported_ = prePost_->FramesNotKept();
    }
    // Everything below is only for the plain recording; with its writer closed the frame is not
    // saved there.
    if (!writer_.IsOpen()) return;
    const QString folder = writer_.Folder();
    if (options_.limitSeconds > 0.0) {
        const int64_t first = OpenRecordFirstMicros(kRecording);
        // The age is counted from the first frame QuerySave accepted for the open record: with
        // limitSeconds 2.5 a frame stamped 2,500,000 µs after it is not saved and the recording
        // stops. Before any frame is accepted first is -1 and no limit applies.
        if (first >= 0 && static_cast<double>(TimestampMicros(frame) - first) >= options_.limitSeconds * 1e6) {
            // Passing the folder read above means a recording started since then is left open.
            StopIf(folder, QStringLiteral("limit"));
            return;
        }
    }
    switch (writer_.AppendFrame(frame)) {
    case SaveResult::Saved:
        // Checked after saving, so limitFrames 100 closes the sequence right after its hundredth
        // frame.
        if (options_.limitFrames > 0 && writer_.GetRecordingPosition() >= options_.limitFrames)
            StopIf(folder, QStringLiteral("limit"));
        break;
    case SaveResult::Failed: {
        const QString error = writer_.LastError();
        log_.Write(name_, QStringLiteral("recording error"), {{"sequence", folder}, {"error", error}});
        FrameLost(folder, error);
        // A failed write ends the recording, with the write error as its stop reason.
        StopIf(folder, error);
        break;
    }
    case SaveResult::Skipped: break;
    }
}

void HostWorkspace::FinishRecording() {
    {
        std::lock_guard lock(recordMutex_);
        // From here on CanStartLocked and CanTriggerLocked are false, so no sequence can open
        // while the run is being closed.
        accepting_ = false;
    }
    finished_ = true;
    // Set before Finish, so a pre/post sequence that ends here is logged with this reason and not
    // with the one Started gave it.
    SetStopReason(kPrePost, QStringLiteral("end of run"));
    if (prePost_) prePost_->Finish();
    // An empty folder matches any open recording.
    StopIf(QString(), QStringLiteral("end of run"));
    // Sends the core the events queued by the closes above, since no frame follows to do it.
    FireDueEvents();
}

// ---- Recording operations ----------------------------------------------------------------------

RecordingHooks HostWorkspace::HooksFor(Kind kind) {
    RecordingHooks hooks;
    // Both writers share these callbacks; the captured kind tells them apart.
    hooks.querySave = [this, kind](const ZImage& image) { return QuerySave(kind, image); };
    hooks.started = [this, kind](const QString& folder) { Started(kind, folder); };
    hooks.stopped = [this, kind](const QString& folder, uint32_t frames) { Stopped(kind, folder, frames); };
    return hooks;
}

bool HostWorkspace::QuerySave(Kind kind, const ZImage& image) {
    // The core decides for every frame offered, even when no record is open.
    const bool save = core_.FireQuerySave();
    if (save) {
        const int64_t micros = TimestampMicros(image);
        std::lock_guard lock(statsMutex_);
        if (open_[kind] >= 0) {
            RecordingRecord& record = records_[static_cast<size_t>(open_[kind])];
            // Keeps the timestamps of the first and last frame accepted for the open record; the
            // first one is the start of the time limit in SaveFrame.
            if (record.firstMicros < 0) record.firstMicros = micros;
            record.lastMicros = micros;
        }
    }
    return save;
}

void HostWorkspace::Started(Kind kind, const QString& folder) {
    {
        std::lock_guard lock(statsMutex_);
        RecordingRecord record;
        record.kind = kKindNames[kind];
        record.folder = folder;
        records_.push_back(record);
        // records_ is only appended to in this file, so this index stays valid until Stopped sets
        // it back to -1.
        open_[kind] = static_cast<int>(records_.size() - 1);
        // A pre/post sequence that ends by itself has stored its post frames; a plain recording
        // gets its reason from StopIf.
        stopReason_[kind] = kind == kPrePost ? QStringLiteral("post-trigger frames stored") : QString();
    }
    log_.Write(name_, QStringLiteral("recording started"), {{"kind", kKindNames[kind]}, {"sequence", folder}});
    std::lock_guard lock(dueMutex_);
    due_.push_back(Due::Started);
}

void HostWorkspace::Stopped(Kind kind, const QString& folder, uint32_t frames) {
    RecordingRecord record;
    {
        std::lock_guard lock(statsMutex_);
        if (open_[kind] >= 0) {
            RecordingRecord& open = records_[static_cast<size_t>(open_[kind])];
            open.frames = frames;
            open.open = false;
            open.stopReason = stopReason_[kind];
            // The record is copied under the lock so the log line below is written without holding
            // it.
            record = open;
        }
        open_[kind] = -1;
    }
    QJsonObject fields{{"kind", kKindNames[kind]},
                       {"sequence", folder},
                       {"frames", static_cast<qint64>(frames)},
                       {"reason", record.stopReason}};
    const int64_t origin = firstFrameMicros_;
    if (record.firstMicros >= 0 && origin >= 0) {
        // Times are counted from the first delivered frame: first 3,200,000 µs with an origin of
        // 1,000,000 µs gives 2.2 s. A record with no accepted frame gets no times.
        fields.insert("firstFrameSeconds", static_cast<double>(record.firstMicros - origin) / 1e6);
        fields.insert("lastFrameSeconds", static_cast<double>(record.lastMicros - origin) / 1e6);
    }
    log_.Write(name_, QStringLiteral("recording stopped"), fields);
    std::lock_guard lock(dueMutex_);
    due_.push_back(Due::Stopped);
}

void HostWorkspace::SetStopReason(Kind kind, const QString& reason) {
    std::lock_guard lock(statsMutex_);
    stopReason_[kind] = reason;
}

void HostWorkspace::StartFailed(Kind kind, const QString& error) {
    log_.Write(name_, QStringLiteral("recording error"), {{"kind", kKindNames[kind]}, {"error", error}});
    std::lock_guard lock(statsMutex_);
    // A plug-in asks again on the next frames: one record per distinct error, with a count.
    for (RecordingRecord& record : records_) {
        // Only records that never started are matched, by kind and exact error text; a repeat
        // raises attempts and is not added to errors_ again.
        if (record.started || record.kind != kKindNames[kind] || record.error != error) continue;
        ++record.attempts;
        return;
    }
    RecordingRecord record;
    record.kind = kKindNames[kind];
    record.open = false;
    record.started = false;
    record.error = error;
    record.stopReason = QStringLiteral("could not start");
    records_.push_back(record);
    errors_.push_back(error);
}

void HostWorkspace::FrameLost(const QString& folder, const QString& error) {
    std::lock_guard lock(statsMutex_);
    for (auto record = records_.rbegin(); record != records_.rend(); ++record) {
        // Searched from the newest record back, so a reused folder is charged to its latest
        // recording.
        if (!record->started || record->folder != folder) continue;
        ++record->framesLost;
        // Only a record's first error goes into errors_; later losses only raise framesLost.
        if (record->error.isEmpty()) {
            record->error = error;
            errors_.push_back(error);
        }
        return;
    }
    // An error with no matching record is still listed.
    errors_.push_back(error);
}

std::vector<QString> HostWorkspace::RecordingErrors() const {
    std::lock_guard lock(statsMutex_);
    return errors_;
}

int64_t HostWorkspace::OpenRecordFirstMicros(Kind kind) const {
    std::lock_guard lock(statsMutex_);
    return open_[kind] >= 0 ? records_[static_cast<size_t>(open_[kind])].firstMicros : -1;
}

// Needs recordMutex_ held. A plain recording cannot start while the pre/post recorder refuses a
// trigger.
bool HostWorkspace::CanStartLocked() const {
    return accepting_ && !options_.outputFolder.isEmpty() && !writer_.IsOpen() && (!prePost_ || prePost_->CanTrigger());
}

bool HostWorkspace::CanTriggerLocked() const {
    // Also needs recordMutex_; together with CanStartLocked this keeps the two writers from being
    // opened by these calls at the same time.
    return accepting_ && !options_.outputFolder.isEmpty() && prePost_ && prePost_->CanTrigger() && !writer_.IsOpen();
}

bool HostWorkspace::CanStartRecording() {
    std::lock_guard lock(recordMutex_);
    return CanStartLocked();
}

bool HostWorkspace::CanStopRecording() { return writer_.IsOpen(); }

void HostWorkspace::StartRecording() {
    std::lock_guard lock(recordMutex_);
    if (!CanStartLocked()) return;
    // Each recording gets a new folder; an open that fails is listed through StartFailed and
    // nothing is retried.
    if (!writer_.Open(NewSequenceFolder(options_.outputFolder, name_))) StartFailed(kRecording, writer_.LastError());
}

void HostWorkspace::StopRecording() { StopIf(QString(), QStringLiteral("plug-in")); }

void HostWorkspace::StopIf(const QString& folder, const QString& reason) {
    std::lock_guard lock(recordMutex_);
    // An empty folder stops whatever is open; a given one only stops that sequence.
    if (!writer_.IsOpen() || (!folder.isEmpty() && writer_.Folder() != folder)) return;
    // Stored before Close, since Stopped copies stopReason_ into the record when the sequence
    // ends.
    SetStopReason(kRecording, reason);
    writer_.Close();
}

bool HostWorkspace::CanTriggerPrePost() {
    std::lock_guard lock(recordMutex_);
    return CanTriggerLocked();
}

void HostWorkspace::TriggerPrePost() {
    std::lock_guard lock(recordMutex_);
    if (!CanTriggerLocked()) return;
    const QString folder = NewSequenceFolder(options_.outputFolder, name_);
    log_.Write(name_, QStringLiteral("pre/post fired"),
               {{"sequence", folder},
                {"pre", static_cast<qint64>(options_.preFrames)},
                {"post", static_cast<qint64>(options_.postFrames)}});
    // The trigger is logged before it runs, so a failed one shows both the log line and the error.
    if (!prePost_->Trigger(folder)) StartFailed(kPrePost, prePost_->LastError());
}

// ---- Sequence and bookmarks --------------------------------------------------------------------

ZSequence* HostWorkspace::GetSequence() {
    // The plain recording wins when both writers are open.
    if (writer_.IsOpen()) return &writer_;
    if (prePost_ && prePost_->Writer().IsOpen()) return &prePost_->Writer();
    return nullptr;
}

void HostWorkspace::AddSequenceEvent(const CSequenceEvent& event) {
    for (Kind kind : {kRecording, kPrePost}) {
        SequenceWriter* writer = kind == kRecording ? &writer_ : prePost_ ? &prePost_->Writer() : nullptr;
        // A bookmark goes to the first open writer that takes it, plain recording first, and to at
        // most one.
        if (writer == nullptr || !writer->IsOpen() || !writer->AddBookmark(event)) continue;
        {
            std::lock_guard lock(statsMutex_);
            if (open_[kind] >= 0) ++records_[static_cast<size_t>(open_[kind])].bookmarks;
        }
        log_.Write(name_, QStringLiteral("bookmark added"),
                   {{"sequence", writer->Folder()},
                    {"name", event.name},
                    {"framePosition", static_cast<qint64>(event.framePosition)},
                    {"timeText", event.timeText}});
        return;
    }
}

// ---- Statistics ---------------------------------------------------------------------------------

int HostWorkspace::QueryState() { return GetSequence() != nullptr ? 1 : 0; }

int64_t HostWorkspace::FramesDropped() const {
    if (watched_.empty()) return -1;
    int64_t dropped = 0;
    for (const auto& w : watched_) {
        // Per module, frames handed while detection was on minus frames measured since the first
        // frame; only a positive gap counts: handed 120 and measured 115 add 5.
        const uint64_t measured = w->probe.MeasuredFrames() - w->measuredAtStart;
        const uint64_t handed = w->deliveredWhileOn;
        if (handed > measured) dropped += static_cast<int64_t>(handed - measured);
    }
    return dropped;
}

int64_t HostWorkspace::FramesNotTaken() const {
    if (watched_.empty()) return -1;
    int64_t notTaken = 0;
    // These counters are atomic and read with load.
    for (const auto& w : watched_) notTaken += static_cast<int64_t>(w->notTakenWhileOn.load());
    return notTaken;
}

int64_t HostWorkspace::RecordingFrames() const {
    // -1 means no sequence is open.
    if (writer_.IsOpen()) return writer_.GetRecordingPosition();
    if (prePost_ && prePost_->Writer().IsOpen()) return prePost_->Writer().GetRecordingPosition();
    return -1;
}

std::vector<RecordingRecord> HostWorkspace::Recordings() const {
    std::lock_guard lock(statsMutex_);
    return records_;
}

}  // namespace corvana
