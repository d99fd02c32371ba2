// What the site link costs a host: the detection frame rate of `corvana run` (the demo scene,
// the real plug-in detecting, frames as fast as it takes them) with the link off and with it on,
// joined to a site through a mosquitto broker on 127.0.0.1 that has one other host (this
// process) with one workspace. The two kinds of run alternate, round by round, so that a load
// that comes and goes on the machine falls on both alike. Two rates per run:
//   - wall: delivered frames over the time from "source started" to "source ended" in its event
//     log (the link's start, before the first frame, is not counted);
//   - CPU: delivered frames over the processor time the whole process used (the link's threads
//     included), which other load on a shared machine disturbs far less.
// Prints each round, the medians and their ratios on/off. Goal: no measurable cost (ratios
// within the rounds' own spread of 1).
//
//   site_cost_bench [--rounds N] [--frames N]     (defaults 7 and 2000)

#include "BrokerTestSupport.h"
#include "NullWorkspace.h"
#include "corvana/SiteLink.h"
#include "script/SetupManager.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

namespace {

// The other host of the site: one idle workspace.
class IdleWorkspace final : public NullWorkspace {
public:
    QString GetName() override { return QStringLiteral("Cam"); }
    bool IsActive() override { return true; }
    bool CanStartRecording() override { return true; }
};

struct Rates {
    double wall = 0.0;  // frames a second
    double cpu = 0.0;   // frames a processor second
};

// The rates of one run; zero when the run failed.
Rates RunRates(const QTemporaryDir& dir, int round, bool linked, int frames, const site_test::Broker& broker) {
    const QString name = QStringLiteral("%1-%2").arg(linked ? "on" : "off").arg(round);
    const QString log = dir.filePath(name + ".jsonl");
    QStringList arguments{"run",
                          "--workspace",
                          "Cam=demo:seed=1,size=640x480,fps=25",
                          "--plugins",
                          CORVANA_PLUGINS_DIR,
                          "--settings",
                          dir.filePath(name + ".ini"),
                          "--output",
                          dir.filePath("out-" + name),
                          "--log",
                          log,
                          "--frames",
                          QString::number(frames),
                          "--fast",
                          "--set",
                          "MotionDetectionMode=1",
                          "--set",
                          "RefByPrevious=1",
                          "--set",
                          "Broadcast=1",
                          "--set",
                          "TriggerType=0"};
    if (linked)
        arguments << "--site"
                  << "bench"
                  << "--broker" << broker.Address() << "--site-host"
                  << "A";
    site_test::Spawned::Options options;
    options.workingDirectory = dir.path();
    options.errorFile = dir.filePath(name + ".err");
    options.setEnv["XDG_DATA_HOME"] = dir.filePath("data");
    options.unsetEnv << "CORVANA_DEBUG";
    site_test::Spawned run(QStringLiteral(CORVANA_EXE), arguments, options);
    if (!run.WaitForFinished(std::chrono::minutes(5)) || run.ExitCode() != 0 || run.CpuSeconds() <= 0.0) return {};

    QFile file(log);
    if (!file.open(QIODevice::ReadOnly)) return {};
    qint64 started = -1, ended = -1, delivered = 0;
    while (!file.atEnd()) {
        const QJsonObject line = QJsonDocument::fromJson(file.readLine()).object();
        const qint64 time = QDateTime::fromString(line.value("time").toString(), Qt::ISODateWithMs).toMSecsSinceEpoch();
        if (line.value("event") == QLatin1String("source started")) started = time;
        if (line.value("event") == QLatin1String("source ended")) {
            ended = time;
            delivered = line.value("delivered").toInteger();
        }
    }
    if (started < 0 || ended <= started) return {};
    return {1000.0 * static_cast<double>(delivered) / static_cast<double>(ended - started),
            static_cast<double>(delivered) / run.CpuSeconds()};
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int rounds = 7, frames = 2000;
    for (int i = 1; i + 1 < argc; ++i) {
        if (QByteArray(argv[i]) == "--rounds")
            rounds = std::max(1, atoi(argv[++i]));
        else if (QByteArray(argv[i]) == "--frames")
            frames = std::max(10, atoi(argv[++i]));
    }

    site_test::Broker broker;
    if (broker.Port() == 0) {
        std::fprintf(stderr, "site_cost_bench: mosquitto did not start\n");
        return 1;
    }
    CSetupManager manager(nullptr);
    IdleWorkspace cam;
    corvana::SiteOptions site;
    site.site = QStringLiteral("bench");
    site.host = QStringLiteral("B");
    site.brokerHost = QStringLiteral("127.0.0.1");
    site.brokerPort = broker.Port();
    corvana::SiteLink other(site, nullptr);
    QString error;
    if (!other.Start({&cam}, &manager, &error) || !site_test::WaitFor([&] { return other.Connected(); })) {
        std::fprintf(stderr, "site_cost_bench: the other host did not join: %s\n", qPrintable(error));
        return 1;
    }

    QTemporaryDir dir;
    std::vector<double> wallOff, wallOn, cpuOff, cpuOn;
    for (int round = 0; round < rounds; ++round) {
        Rates rates[2];  // off, on; which goes first alternates
        for (int k = 0; k < 2; ++k) {
            const bool linked = (k == 1) != (round % 2 == 1);
            rates[linked ? 1 : 0] = RunRates(dir, round, linked, frames, broker);
        }
        if (rates[0].wall <= 0.0 || rates[1].wall <= 0.0) {
            std::fprintf(stderr, "site_cost_bench: a run of round %d failed (see its .err in %s)\n", round + 1,
                         qPrintable(dir.path()));
            dir.setAutoRemove(false);
            return 1;
        }
        wallOff.push_back(rates[0].wall);
        wallOn.push_back(rates[1].wall);
        cpuOff.push_back(rates[0].cpu);
        cpuOn.push_back(rates[1].cpu);
        std::printf("round %d: wall %.1f / %.1f fps, CPU %.1f / %.1f frames per CPU second (off / on)\n", round + 1,
                    rates[0].wall, rates[1].wall, rates[0].cpu, rates[1].cpu);
        std::fflush(stdout);
    }
    std::vector<double> wallRatios, cpuRatios;
    for (size_t i = 0; i < wallOff.size(); ++i) {
        wallRatios.push_back(wallOn[i] / wallOff[i]);
        cpuRatios.push_back(cpuOn[i] / cpuOff[i]);
    }
    const auto spread = [](const std::vector<double>& ratios) {
        return std::make_pair(*std::min_element(ratios.begin(), ratios.end()),
                              *std::max_element(ratios.begin(), ratios.end()));
    };
    std::printf(
        "site link cost, `corvana run --fast` on the 640x480 demo scene, %d frames a run, %d rounds "
        "(medians off / on; on/off of the medians; median and range of the rounds' on/off):\n",
        frames, rounds);
    std::printf("  detection frame rate, wall clock: %.1f / %.1f fps; %.3f; %.3f in %.3f..%.3f\n", Median(wallOff),
                Median(wallOn), Median(wallOn) / Median(wallOff), Median(wallRatios), spread(wallRatios).first,
                spread(wallRatios).second);
    std::printf("  frames per CPU second:            %.1f / %.1f; %.3f; %.3f in %.3f..%.3f\n", Median(cpuOff),
                Median(cpuOn), Median(cpuOn) / Median(cpuOff), Median(cpuRatios), spread(cpuRatios).first,
                spread(cpuRatios).second);
    other.Stop();
    return 0;
}
