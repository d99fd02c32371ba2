#pragma once
// Module libraries: shared libraries in the plug-in folder, loaded with dlopen, each asked for
// its four exports (GetName, GetDLLName, GetInfo, Initialize) and, when it has it, for the
// descriptions of its stored settings (GetSettingDescription). A library stays loaded while its
// object lives; every module it created must be destroyed before that.

#include "module/SettingDescription.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class CModule;

namespace corvana {

class PluginLibrary {
public:
    ~PluginLibrary();  // unloads the library
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    // Loads `path`; null, with a one-line `error`, when it cannot be loaded or lacks an export.
    static std::unique_ptr<PluginLibrary> Load(const QString& path, QString* error);

    QString Path() const { return path_; }
    QString Name() const { return name_; }        // what GetName answers
    QString DllName() const { return dllName_; }  // what GetDLLName answers
    QString Info() const { return info_; }        // what GetInfo answers
    // The stored settings the library publishes (GetSettingDescription, optional), in its order;
    // empty when it publishes none.
    const std::vector<CSettingDescription>& Settings() const { return settings_; }
    // A new module owned by the caller (Initialize), or null.
    CModule* Initialize() const;

private:
    PluginLibrary() = default;

    QString path_;
    void* handle_ = nullptr;
    CModule* (*initialize_)() = nullptr;
    QString name_;
    QString dllName_;
    QString info_;
    std::vector<CSettingDescription> settings_;
};

// Loads every "*.so" in `folder`, in name order. A library that cannot be loaded or lacks an
// export is skipped, and `skipped` receives one line saying why.
std::vector<std::unique_ptr<PluginLibrary>> LoadPlugins(const QString& folder,
                                                        const std::function<void(const QString&)>& skipped);

}  // namespace corvana
