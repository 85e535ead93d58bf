/*
 * Builds and runs four modal list windows that add text panels, and in two cases bars, above the
 * rows of CListBase. A Create...Window function hands its arguments to RunSpecialListBase, which
 * prepares the row source, puts the list object on the stack and lets RunListBase call the class's
 * Create. Create first builds the base list, then places its extras relative to m_listRect.
 * ReleaseSprite takes these extras down before the base's own parts, and the destructors run it as
 * well. What the panels show comes from the pick state, the game options and the world tables.
 */
#include "info/special_list_bases.h"

#include <algorithm>

#include "blit/surface.h"
#include "game/game.h"
#include "game/game_options.h"
#include "info/hisaku_columns.h"
#include "info/list_window_create.h"
#include "info/online_card_columns.h"
#include "info/person_columns.h"
#include "info/pick_state.h"
#include "info/result_columns.h"
#include "ovgl/system.h"
#include "platform/err_log_file.h"
#include "platform/ring_string_buffer.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/image_sprite.h"
#include "ui/sprite/screen_effect.h"
#include "ui/sprite/sprite.h"
#include "ui/sprite/sprite_screen.h"
#include "ui/view/display_manager.h"
#include "ui/view/modal_loop.h"
#include "ui/view/view_objects.h"
#include "ui/widget/image_button.h"
#include "ui/widget/message_window.h"
#include "ui/widget/param_view.h"
#include "world/adjust_param.h"
#include "world/district.h"
#include "world/force.h"
#include "world/game_data.h"
#include "world/hisaku_ids.h"
#include "world/online_tables.h"
#include "world/person.h"
#include "world/player_port.h"
#include "world/progress_port.h"
#include "world/reference_tables.h"

namespace {

constexpr int32_t kBandLowering = 32;
// Added to the window's priority for panels and bar frames; the filled part of a bar gets one
// more, which sets it apart from its frame.
constexpr uint32_t kPanelLayer = 0x1000;
constexpr int kBarFrameFirst = 795;
constexpr int kBarFirst = 792;
constexpr int kBarSets[] = {151, 152};
constexpr int kHintMessage = 5244;

bool s_hintShown = false; // in memory only: every start of the program shows it once

struct IdRange {
    int first, last;
};
// Both ends are inclusive, so at most 800 + 100 + 50 = 950 ids are looked at.
constexpr IdRange kCountedIds[] = {{0, 799}, {800, 899}, {1300, 1349}};

// Returns null when the panel can't be allocated. Callers store the result as it is, so a later
// use of a stored panel has to test it, as FreePanel does. The new panel becomes a child of
// parent, but the caller's slot is what it is freed through.
CParamView2* MakePanel(ovgl::IMemoryAllocator* allocator, CView* parent, uint32_t priority, const Rect& rect,
                       const ParamViewStyle& style, const char* text)
{
    CParamView2* panel = NewViewObject<CParamView2>(allocator);
    if (panel == nullptr) {
        return nullptr;
    }
    panel->Create(rect, allocator, 0, priority, style, parent);
    panel->SetLabelText(text);
    parent->AddChild(panel);
    return panel;
}

// Draws images into a surface of its own and shows that surface through the bar's sprite. The
// caller keeps both the view and the surface and gives them back together through FreeBar. With no
// width it returns before touching *surface, so the caller's slot must already hold null, as the
// member initialisers see to.
CView* MakeBar(ovgl::IMemoryAllocator* allocator, CView* parent, uint32_t priority, const Rect& rect, int first,
               CQorvuSurface** surface)
{
    if (rect.w <= 0) {
        return nullptr;
    }
    CView* bar = NewViewObject<CView>(allocator);
    if (bar == nullptr) {
        return nullptr;
    }
    PlaceView(bar, allocator, 0, priority, parent, rect);
    *surface = nullptr;
    DrawImageFrame(first, first + 2, surface, Rect{0, 0, rect.w, rect.h}, 0, allocator, BlitOp::Blend);
    bar->CreateSprite(Rect{0, 0, rect.w, rect.h});
    // Either one can be missing; the bar is then still added as a child, but without a picture.
    if (bar->m_sprite != nullptr && *surface != nullptr) {
        bar->m_sprite->m_desc.source = *surface;
        bar->SetSpriteSourceRect(Rect{0, 0, rect.w, rect.h});
    }
    parent->AddChild(bar);
    return bar;
}

// Takes the slot by reference and nulls it, so a second call does nothing. That matters because
// ReleaseSprite can run on its own and again from the destructor.
void FreePanel(CListBase& list, CParamView2*& panel)
{
    if (panel != nullptr) {
        list.RemoveChild(panel);
        DeleteViewObject(list.m_listAllocator, panel);
        panel = nullptr;
    }
}

void FreeBar(CListBase& list, CView*& bar, CQorvuSurface*& surface)
{
    if (bar != nullptr) {
        if (bar->m_sprite != nullptr) {
            // The sprite only borrows the surface. The link is cut before the view is deleted, and
            // the surface itself goes last.
            bar->m_sprite->m_desc.source = nullptr;
        }
        list.RemoveChild(bar);
        DeleteViewObject(list.m_listAllocator, bar);
        bar = nullptr;
    }
    // Outside the test for the bar, so a surface is released even where its view is already gone.
    DeleteSurface(surface);
    surface = nullptr;
}

constexpr int kBalanceActivationGoal = 424;
constexpr int kActivationTotalWord = 130; // game block byte 520, bits 0-12
constexpr int kCostWarningColour = 1;

// The list variants share one run: source, bind, build, modal loop, result.
template <class Base>
int RunSpecialListBase(const char* what, const ListColumnPage* pages, PickItem* items, uint32_t count, int minimum,
                       int maximum, int buttonMode, int layer, int closeStyle, ovgl::IMemoryAllocator* allocator,
                       ListColumnGetter getColumn, CView* parent, int dim, void (*opened)(CListBase&))
{
    // A null items pointer is accepted for an empty list, that is with count 0; with rows to show
    // it ends the call with -1 before anything is built.
    if (pages == nullptr || (items == nullptr && count != 0)) {
        LogLine(FormatScratchString(GetScratchRing(), "%s list: no pages or items\n", what));
        return -1;
    }
    ListSource source;
    // The flag after buttonMode is 1 when more than one row may be picked or the button mode is 1.
    // With maximum 1 and mode 0 it is 0; with maximum 3 it is 1 in any mode.
    InitListSource(&source, items, count, minimum, maximum, buttonMode, maximum > 1 || buttonMode == 1 ? 1 : 0,
                   getColumn, pages);
    BindListSource(&source, allocator != nullptr ? allocator : ovgl::GetRootAllocator());
    // Carries Create's arguments through the void pointer, since the lambda below captures
    // nothing. The allocator is read from the source after BindListSource, so the fallback to the
    // root allocator has been applied before the list is built.
    struct Build {
        int minimum, maximum, mode, layer, closeStyle;
        ovgl::IMemoryAllocator* allocator;
    } b{minimum, maximum, buttonMode, layer, closeStyle, source.allocator};
    // Declared after source and therefore destroyed before it: the list keeps pointing at a live
    // source during its whole teardown.
    Base list(&source);
    return RunListBase(
        list, source, parent, layer,
        [](CListBase& l, void* c) {
            // The cast back to Base selects the derived class's six-argument Create, which in turn
            // calls the base's with its own extra values.
            const Build& x = *static_cast<const Build*>(c);
            return static_cast<Base&>(l).Create(x.allocator, x.minimum, x.maximum, x.mode, uint32_t(x.layer),
                                                x.closeStyle);
        },
        &b, opened, dim, 1);
}

} // namespace

// An id counts towards known only after it has counted towards total, so known can't exceed total.
// Both outputs are reset first, so the caller needn't clear them.
void CountKnownPersons(int32_t* total, int32_t* known)
{
    *total = 0;
    *known = 0;
    for (const IdRange& range : kCountedIds) {
        for (int id = range.first; id <= range.last; ++id) {
            const CPerson* p = GetPerson(id);
            if (p == nullptr || !p->IsValid()) {
                continue;
            }
            ++*total;
            *known += GetProgressPort().IsPersonKnown(id) ? 1 : 0;
        }
    }
}

// Multiplies the width per officer by the known count and cuts off the fraction. With 800 counted
// and 200 known this is 0.5 x 200 = 100 pixels. With 900 counted and 1 known it is 0.44, cut to 0,
// so a small count above zero can still give no bar.
int32_t GetPersonAchievementBarWidth(int32_t total, int32_t known)
{
    if (total <= 0 || known <= 0) {
        return 0;
    }
    const double w = (double(CPersonJissekiListBase::kBarWidth) / double(total)) * double(known);
    return std::min(int32_t(w), CPersonJissekiListBase::kBarWidth);
}

// The panels and bars must go here: once this destructor has finished, the base destructor can no
// longer reach this class's ReleaseSprite.
CPersonJissekiListBase::~CPersonJissekiListBase()
{
    CPersonJissekiListBase::ReleaseSprite();
}

int CPersonJissekiListBase::Create(ovgl::IMemoryAllocator* allocator, int minimum, int maximum, int mode,
                                   uint32_t priority, int closeStyle)
{
    m_bandLowering = kBandLowering;
    // On failure nothing of this class has been made yet, and the slots are still null for
    // ReleaseSprite. m_listRect is read only after this call has succeeded.
    if (CListBase::Create(allocator, minimum, maximum, mode, priority, closeStyle, 32, 0) == 0) {
        return 0;
    }
    // Counted once per window; the text panel and the bar below both use these stored values and
    // so agree.
    CountKnownPersons(&m_total, &m_known);
    const int32_t x = m_listRect.x;
    const int32_t y = m_listRect.y;
    const uint32_t layer = priority + kPanelLayer;
    m_panels[0] = MakePanel(m_listAllocator, this, layer, Rect{x + 64, y - 112, 80, 36},
                            ParamViewStyle{10, 60, 2, 0, 0, 1, 2}, "達成度");
    // Each number is padded to three places, so 7 of 850 reads as "  7/850" and the slash keeps
    // its place.
    m_panels[1] =
        MakePanel(m_listAllocator, this, layer, Rect{x + 554, y - 112, 120, 36}, ParamViewStyle{25, 70, 2, 0, 0, 1, 8},
                  FormatScratchString(GetScratchRing(), "%3d/%3d", m_known, m_total));
    // The image sets are needed just while MakeBar draws. The bars then show their own surfaces,
    // so the sets are released again as soon as both are done.
    for (int set : kBarSets) {
        LoadImageSet(set);
    }
    // The frame is two pixels wider than a full bar and starts one pixel further left: it covers x
    // + 148 up to x + 550, the full bar x + 149 up to x + 549, which leaves one pixel on either
    // side.
    m_bars[0] = MakeBar(m_listAllocator, this, layer, Rect{x + 148, y - 112, kBarWidth + 2, 36}, kBarFrameFirst,
                        &m_barSurfaces[0]);
    // Hidden with no counted or no known officer: the bar is then not made at all.
    m_bars[1] = MakeBar(m_listAllocator, this, layer + 1,
                        Rect{x + 149, y - 112, GetPersonAchievementBarWidth(m_total, m_known), 36}, kBarFirst,
                        &m_barSurfaces[1]);
    for (int set : kBarSets) {
        ReleaseImageSet(set);
    }
    return 1;
}

// The base part comes last because FreePanel and FreeBar still use the list's child list and
// m_listAllocator.
void CPersonJissekiListBase::ReleaseSprite()
{
    for (CParamView2*& panel : m_panels) {
        FreePanel(*this, panel);
    }
    for (int i = 0; i < 2; ++i) {
        FreeBar(*this, m_bars[i], m_barSurfaces[i]);
    }
    CListBase::ReleaseSprite();
}

int CreatePersonJissekiListBaseWindow(const ListColumnPage* pages, PickItem* items, uint32_t count, int minimum,
                                      int maximum, int buttonMode, CView* parent, int layer, int closeStyle,
                                      ovgl::IMemoryAllocator* allocator)
{
    return RunSpecialListBase<CPersonJissekiListBase>(
        "achievement", pages, items, count, minimum, maximum, buttonMode, layer, closeStyle, allocator, GetPersonColumn,
        parent, 1, [](CListBase& l) {
            // Leaves before input is switched off, so later openings don't touch the input state
            // at all.
            if (s_hintShown) {
                return;
            }
            // The list takes no input while the hint waits for its click (a gesture it holds goes
            // with it).
            l.SetInputEnabled(0);
            ShowMessage(GetPlayerPort().GetMessageText(kHintMessage), nullptr, 1, 0);
            s_hintShown = true;
            l.SetInputEnabled(1);
        });
}

void ResetPersonJissekiHint()
{
    s_hintShown = false;
}

// ---- the results of a corps

CResultListBase::~CResultListBase()
{
    CResultListBase::ReleaseSprite();
}

int CResultListBase::Create(ovgl::IMemoryAllocator* allocator, int minimum, int maximum, int mode, uint32_t priority,
                            int closeStyle)
{
    // Lowered by 48 and 32 shorter: the corps line and the totals line sit above the rows.
    m_bandLowering = 48;
    m_bandShrink = 32;
    m_tabsOff = 1;
    // The band offsets and the tab switch above are set before this call, and the panels are
    // placed from the rectangle it leaves behind.
    if (CListBase::Create(allocator, minimum, maximum, mode, priority, closeStyle, 32, 8) == 0) {
        return 0;
    }
    const int32_t x = m_listRect.x;
    const int32_t y = m_listRect.y;
    const uint32_t layer = priority + kPanelLayer;
    // Each lookup from here on may come up empty: without a district there is no commander and no
    // force, without a force no active strategy. The window still opens; the heading then lacks
    // its name and the strategy field stays blank.
    const CDistrict* district = GetDistrict(GetPickSubjectCorps());
    const char* commander = district != nullptr ? district->GetCommanderFullName() : nullptr;
    m_panels[0] =
        MakePanel(m_listAllocator, this, layer, Rect{x + 22, y - 110, 260, 36}, ParamViewStyle{10, 240, 2, 0, 0, 0, 2},
                  FormatScratchString(GetScratchRing(), "%s軍団の先月の成果", commander != nullptr ? commander : ""));
    m_panels[1] = MakePanel(m_listAllocator, this, layer, Rect{x + 282, y - 110, 270, 36},
                            ParamViewStyle{10, 100, 2, 130, 120, 0, 0}, "発動中秘策");
    const CForce* force = district != nullptr ? GetForce(district->GetForceIndex()) : nullptr;
    CHisakuElement* strategies = GetHisakuTable();
    const CHisaku* active =
        force != nullptr && strategies != nullptr ? strategies->GetHisaku(force->GetActiveHisaku()) : nullptr;
    if (m_panels[1] != nullptr) {
        m_panels[1]->SetValueText(active != nullptr ? active->GetName() : "");
    }

    // Cleared first so that the sums start from zero on every Create and stay zero for an empty
    // list.
    for (int32_t& total : m_totals) {
        total = 0;
    }
    for (uint32_t r = 0; m_source != nullptr && r < m_source->count; ++r) {
        // Result rows carry their per-city record in the object slot.
        const auto* row = reinterpret_cast<const CorpsCityResult*>(m_source->rows[r].object);
        if (row == nullptr) {
            continue;
        }
        // The order here is the order of m_totals and of kLabels below; all three must change
        // together. Two rows with gold 100 and 250 give m_totals[0] = 350.
        const int32_t values[6] = {row->gold, row->food, row->troops, row->rams, row->catapults, row->fame};
        for (int k = 0; k < 6; ++k) {
            m_totals[k] += values[k];
        }
    }
    m_panels[2] = MakePanel(m_listAllocator, this, layer, Rect{x + 54, y - 76, 790, 36},
                            ParamViewStyle{10, 40, 2, 70, 700, 1, 0}, "合計");
    // Skipped when the panel couldn't be made; the sums in m_totals are filled in regardless.
    if (CParamView2* totals = m_panels[2]) {
        static const char* const kLabels[6] = {"金", "兵糧", "兵力", "衝車", "投石", "名声"};
        constexpr int32_t kLabelX[6] = {70, 200, 330, 450, 560, 670};
        constexpr int32_t kValueX[6] = {110, 240, 370, 490, 600, 710};
        constexpr int32_t kValueW[6] = {70, 70, 60, 50, 50, 60};
        // Two columns for each yield: the label at the even index, the number at the odd one.
        // Troops, k = 2, take columns 4 and 5.
        ParamColumnSpec specs[12];
        for (int k = 0; k < 6; ++k) {
            specs[2 * k] = ParamColumnSpec{kLabelX[k], 40, 2, k > 0 ? 1 : 0};
            specs[2 * k + 1] = ParamColumnSpec{kValueX[k], kValueW[k], 1, 0};
        }
        // The columns are created before their colours and texts are set.
        totals->CreateColumns(specs, 12);
        totals->DrawColumnMarkers();
        for (int k = 0; k < 6; ++k) {
            // The colour array is indexed by panel part, so kFirstColumn is added; SetColumnText
            // and SetColumnInt take the plain column index.
            totals->m_partTextColor[CParamView2::kFirstColumn + 2 * k] = 5; // the labels' style
            totals->SetColumnText(2 * k, kLabels[k]);
            totals->SetColumnInt(2 * k + 1, m_totals[k]);
        }
    }
    return 1;
}

void CResultListBase::ReleaseSprite()
{
    for (CParamView2*& panel : m_panels) {
        FreePanel(*this, panel);
    }
    CListBase::ReleaseSprite();
}

int CreateResultListBaseWindow(const ListColumnPage* pages, PickItem* items, uint32_t count, int minimum, int maximum,
                               int buttonMode, CView* parent, int layer, int closeStyle,
                               ovgl::IMemoryAllocator* allocator)
{
    return RunSpecialListBase<CResultListBase>("result", pages, items, count, minimum, maximum, buttonMode, layer,
                                               closeStyle, allocator, GetResultColumn, parent, 1, nullptr);
}

// ---- the online card picker

CNetUserCardListBase::~CNetUserCardListBase()
{
    CNetUserCardListBase::ReleaseSprite();
}

int CNetUserCardListBase::Create(ovgl::IMemoryAllocator* allocator, int minimum, int maximum, int mode,
                                 uint32_t priority, int closeStyle)
{
    if (CListBase::Create(allocator, minimum, maximum, mode, priority, closeStyle, 32, 6) == 0) {
        return 0;
    }
    // Kind -1 means no cost display. UpdateCost still runs after this and then fills in just the
    // two fields.
    if (GetPickPanelKind() != -1) {
        m_costPanel = MakePanel(m_listAllocator, this, priority + kPanelLayer,
                                Rect{m_listRect.x + m_listRect.w - 180, m_listRect.y - 76, 180, 36},
                                ParamViewStyle{10, 80, 0, 110, 50, 1, 0}, "総コスト");
    }
    UpdateCost();
    return 1;
}

// Kind 0 adds up the selected rows; another kind takes the fixed value from the pick state.
// Selected cards costing 3 and 5 against a limit of 7 give m_cost 8, m_overLimit 1 and the text
// "8/7". A cost equal to the limit is not over it.
void CNetUserCardListBase::UpdateCost()
{
    const int32_t limit = GetPickPanelValue2();
    m_cost = 0;
    if (GetPickPanelKind() == 0) {
        for (uint32_t r = 0; m_source != nullptr && r < m_source->count; ++r) {
            const PickItem& row = m_source->rows[r];
            if (row.selected != 0 && row.object != nullptr) {
                m_cost += static_cast<const CNetUserCard*>(row.object)->GetCost();
            }
        }
    } else {
        m_cost = GetPickPanelValue();
    }
    m_overLimit = m_cost > limit ? 1 : 0;
    if (m_costPanel != nullptr) {
        // Written on each update, so the colour returns to 0 once the cost is back within the
        // limit.
        m_costPanel->m_partTextColor[CParamView2::kValue] = m_overLimit != 0 ? kCostWarningColour : 0;
        m_costPanel->SetValueText(FormatScratchString(GetScratchRing(), "%d/%d", m_cost, limit));
    }
}

void CNetUserCardListBase::ResetCursor()
{
    CListBox::ResetCursor();
    // Only the summed cost depends on which rows are selected; a fixed one needs no new reckoning
    // here.
    if (GetPickPanelKind() == 0) {
        UpdateCost();
    }
}

void CNetUserCardListBase::ReleaseSprite()
{
    // The slot is null afterwards, so an UpdateCost that still comes during the teardown leaves
    // the panel alone.
    FreePanel(*this, m_costPanel);
    CListBase::ReleaseSprite();
}

int CreateNetUserCardListBaseWindow(const ListColumnPage* pages, PickItem* items, uint32_t count, int minimum,
                                    int maximum, int buttonMode, CView* parent, int layer, int closeStyle,
                                    ovgl::IMemoryAllocator* allocator)
{
    return RunSpecialListBase<CNetUserCardListBase>("card", pages, items, count, minimum, maximum, buttonMode, layer,
                                                    closeStyle, allocator, GetCardColumn, parent, 0, nullptr);
}

// ---- the secret strategies of the achievements

int32_t CountDevelopedHisaku()
{
    int32_t n = 0;
    for (int i = 0; i < kHisakuCount; ++i) {
        n += GetGameOptions().IsHisakuDeveloped(i) != 0 ? 1 : 0;
    }
    return n;
}

// Capped at the goal, so the panel never reads more than full: 63 activations with a goal of 50
// show as "50/50".
int32_t CountHisakuActivations()
{
    const int32_t total = IsPickBestAchievements() != 0 ? GetGameOptions().GetBestAchievementTotal()
                                                        : GetGameData()->Game().Signed(kActivationTotalWord, 0, 13);
    return std::min(total, int32_t(GetAdjustParamValue(kBalanceActivationGoal)));
}

// At 6.5 pixels a kind, 3 kinds give 19.5, cut to 19, and 20 kinds give exactly the full 130. The
// factor is tied to both numbers, so a change to kHisakuCount or kDevelopedBarWidth needs a new
// one.
int32_t GetHisakuDevelopedBarWidth(int32_t developed)
{
    if (developed <= 0) {
        return 0;
    }
    return std::min(int32_t(double(developed) * 6.5), CHisakuJissekiListBase::kDevelopedBarWidth);
}

// A goal of 85 with 20 activations gives 2 x 20 = 40 pixels. The test for a goal of 0 or less also
// keeps the division from being by zero.
int32_t GetHisakuActivationBarWidth(int32_t activations, int32_t goal)
{
    if (activations <= 0 || goal <= 0) {
        return 0;
    }
    const double w = (double(CHisakuJissekiListBase::kActivationBarWidth) / double(goal)) * double(activations);
    return std::min(int32_t(w), CHisakuJissekiListBase::kActivationBarWidth);
}

CHisakuJissekiListBase::~CHisakuJissekiListBase()
{
    CHisakuJissekiListBase::ReleaseSprite();
}

int CHisakuJissekiListBase::Create(ovgl::IMemoryAllocator* allocator, int minimum, int maximum, int mode,
                                   uint32_t priority, int closeStyle)
{
    m_bandLowering = kBandLowering;
    if (CListBase::Create(allocator, minimum, maximum, mode, priority, closeStyle, 32, 3) == 0) {
        return 0;
    }
    m_developed = CountDevelopedHisaku();
    m_activations = CountHisakuActivations();
    // The same parameter that CountHisakuActivations caps with, so the count and the goal in the
    // panel fit together.
    m_activationGoal = GetAdjustParamValue(kBalanceActivationGoal);
    const int32_t x = m_listRect.x;
    const int32_t y = m_listRect.y;
    const uint32_t layer = priority + kPanelLayer;
    const ParamViewStyle label{10, 100, 2, 0, 0, 1, 2};
    const ParamViewStyle count{15, 50, 2, 0, 0, 1, 8};
    m_panels[0] = MakePanel(m_listAllocator, this, layer, Rect{x + 12, y - 112, 120, 36}, label, "開発済種類");
    m_panels[1] = MakePanel(m_listAllocator, this, layer, Rect{x + 272, y - 112, 80, 36}, count,
                            FormatScratchString(GetScratchRing(), "%d/%d", m_developed, kHisakuCount));
    // The caption turns on the same pick state flag that chooses the source of the count, so a
    // change to one choice must be made in the other too.
    m_panels[2] =
        MakePanel(m_listAllocator, this, layer, Rect{x + 372, y - 112, 140, 36}, ParamViewStyle{10, 120, 2, 0, 0, 1, 2},
                  IsPickBestAchievements() != 0 ? "最高発動回数" : "現在発動回数");
    m_panels[3] = MakePanel(m_listAllocator, this, layer, Rect{x + 692, y - 112, 80, 36}, count,
                            FormatScratchString(GetScratchRing(), "%d/%d", m_activations, m_activationGoal));
    for (int set : kBarSets) {
        LoadImageSet(set);
    }
    // Both frames follow the same rule: two pixels wider than their full bar, which starts one
    // pixel further right. Here that is 132 at x + 136 around 130 at x + 137, below 172 at x + 516
    // around 170 at x + 517.
    m_bars[0] = MakeBar(m_listAllocator, this, layer, Rect{x + 136, y - 112, kDevelopedBarWidth + 2, 36},
                        kBarFrameFirst, &m_barSurfaces[0]);
    // A bar of no width is not made at all: it stays hidden.
    m_bars[1] =
        MakeBar(m_listAllocator, this, layer + 1, Rect{x + 137, y - 112, GetHisakuDevelopedBarWidth(m_developed), 36},
                kBarFirst, &m_barSurfaces[1]);
    m_bars[2] = MakeBar(m_listAllocator, this, layer, Rect{x + 516, y - 112, kActivationBarWidth + 2, 36},
                        kBarFrameFirst, &m_barSurfaces[2]);
    m_bars[3] = MakeBar(m_listAllocator, this, layer + 1,
                        Rect{x + 517, y - 112, GetHisakuActivationBarWidth(m_activations, m_activationGoal), 36},
                        kBarFirst, &m_barSurfaces[3]);
    // All four bars must be drawn before this point, as MakeBar takes its pictures from these
    // sets.
    for (int set : kBarSets) {
        ReleaseImageSet(set);
    }
    return 1;
}

void CHisakuJissekiListBase::ReleaseSprite()
{
    for (CParamView2*& panel : m_panels) {
        FreePanel(*this, panel);
    }
    // Index i pairs a bar with its own surface, so the two arrays must keep the same order and
    // length. Bars left out for lack of width are null slots and pass through unharmed.
    for (int i = 0; i < 4; ++i) {
        FreeBar(*this, m_bars[i], m_barSurfaces[i]);
    }
    CListBase::ReleaseSprite();
}

int CreateHisakuJissekiListBaseWindow(const ListColumnPage* pages, PickItem* items, uint32_t count, int minimum,
                                      int maximum, int buttonMode, CView* parent, int layer, int closeStyle,
                                      ovgl::IMemoryAllocator* allocator)
{
    return RunSpecialListBase<CHisakuJissekiListBase>("secret strategy record", pages, items, count, minimum, maximum,
                                                      buttonMode, layer, closeStyle, allocator, GetHisakuListColumn,
                                                      parent, 1, nullptr);
}
