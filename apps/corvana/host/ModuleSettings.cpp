#include "corvana/ModuleSettings.h"

#include "platform/ProfileStore.h"

#include <cmath>
#include <limits>

namespace corvana {
namespace {

enum class ValueKind { Bool, Integer, Percent, Colour };

struct SettingDescription {
    const char* name;
    ValueKind kind;
    int64_t min = 0;
    int64_t max = 0;
};

constexpr int64_t kIntMax = std::numeric_limits<int32_t>::max();

// Every value of the module's section, with what it accepts.
constexpr SettingDescription kSettings[] = {
    {"SourceFromCamera", ValueKind::Bool},
    {"MonitorGrayType", ValueKind::Integer, 0, 1},
    {"MonitorThresholdRelate", ValueKind::Percent},
    {"TriggerFrames", ValueKind::Integer, 1, kIntMax},
    {"TriggerType", ValueKind::Integer, 0, 8},
    {"OverlayColor", ValueKind::Bool},
    {"Color", ValueKind::Colour, 0, 0xFFFFFF},
    {"MotionDetectionMode", ValueKind::Integer, 0, 3},
    {"MinGrayLevel", ValueKind::Percent},
    {"MaxGrayLevel", ValueKind::Percent},
    {"SolbelMode", ValueKind::Integer, 0, 2},
    {"RefByPrevious", ValueKind::Bool},
    {"AbsDiffThreshold", ValueKind::Percent},
    {"AdaptureThreshold", ValueKind::Percent},
    {"Broadcast", ValueKind::Bool},
    {"OffsetX", ValueKind::Integer, 0, kIntMax},
    {"OffsetY", ValueKind::Integer, 0, kIntMax},
    {"Width", ValueKind::Integer, 0, kIntMax},
    {"Height", ValueKind::Integer, 0, kIntMax},
};

const SettingDescription* FindSetting(const QString& name) {
    for (const SettingDescription& setting : kSettings)
        if (name == QLatin1String(setting.name)) return &setting;
    return nullptr;
}

// The stored number for `text`, or false.
bool ParseValue(const SettingDescription& setting, const QString& text, int32_t* stored, QString* expected) {
    bool ok = false;
    switch (setting.kind) {
    case ValueKind::Bool: {
        *expected = QStringLiteral("0 or 1");
        const int value = text.toInt(&ok);
        if (!ok || (value != 0 && value != 1)) return false;
        *stored = value;
        return true;
    }
    case ValueKind::Percent: {
        *expected = QStringLiteral("a percent from 0 to 100, such as 12.5");
        const double value = text.toDouble(&ok);
        if (!ok || !(value >= 0.0 && value <= 100.0)) return false;
        *stored = static_cast<int32_t>(std::llround(value * 10.0));
        return true;
    }
    case ValueKind::Integer:
    case ValueKind::Colour: {
        *expected = setting.kind == ValueKind::Colour
                        ? QStringLiteral("a colour 0x00BBGGRR (red in the low byte), 0 to 0xFFFFFF")
                        : setting.max == kIntMax ? QStringLiteral("a whole number from %1 on").arg(setting.min)
                                                 : QStringLiteral("a whole number from %1 to %2").arg(setting.min).arg(setting.max);
        const bool hex = setting.kind == ValueKind::Colour && text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive);
        const qlonglong value = hex ? text.mid(2).toLongLong(&ok, 16) : text.toLongLong(&ok, 10);
        if (!ok || value < setting.min || value > setting.max) return false;
        *stored = static_cast<int32_t>(value);
        return true;
    }
    }
    return false;
}

QString KnownNames() {
    QStringList names;
    for (const SettingDescription& setting : kSettings) names << QLatin1String(setting.name);
    return names.join(QStringLiteral(", "));
}

}  // namespace

QString ModuleSettingsSection(const QString& workspace) {
    return QStringLiteral("Setups\\%1\\Motion Detection").arg(workspace);
}

bool ParseSettingAssignment(const QString& text, SettingAssignment* assignment, QString* error) {
    const qsizetype equals = text.indexOf(QLatin1Char('='));
    if (equals < 0) {
        *error = QStringLiteral("--set '%1': expected NAME=VALUE").arg(text);
        return false;
    }
    QString name = text.left(equals);
    const QString value = text.mid(equals + 1);
    // A workspace prefix ends at the last dot: setting names have none.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    assignment->workspace = dot < 0 ? QString() : name.left(dot);
    name = name.mid(dot + 1);
    if (dot >= 0 && assignment->workspace.isEmpty()) {
        *error = QStringLiteral("--set '%1': empty workspace name before '.'").arg(text);
        return false;
    }
    const SettingDescription* setting = FindSetting(name);
    if (setting == nullptr) {
        *error = QStringLiteral("--set '%1': unknown setting '%2' (known: %3)").arg(text, name, KnownNames());
        return false;
    }
    QString expected;
    if (!ParseValue(*setting, value, &assignment->stored, &expected)) {
        *error = QStringLiteral("--set '%1': %2 takes %3").arg(text, name, expected);
        return false;
    }
    assignment->name = name;
    return true;
}

bool WriteModuleSettings(platform::CProfileStore& profile, const QString& workspace,
                         const std::vector<SettingAssignment>& assignments, QString* error) {
    const QString section = ModuleSettingsSection(workspace);
    bool written = true;
    profile.BeginBatch();
    for (const SettingAssignment& assignment : assignments)
        if (assignment.workspace.isEmpty() || assignment.workspace == workspace)
            written = profile.WriteProfileNumber(section, assignment.name, assignment.stored) && written;
    written = profile.EndBatch() && written;
    if (!written && error != nullptr) *error = QStringLiteral("Cannot write the settings of workspace '%1'").arg(workspace);
    return written;
}

}  // namespace corvana
