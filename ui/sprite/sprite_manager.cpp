/*
 * Keeps one layer's sprites in a height-balanced binary tree and in a linked list of the same
 * order. InsertSprite finds the place by priority, links the sprite into both and lets Rebalance
 * climb to the header; RemoveSprite takes it out of both and rebalances from the lowest node whose
 * children changed. Each node also holds the address of the pointer that refers to it, so a node
 * can be replaced without asking whether it is the root, a left child or a right child. The screen
 * effects held here go into the top layer, which may be another manager.
 */
#include "ui/sprite/sprite_manager.h"

#include <algorithm>
#include <cassert>
#include <new>
#include <vector>

#include "ui/sprite/kept_composition.h"
#include "ui/sprite/sprite_screen.h"
#include "ui/view/display_manager.h"

CQorvuSpriteManager::CQorvuSpriteManager()
{
    m_head = &m_header;
}

CQorvuSpriteManager::~CQorvuSpriteManager()
{
    ForgetKeptComposition(this);
    // Whatever is still listed belongs to owners that outlive this layer: leave them detached
    // rather than pointing into freed memory.
    CQorvuBaseLink* sentinel = &m_header;
    // No rebalancing is needed, since every node goes: the tree fields are reset one sprite at a
    // time while neighbours still point at each other. Each Unlink shortens the ring until the
    // sentinel follows itself.
    while (sentinel->GetNext() != sentinel) {
        CQorvuSprite* sprite = static_cast<CQorvuSprite*>(sentinel->GetNext());
        sprite->Unlink();
        sprite->m_manager = nullptr;
        sprite->DetachTreeFields();
    }
    m_header.m_left = GetNilSprite();
    // As an array member would go: the pool sprites last, highest index first.
    for (int i = kSpritePoolSize - 1; i >= 0; --i) {
        if ((m_poolMade[i / 64] >> (i % 64) & 1u) != 0) {
            reinterpret_cast<CQorvuSprite*>(m_pool + size_t(i) * sizeof(CQorvuSprite))->~CQorvuSprite();
        }
    }
}

CQorvuSprite* CQorvuSpriteManager::GetPoolSprite(int index)
{
    assert(index >= 0 && index < kSpritePoolSize);
    void* slot = m_pool + size_t(index) * sizeof(CQorvuSprite);
    // Index 130 is bit 2 of word 2. The destructor reads the same bits, so a slot never asked for
    // is neither constructed nor destroyed.
    uint64_t& word = m_poolMade[index / 64];
    const uint64_t bit = uint64_t(1) << (index % 64);
    if ((word & bit) == 0) {
        word |= bit;
        return new (slot) CQorvuSprite();
    }
    return static_cast<CQorvuSprite*>(slot);
}

CQorvuSprite* CQorvuSpriteManager::GetRoot() const
{
    // The nil node, not null, when the layer is empty.
    return m_header.m_left;
}

void CQorvuSpriteManager::UpdateHeight(CQorvuSprite* node)
{
    node->m_height = std::max(HeightOf(node->m_left), HeightOf(node->m_right)) + 1;
}

// Lifts the child on the `lifted` side into the node's place; the node becomes its child on the other side.
CQorvuSprite* CQorvuSpriteManager::Rotate(CQorvuSprite* node, CQorvuSprite* CQorvuSprite::*lifted,
                                          CQorvuSprite* CQorvuSprite::*other)
{
    CQorvuSprite* nil = GetNilSprite();
    CQorvuSprite* child = node->*lifted;
    // The subtree between the two nodes changes sides, which keeps the in-order sequence, so the
    // list needs no change when the tree rotates.
    node->*lifted = child->*other;
    if (child->*other != nil) {
        (child->*other)->m_treeParent = node;
        (child->*other)->m_parentSlot = &(node->*lifted);
    }
    child->m_treeParent = node->m_treeParent;
    // The child takes over the node's slot before the node gets its new one. For the root that
    // slot is the header's left pointer.
    child->m_parentSlot = node->m_parentSlot;
    *child->m_parentSlot = child;
    child->*other = node;
    node->m_treeParent = child;
    node->m_parentSlot = &(child->*other);
    // The node now lies below the child, so its height must be right before the child's is
    // computed from it.
    UpdateHeight(node);
    UpdateHeight(child);
    return child;
}

CQorvuSprite* CQorvuSpriteManager::RotateLeft(CQorvuSprite* node)
{
    return Rotate(node, &CQorvuSprite::m_right, &CQorvuSprite::m_left);
}

CQorvuSprite* CQorvuSpriteManager::RotateRight(CQorvuSprite* node)
{
    return Rotate(node, &CQorvuSprite::m_left, &CQorvuSprite::m_right);
}

void CQorvuSpriteManager::Rebalance(CQorvuSprite* node)
{
    // The climb goes on to the header even when nothing rotates, because the heights above an
    // inserted or removed sprite may all have changed.
    while (node != &m_header && node != GetNilSprite()) {
        const int32_t hl = HeightOf(node->m_left);
        const int32_t hr = HeightOf(node->m_right);
        if (hl > hr + 1) {
            // The inner grandchild is the taller one, so one rotation would only move the excess
            // across. Priorities inserted as 30, 10, 20: at 30 the left height is 2 and the right
            // 0, and 10 leans right; RotateLeft lifts 20 over 10, then RotateRight lifts 20 over
            // 30. Equal heights, which a removal can leave, take the single rotation.
            if (HeightOf(node->m_left->m_left) < HeightOf(node->m_left->m_right)) {
                RotateLeft(node->m_left);
            }
            node = RotateRight(node);
        } else if (hr > hl + 1) {
            if (HeightOf(node->m_right->m_right) < HeightOf(node->m_right->m_left)) {
                RotateRight(node->m_right);
            }
            node = RotateLeft(node);
        } else {
            UpdateHeight(node);
        }
        node = node->m_treeParent;
    }
}

int CQorvuSpriteManager::InsertSprite(CQorvuSprite* sprite)
{
    CQorvuSprite* nil = GetNilSprite();
    // Only a fully detached sprite passes: nil children, height 0 and no slot. Linking one that is
    // still in a tree would break that tree.
    if (sprite == nullptr || sprite == nil || sprite->m_left != nil || sprite->m_right != nil ||
        sprite->m_height != 0 || sprite->m_parentSlot != nullptr) {
        return 0;
    }
    CQorvuSprite* parent = &m_header;
    CQorvuSprite** slot = &m_header.m_left;
    while (*slot != nil) {
        parent = *slot;
        // The strict comparison sends equal priorities right, so of two sprites with priority 5
        // the one inserted later is also drawn later.
        slot = sprite->m_priority < parent->m_priority ? &parent->m_left : &parent->m_right;
    }
    *slot = sprite;
    sprite->m_treeParent = parent;
    sprite->m_parentSlot = slot;
    sprite->m_height = 0;
    // A left child comes just before its parent in order, a right child just after; the root hangs
    // left of the header, whose link is the sentinel: the end of the list.
    if (slot == &parent->m_left) {
        CQorvuBaseLink::InsertBefore(sprite, parent, this);
    } else {
        CQorvuBaseLink::InsertAfter(sprite, parent, this);
    }
    // Starts at the sprite itself, whose height goes from 0 to 1 before its parent's is computed.
    Rebalance(sprite);
    return 1;
}

int CQorvuSpriteManager::RemoveSprite(CQorvuSprite* sprite)
{
    if (sprite == nullptr || sprite->m_parentSlot == nullptr || sprite->m_treeParent == nullptr ||
        sprite->GetOwner() != this) {
        return 0;
    }
    CQorvuSprite* nil = GetNilSprite();
    // The node from which heights have to be computed again; the two-child case below moves it
    // further down.
    CQorvuSprite* lowest = sprite->m_treeParent;
    if (sprite->m_left == nil || sprite->m_right == nil) {
        // With at most one child, that child or nil simply moves up into the slot.
        CQorvuSprite* child = sprite->m_left != nil ? sprite->m_left : sprite->m_right;
        *sprite->m_parentSlot = child;
        if (child != nil) {
            child->m_treeParent = sprite->m_treeParent;
            child->m_parentSlot = sprite->m_parentSlot;
        }
    } else {
        // The in-order predecessor, the rightmost node of the left subtree, takes the place.
        CQorvuSprite* before = sprite->m_left;
        while (before->m_right != nil) {
            before = before->m_right;
        }
        if (before == sprite->m_left) {
            // The predecessor is the left child itself. It keeps its own left subtree and is the
            // lowest node with a changed child.
            lowest = before;
        } else {
            // Taken before the predecessor's parent field is overwritten. Removing 50 whose left
            // child 30 has the right child 40 puts 40 in its place, and rebalancing starts at 30,
            // which lost a child.
            lowest = before->m_treeParent;
            *before->m_parentSlot = before->m_left;
            if (before->m_left != nil) {
                before->m_left->m_treeParent = lowest;
                before->m_left->m_parentSlot = before->m_parentSlot;
            }
            before->m_left = sprite->m_left;
            before->m_left->m_treeParent = before;
            before->m_left->m_parentSlot = &before->m_left;
        }
        before->m_right = sprite->m_right;
        before->m_right->m_treeParent = before;
        before->m_right->m_parentSlot = &before->m_right;
        before->m_treeParent = sprite->m_treeParent;
        before->m_parentSlot = sprite->m_parentSlot;
        *before->m_parentSlot = before;
        // Provisional: Rebalance computes it again when it climbs through this node.
        before->m_height = sprite->m_height;
    }
    // Only now, since the steps above read the sprite's slot, parent and children. Afterwards
    // InsertSprite accepts it again.
    sprite->DetachTreeFields();
    sprite->Unlink();
    Rebalance(lowest);
    return 1;
}

int CQorvuSpriteManager::RepositionSprite(CQorvuSprite* sprite)
{
    if (sprite == nullptr || sprite->m_parentSlot == nullptr || sprite->GetOwner() != this) {
        return 0;
    }
    // Removal follows links and never compares priorities, so it works although the priority has
    // already changed. The sprite lands behind those already holding the new priority.
    RemoveSprite(sprite);
    return InsertSprite(sprite);
}

void CQorvuSpriteManager::DrawSprites()
{
    DrawSpritesKeepingComposition(this);
}

int CQorvuSpriteManager::AttachScreenEffects()
{
    CQorvuSpriteManager* top = GetTopScreen();
    CQorvuSurface* back = GetDisplaySurface(0);
    int inserted = 0;
    for (CQorvuScreenEffect& effect : m_effects) {
        // InsertSprite refuses a sprite that is still in a tree, so a repeated call has to take
        // the effect out first.
        effect.RemoveFromManager();
        // Without a back buffer yet (the base screen comes first) the effect is placed all the same:
        // it never blits, it works on the back buffer at draw time.
        if (effect.SetSurface(back, 0, nullptr, kSpriteResetOp) == 0) {
            effect.ResetState();
            // The same priority and parent that the SetSurface call passes.
            effect.m_priority = 0;
            effect.m_parent = nullptr;
        }
        effect.m_kind = CQorvuScreenEffect::kInactive;
        if (top == nullptr) {
            // Without a top layer the effects are still prepared, but none is counted and the
            // result is 0.
            continue;
        }
        effect.SetManager(top);
        if (top->InsertSprite(&effect) != 0) {
            ++inserted;
        } else {
            effect.SetManager(nullptr);
        }
    }
    return inserted == kScreenEffectCount ? 1 : 0;
}

void CQorvuSpriteManager::ResetScreenEffects()
{
    for (CQorvuScreenEffect& effect : m_effects) {
        // Before ResetState, which drops the layer that this call has to read.
        effect.RemoveFromManager();
        effect.ResetState();
    }
}

int CQorvuSpriteManager::CountSprites() const
{
    int count = 0;
    const CQorvuBaseLink* sentinel = &m_header;
    for (const CQorvuBaseLink* link = sentinel->GetNext(); link != sentinel; link = link->GetNext()) {
        ++count;
    }
    return count;
}

bool CQorvuSpriteManager::CheckSubtree(const CQorvuSprite* node, const CQorvuSprite* parent, int32_t* height) const
{
    const CQorvuSprite* nil = GetNilSprite();
    // Nil is shared by all trees, so it is accepted before the parent and slot checks, which it
    // could not meet.
    if (node == nil) {
        *height = 0;
        return true;
    }
    if (node->m_treeParent != parent || node->m_parentSlot == nullptr || *node->m_parentSlot != node) {
        return false;
    }
    int32_t hl = 0, hr = 0;
    if (!CheckSubtree(node->m_left, node, &hl) || !CheckSubtree(node->m_right, node, &hr)) {
        return false;
    }
    // Tests links, balance and stored heights; priorities are not compared.
    if (hl > hr + 1 || hr > hl + 1 || node->m_height != std::max(hl, hr) + 1) {
        return false;
    }
    *height = node->m_height;
    return true;
}

bool CQorvuSpriteManager::CheckTree() const
{
    int32_t height = 0;
    if (!CheckSubtree(m_header.m_left, &m_header, &height)) {
        return false;
    }
    // In-order walk against the list.
    std::vector<const CQorvuSprite*> order;
    std::vector<const CQorvuSprite*> stack;
    const CQorvuSprite* nil = GetNilSprite();
    const CQorvuSprite* node = m_header.m_left;
    while (node != nil || !stack.empty()) {
        while (node != nil) {
            stack.push_back(node);
            node = node->m_left;
        }
        node = stack.back();
        stack.pop_back();
        order.push_back(node);
        node = node->m_right;
    }
    const CQorvuBaseLink* sentinel = &m_header;
    const CQorvuBaseLink* link = sentinel->GetNext();
    for (const CQorvuSprite* sprite : order) {
        if (link != sprite || sprite->GetOwner() != this) {
            return false;
        }
        link = link->GetNext();
    }
    // A list shorter than the tree fails in the loop, a longer one here.
    return link == sentinel;
}

int AddSpriteToTopScreen(CQorvuSprite* sprite)
{
    CQorvuSpriteManager* top = GetTopScreen();
    if (top == nullptr || sprite == nullptr) {
        return 0;
    }
    // A sprite still linked elsewhere keeps its own layer.
    if (top->InsertSprite(sprite) == 0) {
        return 0;
    }
    sprite->SetManager(top);
    return 1;
}
