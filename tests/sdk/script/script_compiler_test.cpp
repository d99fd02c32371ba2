/*
 * Tests how an event's script lines compile into command trees. A token splits into leading stars
 * (the nesting depth), a workspace, a module and a name. Command names resolve through workspace
 * and module. Parameter tokens prefer the event's parameter names, then module or user variables.
 * A bad line is skipped and reported once while the other lines still compile. Stars nest a line
 * under the latest lines, and fired arguments reach each command by position. The fixture compiles
 * through the event's own Compile and CompileLine.
 */
#include "script/ScriptEvent.h"

#include "ScriptTestHost.h"
#include "platform/DebugOutput.h"
#include "script/ScriptCommand.h"

#include <gtest/gtest.h>

using scripttest::Module;

namespace {

// Workspaces "Camera 1" (module "Mod", owner of the event "Ev" with parameters "image" and
// "save") and "Cam:2" (module "Other"). "Mod" offers Run (1), Stop (2) and Broken (a
// description without module) and publishes the variables "image", "count" and "" (empty
// name); "Other" offers Run (10) and publishes "count". The setup manager holds the user
// variable "keep".
class ScriptCompilerTest : public testing::Test {
protected:
    ScriptCompilerTest()
        : camera1_(world_.AddWorkspace("Camera 1")),
          camera2_(world_.AddWorkspace("Cam:2")),
          module_(world_.AddModule(camera1_, "Mod")),
          other_(world_.AddModule(camera2_, "Other")) {
        module_.DeclareCommand("Run", 1);
        module_.DeclareCommand("Stop", 2);
        // DeclareCommand returns the description; removing its module means no command can be
        // created from "Broken".
        module_.DeclareCommand("Broken", 3)->SetModule(nullptr);
        imageVariable_ = module_.PublishVariable("image", 1);
        countVariable_ = module_.PublishVariable("count", 2);
        emptyNamed_ = module_.PublishVariable("", 3);
        other_.DeclareCommand("Run", 10);
        otherCount_ = other_.PublishVariable("count", 4);
        keep_ = new CVarBool;
        keep_->SetNameAndDescription("keep", QString());
        world_.setups.AddUserVariable(keep_);
        event_ = module_.AnnounceEvent("Ev", 7);
        event_->AddParamInfo(CParamInfo("CVarImage", "image", "frame"));
        event_->AddParamInfo(CParamInfo("CVarBool", "save", "saved"));
    }
    // Compiles `lines` as the event's whole script.
    bool CompileScript(const QStringList& lines, QString* errorLine = nullptr) {
        // Lines() gives write access to the script; Compile then rebuilds the command list from
        // the replaced lines.
        event_->Lines() = lines;
        QString error;
        const bool compiled = event_->Compile(error);
        if (errorLine != nullptr) *errorLine = error;
        return compiled;
    }
    // Command number of a compiled command; then its children in brackets, e.g. "1[2[3]]".
    static QString Tree(const CScriptCommand* command) {
        QString text = QString::number(command->GetCommandInfo()->GetID());
        if (command->GetChildCount() == 0) return text;
        QStringList children;
        for (int32_t i = 0; i < command->GetChildCount(); ++i) children << Tree(command->GetChild(i));
        return text + "[" + children.join(" ") + "]";
    }
    // Joins the top-level trees with spaces, e.g. "1 2[1]".
    QString Tree() const {
        QStringList top;
        for (int32_t i = 0; i < event_->GetCommandCount(); ++i) top << Tree(event_->GetCommand(i));
        return top.join(" ");
    }

    // Declared first because the reference members below are initialized from it, and members
    // initialize in declaration order.
    scripttest::World world_;
    scripttest::Workspace& camera1_;
    scripttest::Workspace& camera2_;
    Module& module_;
    Module& other_;
    CVarUINT* imageVariable_;
    CVarUINT* countVariable_;
    CVarUINT* emptyNamed_;
    CVarUINT* otherCount_;
    CVarBool* keep_;
    CScriptEvent* event_;
};

}  // namespace

TEST(ScriptReference, TokensSplitIntoDepthWorkspaceModuleAndName) {
    struct Row {
        QString token;
        int depth;
        QString workspace;
        QString module;
        QString name;
    };
    // Leading stars count as depth and are stripped. The last colon splits off the name, and the
    // colon before it splits off the module; everything earlier is the workspace, so "A:B:C:Run"
    // gives workspace "A:B". Stars inside a name ("a*b") and spaces are kept as they are.
    const Row rows[] = {
        {"A:B:C:Run", 0, "A:B", "C", "Run"},
        {"B:Run", 0, "", "B", "Run"},
        {"Run", 0, "", "", "Run"},
        {"**X", 2, "", "", "X"},
        {"*W:M:Cmd", 1, "W", "M", "Cmd"},
        {"::Run", 0, "", "", "Run"},
        {"W::Run", 0, "W", "", "Run"},
        {"M:", 0, "", "M", ""},
        {"a*b", 0, "", "", "a*b"},
        {" M : Run", 0, "", " M ", " Run"},
        {"", 0, "", "", ""},
    };
    for (const Row& row : rows) {
        const CScriptReference reference = CScriptEvent::ParseReference(row.token);
        const std::string at = row.token.toStdString();
        EXPECT_EQ(reference.depth, row.depth) << at;
        EXPECT_EQ(reference.workspace, row.workspace) << at;
        EXPECT_EQ(reference.module, row.module) << at;
        EXPECT_EQ(reference.name, row.name) << at;
    }
}

TEST_F(ScriptCompilerTest, CommandTokensResolveThroughWorkspaceAndModule) {
    struct Row {
        QString token;
        int32_t id;  // -1: no command
        int depth;
    };
    // Matching is exact: "run" and a trailing space fail. An empty module part means the event's
    // module even when another workspace is named, so "Cam:2::Run" gives 1, not 10.
    // "Cam:2:Other:Run" works because only the last two colons split.
    const Row rows[] = {
        {"Run", 1, 0},
        {"Mod:Run", 1, 0},
        {"Camera 1:Mod:Run", 1, 0},
        {"Camera 1::Stop", 2, 0},  // empty module part: the event's module
        {"Cam:2:Other:Run", 10, 0},
        {"Cam:2::Run", 1, 0},     // empty module part, even with another workspace
        {"***Other:Run", -1, 3},  // "Other" is not in the event's workspace
        {"Camera 9:Mod:Run", -1, 0},
        {"Nobody:Run", -1, 0},
        {"run", -1, 0},
        {"Mod:Run ", -1, 0},
    };
    for (const Row& row : rows) {
        // Depth is preset to −5 to show that ResolveCommand writes it even when no command is
        // found.
        int depth = -5;
        CScriptCommandInfo* info = event_->ResolveCommand(row.token, depth);
        const std::string at = row.token.toStdString();
        EXPECT_EQ(info != nullptr ? info->GetID() : -1, row.id) << at;
        EXPECT_EQ(depth, row.depth) << at;
    }
}

TEST_F(ScriptCompilerTest, ParameterTokensPreferEventParametersThenVariables) {
    struct Row {
        const char* name;
        QString line;
        // Per parameter: the event argument index, or -1 with the variable.
        std::vector<std::pair<int, CScriptVariable*>> params;  // empty with compiles false: fails
        bool compiles;
    };
    // "image" is both an event parameter and a variable of "Mod", and the event parameter wins. A
    // star prefix keeps a token from matching the parameter names, but the stars are stripped
    // before the variable lookup. The USERVAR module part looks in the setup manager, ignores any
    // workspace, and matches case-sensitively, so "Keep" fails. A trailing comma adds no empty
    // token.
    const Row rows[] = {
        {"event parameter wins over a variable", "Run,image", {{0, nullptr}}, true},
        {"second event parameter", "Run,save", {{1, nullptr}}, true},
        {"module variable", "Run,count", {{-1, countVariable_}}, true},
        {"leading stars ignored", "Run,**count", {{-1, countVariable_}}, true},
        {"other module's variable", "Run,Cam:2:Other:count", {{-1, otherCount_}}, true},
        {"user variable", "Run,USERVAR:keep", {{-1, keep_}}, true},
        {"user variable, workspace ignored", "Run,X:USERVAR:keep", {{-1, keep_}}, true},
        {"several in order", "Run,count,save,USERVAR:keep", {{-1, countVariable_}, {1, nullptr}, {-1, keep_}}, true},
        {"star prefix is not the parameter's name", "Run,*image", {{-1, imageVariable_}}, true},
        {"missing user variable", "Run,USERVAR:Keep", {}, false},
        {"missing variable", "Run,nothing", {}, false},
        {"trailing comma adds no token", "Run,", {}, true},
    };
    for (const Row& row : rows) {
        // Recompiling an empty script clears earlier commands, so CompileLine appends the only
        // one.
        ASSERT_TRUE(CompileScript({}));
        EXPECT_EQ(event_->CompileLine(row.line), row.compiles) << row.name;
        EXPECT_EQ(event_->GetCommandCount(), row.compiles ? 1 : 0) << row.name;
        if (!row.compiles) continue;
        const CParamList& params = event_->GetCommand(0)->GetParameters();
        ASSERT_EQ(params.size(), row.params.size()) << row.name;
        for (size_t i = 0; i < params.size(); ++i) {
            // Event parameters become index parameters; other tokens become fixed variables,
            // resolved here with no arguments.
            EXPECT_EQ(params[i].IsReference(), row.params[i].first >= 0) << row.name << " #" << i;
            if (params[i].IsReference())
                EXPECT_EQ(static_cast<int>(params[i].GetIndex()), row.params[i].first) << row.name;
            else
                EXPECT_EQ(params[i].GetVariable({}), row.params[i].second) << row.name << " #" << i;
        }
    }
}

TEST_F(ScriptCompilerTest, EmptyParameterTokensMatchOnlyEmptyNames) {
    ASSERT_TRUE(CompileScript({}));
    // The empty token between the two commas finds the variable of "Mod" published with an empty
    // name.
    EXPECT_TRUE(event_->CompileLine("Mod:Run,count,,save"));  // "Mod" publishes a variable named ""
    const CParamList& params = event_->GetCommand(0)->GetParameters();
    ASSERT_EQ(params.size(), 3u);
    EXPECT_EQ(params[1].GetVariable({}), emptyNamed_);

    EXPECT_TRUE(event_->CompileLine("Cam:2:Other:Run,,"));  // the token is resolved in "Mod"
    EXPECT_EQ(event_->GetCommandCount(), 2);
    // After this rename the next line fails, and the failed CompileLine leaves the two earlier
    // commands in place.
    module_.GetVariable(2)->SetNameAndDescription("named", QString());
    EXPECT_FALSE(event_->CompileLine("Run,count,,save"));
    EXPECT_EQ(event_->GetCommandCount(), 2);
}

TEST_F(ScriptCompilerTest, ABadLineFailsAloneAndIsReportedOnce) {
    platform::ScopedDebugCapture capture;
    QString errorLine;
    // Both the second and fourth lines fail, yet only the first bad line comes back in errorLine
    // and only one debug line is written; the good lines still build "1 2".
    EXPECT_FALSE(CompileScript({"Run", "Mod:Missing,count", "Stop", "Missing too"}, &errorLine));
    EXPECT_EQ(errorLine, "Mod:Missing,count");
    EXPECT_EQ(Tree(), "1 2");
    EXPECT_EQ(capture.Lines(), QStringList{"Error on line : 'Mod:Missing,count'"});

    capture.Clear();
    // A clean compile empties errorLine and replaces the previous tree.
    EXPECT_TRUE(CompileScript({"Stop"}, &errorLine));
    EXPECT_TRUE(errorLine.isEmpty());
    EXPECT_EQ(Tree(), "2");
    EXPECT_TRUE(capture.Lines().isEmpty());
}

TEST_F(ScriptCompilerTest, LinesThatCannotMakeACommandFailLikeUnknownCommands) {
    struct Row {
        const char* name;
        QString line;
        QStringList debugLines;
    };
    // For "Broken", the description's refusal line comes before the compiler's error line. A lone
    // comma gives an empty command token.
    const Row rows[] = {
        {"description without module",
         "Broken",
         {"Corvana 4 - Could not create the command : Module is NULL or ID < 0", "Error on line : 'Broken'"}},
        {"only a comma", ",", {"Error on line : ','"}},
    };
    for (const Row& row : rows) {
        platform::ScopedDebugCapture capture;
        // Preset to "stale" to show that the failing line overwrites it.
        QString errorLine = "stale";
        EXPECT_FALSE(CompileScript({"Run", row.line, "Stop"}, &errorLine)) << row.name;
        EXPECT_EQ(errorLine, row.line) << row.name;
        EXPECT_EQ(Tree(), "1 2") << row.name;
        EXPECT_EQ(capture.Lines(), row.debugLines) << row.name;
    }
}

TEST_F(ScriptCompilerTest, AnEmptyLineIsNeverTheReportedLine) {
    struct Row {
        const char* name;
        QStringList lines;
        bool compiled;
        QString errorLine;
        QString tree;
    };
    // Empty lines are skipped without failing, so the reported line is the first non-empty bad
    // one, "Mod:Missing".
    const Row rows[] = {
        {"empty line before a bad one", {"", "Run", "Mod:Missing", "Missing too"}, false, "Mod:Missing", "1"},
        {"empty lines between good ones", {"Run", "", "Stop", ""}, true, "", "1 2"},
        {"only empty lines", {"", ""}, true, "", ""},
    };
    for (const Row& row : rows) {
        platform::ScopedDebugCapture capture;
        QString errorLine = "stale";
        EXPECT_EQ(CompileScript(row.lines, &errorLine), row.compiled) << row.name;
        EXPECT_EQ(errorLine, row.errorLine) << row.name;
        EXPECT_EQ(Tree(), row.tree) << row.name;
        const QStringList debugLines =
            row.compiled ? QStringList{} : QStringList{QStringLiteral("Error on line : '%1'").arg(row.errorLine)};
        EXPECT_EQ(capture.Lines(), debugLines) << row.name;
    }
}

TEST_F(ScriptCompilerTest, StarsNestUnderTheMostRecentLines) {
    struct Row {
        const char* name;
        QStringList lines;
        QString tree;
    };
    // A star count deeper than the tree places the line at the deepest level along the last lines:
    // "*****Stop" goes under Run, then "***Run" under that Stop. With nothing before it, "**Stop"
    // stays top-level. A starred line nests under the latest top-level line, not the first.
    const Row rows[] = {
        {"one level", {"Run", "*Stop", "*Stop"}, "1[2 2]"},
        {"two levels", {"Run", "*Stop", "**Run", "Stop"}, "1[2[1]] 2"},
        {"too deep lands at the deepest level", {"Run", "*****Stop", "***Run"}, "1[2[1]]"},
        {"nothing to nest under", {"**Stop", "Run"}, "2 1"},
        {"under the last top-level line", {"Run", "Stop", "*Run"}, "1 2[1]"},
    };
    for (const Row& row : rows) {
        EXPECT_TRUE(CompileScript(row.lines)) << row.name;
        EXPECT_EQ(Tree(), row.tree) << row.name;
    }
}

TEST_F(ScriptCompilerTest, NestedLinesRunWhenTheirParentAnswersTrue) {
    // The tree is "1[2] 2[1]". Run answers true, so its child Stop runs; the top-level Stop
    // answers false, so its child Run is skipped.
    ASSERT_TRUE(CompileScript({"Run", "*Stop", "Stop", "*Run"}));
    module_.onExecute = [](int32_t id, const CParamList&, const CParamList&) { return id == 1; };
    event_->Fire({});
    EXPECT_EQ(module_.calls, (std::vector<int32_t>{Module::kBegin, 1, 2, 2, Module::kEnd}));
}

TEST_F(ScriptCompilerTest, FiredArgumentsReachTheCommandByPosition) {
    // "save" and "image" compile to indices 1 and 0, so the arguments fired as (frame, saved)
    // arrive as (saved, frame).
    ASSERT_TRUE(CompileScript({"Run,save,image"}));
    CVarImage frame;
    CVarBool saved;
    std::vector<CScriptVariable*> seen;
    module_.onExecute = [&seen](int32_t, const CParamList& params, const CParamList& args) {
        for (const CCommandParam& param : params) seen.push_back(param.GetVariable(args));
        return true;
    };
    event_->Fire({CCommandParam(&frame), CCommandParam(&saved)});
    EXPECT_EQ(seen, (std::vector<CScriptVariable*>{&saved, &frame}));
}
