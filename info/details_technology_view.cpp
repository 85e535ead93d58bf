/*
 * Builds and draws a small panel for one technology of one force: a plate, a name and a row of
 * five level pips. Create makes the surfaces and sprites once, SetTechnology then supplies the
 * force, and Refresh turns that force's level and cap into m_pipState and repaints the pips.
 * RenderTo copies the same picture into another surface from the pieces kept here, so it shows the
 * pips as the last Refresh left them. The pieces are made with m_viewAllocator and are given up
 * together in ReleaseSprite, which the destructor also runs.
 */
#include "info/details_technology_view.h"

#include "blit/surface.h"
#include "ovgl/system.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/image_sprite.h"
#include "ui/sprite/sprite_manager.h"
#include "ui/view/view_objects.h"
#include "ui/widget/balloon_info.h"
#include "world/force.h"
#include "world/person_tables.h"

namespace {

constexpr int kPipSet = 97;
constexpr int kPlateSet = 85;
constexpr int kReachablePipImage = 1510;
constexpr int kReachedPipImage = 1511;
constexpr int kPlateMilitary = 1065, kPlatePolitical = 1066, kPlateOwn = 1067;
constexpr int kGroupMilitary = 3, kGroupPolitical = 4;
constexpr Size kPipSize{24, 16};
// The step is 3 less than the pip width of 24, so neighbours overlap. The pips start at x 22, 43,
// 64, 85 and 106, measured from the view's corner.
constexpr int kPipX = 22, kPipStep = 21, kPipY = 27;
constexpr Rect kNameRect{33, 6, 80, 20};

// The caller owns the returned surface; null means it could not be made. Create keeps kPipSet held
// while this runs, because the image is copied out of it here.
CQorvuSurface* MakePipSurface(ovgl::IMemoryAllocator* allocator, int image)
{
    CQorvuSurface* surface = NewSurface(allocator);
    if (surface == nullptr || !surface->Create(kPipSize.w, kPipSize.h, allocator)) {
        DeleteSurface(surface);
        return nullptr;
    }
    surface->SetFlags(uint16_t(surface->Flags() | kSurfaceHasAlpha));
    // Zeroed before the copy, so whatever the image leaves untouched does not hold stale pixels.
    surface->FillRect(Rect{0, 0, kPipSize.w, kPipSize.h}, 0, 0);
    BlitImageToRect(Rect{0, 0, kPipSize.w, kPipSize.h}, image, surface, BlitOp::Copy, BlitFilter::None);
    return surface;
}

} // namespace

CDITechnologyView::~CDITechnologyView()
{
    CDITechnologyView::ReleaseSprite();
}

// A null technology stops after the placement, leaving no sprite, plate, pips or name. The force
// is not set here, so RenderTo draws nothing until SetTechnology brings one.
void CDITechnologyView::Create(const Rect& rect, ovgl::IMemoryAllocator* allocator, int32_t id, uint32_t priority,
                               CTechnology* technology, CView* parent)
{
    m_technology = technology;
    // Kept in its own member because ReleaseSprite must hand the pips and the name back to the
    // allocator that made them.
    m_viewAllocator = allocator != nullptr ? allocator : ovgl::GetRootAllocator();
    m_allocator = m_viewAllocator;
    m_rect = rect;
    m_id = id;
    m_priority = priority;
    SetParent(parent);
    Place(rect);
    if (technology == nullptr) {
        return;
    }
    CreateSprite(Rect{0, 0, rect.w, rect.h});
    // Without a plate the view gets no pips or name either; the drawing methods test each piece
    // before using it.
    m_plate = NewSurface(m_viewAllocator);
    if (m_plate == nullptr || !m_plate->Create(rect.w, rect.h, m_viewAllocator)) {
        DeleteSurface(m_plate);
        m_plate = nullptr;
        return;
    }
    m_plate->SetFlags(uint16_t(m_plate->Flags() | kSurfaceHasAlpha));
    m_plate->FillRect(Rect{0, 0, rect.w, rect.h}, 0, 0);
    const int group = technology->GetGroup();
    // Group 3 takes image 1065, group 4 takes 1066 and any other group 1067.
    const int plate = group == kGroupMilitary ? kPlateMilitary : group == kGroupPolitical ? kPlatePolitical : kPlateOwn;
    const int plateHeld = LoadImageSet(kPlateSet);
    Rect source{};
    if (CQorvuSurface* sheet = FindImageRect(plate, &source)) {
        // The plate image sits 2 pixels inside each edge: a 140x50 view gives a 136x46 target. It
        // is filtered only when the image has another size.
        const Rect to{2, 2, rect.w - 4, rect.h - 4};
        const bool same = source.w == to.w && source.h == to.h;
        BlitRectAlpha(to, source, m_plate, sheet, kNoGlobalAlpha, same ? BlitFilter::None : BlitFilter::Bilinear,
                      BlitOp::Copy);
    }
    if (plateHeld != 0) {
        ReleaseImageSet(kPlateSet);
    }
    // Held until CreatePips is done, since both pip looks are copied from this set.
    const int held = LoadImageSet(kPipSet);
    DrawButtonStateFrame(m_plate, m_viewAllocator, 0, 1, Rect{0, 0, rect.w, rect.h});
    if (m_sprite != nullptr) {
        // The sprite only borrows m_plate; this view deletes the surface itself.
        m_sprite->m_desc.source = m_plate;
        SetSpriteSourceRect(Rect{0, 0, rect.w, rect.h});
    }
    CreatePips();
    if (held != 0) {
        ReleaseImageSet(kPipSet);
    }
    CreateName();
}

// The two looks are shared by all pips, while each pip sprite has a surface of its own that
// Refresh paints. A pip that fails to create leaves its slot null and the others keep their index
// and position.
void CDITechnologyView::CreatePips()
{
    m_reachablePip = MakePipSurface(m_viewAllocator, kReachablePipImage);
    m_reachedPip = MakePipSurface(m_viewAllocator, kReachedPipImage);
    for (int i = 0; i < kPipCount; ++i) {
        CImageSprite* pip = NewViewObject<CImageSprite>(m_viewAllocator);
        if (pip == nullptr || pip->Create(m_viewAllocator, FieldPoint{kPipX + kPipStep * i, kPipY}, m_priority + 2,
                                          kPipSize, this, 1) == 0) {
            DeleteViewObject(m_viewAllocator, pip);
            continue;
        }
        pip->SetVisible(1);
        m_pips[i] = pip;
    }
}

void CDITechnologyView::CreateName()
{
    m_name = NewViewObject<CFontSprite>(m_viewAllocator);
    if (m_name != nullptr && m_name->Create(m_viewAllocator, FieldPoint{kNameRect.x, kNameRect.y}, m_priority + 3,
                                            Size{kNameRect.w, kNameRect.h}, this) == 0) {
        DeleteViewObject(m_viewAllocator, m_name);
    }
    DrawName();
}

void CDITechnologyView::DrawName()
{
    if (m_name == nullptr || m_technology == nullptr) {
        return;
    }
    SpriteTextSpec spec;
    spec.text = m_technology->GetName();
    spec.alignment = 2;
    spec.style = 0;
    DrawSpriteText(spec, m_name);
}

// Both pointers are stored first because SetVisible ends in Refresh, which reads them. If either
// is null the view is hidden.
void CDITechnologyView::SetTechnology(CTechnology* technology, CForce* force)
{
    m_technology = technology;
    m_force = force;
    SetVisible(technology != nullptr && force != nullptr ? 1 : 0);
    Refresh();
}

void CDITechnologyView::Refresh()
{
    // Leaving here keeps m_pipState and the pip pictures as they were.
    if (!IsVisible() || m_technology == nullptr || m_force == nullptr) {
        return;
    }
    const int t = m_technology->GetKind();
    // Kinds above kMaxTechnologyId have no entry in the force, so they count as level 0 and cap 0
    // and show no pips.
    const int reached = t <= kMaxTechnologyId ? m_force->GetTechnologyLevel(t) : 0;
    const int reachable = t <= kMaxTechnologyId ? m_force->GetTechnologyCap(t) : 0;
    for (int i = 0; i < kPipCount; ++i) {
        // Level 2 with cap 4 gives 2, 2, 1, 1, 0. The level is tested first, so a pip below it
        // counts as reached whatever the cap says.
        m_pipState[i] = i < reached ? 2 : i < reachable ? 1 : 0;
        CImageSprite* pip = m_pips[i];
        if (pip == nullptr) {
            continue;
        }
        CQorvuSurface* look = m_pipState[i] == 2 ? m_reachedPip : m_reachablePip;
        if (m_pipState[i] != 0 && pip->GetOwnSurface() != nullptr && look != nullptr) {
            // Cleared first because the look is blended in and would otherwise mix with the
            // previous one.
            pip->GetOwnSurface()->FillRect(Rect{0, 0, kPipSize.w, kPipSize.h}, 0, 0);
            BlitRectAlpha(Rect{0, 0, kPipSize.w, kPipSize.h}, Rect{0, 0, kPipSize.w, kPipSize.h}, pip->GetOwnSurface(),
                          look, kNoGlobalAlpha, BlitFilter::None, BlitOp::Blend);
        }
        pip->SetVisible(m_pipState[i] != 0 ? 1 : 0);
    }
    DrawName();
}

// The target position is the view's own rect shifted by dx and dy. A view at 10, 20 with a shift
// of 5, 0 draws its second pip at 58, 47. The plate goes first, as pips and name blend over it.
void CDITechnologyView::RenderTo(CQorvuSurface* target, int32_t dx, int32_t dy)
{
    if (target == nullptr || m_technology == nullptr || m_force == nullptr) {
        return;
    }
    const int x = m_rect.x + dx, y = m_rect.y + dy;
    if (m_plate != nullptr) {
        BlitRectAlpha(Rect{x, y, m_rect.w, m_rect.h}, Rect{0, 0, m_rect.w, m_rect.h}, target, m_plate, kNoGlobalAlpha,
                      BlitFilter::None, BlitOp::Blend);
    }
    for (int i = 0; i < kPipCount; ++i) {
        if (m_pipState[i] != 0 && m_pips[i] != nullptr && m_pips[i]->GetOwnSurface() != nullptr) {
            BlitRectAlpha(Rect{x + kPipX + kPipStep * i, y + kPipY, kPipSize.w, kPipSize.h},
                          Rect{0, 0, kPipSize.w, kPipSize.h}, target, m_pips[i]->GetOwnSurface(), kNoGlobalAlpha,
                          BlitFilter::None, BlitOp::Blend);
        }
    }
    if (m_name != nullptr && m_name->GetOwnSurface() != nullptr) {
        BlitRectAlpha(Rect{x + kNameRect.x, y + kNameRect.y, kNameRect.w, kNameRect.h},
                      Rect{0, 0, kNameRect.w, kNameRect.h}, target, m_name->GetOwnSurface(), kNoGlobalAlpha,
                      BlitFilter::None, BlitOp::Blend);
    }
}

void CDITechnologyView::ReleaseSprite()
{
    if (m_name != nullptr) {
        m_name->Release();
        DeleteViewObject(m_viewAllocator, m_name);
    }
    for (CImageSprite*& pip : m_pips) {
        if (pip != nullptr) {
            pip->Release();
            DeleteViewObject(m_viewAllocator, pip);
        }
    }
    DeleteSurface(m_reachablePip);
    DeleteSurface(m_reachedPip);
    m_reachablePip = m_reachedPip = nullptr;
    // The sprite lets go of the plate and is destroyed before the plate is deleted, so it never
    // points at a freed surface.
    if (m_sprite != nullptr) {
        m_sprite->m_desc.source = nullptr;
    }
    DestroySprite();
    DeleteSurface(m_plate);
    m_plate = nullptr;
}

// Every pip is switched along with the view, then Refresh hides those in state 0 again. Refresh
// has to follow CView::SetVisible because it does nothing while the view is hidden.
void CDITechnologyView::SetVisible(int flag)
{
    for (CImageSprite* pip : m_pips) {
        if (pip != nullptr) {
            pip->SetVisible(flag);
        }
    }
    if (m_name != nullptr) {
        m_name->SetVisible(flag);
    }
    CView::SetVisible(flag);
    Refresh();
}

void CDITechnologyView::OnMouseMove(const InputMessage& message)
{
    CBalloonInfo* balloon = GetBalloonTooltip();
    if (balloon != nullptr && m_technology != nullptr && m_force != nullptr) {
        balloon->m_anchor = GetAbsoluteRect();
        balloon->SetKind(kBalloonTechnology);
        balloon->ShowTechnology(m_technology->GetKind(), m_force->GetIndex());
        balloon->Refresh();
        balloon->SetVisible(1);
    }
    CView::OnMouseMove(message);
}

void CDITechnologyView::OnMouseLeave()
{
    HideBalloonTooltip();
    CView::OnMouseLeave();
}

// Sprites that already have a manager are skipped, so a repeated call does not add them twice. One
// failure does not stop the rest, and the base class is still attached; the result is 1 only if
// everything succeeded.
int CDITechnologyView::AttachSprites()
{
    int ok = 1;
    for (CImageSprite* pip : m_pips) {
        if (pip != nullptr && pip->GetManager() == nullptr && AddSpriteToTopScreen(pip) == 0) {
            ok = 0;
        }
    }
    if (m_name != nullptr && m_name->GetManager() == nullptr && AddSpriteToTopScreen(m_name) == 0) {
        ok = 0;
    }
    return CView::AttachSprites() != 0 && ok != 0 ? 1 : 0;
}
