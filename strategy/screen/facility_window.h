#pragma once

#include <cstdint>

#include "blit/rect.h"
#include "ui/sprite/sprite.h"
#include "ui/view/view.h"

class CQorvuStrNarButton;
class CQorvuSurface;
class CTextArea;

// Controls of the city windows: MakeControlId(120, index).
constexpr int kCityWindowDialogId = 120;
constexpr uint32_t kCityWindowPriority = 2158;
constexpr int kCityWindowCards = 8;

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
    CQorvuStrNarButton* GetControl(int index) const;

    int m_running = 1;
    int m_apply = 0;

protected:
    static constexpr int kControlSlots = 8;

    // Places the window, its own sprite and a cleared background with the frame; 0 without room.
    int BuildFrame(CView* parent, const Rect& rect, ovgl::IMemoryAllocator* allocator);
    // The panel surface: (panel x + 188) x (panel y + height), shown whole at the window's priority.
    void BuildPanel(const Rect& panel);
    CQorvuStrNarButton* MakeControl(int index, const Rect& rect, const char* caption);
    void LinkPanel();
    // Every control, surface and the panel sprite are released; the window's sprite too.
    void ReleaseWindow();
    // Opaque black with the panel's picture (of its image set) over it, or a rim where the picture is
    // missing; the text area draws relative to the panel's corner.
    bool BeginPanel(CTextArea& area, int imageSet, int picture);
    void SetAllVisible(int flag);

    CQorvuSprite m_panelSprite;
    CQorvuSurface* m_panelSurface = nullptr;
    CQorvuSurface* m_background = nullptr;
    Rect m_panelRect;
    CQorvuStrNarButton* m_controls[kControlSlots] = {};
    bool m_holdsButtonImages = false;
};

// The two panel draws' labelled figures.
void DrawPanelLabel(CTextArea& area, const Rect& panel, const Rect& r, int style, const char* text, int centred);
// A text wrapped inside r (relative to the panel), in the style.
void DrawPanelText(CTextArea& area, const Rect& panel, const Rect& r, int style, const char* text);
void DrawPanelNumber(CTextArea& area, const Rect& panel, const Rect& r, int style, const char* format, int value,
                     int rightAligned);
