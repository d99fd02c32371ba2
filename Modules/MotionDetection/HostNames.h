#pragma once
// The names of the host's core module and of the events the module binds to.

#include <QString>

inline const QString kCoreModule = QStringLiteral("CorvanaCore");
inline const QString kCameraEvent = QStringLiteral("On Image Captured");
inline const QString kPlaybackEvent = QStringLiteral("On Sequence Image Read");
