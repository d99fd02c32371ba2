/*
 * Checks how ModuleProbe answers questions about a module's activity: whether the activity is
 * known, whether commands are accepted, whether detection is on, and how many frames were
 * measured. A probe over a module that gives no report, or over no module at all, falls back to
 * defaults under which the caller never waits. A module that does report is asked again on every
 * question, so later changes show through. The real motion-detection plug-in, loaded through
 * PluginLibrary, answers the same way, including from a second thread.
 */
#include "corvana/ModuleProbe.h"

#include "corvana/PluginLoader.h"
#include "module/CModule.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using corvana::ModuleProbe;

// A module that reports whatever the test sets, counting how often it is asked.
struct ReportingModule : CModule {
    // Returns true every time, so the probe treats the report as known; the counter shows that
    // each question reaches the module.
    bool QueryActivity(CModuleActivity& activity) const override {
        ++queries;
        activity = reported;
        return true;
    }
    CModuleActivity reported;
    // Mutable and atomic because QueryActivity is const and may be called from threads other than
    // the test's.
    mutable std::atomic<int> queries{0};
};

}  // namespace

TEST(ModuleProbe, AModuleThatReportsNothingIsUnknownAndNeverWaitedFor) {
    CModule silent;
    // A plain CModule and a null pointer must both give the same defaults: unknown, accepting
    // commands, detection off and zero frames.
    for (ModuleProbe probe : {ModuleProbe(&silent), ModuleProbe(nullptr)}) {
        EXPECT_FALSE(probe.Known());
        EXPECT_TRUE(probe.AcceptsCommands());
        EXPECT_FALSE(probe.DetectionOn());
        EXPECT_EQ(probe.MeasuredFrames(), 0u);
    }
}

TEST(ModuleProbe, AsksTheModuleAfreshEachTime) {
    ReportingModule module;
    module.reported = {false, false, 0};
    const ModuleProbe probe(&module);
    ASSERT_TRUE(probe.Known());
    EXPECT_FALSE(probe.AcceptsCommands());
    EXPECT_FALSE(probe.DetectionOn());

    // This changes the report after the probe was built; seeing the new values proves the probe
    // keeps no copy of the first answer.
    module.reported = {true, true, 41};
    EXPECT_TRUE(probe.AcceptsCommands());
    EXPECT_TRUE(probe.DetectionOn());
    EXPECT_EQ(probe.MeasuredFrames(), 41u);
    // Six questions were asked in all; the check only demands four, so it still holds if some
    // accessors share a query.
    EXPECT_GE(module.queries.load(), 4);
}

TEST(ModuleProbe, TheRealPlugInReportsThroughTheModuleContract) {
    QString error;
    auto library = corvana::PluginLibrary::Load(MOTION_DETECTION_SO, &error);
    ASSERT_NE(library, nullptr) << error.toStdString();
    CModule* module = library->Initialize();
    ASSERT_NE(module, nullptr);
    {
        const ModuleProbe probe(module);
        EXPECT_TRUE(probe.Known());
        EXPECT_FALSE(probe.AcceptsCommands()) << "not started: commands are not taken yet";
        EXPECT_FALSE(probe.DetectionOn());
        EXPECT_EQ(probe.MeasuredFrames(), 0u);
        // Frame threads ask while the interface thread works.
        std::thread other([&] { EXPECT_EQ(probe.MeasuredFrames(), 0u); });
        // Joined inside the block so the other thread never uses the probe after it goes out of
        // scope.
        other.join();
    }
    // Waits for the module's events to finish before deleting it, the same order the loader test
    // uses.
    module->WaitForEvents();
    delete module;
}
