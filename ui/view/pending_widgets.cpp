// Stand-ins for the image-set cache, the sprite kinds, the drawing utilities, the button images, the
// image buttons and the balloon, with just enough behaviour for the dialog base and its tests: no
// picture is ever found or drawn. Their own implementations replace this whole file.
#include <cstring>

#include "blit/surface.h"
#include "ovgl/system.h"
#include "ui/draw/button_images.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/image_sprite.h"
#include "ui/ui_hooks.h"
#include "ui/widget/balloon_info.h"
#include "ui/widget/image_button.h"

// Reports success for any id without loading anything, which is why ReleaseImageSet has nothing to
// undo.
int LoadImageSet(int)
{
    return 1;
}

void ReleaseImageSet(int) {}

// The output rectangle is left unwritten, so a caller must test the returned pointer before it
// reads the rectangle.
CQorvuSurface* FindImageRect(int, Rect*)
{
    return nullptr;
}

CImageSprite::~CImageSprite()
{
    Release();
}

void CImageSprite::DeleteOwnSurface()
{
    DeleteSurface(m_ownSurface);
    m_ownSurface = nullptr;
}

// The shared path of both sprite kinds: it drops the surface of an earlier call, makes a new one
// of the asked size and points the sprite's source at it. On failure it returns 0 with no own
// surface left and without reaching Init, so position, priority and parent are not applied.
int CImageSprite::CreateOwn(ovgl::IMemoryAllocator* allocator, const FieldPoint& position, uint32_t priority,
                            const Size& size, CField* parent, bool alphaFlag, BlitOp op)
{
    DeleteOwnSurface();
    m_allocator = allocator;
    m_ownSurface = NewSurface(allocator);
    if (m_ownSurface == nullptr || !m_ownSurface->Create(size.w, size.h, allocator)) {
        DeleteOwnSurface();
        return 0;
    }
    m_ownSurface->SetFlags(uint16_t(alphaFlag ? kSurfaceHasAlpha : 0));
    Init(priority, Rect{position.x, position.y, size.w, size.h}, parent, int32_t(op));
    m_desc.source = m_ownSurface;
    // The source rectangle covers the whole surface and has the same size as the sprite's own
    // rectangle, so the picture is set up one to one, without scaling.
    SetSourceRect(Rect{0, 0, size.w, size.h});
    return 1;
}

int CImageSprite::Create(ovgl::IMemoryAllocator* allocator, const FieldPoint& position, uint32_t priority,
                         const Size& size, CField* parent, int alphaFlag)
{
    return CreateOwn(allocator, position, priority, size, parent, alphaFlag != 0, BlitOp::Blend);
}

void CImageSprite::Release()
{
    DeleteOwnSurface();
    RemoveFromManager();
    ResetState();
}

// Text sprites always ask for an alpha surface and use BlendMaxAlpha, where CImageSprite::Create
// leaves alpha to the caller and uses Blend.
int CFontSprite::Create(ovgl::IMemoryAllocator* allocator, const FieldPoint& position, uint32_t priority,
                        const Size& size, CField* parent)
{
    return CreateOwn(allocator, position, priority, size, parent, true, BlitOp::BlendMaxAlpha);
}

void BlitRectAlpha(const Rect&, const Rect&, CQorvuSurface*, CQorvuSurface*, uint32_t, BlitFilter, BlitOp) {}

// An empty range is the one failure: first 3 with last 2 gives 0, first 3 with last 3 gives 1. The
// surface pointer is not touched in either case.
int DrawImageFrame(int first, int last, CQorvuSurface**, const Rect&, int, ovgl::IMemoryAllocator*, BlitOp)
{
    return last < first ? 0 : 1;
}

void DrawSpriteText(const SpriteTextSpec&, CQorvuSprite*) {}

void DrawSpriteTextStyled(const SpriteTextSpec&, CQorvuSprite*, const char*) {}

// Returns 0 and leaves the caller's surface pointer as it was, so that pointer says nothing about
// success.
int LoadRawPictureResource(int, CQorvuSurface**, ovgl::IMemoryAllocator*, Size, const Rect&, const Rect&)
{
    return 0;
}

int CopyRawPictureRect(ovgl::IInputStream*, CQorvuSurface**, ovgl::IMemoryAllocator*, Size, const Rect&, const Rect&)
{
    return 0;
}

void DrawDialogTitleImage(int, CQorvuSurface*, ovgl::IMemoryAllocator*, int, int) {}

void ApplyButtonImageSet(int, CQorvuButton*) {}

CQorvuButton::CQorvuButton()
{
    m_pressSound = 1;
    m_refusedSound = 5;
}

CQorvuButton::~CQorvuButton() = default;

void CQorvuButton::PlayButtonSound(int32_t soundId)
{
    GetUiHooks().playSoundById(soundId);
}

CQorvuNarButton::CQorvuNarButton() = default;

CQorvuNarButton::~CQorvuNarButton() = default;

// Both texts are cleared first, so a null argument removes the earlier narration instead of
// keeping it. Longer texts are cut to kNarrationBytes - 1 bytes.
void CQorvuNarButton::SetNarrations(const char* enabledText, const char* disabledText)
{
    m_narration[0] = '\0';
    m_disabledNarration[0] = '\0';
    if (enabledText != nullptr) {
        std::strncpy(m_narration, enabledText, kNarrationBytes - 1);
    }
    if (disabledText != nullptr) {
        std::strncpy(m_disabledNarration, disabledText, kNarrationBytes - 1);
    }
}

void CQorvuNarButton::OnMouseEnter()
{
    // The enabled text needs both flags: a button that takes input but is not enabled narrates its
    // disabled text. One that takes no input picks the disabled text too, but the next condition
    // keeps it from being shown.
    const char* text = TakesInput() && (m_flags & ViewFlags::kEnabled) != 0 ? m_narration : m_disabledNarration;
    if (TakesInput() && (m_flags & ViewFlags::kPassEvents) != 0 && m_parent != nullptr) {
        GetParentView()->ShowNarration(text);
    }
    CButton::OnMouseEnter();
}

void CQorvuNarButton::OnMouseLeave()
{
    // These are the conditions OnMouseEnter uses, so leaving reaches the same parent chain that
    // entering did, provided the flags have not changed in between.
    if (TakesInput() && (m_flags & ViewFlags::kPassEvents) != 0 && m_parent != nullptr) {
        GetParentView()->ShowNarration("");
    }
    CButton::OnMouseLeave();
}

void PlaceView(CView* view, ovgl::IMemoryAllocator* allocator, int32_t id, uint32_t priority, CView* parent,
               const Rect& rect)
{
    if (view == nullptr) {
        return;
    }
    // The view needs a real allocator, because CView::CreateSprite makes no sprite without one; a
    // null argument therefore falls back to the root allocator.
    view->PlaceWithSprite(allocator != nullptr ? allocator : ovgl::GetRootAllocator(), id, priority, parent, rect);
}

void HideBalloonTooltip() {}
