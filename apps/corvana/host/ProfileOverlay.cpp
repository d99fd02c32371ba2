/*
 * Wraps a profile store so that chosen numeric entries can be overridden in memory for a run,
 * leaving what is stored untouched. Override records a value keyed by section and entry under a
 * mutex. GetProfileNumber returns that value in place of the store's. WriteProfileNumber either
 * drops a write that only echoes the override, or erases the override and passes the new value on
 * to the store. Text entries, subkey listing, section deletion and batching go straight to the
 * wrapped store.
 */
#include "corvana/ProfileOverlay.h"

namespace corvana {

// Takes ownership of the store, which answers every call the overrides do not.
ProfileOverlay::ProfileOverlay(std::unique_ptr<platform::CProfileStore> store) : store_(std::move(store)) {}

void ProfileOverlay::Override(const QString& section, const QString& entry, int32_t value) {
    std::lock_guard lock(mutex_);
    // A second Override of the same section and entry replaces the earlier value.
    overrides_[{section, entry}] = value;
}

bool ProfileOverlay::IsOverridden(const QString& section, const QString& entry) const {
    std::lock_guard lock(mutex_);
    return overrides_.count({section, entry}) != 0;
}

int32_t ProfileOverlay::GetProfileNumber(const QString& section, const QString& entry, int32_t defaultValue) {
    {
        // The inner scope releases the lock before the store is read, so the store call runs
        // without holding mutex_.
        std::lock_guard lock(mutex_);
        const auto found = overrides_.find({section, entry});
        if (found != overrides_.end()) return found->second;
    }
    // Not overridden: the store answers, with defaultValue passed on.
    return store_->GetProfileNumber(section, entry, defaultValue);
}

bool ProfileOverlay::WriteProfileNumber(const QString& section, const QString& entry, int32_t value) {
    {
        std::lock_guard lock(mutex_);
        // E.g. with an entry overridden to 0, writing 0 keeps the override and stores nothing,
        // while writing 5 removes the override, so later reads get 5 from the store.
        const auto found = overrides_.find({section, entry});
        if (found != overrides_.end()) {
            if (found->second == value) return true;  // the override written back: nothing to store
            overrides_.erase(found);                  // the user chose another value: it is stored
        }
    }
    return store_->WriteProfileNumber(section, entry, value);
}

QString ProfileOverlay::GetProfileText(const QString& section, const QString& entry, const QString& defaultValue) {
    return store_->GetProfileText(section, entry, defaultValue);
}

bool ProfileOverlay::WriteProfileText(const QString& section, const QString& entry, const QString& value) {
    return store_->WriteProfileText(section, entry, value);
}

QStringList ProfileOverlay::ListSubkeys(const QString& section) { return store_->ListSubkeys(section); }

bool ProfileOverlay::DeleteSection(const QString& section) { return store_->DeleteSection(section); }

void ProfileOverlay::BeginBatch() { store_->BeginBatch(); }

bool ProfileOverlay::EndBatch() { return store_->EndBatch(); }

}  // namespace corvana
