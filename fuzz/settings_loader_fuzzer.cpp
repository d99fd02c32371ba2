// The settings loader: each input is the whole settings file. It is opened as `corvana run`
// opens it (the profile store, then the host's check of the file) and, when the host takes it,
// loaded into a started motion detection module of workspace "Camera 1" (LoadSettings), saved
// back (SaveSettings) and loaded once more.
// Faults beyond the sanitizers' (each aborts):
// - a refused file was changed;
// - a loaded setting is outside what loading takes;
// - the store cannot read a file it wrote, or a second load differs from the first or reports
//   a stored value out of range.
#include "FuzzSupport.h"
#include "MotionDetectionModule.h"
#include "SettingsTable.h"
#include "TestHost.h"
#include "corvana/ModuleSettings.h"
#include "platform/DebugOutput.h"
#include "platform/ProfileStore.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

struct Setup {
    Setup() {
        const QString scratch = fuzz::ScratchFolder();
        qputenv("XDG_DATA_HOME", QDir(scratch).filePath("data").toUtf8());  // no reference image
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "fuzz_settings_loader";
        static char* argv[] = {name, nullptr};
        app = std::make_unique<QApplication>(argc, argv);
        file = QDir(scratch).filePath("settings.ini");
        host = std::make_unique<standin::Host>(QDir(scratch).filePath("setups.ini"));
        workspace = std::make_unique<standin::Workspace>(QStringLiteral("Camera 1"), &host->manager);
        host->manager.AddWorkspace(workspace.get());
        module = new CMotionDetectionModule();  // lives as long as the process
        workspace->modules.push_back(module);
        module->Attach(workspace.get(), host.get());
        module->Create();
        module->Start();
    }

    // Writes the input as the settings file. QSettings keeps what it read of a file and takes it
    // again while the file's size and modification time look unchanged, as a file rewritten
    // within the same millisecond with as many bytes does: each input's file gets a time of its
    // own, long past, which neither another input nor a write of QSettings gives it.
    bool WriteInput(const QByteArray& input) {
        if (!fuzz::WriteFile(file, input)) return false;
        QFile written(file);
        const QDateTime stamp = QDateTime::fromSecsSinceEpoch(946684800 + static_cast<qint64>(++inputs), Qt::UTC);
        return written.open(QIODevice::ReadWrite) && written.setFileTime(stamp, QFileDevice::FileModificationTime);
    }

    std::unique_ptr<QApplication> app;
    QString file;
    quint64 inputs = 0;
    std::unique_ptr<standin::Host> host;  // its profile replaced by each input's store
    std::unique_ptr<standin::Workspace> workspace;
    CMotionDetectionModule* module = nullptr;
};

std::vector<int32_t> Loaded(const CMotionDetectionModule& module) {
    std::vector<int32_t> stored;
    for (const CSettingRow& row : SettingsTable()) {
        stored.push_back(StoredSetting(module, row));
        if (!SettingTakesStored(row.description, stored.back())) std::abort();
    }
    return stored;
}

// Loads the settings from `store`, as the module does when it starts.
std::vector<int32_t> Load(Setup& setup, platform::CProfileStore& store) {
    setup.host->replacedProfile = &store;
    setup.module->LoadSettings();
    setup.host->replacedProfile = nullptr;
    return Loaded(*setup.module);
}

// Saves the module's settings into `store`, as it does when it ends.
void Save(Setup& setup, platform::CProfileStore& store) {
    setup.host->replacedProfile = &store;
    setup.module->SaveSettings();
    setup.host->replacedProfile = nullptr;
}

QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup setup;
    const QByteArray input = fuzz::Bytes(data, size);
    if (!setup.WriteInput(input)) return 0;

    std::vector<int32_t> first;
    bool refused = false;
    {
        platform::CSettingsProfileStore store(setup.file);
        QString error;
        refused = !corvana::CheckSettingsFile(store, &error);
        // `run` stops at a refused file; here the module and the store are put to it all the same.
        first = Load(setup, store);
        Save(setup, store);
        if (refused) {
            store.WriteProfileText(QStringLiteral("GUI"), QStringLiteral("ShowAsUTC"), QStringLiteral("1"));
            store.DeleteSection(QStringLiteral("Setups"));
        }
    }
    if (refused) {
        if (Contents(setup.file) != input) std::abort();
        return 0;
    }

    const platform::CSettingsProfileStore written(setup.file);
    if (!written.FormatProblem().isEmpty()) std::abort();
    platform::CSettingsProfileStore reread(setup.file);
    platform::ScopedDebugCapture capture;
    if (Load(setup, reread) != first) std::abort();
    for (const QString& line : capture.Lines())
        if (line.startsWith(QStringLiteral("Setups\\Camera 1\\Motion Detection: stored"))) std::abort();
    return 0;
}
