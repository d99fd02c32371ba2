/*
 * Tests the defaults of a bare CModule, the order of its creation hooks and its counter of events
 * in progress. A fresh module has no workspace, host, name or contents, and it refuses commands.
 * Its base GetEventInfo clears the record it is given, while QueryActivity leaves its record
 * untouched. BeginEvent and EndEvent raise and lower the counter. WaitForEvents blocks until the
 * counter reaches zero, printing "Waiting for N events to complete" lines while it waits, and from
 * then on BeginEvent refuses new events.
 */
#include "module/CModule.h"

#include "platform/DebugOutput.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Each hook pushes its own code, so the expected sequence {1, 0, 2} means PreCreate, then
// CreateCommands, then PostCreate.
struct CountingModule : CModule {
    std::vector<int> calls;
    void PreCreate() override { calls.push_back(1); }
    void CreateCommands() override { calls.push_back(0); }
    void PostCreate() override { calls.push_back(2); }
};

}  // namespace

TEST(CModule, StartsWithTheBaseValues) {
    CModule module;
    EXPECT_EQ(module.GetWorkspace(), nullptr);
    EXPECT_EQ(module.GetHost(), nullptr);
    EXPECT_TRUE(module.GetName().isEmpty());
    EXPECT_TRUE(module.GetDLLName().isEmpty());
    EXPECT_TRUE(module.GetHostFlag());
    EXPECT_TRUE(module.IsAcceptingEvents());
    EXPECT_EQ(module.GetPendingEvents(), 0);
    EXPECT_EQ(module.GetEventCount(), 0);
    EXPECT_FALSE(module.ExecuteCommand(0, {}, {}));
    EXPECT_FALSE(module.Reserved73(1, 2));
}

TEST(CModule, TheBaseReportsNoActivityAndLeavesTheRecordAlone) {
    CModule module;
    CModuleActivity activity;
    activity.processing = true;
    activity.processedFrames = 7;
    // The base answers false and must not write to the caller's record, so the values set above
    // survive the call.
    EXPECT_FALSE(module.QueryActivity(activity));
    EXPECT_TRUE(activity.processing);
    EXPECT_EQ(activity.processedFrames, 7u);
}

TEST(CModule, CreateCallsPreCreateThenCreateCommandsThenPostCreate) {
    CountingModule module;
    module.Create();
    EXPECT_EQ(module.calls, (std::vector<int>{1, 0, 2}));
}

TEST(CModule, GetEventInfoOfTheBaseIsEmpty) {
    CModule module;
    // Unlike QueryActivity, the base GetEventInfo overwrites its record: the three non-empty
    // fields set here must come back empty.
    CEventBinding record{"a", "b", "c"};
    module.GetEventInfo(record, 0);
    EXPECT_TRUE(record.subscriber.isEmpty());
    EXPECT_TRUE(record.sourceModule.isEmpty());
    EXPECT_TRUE(record.sourceEvent.isEmpty());
}

// Both -1 and 0 lie outside the empty containers of a fresh module.
TEST(CModule, IndexAccessOutsideTheContainersIsNull) {
    CModule module;
    EXPECT_EQ(module.GetCommand(-1), nullptr);
    EXPECT_EQ(module.GetCommand(0), nullptr);
    EXPECT_EQ(module.GetScript(0), nullptr);
    EXPECT_EQ(module.GetVariable(0), nullptr);
}

TEST(CModuleEvents, BeginAndEndCountEventsInProgress) {
    CModule module;
    EXPECT_TRUE(module.BeginEvent());
    EXPECT_TRUE(module.BeginEvent());
    EXPECT_EQ(module.GetPendingEvents(), 2);
    module.EndEvent();
    module.EndEvent();
    EXPECT_EQ(module.GetPendingEvents(), 0);
}

TEST(CModuleEvents, WaitWithNothingRunningReturnsAtOnceWithoutText) {
    platform::ScopedDebugCapture capture;
    CModule module;
    module.WaitForEvents();
    EXPECT_TRUE(capture.Lines().isEmpty());
    // A wait that found nothing to wait for still closes the module to new events.
    EXPECT_FALSE(module.IsAcceptingEvents());
}

TEST(CModuleEvents, BeginAfterWaitIsRefusedAndLeavesTheCount) {
    CModule module;
    module.WaitForEvents();
    EXPECT_FALSE(module.BeginEvent());
    EXPECT_EQ(module.GetPendingEvents(), 0);
}

TEST(CModuleEvents, WaitReturnsOnlyAfterEveryStartedEventHasEnded) {
    platform::ScopedDebugCapture capture;
    CModule module;
    std::atomic<int> ended{0};
    std::atomic<int> started{0};
    std::vector<std::thread> firings;
    for (int i = 0; i < 3; ++i) {
        firings.emplace_back([&, i] {
            ASSERT_TRUE(module.BeginEvent());
            ++started;
            // Staggered sleeps of 40, 60 and 80 ms keep all three events running after the wait
            // starts, so the wait has to block.
            std::this_thread::sleep_for(40ms + 20ms * i);
            ++ended;
            module.EndEvent();
        });
    }
    while (started < 3) std::this_thread::yield();
    module.WaitForEvents();
    EXPECT_EQ(ended.load(), 3);
    EXPECT_EQ(module.GetPendingEvents(), 0);
    for (auto& t : firings) t.join();

    const QStringList lines = capture.Lines();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.first(), "Waiting for 3 events to complete");
    // Later lines may report smaller counts as events end, but each line must keep the same
    // prefix.
    for (const QString& line : lines) EXPECT_TRUE(line.startsWith("Waiting for ")) << line.toStdString();
}

// Four threads keep beginning events while the wait runs. Each BeginEvent must either be refused
// or be counted and awaited, so no event body may start after WaitForEvents returns.
TEST(CModuleEvents, EventsRacingTheWaitAreEitherRefusedOrAwaited) {
    CModule module;
    std::atomic<bool> stop{false};
    std::atomic<int> inside{0};
    std::atomic<bool> ranAfterWait{false};
    std::atomic<bool> waitDone{false};
    std::vector<std::thread> firings;
    for (int t = 0; t < 4; ++t)
        firings.emplace_back([&] {
            while (!stop) {
                if (!module.BeginEvent()) continue;
                ++inside;
                // Reaching this point after the wait has returned means a BeginEvent was accepted
                // too late, which the final check rejects.
                if (waitDone) ranAfterWait = true;
                std::this_thread::sleep_for(1ms);
                --inside;
                module.EndEvent();
            }
        });
    std::this_thread::sleep_for(20ms);
    module.WaitForEvents();
    waitDone = true;
    EXPECT_EQ(inside.load(), 0);
    // Gives the threads time to try more begins after the wait; all of them must be refused.
    std::this_thread::sleep_for(10ms);
    stop = true;
    for (auto& t : firings) t.join();
    EXPECT_FALSE(ranAfterWait.load());
}
