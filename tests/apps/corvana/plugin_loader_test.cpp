/*
 * Checks that LoadPlugins scans a folder for "*.so" files and keeps those exporting the module
 * entry points as PluginLibrary objects. Each file it skips is reported through the callback as a
 * single line. The fixture copies the built test libraries, named by the MOTION_DETECTION_SO and
 * NOT_A_MODULE_SO build macros, into a temporary folder. The tests then check the library's
 * reported names, the separate modules made by Initialize, and the files that are passed over.
 */
#include "corvana/PluginLoader.h"

#include "module/CModule.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

using corvana::LoadPlugins;
using corvana::PluginLibrary;

class PluginLoader : public testing::Test {
protected:
    // An ASSERT inside SetUp stops the test if the temporary folder could not be made.
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    // Copies `file` into the test folder as `name`.
    void Put(const QString& file, const QString& name) { ASSERT_TRUE(QFile::copy(file, dir_.filePath(name))); }

    // QTemporaryDir removes the folder and the copied libraries when the fixture is destroyed.
    QTemporaryDir dir_;
};

TEST_F(PluginLoader, LoadsTheMotionDetectionPlugInAndMakesIndependentModules) {
    // The file is renamed on copy, yet Name and DllName below come from the library itself, not
    // from the file name.
    Put(MOTION_DETECTION_SO, "MotionDetection.so");
    QStringList skipped;
    auto libraries = LoadPlugins(dir_.path(), [&](const QString& line) { skipped << line; });
    ASSERT_EQ(libraries.size(), 1u);
    EXPECT_TRUE(skipped.isEmpty());
    const PluginLibrary& library = *libraries.front();
    EXPECT_EQ(library.Name(), "Motion Detection");
    EXPECT_EQ(library.DllName(), "MotionDetection.dll");
    EXPECT_TRUE(library.Info().startsWith("Motion Detection Module.\r\n"));

    CModule* first = library.Initialize();
    CModule* second = library.Initialize();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Each Initialize call must give a separate module object.
    EXPECT_NE(first, second);
    EXPECT_EQ(first->GetName(), library.Name());
    for (CModule* module : {first, second}) {
        // Every module is cleaned up while `libraries` still holds the loaded code, because the
        // vector is destroyed only at the end of the test.
        module->WaitForEvents();
        delete module;  // through the module's virtual destructor, before the library goes
    }
}

TEST_F(PluginLoader, SkipsLibrariesWithoutTheExportsAndFilesThatAreNoLibraries) {
    // The letter prefixes fix the name order a, b, c, d; the skipped lines are expected in that
    // order, with a before c.
    Put(MOTION_DETECTION_SO, "b-MotionDetection.so");
    Put(NOT_A_MODULE_SO, "a-no-exports.so");
    QFile broken(dir_.filePath("c-broken.so"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not an ELF file");
    broken.close();
    Put(NOT_A_MODULE_SO, "d-other-suffix.dll");  // not a "*.so": not even tried

    QStringList skipped;
    auto libraries = LoadPlugins(dir_.path(), [&](const QString& line) { skipped << line; });
    ASSERT_EQ(libraries.size(), 1u);
    EXPECT_EQ(libraries.front()->Name(), "Motion Detection");
    // Only the file without exports and the broken file are reported; the ".dll" file is never
    // tried, so it is never reported.
    ASSERT_EQ(skipped.size(), 2);
    EXPECT_TRUE(skipped[0].contains("a-no-exports.so") && skipped[0].contains("is not a module library"))
        << skipped[0].toStdString();
    EXPECT_TRUE(skipped[1].contains("c-broken.so") && skipped[1].startsWith("Cannot load")) << skipped[1].toStdString();
    // Each skip message must stay on one line, so one line in the log maps to one skipped file.
    for (const QString& line : skipped) EXPECT_FALSE(line.contains('\n'));
}

TEST_F(PluginLoader, AFolderWithoutLibrariesGivesNone) {
    int skipped = 0;
    EXPECT_TRUE(LoadPlugins(dir_.path(), [&](const QString&) { ++skipped; }).empty());
    // A folder that does not exist gives no libraries and reports nothing, just like an empty
    // folder.
    EXPECT_TRUE(LoadPlugins(dir_.filePath("missing"), [&](const QString&) { ++skipped; }).empty());
    EXPECT_EQ(skipped, 0);
}

}  // namespace
