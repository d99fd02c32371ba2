/*
 * Turns --set NAME=VALUE options into numbers that a plug-in setting table accepts and writes them
 * to a workspace's section of a settings profile. ParseSettingAssignment splits the text,
 * ResolveSettingAssignment checks it against the table and fills stored, and WriteModuleSettings
 * writes the stored numbers. Percent settings are stored in tenths, other types as given.
 * StoredSettingProblems reads back what a profile already holds and lists values that are not
 * numbers or that SettingTakesStored rejects.
 */
#include "corvana/ModuleSettings.h"

#include "platform/DebugOutput.h"
#include "platform/ProfileStore.h"

#include <QStringList>
#include <cmath>
#include <limits>

namespace corvana {
namespace {

QString Name(const CSettingDescription& setting) { return QString::fromUtf16(setting.name); }

const CSettingDescription* FindSetting(const SettingTable& table, const QString& name) {
    for (const CSettingDescription& setting : table)
        if (name == Name(setting)) return &setting;
    return nullptr;
}

QString Expected(const CSettingDescription& setting) {
    switch (setting.type) {
    case SETTING_BOOL: return QStringLiteral("0 or 1");
    case SETTING_PERCENT:
        return QStringLiteral("a percent from %1 to %2, such as 12.5").arg(setting.min).arg(setting.max);
    case SETTING_COLOUR:
        return QStringLiteral("a colour 0x00BBGGRR (red in the low byte), %1 to 0x%2")
            .arg(setting.min)
            .arg(QString::number(setting.max, 16).toUpper());
    default:
        // A range covering all of int32 is reported as any 32-bit number; a max at the int32 top
        // as an open-ended range.
        if (setting.min <= std::numeric_limits<int32_t>::min() && setting.max >= std::numeric_limits<int32_t>::max())
            return QStringLiteral("a whole number of 32 bits");
        return setting.max == std::numeric_limits<int32_t>::max()
                   ? QStringLiteral("a whole number from %1 on").arg(setting.min)
                   : QStringLiteral("a whole number from %1 to %2").arg(setting.min).arg(setting.max);
    }
}

// The stored number for `text`, or false.
bool ParseValue(const CSettingDescription& setting, const QString& text, int32_t* stored) {
    bool ok = false;
    if (setting.type == SETTING_PERCENT) {
        const double value = text.toDouble(&ok);
        // The bounds are in percent; the negated test also rejects NaN, which fails every
        // comparison.
        if (!ok || !(value >= static_cast<double>(setting.min) && value <= static_cast<double>(setting.max)))
            return false;
        *stored = static_cast<int32_t>(std::llround(value * 10.0));
        return true;
    }
    // Only colours accept a 0x prefix; for every other type 0x10 fails to parse.
    const bool hex = setting.type == SETTING_COLOUR && text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive);
    const qlonglong value = hex ? text.mid(2).toLongLong(&ok, 16) : text.toLongLong(&ok, 10);
    // The range is checked on the 64-bit value before narrowing to int32.
    if (!ok || value < setting.min || value > setting.max) return false;
    *stored = static_cast<int32_t>(value);
    return true;
}

QString KnownNames(const SettingTable& table) {
    QStringList names;
    for (const CSettingDescription& setting : table) names << Name(setting);
    return names.join(QStringLiteral(", "));
}

}  // namespace

QString ModuleSettingsSection(const QString& workspace) {
    // Each workspace keeps its module settings in its own section.
    return QStringLiteral("Setups\\%1\\Motion Detection").arg(workspace);
}

bool ParseSettingAssignment(const QString& text, SettingAssignment* assignment, QString* error) {
    // The first '=' splits name from value, so a value may itself contain '='.
    const qsizetype equals = text.indexOf(QLatin1Char('='));
    if (equals < 0) {
        *error = QStringLiteral("--set '%1': expected NAME=VALUE").arg(text);
        return false;
    }
    QString name = text.left(equals);
    // A workspace prefix ends at the last dot: setting names have none.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // front.Threshold=40 gives workspace front, name Threshold and value 40; without a dot the
    // workspace stays empty and the setting applies to every workspace.
    assignment->workspace = dot < 0 ? QString() : name.left(dot);
    name = name.mid(dot + 1);
    if (dot >= 0 && assignment->workspace.isEmpty()) {
        *error = QStringLiteral("--set '%1': empty workspace name before '.'").arg(text);
        return false;
    }
    if (name.isEmpty()) {
        *error = QStringLiteral("--set '%1': no setting name before '='").arg(text);
        return false;
    }
    assignment->name = name;
    assignment->value = text.mid(equals + 1);
    // stored is set only by ResolveSettingAssignment, which must run before WriteModuleSettings.
    assignment->stored = 0;
    return true;
}

bool ResolveSettingAssignment(const SettingTable& table, SettingAssignment* assignment, QString* error) {
    // The option text is rebuilt for the error messages.
    const QString given = (assignment->workspace.isEmpty() ? QString() : assignment->workspace + QLatin1Char('.')) +
                          assignment->name + QLatin1Char('=') + assignment->value;
    const CSettingDescription* setting = FindSetting(table, assignment->name);
    if (setting == nullptr) {
        *error = QStringLiteral("--set '%1': unknown setting '%2' (known: %3)")
                     .arg(given, assignment->name, KnownNames(table));
        return false;
    }
    if (!ParseValue(*setting, assignment->value, &assignment->stored)) {
        *error = QStringLiteral("--set '%1': %2 takes %3").arg(given, assignment->name, Expected(*setting));
        return false;
    }
    return true;
}

bool CheckSettingsFile(const platform::CSettingsProfileStore& profile, QString* error) {
    const QString problem = profile.FormatProblem();
    // An empty problem text means the profile can be read.
    if (problem.isEmpty()) return true;
    *error = QStringLiteral("Cannot read the settings '%1': %2").arg(profile.FileName(), problem);
    return false;
}

QStringList StoredSettingProblems(platform::CProfileStore& profile, const QString& workspace,
                                  const SettingTable& table) {
    const QString section = ModuleSettingsSection(workspace);
    QStringList problems;
    for (const CSettingDescription& setting : table) {
        const QString name = Name(setting);
        const QString text = profile.GetProfileText(section, name, QString());
        if (text.isNull()) continue;  // not stored: the module's default
        const int32_t stored = profile.GetProfileNumber(section, name, 0);
        // A stored 0 reads as 0 whatever the default; asking again with default 1 tells a real 0
        // from a text that only returned the default.
        const bool number = stored != 0 || profile.GetProfileNumber(section, name, 1) == 0;
        // Percent limits are shown times ten, matching the tenths in which the value is stored.
        const int64_t scale = setting.type == SETTING_PERCENT ? 10 : 1;
        const QString shown = platform::LineExcerpt(text.trimmed());
        if (!number)
            problems << QStringLiteral("workspace '%1': the stored %2 '%3' is not a number and is not used")
                            .arg(workspace, name, shown);
        else if (!SettingTakesStored(setting, stored))
            problems << QStringLiteral("workspace '%1': the stored %2 %3 is outside %4 to %5%6 and is not used")
                            .arg(workspace, name, shown, QString::number(setting.min * scale),
                                 QString::number(setting.max * scale),
                                 scale == 10 ? QStringLiteral(" tenths of a percent") : QString());
    }
    return problems;
}

bool WriteModuleSettings(platform::CProfileStore& profile, const QString& workspace,
                         const std::vector<SettingAssignment>& assignments, QString* error) {
    const QString section = ModuleSettingsSection(workspace);
    bool written = true;
    profile.BeginBatch();
    for (const SettingAssignment& assignment : assignments)
        if (assignment.workspace.isEmpty() || assignment.workspace == workspace)
            written = profile.WriteProfileNumber(section, assignment.name, assignment.stored) && written;
    // The batch is always ended, and a failure there also makes the result false.
    written = profile.EndBatch() && written;
    if (!written && error != nullptr)
        *error = QStringLiteral("Cannot write the settings of workspace '%1'").arg(workspace);
    return written;
}

}  // namespace corvana
