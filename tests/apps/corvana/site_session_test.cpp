// `corvana run` hosts joined in one site through a real mosquitto broker on 127.0.0.1: a trigger
// with the target "All Workspaces" on one host records on the others, and a broker killed in the
// middle of a run costs the host none of its own recording.

#include "BrokerTestSupport.h"
#include "HostTestSupport.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QTemporaryDir>

#include <memory>

namespace {

using host_test::EventsNamed;
using host_test::ReadLog;
using site_test::Broker;
using site_test::Spawned;
using site_test::WaitFor;

// The demo scene at 10 frames a second: an object crosses the ROI some 3.5 seconds in.
const QString kScene = QStringLiteral("demo:seed=%1,size=320x240,fps=10");
// Absolute difference with the previous frame, on the ROI the demo objects cross.
const QStringList kDetection{"--set", "MotionDetectionMode=1",
                             "--set", "RefByPrevious=1",
                             "--set", "AbsDiffThreshold=10",
                             "--set", "MonitorThresholdRelate=1",
                             "--set", "OffsetX=100",
                             "--set", "OffsetY=60",
                             "--set", "Width=120",
                             "--set", "Height=120",
                             "--set", "TriggerFrames=1"};

class SiteHosts : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_NE(broker_.Port(), 0) << "mosquitto did not start";
    }
    // Host `name` of the site "yard" with one workspace "Cam", running `frames` frames (in real time
    // unless `extra` has --fast).
    Spawned* StartHost(const QString& name, int seed, int frames, const QStringList& extra) {
        Spawned::Options options;
        options.workingDirectory = dir_.path();
        options.errorFile = dir_.filePath(name + ".err");
        options.setEnv["XDG_DATA_HOME"] = dir_.filePath("data-" + name);
        options.unsetEnv << "CORVANA_DEBUG";
        auto process = std::make_unique<Spawned>(CORVANA_EXE,
                                                 QStringList{"run",
                                                             "--workspace",
                                                             "Cam=" + kScene.arg(seed),
                                                             "--plugins",
                                                             CORVANA_PLUGINS_DIR,
                                                             "--settings",
                                                             dir_.filePath(name + ".ini"),
                                                             "--output",
                                                             dir_.filePath("out-" + name),
                                                             "--log",
                                                             Log(name),
                                                             "--frames",
                                                             QString::number(frames),
                                                             "--record-limit-frames",
                                                             "10",
                                                             "--site",
                                                             "yard",
                                                             "--broker",
                                                             broker_.Address(),
                                                             "--site-host",
                                                             name} +
                                                     kDetection + extra,
                                                 options);
        EXPECT_TRUE(process->Started()) << name.toStdString();
        processes_.push_back(std::move(process));
        return processes_.back().get();
    }
    QString Log(const QString& name) const { return dir_.filePath(name + ".jsonl"); }
    int Started(const QString& name) const {
        return static_cast<int>(EventsNamed(ReadLog(Log(name)), "recording started").size());
    }
    QString Errors(const QString& name) const {
        QFile file(dir_.filePath(name + ".err"));
        return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
    }
    // Waits until every host in `names` has announced its workspace on the broker.
    void WaitForAnnouncements(const QStringList& names) {
        site_test::Client watcher(broker_);
        ASSERT_TRUE(watcher.Ok());
        watcher.Subscribe("corvana/yard/+/+/state");
        ASSERT_TRUE(WaitFor(
            [&] {
                const auto last = watcher.Last();
                for (const QString& name : names)
                    if (last.count(("corvana/yard/" + name + "/Cam/state").toStdString()) == 0) return false;
                return true;
            },
            std::chrono::seconds(20)));
    }
    static void Finish(Spawned* process, const QString& errors) {
        ASSERT_TRUE(process->WaitForFinished(std::chrono::seconds(90)));
        EXPECT_TRUE(process->ExitedNormally());
        EXPECT_EQ(process->ExitCode(), 0) << errors.toStdString();
    }

    QTemporaryDir dir_;
    Broker broker_;
    std::vector<std::unique_ptr<Spawned>> processes_;
};

TEST_F(SiteHosts, AllWorkspacesTriggerOnOneHostRecordsOnTheOthers) {
    // B and C never act on their own; A records everywhere.
    Spawned* b = StartHost("B", 2, 90, {"--set", "TriggerType=0"});
    Spawned* c = StartHost("C", 3, 90, {"--set", "TriggerType=0"});
    WaitForAnnouncements({"B", "C"});
    Spawned* a = StartHost("A", 1, 60, {"--fast", "--set", "TriggerType=1", "--set", "Broadcast=1"});
    Finish(a, Errors("A"));
    Finish(b, Errors("B"));
    Finish(c, Errors("C"));
    EXPECT_GE(Started("A"), 1);
    EXPECT_GE(Started("B"), 1) << Errors("B").toStdString();
    EXPECT_GE(Started("C"), 1) << Errors("C").toStdString();
    EXPECT_TRUE(Errors("A").contains("2 workspaces of other hosts")) << Errors("A").toStdString();
}

TEST_F(SiteHosts, HostThatJoinsLaterIsReachedByAllWorkspacesTriggers) {
    // A runs first, alone, in real time: the demo object crosses its ROI every 6 seconds.
    Spawned* a = StartHost("A", 1, 200, {"--set", "TriggerType=1", "--set", "Broadcast=1"});
    WaitForAnnouncements({"A"});
    Spawned* b = StartHost("B", 2, 150, {"--set", "TriggerType=0"});
    ASSERT_TRUE(WaitFor([&] { return Errors("A").contains("of host 'B' joined"); }, std::chrono::seconds(30)))
        << Errors("A").toStdString();
    Finish(b, Errors("B"));
    Finish(a, Errors("A"));
    EXPECT_TRUE(Errors("A").contains("0 workspaces of other hosts")) << Errors("A").toStdString();
    EXPECT_GE(Started("B"), 1) << Errors("B").toStdString();
}

TEST_F(SiteHosts, PrePostTriggerFiresOnEveryHost) {
    Spawned* b = StartHost("B", 2, 90, {"--set", "TriggerType=0", "--pre", "5", "--post", "5"});
    WaitForAnnouncements({"B"});
    Spawned* a = StartHost("A", 1, 60,
                           {"--fast", "--set", "TriggerType=4", "--set", "Broadcast=1", "--pre", "5", "--post", "5"});
    Finish(a, Errors("A"));
    Finish(b, Errors("B"));
    for (const QString& host : {QStringLiteral("A"), QStringLiteral("B")}) {
        const auto started = EventsNamed(ReadLog(Log(host)), "recording started");
        ASSERT_GE(started.size(), 1u) << host.toStdString() << Errors(host).toStdString();
        EXPECT_EQ(started.front().value("kind").toString(), "pre/post") << host.toStdString();
    }
}

TEST_F(SiteHosts, BrokerKilledMidRunLosesNoLocalRecording) {
    // A records on its own trigger; the broker goes away before the object reaches the ROI.
    Spawned* a = StartHost("A", 1, 50, {"--set", "TriggerType=1"});
    WaitForAnnouncements({"A"});
    broker_.Kill();
    Finish(a, Errors("A"));
    EXPECT_GE(Started("A"), 1) << Errors("A").toStdString();
    EXPECT_EQ(EventsNamed(ReadLog(Log("A")), "recording stopped").size(),
              EventsNamed(ReadLog(Log("A")), "recording started").size());
    EXPECT_TRUE(Errors("A").contains("lost the broker")) << Errors("A").toStdString();
    const QStringList sequences = QDir(dir_.filePath("out-A")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_FALSE(sequences.isEmpty());
}

}  // namespace
