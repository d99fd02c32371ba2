/*
 * Integer pixel geometry for the histogram control. It splits the client area into a label column
 * and a bar area, and places label rows, bars, grid rows and the threshold row, truncating at each
 * step. Functions that divide by the full scale first check it with Usable and give an empty or
 * zero result when it is zero or not finite.
 */
#include "controls/HistogramGeometry.h"

#include <algorithm>
#include <cmath>

namespace controls::histogram {

namespace {

// trunc(x) as an int, kept within +-1e6 (rows far outside any window).
int TruncRow(double x) { return static_cast<int>(std::clamp(std::trunc(x), -1e6, 1e6)); }

// A zero, infinite or NaN full scale would make every scaled position meaningless.
bool Usable(double fullScale) { return fullScale != 0.0 && std::isfinite(fullScale); }

}  // namespace

// Grid lines fall every quarter of the full scale, truncated, but at least 1 apart. A full scale
// of 10 gives step 2 and lines at 0, 2, 4, 6, 8 and 10.
double GridStep(double fullScale) { return std::max(1.0, std::trunc(fullScale * 0.25)); }

std::vector<int> GridRows(double fullScale, int bottom, int h) {
    std::vector<int> rows;
    if (!Usable(fullScale) || fullScale < 0.0) return rows;
    const double step = GridStep(fullScale);
    const double last = std::trunc(fullScale);
    // Rows count up from bottom. With full scale 10, h 98 and bottom 100, value 4 lands on row 100
    // - trunc(39.2) = 61.
    for (double v = 0.0; v <= last; v += step) rows.push_back(bottom - TruncRow(v * h / fullScale));
    return rows;
}

int BarHeight(double value, double fullScale, int h) {
    if (!Usable(fullScale)) return 0;
    // A negative value gives height 0 and a value above full scale is capped at h, so a bar never
    // leaves the area.
    const double scaled = std::trunc(h * value / fullScale);
    if (std::isnan(scaled)) return 0;
    return static_cast<int>(std::clamp(scaled, 0.0, static_cast<double>(std::max(h, 0))));
}

std::optional<int> ThresholdRow(double threshold, double fullScale, int bottom, int h) {
    // Negative, NaN or infinite thresholds give no row. Unlike bar heights, the row is not capped
    // to h, only to +-1e6 by TruncRow.
    if (!Usable(fullScale) || !(threshold >= 0.0) || !std::isfinite(threshold)) return std::nullopt;
    return bottom - TruncRow(threshold * h / fullScale);
}

Edges LabelColumn(const Edges& client, int labelWidth, bool labelsLeft) {
    // The column is never negative and never wider than the client area.
    const int width = std::clamp(labelWidth, 0, std::max(client.Width(), 0));
    if (labelsLeft) return {client.left, client.top, client.left + width, client.bottom};
    return {client.right - width, client.top, client.right, client.bottom};
}

Edges BarArea(const Edges& client, int labelWidth, bool labelsLeft) {
    const Edges column = LabelColumn(client, labelWidth, labelsLeft);
    if (labelsLeft) return {column.right, client.top, client.right, client.bottom};
    return {client.left, client.top, column.left, client.bottom};
}

Edges LabelRow(const Edges& column, int clientHeight, int i, int count) {
    // Rows split the whole client height evenly, truncated. Height 100 with 3 labels gives rows of
    // 33, leaving 1 pixel below the last row.
    const int rowHeight = count > 0 ? clientHeight / count : 0;
    return {column.left, column.top + i * rowHeight, column.right, column.top + (i + 1) * rowHeight};
}

int BarLeft(const Edges& area, int n, bool newestLeft) {
    // Bars are 2 pixels wide on a 3-pixel pitch. Newest-left counts from the left edge; otherwise
    // counting starts 2 pixels inside the right edge.
    return newestLeft ? area.left + 3 * n : area.right - 2 - 3 * n;
}

int VisibleBars(const Edges& area, bool newestLeft) {
    if (area.Width() < 2) return 0;
    // Newest at the right: bar n fits while right - 2 - 3n >= left. At the left: while left + 3n <= right - 3.
    const int span = newestLeft ? area.Width() - 3 : area.Width() - 2;
    // Width 10 with the newest at the right gives span 8 and 8/3 + 1 = 3 bars, at right-2, right-5
    // and right-8.
    return span < 0 ? (newestLeft ? 1 : 0) : span / 3 + 1;
}

}  // namespace controls::histogram
