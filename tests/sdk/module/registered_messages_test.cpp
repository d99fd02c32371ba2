/*
 * Tests the table of message registrations built at load time. The table must hold 109 entries
 * over 106 distinct names, in a fixed order. Each entry points at a variable that already holds
 * the nonzero process-wide number that RegisterWindowMessage gives its name. Equal names must
 * share a number and distinct names must get distinct numbers. The named variables checked here
 * must appear in the table under their own names.
 */
#include "module/RegisteredMessages.h"

#include "platform/WindowMessages.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QSet>
#include <QString>

namespace {

// Registration names are stored as UTF-16 and are converted so they can be compared with ordinary
// strings.
QString NameOf(const CMessageRegistration& registration) { return QString::fromUtf16(registration.name); }

}  // namespace

TEST(RegisteredMessages, Makes109RegistrationsOf106NamesInTheHostsOrder) {
    const auto registrations = RegisteredMessages();
    // There are 109 entries but only 106 names, because the first four entries share a single
    // name, each with its own variable.
    ASSERT_EQ(registrations.size(), 109u);

    QSet<QString> names;
    for (const CMessageRegistration& registration : registrations) names.insert(NameOf(registration));
    EXPECT_EQ(names.size(), 106);

    // Besides the four shared-name entries at the start, selected positions are pinned so that any
    // reordering of the table is caught.
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(NameOf(registrations[i]), "MOTION_DECTECTION_ON_STATIC_GET_FOCUS") << i;
    EXPECT_EQ(NameOf(registrations[4]), "CORVANA_RESTART_APP");
    EXPECT_EQ(NameOf(registrations[30]), "CORVANA_REFRESH_DOCKING_PANEL");
    EXPECT_EQ(NameOf(registrations[51]), "EXT_REWIND");
    EXPECT_EQ(NameOf(registrations[108]), "CORVANA_MESSAGE_STOP_RECORDING");
}

TEST(RegisteredMessages, EveryVariableHoldsTheProcessWideNumberOfItsName) {
    // Nothing in this test registers before reading: the numbers were made while loading.
    for (const CMessageRegistration& registration : RegisteredMessages()) {
        const QString name = NameOf(registration);
        EXPECT_NE(*registration.number, 0u) << name.toStdString();
        // Registering the name again must return the stored number, because equal names always map
        // to one number.
        EXPECT_EQ(*registration.number, platform::RegisterWindowMessage(name)) << name.toStdString();
    }
}

TEST(RegisteredMessages, SameNameSameNumberDistinctNamesDistinctNumbers) {
    QHash<QString, uint32_t> numberOfName;
    QHash<uint32_t, QString> nameOfNumber;
    for (const CMessageRegistration& registration : RegisteredMessages()) {
        const QString name = NameOf(registration);
        const uint32_t number = *registration.number;
        // Both directions are checked: a repeated name must repeat its number, and a repeated
        // number must belong to the same name.
        if (numberOfName.contains(name)) {
            EXPECT_EQ(numberOfName.value(name), number) << name.toStdString();
        }
        if (nameOfNumber.contains(number)) {
            EXPECT_EQ(nameOfNumber.value(number), name) << number;
        }
        numberOfName.insert(name, number);
        nameOfNumber.insert(number, name);
    }
    // 106 distinct numbers, matching the 106 distinct names.
    EXPECT_EQ(nameOfNumber.size(), 106);
}

TEST(RegisteredMessages, NamedVariablesAreTheRegisteredOnes) {
    struct Row {
        const char* name;
        const uint32_t* variable;
    };
    const Row rows[] = {
        {"MOTION_DECTECTION_ON_STATIC_GET_FOCUS", &WM_MOTION_DECTECTION_ON_STATIC_GET_FOCUS},
        {"MOTION_DECTECTION_ON_STATIC_GET_FOCUS", &WM_MOTION_DECTECTION_ON_STATIC_GET_FOCUS_2},
        {"MOTION_DECTECTION_ON_STATIC_GET_FOCUS", &WM_MOTION_DECTECTION_ON_STATIC_GET_FOCUS_3},
        {"MOTION_DECTECTION_ON_STATIC_GET_FOCUS", &WM_MOTION_DECTECTION_ON_STATIC_GET_FOCUS_4},
        {"CORVANA_REFRESH_DOCKING_PANEL", &WM_CORVANA_REFRESH_DOCKING_PANEL},
        {"CORVANA4__REPEAT_BUTTON_TRIGGER", &WM_CORVANA4__REPEAT_BUTTON_TRIGGER},
        {"EXT_MATRIX_SWITCH_PLAYBACK", &WM_EXT_MATRIX_SWITCH_PLAYBACK},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(*row.variable, platform::RegisterWindowMessage(row.name)) << row.name;
        bool listed = false;
        for (const CMessageRegistration& registration : RegisteredMessages())
            listed = listed || (registration.number == row.variable && NameOf(registration) == row.name);
        EXPECT_TRUE(listed) << row.name;
    }
}
