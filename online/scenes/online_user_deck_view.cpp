/*
 * Shows one card as three stacked layers: the card picture in a surface the view owns, a plate one
 * priority step above it, and the name text two steps above. Create builds the layers and makes
 * the surface the source of the view's sprite, so it has to run before a card can be drawn.
 * SetCard stores the number and Redraw paints it. The overrides for visibility, attaching and
 * detaching carry the plate and the name along with the base view's own sprite.
 */
#include "online/scenes/online_user_deck_view.h"

#include "blit/surface.h"
#include "online/scenes/online_world_copy.h"
#include "online/scenes/scene_parts.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/image_sprite.h"
#include "ui/text/text_area.h"
#include "ui/view/view_event.h"
#include "ui/view/view_objects.h"
#include "ui/widget/net_card.h"

namespace {

constexpr Rect kPlateRect{0, 104, 90, 24};
constexpr Rect kNameRect{1, 101, 88, 28};
constexpr Rect kNameArea{4, 4, 80, 20};
constexpr int kGlyphWidth = 10;
constexpr int kPlateSet = 52, kPlateFirst = 642, kPlateLast = 650;

} // namespace

COnlineSceneUserDeckView::COnlineSceneUserDeckView()
{
    m_flags |= ViewFlags::kNewView;
}

COnlineSceneUserDeckView::~COnlineSceneUserDeckView()
{
    // An owner may already have called ReleaseSprite before deleting the view; the surface pointer
    // is nulled there, so this second run does not delete it again.
    ReleaseSprite();
}

int32_t COnlineSceneUserDeckView::NameX(const char* name)
{
    const int32_t width = CountTextChars(name) * kGlyphWidth;
    // A name of 6 counted characters is 60 wide and starts at 4 + (80 - 60) / 2 = 14; one of 10 is
    // 100 wide and starts at 4 - 10 = -6.
    return kNameArea.x + (kNameArea.w - width) / 2;
}

void COnlineSceneUserDeckView::Create(ovgl::IMemoryAllocator* allocator, uint32_t priority, const Rect& rect,
                                      CView* parent)
{
    m_allocator = allocator;
    m_priority = priority;
    m_id = kViewId;
    SetParent(parent);
    Place(rect);
    m_surface = NewSurface(allocator);
    // A surface that cannot be created is dropped at once, so a null test is enough in the later
    // steps.
    if (m_surface != nullptr && !m_surface->Create(rect.w, rect.h, allocator)) {
        DeleteSurface(m_surface);
        m_surface = nullptr;
    }
    m_plate = MakeScenePicture(allocator, kPlateRect, priority + 1, this, BlitOp::Blend);
    DrawScenePictureFrame(m_plate, kPlateSet, kPlateFirst, kPlateLast, allocator);
    m_name = MakeSceneText(allocator, kNameRect, priority + 2, this);
    CreateSprite(Rect{0, 0, rect.w, rect.h});
    if (m_sprite != nullptr && m_surface != nullptr) {
        m_sprite->m_desc.source = m_surface;
        m_sprite->m_desc.op = int32_t(BlitOp::Blend);
        SetSpriteSourceRect(Rect{0, 0, m_surface->Width(), m_surface->Height()});
    }
}

void COnlineSceneUserDeckView::SetCard(int32_t card)
{
    m_card = card;
    Redraw();
}

void COnlineSceneUserDeckView::Redraw()
{
    // Hidden first, so that the early return leaves nothing of the previous card on screen.
    SetVisible(0);
    if (m_card == -1 || GetNetCardObject(m_card) == nullptr) {
        return;
    }
    if (m_surface != nullptr) {
        m_surface->FillRect(Rect{0, 0, m_surface->Width(), m_surface->Height()}, 0, 0);
        DrawNetCard(m_card, 0, 0, m_surface, 0, m_allocator);
    }
    if (m_name != nullptr && m_name->GetOwnSurface() != nullptr) {
        CQorvuSurface* s = m_name->GetOwnSurface();
        s->FillRect(Rect{0, 0, s->Width(), s->Height()}, 0, 0);
        CTextArea area(s);
        ApplyTextStyle(0, &area);
        area.m_area = kNameArea;
        const char* name = GetNetCardFullName(m_card);
        area.m_pen = TextPoint{NameX(name), kNameArea.y};
        area.DrawString(name);
    }
    SetVisible(1);
}

void COnlineSceneUserDeckView::SetVisible(int flag)
{
    // An empty view stays hidden even when its parent asks for it to be shown.
    const int shown = flag != 0 && m_card != -1 ? 1 : 0;
    ShowSceneSprite(m_plate, shown);
    ShowSceneSprite(m_name, shown);
    CView::SetVisible(shown);
}

int COnlineSceneUserDeckView::AttachSprites()
{
    int ok = CView::AttachSprites();
    // The name is still attached after the plate has failed; one failure makes the result 0.
    ok = AttachSceneSprite(m_plate) != 0 ? ok : 0;
    return AttachSceneSprite(m_name) != 0 ? ok : 0;
}

int COnlineSceneUserDeckView::DetachSprites()
{
    DetachSceneSprite(m_name);
    DetachSceneSprite(m_plate);
    return CView::DetachSprites();
}

void COnlineSceneUserDeckView::ReleaseSprite()
{
    if (m_allocator != nullptr) {
        FreeSceneText(m_allocator, m_name);
        FreeScenePicture(m_allocator, m_plate);
    }
    // The sprite lets go of the surface before it is deleted, or it would point at freed memory
    // until the base class releases it.
    if (m_sprite != nullptr && m_sprite->m_desc.source == m_surface) {
        m_sprite->m_desc.source = nullptr;
    }
    if (m_surface != nullptr) {
        DeleteSurface(m_surface);
        m_surface = nullptr;
    }
    CView::ReleaseSprite();
}
