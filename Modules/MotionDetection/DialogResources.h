#pragma once
// The module's dialog templates, numbered as in its resources. The controls' numbers are
// repeated as named constants by the dialog classes that use them.

#include "DialogTemplate.h"

namespace resources {

extern const dialog_template::Template MainDialog;          // 14500: the main docked dialog
extern const dialog_template::Template RoiDialog;           // 14501: the ROI docked dialog
extern const dialog_template::Template MeanGrayDialog;      // 14504: section of measure 0
extern const dialog_template::Template AbsDiffDialog;       // 14505: section of measure 1
extern const dialog_template::Template EdgeDialog;          // 14506: section of measure 2
extern const dialog_template::Template TriggerDialog;       // 14508: trigger section
extern const dialog_template::Template AdaptiveEdgeDialog;  // 14512: section of measure 3

}  // namespace resources
