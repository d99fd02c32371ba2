// LoadSettings (slot 5) and SaveSettings (slot 6): the stored settings of SettingsTable.cpp in the
// profile section "Setups\<workspace>\Motion Detection", and "ShowAsUTC" from "GUI".
#include "MotionDetectionModule.h"

#include "MotionDetectionDisplay.h"
#include "RawImageManager.h"
#include "SettingsTable.h"
#include "host/HostApplication.h"
#include "host/Workspace.h"
#include "platform/ProfileStore.h"

QString CMotionDetectionModule::SettingsSection() const {
    return QStringLiteral("Setups\\%1\\%2").arg(workspace != nullptr ? workspace->GetName() : QString(), GetName());
}

void CMotionDetectionModule::LoadSettings() {
    if (workspace == nullptr || host == nullptr || host->GetProfile() == nullptr) return;
    platform::CProfileStore& profile = *host->GetProfile();
    const QString section = SettingsSection();
    for (const CSettingRow& row : SettingsTable()) {
        const QString entry = QString::fromUtf16(row.description.name);
        ApplyStoredSetting(*this, row, profile.GetProfileNumber(section, entry, row.description.absent));
    }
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
