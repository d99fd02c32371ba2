#include "platform/ProfileStore.h"

#include <QFile>
#include <QFileInfo>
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

// The blanks QSettings skips before a line.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// The 1-based line of byte `at`: "\n", "\r\n" and a lone "\r" each end a line.
qsizetype LineAt(QByteArrayView text, qsizetype at) {
    qsizetype line = 1;
    for (qsizetype i = 0; i < at; ++i)
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) ++line;
    return line;
}

QString AtLine(QByteArrayView text, qsizetype at, const char* what) {
    return QStringLiteral("line %1 %2").arg(QString::number(LineAt(text, at)), QLatin1String(what));
}

// QSettings writes a key into the section named by its part before the first "/", the rest with
// "\\" for each "/". When that rest ends with "/", the "\\" lands right before the "=", which
// escapes it: a line QSettings cannot read again. It reads such keys from a section or a name that
// ends with "\\", "/" or "%2F", or a section holding "/" over a line with an empty name.
QString KeyWrittenUnreadable(const QStringList& keys) {
    for (const QString& key : keys) {
        const qsizetype slash = key.indexOf(QLatin1Char('/'));
        if (slash >= 0 && slash + 1 < key.size() && key.endsWith(QLatin1Char('/'))) return key;
    }
    return {};
}

}  // namespace

QString CSettingsProfileStore::FindFormatProblem(QByteArrayView text) {
    if (text.startsWith("\xEF\xBB\xBF")) return QStringLiteral("it starts with a byte-order mark");
    const qsizetype nul = text.indexOf('\0');
    if (nul >= 0) return AtLine(text, nul, "holds a NUL byte");
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        while (i < n && IsBlank(text[i])) ++i;
        if (i == n) break;
        const qsizetype start = i;
        if (text[i] == ';') {  // a comment, to the end of the line
            while (i < n && text[i] != '\n' && text[i] != '\r') ++i;
            continue;
        }
        bool inQuotes = false, quoteCrossesLine = false, hasEquals = false;
        while (i < n) {
            const char c = text[i];
            if (c == '\\') {  // escapes the next character; "\r\n" and "\n\r" count as one
                i += 2;
                if (i < n && ((text[i - 1] == '\n' && text[i] == '\r') || (text[i - 1] == '\r' && text[i] == '\n')))
                    ++i;
                continue;
            }
            if (c == '"') {
                inQuotes = !inQuotes;
            } else if (c == '=') {
                hasEquals = hasEquals || !inQuotes;
            } else if (c == '\n' || c == '\r') {
                if (!inQuotes) break;
                quoteCrossesLine = true;
            } else if (c == ';' && !inQuotes) {
                break;  // the rest of the line is a comment, skipped as one above
            }
            ++i;
        }
        const QByteArrayView line = text.sliced(start, std::min(i, n) - start);
        if (quoteCrossesLine) return AtLine(text, start, "opens a quote that is not closed on that line");
        if (line.startsWith('[')) {
            const qsizetype close = line.indexOf(']');
            if (close < 0) return AtLine(text, start, "opens a section name with [ but has no ]");
            for (qsizetype k = close + 1; k < line.size(); ++k)
                if (!IsBlank(line[k])) return AtLine(text, start, "has text after the section name");
            continue;
        }
        if (!hasEquals) return AtLine(text, start, "is not a setting");
    }
    return {};
}

CSettingsProfileStore::CSettingsProfileStore()
    : settings_(std::make_unique<QSettings>(QStringLiteral("Altemir"), QStringLiteral("Corvana5"))) {
    CheckFormat();
}

CSettingsProfileStore::CSettingsProfileStore(const QString& iniFile)
    : settings_(std::make_unique<QSettings>(iniFile, QSettings::IniFormat)) {
    CheckFormat();
}

CSettingsProfileStore::~CSettingsProfileStore() {
    std::lock_guard lock(mutex_);
    if (formatProblem_.isEmpty()) settings_->sync();
}

void CSettingsProfileStore::CheckFormat() {
    // QSettings reads the file on first use; a format error is known only after that.
    settings_->childGroups();
    QByteArray text;
    const QString path = settings_->fileName();
    if (QFileInfo(path).isFile()) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) text = file.readAll();
    }
    formatProblem_ = FindFormatProblem(text);
    if (formatProblem_.isEmpty() && settings_->status() == QSettings::FormatError)
        formatProblem_ = QStringLiteral("it is not in the INI format");
    if (formatProblem_.isEmpty()) {
        const QString key = KeyWrittenUnreadable(settings_->allKeys());
        if (!key.isEmpty())
            formatProblem_ = QStringLiteral("the setting '%1' has a name that ends with \\ or /").arg(key);
    }
}

QString CSettingsProfileStore::FormatProblem() const {
    std::lock_guard lock(mutex_);
    return formatProblem_;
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
    if (!formatProblem_.isEmpty()) return false;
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
    if (!formatProblem_.isEmpty()) return false;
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
    if (!formatProblem_.isEmpty()) return false;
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
    if (!formatProblem_.isEmpty()) return false;  // never written
    if (batchDepth_ > 0) return true;             // committed at the end of the batch
    settings_->sync();
    return settings_->status() == QSettings::NoError;
}

}  // namespace platform
