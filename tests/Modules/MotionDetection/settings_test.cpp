// The module's settings through a real profile file.
#include "SettingsTable.h"
#include "StandInHost.h"
#include "script/ScriptCommandInfo.h"

#include <gtest/gtest.h>

using standin::Harness;

namespace {
const QString kSection = QStringLiteral("Setups\\Camera 1\\Motion Detection");
}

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

TEST(ModuleSettings, SaveAndLoadRoundTripThroughTheFile) {
    QTemporaryDir dir;
    const QString ini = dir.filePath("profile.ini");
    {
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
    platform::CSettingsProfileStore store(ini);
    EXPECT_EQ(store.GetProfileNumber(kSection, "MaxGrayLevel", 0), 499);
    EXPECT_EQ(store.GetProfileNumber(kSection, "Color", 0), 0x00FF00);
    store.WriteProfileNumber("GUI", "ShowAsUTC", 1);

    Harness h({"Camera 1"}, ini);
    h.Start();
    const CMotionDetectionModule& m = h.Module();
    EXPECT_FALSE(m.SourceFromCamera);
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
    EXPECT_EQ(h.HostApp().profile.GetProfileNumber("GUI", "ShowAsUTC", -1), -1);
}

TEST(ModuleSettings, TenthsAreReadUnsigned) {
    Harness h;
    h.HostApp().profile.WriteProfileNumber(kSection, "MaxGrayLevel", -1);
    h.Start();
    EXPECT_DOUBLE_EQ(h.Module().MaxGrayLevel, 429496729.5);
    h.Module().SaveSettings();
    EXPECT_EQ(h.HostApp().profile.GetProfileNumber(kSection, "MaxGrayLevel", 0), -1) << "written back unchanged";
}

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
    m.GetEventInfo(record, 3);
    EXPECT_TRUE(record.subscriber.isEmpty());
    EXPECT_EQ(h.Ws().core.querySave->Lines().count("Motion Detection:Query Save,save"), 1);
}

TEST(ModuleSettings, AModuleThatNeverLoadedItsSettingsLeavesTheStoredOnes) {
    Harness h;
    h.HostApp().profile.WriteProfileNumber(kSection, "TriggerType", 4);
    CMotionDetectionModule& m = h.Module();
    m.Attach(&h.Ws(), &h.HostApp());
    m.Create();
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
        case SETTING_BOOL: return row.description.absent != 0 ? 0 : 1;
        case SETTING_PERCENT: return 123;  // 12.3 percent
        case SETTING_COLOUR: return 0x123456;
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
    ASSERT_EQ(SettingsTable().size(), 19u);
    for (const CSettingRow& row : SettingsTable()) {
        EXPECT_NE(storedFor(row), row.description.absent) << QString::fromUtf16(row.description.name).toStdString();
        EXPECT_EQ(StoredSetting(h.Module(), row), storedFor(row))
            << QString::fromUtf16(row.description.name).toStdString();
        EXPECT_EQ(FindSetting(row.description.name), &row);
    }
    EXPECT_EQ(FindSetting(u"Sensitivity"), nullptr);
    EXPECT_EQ(FindSetting(u"triggertype"), nullptr) << "names compare exactly";
}
