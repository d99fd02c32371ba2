#pragma once
// CMotionDetectionDlg: the module's main docked dialog. The user picks the image source, the
// measure, the trigger action and its target, switches detection on and off, and opens the ROI
// dialog. Every control writes straight into the module's settings record.

#include "ui/DockedDlg.h"

#include <cstdint>

class CMotionDetectionModule;
class CAdaptiveEdgeDetectionSetting;
class CEdgeDetectionSettingDlg;
class CAbsDiffSettingDlg;
class CMeanGraySettingDlg;
class CAlarmSettingDlg;
class CArgSettingDlg;
class QComboBox;
class QPushButton;
class QRadioButton;
class QLabel;

class CMotionDetectionDlg final : public CDockedDlg {
public:
    enum : uint16_t {
        IDC_ROI_BUTTON = 14501,
        IDC_ALGORITHM = 14502,
        IDC_FROM_CAMERA = 14507,
        IDC_FROM_SEQUENCE = 14508,
        IDC_TRIGGER = 14509,
        IDC_ALGORITHM_MORE = 14520,
        IDC_TRIGGER_MORE = 14521,
        IDC_ALGORITHM_LABEL = 14529,
        IDC_TRIGGER_LABEL = 14530,
        IDC_DETECT = 14551,
        IDC_ROI_LABEL = 14552,
        IDC_TARGET = 14554,
        IDC_TARGET_LABEL = 14555,
    };

    explicit CMotionDetectionDlg(CMotionDetectionModule* module);
    ~CMotionDetectionDlg() override;

    void RefreshFromModule();   // brings every control in line with the settings
    void UpdateEnableState();   // the enabling rules; ends with Relayout
    void Relayout();            // places the unfolded sections and resizes the dialog

    // Control handlers (interface thread).
    void OnAlgorithmChanged();
    void OnAlgorithmMore();
    void OnTriggerChanged();
    void OnTriggerMore();
    void OnTargetChanged();
    void OnFromCamera();
    void OnFromSequence();
    void OnRoiButton();
    void OnDetect();

    CAdaptiveEdgeDetectionSetting* AdaptiveEdgeDialog = nullptr;
    CMotionDetectionModule* Module;
    CEdgeDetectionSettingDlg* EdgeDialog = nullptr;
    CAbsDiffSettingDlg* AbsDiffDialog = nullptr;
    CMeanGraySettingDlg* MeanGrayDialog = nullptr;
    CAlarmSettingDlg* TriggerDialog = nullptr;
    QComboBox* AlgorithmList = nullptr;
    QComboBox* TriggerList = nullptr;
    QComboBox* TargetList = nullptr;
    bool AlgorithmExpanded = false;
    int32_t SourceIndex = 0;  // 0 "From Camera", 1 "From Sequence"
    bool TriggerExpanded = false;

    QPushButton* DetectButton = nullptr;
    QRadioButton* FromCameraButton = nullptr;
    QRadioButton* FromSequenceButton = nullptr;
    QPushButton* AlgorithmMoreButton = nullptr;
    QPushButton* TriggerMoreButton = nullptr;
    QPushButton* RoiButton = nullptr;
    QLabel* TriggerLabel = nullptr;
    QLabel* TargetLabel = nullptr;

    // The section shown for an algorithm list index, or null.
    CArgSettingDlg* SectionFor(int index) const;

private:
    void SetSourceIndex(int index);
};
