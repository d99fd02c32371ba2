#pragma once
// HostWindow: what a window adds to the headless host. The host keeps its own lists of display
// items and docked dialogs and tells the window about each change, so that it draws the items
// over its image views and docks the dialogs. Everything runs on the interface thread, except
// RefreshRequested.

class CDisplayItem;
class CDockedDlg;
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
};

}  // namespace corvana
