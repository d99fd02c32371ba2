#pragma once
// The nineteen stored settings of the motion detection module, described once: the module's
// field, the profile value name, how it is stored, the range a user may give, the stored number
// used when the profile holds none and the one used in place of a stored value out of range.
// Loading and saving the settings run over this table, and the library publishes it to the host
// (GetSettingDescription) for checking values given on its command line.

#include "MotionDetectionModule.h"
#include "module/SettingDescription.h"

#include <atomic>
#include <cstdint>
#include <span>
#include <variant>

// The module field a setting lives in.
using SettingField = std::variant<std::atomic<bool> CMotionDetectionModule::*,       // SETTING_BOOL
                                  std::atomic<int32_t> CMotionDetectionModule::*,    // SETTING_INTEGER
                                  std::atomic<double> CMotionDetectionModule::*,     // SETTING_PERCENT
                                  std::atomic<uint32_t> CMotionDetectionModule::*>;  // SETTING_COLOUR

struct CSettingRow {
    CSettingDescription description;  // name, type, range, absent value
    SettingField field;
    int32_t replacement;  // the stored number loaded in place of one that SettingTakesStored refuses
};

// The rows in the order SaveSettings writes them.
std::span<const CSettingRow> SettingsTable();

// The row of the profile value `name`, or null.
const CSettingRow* FindSetting(const char16_t* name);

// The stored number of the module's current value of `row` (tenths for a percent).
int32_t StoredSetting(const CMotionDetectionModule& module, const CSettingRow& row);
// Sets the module's field of `row` from a stored number.
void ApplyStoredSetting(CMotionDetectionModule& module, const CSettingRow& row, int32_t stored);

// Percents are stored as integer tenths: written truncated toward zero, read back unsigned (so a
// stored number with the top bit set reads as a large positive percent).
int32_t ToTenths(double percent);
double FromTenths(int32_t stored);
