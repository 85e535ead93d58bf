/*
 * Composes a cloth picture for each banner in two sizes and shows it on a sprite that waves by an
 * animation table. BuildUnitBanners fills pictures, tables and sprites in that order, and the
 * setters ignore a banner outside 0 to m_count - 1. Pictures are stored by size and then banner,
 * tables by size and then design, so a change of size only changes which block is read. Column,
 * time and point live in the banner's record, and PlaceFrame turns them into the sprite's source
 * and place. FreeUnitBanners empties the set before each build and on destruction.
 */
#include "battle/stage/banner_set.h"

#include <algorithm>
#include <vector>

#include "host/bytes.h"
#include "ovgl/memory_allocator.h"
#include "platform/err_log_file.h"
#include "platform/resources/gt4v_reader.h"
#include "platform/resources/resource_streams.h"
#include "ui/sprite/image_sprite.h"
#include "ui/sprite/sprite_manager.h"
#include "ui/text/text_area.h"

namespace {

// The sheet and the map of design d are pictures 2d and 2d + 1, so designs 0 to 2 use pictures 0
// to 5 and the two masks follow at 6 and 7.
constexpr int kTemplatePictures = 8;
constexpr int kClothMask = 6;
constexpr int kHighlightMask = 7;
constexpr uint32_t kNameInk = 0xFF202020u;
constexpr int kNameFontSize = 1; // 12 x 24 glyphs
constexpr int kNameAt = 18;

// A surface's pixels as the composer reads them (rows at the width); copied when the pitch differs.
BannerPixels PixelsOf(const CQorvuSurface& s, std::vector<uint32_t>& keep)
{
    if (s.Pixels() == nullptr || s.Width() <= 0 || s.Height() <= 0) {
        return BannerPixels{};
    }
    // Rows without padding are lent straight from the surface and keep stays unused, so the result
    // is valid only while the surface lives; a copied result lives as long as keep.
    if (s.Pitch() == s.Width()) {
        return BannerPixels{s.Pixels(), s.Width(), s.Height()};
    }
    keep.resize(size_t(s.Width()) * size_t(s.Height()));
    // With a width of 100 and a pitch of 128, row 2 is read from pixel 256 and written at pixel
    // 200.
    for (int y = 0; y < s.Height(); ++y) {
        std::copy_n(s.Pixels() + size_t(y) * size_t(s.Pitch()), s.Width(), keep.data() + size_t(y) * s.Width());
    }
    return BannerPixels{keep.data(), s.Width(), s.Height()};
}

bool LoadBannerAnime(CQorvuAnime* anime, int resource, const CQorvuSurface* picture, ovgl::IMemoryAllocator* allocator)
{
    CResManFileInputStream stream;
    if (stream.Open(resource) == 0) {
        return false;
    }
    const int ok = LoadAnime(anime, &stream, picture, allocator);
    stream.Close();
    return ok != 0;
}

} // namespace

void FirstNameCharacter(const char* name, char out[4])
{
    // Zeroing all four bytes first terminates the result whatever is copied, and a null or empty
    // name gives an empty string.
    out[0] = out[1] = out[2] = out[3] = 0;
    if (name == nullptr || name[0] == 0) {
        return;
    }
    out[0] = name[0];
    // A lead byte takes its second byte along; if the name ends right after it, the lead byte
    // stands alone.
    if (host::IsSjisLeadByte(uint8_t(name[0])) && name[1] != 0) {
        out[1] = name[1];
    }
}

int CUnitBannerSet::BuildUnitBanners(const BannerSpec* specs, ovgl::IMemoryAllocator* allocator, int viewScale,
                                     int count)
{
    // The old set goes first, so a call that fails early leaves an empty set and not the previous
    // banners.
    FreeUnitBanners();
    if (specs == nullptr || allocator == nullptr) {
        return 0;
    }
    m_allocator = allocator;
    count = std::clamp(count, 0, kBannerCount);
    for (int n = 0; n < count; ++n) {
        m_records[n] = BannerRecord{};
        // The same clamp is used in BuildBannerPicture, so a banner's picture and its animation
        // table belong to one design and the table index stays in range.
        m_records[n].design = std::clamp(int(specs[n].design), 0, kBannerDesigns - 1);
    }
    CQorvuSurface* templates = nullptr;
    int templateCount = 0;
    {
        CResManFileInputStream stream;
        if (stream.Open(kBannerTemplateResource) == 0 ||
            LoadGt4vSurfaces(&stream, &templates, &templateCount, allocator) == 0) {
            LogLine("banners: the banner template does not load\n");
            return 0;
        }
        stream.Close();
    }
    if (templateCount < kTemplatePictures) {
        LogLine("banners: the banner template is short of pictures\n");
        FreeSurfaceArray(&templates, &templateCount);
        return 0;
    }
    int built = 0;
    // Stops at the first failure, so the usable banners are 0 to m_count - 1 without gaps; if the
    // fourth fails, m_count stays 3.
    for (; built < count; ++built) {
        if (BuildBannerPicture(built, specs[built], templates, templateCount) == 0) {
            break;
        }
        m_count = built + 1;
    }
    FreeSurfaceArray(&templates, &templateCount);
    bool animated = true;
    for (int size = 0; size < kBannerSizes && animated; ++size) {
        for (int d = 0; d < kBannerDesigns && animated; ++d) {
            // Each table is bound to the first picture of its size (all share the sheet's layout).
            const CQorvuSurface* picture = m_count > 0 ? &m_pictures[size * kBannerCount] : nullptr;
            // With three designs, size 1 and design 2 fill table 5 from resource 217.
            animated = picture != nullptr && LoadBannerAnime(&m_animes[size * kBannerDesigns + d],
                                                             kBannerAnimeResource + d, picture, allocator);
        }
    }
    if (!animated) {
        LogLine("banners: the waving animations do not load\n");
    }
    // Runs after a partial build too, which is what makes the banners built so far usable; a
    // nonzero viewScale picks the three-quarter pictures.
    AttachSprites(viewScale != 0 ? 1 : 0);
    return built == count && animated ? 1 : 0;
}

int CUnitBannerSet::BuildBannerPicture(int n, const BannerSpec& spec, CQorvuSurface* templates, int templateCount)
{
    const int design = std::clamp(int(spec.design), 0, kBannerDesigns - 1);
    if (2 * design + 1 >= templateCount) {
        return 0;
    }
    CQorvuSurface& sheet = templates[2 * design];
    CQorvuSurface& uvMap = templates[2 * design + 1];
    // The name character on its own small picture, as the composer maps it onto the cloth.
    CQorvuSurface name;
    if (!name.Create(kBannerNameSize, kBannerNameSize, m_allocator)) {
        return 0;
    }
    name.SetFlags(uint16_t(name.Flags() | kSurfaceHasAlpha));
    CTextArea area(&name);
    area.SetFontSize(kNameFontSize);
    area.SetColors(kNameInk, kNameInk);
    area.m_colorC = area.m_colorD = kNameInk;
    area.m_wrap = 0;
    area.m_pen = TextPoint{kNameAt, kNameAt};
    area.DrawString(spec.name);
    CQorvuSurface& full = m_pictures[n];
    CQorvuSurface& small = m_pictures[kBannerCount + n];
    const int w = sheet.Width();
    const int h = sheet.Height();
    // A sheet of 128 x 256 gives a small picture of 96 x 192; multiplying before dividing keeps
    // the rounding loss below one pixel.
    if (!full.Create(w, h, m_allocator) || !small.Create(w * 3 / 4, h * 3 / 4, m_allocator)) {
        name.Release();
        full.Release();
        return 0;
    }
    // The vectors hold the copies PixelsOf makes of padded surfaces, so they must outlive src and
    // the composing.
    std::vector<uint32_t> k1, k2, k3, k4, k5, out(size_t(w) * size_t(h));
    BannerSources src{PixelsOf(sheet, k1), PixelsOf(uvMap, k2), PixelsOf(templates[kClothMask], k3),
                      PixelsOf(templates[kHighlightMask], k4), PixelsOf(name, k5)};
    const int composed = ComposeBanner(src, design, spec.bannerColour, spec.textColour, out.data());
    name.Release();
    if (composed == 0) {
        full.Release();
        small.Release();
        return 0;
    }
    // The composed rows are packed at w while the surface may have a wider pitch, so they go over
    // one by one.
    for (int y = 0; y < h; ++y) {
        std::copy_n(out.data() + size_t(y) * size_t(w), w, full.Pixels() + size_t(y) * size_t(full.Pitch()));
    }
    full.SetFlags(uint16_t(full.Flags() | kSurfaceHasAlpha));
    small.SetFlags(uint16_t(small.Flags() | kSurfaceHasAlpha));
    // The small picture is shrunk from the finished full one, so this must follow the copy above.
    BlitSurface(Rect{0, 0, small.Width(), small.Height()}, Rect{0, 0, w, h}, &small, &full, 255, kNeutralTint,
                BlitFilter::Bilinear, BlitOp::Copy);
    return 1;
}

void CUnitBannerSet::AttachSprites(int size)
{
    // Set before the loop because PlaceFrame picks the animation table by m_currentSize.
    m_currentSize = size;
    for (int n = 0; n < m_count; ++n) {
        CQorvuSprite& s = m_sprites[n];
        s.SetSurface(&m_pictures[size * kBannerCount + n], kBannerPriority, nullptr, int32_t(BlitOp::Blend));
        s.SetVisible(1);
        s.m_desc.depthTest = 1;
        AddSpriteToTopScreen(&s);
        PlaceFrame(n);
    }
}

void CUnitBannerSet::FreeUnitBanners()
{
    // The sprites leave the manager before the pictures they draw from are released.
    for (CQorvuSprite& s : m_sprites) {
        s.RemoveFromManager();
        s.ResetState();
    }
    for (CQorvuSurface& p : m_pictures) {
        p.Release();
    }
    for (CQorvuAnime& a : m_animes) {
        a.Release();
    }
    m_count = 0;
    m_currentSize = -1;
    m_allocator = nullptr;
}

void CUnitBannerSet::SetBannerScale(int size)
{
    size = size != 0 ? 1 : 0;
    if (size == m_currentSize || m_count == 0) {
        return;
    }
    // AttachSprites shows every banner it attaches, so visibility and alpha are saved here and put
    // back afterwards.
    bool visible[kBannerCount];
    uint8_t alpha[kBannerCount];
    for (int n = 0; n < m_count; ++n) {
        visible[n] = m_sprites[n].IsVisible();
        alpha[n] = uint8_t(m_sprites[n].m_desc.alpha & 0xFFu);
    }
    AttachSprites(size);
    for (int n = 0; n < m_count; ++n) {
        m_sprites[n].SetVisible(visible[n] ? 1 : 0);
        m_sprites[n].SetAlpha(alpha[n]);
    }
}

void CUnitBannerSet::SetBannerPosition(int banner, FieldPoint point)
{
    if (banner < 0 || banner >= m_count) {
        return;
    }
    // The point is kept in the record, so later animation steps and size changes place the banner
    // there again.
    m_records[banner].point = point;
    PlaceFrame(banner);
}

void CUnitBannerSet::SetBannerColumn(int banner, int direction)
{
    if (banner >= 0 && banner < m_count) {
        // Only the record changes here; the new column shows when PlaceFrame next runs for this
        // banner.
        m_records[banner].column = BannerColumnForDirection(direction);
    }
}

void CUnitBannerSet::SetBannerDepth(int banner, uint32_t depth)
{
    if (banner >= 0 && banner < m_count) {
        m_sprites[banner].m_desc.constDepth = depth;
    }
}

void CUnitBannerSet::SetBannerAlpha(int banner, uint8_t alpha)
{
    if (banner >= 0 && banner < m_count) {
        m_sprites[banner].SetAlpha(alpha);
    }
}

void CUnitBannerSet::AnimateBanner(int32_t ms, int banner)
{
    if (banner < 0 || banner >= m_count || m_records[banner].stopped != 0) {
        return;
    }
    const CQorvuAnime& a = m_animes[std::max(0, m_currentSize) * kBannerDesigns + m_records[banner].design];
    // The loop length comes from the first index entry and serves all columns; without a loaded
    // table it is 0 frames.
    const int32_t frames = a.m_index != nullptr && a.m_columns > 0 ? int32_t(a.m_index[0].frameCount) : 0;
    m_records[banner].time = AdvanceBannerTime(m_records[banner].time, ms, frames * kAnimeFrameMs);
    PlaceFrame(banner);
}

void CUnitBannerSet::PlaceFrame(int banner)
{
    if (m_currentSize < 0) {
        return;
    }
    const BannerRecord& r = m_records[banner];
    const CQorvuAnime& a = m_animes[m_currentSize * kBannerDesigns + r.design];
    int32_t source[4] = {};
    int32_t ox = 0;
    int32_t oy = 0;
    // When no frame is found the sprite keeps its last source and place.
    if (FindAnimationFrame(&a, r.column, 0, r.time, 1, source, &ox, &oy) == 0) {
        return;
    }
    CQorvuSprite& s = m_sprites[banner];
    s.SetSourceRect(Rect{source[0], source[1], source[2], source[3]});
    // The frame's offset is the spot that lands on the point: point (400, 300) with offset (20,
    // 60) puts the top left corner at (380, 240).
    s.PlaceIfChanged(Rect{r.point.x - ox, r.point.y - oy, source[2], source[3]});
}
