// Trigger-to-recording-start latency across a site: host A's proxy of host B's workspace asks for
// a recording, B's link runs it on B's real workspace, which opens a sequence folder. Measured
// from the proxy call on A to the end of StartRecording on B, over a mosquitto broker on
// 127.0.0.1 that the benchmark starts on a free port; median and 99th percentile. Goal: p99 under
// 50 ms.
//
//   site_bench [--triggers N]     (default 300)

#include "BrokerTestSupport.h"
#include "corvana/EventLog.h"
#include "corvana/HostWorkspace.h"
#include "corvana/SiteLink.h"
#include "script/SetupManager.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// B's workspace as the link sees it: the real one, noting when a recording start has finished.
class TimedWorkspace final : public CWorkspace {
public:
    explicit TimedWorkspace(corvana::HostWorkspace& real) : real_(real) {}
    std::atomic<int64_t> startedNanos{0};

    void Notification4() override {}
    void Notification5() override {}
    void Notification27() override {}
    CModule* FindModule(const QString& name) override { return real_.FindModule(name); }
    CSetupManager* GetSetupManager() override { return real_.GetSetupManager(); }
    QString GetName() override { return real_.GetName(); }
    int QueryState() override { return real_.QueryState(); }
    void EndModuleAccess() override {}
    ZSequence* GetSequence() override { return real_.GetSequence(); }
    void AddSequenceEvent(const CSequenceEvent& event) override { real_.AddSequenceEvent(event); }
    bool IsActive() override { return true; }
    bool CanStartRecording() override { return real_.CanStartRecording(); }
    bool CanStopRecording() override { return real_.CanStopRecording(); }
    void StartRecording() override {
        real_.StartRecording();
        startedNanos = Clock::now().time_since_epoch().count();
    }
    void StopRecording() override { real_.StopRecording(); }
    bool CanTriggerPrePost() override { return real_.CanTriggerPrePost(); }
    void TriggerPrePost() override { real_.TriggerPrePost(); }

private:
    corvana::HostWorkspace& real_;
};

corvana::SiteOptions Options(const site_test::Broker& broker, const char* host) {
    corvana::SiteOptions options;
    options.site = QStringLiteral("bench");
    options.host = QString::fromLatin1(host);
    options.brokerHost = QStringLiteral("127.0.0.1");
    options.brokerPort = broker.Port();
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int triggers = 300;
    for (int i = 1; i + 1 < argc; ++i)
        if (QByteArray(argv[i]) == "--triggers") triggers = std::max(1, atoi(argv[++i]));

    site_test::Broker broker;
    if (broker.Port() == 0) {
        std::fprintf(stderr, "site_bench: mosquitto did not start\n");
        return 1;
    }
    QTemporaryDir dir;
    corvana::EventLog log;
    CSetupManager managerA(nullptr), managerB(nullptr);
    corvana::RecordingOptions recording;
    recording.outputFolder = dir.filePath("out");
    corvana::HostWorkspace realB(QStringLiteral("Cam"), &managerB, recording, log);
    TimedWorkspace camB(realB);
    corvana::HostWorkspace camA(QStringLiteral("Cam"), &managerA, recording, log);

    QString error;
    corvana::SiteLink b(Options(broker, "B"), nullptr);
    if (!b.Start({&camB}, &managerB, &error) || !site_test::WaitFor([&] { return b.Connected(); })) {
        std::fprintf(stderr, "site_bench: host B did not join: %s\n", qPrintable(error));
        return 1;
    }
    corvana::SiteLink a(Options(broker, "A"), nullptr);
    if (!a.Start({&camA}, &managerA, &error) || a.Proxies().size() != 1) {
        std::fprintf(stderr, "site_bench: host A does not see B\n");
        return 1;
    }
    CWorkspace& proxy = *a.Proxies().front();

    std::vector<double> millis;
    for (int i = 0; i < triggers; ++i) {
        camB.startedNanos = 0;
        const auto sent = Clock::now();
        proxy.StartRecording();
        if (!site_test::WaitFor([&] { return camB.startedNanos != 0; }, std::chrono::seconds(5))) {
            std::fprintf(stderr, "site_bench: trigger %d did not arrive\n", i);
            return 1;
        }
        millis.push_back(static_cast<double>(camB.startedNanos - sent.time_since_epoch().count()) / 1e6);
        realB.StopRecording();  // locally, for the next trigger
    }
    std::sort(millis.begin(), millis.end());
    const auto at = [&](double q) {
        return millis[std::min(millis.size() - 1, static_cast<size_t>(q * millis.size()))];
    };
    std::printf(
        "site trigger-to-recording-start over loopback, %d triggers: median %.2f ms, p99 %.2f ms, max %.2f ms "
        "(goal: p99 < 50 ms)\n",
        triggers, at(0.5), at(0.99), millis.back());
    a.Stop();
    b.Stop();
    realB.FinishRecording();
    camA.FinishRecording();
    return at(0.99) < 50.0 ? 0 : 2;
}
