/*
 * Stages a duel between two unit leaders: PlayDuelBout and RunDuelBouts work on a DuelState, and
 * the window takes the player's choice and plays the outcome back. Clicks change m_builtPlay,
 * m_cardDown and m_confirmed, and Redraw with its SyncControls carries such fields over to sprites
 * and buttons, so a changed field is not seen until one of them runs. The staging blocks: Animate,
 * Wait, WaitDuelChapter and TakePlayersPlay loop over DuelFrameStep and give up when it reports
 * the program closing. A duel runs from OpenStageDuel through the opening, then hands, choice and
 * exchange for each bout, to the end screen and CloseStageDuel. Where a movie, a picture or the
 * whole window surface is missing, the duel goes on with plainer means.
 */
#include "battle/stage/single_combat_ui.h"

#include <cstdio>
#include <cstring>

#include "battle/sim/battle_guidance.h"
#include "battle/sim/battle_sound.h"
#include "battle/sim/battle_state.h"
#include "battle/sim/unit_formation.h"
#include "battle/stage/battle_hud.h"
#include "battle/stage/battle_scene.h"
#include "battle/stage/battle_windows.h"
#include "battle/stage/minimap_window.h"
#include "battle/stage/stage_parts.h"
#include "blit/surface.h"
#include "game/game.h"
#include "host/clock.h"
#include "ovgl/system.h"
#include "platform/err_log_file.h"
#include "platform/frame_step.h"
#include "platform/main_window.h"
#include "platform/resources/resource_streams.h"
#include "sound/movie_player.h"
#include "sound/person_voice.h"
#include "sound/sound_front.h"
#include "ui/draw/button_images.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/image/image_set_table.h"
#include "ui/message/world_messages.h"
#include "ui/sprite/effect_anime.h"
#include "ui/view/display_manager.h"
#include "ui/view/view_event.h"
#include "ui/view/view_objects.h"
#include "ui/widget/message_window.h"
#include "world/adjust_param.h"
#include "world/game_data.h"
#include "world/person.h"
#include "world/random.h"

namespace {

constexpr int kChallengeMessage = 5839;
// The duel's voice kinds.
constexpr int kDuelVoiceGained = 0;
constexpr int kDuelVoiceWon = 4;
constexpr int kDuelVoiceChallenge = 5;
constexpr int kDuelVoiceAnswer = 6;
constexpr int kAnswerMessage = 5840;
constexpr int kTakeChargeQuestion = 5838;
constexpr int kDrawnDuelMessage = 5271;
constexpr int kDuelStartSound = 125;
constexpr int kDuelEndSound = 126;
constexpr int kBgmDuelBranch = 8;
constexpr int kDuelHushMs = 500;       // the field falls silent for the duel
constexpr int kNoMusicVolume = -10000; // no music player
constexpr int kLineMs = 5000;
constexpr int kEndMs = 5000;
// The duel movie: its size, how long a chapter or its start may keep the window waiting, and
// its chapters (3-5 the bouts' loop, 23 the exchange, 16/17 a share gone, 18-20 the result).
constexpr int kMovieWidth = 1280;
constexpr int kMovieHeight = 720;
constexpr uint32_t kMovieWaitMs = 10000;
constexpr int kMovieBoutChapter = 3;
constexpr int kMovieExchangeChapter = 23;
constexpr int kMovieMeOutChapter = 16;
constexpr int kMovieOtherOutChapter = 17;
constexpr int kMovieResultChapter[3] = {18, 19, 20}; // me wins, other wins, draw
// Indexed by the code 0-15 of GetDuelOutcomeCode as seen from me, the next table by the code seen
// from the other. If me gains with a plain play of sum 12, me's code is 1 and the first chapter 8;
// the other's code is 4 and the second chapter 14. Both tables need 16 entries.
constexpr int kFirstOutcomeChapter[16] = {10, 8, 6, 11, 9, 7, 10, 11, 8, 6, 9, 7, 8, 6, 9, 7};
constexpr int kSecondOutcomeChapter[16] = {15, 15, 15, 14, 14, 14, 13, 12, 13, 12, 13, 12, 13, 12, 13, 12};
// Sums below this count as small: 9 is small, 10 is not.
constexpr int kSmallSum = 10;
constexpr int kCentred = 2; // the text alignment
// The bout's sounds and effects: a special coming up (once a bout), the plays turning over (one
// of two), the losing play struck.
constexpr int kSpecialSound = 125;
constexpr int kSpecialEffect = 30;
constexpr int kTurnSounds[2] = {34, 35};
constexpr int kStruckSound = 116;
constexpr int kStruckEffect = 29;
// Advice in a sample battle: every bout, and the first time the player may use a special.
constexpr int kBoutAdvice = 45;
constexpr int kSpecialAdvice = 46;
// The staging: the panels slide in one after the other from 200 pixels outside, the play cards
// likewise; the balance bar moves in 500 ms and 5 ms a point, at most 750 ms.
constexpr int kSlideDistance = 200;
constexpr uint32_t kSlideMs = 300;
constexpr uint32_t kOpenMs = 1000;
constexpr uint32_t kBarMs = 500;
constexpr uint32_t kBarMsPerPoint = 5;
constexpr uint32_t kBarMaxMs = 750;
// Cards turn over in two halves of 150 ms; a pause after me's hand turned; the winner grows away.
constexpr uint32_t kTurnHalfMs = 150;
constexpr uint32_t kTurnedPauseMs = 500;
constexpr uint32_t kGrowMs = 500;
constexpr uint32_t kFadeInMs = 300;
constexpr uint32_t kEffectStepMaxMs = 300;
constexpr int kWinSound = 110;
constexpr int kShareSound = 127;

// Window layout (window pixels).
constexpr Rect kMyCard(int k)
{
    // The step equals the card's width, so neighbours touch without overlapping: card 2 covers x
    // 233 to 292.
    return Rect{113 + 60 * k, 484, 60, 76};
}
constexpr Rect kOtherCard(int k)
{
    return Rect{611 + 60 * k, 484, 60, 76};
}
// The first index is the panel (0 me, 1 the other), the second the special. The two rectangles of
// a panel overlap: on me's side x 49-68 and y 491-522 lie in both, so the order of the tests in
// ControlAt decides there.
constexpr Rect kSpecialRect[2][2] = {{{5, 465, 64, 58}, {49, 491, 64, 58}}, {{955, 465, 64, 58}, {911, 491, 64, 58}}};
constexpr Rect kPortrait[2] = {{8, 144, 180, 256}, {836, 144, 180, 256}};
constexpr int kPanelBandHeight = 58; // the name and the war value under the face
constexpr Rect kConfirm{421, 498, 76, 64};
constexpr Rect kBalanceBar{212, 60, 600, 22};
constexpr Rect kPlayCard[2] = {{380, 250, 90, 116}, {554, 250, 90, 116}};
constexpr Rect kBoutLabel{412, 20, 200, 30};
constexpr Rect kMatchupIcon(int k)
{
    // Centres a 20 pixel icon on the other's card k: 611 + 60k plus (60 - 20) / 2 is 631 + 60k. A
    // change to kOtherCard has to be carried over to here.
    return Rect{631 + 60 * k, 526, 20, 20};
}
// The fixed layout beside the background: the banner, the balance bar's frame, the two side
// plates over the portraits, the emblem between the play cards and the tray under the hands.
constexpr Rect kBannerRect{272, 92, 480, 72};
constexpr Rect kBarFrameRect{196, 50, 632, 42};
constexpr Rect kSidePlate[2] = {{8, 112, 180, 28}, {836, 112, 180, 28}};
constexpr Rect kEmblemRect{476, 272, 72, 72};
constexpr Rect kTrayRect{0, 452, 1024, 120};
// The captions that come in after the panels: over each hand and over each side's specials.
constexpr Rect kLateCaption[4] = {{113, 456, 300, 24}, {611, 456, 300, 24}, {5, 440, 108, 24}, {911, 440, 108, 24}};
constexpr const char* kLateCaptionText[4] = {"手札", "相手の手札", "奥義", "相手の奥義"};
// The plates beside the image set, raw pictures of their own: the portraits' frames (me's, the
// other's), the captions in the order above, the countdown's frame.
constexpr int kPortraitFrameResource[2] = {1290, 1291};
constexpr int kLateCaptionResource[4] = {1292, 1293, 1294, 1295};
constexpr int kCountdownFrameResource = 1296;

constexpr int kBackgroundImage = 1177;
constexpr int kTrayImage = 1178;
constexpr int kBarFrameImage = 1179;
constexpr int kEmblemImage = 1180;
constexpr int kSidePlateImage[2] = {1211, 1212};
// The banners are pictures of their own beside the battle's bands, one for each pair of sexes and
// outcome; without its picture a banner is lettered over the pair's colours.
constexpr int kFirstBannerPicture = 452;
constexpr Size kBannerPictureSize{480, 72};
constexpr uint32_t kSexColour[2] = {0xE0601830, 0xE0183A70}; // a woman, a man
constexpr int kMatchupFirst = 1207;
constexpr int kConfirmImage = 828;
// The bars: the balance (me's share), its backing, the online countdown.
constexpr int kBalanceImage = 1174;
constexpr int kBalanceBackImage = 1175;
constexpr int kCountdownImage = 1176;
// The countdown runs in the groove of its frame, below the play cards.
constexpr Rect kCountdownFrame{272, 406, 480, 26};
// Placed relative to the frame, so both move together: the bar starts at x 348, y 414.
constexpr Rect kCountdownBar{kCountdownFrame.x + 76, kCountdownFrame.y + 8, 400, 10};
constexpr int kCardBackImage = 1206;
constexpr int kBoutMarkerImage = 1213;
// Each group is five pictures in a row: +0 to +3 are the looks of a card in the hand (see
// DressCard), +4 is the face of a play card on the field (see DrawPlayCard).
constexpr int kCardGroup[kDuelCardTypes] = {1181, 1186, 1191};
constexpr int kSpecialGroup[2] = {1196, 1201};
// The fixed layout's pictures lie under the canvas (panels, captions, play cards), the controls
// over both, the bars' filling over their backing, the marks over the opponent's cards; a chosen
// card of me's stands raised.
constexpr uint32_t kFixedLayer = 0;
constexpr uint32_t kCanvasLayer = 1;
constexpr uint32_t kControlLayer = 2;
constexpr uint32_t kBackingLayer = 2;
constexpr uint32_t kFillingLayer = 4;
constexpr uint32_t kMarkLayer = 6;
constexpr uint32_t kPortraitFrameLayer = 2; // over the panels
constexpr int kRaisedCard = 12;
constexpr Rect kCardCaption{0, 22, 60, 26};
constexpr uint32_t kCaptionColour = 0xFFFFFFFF;

constexpr uint32_t kCardColour[kDuelCardTypes] = {0xFFB0402C, 0xFF2C5CB0, 0xFF3A9A48};
constexpr uint32_t kPanelColour = 0xC0101418;

const char* const kCardTypeName[kDuelCardTypes] = {"剛", "技", "速"};

// Does not own the window; s_window does. It is cleared when the window is destroyed or the duel
// closed.
CBtlSingleCombatUI* s_running = nullptr;
// Called on each pass of TakePlayersPlay while nothing is confirmed; null when no script drives
// the window.
void (*s_inputScript)(CBtlSingleCombatUI&) = nullptr;

// The right and bottom edges are outside, so touching rectangles never both claim a point.
bool Inside(const Rect& r, int32_t x, int32_t y)
{
    return x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h;
}

// The picture when its set is loaded, else a plain plate of the colour; true for the picture.
bool PutImageOr(CQorvuSurface* canvas, const Rect& rect, int image, uint32_t colour, uint32_t alpha = 255)
{
    CQorvuSurface* sheet = nullptr;
    Rect r;
    if ((sheet = FindImageRect(image, &r)) != nullptr) {
        BlitRectAlpha(rect, r, canvas, sheet, alpha >= 255 ? kNoGlobalAlpha : alpha, BlitFilter::Bilinear,
                      BlitOp::Blend);
        return true;
    }
    if (colour != 0) {
        // The plate's own alpha is scaled by the given one: 0xC0 (192) at alpha 128 gives 192 *
        // 128 / 255 = 96. A colour of 0 asks for no plate at all, which leaves the canvas
        // untouched.
        const uint32_t a = (colour >> 24) * (alpha > 255 ? 255 : alpha) / 255;
        canvas->FillRect(rect, 2, (colour & 0xFFFFFFu) | a << 24);
    }
    return false;
}

// The rectangle narrowed to width permille around its centre and scaled by scale permille.
Rect Shaped(const Rect& r, int widthPermille, int scalePermille)
{
    // Integer steps: a 90 wide card at 500 permille width becomes 45 wide and moves 22 to the
    // right. A scale above 1000 makes the offsets negative, so the card grows to all sides alike.
    const int w = r.w * scalePermille / 1000 * widthPermille / 1000;
    const int h = r.h * scalePermille / 1000;
    return Rect{r.x + (r.w - w) / 2, r.y + (r.h - h) / 2, w, h};
}

// The 2 pixel border lies inside the rectangle, so a frame around a whole surface is not cut off
// at its edges.
void Frame(CQorvuSurface* canvas, const Rect& r, uint32_t colour)
{
    canvas->FillRect(Rect{r.x, r.y, r.w, 2}, 0, colour);
    canvas->FillRect(Rect{r.x, r.y + r.h - 2, r.w, 2}, 0, colour);
    canvas->FillRect(Rect{r.x, r.y, 2, r.h}, 0, colour);
    canvas->FillRect(Rect{r.x + r.w - 2, r.y, 2, r.h}, 0, colour);
}

bool IsOnline(const BattleState* s)
{
    return s->mode == kBattleModeOnline1 || s->mode == kBattleModeOnline2;
}

// With wait set the message has no time limit (0 ms is passed); without it the message is given
// kLineMs, 5 seconds. A missing or empty text is passed over, so it cannot hold up the duel.
void ShowLine(int messageId, int wait)
{
    const char* text = GetWorldMessageText(messageId);
    if (text != nullptr && text[0] != '\0') {
        ShowMessage(text, nullptr, wait, wait != 0 ? 0 : kLineMs);
    }
}

// Null when the entry bytes are not bound; the person's id is read according to the battle's mode.
// The const_cast is there because BattleUnitEntry wraps a mutable pointer, while the bytes are
// only read here.
const CPerson* LeaderOfEntry(const uint8_t* bytes)
{
    const BattleUnitEntry entry(const_cast<uint8_t*>(bytes));
    return entry.IsBound() ? GetPerson(GetEntryPersonId(entry, GetBattleState()->mode)) : nullptr;
}

// A duellist's spoken line: his voice of the kind, then the message under his name and the face
// of his unit entry, the message's person bound to him.
void SpeakLine(const uint8_t* entryBytes, int voiceKind, int messageId, int wait)
{
    const CPerson* leader = LeaderOfEntry(entryBytes);
    const char* text = GetWorldMessageText(messageId);
    // Without a leader there is neither voice nor face to use, so the text falls back to a
    // nameless message; with no text ShowLine shows nothing either.
    if (leader == nullptr || text == nullptr || text[0] == '\0') {
        ShowLine(messageId, wait);
        return;
    }
    PlayPersonDuelVoice(leader, voiceKind);
    const BattleUnitEntry entry(const_cast<uint8_t*>(entryBytes));
    ShowPersonMessageTimed(leader, wait, wait != 0 ? 0 : kLineMs, entry.GetFaceId(), text);
}

} // namespace

// False when there is no scene or it is not open, so the sides count as unswapped outside a
// battle.
bool AreBattleSidesSwapped()
{
    CBtlSceneManager* scene = GetBattleSceneManager();
    return scene != nullptr && scene->IsOpen() && GetViewingSide(&scene->State()) == 1;
}

// Gives 9 for two men, 10 when only the other is a woman, 11 when only me is, 12 for two women.
// Here a man adds nothing, the reverse of GetDuelSexPair.
int GetDuelMovieKind(bool meMale, bool otherMale)
{
    return 9 + (meMale ? 0 : 2) + (otherMale ? 0 : 1);
}

// Codes 0-2: the first gained more (special, plain, small sum); 3-5: the second did, in the same
// order; 6 and 7: equal changes with a special of the first or the second; 8-15: equal changes
// without one. In the last group the sums choose 8, 10, 12 or 14, and a small sum of the second
// adds 1: sums 12 and 7 give 9, the same bout seen from the other side gives 10.
int GetDuelOutcomeCode(const DuelPlay& first, const DuelPlay& second, int changeFirst, int changeSecond)
{
    const bool firstSpecial = first.special != kDuelEmpty;
    const bool secondSpecial = second.special != kDuelEmpty;
    const int firstSum = first.ValueSum();
    const int secondSum = second.ValueSum();
    if (changeFirst > changeSecond) {
        return firstSpecial ? 0 : (firstSum < kSmallSum ? 2 : 1);
    }
    if (changeSecond > changeFirst) {
        return secondSpecial ? 3 : (secondSum < kSmallSum ? 5 : 4);
    }
    if (firstSpecial) {
        return 6;
    }
    if (secondSpecial) {
        return 7;
    }
    int code = 0;
    if (firstSum > secondSum) {
        code = 8;
    } else if (firstSum < secondSum) {
        code = 10;
    } else {
        // The changes are equal once this point is reached, so the swapped call in
        // GetDuelOutcomeChapters passes the very same arguments.
        code = SeededRandom(1, changeFirst, changeSecond, 0, 0) != 0 ? 12 : 14;
    }
    return code + (secondSum < kSmallSum ? 1 : 0);
}

void GetDuelOutcomeChapters(const DuelPlay& mePlay, const DuelPlay& otherPlay, const int changes[2], int out[2])
{
    out[0] = kFirstOutcomeChapter[GetDuelOutcomeCode(mePlay, otherPlay, changes[0], changes[1])];
    // Plays and changes must be swapped together, or the code would credit the gain to the wrong
    // play.
    out[1] = kSecondOutcomeChapter[GetDuelOutcomeCode(otherPlay, mePlay, changes[1], changes[0])];
}

// Four icons from kMatchupFirst: +0 a good match, +1 an even one, +2 a bad one, +3 a good one with
// more weight behind it. A counter turns this round: where the type is the stronger one the icon
// is only even, elsewhere it is good. So a stronger type shows 1207 with one card, 1210 with two
// or with a strike, and 1208 with a counter.
int GetDuelMatchupIcon(int type, int opponent, int special, int weighty)
{
    const int strength = GetDuelStrength(type, opponent);
    if (special == kDuelCounter) {
        return kMatchupFirst + (strength > 0 ? 1 : 0);
    }
    if (strength <= 0) {
        return GetDuelStrength(opponent, type) > 0 ? kMatchupFirst + 2 : kMatchupFirst + 1;
    }
    return special == kDuelStrike || weighty != 0 ? kMatchupFirst + 3 : kMatchupFirst;
}

// Bit 1 is set when me is a man, bit 0 when the other is. Redraw takes the bits apart again to
// colour the two halves of a lettered banner.
int GetDuelSexPair(bool meMale, bool otherMale)
{
    return (meMale ? 2 : 0) + (otherMale ? 1 : 0);
}

// Four banners for each pair of sexes: two men (3) with banner 2 give 452 + 12 + 2 = 466. The
// masks keep the result within 452 to 467 whatever is passed.
int GetDuelBannerPicture(int sexPair, int banner)
{
    return kFirstBannerPicture + 4 * (sexPair & 3) + (banner & 3);
}

// A factor for the figures shown: a card of 7 reads 14 under a strike and 0 under a counter. The
// values kept in the play are not changed by it.
int GetDuelDisplayFactor(int special)
{
    return special == kDuelStrike ? 2 : (special == kDuelCounter ? 0 : 1);
}

// A duel handed in is taken up as it stands; without one the window works on m_ownDuel, which is
// reset first.
CBtlSingleCombatUI::CBtlSingleCombatUI(DuelState* duel)
    : CWindow(Rect{0, 0, kWidth, kHeight}, kPriority, nullptr, ovgl::GetRootAllocator()),
      m_duel(duel != nullptr ? *duel : m_ownDuel)
{
    m_flags |= ViewFlags::kCatchesInput;
    if (duel == nullptr) {
        ::ResetDuel(&m_duel);
    }
}

// Releases what is still built, and clears s_running if it names this window, so
// GetRunningSingleCombat cannot return a destroyed one.
CBtlSingleCombatUI::~CBtlSingleCombatUI()
{
    if (m_built != 0) {
        ReleaseSprite();
    }
    if (s_running == this) {
        s_running = nullptr;
    }
}

void CBtlSingleCombatUI::ResetDuel()
{
    ::ResetDuel(&m_duel);
}

// The state has to be set up first: BuildDuelWindow is given m_duel.me and copies the hands to be
// shown out of the state. A background duel gets no window, and without a canvas Redraw returns at
// once.
void CBtlSingleCombatUI::SetupDuel(int me, ovgl::IMemoryAllocator* allocator, int online, int autoMe, int background,
                                   CUnitFormation* unitMe, CUnitFormation* unitOther, BattleUnitEntry entryMe,
                                   BattleUnitEntry entryOther)
{
    m_duelAllocator = allocator;
    SetUpDuel(&m_duel, me, online, autoMe, background, unitMe, unitOther);
    if (background == 0) {
        BuildDuelWindow(allocator, m_duel.me, autoMe, entryMe, entryOther);
    }
}

int CBtlSingleCombatUI::RunDuel()
{
    return RunDuelBouts(&m_duel, this);
}

int CBtlSingleCombatUI::PlayDuelBout()
{
    return ::PlayDuelBout(&m_duel, this);
}

// Loops until the play is confirmed by a click, by the script or by the countdown, and returns the
// play built so far. PollDuelInput in the loop's condition also stores that play in the bout's
// slot.
DuelPlay CBtlSingleCombatUI::TakePlayersPlay()
{
    const uint32_t start = host::TimeGetTime();
    while (PollDuelInput() == 0) {
        if (s_inputScript != nullptr) {
            s_inputScript(*this);
            // Asked again right after the script, so a play confirmed by it ends the loop without
            // another frame.
            if (PollDuelInput() != 0) {
                break;
            }
        }
        if (DuelFrameStep() != 0) {
            // The program is closing: the computer ends the duel for the player.
            m_builtPlay = ChooseDuelPlay(m_duel, m_duel.me);
            m_confirmed = 1;
            break;
        }
        PacedWait();
        // When the time is up this sets m_confirmed, and the loop's condition then stores the play
        // and ends the loop.
        UpdateDuelCountdown(host::TimeGetTime() - start);
    }
    return m_builtPlay;
}

// Returns 1 when the program is closing, and then skips the paced wait; 0 tells the caller to go
// on.
int CBtlSingleCombatUI::WaitStep()
{
    if (DuelFrameStep() != 0) {
        return 1;
    }
    PacedWait();
    return 0;
}

void CBtlSingleCombatUI::ShowDuelLine(int messageId)
{
    ShowLine(messageId, 0);
}

// Returns 1 when the window stands, 0 without an allocator or a canvas. If it is already built it
// is merely opened again and the entries passed are ignored. m_entryBytes goes by panel (0 me, 1
// the other), while the arrays in m_duel go by side, so with me = 1 the index 0 of the two means
// different fighters.
int CBtlSingleCombatUI::BuildDuelWindow(ovgl::IMemoryAllocator* allocator, int me, int autoMe, BattleUnitEntry entryMe,
                                        BattleUnitEntry entryOther)
{
    if (allocator == nullptr) {
        return 0;
    }
    if (m_built != 0) {
        Open();
        return 1;
    }
    m_allocator = allocator;
    m_duel.me = me & 1;
    m_duel.other = 1 - m_duel.me;
    m_duel.autoMe = autoMe;
    for (int s = 0; s < 2; ++s) {
        const BattleUnitEntry& e = s == 0 ? entryMe : entryOther;
        if (e.IsBound()) {
            // A copy of the bytes, so that faces, names and voices can be looked up later without
            // the caller's entries.
            std::memcpy(m_entryBytes[s], e.Bytes(), BattleUnitEntry::kBytes);
        }
    }
    m_imageSet = FindImageSetOf(kBackgroundImage);
    // The set counts as held only if the load succeeded, which keeps ReleaseImageSets from
    // releasing a set that was never loaded.
    m_setHeld = m_imageSet >= 0 && LoadImageSet(m_imageSet) != 0 ? 1 : 0;
    // The confirm button's set and the sets of the pair's banners.
    {
        const CPerson* a = LeaderOfEntry(m_entryBytes[0]);
        const CPerson* b = LeaderOfEntry(m_entryBytes[1]);
        // A leader who cannot be found counts as a man.
        m_sexPair = GetDuelSexPair(a == nullptr || a->IsMale(), b == nullptr || b->IsMale());
        const int wanted[1] = {FindImageSetOf(kConfirmImage)};
        for (int k = 0; k < 1; ++k) {
            // The set is held separately only when it is not the background's own; -1 marks
            // nothing to release.
            m_heldSets[k] = wanted[k] >= 0 && wanted[k] != m_imageSet && LoadImageSet(wanted[k]) != 0 ? wanted[k] : -1;
        }
    }
    const int32_t x = (ScreenWidth() - kWidth) / 2;
    const int32_t y = (ScreenHeight() - kHeight) / 2;
    Place(Rect{x > 0 ? x : 0, y > 0 ? y : 0, kWidth, kHeight});
    if (MakeOwnPart(m_canvas, FieldPoint{0, 0}, kPriority + kCanvasLayer, Size{kWidth, kHeight}, this, allocator) ==
        0) {
        // m_built is still 0 at this point and ReleaseSprite would return at once, so the sets
        // loaded above have to be released here.
        ReleaseImageSets();
        LogLine("single combat: no window surface; the duel goes on without it");
        return 0;
    }
    m_built = 1;
    CreateControls(allocator);
    if (CQorvuDisplayManager* display = GetDisplayManager()) {
        display->SetInputRoot(this);
    }
    // The battle's own windows step aside while the duel is shown.
    m_hudWasShown = IsBattleHudShown();
    // The former state was read just before this, since ReleaseSprite puts the HUD back to it.
    ShowBattleHud(0);
    GetBattleState()->singleCombatRunning = 1;
    // The buttons are dressed from the shown hands, not from m_duel.hand, so the copy must be made
    // before the first Redraw.
    KeepShownHands();
    Open();
    Redraw();
    return 1;
}

// Undoes BuildDuelWindow; m_built makes a second call do nothing, so CloseStageDuel and the
// destructor may both come here. The input root is given up only if it is still this window.
void CBtlSingleCombatUI::ReleaseSprite()
{
    if (m_built == 0) {
        return;
    }
    if (CQorvuDisplayManager* display = GetDisplayManager()) {
        if (display->GetInputRoot() == this) {
            display->SetInputRoot(nullptr);
        }
    }
    DropDuelMovie();
    ShowBattleHud(m_hudWasShown);
    ReleaseControls();
    m_canvas.Release();
    // The banner's sprite shows this surface directly, so ReleaseControls must have released the
    // sprite before the surface goes.
    m_bannerPicture.Release();
    m_bannerPictureOf = -1;
    m_bannerPictureRead = 0;
    ReleaseImageSets();
    if (IsOpen()) {
        Close();
    }
    m_built = 0;
}

// Loads the picture of the current banner into m_bannerPicture. It runs on each redraw and returns
// at once while the wanted picture has not changed.
void CBtlSingleCombatUI::ReadBannerPicture()
{
    const int wanted = m_banner >= 0 ? GetDuelBannerPicture(m_sexPair, m_banner) : -1;
    if (wanted == m_bannerPictureOf) {
        return;
    }
    // Noted before the reading is tried, so a missing picture is looked for and logged once and
    // not again with every redraw.
    m_bannerPictureOf = wanted;
    m_bannerPictureRead = 0;
    if (wanted < 0) {
        return;
    }
    // The surface is made once and reused, as all banner pictures have the same size.
    if (m_bannerPicture.Pixels() == nullptr &&
        !m_bannerPicture.Create(kBannerPictureSize.w, kBannerPictureSize.h, m_allocator)) {
        return;
    }
    CArchiveInputStream stream;
    if (stream.OpenResource(wanted) == 0) {
        char line[96];
        std::snprintf(line, sizeof(line), "single combat: banner picture %d is missing; the banner is lettered\n",
                      wanted);
        LogLine(line);
        return;
    }
    CQorvuSurface* holder = &m_bannerPicture;
    const Rect all{0, 0, kBannerPictureSize.w, kBannerPictureSize.h};
    m_bannerPictureRead = CopyRawPictureRect(&stream, &holder, nullptr, kBannerPictureSize, all, all) != 0 ? 1 : 0;
    stream.Close();
}

// Takes a copy of both hands for display. Changes to m_duel.hand after it show up on the buttons
// only with the next call, at the start of a bout, so the hand does not change under a running
// exchange.
void CBtlSingleCombatUI::KeepShownHands()
{
    for (int side = 0; side < 2; ++side) {
        m_shownCount[side] = ClampRange(m_duel.count[side], 0, kDuelHandSlots);
        for (int k = 0; k < kDuelHandSlots; ++k) {
            m_shownHand[side][k] = m_duel.hand[side][k];
        }
    }
}

// Returns 1 when the picture was read, 0 when there is no surface or a plain plate was drawn in
// its place. A picture that opens but cannot be read takes the same way as a missing one.
int CBtlSingleCombatUI::ReadPlate(int k, int resource)
{
    CImageSprite& part = m_fixed[k];
    CQorvuSurface* surface = part.GetOwnSurface();
    if (surface == nullptr) {
        return 0;
    }
    const Rect all{0, 0, surface->Width(), surface->Height()};
    CArchiveInputStream stream;
    if (stream.OpenResource(resource) != 0) {
        CQorvuSurface* holder = surface;
        const int read = CopyRawPictureRect(&stream, &holder, nullptr, Size{all.w, all.h}, all, all);
        stream.Close();
        if (read != 0) {
            return 1;
        }
    }
    char line[96];
    std::snprintf(line, sizeof(line), "single combat: plate picture %d is missing; a plain one is drawn\n", resource);
    LogLine(line);
    // Without its picture: a caption is lettered, a frame drawn as a gold rim, the countdown's a ground.
    surface->Clear();
    // The offset from the first caption picks the text, so the four caption indices must follow
    // each other in the order of kLateCaptionText.
    if (k >= kFixedHandCaptionMe && k <= kFixedSpecialCaptionOther) {
        PutCanvasText(surface, all, kLateCaptionText[k - kFixedHandCaptionMe], kCentred, m_allocator);
    } else if (k == kFixedCountdownFrame) {
        surface->FillRect(all, 0, 0xA0100804);
    } else {
        Frame(surface, all, 0xFFC8A050);
    }
    return 0;
}

// A rest of -1 means no countdown is running; a rest of 0 still shows the bar, empty. Redraw,
// ShowFixedParts and SyncControls all ask here, so the frame, its ground and the bar appear
// together.
int CBtlSingleCombatUI::IsCountdownShown() const
{
    return m_handsIn != 0 && m_handsAlpha > 0 && m_countdownRest >= 0 && GetAdjustParamValue(kParamDuelChoiceMs) > 0
               ? 1
               : 0;
}

// Each set is marked as released right away, so a further call finds nothing left to do.
void CBtlSingleCombatUI::ReleaseImageSets()
{
    if (m_setHeld != 0) {
        ReleaseImageSet(m_imageSet);
        m_setHeld = 0;
    }
    for (int32_t& set : m_heldSets) {
        if (set >= 0) {
            ReleaseImageSet(set);
            set = -1;
        }
    }
}

// Goes by position alone and returns the control's id, or 0 for none; whether a special is on
// offer or the button takes input is not looked at.
int32_t CBtlSingleCombatUI::ControlAt(int32_t x, int32_t y) const
{
    const auto at = [x, y](const CView& v) { return Inside(Rect{v.m_x, v.m_y, v.m_w, v.m_h}, x, y); };
    for (int k = 0; k < m_duel.count[m_duel.me] && k < kDuelHandSlots; ++k) {
        // Once the buttons exist their present places count, because a chosen card stands 12
        // pixels higher than its place in the layout.
        if (m_controlsMade != 0 ? at(m_cardButtons[0][k]) : Inside(kMyCard(k), x, y)) {
            return kMyCardId + k;
        }
    }
    // The strike is tested before the counter, so it wins where the two rectangles overlap.
    if (Inside(kSpecialRect[0][kDuelStrike], x, y)) {
        return kStrikeId;
    }
    if (Inside(kSpecialRect[0][kDuelCounter], x, y)) {
        return kCounterId;
    }
    if (Inside(kConfirm, x, y)) {
        return kConfirmId;
    }
    return 0;
}

// Makes buttons, bars and sprites for both panels, all hidden; ShowFixedParts and SyncControls
// decide later what is seen. m_allocator and m_entryBytes must be set before, since the panels are
// drawn here.
void CBtlSingleCombatUI::CreateControls(ovgl::IMemoryAllocator* a)
{
    const uint32_t controls = kPriority + kControlLayer;
    for (int panel = 0; panel < 2; ++panel) {
        for (int k = 0; k < kDuelHandSlots; ++k) {
            CQorvuStrButton& b = m_cardButtons[panel][k];
            b.Create(a, (panel == 0 ? kMyCardId : kOtherCardId) + k, controls, this,
                     panel == 0 ? kMyCard(k) : kOtherCard(k));
            b.m_useColorIds = 0;
            for (uint32_t& colour : b.m_textColours) {
                colour = kCaptionColour;
            }
            b.m_pressedOffset = TextPoint{0, 0}; // a chosen card stands raised instead
            if (panel == 0) {
                b.m_flags |= ViewFlags::kToggle;
            } else {
                b.m_pressSound = b.m_refusedSound = -1;
            }
            b.SetVisible(0);
            // No picture and value pack to -1, so the first DressCard draws the button.
            m_cardDress[panel][k] = -1;
            AddChild(&b);
        }
        for (int k = 0; k < 2; ++k) {
            CQorvuButton& b = m_specialButtons[panel][k];
            // The specials of both panels carry the same ids. This works because SyncControls lets
            // only panel 0 take input; a click let through on the other's button would choose me's
            // special.
            PlaceView(&b, a, k == kDuelStrike ? kStrikeId : kCounterId, controls, this, kSpecialRect[panel][k]);
            const int first = kSpecialGroup[k];
            if (panel == 0) {
                SetButtonStateImages(&b, first + 3, first, first + 1, first + 2, first + 2, first + 3);
                b.m_flags |= ViewFlags::kToggle;
            } else {
                // One picture for every state, so the other's specials look the same whatever
                // happens to them.
                SetButtonStateImages(&b, first + 4, first + 4, first + 4, first + 4, first + 4, first + 4);
                b.m_pressSound = b.m_refusedSound = -1;
            }
            b.SetVisible(0);
            AddChild(&b);
        }
    }
    PlaceView(&m_confirmButton, a, kConfirmId, controls, this, kConfirm);
    ApplyButtonImageSet(kConfirmImage, &m_confirmButton);
    m_confirmButton.SetVisible(0);
    AddChild(&m_confirmButton);
    // The balance (me's share of 200) over its always full backing; the online countdown.
    const int limit = GetAdjustParamValue(kParamDuelChoiceMs);
    // The rows are in the order of the bar indices, the countdown being kCountdownBarIndex, and
    // SyncControls fills its values in the same order. A limit of 0 or less is replaced by 1, so
    // the countdown's maximum is never 0.
    const struct {
        int image;
        Rect rect;
        int maximum;
        uint32_t layer;
    } bars[kDuelBars] = {{kBalanceImage, kBalanceBar, kDuelShareTotal, kFillingLayer},
                         {kBalanceBackImage, kBalanceBar, kDuelShareTotal, kBackingLayer},
                         {kCountdownImage, kCountdownBar, limit > 0 ? limit : 1, kBackingLayer}};
    for (int k = 0; k < kDuelBars; ++k) {
        BarWithNumberSetup g{};
        g.segmentImage = bars[k].image;
        g.segmentWidth = bars[k].rect.w;
        g.barLength = bars[k].rect.w;
        g.maximum = bars[k].maximum;
        g.digitCount = 0; // the bars show no figures
        g.parent = this;
        g.rect = bars[k].rect;
        g.frameImage = -1;
        g.priority = kPriority + bars[k].layer;
        g.allocator = a;
        if (m_bars[k].Build(g) == 0) {
            LogLine("single combat: a bar could not be built; the duel goes on without it\n");
        }
        m_bars[k].SetVisible(0);
    }
    // The fixed layout: the image set's pictures under the canvas (the banner's sprite is made once
    // its picture is read); over it the panels and the play cards drawn by the window, and the
    // plates read from their own pictures.
    struct Fixed {
        int image;
        int resource;
        Rect rect;
        uint32_t layer;
    };
    // The row number is the kFixed... index of the sprite, so rows and indices must change
    // together. An image id takes the picture from the image set; a resource id means an own
    // surface filled by ReadPlate; with neither, the window draws the surface itself, apart from
    // the banner, which gets no sprite yet.
    const Fixed fixed[kFixedSprites] = {{kBackgroundImage, -1, Rect{0, 0, kWidth, kHeight}, kFixedLayer},
                                        {-1, -1, kBannerRect, kFixedLayer},
                                        {kBarFrameImage, -1, kBarFrameRect, kFixedLayer},
                                        {kBoutMarkerImage, -1, kBoutLabel, kFixedLayer},
                                        {kSidePlateImage[0], -1, kSidePlate[0], kFixedLayer},
                                        {kEmblemImage, -1, kEmblemRect, kFixedLayer},
                                        {kTrayImage, -1, kTrayRect, kFixedLayer},
                                        {kSidePlateImage[1], -1, kSidePlate[1], kFixedLayer},
                                        {-1, -1, kPortrait[0], kCanvasLayer},
                                        {-1, -1, kPortrait[1], kCanvasLayer},
                                        {-1, kPortraitFrameResource[0], kPortrait[0], kPortraitFrameLayer},
                                        {-1, kPortraitFrameResource[1], kPortrait[1], kPortraitFrameLayer},
                                        {-1, -1, kPlayCard[0], kCanvasLayer},
                                        {-1, -1, kPlayCard[1], kCanvasLayer},
                                        {-1, kLateCaptionResource[0], kLateCaption[0], kCanvasLayer},
                                        {-1, kLateCaptionResource[1], kLateCaption[1], kCanvasLayer},
                                        {-1, kLateCaptionResource[2], kLateCaption[2], kCanvasLayer},
                                        {-1, kLateCaptionResource[3], kLateCaption[3], kCanvasLayer},
                                        {-1, kCountdownFrameResource, kCountdownFrame, kCanvasLayer}};
    for (int k = 0; k < kFixedSprites; ++k) {
        CImageSprite& part = m_fixed[k];
        const Fixed& f = fixed[k];
        const FieldPoint at{f.rect.x, f.rect.y};
        m_fixedRead[k] = 0;
        if (f.image >= 0) {
            if (MakeImagePart(part, at, kPriority + f.layer, f.image, this, a) != 0) {
                part.Place(f.rect);
                m_fixedRead[k] = 1;
            }
        } else if (k != kFixedBanner &&
                   MakeOwnPart(part, at, kPriority + f.layer, Size{f.rect.w, f.rect.h}, this, a) != 0) {
            if (f.resource >= 0) {
                // Remembers whether the real picture is there; Redraw draws the countdown's ground
                // itself when it is not.
                m_fixedRead[k] = ReadPlate(k, f.resource);
            }
        }
        ShowPart(part, false);
    }
    // The marker's sprite was made with the first bout's picture, so bout 0 needs no change of
    // image.
    m_boutMarkerShown = 0;
    for (int panel = 0; panel < 2; ++panel) {
        DrawPanel(panel);
    }
    for (int i = 0; i < 2; ++i) {
        // Matches no key of DrawPlayCard, so the first call draws the card.
        m_playDrawn[i] = -1;
    }
    for (int k = 0; k < kDuelHandSlots; ++k) {
        const Rect r = kMatchupIcon(k);
        if (MakeImagePart(m_matchupSprites[k], FieldPoint{r.x, r.y}, kPriority + kMarkLayer, kMatchupFirst, this, a) !=
            0) {
            ShowPart(m_matchupSprites[k], false);
        }
        m_markShown[k] = 0;
    }
    // Set last: until then ShowFixedParts, SyncControls and ReleaseControls return without
    // touching the half-made parts.
    m_controlsMade = 1;
}

// Takes back what CreateControls made; m_controlsMade lets a second call pass without effect.
void CBtlSingleCombatUI::ReleaseControls()
{
    if (m_controlsMade == 0) {
        return;
    }
    CQorvuDisplayManager* display = GetDisplayManager();
    const auto release = [this, display](CQorvuButton& b) {
        // The display manager may still know the button as pressed, as hovered or by its timers.
        // These ties are cut before the sprite is released, so that nothing refers to it
        // afterwards.
        b.SetInputEnabled(0); // a pressed button stops being the pressed one
        if (display != nullptr && display->GetHoverView() == &b) {
            display->SetHoverView(nullptr);
        }
        if (display != nullptr) {
            display->KillViewTimers(&b);
        }
        RemoveChild(&b);
        b.ReleaseSprite();
    };
    for (int panel = 0; panel < 2; ++panel) {
        for (CQorvuStrButton& b : m_cardButtons[panel]) {
            release(b);
        }
        for (CQorvuButton& b : m_specialButtons[panel]) {
            release(b);
        }
    }
    release(m_confirmButton);
    for (CBarWithNumber& bar : m_bars) {
        bar.ReleaseSprite();
    }
    for (CImageSprite& mark : m_matchupSprites) {
        mark.Release();
    }
    for (int k = 0; k < kFixedSprites; ++k) {
        m_fixed[k].Release();
        m_fixedRead[k] = 0;
    }
    m_boutMarkerShown = -1;
    m_controlsMade = 0;
}

// Draws the state pictures and the figure of one card button, and returns early when nothing has
// changed. A value of -1 leaves the card without a figure, as on its back.
void CBtlSingleCombatUI::DressCard(int panel, int k, int image, int value, int type)
{
    // Picture and value in one key: picture 1181 with value 7 gives 1181 * 4096 + 8 = 4837384, and
    // value -1 leaves the low 12 bits at 0. The type needs no place in it, because each type has
    // its own group of pictures and the back looks the same for all.
    const int32_t dress = image << 12 | ((value + 1) & 0xFFF);
    if (m_cardDress[panel][k] == dress) {
        return;
    }
    m_cardDress[panel][k] = dress;
    CQorvuStrButton& b = m_cardButtons[panel][k];
    const bool back = image == kCardBackImage;
    // Normal, pointed at, chosen (and pointed at), and the dim look of a card not to be had.
    const int looks[CQorvuButton::kStateCount] = {image,
                                                  back ? image : image + 1,
                                                  back ? image : image + 2,
                                                  back ? image : image + 2,
                                                  back ? image : image + 3,
                                                  back ? image : image + 3};
    for (int i = 0; i < CQorvuButton::kStateCount; ++i) {
        CQorvuSurface* base = b.m_baseSurfaces[i];
        if (base == nullptr) {
            continue;
        }
        const Rect whole{0, 0, base->Width(), base->Height()};
        base->Clear();
        Rect r;
        if (CQorvuSurface* sheet = FindImageRect(looks[i], &r)) {
            // Copied, not blended: the surface was cleared just before, and the picture's own
            // alpha has to reach it unchanged.
            BlitSurface(whole, r, base, sheet, kNoGlobalAlpha, kNeutralTint, BlitFilter::Bilinear, BlitOp::Copy);
        } else {
            base->FillRect(whole, 0, back ? 0xFF3A2816 : kCardColour[type]);
            Frame(base, whole, 0xFFF0E8D0);
            if (!back) {
                PutCanvasText(base, Rect{0, 2, whole.w, 22}, kCardTypeName[type], kCentred, m_allocator);
            }
        }
        b.m_stateRects[i] = whole;
    }
    char text[16] = "";
    if (value >= 0) {
        std::snprintf(text, sizeof(text), "%d", value);
    }
    b.SetText(text, &kCardCaption, kCentred);
    b.Refresh();
}

// Brings the sprites of the layout into line with the staging fields. Redraw calls it on every
// step of an animation, so places and pictures are mostly set only when they differ.
void CBtlSingleCombatUI::ShowFixedParts()
{
    if (m_controlsMade == 0) {
        return;
    }
    // The field opens from the middle at the duel's start; the movie, when it plays, is the field.
    const int w = ClampRange(m_backWidth, 0, kWidth);
    CImageSprite& field = m_fixed[kFixedField];
    // Stays centred while it opens: at half of kWidth a quarter is left free on each side.
    if (w > 0 && field.m_w != w) {
        field.Place(Rect{(kWidth - w) / 2, 0, w, kHeight});
    }
    ShowPart(field, m_movie == nullptr && w > 0);
    const bool full = m_backWidth >= kWidth;
    for (int k : {kFixedBarFrame, kFixedSideMe, kFixedEmblem, kFixedTray, kFixedSideOther}) {
        ShowPart(m_fixed[k], full);
    }
    const int bout = ClampRange(m_shownBout, 0, kDuelBouts - 1);
    CImageSprite& marker = m_fixed[kFixedBoutMarker];
    // The number is taken over only if the picture could be set, so a failed change is tried again
    // on the next redraw.
    if (IsPartPresent(marker) && bout != m_boutMarkerShown && marker.SetImage(kBoutMarkerImage + bout) != nullptr) {
        m_boutMarkerShown = bout;
    }
    ShowPart(marker, true);
    ReadBannerPicture();
    CImageSprite& banner = m_fixed[kFixedBanner];
    const bool pictured = m_banner >= 0 && m_bannerPictureRead != 0;
    // Done once, when the first banner picture has been read. Later banners are read into the same
    // surface, so the sprite shows them without being set up again.
    if (pictured && !IsPartPresent(banner) &&
        banner.SetSurface(&m_bannerPicture, kPriority + kFixedLayer, this, int32_t(BlitOp::Blend)) != 0 &&
        LinkPart(banner) != 0) {
        banner.Move(FieldPoint{kBannerRect.x, kBannerRect.y});
    }
    ShowPart(banner, full && pictured);
    // The panels slide in with their portraits' frames.
    for (int panel = 0; panel < 2; ++panel) {
        const int x = kPortrait[panel].x + m_panelOffset[panel];
        // Panel and frame move as one; the indices of me's and the other's parts must be
        // neighbours for the + panel to hit the right ones.
        for (CImageSprite* part : {&m_fixed[kFixedPanelMe + panel], &m_fixed[kFixedPortraitFrameMe + panel]}) {
            if (part->m_x != x) {
                part->Move(FieldPoint{x, kPortrait[panel].y});
            }
            part->SetAlpha(uint8_t(ClampRange(m_panelAlpha[panel], 0, 255)));
            ShowPart(*part, m_panelsIn != 0);
        }
    }
    for (int k = kFixedHandCaptionMe; k <= kFixedSpecialCaptionOther; ++k) {
        ShowPart(m_fixed[k], m_lateShown != 0);
    }
    CImageSprite& countdown = m_fixed[kFixedCountdownFrame];
    const bool counting = IsCountdownShown();
    if (counting) {
        countdown.SetAlpha(uint8_t(ClampRange(m_handsAlpha, 0, 255)));
    }
    ShowPart(countdown, counting);
    for (int i = 0; i < 2; ++i) {
        PlacePlayCard(i);
    }
}

void CBtlSingleCombatUI::DrawPanel(int panel)
{
    CQorvuSurface* c = m_fixed[kFixedPanelMe + (panel & 1)].GetOwnSurface();
    if (c == nullptr) {
        return;
    }
    ovgl::IMemoryAllocator* a = m_allocator;
    // The face and name come from m_entryBytes by panel, the war value from m_duel.fighter by
    // side, so the panel has to be translated first.
    const int s = panel == 0 ? m_duel.me : m_duel.other;
    BattleUnitEntry entry(m_entryBytes[panel & 1]);
    const Rect p{0, 0, c->Width(), c->Height()};
    c->FillRect(p, 0, kPanelColour);
    if (entry.IsBound()) {
        PutCanvasFace(c, Rect{p.x + 2, p.y + 2, p.w - 4, p.h - 4}, entry.GetFaceId());
    }
    Frame(c, p, 0xFFC8A050);
    // The name and the war value on a band over the portrait's shoulders, clear of the face.
    const Rect band{p.x + 2, p.y + p.h - 2 - kPanelBandHeight, p.w - 4, kPanelBandHeight};
    c->FillRect(band, 2, 0xA0100C08u);
    PutCanvasText(c, Rect{band.x + 2, band.y + 2, band.w - 4, 26}, GetUnitLeaderFullName(entry), kCentred, a);
    PutCanvasText(c, Rect{band.x + 2, band.y + 30, band.w / 2 - 2, 26}, "武力", kCentred, a);
    char text[16];
    std::snprintf(text, sizeof(text), "%3d", m_duel.fighter[s].war);
    PutCanvasText(c, Rect{band.x + band.w / 2, band.y + 30, band.w / 2 - 2, 26}, text, kCentred, a);
}

// Draws a play card face down, or face up with its total, when the look differs from the last one
// drawn. The total is the play's sum after the special: values 4 and 5 read 9, or 18 with a
// strike.
void CBtlSingleCombatUI::DrawPlayCard(int i)
{
    CQorvuSurface* c = m_fixed[kFixedPlayMe + (i & 1)].GetOwnSurface();
    if (c == nullptr) {
        return;
    }
    const DuelPlay& p = m_shownPlay[i & 1];
    // A type outside the range is drawn as type 0, so the tables below are not read past their
    // ends.
    const int t = p.type < kDuelCardTypes ? p.type : 0;
    const int total = p.ValueSum() * GetDuelDisplayFactor(p.special);
    // The key is 0 for the back, otherwise 1 plus type and total: type 2 with total 14 gives
    // 131087. The added 1 keeps a face of type 0 with total 0 apart from the back.
    const int32_t drawn = m_playFaceUp == 0 ? 0 : 1 + (t << 16 | (total & 0xFFFF));
    if (drawn == m_playDrawn[i & 1]) {
        return;
    }
    m_playDrawn[i & 1] = drawn;
    const Rect whole{0, 0, c->Width(), c->Height()};
    c->Clear();
    if (m_playFaceUp == 0) {
        PutImageOr(c, whole, kCardBackImage, 0xFF3A2816);
        return;
    }
    PutImageOr(c, whole, kCardGroup[t] + 4, kCardColour[t]);
    char text[16];
    std::snprintf(text, sizeof(text), "%d", total);
    PutCanvasText(c, Rect{0, whole.h / 2 - 15, whole.w, 30}, text, kCentred, m_allocator);
}

// Turns the staging fields into place, size and alpha of a play card. Me's card comes in from the
// left and the other's from the right, with the same m_playOffset.
void CBtlSingleCombatUI::PlacePlayCard(int i)
{
    CImageSprite& part = m_fixed[kFixedPlayMe + (i & 1)];
    if (m_shownPlays == 0) {
        ShowPart(part, false);
        return;
    }
    DrawPlayCard(i);
    Rect home = kPlayCard[i & 1];
    home.x += i == 0 ? -m_playOffset : m_playOffset;
    const bool growing = m_winner == i;
    // The winner grows to one and a half times its size while it fades: at a growth of 500 the
    // scale is 1250 and the alpha 127, which makes the 90 x 116 card 112 x 145.
    const int scale = growing ? 1000 + m_winnerGrowth / 2 : 1000;
    const int alpha = growing ? 255 * (1000 - m_winnerGrowth) / 1000 : m_playAlpha;
    const Rect r = Shaped(home, m_playWidth, scale);
    // In the middle of a turn the width reaches 0; the card is then hidden and keeps its last
    // place.
    if (r.w > 0) {
        part.Place(r);
    }
    part.SetAlpha(uint8_t(ClampRange(alpha, 0, 255)));
    ShowPart(part, r.w > 0 && alpha > 0);
}

// Carries hands, specials, choice, balance and countdown over to the controls. The buttons hold no
// truth of their own: whatever they show is worked out anew here from the window's fields and the
// duel.
void CBtlSingleCombatUI::SyncControls()
{
    if (m_controlsMade == 0) {
        return;
    }
    const int sides[2] = {m_duel.me, m_duel.other};
    const uint8_t hands = uint8_t(ClampRange(m_handsAlpha, 0, 255));
    const bool handsShown = m_handsIn != 0 && hands > 0;
    // Input is taken only between ShowDuelHands and the confirmation, and never when the computer
    // plays for me.
    const bool choosing = m_inputOpen != 0 && m_confirmed == 0 && m_duel.autoMe == 0;
    const auto show = [](CView& v, bool on) {
        if (v.IsVisible() != on) {
            v.SetVisible(on ? 1 : 0);
        }
    };
    const auto takeInput = [](CView& v, bool on) {
        if (v.TakesInput() != on) {
            v.SetInputEnabled(on ? 1 : 0);
        }
    };
    const auto latch = [](CButton& b, bool down) {
        // Set from m_cardDown and m_builtPlay, not left to the button's own toggling. A card let
        // go because another type was chosen comes up again this way.
        b.m_flags = down ? b.m_flags | ViewFlags::kLatched : b.m_flags & ~ViewFlags::kLatched;
    };
    const int factor = CaptionFactor();
    for (int panel = 0; panel < 2; ++panel) {
        const int s = sides[panel];
        for (int k = 0; k < kDuelHandSlots; ++k) {
            CQorvuStrButton& b = m_cardButtons[panel][k];
            const bool held = k < m_shownCount[s];
            Rect r = panel == 0 ? kMyCard(k) : kOtherCard(k);
            if (panel == 0) {
                // Raised from y 484 to 472; the shaping after it narrows the card around that
                // raised place.
                r.y -= m_cardDown[k] != 0 ? kRaisedCard : 0;
                r = Shaped(r, m_myCardsWidth, 1000);
            }
            if (held) {
                const DuelCard& card = m_shownHand[s][k];
                const int t = ClampRange(card.type, 0, kDuelCardTypes - 1);
                if (panel == 0 && m_myCardsBack != 0) {
                    DressCard(panel, k, kCardBackImage, -1, t);
                } else {
                    // Me's figures show the effect of the chosen special at once, a 7 reading 14
                    // under a strike. The other's cards show their plain values.
                    DressCard(panel, k, kCardGroup[t], panel == 0 ? card.value * factor : card.value, t);
                }
            }
            const bool shown = held && handsShown && r.w > 0;
            // A button is moved only while it is shown and really differs, so a card turned to
            // width 0 is hidden without ever being placed at that width.
            if (shown && (b.m_x != r.x || b.m_y != r.y || b.m_w != r.w || b.m_h != r.h)) {
                b.Place(r);
            }
            b.SetEnabled(held ? 1 : 0);
            show(b, shown);
            takeInput(b, shown && panel == 0 && choosing);
            latch(b, panel == 0 && m_cardDown[k] != 0);
            b.SetAlpha(hands);
            b.Refresh();
        }
        for (int k = 0; k < 2; ++k) {
            CQorvuButton& b = m_specialButtons[panel][k];
            const bool shown = handsShown && SpecialShown(panel, k) != 0;
            show(b, shown);
            takeInput(b, shown && panel == 0 && choosing);
            latch(b, panel == 0 && m_builtPlay.special == k);
            b.SetAlpha(hands);
            b.Refresh();
        }
    }
    const bool confirmShown = handsShown && m_inputOpen != 0 && m_confirmEnabled != 0;
    m_confirmButton.SetEnabled(confirmShown ? 1 : 0);
    show(m_confirmButton, confirmShown);
    takeInput(m_confirmButton, confirmShown && m_confirmed == 0);
    m_confirmButton.SetAlpha(hands);
    m_confirmButton.Refresh();

    const int limit = GetAdjustParamValue(kParamDuelChoiceMs);
    const bool counting = IsCountdownShown();
    // In the order of the bars: me's share, the always full backing, the time left. While
    // m_barShare is negative the balance follows the duel's own share; afterwards it shows the
    // staged value, which Animate moves.
    const int values[kDuelBars] = {
        ClampRange(m_barShare >= 0 ? m_barShare : m_duel.share[m_duel.me], 0, kDuelShareTotal), kDuelShareTotal,
        ClampRange(m_countdownRest, 0, limit > 0 ? limit : 0)};
    for (int k = 0; k < kDuelBars; ++k) {
        CBarWithNumber& bar = m_bars[k];
        const bool on = k == kCountdownBarIndex ? counting : handsShown;
        if (bar.IsVisible() != on) {
            bar.SetVisible(on ? 1 : 0);
        }
        if (on) {
            BarSegments::SetAlpha(bar.m_bar, hands);
        }
        bar.SetValue(on ? values[k] : 0);
    }
    for (int k = 0; k < kDuelHandSlots; ++k) {
        CImageSprite& mark = m_matchupSprites[k];
        const int icon = MatchupIcon(k);
        // 0 means no mark. It is also remembered, so a mark that comes back has its picture set
        // again.
        if (icon != 0 && icon != m_markShown[k]) {
            mark.SetImage(icon);
        }
        m_markShown[k] = icon;
        ShowPart(mark, icon != 0);
    }
}

// Pointing at a control is followed even outside the choice, while clicks count only during it.
// Card and special clicks change the play and then go on to AfterInput.
void CBtlSingleCombatUI::OnEvent(ViewEvent& event)
{
    if (event.code == kEventMouseEnter || event.code == kEventMouseLeave) {
        Hover(event.code == kEventMouseEnter ? event.id : 0);
        return;
    }
    if (event.code != kEventClick || m_inputOpen == 0 || m_confirmed != 0 || m_duel.autoMe != 0) {
        return;
    }
    if (event.id >= kMyCardId && event.id < kMyCardId + kDuelHandSlots) {
        ClickCard(event.id - kMyCardId);
    } else if (event.id == kStrikeId) {
        ClickSpecial(kDuelStrike);
    } else if (event.id == kCounterId) {
        ClickSpecial(kDuelCounter);
    } else if (event.id == kConfirmId) {
        if (m_confirmEnabled != 0) {
            m_confirmed = 1;
            // This branch returns before AfterInput, so the controls have to be locked here.
            SyncControls(); // me's hand and specials take no more input
        }
        return;
    } else {
        return;
    }
    AfterInput();
}

// Puts a card into the play or takes it out. A play holds cards of one type, and m_cardDown and
// the play's values are changed together so that they always describe the same cards.
void CBtlSingleCombatUI::ClickCard(int k)
{
    const int me = m_duel.me;
    if (k >= m_duel.count[me]) {
        return;
    }
    const DuelCard& card = m_duel.hand[me][k];
    m_cardDown[k] = m_cardDown[k] != 0 ? 0 : 1;
    if (m_cardDown[k] != 0) {
        if (m_builtPlay.type != kDuelEmpty && m_builtPlay.type != card.type) {
            // A card of another type starts a new play; the special stays chosen.
            const uint8_t special = m_builtPlay.special;
            // With a 5 and a 3 of one type chosen, a click on an 8 of another leaves the 8 alone
            // in the play, and only its button down.
            m_builtPlay = DuelPlay();
            m_builtPlay.special = special;
            for (int i = 0; i < kDuelHandSlots; ++i) {
                m_cardDown[i] = i == k ? 1 : 0;
            }
        }
        m_builtPlay.AddValue(card.value);
        m_builtPlay.type = uint8_t(card.type);
    } else {
        // Removed by value, not by slot: two chosen cards of the same value are alike to the play,
        // and m_cardDown tells which one stays raised.
        m_builtPlay.RemoveValue(card.value);
        if (m_builtPlay.ValueCount() == 0) {
            // With the last card gone the type is open again, so any card can begin the next play.
            // A chosen special is kept.
            m_builtPlay.type = kDuelEmpty;
        }
    }
}

// A second click on the same special drops it, a click on the other one replaces it, so a play has
// one special at most. A special not on offer is ignored.
void CBtlSingleCombatUI::ClickSpecial(int s)
{
    if (m_duel.special[m_duel.me][s] == 0) {
        return;
    }
    m_builtPlay.special = m_builtPlay.special == s ? kDuelEmpty : uint8_t(s);
}

int CBtlSingleCombatUI::CaptionFactor() const
{
    return GetDuelDisplayFactor(m_builtPlay.special);
}

// Rates the other's card k against the play as it would be with the control pointed at, so the
// marks change before anything is clicked. Returns 0, no mark, when the choice is closed or no
// type is known yet.
int CBtlSingleCombatUI::MatchupIcon(int k) const
{
    const int me = m_duel.me, other = m_duel.other;
    // The unsigned comparison also turns away a negative k.
    if (m_inputOpen == 0 || m_duel.autoMe != 0 || unsigned(k) >= unsigned(m_duel.count[other])) {
        return 0;
    }
    int type = m_builtPlay.type;
    int special = m_builtPlay.special;
    int weighty = m_builtPlay.ValueCount() > 1 ? 1 : 0;
    const int card = m_hovered - kMyCardId;
    if (card >= 0 && card < m_duel.count[me]) {
        type = m_duel.hand[me][card].type;
        // Pointing at a further card of the chosen type counts as if it were added: with one card
        // down the play already shows as a heavy one.
        weighty = weighty != 0 || (m_cardDown[card] == 0 && type == m_builtPlay.type) ? 1 : 0;
    } else if (m_hovered == kStrikeId || m_hovered == kCounterId) {
        special = m_hovered == kStrikeId ? kDuelStrike : kDuelCounter;
    }
    if (type < 0 || type >= kDuelCardTypes) {
        return 0;
    }
    return GetDuelMatchupIcon(type, m_duel.hand[other][k].type, special, weighty);
}

// The other's specials are shown whenever they are on offer, me's not while the computer plays for
// me.
int CBtlSingleCombatUI::SpecialShown(int panel, int k) const
{
    // Me's specials are his to choose: they show only while the player chooses.
    const int side = panel == 0 ? m_duel.me : m_duel.other;
    return m_duel.special[side][k & 1] != 0 && (panel != 0 || m_duel.autoMe == 0) ? 1 : 0;
}

// Only me's cards and the specials on offer change the marks; any other id counts as pointing at
// nothing. A redraw is needed only when this changes during the choice.
void CBtlSingleCombatUI::Hover(int32_t id)
{
    const bool special = (id == kStrikeId && m_duel.special[m_duel.me][kDuelStrike] != 0) ||
                         (id == kCounterId && m_duel.special[m_duel.me][kDuelCounter] != 0);
    const int32_t shown = (id >= kMyCardId && id < kMyCardId + kDuelHandSlots) || special ? id : 0;
    if (shown != m_hovered) {
        m_hovered = shown;
        if (m_inputOpen != 0) {
            Redraw();
        }
    }
}

// At least one card is needed to confirm; a special alone does not do.
void CBtlSingleCombatUI::AfterInput()
{
    m_confirmEnabled = m_builtPlay.ValueCount() > 0 && m_duel.autoMe == 0 ? 1 : 0;
    Redraw();
}

// Plays the opening up to the faded-in hands and returns who plays for me. The answer is not
// written to m_duel.autoMe here; passing it on is left to the caller.
int CBtlSingleCombatUI::ShowDuelOpening()
{
    const BattleState* s = GetBattleState();
    const bool playerTakesPart = s->playerArmy != -1;
    // The opening lines wait for the player, except online and when no army is the player's and
    // the computer fights for me; there each line is timed instead.
    const int wait = IsOnline(s) || (!playerTakesPart && m_duel.autoMe != 0) ? 0 : 1;
    m_panelsIn = 0;
    m_handsIn = 0;
    m_handsAlpha = 0;
    m_lateShown = 0;
    m_backWidth = 0;
    m_barShare = m_duel.share[m_duel.me];
    m_banner = kDuelBannerOpening;
    Redraw();
    SpeakLine(m_entryBytes[0], kDuelVoiceChallenge, kChallengeMessage, wait);
    SpeakLine(m_entryBytes[1], kDuelVoiceAnswer, kAnswerMessage, wait);
    int autoMe = m_duel.autoMe;
    // Asked only in the army mode with a player in the battle and the computer set to play. An
    // answer of 0 hands the choice to the player, any other keeps the computer; without a question
    // text nothing changes.
    if (playerTakesPart && s->mode == kBattleModeArmy && autoMe != 0) {
        const char* text = GetWorldMessageText(kTakeChargeQuestion);
        if (text != nullptr && text[0] != '\0') {
            autoMe = AskYesNo(text) != 0 ? 1 : 0;
        }
    }
    Animate(kOpenMs, [](CBtlSingleCombatUI& w, int permille) { w.m_backWidth = kWidth * permille / 1000; });
    // Comes after the field has opened: once the movie runs, ShowFixedParts hides the field's
    // picture.
    StartDuelMovie();
    // The panels slide in one after the other, fading in as they come.
    m_panelsIn = 1;
    m_panelOffset[0] = -kSlideDistance;
    m_panelOffset[1] = kSlideDistance;
    m_panelAlpha[0] = m_panelAlpha[1] = 0;
    // Halfway through, the panel stands 100 pixels outside its place with alpha 127. The second
    // panel starts when this one has arrived.
    Animate(kSlideMs, [](CBtlSingleCombatUI& w, int permille) {
        w.m_panelOffset[0] = -kSlideDistance * (1000 - permille) / 1000;
        w.m_panelAlpha[0] = 255 * permille / 1000;
    });
    Animate(kSlideMs, [](CBtlSingleCombatUI& w, int permille) {
        w.m_panelOffset[1] = kSlideDistance * (1000 - permille) / 1000;
        w.m_panelAlpha[1] = 255 * permille / 1000;
    });
    m_lateShown = 1;
    Redraw();
    // The movie's opening chapters run into the bouts' loop.
    WaitDuelChapter(-1, kMovieBoutChapter);
    m_handsIn = 1;
    Animate(kFadeInMs, [](CBtlSingleCombatUI& w, int permille) { w.m_handsAlpha = 255 * permille / 1000; });
    return autoMe;
}

// Opens a bout: takes over the new hands, lets the player choose unless the computer plays, and
// gives the advice due. It also turns me's cards face up again, which ShowDuelExchange left
// showing their backs.
void CBtlSingleCombatUI::ShowDuelHands()
{
    // Before the first bout the opening has already waited for this loop; from the second on the
    // movie has to be sent back to it.
    if (m_duel.bout > 0) {
        SeekDuelMovie(kMovieBoutChapter);
    }
    m_shownPlays = 0;
    m_myCardsBack = 0;
    m_myCardsWidth = 1000;
    KeepShownHands();
    m_shownBout = m_duel.bout;
    m_inputOpen = m_duel.autoMe == 0 ? 1 : 0;
    m_countdownRest = m_duel.online != 0 && m_inputOpen != 0 ? GetAdjustParamValue(kParamDuelChoiceMs) : -1;
    Redraw();
    // A special on offer lights up over its button, with one sound for the bout.
    bool sounded = false;
    bool mineOffered = false;
    for (int panel = 0; panel < 2; ++panel) {
        for (int k = 0; k < 2; ++k) {
            const int shown = SpecialShown(panel, k);
            // Compared with what was shown at the last bout, so a special that stays on offer
            // lights up once and not in every bout.
            const bool comesUp = shown != 0 && m_specialShown[panel][k] == 0;
            m_specialShown[panel][k] = shown;
            mineOffered = mineOffered || (panel == 0 && shown != 0);
            if (!comesUp) {
                continue;
            }
            StartEffectOver(kSpecialEffect, kSpecialRect[panel][k]);
            if (!sounded) {
                PlayBattleSoundById(kSpecialSound);
                sounded = true;
            }
        }
    }
    BattleState* s = GetBattleState();
    for (int step : {kBoutAdvice, kSpecialAdvice}) {
        if (step == kSpecialAdvice && !mineOffered) {
            continue;
        }
        // A negative id means there is nothing to say at this step.
        const int id = ShowAdviceStep(s, step, 0);
        char buffer[512];
        const char* text = id >= 0 ? FormatAdviceText(s, id, 0, buffer, int(sizeof(buffer))) : nullptr;
        if (text != nullptr && text[0] != '\0') {
            SpeakAdvice(text);
        }
    }
    DuelFrameStep();
}

// The advisor speaks over a still movie: it goes on where it stood once the text is read.
void CBtlSingleCombatUI::SpeakAdvice(const char* text)
{
    CSingleCombatMovieCallback* movie = DuelMovie();
    if (movie != nullptr) {
        movie->OnPause();
    }
    ShowMessage(text, nullptr, 1, 0);
    // The callback is fetched again and compared: had the movie been dropped while the message
    // stood, the kept pointer would be stale.
    if (movie != nullptr && DuelMovie() == movie) {
        movie->OnResume();
    }
}

// Stores the play in progress in the bout's slot on every call, confirmed or not, and returns
// whether it is confirmed. Whoever changes m_builtPlay must therefore let it be polled once more,
// or the slot keeps the older play.
int CBtlSingleCombatUI::PollDuelInput()
{
    m_duel.plays[ClampRange(m_duel.bout, 0, kDuelBouts - 1)][m_duel.me] = m_builtPlay;
    return m_confirmed;
}

// Counts down in online duels and confirms the play when nothing is left: with a limit of 20000
// ms, 19990 elapsed leave 10. Cards chosen by then are played as they are.
void CBtlSingleCombatUI::UpdateDuelCountdown(uint32_t elapsedMs)
{
    if (m_duel.online == 0) {
        return;
    }
    const int limit = GetAdjustParamValue(kParamDuelChoiceMs);
    const int rest = int64_t(elapsedMs) < limit ? int(limit - int64_t(elapsedMs)) : 0;
    if (rest != m_countdownRest) {
        m_countdownRest = rest;
        Redraw();
    }
    if (rest > 0) {
        return;
    }
    m_confirmed = 1;
    // A special chosen without a card is lost here, since the play is made anew with the first
    // card alone. With an empty hand the play stays empty.
    if (m_builtPlay.ValueCount() == 0 && m_duel.count[m_duel.me] > 0) {
        // Time is up with nothing chosen: the first card of the hand is played.
        m_builtPlay = DuelPlay();
        m_builtPlay.type = uint8_t(m_duel.hand[m_duel.me][0].type);
        m_builtPlay.AddValue(m_duel.hand[m_duel.me][0].value);
    }
}

// Clears the choice for the next bout. m_confirmed must go back to 0, or the next TakePlayersPlay
// would return at once, and the play must be emptied, or old cards would count again.
void CBtlSingleCombatUI::HideDuelInput()
{
    m_inputOpen = 0;
    m_countdownRest = -1;
    m_confirmEnabled = 0;
    m_confirmed = 0;
    m_hovered = 0;
    m_builtPlay = DuelPlay();
    for (int32_t& d : m_cardDown) {
        d = 0;
    }
    Redraw();
}

// Stages one bout from me's view, index 0 being me and 1 the other. The duel's shares must already
// be the new ones, as the balance runs from the shown share to the one in m_duel.
void CBtlSingleCombatUI::ShowDuelExchange(const DuelPlay& mePlay, const DuelPlay& otherPlay, int, const int changes[2])
{
    m_lastChanges[0] = changes[0];
    m_lastChanges[1] = changes[1];
    SeekDuelMovie(kMovieExchangeChapter);
    // Me's hand turns over: it narrows away, shows its backs and widens again.
    Animate(kTurnHalfMs, [](CBtlSingleCombatUI& w, int permille) { w.m_myCardsWidth = 1000 - permille; });
    // Changed while the cards have no width, so the faces are never seen to jump to the backs.
    m_myCardsBack = 1;
    Animate(kTurnHalfMs, [](CBtlSingleCombatUI& w, int permille) { w.m_myCardsWidth = permille; });
    Wait(kTurnedPauseMs);
    Redraw();
    // The two plays come in face down from their sides.
    m_shownPlay[0] = mePlay;
    m_shownPlay[1] = otherPlay;
    m_shownPlays = 1;
    m_playFaceUp = 0;
    m_playWidth = 1000;
    m_winner = -1;
    Animate(kSlideMs, [](CBtlSingleCombatUI& w, int permille) {
        w.m_playOffset = kSlideDistance * (1000 - permille) / 1000;
        w.m_playAlpha = 255 * permille / 1000;
    });
    if (HasDuelMovie() != 0) {
        int chapters[2] = {};
        GetDuelOutcomeChapters(mePlay, otherPlay, changes, chapters);
        // The first outcome chapter is watched to its end, while the second runs on behind the
        // turning cards.
        SeekDuelMovie(chapters[0]);
        WaitDuelChapter(chapters[0]);
        SeekDuelMovie(chapters[1]);
    }
    // They turn over to show their totals.
    PlayBattleSoundById(kTurnSounds[host::TimeGetTime() & 1]);
    Animate(kTurnHalfMs, [](CBtlSingleCombatUI& w, int permille) { w.m_playWidth = 1000 - permille; });
    m_playFaceUp = 1;
    Animate(kTurnHalfMs, [](CBtlSingleCombatUI& w, int permille) { w.m_playWidth = permille; });
    if (changes[0] != changes[1]) {
        // The losing play is struck; the winning one swells and fades away.
        const int winner = changes[0] > changes[1] ? 0 : 1;
        // The effect goes over the loser's card, at index 1 - winner. With equal changes neither
        // card is struck and both simply leave.
        StartEffectOver(kStruckEffect, kPlayCard[1 - winner]);
        PlayBattleSoundById(kStruckSound);
        m_winner = winner;
        Animate(kGrowMs, [](CBtlSingleCombatUI& w, int permille) { w.m_winnerGrowth = permille; });
    }
    // The balance moves to the new shares.
    m_barFrom = ClampRange(m_barShare, 0, kDuelShareTotal);
    m_barTo = ClampRange(m_duel.share[m_duel.me], 0, kDuelShareTotal);
    // The longer the way, the longer it takes, up to a limit: 30 points take 500 + 150 = 650 ms,
    // and from 50 points on it is 750 ms.
    const uint32_t distance = uint32_t(m_barTo > m_barFrom ? m_barTo - m_barFrom : m_barFrom - m_barTo);
    Animate(std::min(kBarMaxMs, kBarMs + kBarMsPerPoint * distance), [](CBtlSingleCombatUI& w, int permille) {
        w.m_barShare = w.m_barFrom + (w.m_barTo - w.m_barFrom) * permille / 1000;
    });
    if (changes[0] != changes[1]) {
        PlayBattleSoundById(kShareSound);
        if (HasDuelMovie() == 0) {
            // No movie speaks for them: the duellist who gained says so.
            PlayPersonDuelVoice(LeaderOfEntry(m_entryBytes[changes[0] > changes[1] ? 0 : 1]), kDuelVoiceGained);
        }
    }
    // The plays and the winner's swell leave the field.
    m_shownPlays = 0;
    m_winner = -1;
    // Reset together with m_winner, so a winner in the next bout starts at normal size and full
    // alpha.
    m_winnerGrowth = 0;
    Redraw();
}

// Shows the result with its banner, by movie if there is one, otherwise by the winner's voice and
// a pause of 5 seconds.
void CBtlSingleCombatUI::ShowDuelEnd(int shareMe, int shareOther)
{
    // A share below 0 marks the duellist who drops out. If both are below, me's chapter is taken.
    if (HasDuelMovie() != 0 && (shareMe < 0 || shareOther < 0)) {
        const int out = shareMe < 0 ? kMovieMeOutChapter : kMovieOtherOutChapter;
        SeekDuelMovie(out);
        WaitDuelChapter(out);
    }
    // 1 me wins, 2 the other wins, 3 a draw; less 1 it picks both the banner and the movie's
    // chapter.
    m_ended = shareMe > shareOther ? 1 : (shareMe < shareOther ? 2 : 3);
    m_shownPlays = 0;
    // The banner of the pair: 2 me wins, 1 other wins, 3 a draw.
    constexpr int kBannerKind[3] = {kDuelBannerMeWins, kDuelBannerOtherWins, kDuelBannerDraw};
    m_banner = kBannerKind[m_ended - 1];
    SeekDuelMovie(kMovieResultChapter[m_ended - 1]);
    Redraw();
    if (shareMe > shareOther) {
        // The field's music gives way to the victory's sound; the launcher brings it back.
        if (GetCurrentBgmVolume() > kNoMusicVolume) {
            FadeBgmVolumeTo(0);
        }
        PlayBattleSoundById(kWinSound);
    }
    // Asked anew because the waiting above may have dropped the movie; the voice and the pause
    // then take over.
    if (HasDuelMovie() != 0) {
        WaitDuelChapter(kMovieResultChapter[m_ended - 1]);
        return;
    }
    if (shareMe != shareOther) {
        PlayPersonDuelVoice(LeaderOfEntry(m_entryBytes[shareMe > shareOther ? 0 : 1]), kDuelVoiceWon);
    }
    Wait(kEndMs);
}

// Starts the movie behind the window. It is left out when movies are off, the main window is
// minimized or a leader cannot be found, and nothing has to be undone in these cases.
void CBtlSingleCombatUI::StartDuelMovie()
{
    if (m_movie != nullptr || m_allocator == nullptr || IsMovieEnabled() == 0 || IsMainWindowMinimized() != 0) {
        return;
    }
    const CPerson* a = LeaderOfEntry(m_entryBytes[0]);
    const CPerson* b = LeaderOfEntry(m_entryBytes[1]);
    if (a == nullptr || b == nullptr) {
        return;
    }
    // Centred on the screen, not in the window. On a screen 1024 wide x is -128, so both sides are
    // cut evenly.
    const int x = (ScreenWidth() - kMovieWidth) / 2;
    const int y = (ScreenHeight() - kMovieHeight) / 2;
    // Behind the window's parts, which leave its pictures open where they draw nothing.
    if (MakeOwnPart(m_movieSprite, FieldPoint{x, y}, kPriority - 1, Size{kMovieWidth, kMovieHeight}, nullptr,
                    m_allocator) == 0) {
        LogLine("single combat: no room for the movie; the duel goes on without it");
        return;
    }
    m_movieSprite.m_desc.op = int32_t(BlitOp::Copy); // the decoder's pixels carry no alpha
    MoviePlayParams params;
    params.x = x;
    params.y = y;
    params.width = kMovieWidth;
    params.height = kMovieHeight;
    params.index = GetDuelMovieKind(a->IsMale(), b->IsMale());
    params.count = 1;
    params.persons[0] = a->GetId();
    params.persons[1] = b->GetId();
    params.sidesSwapped = AreBattleSidesSwapped();
    m_movie = std::make_unique<CMoviePlayer>();
    m_movie->SetParams(params);
    m_movie->SetTargetSurface(m_movieSprite.GetOwnSurface());
    if (!m_movie->Play()) {
        DropDuelMovie();
        return;
    }
    // Waits for the first picture, so the field is not swapped for an empty surface. After 10
    // seconds, or when the program closes, the movie is given up.
    const uint32_t start = host::TimeGetTime();
    while (DuelMovie() != nullptr && DuelMovie()->GetFramesDrawn() == 0) {
        if (host::TimeGetTime() - start >= kMovieWaitMs || DuelFrameStep() != 0) {
            LogLine("single combat: the movie did not start; the duel goes on without it");
            DropDuelMovie();
            return;
        }
        PacedWait();
    }
}

// The player goes first because it draws into the sprite's surface. Afterwards DuelMovie returns
// null, so seeks and chapter waits do nothing, and the next redraw brings the field's picture
// back.
void CBtlSingleCombatUI::DropDuelMovie()
{
    m_movie.reset();
    m_movieSprite.Release();
}

// Null without a movie, and also when its callback is of another kind; callers test for it before
// each use.
CSingleCombatMovieCallback* CBtlSingleCombatUI::DuelMovie() const
{
    return m_movie != nullptr ? dynamic_cast<CSingleCombatMovieCallback*>(m_movie->GetCallback()) : nullptr;
}

void CBtlSingleCombatUI::SeekDuelMovie(int chapter)
{
    if (CSingleCombatMovieCallback* movie = DuelMovie()) {
        movie->SeekChapter(chapter);
    }
}

// Waits in one of two ways: with until given, until that chapter or a later one is reached;
// otherwise until the given chapter has been entered and left. It returns at once without a movie,
// and drops one that has finished or takes more than 10 seconds.
void CBtlSingleCombatUI::WaitDuelChapter(int chapter, int until)
{
    const uint32_t start = host::TimeGetTime();
    // A seek is seen at the movie's next frame: the chapter is entered before it can be left.
    bool entered = until >= 0;
    while (CSingleCombatMovieCallback* movie = DuelMovie()) {
        if (movie->IsFinished()) {
            DropDuelMovie();
            return;
        }
        // Right after a seek to 16 the movie may still report 23, which would pass for having left
        // 16; entered holds the wait until 16 has been seen.
        if (until >= 0 ? movie->GetChapter() >= until : entered && movie->HasLeftChapter(chapter)) {
            return;
        }
        entered = entered || movie->GetChapter() == chapter;
        if (host::TimeGetTime() - start >= kMovieWaitMs) {
            LogLine("single combat: the movie fell behind; the duel goes on without it");
            DropDuelMovie();
            return;
        }
        if (DuelFrameStep() != 0) {
            return;
        }
        PacedWait();
    }
}

// Calls step with the progress from 0 to 1000 permille, redrawing each time. step is a plain
// function pointer, so the lambdas cannot capture; values they need, like m_barFrom and m_barTo,
// are put into members. When the program closes it stops early, possibly short of 1000.
void CBtlSingleCombatUI::Animate(uint32_t ms, void (*step)(CBtlSingleCombatUI& window, int permille))
{
    const uint32_t start = host::TimeGetTime();
    for (;;) {
        const uint32_t t = host::TimeGetTime() - start;
        // 75 ms of 150 give 500. A duration of 0 goes straight to 1000 and so avoids the division;
        // the last step is exactly 1000 however late the frame came.
        const int permille = ms == 0 || t >= ms ? 1000 : int(t * 1000 / ms);
        step(*this, permille);
        Redraw();
        if (permille >= 1000 || DuelFrameStep() != 0) {
            return;
        }
        PacedWait();
    }
}

// Effects are placed in screen coordinates, so the window's position is added: over me's play card
// the centre is 425, 308 from the window's corner.
void CBtlSingleCombatUI::StartEffectOver(int kind, const Rect& r)
{
    const FieldPoint at = GetAbsolutePosition();
    CEffectAnime* effect = StartEffectAnime(kind, FieldPoint{at.x + r.x + r.w / 2, at.y + r.y + r.h / 2}, 0, 0, 0);
    if (effect != nullptr) {
        // Effects stand far below the window, which would hide them.
        SetSpritePriority(effect->m_sprite, kPriority + 0x10);
    }
}

// One pass of the program's frame for all waiting loops here; a result other than 0 means the
// program is closing, and the loops end on it.
int CBtlSingleCombatUI::DuelFrameStep()
{
    // The effects over the window move on with the time since the last pass, unless the pass
    // came after a long stall.
    const uint32_t now = host::TimeGetTime();
    // The first pass counts as no time. Being unsigned, the difference stays right when the
    // millisecond clock wraps round.
    const uint32_t step = m_lastStepAt != 0 ? now - m_lastStepAt : 0;
    m_lastStepAt = now;
    // After more than 300 ms the time is dropped, not shortened, so an effect goes on from where
    // it stood.
    if (step <= kEffectStepMaxMs) {
        UpdateEffectAnimes(0, int32_t(step), 0);
    }
    return FrameStep();
}

// Keeps the frames running while it waits, and returns early when the program closes.
void CBtlSingleCombatUI::Wait(uint32_t ms)
{
    const uint32_t start = host::TimeGetTime();
    while (host::TimeGetTime() - start < ms) {
        if (DuelFrameStep() != 0) {
            return;
        }
        PacedWait();
    }
}

// Brings everything on the window up to date with its fields. Without a canvas it returns at once,
// which also covers a duel whose window was never built.
void CBtlSingleCombatUI::Redraw()
{
    CQorvuSurface* c = m_canvas.GetOwnSurface();
    if (c == nullptr) {
        return;
    }
    ovgl::IMemoryAllocator* a = m_allocator;
    // The pictures of the fixed layout are parts of their own under the canvas; the canvas draws
    // a plain field where the field's picture is missing, and letters the banner without its own.
    c->FillRect(Rect{0, 0, kWidth, kHeight}, 0, 0);
    const int fieldWidth = ClampRange(m_backWidth, 0, kWidth);
    if (m_movie == nullptr && fieldWidth > 0 && !IsPartPresent(m_fixed[kFixedField])) {
        c->FillRect(Rect{(kWidth - fieldWidth) / 2, 0, fieldWidth, kHeight}, 0, 0xE0201810);
    }
    ShowFixedParts();
    // Tested after ShowFixedParts, because it is there that ReadBannerPicture sets
    // m_bannerPictureRead for the current banner. Tested earlier, a new banner would be judged by
    // the picture of the last one.
    if (m_backWidth >= kWidth && m_banner >= 0 && m_bannerPictureRead == 0) {
        // The pair's colours, me's sex on the left, the other's on the right.
        const Rect& r = kBannerRect;
        c->FillRect(Rect{r.x, r.y, r.w / 2, r.h}, 2, kSexColour[(m_sexPair >> 1) & 1]);
        c->FillRect(Rect{r.x + r.w / 2, r.y, r.w - r.w / 2, r.h}, 2, kSexColour[m_sexPair & 1]);
        Frame(c, r, 0xFFE0B050);
        static const char* const kBannerText[4] = {"一騎討ち", "敗北", "勝利", "引き分け"};
        PutCanvasText(c, r, kBannerText[ClampRange(m_banner, 0, 3)], kCentred, a);
    }
    char text[64];
    if (IsCountdownShown() && m_fixedRead[kFixedCountdownFrame] == 0) {
        c->FillRect(kCountdownBar, 2, 0xA0100804); // the countdown's ground without its frame
    }
    const int bout = ClampRange(m_shownBout, 0, kDuelBouts - 1);
    if (!IsPartPresent(m_fixed[kFixedBoutMarker])) {
        std::snprintf(text, sizeof(text), "第%d合", bout + 1);
        PutCanvasText(c, kBoutLabel, text, kCentred, a);
    }
    // Comes after the drawing and also stands alone: SyncControls works on views of their own and
    // needs nothing from the canvas.
    SyncControls();
}

CBtlSingleCombatUI* GetRunningSingleCombat()
{
    return s_running;
}

void SetSingleCombatInputScript(void (*script)(CBtlSingleCombatUI& window))
{
    s_inputScript = script;
}

namespace {

// The one owner of the stage's window; s_running and the view returned by OpenStageDuel point into
// it and end with CloseStageDuel.
std::unique_ptr<CBtlSingleCombatUI> s_window;
// The battle's music comes back as it was once the duel is over.
int s_musicVolume = kNoMusicVolume;
int s_musicBranch = 0;
// 1 when the duel is shown to the player. CloseStageDuel goes by it, so a background duel leaves
// sounds and music as they are.
int s_watched = 0;

} // namespace

// Makes the view for a duel about to be fought. A background duel, or one lacking a unit, gets the
// object too, but no window is built, so the caller has a view to talk to in either case. Each
// call is to be matched by CloseStageDuel.
IDuelView* OpenStageDuel(DuelState* duel, ovgl::IMemoryAllocator* heap, CUnitFormation* me, CUnitFormation* other)
{
    BattleState* s = GetBattleState();
    s_watched = duel->background == 0 ? 1 : 0;
    SetBattleCursorShape(kCursorNormal);
    // A surrender question still open has nothing to ask about while the duel decides.
    if (CBtlMiniMapWindow* minimap = GetBattleMiniMapWindow(); minimap != nullptr) {
        minimap->EndQuestion();
    }
    // Volume and branch are read before the duel's music is set; ShowDuelEnd may also fade the
    // volume to 0, and CloseStageDuel needs the values from before.
    s_musicVolume = GetCurrentBgmVolume();
    s_musicBranch = s->musicBranchKey;
    if (s_watched != 0) {
        StopBattleSounds(GetBattleSoundManager()); // no officer talks on into the duel
        StopAllSoundChannels(kDuelHushMs);
        SetBgmBranch(s, kBgmDuelBranch);
        PlayBattleSoundById(kDuelStartSound);
    }
    s_window = std::make_unique<CBtlSingleCombatUI>(duel);
    // Set after the assignment above: that destroys a window left from before, whose destructor
    // clears s_running if it still names it.
    s_running = s_window.get();
    if (duel->background == 0 && me != nullptr && other != nullptr) {
        s_window->BuildDuelWindow(heap, duel->me, duel->autoMe, me->entry, other->entry);
    }
    return s_window.get();
}

// Takes the window down first, which brings the HUD back, so the message of a drawn duel appears
// over the battle. For a shown duel the music then returns to the remembered volume and branch.
void CloseStageDuel(int fought, int drawn, int waitForClick)
{
    if (s_window != nullptr) {
        s_window->ReleaseSprite();
        s_window.reset();
    }
    s_running = nullptr;
    BattleState* s = GetBattleState();
    if (s_watched != 0) {
        if (fought != 0 && drawn != 0) {
            ShowLine(kDrawnDuelMessage, waitForClick);
        }
        // A duel broken off online ends on its sound too, before the battle's end is told.
        PlayBattleSoundById(kDuelEndSound);
        // At -10000 or below no volume had been playing to return to, so none is set.
        if (s_musicVolume > kNoMusicVolume) {
            FadeBgmVolumeTo(s_musicVolume);
        }
        SetBgmBranch(s, s_musicBranch);
    }
}
