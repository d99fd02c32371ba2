#include "platform/ProfileStore.h"

#include <QSettings>
#include <limits>

namespace platform {
namespace {

QString KeyOf(const QString& section, const QString& entry) {
    const QString group = CSettingsProfileStore::GroupOf(section);
    return group.isEmpty() ? entry : group + QLatin1Char('/') + entry;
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
    QString group = section;
    group.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return group;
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

QString CSettingsProfileStore::GetProfileText(const QString& section, const QString& entry, const QString& defaultValue) {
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
