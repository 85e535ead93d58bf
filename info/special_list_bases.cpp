#include "info/special_list_bases.h"

#include <algorithm>

#include "blit/surface.h"
#include "frontend/startup/pick_state.h"
#include "info/list_window_create.h"
#include "info/person_columns.h"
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
#include "world/person.h"
#include "world/world_hooks.h"

namespace {

constexpr int32_t kBandLowering = 32;
constexpr uint32_t kPanelLayer = 0x1000;
constexpr int kBarFrameFirst = 795;
constexpr int kBarFirst = 792;
constexpr int kBarSets[] = {151, 152};
constexpr int kHintMessage = 5244;

bool s_hintShown = false; // in memory only: every start of the program shows it once

struct IdRange {
    int first, last;
};
constexpr IdRange kCountedIds[] = {{0, 799}, {800, 899}, {1300, 1349}};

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
    if (bar->m_sprite != nullptr && *surface != nullptr) {
        bar->m_sprite->m_desc.source = *surface;
        bar->SetSpriteSourceRect(Rect{0, 0, rect.w, rect.h});
    }
    parent->AddChild(bar);
    return bar;
}

} // namespace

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
            *known += GetWorldHooks().isPersonKnown(id) ? 1 : 0;
        }
    }
}

int32_t GetPersonAchievementBarWidth(int32_t total, int32_t known)
{
    if (total <= 0 || known <= 0) {
        return 0;
    }
    const double w = (double(CPersonJissekiListBase::kBarWidth) / double(total)) * double(known);
    return std::min(int32_t(w), CPersonJissekiListBase::kBarWidth);
}

CPersonJissekiListBase::~CPersonJissekiListBase()
{
    CPersonJissekiListBase::ReleaseSprite();
}

int CPersonJissekiListBase::Create(ovgl::IMemoryAllocator* allocator, int minimum, int maximum, int mode,
                                   uint32_t priority, int closeStyle)
{
    m_bandLowering = kBandLowering;
    if (CListBase::Create(allocator, minimum, maximum, mode, priority, closeStyle, 32, 0) == 0) {
        return 0;
    }
    CountKnownPersons(&m_total, &m_known);
    const int32_t x = m_listRect.x;
    const int32_t y = m_listRect.y;
    const uint32_t layer = priority + kPanelLayer;
    m_panels[0] = MakePanel(m_listAllocator, this, layer, Rect{x + 64, y - 112, 80, 36},
                            ParamViewStyle{10, 60, 2, 0, 0, 1, 2}, "達成度");
    m_panels[1] =
        MakePanel(m_listAllocator, this, layer, Rect{x + 554, y - 112, 120, 36}, ParamViewStyle{25, 70, 2, 0, 0, 1, 8},
                  FormatScratchString(GetScratchRing(), "%3d/%3d", m_known, m_total));
    for (int set : kBarSets) {
        LoadImageSet(set);
    }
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

void CPersonJissekiListBase::ReleaseSprite()
{
    for (CParamView2*& panel : m_panels) {
        if (panel != nullptr) {
            RemoveChild(panel);
            DeleteViewObject(m_listAllocator, panel);
        }
    }
    for (int i = 0; i < 2; ++i) {
        if (m_bars[i] != nullptr) {
            if (m_bars[i]->m_sprite != nullptr) {
                m_bars[i]->m_sprite->m_desc.source = nullptr;
            }
            RemoveChild(m_bars[i]);
            DeleteViewObject(m_listAllocator, m_bars[i]);
        }
        DeleteSurface(m_barSurfaces[i]);
        m_barSurfaces[i] = nullptr;
    }
    CListBase::ReleaseSprite();
}

int CreatePersonJissekiListBaseWindow(const ListColumnPage* pages, PickItem* items, uint32_t count, int minimum,
                                      int maximum, int buttonMode, CView* parent, int layer, int closeStyle,
                                      ovgl::IMemoryAllocator* allocator)
{
    if (pages == nullptr || (items == nullptr && count != 0)) {
        LogLine("achievement list: no pages or items\n");
        return -1;
    }
    ListSource source;
    InitListSource(&source, items, count, minimum, maximum, buttonMode, maximum > 1 || buttonMode == 1 ? 1 : 0,
                   GetPersonColumn, pages);
    BindListSource(&source, allocator != nullptr ? allocator : ovgl::GetRootAllocator());
    struct Build {
        int minimum, maximum, mode, layer, closeStyle;
        ovgl::IMemoryAllocator* allocator;
    } b{minimum, maximum, buttonMode, layer, closeStyle, source.allocator};
    CPersonJissekiListBase list(&source);
    return RunListBase(
        list, source, parent, layer,
        [](CListBase& l, void* c) {
            const Build& x = *static_cast<const Build*>(c);
            return static_cast<CPersonJissekiListBase&>(l).Create(x.allocator, x.minimum, x.maximum, x.mode,
                                                                  uint32_t(x.layer), x.closeStyle);
        },
        &b,
        [](CListBase& l) {
            if (s_hintShown) {
                return;
            }
            // The list takes no input while the hint waits for its click.
            l.m_flags &= ~ViewFlags::kTakesInput;
            ShowMessage(GetWorldHooks().getMessageText(kHintMessage), nullptr, 1, 0);
            s_hintShown = true;
            l.m_flags |= ViewFlags::kTakesInput;
        });
}

void ResetPersonJissekiHint()
{
    s_hintShown = false;
}
