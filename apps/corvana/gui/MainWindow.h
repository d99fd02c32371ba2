#pragma once
// MainWindow: the host's window. One image view per workspace (tabs), the docked dialogs of the
// current workspace, a toolbar (recording by hand, the pre/post trigger, zoom) and a status
// line per workspace (frame rate, frames dropped, recording). It is the HostWindow of the
// headless host: display items are drawn over their workspace's view, docked dialogs become
// docks, "CORVANA_REFRESH_DOCKING_PANEL" lays the docks out again, and the workspaces of the other
// hosts of a site are listed in a "Site" dock with their state, those that join later included.
// A timer at the screen's pace takes the newest frames and repaints.

#include "corvana/HostWindow.h"

#include <QMainWindow>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QStackedWidget;
class QTabWidget;
class QTimer;

namespace corvana {

class DockArea;
class FrameHandOff;
class HostWorkspace;
class ImageView;
class RecordingsPanel;
class SequencePlayer;

// The status of one workspace: "Camera 1: 25.0 fps, 3 dropped, REC 120" (dropped left out when
// not known, "idle" when not recording).
QString WorkspaceStatusText(const QString& name, double framesPerSecond, int64_t dropped, int64_t recordingFrames);
// A workspace of another host of the site: "B/Cam: recording" or "idle", or "offline" while it
// cannot be reached (its host is offline, or this host has lost the broker).
QString SiteWorkspaceText(const QString& name, bool reachable, bool recording);

class MainWindow : public QMainWindow, public HostWindow {
    Q_OBJECT

public:
    // Sets each workspace's frame observer; the workspaces must outlive their frame threads,
    // and this window must outlive both.
    explicit MainWindow(const std::vector<HostWorkspace*>& workspaces, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Adds the recordings panel on the left: the sequences in `outputFolder`, played by `player`
    // in workspace `index` (its tab is shown when one is opened).
    void AddRecordingsPanel(int index, SequencePlayer* player, const QString& outputFolder);
    RecordingsPanel* Recordings() const { return recordings_; }

    // Called when the user closes the window while the session runs (the session stops).
    void SetCloseHandler(std::function<void()> handler) { closeHandler_ = std::move(handler); }
    // The frame threads have ended: the views take the last frames, the status says so.
    void SourcesEnded();

    int WorkspaceCount() const { return static_cast<int>(views_.size()); }
    // The workspace whose docks and toolbar are on show: the current tab, or in the grid the
    // view clicked last.
    int CurrentWorkspace() const;
    void SetCurrentWorkspace(int index);
    // All views side by side instead of tabs (the toolbar's Grid button).
    void ShowGrid(bool grid);
    bool GridShown() const;
    ImageView* View(int index) const;
    QLabel* StatusLabel(int index) const;
    DockArea& Docks() { return *docks_; }
    QAction* RecordAction() const { return record_; }
    QAction* PrePostAction() const { return prePost_; }
    // Takes the newest frames and updates the status line now (the timer does it at the
    // screen's pace).
    void Tick();

    // ---- HostWindow ----------------------------------------------------------------------------
    void DisplayItemAdded(CDisplayItem* item) override;
    void DisplayItemRemoved(CDisplayItem* item) override;
    void DisplayItemActivated(CDisplayItem* item) override;
    void RefreshRequested() override { refresh_ = true; }
    void DockedDialogShown(CDockedDlg* dialog) override;
    void DockedDialogHidden(CDockedDlg* dialog) override;
    QObject* WindowObject() override { return this; }
    void RemoteWorkspaceAdded(CWorkspace* workspace) override;  // queued to this window's thread

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    struct WorkspaceView {
        HostWorkspace* workspace;
        std::unique_ptr<FrameHandOff> handOff;
        ImageView* view;
        QLabel* status;
        uint64_t framesAtMeasure = 0;
        double rate = 0.0;
    };
    struct SiteWorkspace {
        CWorkspace* workspace;  // of another host
        QListWidgetItem* row;
    };
    WorkspaceView* ViewOf(const CDisplayItem* item);
    // Lists a workspace of another host (once), opening the "Site" dock with the first.
    void AddSiteWorkspace(CWorkspace* workspace);
    void UpdateSiteList();
    void BuildToolBar();
    void UpdateStatus();
    void ToggleRecording();
    void TriggerPrePost();
    void Zoom(int step);  // +1 in, -1 out, 0: 100 %

    std::vector<WorkspaceView> views_;
    QStackedWidget* pages_;  // the tabs or the grid
    QTabWidget* tabs_;
    QWidget* grid_;
    QAction* gridAction_ = nullptr;
    int current_ = -1;
    bool docksFollow_ = false;
    DockArea* docks_;
    QTimer* timer_;
    QAction* record_ = nullptr;
    QAction* prePost_ = nullptr;
    RecordingsPanel* recordings_ = nullptr;
    QListWidget* siteList_ = nullptr;  // made with the first workspace of another host
    std::vector<SiteWorkspace> site_;
    std::function<void()> closeHandler_;
    std::atomic<bool> refresh_{true};
    bool ended_ = false;
    qint64 lastMeasureMs_ = 0;
    uint32_t refreshMessage_;
};

}  // namespace corvana
