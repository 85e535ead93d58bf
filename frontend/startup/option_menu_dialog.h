#pragma once

#include <cstdint>

#include "frontend/startup/startup_anime.h"
#include "frontend/startup/startup_base_dialog.h"

namespace ovgl {
class IMemoryAllocator;
}

class CImageSprite;
class CQorvuNarButton;
class CQorvuSurface;

// The option page's cards: the entry index (its control id is the control-id base + 4100 + index)
// and the image group of its button.
struct OptionMenuEntry {
    int32_t index;
    int32_t imageGroup;
};
inline constexpr int kOptionEntryCount = 5;
inline constexpr OptionMenuEntry kOptionEntries[kOptionEntryCount] = {
    {0, 1308}, // the achievements list
    {1, 1284}, // the sibling game's page
    {2, 1296}, // the companion book's page
    {3, 1288}, // the mobile service's page
    {6, 1300}, // the settings
};
inline constexpr int32_t kOptionFirstEntryId = 4100; // relative to the control-id base
inline constexpr int kOptionSettingsEntry = 6;

// The page view of the option menu: the five cards on their sockets over the decorations; the cards
// and sockets fade in when the page is shown and out when a card was chosen.
class CStartupOptionView : public CView {
public:
    static constexpr int kFadeInMs = 250, kFadeOutMs = 83;

    CStartupOptionView() = default;
    ~CStartupOptionView() override;

    void Create(ovgl::IMemoryAllocator* allocator, int32_t id, uint32_t priority, const Rect& rect, CView* parent);
    void ReleaseSprite() override;
    void Animate(float seconds) override;
    void SetVisible(int flag) override;
    int AttachSprites() override;
    void CreateEntryButtons();
    void DestroyEntryButtons();

    int IsOptionFadeRunning() const { return m_fade.IsRunning(); }
    void StartOptionFadeOut();
    // Where card slot n stands on the screen.
    static Rect GetCardRect(int slot);

    ovgl::IMemoryAllocator* m_viewAllocator = nullptr;
    CQorvuNarButton* m_entryButton[kOptionEntryCount] = {};
    CImageSprite* m_strip = nullptr;
    CImageSprite* m_sockets = nullptr;
    CStartupAnimeManager m_fade;
    int32_t m_fadingOut = 0;

private:
    void ApplyFade(int alpha);
};

// The option menu's page: a chosen card fades the page out and ends it with 1 and the entry; the
// back button or a right click ends it with 0.
class CStartupOptionDialog : public CStartupBaseDialog {
public:
    CStartupOptionDialog();
    ~CStartupOptionDialog() override = default;

    void Animate(float seconds) override;
    void SetVisible(int flag) override;
    void OnEvent(ViewEvent& event) override;
    int AttachSprites() override;
    int DetachSprites() override;
    void Open() override;
    void Close() override;

    CStartupOptionView* m_optionView = nullptr;
    int32_t m_chosenEntry = -1;
};

// What each card runs; tests replace them. A null page is not built yet: the card logs and returns.
struct OptionMenuPages {
    int (*runAchievements)() = nullptr;
    int (*runPellagon)() = nullptr;
    int (*runHarrowdeep)() = nullptr;
    int (*runPocketlark)() = nullptr;
    // The settings dialog of context 2: 5 when a new screen mode was applied.
    int (*runSettings)(int context) = nullptr;
};
OptionMenuPages& GetOptionMenuPages();
void ResetOptionMenuPages();

// Shows the page (entry -1) or runs that entry first; -1 when the player left the page, 6 when the
// settings changed the screen mode (the caller runs it again with 6, in a page of the new size).
int RunOptionMenu(int entry);
// Until the player leaves the page; 8, the start menu's "show the menu again".
int RunOptionMenuLoop();
