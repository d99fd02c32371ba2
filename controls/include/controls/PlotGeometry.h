#pragma once
// The strip chart's geometry and value mapping (CPlotCtrl), as pure functions of their inputs.

#include "controls/Edges.h"

#include <QString>
#include <array>
#include <optional>

namespace controls::plot {

// The plot area of a client area cx by cy: 10 pixels in from the left and right, 12 from the top
// and bottom, then moved 4 right and 4 up. Its left edge moves again once the bound labels are
// measured (BoundLabelWidth).
Edges PlotRectForClient(int cx, int cy);

// Digits before the point of the wider bound: the larger of |trunc(log10 |bound|)| of the two;
// a zero (or not finite) bound counts 0.
int BoundLabelDigits(double minValue, double maxValue);

// Width in pixels of the bound label column: (digits + precision + 4) x 6, precision within 0..17.
int BoundLabelWidth(double minValue, double maxValue, int precision);

// A bound label: the value with `precision` decimals ("%.*lf"); precision is kept within 0..17.
QString FormatBound(double value, int precision);

// Row of value v: plotBottom - trunc((v - minValue) x pixelsPerUnit). Nothing for a value that
// cannot be drawn (NaN or infinite); far-away rows are kept within +-1e6 so they stay ints.
std::optional<int> ValueToRow(double value, int plotBottom, double minValue, double pixelsPerUnit);

// Rows of the three dotted grid lines: the middle m = (top + bottom) / 2 and m -+ height / 4.
std::array<int, 3> GridRows(const Edges& plot);

// Row of a series' marker line: plot top + trunc(marker); nothing when the marker is not finite.
std::optional<int> MarkerRow(const Edges& plot, double marker);

}  // namespace controls::plot
