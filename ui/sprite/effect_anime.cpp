/*
 * Loads the effect kinds from resources and plays them through four pools of preallocated sprites.
 * CreateEffectAnimePools has to succeed first: it fills the shared record s_pools with slots, kind
 * records and pictures, and binds every slot so that Assign accepts it. A start function takes a
 * free slot, assigns kind and picture and places it; UpdateEffectAnimes then advances the active
 * slots, and a non-looping one that reaches its duration stops and can be taken again. Slots hold
 * plain pointers to kinds and pictures, so FreeEffectAnimePools releases everything together.
 */
#include "ui/sprite/effect_anime.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "blit/surface.h"
#include "host/bytes.h"
#include "ovgl/memory_allocator.h"
#include "platform/err_log_file.h"
#include "platform/resources/resource_streams.h"
#include "ui/sprite/sprite_manager.h"
#include "ui/ui_port.h"

using host::ReadLE32;

namespace {

constexpr uint32_t kKindHeaderBytes = 16;
// Six little-endian floats in the member order of EffectFrame.
constexpr uint32_t kKindFrameBytes = 24;
constexpr uint32_t kMaxKindFrames = 1024;
constexpr int32_t kMaxPictureSide = 8192;
// Indexed by pool: the kind its slots are bound to at creation, until an Assign replaces it.
constexpr int kDefaultKinds[kEffectPoolCount] = {1, 5, 0, 44};
constexpr uint32_t kTintPresets[5] = {0x40253E40, 0x40253E40, 0x40401C16, 0x40401C16, 0x403C3C3C};

EffectPoolRecord s_pools = {};

void LogKindFailure(int kind, const char* reason)
{
    char line[128];
    std::snprintf(line, sizeof line, "effect kind %d: %s\n", kind, reason);
    LogLine(line);
}

float ReadFloat(const uint8_t* p)
{
    return std::bit_cast<float>(ReadLE32(p));
}

// A float product cut to an integer; crafted values (huge, NaN) give 0.
int32_t Trunc(double v)
{
    // Converting a double outside the int32_t range is undefined, hence the bounds; NaN fails the
    // comparisons.
    return v > -2.0e9 && v < 2.0e9 ? int32_t(v) : 0;
}

bool ReadExactly(ovgl::IInputStream& stream, void* buffer, uint32_t count)
{
    return stream.Read(buffer, 0, count) == count;
}

// Kind k's record, frames and picture (and its scaled copy); the failure reason, or null.
const char* ReadKind(int k, EffectPoolRecord& pools)
{
    // The stream holds a 16-byte header, the frames, width and height, then the pixel rows.
    // Whatever is already stored in pools stays there on failure; CreateEffectAnimePools then
    // releases it through FreeEffectAnimePools.
    CArchiveInputStream stream;
    if (stream.OpenResource(EffectKindResource(k)) == 0) {
        return "resource cannot be opened";
    }
    uint8_t header[kKindHeaderBytes];
    if (!ReadExactly(stream, header, sizeof header)) {
        return "header truncated";
    }
    EffectKindRecord& kind = pools.kinds[k];
    const uint32_t frameCount = ReadLE32(header);
    // The upper bound keeps the frame block at 24 KiB or less. A count of zero would make the
    // clamp in Update end at index -1.
    if (frameCount == 0 || frameCount > kMaxKindFrames) {
        return "frame count out of range";
    }
    kind.frameCount = frameCount;
    kind.framesPerSecond = ReadFloat(header + 4);
    kind.scale = ReadFloat(header + 8);
    kind.flags = ReadLE32(header + 12);
    kind.frames =
        static_cast<EffectFrame*>(pools.allocator->Alloc(sizeof(EffectFrame) * frameCount, &ovgl::kProgramRecord));
    if (kind.frames == nullptr) {
        return "no room for the frames";
    }
    for (uint32_t i = 0; i < frameCount; ++i) {
        uint8_t bytes[kKindFrameBytes];
        if (!ReadExactly(stream, bytes, sizeof bytes)) {
            return "frames truncated";
        }
        kind.frames[i] = EffectFrame{ReadFloat(bytes),      ReadFloat(bytes + 4),  ReadFloat(bytes + 8),
                                     ReadFloat(bytes + 12), ReadFloat(bytes + 16), ReadFloat(bytes + 20)};
    }
    uint8_t size[8];
    if (!ReadExactly(stream, size, sizeof size)) {
        return "picture size truncated";
    }
    const uint32_t width = ReadLE32(size);
    const uint32_t height = ReadLE32(size + 4);
    // Checked before any multiplication: a crafted size must not wrap into a small block.
    if (width == 0 || height == 0 || width > uint32_t(kMaxPictureSide) || height > uint32_t(kMaxPictureSide)) {
        return "picture size out of range";
    }
    // At most 256 MiB with both sides at 8192, computed in 64 bits. Comparing it with the bytes
    // left refuses a short resource before the picture is allocated.
    const uint64_t pixelBytes = uint64_t(width) * height * 4;
    if (pixelBytes > stream.GetSize() - stream.GetPosition()) {
        return "pixels truncated";
    }
    CQorvuSurface& picture = pools.pictures[k];
    if (!picture.AllocPlanes(int32_t(width), int32_t(height), false, pools.allocator)) {
        return "no room for the picture";
    }
    // Every pixel is read over at once: no clear first, unless the read stops short.
    for (uint32_t y = 0; y < height; ++y) {
        // Rows are packed in the stream but a pitch apart in the picture, so each is read on its
        // own. The pitch counts elements of Pixels(), not bytes.
        uint8_t* row = reinterpret_cast<uint8_t*>(picture.Pixels() + size_t(y) * size_t(picture.Pitch()));
        if (!ReadExactly(stream, row, width * 4)) {
            picture.Clear();
            return "pixels truncated";
        }
    }
    // Pixels were read as B, G, R, A bytes: on this little-endian target they are the 0xAARRGGBB words.
    static_assert(std::endian::native == std::endian::little);
    if ((kind.flags & kEffectNoScaledCopy) == 0) {
        // A 200x100 picture with scale 0.5 gets a 100x50 copy. A negative, zero or NaN scale ends
        // as a size of 0 or less and is refused below.
        const int32_t sw = Trunc(double(width) * kind.scale);
        const int32_t sh = Trunc(double(height) * kind.scale);
        if (sw <= 0 || sh <= 0 || sw > kMaxPictureSide || sh > kMaxPictureSide) {
            return "scaled copy size out of range";
        }
        CQorvuSurface& scaled = pools.pictures[kEffectKindCount + k];
        if (!scaled.AllocPlanes(sw, sh, false, pools.allocator)) {
            return "no room for the scaled copy";
        }
        scaled.Clear();
        BlitSurface(Rect{0, 0, sw, sh}, Rect{0, 0, int32_t(width), int32_t(height)}, &scaled, &picture, 255,
                    kNeutralTint, BlitFilter::Bilinear, BlitOp::Copy);
    }
    // After the scaled copy is made: the blit then filters the pixels as read, and the copy is not
    // multiplied twice.
    if ((kind.flags & (kEffectOpAdd | kEffectOpSub | kEffectOpNone)) != 0) {
        picture.PremultiplyAlpha();
        pools.pictures[kEffectKindCount + k].PremultiplyAlpha();
    }
    return nullptr;
}

int PoolOf(int kind, uint32_t flags)
{
    // Tested before the flags, so kinds 44 to 51 use pool 3 whatever their priority, and
    // StopPool3Effects can stop them apart from the rest.
    if (kind >= 44 && kind <= 51) {
        return 3;
    }
    // With both priority flags set, high wins here and in EffectKindPriority, so pool 1 goes with
    // priority 1056.
    if ((flags & kEffectHighPriority) != 0) {
        return 1;
    }
    return (flags & kEffectTopPriority) != 0 ? 2 : 0;
}

template <typename F> void ForEachPooled(F f)
{
    for (int p = 0; p < kEffectPoolCount; ++p) {
        // Pools are null before creation and after the release, which turns every walk over them
        // into a no-op.
        if (s_pools.pools[p] == nullptr) {
            continue;
        }
        for (int i = 0; i < kEffectPoolSizes[p]; ++i) {
            f(s_pools.pools[p][i]);
        }
    }
}

// The first free slot of a pool from its cursor, wrapping; the cursor moves past it.
CEffectAnime* TakeFreeSlot(int pool)
{
    CEffectAnime* slots = s_pools.pools[pool];
    if (slots == nullptr) {
        return nullptr;
    }
    const int size = kEffectPoolSizes[pool];
    for (int n = 0; n < size; ++n) {
        // With 64 slots and the cursor at 63 the search visits 63, 0, 1 and so on up to 62. When
        // all are active the result is null; no running effect is replaced.
        const int i = (s_pools.cursors[pool] + n) % size;
        if (slots[i].m_active == 0) {
            s_pools.cursors[pool] = (i + 1) % size;
            return &slots[i];
        }
    }
    return nullptr;
}

CQorvuSurface* PictureFor(int kind, int mode)
{
    if (s_pools.pictures == nullptr) {
        return nullptr;
    }
    // Mode 1 pictures lie 56 entries further on: kind 5 uses entry 5 or 61. A kind without a
    // scaled copy keeps its own picture in both modes, because its second entry has no pixels.
    const bool ownOnly = (s_pools.kinds[kind].flags & kEffectNoScaledCopy) != 0;
    return &s_pools.pictures[ownOnly ? kind : kind + kEffectKindCount * mode];
}

} // namespace

int EffectKindResource(int kind)
{
    // The two resource ranges do not touch: kind 51 is 141, kind 52 is 144.
    return kind < 52 ? 90 + kind : 144 + (kind - 52);
}

uint32_t EffectKindPriority(uint32_t flags)
{
    if ((flags & kEffectHighPriority) != 0) {
        return 1056;
    }
    return (flags & kEffectTopPriority) != 0 ? 4096 : 768;
}

int32_t EffectKindOp(uint32_t flags)
{
    // Tested in order: add wins over subtract, and both win over the op without a kernel.
    if ((flags & kEffectOpAdd) != 0) {
        return int32_t(BlitOp::Add);
    }
    if ((flags & kEffectOpSub) != 0) {
        return int32_t(BlitOp::Sub);
    }
    return (flags & kEffectOpNone) != 0 ? kEffectOpWithoutKernel : int32_t(BlitOp::Blend);
}

int32_t EffectKindDuration(const EffectKindRecord& kind)
{
    // Zero, negative or not a number: one frame a second.
    const double fps = kind.framesPerSecond > 0 ? double(kind.framesPerSecond) : 1.0;
    // 12 frames at 15 a second last 800 ms. A quotient outside the range of Trunc gives 0, and
    // Update then stops a non-looping effect on its first call.
    return Trunc(double(kind.frameCount) * 1000.0 / fps);
}

CEffectAnime::CEffectAnime() = default;

CEffectAnime::~CEffectAnime()
{
    m_sprite.RemoveFromManager();
    m_sprite.ResetState();
}

void CEffectAnime::ApplyKind(const EffectKindRecord* kindRecord)
{
    const uint32_t flags = kindRecord->flags;
    m_sprite.m_desc.depthTest = (flags & (kEffectHighPriority | kEffectTopPriority)) == 0 ? 1 : 0;
    m_sprite.m_desc.op = EffectKindOp(flags);
    m_duration = EffectKindDuration(*kindRecord);
}

int CEffectAnime::Bind(CQorvuSurface* picture, const EffectKindRecord* kindRecord)
{
    // A set kind record marks the slot as bound, and neither Stop nor Detach clears it.
    if (m_kindRecord != nullptr || picture == nullptr || kindRecord == nullptr) {
        return 0;
    }
    m_sprite.SetSurface(picture, EffectKindPriority(kindRecord->flags), nullptr, int32_t(BlitOp::Blend));
    m_picture = picture;
    m_kindRecord = kindRecord;
    // After SetSurface, which was given Blend, so that the kind's own op is the one that stays.
    ApplyKind(kindRecord);
    m_sprite.SetVisible(0);
    m_sprite.SetAlpha(255);
    m_sprite.m_desc.depthWrite = 0;
    AddSpriteToTopScreen(&m_sprite); // without a layer yet, Relink links it later
    m_elapsed = 0;
    return 1;
}

int CEffectAnime::Assign(const EffectKindRecord* kindRecord, CQorvuSurface* picture, int32_t kind, uint32_t depth,
                         int loop, int start, const EffectMotion* motion)
{
    if (m_kindRecord == nullptr || kindRecord == nullptr || picture == nullptr) {
        return 0;
    }
    // Replaced even without start, so a caller that wants the effect to go on as before has to
    // pass its current motion again.
    m_motion = motion;
    if (picture != m_picture) {
        m_picture = picture;
        m_sprite.m_desc.source = picture;
    }
    if (kindRecord != m_kindRecord) {
        m_kindRecord = kindRecord;
        SetPriority(EffectKindPriority(kindRecord->flags));
        ApplyKind(kindRecord);
    }
    // A reused slot still carries its last effect's state, so clock, follow, alpha and tint are
    // reset. SetDepth relies on the kind record set above, whose flags it reads.
    if (start != 0) {
        m_elapsed = 0;
        m_follow = nullptr;
        m_kind = kind;
        m_loop = loop;
        m_active = 1;
        m_started = 1;
        m_sprite.SetAlpha(255);
        m_sprite.m_desc.tint = kNeutralTint;
        m_sprite.SetVisible(1);
        SetDepth(depth);
    }
    // With zero deltas this only lays out the sprite for the current time. After a start the
    // position may still be that of the slot's last effect, so the start functions set it and call
    // Update again.
    Update(0, 0, 0);
    return 1;
}

void CEffectAnime::Update(int32_t dx, int32_t dy, int32_t elapsedMs)
{
    if (m_follow != nullptr && m_follow->m_started == 0 && !m_follow->IsVisible()) {
        m_sprite.SetAlpha(0);
        return;
    }
    if (m_active == 0 || m_kindRecord == nullptr || m_picture == nullptr) {
        return;
    }
    m_elapsed += elapsedMs;
    // The clock restarts at 0 and drops the overshoot: a looping 800 ms effect at 790 that gets 16
    // ms more shows its first frame again.
    if (m_elapsed >= m_duration) {
        if (m_loop == 0) {
            Stop();
            return;
        }
        m_elapsed = 0;
    }
    const uint32_t flags = m_kindRecord->flags;
    // A following effect adds the position of the followed one below, which takes the scroll in
    // its own Update; scrolling here too would count it twice.
    if ((flags & kEffectFixedOnScreen) == 0 && m_follow == nullptr) {
        m_x -= dx;
        m_y -= dy;
    }
    // Widened so that the products with 255 and with the speeds do not overflow 32 bits.
    const int64_t elapsed = m_elapsed;
    if (m_motion != nullptr) {
        int64_t alpha = 255;
        // With a fade-in of 200 ms, alpha at 50 ms is 63. With a duration of 1000 and a fade-out
        // from 800, alpha at 900 is 127. Fade-in wins where the two overlap. The zero test and the
        // minimum span of 1 keep both divisions defined.
        if (m_motion->fadeIn != 0 && elapsed < m_motion->fadeIn) {
            alpha = elapsed * 255 / m_motion->fadeIn;
        } else if (elapsed >= m_motion->fadeOutStart) {
            const int64_t span = int64_t(m_duration) - m_motion->fadeOutStart;
            alpha = (int64_t(m_duration) - elapsed) * 255 / (span > 1 ? span : 1);
        }
        m_sprite.SetAlpha(uint8_t(alpha & 0xFF));
    }
    const double duration = m_duration != 0 ? double(m_duration) : 1.0;
    // The frames share the duration evenly: at 400 of 800 ms a 12-frame kind shows frame 6. The
    // clamp below keeps the index inside the frame array.
    int32_t frame = Trunc(double(m_kindRecord->frameCount) * double(elapsed) / duration);
    frame = frame < 0 ? 0 : frame >= int32_t(m_kindRecord->frameCount) ? int32_t(m_kindRecord->frameCount) - 1 : frame;
    int32_t driftX = 0;
    int32_t driftY = 0;
    if (m_motion != nullptr) {
        // Drift stops growing at the limit: 40 pixels a second with a limit of 500 ms ends at 20
        // pixels.
        const int64_t c = elapsed < m_motion->driftLimit ? elapsed : m_motion->driftLimit;
        driftX = int32_t(c * m_motion->xSpeed / 1000);
        driftY = int32_t(c * m_motion->ySpeed / 1000);
    }
    const EffectFrame& f = m_kindRecord->frames[frame];
    const double w = m_picture->Width();
    const double h = m_picture->Height();
    const int32_t followX = m_follow != nullptr ? m_follow->m_x : 0;
    const int32_t followY = m_follow != nullptr ? m_follow->m_y : 0;
    const int32_t cw = Trunc(f.w * w);
    const int32_t ch = Trunc(f.h * h);
    // The frame's pivot lands on the effect's position: a pivotX of 0.25 in a 200 pixel wide
    // picture moves the sprite 50 pixels left. A followed effect contributes its position without
    // its drift.
    m_sprite.m_x = driftX + followX + m_x - Trunc(f.pivotX * w);
    m_sprite.m_y = driftY + followY + m_y - Trunc(f.pivotY * h);
    m_sprite.m_w = cw;
    m_sprite.m_h = ch;
    m_sprite.SetSourceRect(Rect{Trunc(f.x * w), Trunc(f.y * h), cw, ch});
}

void CEffectAnime::Stop()
{
    // This alone makes the slot available to TakeFreeSlot, so a pointer kept from a start function
    // may later show a different effect. The sprite stays linked and is only hidden.
    m_active = 0;
    m_motion = nullptr;
    m_follow = nullptr;
    m_sprite.SetVisible(0);
}

void CEffectAnime::Detach()
{
    m_active = 0;
    m_motion = nullptr;
    m_follow = nullptr;
    // Unlike Stop, this takes the sprite out of its manager; Relink adds it again.
    m_sprite.RemoveFromManager();
    m_sprite.ResetState();
}

void CEffectAnime::Relink()
{
    m_sprite.RemoveFromManager();
    AddSpriteToTopScreen(&m_sprite);
}

void CEffectAnime::SetTintPreset(int preset)
{
    if (preset >= 0 && preset < 5) {
        SetTint(kTintPresets[preset]);
    }
}

void CEffectAnime::SetPosition(const FieldPoint& point)
{
    m_x = point.x;
    m_y = point.y;
}

void CEffectAnime::SetPriority(uint32_t priority)
{
    if (m_sprite.m_priority == priority) {
        return;
    }
    m_sprite.m_priority = priority;
    // The new value is stored before the manager repositions the sprite. Without a manager,
    // storing it is all that happens.
    if (CQorvuSpriteManager* manager = m_sprite.GetManager()) {
        manager->RepositionSprite(&m_sprite);
    }
}

void CEffectAnime::SetDepth(uint32_t depth)
{
    const bool lowered = m_kindRecord != nullptr && (m_kindRecord->flags & kEffectDepthLowered) != 0;
    // Signed and wider, so that lowering can pass below zero and be cut to 0: with the flag, depth
    // 5000 becomes 904 and depth 1000 becomes 0.
    const int64_t d = lowered ? int64_t(depth) - 4096 : int64_t(depth);
    m_sprite.m_desc.constDepth = d > 0 ? uint32_t(d) : 0;
}

EffectPoolRecord& GetEffectPoolRecord()
{
    return s_pools;
}

void ClearEffectPoolRecord()
{
    s_pools = EffectPoolRecord{};
}

void FreeEffectAnimePools()
{
    ovgl::IMemoryAllocator* allocator = s_pools.allocator;
    if (allocator != nullptr) {
        // Effects go before the pictures their sprites point to. The objects were built by
        // placement new in raw blocks, so their destructors are called by hand before each block
        // is freed. Null blocks are skipped, which lets a half-finished creation be undone here.
        for (int p = 0; p < kEffectPoolCount; ++p) {
            if (s_pools.pools[p] != nullptr) {
                for (int i = 0; i < kEffectPoolSizes[p]; ++i) {
                    s_pools.pools[p][i].~CEffectAnime();
                }
                allocator->Free(s_pools.pools[p]);
            }
        }
        if (s_pools.kinds != nullptr) {
            for (int k = 0; k < kEffectKindCount; ++k) {
                allocator->Free(s_pools.kinds[k].frames);
            }
            allocator->Free(s_pools.kinds);
        }
        if (s_pools.pictures != nullptr) {
            for (int i = 0; i < kEffectPictureCount; ++i) {
                s_pools.pictures[i].~CQorvuSurface();
            }
            allocator->Free(s_pools.pictures);
        }
    }
    // Also clears the allocator, so a second call finds nothing to free, and puts the scale mode
    // back to 0.
    ClearEffectPoolRecord();
}

int CreateEffectAnimePools()
{
    FreeEffectAnimePools();
    ovgl::IMemoryAllocator* allocator = ovgl::GetMemoryArena(kEffectArena);
    s_pools.allocator = allocator;
    for (int p = 0; p < kEffectPoolCount; ++p) {
        void* block = allocator->Alloc(sizeof(CEffectAnime) * size_t(kEffectPoolSizes[p]), &ovgl::kProgramRecord);
        if (block == nullptr) {
            LogLine("effect pools: no room for the pools\n");
            FreeEffectAnimePools();
            return 0;
        }
        // Recorded at once, and every slot is built before the next allocation, so a release after
        // a failure meets only complete or null pools.
        s_pools.pools[p] = static_cast<CEffectAnime*>(block);
        for (int i = 0; i < kEffectPoolSizes[p]; ++i) {
            new (&s_pools.pools[p][i]) CEffectAnime();
        }
    }
    void* kinds = allocator->Alloc(sizeof(EffectKindRecord) * kEffectKindCount, &ovgl::kProgramRecord);
    void* pictures = allocator->Alloc(sizeof(CQorvuSurface) * kEffectPictureCount, &ovgl::kProgramRecord);
    // Neither block is in the record yet, so FreeEffectAnimePools would not find them; they are
    // freed here.
    if (kinds == nullptr || pictures == nullptr) {
        LogLine("effect pools: no room for the kinds\n");
        allocator->Free(kinds);
        allocator->Free(pictures);
        FreeEffectAnimePools();
        return 0;
    }
    s_pools.kinds = static_cast<EffectKindRecord*>(kinds);
    s_pools.pictures = static_cast<CQorvuSurface*>(pictures);
    // All records and pictures are constructed before the first ReadKind, because a failure there
    // makes the release walk all 56 kinds and 112 pictures, including those not read yet.
    for (int k = 0; k < kEffectKindCount; ++k) {
        new (&s_pools.kinds[k]) EffectKindRecord();
    }
    for (int i = 0; i < kEffectPictureCount; ++i) {
        new (&s_pools.pictures[i]) CQorvuSurface();
    }
    for (int k = 0; k < kEffectKindCount; ++k) {
        if (const char* reason = ReadKind(k, s_pools)) {
            LogKindFailure(k, reason);
            FreeEffectAnimePools();
            return 0;
        }
    }
    for (int p = 0; p < kEffectPoolCount; ++p) {
        const int kind = kDefaultKinds[p];
        for (int i = 0; i < kEffectPoolSizes[p]; ++i) {
            // Only after the kinds are read, since Bind takes priority, op and duration from the
            // record.
            s_pools.pools[p][i].Bind(&s_pools.pictures[kind], &s_pools.kinds[kind]);
        }
    }
    return 1;
}

CEffectAnime* StartEffectAnime(int kind, const FieldPoint& position, uint32_t depth, int loop, uint32_t depthBase)
{
    // A null result is an ordinary outcome that callers have to expect: effects suppressed, kind
    // outside 0 to 55, kinds not loaded, or no free slot in the pool.
    if (GetUiPort().AreEffectsSuppressed() || kind < 0 || kind >= kEffectKindCount || s_pools.kinds == nullptr) {
        return nullptr;
    }
    const EffectKindRecord& record = s_pools.kinds[kind];
    CEffectAnime* effect = TakeFreeSlot(PoolOf(kind, record.flags));
    if (effect == nullptr) {
        return nullptr;
    }
    // Unsigned, so a depth below the base must not be subtracted: 300 with base 1000 gives 0
    // instead of wrapping to a huge depth.
    const uint32_t d = depth > depthBase ? depth - depthBase : 0;
    if (effect->Assign(&record, PictureFor(kind, s_pools.scaleMode), kind, d, loop, 1, nullptr) == 0) {
        return nullptr;
    }
    effect->SetPosition(position);
    effect->Update(0, 0, 0);
    return effect;
}

CEffectAnime* StartCustomEffectAnime(CQorvuSurface* picture, const EffectKindRecord* kindRecord,
                                     const EffectMotion* motion, const FieldPoint& position, uint32_t depth)
{
    if (GetUiPort().AreEffectsSuppressed() || kindRecord == nullptr) {
        return nullptr;
    }
    CEffectAnime* effect = TakeFreeSlot((kindRecord->flags & kEffectTopPriority) != 0 ? 2 : 0);
    // Picture, record and motion are kept as pointers, so they have to stay valid while the effect
    // plays. The custom kind number lies outside 0 to 55, which makes SetEffectScaleMode pass over
    // these effects.
    if (effect == nullptr || effect->Assign(kindRecord, picture, kEffectKindCustom, depth, 0, 1, motion) == 0) {
        return nullptr;
    }
    effect->SetPosition(position);
    effect->Update(0, 0, 0);
    return effect;
}

void UpdateEffectAnimes(int32_t dx, int32_t elapsedMs, int32_t dy)
{
    s_pools.scrollDx = dx;
    s_pools.scrollDy = dy;
    ForEachPooled([&](CEffectAnime& e) {
        if (e.m_active != 0 && e.m_started != 0) {
            // Update takes the elapsed time last, while this function has it between the two
            // deltas.
            e.Update(dx, dy, elapsedMs);
        }
    });
}

void StopAllEffectAnimes()
{
    ForEachPooled([](CEffectAnime& e) { e.Stop(); });
}

void StopPool3Effects()
{
    if (s_pools.pools[3] != nullptr) {
        for (int i = 0; i < kEffectPoolSizes[3]; ++i) {
            s_pools.pools[3][i].Stop();
        }
    }
}

void RelinkEffectAnimes()
{
    // Idle slots too: Assign does not link a sprite, so one left out here would stay unseen when
    // started later.
    ForEachPooled([](CEffectAnime& e) { e.Relink(); });
}

void SetEffectScaleMode(int mode)
{
    IUiPort& hooks = GetUiPort();
    const int newMode = mode != 0 ? 1 : 0;
    const int oldMode = s_pools.scaleMode;
    const int32_t oldW = hooks.GetBattleMapWidth(oldMode);
    const int32_t oldH = hooks.GetBattleMapHeight(oldMode);
    const int32_t newW = hooks.GetBattleMapWidth(newMode);
    const int32_t newH = hooks.GetBattleMapHeight(newMode);
    // Any zero size leaves even the mode as it was; the old sizes are divisors below.
    if (oldW == 0 || oldH == 0 || newW == 0 || newH == 0 || s_pools.kinds == nullptr) {
        return;
    }
    s_pools.scaleMode = newMode;
    int32_t ox = 0;
    int32_t oy = 0;
    hooks.GetBattleMapOrigin(&ox, &oy);
    ForEachPooled([&](CEffectAnime& e) {
        if (e.m_active == 0 || e.m_kind < 0 || e.m_kind >= kEffectKindCount) {
            return;
        }
        // Without start, clock, alpha and tint carry on and the depth argument is ignored. The
        // motion is passed back because Assign overwrites it.
        e.Assign(e.m_kindRecord, PictureFor(e.m_kind, newMode), e.m_kind, 0, e.m_loop, 0, e.m_motion);
        // Taken relative to the map origin, then scaled: x 300 with origin 100, going from width
        // 1000 to 500, becomes 100. The 64-bit product avoids overflow, and the sprite itself
        // moves at the next Update.
        e.m_x = int32_t(int64_t(newW) * (e.m_x - ox) / oldW);
        e.m_y = int32_t(int64_t(newH) * (e.m_y - oy) / oldH);
    });
}

void ShiftEffectsByMapOrigin()
{
    int32_t ox = 0;
    int32_t oy = 0;
    GetUiPort().GetBattleMapOrigin(&ox, &oy);
    ForEachPooled([&](CEffectAnime& e) {
        if (e.m_active != 0) {
            // Changes the stored position only; the sprite follows at its next Update.
            e.m_x += ox;
            e.m_y += oy;
        }
    });
}
