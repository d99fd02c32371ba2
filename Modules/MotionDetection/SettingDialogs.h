#pragma once
// The main dialog's sections: one per measure (CArgSettingDlg) and the trigger section.

#include "AbsDiffSettingDlg.h"
#include "AlarmSettingDlg.h"
#include "ArgSettingDlg.h"
#include "EdgeDetectionSettingDlg.h"
#include "MeanGraySettingDlg.h"
