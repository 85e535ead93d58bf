#pragma once

#include <cstdint>

#include "info/list_window.h"

class CParamView2;
struct ParamViewStyle;

// The officer list of the achievements: above the rows, the share of the counted officers the
// player has met, as "known/total" and a bar.
class CPersonJissekiListBase : public CListBase {
public:
    static constexpr int32_t kBarWidth = 400;
    explicit CPersonJissekiListBase(ListSource* source) : CListBase(source) {}
    ~CPersonJissekiListBase() override;
    int Create(ovgl::IMemoryAllocator* allocator, int minimum, int maximum, int mode, uint32_t priority,
               int closeStyle);
    void ReleaseSprite() override;

    int32_t m_total = 0;
    int32_t m_known = 0;
    CParamView2* m_panels[2] = {};
    CView* m_bars[2] = {}; // frame, bar
    CQorvuSurface* m_barSurfaces[2] = {};
};

// The counted officers (ids 0-899 and 1300-1349 that exist) and those of them the player has met.
void CountKnownPersons(int32_t* total, int32_t* known);
// The achievement bar's width: min(400 / total x known, 400) in floating point, truncated; 0 when
// either count is 0.
int32_t GetPersonAchievementBarWidth(int32_t total, int32_t known);

// The officer list with the achievement band; shows a one-time hint first. Result as
// CreateListWindow's.
int CreatePersonJissekiListBaseWindow(const ListColumnPage* pages, PickItem* items, uint32_t count, int minimum,
                                      int maximum, int buttonMode, CView* parent, int layer, int closeStyle,
                                      ovgl::IMemoryAllocator* allocator);
// Tests: the hint not yet shown.
void ResetPersonJissekiHint();

// The results of one corps in the last month: the corps (the pick state's) and its force's active
// secret strategy above the rows, and the sums of the rows' six yields. No tabs.
class CResultListBase : public CListBase {
public:
    explicit CResultListBase(ListSource* source) : CListBase(source) {}
    ~CResultListBase() override;
    int Create(ovgl::IMemoryAllocator* allocator, int minimum, int maximum, int mode, uint32_t priority,
               int closeStyle);
    void ReleaseSprite() override;

    // Sums over the rows of gold, food, troops, rams, catapults and fame.
    int32_t m_totals[6] = {};
    CParamView2* m_panels[3] = {}; // corps, active strategy, totals
};

// The online card picker: with a cost mode in the pick state, the cost of the ticked cards (or the
// pick state's fixed cost) against its limit, shown as a warning above the limit.
class CNetUserCardListBase : public CListBase {
public:
    explicit CNetUserCardListBase(ListSource* source) : CListBase(source) {}
    ~CNetUserCardListBase() override;
    int Create(ovgl::IMemoryAllocator* allocator, int minimum, int maximum, int mode, uint32_t priority,
               int closeStyle);
    void ReleaseSprite() override;
    // The selection changed: the cost is summed again.
    void ResetCursor() override;
    void UpdateCost();

    int32_t m_cost = 0;
    int32_t m_overLimit = 0;
    CParamView2* m_costPanel = nullptr;
};

// The secret strategies of the achievements: how many kinds the player has developed (of 20) and
// how often strategies were activated (the record or this game), each against its bar.
class CHisakuJissekiListBase : public CListBase {
public:
    static constexpr int32_t kDevelopedBarWidth = 130;
    static constexpr int32_t kActivationBarWidth = 170;
    explicit CHisakuJissekiListBase(ListSource* source) : CListBase(source) {}
    ~CHisakuJissekiListBase() override;
    int Create(ovgl::IMemoryAllocator* allocator, int minimum, int maximum, int mode, uint32_t priority,
               int closeStyle);
    void ReleaseSprite() override;

    int32_t m_developed = 0;
    int32_t m_activations = 0;
    int32_t m_activationGoal = 0; // balance parameter 424
    CParamView2* m_panels[4] = {};
    CView* m_bars[4] = {}; // frame, bar, frame, bar
    CQorvuSurface* m_barSurfaces[4] = {};
};

// The developed kinds among strategies 0-19; the activations (the record with the pick state's
// best achievements, else this game's total), at most balance parameter 424.
int32_t CountDevelopedHisaku();
int32_t CountHisakuActivations();
// Bar widths: min(developed x 6.5, 130); min(170 / goal x activations, 170), 0 when either is 0.
int32_t GetHisakuDevelopedBarWidth(int32_t developed);
int32_t GetHisakuActivationBarWidth(int32_t activations, int32_t goal);

// The list variants over the three bases; arguments and result as CreatePersonJissekiListBaseWindow's.
// The card list leaves the screen behind undimmed.
int CreateResultListBaseWindow(const ListColumnPage* pages, PickItem* items, uint32_t count, int minimum, int maximum,
                               int buttonMode, CView* parent, int layer, int closeStyle,
                               ovgl::IMemoryAllocator* allocator);
int CreateNetUserCardListBaseWindow(const ListColumnPage* pages, PickItem* items, uint32_t count, int minimum,
                                    int maximum, int buttonMode, CView* parent, int layer, int closeStyle,
                                    ovgl::IMemoryAllocator* allocator);
int CreateHisakuJissekiListBaseWindow(const ListColumnPage* pages, PickItem* items, uint32_t count, int minimum,
                                      int maximum, int buttonMode, CView* parent, int layer, int closeStyle,
                                      ovgl::IMemoryAllocator* allocator);
