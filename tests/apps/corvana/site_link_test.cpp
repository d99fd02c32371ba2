// The site link on a real mosquitto broker (127.0.0.1, a free port): proxies of another host's
// workspaces, commands reaching the owning host's workspace, hostile messages ignored, and a
// broker lost and back.

#include "BrokerTestSupport.h"
#include "corvana/SiteLink.h"
#include "host/SequenceEvent.h"
#include "script/SetupManager.h"

#include <gtest/gtest.h>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>

#include <atomic>
#include <mutex>
#include <thread>

using corvana::SiteLink;
using corvana::SiteOptions;
using site_test::Broker;
using site_test::WaitFor;

namespace {

// A local workspace that records what the link asks of it.
class CountingWorkspace final : public CWorkspace {
public:
    explicit CountingWorkspace(QString name) : name_(std::move(name)) {}
    // Atomic so the test thread can poll these through WaitFor while the link may update them from
    // its own callbacks.
    std::atomic<int> starts{0}, stops{0}, prePosts{0}, bookmarks{0};
    std::atomic<bool> recording{false};
    // Returns a copy taken under the mutex, so a bookmark arriving at the same moment cannot leave
    // it half written.
    CSequenceEvent lastBookmark() {
        std::lock_guard lock(mutex_);
        return last_;
    }

    void Notification4() override {}
    void Notification5() override {}
    void Notification27() override {}
    CModule* FindModule(const QString&) override { return nullptr; }
    CSetupManager* GetSetupManager() override { return nullptr; }
    QString GetName() override { return name_; }
    // Reports 1 while recording and 0 otherwise; the tests read a proxy's QueryState against
    // exactly these two values.
    int QueryState() override { return recording ? 1 : 0; }
    void EndModuleAccess() override {}
    ZSequence* GetSequence() override { return nullptr; }
    // Keeps the whole event, not only a count, so a test can check every field that crossed the
    // broker.
    void AddSequenceEvent(const CSequenceEvent& event) override {
        std::lock_guard lock(mutex_);
        last_ = event;
        ++bookmarks;
    }
    bool IsActive() override { return true; }
    // Start and stop permissions mirror the recording flag. A proxy that answers from B's
    // announced state therefore flips between them as B records and stops.
    bool CanStartRecording() override { return !recording; }
    bool CanStopRecording() override { return recording; }
    void StartRecording() override {
        ++starts;
        recording = true;
    }
    void StopRecording() override {
        ++stops;
        recording = false;
    }
    // Always refuses, yet TriggerPrePost still counts. The proxy is expected to report false here
    // while its trigger command still reaches this workspace.
    bool CanTriggerPrePost() override { return false; }
    void TriggerPrePost() override { ++prePosts; }

private:
    const QString name_;
    std::mutex mutex_;
    CSequenceEvent last_;
};

// Every link in these tests shares the site "yard" and the test broker, so topics start with
// corvana/yard/<host>; only the host name differs between links.
SiteOptions Options(const Broker& broker, const QString& host) {
    SiteOptions options;
    options.site = QStringLiteral("yard");
    options.host = host;
    options.brokerHost = QStringLiteral("127.0.0.1");
    options.brokerPort = broker.Port();
    return options;
}

// Builds a compact {"op","sent"} command stamped with now minus ageMs. For example, ageMs 60'000
// gives a stamp one minute old, and -60'000 gives one a minute ahead.
QByteArray Command(const char* op, int64_t ageMs = 0) {
    return QJsonDocument(QJsonObject{{"op", op}, {"sent", QDateTime::currentMSecsSinceEpoch() - ageMs}})
        .toJson(QJsonDocument::Compact);
}

class SiteLinkTest : public testing::Test {
protected:
    // A port of 0 means the broker process never came up; every test below needs it.
    void SetUp() override { ASSERT_NE(broker_.Port(), 0) << "mosquitto did not start"; }
    // Host "B" with its workspace "Cam/1" (a name that needs escaping), then host "A".
    void StartBoth() {
        QString error;
        // B starts and is confirmed connected before A starts. A's proxy count is then asserted
        // right after Start returns, with no WaitFor, so A's Start must already have taken in B's
        // announcement.
        b_ = std::make_unique<SiteLink>(Options(broker_, "B"), nullptr);
        ASSERT_TRUE(b_->Start({&bCam_}, &bManager_, &error)) << error.toStdString();
        ASSERT_TRUE(WaitFor([&] { return b_->Connected(); }));
        a_ = std::make_unique<SiteLink>(Options(broker_, "A"), nullptr);
        ASSERT_TRUE(a_->Start({&aCam_}, &aManager_, &error)) << error.toStdString();
        ASSERT_EQ(a_->Proxies().size(), 1u);
    }
    // Valid only after StartBoth has passed; A's single proxy is the one for B's Cam/1.
    CWorkspace& Proxy() { return *a_->Proxies().front(); }

    // Declared first, so it is built before the links and, by reverse destruction order, destroyed
    // after them; the links never outlive their broker.
    Broker broker_;
    CSetupManager aManager_{nullptr}, bManager_{nullptr};
    CountingWorkspace aCam_{"Cam"}, bCam_{"Cam/1"};
    // Destroyed in reverse order, a_ before b_, both before the managers and workspaces they were
    // started with.
    std::unique_ptr<SiteLink> b_, a_;
};

// The display name joins host and workspace with '/', unescaped, while the topic carries Cam%2F1.
// The proxy hands out A's own setup manager. A fresh proxy mirrors B's idle Cam/1.
TEST_F(SiteLinkTest, ProxyIsNamedAfterTheOtherHostAndItsWorkspace) {
    StartBoth();
    EXPECT_EQ(Proxy().GetName(), "B/Cam/1");
    EXPECT_EQ(Proxy().GetSetupManager(), &aManager_);
    EXPECT_TRUE(Proxy().CanStartRecording());
    EXPECT_FALSE(Proxy().CanStopRecording());
    EXPECT_FALSE(Proxy().CanTriggerPrePost());
    // B started first, alone; A's workspace reaches it as A joins.
    ASSERT_TRUE(WaitFor([&] { return b_->Proxies().size() == 1; }));
    EXPECT_EQ(b_->Proxies().front()->GetName(), "A/Cam");
}

// Each proxy call becomes a command on B's workspace, and results show up on the proxy only after
// B announces its new state.
TEST_F(SiteLinkTest, ProxyCommandsRunOnTheOwningHostsWorkspace) {
    StartBoth();
    Proxy().StartRecording();
    ASSERT_TRUE(WaitFor([&] { return bCam_.starts == 1; }));
    // B announces the change; the proxy answers from it.
    ASSERT_TRUE(WaitFor([&] { return Proxy().CanStopRecording() && Proxy().QueryState() == 1; }));
    EXPECT_FALSE(Proxy().CanStartRecording());
    Proxy().StopRecording();
    ASSERT_TRUE(WaitFor([&] { return bCam_.stops == 1; }));
    Proxy().TriggerPrePost();
    ASSERT_TRUE(WaitFor([&] { return bCam_.prePosts == 1; }));

    // Fields set to distinct values so each one's round trip through the command JSON is checked
    // on its own; flag is sent but not compared.
    CSequenceEvent event;
    event.name = "MotionDetection Event";
    event.framePosition = 42;
    event.seconds = 1'700'000'000;
    event.milliseconds = 250;
    event.timeText = "12:00:00.250";
    event.flag = 1;
    Proxy().AddSequenceEvent(event);
    ASSERT_TRUE(WaitFor([&] { return bCam_.bookmarks == 1; }));
    const CSequenceEvent got = bCam_.lastBookmark();
    EXPECT_EQ(got.name, event.name);
    EXPECT_EQ(got.framePosition, 42u);
    EXPECT_EQ(got.seconds, 1'700'000'000);
    EXPECT_EQ(got.milliseconds, 250);
    EXPECT_EQ(got.timeText, event.timeText);
    // Commands sent through A's proxy must not also run locally on A's workspace.
    EXPECT_EQ(aCam_.starts + aCam_.stops + aCam_.prePosts + aCam_.bookmarks, 0) << "A's own workspace is untouched";
}

// Each row must raise the ignored count of exactly one link. The malformed state goes to B's state
// topic, which A reads as B's peer, so the two counters are summed.
TEST_F(SiteLinkTest, HostileAndStaleMessagesAreIgnored) {
    StartBoth();
    site_test::Client hostile(broker_);
    ASSERT_TRUE(hostile.Ok());
    // The topic of B's Cam/1, with its slash escaped as %2F.
    const QByteArray cam = "corvana/yard/B/Cam%2F1/command";
    const struct {
        const char* name;
        QByteArray topic, payload;
    } rows[] = {
        {"bad JSON", cam, "{not json"},
        {"not an object", cam, "[1,2]"},
        {"unknown operation", cam, Command("format-disk")},
        {"op of the wrong type", cam, R"({"op":1,"sent":0})"},
        {"sent of the wrong type", cam, R"({"op":"start","sent":"now"})"},
        {"older than the limit", cam, Command("start", 60'000)},
        {"from the future", cam, Command("start", -60'000)},
        {"unknown workspace", "corvana/yard/B/Nowhere/command", Command("start")},
        {"huge payload", cam, QByteArray(SiteLink::kMaxPayload + 1, ' ') + Command("start")},
        {"bookmark with wrong types", cam,
         R"({"op":"bookmark","sent":)" + QByteArray::number(QDateTime::currentMSecsSinceEpoch()) +
             R"(,"name":5,"framePosition":-1})"},
        {"malformed state", "corvana/yard/B/Cam%2F1/state", R"({"recording":"yes"})"},
    };
    // All rows go out before any waiting, so the exact total at the end also catches a row counted
    // twice.
    for (const auto& row : rows) hostile.Send(row.topic, row.payload);
    // Another site's command is never even received.
    hostile.Send("corvana/other/B/Cam%2F1/command", Command("start"));
    // Only the rows count; the other site's message adds nothing, because it is never delivered.
    const uint64_t expected = std::size(rows);
    ASSERT_TRUE(WaitFor([&] { return b_->CommandsIgnored() + a_->CommandsIgnored() >= expected; }))
        << b_->CommandsIgnored() << " + " << a_->CommandsIgnored();
    // A good command after them still works: the link is alive, and nothing else happened.
    hostile.Send(cam, Command("stop"));
    ASSERT_TRUE(WaitFor([&] { return bCam_.stops == 1; }));
    EXPECT_EQ(bCam_.starts, 0);
    EXPECT_EQ(bCam_.bookmarks, 0);
    // Equality, not at least, confirms that the valid stop and the other site's message were not
    // counted as ignored.
    EXPECT_EQ(b_->CommandsIgnored() + a_->CommandsIgnored(), expected);
    EXPECT_TRUE(Proxy().CanStartRecording()) << "the malformed state did not replace the announced one";
}

// Only A runs here, so the peer wait is cut to 300 ms, since no other host will ever answer.
TEST_F(SiteLinkTest, EventLinesAndValuesArePublishedUnderTheWorkspace) {
    site_test::Client dashboard(broker_);
    ASSERT_TRUE(dashboard.Ok());
    dashboard.Subscribe("corvana/yard/#");
    SiteOptions options = Options(broker_, "A");
    options.peerWait = std::chrono::milliseconds(300);
    SiteLink link(options, nullptr);
    // Every value message for a workspace carries {"measured":7}, which the dashboard reads back
    // below.
    link.SetValueSource([](CWorkspace*) { return QJsonObject{{"measured", 7}}; });
    QString error;
    ASSERT_TRUE(link.Start({&aCam_}, &aManager_, &error)) << error.toStdString();
    ASSERT_TRUE(WaitFor([&] { return link.Connected(); }));
    // The line is passed with a trailing newline, and the published payload compared below has
    // none.
    link.PublishEvent("Cam", R"({"workspace":"Cam","event":"recording started"})"
                             "\n");
    // Last() maps each topic to its latest payload, so count() tests whether the topic arrived at
    // all.
    ASSERT_TRUE(WaitFor([&] {
        const auto last = dashboard.Last();
        return last.count("corvana/yard/A/Cam/event") == 1 && last.count("corvana/yard/A/Cam/value") == 1;
    }));
    const auto last = dashboard.Last();
    EXPECT_EQ(last.at("corvana/yard/A/Cam/event"), R"({"workspace":"Cam","event":"recording started"})");
    EXPECT_EQ(QJsonDocument::fromJson(last.at("corvana/yard/A/Cam/value")).object().value("measured").toInt(), 7);
    // A's own status topic shows the link announcing itself online.
    EXPECT_EQ(last.at("corvana/yard/A/status"), R"({"online":true})");
}

TEST_F(SiteLinkTest, AHostThatLeavesIsOfflineForTheOthers) {
    StartBoth();
    // After B stops, A must see it gone and refuse to start recording on its proxy.
    b_->Stop();
    ASSERT_TRUE(WaitFor([&] { return !Proxy().CanStartRecording(); }));
    // Nothing may reach B's workspace once B's link has stopped.
    Proxy().StartRecording();  // sent to nobody; returns at once
    EXPECT_EQ(bCam_.starts, 0);
}

// A has no peer at first, so its workspace list holds only its own workspace until B arrives.
TEST_F(SiteLinkTest, AHostThatJoinsLaterGetsAProxyInTheWorkspaceList) {
    // A first, alone; its listener appends proxies to its workspace list as a host does.
    aManager_.AddWorkspace(&aCam_);
    QString error;
    a_ = std::make_unique<SiteLink>(Options(broker_, "A"), nullptr);
    a_->SetProxyListener([this](corvana::RemoteWorkspace* proxy) { aManager_.AddWorkspace(proxy); });
    ASSERT_TRUE(a_->Start({&aCam_}, &aManager_, &error)) << error.toStdString();
    ASSERT_TRUE(WaitFor([&] { return a_->Connected(); }));
    ASSERT_EQ(aManager_.GetWorkspaceCount(), 1);

    // A module's worker walks the list by index the whole time, as a Broadcast trigger does.
    std::atomic<bool> walking{true};
    std::atomic<int> walks{0};
    std::thread worker([&] {
        while (walking) {
            for (int32_t i = 0; i < aManager_.GetWorkspaceCount(); ++i)
                if (CWorkspace* target = aManager_.GetWorkspace(i)) (void)target->CanStartRecording();
            ++walks;
        }
    });
    b_ = std::make_unique<SiteLink>(Options(broker_, "B"), nullptr);
    ASSERT_TRUE(b_->Start({&bCam_}, &bManager_, &error)) << error.toStdString();
    // Kept in a variable and asserted only after join, because a failed ASSERT would return with
    // the thread still joinable, and its destructor would end the process.
    const bool joined = WaitFor([&] { return aManager_.GetWorkspaceCount() == 2; });
    // Waits for at least one more full walk after the join, so the worker has also read the list
    // with the proxy in it.
    const int walksBefore = walks;
    ASSERT_TRUE(WaitFor([&] { return walks > walksBefore; }));
    walking = false;
    worker.join();
    ASSERT_TRUE(joined) << "B's workspace never reached A's list";

    ASSERT_EQ(a_->Proxies().size(), 1u);
    // The listener appended the very object the link holds, not a copy.
    CWorkspace* proxy = aManager_.GetWorkspace(1);
    EXPECT_EQ(proxy, a_->Proxies().front());
    EXPECT_EQ(proxy->GetName(), "B/Cam/1");
    // B's state must arrive before the proxy allows a start.
    ASSERT_TRUE(WaitFor([&] { return proxy->CanStartRecording(); }));
    proxy->StartRecording();
    ASSERT_TRUE(WaitFor([&] { return bCam_.starts == 1 && proxy->CanStopRecording(); }));

    // B leaves: the proxy stays in the list and answers "cannot"; B back: the same proxy again.
    b_.reset();
    ASSERT_TRUE(WaitFor([&] { return !proxy->CanStopRecording(); }));
    EXPECT_EQ(aManager_.GetWorkspaceCount(), 2);
    // B coming back reuses the existing proxy, with no second list entry.
    b_ = std::make_unique<SiteLink>(Options(broker_, "B"), nullptr);
    ASSERT_TRUE(b_->Start({&bCam_}, &bManager_, &error)) << error.toStdString();
    ASSERT_TRUE(WaitFor([&] { return proxy->CanStopRecording(); }));
    EXPECT_EQ(aManager_.GetWorkspaceCount(), 2);
    EXPECT_EQ(a_->Proxies().size(), 1u);
}

// Both links must notice the lost broker, and A's proxy must stop offering to start B.
TEST_F(SiteLinkTest, BrokerLostAndBackReconnectsAndAnnouncesAgain) {
    StartBoth();
    broker_.Kill();
    ASSERT_TRUE(WaitFor([&] { return !a_->Connected() && !b_->Connected(); }));
    EXPECT_FALSE(Proxy().CanStartRecording()) << "B cannot be reached";
    Proxy().StartRecording();  // no broker: nothing waits, and it is dropped, not sent after the reconnect
    ASSERT_TRUE(broker_.Restart());
    // The new broker has no retained messages: both hosts announce again after reconnecting.
    ASSERT_TRUE(WaitFor([&] { return a_->Connected() && b_->Connected(); }, std::chrono::seconds(20)));
    ASSERT_TRUE(WaitFor([&] { return Proxy().CanStartRecording(); }));
    Proxy().StartRecording();
    ASSERT_TRUE(WaitFor([&] { return bCam_.starts >= 1; }));
    // Exactly one start shows the command sent during the outage was dropped rather than queued.
    EXPECT_EQ(bCam_.starts, 1);
}

// B was recording when the broker went away, yet the proxy must report 0 and refuse a stop, not
// the last known state.
TEST_F(SiteLinkTest, ProxyOfALostBrokerIsNotShownRecording) {
    StartBoth();
    Proxy().StartRecording();
    ASSERT_TRUE(WaitFor([&] { return Proxy().QueryState() == 1; }));
    broker_.Kill();
    ASSERT_TRUE(WaitFor([&] { return !a_->Connected(); }));
    // B's state cannot be known any more: the last one announced is not passed off as current.
    EXPECT_EQ(Proxy().QueryState(), 0);
    EXPECT_FALSE(a_->Proxies().front()->Reachable());
    EXPECT_FALSE(Proxy().CanStopRecording());
}

// The broker is down before Start. Start must still succeed quickly, under 2 s with a 200 ms peer
// wait, and leave the link disconnected with no proxies.
TEST_F(SiteLinkTest, UnreachableBrokerDoesNotStopTheStart) {
    SiteOptions options = Options(broker_, "A");
    broker_.Kill();
    options.peerWait = std::chrono::milliseconds(200);
    SiteLink link(options, nullptr);
    QString error;
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(link.Start({&aCam_}, &aManager_, &error)) << error.toStdString();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
    EXPECT_FALSE(link.Connected());
    EXPECT_TRUE(link.Proxies().empty());
}

// The broker is killed before Start and restarted after it, so the link must keep retrying until
// it connects.
TEST_F(SiteLinkTest, BrokerAbsentAtStartIsJoinedOnceItComes) {
    SiteOptions options = Options(broker_, "B");
    broker_.Kill();
    options.peerWait = std::chrono::milliseconds(200);
    SiteLink link(options, nullptr);
    QString error;
    ASSERT_TRUE(link.Start({&bCam_}, &bManager_, &error)) << error.toStdString();
    ASSERT_TRUE(broker_.Restart());
    ASSERT_TRUE(WaitFor([&] { return link.Connected(); }, std::chrono::seconds(20)));
    // The watcher subscribes only after the link is connected, so seeing the state depends on it
    // still being held by the broker or sent again.
    site_test::Client watcher(broker_);
    ASSERT_TRUE(watcher.Ok());
    watcher.Subscribe("corvana/yard/B/#");
    EXPECT_TRUE(WaitFor([&] { return watcher.Last().count("corvana/yard/B/Cam%2F1/state") == 1; }))
        << "announced once connected";
}

// Each name must encode to a level with no '/', '+' or '#' and no leading '$', and must decode
// back to the same text, including a non-ASCII name.
TEST(SiteNames, TopicLevelsEscapeTheTopicCharacters) {
    const struct {
        const char* name;
        QString text;
    } rows[] = {{"slash", "a/b"},          {"wildcards", "+#"},   {"percent", "50%"},
                {"system prefix", "$SYS"}, {"blank", "Camera 1"}, {"unicode", QString::fromUtf8("Kamera \xc3\xa4")}};
    for (const auto& row : rows) {
        const QByteArray level = corvana::TopicLevel(row.text);
        EXPECT_FALSE(level.contains('/') || level.contains('+') || level.contains('#') || level.startsWith('$'))
            << row.name;
        EXPECT_EQ(corvana::FromTopicLevel(level), row.text) << row.name;
    }
}

// With no port given, 1883 is used. Port 0, port 70000, a missing host and an empty string are all
// rejected; host and port are compared only when parsing succeeds.
TEST(SiteNames, BrokerAddressIsHostAndOptionalPort) {
    const struct {
        const char* name;
        QString text;
        bool ok;
        QString host;
        int port;
    } rows[] = {{"host only", "localhost", true, "localhost", 1883},
                {"host and port", "127.0.0.1:1884", true, "127.0.0.1", 1884},
                {"port zero", "localhost:0", false, "", 0},
                {"port too big", "localhost:70000", false, "", 0},
                {"no host", ":1883", false, "", 0},
                {"empty", "", false, "", 0}};
    for (const auto& row : rows) {
        SiteOptions options;
        QString error;
        EXPECT_EQ(corvana::ParseBrokerAddress(row.text, &options, &error), row.ok) << row.name;
        if (!row.ok) continue;
        EXPECT_EQ(options.brokerHost, row.host) << row.name;
        EXPECT_EQ(options.brokerPort, row.port) << row.name;
    }
}

}  // namespace
