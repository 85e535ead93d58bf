#pragma once

#include <cstdint>

#include "ui/sprite/base_link.h"
#include "ui/sprite/screen_effect.h"
#include "ui/sprite/sprite.h"

constexpr int kScreenEffectCount = 4;
constexpr int kSpritePoolSize = 20480;

// One screen layer's sprites: a height-balanced tree keyed by priority (unsigned; equal keys in
// insertion order) and, in the same in-order sequence, the list DrawSprites walks. The header
// sprite's left child is the root and its link is the list's sentinel. Large: keep it off the stack.
class CQorvuSpriteManager : public CQorvuBaseList {
public:
    CQorvuSpriteManager();
    // Sprites still linked here are detached (they outlive the layer in their owners).
    ~CQorvuSpriteManager() override;

    // 0 for null or a sprite still in a tree. Does not record the manager; callers do.
    int InsertSprite(CQorvuSprite* sprite);
    // 0 for a detached sprite. Leaves the manager field to the caller.
    int RemoveSprite(CQorvuSprite* sprite);
    // After a linked sprite's priority changed; 0 when detached.
    int RepositionSprite(CQorvuSprite* sprite);
    // Draw of every listed sprite, lowest priority first; a sprite may unlink itself while drawing.
    // The lower sprites that stand as at the last frame may come from a kept picture of them.
    void DrawSprites();

    // Each effect shows the back buffer at priority 0, inactive, in the top layer. 1 when all four
    // were inserted.
    int AttachScreenEffects();
    // The four out of their trees, sprite state reset.
    void ResetScreenEffects();

    CQorvuScreenEffect& GetScreenEffect(int index) { return m_effects[index]; }
    // Made at its first request (the pool is rarely used and large to construct whole); destroyed
    // with the manager. index 0..kSpritePoolSize-1.
    CQorvuSprite* GetPoolSprite(int index);
    CQorvuSprite* GetRoot() const;
    // Listed sprites (walks the list).
    int CountSprites() const;
    // Tree checks for tests: heights agree, balanced, in-order equals the list, parents consistent.
    bool CheckTree() const;

private:
    static int32_t HeightOf(const CQorvuSprite* node) { return node->m_height; } // nil: 0
    static void UpdateHeight(CQorvuSprite* node);
    bool CheckSubtree(const CQorvuSprite* node, const CQorvuSprite* parent, int32_t* height) const;
    void Rebalance(CQorvuSprite* node);
    CQorvuSprite* Rotate(CQorvuSprite* node, CQorvuSprite* CQorvuSprite::*lifted, CQorvuSprite* CQorvuSprite::*other);
    CQorvuSprite* RotateLeft(CQorvuSprite* node);
    CQorvuSprite* RotateRight(CQorvuSprite* node);

    CQorvuSprite m_header;
    CQorvuScreenEffect m_effects[kScreenEffectCount];
    alignas(CQorvuSprite) unsigned char m_pool[kSpritePoolSize * sizeof(CQorvuSprite)];
    uint64_t m_poolMade[kSpritePoolSize / 64] = {}; // one bit per pool sprite constructed
};

// Records the top layer of the display manager as the sprite's manager and inserts it; 0 when
// there is no layer.
int AddSpriteToTopScreen(CQorvuSprite* sprite);
