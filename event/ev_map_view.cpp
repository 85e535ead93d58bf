// The event map view.
#include "event/ev_map_view.h"

#include <algorithm>
#include <cstring>

#include "blit/surface.h"
#include "host/bytes.h"
#include "ovgl/system.h"
#include "platform/err_log_file.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/image_sprite.h"
#include "ui/sprite/sprite_manager.h"
#include "ui/view/view_objects.h"
#include "world/city.h"
#include "world/force.h"
#include "world/force_colors.h"

// clang-format off
// Each city's picture rectangle (128 x 118) and its label point, in map pixels: the sites of the
// strategy map, four times as wide and three times as high, moved into the frame of the picture.
const EvMapCityPlace kEvMapCityPlaces[kCityCount] = {
    {1033, 133, 1080, 160}, {865, 205, 912, 232}, {709, 214, 756, 241}, {745, 292, 792, 319}, {685, 388, 732, 415},
    {549, 340, 596, 367}, {809, 358, 856, 385}, {937, 358, 984, 385}, {1009, 517, 1056, 544}, {913, 511, 960, 538},
    {829, 430, 876, 457}, {665, 469, 712, 496}, {665, 547, 712, 574}, {701, 607, 748, 634}, {517, 466, 564, 493},
    {365, 475, 412, 502}, {217, 436, 264, 463}, {105, 334, 152, 361}, {829, 601, 876, 628}, {789, 688, 836, 715},
    {921, 649, 968, 676}, {1045, 646, 1092, 673}, {1061, 739, 1108, 766}, {729, 763, 776, 790}, {513, 553, 560, 580},
    {573, 634, 620, 661}, {469, 676, 516, 703}, {629, 706, 676, 733}, {381, 583, 428, 610}, {497, 757, 544, 784},
    {613, 790, 660, 817}, {397, 829, 444, 856}, {637, 883, 684, 910}, {501, 868, 548, 895}, {357, 685, 404, 712},
    {245, 538, 292, 565}, {165, 589, 212, 616}, {221, 715, 268, 742}, {129, 670, 176, 697}, {193, 853, 240, 880},
};
// clang-format on

namespace {

constexpr Size kCityPicture = kEvMapCityPicture;
constexpr int kMapResource = 1101;
constexpr int kMapImageSet = 138;
constexpr int kLabelPlateImage = 2236, kMarkStripImage = 2237, kFirstCityImage = 2241;
constexpr Size kMarkFrame{44, 36};
constexpr int kMarkFrames = 9;
constexpr Size kLabelPlate{84, 44};
// Seconds for one pass over the nine frames, 0.15 for each.
constexpr float kMarkCycle = 1.35f;
// Animate divides by the fade-out length but uses the fade-in time left as a fraction directly,
// which fits a length of exactly one second. Changing the fade-in length means changing that
// formula too.
constexpr float kFadeInSeconds = 1.0f, kFadeOutSeconds = 3.0f;
constexpr uint32_t kCityTintAlpha = 36;
constexpr uint32_t kMapBackground = 0xFF1A2A38; // sea, where the picture is missing

// Takes the sprite off the manager before its contents and memory go, so the manager does not keep
// a pointer to a dead sprite. A null sprite is skipped, as creation may have failed for some of
// them.
template <class T> void FreeSprite(ovgl::IMemoryAllocator* allocator, T*& sprite)
{
    if (sprite != nullptr) {
        sprite->RemoveFromManager();
        sprite->Release();
        DeleteViewObject(allocator, sprite);
    }
}

void Show(CQorvuSprite* sprite, bool on)
{
    if (sprite != nullptr) {
        sprite->SetVisible(on ? 1 : 0);
    }
}

} // namespace

// Inside a destructor the virtual call reaches this class's own version, so the parts are freed
// before the base class is destroyed.
CEvMapView::~CEvMapView()
{
    ReleaseSprite();
}

// Places the view, then builds its parts from back to front: the map at the given priority, city
// pictures and label plates at +1, marks at +2 and names at +3. A part that cannot be made is left
// out, which is why the other methods test each pointer before using it.
void CEvMapView::Create(ovgl::IMemoryAllocator* allocator, uint32_t priority, CView* parent)
{
    m_partsAllocator = allocator != nullptr ? allocator : ovgl::GetRootAllocator();
    // In both arrays -1 means nothing: a city without an owner and a marker slot that is free.
    std::fill(std::begin(m_cityOwner), std::end(m_cityOwner), -1);
    std::fill(std::begin(m_markerCity), std::end(m_markerCity), -1);
    const int sw = ScreenWidth(), sh = ScreenHeight();
    // The width alone decides. A wide enough screen shows the map at full size, centred; a
    // narrower one shrinks it to the screen width with the same factor for the height.
    if (sw >= kEvMapSize.w) {
        m_scale = 1.0f;
        m_rect = Rect{(sw - kEvMapSize.w) / 2, (sh - kEvMapSize.h) / 2, kEvMapSize.w, kEvMapSize.h};
    } else {
        m_scale = float(sw) / float(kEvMapSize.w);
        const int h = int(float(kEvMapSize.h) * m_scale);
        m_rect = Rect{0, (sh - h) / 2, sw, h};
    }
    PlaceWithSprite(m_partsAllocator, kEvMapViewId, priority, parent, m_rect);
    // The root allocator may be missing too. The view has its place by now, but no parts are
    // built.
    if (m_partsAllocator == nullptr) {
        return;
    }
    m_mapSurface = NewSurface(m_partsAllocator);
    if (m_mapSurface != nullptr && m_mapSurface->AllocDibPlanes(m_rect.w, m_rect.h, false, nullptr)) {
        // Painted first, so a map picture that fails to load leaves plain background instead of
        // cleared pixels.
        m_mapSurface->FillRect(Rect{0, 0, m_rect.w, m_rect.h}, 0, kMapBackground);
        // The loader is handed the address of a local copy, so whatever it stores there cannot
        // change m_mapSurface.
        CQorvuSurface* holder = m_mapSurface;
        if (LoadRawPictureResource(kMapResource, &holder, m_partsAllocator, kEvMapSize,
                                   Rect{0, 0, kEvMapSize.w, kEvMapSize.h}, Rect{0, 0, m_rect.w, m_rect.h}) == 0) {
            LogLine("event map: the map picture cannot be read\n");
        }
        if (m_sprite != nullptr) {
            m_sprite->SetSurface(m_mapSurface, priority, nullptr, int32_t(BlitOp::Blend));
            m_sprite->SetSourceRect(Rect{0, 0, m_rect.w, m_rect.h});
            m_sprite->Place(m_rect);
        }
    } else {
        DeleteSurface(m_mapSurface);
    }
    // The city pictures and label plates draw straight from the set's sheets: hold it while they live.
    m_holdsImageSet = LoadImageSet(kMapImageSet) != 0;
    for (int i = 0; i < kCityCount; ++i) {
        CImageSprite* s = NewViewObject<CImageSprite>(m_partsAllocator);
        if (s == nullptr) {
            continue;
        }
        const FieldPoint at = ToScreen(kEvMapCityPlaces[i].x, kEvMapCityPlaces[i].y);
        // Image numbers run parallel to city numbers: city 0 has image 2241 and city 39 has 2280.
        s->CreateFromImage(at, priority + 1, kFirstCityImage + i, nullptr, m_partsAllocator);
        s->m_desc.op = int32_t(BlitOp::Blend);
        s->Place(Rect{at.x, at.y, int(float(kCityPicture.w) * m_scale), int(float(kCityPicture.h) * m_scale)});
        m_citySprites[i] = s;
    }
    m_markerStrip = NewSurface(m_partsAllocator);
    if (m_markerStrip != nullptr &&
        m_markerStrip->AllocDibPlanes(kMarkFrame.w * kMarkFrames, kMarkFrame.h, false, nullptr)) {
        // The strip is 396 by 36 with the nine frames side by side. It is copied in unblended, as
        // the blending happens when a mark is drawn from it.
        BlitImageToRect(Rect{0, 0, kMarkFrame.w * kMarkFrames, kMarkFrame.h}, kMarkStripImage, m_markerStrip,
                        BlitOp::Copy, BlitFilter::None);
    } else {
        DeleteSurface(m_markerStrip);
    }
    for (int i = 0; i < kEvMapMarkers; ++i) {
        CQorvuSprite* mark = NewViewObject<CQorvuSprite>(m_partsAllocator);
        if (mark != nullptr && m_markerStrip != nullptr) {
            // The marks share this one strip and differ only in place. Each shows a 44-pixel
            // window of it, which Animate moves along.
            mark->SetSurface(m_markerStrip, priority + 2, nullptr, int32_t(BlitOp::Blend));
            mark->SetSourceRect(Rect{0, 0, kMarkFrame.w, kMarkFrame.h});
        }
        m_markerSprites[i] = mark;
        CImageSprite* plate = NewViewObject<CImageSprite>(m_partsAllocator);
        if (plate != nullptr) {
            plate->CreateFromImage(FieldPoint{0, 0}, priority + 1, kLabelPlateImage, nullptr, m_partsAllocator);
            plate->m_desc.op = int32_t(BlitOp::Blend);
        }
        m_labelPlates[i] = plate;
        CFontSprite* text = NewViewObject<CFontSprite>(m_partsAllocator);
        if (text != nullptr &&
            text->Create(m_partsAllocator, FieldPoint{0, 0}, priority + 3, kLabelPlate, nullptr) == 0) {
            DeleteViewObject(m_partsAllocator, text);
        }
        m_labelTexts[i] = text;
    }
    UpdateSprites();
}

// Turns map pixels into screen pixels. At a scale of 0.5 the point (1033, 133) becomes (516, 66)
// from the view's corner, as fractions are cut off. At full scale the integers are added directly,
// with no trip through float.
FieldPoint CEvMapView::ToScreen(int x, int y) const
{
    if (m_scale == 1.0f) {
        return FieldPoint{m_rect.x + x, m_rect.y + y};
    }
    return FieldPoint{m_rect.x + int(float(x) * m_scale), m_rect.y + int(float(y) * m_scale)};
}

// Takes a point in map pixels but stores it in screen pixels, so a stored marker must not be
// converted again. Only the position follows the scale; mark and label keep their size. It leaves
// m_markerCity alone, so a slot set directly still counts as free for AddCityMarker.
void CEvMapView::SetMarker(int slot, int x, int y, const char* text)
{
    if (slot < 0 || slot >= kEvMapMarkers) {
        return;
    }
    const FieldPoint p = ToScreen(x, y);
    Marker& m = m_markers[slot];
    m.x = p.x;
    m.y = p.y;
    // Zeroing the buffer supplies the terminator for the copy below, and makes a null text an
    // empty one.
    std::memset(m.text, 0, sizeof m.text);
    if (text != nullptr) {
        // Eight bytes with the terminator; never half of a two-byte character.
        size_t n = 0;
        while (text[n] != '\0') {
            const size_t step = host::IsSjisLeadByte(uint8_t(text[n])) ? 2 : 1;
            // Seven bytes are available. Four two-byte characters would need eight, so the fourth
            // is refused at n = 6 and three remain. The second test drops a lead byte with no
            // partner and keeps the scan from stepping over the terminator.
            if (n + step > sizeof m.text - 1 || (step == 2 && text[n + 1] == '\0')) {
                break;
            }
            n += step;
        }
        std::memcpy(m.text, text, n);
    }
    if (m_markerSprites[slot] != nullptr) {
        // Centres the 44 by 36 mark on the point.
        m_markerSprites[slot]->Place(Rect{p.x - kMarkFrame.w / 2, p.y - kMarkFrame.h / 2, kMarkFrame.w, kMarkFrame.h});
    }
    // 22 and 18 are half the mark's width and height, so the label starts at its right edge, level
    // with its top.
    const Rect label{p.x + 22, p.y - 18, kLabelPlate.w, kLabelPlate.h};
    if (m_labelPlates[slot] != nullptr) {
        m_labelPlates[slot]->Place(label);
    }
    if (CFontSprite* t = m_labelTexts[slot]) {
        t->Place(label);
        if (CQorvuSurface* surface = t->GetOwnSurface()) {
            // The sprite is reused for later names, so the last one is wiped before the new one is
            // drawn.
            surface->Clear();
        }
        SpriteTextSpec spec;
        spec.text = m.text;
        spec.alignment = 2;
        DrawSpriteText(spec, t);
    }
    UpdateSprites();
}

// Resets the drawn marker only. The slot's entry in m_markerCity stays, and RemoveCityMarkers is
// what frees it for another city.
void CEvMapView::ClearMarker(int slot)
{
    if (slot < 0 || slot >= kEvMapMarkers) {
        return;
    }
    m_markers[slot] = Marker();
    UpdateSprites();
}

// Takes the first free slot and does nothing when all are taken. Adding the same city twice uses
// two slots. Without a label the name is empty, and UpdateSprites then shows the mark alone.
void CEvMapView::AddCityMarker(int city, int withLabel)
{
    if (city < 0 || city >= kCityCount) {
        return; // the label table has 40 entries only
    }
    for (int slot = 0; slot < kEvMapMarkers; ++slot) {
        if (m_markerCity[slot] != -1) {
            continue;
        }
        m_markerCity[slot] = city;
        const CCity* c = GetCity(city);
        const char* name = withLabel != 0 && c != nullptr ? c->GetName() : "";
        SetMarker(slot, kEvMapCityPlaces[city].labelX, kEvMapCityPlaces[city].labelY, name);
        return;
    }
}

void CEvMapView::RemoveCityMarkers(int city)
{
    for (int slot = 0; slot < kEvMapMarkers; ++slot) {
        // -1 empties every slot, including those filled directly through SetMarker. A city number
        // empties each slot that holds it, so double entries go together.
        if (city == -1 || (m_markerCity[slot] == city && city >= 0)) {
            m_markerCity[slot] = -1;
            ClearMarker(slot);
        }
    }
}

// Records the owner and colours the city's picture. A force that is missing or not valid is stored
// as -1; the old tint then stays, but UpdateSprites hides the picture.
void CEvMapView::SetCityOwner(int force, int city)
{
    if (city < 0 || city >= kCityCount || GetCity(city) == nullptr) {
        return; // a city without its own record
    }
    const CForce* f = GetForce(force);
    const bool exists = f != nullptr && f->IsValid();
    m_cityOwner[city] = exists ? force : -1;
    if (exists && m_citySprites[city] != nullptr) {
        const uint32_t colour = GetForceColor(f->GetColorIndex(), 0);
        uint32_t tint = kCityTintAlpha << 24;
        for (int shift = 0; shift < 24; shift += 8) {
            // Brings each colour byte from 0..255 down to 0..64: 128 becomes 32 and 255 becomes
            // 64. A white force colour gives the tint 0x24404040, with 36 in the top byte.
            tint |= (((colour >> shift) & 0xFFu) * 64u / 255u) << shift;
        }
        m_citySprites[city]->m_desc.tint = tint;
    }
    UpdateSprites();
}

// Only sets the mode and the time; the alpha first changes in the next Animate. A fade already
// running is replaced, and the new one starts from its own beginning whatever the present alpha
// is.
void CEvMapView::BeginFadeIn()
{
    m_fadeMode = kEvMapFadeIn;
    m_fadeLeft = kFadeInSeconds;
}

void CEvMapView::BeginFadeOut()
{
    m_fadeMode = kEvMapFadeOut;
    m_fadeLeft = kFadeOutSeconds;
}

// Does nothing while the view is hidden, since it would otherwise switch parts on over a hidden
// map. Changes made meanwhile are stored, and SetVisible calls this again when the view appears.
void CEvMapView::UpdateSprites()
{
    if (!IsVisible()) {
        return;
    }
    for (int i = 0; i < kCityCount; ++i) {
        const CForce* f = GetForce(m_cityOwner[i]);
        // The force is looked up on each call, so a city whose owner is no longer valid loses its
        // picture at the next update without a new SetCityOwner.
        Show(m_citySprites[i], m_cityOwner[i] != -1 && f != nullptr && f->IsValid());
    }
    for (int i = 0; i < kEvMapMarkers; ++i) {
        const bool on = m_markers[i].x >= 0 && m_markers[i].y >= 0;
        Show(m_markerSprites[i], on);
        Show(m_labelPlates[i], on && m_markers[i].text[0] != '\0');
        Show(m_labelTexts[i], on && m_markers[i].text[0] != '\0');
    }
}

void CEvMapView::Animate(float seconds)
{
    m_animPhase += seconds;
    // Loops because one long step can span several cycles: 2.05 seconds from the start leave 0.70,
    // which is frame 4.
    while (m_animPhase > kMarkCycle) {
        m_animPhase -= kMarkCycle;
    }
    // A phase of exactly one cycle passes the loop above and would give frame 9, so the result is
    // clamped to 8.
    m_frame = std::clamp(int(m_animPhase * float(kMarkFrames) / kMarkCycle), 0, kMarkFrames - 1);
    for (int i = 0; i < kEvMapMarkers; ++i) {
        if (m_markerSprites[i] != nullptr && m_markers[i].x >= 0) {
            m_markerSprites[i]->SetSourceRect(Rect{m_frame * kMarkFrame.w, 0, kMarkFrame.w, kMarkFrame.h});
        }
    }
    if (m_fadeMode != kEvMapFadeNone) {
        m_fadeLeft -= seconds;
        if (m_fadeLeft <= 0.0f) {
            m_fadeLeft = 0.0f;
            // Sets the exact end value, since the last step seldom lands on it. The mode is
            // cleared only afterwards because it decides between 255 and 0.
            SetAlpha(m_fadeMode == kEvMapFadeIn ? 255 : 0);
            m_fadeMode = kEvMapFadeNone;
        } else {
            // With 0.25 seconds left a fade-in stands at 191; with 1.5 seconds left a fade-out
            // stands at 127.
            const float a =
                m_fadeMode == kEvMapFadeIn ? (1.0f - m_fadeLeft) * 255.0f : m_fadeLeft * 255.0f / kFadeOutSeconds;
            SetAlpha(uint8_t(std::clamp(int(a), 0, 255)));
        }
    }
    CView::Animate(seconds);
}

void CEvMapView::SetVisible(int flag)
{
    // The base class goes first because UpdateSprites asks IsVisible. When hiding, the parts are
    // switched off directly below, as UpdateSprites would return at once.
    CView::SetVisible(flag);
    if (flag != 0) {
        UpdateSprites();
        return;
    }
    for (CImageSprite* s : m_citySprites) {
        Show(s, false);
    }
    for (int i = 0; i < kEvMapMarkers; ++i) {
        Show(m_markerSprites[i], false);
        Show(m_labelPlates[i], false);
        Show(m_labelTexts[i], false);
    }
}

void CEvMapView::SetAlpha(uint8_t alpha)
{
    m_alpha = alpha;
    CView::SetAlpha(alpha);
    for (CImageSprite* s : m_citySprites) {
        if (s != nullptr) {
            s->SetAlpha(alpha);
        }
    }
    for (int i = 0; i < kEvMapMarkers; ++i) {
        // The casts give the three sprites one common type, which the braced list needs.
        for (CQorvuSprite* s : {m_markerSprites[i], static_cast<CQorvuSprite*>(m_labelPlates[i]),
                                static_cast<CQorvuSprite*>(m_labelTexts[i])}) {
            if (s != nullptr) {
                s->SetAlpha(alpha);
            }
        }
    }
}

int CEvMapView::AttachSprites()
{
    const int ok = CView::AttachSprites();
    // Keeps a second call from adding the parts twice. DetachSprites clears the flag, so the same
    // sprites can be added again later.
    if (!m_attached) {
        for (CImageSprite* s : m_citySprites) {
            if (s != nullptr) {
                AddSpriteToTopScreen(s);
            }
        }
        for (int i = 0; i < kEvMapMarkers; ++i) {
            for (CQorvuSprite* s : {m_markerSprites[i], static_cast<CQorvuSprite*>(m_labelPlates[i]),
                                    static_cast<CQorvuSprite*>(m_labelTexts[i])}) {
                if (s != nullptr) {
                    AddSpriteToTopScreen(s);
                }
            }
        }
        m_attached = true;
    }
    UpdateSprites();
    return ok;
}

// Takes the sprites off the manager but keeps them alive, so attaching again needs no new Create.
int CEvMapView::DetachSprites()
{
    for (CImageSprite* s : m_citySprites) {
        if (s != nullptr) {
            s->RemoveFromManager();
        }
    }
    for (int i = 0; i < kEvMapMarkers; ++i) {
        for (CQorvuSprite* s : {m_markerSprites[i], static_cast<CQorvuSprite*>(m_labelPlates[i]),
                                static_cast<CQorvuSprite*>(m_labelTexts[i])}) {
            if (s != nullptr) {
                s->RemoveFromManager();
            }
        }
    }
    m_attached = false;
    return CView::DetachSprites();
}

void CEvMapView::FreeParts()
{
    ovgl::IMemoryAllocator* a = m_partsAllocator;
    for (CImageSprite*& s : m_citySprites) {
        FreeSprite(a, s);
    }
    for (int i = 0; i < kEvMapMarkers; ++i) {
        if (m_markerSprites[i] != nullptr) {
            // The marks only borrow the strip. They are removed and deleted without Release, and
            // the strip itself is deleted once after the loop.
            m_markerSprites[i]->RemoveFromManager();
            DeleteViewObject(a, m_markerSprites[i]);
        }
        FreeSprite(a, m_labelPlates[i]);
        FreeSprite(a, m_labelTexts[i]);
    }
    // Comes after the sprite loops because city pictures and plates draw from the set's sheets.
    // Clearing the flag keeps a second run, such as the one from the destructor, from releasing
    // the set twice.
    if (m_holdsImageSet) {
        ReleaseImageSet(kMapImageSet);
        m_holdsImageSet = false;
    }
    DeleteSurface(m_markerStrip);
    m_markerStrip = nullptr;
    DeleteSurface(m_mapSurface);
    m_mapSurface = nullptr;
    // Sprites made by a later Create are new to the manager, so AttachSprites must add them.
    m_attached = false;
}

void CEvMapView::ReleaseSprite()
{
    FreeParts();
    CView::ReleaseSprite();
}
