#pragma once
// Motion detection settings given on the command line: --set [WORKSPACE.]NAME=VALUE, with the
// names of the module's profile values (SourceFromCamera, TriggerType, MaxGrayLevel, ...).
// The host keeps no list of them: the plug-in publishes its settings (module/SettingDescription.h)
// and the values are checked against that. Percent-valued settings take a percent such as 12.5
// and are stored as integer tenths (125); booleans take 0 or 1; a colour a number or 0x00BBGGRR;
// the others whole numbers in their range. Without a workspace the value is for every
// workspace. Values are written into the profile section "Setups\<workspace>\Motion Detection"
// before the module starts and reads them.

#include "module/SettingDescription.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace platform {
class CProfileStore;
class CSettingsProfileStore;
}  // namespace platform

namespace corvana {

struct SettingAssignment {
    QString workspace;   // empty: every workspace
    QString name;        // the profile value name
    QString value;       // the value as given
    int32_t stored = 0;  // the number as stored (tenths for percent values), once resolved
};

// The settings a module library publishes, in its order.
using SettingTable = std::vector<CSettingDescription>;

// The profile section of the motion detection module's settings in `workspace`.
QString ModuleSettingsSection(const QString& workspace);

// Parses "NAME=VALUE" or "WORKSPACE.NAME=VALUE" (the workspace ends at the last dot); false
// with a one-line `error`. The name and value are checked by ResolveSettingAssignment.
bool ParseSettingAssignment(const QString& text, SettingAssignment* assignment, QString* error);

// Checks the assignment's name and value against `table` and sets its stored number; false with
// a one-line `error` naming what the setting takes.
bool ResolveSettingAssignment(const SettingTable& table, SettingAssignment* assignment, QString* error);

// False, with the one-line `error` "Cannot read the settings 'FILE': line N is not a setting",
// when the settings file could not be read whole; such a file is left as it is.
bool CheckSettingsFile(const platform::CSettingsProfileStore& profile, QString* error);

// One line per stored setting of `workspace` that the module will not take as stored: a number
// outside the setting's range (a percent's in tenths; booleans and colours take any number) or a
// value that is not a 32-bit number. The module loads another value in its place, with a
// diagnostic line of its own; these lines say so where the user sees them.
QStringList StoredSettingProblems(platform::CProfileStore& profile, const QString& workspace,
                                  const SettingTable& table);

// Writes, in order, the assignments that concern `workspace` into its section, as one batch.
// False, with `error`, when the store cannot be written.
bool WriteModuleSettings(platform::CProfileStore& profile, const QString& workspace,
                         const std::vector<SettingAssignment>& assignments, QString* error);

}  // namespace corvana
