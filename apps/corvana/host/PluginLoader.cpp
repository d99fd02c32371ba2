/*
 * Loads module plug-ins from shared libraries. Load opens a library, requires the four exports
 * GetName, GetDLLName, GetInfo and Initialize, reads its names and info and, when exported, its
 * setting descriptions. LoadPlugins runs Load on each .so file of one folder, in name order, and
 * passes the error of each file it skips to an optional callback. A library that is kept stays
 * open until its PluginLibrary is destroyed.
 */
#include "corvana/PluginLoader.h"

#include "module/CModuleDLL.h"

#include <dlfcn.h>
#include <QDir>

namespace corvana {

PluginLibrary::~PluginLibrary() {
    // A handle that failed to open stays null and is not closed.
    if (handle_ != nullptr) dlclose(handle_);
}

std::unique_ptr<PluginLibrary> PluginLibrary::Load(const QString& path, QString* error) {
    std::unique_ptr<PluginLibrary> library(new PluginLibrary());
    library->path_ = path;
    // RTLD_NOW resolves every symbol at load, so a missing dependency fails here and not on the
    // first call; RTLD_LOCAL keeps each plug-in's exports apart from those of the others.
    library->handle_ = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (library->handle_ == nullptr) {
        if (error != nullptr)
            *error = QStringLiteral("Cannot load '%1': %2").arg(path, QString::fromLocal8Bit(dlerror()));
        // Returning nullptr destroys the half-built object; its handle is null here, so nothing is
        // closed.
        return nullptr;
    }
    const auto getName = reinterpret_cast<GetNameFunc>(dlsym(library->handle_, "GetName"));
    const auto getDllName = reinterpret_cast<GetDLLNameFunc>(dlsym(library->handle_, "GetDLLName"));
    const auto getInfo = reinterpret_cast<GetInfoFunc>(dlsym(library->handle_, "GetInfo"));
    library->initialize_ = reinterpret_cast<InitializeFunc>(dlsym(library->handle_, "Initialize"));
    if (getName == nullptr || getDllName == nullptr || getInfo == nullptr || library->initialize_ == nullptr) {
        if (error != nullptr)
            *error =
                QStringLiteral("'%1' is not a module library (it lacks GetName, GetDLLName, GetInfo or Initialize)")
                    .arg(path);
        // Here the handle is open, and the destructor of the dropped object closes it.
        return nullptr;
    }
    library->name_ = QString::fromUtf16(getName());
    library->dllName_ = QString::fromUtf16(getDllName());
    library->info_ = QString::fromUtf16(getInfo());
    if (const auto getSetting =
            reinterpret_cast<GetSettingDescriptionFunc>(dlsym(library->handle_, "GetSettingDescription"))) {
        CSettingDescription description{};
        // Asks for index 0, 1, 2 and so on until the call returns false; entries with no name are
        // skipped, so settings_ may be shorter than the count asked.
        for (int32_t i = 0; getSetting(i, &description); ++i)
            if (description.name != nullptr) library->settings_.push_back(description);
    }
    return library;
}

CModule* PluginLibrary::Initialize() const { return initialize_(); }

std::vector<std::unique_ptr<PluginLibrary>> LoadPlugins(const QString& folder,
                                                        const std::function<void(const QString&)>& skipped) {
    std::vector<std::unique_ptr<PluginLibrary>> libraries;
    const QFileInfoList files =
        QDir(folder).entryInfoList({QStringLiteral("*.so")}, QDir::Files | QDir::Readable, QDir::Name);
    for (const QFileInfo& file : files) {
        QString error;
        if (auto library = PluginLibrary::Load(file.absoluteFilePath(), &error))
            libraries.push_back(std::move(library));
        else if (skipped)
            skipped(error);
    }
    return libraries;
}

}  // namespace corvana
