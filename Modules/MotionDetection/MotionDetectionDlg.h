#pragma once
// CMotionDetectionDlg: the module's main docked dialog. The user picks the image source, the
// measure, the trigger action and its target, switches detection on and off, and opens the ROI
// dialog. Every control writes straight into the module's settings record.
//
// The dialog owns the five setting sections and shows at most two of them, each unfolded below
// its row ("More>>" / "Less<<"): the section of the selected measure below the algorithm row and
// the trigger section below the trigger row. The rows below an unfolded section move down by its
// height and the dialog grows by it; after every relayout the host is asked to lay out its
// docking area again.

#include "ui/DockedDlg.h"

#include <QRect>
#include <array>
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
        IDD = 14500,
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
    // The controls whose home rectangles HomeRects records, in its order.
    static constexpr std::array<uint16_t, 10> kHomeControls = {
        IDC_ALGORITHM_LABEL, IDC_ALGORITHM, IDC_ALGORITHM_MORE, IDC_TRIGGER_LABEL, IDC_TRIGGER,
        IDC_TRIGGER_MORE,    IDC_ROI_LABEL, IDC_ROI_BUTTON,     IDC_TARGET,        IDC_TARGET_LABEL,
    };

    // Builds the dialog from template 14500 (hidden, without a parent), then its five sections.
    explicit CMotionDetectionDlg(CMotionDetectionModule* module);
    ~CMotionDetectionDlg() override;

    // All on the interface thread.
    void RefreshFromModule();  // brings every control and section in line with the settings
    void UpdateEnableState();  // the enabling rules; ends with Relayout
    void Relayout();           // places the unfolded sections, resizes, asks the host to re-dock
    void ResetLayout();        // hides the sections, puts the ten moving controls home
    // Puts `section` at x 0 right below the anchor control and shows it; its height.
    int PlaceBelow(QWidget* section, int anchorId);

    // Control handlers.
    void OnAlgorithmChanged();
    void OnAlgorithmMore();
    void OnTriggerChanged();
    void OnTriggerMore();
    void OnTargetChanged();
    void OnFromCamera();
    void OnFromSequence();
    void OnRoiButton();
    void OnDetect();

    // The section shown for an algorithm list index (0 mean gray, 1 absolute difference,
    // 2 edge, 3 adaptive edge), or null.
    CArgSettingDlg* SectionFor(int index) const;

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
    int32_t InitialWidth = 0;  // client size right after the template was built
    int32_t InitialHeight = 0;
    std::array<QRect, 10> HomeRects{};  // of kHomeControls, in client coordinates

    QPushButton* DetectButton = nullptr;
    QRadioButton* FromCameraButton = nullptr;
    QRadioButton* FromSequenceButton = nullptr;
    QPushButton* AlgorithmMoreButton = nullptr;
    QPushButton* TriggerMoreButton = nullptr;
    QPushButton* RoiButton = nullptr;
    QLabel* TriggerLabel = nullptr;
    QLabel* TargetLabel = nullptr;

private:
    void ReadFields();   // the radio buttons into SourceIndex
    void WriteFields();  // SourceIndex into the radio buttons
    // Moves the control `id` down by `dy` from its home rectangle.
    void MoveFromHome(int id, int dy);
};
