// `corvana site`'s listing, from what a real mosquitto broker (127.0.0.1) keeps for a site.

#include "BrokerTestSupport.h"
#include "NullWorkspace.h"
#include "corvana/SiteListing.h"
#include "script/SetupManager.h"

#include <gtest/gtest.h>

namespace {

using corvana::SiteOptions;
using site_test::Broker;
using site_test::WaitFor;

// A local workspace that can always start a recording.
class IdleWorkspace final : public NullWorkspace {
public:
    // Every override answers a fixed value, so the listing shows the same workspace state no
    // matter when it is read.
    explicit IdleWorkspace(QString name) : name_(std::move(name)) {}
    QString GetName() override { return name_; }
    bool IsActive() override { return true; }
    bool CanStartRecording() override { return true; }

private:
    QString name_;
};

SiteOptions Options(const Broker& broker, const QString& site, const QString& host) {
    SiteOptions options;
    options.site = site;
    options.host = host;
    options.brokerHost = QStringLiteral("127.0.0.1");
    options.brokerPort = broker.Port();
    options.peerWait = std::chrono::milliseconds(300);
    return options;
}

// A failed listing only records a non-fatal expectation with the error and returns the text as it
// stands, so a WaitFor poll keeps trying instead of aborting the test.
QString List(const Broker& broker, const QString& site) {
    QString text, error;
    EXPECT_TRUE(corvana::ListSite(Options(broker, site, {}), &text, &error)) << error.toStdString();
    return text;
}

TEST(SiteListing, ListsHostsWorkspacesAndStatesOfEverySiteOrOne) {
    Broker broker;
    ASSERT_NE(broker.Port(), 0);
    CSetupManager manager(nullptr);
    IdleWorkspace north("Gate 1"), south("Dock/2");
    // Two links on different sites, "yard" and "port", share one broker, so a listing with no site
    // must show both.
    corvana::SiteLink a(Options(broker, "yard", "north"), nullptr), b(Options(broker, "port", "south"), nullptr);
    QString error;
    ASSERT_TRUE(a.Start({&north}, &manager, &error));
    ASSERT_TRUE(b.Start({&south}, &manager, &error));
    // Announcements reach the broker asynchronously; only b's workspace is polled for, and the
    // exact comparisons below rely on a's having arrived by then as well.
    ASSERT_TRUE(WaitFor([&] { return List(broker, {}).contains("Dock/2"); }));

    // Sites come out ordered by name: "port" is listed before "yard" although yard's host started
    // first.
    EXPECT_EQ(List(broker, {}),
              "site port\n"
              "  south: online\n"
              "    Dock/2: idle (can start)\n"
              "site yard\n"
              "  north: online\n"
              "    Gate 1: idle (can start)\n");
    EXPECT_EQ(List(broker, "yard"),
              "site yard\n"
              "  north: online\n"
              "    Gate 1: idle (can start)\n");
    a.Stop();  // a host that left can do nothing more, whatever it last announced
    // After Stop the same workspace loses "(can start)" even though IdleWorkspace still answers
    // true, because its host is now shown offline.
    EXPECT_EQ(List(broker, "yard"),
              "site yard\n"
              "  north: offline\n"
              "    Gate 1: idle\n");
    // An unknown site is not an error: ListSite still succeeds, as List expects, and reports the
    // empty result as text.
    EXPECT_EQ(List(broker, "elsewhere"), "no site on this broker\n");
}

TEST(SiteListing, UnreachableBrokerIsAnError) {
    Broker broker;
    ASSERT_NE(broker.Port(), 0);
    // The broker first gave out a port, so the options still point at it, but nothing listens
    // there any more.
    broker.Kill();
    QString text, error;
    EXPECT_FALSE(corvana::ListSite(Options(broker, {}, {}), &text, &error));
    // The error names the broker's address followed by a colon and its port.
    EXPECT_TRUE(error.contains("cannot reach the broker 127.0.0.1:")) << error.toStdString();
}

}  // namespace
