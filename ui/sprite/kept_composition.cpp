#include "ui/sprite/kept_composition.h"

#include <algorithm>
#include <cstring>

#include "blit/blit_dispatch.h"
#include "blit/kernel_variant.h"
#include "blit/surface.h"
#include "ui/sprite/sprite.h"
#include "ui/sprite/sprite_manager.h"
#include "ui/view/display_manager.h"

namespace {

// Keys are compared up to here; a layer's lower sprites beyond it are drawn every frame.
constexpr int kKeptSpriteLimit = 1024;
constexpr uint32_t kDepthBits = kernel_bits::kDepthTest | kernel_bits::kDepthWrite | kernel_bits::kConstDepth;

struct KeptState {
    bool enabled = true;
    bool check = false;
    const CQorvuSpriteManager* layer = nullptr;
    // The back buffer the keys and the picture belong to.
    const uint32_t* backPixels = nullptr;
    int32_t backWidth = 0, backHeight = 0, backPitch = 0;
    SpriteDrawKey keysA[kKeptSpriteLimit];
    SpriteDrawKey keysB[kKeptSpriteLimit];
    SpriteDrawKey* previous = keysA; // the last frame's leading sprites
    SpriteDrawKey* current = keysB;
    uint32_t runsA[kKeptSpriteLimit] = {}; // frames each key has stood as it is
    uint32_t runsB[kKeptSpriteLimit] = {};
    uint32_t* previousRuns = runsA;
    uint32_t* currentRuns = runsB;
    int previousCount = 0;
    int keptCount = 0; // leading sprites composed in the picture; 0: no picture
    Rect region;       // where the picture holds them: the first drawing sprite's rectangle
    CQorvuSurface picture;
    CQorvuSurface scratch; // the checked frame's restored copy
    KeptCompositionStats stats;
};

KeptState& State()
{
    static KeptState s_state;
    return s_state;
}

void Forget(KeptState& s)
{
    s.layer = nullptr;
    s.backPixels = nullptr;
    s.previousCount = 0;
    s.keptCount = 0;
}

// A sprite the picture may hold: its Draw is the plain blit, a steady recolouring, or it is hidden
// (every Draw of a hidden sprite returns at once).
bool IsKeepable(const CQorvuSprite& sprite)
{
    return sprite.DrawsItsPictureOnly() || !sprite.IsVisible() || sprite.GetSteadyRecolour() != 0;
}

// Draw's own tests: whether it places and blits the sprite at all.
bool PassesDrawTests(const CQorvuSprite& sprite)
{
    const BlitDesc& d = sprite.m_desc;
    return sprite.DrawsItsPictureOnly() && sprite.GetManager() != nullptr && sprite.IsVisible() &&
           d.source != nullptr && !((d.op & 1) != 0 && (d.alpha & 0xFFu) == 0);
}

void MakeKey(const CQorvuSprite& sprite, const CQorvuSurface& back, SpriteDrawKey* key)
{
    *key = SpriteDrawKey{};
    if (!sprite.DrawsItsPictureOnly()) {
        if (sprite.IsVisible()) {
            // Over the whole back buffer.
            key->recolour = sprite.GetSteadyRecolour();
            key->dstW = back.Width();
            key->dstH = back.Height();
            key->draws = 1;
        }
        return;
    }
    if (!PassesDrawTests(sprite)) {
        return;
    }
    const BlitDesc& d = sprite.m_desc;
    const FieldPoint origin = GetAbsolutePosition(sprite.m_parent);
    BlitDesc placed = d;
    placed.dstX = sprite.m_x + origin.x;
    placed.dstY = sprite.m_y + origin.y;
    placed.dstW = sprite.m_w;
    placed.dstH = sprite.m_h;
    key->source = d.source;
    key->generation = d.source->Generation();
    key->srcX = d.srcX;
    key->srcY = d.srcY;
    key->srcW = d.srcW;
    key->srcH = d.srcH;
    key->dstX = placed.dstX;
    key->dstY = placed.dstY;
    key->dstW = placed.dstW;
    key->dstH = placed.dstH;
    key->alpha = d.alpha;
    key->tint = d.tint;
    key->constDepth = d.constDepth;
    key->depthTest = d.depthTest;
    key->depthWrite = d.depthWrite;
    key->filter = d.filter;
    key->op = d.op;
    key->kernel = BlitKernelIndex(placed, back);
    key->draws = 1;
}

Rect ClippedTo(const Rect& r, const CQorvuSurface& back)
{
    const int64_t left = std::max<int64_t>(r.x, 0), top = std::max<int64_t>(r.y, 0);
    const int64_t right = std::min<int64_t>(int64_t(r.x) + r.w, back.Width());
    const int64_t bottom = std::min<int64_t>(int64_t(r.y) + r.h, back.Height());
    if (right <= left || bottom <= top) {
        return Rect{0, 0, 0, 0};
    }
    return Rect{int32_t(left), int32_t(top), int32_t(right - left), int32_t(bottom - top)};
}

// Writes every pixel of its clipped rectangle from its source alone: an unscaled copy, whole
// inside its source, with no global alpha and no depth.
bool IsOpaqueGround(const SpriteDrawKey& k)
{
    if (k.recolour != 0 || k.source == nullptr) {
        return false;
    }
    const CQorvuSurface& src = *k.source;
    return k.op == int32_t(BlitOp::Copy) && (k.kernel & (kernel_bits::kGlobalAlpha | kDepthBits)) == 0 &&
           k.filter == int32_t(BlitFilter::None) && k.srcW > 0 && k.srcH > 0 && k.srcX >= 0 && k.srcY >= 0 &&
           int64_t(k.srcX) + k.srcW <= src.Width() && int64_t(k.srcY) + k.srcH <= src.Height() && k.dstW == k.srcW &&
           k.dstH == k.srcH;
}

bool Holds(const Rect& outer, const Rect& inner)
{
    return inner.x >= outer.x && inner.y >= outer.y && int64_t(inner.x) + inner.w <= int64_t(outer.x) + outer.w &&
           int64_t(inner.y) + inner.h <= int64_t(outer.y) + outer.h;
}

// What drawing a sprite costs, in pixels copied: a blend or a recolouring reads and writes, and
// every blit has its set-up.
int64_t DrawCost(const SpriteDrawKey& k, const Rect& clipped)
{
    constexpr int64_t kBlitSetUp = 1000;
    const bool plainCopy = k.recolour == 0 && k.op == int32_t(BlitOp::Copy) &&
                           (k.kernel & (kernel_bits::kGlobalAlpha | kernel_bits::kTint)) == 0;
    return int64_t(clipped.w) * clipped.h * (plainCopy ? 1 : 2) + kBlitSetUp;
}

// Frames a picture must stand to pay for its taking (a copy of its region) by what it saves.
uint32_t FramesToPayFor(int64_t takeCost, int64_t saved)
{
    constexpr int64_t kLongestWait = 240;
    return uint32_t(std::clamp<int64_t>((takeCost + saved - 1) / saved, 1, kLongestWait));
}

// How many leading sprites (of the first `stable`) the picture should hold, and its region: as many
// as it may hold exactly, once they have stood still long enough (`runs`: frames each key has
// stood) for the drawing they save to pay for taking it; `kept` when it should not grow, 0 when
// there should be none.
int FindKeepPoint(const SpriteDrawKey* keys, const uint32_t* runs, int stable, int kept, const CQorvuSurface& back,
                  Rect* region)
{
    int i = 0;
    uint32_t still = UINT32_MAX;
    while (i < stable && keys[i].draws == 0) {
        still = std::min(still, runs[i]);
        ++i;
    }
    if (i == stable || !IsOpaqueGround(keys[i])) {
        return 0;
    }
    *region = ClippedTo(Rect{keys[i].dstX, keys[i].dstY, keys[i].dstW, keys[i].dstH}, back);
    if (region->w == 0) {
        return 0;
    }
    still = std::min(still, runs[i]);
    const int64_t takeCost = int64_t(region->w) * region->h;
    int64_t saved = 0; // by the sprites over what the picture holds now
    int point = std::min(kept, stable);
    for (++i; i < stable; ++i) {
        const SpriteDrawKey& k = keys[i];
        still = std::min(still, runs[i]);
        if (k.draws != 0) {
            if ((k.kernel & kDepthBits) != 0 || k.dstW <= 0 || k.dstH <= 0) {
                break;
            }
            const Rect clipped = ClippedTo(Rect{k.dstX, k.dstY, k.dstW, k.dstH}, back);
            if (clipped.w != 0 && !Holds(*region, clipped)) {
                break;
            }
            if (i >= kept) {
                saved += DrawCost(k, clipped);
            }
        }
        // Hidden sprites over a picture lengthen it for nothing.
        const bool free = kept > 0 && saved == 0;
        if (i + 1 > point && (free || (saved > 0 && still >= FramesToPayFor(takeCost, saved)))) {
            point = i + 1;
        }
    }
    return point;
}

void CopyRegion(const CQorvuSurface& from, CQorvuSurface& to, const Rect& r)
{
    const uint32_t* s = from.ReadPixels() + size_t(r.y) * size_t(from.Pitch()) + r.x;
    uint32_t* d = to.Pixels() + size_t(r.y) * size_t(to.Pitch()) + r.x;
    for (int32_t y = 0; y < r.h; ++y) {
        std::memcpy(d, s, size_t(r.w) * 4);
        s += from.Pitch();
        d += to.Pitch();
    }
}

// What the kept sprites' Draw would have left besides pixels: their placed rectangles and marks.
void PlaceKeptSprites(CQorvuBaseLink* first, CQorvuBaseLink* end, const SpriteDrawKey* keys, CQorvuSurface& back)
{
    bool drew = false;
    int i = 0;
    for (CQorvuBaseLink* link = first; link != end; link = link->GetNext(), ++i) {
        if (keys[i].draws == 0 || keys[i].recolour != 0) {
            continue;
        }
        CQorvuSprite* sprite = static_cast<CQorvuSprite*>(link);
        sprite->m_desc.dstX = keys[i].dstX;
        sprite->m_desc.dstY = keys[i].dstY;
        sprite->m_desc.dstW = keys[i].dstW;
        sprite->m_desc.dstH = keys[i].dstH;
        sprite->m_desc.source->SetFlags(uint16_t(sprite->m_desc.source->Flags() & ~1u));
        drew = true;
    }
    if (drew) {
        back.SetFlags(uint16_t(back.Flags() & ~1u));
    }
}

CQorvuBaseLink* DrawRun(CQorvuBaseLink* link, CQorvuBaseLink* end)
{
    while (link != end) {
        CQorvuBaseLink* next = link->GetNext();
        static_cast<CQorvuSprite*>(link)->Draw();
        link = next;
    }
    return link;
}

bool EnsureSurface(CQorvuSurface& surface, const CQorvuSurface& like)
{
    if (surface.ReadPixels() != nullptr && surface.Width() == like.Width() && surface.Height() == like.Height()) {
        return true;
    }
    surface.Release();
    return surface.AllocDibPlanes(like.Width(), like.Height(), false, nullptr);
}

// Checked frame: the sprites the picture holds are drawn, and the result compared with the copy the
// picture would have made over the same back buffer.
CQorvuBaseLink* DrawCheckingPicture(KeptState& s, CQorvuBaseLink* first, CQorvuBaseLink* end, CQorvuSurface& back)
{
    if (!EnsureSurface(s.scratch, back)) {
        return first;
    }
    CopyRegion(back, s.scratch, Rect{0, 0, back.Width(), back.Height()});
    CopyRegion(s.picture, s.scratch, s.region);
    CQorvuBaseLink* link = DrawRun(first, end);
    for (int32_t y = 0; y < back.Height(); ++y) {
        const size_t row = size_t(y) * size_t(back.Pitch());
        if (std::memcmp(back.ReadPixels() + row, s.scratch.ReadPixels() + row, size_t(back.Width()) * 4) != 0) {
            ++s.stats.mismatches;
            break;
        }
    }
    return link;
}

} // namespace

void DrawSpritesKeepingComposition(CQorvuSpriteManager* layer)
{
    KeptState& s = State();
    CQorvuBaseLink* sentinel = layer->GetHead();
    CQorvuSurface* back = GetDisplaySurface(0);
    if (!s.enabled || back == nullptr || back->ReadPixels() == nullptr) {
        Forget(s);
        DrawRun(sentinel->GetNext(), sentinel);
        return;
    }
    if (s.layer != layer || s.backPixels != back->ReadPixels() || s.backWidth != back->Width() ||
        s.backHeight != back->Height() || s.backPitch != back->Pitch()) {
        Forget(s);
        s.layer = layer;
        s.backPixels = back->ReadPixels();
        s.backWidth = back->Width();
        s.backHeight = back->Height();
        s.backPitch = back->Pitch();
    }

    // The leading sprites as they stand, and how many stand as at the last frame.
    int count = 0;
    for (CQorvuBaseLink* link = sentinel->GetNext(); link != sentinel && count < kKeptSpriteLimit;
         link = link->GetNext()) {
        const CQorvuSprite& sprite = *static_cast<CQorvuSprite*>(link);
        if (!IsKeepable(sprite) || (PassesDrawTests(sprite) && sprite.m_target != 0)) {
            break;
        }
        MakeKey(sprite, *back, &s.current[count]);
        ++count;
    }
    int stable = count;
    for (int i = 0; i < count; ++i) {
        const bool same = i < s.previousCount && s.current[i] == s.previous[i];
        s.currentRuns[i] = same ? s.previousRuns[i] + 1 : 0;
        if (!same && stable == count) {
            stable = i;
        }
    }
    if (s.keptCount > stable) {
        s.keptCount = 0;
    }
    Rect region;
    const int keepPoint = FindKeepPoint(s.current, s.currentRuns, stable, s.keptCount, *back, &region);

    CQorvuBaseLink* link = sentinel->GetNext();
    int drawn = 0;
    if (s.keptCount > 0) {
        CQorvuBaseLink* end = link;
        for (int i = 0; i < s.keptCount; ++i) {
            end = end->GetNext();
        }
        if (s.check) {
            link = DrawCheckingPicture(s, link, end, *back);
        } else {
            CopyRegion(s.picture, *back, s.region);
            PlaceKeptSprites(link, end, s.current, *back);
            link = end;
        }
        drawn = s.keptCount;
        ++s.stats.restores;
    }
    if (keepPoint > drawn) {
        bool drawsMore = false;
        CQorvuBaseLink* end = link;
        for (int i = drawn; i < keepPoint; ++i) {
            drawsMore = drawsMore || s.current[i].draws != 0;
            end = end->GetNext();
        }
        link = DrawRun(link, end);
        // Only hidden sprites beyond the picture's own: it holds them as it is.
        if (!drawsMore) {
            s.keptCount = keepPoint;
        } else if (EnsureSurface(s.picture, *back)) {
            CopyRegion(*back, s.picture, region);
            s.keptCount = keepPoint;
            s.region = region;
            ++s.stats.keeps;
        }
    }
    DrawRun(link, sentinel);
    std::swap(s.previous, s.current);
    std::swap(s.previousRuns, s.currentRuns);
    s.previousCount = count;
}

void ForgetKeptComposition(const CQorvuSpriteManager* layer)
{
    KeptState& s = State();
    if (s.layer == layer) {
        Forget(s);
    }
}

void EnableKeptComposition(bool on)
{
    KeptState& s = State();
    s.enabled = on;
    Forget(s);
}

void CheckKeptComposition(bool on)
{
    State().check = on;
}

KeptCompositionStats GetKeptCompositionStats()
{
    return State().stats;
}

void ResetKeptComposition()
{
    KeptState& s = State();
    Forget(s);
    s.enabled = true;
    s.check = false;
    s.stats = KeptCompositionStats{};
    s.picture.Release();
    s.scratch.Release();
}
