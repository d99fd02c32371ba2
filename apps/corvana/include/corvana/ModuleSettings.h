#pragma once
// Motion detection settings given on the command line: --set [WORKSPACE.]NAME=VALUE, with the
// names of the module's profile values (SourceFromCamera, TriggerType, MaxGrayLevel, ...).
// Percent-valued settings take a percent such as 12.5 and are stored as integer tenths (125);
// booleans take 0 or 1; the others whole numbers in their range. Without a workspace the value
// is for every workspace. Values are written into the profile section
// "Setups\<workspace>\Motion Detection" before the module starts and reads them.

#include <QString>
#include <cstdint>
#include <vector>

namespace platform {
class CProfileStore;
}

namespace corvana {

struct SettingAssignment {
    QString workspace;  // empty: every workspace
    QString name;       // the profile value name
    int32_t stored = 0; // the number as stored (tenths for percent values)
};

// The profile section of the motion detection module's settings in `workspace`.
QString ModuleSettingsSection(const QString& workspace);

// Parses "NAME=VALUE" or "WORKSPACE.NAME=VALUE"; false with a one-line `error`.
bool ParseSettingAssignment(const QString& text, SettingAssignment* assignment, QString* error);

// Writes, in order, the assignments that concern `workspace` into its section, as one batch.
// False, with `error`, when the store cannot be written.
bool WriteModuleSettings(platform::CProfileStore& profile, const QString& workspace,
                         const std::vector<SettingAssignment>& assignments, QString* error);

}  // namespace corvana
