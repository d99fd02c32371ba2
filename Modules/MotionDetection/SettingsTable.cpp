/*
 * Defines the stored settings and converts between the module's atomic fields and the 32-bit
 * numbers the profile holds. Each row pairs a description and replacement with a pointer to a
 * module member; the member's alternative in SettingField decides the conversion through
 * std::visit: bools as 0 or 1, integers unchanged, percents as tenths, colours by reinterpreting
 * the bits. SettingsTable hands the rows out in table order and FindSetting looks one up by
 * profile name.
 */
#include "SettingsTable.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

namespace {

using M = CMotionDetectionModule;
constexpr int64_t kIntMax = std::numeric_limits<int32_t>::max();
constexpr int64_t kIntMin = std::numeric_limits<int32_t>::min();

// Ranges are what a user may give and what loading takes (SettingTakesStored). An out-of-range stored
// value loads as the absent one, except a trigger type, which loads as "Not Selected": an
// unknown trigger type never acted, and must not start acting.
const CSettingRow kSettings[] = {
    {{u"SourceFromCamera", SETTING_BOOL, 0, 1, 1}, &M::SourceFromCamera, 1},
    {{u"MonitorGrayType", SETTING_INTEGER, GRAY_ABOVE_THRESHOLD, GRAY_BELOW_THRESHOLD, GRAY_ABOVE_THRESHOLD},
     &M::MonitorGrayType,
     GRAY_ABOVE_THRESHOLD},
    {{u"MonitorThresholdRelate", SETTING_PERCENT, 0, 100, 300}, &M::MonitorThresholdRelate, 300},
    {{u"TriggerFrames", SETTING_INTEGER, 1, kIntMax, 1}, &M::TriggerFrames, 1},
    {{u"TriggerType", SETTING_INTEGER, TRIGGER_NOT_SELECTED, TRIGGER_MARK_FRAME_ONCE, TRIGGER_RECORD_START},
     &M::TriggerType,
     TRIGGER_NOT_SELECTED},
    {{u"OverlayColor", SETTING_BOOL, 0, 1, 0}, &M::OverlayColor, 0},
    {{u"Color", SETTING_COLOUR, 0, 0xFFFFFF, 255}, &M::Color, 255},
    {{u"MotionDetectionMode", SETTING_INTEGER, Z_MOTION_MEAN_GRAY, Z_MOTION_ADAPTIVE_EDGE, Z_MOTION_MEAN_GRAY},
     &M::MotionDetectionMode,
     Z_MOTION_MEAN_GRAY},
    {{u"MinGrayLevel", SETTING_PERCENT, 0, 100, 0}, &M::MinGrayLevel, 0},
    {{u"MaxGrayLevel", SETTING_PERCENT, 0, 100, 500}, &M::MaxGrayLevel, 500},
    {{u"SolbelMode", SETTING_INTEGER, Z_SOBEL_VERTICAL, Z_SOBEL_BOTH, Z_SOBEL_VERTICAL},
     &M::SolbelMode,
     Z_SOBEL_VERTICAL},
    {{u"RefByPrevious", SETTING_BOOL, 0, 1, 0}, &M::RefByPrevious, 0},
    {{u"AbsDiffThreshold", SETTING_PERCENT, 0, 100, 300}, &M::AbsDiffThreshold, 300},
    {{u"AdaptureThreshold", SETTING_PERCENT, 0, 100, 300}, &M::AdaptureThreshold, 300},
    {{u"Broadcast", SETTING_BOOL, 0, 1, 0}, &M::Broadcast, 0},
    // The ROI may start left of or above the frame: the part inside the frame is measured.
    {{u"OffsetX", SETTING_INTEGER, kIntMin, kIntMax, 0}, &M::OffsetX, 0},
    {{u"OffsetY", SETTING_INTEGER, kIntMin, kIntMax, 0}, &M::OffsetY, 0},
    // 0 is the whole frame; a negative extent would cover no pixel.
    {{u"Width", SETTING_INTEGER, 0, kIntMax, 0}, &M::Width, 0},
    {{u"Height", SETTING_INTEGER, 0, kIntMax, 0}, &M::Height, 0},
};

// Overloaded merges the lambdas below into one visitor, one call operator per SettingField
// alternative.
template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;  // clang 14 deduces no aggregate's arguments by itself

}  // namespace

std::span<const CSettingRow> SettingsTable() { return kSettings; }

// A null name finds nothing; otherwise the first row whose name matches exactly, case included, is
// returned.
const CSettingRow* FindSetting(const char16_t* name) {
    if (name == nullptr) return nullptr;
    for (const CSettingRow& row : kSettings)
        if (std::u16string_view(row.description.name) == name) return &row;
    return nullptr;
}

// Truncates toward zero: 12.37 percent becomes 123.7 tenths, stored as 123. NaN and infinities
// store 0.
int32_t ToTenths(double percent) {
    const double tenths = std::trunc(percent * 10.0);
    if (!std::isfinite(tenths)) return 0;
    // The clamp reaches up to UINT32_MAX and the value passes through uint32_t, so the low 32 bits
    // are kept: 300000000.0 percent is 3000000000 tenths, stored as -1294967296, which FromTenths
    // reads back as 300000000.0.
    const double clamped =
        std::clamp(tenths, double(std::numeric_limits<int32_t>::min()), double(std::numeric_limits<uint32_t>::max()));
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(clamped)));
}

// Read as unsigned: 123 gives 12.3.
double FromTenths(int32_t stored) { return static_cast<uint32_t>(stored) / 10.0; }

int32_t StoredSetting(const CMotionDetectionModule& module, const CSettingRow& row) {
    // Each alternative loads its atomic once; a percent field holding 30.0 is stored as 300, and a
    // colour keeps its bits, so 0xFFFFFF stays 16777215.
    return std::visit(Overloaded{
                          [&](std::atomic<bool> M::*field) { return (module.*field).load() ? 1 : 0; },
                          [&](std::atomic<int32_t> M::*field) { return (module.*field).load(); },
                          [&](std::atomic<double> M::*field) { return ToTenths((module.*field).load()); },
                          [&](std::atomic<uint32_t> M::*field) { return static_cast<int32_t>((module.*field).load()); },
                      },
                      row.field);
}

void ApplyStoredSetting(CMotionDetectionModule& module, const CSettingRow& row, int32_t stored) {
    // Assigning stores into the atomic field; any non-zero number sets a bool field to true.
    std::visit(Overloaded{
                   [&](std::atomic<bool> M::*field) { module.*field = stored != 0; },
                   [&](std::atomic<int32_t> M::*field) { module.*field = stored; },
                   [&](std::atomic<double> M::*field) { module.*field = FromTenths(stored); },
                   [&](std::atomic<uint32_t> M::*field) { module.*field = static_cast<uint32_t>(stored); },
               },
               row.field);
}
