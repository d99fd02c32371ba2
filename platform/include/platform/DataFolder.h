#pragma once
#include <QString>

namespace platform {

// The current user's local data folder (QStandardPaths' generic data location, for example
// ~/.local/share), where per-user files of the host and its plug-ins live. Empty when the
// platform has none.
QString UserDataFolder();

}  // namespace platform
