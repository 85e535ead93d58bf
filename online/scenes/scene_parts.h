#pragma once

#include <cstddef>
#include <cstdint>

#include "blit/blit_types.h"
#include "blit/rect.h"
#include "ui/sprite/sprite.h"
#include "ui/view/view.h"
#include "ui/view/view_objects.h"

namespace ovgl {
class IMemoryAllocator;
}

class CView;
class CImageSprite;
class CFontSprite;
class CQorvuSurface;

// The parts most online scenes are made of: picture sprites over an own surface, text sprites in the
// online text look, and the container every part hangs from.

// A cleared picture sprite at r with the given blend op; null when it cannot be made.
CImageSprite* MakeScenePicture(ovgl::IMemoryAllocator* allocator, const Rect& r, uint32_t priority, CView* parent,
                               BlitOp op);
// A hidden text sprite at r; null when it cannot be made.
CFontSprite* MakeSceneText(ovgl::IMemoryAllocator* allocator, const Rect& r, uint32_t priority, CView* parent);
// Clears the sprite's surface and draws images first..last of the set as a frame over all of it.
void DrawScenePictureFrame(CImageSprite* sprite, int set, int first, int last, ovgl::IMemoryAllocator* allocator);
// Clears the text sprite's surface and draws the text in the online look (0 left, 1 right, 2 centred).
void DrawSceneText(CFontSprite* sprite, int alignment, const char* text, int textStyle = 0);
// A sprite into or out of the current screen; null is skipped. Attaching answers 0 when it failed.
int AttachSceneSprite(CQorvuSprite* sprite);
void DetachSceneSprite(CQorvuSprite* sprite);
void ShowSceneSprite(CQorvuSprite* sprite, int flag);
template <class T, size_t N> int AttachSceneSprites(T* (&sprites)[N])
{
    int ok = 1;
    for (T* sprite : sprites) {
        ok = AttachSceneSprite(sprite) != 0 ? ok : 0;
    }
    return ok;
}
template <class T, size_t N> void DetachSceneSprites(T* (&sprites)[N])
{
    for (T* sprite : sprites) {
        DetachSceneSprite(sprite);
    }
}
template <class T, size_t N> void ShowSceneSprites(T* (&sprites)[N], int flag)
{
    for (T* sprite : sprites) {
        ShowSceneSprite(sprite, flag);
    }
}
void FreeScenePicture(ovgl::IMemoryAllocator* allocator, CImageSprite*& sprite);
void FreeSceneText(ovgl::IMemoryAllocator* allocator, CFontSprite*& sprite);
// A plain full-size container of the view: visible, taking input, passing events to its parent.
CView* MakeSceneContainer(CView* owner, const Rect& rect);
// The container in a scene's first own field: sprite released, destroyed, returned to the view's
// allocator, field cleared.
void DestroySceneContainer(CView* view, CView*& container);
// The message file's text of an id (a scratch string of the message manager).
const char* SceneMessageText(int messageId);

// A widget placed under parent and listed among its children.
void AdoptSceneWidget(CView* parent, CView* widget);
// A widget taken out of its parent's children, released and returned to the allocator; null skipped.
template <class T> void FreeSceneWidget(CView* parent, T*& widget, ovgl::IMemoryAllocator* allocator)
{
    if (widget == nullptr) {
        return;
    }
    if (parent != nullptr && widget->m_parent == parent) {
        parent->RemoveChild(widget);
    }
    widget->ReleaseSprite();
    DeleteViewObject(allocator, widget);
    widget = nullptr;
}
