/*
 * Checks that a script event's lines survive a save to and a load from a real settings file, and
 * that they are stored under the event's own section. The fixture builds workspace "Camera 1" with
 * module "Mod" in a test world and announces event "Ev" with kDefaults. StoredLineCount and
 * StoredLine open a fresh reader on the file for every query, so they see only what reached the
 * file. The tests cover round trips, the rule that a default script is not stored, how LoadScript
 * treats each kind of LineCount, module-wide load, reset and save, and the need for both a
 * workspace and a host before anything is read or written.
 */
#include "script/ScriptEvent.h"

#include "ScriptTestHost.h"

#include <gtest/gtest.h>
#include <QFile>

using scripttest::Module;

namespace {

// The section where the tests expect the event's script, with levels separated by backslashes:
// workspace "Camera 1", then "Scripts", module "Mod" and event "Ev".
const QString kSection = QStringLiteral("Setups\\Camera 1\\Scripts\\Mod\\Ev");
const QStringList kDefaults{"Run", "Stop"};

// Module "Mod" in workspace "Camera 1" with the event "Ev" whose default lines are kDefaults,
// stored in a real settings file.
class ScriptStoreTest : public testing::Test {
protected:
    // workspace_ is declared before module_, so it is bound first and can be handed to AddModule.
    ScriptStoreTest() : workspace_(world_.AddWorkspace("Camera 1")), module_(world_.AddModule(workspace_, "Mod")) {
        event_ = module_.AnnounceEvent("Ev", 1, kDefaults);
    }
    // The script as a fresh store on the same file sees it.
    int32_t StoredLineCount() {
        platform::CSettingsProfileStore reader(world_.FilePath());
        // The fallback of -1 stands for "no LineCount stored", which several tests assert.
        return reader.GetProfileNumber(kSection, "LineCount", -1);
    }
    QString StoredLine(int index) {
        platform::CSettingsProfileStore reader(world_.FilePath());
        // The "<missing>" fallback tells an absent key apart from a stored empty line.
        return reader.GetProfileText(kSection, QString::number(index), "<missing>");
    }

    scripttest::World world_;
    scripttest::Workspace& workspace_;
    Module& module_;
    CScriptEvent* event_;
};

}  // namespace

TEST_F(ScriptStoreTest, AnEditedScriptRoundTrips) {
    // The empty middle line and the empty ",," argument check that empty text survives. The third
    // line is qualified with its workspace.
    const QStringList edited{"Mod:Run,image", "", "Camera 1:Mod:Stop,a,,b"};
    event_->Lines() = edited;
    event_->SaveScript();
    EXPECT_EQ(StoredLineCount(), 3);
    EXPECT_EQ(StoredLine(0), "Mod:Run,image");
    EXPECT_EQ(StoredLine(2), "Camera 1:Mod:Stop,a,,b");

    // The lines are reset to the defaults first, so the expectation below can only pass if
    // LoadScript took them from the file.
    event_->Lines() = kDefaults;
    event_->LoadScript();
    EXPECT_EQ(event_->Lines(), edited);
    EXPECT_FALSE(event_->IsDefaultScript());
}

TEST_F(ScriptStoreTest, TheDefaultScriptIsNotStoredAndRemovesAnOldOne) {
    // Two default lines plus "Run" give three lines that differ from the defaults, so the save
    // stores a count of 3.
    event_->AddScriptLine("Run");
    event_->SaveScript();
    ASSERT_EQ(StoredLineCount(), 3);

    event_->RestoreDefaultScript();
    event_->SaveScript();
    // Saving the default script removes the stored one, so the reader falls back to -1 and the
    // section "Ev" is gone.
    EXPECT_EQ(StoredLineCount(), -1);
    EXPECT_FALSE(world_.store.ListSubkeys("Setups\\Camera 1\\Scripts\\Mod").contains("Ev"));
    // A line is appended so that a load which changed nothing can be seen.
    event_->Lines() << "Stop";
    event_->LoadScript();  // nothing stored: the lines stay
    EXPECT_EQ(event_->Lines(), (QStringList{"Run", "Stop", "Stop"}));
}

TEST_F(ScriptStoreTest, AnEmptyEditedScriptIsStoredAsZeroLines) {
    event_->Lines().clear();
    event_->SaveScript();
    // An empty script differs from the defaults, so it is stored with a count of 0, and loading a
    // count of 0 clears the lines instead of keeping them.
    EXPECT_EQ(StoredLineCount(), 0);
    event_->Lines() = kDefaults;
    event_->LoadScript();
    EXPECT_TRUE(event_->Lines().isEmpty());
}

TEST_F(ScriptStoreTest, MissingLineValuesLoadAsEmptyLines) {
    world_.store.WriteProfileNumber(kSection, "LineCount", 3);
    world_.store.WriteProfileText(kSection, "1", "Stop");
    event_->LoadScript();
    EXPECT_EQ(event_->Lines(), (QStringList{"", "Stop", ""}));
}

TEST_F(ScriptStoreTest, OnlyALineCountOfMinusOneOrBeyondAnyScriptKeepsTheCurrentLines) {
    struct Row {
        const char* name;
        int32_t count;
        bool keeps;
    };
    // Each row sets LineCount before a load. -1 and INT32_MAX leave the current lines in place.
    // Every other negative count loads an empty list.
    const Row rows[] = {
        {"-1 means nothing stored", -1, true},
        {"far beyond any script is damage", INT32_MAX, true},
        {"-2 loads no lines", -2, false},
        {"-5 loads no lines", -5, false},
        {"the lowest count loads no lines", INT32_MIN, false},
    };
    for (const Row& row : rows) {
        world_.store.WriteProfileNumber(kSection, "LineCount", row.count);
        // Line "0" is present, so an empty result shows that the negative counts read no lines at
        // all.
        world_.store.WriteProfileText(kSection, "0", "Stop");
        event_->Lines() = kDefaults;
        event_->LoadScript();
        EXPECT_EQ(event_->Lines(), row.keeps ? kDefaults : QStringList{}) << row.name;
    }
}

TEST_F(ScriptStoreTest, LoadScriptsCompilesAndSaveScriptsStoresEveryEvent) {
    // The commands are declared so that compiling the scripts yields a countable number of
    // commands.
    module_.DeclareCommand("Run", 1);
    module_.DeclareCommand("Stop", 2);
    CScriptEvent* second = module_.AnnounceEvent("Second", 2, {"Run"});
    world_.store.WriteProfileNumber(kSection, "LineCount", 1);
    world_.store.WriteProfileText(kSection, "0", "Stop");

    module_.LoadScripts();
    EXPECT_EQ(event_->Lines(), QStringList{"Stop"});
    EXPECT_EQ(event_->GetCommandCount(), 1);
    // Second has nothing stored, keeps its default {"Run"} and is still compiled to one command.
    EXPECT_EQ(second->GetCommandCount(), 1);  // nothing stored, still compiled

    second->Lines() << "Stop";
    // ResetScripts puts the defaults back on every event and recompiles them. event_ gets Run and
    // Stop back, so it has 2 commands.
    module_.ResetScripts();
    EXPECT_EQ(event_->Lines(), kDefaults);
    EXPECT_EQ(event_->GetCommandCount(), 2);
    EXPECT_EQ(second->Lines(), QStringList{"Run"});

    second->Lines() << "Stop";
    module_.SaveScripts();
    // After the reset event_ holds its defaults, so nothing is stored for it. Second has an extra
    // line, so it is stored with 2 lines.
    EXPECT_EQ(StoredLineCount(), -1);
    platform::CSettingsProfileStore reader(world_.FilePath());
    EXPECT_EQ(reader.GetProfileNumber("Setups\\Camera 1\\Scripts\\Mod\\Second", "LineCount", -1), 2);
}

TEST_F(ScriptStoreTest, WithoutHostOrWorkspaceNothingIsReadOrWritten) {
    event_->Lines() << "Run";
    // Attach takes the workspace and then the host. With either one null the saves write nothing,
    // and the file is never created.
    module_.Attach(&workspace_, nullptr);
    event_->SaveScript();
    module_.Attach(nullptr, &world_.host);
    event_->SaveScript();
    EXPECT_FALSE(QFile::exists(world_.FilePath()));

    module_.Attach(&workspace_, &world_.host);
    // Lines are now Run, Stop, Run, which are not the defaults, so this save stores them.
    event_->SaveScript();
    event_->Lines() = kDefaults;
    module_.Attach(nullptr, &world_.host);
    // With no workspace the load reads nothing, so the defaults stay even though the file holds a
    // different script.
    event_->LoadScript();
    EXPECT_EQ(event_->Lines(), kDefaults);
}
