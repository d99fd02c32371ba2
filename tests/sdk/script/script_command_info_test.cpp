/*
 * Tests a command description. A fresh one is empty with number −1 and no module. CreateCommand
 * builds a command only with a module and a non-negative number, and otherwise writes one debug
 * line and returns null. Parameter type and description are looked up by index, with a fixed text
 * for any index out of range. CParamInfo keeps its type, name and description through a copy.
 */
#include "script/ScriptCommandInfo.h"

#include "module/CModule.h"
#include "platform/DebugOutput.h"
#include "script/ScriptCommand.h"

#include <gtest/gtest.h>

#include <memory>

namespace {
// The expected debug line when CreateCommand refuses; it is compared in full.
const QString kCannotCreate = QStringLiteral("Corvana 4 - Could not create the command : Module is NULL or ID < 0");
}

TEST(ScriptCommandInfo, StartsEmptyWithCommandNumberMinusOne) {
    CScriptCommandInfo info;
    EXPECT_TRUE(info.GetName().isEmpty());
    EXPECT_TRUE(info.GetText().isEmpty());
    EXPECT_EQ(info.GetParamCount(), 0);
    EXPECT_EQ(info.GetID(), -1);
    EXPECT_FALSE(info.GetFlag());
    EXPECT_EQ(info.GetModule(), nullptr);
}

TEST(ScriptCommandInfo, CreateCommandNeedsAModuleAndANonNegativeNumber) {
    CModule module;
    struct Row {
        const char* name;
        CModule* module;
        int32_t id;
        bool creates;
    };
    const Row rows[] = {
        {"fresh description", nullptr, -1, false},
        {"module, no number", &module, -1, false},
        {"number, no module", nullptr, 0, false},
        {"module and number 0", &module, 0, true},
    };
    for (const Row& row : rows) {
        // A fresh capture per row means each row's debug output is checked on its own.
        platform::ScopedDebugCapture capture;
        CScriptCommandInfo info;
        info.SetModule(row.module);
        info.SetID(row.id);
        // The unique_ptr owns the created command; on refusal it holds null.
        std::unique_ptr<CScriptCommand> command(info.CreateCommand());
        EXPECT_EQ(command != nullptr, row.creates) << row.name;
        if (command) {
            // A created command points back at its description and starts with no children and no
            // parameters.
            EXPECT_EQ(command->GetCommandInfo(), &info) << row.name;
            EXPECT_EQ(command->GetChildCount(), 0) << row.name;
            EXPECT_TRUE(command->GetParameters().empty()) << row.name;
            EXPECT_TRUE(capture.Lines().isEmpty()) << row.name;
        } else {
            EXPECT_EQ(capture.Lines(), QStringList{kCannotCreate}) << row.name;
        }
    }
}

TEST(ScriptCommandInfo, ParameterTypesAndDescriptionsByIndex) {
    CScriptCommandInfo info;
    info.AddParam("CVarImage", "image", "The frame");
    info.AddParam("CVarBool", "save", "Saved or not");
    ASSERT_EQ(info.GetParamCount(), 2);
    struct Row {
        int index;
        QString type;
        QString description;
    };
    const QString out = QStringLiteral("Param index is out of bounds.");
    // Casting −1 to uint32_t gives 4294967295, so it fails the bounds check like 2, and both
    // lookups return the same out-of-bounds text.
    const Row rows[] = {{0, "CVarImage", "The frame"}, {1, "CVarBool", "Saved or not"}, {2, out, out}, {-1, out, out}};
    for (const Row& row : rows) {
        EXPECT_EQ(info.GetParamType(static_cast<uint32_t>(row.index)), row.type) << row.index;
        EXPECT_EQ(info.GetParamDescription(static_cast<uint32_t>(row.index)), row.description) << row.index;
    }
}

TEST(ParamInfo, KeepsItsThreeTexts) {
    const CParamInfo info("CVarImage", "image", "The frame");
    const CParamInfo copy = info;
    EXPECT_EQ(copy.GetTypeName(), "CVarImage");
    EXPECT_EQ(copy.GetName(), "image");
    EXPECT_EQ(copy.GetDescription(), "The frame");
    // A default-constructed CParamInfo has an empty name.
    EXPECT_TRUE(CParamInfo().GetName().isEmpty());
}
