#pragma once

#include <cstdint>

#include "blit/rect.h"
#include "ui/view/window.h"

namespace ovgl {
class IMemoryAllocator;
}

class CQorvuNarButton;
class CImageSprite;
class CFontSprite;
class CQorvuSurface;

// The set-up record every dialog is made from.
struct DialogSetup {
    ovgl::IMemoryAllocator* allocator = nullptr; // the dialog's buttons, sprites and content view
    uint32_t word1 = 0;                          // stored, not read by the base
    int32_t viewId = 0;
    uint32_t priority = 0x50000; // narration +1, the dim beneath -1
    uint32_t word4 = 0, word5 = 0;
    int32_t width = 1024;
    int32_t height = 576;
    int32_t idBase = 1024; // the content view's id; buttons get idBase + 0x10000 + n
    int32_t dialogId = -1; // pushed while open; selects the title picture
    int32_t backgroundPreference = 0;
};
void InitDialogSetup(DialogSetup* setup);

// The plain view in which derived dialogs place their widgets.
class CQorvuDialogView : public CView {
public:
    CQorvuDialogView() = default;
};
// The one content view the framework keeps for the whole program.
CQorvuDialogView& GetGlobalDialogView();

// The full-screen modal dialog: one painted background (picture, banners, frame, title, help plate)
// over a dimmed screen, up to three action buttons and a help button, a narration bar showing the
// hover texts of its buttons, and a content view. DoModal returns 1 for the first button, 0 for the
// second or a right click.
class CQorvuDialog : public CWindow {
public:
    // dialogOptions bits.
    static constexpr uint32_t kFirstButton = 0x01;
    static constexpr uint32_t kSecondButton = 0x02;
    static constexpr uint32_t kThirdButton = 0x04;
    static constexpr uint32_t kNoDim = 0x10;
    enum ButtonIndex { kButtonFirst, kButtonSecond, kButtonThird, kButtonHelp, kButtonCount };

    CQorvuDialog();
    ~CQorvuDialog() override = default;

    void SetVisible(int flag) override;
    void OnEvent(ViewEvent& event) override;
    int AttachSprites() override;
    int DetachSprites() override;
    void ShowNarration(const char* text) override;
    void Open() override;
    void Close() override;
    virtual int32_t DoModal();
    virtual void BuildFrame();
    virtual void CreateButtons();
    virtual void DestroyButtons();
    virtual void UpdateContents();
    virtual void EndOk();
    virtual void EndCancel();
    virtual void OnButton3();
    virtual void Help();
    virtual void DrawTitle(int32_t dialogId, int32_t y);
    virtual void Setup(const DialogSetup& setup);

    void PaintBackground();
    void ReleaseBackground();

    uint32_t m_dialogOptions = 0;
    int32_t m_button1Kind = 0, m_button2Kind = 0, m_button3Kind = 0;
    int32_t m_backgroundKind = 0;
    DialogSetup m_setup;
    CQorvuNarButton* m_buttons[kButtonCount] = {};
    Rect m_buttonRects[3] = {};
    Rect m_helpRect{0, 0, 0, 0};
    Rect m_narrationRect{0, 0, 0, 0};
    CFontSprite* m_narrationText = nullptr;
    CImageSprite* m_narrationImage = nullptr;
    CView* m_previousInputRoot = nullptr;
    CQorvuSurface* m_backgroundSurface = nullptr;
    CQorvuDialogView* m_contentView = nullptr;
    uint32_t m_cleared[4] = {};
    Rect m_areaRect{0, 0, 0, 0};
    Rect m_dialogRect{0, 0, 0, 0};
    int32_t m_dialogResult = 0;
    int32_t m_backgroundSlot = -1;
    int32_t m_helpTopic = -1;

    // 1 while the screen beneath is dimmed by this dialog's frame.
    int IsDimming() const { return m_dimmed; }

private:
    int32_t m_upperBannerY = 0;
    // Set by BuildFrame when it started the dim, so Close ends only a dim of its own.
    int32_t m_dimmed = 0;
    // 1 while CreateButtons holds the plates' image set: DestroyButtons gives it back once, however
    // often it is called (on close and again at destruction), or another dialog's plates went blank.
    int32_t m_buttonSetHeld = 0;
};

// 360 x 88 banner places above and below a dialog rectangle, centred on the screen.
Rect GetBannerRectAbove(const Rect& dialogRect, int kind);
Rect GetBannerRectBelow(const Rect& dialogRect, int kind);

// Pen flicks reach the views (the pages that turn with a flick), or not.
void AllowPenFlicks(int allowed);
