/*
 * Tests a command parameter that holds literal text, a variable, or an index into the firing's
 * argument list. An index resolves through that list and follows entries that are themselves
 * indices until it reaches a variable. It yields null when an index falls outside the list or the
 * chain comes back to an index it already visited.
 */
#include "script/CommandParam.h"

#include "script/ScriptVariable.h"

#include <gtest/gtest.h>

namespace {

// Gives the variable a name and an empty description, because a variable parameter's GetText
// returns that name.
CVarUINT MakeVariable(const char* name) {
    CVarUINT variable;
    variable.SetNameAndDescription(name, QString());
    return variable;
}

}  // namespace

TEST(CommandParam, KindsAndTexts) {
    CVarUINT count = MakeVariable("count");
    const CCommandParam literal(QStringLiteral("hello"));
    const CCommandParam variable(&count);
    // The unsigned constructor makes an index parameter; 2u means the third firing argument.
    const CCommandParam reference(2u);
    const CParamList noArgs;

    EXPECT_EQ(literal.GetText(), "hello");
    EXPECT_EQ(literal.GetVariable(noArgs), nullptr);
    EXPECT_FALSE(literal.IsReference());

    EXPECT_EQ(variable.GetText(), "count");  // the name, not the value
    EXPECT_EQ(variable.GetVariable(noArgs), &count);

    EXPECT_TRUE(reference.IsReference());
    EXPECT_EQ(reference.GetIndex(), 2u);
}

TEST(CommandParam, ArgumentReferencesResolveAgainstTheFiringsValues) {
    CVarUINT first = MakeVariable("first");
    CVarUINT second = MakeVariable("second");
    CVarUINT third = MakeVariable("third");
    const CCommandParam toThird(2u);

    // With only two arguments, index 2 is past the end, so nothing resolves.
    EXPECT_EQ(toThird.GetVariable({CCommandParam(&first), CCommandParam(&second)}), nullptr);
    EXPECT_EQ(toThird.GetVariable({CCommandParam(&first), CCommandParam(&second), CCommandParam(&third)}), &third);
    // The third value is itself a reference to the first.
    EXPECT_EQ(toThird.GetVariable({CCommandParam(&first), CCommandParam(&second), CCommandParam(0u)}), &first);
}

TEST(CommandParam, LoopingReferenceChainsResolveToNothing) {
    CVarUINT value = MakeVariable("value");
    struct Row {
        const char* name;
        CParamList args;
    };
    const Row rows[] = {
        {"self", {CCommandParam(0u)}},
        {"two values", {CCommandParam(1u), CCommandParam(0u)}},
        {"loop behind a value", {CCommandParam(1u), CCommandParam(2u), CCommandParam(1u), CCommandParam(&value)}},
    };
    // Each row's chain revisits an index: "self" goes 0→0, "two values" goes 0→1→0, and the third
    // goes 0→1→2→1, so the variable at index 3 is never reached.
    for (const Row& row : rows) EXPECT_EQ(CCommandParam(0u).GetVariable(row.args), nullptr) << row.name;

    // A long chain that ends in a variable still resolves.
    const CParamList chain{CCommandParam(1u), CCommandParam(2u), CCommandParam(3u), CCommandParam(&value)};
    // Four hops, 0→1→2→3→value, resolve, so chain length alone does not cause a null result.
    EXPECT_EQ(CCommandParam(0u).GetVariable(chain), &value);
}
