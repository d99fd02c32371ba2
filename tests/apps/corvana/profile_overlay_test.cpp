// The profile store with values for this process only, over a real INI file.
#include "corvana/ProfileOverlay.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

namespace {

using corvana::ProfileOverlay;
using platform::CSettingsProfileStore;

const QString kSection = QStringLiteral("Setups\\W\\Motion Detection");
const QString kSource = QStringLiteral("SourceFromCamera");

class ProfileOverlayTest : public testing::Test {
protected:
    // SetUp writes 1 to the file through a separate store before the overlay opens that file, then
    // overrides the entry to 0. Every test therefore starts with the file holding 1 while the
    // overlay reads 0.
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        CSettingsProfileStore stored(File());
        ASSERT_TRUE(stored.WriteProfileNumber(kSection, kSource, 1));
        // The overlay owns a second store on the same file; reads and writes that the override
        // does not cover go through it.
        overlay_ = std::make_unique<ProfileOverlay>(std::make_unique<CSettingsProfileStore>(File()));
        overlay_->Override(kSection, kSource, 0);
    }
    QString File() const { return dir_.filePath("settings.ini"); }
    // What a later process reads from the file.
    int32_t StoredNumber(const QString& entry) const {
        // A fresh store with -1 as the default, so the result shows only what reached the file and
        // never the override.
        CSettingsProfileStore stored(File());
        return stored.GetProfileNumber(kSection, entry, -1);
    }

    QTemporaryDir dir_;
    std::unique_ptr<ProfileOverlay> overlay_;
};

TEST_F(ProfileOverlayTest, AnOverriddenValueReadsAsItsOverrideAndIsNeverStored) {
    EXPECT_EQ(overlay_->GetProfileNumber(kSection, kSource, 1), 0);
    EXPECT_EQ(StoredNumber(kSource), 1) << "a process killed now leaves the stored value";
    // Writing the override's own value leaves the file at 1 and keeps the entry overridden.
    ASSERT_TRUE(overlay_->WriteProfileNumber(kSection, kSource, 0));  // the module saving its settings
    EXPECT_EQ(StoredNumber(kSource), 1);
    EXPECT_TRUE(overlay_->IsOverridden(kSection, kSource));
}

TEST_F(ProfileOverlayTest, AnotherValueWrittenIsTheUsersChoiceAndIsStored) {
    ASSERT_TRUE(overlay_->WriteProfileNumber(kSection, kSource, 1));
    EXPECT_FALSE(overlay_->IsOverridden(kSection, kSource));
    // Once a different value has ended the override, writing 0 again is stored, even though 0 was
    // the override.
    ASSERT_TRUE(overlay_->WriteProfileNumber(kSection, kSource, 0));  // and back: the user's choice too
    EXPECT_EQ(StoredNumber(kSource), 0);
    EXPECT_EQ(overlay_->GetProfileNumber(kSection, kSource, 1), 0);
}

TEST_F(ProfileOverlayTest, EverythingElseGoesToTheStore) {
    const QString other = QStringLiteral("Setups\\V\\Motion Detection");
    {
        // All three writes happen inside a batch on the overlay; the file is checked only after
        // the batch's scope has ended.
        const platform::CProfileBatch batch(*overlay_);
        ASSERT_TRUE(overlay_->WriteProfileNumber(kSection, "TriggerType", 4));
        ASSERT_TRUE(overlay_->WriteProfileNumber(other, kSource, 0));
        ASSERT_TRUE(overlay_->WriteProfileText(kSection, "Name", "x"));
    }
    EXPECT_EQ(StoredNumber("TriggerType"), 4);
    EXPECT_EQ(CSettingsProfileStore(File()).GetProfileNumber(other, kSource, -1), 0);
    EXPECT_EQ(overlay_->GetProfileText(kSection, "Name", {}), "x");
    // The subkeys come back in the order V, W; deleting the other section then leaves only W.
    EXPECT_EQ(overlay_->ListSubkeys("Setups"), QStringList({"V", "W"}));
    EXPECT_TRUE(overlay_->DeleteSection(other));
    EXPECT_EQ(overlay_->ListSubkeys("Setups"), QStringList({"W"}));
}

}  // namespace
