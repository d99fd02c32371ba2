#pragma once
// DockArea: the docked dialogs of a main window. Each dialog a module shows gets a QDockWidget
// on the right, titled with its DialogName (and its ModuleName when that differs); the docks are
// grouped by ModuleName and ordered by DockOrder, then DockIndex. A dialog's DockFlag lets the
// user move and float its dock. Only the dialogs of the current workspace are shown. A dock is
// as large as its dialog's controls reach: Relayout() takes new sizes after a dialog changed
// its own layout.

#include <QObject>
#include <QPointer>
#include <QSize>
#include <vector>

class CDockedDlg;
class CWorkspace;
class QDockWidget;
class QMainWindow;
class QWidget;

namespace corvana {

// The size a dialog whose controls sit at fixed places needs: its visible controls' extent and
// a margin, and at least its own size.
QSize DialogContentSize(const QWidget* dialog);

class DockArea : public QObject {
    Q_OBJECT

public:
    explicit DockArea(QMainWindow* window);
    ~DockArea() override;

    void Show(CDockedDlg* dialog);
    // Takes the dialog out of its dock, which is removed; the dialog is left hidden without a
    // parent, for its module to destroy.
    void Hide(CDockedDlg* dialog);
    void Relayout();
    void SetCurrentWorkspace(CWorkspace* workspace);

    QDockWidget* DockFor(const CDockedDlg* dialog) const;
    // The docks in their order, shown or not, and their dialogs in the same order.
    std::vector<QDockWidget*> Docks() const;
    std::vector<CDockedDlg*> Dialogs() const;

private:
    struct Entry {
        QPointer<CDockedDlg> dialog;
        QDockWidget* dock;
        QWidget* holder;  // the dock's widget; the dialog places itself at its (0, 0)
    };
    void Arrange();
    static void FitHolder(Entry& entry);
    void ApplyWorkspace();

    QMainWindow* window_;
    std::vector<Entry> entries_;
    CWorkspace* current_ = nullptr;
};

}  // namespace corvana
