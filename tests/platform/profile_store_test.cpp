/*
 * Checks the INI-backed profile store: numbers and texts under backslash-separated section paths,
 * written through one instance and read back through a fresh one. Section paths map to QSettings
 * groups, and a slash inside a name stays part of that name. ListSubkeys, DeleteSection and
 * batches work on those groups. When opened, the store checks that the whole file reads as
 * settings. FormatProblem names the first problem, and such a store reads what it can but refuses
 * the writes tried here. Batches nest and hold writes in memory until the outermost one ends.
 */
#include "platform/ProfileStore.h"

#include <gtest/gtest.h>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

using platform::CSettingsProfileStore;

namespace {

class ProfileStoreTest : public testing::Test {
protected:
    // Each test gets its own temporary directory, so the same file names never meet across tests.
    QString File(const QString& name = QStringLiteral("profile.ini")) const { return dir_.filePath(name); }
    QTemporaryDir dir_;
};

}  // namespace

TEST_F(ProfileStoreTest, NumbersRoundTripAcrossInstances) {
    const QString section = QStringLiteral("Setups\\Camera 1\\Motion Detection");
    struct Row {
        const char* name;
        int32_t value;
    };
    // INT32_MIN and INT32_MAX test the ends of the 32-bit range, and 77 is a default that none of
    // the rows produce.
    const Row rows[] = {{"zero", 0}, {"one", 1}, {"negative", -1}, {"min", INT32_MIN}, {"max", INT32_MAX}};
    {
        // The writing store is destroyed before a fresh one opens the file, so the values are read
        // from disk rather than from the first instance.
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
    // The file is written by hand because the store writes only int32. 4294967295 fits in 32
    // unsigned bits, 4294967296 does not, and abc is no number.
    file.write("[GUI]\nBig=4294967295\nTooBig=4294967296\nWord=abc\n");
    file.close();
    CSettingsProfileStore store(File());
    // The all-ones value comes back as the int32 with the same bits. A value needing 33 bits, or a
    // non-number, gives the default.
    EXPECT_EQ(static_cast<uint32_t>(store.GetProfileNumber("GUI", "Big", 0)), 0xFFFFFFFFu);
    EXPECT_EQ(store.GetProfileNumber("GUI", "TooBig", 5), 5);
    EXPECT_EQ(store.GetProfileNumber("GUI", "Word", 6), 6);
}

TEST_F(ProfileStoreTest, MissingFileReadsAsEmpty) {
    // A path under folders that do not exist reads as an empty store.
    CSettingsProfileStore store(File("does/not/exist.ini"));
    EXPECT_EQ(store.GetProfileNumber("GUI", "ShowAsUTC", 0), 0);
    EXPECT_TRUE(store.ListSubkeys("Variables").isEmpty());
}

TEST_F(ProfileStoreTest, UnreadableFileReadsAsEmpty) {
    // A directory where the file should be cannot be read as settings.
    ASSERT_TRUE(QDir(dir_.path()).mkdir("blocked.ini"));
    CSettingsProfileStore store(File("blocked.ini"));
    EXPECT_EQ(store.GetProfileNumber("GUI", "ShowAsUTC", 3), 3);
    // Reads fall back to their defaults, and the write is refused because the path cannot be
    // written.
    EXPECT_FALSE(store.WriteProfileNumber("GUI", "ShowAsUTC", 1));
}

TEST_F(ProfileStoreTest, GarbageFileReadsAsEmpty) {
    QFile file(File());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("\x00\xff\x01garbage[[[=\n", 14));
    file.close();
    CSettingsProfileStore store(File());
    // Bytes that do not form settings leave the lookup with its default.
    EXPECT_EQ(store.GetProfileNumber("Setups\\A\\B", "Color", 255), 255);
}

TEST_F(ProfileStoreTest, AFileThatCannotBeReadWholeNamesItsFirstBadLine) {
    struct Row {
        const char* name;
        QByteArray text;
        const char* problem;  // empty: the file reads whole
    };
    const Row rows[] = {
        {"empty", "", ""},
        {"blank lines and comments", "\n; a comment\n\n[GUI]\nShowAsUTC=1 ; trailing comment\n", ""},
        {"windows line ends", "[GUI]\r\nShowAsUTC=1\r\n", ""},
        {"blanks around", "  [GUI]  \n\t ShowAsUTC = 1\n", ""},
        {"a value continued on the next line", "[GUI]\nText=a\\\nb\nShowAsUTC=1\n", ""},
        {"a quoted value", "[S]\n1=\"A:B:C,x; y\\\"z\"\n", ""},
        {"escaped names", "[Setups]\nCam%252F1\\Motion%20Detection\\TriggerFrames=3\n", ""},
        {"garbage bytes", QByteArray("\x01\xff\xfe garbage\x80\n\x02\n", 14), "line 1 is not a setting"},
        {"one bad line among good ones", "[GUI]\nShowAsUTC=1\nthis is not a setting\nX=2\n", "line 3 is not a setting"},
        {"a hash comment", "# settings\n[GUI]\nShowAsUTC=1\n", "line 1 is not a setting"},
        {"a quote left open", "[S]\nA=\"open\nB=2\n", "line 2 opens a quote that is not closed on that line"},
        {"text after a section", "[GUI] extra\nShowAsUTC=1\n", "line 1 has text after the section name"},
        {"a section without ]", "\n[GUI\nShowAsUTC=1\n", "line 2 opens a section name with [ but has no ]"},
        {"a NUL byte", QByteArray("[GUI]\nA=1\0\n", 11), "line 2 holds a NUL byte"},
        {"a byte-order mark", "\xEF\xBB\xBF[GUI]\nShowAsUTC=1\n", "it starts with a byte-order mark"},
        {"counting lone carriage returns", "[GUI]\rA=1\rB\r", "line 3 is not a setting"},
        {"a name ending with a backslash", "[S]\nA=1\nB\\ =2\n", "the setting 'S/B/' has a name that ends with \\ or /"},
        {"a name ending with a slash", "[S]\nB/=2\n", "the setting 'S/B/' has a name that ends with \\ or /"},
        {"names ending with an encoded slash", "[S]\nB%2f=2\nC%U002F=3\n",
         "the setting 'S/B/' has a name that ends with \\ or /"},
        {"an empty name in a section ending with a slash", "[S/]\n=1\n",
         "the setting 'S//' has a name that ends with \\ or /"},
        {"an empty name in a section starting with a slash", "[%U002FS]\n=1\n",
         "the setting '/S/' has a name that ends with \\ or /"},
        {"an empty name in a plain section", "[S]\n=1\n", ""},
        {"slashes inside a name", "[S]\na\\b/c%2Fd=2\n", ""},
    };
    for (const Row& row : rows) {
        // A file of its own for each row: QSettings takes what it read of a file again while the
        // file's size and time look unchanged, as a file rewritten within a millisecond may.
        const QString path = dir_.filePath(QString::fromUtf8(row.name) + QStringLiteral(".ini"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(row.text);
        file.close();
        // Each store is only opened and asked, so FormatProblem reports what the opening read
        // found.
        const CSettingsProfileStore store(path);
        EXPECT_EQ(store.FormatProblem(), row.problem) << row.name;
    }
}

TEST_F(ProfileStoreTest, AFileThatCannotBeReadWholeIsNeverWritten) {
    const QByteArray text = "[GUI]\nShowAsUTC=1\nthis is not a setting\n";
    QFile file(File());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.flush();
    // The modification time is set a day back, so any rewrite, even with the same bytes, would
    // show as a new time.
    const QDateTime old = QDateTime::currentDateTimeUtc().addDays(-1);
    ASSERT_TRUE(file.setFileTime(old, QFileDevice::FileModificationTime));
    file.close();
    {
        CSettingsProfileStore store(File());
        ASSERT_NE(store.FormatProblem(), "");
        EXPECT_EQ(store.GetProfileNumber("GUI", "ShowAsUTC", 0), 1) << "what could be read is read";
        EXPECT_FALSE(store.WriteProfileNumber("GUI", "ShowAsUTC", 0));
        EXPECT_FALSE(store.WriteProfileText("Setups\\A\\B", "Color", "255"));
        EXPECT_FALSE(store.DeleteSection("GUI"));
        // Inside a batch the write is refused at once as well, and EndBatch reports failure.
        store.BeginBatch();
        EXPECT_FALSE(store.WriteProfileNumber("GUI", "X", 1));
        EXPECT_FALSE(store.EndBatch());
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), text);
    // The bytes and the old time are both unchanged after the store is destroyed, so nothing wrote
    // to the file.
    EXPECT_EQ(QFileInfo(File()).lastModified().toUTC(), old);
}

TEST_F(ProfileStoreTest, AValidReadOnlyFileIsRead) {
    {
        CSettingsProfileStore store(File());
        store.WriteProfileNumber("GUI", "ShowAsUTC", 1);
    }
    // Read-only permissions are not a format problem: the file reads whole and the value comes
    // back.
    ASSERT_TRUE(QFile::setPermissions(File(), QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    CSettingsProfileStore store(File());
    EXPECT_EQ(store.FormatProblem(), "");
    EXPECT_EQ(store.GetProfileNumber("GUI", "ShowAsUTC", 0), 1);
}

TEST_F(ProfileStoreTest, ListSubkeysNamesTheDirectChildren) {
    CSettingsProfileStore store(File());
    store.WriteProfileText("Variables\\keep", "Type", "CVarBool");
    store.WriteProfileText("Variables\\count", "Type", "CVarUINT");
    store.WriteProfileNumber("Variables\\count\\deeper", "Value", 1);
    store.WriteProfileNumber("Other", "Value", 1);
    // Only direct children of Variables are listed, so deeper stays under count and Other lies
    // elsewhere. The order is not relied on, so the lists are sorted before comparing.
    QStringList keys = store.ListSubkeys("Variables");
    keys.sort();
    EXPECT_EQ(keys, (QStringList{"count", "keep"}));
}

TEST_F(ProfileStoreTest, DeleteSectionRemovesEverythingBelowButNotSiblings) {
    CSettingsProfileStore store(File());
    store.WriteProfileNumber("Setups\\W\\Scripts\\M\\On Image", "LineCount", 2);
    store.WriteProfileText("Setups\\W\\Scripts\\M\\On Image", "0", "line");
    store.WriteProfileNumber("Setups\\W\\Scripts\\M\\On Other", "LineCount", 1);
    // The reread shows the values gone from disk, while the sibling On Other keeps LineCount 1.
    EXPECT_TRUE(store.DeleteSection("Setups\\W\\Scripts\\M\\On Image"));
    CSettingsProfileStore reread(File());
    EXPECT_EQ(reread.GetProfileNumber("Setups\\W\\Scripts\\M\\On Image", "LineCount", -1), -1);
    EXPECT_EQ(reread.GetProfileText("Setups\\W\\Scripts\\M\\On Image", "0", "gone"), "gone");
    EXPECT_EQ(reread.GetProfileNumber("Setups\\W\\Scripts\\M\\On Other", "LineCount", -1), 1);
}

TEST_F(ProfileStoreTest, DeletingTheWholeStoreIsRefused) {
    CSettingsProfileStore store(File());
    store.WriteProfileNumber("GUI", "ShowAsUTC", 1);
    // An empty section would name the whole store, so the delete is refused and the value stays.
    EXPECT_FALSE(store.DeleteSection(""));
    EXPECT_EQ(store.GetProfileNumber("GUI", "ShowAsUTC", 0), 1);
}

TEST_F(ProfileStoreTest, EveryCharacterButTheBackslashRoundTripsInKeyAndValueNames) {
    struct Row {
        const char* name;
        QString text;
    };
    // General is the section name QSettings' INI format uses for keys outside any group, so it is
    // tried as a name too.
    const Row rows[] = {
        {"slash", "Motion/On"},
        {"leading and trailing slashes", "/both/"},
        {"double slash", "a//b"},
        {"percent", "50%"},
        {"lone percent", "%"},
        {"percent before a slash", "%/"},
        {"what a slash is stored as", "a%2Fb"},
        {"what a percent is stored as", "%25"},
        {"both", "%2F/%25%"},
        {"ini punctuation", "[x]=#;\"x\",y"},
        {"blanks", " tab\tand space "},
        {"not ascii", "ü ≠ 漢"},
        {"general", "General"},
    };
    {
        CSettingsProfileStore store(File());
        for (const Row& row : rows) {
            // Each text serves both as a section name under Variables and as the value name inside
            // that section.
            const QString section = "Variables\\" + row.text;
            EXPECT_TRUE(store.WriteProfileText(section, row.text, row.text)) << row.name;
            EXPECT_TRUE(store.WriteProfileNumber(section, "Value", 1)) << row.name;
        }
    }
    CSettingsProfileStore store(File());
    EXPECT_EQ(store.FormatProblem(), "") << "the store reads whatever it wrote";
    QStringList stored;
    for (const Row& row : rows) {
        const QString section = "Variables\\" + row.text;
        EXPECT_EQ(store.GetProfileText(section, row.text, "<missing>"), row.text) << row.name;
        EXPECT_EQ(store.GetProfileNumber(section, "Value", 0), 1) << row.name;
        stored << row.text;
    }
    // ListSubkeys gives back every name exactly as it was written.
    QStringList listed = store.ListSubkeys("Variables");
    listed.sort();
    stored.sort();
    EXPECT_EQ(listed, stored);
}

TEST_F(ProfileStoreTest, ABackslashInAValueNameDoesNotNest) {
    {
        CSettingsProfileStore store(File());
        // A backslash in a value name stays in the name. It is not split into group a and key b,
        // so GUI has no subkeys.
        store.WriteProfileNumber("GUI", "a\\b", 3);
    }
    CSettingsProfileStore store(File());
    EXPECT_EQ(store.GetProfileNumber("GUI", "a\\b", 0), 3);
    EXPECT_EQ(store.GetProfileNumber("GUI\\a", "b", 0), 0);
    EXPECT_TRUE(store.ListSubkeys("GUI").isEmpty());
}

TEST_F(ProfileStoreTest, DeletingANameWithASlashLeavesTheNamesItSeemsToNest) {
    CSettingsProfileStore store(File());
    store.WriteProfileNumber("Variables\\a", "Value", 1);
    // a/b is a sibling of a under Variables, not a child. Deleting either leaves the other, and
    // a/b is listed as one name.
    store.WriteProfileNumber("Variables\\a/b", "Value", 2);
    EXPECT_TRUE(store.DeleteSection("Variables\\a/b"));
    EXPECT_EQ(store.GetProfileNumber("Variables\\a", "Value", 0), 1);
    store.WriteProfileNumber("Variables\\a/b", "Value", 2);
    EXPECT_TRUE(store.DeleteSection("Variables\\a"));
    EXPECT_EQ(store.GetProfileNumber("Variables\\a/b", "Value", 0), 2);
    EXPECT_EQ(store.ListSubkeys("Variables"), QStringList{"a/b"});
}

TEST_F(ProfileStoreTest, PlainNamesAreStoredAsQtGroupsAndKeysAsBefore) {
    // A file written before names were encoded, and one written now, read the same.
    {
        // These keys are written through plain QSettings with / between groups. Names holding %
        // but no encoded slash read the same through the store.
        QSettings raw(File(), QSettings::IniFormat);
        raw.setValue("Setups/Camera 1/Motion Detection/TriggerFrames", 5);
        raw.setValue("Variables/50% off/Type", "CVarBool");
        raw.setValue("Variables/%d ü/Type", "CVarUINT");
    }
    {
        CSettingsProfileStore store(File());
        EXPECT_EQ(store.GetProfileNumber("Setups\\Camera 1\\Motion Detection", "TriggerFrames", 0), 5);
        EXPECT_EQ(store.GetProfileText("Variables\\50% off", "Type", ""), "CVarBool");
        EXPECT_EQ(store.GetProfileText("Variables\\%d ü", "Type", ""), "CVarUINT");
        QStringList listed = store.ListSubkeys("Variables");
        listed.sort();
        EXPECT_EQ(listed, (QStringList{"%d ü", "50% off"}));
        store.WriteProfileNumber("Setups\\Camera 2\\Motion Detection", "Color", 255);
        // These writes through the store land at the plain QSettings keys checked below.
        store.WriteProfileText("Variables\\100%", "Description", "full");
    }
    QSettings raw(File(), QSettings::IniFormat);
    EXPECT_EQ(raw.value("Setups/Camera 2/Motion Detection/Color").toInt(), 255);
    EXPECT_EQ(raw.value("Variables/100%/Description").toString(), "full");
}

TEST(ProfileStoreGroup, BackslashesBecomeGroupSeparators) {
    EXPECT_EQ(CSettingsProfileStore::GroupOf("Setups\\Cam\\Motion Detection"), "Setups/Cam/Motion Detection");
    EXPECT_EQ(CSettingsProfileStore::GroupOf("GUI"), "GUI");
    // Backslashes become /, a / inside a name becomes %2F, and a % with nothing encoded after it
    // stays as written.
    EXPECT_EQ(CSettingsProfileStore::GroupOf("Variables\\Motion/On\\50%"), "Variables/Motion%2FOn/50%");
}

TEST_F(ProfileStoreTest, ABatchIsCommittedAtItsEnd) {
    CSettingsProfileStore store(File());
    {
        // Batches nest. The inner one ending writes nothing, and the file appears only when the
        // outer one ends. Reads see pending values at once.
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
    // With no format problem, the write inside the batch is accepted in memory. The failure to
    // write the blocked path shows only at EndBatch.
    EXPECT_TRUE(store.WriteProfileNumber("GUI", "X", 1));
    EXPECT_FALSE(store.EndBatch());
}
