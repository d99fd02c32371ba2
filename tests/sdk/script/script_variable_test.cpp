/*
 * Checks the script variable types (base, bool, unsigned and image) for their type names and value
 * texts, and checks that assignment and comparison involve only the value, never the name or
 * description. It also checks that an image's timestamp fields are read and written together as
 * one group.
 */
#include "script/ScriptVariable.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

TEST(ScriptVariable, TypeNamesAndValueTexts) {
    struct Row {
        const char* name;
        // A factory per row, so each variable is built fresh and is deleted by the unique_ptr when
        // its loop pass ends.
        std::function<CScriptVariable*()> make;
        QString typeName;
        QString valueText;
    };
    const Row rows[] = {
        {"base", [] { return new CScriptVariable; }, "", ""},
        {"default bool", [] { return new CVarBool; }, "CVarBool", "TRUE"},
        {"false bool", [] { return new CVarBool(false); }, "CVarBool", "FALSE"},
        {"default uint", [] { return new CVarUINT; }, "CVarUINT", "0"},
        {"largest uint", [] { return new CVarUINT(4294967295u); }, "CVarUINT", "4294967295"},
        {"image",
         [] {
             auto* image = new CVarImage;
             // The address is only a marker. The row expects an image's value text to stay empty
             // even while an image is set.
             image->SetImage(reinterpret_cast<ZImage*>(0x1000));
             return image;
         },
         "CVarImage", ""},
    };
    for (const Row& row : rows) {
        std::unique_ptr<CScriptVariable> variable(row.make());
        EXPECT_EQ(variable->GetTypeName(), row.typeName) << row.name;
        EXPECT_EQ(variable->GetValueString(), row.valueText) << row.name;
        // None of the constructors gives the variable a name.
        EXPECT_TRUE(variable->GetName().isEmpty()) << row.name;
    }
}

TEST(ScriptVariable, AssignmentCopiesTheValueOnly) {
    CVarBool source(false);
    source.SetNameAndDescription("source", "from");
    CVarBool target;
    target.SetNameAndDescription("target", "to");
    // The target takes source's false value but keeps its own name and description.
    target = source;
    EXPECT_FALSE(target.GetValue());
    EXPECT_EQ(target.GetName(), "target");
    EXPECT_EQ(target.GetDescription(), "to");

    CVarUINT number(5);
    number.SetNameAndDescription("n", "d");
    // Assigning a plain value changes only the value. The name and the type name stay.
    number = 7u;
    EXPECT_EQ(number.GetValue(), 7u);
    EXPECT_EQ(number.GetName(), "n");
    EXPECT_EQ(number.GetTypeName(), "CVarUINT");
}

TEST(ScriptVariable, EqualityComparesTheValueOnly) {
    CVarUINT a(42);
    CVarUINT b(42);
    a.SetNameAndDescription("a", "first");
    b.SetNameAndDescription("b", "second");
    // a and b have different names and descriptions, yet they compare equal because their values
    // match.
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(a == 42u);
    EXPECT_TRUE(a != 43u);
    b = 43u;
    EXPECT_TRUE(a != b);

    CVarBool yes;
    CVarBool no(false);
    EXPECT_TRUE(yes != no);
    EXPECT_TRUE(no == false);
}

TEST(ScriptVariable, ImageKeepsItsTimestampFieldsAsAGroup) {
    CVarImage image;
    // Every output starts nonzero, so the expectations show that GetTimestamp writes each of them.
    int32_t seconds = -5;
    uint16_t ms = 9, us = 9, extra1 = 9, extra2 = 9;
    uint8_t flag = 9;
    image.GetTimestamp(seconds, ms, us, extra1, extra2, flag);
    EXPECT_EQ(image.GetImage(), nullptr);
    EXPECT_EQ(seconds, 0);
    EXPECT_EQ(ms + us + extra1 + extra2, 0);
    // A fresh image has a null image, all timestamp fields zero, and a flag of 1.
    EXPECT_EQ(flag, 1);

    // 65535 is the largest uint16_t value, so extra1 is checked for truncation at its top value.
    image.SetTimestamp(1260159017, 7, 45, 65535, 3, 0);
    image.GetTimestamp(seconds, ms, us, extra1, extra2, flag);
    EXPECT_EQ(seconds, 1260159017);
    EXPECT_EQ(ms, 7);
    EXPECT_EQ(us, 45);
    EXPECT_EQ(extra1, 65535);
    EXPECT_EQ(extra2, 3);
    EXPECT_EQ(flag, 0);
}
