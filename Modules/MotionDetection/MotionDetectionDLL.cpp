// The plug-in library's entry: the one CMotionDetectionDLL object, the four exports and the
// published settings.
#include "MotionDetectionModule.h"
#include "SettingsTable.h"
#include "module/CModuleDLL.h"
#include "platform/DebugOutput.h"

#include <new>

namespace {

constexpr const char16_t kName[] = u"Motion Detection";
constexpr const char16_t kDLLName[] = u"MotionDetection.dll";
constexpr const char16_t kInfo[] =
    u"Motion Detection Module.\r\n"
    u"Copyright (C) 2026 Altemir.            \r\n"
    u"This module work on motion object detection.";

class CMotionDetectionDLL final : public CModuleDLL {
public:
    const char16_t* GetName() override { return kName; }
    const char16_t* GetDLLName() override { return kDLLName; }
    const char16_t* GetInfo() override { return kInfo; }
    CModule* Initialize() override {
        try {
            return new CMotionDetectionModule();
        } catch (...) {
            platform::OutputCaughtException("Motion Detection: Initialize gave no module");
            return nullptr;
        }
    }
};

CMotionDetectionDLL theDLL;

}  // namespace

extern "C" {
__attribute__((visibility("default"))) const char16_t* GetName() { return CModuleDLL::Instance()->GetName(); }
__attribute__((visibility("default"))) const char16_t* GetDLLName() { return CModuleDLL::Instance()->GetDLLName(); }
__attribute__((visibility("default"))) const char16_t* GetInfo() { return CModuleDLL::Instance()->GetInfo(); }
__attribute__((visibility("default"))) CModule* Initialize() { return CModuleDLL::Instance()->Initialize(); }

// Beyond the four entry functions the library publishes its stored settings
// (module/SettingDescription.h), so that a host that writes them before the module starts uses
// the module's own names, ranges and encodings instead of a list of its own.
__attribute__((visibility("default"))) bool GetSettingDescription(int32_t index, CSettingDescription* description) {
    const auto table = SettingsTable();
    if (description == nullptr || index < 0 || static_cast<size_t>(index) >= table.size()) return false;
    *description = table[static_cast<size_t>(index)].description;
    return true;
}
}
