/*
 * Holds what one blit needs, together with the links by which a manager keeps the sprite in its
 * tree. Init or SetSurface takes the sprite out of its manager and resets it, so both belong
 * before it is added to a layer. Draw then adds the parent's absolute position and passes the
 * description to the blit dispatcher.
 */
#include "ui/sprite/sprite.h"

#include "blit/blit_dispatch.h"
#include "blit/surface.h"
#include "ui/sprite/sprite_manager.h"
#include "ui/view/display_manager.h"

namespace {
CQorvuSprite s_nil{CQorvuSprite::NilTag{}};
}

CQorvuSprite* GetNilSprite()
{
    return &s_nil;
}

// The nil sprite stands for an empty link and points to itself, so following its links never
// reaches null.
CQorvuSprite::CQorvuSprite(NilTag) : m_left(this), m_right(this), m_treeParent(this) {}

CQorvuSprite::CQorvuSprite()
{
    ResetState();
}

CQorvuSprite::~CQorvuSprite()
{
    RemoveFromManager();
    if (this != &s_nil) {
        ResetState();
    }
}

void CQorvuSprite::DetachTreeFields()
{
    m_left = &s_nil;
    m_right = &s_nil;
    m_treeParent = this;
    m_parentSlot = nullptr;
    m_height = 0;
}

// Forgets the manager without telling it, so a linked sprite must be removed first. Position,
// size, priority, parent and visibility flags stay as they were.
void CQorvuSprite::ResetState()
{
    m_manager = nullptr;
    m_desc.source = nullptr;
    m_desc.srcX = 0;
    m_desc.srcY = 0;
    m_desc.srcW = 0;
    m_desc.srcH = 0;
    m_desc.alpha = 255;
    m_desc.tint = kNeutralTint;
    m_desc.constDepth = 0;
    m_desc.spare = 0;
    m_desc.depthTest = 0;
    m_desc.depthWrite = 0;
    m_desc.filter = 0;
    m_desc.op = kSpriteResetOp;
    DetachTreeFields();
    m_target = 0;
}

int CQorvuSprite::RemoveFromManager()
{
    CQorvuSpriteManager* manager = m_manager;
    if (manager == nullptr) {
        return 0;
    }
    // Cleared before the call, so a repeated removal of this sprite from inside RemoveSprite
    // returns 0 at once.
    m_manager = nullptr;
    return manager->RemoveSprite(this);
}

// A null surface leaves the sprite untouched. Unlike Init, this does not make the sprite visible.
int CQorvuSprite::SetSurface(CQorvuSurface* surface, uint32_t priority, CField* parent, int32_t op)
{
    if (surface == nullptr) {
        return 0;
    }
    RemoveFromManager();
    ResetState();
    const int32_t w = surface->Width();
    const int32_t h = surface->Height();
    m_x = 0;
    m_y = 0;
    m_w = w;
    m_h = h;
    m_priority = priority;
    m_parent = parent;
    m_desc.source = surface;
    m_desc.srcX = 0;
    m_desc.srcY = 0;
    m_desc.srcW = w;
    m_desc.srcH = h;
    m_desc.op = op;
    return 1;
}

void CQorvuSprite::Init(uint32_t priority, const Rect& rect, CField* parent, int32_t op)
{
    RemoveFromManager();
    ResetState();
    m_priority = priority;
    m_parent = parent;
    m_x = rect.x;
    m_y = rect.y;
    m_w = rect.w;
    m_h = rect.h;
    m_desc.op = op;
    SetVisible(1);
}

CQorvuSprite* CQorvuSprite::SetSourceRect(const Rect& rect)
{
    if (m_desc.srcX != rect.x || m_desc.srcY != rect.y || m_desc.srcW != rect.w || m_desc.srcH != rect.h) {
        m_desc.srcX = rect.x;
        m_desc.srcY = rect.y;
        m_desc.srcW = rect.w;
        m_desc.srcH = rect.h;
    }
    return this;
}

int DetachSprite(CQorvuSprite* sprite)
{
    if (sprite == nullptr || sprite->GetManager() == nullptr) {
        // Nothing to detach counts as success here, while RemoveFromManager returns 0 for it.
        return 1;
    }
    return sprite->RemoveFromManager();
}

void CQorvuSprite::SetVisible(int flag)
{
    m_flags = flag != 0 ? (m_flags | kSpriteVisible) : (m_flags & ~kSpriteVisible);
}

// Flag 0 hides and flag 1 shows again; other values do nothing. Only a sprite that was visible
// gets the mark, so one already hidden by SetVisible(0) stays hidden after 0 and then 1.
void CQorvuSprite::HideTemporarily(int flag)
{
    if (flag == 0) {
        if (IsVisible()) {
            SetVisible(0);
            m_flags |= kSpriteHiddenTemporarily;
        }
    } else if (flag == 1) {
        if ((m_flags & kSpriteHiddenTemporarily) != 0) {
            SetVisible(1);
            m_flags &= ~kSpriteHiddenTemporarily;
        }
    }
}

void CQorvuSprite::SetAlpha(uint8_t alpha)
{
    m_desc.alpha = (m_desc.alpha & ~0xFFu) | alpha;
}

void CQorvuSprite::Draw()
{
    // The kept composition repeats these tests, the placing and the flag change below for sprites
    // it does not draw, so a change here must be matched there.
    if (m_manager == nullptr || !IsVisible() || m_desc.source == nullptr) {
        return;
    }
    // Odd ops keep the destination's alpha: at alpha 0 they would draw nothing.
    if ((m_desc.op & 1) != 0 && (m_desc.alpha & 0xFFu) == 0) {
        return;
    }
    const FieldPoint origin = GetAbsolutePosition(m_parent);
    m_desc.dstX = m_x + origin.x;
    m_desc.dstY = m_y + origin.y;
    m_desc.dstW = m_w;
    m_desc.dstH = m_h;
    if (CQorvuSurface* target = GetDisplaySurface(m_target)) {
        BlitDispatch(m_desc, target);
    }
    m_desc.source->SetFlags(uint16_t(m_desc.source->Flags() & ~1u));
}
