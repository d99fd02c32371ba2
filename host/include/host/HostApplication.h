#pragma once
// The host application as its modules see it. The host implements it; the number after each
// operation is its slot in the host's table. Called on the interface thread unless noted.

#include <QtGlobal>

class CDisplayItem;
class CDockedDlg;
class CSetupManager;
class QObject;
namespace platform { class CProfileStore; }

class CHostApplication {
public:
    virtual ~CHostApplication() = default;

    virtual void AddDisplayItem(CDisplayItem* item) = 0;       // 1: the item is drawn over the workspace's view
    virtual void RemoveDisplayItem(CDisplayItem* item) = 0;    // 2: no longer drawn
    virtual void ActivateDisplayItem(CDisplayItem* item) = 0;  // 4: gives the item the pointer input
    virtual void Refresh(int what) = 0;                        // 5: redraws the image view; any thread
    virtual void ShowDockedDialog(CDockedDlg* dialog) = 0;     // 11: docks the dialog in the host's panel
    virtual void HideDockedDialog(CDockedDlg* dialog) = 0;     // 12: undocks it
    virtual CSetupManager* GetWorkspaces() = 0;                // 19: the setup manager with the workspace list

    // The application's profile store (GetProfileNumber and friends); never null.
    virtual platform::CProfileStore* GetProfile() = 0;
    // The host's main window, target of registered messages such as
    // "CORVANA_REFRESH_DOCKING_PANEL"; may be null without a window.
    virtual QObject* GetMainWindow() = 0;
};
