#pragma once
// HostWindow: what a window adds to the headless host. The host keeps its own lists of display
// items and docked dialogs and tells the window about each change, so that it draws the items
// over its image views and docks the dialogs; it also tells it of the workspaces of other hosts
// of a site that join the host's workspace list. Everything runs on the interface thread, except
// RefreshRequested and RemoteWorkspaceAdded.

class CDisplayItem;
class CDockedDlg;
class CWorkspace;
class QObject;

namespace corvana {

class HostWindow {
public:
    virtual ~HostWindow() = default;

    virtual void DisplayItemAdded(CDisplayItem* item) = 0;      // draw it over its workspace's view
    virtual void DisplayItemRemoved(CDisplayItem* item) = 0;    // no longer draw it or give it input
    virtual void DisplayItemActivated(CDisplayItem* item) = 0;  // give it the pointer input of its view
    virtual void RefreshRequested() = 0;                        // any thread; must not block
    virtual void DockedDialogShown(CDockedDlg* dialog) = 0;     // dock it
    virtual void DockedDialogHidden(CDockedDlg* dialog) = 0;    // undock it, leaving it without a parent
    virtual QObject* WindowObject() = 0;                        // receiver of the registered messages
    // A workspace of another host was appended to the host's list (any thread: the site link's
    // network thread too; valid as long as the host's list holds it). Must not block, and must not
    // touch a widget on that thread.
    virtual void RemoteWorkspaceAdded(CWorkspace* workspace) = 0;
};

}  // namespace corvana
