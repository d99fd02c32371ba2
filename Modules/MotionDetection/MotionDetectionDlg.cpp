#include "MotionDetectionDlg.h"

#include "MotionDetectionDisplay.h"
#include "MotionDetectionModule.h"
#include "MotionDetectionROIDlg.h"
#include "SettingDialogs.h"
#include "host/HostApplication.h"
#include "module/RegisteredMessages.h"
#include "platform/WindowMessages.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
const QString kMore = QStringLiteral("More>>");
const QString kLess = QStringLiteral("Less<<");
}  // namespace

CMotionDetectionDlg::CMotionDetectionDlg(CMotionDetectionModule* module) : Module(module) {
    SetDialogName(QStringLiteral("Motion Detection"));
    SetModuleName(QStringLiteral("Motion Detection"));
    DockOrder = 1000;
    DockIndex = 0;

    auto* top = new QHBoxLayout;
    DetectButton = new QPushButton(QStringLiteral("Detect On"), this);
    auto* source = new QGroupBox(QStringLiteral("Source Image"), this);
    FromCameraButton = new QRadioButton(QStringLiteral("From Camera"), source);
    FromSequenceButton = new QRadioButton(QStringLiteral("From Sequence"), source);
    FromCameraButton->setChecked(true);
    auto* sourceLayout = new QHBoxLayout(source);
    sourceLayout->addWidget(FromCameraButton);
    sourceLayout->addWidget(FromSequenceButton);
    top->addWidget(DetectButton);
    top->addWidget(source);

    auto* algorithmLabel = new QLabel(QStringLiteral("Algorithm:"), this);
    AlgorithmList = new QComboBox(this);
    AlgorithmList->addItems({QStringLiteral("Mean Gray Value"), QStringLiteral("Absolute Difference")});
    AlgorithmList->setCurrentIndex(0);
    AlgorithmMoreButton = new QPushButton(kMore, this);

    TriggerLabel = new QLabel(QStringLiteral("Event to Trigger:"), this);
    TriggerList = new QComboBox(this);
    TriggerList->addItems({QStringLiteral("Not Selected"), QStringLiteral("Record Start"), QStringLiteral("Record Stop"),
                           QStringLiteral("Pre/Post Continuous"), QStringLiteral("Pre/Post Once"),
                           QStringLiteral("Mark Frame"), QStringLiteral("Record Start Once"),
                           QStringLiteral("Record Stop Once"), QStringLiteral("Mark Frame Once")});
    TriggerList->setCurrentIndex(-1);
    TriggerMoreButton = new QPushButton(kMore, this);

    TargetLabel = new QLabel(QStringLiteral("Target:"), this);
    TargetList = new QComboBox(this);
    TargetList->addItems({QStringLiteral("Self"), QStringLiteral("All Workspaces")});
    TargetList->setCurrentIndex(-1);

    auto* roiLabel = new QLabel(QStringLiteral("ROI Settings"), this);
    RoiButton = new QPushButton(QStringLiteral("More >>"), this);

    EdgeDialog = new CEdgeDetectionSettingDlg(module, this);
    AbsDiffDialog = new CAbsDiffSettingDlg(module, this);
    MeanGrayDialog = new CMeanGraySettingDlg(module, this);
    TriggerDialog = new CAlarmSettingDlg(module, this);
    AdaptiveEdgeDialog = new CAdaptiveEdgeDetectionSetting(module, this);

    auto* rows = new QVBoxLayout(this);
    rows->setSizeConstraint(QLayout::SetFixedSize);
    rows->addLayout(top);
    auto* algorithmRow = new QHBoxLayout;
    algorithmRow->addWidget(algorithmLabel);
    algorithmRow->addWidget(AlgorithmList, 1);
    algorithmRow->addWidget(AlgorithmMoreButton);
    rows->addLayout(algorithmRow);
    for (QWidget* section : {static_cast<QWidget*>(MeanGrayDialog), static_cast<QWidget*>(AbsDiffDialog),
                             static_cast<QWidget*>(EdgeDialog), static_cast<QWidget*>(AdaptiveEdgeDialog)})
        rows->addWidget(section);
    auto* triggerRow = new QHBoxLayout;
    triggerRow->addWidget(TriggerLabel);
    triggerRow->addWidget(TriggerList, 1);
    triggerRow->addWidget(TriggerMoreButton);
    rows->addLayout(triggerRow);
    rows->addWidget(TriggerDialog);
    auto* targetRow = new QHBoxLayout;
    targetRow->addWidget(TargetLabel);
    targetRow->addWidget(TargetList, 1);
    rows->addLayout(targetRow);
    auto* roiRow = new QHBoxLayout;
    roiRow->addWidget(roiLabel);
    roiRow->addWidget(RoiButton);
    rows->addLayout(roiRow);

    SetControlId(RoiButton, IDC_ROI_BUTTON);
    SetControlId(AlgorithmList, IDC_ALGORITHM);
    SetControlId(FromCameraButton, IDC_FROM_CAMERA);
    SetControlId(FromSequenceButton, IDC_FROM_SEQUENCE);
    SetControlId(TriggerList, IDC_TRIGGER);
    SetControlId(AlgorithmMoreButton, IDC_ALGORITHM_MORE);
    SetControlId(TriggerMoreButton, IDC_TRIGGER_MORE);
    SetControlId(algorithmLabel, IDC_ALGORITHM_LABEL);
    SetControlId(TriggerLabel, IDC_TRIGGER_LABEL);
    SetControlId(DetectButton, IDC_DETECT);
    SetControlId(roiLabel, IDC_ROI_LABEL);
    SetControlId(TargetList, IDC_TARGET);
    SetControlId(TargetLabel, IDC_TARGET_LABEL);

    connect(AlgorithmList, &QComboBox::activated, this, [this] { OnAlgorithmChanged(); });
    connect(TriggerList, &QComboBox::activated, this, [this] { OnTriggerChanged(); });
    connect(TargetList, &QComboBox::activated, this, [this] { OnTargetChanged(); });
    connect(AlgorithmMoreButton, &QPushButton::clicked, this, [this] { OnAlgorithmMore(); });
    connect(TriggerMoreButton, &QPushButton::clicked, this, [this] { OnTriggerMore(); });
    connect(FromCameraButton, &QRadioButton::clicked, this, [this] { OnFromCamera(); });
    connect(FromSequenceButton, &QRadioButton::clicked, this, [this] { OnFromSequence(); });
    connect(RoiButton, &QPushButton::clicked, this, [this] { OnRoiButton(); });
    connect(DetectButton, &QPushButton::clicked, this, [this] { OnDetect(); });

    Relayout();
}

CMotionDetectionDlg::~CMotionDetectionDlg() = default;  // the sections are child widgets

CArgSettingDlg* CMotionDetectionDlg::SectionFor(int index) const {
    switch (index) {
    case 0: return MeanGrayDialog;
    case 1: return AbsDiffDialog;
    case 2: return EdgeDialog;
    case 3: return AdaptiveEdgeDialog;
    default: return nullptr;
    }
}

void CMotionDetectionDlg::SetSourceIndex(int index) {
    SourceIndex = index;
    FromCameraButton->setChecked(index == 0);
    FromSequenceButton->setChecked(index == 1);
}

void CMotionDetectionDlg::RefreshFromModule() {
    SetSourceIndex(Module->SourceFromCamera ? 0 : 1);
    const int32_t type = Module->TriggerType;
    TriggerList->setCurrentIndex(type >= 0 && type < TriggerList->count() ? type : -1);
    TargetList->setCurrentIndex(Module->Broadcast ? 1 : 0);
    const int32_t mode = Module->MotionDetectionMode;
    // Measures 2 and 3 are not in the list: it then shows no selection.
    AlgorithmList->setCurrentIndex(mode >= 0 && mode < AlgorithmList->count() ? mode : -1);
    UpdateEnableState();
    for (CArgSettingDlg* section : {static_cast<CArgSettingDlg*>(AdaptiveEdgeDialog), static_cast<CArgSettingDlg*>(EdgeDialog),
                                    static_cast<CArgSettingDlg*>(AbsDiffDialog), static_cast<CArgSettingDlg*>(MeanGrayDialog)})
        section->RefreshFromSettings();
    TriggerDialog->RefreshFromSettings();
    Relayout();
}

void CMotionDetectionDlg::UpdateEnableState() {
    const bool detecting = Module->DetectOn;
    FromCameraButton->setEnabled(!detecting);
    FromSequenceButton->setEnabled(!detecting);
    if (SourceIndex == 1) {
        for (QWidget* w : {static_cast<QWidget*>(TriggerLabel), static_cast<QWidget*>(TriggerList),
                           static_cast<QWidget*>(TriggerMoreButton), static_cast<QWidget*>(TargetLabel),
                           static_cast<QWidget*>(TargetList)})
            w->setEnabled(false);
        TriggerExpanded = false;
        TriggerMoreButton->setText(kMore);
    } else {
        TriggerLabel->setEnabled(true);
        TriggerMoreButton->setEnabled(true);
        TriggerList->setEnabled(!detecting);
        TargetLabel->setEnabled(!detecting);
        TargetList->setEnabled(!detecting);
    }
    AlgorithmList->setEnabled(!detecting);
    for (int i = 0; i < 4; ++i) SectionFor(i)->EnableControls(!detecting);
    TriggerDialog->FramesEdit()->setEnabled(!detecting && Module->SourceFromCamera);
    Relayout();
}

void CMotionDetectionDlg::Relayout() {
    for (int i = 0; i < 4; ++i) SectionFor(i)->hide();
    TriggerDialog->hide();
    if (AlgorithmExpanded) {
        if (CArgSettingDlg* section = SectionFor(AlgorithmList->currentIndex())) section->show();
    }
    if (TriggerExpanded) TriggerDialog->show();
    adjustSize();
    // The host lays out its docking panel again for the new size.
    CHostApplication* host = Module->GetHost();
    platform::PostMessage(host != nullptr ? host->GetMainWindow() : nullptr, WM_CORVANA_REFRESH_DOCKING_PANEL, 0, 0);
}

void CMotionDetectionDlg::OnAlgorithmChanged() {
    const int index = AlgorithmList->currentIndex();
    if (index >= 0 && index <= 3) Module->MotionDetectionMode = index;
    if (Module->Display != nullptr) Module->Display->ApplyDetectorSettings();
    Relayout();
}

void CMotionDetectionDlg::OnAlgorithmMore() {
    AlgorithmExpanded = !AlgorithmExpanded;
    AlgorithmMoreButton->setText(AlgorithmExpanded ? kLess : kMore);
    Relayout();
}

void CMotionDetectionDlg::OnTriggerChanged() {
    const int index = TriggerList->currentIndex();
    if (index >= 0) Module->TriggerType = index;
}

void CMotionDetectionDlg::OnTriggerMore() {
    TriggerExpanded = !TriggerExpanded;
    TriggerMoreButton->setText(TriggerExpanded ? kLess : kMore);
    Relayout();
}

void CMotionDetectionDlg::OnTargetChanged() { Module->Broadcast = TargetList->currentIndex() != 0; }

void CMotionDetectionDlg::OnFromCamera() {
    SetSourceIndex(0);
    Module->SourceFromCamera = true;
    Module->SetImageSource(true);
    UpdateEnableState();
}

void CMotionDetectionDlg::OnFromSequence() {
    SetSourceIndex(1);
    Module->SourceFromCamera = false;
    Module->SetImageSource(false);
    UpdateEnableState();
}

void CMotionDetectionDlg::OnRoiButton() {
    CHostApplication* host = Module->GetHost();
    CMotionDetectionROIDlg* roiDialog = Module->RoiDialog;
    if (host != nullptr && roiDialog != nullptr) {
        if (Module->RoiDialogShown) host->HideDockedDialog(roiDialog);
        else host->ShowDockedDialog(roiDialog);
    }
    Module->RoiDialogShown = !Module->RoiDialogShown;
    RoiButton->setText(Module->RoiDialogShown ? kLess : kMore);
}

void CMotionDetectionDlg::OnDetect() {
    const bool detecting = !Module->DetectOn;
    Module->DetectOn = detecting;
    Module->TriggerFired = false;
    Module->MarkFramesActive = false;
    Module->PrePostOnceArmed = true;
    DetectButton->setText(detecting ? QStringLiteral("Detect Off") : QStringLiteral("Detect On"));
    UpdateEnableState();
    if (CMotionDetectionROIDlg* roiDialog = Module->RoiDialog) {
        roiDialog->EnableRoiControls(!detecting);
        if (detecting) roiDialog->DisarmDrag();
    }
    if (detecting && Module->Display != nullptr) Module->Display->RoiDragEnabled = false;
}
