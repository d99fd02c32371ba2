// LoadSettings (slot 5) and SaveSettings (slot 6): the stored settings of SettingsTable.cpp in the
// profile section "Setups\<workspace>\Motion Detection", and "ShowAsUTC" from "GUI".
#include "MotionDetectionModule.h"

#include "MotionDetectionDisplay.h"
#include "RawImageManager.h"
#include "SettingsTable.h"
#include "host/HostApplication.h"
#include "host/Workspace.h"
#include "platform/DebugOutput.h"
#include "platform/ProfileStore.h"

namespace {

QString Range(const CSettingRow& row) {
    const CSettingDescription& d = row.description;
    const int64_t scale = d.type == SETTING_PERCENT ? 10 : 1;
    return QStringLiteral("%1 to %2%3")
        .arg(QString::number(d.min * scale), QString::number(d.max * scale),
             d.type == SETTING_PERCENT ? QStringLiteral(" tenths of a percent") : QString());
}

// The stored number of `row` in `section`: the stored one when the row takes it, the absent one
// when there is none, and otherwise (out of range, or not a number) the row's replacement, with
// one diagnostic line naming the section, the setting, what is stored and what is used instead.
int32_t LoadStoredSetting(platform::CProfileStore& profile, const QString& section, const CSettingRow& row) {
    const QString entry = QString::fromUtf16(row.description.name);
    const int32_t absent = row.description.absent;
    const int32_t stored = profile.GetProfileNumber(section, entry, absent);
    QString problem;
    if (stored == absent && profile.GetProfileNumber(section, entry, ~absent) != stored) {
        // Missing, or not a 32-bit number.
        const QString text = profile.GetProfileText(section, entry, QString());
        if (text.isNull()) return absent;
        problem = QStringLiteral("'%1' is not a 32-bit number").arg(platform::LineExcerpt(text));
    } else if (SettingTakesStored(row.description, stored)) {
        return stored;
    } else {
        // As the file holds it: a percent stored with the top bit set reads as a large number.
        const QString text = profile.GetProfileText(section, entry, QString::number(stored)).trimmed();
        problem = QStringLiteral("%1 is outside %2").arg(platform::LineExcerpt(text), Range(row));
    }
    const int32_t used = row.replacement;
    platform::OutputDebugLine(QStringLiteral("%1: stored %2 %3; using %4%5 instead")
                                  .arg(section, entry, problem,
                                       used == absent ? QStringLiteral("the default ") : QString(),
                                       QString::number(used)));
    return used;
}

}  // namespace

QString CMotionDetectionModule::SettingsSection() const {
    return QStringLiteral("Setups\\%1\\%2").arg(workspace != nullptr ? workspace->GetName() : QString(), GetName());
}

void CMotionDetectionModule::LoadSettings() {
    if (workspace == nullptr || host == nullptr || host->GetProfile() == nullptr) return;
    platform::CProfileStore& profile = *host->GetProfile();
    const QString section = SettingsSection();
    // A stored value out of range loads as its replacement, which the next save writes.
    for (const CSettingRow& row : SettingsTable())
        ApplyStoredSetting(*this, row, LoadStoredSetting(profile, section, row));
    ShowAsUTC = profile.GetProfileNumber(QStringLiteral("GUI"), QStringLiteral("ShowAsUTC"), 0) != 0;

    SetImageSource(SourceFromCamera);
    if (Display != nullptr) {
        Display->ApplyDetectorSettings();
        Display->Detector.SetRoi(OffsetX, OffsetY, Width, Height);
        if (ReferenceImage != nullptr) {
            const QString name = workspace->GetName();
            // The worker may be comparing against the reference: replace it between frames.
            Display->RunWhileWorkerIdle([&] { ReferenceImage->LoadRawImageManagerFromDisk(name); });
        }
    }
    ResetPreviousImage = true;
    ResetBackgroundImage = true;
    settingsLoaded_ = true;
}

void CMotionDetectionModule::SaveSettings() {
    if (workspace == nullptr || host == nullptr || host->GetProfile() == nullptr) return;
    platform::CProfileStore& profile = *host->GetProfile();
    const QString section = SettingsSection();
    const platform::CProfileBatch batch(profile);  // one commit for the nineteen values
    for (const CSettingRow& row : SettingsTable())
        profile.WriteProfileNumber(section, QString::fromUtf16(row.description.name), StoredSetting(*this, row));
}
