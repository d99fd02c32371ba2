// The record of the values fed to a chart: a fixed ring per series, read oldest first.
#include "ChartValues.h"

#include <gtest/gtest.h>
#include <thread>

TEST(ChartValues, KeepsTheNewestValuesOldestFirst) {
    // Two series of capacity 3: pushing five values keeps the last three, 3, 4 and 5, oldest
    // first, and the other series stays empty.
    CChartValues values(2, 3);
    for (double v : {1.0, 2.0, 3.0, 4.0, 5.0}) values.Push(1, v);
    EXPECT_EQ(values.Values(1), QList<double>({3.0, 4.0, 5.0}));
    EXPECT_TRUE(values.Values(0).isEmpty());
}

TEST(ChartValues, RefusesSeriesItDoesNotHave) {
    CChartValues values(1, 4);
    // With one series, neither 1 nor -1 exists, so Push reports false, and reading a missing
    // series gives an empty list.
    EXPECT_FALSE(values.Push(1, 1.0));
    EXPECT_FALSE(values.Push(-1, 1.0));
    EXPECT_TRUE(values.Values(5).isEmpty());
}

TEST(ChartValues, ClearEmptiesOneSeries) {
    CChartValues values(2, 4);
    values.Push(0, 1.0);
    values.Push(1, 2.0);
    values.Clear(0);
    EXPECT_TRUE(values.Values(0).isEmpty());
    EXPECT_EQ(values.Values(1), QList<double>({2.0}));
    values.Push(0, 7.0);
    EXPECT_EQ(values.Values(0), QList<double>({7.0}));
}

TEST(ChartValues, AWorkerPushesWhileTheInterfaceReads) {
    CChartValues values(1, 64);
    std::thread worker([&] {
        for (int i = 0; i < 10000; ++i) values.Push(0, i);
    });
    for (int i = 0; i < 100; ++i) {
        const QList<double> seen = values.Values(0);
        // Every snapshot must hold consecutive values, so no read sees a ring in the middle of an
        // update.
        for (qsizetype k = 1; k < seen.size(); ++k) ASSERT_EQ(seen[k], seen[k - 1] + 1.0) << "in order";
    }
    worker.join();
    EXPECT_EQ(values.Values(0).back(), 9999.0);
}
