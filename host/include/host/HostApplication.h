#pragma once
// The host application as its modules see it. The host implements it; the number after each
// operation is its slot in the host's table.
//
// Threads. The interface thread calls the module's slots, runs the dialogs and draws the display
// items; the workspaces' frame threads fire script events and with them the modules' commands;
// modules may run worker threads of their own. Each operation states which of them may call it
// and what it may wait for. The interface thread may itself be waiting for a module's script
// events to end (WaitForEvents), so nothing a frame or worker thread may call waits for it.

#include <QtGlobal>

class CDisplayItem;
class CDockedDlg;
class CSetupManager;
class QObject;
namespace platform {
class CProfileStore;
}

class CHostApplication {
public:
    virtual ~CHostApplication() = default;

    // Display items and docked dialogs: interface thread only; they never block.
    virtual void AddDisplayItem(CDisplayItem* item) = 0;       // 1: the item is drawn over the workspace's view
    virtual void RemoveDisplayItem(CDisplayItem* item) = 0;    // 2: no longer drawn
    virtual void ActivateDisplayItem(CDisplayItem* item) = 0;  // 4: gives the item the pointer input
    // 5: asks for a redraw of the image view and returns; any thread (the frame thread calls it
    // after each frame). It never waits for the drawing or for the interface thread.
    virtual void Refresh(int what) = 0;
    virtual void ShowDockedDialog(CDockedDlg* dialog) = 0;  // 11: docks the dialog in the host's panel
    virtual void HideDockedDialog(CDockedDlg* dialog) = 0;  // 12: undocks it
    // 19: the setup manager with the workspace list. Any thread; never blocks. The list may grow
    // at any time (workspaces of another host of the site that joined later); a listed workspace
    // stays valid until the host shuts the modules down. Walk it by index on every use.
    virtual CSetupManager* GetWorkspaces() = 0;

    // The application's profile store (GetProfileNumber and friends); never null. Any thread;
    // never blocks. The store serialises its operations, and a write outside a batch reaches the
    // file before it returns: each profile operation may wait for the file and for another
    // thread's profile operation.
    virtual platform::CProfileStore* GetProfile() = 0;
    // The host's main window, target of registered messages such as
    // "CORVANA_REFRESH_DOCKING_PANEL"; may be null without a window. Any thread; never blocks.
    // Post to it (platform::PostMessage, safe from any thread); never call it from another thread.
    virtual QObject* GetMainWindow() = 0;
};
