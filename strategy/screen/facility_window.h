#pragma once

#include <cstdint>

#include "blit/rect.h"
#include "ui/sprite/sprite.h"
#include "ui/view/view.h"

class CQorvuButton;
class CQorvuStrNarButton;
class CQorvuSurface;
class CTextArea;

// Controls of the city windows: MakeControlId(120, index).
constexpr int kCityWindowDialogId = 120;
constexpr uint32_t kCityWindowPriority = 2158;
constexpr int kCityWindowCards = 8;
// The background dim behind a city window.
constexpr uint32_t kCityWindowDimMs = 1000;
constexpr int32_t kCityWindowDimLevel = 178;
// The help button's looks, the same in both windows.
constexpr int kCityWindowHelpImages[6] = {825, 826, 827, 827, 828, 828};

// What the officer and the construction windows share: the strip along the bottom of the screen,
// its controls, the detail panel at the left edge, and the result the city screen polls.
class CTacFacilityWin : public CView {
public:
    ~CTacFacilityWin() override;

    int DetachSprites() override;
    virtual void DimBackground();
    virtual void UndimBackground();
    int IsRunning() const { return m_running; }
    int IsApplied() const { return m_apply; }
    CQorvuSurface* GetPanelSurface() const { return m_panelSurface; }
    const Rect& GetPanelRect() const { return m_panelRect; }
    CQorvuButton* GetControl(int index) const;

    int m_running = 1;
    int m_apply = 0;

protected:
    static constexpr int kControlSlots = 8;

    // Places the window, its own sprite and a cleared background with the frame and the ornament
    // (the socket of the help button) blended in; 0 without room. The window is hit only where its
    // frame is drawn.
    int BuildFrame(CView* parent, const Rect& rect, const Rect& ornament, ovgl::IMemoryAllocator* allocator);
    // The panel surface: (panel x + 188) x (panel y + height), shown whole at the window's priority.
    void BuildPanel(const Rect& panel);
    CQorvuStrNarButton* MakeControl(int index, const Rect& rect, const char* caption);
    // A picture button of six state images; hit only where its picture is drawn when exact is set.
    CQorvuButton* MakePictureControl(int index, const Rect& rect, const int (&images)[6], bool exact);
    void LinkPanel();
    // Every control, surface and the panel sprite are released; the window's sprite too.
    void ReleaseWindow();
    // Opaque black with the panel's picture (of its image set) over it, or a rim where the picture is
    // missing; the text area draws relative to the panel's corner.
    bool BeginPanel(CTextArea& area, int imageSet, int picture);
    // The panel, the controls (their input too when asked) and the window with its children.
    void SetAllVisible(int flag, bool input = false);

    CQorvuSprite m_panelSprite;
    CQorvuSurface* m_panelSurface = nullptr;
    CQorvuSurface* m_background = nullptr;
    Rect m_panelRect;
    CQorvuButton* m_controls[kControlSlots] = {};
    bool m_holdsButtonImages = false;
    bool m_holdsOrnamentSet = false;
};

// The two panel draws' labelled figures.
void DrawPanelLabel(CTextArea& area, const Rect& panel, const Rect& r, int style, const char* text, int centred);
// A text wrapped inside r (relative to the panel), in the style.
void DrawPanelText(CTextArea& area, const Rect& panel, const Rect& r, int style, const char* text);
void DrawPanelNumber(CTextArea& area, const Rect& panel, const Rect& r, int style, const char* format, int value,
                     int rightAligned);
