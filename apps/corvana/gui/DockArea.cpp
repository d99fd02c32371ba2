/*
 * Docks module dialogs on the right side of a main window, keeping them grouped by module and
 * shown only for the current workspace. Show wraps each dialog in a fixed-size holder inside a new
 * dock and records the dialog, dock and holder as one entry; Hide and the destructor unparent the
 * dialog before its dock goes, so the dialog outlives it. Arrange sorts the entries and re-adds
 * the docks that are not floating in that order, then ApplyWorkspace sets each dock's visibility.
 * Relayout refits every holder to its dialog's content.
 */
#include "DockArea.h"

#include "ui/DockedDlg.h"

#include <QDockWidget>
#include <QMainWindow>
#include <algorithm>
#include <map>

namespace corvana {
namespace {

constexpr int kMargin = 6;

// "Module: Dialog", or just the dialog name when the module name is empty or the same: module
// "Motion Detection" and dialog "Trigger" give "Motion Detection: Trigger".
QString DockTitle(const CDockedDlg* dialog) {
    const QString name = dialog->GetDialogName();
    const QString module = dialog->GetModuleName();
    if (module.isEmpty() || module == name) return name;
    return QStringLiteral("%1: %2").arg(module, name);
}

}  // namespace

// The size that holds every child plus kMargin on the right and bottom, never smaller than the
// dialog itself or 1x1: children ending at right 199 and bottom 99 in a 150x300 dialog give
// 206x300.
QSize DialogContentSize(const QWidget* dialog) {
    const QRect children = dialog->childrenRect();
    const QSize own = dialog->size().expandedTo(QSize(1, 1));
    if (children.isEmpty()) return own;
    return QSize(children.right() + 1 + kMargin, children.bottom() + 1 + kMargin).expandedTo(own);
}

DockArea::DockArea(QMainWindow* window) : QObject(window), window_(window) {}

DockArea::~DockArea() {
    // Dialogs belong to their modules: never let a dock take one down with it.
    for (Entry& entry : entries_) {
        if (entry.dialog != nullptr) {
            entry.dialog->hide();
            entry.dialog->setParent(nullptr);
        }
    }
}

void DockArea::Show(CDockedDlg* dialog) {
    // A null dialog, or one that already has a dock, is ignored, so calling Show twice keeps a
    // single dock.
    if (dialog == nullptr || DockFor(dialog) != nullptr) return;
    auto* dock = new QDockWidget(DockTitle(dialog), window_);
    dock->setObjectName(QStringLiteral("dock-%1").arg(entries_.size()));
    // Without the dock flag the dock can be neither moved, floated nor closed.
    dock->setFeatures(dialog->GetDockFlag() ? QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable
                                            : QDockWidget::NoDockWidgetFeatures);
    dock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    // The holder sits between the dock and the dialog; FitHolder fixes its size so the dock cannot
    // stretch or squeeze the dialog.
    auto* holder = new QWidget(dock);
    dialog->setParent(holder);
    dialog->move(0, 0);
    dock->setWidget(holder);
    dialog->show();
    entries_.push_back({dialog, dock, holder});
    FitHolder(entries_.back());
    Arrange();
}

void DockArea::Hide(CDockedDlg* dialog) {
    const auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.dialog == dialog; });
    if (it == entries_.end()) return;
    QDockWidget* dock = it->dock;
    // The dialog is taken out of the holder before the dock is deleted, because deleting the dock
    // deletes the holder and all of its children.
    entries_.erase(it);
    dialog->hide();
    dialog->setParent(nullptr);
    window_->removeDockWidget(dock);
    delete dock;
}

void DockArea::Relayout() {
    for (Entry& entry : entries_) FitHolder(entry);
}

// Resizes the dialog and fixes the holder to the content size, touching each only when it differs.
void DockArea::FitHolder(Entry& entry) {
    if (entry.dialog == nullptr) return;
    const QSize wanted = DialogContentSize(entry.dialog);
    if (entry.dialog->size() != wanted) entry.dialog->resize(wanted);
    if (entry.holder->minimumSize() != wanted || entry.holder->maximumSize() != wanted)
        entry.holder->setFixedSize(wanted);
}

void DockArea::SetCurrentWorkspace(CWorkspace* workspace) {
    current_ = workspace;
    ApplyWorkspace();
}

QDockWidget* DockArea::DockFor(const CDockedDlg* dialog) const {
    for (const Entry& entry : entries_)
        if (entry.dialog == dialog) return entry.dock;
    return nullptr;
}

std::vector<QDockWidget*> DockArea::Docks() const {
    std::vector<QDockWidget*> docks;
    for (const Entry& entry : entries_) docks.push_back(entry.dock);
    return docks;
}

std::vector<CDockedDlg*> DockArea::Dialogs() const {
    std::vector<CDockedDlg*> dialogs;
    for (const Entry& entry : entries_)
        if (entry.dialog != nullptr) dialogs.push_back(entry.dialog);
    return dialogs;
}

void DockArea::Arrange() {
    // Entries without a dialog are dropped first, so the ordering below can call into every
    // dialog.
    std::erase_if(entries_, [](const Entry& e) { return e.dialog == nullptr; });
    // A module's dialogs stay together; the modules follow the lowest DockOrder of their dialogs.
    std::map<QString, int32_t> moduleOrder;
    for (const Entry& entry : entries_) {
        const QString module = entry.dialog->GetModuleName();
        const auto it = moduleOrder.find(module);
        if (it == moduleOrder.end() || entry.dialog->GetDockOrder() < it->second)
            moduleOrder[module] = entry.dialog->GetDockOrder();
    }
    // Ties fall to the module name, then the dialog's own DockOrder, then its DockIndex;
    // stable_sort keeps insertion order on full ties. Every module name is already in moduleOrder,
    // so operator[] never inserts here.
    std::stable_sort(entries_.begin(), entries_.end(), [&](const Entry& a, const Entry& b) {
        const QString ma = a.dialog->GetModuleName(), mb = b.dialog->GetModuleName();
        if (moduleOrder[ma] != moduleOrder[mb]) return moduleOrder[ma] < moduleOrder[mb];
        if (ma != mb) return ma < mb;
        if (a.dialog->GetDockOrder() != b.dialog->GetDockOrder())
            return a.dialog->GetDockOrder() < b.dialog->GetDockOrder();
        return a.dialog->GetDockIndex() < b.dialog->GetDockIndex();
    });
    // Removing every non-floating dock and adding them back in sorted order stacks them top to
    // bottom in that order; floating docks stay where the user put them.
    for (Entry& entry : entries_)
        if (!entry.dock->isFloating()) window_->removeDockWidget(entry.dock);
    for (Entry& entry : entries_)
        if (!entry.dock->isFloating()) window_->addDockWidget(Qt::RightDockWidgetArea, entry.dock, Qt::Vertical);
    ApplyWorkspace();
}

void DockArea::ApplyWorkspace() {
    for (Entry& entry : entries_) {
        if (entry.dialog == nullptr) continue;
        // A dock is shown when there is no current workspace, when its dialog belongs to no
        // workspace, or when it belongs to the current one.
        const bool mine =
            current_ == nullptr || entry.dialog->GetWorkspace() == nullptr || entry.dialog->GetWorkspace() == current_;
        entry.dock->setVisible(mine);
    }
}

}  // namespace corvana
