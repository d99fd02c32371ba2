#pragma once
// The stored settings of a module, as a module library may publish them for its host: one
// description per value that the module keeps in its profile section
// "Setups\<workspace>\<module name>", in the order the module writes them.
//
// A library publishes them through the optional export GetSettingDescription; a host that wants
// to write a module's settings before the module starts (the command line's --set) asks for them
// instead of keeping its own list. The export may be called on any thread at any time after the
// library is loaded; the texts are static.

#include <cstdint>

extern "C" {

// How a value is given and stored.
enum CSettingType : int32_t {
    SETTING_BOOL = 0,     // 0 or 1
    SETTING_INTEGER = 1,  // a whole number from `min` to `max`
    SETTING_PERCENT = 2,  // a percent from `min` to `max`, stored as integer tenths
    SETTING_COLOUR = 3,   // a colour 0x00BBGGRR (red in the low byte), from `min` to `max`
};

struct CSettingDescription {
    const char16_t* name;  // the profile value name, e.g. u"TriggerType"
    int32_t type;          // a CSettingType
    int64_t min;           // the smallest value a user may give (percent: in percent)
    int64_t max;           // the largest value a user may give
    int32_t absent;        // the stored number the module uses when the profile holds none
};

// Fills `description` with setting `index` (0, 1, ...); false when there is no such setting.
typedef bool (*GetSettingDescriptionFunc)(int32_t index, CSettingDescription* description);
}

// Whether a module takes a stored number of `setting` as it is: a boolean any number (non-zero is
// true), a colour any 32 bits (drawing uses the low three bytes), an integer or a percent its
// range (a percent's in tenths: 0 to 1000 for 0 to 100 percent). In place of a stored number it
// does not take, a module loads another value of its own.
inline bool SettingTakesStored(const CSettingDescription& setting, int32_t stored) {
    switch (setting.type) {
    case SETTING_BOOL:
    case SETTING_COLOUR: return true;
    case SETTING_PERCENT: return stored >= setting.min * 10 && stored <= setting.max * 10;
    default: return stored >= setting.min && stored <= setting.max;
    }
}
