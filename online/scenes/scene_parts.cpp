/*
 * Makes the sprites and containers a scene is built from, fills their surfaces and takes them down
 * again. A maker answers either a created object or null with its memory already given back. The
 * sprite calls that draw, attach, detach, show or free accept that null, so a scene can carry on
 * without a part that failed. Being made and being on screen are separate states: a sprite joins
 * the top screen through AttachSceneSprite and leaves through DetachSceneSprite.
 */
#include "online/scenes/scene_parts.h"

#include "blit/surface.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/message/message_request.h"
#include "ui/sprite/image_sprite.h"
#include "ui/sprite/sprite_manager.h"
#include "ui/text/text_area.h"
#include "ui/view/view.h"
#include "ui/view/view_event.h"
#include "ui/view/view_objects.h"

namespace {

// A null surface is skipped, so makers can pass GetOwnSurface() on without testing it.
void ClearSurface(CQorvuSurface* s)
{
    if (s != nullptr) {
        s->FillRect(Rect{0, 0, s->Width(), s->Height()}, 0, 0);
    }
}

} // namespace

CImageSprite* MakeScenePicture(ovgl::IMemoryAllocator* allocator, const Rect& r, uint32_t priority, CView* parent,
                               BlitOp op)
{
    CImageSprite* sprite = NewViewObject<CImageSprite>(allocator);
    if (sprite == nullptr) {
        return nullptr;
    }
    if (sprite->Create(allocator, FieldPoint{r.x, r.y}, priority, Size{r.w, r.h}, parent, 1) == 0) {
        DeleteViewObject(allocator, sprite);
        return nullptr;
    }
    sprite->m_desc.op = int32_t(op);
    return sprite;
}

CFontSprite* MakeSceneText(ovgl::IMemoryAllocator* allocator, const Rect& r, uint32_t priority, CView* parent)
{
    CFontSprite* sprite = NewViewObject<CFontSprite>(allocator);
    if (sprite == nullptr) {
        return nullptr;
    }
    if (sprite->Create(allocator, FieldPoint{r.x, r.y}, priority, Size{r.w, r.h}, parent) == 0) {
        DeleteViewObject(allocator, sprite);
        return nullptr;
    }
    sprite->SetVisible(0);
    ClearSurface(sprite->GetOwnSurface());
    return sprite;
}

void DrawScenePictureFrame(CImageSprite* sprite, int set, int first, int last, ovgl::IMemoryAllocator* allocator)
{
    if (sprite == nullptr || sprite->GetOwnSurface() == nullptr) {
        return;
    }
    CQorvuSurface* surface = sprite->GetOwnSurface();
    // The frame is blended over what is there, so without this clear the previous picture would
    // show through. The image set is loaded for this one draw and released after it.
    ClearSurface(surface);
    LoadImageSet(set);
    DrawImageFrame(first, last, &surface, Rect{0, 0, surface->Width(), surface->Height()}, 0, allocator, BlitOp::Blend);
    ReleaseImageSet(set);
}

void DrawSceneText(CFontSprite* sprite, int alignment, const char* text, int textStyle)
{
    if (sprite == nullptr || sprite->GetOwnSurface() == nullptr) {
        return;
    }
    CQorvuSurface* surface = sprite->GetOwnSurface();
    // Cleared before the text is looked at, so null or empty text erases the old line.
    ClearSurface(surface);
    if (text == nullptr || text[0] == '\0') {
        return;
    }
    CTextArea area(surface);
    ApplyTextStyle(textStyle, &area);
    area.m_area = Rect{0, 0, surface->Width(), surface->Height()};
    area.DrawStringAligned(nullptr, alignment, text);
}

int AttachSceneSprite(CQorvuSprite* sprite)
{
    // Null and an already attached sprite both count as success, so a repeated attach adds nothing
    // and a missing part is not reported as a failure.
    if (sprite == nullptr || sprite->GetManager() != nullptr) {
        return 1;
    }
    return AddSpriteToTopScreen(sprite) != 0 ? 1 : 0;
}

void DetachSceneSprite(CQorvuSprite* sprite)
{
    // Removal goes through the manager the sprite belongs to, whichever screen is on top by now.
    if (sprite != nullptr && sprite->GetManager() != nullptr) {
        sprite->GetManager()->RemoveSprite(sprite);
    }
}

void ShowSceneSprite(CQorvuSprite* sprite, int flag)
{
    if (sprite != nullptr) {
        sprite->SetVisible(flag);
    }
}

void FreeScenePicture(ovgl::IMemoryAllocator* allocator, CImageSprite*& sprite)
{
    if (sprite != nullptr) {
        sprite->Release();
        DeleteViewObject(allocator, sprite);
    }
}

void FreeSceneText(ovgl::IMemoryAllocator* allocator, CFontSprite*& sprite)
{
    if (sprite != nullptr) {
        sprite->Release();
        DeleteViewObject(allocator, sprite);
    }
}

CView* MakeSceneContainer(CView* owner, const Rect& rect)
{
    // The memory comes from the owner's allocator, and DestroySceneContainer returns it to its
    // view's, so both calls need the same view.
    CView* container = NewViewObject<CView>(owner->m_allocator);
    if (container == nullptr) {
        return nullptr;
    }
    container->m_allocator = owner->m_allocator;
    container->m_priority = owner->GetPriority();
    container->m_id = 0;
    container->m_flags |= ViewFlags::kPassEvents;
    container->SetParent(owner);
    container->Place(rect);
    owner->AddChild(container);
    return container;
}

void DestroySceneContainer(CView* view, CView*& container)
{
    if (container == nullptr || view->m_allocator == nullptr) {
        return;
    }
    // A container that has moved to another parent is not in this view's list.
    if (container->m_parent == view) {
        view->RemoveChild(container);
    }
    container->ReleaseSprite();
    DeleteViewObject(view->m_allocator, container);
}

const char* SceneMessageText(int messageId)
{
    MessageRequest request;
    MakeMessageRequest(messageId, &request);
    return GetMessageText(&request);
}

void AdoptSceneWidget(CView* parent, CView* widget)
{
    if (parent == nullptr || widget == nullptr) {
        return;
    }
    // The former parent is not told, so a widget listed elsewhere has to be removed there first.
    widget->m_parent = nullptr;
    parent->AddChild(widget);
}
