/*
 * Tests firing a compiled event: the module sees a begin notification, the commands in order, then
 * an end notification. The tests also cover a module that refuses events, a command that throws, a
 * firing started from inside a command, and script edits that do or do not recompile. Further
 * cases cover the default-script snapshot and one thread firing while another recompiles. The
 * fixture compiles the three-line script "One, Two, Three" before each test.
 */
#include "script/ScriptEvent.h"

#include "ScriptTestHost.h"
#include "platform/DebugOutput.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

using scripttest::Module;

namespace {

// Module "Mod" in workspace "Camera 1" with commands One (1), Two (2), Three (3) and an event
// "Ev" (number 7) whose script runs the three in order.
class ScriptEventTest : public testing::Test {
protected:
    ScriptEventTest() : workspace_(world_.AddWorkspace("Camera 1")), module_(world_.AddModule(workspace_, "Mod")) {
        module_.DeclareCommand("One", 1);
        module_.DeclareCommand("Two", 2);
        module_.DeclareCommand("Three", 3);
        event_ = module_.AnnounceEvent("Ev", 7, {"One", "Two", "Three"});
        QString errorLine;
        // Compiling here gives every test the commands 1, 2, 3 to start with.
        EXPECT_TRUE(event_->Compile(errorLine));
    }
    // What the module saw in one firing.
    static std::vector<int32_t> Firing(std::vector<int32_t> commands) {
        // For example, Firing({1, 2}) yields {kBegin, 1, 2, kEnd}.
        commands.insert(commands.begin(), Module::kBegin);
        commands.push_back(Module::kEnd);
        return commands;
    }

    scripttest::World world_;
    scripttest::Workspace& workspace_;
    Module& module_;
    CScriptEvent* event_ = nullptr;
};

}  // namespace

TEST_F(ScriptEventTest, KeepsWhatItWasCreatedWith) {
    EXPECT_EQ(event_->GetName(), "Ev");
    EXPECT_EQ(event_->GetDescription(), "test event");
    EXPECT_EQ(event_->GetID(), 7);
    EXPECT_EQ(event_->GetModule(), &module_);
    event_->AddParamInfo(CParamInfo("CVarImage", "image", "frame"));
    event_->AddParamInfo(CParamInfo("CVarBool", "save", "saved"));
    EXPECT_EQ(event_->GetParamCount(), 2);
    EXPECT_EQ(event_->GetParamInfo(1).GetName(), "save");
    // An index past the parameter count returns an empty CParamInfo.
    EXPECT_TRUE(event_->GetParamInfo(5).GetName().isEmpty());
    EXPECT_TRUE(event_->GetParamInfo(5).GetTypeName().isEmpty());
}

TEST_F(ScriptEventTest, FiringRunsEveryCommandBetweenTheNotifications) {
    EXPECT_TRUE(event_->Fire({}));
    EXPECT_EQ(module_.calls, Firing({1, 2, 3}));
    // The pending-event count returns to 0 once the firing ends.
    EXPECT_EQ(module_.GetPendingEvents(), 0);
}

TEST_F(ScriptEventTest, AnEventWithoutLinesOnlyNotifies) {
    CScriptEvent* empty = module_.AnnounceEvent("Empty", 8);
    QString errorLine;
    EXPECT_TRUE(empty->Compile(errorLine));
    EXPECT_TRUE(empty->Fire({}));
    EXPECT_EQ(module_.calls, Firing({}));
}

TEST_F(ScriptEventTest, NothingHappensOnceTheModuleRefusesEvents) {
    // After this call Fire still returns true, but the module sees neither notifications nor
    // commands.
    module_.WaitForEvents();
    EXPECT_TRUE(event_->Fire({}));
    EXPECT_TRUE(module_.calls.empty());
    EXPECT_EQ(module_.GetPendingEvents(), 0);
}

TEST_F(ScriptEventTest, AThrowingCommandEndsOnlyThatFiring) {
    bool throwOnce = true;
    module_.onExecute = [&throwOnce](int32_t id, const CParamList&, const CParamList&) -> bool {
        if (id == 2 && throwOnce) {
            // The throw happens only once, so the second firing below can run normally.
            throwOnce = false;
            throw std::runtime_error("command failed");
        }
        return true;
    };
    platform::ScopedDebugCapture capture;
    EXPECT_TRUE(event_->Fire({}));
    // Command 3 and the end notification are skipped, yet the pending count still returns to 0.
    EXPECT_EQ(module_.calls, (std::vector<int32_t>{Module::kBegin, 1, 2}));
    EXPECT_EQ(capture.Lines(), QStringList{"Error executing event : Camera 1:Mod:Ev."});
    EXPECT_EQ(module_.GetPendingEvents(), 0);

    module_.calls.clear();
    EXPECT_TRUE(event_->Fire({}));
    EXPECT_EQ(module_.calls, Firing({1, 2, 3}));
    // The clean second firing adds no debug line.
    EXPECT_EQ(capture.Lines().size(), 1);
}

TEST_F(ScriptEventTest, TheErrorLineNamesNoWorkspaceForAModuleWithout) {
    Module loose("Loose");
    // "loose" is not added to any workspace, so the error line begins with an empty workspace part
    // and a colon.
    CScriptEvent event("Lonely", QString(), 1, &loose);
    CScriptCommandInfo* info = loose.DeclareCommand("Boom", 0);
    event.AddCommand(info->CreateCommand(), 0);
    // A thrown int, not a std::exception, is also caught and reported.
    loose.onExecute = [](int32_t, const CParamList&, const CParamList&) -> bool { throw 42; };
    platform::ScopedDebugCapture capture;
    EXPECT_TRUE(event.Fire({}));
    EXPECT_EQ(capture.Lines(), QStringList{"Error executing event : :Loose:Lonely."});
}

TEST_F(ScriptEventTest, AFiringFromInsideACommandKeepsTheOuterPosition) {
    int depth = 0;
    module_.onExecute = [&](int32_t id, const CParamList&, const CParamList&) {
        // The depth++ check makes only the first run of command 1 fire the event again, so the
        // recursion stops after one nested firing. That firing runs all three commands before the
        // outer one continues with 2 and 3.
        if (id == 1 && depth++ == 0) event_->Fire({});
        return true;
    };
    EXPECT_TRUE(event_->Fire({}));
    EXPECT_EQ(module_.calls,
              (std::vector<int32_t>{Module::kBegin, 1, Module::kBegin, 1, 2, 3, Module::kEnd, 2, 3, Module::kEnd}));
    EXPECT_EQ(module_.GetPendingEvents(), 0);
}

TEST_F(ScriptEventTest, EditingLinesRecompiles) {
    // AddScriptLine appends a line and recompiles, so the next firing already runs the new
    // command.
    event_->AddScriptLine("Two");
    EXPECT_EQ(event_->Lines(), (QStringList{"One", "Two", "Three", "Two"}));
    event_->Fire({});
    EXPECT_EQ(module_.calls, Firing({1, 2, 3, 2}));

    module_.calls.clear();
    event_->RemoveScriptLine("Two");  // every equal line
    EXPECT_EQ(event_->Lines(), (QStringList{"One", "Three"}));
    event_->Fire({});
    EXPECT_EQ(module_.calls, Firing({1, 3}));
}

TEST_F(ScriptEventTest, DirectEditsWaitForTheNextCompile) {
    // Editing Lines() directly does not recompile; firings keep the old commands until Compile
    // runs.
    event_->Lines().removeFirst();
    event_->Fire({});
    EXPECT_EQ(module_.calls, Firing({1, 2, 3}));
    module_.calls.clear();
    QString errorLine;
    event_->Compile(errorLine);
    event_->Fire({});
    EXPECT_EQ(module_.calls, Firing({2, 3}));
}

TEST_F(ScriptEventTest, DefaultScriptSnapshotAndRestore) {
    EXPECT_TRUE(event_->IsDefaultScript());  // AddScript took the snapshot
    event_->AddScriptLine("One");
    EXPECT_FALSE(event_->IsDefaultScript());
    event_->RestoreDefaultScript();
    EXPECT_TRUE(event_->IsDefaultScript());
    EXPECT_EQ(event_->GetCommandCount(), 3);

    // The snapshot comparison is by order, so reordered lines no longer count as the default
    // script.
    event_->Lines() = QStringList{"Three", "Two", "One"};  // same lines, other order
    EXPECT_FALSE(event_->IsDefaultScript());
    event_->SnapshotDefaultScript();
    EXPECT_TRUE(event_->IsDefaultScript());
    event_->Lines().last() = "one";  // case counts
    EXPECT_FALSE(event_->IsDefaultScript());
}

TEST_F(ScriptEventTest, FiringsNeverSeeAHalfBuiltCommandList) {
    // One thread fires while another recompiles between two three-line scripts: each firing must
    // run one whole script.
    module_.DeclareCommand("Four", 4);
    module_.DeclareCommand("Five", 5);
    module_.DeclareCommand("Six", 6);
    // These counters are atomic because the firing thread updates them while the main thread reads
    // whole in its loop condition.
    std::atomic<int> whole{0};
    std::atomic<int> broken{0};

    std::atomic<bool> stop{false};
    std::thread firing([&] {
        const std::vector<int32_t> first = Firing({1, 2, 3});
        const std::vector<int32_t> second = Firing({4, 5, 6});
        while (!stop) {
            module_.calls.clear();
            event_->Fire({});
            // A firing counts as whole only when it matches one full script between its
            // notifications.
            if (module_.calls == first || module_.calls == second)
                ++whole;
            else
                ++broken;
        }
    });
    const QStringList scripts[] = {{"One", "Two", "Three"}, {"Four", "Five", "Six"}};
    // Recompiles at least 2000 times and continues until 100 whole firings were seen, so the final
    // checks cannot pass with no firings.
    for (int i = 0; i < 2000 || whole < 100; ++i) {
        event_->Lines() = scripts[i % 2];
        QString errorLine;
        EXPECT_TRUE(event_->Compile(errorLine));
    }
    stop = true;
    firing.join();
    EXPECT_GT(whole.load(), 0);
    EXPECT_EQ(broken.load(), 0);
}
