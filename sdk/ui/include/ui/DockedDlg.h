#pragma once
// CDockedDlg: base of the dialogs a module hands to the host to show in its docking area.
//
// The module builds the dialog (modeless, hidden, without a parent) and passes it to the host,
// which re-parents it into its docking area, shows and hides it, and reads the names and dock
// values below. A docked dialog never ends itself: Enter and Escape do nothing. Window messages
// posted to it (platform::PostMessage, from any thread) are handled on the interface thread by
// OnWindowMessage. The host also compiles this class: fields keep their order.

#include <QDialog>
#include <QString>
#include <cstdint>

class CWorkspace;

class CDockedDlg : public QDialog {
    Q_OBJECT

public:
    explicit CDockedDlg(QWidget* parent = nullptr);
    ~CDockedDlg() override;

    void SetWorkspace(CWorkspace* value) { workspace = value; }  // the module's workspace, at Start
    CWorkspace* GetWorkspace() const { return workspace; }       // null until then
    void SetDialogName(const QString& text) { DialogName = text; }
    QString GetDialogName() const { return DialogName; }  // "Unnamed dialog" until set
    void SetModuleName(const QString& text) { ModuleName = text; }
    QString GetModuleName() const { return ModuleName; }  // empty until set
    int32_t GetDockOrder() const { return DockOrder; }    // ordering value for the host
    int32_t GetDockIndex() const { return DockIndex; }    // index for the host
    bool GetDockFlag() const { return DockFlag; }         // always true

    // Gives `control` (a widget of this dialog) its control number.
    void SetControlId(QWidget* control, int id);
    // The control of this dialog with number `id`, or null (ui::FindControl: not the controls of
    // a dialog nested in it). How the host reaches a docked dialog's controls.
    QWidget* Control(int id) const;

    // A docked dialog is not ended by OK or Cancel: both do nothing.
    void accept() override {}
    void reject() override {}

protected:
    // Delivers posted window messages to OnWindowMessage.
    bool event(QEvent* event) override;
    // Enter and Escape reach neither the default button nor reject().
    void keyPressEvent(QKeyEvent* event) override;
    // Handles one posted window message on the interface thread; true when handled. The base
    // handles WM_COMMAND with BN_CLICKED naming a button of this dialog by clicking the button.
    virtual bool OnWindowMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);

    CWorkspace* workspace = nullptr;  // not owned
    QString DialogName = QStringLiteral("Unnamed dialog");
    QString ModuleName;
    int32_t DockOrder = 0;
    int32_t DockIndex = 0;
    bool DockFlag = true;
};

// Posts a click of control `controlId` (WM_COMMAND, BN_CLICKED) to `dialog`; thread-safe.
// False when there is no dialog.
bool PostButtonClick(QObject* dialog, uint16_t controlId);
