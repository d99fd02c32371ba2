/*
 * Returns the user's writable generic data location from QStandardPaths.
 */
#include "platform/DataFolder.h"

#include <QStandardPaths>

namespace platform {

QString UserDataFolder() { return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation); }

}  // namespace platform
