/*
 * Tests a single script command. Execute passes the command number, the command's own parameter
 * list and the firing's arguments to the module, and runs the children only when the module
 * answers true. AddChild files a new child under the last child at each level, as deep as the
 * requested depth allows. The command also keeps a user value. The fixture declares commands 0 to
 * 4 on a test module, whose calls list records each executed number.
 */
#include "script/ScriptCommand.h"

#include "ScriptTestHost.h"

#include <gtest/gtest.h>

#include <memory>

using scripttest::Module;

namespace {

// A module with commands numbered 0..4 and a way to make commands of them.
class ScriptCommandTest : public testing::Test {
protected:
    ScriptCommandTest() {
        for (int32_t id = 0; id < 5; ++id) module_.DeclareCommand(QString::number(id), id);
    }
    // Looks up the description by number and creates a new command from it; the tests wrap the
    // top-level commands in unique_ptr.
    CScriptCommand* Make(int32_t id) { return module_.GetCommand(id)->CreateCommand(); }
    // The command numbers of a command's direct children.
    static std::vector<int32_t> ChildIds(const CScriptCommand& command) {
        std::vector<int32_t> ids;
        for (int32_t i = 0; i < command.GetChildCount(); ++i)
            ids.push_back(command.GetChild(i)->GetCommandInfo()->GetID());
        return ids;
    }

    Module module_{"Mod"};
};

}  // namespace

TEST_F(ScriptCommandTest, ExecuteHandsNumberParametersAndArgumentsToTheModule) {
    std::unique_ptr<CScriptCommand> command(Make(3));
    CVarBool flag;
    command->AddParameter(CCommandParam(&flag));
    // An index parameter, 0u, that resolves against the firing's arguments rather than a fixed
    // variable.
    command->AddParameter(CCommandParam(0u));
    CVarUINT argument(9);
    const CParamList eventArgs{CCommandParam(&argument)};
    module_.onExecute = [&](int32_t id, const CParamList& params, const CParamList& args) {
        EXPECT_EQ(id, 3);
        // The module receives the command's own list, not a copy.
        EXPECT_EQ(&params, &command->GetParameters());
        EXPECT_EQ(params.size(), 2u);
        EXPECT_EQ(params[1].GetVariable(args), &argument);
        return false;
    };
    // Execute returns true even though the module answered false.
    EXPECT_TRUE(command->Execute(eventArgs));
    EXPECT_EQ(module_.calls, std::vector<int32_t>{3});
}

TEST_F(ScriptCommandTest, TheModulesAnswerDecidesWhetherChildrenRun) {
    for (bool answer : {false, true}) {
        module_.calls.clear();
        std::unique_ptr<CScriptCommand> command(Make(0));
        // Depth 0 adds a direct child; the next line's depth 1 puts command 3 under the last
        // direct child, which is 2.
        command->AddChild(Make(1), 0);
        command->AddChild(Make(2), 0);
        command->AddChild(Make(3), 1);  // under 2
        // Only the root's answer varies. With false, nothing below 0 runs; with true, the children
        // run depth-first as 0, 1, 2, 3.
        module_.onExecute = [answer](int32_t id, const CParamList&, const CParamList&) { return id != 0 || answer; };
        EXPECT_TRUE(command->Execute({}));  // true whatever the module answers
        EXPECT_EQ(module_.calls, answer ? std::vector<int32_t>({0, 1, 2, 3}) : std::vector<int32_t>{0}) << answer;
    }
}

TEST_F(ScriptCommandTest, AddChildNestsAlongTheLastChildrenAsDeepAsItCan) {
    std::unique_ptr<CScriptCommand> root(Make(0));
    // The root has no children yet, so depth 2 falls back to a direct child.
    root->AddChild(Make(1), 2);  // nothing to nest under: direct child
    root->AddChild(Make(2), 1);  // under 1
    // Depth 7 follows the last children root→1→2 and stops at the deepest one, so command 3 lands
    // under 2.
    root->AddChild(Make(3), 7);  // deeper than the nesting: under 2
    root->AddChild(Make(4), 0);  // direct child
    EXPECT_EQ(ChildIds(*root), (std::vector<int32_t>{1, 4}));
    EXPECT_EQ(ChildIds(*root->GetChild(0)), std::vector<int32_t>{2});
    EXPECT_EQ(ChildIds(*root->GetChild(0)->GetChild(0)), std::vector<int32_t>{3});
    // An index past the child count, or a negative one, returns null.
    EXPECT_EQ(root->GetChild(2), nullptr);
    EXPECT_EQ(root->GetChild(-1), nullptr);
}

TEST_F(ScriptCommandTest, UserValueIsKept) {
    std::unique_ptr<CScriptCommand> command(Make(0));
    EXPECT_EQ(command->GetUserValue(), 0);
    command->SetUserValue(-17);
    EXPECT_EQ(command->GetUserValue(), -17);
}
