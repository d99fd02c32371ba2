/*
 * Pure helpers behind the plot control's drawing: the plot rectangle for a client size, the width
 * of the bound-label column, the bound text, and the rows for values, grid lines and markers. Rows
 * for values and markers come back empty when the offset is NaN or infinite, and finite offsets
 * are clamped to ±FarRow so the cast to int cannot overflow.
 */
#include "controls/PlotGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace controls::plot {

namespace {

constexpr double FarRow = 1e6;

int DigitsOf(double bound) {
    if (bound == 0.0 || !std::isfinite(bound)) return 0;
    // Counts whole decimal digits of the exponent, so 1000 gives 3 and 0.05 gives |trunc(-1.30)| =
    // 1; zero and non-finite bounds give 0.
    const double digits = std::fabs(std::trunc(std::log10(std::fabs(bound))));
    return static_cast<int>(std::min(digits, 400.0));  // |log10| of a finite double is below 324
}

}  // namespace

Edges PlotRectForClient(int cx, int cy) { return {10 + 4, 12 - 4, cx - 10 + 4, cy - 12 - 4}; }

int BoundLabelDigits(double minValue, double maxValue) { return std::max(DigitsOf(maxValue), DigitsOf(minValue)); }

int BoundLabelWidth(double minValue, double maxValue, int precision) {
    // Six pixels per character. For bounds 0 and 1000 at precision 2: (3 + 2 + 4) * 6 = 54.
    return (BoundLabelDigits(minValue, maxValue) + std::clamp(precision, 0, 17) + 4) * 6;
}

QString FormatBound(double value, int precision) {
    // The C library's formatting (it rounds halves to even, as the platform's does).
    char text[400];
    std::snprintf(text, sizeof text, "%.*lf", std::clamp(precision, 0, 17), value);
    return QString::fromLatin1(text);
}

std::optional<int> ValueToRow(double value, int plotBottom, double minValue, double pixelsPerUnit) {
    // Rows grow downward, so larger values sit higher. For value 5, minimum 0, 10 pixels per unit
    // and bottom 100, the row is 50. Values past the range give rows outside the plot.
    const double offset = std::trunc((value - minValue) * pixelsPerUnit);
    if (!std::isfinite(offset)) return std::nullopt;
    return plotBottom - static_cast<int>(std::clamp(offset, -FarRow, FarRow));
}

std::array<int, 3> GridRows(const Edges& plot) {
    const int middle = (plot.top + plot.bottom) / 2;
    const int quarter = plot.Height() / 4;
    return {middle - quarter, middle, middle + quarter};
}

std::optional<int> MarkerRow(const Edges& plot, double marker) {
    const double offset = std::trunc(marker);
    if (!std::isfinite(offset)) return std::nullopt;
    return plot.top + static_cast<int>(std::clamp(offset, -FarRow, FarRow));
}

}  // namespace controls::plot
