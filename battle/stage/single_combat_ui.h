#pragma once

#include <cstdint>
#include <memory>

#include "battle/sim/battle_setup.h"
#include "battle/sim/duel_rules.h"
#include "blit/surface.h"
#include "ui/sprite/image_sprite.h"
#include "ui/view/window.h"
#include "ui/widget/bar_with_number.h"
#include "ui/widget/str_button.h"

namespace ovgl {
class IMemoryAllocator;
}
class CUnitFormation;
class CMoviePlayer;
class CSingleCombatMovieCallback;

// The duel movie: its kind by the duellists' sexes (9 both men ... 12 both women), and the
// outcome code of a bout (0-15) from the first play's side, which chooses the chapter the movie
// shows the bout with; the second chapter is the code of the plays swapped.
int GetDuelMovieKind(bool meMale, bool otherMale);
// The open battle is watched from side 1: its duellist speaks the movie's first side.
bool AreBattleSidesSwapped();
int GetDuelOutcomeCode(const DuelPlay& first, const DuelPlay& second, int changeFirst, int changeSecond);
void GetDuelOutcomeChapters(const DuelPlay& mePlay, const DuelPlay& otherPlay, const int changes[2], int out[2]);
// The mark over an opponent's card of type `opponent` for a play of type `type` with the special
// (0xFF none): 1207 it wins, 1208 it does not, 1209 the opponent's card beats it, 1210 it wins with
// weight (a strike, more than one card, or the pointer on another card of the type). A counter
// wants to lose: 1207 when the type does not win, 1208 when it does.
int GetDuelMatchupIcon(int type, int opponent, int special, int weighty);
// The banner's kinds: 0 the opening, 1 other wins, 2 me wins, 3 a draw; it is laid over the
// colours of the pair of sexes, 3 man against man, 2 man against woman, 1 woman against man, 0
// two women.
enum DuelBanner : int { kDuelBannerOpening = 0, kDuelBannerOtherWins = 1, kDuelBannerMeWins = 2, kDuelBannerDraw = 3 };
int GetDuelSexPair(bool meMale, bool otherMale);
// The picture resource of the banner of a pair of sexes and a banner kind.
int GetDuelBannerPicture(int sexPair, int banner);
// A card's value as the hand shows it: doubled with strike, 0 with counter.
int GetDuelDisplayFactor(int special);

// One single combat: the duel's state and, unless it runs in the background, its window over
// the battle screen, which shows both hands and takes the player's play.
class CBtlSingleCombatUI : public CWindow, public IDuelView {
public:
    static constexpr int kWidth = 1024;
    static constexpr int kHeight = 576;
    static constexpr int32_t kMyCardId = 0x1000;
    static constexpr int32_t kOtherCardId = 0x2000;
    static constexpr int32_t kConfirmId = 0x808080;
    static constexpr int32_t kStrikeId = 0x20111205;
    static constexpr int32_t kCounterId = 0x20111206;
    static constexpr uint32_t kPriority = 0x0E000000;

    // On a duel's state held elsewhere (the rules'), or on its own.
    explicit CBtlSingleCombatUI(DuelState* duel = nullptr);
    ~CBtlSingleCombatUI() override;

    void ResetDuel();
    void SetupDuel(int me, ovgl::IMemoryAllocator* allocator, int online, int autoMe, int background,
                   CUnitFormation* unitMe, CUnitFormation* unitOther, BattleUnitEntry entryMe,
                   BattleUnitEntry entryOther);
    // -1 fought to its end; online 0 when the opponent's play did not come, 1 when sending failed
    // or the play was not one the opponent could make.
    int RunDuel();
    int PlayDuelBout();

    // The duel's rules drive the window through these.
    int ShowOpening() override { return ShowDuelOpening(); }
    int IsShown() override { return m_built; }
    void ShowHands() override { ShowDuelHands(); }
    DuelPlay TakePlayersPlay() override;
    void HideInput() override { HideDuelInput(); }
    void ShowExchange(const DuelPlay& mePlay, const DuelPlay& otherPlay, int shareMe, const int changes[2]) override
    {
        ShowDuelExchange(mePlay, otherPlay, shareMe, changes);
    }
    void ShowEnd(int shareMe, int shareOther) override { ShowDuelEnd(shareMe, shareOther); }
    int WaitStep() override;
    void ShowDuelLine(int messageId) override;
    void GetDuelResult(int32_t out[3]) const { ::GetDuelResult(m_duel, out); }
    DuelState& Duel() { return m_duel; }
    const DuelState& Duel() const { return m_duel; }

    int BuildDuelWindow(ovgl::IMemoryAllocator* allocator, int me, int autoMe, BattleUnitEntry entryMe,
                        BattleUnitEntry entryOther);
    void ReleaseSprite() override;
    void OnEvent(ViewEvent& event) override;
    int IsBuilt() const { return m_built; }
    // The duel movie plays behind the window (movies on, the main window shown).
    int HasDuelMovie() const { return m_movie != nullptr ? 1 : 0; }

    int ShowDuelOpening();
    void ShowDuelHands();
    int PollDuelInput();
    void UpdateDuelCountdown(uint32_t elapsedMs);
    void HideDuelInput();
    void ShowDuelExchange(const DuelPlay& mePlay, const DuelPlay& otherPlay, int shareMe, const int changes[2]);
    void ShowDuelEnd(int shareMe, int shareOther);

    // The play being built in the window.
    const DuelPlay& BuiltPlay() const { return m_builtPlay; }
    int IsCardDown(int k) const { return unsigned(k) < unsigned(kDuelHandSlots) ? m_cardDown[k] : 0; }
    int IsConfirmEnabled() const { return m_confirmEnabled; }
    int IsConfirmed() const { return m_confirmed; }
    // The caption factor of the hand: 2 with strike, 0 with counter, 1 without special.
    int CaptionFactor() const;
    // The control under a window point that takes the player's input there, 0 for none.
    int32_t ControlAt(int32_t x, int32_t y) const;
    // The controls: card button k of a panel (0 me's, 1 the other's), the specials by panel and
    // kind, the confirm button; the bars (the balance, its backing, the countdown); the marks.
    enum DuelBar : int { kBalanceBarIndex = 0, kBalanceBackIndex = 1, kCountdownBarIndex = 2, kDuelBars = 3 };
    const CQorvuStrButton& CardButton(int panel, int k) const { return m_cardButtons[panel & 1][ClampSlot(k)]; }
    const CQorvuButton& SpecialButton(int panel, int k) const { return m_specialButtons[panel & 1][k & 1]; }
    const CQorvuButton& ConfirmButton() const { return m_confirmButton; }
    const CBarWithNumber& Bar(int k) const { return m_bars[k < 0 ? 0 : (k >= kDuelBars ? kDuelBars - 1 : k)]; }
    const CImageSprite& MatchupSprite(int k) const { return m_matchupSprites[ClampSlot(k)]; }
    // The fixed layout's nineteen sprites: the field, the pair's banner, the balance's frame, the
    // bout's marker, me's side plate, the emblem, the tray under the hands, the other's side plate;
    // the officer panels (me's, the other's) and their portraits' frames; the two play cards; the
    // captions that come in after the panels (over me's hand, the other's, me's specials, the
    // other's); the online countdown's frame.
    enum FixedSprite : int {
        kFixedField = 0,
        kFixedBanner = 1,
        kFixedBarFrame = 2,
        kFixedBoutMarker = 3,
        kFixedSideMe = 4,
        kFixedEmblem = 5,
        kFixedTray = 6,
        kFixedSideOther = 7,
        kFixedPanelMe = 8,
        kFixedPanelOther = 9,
        kFixedPortraitFrameMe = 10,
        kFixedPortraitFrameOther = 11,
        kFixedPlayMe = 12,
        kFixedPlayOther = 13,
        kFixedHandCaptionMe = 14,
        kFixedHandCaptionOther = 15,
        kFixedSpecialCaptionMe = 16,
        kFixedSpecialCaptionOther = 17,
        kFixedCountdownFrame = 18,
        kFixedSprites = 19,
    };
    const CImageSprite& FixedPart(int k) const
    {
        return m_fixed[k < 0 ? 0 : (k >= kFixedSprites ? kFixedSprites - 1 : k)];
    }
    // The officer panels (0 me's), the captions that come in after them, the two play cards.
    const CImageSprite& PanelPart(int panel) const { return m_fixed[kFixedPanelMe + (panel & 1)]; }
    const CImageSprite& CaptionPart(int k) const { return m_fixed[kFixedHandCaptionMe + (k & 3)]; }
    const CImageSprite& PlayPart(int i) const { return m_fixed[kFixedPlayMe + (i & 1)]; }
    // 1 when the fixed sprite k shows its own picture (not the plain look drawn without it).
    int IsFixedPictureRead(int k) const { return unsigned(k) < unsigned(kFixedSprites) ? m_fixedRead[k] : 0; }
    // The bytes the window shows, for tests and the screen check.
    CQorvuSurface* Surface() const { return m_canvas.GetOwnSurface(); }
    // Whether the special k of a panel (0 me's, 1 the other's) is shown.
    int SpecialShown(int panel, int k) const;
    // The matchup mark over the opponent's card k, 0 when none shows.
    int MatchupIcon(int k) const;
    // The staging as it stands: the hands' alpha, me's cards face down, the play cards shown.
    int HandsAlpha() const { return m_handsAlpha; }
    int AreMyCardsFaceDown() const { return m_myCardsBack; }
    int ArePlayCardsShown() const { return m_shownPlays; }
    int AreLateSpritesShown() const { return m_lateShown; }
    // A card as the window shows it (side by the duel's numbering).
    DuelCard ShownCard(int side, int k) const
    {
        return unsigned(k) < unsigned(m_shownCount[side & 1]) ? m_shownHand[side & 1][k] : DuelCard();
    }
    // The banner's kind shown, -1 for none, and the pair of sexes under it.
    int BannerKind() const { return m_banner; }
    int SexPair() const { return m_sexPair; }
    // 1 when the banner shown is drawn from its picture.
    int IsBannerPictureShown() const { return m_banner >= 0 && m_bannerPictureRead != 0 ? 1 : 0; }

private:
    static int ClampSlot(int k) { return k < 0 ? 0 : (k >= kDuelHandSlots ? kDuelHandSlots - 1 : k); }
    void CreateControls(ovgl::IMemoryAllocator* allocator);
    void ReleaseControls();
    // The controls follow the staging: shown, placed, faded, latched and taking input as it says.
    void SyncControls();
    void ShowFixedParts();
    void DrawPanel(int panel);
    // The play card's face (its type's picture and the play's total) or its back, drawn when it changed.
    void DrawPlayCard(int i);
    void PlacePlayCard(int i);
    // The card's six looks from its picture group (the back alone for a card turned over) and its
    // caption, -1 blank; recomposed only when either changed.
    void DressCard(int panel, int k, int image, int value, int type);
    void ClickCard(int k);
    void ClickSpecial(int s);
    void AfterInput();
    // The pointer's control for the matchup marks: a card k of me's (0x1000 + k), a special, or 0.
    void Hover(int32_t id);
    void SpeakAdvice(const char* text);
    void ReleaseImageSets();
    void ReadBannerPicture();
    // The plate of fixed sprite k from its picture resource into the sprite's own surface; 0 (a
    // plain plate drawn instead) when the picture cannot be read.
    int ReadPlate(int k, int resource);
    // The online countdown shows while the hands are in and the player chooses against time.
    int IsCountdownShown() const;
    void KeepShownHands();
    void Redraw();
    void Wait(uint32_t ms);
    // One pass of every wait: the window's effects advance, then a frame step; 1 when closing.
    int DuelFrameStep();
    // An effect centred on a window rectangle, over the window.
    void StartEffectOver(int kind, const Rect& r);
    // Redraws with step(permille of ms) each pass until ms have gone, ending on 1000.
    void Animate(uint32_t ms, void (*step)(CBtlSingleCombatUI& window, int permille));
    void StartDuelMovie();
    void DropDuelMovie();
    CSingleCombatMovieCallback* DuelMovie() const;
    void SeekDuelMovie(int chapter);
    // Frame steps until the movie has left the chapter (or reached `until`), at most 10 s; a
    // movie that does not get there is dropped.
    void WaitDuelChapter(int chapter, int until = -1);

    DuelState m_ownDuel;
    DuelState& m_duel;
    ovgl::IMemoryAllocator* m_duelAllocator = nullptr;
    uint8_t m_entryBytes[2][BattleUnitEntry::kBytes] = {};
    CImageSprite m_canvas;
    DuelPlay m_builtPlay;
    int32_t m_cardDown[kDuelHandSlots] = {};
    int32_t m_confirmed = 0;
    int32_t m_confirmEnabled = 0;
    int32_t m_inputOpen = 0;
    int32_t m_built = 0;
    int32_t m_setHeld = 0;
    int32_t m_imageSet = -1;
    int32_t m_lastChanges[2] = {};
    int32_t m_shownPlays = 0;
    DuelPlay m_shownPlay[2];
    int32_t m_ended = 0;
    std::unique_ptr<CMoviePlayer> m_movie;
    CImageSprite m_movieSprite;
    int32_t m_hudWasShown = 1;
    // What the window shows while it stages a phase: the bout of the hands, whether the panels
    // and the hands are in, how far the panels and the play cards still are from their places,
    // the balance bar's share (moving towards the duel's).
    int32_t m_shownBout = 0;
    int32_t m_backWidth = kWidth;
    int32_t m_panelsIn = 1;
    int32_t m_handsIn = 1;
    int32_t m_panelOffset[2] = {};
    int32_t m_playOffset = 0;
    int32_t m_barShare = -1;
    int32_t m_barFrom = 0;
    int32_t m_barTo = 0;
    // Fades (0-255) of the two panels and of the hands with their specials, confirm and bars; the
    // captions that come in after the panels; the banner.
    int32_t m_panelAlpha[2] = {255, 255};
    int32_t m_handsAlpha = 255;
    int32_t m_lateShown = 1;
    int32_t m_banner = -1;
    int32_t m_sexPair = 3;
    // The banner's picture as decoded, the resource it came from (-1 none) and whether it could be
    // read (the banner is lettered on the pair's colours without it).
    CQorvuSurface m_bannerPicture;
    int32_t m_bannerPictureOf = -1;
    int32_t m_bannerPictureRead = 0;
    // Cards turning over (permille of their width), me's hand face down, the play cards face up,
    // their fade, and the winning play card growing away (permille, -1 none).
    int32_t m_myCardsWidth = 1000;
    int32_t m_myCardsBack = 0;
    int32_t m_playWidth = 1000;
    int32_t m_playFaceUp = 1;
    int32_t m_playAlpha = 255;
    int32_t m_winner = -1;
    int32_t m_winnerGrowth = 0;
    // The control under the pointer for the matchup marks.
    int32_t m_hovered = 0;
    uint32_t m_lastStepAt = 0;
    // Both hands as shown: the bout's, until the next bout shows the cards drawn after it.
    int32_t m_shownCount[2] = {};
    DuelCard m_shownHand[2][kDuelHandSlots];
    // The specials shown last, by panel: one that comes up lights over its button.
    int32_t m_specialShown[2][2] = {};
    // Online: what is left of the choice's time (milliseconds), -1 offline.
    int32_t m_countdownRest = -1;
    // The image set held beside the window's own: the confirm button's.
    int32_t m_heldSets[1] = {-1};
    CQorvuStrButton m_cardButtons[2][kDuelHandSlots];
    CQorvuButton m_specialButtons[2][2];
    CQorvuButton m_confirmButton;
    CBarWithNumber m_bars[kDuelBars];
    CImageSprite m_matchupSprites[kDuelHandSlots];
    CImageSprite m_fixed[kFixedSprites];
    int32_t m_fixedRead[kFixedSprites] = {};
    int32_t m_playDrawn[2] = {-1, -1};
    int32_t m_boutMarkerShown = -1;
    int32_t m_controlsMade = 0;
    // What each card button wears (picture and caption), so a redraw recomposes only a change.
    int32_t m_cardDress[2][kDuelHandSlots] = {};
    int32_t m_markShown[kDuelHandSlots] = {};
};

// The duel's window over the battle on the rules' state (the stage's face opens and closes it).
IDuelView* OpenStageDuel(DuelState* duel, ovgl::IMemoryAllocator* heap, CUnitFormation* me, CUnitFormation* other);
void CloseStageDuel(int fought, int drawn, int waitForClick);
// The duel window of the duel being fought, none between duels.
CBtlSingleCombatUI* GetRunningSingleCombat();
// Tests: called once per pass of the player's input loop, with the window.
void SetSingleCombatInputScript(void (*script)(CBtlSingleCombatUI& window));
