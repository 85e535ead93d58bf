/*
 * Runs the council held before a battle: a modal dialog that shows both sides' officers and
 * troops, settles the viewing side's plan and hands it back to the caller. RunWarCouncil builds a
 * CCouncilSceneManager on the stack and calls DoModal, which opens the dialog, runs the modal
 * loop, closes it and returns its result. Two numberings of the sides run through the code: m_side
 * is the battle side, while viewSide 0 is the viewer's side on the left, so a defending player has
 * battle side 1 at viewSide 0. Offline, confirming ends the dialog; online it sends the plan, and
 * timers then poll until the opponent's plan arrives or the exchange fails, with m_onlineState
 * carrying a failure out to RunWarCouncil. Lists, the plan dialog and the look at the battlefield
 * hide the council with StepAside and must show it again with StepBack.
 */
#include "battle/stage/council_scene.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "battle/sim/battle_guidance.h"
#include "battle/sim/battle_online.h"
#include "battle/sim/battle_run.h"
#include "battle/sim/battle_setup.h"
#include "battle/sim/battle_state.h"
#include "battle/sim/pooled_list.h"
#include "battle/sim/unit_formation.h"
#include "battle/stage/battle_camera.h"
#include "battle/stage/battle_hud.h"
#include "battle/stage/battle_plan_dialog.h"
#include "battle/stage/battle_scene.h"
#include "battle/stage/battle_windows.h"
#include "battle/stage/direction_manager.h"
#include "battle/stage/minimap_window.h"
#include "battle/stage/stage_parts.h"
#include "battle/stage/unit_slot.h"
#include "blit/surface.h"
#include "game/game.h"
#include "game/system_data.h"
#include "host/bytes.h"
#include "host/clock.h"
#include "host/input.h"
#include "info/hisaku_columns.h"
#include "info/image_list_types.h"
#include "info/list_column.h"
#include "info/pick_state.h"
#include "info/selection_flow.h"
#include "ovgl/system.h"
#include "platform/err_log_file.h"
#include "platform/frame_step.h"
#include "sound/sound_front.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/digit_strips.h"
#include "ui/image/face_cache.h"
#include "ui/image/image_bank.h"
#include "ui/image/image_set_cache.h"
#include "ui/message/message_request.h"
#include "ui/message/world_messages.h"
#include "ui/sprite/screen_effect.h"
#include "ui/sprite/sprite_screen.h"
#include "ui/view/display_manager.h"
#include "ui/view/modal_loop.h"
#include "ui/view/view_event.h"
#include "ui/view/view_input.h"
#include "ui/view/view_objects.h"
#include "ui/widget/balloon_info.h"
#include "ui/widget/dialog_controls.h"
#include "ui/widget/group_button.h"
#include "ui/widget/loading_view.h"
#include "ui/widget/message_window.h"
#include "ui/widget/param_view.h"
#include "ui/widget/str_button.h"
#include "world/adjust_param.h"
#include "world/city.h"
#include "world/force.h"
#include "world/online_tables.h"
#include "world/person.h"
#include "world/reference_tables.h"

namespace {

// Plan ids run from 0 to 19, and -1 stands for no plan. The range tests here compare with this
// count before an id reaches the plan table, so 20 and -1 are both turned away.
constexpr int kPlanCount = 20;
constexpr int kAdvicePlan = 17;
constexpr int kCouncilBgm = 22;
constexpr int kStrongAttackerParam = 218;
constexpr int kReinforcementNarration = 5255;
constexpr int kPlanNarration = 5256;
constexpr int kAdviceNarration = 5257;
constexpr int kNotYoursNarration = 5259;
constexpr int kCentred = 2; // the text alignment
constexpr int kCancelQuestion = 6444;
constexpr int kCpuMatchCancelQuestion = 6204;
constexpr int kArmyNameBytes = 12;
// The online exchange: the choice's and the wait's limits in seconds, the messages and sound.
constexpr int kChoiceSecondsParam = 404, kWaitSecondsParam = 405;
constexpr int kWaitingMessage = 6130, kTimedOutMessage = 6120;
constexpr int kFailSound = 17;
constexpr int kTimedOutShowMs = 3000;
// While the opponent's confirmation is awaited the council darkens under the message window; the
// layer's first effect already holds the council's own dim, so the wait takes the second.
constexpr int kWaitingEffect = 1;
constexpr uint32_t kWaitingDimMs = 1000, kWaitingCloseMs = 500;
// The fade after the look at the battlefield uses this priority too. Both run on the same screen
// effect, which is why LookAtField starts its fade only while m_waitingDim is 0.
constexpr uint32_t kWaitingDimPriority = 0x10000FFE;
constexpr int32_t kWaitingDimLevel = 128;
constexpr int32_t kPlanListType = 58, kPlanListFrame = 2, kPlanReadingColumn = 1;
constexpr uint32_t kPlanListLayer = 0x58000;
// Ten markers stand for 90 ms each and the eleventh for the rest of the second, from 900 to 999
// ms. The strip's width of 165 divides evenly into eleven steps of 15.
constexpr int kCountdownMarkers = 11;
constexpr Rect kCountdownText{470, 6, 84, 30};
constexpr Rect kCountdownMarks{430, 36, 165, 8};
// Over the map area: the terrain or city at its top, the chosen plan at its foot.
constexpr Rect kTerrainText{354, 54, 312, 30};
constexpr Rect kPlanText{354, 322, 312, 30};

// The preference lists of the computer's pick, by side.
constexpr int kAttackerPreference[] = {14, 15, 17, 10, 12, 18, 19, 16, 15, 11};
// Both lists are walked from the front and the first plan held wins: a defender holding 10 and 18
// plays 18, because it stands earlier. Reordering a list therefore changes what the computer
// plays.
constexpr int kDefenderPreference[] = {13, 18, 12, 10, 17, 15, 16, 19};

struct RowPlace {
    Rect rect;
};
// Rows 0 to 3 belong to the left side and 4 to 7 to the right, in the same order: name, main army,
// reinforcements, officers. Row 8 is the commentary's. CreateRows takes the kind from row % 4 and
// Draw finds a side's rows at viewSide * 4, so the order has to stay.
constexpr Rect kRows[9] = {{24, 15, 270, 36},  {24, 54, 160, 36},  {174, 54, 160, 36},
                           {24, 94, 100, 36},  {674, 15, 270, 36}, {674, 54, 160, 36},
                           {824, 54, 160, 36}, {674, 94, 100, 36}, {72, 406, 220, 36}};
// Indexed by screen side and column, with kViewY giving the line. Officer k stands in column k % 3
// and line k / 3: on the left side officer 4 is at x 144, y 260.
constexpr int kViewX[2][3] = {{44, 144, 244}, {694, 794, 894}};
constexpr int kViewY[2] = {140, 260};
constexpr Rect kPanels[2] = {{34, 130, 316, 255}, {684, 130, 316, 255}};
constexpr Rect kMapArea{354, 46, 312, 316};
// The plan choice (its pictures carry the words), the look at the battlefield on the small action
// plates, the army tabs under each officer panel.
constexpr Rect kPlanButtonRect{422, 372, 180, 40};
constexpr int kPlanButtonLooks = 2575;
constexpr Rect kLookButtonRect{480, 4, 64, 36};
constexpr int kLookButtonLooks = 1076;
constexpr Rect kTabGroupRects[2] = {{34, 388, 168, 32}, {684, 388, 168, 32}};
// Where the commentary's row stands in their place (a sample battle on the strategy map), the
// tabs rise onto the panels' foot, under the last officers and over the row: at the dialog's foot
// its frame cut them.
constexpr int32_t kTabGroupHighY = 374;
// Two tabs of 82 with a gap of 4 fill the group's width of 168, so the second tab starts at x 86
// inside its group.
constexpr int kTabW = 82;
constexpr int kTextButtonGroup = 362;
// Before its row, which carries the words; lit while the commentary is on.
constexpr Rect kCommentaryToggle{34, 406, 36, 36};
constexpr const char* kCommentaryMark = "○";

// Below 720 rows the dialog's ○ and × stand 2 px under its frame, 63 px deep, and as much again
// above it by the centring: a frame of 470 would leave them under a 576 client's foot, so the
// frame gives up its spare foot (the commentary's row, the lowest, ends at 442).
constexpr int32_t kButtonsBelowSmallFrame = 2 + 7 + 56;
constexpr int32_t kLowestContentFoot = 406 + 36;

// Takes room for the buttons off both above and below, since the dialog is centred. A screen of
// 576 rows gives 576 - 2 * 65 = 446; one of 560 would give 430 and is raised to 442, where the
// lowest row ends. std::clamp needs its bounds in order, so kHeight must not fall below 442.
int32_t CouncilHeight(int32_t screenHeight)
{
    if (screenHeight >= 720) {
        return CCouncilSceneManager::kHeight;
    }
    const int32_t fits = screenHeight - 2 * kButtonsBelowSmallFrame;
    return std::clamp(fits, kLowestContentFoot, CCouncilSceneManager::kHeight);
}

void (*s_script)(CCouncilSceneManager&) = nullptr;
int (*s_fieldLookPass)(CCouncilSceneManager&, int) = nullptr;
// The battlefield looked at from the council: a line at the screen's top says how to go back.
constexpr Rect kFieldHintRect{0, 16, 640, 32};
constexpr uint32_t kFieldHintPriority = 0x10000F00;
constexpr const char* kFieldHintText = "ドラッグか画面の端、矢印キーで見渡し、クリックで軍議に戻ります";
constexpr int32_t kFieldFadeLevel = 255;
constexpr uint32_t kFieldFadeMs = 1000, kFieldUndimMs = 300;
// The left button is listed so that its earlier presses are dropped with the others before the
// look begins. Inside the loop it is handled apart, because it also drags the ground.
constexpr int kFieldLeaveKeys[4] = {VK_LBUTTON, VK_RBUTTON, VK_ESCAPE, VK_RETURN};
void (*s_unitListShower)(int, const PickItem*, int) = nullptr;
constexpr int32_t kUnitListType = 24;
constexpr uint32_t kUnitListLayer = 0x58000;

bool IsOnlineMode(const BattleState* s)
{
    return s->mode == kBattleModeOnline1 || s->mode == kBattleModeOnline2;
}

// A parameter of zero or less gives 0 ms, so a negative value cannot turn into a huge unsigned
// time. A value of 30 gives 30000.
uint32_t SecondsParamMs(int param)
{
    const int v = GetAdjustParamValue(param);
    return v > 0 ? uint32_t(v) * 1000u : 0u;
}

// The answer can change while the council stands: EndOk writes the commentary toggle into
// tutorialSwitch, and with the toggle off this is false from then on.
bool IsAdviceMode(const BattleState* s)
{
    return s->sampleFlag != 0 && s->tutorialSwitch != 0 && s->mode != kBattleModeOnline1 &&
           s->mode != kBattleModeOnline2;
}

// CreatePlates and CreateButtons both ask here for the place, so the ground under the tabs and the
// tabs themselves rise together in an advice battle.
Rect TabGroupRect(const BattleState* s, int viewSide)
{
    Rect r = kTabGroupRects[viewSide & 1];
    if (IsAdviceMode(s)) {
        r.y = kTabGroupHighY;
    }
    return r;
}

// The range is tested before the table is asked, so the -1 of an empty slot goes no further. A
// missing table or entry also counts as not usable.
bool IsUsablePlan(int plan)
{
    if (plan < 0 || plan >= kPlanCount) {
        return false;
    }
    CHisakuElement* table = GetHisakuTable();
    CHisaku* h = table != nullptr ? table->GetHisaku(plan) : nullptr;
    return h != nullptr && h->IsBound() && h->IsValid() && !h->IsFlagged();
}

// The army name cut to 12 bytes, 10 and an ellipsis when longer, at a character boundary.
void CutArmyName(const char* name, char* out, int capacity)
{
    const int length = int(std::strlen(name));
    if (length <= kArmyNameBytes) {
        std::snprintf(out, size_t(capacity), "%s", name);
        return;
    }
    // Steps over whole characters, two bytes for a Shift-JIS lead byte, and stops before passing
    // 10 so that 2 bytes remain for the ellipsis. One single-byte character followed by six double
    // ones makes 13 bytes: the walk reaches 9, the next step would make 11, and 9 bytes are kept.
    // A lead byte that ends the name counts as one, so n cannot pass the length.
    int n = 0;
    while (n < length) {
        const int step = host::IsSjisLeadByte(uint8_t(name[n])) && n + 1 < length ? 2 : 1;
        if (n + step > kArmyNameBytes - 2) {
            break;
        }
        n += step;
    }
    std::snprintf(out, size_t(capacity), "%.*s…", n, name);
}

// Gives -1 when the battle has no setup or the side's commander is no known person. The callers
// hand the result on to GetForce and test what comes back.
int SideCommanderForce(const BattleState* s, int side)
{
    if (s->setup == nullptr) {
        return -1;
    }
    const CPerson* p = GetPerson(s->setup->GetCommander(side));
    return p != nullptr ? p->GetForceIndex() : -1;
}

bool IsPlayersForce(int force)
{
    const CForce* f = GetForce(force);
    return f != nullptr && f->IsValid() && f->IsPlayer();
}

} // namespace

// All three places are set to -1 first, and usable plans are then packed to the front in slot
// order. If the force's slots hold an unusable plan, 14 and 12, the result is {14, 12, -1} and the
// count is 2. The council relies on the packing: out[0] alone tells whether there is any plan.
int CollectBattleHisaku(int force, int32_t out[3])
{
    for (int k = 0; k < 3; ++k) {
        out[k] = -1;
    }
    const CForce* f = GetForce(force);
    if (f == nullptr || !f->IsValid()) {
        return 0;
    }
    int n = 0;
    for (int slot = 0; slot < 3; ++slot) {
        const int plan = f->GetHisakuSlot(slot);
        if (IsUsablePlan(plan)) {
            out[n++] = plan;
        }
    }
    return n;
}

// An even side attacks and an odd one defends; strength matters only to the attacker. Take a
// threshold of 100 and plans 14 and 15 held: strength 120 plays 14, strength 80 passes it over and
// plays 15. With 15 and 17 held, strength 120 skips the first 15 and plays 17. At exactly 100
// neither test skips anything, so 14 wins if held. The result is -1 when no held plan is in the
// side's list.
int ChooseComputerHisaku(int force, int strength, int side)
{
    int32_t held[3];
    if (CollectBattleHisaku(force, held) == 0) {
        return -1;
    }
    // Unused places hold -1, which occurs in neither preference list, so they cannot match by
    // accident.
    auto holds = [&held](int plan) { return held[0] == plan || held[1] == plan || held[2] == plan; };
    const int threshold = GetAdjustParamValue(kStrongAttackerParam);
    if ((side & 1) == 0) {
        for (size_t i = 0; i < std::size(kAttackerPreference); ++i) {
            const int plan = kAttackerPreference[i];
            if (!holds(plan)) {
                continue;
            }
            if (i == 0 && strength < threshold) {
                continue; // the strong attacker's plan
            }
            if (i == 1 && strength > threshold) {
                continue; // its first place is for a weak attacker; the second takes it anyway
            }
            return plan;
        }
        return -1;
    }
    for (int plan : kDefenderPreference) {
        if (holds(plan)) {
            return plan;
        }
    }
    return -1;
}

// The advice battle's fixed plan goes before everything, then a plan to be kept, which is returned
// unchecked, even as -1. Otherwise the lowest valid id wins among the handed-in plan and the
// offered ones: 15 handed in with {12, 18, -1} offered gives 12. The handed-in plan takes part
// even if it is not offered, and with nothing valid the result is -1.
int ChooseCouncilStartPlan(int handedIn, const int32_t offered[3], int adviceMode, int keepHandedIn)
{
    if (adviceMode != 0) {
        return kAdvicePlan;
    }
    if (keepHandedIn != 0) {
        return handedIn;
    }
    int best = handedIn >= 0 && handedIn < kPlanCount ? handedIn : -1;
    for (int k = 0; k < 3; ++k) {
        const int p = offered[k];
        if (p >= 0 && p < kPlanCount && (best == -1 || p < best)) {
            best = p;
        }
    }
    return best;
}

// ---- The officer tile.

namespace {

// The face button's state frames and content frame, the name plate's frame.
constexpr int kTileImageSets[4] = {22, 23, 52, 53};
// Only the position is used: the icon is made from an image and takes no size from here.
constexpr Rect kTileIconRect{2, 2, 0, 0};
constexpr Rect kTileNamePlate{0, 70, 90, 22};
constexpr int kNamePlateRim = 2;
constexpr Rect kTileTroopPlate{0, 92, 90, 20};
// The troops beside the plate's mark, the leadership's three digits at the face's top right.
constexpr Rect kTileTroopText{22, 0, 64, 20};
constexpr FieldPoint kTileLeadershipAt{86, 4};
constexpr int kTileLeadershipDigits = 3;
constexpr int kTileFaceKind = 1; // the large portrait, 90 x 128
constexpr int kTileFaceContent[2] = {90, 128};

} // namespace

CCouncilPersonView::~CCouncilPersonView()
{
    // The qualified name makes plain that this class's own version runs. Calling it again is
    // harmless, since it clears the button, the set numbers and the unit as it goes.
    CCouncilPersonView::ReleaseSprite();
}

// Builds the tile's parts, stacked by priority: the face at the tile's own, the two plates one
// above, texts and digits two above, the icon three above. They start hidden and stay so until
// SetUnit brings a unit. The result speaks for the name plate only, so the code that draws tests
// the other surfaces and the button before using them.
int CCouncilPersonView::Create(int32_t id, uint32_t priority, ovgl::IMemoryAllocator* allocator, CView* parent,
                               const Rect& rect)
{
    m_id = id;
    m_allocator = allocator;
    // The pointer's search ranks a window's views by priority: a tile left at 0 loses to the
    // council dialog itself, which then takes the hover and no balloon shows.
    m_priority = priority;
    Place(rect);
    if (parent != nullptr) {
        parent->AddChild(this);
    }
    // A set that could not be loaded is noted as -1, so ReleaseSprite gives back exactly the ones
    // taken here.
    for (int k = 0; k < 4; ++k) {
        m_heldSets[k] = LoadImageSet(kTileImageSets[k]) != 0 ? kTileImageSets[k] : -1;
    }
    // The face lies under the plates and the icon; the tile, not the button, takes the pointer.
    const ImageListColumnSpec none;
    MakeTypedButton<CImageListPersonBtn>(reinterpret_cast<CImageListBtn**>(&m_faceButton), allocator, &none, &none,
                                         kFaceButtonW, kFaceButtonH, kTileFaceContent[0], kTileFaceContent[1],
                                         kTileFaceKind, int(CImageListPersonBtn::kMarkNone), Size{90, 128});
    if (m_faceButton != nullptr) {
        m_faceButton->Create(id, priority, Rect{-3, -3, kFaceButtonW, kFaceButtonH}, this);
        // The parent noted by Create is cleared before AddChild links the button to the tile.
        // ReleaseSprite takes the button off the tile only while m_parent names this tile.
        m_faceButton->m_parent = nullptr;
        AddChild(m_faceButton);
        m_faceButton->SetInputEnabled(0);
    }
    const int made = MakeOwnPart(m_namePlate, FieldPoint{kTileNamePlate.x, kTileNamePlate.y}, priority + 1,
                                 Size{kTileNamePlate.w, kTileNamePlate.h}, this, allocator);
    if (CQorvuSurface* plate = m_namePlate.GetOwnSurface()) {
        DrawImageFrame(kNamePlateFirst, kNamePlateFirst + 8, &plate, Rect{0, 0, kTileNamePlate.w, kTileNamePlate.h}, 0,
                       allocator, BlitOp::Blend);
        // The plate lies over the face's chin (the face fills the tile): through a see-through
        // ground the name was hard to read, so inside its rim the ground is solid.
        if (uint32_t* pixels = plate->Pixels()) {
            for (int y = kNamePlateRim; y < kTileNamePlate.h - kNamePlateRim; ++y) {
                for (int x = kNamePlateRim; x < kTileNamePlate.w - kNamePlateRim; ++x) {
                    pixels[y * plate->Pitch() + x] |= 0xFF000000u;
                }
            }
        }
    }
    MakeImagePart(m_troopPlate, FieldPoint{kTileTroopPlate.x, kTileTroopPlate.y}, priority + 1, kTroopPlateImage, this,
                  allocator);
    // The first kind's picture merely brings the part into being. Draw puts in the unit's own
    // icon, and ShowParts hides the part for a kind that has none.
    MakeImagePart(m_icon, FieldPoint{kTileIconRect.x, kTileIconRect.y}, priority + 3, kFirstSlotKindIcon, this,
                  allocator);
    MakeOwnPart(m_nameText, FieldPoint{kTileNamePlate.x, kTileNamePlate.y}, priority + 2,
                Size{kTileNamePlate.w, kTileNamePlate.h}, this, allocator);
    MakeOwnPart(m_troopText, FieldPoint{kTileTroopPlate.x + kTileTroopText.x, kTileTroopPlate.y}, priority + 2,
                Size{kTileTroopText.w, kTileTroopText.h}, this, allocator);
    // Right-aligned: the digits end at the face's right edge.
    const int32_t digitsX = kTileLeadershipAt.x - kTileLeadershipDigits * GetDigitStrip(kLeadershipStrip).cellWidth;
    const NumberDisplaySetup digits{kLeadershipStrip,   0, kTileLeadershipDigits, priority + 2, this, digitsX,
                                    kTileLeadershipAt.y};
    m_leadership.Build(digits, 1, allocator);
    ShowParts(false);
    return made;
}

void CCouncilPersonView::ReleaseSprite()
{
    m_icon.Release();
    m_namePlate.Release();
    m_troopPlate.Release();
    m_nameText.Release();
    m_troopText.Release();
    m_leadership.Release();
    if (m_faceButton != nullptr) {
        if (m_faceButton->m_parent == this) {
            RemoveChild(m_faceButton);
        }
        // The button lives in memory from the allocator, so it is taken down by hand: its sprites,
        // its destructor, then the memory, with the same allocator that Create was given. The
        // image sets it draws with are released only afterwards.
        m_faceButton->ReleaseSprite();
        ovgl::IMemoryAllocator* a = m_allocator != nullptr ? m_allocator : ovgl::GetRootAllocator();
        m_faceButton->~CImageListPersonBtn();
        a->Free(m_faceButton);
        m_faceButton = nullptr;
    }
    for (int32_t& set : m_heldSets) {
        if (set >= 0) {
            ReleaseImageSet(set);
            set = -1;
        }
    }
    m_unit = nullptr;
    m_leader = nullptr;
}

// The icon depends on the unit, so m_unit has to be set before this is called. The digits need the
// shown flag written before SetValue, which then applies it to them.
void CCouncilPersonView::ShowParts(bool on)
{
    ShowPart(m_namePlate, on);
    ShowPart(m_troopPlate, on);
    ShowPart(m_nameText, on);
    ShowPart(m_troopText, on);
    // A unit whose kind has no icon shows none.
    ShowPart(m_icon, on && m_unit != nullptr &&
                         GetUnitMarkerImage(BattleUnitCategory(*m_unit), m_unit->unitType, 1) >= kFirstSlotKindIcon);
    // Hidden digits stay hidden; shown ones without the leading zeros.
    m_leadership.shown = on ? 1 : 0;
    m_leadership.SetValue(m_leadershipValue);
    if (m_faceButton != nullptr) {
        m_faceButton->SetVisible(on ? 1 : 0);
    }
}

// The council passes its own flag to each tile, filled or not. Masking it with the unit here keeps
// empty tiles hidden when the council comes back from StepAside.
void CCouncilPersonView::SetVisible(int flag)
{
    // An empty tile never shows.
    const int on = flag != 0 && m_unit != nullptr ? 1 : 0;
    CView::SetVisible(on);
    ShowParts(on != 0);
}

void CCouncilPersonView::SetInputEnabled(int flag)
{
    const int on = flag != 0 && m_unit != nullptr ? 1 : 0;
    if (on == 0) {
        // The hover leaves a tile that stops taking input.
        CQorvuDisplayManager* display = GetDisplayManager();
        if (display != nullptr && display->GetHoverView() == this) {
            // With kPassEvents set the parent takes over the hover; otherwise nothing is hovered.
            // Without this the display manager would go on naming a tile that no longer takes
            // input.
            display->SetHoverView((m_flags & ViewFlags::kPassEvents) != 0 ? GetParentView() : nullptr);
        }
    }
    CView::SetInputEnabled(on);
}

// The face button's input is off, so it gets no hover of its own. The tile sets the button's flag
// by hand and redraws it, and OnMouseLeave undoes both.
void CCouncilPersonView::OnMouseEnter()
{
    if (m_faceButton != nullptr) {
        m_faceButton->m_flags |= ViewFlags::kHovered;
        m_faceButton->Redraw(0);
    }
    CView::OnMouseEnter();
}

void CCouncilPersonView::OnMouseLeave()
{
    if (m_faceButton != nullptr) {
        m_faceButton->m_flags &= ~ViewFlags::kHovered;
        m_faceButton->Redraw(0);
    }
    HideBalloonTooltip();
    CView::OnMouseLeave();
}

// The balloon appears only when the tile lies inside the active window, found by walking up the
// parents, or when no window is active. A tile under another active window therefore stays silent.
// The anchor is raised 40 px above the tile.
void CCouncilPersonView::OnMouseMove(const InputMessage& message)
{
    CBalloonInfo* balloon = GetBalloonTooltip();
    const CQorvuDisplayManager* display = GetDisplayManager();
    const CView* active = display != nullptr ? display->GetActiveWindow() : nullptr;
    bool inActive = active == nullptr;
    for (const CView* v = this; v != nullptr && !inActive; v = v->GetParentView()) {
        inActive = v == active;
    }
    if (balloon != nullptr && m_unit != nullptr && inActive) {
        const Rect anchor = GetAbsoluteRect();
        balloon->SetAnchorRect(anchor.x, anchor.y - 40, anchor.w, anchor.h);
        ShowUnitBalloon(balloon, m_unit);
        balloon->SetVisible(1);
    }
    CView::OnMouseMove(message);
}

// The order matters: Draw reads m_unit and m_leader, and SetVisible then decides from m_unit
// whether the tile shows. Null empties and hides the tile. The leader stays null for an unbound
// entry, and Draw then takes the name from the entry itself.
void CCouncilPersonView::SetUnit(CUnitFormation* unit, int playerSide)
{
    m_unit = unit;
    m_playerSide = playerSide;
    m_leader = unit != nullptr && unit->entry.IsBound() ? GetPerson(unit->GetLeaderPersonId()) : nullptr;
    Draw();
    SetVisible(unit != nullptr ? 1 : 0);
}

void CCouncilPersonView::Draw()
{
    for (CImageSprite* text : {static_cast<CImageSprite*>(&m_nameText), static_cast<CImageSprite*>(&m_troopText)}) {
        if (CQorvuSurface* c = text->GetOwnSurface()) {
            c->Clear();
        }
    }
    // Both text surfaces are already cleared, so an empty tile keeps nothing of the unit it showed
    // before.
    if (m_unit == nullptr) {
        m_leadershipValue = 0;
        m_leadership.SetValue(0);
        return;
    }
    const int icon = GetUnitMarkerImage(BattleUnitCategory(*m_unit), m_unit->unitType, 1);
    if (icon >= kFirstSlotKindIcon && icon <= kLastSlotKindIcon && IsPartPresent(m_icon)) {
        m_icon.SetImage(icon);
    }
    if (m_faceButton != nullptr) {
        // The unit's own face (its entry may carry another than the person's).
        m_faceButton->m_faceOverride = m_unit->entry.IsBound() ? m_unit->entry.GetFaceId() : -1;
        // The item is a member, not a local, so the pointer handed to SetItem is still good after
        // Draw returns. As its address is the same for each unit, the button is told to forget the
        // old item first; with no leader it is left without one.
        m_faceItem = PickItem{};
        m_faceItem.object = const_cast<CPerson*>(m_leader);
        m_faceButton->ForgetItem();
        if (m_leader != nullptr) {
            m_faceButton->SetItem(&m_faceItem);
        }
    }
    if (CQorvuSurface* c = m_nameText.GetOwnSurface()) {
        const char* name = m_leader != nullptr ? m_leader->GetFullName() : GetUnitLeaderFullName(m_unit->entry);
        PutCanvasText(c, Rect{0, 0, kTileNamePlate.w, kTileNamePlate.h}, name, kCentred, m_allocator);
    }
    if (CQorvuSurface* c = m_troopText.GetOwnSurface()) {
        char text[32];
        std::snprintf(text, sizeof(text), "%d", m_unit->troops);
        PutCanvasText(c, Rect{0, 0, kTileTroopText.w, kTileTroopText.h}, text, 1, m_allocator);
    }
    m_leadershipValue = m_unit->GetLeadership();
    m_leadership.SetValue(m_leadershipValue);
}

// ---- The council.

CCouncilSceneManager::~CCouncilSceneManager()
{
    // Also covers a council destroyed without Close. After Close, ReleasePlates finds
    // m_heldPlateSet at -1 and does not release the image set a second time.
    CCouncilSceneManager::DestroyButtons();
    FreeMinimap(m_minimap);
    ReleaseTexts();
    ReleasePlates();
}

// The plan given here is only a proposal. Open replaces it through ChooseCouncilStartPlan or,
// online, through OpenOnline.
void CCouncilSceneManager::Init(int playerSide, int plan)
{
    m_side = playerSide & 1;
    m_plan = plan;
}

// Units are sorted by the parity of armyNumber: even is the main army, odd the reinforcements. The
// side's reserves count with the main army alone. Main units of 3000 and 2000 with 1000 in reserve
// give 6000 for army 0, and army 1 gets just the sum of its units.
int CCouncilSceneManager::SideTroops(int side, int army)
{
    int sum = 0;
    PooledList* list = GetSideUnitList(side & 1);
    for (PooledNode* n = list != nullptr ? list->First() : nullptr; n != nullptr; n = n->next) {
        const CUnitFormation* u = static_cast<CUnitFormation*>(n->object);
        if ((u->armyNumber & 1) == (army & 1)) {
            sum += u->troops;
        }
    }
    if (army == 0) {
        sum += GetBattleState()->reserveTroops[side & 1];
    }
    return sum;
}

// m_online is settled first because the making of plates, texts and buttons reads it. The offered
// plans and m_plan come before UpdateContents, which enables the plan button and draws the plan's
// name from them.
void CCouncilSceneManager::Open()
{
    const BattleState* s = GetBattleState();
    m_online = IsOnlineMode(s) ? 1 : 0;
    // Cancel only where the council may be left: an advice battle or the online mode's own
    // battles against the computer; elsewhere it is only confirmed (a right click does nothing).
    m_dialogOptions = kFirstButton;
    if (IsAdviceMode(s) || (s->mode >= kBattleModeOnlineVsCpu && s->mode <= kBattleModeCpuMatch)) {
        m_dialogOptions |= kSecondButton;
    }
    m_backgroundKind = kFrameKind;
    BuildFrame();
    CollectBattleHisaku(SideCommanderForce(s, m_side), m_offered);
    const int force = SideCommanderForce(s, m_side);
    // Tells whether a player commands the viewing side. If not, the plan button stays disabled,
    // and on the strategy map the plan handed in is kept instead of being chosen anew.
    m_playerCommands = s->playerArmy != -1 && IsPlayersForce(force) ? 1 : 0;
    if (m_online != 0) {
        OpenOnline();
    } else {
        const int keep = s->mode == kBattleModeArmy && m_playerCommands == 0 ? 1 : 0;
        m_plan = ChooseCouncilStartPlan(m_plan, m_offered, IsAdviceMode(s) ? 1 : 0, keep);
    }
    CreateButtons();
    CQorvuDialog::Open();
    UpdateContents();
    if (m_online != 0) {
        const uint32_t choice = SecondsParamMs(kChoiceSecondsParam);
        // The due time is kept beside the timer because the two serve different ends: the
        // countdown is computed from m_choiceDue, while the timer brings the time-out. When
        // OnChoiceTimeOut sets the timer again for a retry, the display stays at 0.
        m_choiceDue = host::TimeGetTime() + choice;
        SetTimer(kChoiceTimer, int32_t(choice));
    }
}

void CCouncilSceneManager::OpenOnline()
{
    m_onlineState = kExchangeOpen;
    m_sent = 0;
    m_polling = 0;
    m_opponentPlan = -1;
    m_presetFlag = 0;
    m_userPlanCount = CollectUserBattlePlans(m_userPlans, kUserPlansMost);
    // The user's preset plan, else his first plan a battle can offer.
    const CNetUserHisakuElement* list = GetNetUserHisakuTable();
    const uint32_t preset = list != nullptr ? list->GetValue() : uint32_t(-1);
    // The preset is compared as unsigned, so one test turns away both the -1 of a missing table
    // and any id from 20 up. Then the first of the user's plans is taken, or -1 if he has none.
    m_plan = preset < uint32_t(kPlanCount) ? int32_t(preset) : (m_userPlanCount > 0 ? m_userPlans[0] : -1);
}

void CCouncilSceneManager::SetTimer(int32_t id, int32_t intervalMs)
{
    if (CQorvuDisplayManager* d = GetDisplayManager()) {
        // A running timer would only take the new interval: this one starts again from now.
        d->KillViewTimer(this, id);
        d->SetViewTimer(this, id, intervalMs);
    }
}

void CCouncilSceneManager::KillTimer(int32_t id)
{
    if (CQorvuDisplayManager* d = GetDisplayManager()) {
        d->KillViewTimer(this, id);
    }
}

// The unsigned difference read as signed stays right when the millisecond clock wraps, and goes
// negative once the time is past. Fractions are cut: 2999 ms left shows 2.
int CCouncilSceneManager::CountdownSeconds() const
{
    const int32_t left = int32_t(m_choiceDue - host::TimeGetTime());
    return left > 0 ? left / 1000 : 0;
}

// Picks the lit marker from the part of the second still left: 450 ms gives 450 / 90 = 5, and 999
// ms would give 11 and is held at 10. The light runs from marker 10 down to 0 in each second and
// rests at 0 once the time is up.
int CCouncilSceneManager::CountdownMarker() const
{
    const int32_t left = int32_t(m_choiceDue - host::TimeGetTime());
    const int ms = left > 0 ? left % 1000 : 0;
    return ms / 90 < 10 ? ms / 90 : 10;
}

void CCouncilSceneManager::Animate(float seconds)
{
    CQorvuDialog::Animate(seconds);
    if (m_online != 0) {
        DrawCountdown();
    }
}

void CCouncilSceneManager::DrawCountdown()
{
    if (CQorvuSurface* c = m_countdownText.GetOwnSurface()) {
        c->Clear();
        char text[16];
        std::snprintf(text, sizeof(text), "%d", CountdownSeconds());
        PutCanvasText(c, Rect{0, 0, kCountdownText.w, kCountdownText.h}, text, 1, m_setup.allocator);
    }
    const int lit = CountdownMarker();
    for (int k = 0; k < kCountdownMarkers; ++k) {
        // Animate may run while the council has stepped aside for a list; without the IsVisible
        // test the marker would light up over it.
        ShowPart(m_countdownMarks[k], IsVisible() && k == lit);
    }
}

void CCouncilSceneManager::CreateTexts(uint32_t priority)
{
    ovgl::IMemoryAllocator* a = m_setup.allocator;
    MakeOwnPart(m_terrainText, FieldPoint{kTerrainText.x, kTerrainText.y}, priority,
                Size{kTerrainText.w, kTerrainText.h}, m_contentView, a);
    MakeOwnPart(m_planText, FieldPoint{kPlanText.x, kPlanText.y}, priority, Size{kPlanText.w, kPlanText.h},
                m_contentView, a);
    // Offline the countdown's parts are not made at all. The code that shows or draws them has to
    // allow for that, as DrawCountdown does by testing the surface.
    if (m_online == 0) {
        return;
    }
    MakeOwnPart(m_countdownText, FieldPoint{kCountdownText.x, kCountdownText.y}, priority,
                Size{kCountdownText.w, kCountdownText.h}, m_contentView, a);
    // The tenth-second marker: one of eleven lit in turn across the strip.
    const int step = kCountdownMarks.w / kCountdownMarkers;
    // Each step is 165 / 11 = 15 px with a mark of 12 and a gap of 3, so the last mark starts at
    // 430 + 150 = 580.
    for (int k = 0; k < kCountdownMarkers; ++k) {
        if (MakeOwnPart(m_countdownMarks[k], FieldPoint{kCountdownMarks.x + k * step, kCountdownMarks.y}, priority,
                        Size{step - 3, kCountdownMarks.h}, m_contentView, a) != 0) {
            m_countdownMarks[k].GetOwnSurface()->FillRect(Rect{0, 0, step - 3, kCountdownMarks.h}, 0, 0xFFE8C060);
            ShowPart(m_countdownMarks[k], false);
        }
    }
}

// Fills one table of pictures and places, then makes the parts from it in a single loop. An image
// of -1 means no plate in this battle, as for the tabs' ground away from the strategy map and the
// countdown's offline. Each index up to kPlates must be filled: an entry left out would hold image
// 0, which passes the test. A second call returns at once if the first panel exists.
void CCouncilSceneManager::CreatePlates(uint32_t priority)
{
    if (IsPartPresent(m_plates[kPanelPlates])) {
        return;
    }
    const BattleState* s = GetBattleState();
    ovgl::IMemoryAllocator* a = m_setup.allocator;
    const int set = FindImageSetOf(kPanelImage);
    m_heldPlateSet = set >= 0 && LoadImageSet(set) != 0 ? set : -1;
    struct Place {
        int image;
        FieldPoint at;
        uint32_t above; // over the panels
    };
    Place places[kPlates] = {};
    for (int side = 0; side < 2; ++side) {
        places[kPanelPlates + side] = {kPanelImage, {kPanels[side].x, kPanels[side].y}, 0};
        for (int k = 0; k < kOfficerViews; ++k) {
            places[kSeatPlates + side * kOfficerViews + k] = {kSeatImage, {kViewX[side][k % 3], kViewY[k / 3]}, 1};
        }
        places[kTabPlates + side] = {
            s->mode == kBattleModeArmy ? kTabGroundImage : -1, {TabGroupRect(s, side).x, TabGroupRect(s, side).y}, 0};
    }
    places[kMapAreaPlate] = {kMapAreaImage, {kMapArea.x, kMapArea.y}, 0};
    places[kTerrainPlate] = {kNamePlateImage, {kTerrainText.x, kTerrainText.y}, 1};
    places[kPlanPlate] = {kNamePlateImage, {kPlanText.x, kPlanText.y}, 1};
    places[kCountdownPlate] = {m_online != 0 ? kCountdownImage : -1, {kCountdownText.x, kCountdownText.y}, 1};
    for (int k = 0; k < kPlates; ++k) {
        if (places[k].image >= 0) {
            MakeImagePart(m_plates[k], places[k].at, priority + places[k].above, places[k].image, m_contentView, a);
        }
    }
}

// The plates go before the image set they were made from, and -1 then marks the set as given back.
void CCouncilSceneManager::ReleasePlates()
{
    for (CImageSprite& plate : m_plates) {
        plate.Release();
    }
    if (m_heldPlateSet >= 0) {
        ReleaseImageSet(m_heldPlateSet);
        m_heldPlateSet = -1;
    }
}

void CCouncilSceneManager::ReleaseTexts()
{
    m_terrainText.Release();
    m_planText.Release();
    m_countdownText.Release();
    for (CImageSprite& mark : m_countdownMarks) {
        mark.Release();
    }
}

void CCouncilSceneManager::Close()
{
    // The timers go first, so that none is still set for the council while its tiles, texts and
    // plates are taken apart.
    if (CQorvuDisplayManager* d = GetDisplayManager()) {
        d->KillViewTimers(this);
    }
    EndWaitingLook();
    for (int side = 0; side < 2; ++side) {
        for (CCouncilPersonView*& v : m_views[side]) {
            FreeChild(m_contentView, v, m_setup.allocator);
        }
    }
    FreeMinimap(m_minimap);
    ReleaseTexts();
    ReleasePlates();
    CQorvuDialog::Close();
}

// The dialog result counts only if the exchange did not break: FailOnline ends the loop without
// confirming or cancelling, and the caller has to read m_onlineState for that case. The failure
// states are tested as the range from kPeerGone to kSendFailed, here and in RunWarCouncil, so a
// new one must lie between them.
int32_t CCouncilSceneManager::DoModal()
{
    Open();
    const BattleState* s = GetBattleState();
    // An online exchange already broken ends the council at once.
    const bool broken = m_online != 0 && m_onlineState >= kPeerGone && m_onlineState <= kSendFailed;
    if (!broken) {
        if (m_online == 0 && IsAdviceMode(s)) {
            if (CQorvuStrNarButton* b = m_controls[kCommentary]) {
                if (GetGameOptions().GetBattleCommentarySetting() != 0) {
                    b->m_flags |= ViewFlags::kLatched;
                } else {
                    b->m_flags &= ~ViewFlags::kLatched;
                }
            }
            // The advisor speaks before the battle's own guidance chooses him again.
            PickBattleAdvisor(GetBattleState(), 0);
            int32_t online = 0;
            ShowCouncilGuideMessages(*StoreIntCell(&online, s->mode != kBattleModeArmy ? 1 : 0));
        }
        // A script takes the place of the modal loop. It gets the council already open, and
        // whatever result it leaves is returned after Close.
        if (s_script != nullptr) {
            s_script(*this);
        } else {
            RunModalLoop(1);
        }
    }
    Close();
    return m_dialogResult;
}

// Stacks the contents by priority above the dialog's: plates at +2 and +3, rows and most controls
// at +4, texts, tabs and officer tiles at +5, and the tiles' own parts up to +8. Anything new has
// to fit in between, or it ends up hidden or out of the pointer's reach.
void CCouncilSceneManager::CreateButtons()
{
    CQorvuDialog::CreateButtons();
    // The controls need the content view, and an existing plan button means they are already made.
    // A repeated call thus does the base class's part alone and does not overwrite pointers still
    // in use.
    if (m_contentView == nullptr || m_controls[kPlanButton] != nullptr) {
        return;
    }
    const BattleState* s = GetBattleState();
    const bool online = s->mode == kBattleModeOnline1 || s->mode == kBattleModeOnline2;
    const uint32_t p = m_setup.priority + 4;
    ovgl::IMemoryAllocator* a = m_setup.allocator;
    const CHeldButtonImageSets held;
    CreatePlates(m_setup.priority + 2);
    CreateRows(p);
    CreateTexts(p + 1);
    // The battlefield's overview, centred in the map area over the canvas; without it the area's
    // plain ground stays.
    const MinimapSetup overview{m_setup.priority + 4, m_contentView, a, kMapArea.x + (kMapArea.w - kMinimapSide) / 2,
                                kMapArea.y + (kMapArea.h - kMinimapSide) / 2};
    if (BuildMinimap(s->mapId, m_minimap, overview) != 0) {
        DrawMinimap(m_minimap);
    } else {
        FreeMinimap(m_minimap);
    }
    m_controls[kPlanButton] =
        MakeLookTextButton(a, Id(kPlanButton), p, m_contentView, kPlanButtonRect, kPlanButtonLooks, nullptr);
    if (!online) {
        m_controls[kUnitsMine] =
            MakeTextButton(a, Id(kUnitsMine), p, m_contentView, Rect{130, 94, 120, 36}, "部隊一覧");
        m_controls[kUnitsOther] =
            MakeTextButton(a, Id(kUnitsOther), p, m_contentView, Rect{780, 94, 120, 36}, "部隊一覧");
    }
    if (IsAdviceMode(s) && !online) {
        // The battle commentary: the toggle starts from the option and is stored when confirmed.
        if (CQorvuStrNarButton* b =
                MakeTextButton(a, Id(kCommentary), p, m_contentView, kCommentaryToggle, kCommentaryMark)) {
            b->m_flags |= ViewFlags::kToggle;
            m_controls[kCommentary] = b;
        }
    }
    if (s->mode == kBattleModeArmy) {
        // Each side's main army and reinforcements: one choice, the shown army latched.
        const CHeldButtonImageSets tabSets;
        for (int viewSide = 0; viewSide < 2; ++viewSide) {
            const Rect at = TabGroupRect(s, viewSide);
            m_tabGroups[viewSide] = MakeButtonGroup(a, p, m_contentView, at, 2);
            for (int k = 0; k < 2; ++k) {
                // The four tab controls must stay consecutive: own main, own reinforcements, other
                // main, other reinforcements. OnEvent undoes this sum, so kMineMain + 3 comes back
                // as viewSide 1, tab 1.
                const int control = kMineMain + 2 * viewSide + k;
                m_controls[control] = AddGroupTextButton(m_tabGroups[viewSide], a, Id(control), p + 1,
                                                         Rect{k * (kTabW + 4), 0, kTabW, at.h},
                                                         k == 0 ? "主軍" : "援軍", kTextButtonGroup);
            }
            ShowGroupChoice(m_tabGroups[viewSide], m_controls[kMineMain + 2 * viewSide + (m_tab[viewSide] & 1)]);
        }
        m_controls[kLookAtField] =
            MakeLookTextButton(a, Id(kLookAtField), p, m_contentView, kLookButtonRect, kLookButtonLooks, "確認");
    }
    for (int side = 0; side < 2; ++side) {
        for (int k = 0; k < kOfficerViews; ++k) {
            CCouncilPersonView* v = MakeView<CCouncilPersonView>(a);
            if (v == nullptr) {
                continue;
            }
            const Rect r{kViewX[side][k % 3], kViewY[k / 3], CCouncilPersonView::kWidth, CCouncilPersonView::kHeight};
            // In this loop side is the screen side, 0 on the left. The tiles' ids start at 0x100,
            // apart from the rows' at 0x200 and from the controls, which are numbered below 10. A
            // tile that could not be made leaves its place null, and the later loops test for
            // that.
            v->Create(Id(0x100 + side * kOfficerViews + k), p + 1, a, m_contentView, r);
            m_views[side][k] = v;
        }
    }
}

void CCouncilSceneManager::CreateRows(uint32_t priority)
{
    const BattleState* s = GetBattleState();
    const bool online = IsOnlineMode(s);
    for (int row = 0; row < 9; ++row) {
        // The reinforcements only on the strategy map; the commentary's row only where the toggle is.
        const bool shown =
            row == 2 || row == 6 ? s->mode == kBattleModeArmy : (row != 8 || (IsAdviceMode(s) && !online));
        if (!shown || m_rows[row] != nullptr) {
            continue;
        }
        CParamView2* view = MakeView<CParamView2>(m_setup.allocator);
        if (view == nullptr) {
            continue;
        }
        const Rect& r = kRows[row];
        // The kind repeats every four rows, so row 5 is of kind 1, the right side's main army. Row
        // 8 is set apart because 8 % 4 would make it a name row, while it carries only its words.
        const int kind = row == 8 ? 3 : row % 4;
        // Name rows: the side's label, the army's name after it; troop rows: the army, its troops
        // at the right; the officers' and the commentary's rows: their words alone.
        const ParamViewStyle style = kind == 0   ? ParamViewStyle{8, 80, 0, 92, r.w - 100, 0, 0}
                                     : kind == 3 ? ParamViewStyle{8, r.w - 16, 0, 0, 0, 0, 0}
                                                 : ParamViewStyle{8, 48, 0, 56, r.w - 64, 1, 0};
        view->Create(r, m_setup.allocator, Id(0x200 + row), priority, style, m_contentView);
        static const char* const kLabels[9] = {
            "攻撃側", "主軍", "援軍", "武将", "守備側", "主軍", "援軍", "武将", "戦闘解説を表示する"};
        view->SetLabelText(kLabels[row]);
        view->m_parent = nullptr;
        m_contentView->AddChild(view);
        m_rows[row] = view;
    }
}

// The tabs are freed out of their groups before the groups themselves go, and the loop over
// m_controls then takes the remaining buttons.
void CCouncilSceneManager::DestroyButtons()
{
    for (CParamView2*& row : m_rows) {
        FreeChild(m_contentView, row, m_setup.allocator);
    }
    for (int viewSide = 0; viewSide < 2; ++viewSide) {
        for (int k = 0; k < 2; ++k) {
            FreeGroupMember(m_tabGroups[viewSide], m_controls[kMineMain + 2 * viewSide + k], m_setup.allocator);
        }
        FreeChild(m_contentView, m_tabGroups[viewSide], m_setup.allocator);
    }
    for (CQorvuStrNarButton*& b : m_controls) {
        FreeChild(m_contentView, b, m_setup.allocator);
    }
    CQorvuDialog::DestroyButtons();
}

int CCouncilSceneManager::AttachSprites()
{
    ReinsertChild(m_contentView);
    return CQorvuDialog::AttachSprites();
}

int CCouncilSceneManager::DetachSprites()
{
    DestroyButtons();
    return CQorvuDialog::DetachSprites();
}

void CCouncilSceneManager::SetVisible(int flag)
{
    CQorvuDialog::SetVisible(flag);
    // Only the sprite is hidden and m_minimap.visible is left alone, so StepBack can still tell
    // that there is a map to draw again.
    if (m_minimap.visible != 0) {
        m_minimap.sprite.SetVisible(flag);
    }
    for (CImageSprite& plate : m_plates) {
        ShowPart(plate, flag != 0);
    }
    for (CParamView2* row : m_rows) {
        if (row != nullptr) {
            row->SetVisible(flag);
        }
    }
    ShowPart(m_terrainText, flag != 0);
    ShowPart(m_planText, flag != 0);
    ShowPart(m_countdownText, flag != 0);
    // When hiding, -1 matches no marker and all of them go dark; when showing, exactly one is lit.
    const int lit = flag != 0 ? CountdownMarker() : -1;
    for (int k = 0; k < kCountdownMarkers; ++k) {
        ShowPart(m_countdownMarks[k], k == lit);
    }
    for (auto& side : m_views) {
        for (CCouncilPersonView* v : side) {
            if (v != nullptr) {
                v->SetVisible(flag);
            }
        }
    }
}

// The unsigned comparison turns a negative control into a huge number, so one test covers both
// ends of the array.
CQorvuStrNarButton* CCouncilSceneManager::Button(int control) const
{
    return unsigned(control) < 10u ? m_controls[control] : nullptr;
}

void CCouncilSceneManager::SetTab(int viewSide, int tab)
{
    viewSide &= 1;
    // The side's own units decide, not its place on the screen: a defending player's tabs are on
    // the left.
    const int side = viewSide == 0 ? m_side : 1 - m_side;
    // A side without reinforcements keeps the tab it has. The code below still runs, so the
    // group's latch is set back to the shown army after a click on the other tab.
    if (tab == 1 && !SideHasOddArmyUnit(side)) {
        tab = m_tab[viewSide];
    }
    m_tab[viewSide] = tab & 1;
    ShowGroupChoice(m_tabGroups[viewSide], m_controls[kMineMain + 2 * viewSide + (tab & 1)]);
    FillOfficers(viewSide);
}

// Shows the first units of the chosen army, in the order of the side's list, up to the number of
// tiles. Units beyond that appear only in the unit list.
void CCouncilSceneManager::FillOfficers(int viewSide)
{
    // viewSide 0 is the player's side, shown on the left.
    const int side = viewSide == 0 ? m_side : 1 - m_side;
    CUnitFormation* units[kOfficerViews] = {};
    int n = 0;
    PooledList* list = GetSideUnitList(side);
    for (PooledNode* node = list != nullptr ? list->First() : nullptr; node != nullptr && n < kOfficerViews;
         node = node->next) {
        CUnitFormation* u = static_cast<CUnitFormation*>(node->object);
        if ((u->armyNumber & 1) == m_tab[viewSide]) {
            units[n++] = u;
        }
    }
    // Tiles past the last unit are given null, which clears and hides them. Otherwise a switch
    // from a large army to a small one would leave the old officers standing.
    for (int k = 0; k < kOfficerViews; ++k) {
        if (m_views[viewSide][k] != nullptr) {
            m_views[viewSide][k]->SetUnit(units[k], viewSide == 0 ? 1 : 0);
        }
    }
}

void CCouncilSceneManager::ShowUnitList(int viewSide)
{
    const int side = viewSide == 0 ? m_side : 1 - m_side;
    std::vector<PickItem> items;
    PooledList* list = GetSideUnitList(side);
    for (PooledNode* node = list != nullptr ? list->First() : nullptr; node != nullptr; node = node->next) {
        // The list's rows are the battle's units, read through the unit table's columns.
        items.push_back(PickItem{reinterpret_cast<CObject*>(node->object), 1, 0});
    }
    // Without units no list is opened and the council does not step aside. A shower set from
    // outside is called all the same, with a count of 0.
    if (items.empty() && s_unitListShower == nullptr) {
        return;
    }
    StepAside();
    if (s_unitListShower != nullptr) {
        s_unitListShower(side, items.data(), int(items.size()));
    } else {
        PickState state;
        ResetPickState(state);
        ovgl::IMemoryAllocator* a = m_setup.allocator != nullptr ? m_setup.allocator : ovgl::GetRootAllocator();
        RunSelectionFlow(nullptr, state, kPickModeList, kUnitListType, items.data(), uint32_t(items.size()), 0, 0, 0,
                         nullptr, kUnitListLayer, kPlanListFrame, a, a, -1, 0, nullptr, 0);
    }
    StepBack();
}

// A list's title and command plates are translucent, and the council beneath keeps its own dim's
// place (a nested dim only counts up): its banner and title would show through the list's. It
// steps aside over the dimmed field while the list stands.
void CCouncilSceneManager::StepAside()
{
    // The tooltip balloon is no part of the council, so hiding the council does not take it along.
    // Each call needs its StepBack, or the council stays hidden.
    SetVisible(0);
    HideBalloonTooltip();
}

void CCouncilSceneManager::StepBack()
{
    SetVisible(1);
    if (m_minimap.visible != 0) {
        DrawMinimap(m_minimap);
    }
}

// The first case that fits decides the plan button: an advice battle's plan is fixed, an online
// one may change until it is sent, a side not led by the player cannot choose, and otherwise at
// least one plan must be offered. Testing m_offered[0] is enough for that, because
// CollectBattleHisaku packs its results.
void CCouncilSceneManager::UpdateContents()
{
    const BattleState* s = GetBattleState();
    FillOfficers(0);
    FillOfficers(1);
    if (CQorvuStrNarButton* plan = m_controls[kPlanButton]) {
        if (IsAdviceMode(s)) {
            EnableWithNarration(plan, false, MessageNarration(kAdviceNarration));
        } else if (m_online != 0) {
            EnableWithNarration(plan, m_sent == 0, MessageNarration(kPlanNarration));
        } else if (m_playerCommands == 0) {
            EnableWithNarration(plan, false, MessageNarration(kNotYoursNarration));
        } else {
            EnableWithNarration(plan, m_offered[0] != -1, MessageNarration(kPlanNarration));
        }
    }
    for (int viewSide = 0; viewSide < 2; ++viewSide) {
        const int side = viewSide == 0 ? m_side : 1 - m_side;
        if (CQorvuStrNarButton* b = m_controls[kMineReinforcements + 2 * viewSide]) {
            EnableWithNarration(b, SideHasOddArmyUnit(side), MessageNarration(kReinforcementNarration));
        }
    }
    Draw();
}

// Rewrites the labels, names, troops, terrain and plan name from the current state, and may be
// called as often as needed. On the strategy map the label names the battle side, so a defending
// player reads the defender's label on the left; elsewhere it tells only own from enemy.
void CCouncilSceneManager::Draw()
{
    const BattleState* s = GetBattleState();
    ovgl::IMemoryAllocator* a = m_setup.allocator;
    char text[64];
    char name[32];
    for (int viewSide = 0; viewSide < 2; ++viewSide) {
        const int side = viewSide == 0 ? m_side : 1 - m_side;
        CParamView2* const* rows = &m_rows[viewSide * 4];
        if (rows[0] != nullptr) {
            rows[0]->SetLabelText(s->mode == kBattleModeArmy ? (side == 0 ? "攻撃側" : "守備側")
                                                             : (viewSide == 0 ? "自軍" : "敵軍"));
            const char* army = s->setup != nullptr ? s->setup->GetArmyName(side * 10) : "";
            CutArmyName(army != nullptr ? army : "", name, sizeof(name));
            std::snprintf(text, sizeof(text), "%s軍", name);
            rows[0]->SetValueText(text);
        }
        for (int army = 0; army < 2; ++army) {
            if (rows[1 + army] != nullptr) {
                rows[1 + army]->SetValueInt(SideTroops(side, army));
            }
        }
    }
    const char* terrain = "";
    if (s->mode != kBattleModeArmy) {
        terrain = s->mapId == 45 ? "平野" : s->mapId == 46 ? "湿地" : s->mapId == 47 ? "山岳" : "";
    } else if (s->setup != nullptr) {
        // Side 1 defends, so its commander's city names the place of the battle, whichever side
        // the viewer has.
        const CPerson* p = GetPerson(s->setup->GetCommander(1));
        const CCity* city = p != nullptr ? GetCity(p->GetCityIndex()) : nullptr;
        terrain = city != nullptr ? city->GetName() : "";
    }
    if (CQorvuSurface* t = m_terrainText.GetOwnSurface()) {
        t->Clear();
        PutCanvasText(t, Rect{0, 0, kTerrainText.w, kTerrainText.h}, terrain, kCentred, a);
    }
    const CHisaku* plan = m_plan >= 0 && m_plan < kPlanCount ? GetHisakuTable()->GetHisaku(m_plan) : nullptr;
    // The plan's name alone; no plan leaves the plate bare.
    if (CQorvuSurface* t = m_planText.GetOwnSurface()) {
        t->Clear();
        if (plan != nullptr && plan->IsValid()) {
            PutCanvasText(t, Rect{0, 0, kPlanText.w, kPlanText.h}, plan->GetName(), kCentred, a);
        }
    }
}

// Notes how, when and where a window opened from the council was closed, for
// IsSecondHalfOfClosingClick to compare with the next click. It must run right after the window
// returns, while the last input is still the one that closed it.
void CCouncilSceneManager::NoteNestedWindowClosed()
{
    const CQorvuDisplayManager* display = GetDisplayManager();
    const InputMessage last = display != nullptr ? display->GetLastInput() : InputMessage();
    m_nestedClosed = last.message == WM_LBUTTONUP ? 1 : 0; // closed by a click, not by a key
    m_nestedClosedAt = host::TimeGetTime();
    m_nestedClosedPoint = FieldPoint{last.x, last.y};
}

bool CCouncilSceneManager::IsSecondHalfOfClosingClick(const ViewEvent& event) const
{
    // The second press comes within the double-click time of the first and is released after it.
    return m_nestedClosed != 0 && host::TimeGetTime() - m_nestedClosedAt <= 2 * host::GetDoubleClickTime() &&
           std::abs(event.x - m_nestedClosedPoint.x) <= host::kDoubleClickWidth / 2 &&
           std::abs(event.y - m_nestedClosedPoint.y) <= host::kDoubleClickHeight / 2;
}

void CCouncilSceneManager::OnEvent(ViewEvent& event)
{
    if (event.code != kEventClick) {
        CQorvuDialog::OnEvent(event);
        return;
    }
    if (IsSecondHalfOfClosingClick(event)) {
        m_nestedClosed = 0;
        return;
    }
    // Whatever the click was, the note is used up by it, so at most one click is dropped for each
    // closed window.
    m_nestedClosed = 0;
    const int control = event.id - m_setup.idBase;
    switch (control) {
    case kPlanButton:
        if (m_online != 0) {
            PickOnlinePlan();
        } else {
            // The plan dialog's frame lies under the council's plates and words: it steps aside
            // as for its unit lists.
            StepAside();
            m_plan =
                GetBattlePlanDialog().PickForceBattleHisaku(SideCommanderForce(GetBattleState(), m_side), m_plan, 0);
            StepBack();
        }
        NoteNestedWindowClosed();
        Draw();
        return;
    case kUnitsMine:
    case kUnitsOther:
        ShowUnitList(control == kUnitsMine ? 0 : 1);
        NoteNestedWindowClosed();
        return;
    case kMineMain:
    case kMineReinforcements:
    case kOtherMain:
    case kOtherReinforcements:
        SetTab(control >= kOtherMain ? 1 : 0, (control - kMineMain) & 1);
        return;
    case kLookAtField:
        LookAtField();
        return;
    default:
        break;
    }
    CQorvuDialog::OnEvent(event);
}

// Hides the council and runs a frame loop of its own in which only the camera and the overview
// move. It ends on a click without a drag, another leaving key, the overview's own closing, the
// script's word or the application quitting. Afterwards the input root, the overview, the frame
// time and the dim are put back before the council shows again.
void CCouncilSceneManager::LookAtField()
{
    StepAside();
    // The council's own dim is lifted so the field is seen as it is, and put back under the fade.
    CQorvuSpriteScreen* top = GetTopScreen();
    CQorvuScreenEffect* dim = IsDimming() != 0 && top != nullptr ? &top->GetScreenEffect(0) : nullptr;
    // The dim's level is read before it is ended, because restoring it later needs the same level.
    // The restoring Begin takes 0 ms, so the field is dark again at once beneath the council.
    const int32_t dimLevel = dim != nullptr ? dim->m_targetLevel : 0;
    if (dim != nullptr) {
        dim->End(kFieldUndimMs, 0);
    }
    CView* scene = m_owner != nullptr ? m_owner : GetBattleSceneManager();
    CImageSprite hint;
    // Centred over the screen: a width of 1024 gives (1024 - 640) / 2 = 192. On a screen narrower
    // than the hint it starts at 0 rather than off the left edge.
    const int32_t hintX = (ScreenWidth() - kFieldHintRect.w) / 2;
    if (scene != nullptr && MakeOwnPart(hint, FieldPoint{hintX > 0 ? hintX : 0, kFieldHintRect.y}, kFieldHintPriority,
                                        Size{kFieldHintRect.w, kFieldHintRect.h}, scene, m_setup.allocator) != 0) {
        if (CQorvuSurface* c = hint.GetOwnSurface()) {
            c->FillRect(Rect{0, 0, kFieldHintRect.w, kFieldHintRect.h}, 0, 0xC0201408);
            PutCanvasText(c, Rect{0, 0, kFieldHintRect.w, kFieldHintRect.h}, kFieldHintText, kCentred,
                          m_setup.allocator);
        }
    }
    BattleState* s = GetBattleState();
    // Presses before the look are forgotten: only a new one ends it.
    for (int key : kFieldLeaveKeys) {
        (void)IsKeyDown(key);
    }
    // The battle's overview becomes the council's map meanwhile: its back button in place of the
    // retreat and the menu, which must not be offered before the battle.
    CBtlMiniMapWindow* overview = GetBattleMiniMapWindow();
    if (overview != nullptr && overview->IsBuilt() == 0) {
        overview = nullptr;
    }
    const int overviewShown = overview != nullptr && overview->IsVisible() ? 1 : 0;
    // The council, hidden, keeps the input root; the overview takes the pointer meanwhile, so its
    // zoom and back buttons and its map answer (the other battle windows stay deaf before the battle).
    CQorvuDisplayManager* display = GetDisplayManager();
    CView* const savedRoot = display != nullptr ? display->GetInputRoot() : nullptr;
    if (overview != nullptr) {
        overview->OpenAsCouncilMap();
        if (display != nullptr) {
            display->SetInputRoot(overview);
        }
    }
    ResetCameraScroll();
    bool leftWasHeld = false;
    bool pressOnOverview = false;
    uint32_t last = host::TimeGetTime();
    for (int pass = 0;; ++pass) {
        if (FrameStep() != 0) {
            break; // the application is quitting
        }
        // Its back button or a right click on it closed the council map: the look is over.
        if (overview != nullptr && overview->IsCouncilMap() == 0) {
            break;
        }
        const uint32_t now = host::TimeGetTime();
        s->frameTime = int32_t(now - last);
        last = now;
        // Only the view moves: no tick runs, so the battle stays where the council found it.
        StepBattleCamera(s->frameTime);
        // The left button drags the ground; let go without a drag, it was a click and ends the look.
        // A press on the overview is the overview's: it neither drags the ground nor ends the look.
        const int left = IsKeyDown(VK_LBUTTON);
        const bool leftHeld = left < 0;
        // A press is noticed in two ways: the button is held now and was not in the last pass, or
        // the low bit tells of a press since the last query. The second catches a press and
        // release that both fell between two passes. Where the cursor stands at that moment
        // decides to whom the press belongs.
        if ((leftHeld && !leftWasHeld) || (left & 1) != 0) {
            pressOnOverview =
                overview != nullptr && overview->IsVisible() && overview->ContainsPoint(GetCursorClientPos()) != 0;
        }
        // Counts on the release, not on the press, since only then is it known whether the ground
        // was dragged. Down in pass 5 and up in pass 8 without a drag ends the look in pass 8; a
        // quick tap between passes 5 and 6 is seen in pass 6 through the low bit.
        const bool clicked =
            !pressOnOverview && !leftHeld && (leftWasHeld || (left & 1) != 0) && GetCameraScroll().dragged == 0;
        leftWasHeld = leftHeld;
        ScrollCameraByMouse(s->frameTime, 1, leftHeld && !pressOnOverview ? 1 : 0);
        // Cleared only after the click test above. If it went earlier, letting go of a press on
        // the overview would count as a click on the field.
        if (!leftHeld) {
            pressOnOverview = false;
        }
        // The overview's frame follows the view.
        if (overview != nullptr) {
            // The frame time is signed, so a negative one is raised to 0 before the cast instead
            // of becoming a huge time.
            overview->Update(uint32_t(s->frameTime > 0 ? s->frameTime : 0));
        }
        // Any other of the keys pressed since the last pass, however short, ends it too.
        bool pressed = clicked;
        for (int key : kFieldLeaveKeys) {
            // The key is queried before the earlier result is looked at, so each key's press bit
            // is read in each pass and none is left over. The left button is skipped because it
            // was already read above, and its click has been judged there.
            pressed = (key != VK_LBUTTON && (IsKeyDown(key) & 1) != 0) || pressed;
        }
        // The script is called after the camera and the overview have moved, and a nonzero answer
        // ends the look. While one is set, the wait for the mouse buttons' release further down is
        // skipped too.
        if (s_fieldLookPass != nullptr && s_fieldLookPass(*this, pass) != 0) {
            break;
        }
        if (pressed) {
            break;
        }
    }
    ResetCameraScroll();
    while (s_fieldLookPass == nullptr && (IsKeyDown(VK_LBUTTON) < 0 || IsKeyDown(VK_RBUTTON) < 0)) {
        if (FrameStep() != 0) {
            break; // the release must not press what the council shows under the pointer
        }
    }
    hint.Release();
    if (overview != nullptr) {
        if (display != nullptr) {
            display->SetInputRoot(savedRoot);
        }
        overview->CloseCouncilMap();
        // The overview goes back to the visibility it had before the look, so one that was hidden
        // does not stay on the screen.
        overview->SetVisible(overviewShown);
    }
    // The last pass's time must not remain in the shared battle state, where code reading it
    // afterwards would count it as time passed.
    s->frameTime = 0;
    if (dim != nullptr) {
        dim->Begin(0, m_setup.priority - 1, dimLevel, 0);
    }
    StepBack();
    // Out of the dark over a second.
    if (CQorvuScreenEffect* fade = WaitingEffect(); fade != nullptr && m_waitingDim == 0) {
        fade->Begin(0, kWaitingDimPriority, kFieldFadeLevel, 0);
        fade->m_level = kFieldFadeLevel; // dark at once: the end starts from the level it finds
        fade->End(kFieldFadeMs, 0);
    }
}

void CCouncilSceneManager::EndOk()
{
    // Online, the confirm button does not close the council. ConfirmOnline sends the plan, and the
    // dialog ends only once the opponent's notice is in.
    if (m_online != 0) {
        ConfirmOnline();
        return;
    }
    BattleState* s = GetBattleState();
    if (CQorvuStrNarButton* b = m_controls[kCommentary]; b != nullptr && IsAdviceMode(s)) {
        const int on = (b->m_flags & ViewFlags::kLatched) != 0 ? 1 : 0;
        GetGameOptions().SetBattleCommentarySetting(on);
        // A failed save is logged and nothing more: the choice still holds for this battle through
        // tutorialSwitch.
        if (!SaveSystemData()) {
            LogLine("council: the battle commentary option could not be saved\n");
        }
        s->tutorialSwitch = on;
    }
    CQorvuDialog::EndOk();
}

// The question depends on the kind of battle, and a no leaves the council open. If its text is
// missing or empty, nothing is asked and the council is cancelled directly.
void CCouncilSceneManager::EndCancel()
{
    const int question = GetBattleState()->mode == kBattleModeCpuMatch ? kCpuMatchCancelQuestion : kCancelQuestion;
    const char* text = GetWorldMessageText(question);
    if (text != nullptr && text[0] != '\0' && AskYesNo(text) == 0) {
        return;
    }
    StopBgm(); // the council's music: no battle follows
    CQorvuDialog::EndCancel();
}

// ---- The online exchange.

void CCouncilSceneManager::PickOnlinePlan()
{
    // Offers the user's plans in a list with the current one already marked. Plans missing from
    // the table are left out, so n may be less than m_userPlanCount, and with no rows the list is
    // not opened.
    CHisakuElement* table = GetHisakuTable();
    PickItem items[kUserPlansMost];
    int n = 0;
    for (int k = 0; k < m_userPlanCount; ++k) {
        CHisaku* h = table != nullptr ? table->GetHisaku(m_userPlans[k]) : nullptr;
        if (h == nullptr) {
            continue;
        }
        InitPickItem(items[n]);
        items[n].object = h;
        items[n].selected = m_userPlans[k] == m_plan ? 1 : 0;
        ++n;
    }
    if (n == 0) {
        return;
    }
    SortListRows(items, n, GetHisakuListColumn(kPlanReadingColumn), 1);
    PickState state;
    ResetPickState(state);
    ovgl::IMemoryAllocator* a = m_setup.allocator != nullptr ? m_setup.allocator : ovgl::GetRootAllocator();
    StepAside(); // the list covers the countdown anyway
    const int32_t picked =
        RunSelectionFlow(nullptr, state, kPickModeList, kPlanListType, items, uint32_t(n), 1, 1, 0,
                         GetHisakuPickPages(), kPlanListLayer, kPlanListFrame, a, a, -1, 0, nullptr, 0);
    StepBack();
    if (picked < 0) {
        return; // left without a pick: the plan stays
    }
    // Sorting has moved the rows, so a row's index no longer matches m_userPlans. The picked row
    // is traced back by its object pointer instead. The table cannot be null here, since without
    // it there would have been no rows.
    for (int i = 0; i < n; ++i) {
        if (items[i].selected == 0) {
            continue;
        }
        for (int k = 0; k < m_userPlanCount; ++k) {
            if (table->GetHisaku(m_userPlans[k]) == items[i].object) {
                m_plan = m_userPlans[k];
                return;
            }
        }
    }
}

// Returns 0 and changes nothing while the notice has not arrived. An arrived one is copied into
// the members and then wiped, so the same buffer cannot be taken twice. The plan is stored as it
// came; RunWarCouncil accepts it only from 0 to 19.
int CCouncilSceneManager::TakeNotice(uint8_t* notice)
{
    if (notice[kNoticeArrivedAt] == 0) {
        return 0;
    }
    m_presetFlag = notice[kNoticePresetAt] != 0 ? 1 : 0;
    // Both programs must fight the same battle: the opponent's side takes the plan he sent.
    m_opponentPlan = int32_t(host::ReadLE32(notice + kNoticePlanAt));
    std::memset(notice, 0, kCouncilNoticeBytes);
    return 1;
}

// Reached from the confirm button or from OnChoiceTimeOut. The plan is sent once, guarded by
// m_sent. If the reply already carries the opponent's notice the council ends here; if not,
// polling starts, and the waiting message and the dim appear.
void CCouncilSceneManager::ConfirmOnline()
{
    if (CQorvuNarButton* ok = m_buttons[kButtonFirst]) {
        EnableWithNarration(ok, false);
    }
    if (CQorvuStrNarButton* plan = m_controls[kPlanButton]) {
        EnableWithNarration(plan, false, MessageNarration(kPlanNarration));
    }
    IBattleOnline* online = GetBattleOnline();
    uint8_t notice[kCouncilNoticeBytes] = {};
    if (m_sent == 0) {
        // Marked first: the call steps frames, and a timer must not send it a second time.
        m_sent = 1;
        // The tests run in this order, so nothing is sent without a match record or an opponent.
        // Any of the three failing is treated as a failed send and ends the council.
        if (m_matchRecord == nullptr || online->GetOpponentUserId() == 0 ||
            online->SendCouncilChoice(m_plan, notice) == 0) {
            LogLine("council: the plan could not be sent to the service\n");
            FailOnline(kSendFailed);
            return;
        }
    }
    if (TakeNotice(notice) != 0) {
        CQorvuDialog::EndOk();
        return;
    }
    // m_polling lets the timer, the message and the dim start only once, however often confirming
    // is reached.
    if (m_polling == 0) {
        m_polling = 1;
        SetTimer(kPollTimer, kPollIntervalMs);
        const char* text = GetWorldMessageText(kWaitingMessage);
        CMesWin* messages = GetMessageWindow();
        // The message window is shared, so its setting is changed for this one call and then put
        // back as it was.
        const int32_t noSteps = messages->m_noFrameSteps;
        messages->m_noFrameSteps = 1;
        messages->ShowText(0, text != nullptr ? text : "", nullptr, 0, 0);
        messages->m_noFrameSteps = noSteps;
        m_waitingShown = 1;
        if (CQorvuScreenEffect* dim = WaitingEffect()) {
            dim->Begin(kWaitingDimMs, kWaitingDimPriority, kWaitingDimLevel, 0);
            m_waitingDim = 1;
        }
    }
}

CQorvuScreenEffect* CCouncilSceneManager::WaitingEffect()
{
    CQorvuSpriteScreen* top = GetTopScreen();
    return top != nullptr ? &top->GetScreenEffect(kWaitingEffect) : nullptr;
}

void CCouncilSceneManager::OnTimer(int id, uint32_t periods)
{
    if (m_online == 0) {
        CQorvuDialog::OnTimer(id, periods);
        return;
    }
    switch (id) {
    case kChoiceTimer:
        OnChoiceTimeOut();
        return;
    case kPollTimer:
        OnPoll();
        return;
    case kWaitTimer:
        OnWaitTimeOut();
        return;
    default:
        CQorvuDialog::OnTimer(id, periods);
        return;
    }
}

// When the time runs out with the plan not yet confirmed, it is confirmed as it stands, but not
// under another active window: then the timer comes back after kRetryIntervalMs. If the plan was
// already sent, only the wait's own limit starts, so that limit counts from the end of the choice
// time and not from the confirmation.
void CCouncilSceneManager::OnChoiceTimeOut()
{
    KillTimer(kChoiceTimer);
    const CQorvuNarButton* ok = m_buttons[kButtonFirst];
    const bool okEnabled = ok != nullptr && (ok->m_flags & ViewFlags::kEnabled) != 0 && m_sent == 0;
    if (okEnabled) {
        const CQorvuDisplayManager* d = GetDisplayManager();
        if (d != nullptr && d->GetActiveWindow() != this) {
            SetTimer(kChoiceTimer, kRetryIntervalMs); // a window over the council: once it is gone
            return;
        }
        // The player never confirmed: his plan as it stands.
        if (m_polling == 0) {
            ConfirmOnline();
        }
    }
    // ConfirmOnline may just have failed and changed the state, and then no further timer is set.
    // If it ended the council instead, the timer started here is removed by Close.
    if (m_onlineState == kExchangeOpen) {
        SetTimer(kWaitTimer, int32_t(SecondsParamMs(kWaitSecondsParam)));
    }
}

// The timer is stopped before the service is asked and started again only when no notice came, so
// polls do not overlap. A result of 0 means the service did not answer and breaks the exchange; an
// answer with an empty notice merely means waiting on.
void CCouncilSceneManager::OnPoll()
{
    KillTimer(kPollTimer);
    uint8_t notice[kCouncilNoticeBytes] = {};
    if (GetBattleOnline()->PollCouncilConfirm(notice) == 0) {
        LogLine("council: the service did not answer the poll\n");
        FailOnline(kPeerGone);
        return;
    }
    if (TakeNotice(notice) != 0) {
        KillTimer(kWaitTimer);
        EndWaitingLook();
        CQorvuDialog::EndOk();
        return;
    }
    SetTimer(kPollTimer, kPollIntervalMs);
}

void CCouncilSceneManager::OnWaitTimeOut()
{
    // Both timers stop before the message is shown, so that no poll comes in while the time-out is
    // being reported.
    KillTimer(kWaitTimer);
    KillTimer(kPollTimer);
    LogLine("council: no confirmation came from the opponent\n");
    PlaySoundById(kFailSound);
    const char* text = GetWorldMessageText(kTimedOutMessage);
    GetMessageWindow()->ShowText(0, text != nullptr ? text : "", nullptr, kTimedOutShowMs, 0);
    // Marks the message as the council's own, so that the EndWaitingLook inside FailOnline ends it
    // if it is still open.
    m_waitingShown = 1;
    FailOnline(kPeerGone);
}

// The one way out for a broken exchange. It leaves the dialog's result alone: the state written
// here tells DoModal's caller what happened, so it must be set before the modal loop ends.
void CCouncilSceneManager::FailOnline(int state)
{
    m_onlineState = state;
    KillTimer(kChoiceTimer);
    KillTimer(kPollTimer);
    KillTimer(kWaitTimer);
    EndWaitingLook();
    EndModalLoop();
}

// Called on an arrived notice, on failure and on closing, sometimes one after the other. Each flag
// is cleared before its action, so the dim and the message are ended once, and a message that is
// not the council's is left alone.
void CCouncilSceneManager::EndWaitingLook()
{
    if (m_waitingDim != 0) {
        m_waitingDim = 0;
        if (CQorvuScreenEffect* dim = WaitingEffect()) {
            dim->End(kWaitingCloseMs, 0);
        }
    }
    if (m_waitingShown != 0) {
        m_waitingShown = 0;
        CMesWin* messages = GetMessageWindow();
        if (messages->IsMessageOpen()) {
            messages->EndMessage();
        }
    }
}

// Asks the service, under the loading screen, whether the match still stands. A match that no
// longer does is reported as a disconnect here, so a caller getting 0 need not report it again.
// The loading screen is hidden on both paths.
int ConfirmOnlineMatchStart()
{
    ShowLoadingScreen();
    IBattleOnline* online = GetBattleOnline();
    const int stands = online->IsMatchStanding() != 0 ? 1 : 0;
    if (stands == 0) {
        LogLine("council: the online match no longer stands\n");
        online->ReportDisconnect(kDisconnectNoAnswer);
    }
    HideLoadingScreen();
    return stands;
}

// plans[side] is read as the starting proposal and written only on success; a cancelled or broken
// council returns 0 and leaves both plans as they were. matchRecord matters online, where its
// absence makes the send fail.
int RunWarCouncil(CView* parent, int32_t plans[2], void* matchRecord, int32_t* presetFlag)
{
    if (presetFlag != nullptr) {
        *presetFlag = 0;
    }
    BattleState* s = GetBattleState();
    const bool online = IsOnlineMode(s);
    const int side = GetViewingSide(s) & 1;
    CCouncilSceneManager council;
    DialogSetup setup;
    InitDialogSetup(&setup);
    setup.allocator = ovgl::GetRootAllocator();
    setup.viewId = CCouncilSceneManager::kViewKind;
    setup.width = CCouncilSceneManager::kWidth;
    setup.height = CouncilHeight(ScreenHeight());
    setup.dialogId = CCouncilSceneManager::kDialogId;
    council.Setup(setup);
    council.SetOwner(parent);
    council.Init(side, plans[side]);
    council.SetMatchRecord(matchRecord);
    PlayBgm(kCouncilBgm);
    const int result = council.DoModal();
    // Tested before the result, because a broken exchange has to be reported to the service, while
    // a plain cancel does not.
    if (online && council.GetOnlineState() >= CCouncilSceneManager::kPeerGone &&
        council.GetOnlineState() <= CCouncilSceneManager::kSendFailed) {
        LogLine("council: the online match broke off before the battle\n");
        GetBattleOnline()->ReportDisconnect(kDisconnectNoAnswer);
        return 0;
    }
    if (result == 0) {
        return 0;
    }
    plans[side] = council.GetPlan();
    if (online) {
        const int other = council.GetOpponentPlan();
        // Only an id from 0 to 19 replaces the other side's plan. With anything else, such as the
        // -1 set when the exchange opens, the caller's value stays.
        if (other >= 0 && other < kPlanCount) {
            plans[1 - side] = other;
        }
        if (presetFlag != nullptr) {
            *presetFlag = council.GetPresetFlag();
        }
        if (GetMessageWindow()->IsMessageOpen()) {
            GetMessageWindow()->Close();
        }
    }
    FrameStep();
    FrameStep();
    return 1;
}

// Replaces the unit list of both sides until null is set again. The items belong to the council
// and are valid only during the call.
void SetCouncilUnitListShower(void (*show)(int side, const PickItem* items, int count))
{
    s_unitListShower = show;
}

// The script runs between the council's opening and closing, and null brings the modal loop back.
// The pointer is global, so it stays in force for later councils too.
void SetWarCouncilScript(void (*script)(CCouncilSceneManager& council))
{
    s_script = script;
}

// The callback gets the number of the pass, starting at 0, and returns nonzero to end the look.
// With null, only the player or the application's quitting ends it.
void SetCouncilFieldLookScript(int (*pass)(CCouncilSceneManager& council, int pass))
{
    s_fieldLookPass = pass;
}
