/*
 * Drives one headless run of the host from its options. Prepare checks the output targets, opens
 * the frame sources, loads the plug-in libraries and resolves and writes module settings through a
 * ProfileOverlay; it then builds the HeadlessHost with its workspaces and modules and optionally
 * joins a site. Run starts the modules, hands source i to a FrameRunner for workspace i, and polls
 * on a local event loop to report recording errors, warn about idle modules, take dialog snapshots
 * and print progress until all runners finish. It then logs the final counts, builds per-workspace
 * reports, tears down the site link and the host, and turns errors into its result. Prepare must
 * succeed before Run; profile_ points, without owning, into the overlay that the host owns.
 */
#include "corvana/Session.h"

#include "corvana/HeadlessHost.h"
#include "corvana/PluginLoader.h"
#include "platform/ProfileStore.h"
#include "zorvex/ZImage.h"

#include "host/Workspace.h"
#include "ui/ControlId.h"
#include "ui/DockedDlg.h"

#include <sys/stat.h>
#include <unistd.h>
#include <QAbstractButton>
#include <QColor>
#include <QCoreApplication>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QImage>
#include <QJsonObject>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <algorithm>
#include <atomic>

namespace corvana {
namespace {

// Set by RequestStopFromSignal and read by the poll in Run; being atomic, a signal handler may
// write it while the interface thread reads it.
std::atomic<bool> g_stopFromSignal{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler's flag must be lock-free");

// Poll interval of Run's loop; progress lines come at most every kProgressMs and frame counts are
// logged every kFramesLogMs.
constexpr int kPollMs = 50;
constexpr qint64 kProgressMs = 250;
constexpr qint64 kFramesLogMs = 10'000;
constexpr int64_t kSnapshotEverySeconds = 10;  // of footage
// The buttons that unfold the main dialog's algorithm and trigger sections.
constexpr int kAlgorithmMoreId = 14520;
constexpr int kTriggerMoreId = 14521;
// Setting whose 0 makes the module listen to the sequence event and whose 1 makes it listen to
// captured camera images, as WriteSettings and WarnAboutSequenceSource use it.
const QString kSourceSetting = QStringLiteral("SourceFromCamera");
// Name of the library whose published settings --set is resolved against, and of the dialog
// CaptureReferences searches.
const QString kMotionDetection = QStringLiteral("Motion Detection");
// The "Capture" button of the absolute difference settings (a reference image from the next frame).
constexpr int kCaptureId = 14509;

// The nearest existing folder at or above `path`, or empty when something that is not a folder
// is in the way.
QString ExistingFolderAbove(const QString& path) {
    // Makes the path absolute and clean, then walks up through the parents until one exists; at
    // the root the parent equals the path itself, so the loop ends with empty. E.g.
    // "/data/run/snaps" with only "/data" existing gives "/data", but if "/data/run" is a regular
    // file the result is empty.
    QFileInfo info(QDir::cleanPath(QDir(path).absolutePath()));
    while (!info.exists()) {
        const QString parent = info.absolutePath();
        if (parent == info.absoluteFilePath()) return {};
        info = QFileInfo(parent);
    }
    return info.isDir() ? info.absoluteFilePath() : QString();
}

// A folder that does not exist yet still passes when its nearest existing ancestor is a folder
// that is writable and searchable.
bool CheckWritableFolder(const QString& what, const QString& folder, QString* error) {
    const QString existing = ExistingFolderAbove(folder);
    const QFileInfo info(existing);
    if (!existing.isEmpty() && info.isWritable() && info.isExecutable()) return true;
    *error = QStringLiteral("cannot write to the %1 '%2'").arg(what, folder);
    return false;
}

// An existing path must be a writable regular file; a new one needs an existing, writable,
// searchable parent folder, because intermediate folders are not counted as creatable here.
bool CheckWritableFile(const QString& what, const QString& file, QString* error) {
    const QFileInfo info(file);
    if (info.exists()) {
        if (info.isFile() && info.isWritable()) return true;
        *error = QStringLiteral("cannot write the %1 '%2'").arg(what, file);
        return false;
    }
    const QFileInfo folder(info.absolutePath());
    if (folder.isDir() && folder.isWritable() && folder.isExecutable()) return true;
    *error = QStringLiteral("cannot write the %1 '%2': its folder does not exist or is not writable").arg(what, file);
    return false;
}

// True when the two paths name one file: the same inode when both exist, else the same real path
// (symbolic links and ".." resolved in the part that exists).
QString RealPath(const QString& path) {
    // Only the parent folder is resolved; canonicalFilePath is empty when the parent does not
    // exist, and the path is then only made absolute and cleaned. The last component is kept as
    // named, so a link there is not followed.
    const QFileInfo info(path);
    const QString parent = QFileInfo(info.absolutePath()).canonicalFilePath();
    return parent.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : QDir(parent).filePath(info.fileName());
}

bool SameFile(const QString& a, const QString& b) {
    struct stat infoA {
    }, infoB{};
    // stat succeeds only when both paths exist; otherwise, as with a log not created yet, real
    // paths are compared, e.g. "logs/../run.log" and "./run.log" match when both parents resolve
    // to one folder.
    if (::stat(QFile::encodeName(a).constData(), &infoA) == 0 && ::stat(QFile::encodeName(b).constData(), &infoB) == 0)
        return infoA.st_dev == infoB.st_dev && infoA.st_ino == infoB.st_ino;
    return RealPath(a) == RealPath(b);
}

// True when `path` is inside the sequence `folder`, by their real paths (false when `folder` holds
// no sequence: opening it says so).
bool IsInsideSequence(const QString& path, const QString& folder) {
    // The folder must resolve and must hold index.csv; the added slash keeps "/seqA" from matching
    // "/seqAB/x".
    const QString realFolder = QFileInfo(folder).canonicalFilePath();
    return !realFolder.isEmpty() && QFileInfo(QDir(realFolder).filePath(QStringLiteral("index.csv"))).isFile() &&
           RealPath(path).startsWith(realFolder + QLatin1Char('/'));
}

QString FormatName(uint32_t format) { return QString::fromUtf16(ZImageFormatString(format)); }

QString Seconds(int64_t micros) {
    // E.g. 1 234 567 µs gives "1.23 s".
    return QString::number(static_cast<double>(micros) / 1e6, 'f', 2) + QStringLiteral(" s");
}

}  // namespace

Session::Session(SessionOptions options) : options_(std::move(options)) {}

Session::~Session() {
    // Order matters: runners stop first so no frames reach the modules, the log listener is
    // cleared before the site link stops so no line is published to a stopped link, and the host
    // goes last.
    for (auto& runner : runners_) runner->Stop();
    runners_.clear();
    if (site_ != nullptr) {  // no proxy handed to the host once it goes
        log_.SetListener({});
        site_->Stop();
    }
    host_.reset();
}

// Only sets the atomic flag, which keeps it usable from a signal handler; the next poll in Run
// stops the runners.
void Session::RequestStopFromSignal() { g_stopFromSignal = true; }

bool Session::StopRequestedFromSignal() { return g_stopFromSignal; }

// Read by the next poll in Run, which asks each runner to stop; the loop ends once all of them
// report finished.
void Session::Stop() { stopRequested_ = true; }

// ---- Prepare ----------------------------------------------------------------------------------

bool Session::Prepare(QString* error) {
    // The snapshots folder is checked first; an empty plug-in folder defaults to "plugins" beside
    // the executable before LoadLibraries looks there.
    if (!options_.snapshotsFolder.isEmpty() &&
        !CheckWritableFolder(QStringLiteral("snapshots folder"), options_.snapshotsFolder, error))
        return false;
    if (options_.pluginsFolder.isEmpty())
        options_.pluginsFolder = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("plugins"));
    if (!options_.site.site.isEmpty() && !CheckSiteFiles(options_.site, error)) return false;
    // Order matters: sources are opened before the memory check, which needs their formats, and
    // libraries are loaded before ResolveSettings, which needs their published settings. The first
    // failure ends Prepare with its message in *error.
    if (!CheckTargets(error) || !OpenSources(error) || !CheckPreTriggerMemory(error) || !LoadLibraries(error) ||
        !ResolveSettings(error))
        return false;
    // Without a settings file the store is built with its default constructor.
    auto stored = options_.settingsFile.isEmpty()
                      ? std::make_unique<platform::CSettingsProfileStore>()
                      : std::make_unique<platform::CSettingsProfileStore>(options_.settingsFile);
    if (!CheckSettingsFile(*stored, error)) return false;
    auto profile = std::make_unique<ProfileOverlay>(std::move(stored));
    // Non-owning pointer; the overlay moves into the host below, and Run clears this pointer
    // before the host is destroyed.
    profile_ = profile.get();
    if (!WriteSettings(*profile, error)) return false;
    // Reads through the overlay, so it sees the values WriteSettings has just written or
    // overridden.
    WarnAboutGrayLevels(*profile);
    // Each problem StoredSettingProblems finds in the motion detection library's stored settings
    // becomes one notice line per workspace.
    for (const auto& library : libraries_)
        if (notice_ && library->Name() == kMotionDetection)
            for (const WorkspaceSpec& workspace : options_.workspaces)
                for (const QString& line : StoredSettingProblems(*profile, workspace.name, library->Settings()))
                    notice_(line);
    if (!options_.logFile.isEmpty() && !log_.Open(options_.logFile, error)) return false;

    // After the loop libraries_ holds only moved-from entries, so it is cleared.
    host_ = std::make_unique<HeadlessHost>(std::move(profile), log_);
    for (const WorkspaceSpec& workspace : options_.workspaces) host_->AddWorkspace(workspace.name, options_.recording);
    for (auto& library : libraries_) host_->AddLibrary(std::move(library));
    libraries_.clear();
    // Modules are created before joining the site, because the link is started with the host's
    // workspaces and manager.
    return host_->CreateModules(error) && JoinSite(error);
}

bool Session::JoinSite(QString* error) {
    // Without a site name no link is made and site_ stays null, which both Run and the destructor
    // check.
    if (options_.site.site.isEmpty()) return true;
    // The link's notices come from its threads; the handler gets them on the interface thread.
    auto notice = notice_;
    // The handler is copied into the lambda and re-posted to the application object with a queued
    // connection; a notice is dropped when there is no handler or no application object.
    site_ = std::make_unique<SiteLink>(options_.site, [notice](const QString& line) {
        QCoreApplication* app = QCoreApplication::instance();
        if (notice && app != nullptr)
            QMetaObject::invokeMethod(
                app, [notice, line] { notice(line); }, Qt::QueuedConnection);
    });
    // A local workspace publishes its frame counts; any other gets an empty object. When several
    // modules are known, the last one's "detecting" and "measured" overwrite the earlier ones.
    site_->SetValueSource([](CWorkspace* workspace) {
        auto* local = dynamic_cast<HostWorkspace*>(workspace);
        if (local == nullptr) return QJsonObject{};
        QJsonObject value{{"delivered", static_cast<qint64>(local->FramesDelivered())},
                          {"recordingFrames", static_cast<qint64>(local->RecordingFrames())}};
        for (CModule* module : local->Modules()) {
            const ModuleProbe probe(module);
            if (!probe.Known()) continue;
            value.insert("detecting", probe.DetectionOn());
            value.insert("measured", static_cast<qint64>(probe.MeasuredFrames()));
        }
        return value;
    });
    // Proxies of hosts that join later are appended while the modules run.
    HeadlessHost* host = host_.get();
    site_->SetProxyListener([host](RemoteWorkspace* proxy) { host->AddRemoteWorkspace(proxy); });
    const std::vector<HostWorkspace*> own = host_->Workspaces();
    // The local workspaces are handed over as base-class pointers.
    if (!site_->Start(std::vector<CWorkspace*>(own.begin(), own.end()), &host_->Manager(), error)) return false;
    SiteLink* link = site_.get();
    // Set only after Start succeeds; from then on each log line is also published through the
    // link, which is why the listener is cleared before the link stops.
    log_.SetListener([link](const QString& workspace, const QByteArray& line) { link->PublishEvent(workspace, line); });
    return true;
}

bool Session::OpenSources(QString* error) {
    // One source per workspace spec, in order, so sources_[i] belongs to options_.workspaces[i];
    // the first that fails to open ends Prepare, and those opened before it stay in sources_.
    for (const WorkspaceSpec& workspace : options_.workspaces) {
        std::unique_ptr<FrameSource> source = MakeSource(workspace.source);
        if (!source->Open()) {
            *error = QStringLiteral("workspace '%1': %2").arg(workspace.name, source->LastError());
            return false;
        }
        sources_.push_back(std::move(source));
    }
    return true;
}

bool Session::CheckPreTriggerMemory(QString* error) {
    // Only pre/post recording with a non-zero pre-trigger length keeps frames in memory, so only
    // then is there anything to check.
    if (!options_.recording.prePost || options_.recording.preFrames == 0) return true;
    // Half the machine's memory for all the workspaces' rings together.
    const long pages = ::sysconf(_SC_PHYS_PAGES), pageSize = ::sysconf(_SC_PAGESIZE);
    // When the memory size cannot be read, no limit is applied.
    if (pages <= 0 || pageSize <= 0) return true;
    const uint64_t budget = static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize) / 2;
    // E.g. 16 000 000 000 bytes of memory give an 8 GB budget; with 2 workspaces each share is 4
    // GB, so 1920x1080 frames of 3 bytes per pixel (6 220 800 bytes) allow at most 643 pre-trigger
    // frames.
    const uint64_t share = budget / std::max<size_t>(sources_.size(), 1);
    for (size_t i = 0; i < sources_.size(); ++i) {
        const FrameFormat format = sources_[i]->Format();
        const uint64_t frameBytes = uint64_t{format.width} * format.height * ZImageBytesPerPixel(format.format);
        // A format whose frame size comes out as zero is not limited.
        if (frameBytes == 0 || uint64_t{options_.recording.preFrames} * frameBytes <= share) continue;
        const auto gigabytes = [](uint64_t bytes) { return QString::number(static_cast<double>(bytes) / 1e9, 'f', 1); };
        *error = QStringLiteral(
                     "--pre %1 keeps %2 GB of %3x%4 %5 frames in memory for workspace '%6'; %7 GB are "
                     "available (half the machine's memory, shared by the workspaces): at most %8 frames")
                     .arg(QString::number(options_.recording.preFrames),
                          gigabytes(options_.recording.preFrames * frameBytes), QString::number(format.width),
                          QString::number(format.height), FormatName(format.format), options_.workspaces[i].name,
                          gigabytes(share), QString::number(share / frameBytes));
        return false;
    }
    // The per-workspace share is kept in the recording options.
    options_.recording.preMemoryBudget = share;
    return true;
}

bool Session::LoadLibraries(QString* error) {
    if (!QFileInfo(options_.pluginsFolder).isDir()) {
        *error = QStringLiteral("no plug-in folder '%1'").arg(options_.pluginsFolder);
        return false;
    }
    // Libraries that cannot be loaded become "skipped" notices rather than errors; only an empty
    // result fails.
    libraries_ = LoadPlugins(options_.pluginsFolder, [this](const QString& line) {
        if (notice_) notice_(QStringLiteral("skipped: %1").arg(line));
    });
    if (!libraries_.empty()) return true;
    *error = QStringLiteral("no module library in '%1'").arg(options_.pluginsFolder);
    return false;
}

bool Session::CheckTargets(QString* error) const {
    // Each file the run writes must be a file of its own, and none of the files it reads: the log
    // would otherwise overwrite the settings or a video.
    std::vector<std::pair<QString, QString>> files;  // what, path
    if (!options_.settingsFile.isEmpty()) files.emplace_back(QStringLiteral("settings file"), options_.settingsFile);
    if (!options_.logFile.isEmpty()) files.emplace_back(QStringLiteral("log"), options_.logFile);
    // Only the first `outputs` entries (settings file, log) are written. Each is compared with
    // every later entry, so outputs are checked against each other and against file sources, while
    // two sources may share one file. Sequence sources are folders and are checked below.
    const size_t outputs = files.size();
    for (const WorkspaceSpec& workspace : options_.workspaces)
        if (!workspace.source.path.isEmpty() && workspace.source.kind != SourceSpec::Kind::Sequence)
            files.emplace_back(QStringLiteral("source of workspace '%1'").arg(workspace.name), workspace.source.path);
    for (size_t i = 0; i < outputs; ++i) {
        for (size_t j = i + 1; j < files.size(); ++j) {
            if (!SameFile(files[i].second, files[j].second)) continue;
            *error = QStringLiteral("the %1 and the %2 are the same file '%3'")
                         .arg(files[i].first, files[j].first, files[i].second);
            return false;
        }
        for (const WorkspaceSpec& workspace : options_.workspaces) {
            // A written file may not lie inside a sequence folder that is played either.
            if (workspace.source.kind != SourceSpec::Kind::Sequence ||
                !IsInsideSequence(files[i].second, workspace.source.path))
                continue;
            *error =
                QStringLiteral("the %1 '%2' is inside the sequence being played").arg(files[i].first, files[i].second);
            return false;
        }
    }
    // Then each output location must be writable.
    if (!options_.recording.outputFolder.isEmpty() &&
        !CheckWritableFolder(QStringLiteral("output folder"), options_.recording.outputFolder, error))
        return false;
    if (!options_.settingsFile.isEmpty() &&
        !CheckWritableFile(QStringLiteral("settings file"), options_.settingsFile, error))
        return false;
    return options_.logFile.isEmpty() || CheckWritableFile(QStringLiteral("log"), options_.logFile, error);
}

bool Session::ResolveSettings(QString* error) {
    // With no --set there is nothing to resolve; badSetting_ marks failures that come from the
    // assignments named on the command line.
    if (options_.settings.empty()) return true;
    const PluginLibrary* publisher = nullptr;
    // When several motion detection libraries publish settings, the last one is used.
    for (const auto& library : libraries_)
        if (library->Name() == kMotionDetection && !library->Settings().empty()) publisher = library.get();
    if (publisher == nullptr) {
        *error = QStringLiteral("no module library in '%1' publishes the settings that --set names")
                     .arg(options_.pluginsFolder);
        badSetting_ = true;
        return false;
    }
    for (SettingAssignment& assignment : options_.settings) {
        // Each assignment is resolved in place against the published settings; the first one that
        // fails stops with its error.
        if (ResolveSettingAssignment(publisher->Settings(), &assignment, error)) continue;
        badSetting_ = true;
        return false;
    }
    return true;
}

bool Session::WriteSettings(ProfileOverlay& profile, QString* error) {
    const std::vector<SettingAssignment>& assignments = options_.settings;
    if (options_.playback) {
        // Playback frames reach the module through the sequence event: it listens there for this
        // run, unless told otherwise. The stored setting stays as it is, whatever becomes of the run.
        for (const WorkspaceSpec& workspace : options_.workspaces) {
            // An assignment with an empty workspace counts for every workspace.
            const bool told = std::any_of(assignments.begin(), assignments.end(), [&](const SettingAssignment& a) {
                return a.name == kSourceSetting && (a.workspace.isEmpty() || a.workspace == workspace.name);
            });
            if (!told) profile.Override(ModuleSettingsSection(workspace.name), kSourceSetting, 0);
        }
    }
    // The overrides are in place before WriteModuleSettings runs.
    for (const WorkspaceSpec& workspace : options_.workspaces)
        if (!WriteModuleSettings(profile, workspace.name, assignments, error)) return false;
    return true;
}

void Session::WarnAboutGrayLevels(platform::CProfileStore& profile) const {
    if (!notice_) return;
    const QString minName = QStringLiteral("MinGrayLevel"), maxName = QStringLiteral("MaxGrayLevel");
    for (const WorkspaceSpec& workspace : options_.workspaces) {
        // Stored values only (tenths of a percent); one that was never stored has the module's default.
        const QString section = ModuleSettingsSection(workspace.name);
        // -1 marks a value never stored, and such a pair is skipped. E.g. 600 and 400 give
        // "MinGrayLevel (60 %) is above MaxGrayLevel (40 %)".
        const int32_t minGray = profile.GetProfileNumber(section, minName, -1);
        const int32_t maxGray = profile.GetProfileNumber(section, maxName, -1);
        if (minGray < 0 || maxGray < 0 || minGray <= maxGray) continue;
        notice_(QStringLiteral("workspace '%1': warning: %2 (%3 %) is above %4 (%5 %)")
                    .arg(workspace.name, minName, QString::number(minGray / 10.0), maxName,
                         QString::number(maxGray / 10.0)));
    }
}

// ---- Run --------------------------------------------------------------------------------------

bool Session::Run(QString* error) {
    if (host_ == nullptr) {
        *error = QStringLiteral("the session was not prepared");
        return false;
    }
    // Modules are started and waited for before detection is switched on and any dialog button is
    // clicked.
    host_->StartModules();
    host_->WaitUntilModulesReady();
    if (options_.detectOnStart) host_->SwitchDetectionOn();
    UnfoldDialogSections();
    // Per-workspace warning lists and already-warned idle bits are reset here, sized to the host's
    // workspaces.
    warnings_.assign(host_->Workspaces().size(), {});
    idleSaid_.assign(host_->Workspaces().size(), 0);
    WarnAboutSequenceSource();
    CaptureReferences();

    // Workspaces added after Prepare() (a window's playback workspace) have no source of ours.
    const std::vector<HostWorkspace*> workspaces = host_->Workspaces();
    frameRates_.clear();
    nextSnapshotSeconds_.assign(sources_.size(), kSnapshotEverySeconds);
    // Runner i pairs workspace i with source i; the sources move into the runners, so sources_ is
    // emptied afterwards.
    for (size_t i = 0; i < workspaces.size() && i < sources_.size(); ++i) {
        const FrameFormat format = sources_[i]->Format();
        frameRates_.push_back(format.frameRate);
        log_.Write(workspaces[i]->GetName(), QStringLiteral("source started"),
                   {{"source", DescribeSource(options_.workspaces[i].source)},
                    {"width", static_cast<qint64>(format.width)},
                    {"height", static_cast<qint64>(format.height)},
                    {"pixelFormat", FormatName(format.format)},
                    {"frameRate", format.frameRate}});
        runners_.push_back(std::make_unique<FrameRunner>(*workspaces[i], std::move(sources_[i]), options_.playback,
                                                         !options_.fast, options_.limits));
    }
    sources_.clear();
    errorsReported_.assign(runners_.size(), 0);
    lastFrames_.assign(runners_.size(), 0);
    rates_.assign(runners_.size(), 0.0);
    // Rate measurement starts now, in microseconds from the wall clock.
    lastRateMicros_ = QDateTime::currentMSecsSinceEpoch() * 1000;
    for (auto& runner : runners_) runner->Start();

    QEventLoop loop;
    QTimer poll;
    QElapsedTimer sinceProgress, sinceFramesLog;
    sinceProgress.start();
    sinceFramesLog.start();
    // Runs on this thread every kPollMs. Stop requests reach the runners, then errors, idle
    // reasons and snapshots are checked before the finish test, so the last poll still reports
    // them.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (stopRequested_ || g_stopFromSignal)
            for (auto& runner : runners_) runner->Stop();
        ReportRecordingErrors();
        WarnAboutIdleModules();
        TakeSnapshots(false);
        // all_of is true for an empty range, so a run without runners ends at its first poll.
        if (std::all_of(runners_.begin(), runners_.end(), [](const auto& runner) { return runner->Finished(); })) {
            loop.quit();
            return;
        }
        if (progress_ && sinceProgress.elapsed() >= kProgressMs) {
            sinceProgress.restart();
            progress_(ProgressLine());
        }
        if (sinceFramesLog.elapsed() >= kFramesLogMs) {
            sinceFramesLog.restart();
            LogFrames(QStringLiteral("frames"), false);
        }
    });
    poll.start(kPollMs);
    loop.exec();
    poll.stop();
    // After the loop the runners are joined and the checks run once more to catch anything since
    // the last poll; TakeSnapshots(true) adds the final picture.
    for (auto& runner : runners_) runner->Join();
    ReportRecordingErrors();
    WarnAboutIdleModules();
    TakeSnapshots(true);
    if (ended_) ended_();

    // Logs and reports are taken while the runners and the host still exist, since both are read.
    LogFrames(QStringLiteral("source ended"), true);
    CollectReports();
    runners_.clear();
    // Same teardown order as the destructor; profile_ is cleared before the host that owns the
    // overlay is destroyed.
    if (site_ != nullptr) {
        log_.SetListener({});
        site_->Stop();
    }
    host_->Shutdown();
    profile_ = nullptr;
    host_.reset();

    // The first workspace that ended in error decides *error; otherwise any counted recording
    // error fails the run, with a singular or a counted message.
    for (const WorkspaceReport& report : reports_) {
        if (report.reason != EndReason::Error) continue;
        *error = QStringLiteral("workspace '%1': %2").arg(report.name, report.error);
        return false;
    }
    if (recordingErrors_ == 0) return true;
    *error = recordingErrors_ == 1
                 ? QStringLiteral("a recording failed: frames the plug-in asked to record were not stored")
                 : QStringLiteral("%1 recording errors: frames the plug-in asked to record were not stored")
                       .arg(recordingErrors_);
    return false;
}

// ---- Snapshots ------------------------------------------------------------------------------

void Session::UnfoldDialogSections() {
    // Only needed when snapshots are taken, so that the pictures show the unfolded sections.
    if (options_.snapshotsFolder.isEmpty()) return;
    // The algorithm and trigger sections, by their buttons' control numbers, while they read "More>>".
    for (CDockedDlg* dialog : host_->DockedDialogs())
        for (int id : {kAlgorithmMoreId, kTriggerMoreId})
            if (auto* button = qobject_cast<QAbstractButton*>(dialog->Control(id));
                button != nullptr && button->isEnabled() && button->text() == QLatin1String("More>>"))
                button->click();
}

void Session::TakeSnapshots(bool final) {
    if (options_.snapshotsFolder.isEmpty()) return;
    const std::vector<HostWorkspace*> workspaces = host_->Workspaces();
    // Footage time is frames delivered divided by the source's frame rate. E.g. at 25 fps, 760
    // frames give 30.4 s, so marks 10, 20 and 30 are saved if not yet taken and the next mark
    // becomes 40. Without a known rate the time stays 0, so only the final picture is taken.
    for (size_t i = 0; i < workspaces.size() && i < nextSnapshotSeconds_.size(); ++i) {
        const double rate = i < frameRates_.size() ? frameRates_[i] : 0.0;
        const double seconds = rate > 0.0 ? static_cast<double>(workspaces[i]->FramesDelivered()) / rate : 0.0;
        // Each 10-second mark passed gets its picture; a fast run may pass several between two polls,
        // and the last of them after the last poll, just before its end.
        while (static_cast<double>(nextSnapshotSeconds_[i]) <= seconds) {
            SaveSnapshot(workspaces[i]->GetName(), nextSnapshotSeconds_[i]);
            nextSnapshotSeconds_[i] += kSnapshotEverySeconds;
        }
        // The final picture is named by the whole seconds reached, e.g. 30 for 30.4 s.
        if (final) SaveSnapshot(workspaces[i]->GetName(), static_cast<int64_t>(seconds));
    }
}

bool Session::SaveSnapshot(const QString& workspace, int64_t seconds) {
    // The workspace's docked dialogs, one below the other, in docking order.
    std::vector<QImage> pictures;
    int width = 0, height = 0;
    for (CDockedDlg* dialog : host_->DockedDialogs()) {
        CWorkspace* owner = dialog->GetWorkspace();
        if (owner == nullptr || owner->GetName() != workspace) continue;
        // The sheet is as wide as the widest picture and as tall as all of them together.
        pictures.push_back(dialog->grab().toImage());
        width = std::max(width, pictures.back().width());
        height += pictures.back().height();
    }
    if (pictures.empty()) return false;
    // Narrower pictures leave the light grey fill showing to their right.
    QImage sheet(width, height, QImage::Format_RGB32);
    sheet.fill(QColor(0xF0, 0xF0, 0xF0));
    {
        // The painter is scoped so that it ends before the image is saved.
        QPainter painter(&sheet);
        int y = 0;
        for (const QImage& picture : pictures) {
            painter.drawImage(0, y, picture);
            y += picture.height();
        }
    }
    QDir().mkpath(options_.snapshotsFolder);
    QString name = workspace;
    // Slashes become underscores so the name stays a single file; e.g. workspace "cam/1" at 20 s
    // gives "cam_1-20s.png".
    name.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    const QString file = QDir(options_.snapshotsFolder).filePath(QStringLiteral("%1-%2s.png").arg(name).arg(seconds));
    // A failed save is only a notice, not a run error.
    if (sheet.save(file, "PNG")) return true;
    if (notice_) notice_(QStringLiteral("cannot write the snapshot '%1'").arg(file));
    return false;
}

void Session::ReportRecordingErrors() {
    const std::vector<HostWorkspace*> workspaces = host_->Workspaces();
    // errorsReported_[i] counts the errors of workspace i already seen, so each call reports and
    // counts only the new tail of RecordingErrors.
    for (size_t i = 0; i < workspaces.size() && i < errorsReported_.size(); ++i) {
        const std::vector<QString> errors = workspaces[i]->RecordingErrors();
        for (size_t e = errorsReported_[i]; e < errors.size(); ++e) {
            ++recordingErrors_;
            if (notice_)
                notice_(QStringLiteral("workspace '%1': recording error: %2").arg(workspaces[i]->GetName(), errors[e]));
        }
        errorsReported_[i] = errors.size();
    }
}

void Session::LogFrames(const QString& event, bool withEnd) {
    const std::vector<HostWorkspace*> workspaces = host_->Workspaces();
    for (size_t i = 0; i < workspaces.size() && i < runners_.size(); ++i) {
        const int64_t dropped = workspaces[i]->FramesDropped();
        // A negative dropped count is unknown and is logged as null.
        QJsonObject fields{{"delivered", static_cast<qint64>(workspaces[i]->FramesDelivered())},
                           {"dropped", dropped < 0 ? QJsonValue() : QJsonValue(static_cast<qint64>(dropped))}};
        // Late and caught-up counts exist only for real-time runners; caughtUp and notTaken are
        // written only when above zero.
        if (runners_[i]->RealTime()) {
            fields.insert("late", static_cast<qint64>(runners_[i]->LateFrames()));
            if (const uint64_t caughtUp = runners_[i]->CaughtUpFrames(); caughtUp > 0)
                fields.insert("caughtUp", static_cast<qint64>(caughtUp));
        }
        if (const int64_t notTaken = workspaces[i]->FramesNotTaken(); notTaken > 0)
            fields.insert("notTaken", static_cast<qint64>(notTaken));
        // Only the final entry carries the end reason, and the error text when the reason is
        // Error.
        if (withEnd) {
            fields.insert("reason", EndReasonText(runners_[i]->Reason()));
            if (runners_[i]->Reason() == EndReason::Error) fields.insert("error", runners_[i]->Error());
        }
        log_.Write(workspaces[i]->GetName(), event, fields);
    }
}

void Session::CollectReports() {
    reports_.clear();
    const std::vector<HostWorkspace*> workspaces = host_->Workspaces();
    for (size_t i = 0; i < workspaces.size() && i < runners_.size(); ++i) {
        WorkspaceReport report;
        report.name = workspaces[i]->GetName();
        report.source = DescribeSource(options_.workspaces[i].source);
        report.format = runners_[i]->Source().Format();
        report.delivered = workspaces[i]->FramesDelivered();
        report.dropped = workspaces[i]->FramesDropped();
        report.notTaken = std::max<int64_t>(workspaces[i]->FramesNotTaken(), 0);
        report.playback = options_.playback;
        // late is -1 for a runner that is not real time, which SummaryText then leaves out;
        // notTaken is clamped at 0.
        report.late = runners_[i]->RealTime() ? static_cast<int64_t>(runners_[i]->LateFrames()) : -1;
        report.caughtUp = runners_[i]->CaughtUpFrames();
        report.firstFrameMicros = workspaces[i]->FirstFrameMicros();
        report.reason = runners_[i]->Reason();
        report.error = runners_[i]->Error();
        report.recordings = workspaces[i]->Recordings();
        if (i < warnings_.size()) report.warnings = warnings_[i];
        reports_.push_back(std::move(report));
    }
}

void Session::OverrideModuleSetting(const QString& workspace, const QString& name, int32_t value) {
    // Has effect only while profile_ points into the host's overlay, between Prepare and the end
    // of Run.
    if (profile_ != nullptr) profile_->Override(ModuleSettingsSection(workspace), name, value);
}

// ---- Warnings ---------------------------------------------------------------------------------

void Session::Warn(size_t workspace, const QString& text) {
    // A warning goes to the workspace's report list, the notice handler and the log; an index
    // beyond the host's workspaces is ignored.
    const std::vector<HostWorkspace*> workspaces = host_->Workspaces();
    if (workspace >= workspaces.size()) return;
    // Grows the lists for workspaces added after Run sized them.
    if (warnings_.size() < workspaces.size()) warnings_.resize(workspaces.size());
    warnings_[workspace].push_back(text);
    const QString name = workspaces[workspace]->GetName();
    if (notice_) notice_(QStringLiteral("workspace '%1': warning: %2").arg(name, text));
    log_.Write(name, QStringLiteral("warning"), {{"message", text}});
}

void Session::WarnAboutSequenceSource() {
    // In playback WriteSettings has already set the source for the run, so only live runs are
    // checked.
    if (options_.playback) return;
    // Live frames fire "On Image Captured"; a module set to "From Sequence" listens elsewhere.
    for (size_t i = 0; i < options_.workspaces.size(); ++i) {
        // Reads through the overlay with default 1, so an unset value counts as camera and gives
        // no warning; only a stored or assigned 0 warns.
        if (profile_->GetProfileNumber(ModuleSettingsSection(options_.workspaces[i].name), kSourceSetting, 1) != 0)
            continue;
        Warn(i, QStringLiteral("its stored source is \"From Sequence\" (SourceFromCamera=0) but its frames come "
                               "from a camera or file: nothing is measured (--set SourceFromCamera=1, or \"From "
                               "Camera\" in the dialog, listens to them)"));
    }
}

void Session::WarnAboutIdleModules() {
    const std::vector<HostWorkspace*> workspaces = host_->Workspaces();
    // idleSaid_ keeps, per workspace, the reason bits already warned about, so each reason is
    // warned once per run even if it clears and returns.
    if (idleSaid_.size() < workspaces.size()) idleSaid_.resize(workspaces.size(), 0);
    const QString reference = QStringLiteral(
        "absolute difference against the reference image measures nothing: %1 (--capture-reference, or the "
        "\"Capture\" button, takes one from the frames)");
    const std::pair<uint32_t, QString> reasons[] = {
        {MODULE_IDLE_NO_REFERENCE, reference.arg(QStringLiteral("no reference image is stored"))},
        {MODULE_IDLE_REFERENCE_MISMATCH,
         reference.arg(QStringLiteral("the stored reference image differs from the frames in size or pixel format"))},
        {MODULE_IDLE_ROI_OUTSIDE_FRAME, QStringLiteral("the region of interest lies outside the frame: nothing is "
                                                       "measured")}};
    for (size_t i = 0; i < workspaces.size(); ++i) {
        uint32_t idle = 0;
        // The reasons of all the workspace's modules are OR-ed together.
        for (CModule* module : workspaces[i]->Modules()) idle |= ModuleProbe(module).IdleReasons();
        for (const auto& [bit, text] : reasons) {
            if ((idle & bit) == 0 || (idleSaid_[i] & bit) != 0) continue;
            idleSaid_[i] |= bit;
            Warn(i, text);
        }
    }
}

void Session::CaptureReferences() {
    if (!options_.captureReference) return;
    // The "Capture" button of the absolute difference settings, a dialog nested in the docked
    // main dialog, which numbers its own controls. A click asks the module to take the next frame
    // as its reference image.
    const std::vector<HostWorkspace*> workspaces = host_->Workspaces();
    // The button is looked for, by control number, in the workspace's docked motion detection
    // dialog and in every dialog nested in it.
    for (size_t i = 0; i < workspaces.size() && i < options_.workspaces.size(); ++i) {
        bool pressed = false, found = false;
        for (CDockedDlg* dialog : host_->DockedDialogs()) {
            if (dialog->GetWorkspace() != workspaces[i] || dialog->GetDialogName() != kMotionDetection) continue;
            std::vector<const QWidget*> dialogs{dialog};
            for (QDialog* nested : dialog->findChildren<QDialog*>()) dialogs.push_back(nested);
            for (const QWidget* owner : dialogs) {
                auto* button = qobject_cast<QAbstractButton*>(ui::FindControl(owner, kCaptureId));
                if (button == nullptr) continue;
                found = true;
                // A disabled button still counts as found, so the warning can tell a disabled
                // button apart from a missing one.
                if (!button->isEnabled()) continue;
                button->click();
                pressed = true;
            }
        }
        if (pressed) continue;
        Warn(i, found ? QStringLiteral("--capture-reference: the \"Capture\" button is disabled: the absolute "
                                       "difference compares with the previous frame (RefByPrevious=1)")
                      : QStringLiteral("--capture-reference: no motion detection dialog with a \"Capture\" button"));
    }
}

QString Session::ProgressLine() {
    const int64_t now = QDateTime::currentMSecsSinceEpoch() * 1000;
    const std::vector<HostWorkspace*> workspaces =
        host_ != nullptr ? host_->Workspaces() : std::vector<HostWorkspace*>{};
    // Rates are recomputed at most once a second, over the whole time since the last measurement;
    // in between, the previous rate is shown. E.g. 300 frames over 1.2 s give 250.0 fps.
    const bool measure = now - lastRateMicros_ >= 1'000'000;
    QStringList parts;
    for (size_t i = 0; i < workspaces.size() && i < lastFrames_.size(); ++i) {
        const uint64_t frames = workspaces[i]->FramesDelivered();
        if (measure) {
            rates_[i] = static_cast<double>(frames - lastFrames_[i]) * 1e6 / static_cast<double>(now - lastRateMicros_);
            lastFrames_[i] = frames;
        }
        // A negative recording frame count is shown as "idle".
        const int64_t recording = workspaces[i]->RecordingFrames();
        parts << QStringLiteral("%1: %2 frames %3 fps %4")
                     .arg(workspaces[i]->GetName(), QString::number(frames), QString::number(rates_[i], 'f', 1),
                          recording >= 0 ? QStringLiteral("REC %1").arg(recording) : QStringLiteral("idle"));
    }
    if (measure) lastRateMicros_ = now;
    return parts.join(QStringLiteral(" | "));
}

// ---- Summary ----------------------------------------------------------------------------------

QString SummaryText(const std::vector<WorkspaceReport>& reports) {
    QString text = QStringLiteral("Times are seconds from each workspace's first frame, by the frames' timestamps.\n");
    for (const WorkspaceReport& report : reports) {
        QString format = QStringLiteral("%1x%2 %3")
                             .arg(QString::number(report.format.width), QString::number(report.format.height),
                                  FormatName(report.format.format));
        if (report.format.frameRate > 0.0)
            format += QStringLiteral(" at %1 fps").arg(report.format.frameRate, 0, 'g', 4);
        text += QStringLiteral("%1: %2; %3\n").arg(report.name, report.source, format);
        QString dropped = report.dropped < 0 ? QStringLiteral("dropped frames not known")
                                             : QStringLiteral("%1 dropped by the plug-in").arg(report.dropped);
        if (report.notTaken > 0)
            dropped += QStringLiteral(", %1 not taken by the plug-in (it listens to %2)")
                           .arg(QString::number(report.notTaken),
                                report.playback ? QStringLiteral("camera frames, not to sequences")
                                                : QStringLiteral("sequences, not to camera frames"));
        if (report.late >= 0) dropped += QStringLiteral(", %1 late for real time").arg(report.late);
        if (report.caughtUp > 0)
            dropped += QStringLiteral(", %1 waited for the plug-in").arg(report.caughtUp);
        text += QStringLiteral("  %1 frames delivered, %2; ended: %3")
                    .arg(QString::number(report.delivered), dropped, EndReasonText(report.reason));
        text += report.error.isEmpty() ? QStringLiteral("\n") : QStringLiteral(" (%1)\n").arg(report.error);
        for (const QString& warning : report.warnings) text += QStringLiteral("  warning: %1\n").arg(warning);
        if (report.recordings.empty()) text += QStringLiteral("  no recordings\n");
        // Recordings are numbered from 1 across all kinds of the workspace.
        int number = 0;
        for (const RecordingRecord& record : report.recordings) {
            // A recording that never started shows its attempt count and error instead of a span.
            if (!record.started) {
                text += QStringLiteral("  %1 %2: could not start (%3): %4\n")
                            .arg(record.kind, QString::number(++number),
                                 record.attempts == 1 ? QStringLiteral("once")
                                                      : QStringLiteral("%1 times").arg(record.attempts),
                                 record.error);
                continue;
            }
            QString span = QStringLiteral("no frames");
            // Times are taken from the workspace's first frame, and a negative timestamp on either
            // side gives "no frames". E.g. a first frame at 5 000 000 µs and a recording from 7
            // 500 000 to 9 000 000 µs print "2.50 s to 4.00 s".
            if (record.firstMicros >= 0 && report.firstFrameMicros >= 0)
                span = QStringLiteral("%1 to %2")
                           .arg(Seconds(record.firstMicros - report.firstFrameMicros),
                                Seconds(record.lastMicros - report.firstFrameMicros));
            text += QStringLiteral("  %1 %2: %3, %4 frames, %5 bookmarks, stopped: %6\n")
                        .arg(record.kind, QString::number(++number), span, QString::number(record.frames),
                             QString::number(record.bookmarks), record.stopReason);
            text += QStringLiteral("     %1\n").arg(QDir::toNativeSeparators(record.folder));
            // A recording error also gives the number of frames that were not stored.
            if (!record.error.isEmpty())
                text +=
                    QStringLiteral("     error: %1 (%2 not stored)\n")
                        .arg(record.error, record.framesLost == 1 ? QStringLiteral("1 frame")
                                                                  : QStringLiteral("%1 frames").arg(record.framesLost));
        }
    }
    return text;
}

}  // namespace corvana
