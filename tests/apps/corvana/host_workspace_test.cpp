/*
 * Drives a HostWorkspace through its recording life and reads the written folders back with
 * SequenceReader. Frames are delivered by hand, and recordings are started, stopped, limited by
 * frames or seconds, pre/post triggered, bookmarked and finished. An ObserverModule is attached to
 * the core module and notes each event it is sent, so the tests can check the order of image,
 * started, query and stopped notes against the frames. The fixture owns the temporary output
 * folder, the setup manager and the event log. Two tests add a module that claims to detect but
 * never measures, and check how frame waiting and the drop counts respond.
 */
#include "corvana/HostWorkspace.h"

#include "HostTestSupport.h"
#include "MediaTestSupport.h"
#include "corvana/EventLog.h"
#include "host/SequenceEvent.h"
#include "script/ScriptCommandInfo.h"
#include "script/SetupManager.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <atomic>
#include <memory>
#include <thread>

namespace {

using corvana::HostWorkspace;
using corvana::RecordingOptions;
using corvana::RecordingRecord;
using corvana::SequenceReader;
using host_test::ObserverModule;
using media_test::ImagePtr;
using media_test::PatternImage;

// Start time in microseconds. Frame k is stamped kStart + k·1'000, so frame 3 sits at kStart +
// 3'000.
constexpr int64_t kStart = 1'704'067'200'000'000;

// Frame k: 8x6 BGR24 with its own pattern, stamped k ms after the start.
ImagePtr Frame(int k) {
    return PatternImage(8, 6, Z_FORMAT_BGR24, 8, static_cast<uint32_t>(k + 1), kStart + k * 1'000);
}

// A workspace "Cam" with an observer module bound to the core module's events.
class Workspace : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    // Drains the observer's pending events before freeing it, and frees it before the workspace it
    // was added to.
    void TearDown() override {
        if (observer_) observer_->WaitForEvents();
        observer_.reset();
        workspace_.reset();
    }

    // Builds the workspace in host order: register it with the manager, add the observer, attach
    // and create it, then start the core and only after that the observer.
    HostWorkspace& Make(RecordingOptions options) {
        workspace_ = std::make_unique<HostWorkspace>("Cam", &manager_, options, log_);
        manager_.AddWorkspace(workspace_.get());
        observer_ = std::make_unique<ObserverModule>();
        workspace_->AddModule(observer_.get());
        observer_->Attach(workspace_.get(), nullptr);
        observer_->Create();
        workspace_->Core().Start();
        observer_->Start();
        return *workspace_;
    }
    // Both limits default to 0, which the limit rows pass for the limit they are not testing.
    HostWorkspace& MakeRecording(uint32_t limitFrames = 0, double limitSeconds = 0.0) {
        RecordingOptions options;
        options.outputFolder = Output();
        options.limitFrames = limitFrames;
        options.limitSeconds = limitSeconds;
        return Make(options);
    }
    // Delivers frames first .. first + count - 1 as live frames.
    void Deliver(int first, int count) {
        // The two trailing flags are false here. The never-measuring tests pass true as the third
        // flag, and with that DeliverFrame waits for the module bound to the frame's event.
        for (int k = first; k < first + count; ++k) workspace_->DeliverFrame(*Frame(k), false, false);
    }
    QString Output() const { return dir_.filePath("out"); }
    QString Sequence(int number) const {
        // Sequence folders are numbered from 1 and zero-padded to four digits, so Sequence(1) is
        // out/Cam-0001.
        return QDir(Output()).filePath(QStringLiteral("Cam-%1").arg(number, 4, 10, QChar('0')));
    }

    // The sequence holds stream frames `first` .. first + count - 1.
    static void ExpectFrames(const QString& folder, int first, int count) {
        SequenceReader reader(folder);
        ASSERT_TRUE(reader.Open()) << reader.LastError().toStdString();
        // The count is asserted first, so a short sequence ends the check instead of reading times
        // past its end.
        ASSERT_EQ(reader.FrameCount(), static_cast<uint32_t>(count));
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(reader.FrameTimeMicros(static_cast<uint32_t>(i)), kStart + (first + i) * 1'000);
    }
    // The note the observer writes for frame k's image event carries the frame's microsecond
    // stamp, e.g. kStart + 2'000 for k = 2.
    static QString Image(int k) { return QStringLiteral("image %1").arg(kStart + k * 1'000); }

    QTemporaryDir dir_;
    CSetupManager manager_{nullptr};
    corvana::EventLog log_;
    std::unique_ptr<HostWorkspace> workspace_;
    std::unique_ptr<ObserverModule> observer_;
};

TEST_F(Workspace, RecordsTheFramesBetweenStartAndStopAndFiresTheEventsOnTheFrameThread) {
    HostWorkspace& ws = MakeRecording();
    Deliver(0, 2);
    // No sequence exists until StartRecording, even though frames 0 and 1 have already passed.
    EXPECT_EQ(ws.GetSequence(), nullptr);
    ASSERT_TRUE(ws.CanStartRecording());
    ws.StartRecording();
    EXPECT_FALSE(ws.CanStartRecording());
    ASSERT_NE(ws.GetSequence(), nullptr);
    Deliver(2, 3);
    // The recording position counts only frames stored since the start: frames 2, 3 and 4 give 3.
    EXPECT_EQ(ws.GetSequence()->GetRecordingPosition(), 3u);
    EXPECT_EQ(ws.RecordingFrames(), 3);
    ASSERT_TRUE(ws.CanStopRecording());
    ws.StopRecording();
    EXPECT_FALSE(ws.CanStopRecording());
    // Frame 5 arrives after the stop. It still produces an image note but is not in the sequence.
    Deliver(5, 1);

    ExpectFrames(Sequence(1), 2, 3);
    // The recording events fire before the next frame's image event; each saved frame is queried.
    EXPECT_EQ(observer_->Notes().Notes(), (QStringList{Image(0), Image(1), "started", Image(2), "query", Image(3),
                                                       "query", Image(4), "query", "stopped", Image(5)}));
    const std::vector<RecordingRecord> records = ws.Recordings();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].kind, "recording");
    EXPECT_EQ(records[0].folder, Sequence(1));
    EXPECT_EQ(records[0].frames, 3u);
    EXPECT_EQ(records[0].firstMicros, kStart + 2'000);
    EXPECT_EQ(records[0].lastMicros, kStart + 4'000);
    EXPECT_FALSE(records[0].open);
    // A stop asked for through the workspace is recorded with the reason "plug-in".
    EXPECT_EQ(records[0].stopReason, "plug-in");
}

TEST_F(Workspace, AFrameTheSaveQueryRefusesIsNotStored) {
    HostWorkspace& ws = MakeRecording();
    ws.StartRecording();
    Deliver(0, 1);
    // While refuseSave is set, the observer's answer to the save query refuses frame 1. The
    // sequence then holds frames 0 and 2, and its entry 1 carries frame 2's stamp.
    observer_->Notes().refuseSave = true;
    Deliver(1, 1);
    observer_->Notes().refuseSave = false;
    Deliver(2, 1);
    // FinishRecording closes the open sequence so that its folder can be read.
    ws.FinishRecording();
    SequenceReader reader(Sequence(1));
    ASSERT_TRUE(reader.Open());
    ASSERT_EQ(reader.FrameCount(), 2u);
    EXPECT_EQ(reader.FrameTimeMicros(1), kStart + 2'000);
}

struct LimitRow {
    const char* name;
    uint32_t limitFrames;
    double limitSeconds;
};

void PrintTo(const LimitRow& row, std::ostream* out) { *out << row.name; }

// Runs the Workspace fixture once per LimitRow. Each row sets one limit and leaves the other at 0.
class RecordingLimit : public Workspace, public testing::WithParamInterface<LimitRow> {};

TEST_P(RecordingLimit, StopsTheRecordingAfterThreeFramesAndAllowsTheNext) {
    HostWorkspace& ws = MakeRecording(GetParam().limitFrames, GetParam().limitSeconds);
    ws.StartRecording();
    // Six frames are delivered, but the limit ends the sequence after three. No second sequence
    // opens by itself, and recording is left free to start again.
    Deliver(0, 6);
    ExpectFrames(Sequence(1), 0, 3);
    ASSERT_EQ(ws.Recordings().size(), 1u);
    EXPECT_EQ(ws.Recordings()[0].stopReason, "limit");
    EXPECT_EQ(observer_->Notes().Count("stopped"), 1);
    EXPECT_TRUE(ws.CanStartRecording());
}

// Both rows stop after the same three frames. Frames 0 to 2 span 2'000 µs, within 0.0025 s, while
// frame 3 would stretch the span to 3'000 µs.
INSTANTIATE_TEST_SUITE_P(Rows, RecordingLimit,
                         testing::Values(LimitRow{"Frames", 3, 0.0}, LimitRow{"Seconds", 0, 0.0025}),
                         [](const testing::TestParamInfo<LimitRow>& info) { return std::string(info.param.name); });

TEST_F(Workspace, PrePostStoresTheKeptFramesThenThePostFrames) {
    RecordingOptions options;
    options.outputFolder = Output();
    options.prePost = true;
    // Pre/post keeps the last preFrames frames before the trigger and stores postFrames frames
    // after it. With frames 0 to 4 delivered, frames 3 and 4 are kept and frames 5, 6 and 7
    // follow.
    options.preFrames = 2;
    options.postFrames = 3;
    HostWorkspace& ws = Make(options);
    Deliver(0, 5);
    ASSERT_TRUE(ws.CanTriggerPrePost());
    ws.TriggerPrePost();
    EXPECT_FALSE(ws.CanTriggerPrePost());
    EXPECT_FALSE(ws.CanStartRecording());  // one sequence at a time
    Deliver(5, 5);
    ExpectFrames(Sequence(1), 3, 5);  // frames 3 and 4 kept, 5 to 7 after the trigger
    ASSERT_EQ(ws.Recordings().size(), 1u);
    EXPECT_EQ(ws.Recordings()[0].kind, "pre/post");
    EXPECT_EQ(ws.Recordings()[0].stopReason, "post-trigger frames stored");
    EXPECT_EQ(observer_->Notes().Count("started"), 1);
    EXPECT_EQ(observer_->Notes().Count("stopped"), 1);
    // Each of the five stored frames meets the save query once, the two kept frames included.
    EXPECT_EQ(observer_->Notes().Count("query"), 5);

    // A manual recording is allowed once the pre/post sequence has closed, and the trigger stays
    // unavailable until it stops.
    ws.StartRecording();
    EXPECT_FALSE(ws.CanTriggerPrePost());  // ... also while recording
    ws.StopRecording();
}

TEST_F(Workspace, PrePostIsOnlyThereWhenAskedFor) {
    HostWorkspace& ws = MakeRecording();
    EXPECT_FALSE(ws.CanTriggerPrePost());
    // Without prePost set, the trigger has no effect, and neither it nor the frames after it open
    // a sequence.
    ws.TriggerPrePost();
    Deliver(0, 2);
    EXPECT_TRUE(ws.Recordings().empty());
}

TEST_F(Workspace, BookmarksLandInTheOpenSequenceOnly) {
    HostWorkspace& ws = MakeRecording();
    CSequenceEvent event;
    event.name = "MotionDetection Event";
    event.framePosition = 1;
    event.timeText = "00:00:01.000";
    ws.AddSequenceEvent(event);  // nothing is being recorded: dropped
    ws.StartRecording();
    Deliver(0, 2);
    // Added while recording after two frames, the bookmark keeps the framePosition 1 given in the
    // event, and the record counts it.
    ws.AddSequenceEvent(event);
    ws.FinishRecording();

    SequenceReader reader(Sequence(1));
    ASSERT_TRUE(reader.Open());
    ASSERT_EQ(reader.Bookmarks().size(), 1u);
    EXPECT_EQ(reader.Bookmarks()[0].name, "MotionDetection Event");
    EXPECT_EQ(reader.Bookmarks()[0].framePosition, 1u);
    EXPECT_EQ(ws.Recordings()[0].bookmarks, 1u);
}

TEST_F(Workspace, FinishingClosesTheOpenSequencesAndRefusesNewOnes) {
    RecordingOptions options;
    options.outputFolder = Output();
    options.prePost = true;
    options.preFrames = 2;
    // postFrames of 10 is never reached. Finishing with the trigger pending stores only the kept
    // frames 1 and 2 and gives the reason "end of run".
    options.postFrames = 10;
    HostWorkspace& ws = Make(options);
    Deliver(0, 3);
    ws.TriggerPrePost();
    ws.FinishRecording();  // triggered, no post frame yet: the kept frames are stored

    ExpectFrames(Sequence(1), 1, 2);
    ASSERT_EQ(ws.Recordings().size(), 1u);
    EXPECT_EQ(ws.Recordings()[0].stopReason, "end of run");
    EXPECT_EQ(observer_->Notes().Count("stopped"), 1);
    // After FinishRecording, both kinds of recording are refused, and StartRecording opens
    // nothing.
    EXPECT_FALSE(ws.CanStartRecording());
    EXPECT_FALSE(ws.CanTriggerPrePost());
    ws.StartRecording();
    EXPECT_EQ(ws.GetSequence(), nullptr);
}

TEST_F(Workspace, WithoutAnOutputFolderNothingIsRecorded) {
    // A default RecordingOptions has no output folder, so recording cannot start and the out
    // folder is never created on disk.
    HostWorkspace& ws = Make(RecordingOptions{});
    EXPECT_FALSE(ws.CanStartRecording());
    ws.StartRecording();
    Deliver(0, 2);
    EXPECT_TRUE(ws.Recordings().empty());
    EXPECT_FALSE(QFileInfo::exists(Output()));
}

// A module that says it detects but never measures a frame. Bound to `event` of the core module
// it is handed the frames fired there; unbound it is handed none.
class NeverMeasuringModule final : public CModule {
public:
    // Registers one command, Take, with a single image parameter. GetEventInfo binds it as
    // Silent:Take,image.
    explicit NeverMeasuringModule(const char* event = nullptr) : event_(event) {
        SetName(QStringLiteral("Silent"));
        info_.SetName(QStringLiteral("Take"));
        info_.SetModule(this);
        info_.SetID(0);
        info_.AddParam(QStringLiteral("CVarImage"), QStringLiteral("image"), QString());
    }
    // Empties commands, which holds the address of the member info_, before the base class is
    // destroyed.
    ~NeverMeasuringModule() override { commands.clear(); }

    void CreateCommands() override { commands.push_back(&info_); }
    // One event binding when an event name was given, none otherwise.
    int32_t GetEventCount() override { return event_ != nullptr ? 1 : 0; }
    void GetEventInfo(CEventBinding& record, int32_t index) override {
        // Binds Silent:Take,image to the named event of CorvanaCore. Any other index, or no event
        // name, yields an empty binding.
        record = index == 0 && event_ != nullptr ? CEventBinding{QStringLiteral("Silent:Take,image"),
                                                                 QStringLiteral("CorvanaCore"),
                                                                 QString::fromLatin1(event_)}
                                                 : CEventBinding{};
    }
    // Counts each hand-over and reports failure, so no frame is ever measured.
    bool ExecuteCommand(int32_t, const CParamList&, const CParamList&) override {
        ++handed;
        return false;
    }
    // Counts every poll. The answer is the same at each poll, so a workspace waiting on this
    // module never sees it change.
    bool QueryActivity(CModuleActivity& activity) const override {
        ++queries;
        activity = {true, true, 7, 0};
        return true;
    }
    // Binds it in `ws` as the host does: Attach, Create, Start.
    void Join(HostWorkspace& ws) {
        ws.AddModule(this);
        Attach(&ws, nullptr);
        Create();
        Start();
    }
    // Waits for queued events before removing the module from the workspace.
    void Leave(HostWorkspace& ws) {
        WaitForEvents();
        ws.RemoveModule(this);
    }

    // queries is mutable so the const QueryActivity can count. Both counters are atomic because
    // the test thread reads them while the module is in use.
    mutable std::atomic<int> queries{0};
    std::atomic<int> handed{0};

private:
    const char* const event_;
    CScriptCommandInfo info_;
};

TEST_F(Workspace, AModuleThatNeverMeasuresIsWaitedForOnceNotAtEveryFrame) {
    HostWorkspace& ws = Make(RecordingOptions{});
    NeverMeasuringModule silent("On Image Captured");
    silent.Join(ws);
    ws.DeliverFrame(*Frame(0), false, true);  // one full wait: the module is polled many times
    ASSERT_EQ(silent.handed, 1);
    const int afterFirst = silent.queries.load();
    // More than 100 polls show that the workspace kept polling through the first frame's wait.
    EXPECT_GT(afterFirst, 100);
    // Once the first wait has ended with no measurement, later frames are not waited on. Five more
    // frames add fewer than 50 polls.
    for (int k = 1; k <= 5; ++k) ws.DeliverFrame(*Frame(k), false, true);
    EXPECT_LT(silent.queries.load() - afterFirst, 5 * 10);  // a few reads a frame, no polling
    EXPECT_EQ(ws.FramesDropped(), 6) << "handed over and never measured";
    // FramesNotTaken stays 0 because the module is handed every frame.
    EXPECT_EQ(ws.FramesNotTaken(), 0);
    silent.Leave(ws);
}

TEST_F(Workspace, AModuleBoundToTheOtherImageEventIsNeitherWaitedForNorCountedAsDropping) {
    HostWorkspace& ws = Make(RecordingOptions{});
    NeverMeasuringModule sequences("On Sequence Image Read");
    sequences.Join(ws);
    for (int k = 0; k <= 5; ++k) ws.DeliverFrame(*Frame(k), false, true);  // camera frames
    // A module bound to On Sequence Image Read is handed none of these camera frames.
    EXPECT_EQ(sequences.handed, 0);
    EXPECT_LT(sequences.queries.load(), 6 * 10);  // a few reads a frame, no polling
    EXPECT_EQ(ws.FramesDropped(), 0);
    // All six frames count as not taken rather than dropped, because no module was handed them.
    EXPECT_EQ(ws.FramesNotTaken(), 6);
    sequences.Leave(ws);
}

TEST_F(Workspace, RecordingOperationsFromAnotherThreadLeaveEverySequenceWhole) {
    HostWorkspace& ws = MakeRecording();
    std::atomic<bool> done{false};
    // The worker starts and stops up to 50 times while the test thread keeps delivering frames, so
    // recording changes interleave with frame handling.
    std::thread worker([&] {
        for (int i = 0; i < 50; ++i) {
            if (ws.CanStartRecording()) ws.StartRecording();
            std::this_thread::yield();
            if (ws.CanStopRecording()) ws.StopRecording();
        }
        done = true;
    });
    // Frames keep flowing until the worker is done, so starts and stops land between and during
    // deliveries.
    for (int k = 0; !done; ++k) Deliver(k, 1);
    worker.join();
    // Closes any sequence still open when the worker ends.
    ws.FinishRecording();

    const std::vector<RecordingRecord> records = ws.Recordings();
    ASSERT_FALSE(records.empty());
    for (const RecordingRecord& record : records) {
        EXPECT_FALSE(record.open);
        SequenceReader reader(record.folder);
        ASSERT_TRUE(reader.Open()) << reader.LastError().toStdString();
        // The frame count on disk matches the record, so no sequence was cut short by a start or
        // stop from the other thread.
        EXPECT_EQ(reader.FrameCount(), record.frames) << record.folder.toStdString();
    }
    // One started and one stopped note per record show that no recording event was lost or
    // doubled.
    EXPECT_EQ(observer_->Notes().Count("started"), static_cast<int>(records.size()));
    EXPECT_EQ(observer_->Notes().Count("stopped"), static_cast<int>(records.size()));
}

}  // namespace
