#pragma once

#include <cstdint>

#include "info/list_window.h"

class CParamView2;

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
