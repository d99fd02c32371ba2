#include "platform/ProfileStore.h"

#include <QSettings>
#include <limits>

namespace platform {
namespace {

// QSettings reads "/" as its group separator, so a name holding one would be split into groups
// (and "//", a leading or a trailing "/" would vanish). In a stored name "/" is written "%2F",
// and "%" is written "%25" only where it starts "%2F" or "%25" itself; every other name, so
// every name stored before, is stored exactly as written.
const QString kSlashCode = QStringLiteral("%2F");
const QString kPercentCode = QStringLiteral("%25");

bool StartsCode(const QString& text, qsizetype at) {
    const QStringView rest = QStringView(text).mid(at, 3);
    return rest == kSlashCode || rest == kPercentCode;
}

QString StoredName(const QString& name) {
    if (!name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('%'))) return name;
    QString stored;
    stored.reserve(name.size() + 8);
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        if (c == QLatin1Char('/'))
            stored += kSlashCode;
        else if (c == QLatin1Char('%') && StartsCode(name, i))
            stored += kPercentCode;
        else
            stored += c;
    }
    return stored;
}

QString NameOf(const QString& stored) {
    if (!stored.contains(QLatin1Char('%'))) return stored;
    QString name;
    name.reserve(stored.size());
    for (qsizetype i = 0; i < stored.size(); ++i) {
        if (stored[i] == QLatin1Char('%') && StartsCode(stored, i)) {
            name += stored[i + 2] == QLatin1Char('F') ? QLatin1Char('/') : QLatin1Char('%');
            i += 2;
        } else {
            name += stored[i];
        }
    }
    return name;
}

QString KeyOf(const QString& section, const QString& entry) {
    const QString group = CSettingsProfileStore::GroupOf(section);
    const QString key = StoredName(entry);
    return group.isEmpty() ? key : group + QLatin1Char('/') + key;
}

}  // namespace

CSettingsProfileStore::CSettingsProfileStore()
    : settings_(std::make_unique<QSettings>(QStringLiteral("Altemir"), QStringLiteral("Corvana5"))) {}

CSettingsProfileStore::CSettingsProfileStore(const QString& iniFile)
    : settings_(std::make_unique<QSettings>(iniFile, QSettings::IniFormat)) {}

CSettingsProfileStore::~CSettingsProfileStore() {
    std::lock_guard lock(mutex_);
    settings_->sync();
}

QString CSettingsProfileStore::GroupOf(const QString& section) {
    QStringList keys = section.split(QLatin1Char('\\'));
    for (QString& key : keys) key = StoredName(key);
    return keys.join(QLatin1Char('/'));
}

QString CSettingsProfileStore::FileName() const {
    std::lock_guard lock(mutex_);
    return settings_->fileName();
}

int32_t CSettingsProfileStore::GetProfileNumber(const QString& section, const QString& entry, int32_t defaultValue) {
    std::lock_guard lock(mutex_);
    const QVariant value = settings_->value(KeyOf(section, entry));
    if (!value.isValid()) return defaultValue;
    bool ok = false;
    const qlonglong number = value.toString().trimmed().toLongLong(&ok);
    // A 32-bit value is kept whether it was written signed or unsigned.
    if (!ok || number < std::numeric_limits<int32_t>::min() || number > std::numeric_limits<uint32_t>::max())
        return defaultValue;
    return static_cast<int32_t>(static_cast<uint32_t>(number));
}

bool CSettingsProfileStore::WriteProfileNumber(const QString& section, const QString& entry, int32_t value) {
    std::lock_guard lock(mutex_);
    settings_->setValue(KeyOf(section, entry), value);
    return Commit();
}

QString CSettingsProfileStore::GetProfileText(const QString& section, const QString& entry,
                                              const QString& defaultValue) {
    std::lock_guard lock(mutex_);
    const QVariant value = settings_->value(KeyOf(section, entry));
    if (!value.isValid()) return defaultValue;
    // An unquoted INI value holding commas reads back as a list.
    if (value.typeId() == QMetaType::QStringList) return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}

bool CSettingsProfileStore::WriteProfileText(const QString& section, const QString& entry, const QString& value) {
    std::lock_guard lock(mutex_);
    settings_->setValue(KeyOf(section, entry), value);
    return Commit();
}

QStringList CSettingsProfileStore::ListSubkeys(const QString& section) {
    std::lock_guard lock(mutex_);
    settings_->beginGroup(GroupOf(section));
    QStringList groups = settings_->childGroups();
    settings_->endGroup();
    for (QString& group : groups) group = NameOf(group);
    return groups;
}

bool CSettingsProfileStore::DeleteSection(const QString& section) {
    const QString group = GroupOf(section);
    if (group.isEmpty()) return false;  // never the whole store
    std::lock_guard lock(mutex_);
    settings_->remove(group);
    return Commit();
}

void CSettingsProfileStore::BeginBatch() {
    std::lock_guard lock(mutex_);
    ++batchDepth_;
}

bool CSettingsProfileStore::EndBatch() {
    std::lock_guard lock(mutex_);
    if (batchDepth_ > 0) --batchDepth_;
    return Commit();
}

bool CSettingsProfileStore::Commit() {
    if (batchDepth_ > 0) return true;  // committed at the end of the batch
    settings_->sync();
    return settings_->status() == QSettings::NoError;
}

}  // namespace platform
