/*
 * Holds the control tables of the module's seven dialogs and wraps each in a Template with its
 * template number and client size in dialog units; only the Template objects are visible outside
 * this file. dialog_template::Build turns a table into widgets in table order, and the dialog
 * classes then find controls by these numbers. The same number can mean different controls in
 * different tables: 14509 is the event drop list in the main dialog and the Capture button in the
 * reference-image section.
 */
#include "DialogResources.h"

namespace resources {

using dialog_template::Control;
using dialog_template::IDC_STATIC;
using K = dialog_template::Kind;

namespace {

// Rows from top to bottom: Detect button and source group; algorithm row (22 to 37); trigger
// row (37 to 51); target row (51 to 63); ROI row (63 to 78).
constexpr Control kMainDialog[] = {
    {IDC_STATIC, K::GroupBox, "Source Image", 53, 0, 135, 21},
    {14551, K::PushButton, "Detect On", 4, 5, 46, 14},
    {14507, K::RadioButton, "From Camera", 57, 9, 59, 10},
    {14508, K::RadioButton, "From Sequence", 118, 9, 68, 10},
    {14529, K::Label, "Algorithm:", 3, 25, 58, 10},
    {14502, K::DropList, nullptr, 62, 23, 86, 60},
    {14520, K::PushButton, "More>>", 151, 23, 36, 13},
    {14530, K::Label, "Event to Trigger:", 3, 39, 58, 10},
    {14509, K::DropList, nullptr, 62, 37, 86, 100},
    {14521, K::PushButton, "More>>", 151, 37, 36, 13},
    {14555, K::Label, "Target:", 3, 53, 58, 10},
    {14554, K::DropList, nullptr, 62, 51, 86, 40},
    {14552, K::Label, "ROI Settings", 3, 66, 58, 10},
    {14501, K::PushButton, "More >>", 151, 64, 36, 13},
};

// A push-like check box spans the top. Below it, the group box (y 18 to 49) encloses four labels
// over four edits at the same x positions, 36 units apart. Apply, the table's only DefPushButton,
// sits to their right.
constexpr Control kRoiDialog[] = {
    {IDC_STATIC, K::GroupBox, "Define Manually", 5, 18, 183, 31},
    {14563, K::PushLikeCheckBox, "Interactively click and drag to  define an ROI", 5, 2, 183, 14},
    {14513, K::Label, "Offset X", 11, 26, 32, 9},
    {14514, K::Label, "Offset Y", 47, 26, 32, 9},
    {14515, K::Label, "Width", 83, 26, 32, 9},
    {14516, K::Label, "Height", 119, 26, 32, 9},
    {14564, K::Edit, nullptr, 11, 35, 32, 12},
    {14565, K::Edit, nullptr, 47, 35, 32, 12},
    {14566, K::Edit, nullptr, 83, 35, 32, 12},
    {14567, K::Edit, nullptr, 119, 35, 32, 12},
    {14568, K::DefPushButton, "Apply", 154, 34, 30, 13},
};

// Frame 14541 marks the slot of a self-drawn control. The spaced label 14548 (12 units wide, 72
// high) runs down its left side at the same height, the trackbar sits at its right, and the
// centred "Frame" label sits below it.
constexpr Control kMeanGrayDialog[] = {
    {IDC_STATIC, K::GroupBox, nullptr, 3, 1, 183, 119}, {IDC_STATIC, K::Label, "Event When", 9, 10, 45, 10},
    {14511, K::DropList, nullptr, 56, 9, 80, 40},       {14548, K::Label, "M e a n G  r  a y", 8, 26, 12, 72},
    {14541, K::Frame, nullptr, 22, 26, 128, 72},        {14539, K::VerticalTrackbar, nullptr, 156, 24, 24, 76},
    {14549, K::LabelCenter, "Frame", 22, 100, 128, 9},  {14547, K::ReadOnlyEdit, nullptr, 150, 103, 34, 12},
};

// Unlike the other sections, this one's outer group box has a number (14550), so code can address
// it. Its frame is 14544, not the 14541 that the other sections use.
constexpr Control kAbsDiffDialog[] = {
    {14550, K::GroupBox, nullptr, 3, 1, 183, 125},
    {IDC_STATIC, K::GroupBox, "Reference Image", 6, 88, 140, 35},
    {14544, K::Frame, nullptr, 6, 10, 140, 76},
    {14523, K::RadioButton, "Use Previous Image", 12, 98, 88, 10},
    {14524, K::RadioButton, "Use Constant Image", 12, 110, 88, 10},
    {14509, K::PushButton, "Capture", 104, 101, 38, 14},
};

// The Overlay check box and the two swatches carry the numbers CEdgeOverlaySettingDlg looks up
// (14532, 14533, 14535), 14541 is the frame it replaces with its chart, and 14510 is the direction
// list.
constexpr Control kEdgeDialog[] = {
    {IDC_STATIC, K::GroupBox, nullptr, 3, 1, 179, 119}, {IDC_STATIC, K::Label, "Detection Mode", 9, 10, 55, 10},
    {14510, K::DropList, nullptr, 66, 9, 80, 40},       {14541, K::Frame, nullptr, 9, 26, 167, 74},
    {14532, K::CheckBox, "Overlay", 9, 104, 50, 10},    {14533, K::ColorSwatch, nullptr, 62, 103, 30, 12},
    {14535, K::ColorSwatch, nullptr, 96, 103, 30, 12},
};

// A single row 22 units high, where the EditEx sits between the two labels.
constexpr Control kTriggerDialog[] = {
    {IDC_STATIC, K::GroupBox, nullptr, 3, 0, 183, 21},
    {IDC_STATIC, K::Label, "Generate Event After", 7, 7, 78, 10},
    {14510, K::EditEx, nullptr, 86, 5, 24, 12},
    {IDC_STATIC, K::Label, "Img Verify Condition", 113, 7, 72, 10},
};

// This is the edge section's table without the direction label and list, with the frame moved up
// 16 units and the overlay row moved up 14 units. The shared numbers let one base class serve both
// sections.
constexpr Control kAdaptiveEdgeDialog[] = {
    {IDC_STATIC, K::GroupBox, nullptr, 3, 1, 180, 105}, {14541, K::Frame, nullptr, 9, 10, 168, 76},
    {14532, K::CheckBox, "Overlay", 9, 90, 50, 10},     {14533, K::ColorSwatch, nullptr, 62, 89, 30, 12},
    {14535, K::ColorSwatch, nullptr, 96, 89, 30, 12},
};

}  // namespace

// Each Template takes its number, the client width and height in dialog units, and a span over its
// table whose length comes from the array. With base units 7 and 16, MainDialog's 191 by 78 units
// become 334 by 156 pixels (MulDiv rounds 334.25 to 334).
const dialog_template::Template MainDialog{14500, 191, 78, kMainDialog};
const dialog_template::Template RoiDialog{14501, 193, 50, kRoiDialog};
const dialog_template::Template MeanGrayDialog{14504, 192, 122, kMeanGrayDialog};
const dialog_template::Template AbsDiffDialog{14505, 199, 129, kAbsDiffDialog};
const dialog_template::Template EdgeDialog{14506, 185, 123, kEdgeDialog};
const dialog_template::Template TriggerDialog{14508, 187, 22, kTriggerDialog};
const dialog_template::Template AdaptiveEdgeDialog{14512, 186, 109, kAdaptiveEdgeDialog};

}  // namespace resources
