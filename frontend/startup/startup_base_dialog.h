#pragma once

#include <cstdint>

#include "blit/rect.h"
#include "ui/view/dialog.h"
#include "ui/view/window.h"

class CQorvuNarButton;
class CImageSprite;
class CField;
class CFontSprite;
class CQorvuSurface;

// The design area the start-up pages lay out in: 1280x800, 1600x1000 or 1920x1200 by the larger
// size class of the screen's width and height, centred (negative origin on a smaller screen).
Rect CalcStartupScreenArea(int screenWidth, int screenHeight);
// Places a start-up page view (allocator, null for the root one; id, priority, parent, rectangle),
// marked new and without a sprite of its own; the allocator it took.
ovgl::IMemoryAllocator* PlaceStartupView(CView* view, ovgl::IMemoryAllocator* allocator, int32_t id, uint32_t priority,
                                         const Rect& rect, CView* parent);
// The large, medium or small rectangle by the design area's height (a null choice is skipped; out
// stays when none applies); outSize gets the size of the first one given; addOrigin places it.
void PickStartupLayoutRect(const Rect* large, Rect* out, Rect* outSize, const Rect* medium, const Rect* small,
                           int addOrigin);
// The help plate's size on the start-up pages (the dialogs of background kind 3 place theirs by it).
Rect GetStartupHelpPlateLayout();
// The title plate (kind 0) or button plate (kind 1) on the screen; a content taller than 720 rows
// puts the button plate at the bottom of the screen.
Rect GetStartupFrameRect(int kind, const Rect* contentRect);
int GetButtonPlateTop(int screenHeight);
// The framed panel behind a page's parts (pictures 596-604); null when it cannot be made. The free
// releases it and empties the pointer.
CImageSprite* MakeStartupPanel(ovgl::IMemoryAllocator* allocator, const Rect& rect, uint32_t priority, CField* parent);
void FreeStartupPanel(ovgl::IMemoryAllocator* allocator, CImageSprite*& panel);

class CStartupBaseDialog;
// Clears the title plate, draws picture 1003 and then the title's picture into it (startup_titles.h);
// a negative title, or one without a picture, leaves the plate empty.
void DrawStartupDialogTitle(CStartupBaseDialog* dialog, int title);

// The plain content view of a start-up page.
class CStartupBaseView : public CView {
public:
    CStartupBaseView() = default;
};

// The base of every full-screen page of the front end: its own backdrop surface, a title plate and
// a button plate with up to three buttons, a help button, the narration bar and a content view. It
// runs modally; button 0 ends it with 1, button 1 (or a right click) with 0.
class CStartupBaseDialog : public CWindow {
public:
    // flags bits.
    static constexpr uint32_t kButton0 = 0x01, kButton1 = 0x02, kButton2 = 0x04;
    static constexpr uint32_t kWantsHelp = 0x08;
    static constexpr uint32_t kPaintBand = 0x10, kBandSprite = 0x20;
    static constexpr uint32_t kBackground300 = 0x40, kBackground498 = 0x80;

    CStartupBaseDialog();
    ~CStartupBaseDialog() override;

    void SetVisible(int flag) override;
    void OnEvent(ViewEvent& event) override;
    void OnTimer(int id, uint32_t periods) override;
    int AttachSprites() override;
    int DetachSprites() override;
    void ShowNarration(const char* text) override;
    void Open() override;
    void Close() override;
    virtual int32_t DoModalOver(CView* owner);
    // The open page's modal loop, then Close. Opened over a window that holds the input (the
    // function menu in a game, or a page that took it so), the page takes it for its loop.
    void RunModalThenClose();
    virtual void Setup(const DialogSetup& setup);
    virtual void BuildFrame();
    virtual void CreateParts();
    virtual void DestroyButtons();
    virtual void LayoutButtons();
    virtual void SetButtons(int kind0, int kind1, int kind2);
    virtual void EndOk();
    virtual void EndCancel();
    virtual void OnThirdButton();
    virtual void OpenHelp();
    virtual void RefreshState();
    virtual void ReleaseSurface();
    virtual void DrawBackground();

    // Puts the content view under the dialog and inner under the content view, each once.
    void AttachContent(CView* inner);
    void SetButtonsAndPlatesVisible(int flag);
    void SetHelpButtonVisible(int flag);
    // Button 0, when present, enabled or not; while disabled its narration is the message's text.
    void SetOkButtonEnabled(bool enabled, int disabledMessage);
    // A title as text over the title plate, for pages that have no title picture (empty: none).
    void DrawTitleText(const char* title);

    void CreateContentView(ovgl::IMemoryAllocator* allocator);
    DialogSetup m_setup;
    uint32_t m_startupFlags = kWantsHelp;
    int32_t m_buttonKind[3] = {};
    CQorvuNarButton* m_button[3] = {};
    CQorvuNarButton* m_helpButton = nullptr;
    Rect m_narrationRect{0, 0, 0, 0};
    CQorvuSurface* m_surface = nullptr;
    CStartupBaseView* m_content = nullptr;
    Rect m_screenArea{0, 0, 0, 0};
    Rect m_contentRect{0, 0, 0, 0};
    int32_t m_result = 0;
    int32_t m_tickCount = 0;
    int32_t m_helpTopic = -1;
    CFontSprite* m_narrationText = nullptr;
    CImageSprite* m_narrationBar = nullptr;
    CFontSprite* m_titleText = nullptr;
    // Above the page views, so a page's panels never cover them.
    CImageSprite* m_titlePlate = nullptr;
    CImageSprite* m_buttonPlate = nullptr;
    CImageSprite* m_bandSprite = nullptr; // flag 0x20
    CImageSprite* m_helpPlate = nullptr;  // under the help button
    // Transparent over the design area, for the page's own backdrop painting.
    CImageSprite* m_backdrop = nullptr;
    // The display manager's start-up dialog before this one was built; put back on close.
    CView* m_previousDialog = nullptr;

protected:
    // Makes this the display manager's start-up dialog, remembering the one it covers.
    void BecomeStartupDialog();
    void FreeFrameSprites();
    int m_platesShown = 1;
};
