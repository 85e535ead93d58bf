/*
 * Runs the online mode as a loop over a ring of scene entries. The id of the top entry picks a
 * scene, which runs to its end; the scene or its handler then pushes, pops or replaces entries,
 * and the next pass reads whatever is on top. A failed service call sets the abort flag, which the
 * loop tests before each scene. The frame round the scenes (title, buttons, narration, help) is
 * kept here as well, and its clicks go to the current scene. Battle and history records are turned
 * into summaries before the result scenes show them.
 */
#include "online/scenes/online_main_manager.h"

#include <cstring>

#include "blit/surface.h"
#include "host/bytes.h"
#include "info/help_dialog.h"
#include "online/scenes/online_after_battle_view.h"
#include "online/scenes/online_change_brave.h"
#include "online/scenes/online_collection_view.h"
#include "online/scenes/online_compose_view.h"
#include "online/scenes/online_customize_view.h"
#include "online/scenes/online_deck_edit.h"
#include "online/scenes/online_detail_record_view.h"
#include "online/scenes/online_frame_buffer.h"
#include "online/scenes/online_get_card.h"
#include "online/scenes/online_match_menu.h"
#include "online/scenes/online_ranking_view.h"
#include "online/scenes/online_session_start.h"
#include "online/scenes/online_user_store.h"
#include "online/scenes/online_user_view.h"
#include "online/scenes/online_world_copy.h"
#include "online/scenes/qorvu_net.h"
#include "ovgl/memory_allocator.h"
#include "platform/err_log_file.h"
#include "platform/text_format.h"
#include "sound/sound_front.h"
#include "ui/draw/button_images.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/message/message_request.h"
#include "ui/sprite/image_sprite.h"
#include "ui/sprite/screen_effect.h"
#include "ui/sprite/sprite_manager.h"
#include "ui/ui_port.h"
#include "ui/view/display_manager.h"
#include "ui/view/view_event.h"
#include "ui/view/view_objects.h"
#include "ui/widget/balloon_info.h"
#include "ui/widget/image_button.h"
#include "ui/widget/message_window.h"

namespace {

// Methods that draw from this set load it first and release it afterwards, and RunOnlineScenes
// holds it for the whole run besides.
constexpr int kPlateSet = 83;
constexpr int kDriverSet = 109;
constexpr int kTitlePlateImage = 1003;
constexpr int kTitlePictureBase = 97;
constexpr int kTitleCount = 18;
constexpr int kNarrationPlain = 861, kNarrationExtra = 969;
constexpr int kNoticeSound = 14;
constexpr int kHelpTopic = 298;
constexpr int kMsgAborted = 6135;
constexpr uint32_t kCoverPriority = 0x0FFFFFFF;
constexpr int kMsgCardBoxFull = 6118;
constexpr int kMsgNoticeCount = 6302;
constexpr int kBgmHome = 1, kBgmMatchMenu = 22, kBgmAfterMatch = 23;
constexpr int kNoticeLimit = 50;
constexpr Size kPlateSize{360, 88};
constexpr Size kButtonSize{76, 56};

// Indexed by the kind passed to SetDriverButtons: 0 to 6 for decide and 0 to 3 for back. Decide
// kind 2, for instance, gives picture 933.
constexpr int kDecidePictures[7] = {828, 913, 933, 908, 1678, 965, 1678};
constexpr int kBackPictures[4] = {843, 953, 921, 905};

// Button places on the plate by the buttons used: decide, extra, back; and the plate picture.
struct ButtonRow {
    // The x values count from the left edge of the plate, and -1 means that the button has no
    // place in this row.
    int decideX, extraX, backX, plate;
};
constexpr ButtonRow kDecideOnly{142, -1, -1, 1000};
constexpr ButtonRow kBackOnly{-1, -1, 142, 1000};
constexpr ButtonRow kDecideAndBack{107, -1, 177, 1001};
constexpr ButtonRow kWithExtra{72, 142, 212, 1002};
// With plate -1, LayoutDriverButtons clears the plate, draws nothing on it and moves no button.
constexpr ButtonRow kNoButtons{-1, -1, -1, -1};
constexpr int kButtonY = 7;

// The match-end and user records the driver reads.
constexpr int kMatchEndFameAfter = 344, kMatchEndFameBefore = 348;
constexpr int kMatchEndCardsHeld = 360, kMatchEndMessageIndex = 362, kMatchEndMessageCount = 364;
constexpr int kMatchEndFlags = 366, kMatchEndAnniversary = 370, kMatchEndSecondCard = 372;

// The highest message index accepted, so 0 to 19 are valid.
constexpr int kMatchMessageLimit = 19;

// Battle result record: the starting figures (kept beside the record) and the battle's own.
constexpr int kUnitInitialTroopsOffset = 2;
// Offsets inside one unit's bytes. The starting troops are read from the starting figures, the
// other two from the battle's own record.
constexpr int kUnitDefeatedOffset = 8, kUnitTroopsLeftOffset = 12;
constexpr int kSideUserOffset = 96, kSideReserveOffset = 100, kSideReserveLeftOffset = 104;
constexpr int kSidePlanOffset = 112, kSideDefeatedOffset = 114;
constexpr int kResultWinnerOffset = 256, kResultTimeOffset = 282;
constexpr uint16_t kNoPlanUsed = 0xFFFF;
// History detail record.
constexpr int kHistorySideBytes = 288, kHistoryTimeOffset = 576, kHistoryResultOffset = 578;

void Blit(CQorvuSurface* target, int image, int x, int y)
{
    // An image that cannot be found, or a missing target, draws nothing.
    Rect source{0, 0, 0, 0};
    CQorvuSurface* sheet = FindImageRect(image, &source);
    if (sheet != nullptr && target != nullptr) {
        BlitRectAlpha(Rect{x, y, source.w, source.h}, source, target, sheet, 255, BlitFilter::None,
                      BlitOp::BlendMaxAlpha);
    }
}

// The pictures are blended onto the sprite's surface, so without wiping it first the previous one
// would show through the new one's transparent parts.
void ClearSprite(CImageSprite* sprite)
{
    if (sprite != nullptr && sprite->GetOwnSurface() != nullptr) {
        CQorvuSurface* s = sprite->GetOwnSurface();
        s->FillRect(Rect{0, 0, s->Width(), s->Height()}, 0, 0);
    }
}

void LogSceneLine(const char* format, int value)
{
    char line[96];
    FormatTextBounded(line, int(sizeof(line)), format, value);
    LogLine(line);
}

void ShowDriverMessage(int messageId, const char* argument = nullptr)
{
    // The message hook may be unset; the message is then dropped and the caller goes on.
    if (GetOnlineClientUi().showMessage != nullptr) {
        GetOnlineClientUi().showMessage(messageId, argument);
    }
}

uint32_t OwnUserId()
{
    return GetOwnNetUserId();
}

const uint8_t* MatchEnd()
{
    OnlineUserStore* store = GetQorvuNet().Store();
    // Null when there is no store, so callers test the result before they read offsets from it.
    return store != nullptr ? store->matchEnd : nullptr;
}

// The sums of one side; defeated is what the side's units took of the other side.
struct SideSums {
    // A plan of -1 means that none was used. The officers are counted from the filled unit slots.
    int32_t start = 0, left = 0, reserveLeft = 0, officers = 0, defeated = 0, plan = -1;
    uint32_t userId = 0;
};

// The summary's figures of both sides, own side first; an officer left is one the other side did
// not defeat.
void FillSideSums(const SideSums (&sums)[2], AfterBattleSummary* out)
{
    out->ownTroopsStart = sums[0].start;
    out->ownTroopsLeft = sums[0].left;
    out->otherTroopsStart = sums[1].start;
    out->otherTroopsLeft = sums[1].left;
    out->ownReserveLeft = sums[0].reserveLeft;
    out->otherReserveLeft = sums[1].reserveLeft;
    out->ownOfficers = sums[0].officers;
    out->otherOfficers = sums[1].officers;
    // The losses of one side are counted by the other: with 5 own officers and 2 in the other
    // side's defeated sum, 3 are left.
    out->ownOfficersLeft = sums[0].officers - sums[1].defeated;
    out->otherOfficersLeft = sums[1].officers - sums[0].defeated;
    out->ownSecretPlan = sums[0].plan;
    out->otherSecretPlan = sums[1].plan;
}

} // namespace

// Adds up a fresh battle result. Starting figures and result are two byte blocks with the same
// side and unit layout, so one offset serves both. The output is reset first, and slots that were
// empty at the start add nothing.
void BuildUserMatchSummary(const OnlineBattleResult& result, uint32_t ownUserId, AfterBattleSummary* out)
{
    *out = AfterBattleSummary();
    const uint8_t* b = result.bytes;
    const uint8_t* start = result.start;
    // If the first side's user id is not the own one, the own side is taken to be side 1.
    const int ownSide = host::ReadLE32(start + kSideUserOffset) == ownUserId ? 0 : 1;
    SideSums sums[2];
    const uint32_t winner = host::ReadLE32(b + kResultWinnerOffset);
    for (int k = 0; k < 2; ++k) {
        // Pass 0 reads the own side and pass 1 the other. With ownSide 1, pass 0 reads side 1 and
        // pass 1 reads side 0, so sums[0] is the own side either way.
        const int at = kBattleSideBytes * (k == 0 ? ownSide : 1 - ownSide);
        const uint8_t* side = b + at;
        const uint8_t* sideStart = start + at;
        SideSums& s = sums[k];
        for (int slot = 0; slot < kBattleUnitSlots; ++slot) {
            const uint8_t* unit = side + kBattleUnitBytes * slot;
            const uint8_t* unitStart = sideStart + kBattleUnitBytes * slot;
            if (host::ReadLE16(unitStart) == kEmptyUnitId) {
                continue;
            }
            s.start += host::ReadLE16(unitStart + kUnitInitialTroopsOffset);
            s.left += int32_t(host::ReadLE32(unit + kUnitTroopsLeftOffset));
            s.officers += 1;
            s.defeated += unit[kUnitDefeatedOffset];
        }
        s.userId = host::ReadLE32(sideStart + kSideUserOffset);
        // The reserve counts as troops in both totals. Units starting with 3000 and 2000 and a
        // reserve of 1000 give 6000; if 1500 remain in the units and 400 in reserve, 1900 are
        // left.
        s.start += int32_t(host::ReadLE32(sideStart + kSideReserveOffset));
        s.reserveLeft = int32_t(host::ReadLE32(side + kSideReserveLeftOffset));
        s.left += s.reserveLeft;
        // Defeats kept for the side as a whole are added to those its units made, or the other
        // side's officers left would come out too high.
        s.defeated += side[kSideDefeatedOffset];
        const uint16_t plan = host::ReadLE16(side + kSidePlanOffset);
        s.plan = plan == kNoPlanUsed ? -1 : int32_t(plan);
    }
    // The winner is matched by user id, so both flags stay 0 when the id belongs to neither side.
    out->ownWon = sums[0].userId == winner ? 1 : 0;
    out->otherWon = sums[1].userId == winner ? 1 : 0;
    FillSideSums(sums, out);
    out->timeLeft = int16_t(host::ReadLE16(b + kResultTimeOffset));
}

// Gives the same summary from a stored history record, read through the GetHistory accessors. A
// null record leaves the output at its defaults, so the result scene can still be run with it.
void BuildHistorySummary(const uint8_t* detail, uint32_t ownUserId, AfterBattleSummary* out)
{
    *out = AfterBattleSummary();
    if (detail == nullptr) {
        return;
    }
    const int ownSide = uint32_t(GetHistoryFirstUserId(detail)) == ownUserId ? 0 : 1;
    SideSums sums[2];
    for (int k = 0; k < 2; ++k) {
        const int side = k == 0 ? ownSide : 1 - ownSide;
        SideSums& s = sums[k];
        for (int slot = 0; slot < kBattleUnitSlots; ++slot) {
            // -1 marks an empty unit slot, which must not count as an officer.
            if (GetHistoryUnitId(side, slot, detail) == -1) {
                continue;
            }
            s.start += GetHistoryUnitInitialTroops(side, slot, detail);
            s.left += GetHistoryUnitTroopsLeft(side, slot, detail);
            s.officers += 1;
            s.defeated += GetHistoryUnitDefeated(side, slot, detail);
        }
        s.start += GetHistoryInitialReserve(side, detail);
        s.reserveLeft = GetHistoryReserveLeft(side, detail);
        s.left += s.reserveLeft;
        s.defeated += GetHistorySideDefeated(side, detail);
        s.plan = GetHistorySecretPlan(side, detail);
    }
    // One byte holds the outcome: 1 sets the own win, and any other value sets the other side's.
    const int ownWon = detail[kHistoryResultOffset] == 1 ? 1 : 0;
    out->ownWon = ownWon;
    out->otherWon = 1 - ownWon;
    FillSideSums(sums, out);
    out->timeLeft = host::ReadLE16(detail + kHistoryTimeOffset);
}

// Fills the words for the fame scene: 0 is the fame before, 1 the fame after, 2 whether there is a
// message to show, and 3 to 5 are three record flags reduced to 0 or 1. With no record they keep
// their defaults.
void BuildFameChange(const uint8_t* end, int present, FameChange* out)
{
    *out = FameChange();
    if (end == nullptr || present == 0) {
        return;
    }
    out->words[0] = int32_t(host::ReadLE32(end + kMatchEndFameBefore));
    out->words[1] = int32_t(host::ReadLE32(end + kMatchEndFameAfter));
    // Read as signed so that 0xFFFF becomes -1 and fails the range test below. A count of 2 with
    // index 5 sets word 2 to 1; index 20 sets it to 0.
    const int index = int16_t(host::ReadLE16(end + kMatchEndMessageIndex));
    const unsigned count = host::ReadLE16(end + kMatchEndMessageCount);
    out->words[2] = count > 0 && index >= 0 && index <= kMatchMessageLimit ? 1 : 0;
    for (int k = 0; k < 3; ++k) {
        out->words[3 + k] = end[kMatchEndFlags + k] != 0 ? 1 : 0;
    }
}

DialogSetup MakeOnlineDriverSetup()
{
    DialogSetup setup;
    setup.allocator = ovgl::GetGeneralArenaOrRoot();
    setup.viewId = 0;
    setup.priority = 0x50000;
    setup.width = 1024;
    setup.height = 464;
    setup.idBase = 0;
    setup.dialogId = -1;
    return setup;
}

COnlineMainManager::COnlineMainManager() = default;

COnlineMainManager::~COnlineMainManager()
{
    // Close returns at once when the dialog is not open, so destroying the driver after a normal
    // run does nothing twice.
    Close();
}

// ---- the ring ----

void COnlineMainManager::PushScene(const OnlineSceneEntry& entry)
{
    // After the last slot comes slot 0 again. There is no test for a full ring: a push then
    // overwrites the oldest entry.
    m_top = (m_top + 1) % kRingSize;
    m_ring[m_top] = entry;
}

void COnlineMainManager::ReplaceTopScene(const OnlineSceneEntry& entry)
{
    m_ring[m_top] = entry;
}

void COnlineMainManager::PopScene()
{
    // The slot is emptied before the step back, so that HasPreviousScene does not later take a
    // popped entry for a real one.
    m_ring[m_top] = OnlineSceneEntry();
    // Adding kRingSize - 1 steps one back without a negative index: from slot 0 it lands on the
    // last slot.
    m_top = (m_top + kRingSize - 1) % kRingSize;
}

void COnlineMainManager::ResetToHomeAndPush(const OnlineSceneEntry& entry)
{
    // Home goes underneath, so popping the pushed scene leads there and not to the scene that was
    // on top.
    ReplaceTopScene(MakeSceneEntry(kSceneHome));
    PushScene(entry);
}

int COnlineMainManager::HasPreviousScene() const
{
    // Scene id 0 marks an empty slot.
    return m_ring[(m_top + kRingSize - 1) % kRingSize].SceneId() != 0 ? 1 : 0;
}

// ---- the frame ----

void COnlineMainManager::Open()
{
    if (IsOpen()) {
        CStartupBaseDialog::Open();
        return;
    }
    // Held until Close releases it.
    LoadImageSet(kDriverSet);
    // Bit 7: the online backdrop. The plates are the driver's own sprites, not painted on the backdrop.
    m_startupFlags |= kButton0 | kButton1 | kButton2 | kBackground498;
    m_platesShown = 0;
    // All three buttons start as used and the help button as unused; SetDriverButtons later
    // narrows this to what a scene asks for.
    m_frameFlags = kDecideUsed | kBackUsed | kExtraUsed;
    BuildFrame();
    CreateParts();
    ovgl::IMemoryAllocator* allocator = m_setup.allocator;
    LoadImageSet(kPlateSet);
    const Rect title = GetStartupFrameRect(0, &m_contentRect);
    const Rect plate = GetStartupFrameRect(1, &m_contentRect);
    // A plate that cannot be created is deleted at once and the dialog opens without it; the code
    // that draws or shows the plates tests the pointer first.
    m_titlePlate = NewViewObject<CImageSprite>(allocator);
    if (m_titlePlate != nullptr &&
        m_titlePlate->Create(allocator, FieldPoint{title.x, title.y}, m_priority + 0x10060, kPlateSize, this, 1) == 0) {
        DeleteViewObject(allocator, m_titlePlate);
    }
    m_buttonPlate = NewViewObject<CImageSprite>(allocator);
    if (m_buttonPlate != nullptr && m_buttonPlate->Create(allocator, FieldPoint{plate.x, plate.y}, m_priority + 0x10060,
                                                          kPlateSize, this, 1) == 0) {
        DeleteViewObject(allocator, m_buttonPlate);
    }
    ReleaseImageSet(kPlateSet);
    // The balloon holder is shared. One is made here if nobody has done so yet, and m_ownBalloon
    // records that, so Close frees just what this dialog created.
    if (GetBalloonHolder().balloon == nullptr) {
        CreateBalloonTooltip(GetBalloonHolder(), allocator);
        m_ownBalloon = GetBalloonHolder().balloon != nullptr;
    }
    PlaceFirstScene();
    RedrawScene();
    CStartupBaseDialog::Open();
    // Title and buttons start hidden, after the base class has opened, until a later call shows
    // them.
    ShowDriverTitle(0);
    ShowDriverButtons(0);
}

void COnlineMainManager::Close()
{
    if (!IsOpen()) {
        return;
    }
    // The plates are sprites of this class, so they are released and deleted here, while the
    // allocator in the setup still serves, before the base class closes.
    for (CImageSprite** sprite : {&m_titlePlate, &m_buttonPlate}) {
        if (*sprite != nullptr) {
            (*sprite)->Release();
            DeleteViewObject(m_setup.allocator, *sprite);
        }
    }
    if (m_ownBalloon) {
        FreeBalloonTooltip(GetBalloonHolder());
        m_ownBalloon = false;
    }
    DetachSprites();
    DestroyButtons();
    ReleaseImageSet(kDriverSet);
    CStartupBaseDialog::Close();
}

void COnlineMainManager::SetVisible(int flag)
{
    CStartupBaseDialog::SetVisible(flag);
}

int COnlineMainManager::AttachSprites()
{
    if (m_content != nullptr) {
        // A content view that is already a child is taken out and added again, so attaching a
        // second time does not list it twice.
        if (m_content->m_parent == this) {
            RemoveChild(m_content);
        }
        AddChild(m_content);
    }
    for (CImageSprite* sprite : {m_titlePlate, m_buttonPlate}) {
        // A plate that already belongs to a manager is left where it is.
        if (sprite != nullptr && sprite->GetManager() == nullptr) {
            AddSpriteToTopScreen(sprite);
        }
    }
    return CStartupBaseDialog::AttachSprites();
}

void COnlineMainManager::ShowNarration(const char* text)
{
    // Null, empty or blank text hides the bar as well as the text.
    const int show = text != nullptr && CountVisibleChars(text) > 0 ? 1 : 0;
    for (CImageSprite* sprite :
         {static_cast<CImageSprite*>(m_narrationBar), static_cast<CImageSprite*>(m_narrationText)}) {
        if (sprite != nullptr) {
            sprite->SetVisible(show);
        }
    }
    if (m_narrationText != nullptr) {
        // The text is redrawn even when hidden, so the previous line does not stay on the surface.
        DrawSpriteTextStyled(SpriteTextSpec(), m_narrationText, show != 0 ? text : "");
    }
}

void COnlineMainManager::OnDecideButton()
{
    if (m_currentScene != nullptr) {
        m_currentScene->OnDecide();
    }
}

void COnlineMainManager::OnBackButton()
{
    if (m_currentScene != nullptr) {
        m_currentScene->OnBack();
    }
    // The cancel sound follows the scene's own handling and is played even when no scene is
    // running.
    PlaySoundById(kCancelSound);
}

void COnlineMainManager::OnExtraButton()
{
    if (m_currentScene != nullptr) {
        m_currentScene->OnExtra();
    }
}

void COnlineMainManager::OnHelpButton()
{
    // A topic of -1 means that the current scene has no help.
    if (m_helpTopic != -1 && m_currentScene != nullptr) {
        OpenHelpDialog(m_setup.allocator, m_helpTopic, this, 3);
    }
}

void COnlineMainManager::RedrawScene()
{
    if (m_currentScene != nullptr) {
        m_currentScene->Redraw();
    }
}

// Draws title n on the title plate and shows it. Valid numbers are 0 to 17, and the picture is 97
// + n, so title 3 uses picture 100. Any other number hides the plate and stores -1, which keeps
// ShowDriverTitle from bringing it back.
void COnlineMainManager::SetDriverTitle(int n)
{
    if (m_titlePlate == nullptr || m_titlePlate->GetOwnSurface() == nullptr) {
        return;
    }
    if (n < 0 || n >= kTitleCount) {
        m_titlePicture = -1;
        m_titlePlate->SetVisible(0);
        return;
    }
    CQorvuSurface* surface = m_titlePlate->GetOwnSurface();
    ClearSprite(m_titlePlate);
    LoadImageSet(kPlateSet);
    Blit(surface, kTitlePlateImage, 0, 0);
    ReleaseImageSet(kPlateSet);
    // The title's row on the plate: 17 rows down in both layout sizes.
    const int x = (surface->Width() - kTitleImageWidth) / 2;
    DrawDialogTitleImage(kTitlePictureBase + n, surface, m_setup.allocator, x, 17);
    m_titlePicture = kTitlePictureBase + n;
    m_titlePlate->SetVisible(1);
}

// Sets up the decide and back buttons for a scene; -1 leaves a button out. The layout is done from
// the requested kinds before they are checked, so an unknown kind still takes its place on the
// plate but is disabled. The extra button takes no clicks after this call.
void COnlineMainManager::SetDriverButtons(int decideKind, int backKind)
{
    int decideOn = decideKind != -1 ? 1 : 0;
    int backOn = backKind != -1 ? 1 : 0;
    LayoutDriverButtons(decideOn, backOn, 0);
    LoadImageSet(kPlateSet);
    if (CQorvuNarButton* decide = m_button[0]) {
        if (decideKind >= 0 && decideKind < int(std::size(kDecidePictures))) {
            ApplyButtonImageSet(kDecidePictures[decideKind], decide);
        } else {
            decideOn = 0; // an unknown kind keeps its picture and takes no clicks
        }
        decide->SetEnabled(decideOn);
        decide->SetInputEnabled(decideOn);
        decide->Refresh();
    }
    if (CQorvuNarButton* back = m_button[1]) {
        if (backKind >= 0 && backKind < int(std::size(kBackPictures))) {
            ApplyButtonImageSet(kBackPictures[backKind], back);
        } else {
            backOn = 0;
        }
        back->SetEnabled(backOn);
        back->SetInputEnabled(backOn);
        back->Refresh();
    }
    if (CQorvuNarButton* extra = m_button[2]) {
        extra->SetInputEnabled(0);
        extra->Refresh();
    }
    ReleaseImageSet(kPlateSet);
    m_decideKind = decideKind;
    m_backKind = backKind;
    // Only the three button bits are replaced; the help bit is kept. ShowDriverButtons tests bit n
    // for button n, so these flags must stay in the order of m_button.
    m_frameFlags = (m_frameFlags & ~(kDecideUsed | kBackUsed | kExtraUsed)) | (decideOn != 0 ? kDecideUsed : 0u) |
                   (backOn != 0 ? kBackUsed : 0u);
    // The base dialog's click routing reads the same bits.
    m_startupFlags = (m_startupFlags & ~(kButton0 | kButton1 | kButton2)) | (m_frameFlags & 7u);
}

// Picks one row of places, the extra button's row taking precedence, then redraws the plate and
// moves the buttons. A button the row leaves out keeps its old rectangle; the frame flags are what
// keep it from being shown.
void COnlineMainManager::LayoutDriverButtons(int decideOn, int backOn, int extraOn)
{
    const ButtonRow& row = extraOn != 0                   ? kWithExtra
                           : decideOn != 0 && backOn != 0 ? kDecideAndBack
                           : decideOn != 0                ? kDecideOnly
                           : backOn != 0                  ? kBackOnly
                                                          : kNoButtons;
    const Rect plate = GetStartupFrameRect(1, &m_contentRect);
    ClearSprite(m_buttonPlate);
    // Stays -1 unless a plate is really drawn below.
    m_buttonPlatePicture = -1;
    if (row.plate != -1 && m_buttonPlate != nullptr) {
        LoadImageSet(kPlateSet);
        Blit(m_buttonPlate->GetOwnSurface(), row.plate, 0, 0);
        ReleaseImageSet(kPlateSet);
        m_buttonPlatePicture = row.plate;
    }
    // Follows m_button (decide, back, extra), not the field order of ButtonRow. With decide and
    // back on a plate at x 600, they go to 707 and 777.
    const int xs[3] = {row.decideX, row.backX, row.extraX};
    for (int n = 0; n < 3; ++n) {
        if (m_button[n] != nullptr && xs[n] != -1) {
            m_button[n]->Place(Rect{plate.x + xs[n], plate.y + kButtonY, kButtonSize.w, kButtonSize.h});
        }
    }
    UpdateNarrationPlate();
}

void COnlineMainManager::UpdateNarrationPlate()
{
    // The picture depends on whether the extra button takes input: 969 if it does, 861 if not. The
    // choice is stored even when there is no bar to draw it on.
    const bool extra = m_button[2] != nullptr && m_button[2]->TakesInput();
    const int picture = extra ? kNarrationExtra : kNarrationPlain;
    m_narrationPicture = picture;
    if (m_narrationBar != nullptr && m_narrationBar->GetOwnSurface() != nullptr) {
        ClearSprite(m_narrationBar);
        LoadImageSet(kPlateSet);
        Blit(m_narrationBar->GetOwnSurface(), picture, 0, 0);
        ReleaseImageSet(kPlateSet);
    }
}

// Just records whether the scene has help; the button on screen changes with the next
// ShowDriverHelp.
void COnlineMainManager::SetDriverHelpButton(int flag)
{
    if (flag != 0) {
        m_frameFlags |= kHelpUsed;
    } else {
        m_frameFlags &= ~kHelpUsed;
    }
}

void COnlineMainManager::ShowDriverHelp(int flag)
{
    // Both are needed: the scene has to use help, and the caller has to ask for it to be shown.
    const int show = (m_frameFlags & kHelpUsed) != 0 && flag != 0 ? 1 : 0;
    if (m_helpButton != nullptr) {
        m_helpButton->SetVisible(show);
        m_helpButton->SetInputEnabled(show);
    }
    if (m_helpPlate != nullptr) {
        m_helpPlate->SetVisible(show);
    }
}

void COnlineMainManager::ShowDriverTitle(int flag)
{
    if (m_titlePlate != nullptr) {
        // Without a valid title picture the plate stays hidden, whatever the flag says.
        m_titlePlate->SetVisible(flag != 0 && m_titlePicture != -1 ? 1 : 0);
    }
    ShowDriverHelp(flag);
}

void COnlineMainManager::ShowDriverButtons(int flag)
{
    if (m_buttonPlate != nullptr) {
        m_buttonPlate->SetVisible(flag);
    }
    for (int n = 0; n < 3; ++n) {
        if (m_button[n] != nullptr) {
            // A button that is not in use stays hidden and takes no clicks even while the frame is
            // shown.
            const int on = flag != 0 && (m_frameFlags & (1u << n)) != 0 ? 1 : 0;
            m_button[n]->SetVisible(on);
            m_button[n]->SetInputEnabled(on);
        }
    }
}

void COnlineMainManager::ShowDriverFrame(int flag)
{
    ShowDriverHelp(flag);
    ShowDriverTitle(flag);
    ShowDriverButtons(flag);
}

// The buttons stay visible and the frame flags are untouched. SetDriverButtons enables decide and
// back again for kinds it knows.
void COnlineMainManager::DisableDriverButtons()
{
    for (CQorvuNarButton* button : {m_button[0], m_button[1], m_button[2], m_helpButton}) {
        if (button != nullptr) {
            button->SetEnabled(0);
        }
    }
}

// ---- the scene loop ----

void COnlineMainManager::PlaceFirstScene()
{
    // Writes the first entry by the way the mode was entered. After a user match it is the result
    // scene; after another match it is the match menu with home beneath it, so that popping the
    // menu leads home; otherwise it is home alone.
    if (m_mode == kEnterAfterUserMatch) {
        m_ring[m_top] = MakeSceneEntry(kSceneUserMatchResult);
        PlayBgm(kBgmAfterMatch);
    } else if (m_mode == kEnterAfterOtherMatch) {
        m_ring[m_top] = MakeSceneEntry(kSceneHome);
        PushScene(MakeSceneEntry(kSceneMatchMenu));
        PlayBgm(kBgmMatchMenu);
    } else {
        m_ring[m_top] = MakeSceneEntry(kSceneHome);
        PlayBgm(kBgmHome);
    }
}

// Runs one scene and returns when it has ended. The view usually lives on the caller's stack, so
// m_currentScene must be cleared before returning, or a later button click would reach a view that
// is gone.
void COnlineMainManager::RunSceneView(COnlineBaseView& view)
{
    m_currentScene = &view;
    view.Attach(m_setup.allocator, this, TopScene());
    view.Run();
    m_currentScene = nullptr;
}

void COnlineMainManager::EndLoop()
{
    // Sets the flag and no more: the handler that called it still finishes, and the loop stops at
    // its next test.
    m_loopEnded = true;
}

CQorvuScreenEffect* OnlineCoverEffect()
{
    CQorvuSpriteScreen* top = GetTopScreen();
    return top != nullptr ? &top->GetScreenEffect(kOnlineCoverEffect) : nullptr;
}

// Runs the mode from start to end. The return value is 0 on each path; what the caller should do
// next is in m_loopResult.
int COnlineMainManager::RunOnlineScenes()
{
    // The first entry covers the screen at once: the log-in runs over black, and the home scene
    // lifts the cover.
    if (m_mode == kEnterFirst) {
        if (CQorvuScreenEffect* cover = OnlineCoverEffect()) {
            cover->Begin(0, kCoverPriority, 255, 0);
        }
    }
    CreateOnlineFrameBuffer();
    LoadImageSet(kPlateSet);
    Open();
    // Undoes the three steps above in reverse order, and serves both the failed log-in and the
    // normal end.
    const auto finish = [this] {
        Close();
        ReleaseImageSet(kPlateSet);
        DestroyOnlineFrameBuffer();
    };
    if (m_mode == kEnterFirst && StartOnlineSession(this) == 0) {
        // The frame goes first: the message then stands alone over the cover.
        m_loopResult = kLeaveOnline;
        finish();
        // A log-in that ends without the abort flag leaves without a message.
        if (m_abort != 0) {
            ShowDriverMessage(kMsgAborted);
        }
        return 0;
    }
    ShowDriverFrame(0);
    m_loopEnded = false;
    while (!m_loopEnded) {
        // Tested before the top entry is read, so a handler that fails can set the flag and return
        // with the ring as it is; the message is shown here, in one place.
        if (m_abort != 0) {
            m_loopResult = kLeaveOnline;
            ShowDriverMessage(kMsgAborted);
            break;
        }
        const int32_t id = TopScene().SceneId();
        // A case that leaves its entry on top runs again on the next pass, so each scene or its
        // handler has to change the ring to move on.
        switch (id) {
        case kSceneEnd:
            EndLoop();
            break;
        case kSceneHome:
            PlayBgm(kBgmHome);
            // A home entry without a user is filled with the own id; an entry that names a user
            // already is kept.
            if (m_ring[m_top].words[kSceneEntryUserWord] == 0) {
                m_ring[m_top].words[kSceneEntryUserWord] = int32_t(OwnUserId());
            }
            RunHomeScene();
            break;
        case kSceneHelp:
            OpenHelpDialog(m_setup.allocator, kHelpTopic, this, 3);
            PopScene();
            break;
        case kScenePastMatchResult: {
            PlayBgm(kBgmHome);
            AfterBattleSummary summary;
            OnlineUserStore* store = GetQorvuNet().Store();
            // With no store the record is null and the summary stays at its defaults.
            BuildHistorySummary(store != nullptr ? store->historyDetail : nullptr, OwnUserId(), &summary);
            RunAfterBattleScene(summary, 1);
            PopScene();
            break;
        }
        case kSceneMatchMenu:
            RunMatchMenu();
            break;
        case kSceneUserMatchResult: {
            PlayBgm(kBgmAfterMatch);
            AfterBattleSummary summary;
            BuildUserMatchSummary(m_battleResult != nullptr ? *m_battleResult : OnlineBattleResult(), OwnUserId(),
                                  &summary);
            ShowOnlineNotices(1);
            RunAfterBattleScene(summary, 0);
            const uint8_t* end = MatchEnd();
            const uint8_t* user = GetNetUserBytes();
            const int firstCard = user != nullptr && user[kNetUserFirstCardFlag] != 0 ? 1 : 0;
            // Picks the kind for the card scene. The anniversary flag wins and gives 2. Otherwise
            // the second-card flag gives 3, or 4 together with the first-card flag, and with
            // neither of these the kind is the first-card flag itself, 0 or 1.
            if (end != nullptr && end[kMatchEndAnniversary] != 0) {
                m_getCardKind = 2;
            } else if (end != nullptr && end[kMatchEndSecondCard] != 0) {
                m_getCardKind = firstCard != 0 ? 4 : 3;
            } else {
                m_getCardKind = firstCard;
            }
            // Replaced, not pushed, so that going back later does not lead to the match result
            // again.
            ReplaceTopScene(MakeSceneEntry(kSceneFameChange));
            break;
        }
        case kSceneNewCard:
            PlayBgm(kBgmAfterMatch);
            RunGetCardScene(m_getCardKind);
            RunNewCardFollowUp();
            break;
        case kSceneCardBoxFull:
            RunCardBoxFull();
            break;
        case kSceneFameChange:
            // Tells RunNewCardFollowUp that this card comes from a match, so the way on is the
            // match menu.
            m_cameFromHome = 0;
            RunChangeBrave();
            break;
        case kSceneDetailRecord:
            PlayBgm(kBgmHome);
            RunDetailRecordScene();
            break;
        case kSceneDeckEdit:
            PlayBgm(kBgmHome);
            RunDeckEditScene();
            break;
        case kSceneCompose:
            PlayBgm(kBgmHome);
            // The own cards are fetched before the scene opens. On failure the entry stays in
            // place, and the next pass ends the loop.
            if (RpcGetUserCard(int32_t(OwnUserId())) == 0) {
                SetAbort();
                break;
            }
            RunComposeScene();
            // Compose, help, the past result, the card list and the secret plan list are popped
            // here after they return; the other cases leave the ring to the scene or its Run
            // method.
            PopScene();
            break;
        case kSceneCustomize:
            PlayBgm(kBgmHome);
            RunCustomizeScene();
            break;
        case kSceneRanking:
            PlayBgm(kBgmHome);
            RunRankingScene();
            break;
        case kSceneMatchHistory:
            PlayBgm(kBgmHome);
            RunMatchHistoryList();
            break;
        case kSceneUserCardList:
            PlayBgm(kBgmHome);
            RunUserCardList();
            PopScene();
            break;
        case kSceneSecretPlanList:
            RunSecretPlanList();
            PopScene();
            break;
        case kSceneCollection:
            PlayBgm(kBgmHome);
            RunCollectionScene();
            break;
        default:
            // No scene by that id: the online mode ends rather than stand still.
            if (id < 0 || id > kSceneFameChange || id == 2 || id == 32 || id == 35) {
                LogSceneLine("online: scene id %d names no scene\n", int(id));
            }
            m_loopResult = kLeaveOnline;
            EndLoop();
            break;
        }
    }
    finish();
    return 0;
}

void COnlineMainManager::RunAfterBattleScene(const AfterBattleSummary& summary, int history)
{
    COnlineAfterBattleView view;
    m_currentScene = &view;
    view.Attach(m_setup.allocator, this, TopScene());
    // The summary has to be in place before Run, which is why this does not go through
    // RunSceneView.
    view.m_summary = summary;
    view.m_history = history;
    view.Run();
    m_currentScene = nullptr;
}

void COnlineMainManager::RunMatchMenu()
{
    PlayBgm(kBgmHome);
    // After another match the user record is fetched again before the menu; a failure of either
    // call aborts the mode.
    if (m_mode == kEnterAfterOtherMatch && RpcGetUserData() == 0) {
        SetAbort();
        return;
    }
    if (RpcGetMatchMenu() == 0) {
        SetAbort();
        return;
    }
    const int choice = RunMatchMenuScene();
    if (choice == 0 || choice == 1) {
        // Choices 0 and 1 leave the loop by way of the end entry: the next pass finds it on top
        // and stops, with the match type already in m_loopResult. Choice 2 goes to home, and any
        // other value leaves the ring as the menu left it.
        PushScene(MakeSceneEntry(kSceneEnd));
        m_loopResult = choice == 0 ? kStartUserMatch : kStartCpuMatch;
    } else if (choice == 2) {
        PushScene(MakeSceneEntry(kSceneHome));
    }
}

void COnlineMainManager::RunChangeBrave()
{
    PlayBgm(kBgmAfterMatch);
    FameChange change;
    const uint8_t* end = MatchEnd();
    BuildFameChange(end, end != nullptr ? 1 : 0, &change);
    RunChangeBraveScene(change);
    const uint8_t* user = GetNetUserBytes();
    const unsigned held = end != nullptr ? host::ReadLE16(end + kMatchEndCardsHeld) : 0;
    const unsigned capacity = user != nullptr ? host::ReadLE16(user + kNetUserCardBox) : 0;
    // A new card needs a free place: 99 held of 100 goes to the card scene, 100 of 100 to the full
    // box. With no user record the capacity is 0, which also leads to the full box.
    ReplaceTopScene(MakeSceneEntry(held < capacity ? kSceneNewCard : kSceneCardBoxFull));
}

void COnlineMainManager::RunNewCardFollowUp()
{
    // A card taken from home returns there. After a match the ring is set to home with the match
    // menu on top.
    if (m_cameFromHome != 0) {
        ReplaceTopScene(MakeSceneEntry(kSceneHome));
    } else {
        ResetToHomeAndPush(MakeSceneEntry(kSceneMatchMenu));
    }
}

void COnlineMainManager::RunCardBoxFull()
{
    PlayBgm(kBgmAfterMatch);
    ShowDriverMessage(kMsgCardBoxFull);
    // A result of 1 means that there is room now, so the card scene follows.
    if (DiscardCardForNewCard() == 1) {
        ReplaceTopScene(MakeSceneEntry(kSceneNewCard));
        return;
    }
    // An abort inside the discard step must not be followed by another service call; the loop
    // deals with it on the next pass.
    if (m_abort != 0) {
        return;
    }
    // The user goes on without the card scene, so the service is told first, and the follow-up
    // comes only if that call succeeds.
    if (RpcDeleteActMatchFlag() == 0) {
        SetAbort();
        return;
    }
    RunNewCardFollowUp();
}

// Shows a notice with its number. The two values come from the match-end record after a match and
// from the user record otherwise; with no record both stay 0 and nothing is shown.
void COnlineMainManager::ShowOnlineNotices(int afterMatch)
{
    uint32_t first = 0, second = 0;
    const uint8_t* end = MatchEnd();
    const uint8_t* user = GetNetUserBytes();
    if (afterMatch != 0 && end != nullptr) {
        first = host::ReadLE32(end + kMatchEndNoticeFirst);
        second = host::ReadLE32(end + kMatchEndNoticeSecond);
    } else if (afterMatch == 0 && user != nullptr) {
        first = host::ReadLE32(user + kNetUserNoticeFirst);
        second = host::ReadLE32(user + kNetUserNoticeSecond);
    }
    // The first number must be above the second and at most 50: 3 and 2 show the notice with 3,
    // while 3 and 3, or 51 and 2, show nothing.
    if (second < first && first <= kNoticeLimit) {
        PlaySoundById(kNoticeSound);
        MessageRequest request;
        MakeMessageRequest(kMsgNoticeCount, &request);
        SetMessageNumberArg(&request, 0, int(first));
        ShowMessage(GetMessageText(&request), nullptr, 1, 0);
    }
}

// ---- the home scene ----

void COnlineMainManager::RunHomeScene()
{
    COnlineSceneUserView view;
    RunSceneView(view);
    // The view is still alive here, so its two requests can be read after it has run.
    AfterHomeScene(view.m_practiceRequested, view.m_rewardPending);
}

void COnlineMainManager::AfterHomeScene(int practiceRequested, int rewardPending)
{
    // Practice comes before a waiting reward, and it ends the whole loop.
    if (practiceRequested != 0) {
        m_loopResult = kStartPractice;
        EndLoop();
        return;
    }
    // With neither request the ring stays as the home scene left it.
    if (rewardPending == 0) {
        return;
    }
    const uint8_t* user = GetNetUserBytes();
    if (user == nullptr) {
        return;
    }
    char line[96];
    FormatTextBounded(line, int(sizeof(line)), "WinCount=%d isAnniversary=%d\n",
                      int(host::ReadLE32(user + kNetUserWinCount)), int(user[kNetUserAnniversaryFlag]));
    LogLine(line);
    const int first = user[kNetUserFirstCardFlag] != 0 ? 1 : 0;
    // The same order of precedence as after a match, read here from the user record because there
    // is no match-end record to go by.
    if (user[kNetUserAnniversaryFlag] != 0) {
        m_getCardKind = 2;
    } else if (user[kNetUserSecondCardFlag] != 0) {
        m_getCardKind = first != 0 ? 4 : 3;
    } else {
        m_getCardKind = first;
    }
    // Makes the card scene, or the full-box step before it, lead back to home.
    m_cameFromHome = 1;
    const unsigned held = host::ReadLE16(user + kNetUserCardsHeld);
    const unsigned capacity = host::ReadLE16(user + kNetUserCardBox);
    ReplaceTopScene(MakeSceneEntry(held < capacity ? kSceneNewCard : kSceneCardBoxFull));
}

int COnlineMainManager::RunMatchMenuScene()
{
    COnlineMatchMenu menu;
    RunSceneView(menu);
    // Read before the menu goes out of scope at the end of this method.
    return menu.GetChoice();
}

void COnlineMainManager::RunDetailRecordScene()
{
    COnlineSceneDetailRecordView view;
    RunSceneView(view);
}

void COnlineMainManager::RunCollectionScene()
{
    COnlineSceneCollectionView view;
    m_currentScene = &view;
    view.Attach(m_setup.allocator, this, TopScene());
    // Set between Attach and Run, so the scene has the size of the card master table when it
    // starts.
    view.SetTotal(GetOnlineWorldTableCount(OnlineWorldTable::kCardMaster));
    view.Run();
    m_currentScene = nullptr;
}

void COnlineMainManager::RunGetCardScene(int kind)
{
    COnlineGetCardView view;
    // The kind chosen by the caller becomes the view's mode and must be set before the view runs.
    view.SetMode(kind);
    RunSceneView(view);
}

void COnlineMainManager::RunChangeBraveScene(const FameChange& change)
{
    COnlineChangeBrave view;
    view.Setup(change);
    RunSceneView(view);
}

void COnlineMainManager::RunDeckEditScene()
{
    COnlineSceneDeckEdit view;
    RunDeckEditView(view);
}

// Runs a deck editor that the caller owns, with the buttons set to kind 0 before the view is
// attached. How it was reached is read from the entry below: home gives entry mode 1 and the match
// menu 0, while anything else keeps the view's own default.
void COnlineMainManager::RunDeckEditView(COnlineSceneDeckEdit& view)
{
    m_currentScene = &view;
    SetDriverButtons(0, 0);
    view.Attach(m_setup.allocator, this, TopScene());
    if (m_top > 0) {
        // The entry below the top; adding kRingSize before the step back keeps the index from
        // going negative.
        const int32_t below = SceneAt(m_top + kRingSize - 1).SceneId();
        if (below == kSceneHome) {
            view.SetEntryMode(1);
        } else if (below == kSceneMatchMenu) {
            view.SetEntryMode(0);
        }
    }
    view.Run();
    m_currentScene = nullptr;
}

void COnlineMainManager::RunComposeScene()
{
    COnlineSceneComposeView view;
    RunSceneView(view);
}

void COnlineMainManager::RunCustomizeScene()
{
    COnlineSceneCustomizeView view;
    RunSceneView(view);
}

void COnlineMainManager::RunRankingScene()
{
    COnlineSceneRankingView view;
    RunSceneView(view);
}

void COnlineMainManager::RunUnbuiltScene(int32_t sceneId)
{
    LogSceneLine("online: scene %d is not built; back to the one before\n", int(sceneId));
    PopScene();
}
