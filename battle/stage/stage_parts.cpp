/*
 * Makes, links and releases the sprite parts of the battle windows, and draws text and portraits
 * into their canvases. A part is built first and then linked into the top screen; having a sprite
 * manager is what marks it as present, and the helpers that show or reorder a part do nothing
 * without one. CStageCanvas shows one surface, either borrowed from the shared pool or its own,
 * and the two Put functions draw into whichever surface they are given.
 */
#include "battle/stage/stage_parts.h"

#include "blit/blit_dispatch.h"
#include "blit/surface.h"
#include "platform/err_log_file.h"
#include "ui/draw/draw_utils.h"
#include "ui/draw/shared_surfaces.h"
#include "ui/image/face_cache.h"
#include "ui/image/image_bank.h"
#include "ui/sprite/sprite_manager.h"

bool IsPartPresent(const CQorvuSprite& s)
{
    return s.GetManager() != nullptr;
}

void ShowPart(CQorvuSprite& s, bool on)
{
    if (IsPartPresent(s)) {
        s.SetVisible(on ? 1 : 0);
    }
}

void SetSpritePriority(CQorvuSprite& s, uint32_t priority)
{
    // A part that is not linked keeps its old priority; the new value is not remembered for later.
    if (!IsPartPresent(s) || s.m_priority == priority) {
        return;
    }
    s.m_priority = priority;
    // Writing the field alone would leave the sprite at its old place in the manager's order.
    s.GetManager()->RepositionSprite(&s);
}

int LinkPart(CImageSprite& s)
{
    if (AddSpriteToTopScreen(&s) == 0) {
        s.Release();
        return 0;
    }
    return 1;
}

int MakeImagePart(CImageSprite& s, const FieldPoint& at, uint32_t priority, int image, CField* parent,
                  ovgl::IMemoryAllocator* allocator)
{
    return s.CreateFromImage(at, priority, image, parent, allocator) != 0 ? LinkPart(s) : 0;
}

int MakeOwnPart(CImageSprite& s, const FieldPoint& at, uint32_t priority, const Size& size, CField* parent,
                ovgl::IMemoryAllocator* allocator)
{
    return s.Create(allocator, at, priority, size, parent, 1) != 0 ? LinkPart(s) : 0;
}

CStageCanvas::~CStageCanvas()
{
    CStageCanvas::ReleaseSprite();
}

int CStageCanvas::Create(uint32_t priority, ovgl::IMemoryAllocator* allocator, CView* parent, const Rect& rect,
                         int borrow)
{
    m_allocator = allocator;
    Place(rect);
    if (parent != nullptr) {
        parent->AddChild(this);
    }
    CQorvuSurface* shared = borrow != 0 ? AcquireSharedSurface(&m_sharedSlot, GetSharedSurfacePool(), 1) : nullptr;
    // A shared surface too small in either direction is given back, and the canvas makes its own:
    // one 640 wide cannot serve a rectangle 700 wide.
    if (shared != nullptr && (shared->Width() < rect.w || shared->Height() < rect.h)) {
        ReleaseSharedSurface(GetSharedSurfacePool(), &m_sharedSlot);
        shared = nullptr;
    }
    if (shared != nullptr) {
        // Clears whatever the last borrower drew. The surface may be larger than the canvas, so
        // size and source rectangle are both cut to rect.
        shared->Clear();
        m_sprite.SetSurface(shared, priority, this, int32_t(BlitOp::Blend));
        m_sprite.m_w = rect.w;
        m_sprite.m_h = rect.h;
        m_sprite.SetSourceRect(Rect{0, 0, rect.w, rect.h});
        if (LinkPart(m_sprite) == 0) {
            // LinkPart has already released the sprite; the pool slot has to be given back
            // separately.
            ReleaseSharedSurface(GetSharedSurfacePool(), &m_sharedSlot);
            LogLine("stage: a dialog's canvas has no screen layer\n");
            return 0;
        }
        // Set only once the link has succeeded, so Surface() never hands out a surface that went
        // back to the pool.
        m_borrowed = shared;
    } else if (MakeOwnPart(m_sprite, FieldPoint{0, 0}, priority, Size{rect.w, rect.h}, this, allocator) == 0) {
        LogLine("stage: no surface for a dialog's canvas; its tables are not drawn\n");
        return 0;
    }
    ShowPart(m_sprite, IsVisible()); // a new sprite starts hidden
    return 1;
}

void CStageCanvas::ReleaseSprite()
{
    // The sprite lets go first, so it no longer shows the shared surface when another borrower may
    // take it.
    m_sprite.Release();
    m_borrowed = nullptr;
    ReleaseSharedSurface(GetSharedSurfacePool(), &m_sharedSlot);
}

void CStageCanvas::SetVisible(int flag)
{
    CView::SetVisible(flag);
    ShowPart(m_sprite, flag != 0);
}

void PutCanvasText(CQorvuSurface* canvas, const Rect& rect, const char* text, int alignment, ovgl::IMemoryAllocator* a,
                   uint32_t alpha)
{
    if (canvas == nullptr || text == nullptr || text[0] == '\0') {
        return;
    }
    CQorvuSurface* scratch = NewSurface(a);
    if (scratch == nullptr) {
        return;
    }
    if (scratch->Create(rect.w, rect.h, a)) {
        // The scratch has its own origin, so the text is laid out from 0,0 and moved to rect by
        // the blit.
        DrawTextSpecOnSurface(scratch, SpriteTextSpec{text, alignment, 0, 0}, 1);
        BlitSurface(rect, Rect{0, 0, rect.w, rect.h}, canvas, scratch, alpha, kNeutralTint, BlitFilter::None,
                    BlitOp::Blend);
    }
    DeleteSurface(scratch);
}

int PutCanvasFace(CQorvuSurface* canvas, const Rect& rect, int faceId, uint32_t alpha)
{
    CQorvuSurface* sheet = nullptr;
    int32_t sheetNumber = 0;
    FaceRect place;
    if (canvas == nullptr || faceId < 0 ||
        GetFaceImage(faceId, 0, GetFaceCache(), &sheet, &sheetNumber, &place) != kImageOk || sheet == nullptr) {
        return 0;
    }
    // The face's right and bottom edges are exclusive: left 10 and right 74 give a width of 64.
    const Rect src{place.left, place.top, place.right - place.left, place.bottom - place.top};
    // At full alpha the portrait replaces the canvas pixels; below that it is blended with what is
    // there.
    BlitSurface(rect, src, canvas, sheet, alpha, kNeutralTint, BlitFilter::Bilinear,
                alpha >= 255 ? BlitOp::Copy : BlitOp::Blend);
    return 1;
}
