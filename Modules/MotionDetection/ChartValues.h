#pragma once
// Values a chart shows: rings of `capacity` values per series, read oldest first, and a
// threshold per series. Pushing never allocates. Thread-safe.

#include <QList>
#include <mutex>
#include <vector>

class CChartValues {
public:
    explicit CChartValues(int seriesCount, int capacity = 4096);
    bool Push(int series, double value);  // false for a series it does not have
    void Clear(int series);
    QList<double> Values(int series) const;
    double Threshold(int series) const;
    void SetThreshold(int series, double value);

private:
    struct Ring {
        std::vector<double> values;
        size_t next = 0;   // where the next value goes
        size_t count = 0;  // values held
        double threshold = 0.0;
    };
    mutable std::mutex mutex_;
    std::vector<Ring> series_;
};
