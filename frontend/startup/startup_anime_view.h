#pragma once

#include <cstdint>

#include "frontend/startup/startup_anime.h"
#include "ui/view/view.h"

namespace ovgl {
class IMemoryAllocator;
}

class CImageSprite;
class CQorvuNarButton;

// The start menu's page view: six entries over a layered backdrop, a preview panel per entry, and
// decorations that slide and fade as the player leaves the menu for a step of the new game or for
// another entry. The start menu's controller sets the view state and polls it until the transition
// into it has ended; the return states 10, 11, 12, 13 and 14 settle as 0, 1, 2, 11 and 4.
class CStartupAnimeView : public CView {
public:
    static constexpr int kEntryCount = 6;
    static constexpr int kSideCount = 10, kCornerCount = 4, kPieceCount = 4;
    // Entry codes are the buttons' ids minus the view's id.
    static constexpr int32_t kFirstEntryCode = 4096;

    CStartupAnimeView();
    ~CStartupAnimeView() override;

    void ReleaseSprite() override;
    void Animate(float seconds) override;
    void SetVisible(int flag) override;
    void OnEvent(ViewEvent& event) override;
    int AttachSprites() override;
    void Create(ovgl::IMemoryAllocator* allocator, int32_t id, uint32_t priority, const Rect& rect, CView* parent);

    // The settled state, -1 while a transition runs or when no state is set.
    int GetState();
    void SetState(int state);
    void ClearState() { m_state = -1; }
    int GetPreviousState() const { return m_previousState; }
    int HasState() const { return m_state != -1 ? 1 : 0; }
    void SetStepActive(int active);
    int IsStepActive() const { return m_stepActive; }
    void HighlightEntry(int32_t entryCode);
    void ShowMainMenu(int animate);
    void StartFadeIn();
    void ShowForcePage(int reverse);
    void MoveHighlightFrame(int32_t entryCode);
    void SetPartsAlpha(int alpha);

    ovgl::IMemoryAllocator* m_partsAllocator = nullptr;
    CQorvuNarButton* m_entryButton[kEntryCount] = {};
    CImageSprite* m_menuLayer = nullptr;
    CImageSprite* m_pageLayer = nullptr;
    CImageSprite* m_sidePiece[kSideCount] = {};
    CImageSprite* m_cornerPiece[kCornerCount] = {};
    CImageSprite* m_entryPanel[kEntryCount] = {};
    CImageSprite* m_newGamePiece[kPieceCount] = {};
    CImageSprite* m_highlightFrame = nullptr;
    CImageSprite* m_edgeBar[2] = {};
    int32_t m_panelPainted[kEntryCount] = {};
    int32_t m_newGamePiecesPainted = 0;
    CStartupAnimeManager m_fadeIn;
    CStartupAnimeManager m_menuFade;
    CStartupAnimeManager m_forceFade;
    CStartupAnimeManager m_registrationFade;
    CStartupAnimeManager m_forceAfterRegistrationFade;
    CStartupAnimeManager m_settingsFade;
    CStartupAnimeManager m_leaveFade;
    CStartupAnimePointManager m_sideOut[kSideCount];
    CStartupAnimePointManager m_sideForce[kSideCount];
    CStartupAnimePointManager m_sideRegistration[kSideCount];
    CStartupAnimePointManager m_cornerOut[kCornerCount];
    CStartupAnimePointManager m_newGameSpread[kPieceCount];
    CStartupAnimePointManager m_panelFade[kEntryCount];
    int32_t m_state = -1;
    int32_t m_previousState = -1;
    int32_t m_stepActive = 0;
    int32_t m_highlightedPanel = -1;

private:
    void PaintNewGamePanel(int quarters);
    void PaintNewGamePieces();
    void LeaveMenuForNewGame();
    void ResetPanelsAndNewGamePieces();
    void PlaceAfterNewGame();
    void PlaceAfterForcePage();
    void ShowRegistrationPage(int reverse);
    void ShowForceAfterRegistration(int reverse);
    void ShowSettingsPage(int reverse);
    void LeaveMenu(int state);
    void SetSidesAlpha(int alpha);
    void SetPiecesAlpha(int alpha);
    void PlaceSides(const FieldPoint (&points)[kSideCount]);
};

// The entries' panels: entry n shows panel kEntryPanels[n] (-1 none) and asks for state
// kEntryStates[n] when clicked.
inline constexpr int32_t kStartupEntryPanels[CStartupAnimeView::kEntryCount] = {0, 1, 3, 2, 4, -1};
inline constexpr int32_t kStartupEntryStates[CStartupAnimeView::kEntryCount] = {16, 0, 18, 17, 19, 20};

class CQorvuSurface;
namespace ovgl {
class IMemoryAllocator;
}
// The ten side pieces painted into a design-area surface where the start menu leaves them for the
// force step (their side-B places), so the force page stands in the same frame.
void PaintStartupSidePiecesAtSideB(CQorvuSurface* target, ovgl::IMemoryAllocator* allocator);
