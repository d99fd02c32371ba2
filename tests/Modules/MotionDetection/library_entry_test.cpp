// Loads the built plug-in the way the host does: by file, with dlopen, through its four exports
// and the published settings.
#include "module/CModule.h"
#include "module/CModuleDLL.h"
#include "module/SettingDescription.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <string>
#include <vector>

namespace {

// Turns a returned UTF-16 C string into a std::u16string, with '<null>' for a null pointer, so a
// failed call shows up in the message instead of crashing.
std::u16string Text(const char16_t* text) { return text != nullptr ? std::u16string(text) : std::u16string(u"<null>"); }

class LibraryEntryTest : public testing::Test {
protected:
    // RTLD_NOW resolves every undefined symbol at load time, so an unresolved dependency fails
    // here with dlerror's text. RTLD_LOCAL keeps the plug-in's symbols out of the global scope.
    void SetUp() override {
        handle_ = dlopen(MOTION_DETECTION_SO, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle_, nullptr) << dlerror();
    }
    // Closes only when SetUp opened the library, since a failed dlopen leaves handle_ null.
    void TearDown() override {
        if (handle_ != nullptr) dlclose(handle_);
    }
    // Casts the dlsym address to the entry's function type; a missing symbol gives null.
    template <typename F>
    F Resolve(const char* name) {
        return reinterpret_cast<F>(dlsym(handle_, name));
    }
    void* handle_ = nullptr;
};

}  // namespace

TEST_F(LibraryEntryTest, ExportsTheFourEntryFunctions) {
    EXPECT_NE(Resolve<GetNameFunc>("GetName"), nullptr);
    EXPECT_NE(Resolve<GetDLLNameFunc>("GetDLLName"), nullptr);
    EXPECT_NE(Resolve<GetInfoFunc>("GetInfo"), nullptr);
    EXPECT_NE(Resolve<InitializeFunc>("Initialize"), nullptr);
}

// The loop asks for indices from 0 until GetSettingDescription returns false, so it also checks
// that 19 is the first index refused. Index 4 is TriggerType and index 9 is MaxGrayLevel.
TEST_F(LibraryEntryTest, PublishesItsNineteenStoredSettingsInTheOrderItWritesThem) {
    const auto get = Resolve<GetSettingDescriptionFunc>("GetSettingDescription");
    ASSERT_NE(get, nullptr);
    std::vector<std::u16string> names;
    CSettingDescription description{};
    for (int32_t i = 0; get(i, &description); ++i) names.push_back(Text(description.name));
    const std::vector<std::u16string> expected = {u"SourceFromCamera",
                                                  u"MonitorGrayType",
                                                  u"MonitorThresholdRelate",
                                                  u"TriggerFrames",
                                                  u"TriggerType",
                                                  u"OverlayColor",
                                                  u"Color",
                                                  u"MotionDetectionMode",
                                                  u"MinGrayLevel",
                                                  u"MaxGrayLevel",
                                                  u"SolbelMode",
                                                  u"RefByPrevious",
                                                  u"AbsDiffThreshold",
                                                  u"AdaptureThreshold",
                                                  u"Broadcast",
                                                  u"OffsetX",
                                                  u"OffsetY",
                                                  u"Width",
                                                  u"Height"};
    EXPECT_EQ(names, expected);

    ASSERT_TRUE(get(4, &description));
    EXPECT_EQ(description.type, SETTING_INTEGER);
    EXPECT_EQ(description.min, 0);
    EXPECT_EQ(description.max, 8);
    EXPECT_EQ(description.absent, 1);
    ASSERT_TRUE(get(9, &description));
    EXPECT_EQ(description.type, SETTING_PERCENT);
    EXPECT_EQ(description.absent, 500) << "50.0 percent in tenths";

    // Negative indices, the count itself and a null output pointer are all refused.
    EXPECT_FALSE(get(-1, &description));
    EXPECT_FALSE(get(19, &description));
    EXPECT_FALSE(get(0, nullptr));
}

// A null from dlsym means that neither the plug-in nor the libraries it loads expose these two C++
// member symbols through the handle.
TEST_F(LibraryEntryTest, ExportsNothingElseOfItsOwn) {
    EXPECT_EQ(dlsym(handle_, "_ZN7CModule13WaitForEventsEv"), nullptr);
    EXPECT_EQ(dlsym(handle_, "_ZN10CModuleDLL8InstanceEv"), nullptr);
}

// GetInfo returns three parts joined by CR LF: the title, a notice ending in a space, and the
// description. The second search starts two characters past the first break.
TEST_F(LibraryEntryTest, TextsAreTheModulesOwn) {
    EXPECT_EQ(Text(Resolve<GetNameFunc>("GetName")()), u"Motion Detection");
    EXPECT_EQ(Text(Resolve<GetDLLNameFunc>("GetDLLName")()), u"MotionDetection.dll");
    const std::u16string info = Text(Resolve<GetInfoFunc>("GetInfo")());
    const auto first = info.find(u"\r\n");
    const auto second = info.find(u"\r\n", first + 2);
    ASSERT_NE(first, std::u16string::npos);
    ASSERT_NE(second, std::u16string::npos);
    EXPECT_EQ(info.substr(0, first), u"Motion Detection Module.");
    const std::u16string notice = info.substr(first + 2, second - first - 2);
    EXPECT_NE(notice.find(u"Altemir"), std::u16string::npos);
    EXPECT_EQ(notice.back(), u' ');
    EXPECT_EQ(info.substr(second + 2), u"This module work on motion object detection.");
}

// EXPECT_EQ on the two pointers compares addresses, so each call must return the same buffer, not
// a fresh copy.
TEST_F(LibraryEntryTest, TextsStayTheSameAcrossCalls) {
    auto getName = Resolve<GetNameFunc>("GetName");
    EXPECT_EQ(getName(), getName());
}

// Each Initialize call creates its own module, so renaming the first leaves the second's name
// unchanged. Both modules go through WaitForEvents before they are deleted.
TEST_F(LibraryEntryTest, InitializeTwiceGivesTwoIndependentModules) {
    auto initialize = Resolve<InitializeFunc>("Initialize");
    CModule* first = initialize();
    CModule* second = initialize();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->GetName(), QString("Motion Detection"));
    EXPECT_EQ(first->GetDLLName(), QString("MotionDetection.dll"));
    EXPECT_EQ(first->GetName(), QString::fromStdU16String(Text(Resolve<GetNameFunc>("GetName")())));
    first->SetName("changed");
    EXPECT_EQ(second->GetName(), QString("Motion Detection"));
    first->WaitForEvents();
    second->WaitForEvents();
    delete first;  // through the virtual destructor of the slot table
    delete second;
}
