// corvana_soak SECONDS FOLDER: the soak run of scripts/soak. The real host (Session, with the real
// plug-in loaded from the build's plug-in folder) runs the demo scene in real time in two
// workspaces that record with pre/post, while a driver changes settings through the plug-in's real
// dialog controls with QTest, every few hundred frames, one workspace after the other: Detect off
// and on, the measure, the mean gray threshold, the reference image (Capture, then back to the
// previous frame) and the ROI (typed into the ROI dialog, Apply). Finished recordings are counted
// and removed, so a long soak does not fill the disk. FOLDER receives the settings, the event log
// and the recordings.
//
// Prints "soak: start|middle|end ..." lines with frames, recordings, drops and resident memory.
// Exit code 0; 1 when the run failed (a source or recording error); 3 when the resident memory
// grew over the second half by more than the bound (a leak); 2 for bad arguments.
#include "corvana/HeadlessHost.h"
#include "corvana/HostWorkspace.h"
#include "corvana/Session.h"
#include "ui/ControlId.h"
#include "ui/DockedDlg.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <set>

namespace {

using corvana::HostWorkspace;
using corvana::Session;
using corvana::SessionOptions;

constexpr uint64_t kActionEveryFrames = 150;  // 5 s of footage at 30 fps
constexpr int kPollMs = 200;
constexpr int kSteps = 7;  // the driver's actions, in turn (Driver::Act)
// Resident memory may grow over the second half by this much at most: the first half has filled
// the caches, pools and the sanitizer's quarantine.
constexpr int64_t kGrowthBoundBytes = 64 << 20;
constexpr int kGrowthBoundPercent = 10;

// Control numbers of the plug-in's dialogs.
constexpr int kDetect = 14551, kAlgorithm = 14502, kRoiMore = 14501;                          // main dialog
constexpr int kMeanGrayTrackbar = 14539;                                                      // mean gray section
constexpr int kUsePrevious = 14523, kUseConstant = 14524, kCapture = 14509;                   // absolute difference
constexpr int kRoiX = 14564, kRoiY = 14565, kRoiW = 14566, kRoiH = 14567, kRoiApply = 14568;  // ROI dialog

int64_t ResidentBytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

// The control `id` of type T in `dialog` or in a dialog nested in it (which numbers its own
// controls; numbers repeat between them).
template <typename T>
T* Find(QWidget* dialog, int id) {
    if (dialog == nullptr) return nullptr;
    if (auto* control = qobject_cast<T*>(ui::FindControl(dialog, id))) return control;
    for (QDialog* nested : dialog->findChildren<QDialog*>())
        if (auto* control = qobject_cast<T*>(ui::FindControl(nested, id))) return control;
    return nullptr;
}

class Driver {
public:
    Driver(Session& session, double seconds) : session_(session), seconds_(seconds) {}

    void Start() {
        clock_.start();
        QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
        timer_.start(kPollMs);
    }
    void Stop() { timer_.stop(); }

    // Prints one report line and keeps its resident memory.
    int64_t Report(const char* when) {
        const int64_t rss = ResidentBytes();
        QStringList frames, recordings, dropped;
        for (HostWorkspace* workspace : Workspaces()) {
            frames << QString::number(workspace->FramesDelivered());
            recordings << QString::number(workspace->Recordings().size());
            dropped << QString::number(workspace->FramesDropped());
        }
        std::printf("soak: %-6s %7.1f s  frames %s  recordings %s  dropped %s  actions %d  rss %.1f MB\n", when,
                    static_cast<double>(clock_.elapsed()) / 1000.0, qPrintable(frames.join('/')),
                    qPrintable(recordings.join('/')), qPrintable(dropped.join('/')), actions_,
                    static_cast<double>(rss) / (1 << 20));
        std::fflush(stdout);
        return rss;
    }

    int64_t middleRss = -1;

private:
    std::vector<HostWorkspace*> Workspaces() const {
        corvana::HeadlessHost* host = session_.Host();
        return host != nullptr ? host->Workspaces() : std::vector<HostWorkspace*>{};
    }

    void Tick() {
        const std::vector<HostWorkspace*> workspaces = Workspaces();
        if (workspaces.empty()) return;
        const uint64_t frames = workspaces[0]->FramesDelivered();
        if (!started_ && frames > 0) {
            started_ = true;
            Report("start");
        }
        if (middleRss < 0 && static_cast<double>(clock_.elapsed()) >= seconds_ * 500.0) middleRss = Report("middle");
        if (frames >= nextAction_) {
            nextAction_ = frames + kActionEveryFrames;
            Act(workspaces);
        }
        RemoveFinishedRecordings(workspaces);
    }

    CDockedDlg* DialogOf(HostWorkspace* workspace, int controlId) const {
        for (CDockedDlg* dialog : session_.Host()->DockedDialogs())
            if (dialog->GetWorkspace() == workspace && ui::FindControl(dialog, controlId) != nullptr) return dialog;
        return nullptr;
    }

    void Click(QAbstractButton* button) {
        if (button != nullptr && button->isEnabled()) QTest::mouseClick(button, Qt::LeftButton);
    }

    void Type(QLineEdit* edit, int value) {
        if (edit == nullptr) return;
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QString::number(value));
    }

    void Act(const std::vector<HostWorkspace*>& workspaces) {
        HostWorkspace* workspace = workspaces[static_cast<size_t>(actions_ / kSteps) % workspaces.size()];
        const int step = actions_ % kSteps;
        ++actions_;
        CDockedDlg* main = DialogOf(workspace, kDetect);
        if (main == nullptr) return;
        auto* detect = Find<QAbstractButton>(main, kDetect);
        if (step <= 1) {  // Detect off for a while, then on again
            Click(detect);
            return;
        }
        // The settings are locked while detecting: off, the change, on again, as a user does.
        const bool detecting = detect != nullptr && detect->text() == QLatin1String("Detect Off");
        if (detecting) Click(detect);
        Change(workspace, main, step);
        if (detecting) Click(detect);
    }

    void Change(HostWorkspace* workspace, CDockedDlg* main, int step) {
        switch (step) {
        case 2:  // the next measure
            if (auto* list = Find<QComboBox>(main, kAlgorithm))
                QTest::keyClick(list, list->currentIndex() + 1 < list->count() ? Qt::Key_Down : Qt::Key_Home);
            break;
        case 3:  // the mean gray threshold, up or down a page
            if (auto* trackbar = Find<QSlider>(main, kMeanGrayTrackbar))
                QTest::keyClick(trackbar, (actions_ / kSteps) % 2 == 0 ? Qt::Key_PageUp : Qt::Key_PageDown);
            break;
        case 4:  // a constant reference, captured from the next frame
            Click(Find<QAbstractButton>(main, kUseConstant));
            Click(Find<QAbstractButton>(main, kCapture));
            break;
        case 5:  // back to the previous frame
            Click(Find<QAbstractButton>(main, kUsePrevious));
            break;
        case 6: {  // another ROI, typed into the ROI dialog
            CDockedDlg* roi = DialogOf(workspace, kRoiApply);
            if (roi == nullptr) {
                Click(Find<QAbstractButton>(main, kRoiMore));  // shows the ROI dialog
                roi = DialogOf(workspace, kRoiApply);
            }
            if (roi == nullptr) break;
            const bool wide = (actions_ / kSteps) % 2 == 0;
            Type(Find<QLineEdit>(roi, kRoiX), wide ? 20 : 80);
            Type(Find<QLineEdit>(roi, kRoiY), wide ? 20 : 60);
            Type(Find<QLineEdit>(roi, kRoiW), wide ? 280 : 120);
            Type(Find<QLineEdit>(roi, kRoiH), wide ? 200 : 100);
            Click(Find<QAbstractButton>(roi, kRoiApply));
            break;
        }
        default: break;
        }
    }

    void RemoveFinishedRecordings(const std::vector<HostWorkspace*>& workspaces) {
        for (HostWorkspace* workspace : workspaces)
            for (const corvana::RecordingRecord& record : workspace->Recordings())
                if (!record.open && record.started && removed_.insert(record.folder).second)
                    QDir(record.folder).removeRecursively();
    }

    Session& session_;
    double seconds_;
    QTimer timer_;
    QElapsedTimer clock_;
    bool started_ = false;
    uint64_t nextAction_ = kActionEveryFrames;
    int actions_ = 0;
    std::set<QString> removed_;
};

void Set(SessionOptions& options, const QString& text) {
    corvana::SettingAssignment assignment;
    QString error;
    if (corvana::ParseSettingAssignment(text, &assignment, &error)) options.settings.push_back(assignment);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const double seconds = argc == 3 ? QString::fromLocal8Bit(argv[1]).toDouble() : 0.0;
    if (seconds <= 0.0) {
        std::fprintf(stderr, "usage: corvana_soak SECONDS FOLDER\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[2]));
    if (!folder.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "corvana_soak: cannot make the folder '%s'\n", argv[2]);
        return 1;
    }

    SessionOptions options;
    for (const auto& [name, seed] : {std::pair<const char*, uint64_t>{"Soak A", 1}, {"Soak B", 2}}) {
        corvana::SourceSpec source;
        source.demo.width = 320;
        source.demo.height = 240;
        source.demo.seed = seed;
        options.workspaces.push_back({QString::fromLatin1(name), source});
    }
    options.pluginsFolder = QStringLiteral(CORVANA_PLUGINS_DIR);
    options.settingsFile = folder.filePath(QStringLiteral("settings.ini"));
    options.logFile = folder.filePath(QStringLiteral("log.jsonl"));
    options.recording.outputFolder = folder.filePath(QStringLiteral("out"));
    options.recording.prePost = true;
    options.recording.preFrames = 15;
    options.recording.postFrames = 15;
    options.limits.seconds = seconds;
    // Pre/post continuous on the absolute difference with the previous frame in the ROI.
    for (const char* setting :
         {"TriggerType=3", "TriggerFrames=2", "MotionDetectionMode=1", "RefByPrevious=1", "AbsDiffThreshold=10",
          "MonitorThresholdRelate=1", "OffsetX=40", "OffsetY=30", "Width=240", "Height=180"})
        Set(options, QString::fromLatin1(setting));

    Session session(options);
    session.SetNoticeHandler([](const QString& line) { std::fprintf(stderr, "corvana_soak: %s\n", qPrintable(line)); });
    QString error;
    if (!session.Prepare(&error)) {
        std::fprintf(stderr, "corvana_soak: %s\n", qPrintable(error));
        return 1;
    }
    Driver driver(session, seconds);
    int64_t endRss = -1;
    session.SetEndedHandler([&] {
        driver.Stop();
        endRss = driver.Report("end");
    });
    driver.Start();
    const bool ok = session.Run(&error);
    // Not the whole summary: a long soak makes thousands of recordings.
    for (const corvana::WorkspaceReport& report : session.Reports())
        std::printf("soak: %s: %llu frames, %lld dropped, %zu recordings, ended: %s\n", qPrintable(report.name),
                    static_cast<unsigned long long>(report.delivered), static_cast<long long>(report.dropped),
                    report.recordings.size(), qPrintable(corvana::EndReasonText(report.reason)));
    if (!ok) {
        std::fprintf(stderr, "corvana_soak: %s\n", qPrintable(error));
        return 1;
    }
    const int64_t bound = driver.middleRss + driver.middleRss * kGrowthBoundPercent / 100 + kGrowthBoundBytes;
    if (driver.middleRss > 0 && endRss > bound) {
        std::fprintf(
            stderr, "corvana_soak: resident memory grew from %.1f MB to %.1f MB over the second half (bound %.1f MB)\n",
            static_cast<double>(driver.middleRss) / (1 << 20), static_cast<double>(endRss) / (1 << 20),
            static_cast<double>(bound) / (1 << 20));
        return 3;
    }
    std::printf("soak: passed (resident memory at the end %.1f MB, bound %.1f MB)\n",
                static_cast<double>(endRss) / (1 << 20), static_cast<double>(bound) / (1 << 20));
    return 0;
}
