/*
 * Tests the setup manager: workspace lookup, picking the current workspace, notifications, appends
 * made from another thread, and saving and loading user variables under "Variables\<name>"
 * sections of a real settings file. The fixture registers three workspaces, "A", "B" and "a", and
 * the last differs from the first only in case. Variables renders each user variable as
 * name=type:value:description in list order, so a whole list can be checked with one assertion.
 */
#include "script/SetupManager.h"

#include "ScriptTestHost.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace {

// A setup manager on a real settings file, with three workspaces.
class SetupManagerTest : public testing::Test {
protected:
    // c_ is named "a" so that lookups can show that "A" and "a" are different names.
    SetupManagerTest() : a_(world_.AddWorkspace("A")), b_(world_.AddWorkspace("B")), c_(world_.AddWorkspace("a")) {}

    CSetupManager& Setups() { return world_.setups; }
    platform::CProfileStore& Store() { return world_.store; }
    // name=TYPE:value text of every user variable, in list order.
    QStringList Variables() {
        QStringList texts;
        for (int32_t i = 0; i < Setups().GetUserVariableCount(); ++i) {
            const CScriptVariable* variable = Setups().GetUserVariable(i);
            texts << variable->GetName() + "=" + variable->GetTypeName() + ":" + variable->GetValueString() + ":" +
                         variable->GetDescription();
        }
        return texts;
    }
    template <typename T, typename V>
    void AddVariable(const QString& name, V value, const QString& description = QString()) {
        // The fixture keeps no pointer to the new variable and never deletes it. It is handed
        // straight to AddUserVariable.
        auto* variable = new T(value);
        variable->SetNameAndDescription(name, description);
        Setups().AddUserVariable(variable);
    }

    scripttest::World world_;
    scripttest::Workspace& a_;
    scripttest::Workspace& b_;
    scripttest::Workspace& c_;
};

}  // namespace

TEST_F(SetupManagerTest, FindsWorkspacesByExactName) {
    EXPECT_EQ(Setups().FindWorkspace("A"), &a_);
    EXPECT_EQ(Setups().FindWorkspace("a"), &c_);
    EXPECT_EQ(Setups().FindWorkspace("C"), nullptr);
    EXPECT_EQ(Setups().GetWorkspaceCount(), 3);
    EXPECT_EQ(Setups().GetWorkspace(1), &b_);
    // An index one past the end gives null rather than failing.
    EXPECT_EQ(Setups().GetWorkspace(3), nullptr);
}

TEST_F(SetupManagerTest, CurrentWorkspaceIsTheFirstActiveOne) {
    // No workspace is active yet, so there is no current workspace.
    Setups().UpdateCurrentWorkspace();
    EXPECT_EQ(Setups().GetCurrentWorkspace(), nullptr);
    b_.active = c_.active = true;
    Setups().UpdateCurrentWorkspace();
    EXPECT_EQ(Setups().GetCurrentWorkspace(), &b_);
    // Removing the current workspace clears the current one. A new one is not chosen until
    // UpdateCurrentWorkspace runs again.
    Setups().RemoveWorkspace(&b_);
    EXPECT_EQ(Setups().GetCurrentWorkspace(), nullptr);
    Setups().UpdateCurrentWorkspace();
    EXPECT_EQ(Setups().GetCurrentWorkspace(), &c_);
    b_.active = c_.active = false;
    Setups().UpdateCurrentWorkspace();
    EXPECT_EQ(Setups().GetCurrentWorkspace(), nullptr);
}

TEST_F(SetupManagerTest, WorkspacesAppendedFromAnotherThreadReachAWalkInProgress) {
    // A host appends the workspaces of another host while a module's worker walks the list by
    // index, as a trigger for "All Workspaces" does.
    std::vector<std::unique_ptr<scripttest::Workspace>> later;
    // The workspaces are built before the thread starts, and the vector keeps them alive until
    // after the join.
    for (int i = 0; i < 50; ++i)
        later.push_back(std::make_unique<scripttest::Workspace>(QString::number(i), &Setups()));
    std::thread host([&] {
        for (auto& workspace : later) Setups().AddWorkspace(workspace.get());
    });
    int seen = 0;
    // 53 is 3 fixture workspaces plus 50 appended. Each pass re-reads the count on every step, so
    // a walk that is under way can reach entries appended during it. The loop repeats until a full
    // walk counts all of them.
    while (seen < 53) {
        seen = 0;
        for (int32_t i = 0; i < Setups().GetWorkspaceCount(); ++i)
            if (Setups().GetWorkspace(i) != nullptr) ++seen;
    }
    host.join();
    EXPECT_EQ(Setups().GetWorkspaceCount(), 53);
    EXPECT_EQ(Setups().GetWorkspace(52), later.back().get());
    // "49" is the last workspace appended, and it is found by name.
    EXPECT_EQ(Setups().FindWorkspace("49"), later.back().get());
}

TEST_F(SetupManagerTest, NotificationsReachEveryWorkspace) {
    Setups().NotifyAllWorkspaces5();
    Setups().NotifyAllWorkspaces27();
    Setups().NotifyAllWorkspaces4();
    // Every workspace receives the three notifications in the order they were sent: 5, 27, 4.
    for (auto* workspace : {&a_, &b_, &c_}) EXPECT_EQ(workspace->notifications, (std::vector<int>{5, 27, 4}));
}

TEST_F(SetupManagerTest, LoadSkipsEntriesOfBadTypeOrValue) {
    struct Row {
        const char* name;
        const char* type;  // null: no "Type"
        int32_t value;
        bool hasValue;
    };
    // Only yes, no, big and zero are expected to load. A bool needs a value of 0 or 1. An unsigned
    // variable with no value loads 0, and a stored -1 loads as 4294967295. The image type, the
    // lowercase type name and the missing type are all skipped.
    const Row rows[] = {
        {"yes", "CVarBool", 1, true},    {"no", "CVarBool", 0, true},     {"two", "CVarBool", 2, true},
        {"unset", "CVarBool", 0, false}, {"minus", "CVarBool", -1, true}, {"big", "CVarUINT", -1, true},
        {"zero", "CVarUINT", 0, false},  {"image", "CVarImage", 1, true}, {"lower", "cvarbool", 1, true},
        {"typeless", nullptr, 1, true},
    };
    for (const Row& row : rows) {
        const QString section = QString("Variables\\") + row.name;
        // Each entry gets its own description, so a loaded variable shows which entry it came
        // from.
        Store().WriteProfileText(section, "Description", QString("about ") + row.name);
        if (row.type != nullptr) Store().WriteProfileText(section, "Type", row.type);
        if (row.hasValue) Store().WriteProfileNumber(section, "Value", row.value);
    }
    Setups().LoadVariables();
    QStringList loaded = Variables();
    // Sorted, because the order in which variables are loaded from the store is not asserted.
    loaded.sort();
    EXPECT_EQ(loaded, (QStringList{"big=CVarUINT:4294967295:about big", "no=CVarBool:FALSE:about no",
                                   "yes=CVarBool:TRUE:about yes", "zero=CVarUINT:0:about zero"}));
}

TEST_F(SetupManagerTest, LoadReplacesTheVariablesAndFindIsCaseSensitive) {
    AddVariable<CVarUINT>("stale", 1u);
    Store().WriteProfileText("Variables\\keep", "Type", "CVarBool");
    Store().WriteProfileNumber("Variables\\keep", "Value", 1);
    // Loading replaces the whole list, so "stale", which was only in memory, is gone afterwards.
    Setups().LoadVariables();
    EXPECT_EQ(Setups().FindUserVariable("stale"), nullptr);
    ASSERT_NE(Setups().FindUserVariable("keep"), nullptr);
    EXPECT_EQ(Setups().FindUserVariable("keep")->GetValueString(), "TRUE");
    EXPECT_EQ(Setups().FindUserVariable("Keep"), nullptr);
}

TEST_F(SetupManagerTest, SaveThenLoadGivesTheSameVariables) {
    AddVariable<CVarBool>("armed", false, "Armed or not");
    AddVariable<CVarUINT>("count", 4000000000u, "How many");
    AddVariable<CVarBool>("on", true);
    // Captured before the save. The loaded list is compared without sorting, so the order must
    // survive the round trip.
    const QStringList saved = Variables();
    Setups().SaveVariables();

    platform::CSettingsProfileStore reader(world_.FilePath());
    EXPECT_EQ(reader.GetProfileText("Variables\\armed", "Type", ""), "CVarBool");
    EXPECT_EQ(reader.GetProfileNumber("Variables\\armed", "Value", 7), 0);
    EXPECT_EQ(reader.GetProfileText("Variables\\count", "Description", ""), "How many");
    // A second manager on a separate reader shows the data is in the file, not held in the first
    // manager.
    CSetupManager loader(&reader);
    loader.LoadVariables();
    QStringList loaded;
    for (int32_t i = 0; i < loader.GetUserVariableCount(); ++i) {
        const CScriptVariable* variable = loader.GetUserVariable(i);
        loaded << variable->GetName() + "=" + variable->GetTypeName() + ":" + variable->GetValueString() + ":" +
                      variable->GetDescription();
    }
    EXPECT_EQ(loaded, saved);
}

TEST_F(SetupManagerTest, NamesWithAnyCharacterButTheBackslashSurviveSaveAndLoad) {
    // The names include slashes, percent signs, non-ASCII text and brackets, equals signs, hashes
    // and semicolons, none of which may be lost by the settings file. A backslash is left out
    // because it separates section levels.
    const QStringList names{"Motion/On", "/lead", "trail/", "a//b", "50%", "x%2Fy", "%25", "ü ≠ 漢", "[x]=#;"};
    for (const QString& name : names) AddVariable<CVarUINT>(name, 7u, "about " + name);
    Setups().SaveVariables();

    platform::CSettingsProfileStore reader(world_.FilePath());
    CSetupManager loader(&reader);
    loader.LoadVariables();
    ASSERT_EQ(loader.GetUserVariableCount(), names.size());
    for (const QString& name : names) {
        const CScriptVariable* variable = loader.FindUserVariable(name);
        ASSERT_NE(variable, nullptr) << name.toStdString();
        EXPECT_EQ(variable->GetValueString(), "7") << name.toStdString();
        EXPECT_EQ(variable->GetDescription(), "about " + name) << name.toStdString();
    }
}

TEST_F(SetupManagerTest, SavingReplacesEverythingStored) {
    // A section that exists only in the store has to disappear when saving.
    Store().WriteProfileText("Variables\\old", "Type", "CVarUINT");
    auto* image = new CVarImage;
    image->SetNameAndDescription("picture", QString());
    Setups().AddUserVariable(image);
    AddVariable<CVarUINT>("kept", 3u);
    Setups().SaveVariables();
    // Only "kept" is written. The stale "old" section is removed, and the image variable gets no
    // section.
    EXPECT_EQ(Store().ListSubkeys("Variables"), QStringList{"kept"});

    EXPECT_TRUE(Setups().RemoveUserVariable(image));
    // The image is no longer in the list, so a second removal reports false.
    EXPECT_FALSE(Setups().RemoveUserVariable(image));
    EXPECT_TRUE(Setups().RemoveUserVariable(Setups().FindUserVariable("kept")));
    Setups().SaveVariables();
    // With no variables left, saving removes the "Variables" section itself.
    EXPECT_FALSE(Store().ListSubkeys(QString()).contains("Variables"));
}

TEST(SetupManagerWithoutStore, LoadAndSaveDoNothing) {
    // A manager without a store. The save and load below have no storage to use.
    CSetupManager setups(nullptr);
    auto* variable = new CVarUINT(3u);
    setups.AddUserVariable(variable);
    setups.SaveVariables();
    setups.LoadVariables();
    EXPECT_EQ(setups.GetUserVariableCount(), 0);
}
