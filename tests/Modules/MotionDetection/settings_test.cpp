// The module's settings through a real profile file.
#include "SettingsTable.h"
#include "StandInHost.h"
#include "platform/DebugOutput.h"
#include "script/ScriptCommandInfo.h"

#include <gtest/gtest.h>

using standin::Harness;

namespace {
// The section of the workspace named "Camera 1"; a Harness built with no names uses it too, as the
// later tests that read it after a default Harness show.
const QString kSection = QStringLiteral("Setups\\Camera 1\\Motion Detection");
}

// With nothing stored, Start leaves each field at its absent value: true for SourceFromCamera, 255
// for Color, 30.0 for the thresholds and 50.0 for MaxGrayLevel.
TEST(ModuleSettings, AnEmptySectionGivesTheAbsentValues) {
    Harness h;
    h.Start();
    const CMotionDetectionModule& m = h.Module();
    EXPECT_TRUE(m.SourceFromCamera);
    EXPECT_EQ(m.MonitorGrayType, 0);
    EXPECT_DOUBLE_EQ(m.MonitorThresholdRelate, 30.0);
    EXPECT_EQ(m.TriggerFrames, 1);
    EXPECT_EQ(m.TriggerType, 1);
    EXPECT_FALSE(m.OverlayColor);
    EXPECT_EQ(m.Color, 255u);
    EXPECT_EQ(m.MotionDetectionMode, 0);
    EXPECT_DOUBLE_EQ(m.MinGrayLevel, 0.0);
    EXPECT_DOUBLE_EQ(m.MaxGrayLevel, 50.0);
    EXPECT_EQ(m.SolbelMode, 0);
    EXPECT_FALSE(m.RefByPrevious);
    EXPECT_DOUBLE_EQ(m.AbsDiffThreshold, 30.0);
    EXPECT_DOUBLE_EQ(m.AdaptureThreshold, 30.0);
    EXPECT_EQ(m.OffsetY, 0);
    EXPECT_FALSE(m.Broadcast);
    EXPECT_FALSE(m.ShowAsUTC);
}

// Percents are stored as whole tenths. 49.99 is written as 499, since 499.9 drops its fraction, so
// it reloads as 49.9, not 49.99.
TEST(ModuleSettings, SaveAndLoadRoundTripThroughTheFile) {
    QTemporaryDir dir;
    const QString ini = dir.filePath("profile.ini");
    {
        // The inner scope ends the first Harness before the file is opened, so nothing still holds
        // the module while the file is read back.
        Harness h({"Camera 1"}, ini);
        h.Start();
        CMotionDetectionModule& m = h.Module();
        m.SourceFromCamera = false;
        m.MonitorGrayType = 1;
        m.MonitorThresholdRelate = 12.5;
        m.TriggerFrames = 7;
        m.TriggerType = 4;
        m.OverlayColor = true;
        m.Color = 0x00FF00;
        m.MotionDetectionMode = 3;
        m.MinGrayLevel = 1.2;
        m.MaxGrayLevel = 49.99;
        m.SolbelMode = 2;
        m.RefByPrevious = true;
        m.AbsDiffThreshold = 42.0;
        m.AdaptureThreshold = 15.0;
        m.Broadcast = true;
        m.OffsetX = 3;
        m.OffsetY = -4;
        m.Width = 100;
        m.Height = 50;
        m.SaveSettings();
    }
    // Reads the file directly rather than through a module, so the test checks what was really
    // written.
    platform::CSettingsProfileStore store(ini);
    EXPECT_EQ(store.GetProfileNumber(kSection, "MaxGrayLevel", 0), 499);
    EXPECT_EQ(store.GetProfileNumber(kSection, "Color", 0), 0x00FF00);
    // ShowAsUTC is read from the "GUI" section, which SaveSettings never writes, so the test puts
    // it there by hand.
    store.WriteProfileNumber("GUI", "ShowAsUTC", 1);

    Harness h({"Camera 1"}, ini);
    h.Start();
    const CMotionDetectionModule& m = h.Module();
    EXPECT_FALSE(m.SourceFromCamera);
    // With SourceFromCamera false after loading, the module does not subscribe to the camera.
    EXPECT_FALSE(m.SubscribedToCamera);
    EXPECT_EQ(m.MonitorGrayType, 1);
    EXPECT_DOUBLE_EQ(m.MonitorThresholdRelate, 12.5);
    EXPECT_EQ(m.TriggerFrames, 7);
    EXPECT_EQ(m.TriggerType, 4);
    EXPECT_TRUE(m.OverlayColor);
    EXPECT_EQ(m.Color, 0x00FF00u);
    EXPECT_EQ(m.MotionDetectionMode, 3);
    EXPECT_DOUBLE_EQ(m.MinGrayLevel, 1.2);
    EXPECT_DOUBLE_EQ(m.MaxGrayLevel, 49.9);
    EXPECT_EQ(m.SolbelMode, 2);
    EXPECT_TRUE(m.RefByPrevious);
    EXPECT_DOUBLE_EQ(m.AbsDiffThreshold, 42.0);
    EXPECT_DOUBLE_EQ(m.AdaptureThreshold, 15.0);
    EXPECT_TRUE(m.Broadcast);
    EXPECT_EQ(m.OffsetX, 3);
    EXPECT_EQ(m.OffsetY, -4);
    EXPECT_EQ(m.Width, 100);
    EXPECT_EQ(m.Height, 50);
    EXPECT_TRUE(m.ShowAsUTC);
    // Loading also passes the settings to the display's detector. Here, with mode 3, its threshold
    // is AdaptureThreshold (15), not AbsDiffThreshold (42), and its ROI comes from OffsetX,
    // OffsetY, Width and Height.
    EXPECT_EQ(m.Display->Detector.GetMotionDetectionMode(), 3);
    EXPECT_DOUBLE_EQ(m.Display->Detector.GetThresholdValue(), 15.0);
    int32_t x, y, w, hgt;
    m.Display->Detector.GetRoi(x, y, w, hgt);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(hgt, 50);
}

TEST(ModuleSettings, SavingNeverWritesShowAsUtc) {
    Harness h;
    h.Start();
    h.Module().ShowAsUTC = true;
    h.Module().SaveSettings();
    // The default of -1 comes back only when the key is absent, which proves SaveSettings left
    // "GUI" untouched.
    EXPECT_EQ(h.HostApp().profile.GetProfileNumber("GUI", "ShowAsUTC", -1), -1);
}

// A bad stored value becomes the absent value, or for Width and Height zero. For example, "1001"
// tenths (100.1 percent) gives MaxGrayLevel 500 (50.0). "4294967296" is 2^32, which does not fit
// in 32 bits, so TriggerFrames becomes 1. A colour keeps all 32 bits, high byte included.
TEST(ModuleSettings, AStoredValueOutOfRangeLoadsAsItsReplacementWithOneDiagnosticLine) {
    struct Row {
        const char* name;
        const char16_t* setting;
        QString stored;   // the text in the profile file
        int32_t loaded;   // the stored number the module then holds (tenths for a percent)
        bool diagnostic;  // one line names the section, the setting, the stored value and the one used
    };
    const Row rows[] = {
        {"no trigger frames", u"TriggerFrames", "0", 1, true},
        {"negative trigger frames", u"TriggerFrames", "-3", 1, true},
        {"many trigger frames", u"TriggerFrames", "25", 25, false},
        {"a number with blanks", u"TriggerFrames", " 7 ", 7, false},
        {"not a number", u"TriggerFrames", "abc", 1, true},
        {"beyond 32 bits", u"TriggerFrames", "4294967296", 1, true},
        {"an unknown measure", u"MotionDetectionMode", "42", 0, true},
        {"a measure only the profile selects", u"MotionDetectionMode", "3", 3, false},
        {"an unknown edge direction", u"SolbelMode", "99", 0, true},
        {"both edge directions", u"SolbelMode", "2", 2, false},
        {"an unknown relation", u"MonitorGrayType", "2", 0, true},
        {"an unknown trigger never acts", u"TriggerType", "42", 0, true},
        {"the last trigger type", u"TriggerType", "8", 8, false},
        {"a negative width", u"Width", "-7", 0, true},
        {"a negative height", u"Height", "-1", 0, true},
        {"a ROI left of the frame", u"OffsetX", "-20", -20, false},
        {"a ROI above the frame", u"OffsetY", "-2147483648", INT32_MIN, false},
        {"a percent above 100", u"MaxGrayLevel", "1001", 500, true},
        {"100 percent", u"MaxGrayLevel", "1000", 1000, false},
        {"a percent with the top bit set", u"MaxGrayLevel", "4294967295", 500, true},
        {"a negative percent", u"AbsDiffThreshold", "-1", 300, true},
        {"0 percent", u"MinGrayLevel", "0", 0, false},
        {"an adaptive threshold above 100 percent", u"AdaptureThreshold", "5000", 300, true},
        {"any non-zero number is true", u"Broadcast", "2", 1, false},
        {"a boolean that is not a number", u"SourceFromCamera", "yes", 1, true},
        {"a colour with a high byte", u"Color", "4278190335", static_cast<int32_t>(0xFF0000FFu), false},
        {"a colour that is not a number", u"Color", "red", 255, true},
    };
    // Each row gets its own folder and profile, so one row's value or diagnostic can't leak into
    // the next.
    for (const Row& row : rows) {
        const QString setting = QString::fromUtf16(row.setting);
        QTemporaryDir dir;
        const QString ini = dir.filePath("profile.ini");
        {
            platform::CSettingsProfileStore store(ini);
            // ASSERT inside the loop ends the whole test at the first row whose file can't be
            // written.
            ASSERT_TRUE(store.WriteProfileText(kSection, setting, row.stored)) << row.name;
        }
        // Capture starts before the Harness is built, so the line written while Start loads the
        // settings is caught.
        platform::ScopedDebugCapture capture;
        Harness h({"Camera 1"}, ini);
        h.Start();
        const CSettingRow* tableRow = FindSetting(row.setting);
        ASSERT_NE(tableRow, nullptr) << row.name;
        EXPECT_EQ(StoredSetting(h.Module(), *tableRow), row.loaded) << row.name;
        // Only lines naming the section count, so other debug output can't fail a row.
        const QStringList lines = capture.Lines().filter(kSection);
        if (!row.diagnostic) {
            EXPECT_TRUE(lines.isEmpty()) << row.name << ": " << lines.join(" | ").toStdString();
            continue;
        }
        ASSERT_EQ(lines.size(), 1) << row.name << ": " << lines.join(" | ").toStdString();
        EXPECT_TRUE(lines[0].contains(setting)) << row.name << ": " << lines[0].toStdString();
        // The stored text is trimmed because " 7 " loads as 7 and a line would show it without
        // blanks.
        EXPECT_TRUE(lines[0].contains(row.stored.trimmed())) << row.name << ": " << lines[0].toStdString();
        // The line must end with the value used. For "a negative percent" that is " 300 instead",
        // the absent 30.0 percent in tenths.
        EXPECT_TRUE(lines[0].endsWith(QStringLiteral(" %1 instead").arg(row.loaded)))
            << row.name << ": " << lines[0].toStdString();
    }
}

// After loading, a replaced value is what the module holds, so SaveSettings writes the
// replacement. TriggerFrames 0 becomes 1, MaxGrayLevel -1 becomes 500 and SolbelMode "abc" becomes
// 0. A third load then finds nothing to report.
TEST(ModuleSettings, AValueOutOfRangeIsNotSavedBack) {
    QTemporaryDir dir;
    const QString ini = dir.filePath("profile.ini");
    {
        platform::CSettingsProfileStore store(ini);
        store.WriteProfileNumber(kSection, "TriggerFrames", 0);
        store.WriteProfileNumber(kSection, "MaxGrayLevel", -1);
        store.WriteProfileNumber(kSection, "Width", -7);
        store.WriteProfileText(kSection, "SolbelMode", "abc");
    }
    {
        Harness h({"Camera 1"}, ini);
        h.Start();
        // Width was replaced by 0 on load; setting 64 shows that a value the user changes is still
        // saved.
        h.Module().Width = 64;  // what the user sets is saved
        h.Module().SaveSettings();
    }
    platform::CSettingsProfileStore store(ini);
    EXPECT_EQ(store.GetProfileNumber(kSection, "TriggerFrames", -1), 1);
    EXPECT_EQ(store.GetProfileNumber(kSection, "MaxGrayLevel", -1), 500);
    EXPECT_EQ(store.GetProfileNumber(kSection, "Width", -1), 64);
    EXPECT_EQ(store.GetProfileNumber(kSection, "SolbelMode", -1), 0);
    platform::ScopedDebugCapture capture;
    Harness again({"Camera 1"}, ini);
    again.Start();
    EXPECT_TRUE(capture.Lines().filter(kSection).isEmpty()) << capture.Lines().join(" | ").toStdString();
}

// Each workspace's module writes under "Setups\<workspace>\Motion Detection", so equal setting
// names don't clash.
TEST(ModuleSettings, WorkspacesKeepSeparateSections) {
    Harness h({"A", "B"});
    h.StartAll();
    h.Module(0).TriggerFrames = 3;
    h.Module(1).TriggerFrames = 9;
    h.Module(0).SaveSettings();
    h.Module(1).SaveSettings();
    EXPECT_EQ(h.HostApp().profile.GetProfileNumber("Setups\\A\\Motion Detection", "TriggerFrames", 0), 3);
    EXPECT_EQ(h.HostApp().profile.GetProfileNumber("Setups\\B\\Motion Detection", "TriggerFrames", 0), 9);
}

// Destroying a started module runs the save, so TriggerFrames 12 reaches the profile without a
// SaveSettings call.
TEST(ModuleSettings, DestroyingAModuleSavesItsSettings) {
    Harness h;
    h.Start();
    h.Module().TriggerFrames = 12;
    h.Destroy(0);
    EXPECT_EQ(h.HostApp().profile.GetProfileNumber(kSection, "TriggerFrames", 0), 12);
}

TEST(ModuleCommands, DescriptionsAndBindingsAreTheModulesOwn) {
    Harness h;
    h.Start();
    CMotionDetectionModule& m = h.Module();
    // Command 0 takes an image; command 1 takes a bool named "save", which the core's query-save
    // list shows.
    ASSERT_EQ(m.GetCommandCount(), 4);
    EXPECT_EQ(m.GetCommand(0)->GetName(), "Motion Detect");
    EXPECT_EQ(m.GetCommand(0)->GetText(), "Motion  Detect in [PARAM].");
    EXPECT_EQ(m.GetCommand(0)->GetParamType(0), "CVarImage");
    EXPECT_EQ(m.GetCommand(1)->GetName(), "Query Save");
    EXPECT_EQ(m.GetCommand(1)->GetParamType(0), "CVarBool");
    EXPECT_EQ(m.GetCommand(3)->GetID(), 3);
    CEventBinding record;
    m.GetEventInfo(record, 1);
    EXPECT_EQ(record.subscriber, "Motion Detection:Record Start");
    EXPECT_EQ(record.sourceModule, "CorvanaCore");
    EXPECT_EQ(record.sourceEvent, "On Recording Started");
    // Index 3 gives an empty binding: that event has no subscriber.
    m.GetEventInfo(record, 3);
    EXPECT_TRUE(record.subscriber.isEmpty());
    // Exactly one entry shows the Query Save command was registered with the core once, not once
    // per call.
    EXPECT_EQ(h.Ws().core.querySave->Lines().count("Motion Detection:Query Save,save"), 1);
}

// The module is only attached and created, never started, so it never loaded its settings.
TEST(ModuleSettings, AModuleThatNeverLoadedItsSettingsLeavesTheStoredOnes) {
    Harness h;
    h.HostApp().profile.WriteProfileNumber(kSection, "TriggerType", 4);
    CMotionDetectionModule& m = h.Module();
    m.Attach(&h.Ws(), &h.HostApp());
    m.Create();
    // A module that never started saves nothing when destroyed: the stored TriggerType 4 stays and
    // OffsetY is never written.
    h.Destroy(0);  // created, never started
    EXPECT_EQ(h.HostApp().profile.GetProfileNumber(kSection, "TriggerType", -1), 4);
    EXPECT_EQ(h.HostApp().profile.GetProfileNumber(kSection, "OffsetY", -1), -1);
}

TEST(ModuleSettings, EveryRowOfTheTableLoadsTheStoredNumberIntoItsField) {
    QTemporaryDir dir;
    const QString ini = dir.filePath("profile.ini");
    // A stored number other than the absent one, inside the row's range.
    auto storedFor = [](const CSettingRow& row) -> int32_t {
        switch (row.description.type) {
        // A bool flips its absent value: absent 1 gives 0, absent 0 gives 1.
        case SETTING_BOOL: return row.description.absent != 0 ? 0 : 1;
        case SETTING_PERCENT: return 123;  // 12.3 percent
        case SETTING_COLOUR: return 0x123456;
        // Other rows use min + 2, capped at max. A row with min 0 and max 1 gets 1.
        default: return static_cast<int32_t>(std::min<int64_t>(row.description.max, row.description.min + 2));
        }
    };
    {
        platform::CSettingsProfileStore store(ini);
        for (const CSettingRow& row : SettingsTable())
            store.WriteProfileNumber(kSection, QString::fromUtf16(row.description.name), storedFor(row));
    }
    Harness h({"Camera 1"}, ini);
    h.Start();
    // The loop below checks every row, so a row added to the table must change this count and this
    // test.
    ASSERT_EQ(SettingsTable().size(), 19u);
    for (const CSettingRow& row : SettingsTable()) {
        EXPECT_NE(storedFor(row), row.description.absent) << QString::fromUtf16(row.description.name).toStdString();
        EXPECT_EQ(StoredSetting(h.Module(), row), storedFor(row))
            << QString::fromUtf16(row.description.name).toStdString();
        // FindSetting returns the table's own row, not a copy, so pointers compare equal.
        EXPECT_EQ(FindSetting(row.description.name), &row);
    }
    EXPECT_EQ(FindSetting(u"Sensitivity"), nullptr);
    // The lookup is case-sensitive: "triggertype" does not find "TriggerType".
    EXPECT_EQ(FindSetting(u"triggertype"), nullptr) << "names compare exactly";
}
