#pragma once
// CDisplayItem: a picture that a module shows in its workspace's image view.
//
// The host places, draws and queries the item and passes it pointer input through the virtual
// slots below, all on its interface thread. The host and the plug-in are built against this
// same class: fields and virtual slots keep their order. The defaults here are the module's
// side of the contract; a concrete item provides at least Draw and GetItemName.

#include <QPoint>
#include <QString>
#include <cstdint>

class CWorkspace;
class QImage;
class QPainter;

// A rectangle as left, top, right, bottom; right and bottom lie just outside it.
struct CItemRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    friend bool operator==(const CItemRect&, const CItemRect&) = default;
};

// What WindowToImage needs to know about the view. In a fitted view the image is shown whole,
// keeping its proportions, in the item rectangle; otherwise it is scrolled and zoomed.
struct CItemView {
    CItemRect rect;        // item rectangle (window coordinates)
    bool fitView = false;  // the image is fitted to the rectangle
    int32_t scrollX = 0;   // scroll offset, as GetScrollOffset answers it
    int32_t scrollY = 0;
    int32_t zoomX = 100;  // zoom in percent
    int32_t zoomY = 100;
    uint32_t imageWidth = 0;  // image size in pixels (fitted view only)
    uint32_t imageHeight = 0;
};

// The image pixel under window point (x, y), or (-1, -1) when there is none: a fitted view of
// an empty image or of a rectangle too small to show it, a zoom of 0, or a result outside the
// 32-bit range. Like the host, the horizontal coordinate does not subtract the rectangle's left.
QPoint WindowToImagePoint(const CItemView& view, int32_t x, int32_t y);

class CDisplayItem {
public:
    CDisplayItem() = default;

    // ---- Virtual slots, in slot order (all called on the interface thread) ------------------
    virtual ~CDisplayItem();                                                             // 0: after RemoveDisplayItem
    virtual void SetItemRect(int32_t left, int32_t top, int32_t right, int32_t bottom);  // 1: stores the item rectangle
    virtual CItemRect GetItemRect();                                                     // 2: the item rectangle
    virtual void SetFlagB(uint8_t value) { FlagB = value; }                              // 3: host flag B
    virtual uint8_t GetFlagB() { return FlagB; }                                         // 4
    virtual uint8_t GetFlagC() { return FlagC; }                                         // 5: host flag C
    virtual void SetFlagC(uint8_t value) { FlagC = value; }                              // 6
    virtual uint8_t GetFlagD() { return FlagD; }                                         // 7: host flag D
    virtual void SetFlagD(uint8_t value) { FlagD = value; }                              // 8
    virtual uint8_t GetFlagE() { return FlagE; }                                         // 9: host flag E
    virtual void SetFlagE(uint8_t value) { FlagE = value; }                              // 10
    virtual void SetFlagF(uint8_t value) { FlagF = value; }                              // 11: host flag F
    virtual uint8_t GetFlagF() { return FlagF; }                                         // 12
    virtual void SetFlagG(uint8_t value) { FlagG = value; }                              // 13: host flag G
    virtual uint8_t GetFlagG() { return FlagG; }                                         // 14
    virtual void SetFlagH(uint8_t value) { FlagH = value; }                              // 15: host flag H
    virtual uint8_t GetFlagH() { return FlagH; }                                         // 16
    virtual void SetFlagI(uint8_t value) { FlagI = value; }                              // 17: host flag I
    virtual uint8_t GetFlagI() { return FlagI; }                                         // 18
    virtual void SetFlagJ(uint8_t value) { FlagJ = value; }                              // 19: host flag J
    virtual uint8_t GetFlagJ() { return FlagJ; }                                         // 20
    virtual void SetFlagK(uint8_t value) { FlagK = value; }                              // 21: host flag K
    virtual uint8_t GetFlagK() { return FlagK; }                                         // 22
    virtual void SetFlagL(uint8_t value) { FlagL = value; }           // 23: host flag L (enables QueryWorkspaceState)
    virtual bool QueryWorkspaceState();                               // 24: with FlagL, the workspace's QueryState != 0
    virtual int32_t GetItemKind() { return kind; }                    // 25: 5
    virtual void WindowToImage(int32_t x, int32_t y, QPoint& image);  // 26: pointer position to image pixel
    virtual void SetFlagA(uint8_t value) { FlagA = value; }           // 27: host flag A
    virtual uint8_t GetFlagA() { return FlagA; }                      // 28
    virtual QString GetItemName() = 0;                                // 29: the name the host shows
    virtual const QImage* GetItemBitmap() { return nullptr; }         // 30: small picture for the host's lists, or null
    virtual void ShowItem() { Visible = 1; }                          // 31
    virtual void HideItem() { Visible = 0; }                          // 32
    virtual bool IsItemVisible() { return Visible != 0; }             // 33
    virtual void Draw(QPainter* dc) = 0;                              // 34: draws the item; dc may be null
    virtual void ItemNotify() {}                                      // 35
    virtual void SetFitToWindow(uint8_t fit) { fitRequest = fit; }    // 36: the host asks for a fitted view
    virtual bool ProvidesImage() { return false; }                    // 37: the item shows an image
    virtual bool Reserved38() { return false; }                       // 38
    virtual QString GetImageInfo(uint32_t& width, uint32_t& height, uint32_t& realDepth, uint32_t& depth,
                                 uint32_t& bytes);                  // 39: image description; 0s and "Unknown format"
    virtual bool Reserved40() { return false; }                     // 40
    virtual void Reserved41(int32_t, int32_t, int32_t, int32_t) {}  // 41
    virtual bool ProvidesImageSize() { return false; }              // 42: GetImageSize answers the image's size
    virtual void GetScrollOffset(int32_t& x, int32_t& y);           // 43: the scroll offset
    virtual void SetScrollOffset(int32_t x, int32_t y);             // 44: sets it; leaves the fitted view
    virtual void GetImageSize(uint32_t& width,
                              uint32_t& height);           // 45: from GetImageInfo if ProvidesImageSize, else 0, 0
    virtual void ResetScrollOffset();                      // 46: offset 0; leaves the fitted view
    virtual bool Reserved47() { return false; }            // 47
    virtual void GetZoom(int32_t& zoomX, int32_t& zoomY);  // 48: zoom in percent
    virtual void SetZoom(int32_t zoomX, int32_t zoomY);    // 49: sets it; leaves the fitted view
    virtual void ResetZoom();                              // 50: 100 %; leaves the fitted view
    virtual void ResetView(uint8_t fit);                   // 51: offset 0, zoom 100 %, fitted view = fit
    virtual uint8_t GetFitView() { return FitView; }       // 52: the fitted-view state
    virtual bool OnPointer53(uint32_t, int32_t, int32_t) { return true; }    // 53: pointer handler (flags, x, y)
    virtual bool OnLButtonDown(uint32_t, int32_t, int32_t) { return true; }  // 54: left button pressed (flags, x, y)
    virtual bool OnLButtonUp(uint32_t, int32_t, int32_t) { return true; }    // 55: left button released (flags, x, y)
    virtual bool OnMouseMove(uint32_t, int32_t, int32_t) { return true; }    // 56: pointer moved (flags, x, y)
    virtual bool OnPointer57(uint32_t, int32_t, int32_t, int32_t) {
        return true;
    }                                                                      // 57: (flags, wheel or extra value, x, y)
    virtual bool OnPointer58(uint32_t, int32_t, int32_t) { return true; }  // 58: pointer handler (flags, x, y)
    virtual bool OnPointer59(uint32_t, int32_t, int32_t) { return true; }  // 59: pointer handler (flags, x, y)
    virtual bool OnPointer60(uint32_t, int32_t, int32_t) { return true; }  // 60: pointer handler (flags, x, y)
    virtual bool Reserved61(int32_t) { return false; }                     // 61
    virtual void Reserved62(int32_t, int32_t) {}                           // 62
    virtual void Reserved63(int32_t, int32_t) {}                           // 63
    virtual void Reserved64(int32_t, int32_t) {}                           // 64
    virtual void Reserved65(int32_t, int32_t) {}                           // 65
    virtual void Reserved66(int32_t, int32_t) {}                           // 66

    // ---- Non-virtual operations -------------------------------------------------------------
    void SetItemWorkspace(CWorkspace* value) { workspace = value; }  // set by the module before AddDisplayItem
    CWorkspace* GetItemWorkspace() const { return workspace; }

    CDisplayItem(const CDisplayItem&) = delete;
    CDisplayItem& operator=(const CDisplayItem&) = delete;

protected:
    CItemRect itemRect;               // set by SetItemRect
    CWorkspace* workspace = nullptr;  // not owned
    uint8_t FlagA = 0;
    uint8_t Visible = 0;  // the host shows the item
    uint8_t FlagB = 0;
    uint8_t FlagC = 0;
    uint8_t FlagD = 0;
    uint8_t FlagE = 0;
    uint8_t FlagF = 0;
    uint8_t FlagG = 0;
    uint8_t FlagH = 0;
    uint8_t FlagI = 0;
    uint8_t FlagJ = 0;
    uint8_t FlagK = 0;
    uint8_t FlagL = 0;
    int32_t kind = 5;     // answer of GetItemKind
    int32_t scrollX = 0;  // scroll offset, stored negated
    int32_t scrollY = 0;
    int32_t zoomX = 100;  // percent
    int32_t zoomY = 100;
    uint8_t FitView = 0;     // fitted-view state read by WindowToImage
    uint8_t fitRequest = 0;  // set by the default SetFitToWindow
    QString name;            // name text of the host's layout (GetItemName answers the name)
};
