/*
 * Tests how a CModule exposes its commands, events and variables and how it wires subscriptions
 * between modules. The fixture uses the test world's workspace and recording modules. Index
 * lookups return null outside their range, and name lookups are case sensitive, with the first
 * declaration winning. Start turns each binding whose source module and event exist into a
 * compiled line on that event, so firing the event runs the subscriber's command. Destroying the
 * subscriber removes exactly the lines it added.
 */
#include "module/CModule.h"

#include "../script/ScriptTestHost.h"
#include "platform/DebugOutput.h"

#include <gtest/gtest.h>

using scripttest::Module;

namespace {

// Workspace "Camera 1" with the source module "CorvanaCore" (events "On Recording Started" and
// "On Stop Recording") and the subscriber "Motion Detection" (commands "Record Start" and
// "Record Stop").
class ModuleScriptingTest : public testing::Test {
protected:
    // Members are initialised in declaration order, so world_ exists before the workspace and
    // modules taken from it, and those references stay valid for the whole test.
    ModuleScriptingTest()
        : workspace_(world_.AddWorkspace("Camera 1")),
          core_(world_.AddModule(workspace_, "CorvanaCore")),
          subscriber_(world_.AddModule(workspace_, "Motion Detection")) {
        // The started event begins with one default line that names the source module's own
        // command, id 0, declared below.
        started_ = core_.AnnounceEvent("On Recording Started", 1, {"CorvanaCore:Own"});
        stopped_ = core_.AnnounceEvent("On Stop Recording", 2);
        core_.DeclareCommand("Own", 0);
        subscriber_.DeclareCommand("Record Start", 2);
        subscriber_.DeclareCommand("Record Stop", 3);
    }

    scripttest::World world_;
    scripttest::Workspace& workspace_;
    Module& core_;
    Module& subscriber_;
    CScriptEvent* started_;
    CScriptEvent* stopped_;
};

}  // namespace

TEST_F(ModuleScriptingTest, IndexAccessAndLookups) {
    CScriptCommandInfo* first = subscriber_.GetCommand(0);
    // A second command with the same name, id 9, lands at index 2 after the two fixture commands;
    // FindCommand must still return the one at index 0.
    CScriptCommandInfo* twin = subscriber_.DeclareCommand("Record Start", 9);
    CScriptVariable* count = subscriber_.PublishVariable("count", 1);
    struct Row {
        const char* name;
        const void* found;
        const void* expected;
    };
    const Row rows[] = {
        {"GetCommand(-1)", subscriber_.GetCommand(-1), nullptr},
        {"GetCommand(count)", subscriber_.GetCommand(subscriber_.GetCommandCount()), nullptr},
        {"GetCommand(last)", subscriber_.GetCommand(2), twin},
        {"FindCommand: first declared wins", subscriber_.FindCommand("Record Start"), first},
        {"FindCommand: case counts", subscriber_.FindCommand("record start"), nullptr},
        {"GetScript(-1)", core_.GetScript(-1), nullptr},
        {"GetScript(1)", core_.GetScript(1), stopped_},
        {"GetScript(count)", core_.GetScript(core_.GetScriptCount()), nullptr},
        {"FindEvent", core_.FindEvent("On Stop Recording"), stopped_},
        {"FindEvent: missing", core_.FindEvent("On Stop"), nullptr},
        {"FindScriptById", core_.FindScriptById(2), stopped_},
        {"FindScriptById: missing", core_.FindScriptById(3), nullptr},
        {"GetVariable(0)", subscriber_.GetVariable(0), count},
        {"GetVariable(1)", subscriber_.GetVariable(1), nullptr},
        {"FindVariable", subscriber_.FindVariable("count"), count},
        {"FindVariable: missing", subscriber_.FindVariable("Count"), nullptr},
    };
    // Each row's name is printed on failure, so a broken lookup can be told apart from the others.
    for (const Row& row : rows) EXPECT_EQ(row.found, row.expected) << row.name;
}

TEST_F(ModuleScriptingTest, AddScriptSnapshotsTheDefaultLinesWithoutCompiling) {
    // Adding the event kept its default line but compiled no commands; compiling waits for Start.
    EXPECT_TRUE(started_->IsDefaultScript());
    EXPECT_EQ(started_->GetCommandCount(), 0);
    // A null script is not added: the count stays at the fixture's two events.
    core_.AddScript(nullptr);
    EXPECT_EQ(core_.GetScriptCount(), 2);
}

TEST_F(ModuleScriptingTest, StartBindsTheSubscriptionsAndCompilesOwnEvents) {
    // Only the first and last bindings name an existing module and event; the other two are
    // skipped, which leaves two subscriptions.
    subscriber_.bindings = {
        {"Motion Detection:Record Start", "CorvanaCore", "On Recording Started"},
        {"Motion Detection:Record Stop", "Missing Module", "On Stop Recording"},
        {"Motion Detection:Record Stop", "CorvanaCore", "On Missing Event"},
        {"Motion Detection:Record Stop", "CorvanaCore", "On Stop Recording"},
    };
    core_.Start();
    subscriber_.Start();
    EXPECT_EQ(subscriber_.SubscriptionCount(), 2u);
    EXPECT_EQ(started_->Lines(), (QStringList{"CorvanaCore:Own", "Motion Detection:Record Start"}));
    EXPECT_EQ(stopped_->Lines(), QStringList{"Motion Detection:Record Stop"});

    started_->Fire({});
    stopped_->Fire({});
    // Firing started records a begin notice, the source's own command 0 and an end notice; stopped
    // has no own command, so only begin and end. The subscriber's commands 2 and 3 are recorded on
    // the subscriber.
    EXPECT_EQ(core_.calls, (std::vector<int32_t>{Module::kBegin, 0, Module::kEnd, Module::kBegin, Module::kEnd}));
    EXPECT_EQ(subscriber_.calls, (std::vector<int32_t>{2, 3}));
}

TEST_F(ModuleScriptingTest, AModuleWithoutBindingsSubscribesToNothing) {
    subscriber_.Start();
    EXPECT_EQ(subscriber_.SubscriptionCount(), 0u);
    // Without bindings, Start adds nothing, so the started event keeps only its default line.
    EXPECT_EQ(started_->Lines(), QStringList{"CorvanaCore:Own"});
}

TEST_F(ModuleScriptingTest, TheDestructorRemovesTheLinesItAdded) {
    subscriber_.bindings = {
        {"Motion Detection:Record Start", "CorvanaCore", "On Recording Started"},
        {"Motion Detection:Record Stop", "Missing Module", "On Recording Started"},
    };
    // The second binding names a missing module, so this hand-added line is never bound; the
    // destructor must leave it in place.
    started_->Lines() << "Motion Detection:Record Stop";  // a line the module did not bind
    subscriber_.Start();
    // Three lines compile: the default line, the hand-added line and the bound Record Start.
    ASSERT_EQ(started_->GetCommandCount(), 3);

    // DestroyModule unregisters the subscriber from its workspace before deleting it.
    world_.DestroyModule(subscriber_);
    EXPECT_EQ(started_->Lines(), (QStringList{"CorvanaCore:Own", "Motion Detection:Record Stop"}));
    // The remaining line names a module that is gone: it no longer compiles, and nothing of the
    // destroyed module is left to run.
    EXPECT_EQ(started_->GetCommandCount(), 1);
    started_->Fire({});
    // Only the source's own command runs; nothing is dispatched to the destroyed subscriber.
    EXPECT_EQ(core_.calls, (std::vector<int32_t>{Module::kBegin, 0, Module::kEnd}));
}
