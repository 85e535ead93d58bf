#pragma once

#include <cstdint>

#include "blit/blit_types.h"
#include "blit/rect.h"
#include "ui/sprite/base_link.h"
#include "ui/view/field.h"

class CQorvuSpriteManager;
class CQorvuSurface;

constexpr uint32_t kSpriteVisible = 0x1;
constexpr uint32_t kSpriteHiddenTemporarily = 0x2;
// The op a reset sprite carries; the kernel table draws it as a copy.
constexpr int32_t kSpriteResetOp = 16;

// A positioned picture on a screen layer: the field rectangle says where, the descriptor which part
// of which surface and how. Linked sprites sit in their layer's priority tree and, in the same
// order, in its list (the link base).
class CQorvuSprite : public CField, public CQorvuBaseLink {
public:
    CQorvuSprite();
    // The shared nil node only.
    struct NilTag {};
    explicit CQorvuSprite(NilTag);
    // Out of its layer first.
    ~CQorvuSprite() override;

    virtual void SetVisible(int flag);
    // 0 hides a visible sprite and remembers it; 1 shows a sprite hidden that way; else nothing.
    virtual void HideTemporarily(int flag);
    virtual void SetAlpha(uint8_t alpha);
    // Once per frame from its layer's DrawSprites: onto the display manager's surface `target`.
    // Every Draw returns at once for a hidden sprite.
    virtual void Draw();
    // True while Draw is this class's: one blit of the descriptor, which a layer may keep composed
    // between frames. A class whose Draw does anything else answers false.
    virtual bool DrawsItsPictureOnly() const { return true; }
    // For a class whose Draw is another: nonzero while its next Draw only recolours the back buffer
    // in a way the value names, the same at every frame, and changes nothing of its own.
    virtual uint32_t GetSteadyRecolour() const { return 0; }

    // No layer, no source, neutral staging, detached tree fields, target 0. The rectangle stays.
    void ResetState();
    // Shows the whole surface (not inserted anywhere); 0 for null.
    int SetSurface(CQorvuSurface* surface, uint32_t priority = 0, CField* parent = nullptr,
                   int32_t op = int32_t(BlitOp::Copy));
    // Visible, no source.
    void Init(uint32_t priority, const Rect& rect, CField* parent, int32_t op);
    // Writes only when the rectangle differs from the one held; returns the sprite.
    CQorvuSprite* SetSourceRect(const Rect& rect);

    bool IsVisible() const { return (m_flags & kSpriteVisible) != 0; }
    CQorvuSpriteManager* GetManager() const { return m_manager; }
    void SetManager(CQorvuSpriteManager* manager) { m_manager = manager; }
    // Reads the manager, clears it and removes the sprite from that layer; 1 when it was in one.
    int RemoveFromManager();
    bool IsInTree() const { return m_parentSlot != nullptr; }

    BlitDesc m_desc;
    int32_t m_target = 0; // display manager's surface index; 0 is the back buffer

private:
    friend class CQorvuSpriteManager;
    void DetachTreeFields();

    CQorvuSpriteManager* m_manager = nullptr;
    CQorvuSprite* m_left = nullptr;
    CQorvuSprite* m_right = nullptr;
    CQorvuSprite* m_treeParent = nullptr;
    CQorvuSprite** m_parentSlot = nullptr;
    int32_t m_height = 0;
};

// Out of the layer it is linked to: what the removal answers; 1 when it was in none.
int DetachSprite(CQorvuSprite* sprite);

// The shared nil node of every tree: height 0, its parent fields written freely and never read.
CQorvuSprite* GetNilSprite();
