#pragma once
// CMotionDetectionROIDlg: the module's ROI dialog. Shows the region of interest as four numbers,
// applies typed values, and arms the interactive drag on the display.

#include "platform/WindowMessages.h"
#include "ui/DockedDlg.h"

#include <array>
#include <cstdint>

class CMotionDetectionModule;
class QLabel;
class QLineEdit;
class QPushButton;

class CMotionDetectionROIDlg final : public CDockedDlg {
public:
    // Posted (both parameters 0) when the ROI settings changed: the fields show them again.
    static constexpr uint32_t WM_REFRESH_ROI = platform::WM_USER + 3;
    enum : uint16_t {
        IDC_OFFSET_X_LABEL = 14513,
        IDC_OFFSET_Y_LABEL = 14514,
        IDC_WIDTH_LABEL = 14515,
        IDC_HEIGHT_LABEL = 14516,
        IDC_DRAG = 14563,
        IDC_OFFSET_X = 14564,
        IDC_OFFSET_Y = 14565,
        IDC_WIDTH = 14566,
        IDC_HEIGHT = 14567,
        IDC_APPLY = 14568,
    };

    explicit CMotionDetectionROIDlg(CMotionDetectionModule* module);

    void ShowSettings();                  // the four settings into the fields
    void UpdateRoiControls();             // fields, labels and Apply enabled when detection is off and no drag is armed
    void EnableRoiControls(bool enable);  // all ten controls together
    void DisarmDrag();                    // clears the armed drag and its check button
    void OnApply();                       // applies the four fields to the detector and the settings
    void OnDragButton();                  // toggles the armed drag

    bool OnWindowMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;

    CMotionDetectionModule* Module;
    int32_t RoiX = 0, RoiY = 0, RoiWidth = 0, RoiHeight = 0;  // the values in the four fields
    uint8_t RoiDragArmed = 0;

    std::array<QLineEdit*, 4> Edits{};
    std::array<QLabel*, 4> Labels{};
    QPushButton* DragButton = nullptr;
    QPushButton* ApplyButton = nullptr;

private:
    void WriteFields();
    void ReadFields();
};
