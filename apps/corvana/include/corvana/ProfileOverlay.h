#pragma once
// ProfileOverlay: the host's profile store with values that hold for this process only. An
// overridden number reads as its override; the module writing the same number back (as it saves
// all its settings when it ends) changes nothing stored; writing another number is the user's
// own choice: it is stored, and the override ends. So a temporary setting (the sequence event
// for `corvana play`) never reaches the stored profile, even when the process is killed, while
// what the user changes in the dialogs is saved as usual. Everything else goes to the store.
// Every operation may be called from any thread.

#include "platform/ProfileStore.h"

#include <QString>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace corvana {

class ProfileOverlay final : public platform::CProfileStore {
public:
    explicit ProfileOverlay(std::unique_ptr<platform::CProfileStore> store);

    // From now on `entry` of `section` reads as `value` in this process.
    void Override(const QString& section, const QString& entry, int32_t value);
    // True while `entry` of `section` is overridden (the user has not chosen another value).
    bool IsOverridden(const QString& section, const QString& entry) const;
    // The store below, without the overrides.
    platform::CProfileStore& Stored() { return *store_; }

    int32_t GetProfileNumber(const QString& section, const QString& entry, int32_t defaultValue) override;
    bool WriteProfileNumber(const QString& section, const QString& entry, int32_t value) override;
    QString GetProfileText(const QString& section, const QString& entry, const QString& defaultValue) override;
    bool WriteProfileText(const QString& section, const QString& entry, const QString& value) override;
    QStringList ListSubkeys(const QString& section) override;
    bool DeleteSection(const QString& section) override;
    void BeginBatch() override;
    bool EndBatch() override;

private:
    std::unique_ptr<platform::CProfileStore> store_;
    mutable std::mutex mutex_;
    std::map<std::pair<QString, QString>, int32_t> overrides_;  // (section, entry) -> value
};

}  // namespace corvana
