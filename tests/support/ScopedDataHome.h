#pragma once
// Points the user's data folder (XDG_DATA_HOME, where the plug-in keeps its reference images) at
// `folder` for the object's life, then restores what was set before.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class ScopedDataHome {
public:
    explicit ScopedDataHome(const QString& folder) : previous_(qgetenv("XDG_DATA_HOME")) {
        qputenv("XDG_DATA_HOME", folder.toUtf8());
    }
    ~ScopedDataHome() {
        if (previous_.isEmpty())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", previous_);
    }
    ScopedDataHome(const ScopedDataHome&) = delete;
    ScopedDataHome& operator=(const ScopedDataHome&) = delete;

private:
    QByteArray previous_;
};
