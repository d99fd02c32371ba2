#pragma once
// The newest values fed to a setting section's chart, per series: rings of `capacity` values,
// read oldest first. The detection worker pushes, the interface thread (and tests) read. Pushing
// takes a short lock and never allocates.

#include <QList>
#include <mutex>
#include <vector>

class CChartValues {
public:
    explicit CChartValues(int seriesCount, int capacity = 4096);
    bool Push(int series, double value);  // false for a series it does not have
    void Clear(int series);
    QList<double> Values(int series) const;  // oldest first; empty for a series it does not have

private:
    struct Ring {
        std::vector<double> values;
        size_t next = 0;   // where the next value goes
        size_t count = 0;  // values held
    };
    mutable std::mutex mutex_;
    std::vector<Ring> series_;
};
