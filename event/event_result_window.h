#pragma once

#include <cstdint>

#include "blit/rect.h"
#include "ui/view/window.h"

namespace ovgl {
class IMemoryAllocator;
}

class CFontSprite;
class CQorvuStrNarButton;
class CQorvuSurface;

struct EvResultWinSetup {
    ovgl::IMemoryAllocator* allocator = nullptr;
    int32_t reserved = 0;
    uint32_t priority = 0x1000;
    uint32_t windowFlags = 0x80000;
};

constexpr int kEvResultTitleBytes = 20;
constexpr int kEvResultLineBytes = 200;
constexpr int kEvResultLines = 10;
constexpr Size kEvResultWinSize{524, 508};

// The window that lists what an event changed: a title, up to ten lines and the confirm button,
// centred over the dimmed screen. DoModal returns 0 once confirmed.
class CEvResultWin : public CWindow {
public:
    CEvResultWin() = default;
    ~CEvResultWin() override;

    void OnEvent(ViewEvent& event) override;
    int AttachSprites() override;
    int DetachSprites() override;
    void Open() override;
    void Close() override;
    virtual int32_t DoModal();
    virtual void BuildFrame();
    virtual void CreateButtons();
    virtual void DestroyButtons();
    virtual void Reserved() {}
    virtual void SetUp(const EvResultWinSetup& setup);

    // At most 20 bytes, cut on a whole character.
    void SetTitle(const char* text);
    // min(count, 10) lines of at most 200 bytes each.
    void SetLines(int count, const char* const* texts);

    const char* GetTitle() const { return m_title; }
    const char* GetLine(int n) const { return m_lines[n]; }
    const Rect& GetWindowRect() const { return m_rect; }
    CQorvuStrNarButton* GetConfirmButton() const { return m_confirmButton; }
    CQorvuSurface* GetBackground() const { return m_background; }
    CFontSprite* GetTextSprite(int n) const { return m_textSprites[n]; }

private:
    void MakeTexts();

    EvResultWinSetup m_setup;
    CFontSprite* m_textSprites[2] = {};
    CQorvuStrNarButton* m_confirmButton = nullptr;
    CView* m_savedMessageWindow = nullptr;
    CQorvuSurface* m_background = nullptr;
    Rect m_rect{0, 0, kEvResultWinSize.w, kEvResultWinSize.h};
    int32_t m_result = -1;
    bool m_dimmed = false;
    bool m_buttonSetsHeld = false;
    char m_title[kEvResultTitleBytes + 1] = {};
    char m_lines[kEvResultLines][kEvResultLineBytes + 1] = {};
};

// The result window of an event run modally in the view allocator; nothing without a display.
void ShowEventResultWindow(const char* title, const char* const* lines, int count);
