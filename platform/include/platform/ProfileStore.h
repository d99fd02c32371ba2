#pragma once
// The host's profile store: per-user settings below the application's key, addressed by a
// section ("Setups\Camera 1\Motion Detection": key names joined by backslashes) and a value
// name. Only the backslash between key names nests; every other character of a key or value
// name, "/" included, is kept. Numbers are 32-bit; texts are UTF-16.

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <mutex>

class QSettings;

namespace platform {

class CProfileStore {
public:
    virtual ~CProfileStore() = default;

    // The stored 32-bit number, or `defaultValue` when it is missing or not a number.
    virtual int32_t GetProfileNumber(const QString& section, const QString& entry, int32_t defaultValue) = 0;
    // Stores a number, creating the section as needed. False when the store could not be written.
    virtual bool WriteProfileNumber(const QString& section, const QString& entry, int32_t value) = 0;
    // The stored text, or `defaultValue` when it is missing.
    virtual QString GetProfileText(const QString& section, const QString& entry, const QString& defaultValue) = 0;
    // Stores a text, creating the section as needed. False when the store could not be written.
    virtual bool WriteProfileText(const QString& section, const QString& entry, const QString& value) = 0;
    // Names of the sections directly below `section`, in the store's order.
    virtual QStringList ListSubkeys(const QString& section) = 0;
    // Removes `section` with everything below it. True when nothing of it remains.
    virtual bool DeleteSection(const QString& section) = 0;

    // Writes between BeginBatch and the matching EndBatch may be committed together, once, at
    // EndBatch; batches nest. EndBatch is false when the store could not be written.
    virtual void BeginBatch() {}
    virtual bool EndBatch() { return true; }
};

// Commits a group of writes together: BeginBatch on construction, EndBatch on destruction.
class CProfileBatch {
public:
    explicit CProfileBatch(CProfileStore& store) : store_(store) { store_.BeginBatch(); }
    ~CProfileBatch() { store_.EndBatch(); }
    CProfileBatch(const CProfileBatch&) = delete;
    CProfileBatch& operator=(const CProfileBatch&) = delete;

private:
    CProfileStore& store_;
};

// The profile store on QSettings. The default constructor uses the user's settings of
// organization "Altemir", application "Corvana5"; the other takes an explicit INI file, so
// tests never touch the user's settings. A missing or unreadable file reads as empty. Every
// write outside a batch is committed to the file before it returns.
//
// A file that cannot be read whole (FormatProblem() is not empty) is never written: QSettings
// would rewrite it without the lines it could not read. Reads give what could be read; every
// write, DeleteSection and EndBatch fail, and the file keeps its bytes.
class CSettingsProfileStore final : public CProfileStore {
public:
    CSettingsProfileStore();
    explicit CSettingsProfileStore(const QString& iniFile);
    ~CSettingsProfileStore() override;

    int32_t GetProfileNumber(const QString& section, const QString& entry, int32_t defaultValue) override;
    bool WriteProfileNumber(const QString& section, const QString& entry, int32_t value) override;
    QString GetProfileText(const QString& section, const QString& entry, const QString& defaultValue) override;
    bool WriteProfileText(const QString& section, const QString& entry, const QString& value) override;
    QStringList ListSubkeys(const QString& section) override;
    bool DeleteSection(const QString& section) override;
    void BeginBatch() override;
    bool EndBatch() override;

    QString FileName() const;

    // Empty when the file was read whole, is missing or cannot be opened; otherwise why it
    // cannot be read as settings ("line 3 is not a setting").
    QString FormatProblem() const;

    // The first place in INI text that QSettings would not read whole, as a phrase such as
    // "line 3 is not a setting"; empty when there is none. Lines are split as QSettings splits
    // them: a backslash escapes the next character (a line break too), a line break inside
    // double quotes does not end the line, and ";" outside quotes starts a comment. Found:
    // a line that is neither blank, a comment, a [section] nor NAME=VALUE (QSettings skips it
    // with a format error that names no line); text after a section's "]" and a quote left open
    // across a line break (QSettings drops the one and swallows the lines after the other,
    // without a word); a NUL byte; a byte-order mark. Whatever QSettings writes passes.
    static QString FindFormatProblem(QByteArrayView text);

    // "A\B\C" -> "A/B/C": the QSettings group of a section. A "/" within a key name is stored
    // as "%2F" (and a "%" that starts "%2F" or "%25" as "%25"); other names are kept as written.
    static QString GroupOf(const QString& section);

private:
    bool Commit();
    void CheckFormat();

    mutable std::mutex mutex_;
    std::unique_ptr<QSettings> settings_;
    int batchDepth_ = 0;
    QString formatProblem_;  // set once, by the constructor
};

}  // namespace platform
