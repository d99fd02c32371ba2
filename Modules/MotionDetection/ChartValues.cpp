/*
 * Keeps one fixed-size ring per series behind a single mutex: Push overwrites the oldest value
 * once a ring is full, and Values copies the held values out oldest first.
 */
#include "ChartValues.h"

#include <algorithm>

CChartValues::CChartValues(int seriesCount, int capacity) : series_(static_cast<size_t>(std::max(seriesCount, 0))) {
    // A capacity below 1 becomes 1, so the modulo in Push never divides by zero.
    for (Ring& ring : series_) ring.values.resize(static_cast<size_t>(std::max(capacity, 1)));
}

bool CChartValues::Push(int series, double value) {
    std::lock_guard lock(mutex_);
    if (series < 0 || series >= static_cast<int>(series_.size())) return false;
    Ring& ring = series_[static_cast<size_t>(series)];
    ring.values[ring.next] = value;
    ring.next = (ring.next + 1) % ring.values.size();
    ring.count = std::min(ring.count + 1, ring.values.size());
    return true;
}

void CChartValues::Clear(int series) {
    std::lock_guard lock(mutex_);
    if (series >= 0 && series < static_cast<int>(series_.size()))
        series_[static_cast<size_t>(series)].next = series_[static_cast<size_t>(series)].count = 0;
}

QList<double> CChartValues::Values(int series) const {
    std::lock_guard lock(mutex_);
    QList<double> out;
    if (series < 0 || series >= static_cast<int>(series_.size())) return out;
    const Ring& ring = series_[static_cast<size_t>(series)];
    const size_t size = ring.values.size();
    out.reserve(static_cast<qsizetype>(ring.count));
    // Starts at the oldest slot: with capacity 4, next 1 and count 4, the slots read are 1, 2, 3,
    // 0.
    for (size_t i = 0; i < ring.count; ++i) out.append(ring.values[(ring.next + size - ring.count + i) % size]);
    return out;
}
