/*
 * Builds the main docked dialog from its template, fills its lists and creates the four measure
 * sections and the trigger section as child dialogs. The controls write straight into the module's
 * fields, and RefreshFromModule copies the module back into the controls and every section.
 * Relayout starts from scratch on each call: it hides the sections, puts each home control back at
 * the geometry recorded at construction, places the open algorithm section and the trigger section
 * below their More buttons, moves the controls beneath by the added height, and resizes the dialog
 * to match. UpdateEnableState locks the source, the lists and the sections while detection runs.
 */
#include "MotionDetectionDlg.h"

#include "AbsDiffSettingDlg.h"
#include "AlarmSettingDlg.h"
#include "DialogResources.h"
#include "EdgeDetectionSettingDlg.h"
#include "MeanGraySettingDlg.h"
#include "MotionDetectionDisplay.h"
#include "MotionDetectionModule.h"
#include "MotionDetectionROIDlg.h"
#include "host/HostApplication.h"
#include "module/RegisteredMessages.h"
#include "platform/WindowMessages.h"
#include "ui/EditEx.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>

namespace {
const QString kMore = QStringLiteral("More>>");
const QString kLess = QStringLiteral("Less<<");

// qobject_cast yields null when the control is missing or has another type.
template <typename T>
T* Find(const CDockedDlg* dialog, int id) {
    return qobject_cast<T*>(dialog->Control(id));
}
}  // namespace

CMotionDetectionDlg::CMotionDetectionDlg(CMotionDetectionModule* module) : Module(module) {
    const QSize client = dialog_template::Build(this, resources::MainDialog);
    // The template's client size is the collapsed size; Relayout adds the height of the open
    // sections to it.
    InitialWidth = client.width();
    InitialHeight = client.height();
    // HomeRects shares its indices with kHomeControls, and MoveFromHome finds a rectangle by a
    // control's index there; a control that is absent keeps a default rectangle.
    for (size_t i = 0; i < kHomeControls.size(); ++i)
        if (QWidget* control = Control(kHomeControls[i])) HomeRects[i] = control->geometry();

    DetectButton = Find<QPushButton>(this, IDC_DETECT);
    FromCameraButton = Find<QRadioButton>(this, IDC_FROM_CAMERA);
    FromSequenceButton = Find<QRadioButton>(this, IDC_FROM_SEQUENCE);
    AlgorithmList = Find<QComboBox>(this, IDC_ALGORITHM);
    AlgorithmMoreButton = Find<QPushButton>(this, IDC_ALGORITHM_MORE);
    TriggerLabel = Find<QLabel>(this, IDC_TRIGGER_LABEL);
    TriggerList = Find<QComboBox>(this, IDC_TRIGGER);
    TriggerMoreButton = Find<QPushButton>(this, IDC_TRIGGER_MORE);
    TargetLabel = Find<QLabel>(this, IDC_TARGET_LABEL);
    TargetList = Find<QComboBox>(this, IDC_TARGET);
    RoiButton = Find<QPushButton>(this, IDC_ROI_BUTTON);
    FromCameraButton->setChecked(true);

    TargetList->addItems({QStringLiteral("Self"), QStringLiteral("All Workspaces")});
    TargetList->setCurrentIndex(-1);
    // The list has only indices 0 and 1, so from here OnAlgorithmChanged can store only modes 0
    // and 1, although it accepts values up to 3.
    AlgorithmList->addItems({QStringLiteral("Mean Gray Value"), QStringLiteral("Absolute Difference")});
    AlgorithmList->setCurrentIndex(0);
    // The item index is stored as TriggerType as it is: 0 is Not Selected, up to 8 for Mark Frame
    // Once.
    TriggerList->addItems(
        {QStringLiteral("Not Selected"), QStringLiteral("Record Start"), QStringLiteral("Record Stop"),
         QStringLiteral("Pre/Post Continuous"), QStringLiteral("Pre/Post Once"), QStringLiteral("Mark Frame"),
         QStringLiteral("Record Start Once"), QStringLiteral("Record Stop Once"), QStringLiteral("Mark Frame Once")});
    // No selection is shown until RefreshFromModule sets the stored type.
    TriggerList->setCurrentIndex(-1);

    SetDialogName(QStringLiteral("Motion Detection"));
    SetModuleName(QStringLiteral("Motion Detection"));
    DockOrder = 1000;
    DockIndex = 0;

    // Created in the order of their templates 14512, 14506, 14505, 14504, 14508.
    AdaptiveEdgeDialog = new CAdaptiveEdgeDetectionSetting(module, this);
    EdgeDialog = new CEdgeDetectionSettingDlg(module, this);
    AbsDiffDialog = new CAbsDiffSettingDlg(module, this);
    MeanGrayDialog = new CMeanGraySettingDlg(module, this);
    TriggerDialog = new CAlarmSettingDlg(module, this);

    // Lists react to the user's choice only, never to a refresh.
    connect(AlgorithmList, &QComboBox::activated, this, [this] { OnAlgorithmChanged(); });
    connect(TriggerList, &QComboBox::activated, this, [this] { OnTriggerChanged(); });
    connect(TargetList, &QComboBox::activated, this, [this] { OnTargetChanged(); });
    connect(AlgorithmMoreButton, &QPushButton::clicked, this, [this] { OnAlgorithmMore(); });
    connect(TriggerMoreButton, &QPushButton::clicked, this, [this] { OnTriggerMore(); });
    connect(FromCameraButton, &QRadioButton::clicked, this, [this] { OnFromCamera(); });
    connect(FromSequenceButton, &QRadioButton::clicked, this, [this] { OnFromSequence(); });
    connect(RoiButton, &QPushButton::clicked, this, [this] { OnRoiButton(); });
    connect(DetectButton, &QPushButton::clicked, this, [this] { OnDetect(); });

    // The dialog starts collapsed, with every section hidden and the home controls at their
    // recorded places.
    ResetLayout();
}

CMotionDetectionDlg::~CMotionDetectionDlg() {
    // Edge, absolute difference, mean gray, trigger, adaptive edge.
    delete EdgeDialog;
    delete AbsDiffDialog;
    delete MeanGrayDialog;
    delete TriggerDialog;
    delete AdaptiveEdgeDialog;
}

// Maps an algorithm index to its section; -1 and anything above 3 give null, which Relayout
// checks, while the loops elsewhere pass only 0 to 3.
CArgSettingDlg* CMotionDetectionDlg::SectionFor(int index) const {
    switch (index) {
    case 0: return MeanGrayDialog;
    case 1: return AbsDiffDialog;
    case 2: return EdgeDialog;
    case 3: return AdaptiveEdgeDialog;
    default: return nullptr;
    }
}

// SourceIndex 0 is the camera and 1 the image sequence.
void CMotionDetectionDlg::ReadFields() { SourceIndex = FromSequenceButton->isChecked() ? 1 : 0; }

void CMotionDetectionDlg::WriteFields() {
    FromCameraButton->setChecked(SourceIndex == 0);
    FromSequenceButton->setChecked(SourceIndex == 1);
}

void CMotionDetectionDlg::RefreshFromModule() {
    SourceIndex = Module->SourceFromCamera ? 0 : 1;
    const int32_t type = Module->TriggerType;
    // A type outside the list, such as 9 with nine items (0 to 8), shows no selection instead of a
    // wrong one.
    TriggerList->setCurrentIndex(type >= 0 && type < TriggerList->count() ? type : -1);
    TargetList->setCurrentIndex(Module->Broadcast ? 1 : 0);
    // Measures 2 and 3 are not in the list: it then shows no selection.
    const int32_t mode = Module->MotionDetectionMode;
    AlgorithmList->setCurrentIndex(mode >= 0 && mode < AlgorithmList->count() ? mode : -1);
    // The radio buttons must hold the module's source before UpdateEnableState, whose Relayout
    // reads them back through ReadFields; otherwise the old button state would overwrite the value
    // just taken from the module.
    WriteFields();
    UpdateEnableState();
    AdaptiveEdgeDialog->RefreshFromSettings();
    EdgeDialog->RefreshFromSettings();
    AbsDiffDialog->RefreshFromSettings();
    MeanGrayDialog->RefreshFromSettings();
    TriggerDialog->RefreshFromSettings();
    Relayout();
    WriteFields();
}

void CMotionDetectionDlg::UpdateEnableState() {
    const bool detecting = Module->DetectOn;
    FromCameraButton->setEnabled(!detecting);
    FromSequenceButton->setEnabled(!detecting);
    // With the sequence source the trigger and target controls are disabled whether or not
    // detection runs, and the trigger section is closed with its button reset.
    if (SourceIndex == 1) {
        for (QWidget* control : {static_cast<QWidget*>(TriggerLabel), static_cast<QWidget*>(TriggerList),
                                 static_cast<QWidget*>(TriggerMoreButton), static_cast<QWidget*>(TargetLabel),
                                 static_cast<QWidget*>(TargetList)})
            control->setEnabled(false);
        TriggerExpanded = false;
        TriggerMoreButton->setText(kMore);
    } else {
        TriggerLabel->setEnabled(true);
        TriggerMoreButton->setEnabled(true);
        // In camera mode the trigger label and its More button stay enabled during detection; only
        // the choices lock.
        TriggerList->setEnabled(!detecting);
        TargetLabel->setEnabled(!detecting);
        TargetList->setEnabled(!detecting);
    }
    AlgorithmList->setEnabled(!detecting);
    for (int i = 0; i < 4; ++i) SectionFor(i)->EnableControls(!detecting);
    // The frames field, if the trigger section has one, is usable only while idle and with the
    // camera source.
    if (QWidget* frames = TriggerDialog->FramesEdit()) frames->setEnabled(!detecting && Module->SourceFromCamera);
    // The layout must follow, since TriggerExpanded may just have been cleared.
    Relayout();
}

void CMotionDetectionDlg::ResetLayout() {
    // Every section is hidden here; Relayout shows again only the ones that are open.
    for (int i = 0; i < 4; ++i) SectionFor(i)->hide();
    TriggerDialog->hide();
    for (size_t i = 0; i < kHomeControls.size(); ++i)
        if (QWidget* control = Control(kHomeControls[i])) control->setGeometry(HomeRects[i]);
}

int CMotionDetectionDlg::PlaceBelow(QWidget* section, int anchorId) {
    QWidget* anchor = Control(anchorId);
    if (section == nullptr || anchor == nullptr) return 0;
    // The section sits at the left edge, directly under the anchor's bottom edge; its height goes
    // back to the caller as the space it takes.
    section->move(0, dialog_template::BottomEdge(anchor->geometry()));
    section->show();
    return section->height();
}

void CMotionDetectionDlg::MoveFromHome(int id, int dy) {
    // Controls outside kHomeControls are left where they are.
    const auto it = std::find(kHomeControls.begin(), kHomeControls.end(), id);
    QWidget* control = Control(id);
    if (it == kHomeControls.end() || control == nullptr) return;
    // The offset is always taken from the home rectangle, not the current one, so repeated
    // relayouts never add up.
    control->setGeometry(HomeRects[static_cast<size_t>(it - kHomeControls.begin())].translated(0, dy));
}

void CMotionDetectionDlg::Relayout() {
    ReadFields();
    ResetLayout();
    int h = 0;
    // Example: an open algorithm section 120 high moves the trigger, ROI and target rows down 120;
    // an open trigger section 80 high then makes h 200, moves the ROI and target rows 200 from
    // their home places, and the dialog becomes InitialHeight + 200.
    if (AlgorithmExpanded) {
        if (CArgSettingDlg* section = SectionFor(AlgorithmList->currentIndex()))
            h = PlaceBelow(section, IDC_ALGORITHM_MORE);
        for (int id : {IDC_TRIGGER_LABEL, IDC_TRIGGER, IDC_TRIGGER_MORE, IDC_ROI_BUTTON, IDC_ROI_LABEL,
                       IDC_TARGET_LABEL, IDC_TARGET})
            MoveFromHome(id, h);
    }
    if (TriggerExpanded) {
        h += PlaceBelow(TriggerDialog, IDC_TRIGGER_MORE);
        for (int id : {IDC_ROI_BUTTON, IDC_ROI_LABEL, IDC_TARGET_LABEL, IDC_TARGET}) MoveFromHome(id, h);
    }
    // Docked under a parent, the dialog is also put at the origin; without a parent only its size
    // changes.
    if (parentWidget() != nullptr)
        setGeometry(0, 0, InitialWidth, InitialHeight + h);
    else
        resize(InitialWidth, InitialHeight + h);
    update();
    // The host lays out its docking area again for the new size.
    CHostApplication* host = Module->GetHost();
    platform::PostMessage(host != nullptr ? host->GetMainWindow() : nullptr, WM_CORVANA_REFRESH_DOCKING_PANEL, 0, 0);
}

void CMotionDetectionDlg::OnAlgorithmChanged() {
    const int index = AlgorithmList->currentIndex();
    // An index of -1 keeps the old mode, but the detector settings and the layout are still
    // refreshed.
    if (index >= 0 && index <= 3) Module->MotionDetectionMode = index;
    if (Module->Display != nullptr) Module->Display->ApplyDetectorSettings();
    Relayout();
}

void CMotionDetectionDlg::OnAlgorithmMore() {
    // The text is picked from the state before the toggle, so an open section shows "More>>" once
    // it closes.
    AlgorithmMoreButton->setText(AlgorithmExpanded ? kMore : kLess);
    AlgorithmExpanded = !AlgorithmExpanded;
    Relayout();
}

void CMotionDetectionDlg::OnTriggerChanged() { Module->TriggerType = TriggerList->currentIndex(); }

void CMotionDetectionDlg::OnTriggerMore() {
    TriggerMoreButton->setText(TriggerExpanded ? kMore : kLess);
    TriggerExpanded = !TriggerExpanded;
    Relayout();
}

// Index 1, All Workspaces, turns Broadcast on; index 0, Self, turns it off.
void CMotionDetectionDlg::OnTargetChanged() { Module->Broadcast = TargetList->currentIndex() != 0; }

void CMotionDetectionDlg::OnFromCamera() {
    // ReadFields takes in the button just clicked, so UpdateEnableState and its Relayout see the
    // new source.
    ReadFields();
    Module->SourceFromCamera = true;
    Module->SetImageSource(true);
    UpdateEnableState();
}

void CMotionDetectionDlg::OnFromSequence() {
    ReadFields();
    Module->SourceFromCamera = false;
    Module->SetImageSource(false);
    UpdateEnableState();
}

void CMotionDetectionDlg::OnRoiButton() {
    CHostApplication* host = Module->GetHost();
    CMotionDetectionROIDlg* roiDialog = Module->RoiDialog;
    if (host != nullptr && roiDialog != nullptr) {
        if (Module->RoiDialogShown)
            host->HideDockedDialog(roiDialog);
        else
            host->ShowDockedDialog(roiDialog);
    }
    // The flag and the button text change even when the host or the ROI dialog is missing;
    // "Less<<" means the ROI dialog is shown.
    Module->RoiDialogShown = !Module->RoiDialogShown;
    RoiButton->setText(Module->RoiDialogShown ? kLess : kMore);
}

void CMotionDetectionDlg::OnDetect() {
    // Each press toggles detection, and on or off it clears TriggerFired and MarkFramesActive and
    // re-arms PrePostOnceArmed.
    const bool detecting = !Module->DetectOn;
    Module->DetectOn = detecting;
    Module->TriggerFired = false;
    Module->MarkFramesActive = false;
    Module->PrePostOnceArmed = true;
    DetectButton->setText(detecting ? QStringLiteral("Detect Off") : QStringLiteral("Detect On"));
    UpdateEnableState();
    if (CMotionDetectionROIDlg* roiDialog = Module->RoiDialog) {
        roiDialog->EnableRoiControls(!detecting);
        // Starting detection disarms a pending ROI drag in both the ROI dialog and the display
        // item, so the ROI cannot change while detecting.
        if (detecting) roiDialog->DisarmDrag();
    }
    if (detecting && Module->Display != nullptr) Module->Display->RoiDragEnabled = false;
}
