/*
 * MainWindow holds one ImageView, FrameHandOff and status label per workspace, inside a
 * QStackedWidget that switches between a tab page and a grid page. A timer paced by the screen's
 * refresh rate calls Tick, which lets only the visible views take frames and then rewrites the
 * status labels, toolbar state and site list. SetCurrentWorkspace is the one place that moves the
 * current index, the grid highlight and the docked dialogs; tab changes, view presses and the
 * recordings panel all go through it. Host callbacks for display items and docked dialogs are
 * forwarded to the views and to DockArea.
 */
#include "MainWindow.h"

#include "DockArea.h"
#include "FrameHandOff.h"
#include "ImageView.h"
#include "RecordingsPanel.h"
#include "corvana/HostWorkspace.h"
#include "corvana/SiteLink.h"
#include "platform/WindowMessages.h"
#include "ui/DisplayItem.h"
#include "ui/DockedDlg.h"

#include <QAction>
#include <QCloseEvent>
#include <QDateTime>
#include <QDockWidget>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QScreen>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <algorithm>
#include <cmath>

namespace corvana {
namespace {

// Repaints at the screen's pace, but never faster than every 8 ms or slower than every 50 ms.
int RepaintIntervalMs(const QScreen* screen) {
    // Examples: 60 Hz gives 16 ms, 144 Hz gives 6 ms clamped up to 8, and 10 Hz gives 100 ms
    // clamped down to 50; without a screen 60 Hz is assumed, and a rate under 1 counts as 1.
    const double rate = screen != nullptr ? screen->refreshRate() : 60.0;
    return std::clamp(static_cast<int>(1000.0 / std::max(rate, 1.0)), 8, 50);
}

}  // namespace

QString WorkspaceStatusText(const QString& name, double framesPerSecond, int64_t dropped, int64_t recordingFrames) {
    QString text = QStringLiteral("%1: %2 fps").arg(name, QString::number(framesPerSecond, 'f', 1));
    // A negative count leaves its part out: no dropped part, and "idle" in place of REC; for
    // example "Cam: 29.9 fps, 3 dropped, REC 120".
    if (dropped >= 0) text += QStringLiteral(", %1 dropped").arg(dropped);
    text += recordingFrames >= 0 ? QStringLiteral(", REC %1").arg(recordingFrames) : QStringLiteral(", idle");
    return text;
}

QString SiteWorkspaceText(const QString& name, bool reachable, bool recording) {
    // Unreachable takes precedence over recording.
    const QString state = !reachable ? QStringLiteral("offline")
                          : recording ? QStringLiteral("recording")
                                      : QStringLiteral("idle");
    return QStringLiteral("%1: %2").arg(name, state);
}

MainWindow::MainWindow(const std::vector<HostWorkspace*>& workspaces, QWidget* parent)
    : QMainWindow(parent),
      pages_(new QStackedWidget(this)),
      tabs_(new QTabWidget(pages_)),
      grid_(new QWidget(pages_)),
      docks_(new DockArea(this)),
      timer_(new QTimer(this)),
      refreshMessage_(platform::RegisterWindowMessage(QStringLiteral("CORVANA_REFRESH_DOCKING_PANEL"))) {
    setWindowTitle(QStringLiteral("Corvana"));
    setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks);
    pages_->addWidget(tabs_);
    pages_->addWidget(grid_);
    // The layout is owned by grid_ and is fetched back through grid_->layout() in ShowGrid.
    new QGridLayout(grid_);
    setCentralWidget(pages_);
    for (HostWorkspace* workspace : workspaces) {
        // The observer lambda below keeps the FrameHandOff's address, which survives moving entry
        // into views_ because only the unique_ptr moves.
        WorkspaceView entry{workspace, std::make_unique<FrameHandOff>(), nullptr, nullptr};
        entry.view = new ImageView(entry.handOff.get(), tabs_);
        entry.status = new QLabel(statusBar());
        tabs_->addTab(entry.view, workspace->GetName());
        statusBar()->addWidget(entry.status, 1);
        FrameHandOff* handOff = entry.handOff.get();
        workspace->SetFrameObserver([handOff](const ZImage& frame) { handOff->Offer(frame); });
        views_.push_back(std::move(entry));
    }
    BuildToolBar();
    // In grid mode the tabs are emptied with signals blocked, and any tab change there is ignored.
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
        if (!GridShown()) SetCurrentWorkspace(index);
    });
    for (int i = 0; i < WorkspaceCount(); ++i) {
        connect(views_[static_cast<size_t>(i)].view, &ImageView::Pressed, this, [this, i] { SetCurrentWorkspace(i); });
    }
    // Makes the first workspace current and points the docks at it.
    if (!views_.empty()) SetCurrentWorkspace(0);
    // Baseline for the first once-a-second rate measurement in UpdateStatus.
    lastMeasureMs_ = QDateTime::currentMSecsSinceEpoch();
    UpdateStatus();
    connect(timer_, &QTimer::timeout, this, &MainWindow::Tick);
    // The interval is taken once, from the screen the window is on at construction.
    timer_->start(RepaintIntervalMs(screen()));
    resize(1400, 760);
}

MainWindow::~MainWindow() = default;

void MainWindow::AddRecordingsPanel(int index, SequencePlayer* player, const QString& outputFolder) {
    // Only one recordings panel is made; later calls and out-of-range indexes do nothing.
    if (recordings_ != nullptr || index < 0 || index >= WorkspaceCount()) return;
    auto* dock = new QDockWidget(QStringLiteral("Recordings"), this);
    dock->setObjectName(QStringLiteral("recordings"));
    dock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    recordings_ = new RecordingsPanel(outputFolder, player, dock);
    dock->setWidget(recordings_);
    addDockWidget(Qt::LeftDockWidgetArea, dock);
    // Opening a recording makes workspace `index` current.
    connect(recordings_, &RecordingsPanel::Opened, this, [this, index] { SetCurrentWorkspace(index); });
}

void MainWindow::BuildToolBar() {
    QToolBar* bar = addToolBar(QStringLiteral("Main"));
    bar->setObjectName(QStringLiteral("main-toolbar"));
    bar->setMovable(false);
    record_ = bar->addAction(QStringLiteral("Record"), this, &MainWindow::ToggleRecording);
    record_->setObjectName(QStringLiteral("record"));
    prePost_ = bar->addAction(QStringLiteral("Pre/Post Trigger"), this, &MainWindow::TriggerPrePost);
    prePost_->setObjectName(QStringLiteral("pre-post"));
    bar->addSeparator();
    gridAction_ = bar->addAction(QStringLiteral("Grid"), this, [this](bool on) { ShowGrid(on); });
    gridAction_->setObjectName(QStringLiteral("grid"));
    gridAction_->setCheckable(true);
    // A grid needs at least two workspaces.
    gridAction_->setEnabled(WorkspaceCount() > 1);
    bar->addSeparator();
    bar->addAction(QStringLiteral("Zoom In"), this, [this] { Zoom(1); })->setShortcut(QKeySequence::ZoomIn);
    bar->addAction(QStringLiteral("Zoom Out"), this, [this] { Zoom(-1); })->setShortcut(QKeySequence::ZoomOut);
    bar->addAction(QStringLiteral("100 %"), this, [this] { Zoom(0); });
    bar->addAction(QStringLiteral("Fit"), this, [this] {
        if (ImageView* view = View(CurrentWorkspace())) view->SetFitToWindow(true);
    });
}

int MainWindow::CurrentWorkspace() const { return current_; }

void MainWindow::SetCurrentWorkspace(int index) {
    if (index < 0 || index >= WorkspaceCount()) return;
    // The docks switch workspace only on a change, or when docksFollow_ is unset; after that they
    // follow the current workspace.
    const bool changed = index != current_;
    current_ = index;
    if (!GridShown() && tabs_->currentIndex() != index) tabs_->setCurrentIndex(index);
    // Only in grid mode does the current view get the highlight frame; in tab mode none does.
    for (int i = 0; i < WorkspaceCount(); ++i)
        views_[static_cast<size_t>(i)].view->SetHighlighted(GridShown() && i == index);
    if (changed || !docksFollow_) {
        docks_->SetCurrentWorkspace(views_[static_cast<size_t>(index)].workspace);
        docksFollow_ = true;
    }
    // Ticking at once lets the newly current view ask for and take a frame without waiting for the
    // timer.
    Tick();
}

bool MainWindow::GridShown() const { return pages_->currentWidget() == grid_; }

void MainWindow::ShowGrid(bool grid) {
    if (grid == GridShown()) return;
    // Applied again at the end, so the highlight and the tab index match the new page.
    const int current = current_;
    auto* layout = static_cast<QGridLayout*>(grid_->layout());
    // Example: 5 workspaces give ceil(sqrt(5)) = 3 columns, placed at (0,0), (0,1), (0,2), (1,0)
    // and (1,1).
    if (grid) {
        // Views side by side, as square a grid as the workspaces make.
        const int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(WorkspaceCount()))));
        // Blocked so that removing and re-adding tabs does not fire currentChanged and move the
        // current workspace.
        const QSignalBlocker block(tabs_);
        while (tabs_->count() > 0) tabs_->removeTab(0);
        for (int i = 0; i < WorkspaceCount(); ++i) {
            ImageView* view = views_[static_cast<size_t>(i)].view;
            layout->addWidget(view, i / columns, i % columns);
            // The tab widget left its non-current pages hidden, so the views must be shown once
            // they are moved into the grid.
            view->show();
        }
        pages_->setCurrentWidget(grid_);
    } else {
        const QSignalBlocker block(tabs_);
        for (int i = 0; i < WorkspaceCount(); ++i) {
            ImageView* view = views_[static_cast<size_t>(i)].view;
            layout->removeWidget(view);
            // addTab takes each view back in workspace order, so the tab index equals the
            // workspace index again.
            tabs_->addTab(view, views_[static_cast<size_t>(i)].workspace->GetName());
        }
        pages_->setCurrentWidget(tabs_);
    }
    SetCurrentWorkspace(current);
}

ImageView* MainWindow::View(int index) const {
    return index >= 0 && index < WorkspaceCount() ? views_[static_cast<size_t>(index)].view : nullptr;
}

QLabel* MainWindow::StatusLabel(int index) const {
    return index >= 0 && index < WorkspaceCount() ? views_[static_cast<size_t>(index)].status : nullptr;
}

void MainWindow::SourcesEnded() {
    ended_ = true;
    // No more timer ticks; each view, shown or not, takes its last frame and repaints once.
    timer_->stop();
    for (WorkspaceView& entry : views_) entry.view->Tick(true);
    UpdateStatus();
    record_->setEnabled(false);
    prePost_->setEnabled(false);
}

void MainWindow::Tick() {
    // Reads and clears the refresh request in one step, so a request set in between is not lost.
    const bool refresh = refresh_.exchange(false);
    // Only the views on show take frames: the others' frame threads copy nothing.
    if (GridShown()) {
        for (WorkspaceView& entry : views_) entry.view->Tick(refresh);
    } else if (ImageView* view = View(CurrentWorkspace())) {
        view->Tick(refresh);
    }
    UpdateStatus();
}

void MainWindow::UpdateStatus() {
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Rates are recomputed at most once a second: for example, 300 more frames over 1000 ms give
    // 30 fps. Between measurements, and after the sources end, the last rate stays on show.
    const bool measure = now - lastMeasureMs_ >= 1000;
    for (WorkspaceView& entry : views_) {
        const uint64_t frames = entry.workspace->FramesDelivered();
        if (measure && !ended_) {
            entry.rate = static_cast<double>(frames - entry.framesAtMeasure) * 1000.0 /
                         static_cast<double>(now - lastMeasureMs_);
            entry.framesAtMeasure = frames;
        }
        const int64_t recording = entry.workspace->RecordingFrames();
        QString text =
            WorkspaceStatusText(entry.workspace->GetName(), entry.rate, entry.workspace->FramesDropped(), recording);
        if (ended_) text += QStringLiteral(", ended");
        entry.status->setText(text);
    }
    if (measure) lastMeasureMs_ = now;
    UpdateSiteList();
    const int current = CurrentWorkspace();
    // After the end the buttons stay disabled, as SourcesEnded left them.
    if (ended_ || current < 0 || current >= WorkspaceCount()) return;
    HostWorkspace* workspace = views_[static_cast<size_t>(current)].workspace;
    const bool recording = workspace->RecordingFrames() >= 0;
    record_->setText(recording ? QStringLiteral("Stop Recording") : QStringLiteral("Record"));
    record_->setEnabled(recording ? workspace->CanStopRecording() : workspace->CanStartRecording());
    prePost_->setEnabled(workspace->CanTriggerPrePost());
}

void MainWindow::ToggleRecording() {
    const int current = CurrentWorkspace();
    if (ended_ || current < 0 || current >= WorkspaceCount()) return;
    HostWorkspace* workspace = views_[static_cast<size_t>(current)].workspace;
    // A non-negative RecordingFrames means a recording is running, so the action stops it; each
    // direction is checked with its permission query first.
    if (workspace->RecordingFrames() >= 0) {
        if (workspace->CanStopRecording()) workspace->StopRecording();
    } else if (workspace->CanStartRecording()) {
        workspace->StartRecording();
    }
    UpdateStatus();
}

void MainWindow::TriggerPrePost() {
    const int current = CurrentWorkspace();
    if (ended_ || current < 0 || current >= WorkspaceCount()) return;
    HostWorkspace* workspace = views_[static_cast<size_t>(current)].workspace;
    if (workspace->CanTriggerPrePost()) workspace->TriggerPrePost();
    UpdateStatus();
}

void MainWindow::Zoom(int step) {
    ImageView* view = View(CurrentWorkspace());
    if (view == nullptr) return;
    // Step 0 means 100 %; any other step starts from the scale now shown, so zooming out of a
    // fitted view starts from its fitted scale.
    view->SetZoomPercent(step == 0 ? 100 : NextZoomPercent(view->CurrentScale(), step > 0));
}

void MainWindow::AddSiteWorkspace(CWorkspace* workspace) {
    // Null workspaces and workspaces already listed are ignored.
    if (workspace == nullptr ||
        std::any_of(site_.begin(), site_.end(), [workspace](const SiteWorkspace& s) { return s.workspace == workspace; }))
        return;
    // The Site dock is made when the first workspace is added.
    if (siteList_ == nullptr) {
        auto* dock = new QDockWidget(QStringLiteral("Site"), this);
        dock->setObjectName(QStringLiteral("site"));
        dock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
        siteList_ = new QListWidget(dock);
        siteList_->setObjectName(QStringLiteral("site-workspaces"));
        siteList_->setSelectionMode(QAbstractItemView::NoSelection);
        dock->setWidget(siteList_);
        addDockWidget(Qt::LeftDockWidgetArea, dock);
    }
    site_.push_back({workspace, new QListWidgetItem(siteList_)});
    UpdateSiteList();
}

void MainWindow::UpdateSiteList() {
    for (const SiteWorkspace& entry : site_) {
        // Workspaces that are not RemoteWorkspace count as reachable.
        auto* proxy = dynamic_cast<RemoteWorkspace*>(entry.workspace);
        const bool reachable = proxy == nullptr || proxy->Reachable();
        const QString text = SiteWorkspaceText(entry.workspace->GetName(), reachable, entry.workspace->QueryState() != 0);
        // This runs on every status update, so the text is set only when it changed.
        if (entry.row->text() != text) entry.row->setText(text);
    }
}

// ---- HostWindow ---------------------------------------------------------------------------------

void MainWindow::RemoteWorkspaceAdded(CWorkspace* workspace) {
    // The site link's network thread calls this too: the list changes on this window's thread.
    QMetaObject::invokeMethod(this, [this, workspace] { AddSiteWorkspace(workspace); }, Qt::QueuedConnection);
}

MainWindow::WorkspaceView* MainWindow::ViewOf(const CDisplayItem* item) {
    // Matched by the workspace the item reports; null when no view belongs to it.
    for (WorkspaceView& entry : views_)
        if (entry.workspace == item->GetItemWorkspace()) return &entry;
    return nullptr;
}

void MainWindow::DisplayItemAdded(CDisplayItem* item) {
    if (WorkspaceView* entry = ViewOf(item)) entry->view->AddItem(item);
}

void MainWindow::DisplayItemRemoved(CDisplayItem* item) {
    // Removed from every view, since RemoveItem ignores items it does not hold and clears the
    // active item when it matches.
    for (WorkspaceView& entry : views_) entry.view->RemoveItem(item);
}

// Every view whose active item differs from this one loses it, so a null item clears them all.
void MainWindow::DisplayItemActivated(CDisplayItem* item) {
    for (WorkspaceView& entry : views_)
        if (entry.view->ActiveItem() != nullptr && entry.view->ActiveItem() != item) entry.view->SetActiveItem(nullptr);
    if (item == nullptr) return;
    if (WorkspaceView* entry = ViewOf(item)) entry->view->SetActiveItem(item);
}

void MainWindow::DockedDialogShown(CDockedDlg* dialog) { docks_->Show(dialog); }

void MainWindow::DockedDialogHidden(CDockedDlg* dialog) { docks_->Hide(dialog); }

bool MainWindow::event(QEvent* event) {
    if (event->type() == platform::CWindowMessageEvent::EventType()) {
        const auto* message = static_cast<platform::CWindowMessageEvent*>(event);
        // The registered refresh message makes the docks take new sizes; every window message
        // event is consumed here, matched or not.
        if (message->Message() == refreshMessage_) docks_->Relayout();
        return true;
    }
    return QMainWindow::event(event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // The handler runs first, then the window always closes.
    if (closeHandler_) closeHandler_();
    event->accept();
}

}  // namespace corvana
