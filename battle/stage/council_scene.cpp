#include "battle/stage/council_scene.h"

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
#include "battle/stage/battle_windows.h"
#include "battle/stage/direction_manager.h"
#include "battle/stage/stage_parts.h"
#include "blit/surface.h"
#include "frontend/startup/pick_state.h"
#include "frontend/startup/selection_flow.h"
#include "game/game.h"
#include "game/system_data.h"
#include "host/bytes.h"
#include "host/clock.h"
#include "host/input.h"
#include "info/hisaku_columns.h"
#include "info/list_column.h"
#include "ovgl/system.h"
#include "platform/err_log_file.h"
#include "platform/frame_step.h"
#include "sound/sound_front.h"
#include "strategy/commands/dialog_controls.h"
#include "strategy/commands/hisaku_dialog.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/face_cache.h"
#include "ui/image/image_bank.h"
#include "ui/message/world_messages.h"
#include "ui/sprite/screen_effect.h"
#include "ui/sprite/sprite_screen.h"
#include "ui/view/display_manager.h"
#include "ui/view/modal_loop.h"
#include "ui/view/view_event.h"
#include "ui/widget/balloon_info.h"
#include "ui/widget/loading_view.h"
#include "ui/widget/message_window.h"
#include "ui/widget/str_button.h"
#include "world/adjust_param.h"
#include "world/city.h"
#include "world/force.h"
#include "world/online_tables.h"
#include "world/person.h"
#include "world/reference_tables.h"

namespace {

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
constexpr uint32_t kWaitingDimPriority = 0x10000FFE;
constexpr int32_t kWaitingDimLevel = 128;
constexpr int32_t kPlanListType = 58, kPlanListFrame = 2, kPlanReadingColumn = 1;
constexpr uint32_t kPlanListLayer = 0x58000;
constexpr int kCountdownMarkers = 11;
constexpr Rect kCountdownText{470, 6, 84, 30};
constexpr Rect kCountdownMarks{430, 36, 165, 8};

// The preference lists of the computer's pick, by side.
constexpr int kAttackerPreference[] = {14, 15, 17, 10, 12, 18, 19, 16, 15, 11};
constexpr int kDefenderPreference[] = {13, 18, 12, 10, 17, 15, 16, 19};

struct RowPlace {
    Rect rect;
};
constexpr Rect kRows[9] = {{24, 15, 270, 36},  {24, 54, 160, 36},  {174, 54, 160, 36},
                           {24, 94, 100, 36},  {674, 15, 270, 36}, {674, 54, 160, 36},
                           {824, 54, 160, 36}, {674, 94, 100, 36}, {72, 406, 220, 36}};
constexpr int kViewX[2][3] = {{44, 144, 244}, {694, 794, 894}};
constexpr int kViewY[2] = {140, 260};
constexpr Rect kPanels[2] = {{34, 130, 316, 255}, {684, 130, 316, 255}};
constexpr Rect kMapArea{354, 46, 312, 316};
// Below its row: the row's place is taken by the army tabs in battles on the strategy map.
constexpr Rect kCommentaryToggle{72, 426, 220, 36};

void (*s_script)(CCouncilSceneManager&) = nullptr;
void (*s_unitListShower)(int, const PickItem*, int) = nullptr;
constexpr int32_t kUnitListType = 24;
constexpr uint32_t kUnitListLayer = 0x58000;

bool IsOnlineMode(const BattleState* s)
{
    return s->mode == kBattleModeOnline1 || s->mode == kBattleModeOnline2;
}

uint32_t SecondsParamMs(int param)
{
    const int v = GetAdjustParamValue(param);
    return v > 0 ? uint32_t(v) * 1000u : 0u;
}

bool IsAdviceMode(const BattleState* s)
{
    return s->sampleFlag != 0 && s->tutorialSwitch != 0 && s->mode != kBattleModeOnline1 &&
           s->mode != kBattleModeOnline2;
}

bool IsUsablePlan(int plan)
{
    if (plan < 0 || plan >= kPlanCount) {
        return false;
    }
    CHisakuElement* table = GetHisakuTable();
    CHisaku* h = table != nullptr ? table->GetHisaku(plan) : nullptr;
    return h != nullptr && h->GetRecord() != nullptr && h->IsValid() && !h->IsFlagged();
}

// The army name cut to 12 bytes, 10 and an ellipsis when longer, at a character boundary.
void CutArmyName(const char* name, char* out, int capacity)
{
    const int length = int(std::strlen(name));
    if (length <= kArmyNameBytes) {
        std::snprintf(out, size_t(capacity), "%s", name);
        return;
    }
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

int ChooseComputerHisaku(int force, int strength, int side)
{
    int32_t held[3];
    if (CollectBattleHisaku(force, held) == 0) {
        return -1;
    }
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

int PickForceBattleHisaku(int force, int current, int variant)
{
    int32_t usable[3];
    if (CollectBattleHisaku(force, usable) == 0) {
        return -1;
    }
    CHisakuCmdDialog dialog;
    DialogSetup setup;
    InitDialogSetup(&setup);
    setup.allocator = ovgl::GetRootAllocator();
    setup.width = 1024;
    setup.height = 390;
    setup.dialogId = 46;
    dialog.Setup(setup);
    dialog.m_dialogOptions = CQorvuDialog::kSecondButton;
    dialog.SetForce(GetForce(force));
    dialog.SetHisakuList(usable);
    dialog.SetPreset(current);
    dialog.SetMode(1);
    (void)variant;
    int pick = current;
    if (dialog.DoModalOver(nullptr) == 1) {
        HisakuUseSelection selection;
        if (dialog.GetSelection(&selection) != 0 && selection.hisaku >= 0) {
            pick = selection.hisaku;
        }
    }
    dialog.DestroyButtons();
    return pick;
}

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

CCouncilPersonView::~CCouncilPersonView()
{
    CCouncilPersonView::ReleaseSprite();
}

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
    return MakeOwnPart(m_tile, FieldPoint{0, 0}, priority, Size{kWidth, kHeight}, this, allocator);
}

void CCouncilPersonView::ReleaseSprite()
{
    m_tile.Release();
    m_unit = nullptr;
}

void CCouncilPersonView::SetVisible(int flag)
{
    // An empty tile never shows.
    const int on = flag != 0 && m_unit != nullptr ? 1 : 0;
    CView::SetVisible(on);
    ShowPart(m_tile, on != 0);
}

void CCouncilPersonView::SetInputEnabled(int flag)
{
    CView::SetInputEnabled(flag != 0 && m_unit != nullptr ? 1 : 0);
}

void CCouncilPersonView::OnMouseLeave()
{
    HideBalloonTooltip();
    CView::OnMouseLeave();
}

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

void CCouncilPersonView::SetUnit(CUnitFormation* unit, int playerSide)
{
    m_unit = unit;
    m_playerSide = playerSide;
    Draw();
    SetVisible(unit != nullptr ? 1 : 0);
}

void CCouncilPersonView::Draw()
{
    CQorvuSurface* c = m_tile.GetOwnSurface();
    if (c == nullptr) {
        return;
    }
    c->Clear();
    if (m_unit == nullptr) {
        return;
    }
    c->FillRect(Rect{0, 0, kWidth, kHeight}, 0, m_playerSide != 0 ? 0xFF203050 : 0xFF502020);
    const CPerson* leader = m_unit->entry.IsBound() ? GetPerson(m_unit->entry.GetLeaderId()) : nullptr;
    PutCanvasFace(c, Rect{3, 3, 84, 66}, m_unit->entry.IsBound() ? m_unit->entry.GetFaceId() : -1);
    const char* name = leader != nullptr ? leader->GetFullName() : GetUnitLeaderFullName(m_unit->entry);
    PutCanvasText(c, Rect{0, 70, kWidth, 20}, name, kCentred, m_allocator);
    char text[32];
    std::snprintf(text, sizeof(text), "%d", m_unit->troops);
    PutCanvasText(c, Rect{0, 90, 56, 20}, text, 1, m_allocator);
    std::snprintf(text, sizeof(text), "%3d", m_unit->GetLeadership());
    PutCanvasText(c, Rect{56, 90, 34, 20}, text, 1, m_allocator);
}

// ---- The council.

CCouncilSceneManager::~CCouncilSceneManager()
{
    CCouncilSceneManager::DestroyButtons();
    FreeMinimap(m_minimap);
    FreeChild(m_contentView, m_canvas, m_setup.allocator);
}

void CCouncilSceneManager::Init(int playerSide, int plan)
{
    m_side = playerSide & 1;
    m_plan = plan;
}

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

void CCouncilSceneManager::Open()
{
    const BattleState* s = GetBattleState();
    m_online = IsOnlineMode(s) ? 1 : 0;
    // Cancel only where the council may be left: an advice battle or the online mode's own
    // battles against the computer; elsewhere a right click still asks.
    m_dialogOptions = kFirstButton;
    if (IsAdviceMode(s) || (s->mode >= kBattleModeOnlineVsCpu && s->mode <= kBattleModeCpuMatch)) {
        m_dialogOptions |= kSecondButton;
    }
    BuildFrame();
    CollectBattleHisaku(SideCommanderForce(s, m_side), m_offered);
    const int force = SideCommanderForce(s, m_side);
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

int CCouncilSceneManager::CountdownSeconds() const
{
    const int32_t left = int32_t(m_choiceDue - host::TimeGetTime());
    return left > 0 ? left / 1000 : 0;
}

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
    CQorvuSurface* c = m_canvas != nullptr ? m_canvas->Surface() : nullptr;
    if (c == nullptr) {
        return;
    }
    c->FillRect(kCountdownText, 0, 0xE0281C12);
    c->FillRect(kCountdownMarks, 0, 0);
    char text[16];
    std::snprintf(text, sizeof(text), "%d", CountdownSeconds());
    PutCanvasText(c, kCountdownText, text, 1, m_setup.allocator);
    const int lit = CountdownMarker();
    const int step = kCountdownMarks.w / kCountdownMarkers;
    for (int k = 0; k < kCountdownMarkers; ++k) {
        if (k == lit) {
            c->FillRect(Rect{kCountdownMarks.x + k * step, kCountdownMarks.y, step - 3, kCountdownMarks.h}, 0,
                        0xFFE8C060);
        }
    }
}

void CCouncilSceneManager::Close()
{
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
    FreeChild(m_contentView, m_canvas, m_setup.allocator);
    CQorvuDialog::Close();
}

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
            ShowCouncilGuideMessages(s->mode != kBattleModeArmy ? 1 : 0);
        }
        if (s_script != nullptr) {
            s_script(*this);
        } else {
            RunModalLoop(1);
        }
    }
    Close();
    return m_dialogResult;
}

void CCouncilSceneManager::CreateButtons()
{
    CQorvuDialog::CreateButtons();
    if (m_contentView == nullptr || m_controls[kPlanButton] != nullptr) {
        return;
    }
    const BattleState* s = GetBattleState();
    const bool online = s->mode == kBattleModeOnline1 || s->mode == kBattleModeOnline2;
    const uint32_t p = m_setup.priority + 4;
    ovgl::IMemoryAllocator* a = m_setup.allocator;
    const CHeldButtonImageSets held;
    if (m_canvas == nullptr && (m_canvas = MakeView<CStageCanvas>(m_setup.allocator)) != nullptr) {
        // The advisor's guide picture is decoded into a shared surface: the canvas he speaks over
        // keeps its own.
        m_canvas->Create(m_setup.priority + 3, m_setup.allocator, m_contentView, Rect{0, 0, kWidth, kHeight},
                         IsAdviceMode(s) && !online ? 0 : 1);
    }
    // The battlefield's overview, centred in the map area over the canvas; without it the area's
    // plain ground stays.
    const MinimapSetup overview{m_setup.priority + 4, m_contentView, a, kMapArea.x + (kMapArea.w - kMinimapSide) / 2,
                                kMapArea.y + (kMapArea.h - kMinimapSide) / 2};
    if (BuildMinimap(s->mapId, m_minimap, overview) != 0) {
        DrawMinimap(m_minimap);
    } else {
        FreeMinimap(m_minimap);
    }
    m_controls[kPlanButton] = MakeTextButton(a, Id(kPlanButton), p, m_contentView, Rect{422, 372, 180, 40}, "秘策選択");
    if (!online) {
        m_controls[kUnitsMine] =
            MakeTextButton(a, Id(kUnitsMine), p, m_contentView, Rect{130, 94, 120, 36}, "部隊一覧");
        m_controls[kUnitsOther] =
            MakeTextButton(a, Id(kUnitsOther), p, m_contentView, Rect{780, 94, 120, 36}, "部隊一覧");
    }
    if (IsAdviceMode(s) && !online) {
        // The battle commentary: the toggle starts from the option and is stored when confirmed.
        if (CQorvuStrNarButton* b = MakeTextButton(a, Id(kCommentary), p, m_contentView, kCommentaryToggle, "戦闘解説を表示する")) {
            b->m_flags |= ViewFlags::kToggle;
            m_controls[kCommentary] = b;
        }
    }
    if (s->mode == kBattleModeArmy) {
        const Rect tabs[4] = {{34, 388, 80, 32}, {118, 388, 80, 32}, {684, 388, 80, 32}, {768, 388, 80, 32}};
        for (int k = 0; k < 4; ++k) {
            m_controls[kMineMain + k] =
                MakeTextButton(a, Id(kMineMain + k), p, m_contentView, tabs[k], (k & 1) == 0 ? "主軍" : "援軍");
        }
        m_controls[kLookAtField] =
            MakeTextButton(a, Id(kLookAtField), p, m_contentView, Rect{462, 10, 100, 32}, "確認");
    }
    for (int side = 0; side < 2; ++side) {
        for (int k = 0; k < kOfficerViews; ++k) {
            CCouncilPersonView* v = MakeView<CCouncilPersonView>(a);
            if (v == nullptr) {
                continue;
            }
            const Rect r{kViewX[side][k % 3], kViewY[k / 3], CCouncilPersonView::kWidth, CCouncilPersonView::kHeight};
            v->Create(Id(0x100 + side * kOfficerViews + k), p + 1, a, m_contentView, r);
            m_views[side][k] = v;
        }
    }
}

void CCouncilSceneManager::DestroyButtons()
{
    for (CQorvuStrNarButton*& b : m_controls) {
        FreeChild(m_contentView, b, m_setup.allocator);
    }
    CQorvuDialog::DestroyButtons();
}

int CCouncilSceneManager::AttachSprites()
{
    if (m_contentView != nullptr) {
        if (m_contentView->m_parent == this) {
            RemoveChild(m_contentView);
        }
        AddChild(m_contentView);
    }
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
    if (m_minimap.visible != 0) {
        m_minimap.sprite.SetVisible(flag);
    }
    if (m_canvas != nullptr) {
        m_canvas->SetVisible(flag);
    }
    for (auto& side : m_views) {
        for (CCouncilPersonView* v : side) {
            if (v != nullptr) {
                v->SetVisible(flag);
            }
        }
    }
}

CQorvuStrNarButton* CCouncilSceneManager::Button(int control) const
{
    return unsigned(control) < 10u ? m_controls[control] : nullptr;
}

void CCouncilSceneManager::SetTab(int side, int tab)
{
    if (tab == 1 && !SideHasOddArmyUnit(side & 1)) {
        return;
    }
    m_tab[side & 1] = tab & 1;
    FillOfficers(side & 1);
}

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
    if (s_unitListShower != nullptr) {
        s_unitListShower(side, items.data(), int(items.size()));
        return;
    }
    if (items.empty()) {
        return;
    }
    PickState state;
    ResetPickState(state);
    ovgl::IMemoryAllocator* a = m_setup.allocator != nullptr ? m_setup.allocator : ovgl::GetRootAllocator();
    RunSelectionFlow(nullptr, state, kPickModeList, kUnitListType, items.data(), uint32_t(items.size()), 0, 0, 0,
                     nullptr, kUnitListLayer, kPlanListFrame, a, a, -1, 0, nullptr, 0);
}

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

void CCouncilSceneManager::Draw()
{
    CQorvuSurface* c = (m_canvas != nullptr ? m_canvas->Surface() : nullptr);
    if (c == nullptr) {
        return;
    }
    const BattleState* s = GetBattleState();
    ovgl::IMemoryAllocator* a = m_setup.allocator;
    c->Clear();
    // Plates under everything written: text is blended, and on a clear pixel it would not show.
    for (const Rect& panel : kPanels) {
        c->FillRect(panel, 0, 0xB0101820);
    }
    c->FillRect(kMapArea, 0, 0xC0182418);
    for (int row = 0; row < 8; ++row) {
        if (s->mode == kBattleModeArmy || (row != 2 && row != 6)) {
            c->FillRect(kRows[row], 0, 0xE0281C12);
        }
    }
    char text[64];
    char name[32];
    for (int viewSide = 0; viewSide < 2; ++viewSide) {
        const int side = viewSide == 0 ? m_side : 1 - m_side;
        const Rect* rows = &kRows[viewSide * 4];
        const char* label =
            s->mode == kBattleModeArmy ? (side == 0 ? "攻撃側" : "守備側") : (viewSide == 0 ? "自軍" : "敵軍");
        PutCanvasText(c, Rect{rows[0].x, rows[0].y, 90, rows[0].h}, label, 0, a);
        const char* army = s->setup != nullptr ? s->setup->GetArmyName(side * 10) : "";
        CutArmyName(army != nullptr ? army : "", name, sizeof(name));
        std::snprintf(text, sizeof(text), "%s軍", name);
        PutCanvasText(c, Rect{rows[0].x + 90, rows[0].y, rows[0].w - 90, rows[0].h}, text, 0, a);
        std::snprintf(text, sizeof(text), "主軍 %d", SideTroops(side, 0));
        PutCanvasText(c, rows[1], text, 0, a);
        if (s->mode == kBattleModeArmy) {
            std::snprintf(text, sizeof(text), "援軍 %d", SideTroops(side, 1));
            PutCanvasText(c, rows[2], text, 0, a);
        }
        PutCanvasText(c, rows[3], "武将", 0, a);
    }
    const char* terrain = "";
    if (s->mode != kBattleModeArmy) {
        terrain = s->mapId == 45 ? "平野" : s->mapId == 46 ? "湿地" : s->mapId == 47 ? "山岳" : "";
    } else if (s->setup != nullptr) {
        const CPerson* p = GetPerson(s->setup->GetCommander(1));
        const CCity* city = p != nullptr ? GetCity(p->GetCityIndex()) : nullptr;
        terrain = city != nullptr ? city->GetName() : "";
    }
    PutCanvasText(c, Rect{kMapArea.x, kMapArea.y + 8, kMapArea.w, 30}, terrain, kCentred, a);
    const CHisaku* plan = m_plan >= 0 && m_plan < kPlanCount ? GetHisakuTable()->GetHisaku(m_plan) : nullptr;
    std::snprintf(text, sizeof(text), "秘策：%s", plan != nullptr && plan->IsValid() ? plan->GetName() : "なし");
    PutCanvasText(c, Rect{kMapArea.x, kMapArea.y + kMapArea.h - 40, kMapArea.w, 30}, text, kCentred, a);
}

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
    m_nestedClosed = 0;
    const int control = event.id - m_setup.idBase;
    switch (control) {
    case kPlanButton:
        if (m_online != 0) {
            PickOnlinePlan();
        } else {
            m_plan = PickForceBattleHisaku(SideCommanderForce(GetBattleState(), m_side), m_plan, 0);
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
        // The battlefield until a click or a key, then the council again.
        SetVisible(0);
        while (WaitForClickOrTimeout() != 0) {
        }
        SetVisible(1);
        return;
    default:
        break;
    }
    CQorvuDialog::OnEvent(event);
}

void CCouncilSceneManager::EndOk()
{
    if (m_online != 0) {
        ConfirmOnline();
        return;
    }
    BattleState* s = GetBattleState();
    if (CQorvuStrNarButton* b = m_controls[kCommentary]; b != nullptr && IsAdviceMode(s)) {
        const int on = (b->m_flags & ViewFlags::kLatched) != 0 ? 1 : 0;
        GetGameOptions().SetBattleCommentarySetting(on);
        if (!SaveSystemData()) {
            LogLine("council: the battle commentary option could not be saved\n");
        }
        s->tutorialSwitch = on;
    }
    CQorvuDialog::EndOk();
}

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
    if (RunSelectionFlow(nullptr, state, kPickModeList, kPlanListType, items, uint32_t(n), 1, 1, 0,
                         GetHisakuPickPages(), kPlanListLayer, kPlanListFrame, a, a, -1, 0, nullptr, 0) < 0) {
        return; // left without a pick: the plan stays
    }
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
    if (m_polling == 0) {
        m_polling = 1;
        SetTimer(kPollTimer, kPollIntervalMs);
        const char* text = GetWorldMessageText(kWaitingMessage);
        CMesWin* messages = GetMessageWindow();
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
    if (m_onlineState == kExchangeOpen) {
        SetTimer(kWaitTimer, int32_t(SecondsParamMs(kWaitSecondsParam)));
    }
}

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
    KillTimer(kWaitTimer);
    KillTimer(kPollTimer);
    LogLine("council: no confirmation came from the opponent\n");
    PlaySoundById(kFailSound);
    const char* text = GetWorldMessageText(kTimedOutMessage);
    GetMessageWindow()->ShowText(0, text != nullptr ? text : "", nullptr, kTimedOutShowMs, 0);
    m_waitingShown = 1;
    FailOnline(kPeerGone);
}

void CCouncilSceneManager::FailOnline(int state)
{
    m_onlineState = state;
    KillTimer(kChoiceTimer);
    KillTimer(kPollTimer);
    KillTimer(kWaitTimer);
    EndWaitingLook();
    EndModalLoop();
}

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

int RunWarCouncil(CView* parent, int32_t plans[2], void* matchRecord, int32_t* presetFlag)
{
    (void)parent;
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
    setup.width = CCouncilSceneManager::kWidth;
    setup.height = CCouncilSceneManager::kHeight;
    setup.dialogId = CCouncilSceneManager::kDialogId;
    council.Setup(setup);
    council.Init(side, plans[side]);
    council.SetMatchRecord(matchRecord);
    PlayBgm(kCouncilBgm);
    const int result = council.DoModal();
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

void SetCouncilUnitListShower(void (*show)(int side, const PickItem* items, int count))
{
    s_unitListShower = show;
}

void SetWarCouncilScript(void (*script)(CCouncilSceneManager& council))
{
    s_script = script;
}
