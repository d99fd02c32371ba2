#pragma once
// The histogram's geometry (CHistogramCtrl), as pure functions of their inputs. Rows follow the
// platform's rectangles: `bottom` is the edge just past the last row, so a row of value 0 lies
// on it and a bar of height h covers the h rows above it.

#include "controls/Edges.h"

#include <optional>
#include <vector>

namespace controls::histogram {

// Grid step in value units: trunc(fullScale x 0.25), but at least 1 so that the grid ends.
double GridStep(double fullScale);

// Rows of the grid lines: bottom - trunc(v x h / fullScale) for v = 0, step, 2 step, ... while
// v <= trunc(fullScale). None when fullScale is 0, negative or not finite.
std::vector<int> GridRows(double fullScale, int bottom, int h);

// Height of a bar: trunc(h x value / fullScale), limited to 0..h; 0 when fullScale is 0 or the
// value is not a number.
int BarHeight(double value, double fullScale, int h);

// Row of the threshold line: bottom - trunc(threshold x h / fullScale); none when fullScale is 0,
// the threshold is negative or either is not finite.
std::optional<int> ThresholdRow(double threshold, double fullScale, int bottom, int h);

// The label column (labelWidth wide, at the left or the right) and the bar area beside it.
Edges LabelColumn(const Edges& client, int labelWidth, bool labelsLeft);
Edges BarArea(const Edges& client, int labelWidth, bool labelsLeft);

// Row i of `count` rows of height (client height / count), from the top.
Edges LabelRow(const Edges& column, int clientHeight, int i, int count);

// Left edge of bar n (0 = newest): bars are 2 pixels wide, 3 pixels apart, starting at the
// area's first 2 columns when the newest is at the left, else at its last 2.
int BarLeft(const Edges& area, int n, bool newestLeft);

// How many bars fit: they stop where the next one would start beyond the far edge (left of the
// area when the newest is at the right; beyond right - 3 when it is at the left).
int VisibleBars(const Edges& area, bool newestLeft);

}  // namespace controls::histogram
