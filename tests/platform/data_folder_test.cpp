/*
 * Checks that the user data folder follows XDG_DATA_HOME by pointing it at a temporary directory
 * and restoring it afterwards.
 */
#include "platform/DataFolder.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

TEST(UserDataFolder, FollowsTheUsersDataHome) {
    QTemporaryDir dir;
    const QByteArray previous = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", dir.path().toUtf8());
    EXPECT_EQ(platform::UserDataFolder(), dir.path());
    // An empty previous value is put back as unset.
    if (previous.isEmpty())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", previous);
}
