#include "platform/ProfileStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using platform::CSettingsProfileStore;

namespace {

class ProfileStoreTest : public testing::Test {
protected:
    QString File(const QString& name = QStringLiteral("profile.ini")) const { return dir_.filePath(name); }
    QTemporaryDir dir_;
};

}  // namespace

TEST_F(ProfileStoreTest, NumbersRoundTripAcrossInstances) {
    const QString section = QStringLiteral("Setups\\Camera 1\\Motion Detection");
    struct Row { const char* name; int32_t value; };
    const Row rows[] = {{"zero", 0}, {"one", 1}, {"negative", -1}, {"min", INT32_MIN}, {"max", INT32_MAX}};
    {
        CSettingsProfileStore store(File());
        for (const Row& row : rows) EXPECT_TRUE(store.WriteProfileNumber(section, row.name, row.value)) << row.name;
    }
    CSettingsProfileStore store(File());
    for (const Row& row : rows) EXPECT_EQ(store.GetProfileNumber(section, row.name, 77), row.value) << row.name;
}

TEST_F(ProfileStoreTest, MissingValueGivesTheDefault) {
    CSettingsProfileStore store(File());
    EXPECT_EQ(store.GetProfileNumber("Setups\\A\\B", "TriggerFrames", 1), 1);
    EXPECT_EQ(store.GetProfileText("Setups\\A\\B", "0", "dflt"), "dflt");
}

TEST_F(ProfileStoreTest, TextsWithCommasAndQuotesRoundTrip) {
    const QString lines[] = {"Motion Detection:Query Save,save", "A:B:C:Run,,x", "\"quoted\"; semi", "", "ü ≠ 漢"};
    {
        CSettingsProfileStore store(File());
        for (int i = 0; i < 5; ++i) EXPECT_TRUE(store.WriteProfileText("S\\Scripts", QString::number(i), lines[i]));
    }
    CSettingsProfileStore store(File());
    for (int i = 0; i < 5; ++i) EXPECT_EQ(store.GetProfileText("S\\Scripts", QString::number(i), "x"), lines[i]);
}

TEST_F(ProfileStoreTest, UnsignedThirtyTwoBitValueReadsBackAsTheSameBits) {
    QFile file(File());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[GUI]\nBig=4294967295\nTooBig=4294967296\nWord=abc\n");
    file.close();
    CSettingsProfileStore store(File());
    EXPECT_EQ(static_cast<uint32_t>(store.GetProfileNumber("GUI", "Big", 0)), 0xFFFFFFFFu);
    EXPECT_EQ(store.GetProfileNumber("GUI", "TooBig", 5), 5);
    EXPECT_EQ(store.GetProfileNumber("GUI", "Word", 6), 6);
}

TEST_F(ProfileStoreTest, MissingFileReadsAsEmpty) {
    CSettingsProfileStore store(File("does/not/exist.ini"));
    EXPECT_EQ(store.GetProfileNumber("GUI", "ShowAsUTC", 0), 0);
    EXPECT_TRUE(store.ListSubkeys("Variables").isEmpty());
}

TEST_F(ProfileStoreTest, UnreadableFileReadsAsEmpty) {
    // A directory where the file should be cannot be read as settings.
    ASSERT_TRUE(QDir(dir_.path()).mkdir("blocked.ini"));
    CSettingsProfileStore store(File("blocked.ini"));
    EXPECT_EQ(store.GetProfileNumber("GUI", "ShowAsUTC", 3), 3);
    EXPECT_FALSE(store.WriteProfileNumber("GUI", "ShowAsUTC", 1));
}

TEST_F(ProfileStoreTest, GarbageFileReadsAsEmpty) {
    QFile file(File());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("\x00\xff\x01garbage[[[=\n", 14));
    file.close();
    CSettingsProfileStore store(File());
    EXPECT_EQ(store.GetProfileNumber("Setups\\A\\B", "Color", 255), 255);
}

TEST_F(ProfileStoreTest, ListSubkeysNamesTheDirectChildren) {
    CSettingsProfileStore store(File());
    store.WriteProfileText("Variables\\keep", "Type", "CVarBool");
    store.WriteProfileText("Variables\\count", "Type", "CVarUINT");
    store.WriteProfileNumber("Variables\\count\\deeper", "Value", 1);
    store.WriteProfileNumber("Other", "Value", 1);
    QStringList keys = store.ListSubkeys("Variables");
    keys.sort();
    EXPECT_EQ(keys, (QStringList{"count", "keep"}));
}

TEST_F(ProfileStoreTest, DeleteSectionRemovesEverythingBelowButNotSiblings) {
    CSettingsProfileStore store(File());
    store.WriteProfileNumber("Setups\\W\\Scripts\\M\\On Image", "LineCount", 2);
    store.WriteProfileText("Setups\\W\\Scripts\\M\\On Image", "0", "line");
    store.WriteProfileNumber("Setups\\W\\Scripts\\M\\On Other", "LineCount", 1);
    EXPECT_TRUE(store.DeleteSection("Setups\\W\\Scripts\\M\\On Image"));
    CSettingsProfileStore reread(File());
    EXPECT_EQ(reread.GetProfileNumber("Setups\\W\\Scripts\\M\\On Image", "LineCount", -1), -1);
    EXPECT_EQ(reread.GetProfileText("Setups\\W\\Scripts\\M\\On Image", "0", "gone"), "gone");
    EXPECT_EQ(reread.GetProfileNumber("Setups\\W\\Scripts\\M\\On Other", "LineCount", -1), 1);
}

TEST_F(ProfileStoreTest, DeletingTheWholeStoreIsRefused) {
    CSettingsProfileStore store(File());
    store.WriteProfileNumber("GUI", "ShowAsUTC", 1);
    EXPECT_FALSE(store.DeleteSection(""));
    EXPECT_EQ(store.GetProfileNumber("GUI", "ShowAsUTC", 0), 1);
}

TEST(ProfileStoreGroup, BackslashesBecomeGroupSeparators) {
    EXPECT_EQ(CSettingsProfileStore::GroupOf("Setups\\Cam\\Motion Detection"), "Setups/Cam/Motion Detection");
    EXPECT_EQ(CSettingsProfileStore::GroupOf("GUI"), "GUI");
}

TEST_F(ProfileStoreTest, ABatchIsCommittedAtItsEnd) {
    CSettingsProfileStore store(File());
    {
        platform::CProfileBatch batch(store);
        store.WriteProfileNumber("Setups\\W\\M", "A", 1);
        {
            platform::CProfileBatch inner(store);
            store.WriteProfileNumber("Setups\\W\\M", "B", 2);
        }
        EXPECT_FALSE(QFile::exists(File())) << "nothing written before the outer batch ends";
        EXPECT_EQ(store.GetProfileNumber("Setups\\W\\M", "B", 0), 2) << "but readable at once";
    }
    CSettingsProfileStore reread(File());
    EXPECT_EQ(reread.GetProfileNumber("Setups\\W\\M", "A", 0), 1);
    EXPECT_EQ(reread.GetProfileNumber("Setups\\W\\M", "B", 0), 2);
}

TEST_F(ProfileStoreTest, EndBatchReportsAStoreThatCannotBeWritten) {
    ASSERT_TRUE(QDir(dir_.path()).mkdir("blocked.ini"));
    CSettingsProfileStore store(File("blocked.ini"));
    store.BeginBatch();
    EXPECT_TRUE(store.WriteProfileNumber("GUI", "X", 1));
    EXPECT_FALSE(store.EndBatch());
}
