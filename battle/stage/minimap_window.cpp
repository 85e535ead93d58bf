/*
 * Runs the battle's minimap window: a map, a row of buttons under it and, in the online modes, a
 * surrender question. The map is the overview picture or, when that cannot be built, a plain one
 * painted with rectangles; ShowsOverview picks the path for drawing, showing and camera jumps.
 * Setup builds the parts, Update repaints the map and polls the question, and ReleaseSprite gives
 * the parts back. Button clicks arrive in OnEvent, while presses on the map itself go through the
 * mouse handlers to JumpCamera. SetVisible works out which buttons show, so it is called again
 * after a mode change.
 */
#include "battle/stage/minimap_window.h"

#include <algorithm>

#include "battle/sim/battle_order.h"
#include "battle/sim/battle_state.h"
#include "battle/sim/battle_withdrawal.h"
#include "battle/sim/map/battle_coords.h"
#include "battle/sim/map/battle_grid.h"
#include "battle/sim/map/battle_map_layers.h"
#include "battle/sim/unit_formation.h"
#include "battle/stage/battle_camera.h"
#include "battle/stage/battle_scene.h"
#include "battle/stage/delegation_menu.h"
#include "battle/stage/function_menu.h"
#include "battle/stage/player_orders.h"
#include "blit/surface.h"
#include "sound/sound_front.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/message/world_messages.h"
#include "ui/sprite/effect_anime.h"
#include "ui/sprite/sprite_manager.h"
#include "ui/ui_port.h"
#include "ui/view/view_event.h"
#include "ui/view/view_input.h"
#include "ui/view/view_objects.h"
#include "ui/widget/balloon_info.h"
#include "ui/widget/message_window.h"

namespace {

CBtlMiniMapWindow s_window;

constexpr int kVkControl = 0x11;
// The surrender popup beside the message window: the message area's offsets.
constexpr int32_t kQuestionBesideX = 306;
constexpr int32_t kQuestionBesideY = 146;
constexpr uint32_t kGround = 0xFF2E3A22;
constexpr uint32_t kGroundLine = 0xFF3A4A2C;
// Indexed by army category: the first two entries are for the viewing side's armies, the last two
// for the other side's.
constexpr uint32_t kDotColours[4] = {0xFF60A0FF, 0xFF90D0FF, 0xFFFF5040, 0xFFFFA060};
constexpr uint32_t kHqColours[3] = {0xFF3070FF, 0xFFFF3020, 0xFFC0C0C0};
constexpr uint32_t kFrameColour = 0xFFFFF0C0;

struct ButtonRow {
    int32_t id;
    int base;
    FieldPoint at;
};

// A button has six looks but four consecutive images: base 2654 gives 2654, 2655, 2656, 2656,
// 2657, 2657.
int SixLooks(int base, int out[6])
{
    const int shape[6] = {0, 1, 2, 2, 3, 3};
    for (int k = 0; k < 6; ++k) {
        out[k] = base + shape[k];
    }
    return 1;
}

// Cuts the rectangle to the surface, so markers near an edge need no care of their own: x -2 with
// width 5 fills columns 0 to 2.
void Fill(CQorvuSurface* s, int x, int y, int w, int h, uint32_t colour)
{
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int x1 = std::min(x + w, s->Width()), y1 = std::min(y + h, s->Height());
    if (x1 > x0 && y1 > y0) {
        s->FillRect(Rect{x0, y0, x1 - x0, y1 - y0}, 0, colour);
    }
}

int CategoryOfSide(const BattleState* s, int side)
{
    return s->armyCategories[(side & 1) * 2] >> 1; // 0 the viewing side, 1 the other
}

} // namespace

CBtlMiniMapWindow* GetBattleMiniMapWindow()
{
    return &s_window;
}

// From 1280 x 720 up the window keeps 2.5 percent clear of the right and bottom edges: 1280 x 720
// gives 1280 - 32 - 260 = 988 and 720 - 18 - 280 = 422. A smaller screen has no margin.
FieldPoint GetMiniMapWindowPosition(int w, int h)
{
    const bool margins = w >= 1280 && h >= 720;
    const int mx = margins ? w * 25 / 1000 : 0;
    const int my = margins ? h * 25 / 1000 : 0;
    return FieldPoint{w - mx - 260, h - my - 280};
}

CBtlMiniMapWindow::CBtlMiniMapWindow() = default;

CBtlMiniMapWindow::~CBtlMiniMapWindow() = default;

const char* CBtlMiniMapWindow::BalloonText(int32_t id)
{
    const BattleState* s = GetBattleState();
    switch (id) {
    case kZoomInId:
        return "ズームイン";
    case kZoomOutId:
        return "ズームアウト";
    case kRetreatId:
        // One id has three texts, and the test order decides: without a player army it reads skip
        // whatever the mode, and the sample flag counts only outside the online modes.
        if (s->playerArmy < 0 && s->secondPlayerArmy < 0) {
            return "スキップ";
        }
        if (s->sampleFlag != 0 && s->mode != kBattleModeOnline1 && s->mode != kBattleModeOnline2) {
            return "中断";
        }
        return "総退却";
    case kMenuId:
        return "機能";
    case kBackId:
        return "戻る";
    default:
        return nullptr;
    }
}

// Scales the field's cell range linearly onto the map, the same on both axes; a position a quarter
// along the range lands a quarter across. The product is taken in 64 bits, and positions off the
// field end on the border pixel.
FieldPoint CBtlMiniMapWindow::PositionToMap(const BattlePoint& position)
{
    const int64_t first = int64_t(kFieldFirstWorldCell) * kPositionUnitsPerCell;
    const int64_t span = int64_t(kFieldLastWorldCell - kFieldFirstWorldCell + 1) * kPositionUnitsPerCell;
    const auto one = [&](int32_t v) {
        return int(std::clamp<int64_t>((v - first) * kMapSize / span, 0, kMapSize - 1));
    };
    return FieldPoint{one(position.x), one(position.y)};
}

void CBtlMiniMapWindow::ShowPointEffect(const BattlePoint& position)
{
    if (!IsBuilt()) {
        return;
    }
    const FieldPoint at = GetAbsolutePosition();
    const FieldPoint onMap = PositionToMap(position);
    const FieldPoint screen{at.x + kMapPlace.x + onMap.x, at.y + kMapPlace.y + onMap.y};
    if (CEffectAnime* effect = StartEffectAnime(kPointEffect, screen, 0, 0, 0)) {
        effect->SetPriority(m_map.m_priority);
    }
}

// The reverse of PositionToMap. Pixel 0 gives the exact start of the first cell; a pixel yields
// the near edge of the stretch it covers, not its middle. Points outside are limited first, so
// dragging off the map is allowed.
BattlePoint CBtlMiniMapWindow::MapToPosition(const FieldPoint& mapPoint)
{
    const int64_t first = int64_t(kFieldFirstWorldCell) * kPositionUnitsPerCell;
    const int64_t span = int64_t(kFieldLastWorldCell - kFieldFirstWorldCell + 1) * kPositionUnitsPerCell;
    const auto one = [&](int v) { return int32_t(first + int64_t(std::clamp(v, 0, kMapSize - 1)) * span / kMapSize); };
    return BattlePoint{one(mapPoint.x), one(mapPoint.y)};
}

// Builds the window in layers: frame, plain map, overview, buttons, question. When a button fails,
// the parts made before it stay in their members, from where ReleaseSprite gives them back.
int CBtlMiniMapWindow::Setup(const FieldPoint& position, ovgl::IMemoryAllocator* allocator)
{
    const BattleState* s = GetBattleState();
    if (Create(position, allocator, kFrameImage) == 0 || m_sprite == nullptr) {
        return 0;
    }
    if (m_map.Create(allocator, kMapPlace, kBasePriority + 1, Size{kMapSize, kMapSize}, this, 0) == 0 ||
        AddSpriteToTopScreen(&m_map) == 0) {
        m_map.Release();
        return 0;
    }
    const MinimapSetup overview{kBasePriority + 1, this, allocator, kMapPlace.x, kMapPlace.y};
    // The plain map is made in any case and only hidden when the overview loads, so there is a map
    // to show either way.
    if (BuildMinimap(s->mapId, m_view, overview) != 0) {
        m_map.SetVisible(0);
    } else {
        FreeMinimap(m_view); // the plain drawn map stands in
    }
    m_nonNormalMode = s->mode != kBattleModeArmy ? 1 : 0;
    // Update, SetVisible and OnRetreatButton go by this copy, while DrawMap reads the battle state
    // itself.
    m_automatic = s->automatic;
    const bool hasArmy = s->playerArmy >= 0 || s->secondPlayerArmy >= 0;
    // The rows follow the button indexes, as k serves for both. The council pair repeats the ids
    // of the zoom pair, so OnEvent needs no case for it.
    const ButtonRow rows[kButtons] = {
        {kZoomInId, m_nonNormalMode != 0 ? 2828 : 2654, {m_nonNormalMode != 0 ? 96 : 42, 225}},
        {kZoomOutId, m_nonNormalMode != 0 ? 2824 : 2630, {m_nonNormalMode != 0 ? 96 : 42, 225}},
        {kZoomInId, 2828, {42, 225}},
        {kZoomOutId, 2824, {42, 225}},
        {kRetreatId, m_nonNormalMode != 0 ? 2642 : (hasArmy ? 2638 : 2646), {m_nonNormalMode != 0 ? 146 : 110, 225}},
        {kMenuId, 2579, {178, 225}},
        {kBackId, 2642, {146, 225}},
    };
    for (int k = 0; k < kButtons; ++k) {
        if (m_nonNormalMode != 0 && (k == kMenu || k == kBack)) {
            continue; // outside mode 0 these do not exist
        }
        int looks[6];
        SixLooks(rows[k].base, looks);
        Rect first;
        if (FindImageRect(looks[0], &first) == nullptr) {
            return 0;
        }
        CBtlButton* b = NewViewObject<CBtlButton>(allocator);
        if (b == nullptr ||
            CreateBtlImageButton(b, kBasePriority + 1, Rect{rows[k].at.x, rows[k].at.y, first.w, first.h}, rows[k].id,
                                 this, allocator, looks) == 0) {
            // This button is not yet in m_buttons, where ReleaseSprite would find it, so it has to
            // be given back here.
            if (b != nullptr) {
                b->ReleaseSprite();
                DeleteViewObject(allocator, b);
            }
            return 0;
        }
        m_buttons[k] = b;
    }
    if (s->mode == kBattleModeOnline1 || s->mode == kBattleModeOnline2) {
        // Failing to get this block does not fail Setup; AskSurrender tests m_question before
        // using it.
        if (void* block = allocator->AllocAligned(sizeof(CBtlSurrenderYesNo), alignof(CBtlSurrenderYesNo),
                                                  &ovgl::kProgramRecord)) {
            m_question = new (block) CBtlSurrenderYesNo(allocator);
        }
    }
    if (m_nonNormalMode != 0) {
        // The zoom pair moves beside the retreat button once made.
        m_buttons[kZoomIn]->MoveXY(42, 225);
        m_buttons[kZoomOut]->MoveXY(42, 225);
    }
    if (m_automatic != 0) {
        // An automatic battle shows only the map.
        m_sprite->ResizeWH(m_sprite->m_w, kAutomaticHeight);
        m_sprite->SetSourceRect(Rect{m_sprite->m_desc.srcX, m_sprite->m_desc.srcY, m_sprite->m_w, kAutomaticHeight});
        for (CBtlButton* b : m_buttons) {
            if (b != nullptr) {
                b->SetEnabledLook(0);
                b->SetVisible(0);
            }
        }
    }
    SetWindowPriority(kBasePriority);
    AttachSprites();
    DrawMap();
    SetVisible(1);
    return 1;
}

// The order matters. The question is ended while it still exists, which also clears modalFlag;
// m_allocator goes to null only after the deletions that need it, and from then on Update does
// nothing and SetVisible sets no more than the base flag.
void CBtlMiniMapWindow::ReleaseSprite()
{
    HideBalloon();
    EndQuestion();
    if (m_question != nullptr) {
        DeleteViewObject(m_allocator, m_question);
        m_question = nullptr;
    }
    for (CBtlButton*& b : m_buttons) {
        if (b != nullptr) {
            b->ReleaseSprite();
            DeleteViewObject(m_allocator, b);
        }
    }
    m_map.Release();
    FreeMinimap(m_view);
    CBtlMoveWindow::ReleaseSprite();
    m_allocator = nullptr;
    m_councilMap = 0;
    m_pressed = 0;
    m_dragging = 0;
}

void CBtlMiniMapWindow::SetVisible(int flag)
{
    CView::SetVisible(flag);
    if (m_allocator == nullptr) {
        return;
    }
    // Hidden, its frame must not take the clicks meant for what lies under it.
    SetInputEnabled(flag);
    if (ShowsOverview()) {
        m_view.sprite.SetVisible(flag);
    } else if (m_map.GetManager() != nullptr) {
        m_map.SetVisible(flag);
    }
    if (m_automatic != 0) {
        for (CBtlButton* b : m_buttons) {
            if (b != nullptr) {
                b->SetEnabledLook(0);
                b->SetVisible(0);
            }
        }
        return;
    }
    if (flag == 0) {
        HideBalloon();
    }
    // At most one of the four zoom buttons shows. View mode 1 with the council map open, for
    // instance, picks kCouncilZoomIn; any other view mode picks a zoom-out button.
    const int view = GetBattleState()->viewMode;
    const int shown =
        m_councilMap != 0 ? (view == 1 ? kCouncilZoomIn : kCouncilZoomOut) : (view == 1 ? kZoomIn : kZoomOut);
    for (int k = kZoomIn; k <= kCouncilZoomOut; ++k) {
        if (CBtlButton* b = m_buttons[k]) {
            const bool on = flag != 0 && k == shown;
            b->SetVisible(on ? 1 : 0);
            b->SetInputEnabled(on ? 1 : 0);
        }
    }
    const BattleState* s = GetBattleState();
    const bool hasArmy = s->playerArmy >= 0 || s->secondPlayerArmy >= 0;
    // In mode 0 retreat and menu show together, and back replaces both while the council map is
    // open. In the other modes only retreat shows.
    bool retreat = flag != 0;
    bool menu = false;
    bool back = false;
    if (m_nonNormalMode == 0) {
        if (!hasArmy && m_councilMap == 0) {
            menu = flag != 0;
        } else {
            retreat = flag != 0 && m_councilMap == 0;
            menu = flag != 0 && m_councilMap == 0;
            back = flag != 0 && m_councilMap != 0;
        }
    }
    const bool on[3] = {retreat, menu, back};
    for (int k = kRetreat; k <= kBack; ++k) {
        if (CBtlButton* b = m_buttons[k]) {
            b->SetVisible(on[k - kRetreat] ? 1 : 0);
            // A button that is greyed out stays without input when it is shown again.
            b->SetInputEnabled(on[k - kRetreat] && (b->m_flags & ViewFlags::kEnabled) != 0 ? 1 : 0);
        }
    }
}

void CBtlMiniMapWindow::SetWindowPriority(uint32_t priority)
{
    CBtlMoveWindow::SetWindowPriority(priority);
    // The manager has to be told when a priority changes, so RepositionSprite follows the new
    // value; an unchanged priority is left alone. Map and buttons sit one above the frame to stay
    // in front of it.
    if (CQorvuSpriteManager* m = m_map.GetManager(); m != nullptr && m_map.m_priority != priority + 1) {
        m_map.m_priority = priority + 1;
        m->RepositionSprite(&m_map);
    }
    if (CQorvuSpriteManager* m = m_view.sprite.GetManager(); m != nullptr && m_view.sprite.m_priority != priority + 1) {
        m_view.sprite.m_priority = priority + 1;
        m->RepositionSprite(&m_view.sprite);
    }
    if (m_automatic != 0) {
        return;
    }
    for (CBtlButton* b : m_buttons) {
        if (b != nullptr) {
            b->SetPriority(priority + 1);
        }
    }
}

void CBtlMiniMapWindow::OpenAsCouncilMap()
{
    m_councilMap = 1;
    SetVisible(1);
}

// Hides the whole window, not just the council buttons; the flag is cleared first, so the next
// showing brings the normal row.
void CBtlMiniMapWindow::CloseCouncilMap()
{
    m_councilMap = 0;
    SetVisible(0);
    HideBalloon();
}

void CBtlMiniMapWindow::HideBalloon()
{
    if (CBalloonInfo* balloon = GetBalloonTooltip()) {
        balloon->SetVisible(0);
    }
}

void CBtlMiniMapWindow::SetButtonsEnabled(int flag)
{
    if (m_automatic != 0) {
        return;
    }
    for (CBtlButton* b : m_buttons) {
        if (b != nullptr) {
            b->SetEnabledLook(flag);
        }
    }
}

int CBtlMiniMapWindow::IsPointOnMap(const FieldPoint& point) const
{
    const FieldPoint at = GetAbsolutePosition();
    const int left = at.x + kMapPlace.x;
    const int top = at.y + kMapPlace.y;
    return point.x >= left && point.x < left + kMapSize && point.y >= top && point.y < top + kMapSize ? 1 : 0;
}

void CBtlMiniMapWindow::ShowBalloonOf(int32_t id)
{
    CBalloonInfo* balloon = GetBalloonTooltip();
    const char* text = BalloonText(id);
    if (balloon == nullptr || text == nullptr) {
        return;
    }
    // Two buttons can share a zoom id, so the anchor comes from the one that is visible. With none
    // visible the balloon keeps its last anchor.
    for (CBtlButton* b : m_buttons) {
        if (b != nullptr && b->m_id == id && b->IsVisible()) {
            const FieldPoint at = b->GetAbsolutePosition();
            balloon->m_anchor = Rect{at.x, at.y, b->m_w, b->m_h};
            break;
        }
    }
    balloon->ShowText(text);
    balloon->SetVisible(1);
}

// Takes a screen point. The plain map turns it into a position, then, at 1024 position units per
// world unit, into a picture point at the camera's zoom.
void CBtlMiniMapWindow::JumpCamera(const FieldPoint& point)
{
    if (ShowsOverview()) {
        JumpCameraToMinimapPoint(m_view, point);
        return;
    }
    const FieldPoint at = GetAbsolutePosition();
    const FieldPoint onMap{point.x - at.x - kMapPlace.x, point.y - at.y - kMapPlace.y};
    const BattlePoint p = MapToPosition(onMap);
    const PicturePoint picture = WorldToPicture(2, GetBattleCamera().zoomLevel, p.x / 1024, p.y / 1024);
    SetCameraPosition(picture.x, picture.y);
}

void CBtlMiniMapWindow::OnLButtonDown(const InputMessage& message)
{
    // Set for a press anywhere in the window, while m_dragging needs the press to start on the
    // map; OnMouseMove asks for both before moving the camera.
    m_pressed = 1;
    if (IsPointOnMap(FieldPoint{message.x, message.y}) != 0) {
        m_dragging = 1;
        JumpCamera(FieldPoint{message.x, message.y});
    }
    CBtlMoveWindow::OnLButtonDown(message);
}

void CBtlMiniMapWindow::OnMouseMove(const InputMessage& message)
{
    // A drag that began on the map moves the camera even after leaving it, and bypasses
    // CBtlMoveWindow's own handler, so that handler does not act on the same motion.
    if (m_dragging != 0) {
        if (m_pressed != 0) {
            JumpCamera(FieldPoint{message.x, message.y});
        }
        CView::OnMouseMove(message);
        return;
    }
    CBtlMoveWindow::OnMouseMove(message);
}

void CBtlMiniMapWindow::OnLButtonUp(const InputMessage& message)
{
    m_pressed = 0;
    m_dragging = 0;
    CBtlMoveWindow::OnLButtonUp(message);
}

void CBtlMiniMapWindow::OnRButtonUp(const InputMessage& message)
{
    if (m_councilMap != 0) {
        CloseCouncilMap();
        PlaySoundById(kCancelSound);
    }
    const BattleState* s = GetBattleState();
    if (IsPointOnMap(FieldPoint{message.x, message.y}) == 0 || s->touchOperation != 0) {
        return;
    }
    const FieldPoint at = GetAbsolutePosition();
    const BattlePoint p = MapToPosition(FieldPoint{message.x - at.x - kMapPlace.x, message.y - at.y - kMapPlace.y});
    // As on the field: the side's selection is gathered anew, and Ctrl adds a waypoint.
    const int ctrl = IsKeyDown(kVkControl) < 0 ? 1 : 0;
    // The mask may name both sides, and an order then goes out for each; a mask of 2 serves side 1
    // only.
    for (int side = 0; side < 2; ++side) {
        if ((s->playerSideMask >> side & 1u) != 0) {
            IssueOrderToSelected(GetBattleUnitManager(), p, nullptr, side, ctrl);
        }
    }
}

// The button acts by situation: online it asks about surrender, with an army it orders the
// withdrawal at once, and without one it offers to let the battle run automatically.
void CBtlMiniMapWindow::OnRetreatButton()
{
    BattleState* s = GetBattleState();
    if (m_automatic != 0) {
        return;
    }
    const bool hasArmy = s->playerArmy >= 0 || s->secondPlayerArmy >= 0;
    if (s->mode == kBattleModeOnline1 || s->mode == kBattleModeOnline2) {
        AskSurrender();
        return;
    }
    if (hasArmy) {
        const int32_t army = s->playerArmy >= 0 ? s->playerArmy : s->secondPlayerArmy;
        IssueBattleOrder(kOrderWithdraw, &army, 1, GetViewingSide(s), 1);
        return;
    }
    if (m_councilMap == 0 && AskYesNo(GetWorldMessageText(kSkipQuestion)) != 0) {
        SwitchBattleToAutomatic(s);
    }
}

// Only notes the answer; PollQuestion acts on it later and closes the popup, so the window is not
// taken down inside its own event. A right click counts as no, and keys other than Y and N are
// swallowed.
void CBtlSurrenderYesNo::OnEvent(ViewEvent& event)
{
    switch (event.code) {
    case kEventClick:
        if (event.id == kYesId || event.id == kNoId) {
            m_answer = event.id == kYesId ? kYes : kNo;
            return;
        }
        break;
    case kEventRightClick:
        PlaySoundById(kCancelSound);
        m_answer = kNo;
        return;
    case kEventKeyDown:
        if (event.id == 'Y' || event.id == 'N') {
            PlaySoundById(event.id == 'Y' ? kConfirmSound : kCancelSound);
            m_answer = event.id == 'Y' ? kYes : kNo;
        }
        return;
    default:
        break;
    }
    CYNWindow::OnEvent(event);
}

void CBtlMiniMapWindow::AskSurrender()
{
    if (m_question == nullptr || m_question->IsOpen()) {
        return; // no popup: the button does nothing
    }
    BattleState* s = GetBattleState();
    CloseDelegationMenu();
    // The question stands while the match goes on: the message is drawn without a frame step of
    // its own and without waiting.
    CMesWin* messages = GetMessageWindow();
    const int32_t noSteps = messages->m_noFrameSteps;
    // The message window is shared, so its setting is put back right after the text is shown.
    messages->m_noFrameSteps = 1;
    const char* text = GetWorldMessageText(kSurrenderQuestion);
    messages->ShowText(0, text != nullptr ? text : "", nullptr, 0, 0);
    messages->m_noFrameSteps = noSteps;
    const FieldPoint at = messages->GetAbsolutePosition();
    // Without this reset the answer to an earlier question would be taken for this one at the next
    // PollQuestion.
    m_question->m_answer = CBtlSurrenderYesNo::kPending;
    m_question->Create(PopupPosition{at.x + kQuestionBesideX, at.y + kQuestionBesideY}, messages);
    m_question->SetVisible(1);
    // Stays set until EndQuestion clears it, so closing the popup by itself is not enough.
    s->modalFlag = 1;
}

// Called from Update. Yes orders the viewing side's surrender before the question closes; no just
// closes it; a pending answer leaves it standing.
void CBtlMiniMapWindow::PollQuestion()
{
    if (IsQuestionOpen() == 0 || m_question->IsVisible() == 0) {
        return;
    }
    if (m_question->m_answer == CBtlSurrenderYesNo::kYes) {
        const int32_t side = GetViewingSide(GetBattleState());
        IssueBattleOrder(kOrderSurrender, &side, 1, side, 0);
        EndQuestion();
    } else if (m_question->m_answer != CBtlSurrenderYesNo::kPending) {
        EndQuestion();
    }
}

// ReleaseSprite calls this whether or not a question stands; the first test then leaves the shared
// message window and modalFlag untouched.
void CBtlMiniMapWindow::EndQuestion()
{
    if (IsQuestionOpen() == 0 || m_question->IsVisible() == 0) {
        return;
    }
    m_question->SetVisible(0);
    m_question->Close();
    CMesWin* messages = GetMessageWindow();
    const int32_t noSteps = messages->m_noFrameSteps;
    messages->m_noFrameSteps = 1;
    messages->EndMessage();
    messages->m_noFrameSteps = noSteps;
    GetBattleState()->modalFlag = 0;
}

void CBtlMiniMapWindow::OnEvent(ViewEvent& event)
{
    BattleState* s = GetBattleState();
    if (IsBattleInputBlocked(s) != 0) {
        return;
    }
    switch (event.code) {
    case kEventMouseMove:
        ShowBalloonOf(event.id);
        return;
    case kEventMouseLeave:
        HideBalloon();
        return;
    case kEventMouseEnter:
        // The zoom pair shares one place and swaps on a click: the enter shows the other's balloon.
        if (event.id == kZoomInId || event.id == kZoomOutId) {
            ShowBalloonOf(event.id == kZoomInId ? kZoomOutId : kZoomInId);
        }
        return;
    case kEventClick:
        break;
    default:
        return;
    }
    ShowBalloonOf(event.id);
    switch (event.id) {
    case kZoomInId:
    case kZoomOutId:
        // Either zoom id toggles the mode. Calling SetVisible with the present state then swaps
        // the pair, since it reads the new viewMode.
        ToggleBattleViewMode(s);
        SetVisible(IsVisible() ? 1 : 0);
        return;
    case kRetreatId:
        OnRetreatButton();
        return;
    case kMenuId:
        RunBattleFunctionMenu(GetBattleSceneManager());
        return;
    case kBackId:
        CloseCouncilMap();
        return;
    default:
        return;
    }
}

// Repaints everything on each call, so nothing has to be erased: ground, headquarters, units, then
// the view frame on top.
void CBtlMiniMapWindow::DrawMap()
{
    if (ShowsOverview()) {
        DrawMinimap(m_view);
        return;
    }
    CQorvuSurface* s = m_map.GetOwnSurface();
    if (s == nullptr) {
        return;
    }
    // The field: a plain ground with its cell grid every 16 cells.
    Fill(s, 0, 0, kMapSize, kMapSize, kGround);
    for (int k = 24; k < kMapSize; k += 24) {
        Fill(s, k, 0, 1, kMapSize, kGroundLine);
        Fill(s, 0, k, kMapSize, 1, kGroundLine);
    }
    const BattleState* state = GetBattleState();
    for (int side = 0; side < 2; ++side) {
        if (const CBtlObjHeadQuarters* hq = GetHeadquarters(side)) {
            BattlePoint p;
            hq->GetPosition(&p);
            const FieldPoint m = PositionToMap(p);
            Fill(s, m.x - 5, m.y - 5, 11, 11, 0xFF000000);
            Fill(s, m.x - 4, m.y - 4, 9, 9, kHqColours[std::clamp(CategoryOfSide(state, side), 0, 2)]);
        }
    }
    BattleUnitManager* units = GetBattleUnitManager();
    if (units->units != nullptr) {
        for (PooledNode* n = units->allUnits.First(); n != nullptr; n = n->next) {
            const auto* u = static_cast<const CUnitFormation*>(n->object);
            if (!u->IsActive() || !IsUnitShownToPlayer(u->slot) || u->ActionCode() == 6 || u->ActionCode() == 14) {
                continue;
            }
            BattlePoint p;
            u->GetPosition(&p);
            const FieldPoint m = PositionToMap(p);
            // Slot 19 gives (19 >> 3) & 3 = 2, so army 2; the second mask keeps the category
            // inside the four colours.
            Fill(s, m.x - 2, m.y - 2, 5, 5, kDotColours[state->armyCategories[(u->slot >> 3) & 3] & 3]);
        }
    }
    if (state->automatic == 0) {
        // The part of the field the main view shows, from the camera's picture point.
        const BattleCamera& camera = GetBattleCamera();
        const BattlePoint centre = PictureToWorld(PicturePoint{camera.x, camera.y}, camera.zoomLevel);
        const FieldPoint c = PositionToMap(BattlePoint{centre.x * 1024, centre.y * 1024});
        const int half = camera.zoomLevel == 0 ? 24 : 36;
        // The differing limits keep right and bottom at least one pixel past left and top, even in
        // a corner: c.x 10 with half 24 gives 0 to 34.
        const int left = std::clamp(c.x - half, 0, kMapSize - 2), top = std::clamp(c.y - half, 0, kMapSize - 2);
        const int right = std::clamp(c.x + half, 1, kMapSize - 1), bottom = std::clamp(c.y + half, 1, kMapSize - 1);
        Fill(s, left, top, right - left + 1, 1, kFrameColour);
        Fill(s, left, bottom, right - left + 1, 1, kFrameColour);
        Fill(s, left, top, 1, bottom - top + 1, kFrameColour);
        Fill(s, right, top, 1, bottom - top + 1, kFrameColour);
    }
}

void CBtlMiniMapWindow::Update(uint32_t)
{
    if (m_allocator == nullptr) {
        return;
    }
    // Comes ahead of the automatic test, as an automatic battle still needs its map kept current.
    DrawMap();
    if (m_automatic != 0) {
        return;
    }
    if (m_nonNormalMode != 0) {
        if (CBtlButton* r = m_buttons[kRetreat]) {
            const BattleState* s = GetBattleState();
            const bool online = s->mode == kBattleModeOnline1 || s->mode == kBattleModeOnline2;
            // Online the button means surrender and is enabled only while the viewing side is in
            // danger; the other modes that get here allow it at any time. A hidden button stays
            // disabled.
            const bool allowed = !online || IsSideInDanger(GetViewingSide(s) & 1) != 0;
            r->SetEnabledLook(r->IsVisible() && allowed ? 1 : 0);
        }
    }
    PollQuestion();
}
