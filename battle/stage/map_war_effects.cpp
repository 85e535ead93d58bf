/*
 * Runs the full-screen panel that stands in for a battle fought unattended: two commanders'
 * pictures sway against each other over a flashing pattern while the troop counts change, then the
 * result is shown. BeginUnattendedBattle opens the one shared panel, UpdateUnattendedProgress
 * feeds it fresh counts and the winner until it returns 0, and EndUnattendedBattle releases it.
 * Within Update the time since the opening picks the stage: SlideIn for the first second, Animate
 * while there is no winner, then ShowResult in a loop of its own. The draw methods paint into
 * surfaces owned by the pieces, and the stages only move, show or repaint those.
 */
#include "battle/stage/map_war_effects.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "battle/sim/battle_setup.h"
#include "battle/sim/battle_state.h"
#include "battle/sim/pooled_list.h"
#include "battle/sim/unit_formation.h"
#include "battle/stage/battle_scene.h"
#include "battle/stage/battle_windows.h"
#include "battle/stage/direction_manager.h"
#include "battle/stage/direction_picture.h"
#include "battle/stage/minimap_window.h"
#include "battle/stage/stage_parts.h"
#include "blit/surface.h"
#include "host/clock.h"
#include "host/events.h"
#include "platform/err_log_file.h"
#include "platform/frame_step.h"
#include "sound/sound_front.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/effect_anime.h"
#include "ui/text/text_area.h"
#include "ui/view/view_input.h"
#include "world/city.h"
#include "world/force.h"
#include "world/person.h"
#include "world/random.h"

namespace {

// Open loads these in this order and ReleaseSprite gives them back in reverse; m_setsHeld records
// that both loads were made.
constexpr int kPieceSets[2] = {139, 81};
constexpr int kBandAlpha = 179;
constexpr int kBandFade = 128;
constexpr uint32_t kMainInk = 0xFFF8F8B0, kMainRim = 0xFF994C00;
constexpr uint32_t kSecondInk = 0xFF88F880, kSecondRim = 0xFF185000;

// The index in kLayout is the index in m_pieces: 0 band, 1 pattern, 2 title, 3 and 4 the left and
// right commander, 5 and 6 the left and right counts. Code below uses these numbers directly, so
// the order must not change.
struct PieceLayout {
    int x, y, w, h;
    int fromX, fromY; // where the piece flies in from
};
// Design space; the side pieces enter from beyond the panel's ends, the counts from below.
constexpr PieceLayout kLayout[CMapWarEffects::kPieces] = {
    {0, 40, 1280, 444, 0, 40},     {575, 339, 131, 127, 575, 339}, {488, 0, 304, 76, 488, -76},
    {239, 83, 364, 375, -364, 83}, {677, 83, 364, 375, 1280, 83},  {309, 427, 130, 20, 309, 484},
    {842, 427, 130, 20, 842, 484},
};
// Faces and names are given in their piece's own coordinates, so the piece's place in kLayout is
// taken off: the left face is at 279 in the design and its piece at 239, which makes 40. Moving
// piece 3 or 4 means changing these offsets too.
constexpr Rect kFaceArea[2] = {{279 - 239, 0, 240, 342}, {761 - 677, 0, 240, 342}};
constexpr Rect kNameText[2] = {{289 - 239, 400 - 83, 200, 20}, {791 - 677, 400 - 83, 200, 20}};

// Sway keys pair a time in ms from the pattern's start with a sideways shift of the face in
// pixels; flash keys pair the time with a brightness in percent for DrawPattern.
constexpr Keyframe kSway0[] = {{0, 0},     {200, 10},   {400, -10}, {800, 10}, {1000, -10},
                               {1400, 10}, {1600, -10}, {1800, 0},  {2400, 0}};
constexpr Keyframe kSway1[] = {{0, 0},    {100, 0}, {200, 10},  {300, 0},    {400, 10}, {600, -10},
                               {800, 10}, {900, 0}, {1000, 10}, {1400, -10}, {1600, 0}, {1800, 0}};
constexpr Keyframe kSway2[] = {{0, 0},     {100, 0},   {200, 10},  {300, 0},    {400, 10}, {500, 0}, {600, 10},
                               {700, -10}, {900, -10}, {1000, 10}, {1100, -10}, {1300, 0}, {2200, 0}};
constexpr Keyframe kFlash0[] = {{0, 100},   {80, 100},   {200, 400},  {250, 100},  {780, 100},  {800, 400},
                                {850, 100}, {1380, 100}, {1400, 400}, {1450, 100}, {1800, 100}, {2400, 100}};
constexpr Keyframe kFlash1[] = {{0, 100},   {180, 100}, {200, 400}, {250, 100}, {380, 100},  {400, 400},  {450, 100},
                                {780, 100}, {800, 400}, {850, 100}, {980, 100}, {1000, 400}, {1050, 100}, {1800, 100}};
constexpr Keyframe kFlash2[] = {{0, 100},   {180, 100}, {200, 400}, {250, 100}, {380, 100},  {400, 400},  {450, 100},
                                {580, 100}, {600, 400}, {650, 100}, {980, 100}, {1000, 400}, {1050, 100}, {2200, 100}};
// One pattern of the fight. The clash times are in ms from its start, and entries from clashCount
// on are fillers that are not read. The counts must match the lengths of the key arrays they stand
// beside.
struct PatternKeys {
    const Keyframe* sway;
    int swayCount;
    const Keyframe* flash;
    int flashCount;
    int clashes[4];
    int clashCount;
};
constexpr PatternKeys kPatterns[3] = {
    {kSway0, 9, kFlash0, 12, {130, 730, 1330, 0}, 3},
    {kSway1, 12, kFlash1, 14, {130, 330, 730, 930}, 4},
    {kSway2, 13, kFlash2, 14, {130, 330, 530, 0}, 3},
};
// Pattern 2 has one more clash at this time, kept out of its clash list because it uses a fixed
// sound and not a drawn one.
constexpr int kPattern2Extra = 930;
constexpr int kOpenSound = 111, kResultSound = 112, kClashSounds[2] = {123, 124};
constexpr int kAmbientFirst = 133, kAmbientLast = 135, kAmbientPeriod = 3000;

// The same object serves one battle after another, so Open has to reset each field that a former
// run left behind.
CMapWarEffects s_panel;

// Text in one colour with its rim, anchored at x (0 left, 1 right).
int PutRimmedText(CQorvuSurface* s, int anchorX, int alignment, int y, const char* text, uint32_t ink, uint32_t rim)
{
    CTextArea area(s);
    area.m_area = Rect{0, 0, s->Width(), s->Height()};
    area.m_wrap = 0;
    area.m_style = kTextOutline1;
    area.SetColors(ink, ink);
    area.m_colorC = area.m_colorD = rim;
    area.DrawFormatAnchored(anchorX, alignment, y, "%s", text);
    return int(std::strlen(text)) * area.GetCellSize().w;
}

// The fighter's name line: his force's ruler's full name (his own without a force) and his own.
void FormatNameLine(char* out, size_t size, const CPerson* p)
{
    const CForce* force = p != nullptr ? GetForce(p->GetForceIndex()) : nullptr;
    const char* house = force != nullptr ? force->GetRulerFullName() : (p != nullptr ? p->GetFullName() : "");
    std::snprintf(out, size, "%s軍  %s", house != nullptr ? house : "", p != nullptr ? p->GetFullName() : "");
}

} // namespace

CMapWarEffects::~CMapWarEffects()
{
    // Sets can be held before the panel is active, because Open loads them first and sets m_active
    // last, so both fields are tested.
    if (m_active != 0 || m_setsHeld != 0) {
        CMapWarEffects::ReleaseSprite();
    }
}

// The player's side stands on the left. With no player in the battle m_playerSide is -1 and side 0
// takes the left.
int CMapWarEffects::IsLeftSide(int side) const
{
    const int left = m_playerSide == 0 || m_playerSide == 1 ? m_playerSide : 0;
    return side == left ? 1 : 0;
}

void CMapWarEffects::Play(int id)
{
    // The log keeps the first 63 sounds in order; later ones overwrite slot 63 while the count
    // goes on rising, so the count can exceed the entries kept.
    m_sounds[m_soundCount < 63 ? m_soundCount : 63] = id;
    ++m_soundCount;
    PlaySoundById(id);
}

// Returns 1 with the panel built and active, 0 otherwise. It refuses to open over a running panel,
// and the checks for heap, commanders and city come before anything is loaded, so those exits have
// nothing to undo.
int CMapWarEffects::Open(int commander0, int count0, int commander1, int count1, int mapId, int playerSide,
                         CView* scene)
{
    ovgl::IMemoryAllocator* heap = GetBattleHeap();
    if (heap == nullptr || m_active != 0 || GetPerson(commander0) == nullptr || GetPerson(commander1) == nullptr) {
        return 0;
    }
    const CCity* city = FindBattleMapCity(mapId);
    if (city == nullptr) {
        LogLine("map war: no city fights on the battle map\n");
        return 0;
    }
    m_city = city->GetIndex();
    m_commanders[0] = commander0;
    m_commanders[1] = commander1;
    m_counts[0] = count0;
    m_counts[1] = count1;
    m_secondCounts[0] = m_secondCounts[1] = 0;
    m_playerSide = playerSide == 0 || playerSide == 1 ? playerSide : -1;
    m_allocator = heap;
    // A start time of 0 tells the first Update to call BeginRun, so time spent between opening and
    // the first update is not counted.
    m_startTime = m_lastTime = m_resultStart = 0;
    m_total = m_frameMs = m_resultLast = m_patternCounter = m_soundTimer = m_patternStart = 0;
    m_endReason = -1;
    m_reserved = -1;
    // No real size matches -1, so the first DrawBand paints instead of taking the band as already
    // drawn.
    m_bandW = m_bandH = -1;
    m_soundCount = 0;
    const int w = GetDirectionScreenWidth(), h = GetDirectionScreenHeight();
    // The design space is centred on the screen. This must come before the backdrop is made, whose
    // place is worked out from the panel's position.
    Place(Rect{w / 2 - kDesignWidth / 2, h / 2 - kDesignHeight / 2, kDesignWidth, kDesignHeight});
    SetPriority(kViewPriority);
    SetParent(scene);
    for (int set : kPieceSets) {
        LoadImageSet(set);
    }
    m_setsHeld = 1;
    // Pieces are placed relative to the panel, so the negated position puts the backdrop at the
    // screen's corner; its priority, one lower, keeps it under the panel. A backdrop that can't be
    // made is left out and the panel opens without it.
    if (MakeOwnPart(m_backdrop, FieldPoint{-m_x, -m_y}, kViewPriority - 1, Size{w, h}, this, heap) != 0) {
        if (CQorvuSurface* b = m_backdrop.GetOwnSurface()) {
            b->FillRect(Rect{0, 0, w, h}, 0, 0xFF000000);
        }
        m_backdrop.m_desc.op = int32_t(BlitOp::Copy);
        ShowPart(m_backdrop, true);
    }
    for (int k = 0; k < kPieces; ++k) {
        const PieceLayout& l = kLayout[k];
        if (MakeOwnPart(m_pieces[k], FieldPoint{l.x, l.y}, kPiecePriority, Size{l.w, l.h}, this, heap) == 0) {
            LogLine("map war: a piece of the panel could not be made\n");
            // ReleaseSprite copes with a half-built panel: it releases the pieces made so far and,
            // as m_setsHeld is already set, the image sets too.
            ReleaseSprite();
            return 0;
        }
        m_pieces[k].m_desc.op = int32_t(BlitOp::Blend);
        ShowPart(m_pieces[k], false); // shown by the first update
    }
    DrawBand(kDesignWidth, kLayout[0].h);
    DrawPattern(100);
    DrawTitle();
    for (int side = 0; side < 2; ++side) {
        DrawSide(side, 0);
        DrawCounts(side);
    }
    // The base version is named because this class's own AttachSprites would set the pieces'
    // showing from the view's visibility, and they are to stay hidden until the first update.
    CView::AttachSprites();
    EndDirectionScreenEffects();
    // No pattern is running yet; the first Animate draws one by chance.
    m_pattern = -1;
    m_active = 1;
    return 1;
}

// Paints the band at the given size in the middle of its surface, and does nothing when the size
// is unchanged, so Animate can call it each frame at little cost. The size must fit the surface,
// since the alpha loop writes straight to its pixels.
void CMapWarEffects::DrawBand(int w, int h)
{
    if (w == m_bandW && h == m_bandH) {
        return;
    }
    m_bandW = w;
    m_bandH = h;
    CQorvuSurface* s = m_pieces[0].GetOwnSurface();
    if (s == nullptr) {
        return;
    }
    s->Clear();
    if (w <= 0 || h <= 0) {
        return;
    }
    const Rect r{(s->Width() - w) / 2, (s->Height() - h) / 2, w, h};
    DrawImageFrame(kBandImageFirst, kBandImageLast, &s, r, 0, m_allocator, BlitOp::Blend);
    // Overall 179 of 255; the outer columns fade out towards the panel's ends.
    for (int y = r.y; y < r.y + r.h; ++y) {
        uint32_t* row = s->Pixels() + size_t(y) * size_t(s->Pitch());
        for (int x = r.x; x < r.x + r.w; ++x) {
            // The distance is measured from the surface's end and not the band's, so a band still
            // narrow in the middle has no fade. For an opaque pixel at x 64 the fade is 64 * 256 /
            // 128 = 128 and the alpha 179 * 128 / 256 = 89.
            const int edge = std::min(x, s->Width() - 1 - x);
            const uint32_t fade = edge >= kBandFade ? 256u : uint32_t(edge * 256 / kBandFade);
            const uint32_t a = ((row[x] >> 24) * kBandAlpha / 255u) * fade / 256u;
            row[x] = (row[x] & 0x00FFFFFFu) | (a << 24);
        }
    }
}

void CMapWarEffects::DrawPattern(int brightness)
{
    CQorvuSurface* s = m_pieces[1].GetOwnSurface();
    Rect src;
    CQorvuSurface* sheet = FindImageRect(kPatternImage, &src);
    if (s == nullptr || sheet == nullptr) {
        return;
    }
    // Brightness is in percent: 100 gives a grey of 64, and the flash peak of 400 gives 256, which
    // is clamped to 255 so that it can't spill into the next colour channel.
    const uint32_t g = uint32_t(std::clamp(brightness * 64 / 100, 0, 255));
    s->Clear();
    BlitRectTinted(Rect{0, 0, s->Width(), s->Height()}, src, s, sheet, 0xFF000000u | g << 16 | g << 8 | g, 255,
                   BlitFilter::Bilinear, BlitOp::Copy);
}

void CMapWarEffects::DrawTitle()
{
    CQorvuSurface* s = m_pieces[2].GetOwnSurface();
    if (s == nullptr) {
        return;
    }
    s->Clear();
    BlitImageToRect(Rect{0, 0, s->Width(), s->Height()}, kTitleImage, s, BlitOp::Copy, BlitFilter::Bilinear);
    const CCity* city = GetCity(m_city);
    char title[64];
    std::snprintf(title, sizeof(title), "%sの戦い", city != nullptr ? city->GetName() : "");
    CTextArea area(s);
    area.m_area = Rect{0, 0, s->Width(), s->Height()};
    area.m_wrap = 0;
    area.SetFontSize(1);
    area.m_style = kTextOutline1;
    area.SetColors(kMainInk, kMainInk);
    area.m_colorC = area.m_colorD = kMainRim;
    area.DrawFormatAnchored(s->Width() / 2, 2, (s->Height() - area.GetCellSize().h) / 2, "%s", title);
}

// Repaints one commander from scratch: face, then frame over it, then name. The offset moves only
// the face, so it sways behind a frame and a name that stand still.
void CMapWarEffects::DrawSide(int side, int offset)
{
    const int piece = IsLeftSide(side) != 0 ? 3 : 4;
    const int k = piece - 3; // 0 left, 1 right
    CQorvuSurface* s = m_pieces[piece].GetOwnSurface();
    if (s == nullptr) {
        return;
    }
    s->Clear();
    const CPerson* p = GetPerson(m_commanders[side & 1]);
    Rect face = kFaceArea[k];
    face.x += offset;
    if (p != nullptr) {
        PutCanvasFace(s, face, p->GetFaceId());
    }
    Rect src;
    if (CQorvuSurface* sheet = FindImageRect(kSideFrameImage, &src)) {
        // The frame goes through a surface of its own so that it can be mirrored for the right
        // side without changing the shared sheet, and then be blended over the face.
        CQorvuSurface* frame = NewSurface(m_allocator);
        if (frame != nullptr && frame->Create(s->Width(), s->Height(), m_allocator)) {
            BlitRectAlpha(Rect{0, 0, s->Width(), s->Height()}, src, frame, sheet, 255, BlitFilter::Bilinear,
                          BlitOp::Copy);
            if (k == 1) { // the right side's frame faces the other way
                for (int y = 0; y < frame->Height(); ++y) {
                    uint32_t* row = frame->Pixels() + size_t(y) * size_t(frame->Pitch());
                    std::reverse(row, row + frame->Width());
                }
            }
            BlitSurface(Rect{0, 0, s->Width(), s->Height()}, Rect{0, 0, s->Width(), s->Height()}, s, frame, 255,
                        kNeutralTint, BlitFilter::None, BlitOp::Blend);
        }
        DeleteSurface(frame);
    }
    char line[128];
    FormatNameLine(line, sizeof(line), p);
    CQorvuSurface* text = NewSurface(m_allocator);
    const Rect& nr = kNameText[k];
    // The name is drawn on a small surface first, which clips a long one to its 200 by 20 box. The
    // left name starts at the box's left edge and the right name ends at its right edge.
    if (text != nullptr && text->Create(nr.w, nr.h, m_allocator)) {
        text->SetFlags(uint16_t(text->Flags() | kSurfaceHasAlpha));
        PutRimmedText(text, k == 0 ? 0 : nr.w, k == 0 ? 0 : 1, 0, line, kMainInk, kMainRim);
        BlitSurface(nr, Rect{0, 0, nr.w, nr.h}, s, text, 255, kNeutralTint, BlitFilter::None, BlitOp::Blend);
    }
    DeleteSurface(text);
}

void CMapWarEffects::DrawCounts(int side)
{
    const int left = IsLeftSide(side);
    CQorvuSurface* s = m_pieces[left != 0 ? 5 : 6].GetOwnSurface();
    if (s == nullptr) {
        return;
    }
    // A count may lose digits between frames, so the old text has to be wiped first.
    s->Clear();
    s->SetFlags(uint16_t(s->Flags() | kSurfaceHasAlpha));
    char main[16], second[16] = "";
    std::snprintf(main, sizeof(main), "%d", m_counts[side & 1]);
    if (m_secondCounts[side & 1] >= 1) {
        std::snprintf(second, sizeof(second), "+%d", m_secondCounts[side & 1]);
    }
    if (left != 0) {
        const int w = PutRimmedText(s, 0, 0, 0, main, kMainInk, kMainRim);
        if (second[0] != '\0') {
            PutRimmedText(s, w, 0, 0, second, kSecondInk, kSecondRim);
        }
    } else {
        // The right side is built from its outer edge inwards: the second number goes first and
        // its width moves the anchor for the main one. Both sides therefore read the same way,
        // such as 4000+500.
        int right = s->Width();
        if (second[0] != '\0') {
            right -= PutRimmedText(s, right, 1, 0, second, kSecondInk, kSecondRim);
        }
        PutRimmedText(s, right, 1, 0, main, kMainInk, kMainRim);
    }
}

void CMapWarEffects::PlacePieces(int32_t t)
{
    // (t^2 x place + (10^6 - t^2) x start) / 10^6, settled from one second on.
    const int64_t t2 = int64_t(std::clamp(t, 0, 1000)) * std::clamp(t, 0, 1000);
    for (int k = 1; k < kPieces; ++k) {
        const PieceLayout& l = kLayout[k];
        const int x = int((t2 * l.x + (1'000'000 - t2) * l.fromX) / 1'000'000);
        const int y = int((t2 * l.y + (1'000'000 - t2) * l.fromY) / 1'000'000);
        m_pieces[k].m_x = x;
        m_pieces[k].m_y = y;
    }
}

void CMapWarEffects::ShowMiniMap(int on)
{
    CBtlMiniMapWindow* map = GetBattleMiniMapWindow();
    if (map == nullptr || map->IsBuilt() == 0) {
        return; // the window could not be made
    }
    if (on != 0) {
        // The map window is placed in screen coordinates, so the panel's absolute position is
        // added to the pattern piece's place.
        const FieldPoint at = GetAbsolutePosition();
        map->MoveXY(at.x + kLayout[1].x - 78, at.y + kLayout[1].y - 237);
        map->Update(uint32_t(std::max(m_frameMs, 0))); // the units' dots where the battle has them now
    }
    if (map->IsVisible() != (on != 0)) {
        map->SetVisible(on);
    }
    map->SetInputEnabled(0); // a picture here: the battle takes no orders while it runs unattended
}

void CMapWarEffects::BeginRun(uint32_t now)
{
    // Both times start at now, so the first frame has a length of 0 and the slide begins at its
    // first key.
    m_startTime = m_lastTime = now;
    m_frameMs = 0;
    m_resultStart = 0;
    m_resultLast = 0;
    StopAllSoundChannels(0);
    Play(kOpenSound);
    StopBgm();
    // An expired timer makes the first Animate start an ambient sound at once.
    m_soundTimer = 0;
}

void CMapWarEffects::SlideIn()
{
    // Time, width and height: the band spreads to full width as a strip 72 high by 500 ms, then
    // opens to 444 by 800 ms, before the commanders settle at 1000 ms.
    static constexpr Keyframe2 kBandKeys[] = {{0, 0, 72}, {500, 1280, 72}, {800, 1280, 444}};
    KeyframePair size;
    InterpolateKeyframes2(3, m_total, &size, kBandKeys);
    DrawBand(size.a, size.b);
    ShowPart(m_pieces[0], true);
    PlacePieces(m_total);
    for (int k = 1; k < kPieces; ++k) {
        // The commanders and the counts are seen flying in; the pattern and the title stay hidden
        // until Animate shows them.
        ShowPart(m_pieces[k], k != 1 && k != 2);
    }
    FrameStep();
}

void CMapWarEffects::Animate(uint32_t now)
{
    DrawBand(kDesignWidth, kLayout[0].h);
    // The last slide frame usually falls short of 1000 ms, so the pieces are set to their final
    // places here.
    PlacePieces(1000);
    for (int k = 0; k < kPieces; ++k) {
        ShowPart(m_pieces[k], true);
    }
    ShowMiniMap(1);
    DrawCounts(0);
    DrawCounts(1);
    // A pattern that has run its length is dropped and the next block draws another in the same
    // frame, so m_pattern is set before it indexes kPatterns.
    if (m_pattern >= 0 && m_pattern <= 2 && m_total >= kPatternLengths[m_pattern] + m_patternStart) {
        m_pattern = -1;
        ++m_patternCounter;
    }
    if (m_pattern < 0 || m_pattern > 2) {
        m_pattern = SeededRandom(2, int(now), 0, 0, 0);
        m_patternStart = m_total;
    }
    const PatternKeys& keys = kPatterns[m_pattern];
    const int32_t p = m_total - m_patternStart;
    // The time at the previous frame. A key sounds when it lies after that and not after p, so it
    // plays once however long the frame is: with p going from 120 to 140, the clash at 130 sounds
    // in this frame only.
    const int32_t before = p - m_frameMs;
    const int32_t offset = InterpolateKeyframes(p, keys.sway, keys.swayCount);
    // The two faces get opposite shifts so that they close in and draw apart together. With side 0
    // on the left, an offset of 10 moves it 10 right and its opponent 10 left.
    const int sign = IsLeftSide(0) != 0 ? 1 : -1;
    DrawSide(0, sign * offset);
    DrawSide(1, -sign * offset);
    for (int c = 0; c < keys.clashCount; ++c) {
        if (before < keys.clashes[c] && p >= keys.clashes[c]) {
            Play(kClashSounds[SeededRandom(1, int(now), c, 0, 0) & 1]);
        }
    }
    if (m_pattern == 2 && before < kPattern2Extra && p >= kPattern2Extra) {
        Play(kClashSounds[0]);
    }
    const int length = kPatternLengths[m_pattern];
    DrawPattern(InterpolateKeyframes(p % length, keys.flash, keys.flashCount));
    m_soundTimer -= m_frameMs;
    if (m_soundTimer <= 0) {
        // The counter also steps when a pattern ends, so the ambient sounds go forward through 133
        // to 135 but may skip one. Its starting value of 0 lies outside the range and becomes 133.
        ++m_patternCounter;
        if (m_patternCounter < kAmbientFirst || m_patternCounter > kAmbientLast) {
            m_patternCounter = kAmbientFirst;
        }
        Play(m_patternCounter);
        m_soundTimer = kAmbientPeriod;
    }
    FrameStep();
}

// Plays one frame of the result and returns 1, or returns 0 once it is over. Update calls it again
// and again; the block under m_resultStart == 0 is the setup and runs in the first call only.
int CMapWarEffects::ShowResult(int winner, uint32_t now)
{
    BattleState* state = GetBattleState();
    const int loser = 1 - (winner & 1);
    const int32_t wasUnattended = state->unattendedNow;
    if (m_resultStart == 0) {
        // What the battle still had waiting is run off first, while the unattended flag still
        // holds, so that only the directions pushed below are seen.
        while (AreDirectionsPending() != 0) {
            RunDirections(0); // unattended: each is applied at once
        }
        // 0 means the result has not begun, so a clock reading of 0 is stored as 1.
        m_resultStart = now != 0 ? now : 1;
        m_endReason = state->endReason;
        const int piece = IsLeftSide(loser) != 0 ? 3 : 4;
        const Rect& f = kFaceArea[piece - 3];
        const FieldPoint at = GetAbsolutePosition();
        // The flag is lowered just for starting the effect and put back to its former value, as
        // again around RunDirections below, where it lets the closing directions play out in time.
        state->unattendedNow = 0;
        StartEffectAnime(kClashEffect,
                         FieldPoint{at.x + kLayout[piece].x + f.x + f.w / 2, at.y + kLayout[piece].y + f.y + f.h / 2},
                         kViewPriority + 10, 0, 0);
        state->unattendedNow = wasUnattended;
        Play(kResultSound);
        // The reason for the end is pushed before the victory or defeat screen. A player on the
        // winning side gets victory, one on the losing side defeat, and a battle without the
        // player gets neither.
        if (m_endReason >= 0 && m_endReason <= 6) {
            PushEndReasonDirection(m_endReason);
        }
        const CPerson* w = GetPerson(m_commanders[winner & 1]);
        const CPerson* l = GetPerson(m_commanders[loser]);
        if (w != nullptr && w->IsPlayerForceMember()) {
            PushVictoryForPerson(m_commanders[winner & 1], winner & 1);
        } else if (l != nullptr && l->IsPlayerForceMember()) {
            PushDirection(GetDirectionManager(), kDirectionLose, loser, winner & 1, 0);
        }
        DrawSide(0, 0);
        DrawSide(1, 0);
        PlacePieces(1000);
    }
    const int32_t r = int32_t(now - m_resultStart);
    // The result lasts at least a second, and longer while a direction is still pending.
    if (r > 999 && AreDirectionsPending() == 0) {
        return 0;
    }
    DrawCounts(0);
    DrawCounts(1);
    // The loser greys out over half a second: his side redrawn, then turned grey.
    static constexpr Keyframe kGrey[] = {{0, 0}, {500, 255}, {1000, 255}};
    const int grey = InterpolateKeyframes(r, kGrey, 3);
    // The side is redrawn in full colour each time because the greying changes the surface itself;
    // without this, each frame would grey what the last one had greyed already.
    DrawSide(loser, 0);
    const int left = IsLeftSide(loser);
    for (int piece : {left != 0 ? 3 : 4, left != 0 ? 5 : 6}) {
        if (CQorvuSurface* s = m_pieces[piece].GetOwnSurface()) {
            s->Desaturate(grey);
        }
    }
    // Time since the last result frame, held at 0 or above, since the value is turned into an
    // unsigned one for RunDirections.
    const int32_t step = std::max(0, r - m_resultLast);
    UpdateEffectAnimes(0, step, 0);
    state->unattendedNow = 0;
    RunDirections(uint32_t(step));
    state->unattendedNow = wasUnattended;
    ShowPart(m_pieces[1], false);
    FrameStep();
    PacedWait(); // a frame's time, so the result takes its second on every clock
    m_resultLast = r;
    return 1;
}

// Returns 1 while the battle should go on calling and 0 when the panel is inactive or the result
// has been shown. A winner other than 0 or 1 means the fight is still open. A winner known in the
// first second waits until the slide-in is done.
int CMapWarEffects::Update(int winner, int count0, int second0, int count1, int second1)
{
    if (m_active == 0) {
        return 0;
    }
    uint32_t now = host::TimeGetTime();
    if (m_startTime == 0) {
        BeginRun(now);
    }
    // The unsigned subtraction gives the right length even when the millisecond clock wraps round
    // to 0 between two frames.
    m_frameMs = int32_t(now - m_lastTime);
    m_total += m_frameMs;
    m_counts[0] = count0;
    m_secondCounts[0] = second0;
    m_counts[1] = count1;
    m_secondCounts[1] = second1;
    if (m_total < 1000) {
        SlideIn();
    } else if (winner != 0 && winner != 1) {
        // Holding the left button runs the show at three times the speed. One frame's time is
        // already in m_total, so two more are added, and m_frameMs is tripled to match, or Animate
        // would miss clashes inside the jump.
        if (IsKeyDown(VK_LBUTTON) != 0) {
            m_total += 2 * m_frameMs;
            m_frameMs *= 3;
        }
        Animate(now);
    } else {
        ShowMiniMap(0);
        // The call doesn't return until the result is over, so the clock is read again here for
        // each frame.
        while (ShowResult(winner, now) != 0) {
            now = host::TimeGetTime();
        }
        return 0;
    }
    m_lastTime = now;
    return 1;
}

// Shows or hides the pieces according to the view's own visibility, leaving out those that have
// not been made.
int CMapWarEffects::AttachSprites()
{
    for (CImageSprite& p : m_pieces) {
        if (IsPartPresent(p) && p.GetOwnSurface() != nullptr) {
            ShowPart(p, IsVisible() != 0);
        }
    }
    return CView::AttachSprites();
}

int CMapWarEffects::DetachSprites()
{
    for (CImageSprite& p : m_pieces) {
        ShowPart(p, false);
    }
    return CView::DetachSprites();
}

// Takes the panel down from any state, also for a failed Open and the destructor. m_active goes
// first, so Update returns 0 from then on, and m_setsHeld keeps a second call from giving the
// image sets back twice.
void CMapWarEffects::ReleaseSprite()
{
    m_active = 0;
    CView::DetachSprites();
    for (CImageSprite& p : m_pieces) {
        p.Release();
    }
    m_backdrop.Release();
    CView::ReleaseSprite();
    if (m_setsHeld != 0) {
        ReleaseImageSet(kPieceSets[1]);
        ReleaseImageSet(kPieceSets[0]);
        m_setsHeld = 0;
    }
    m_allocator = nullptr;
    SetParent(nullptr);
}

CMapWarEffects* GetMapWarEffects()
{
    return &s_panel;
}

// Adds up the troops of a side's active units in armies of one parity: odd army numbers when
// oddArmies is 1, even ones when it is 0. Negative troops count as 0, and without a unit manager
// the sum is 0.
int SumSideFieldTroops(int side, int oddArmies)
{
    BattleUnitManager* m = GetBattleUnitManager();
    int sum = 0;
    for (PooledNode* n = m != nullptr ? m->allUnits.First() : nullptr; n != nullptr; n = n->next) {
        const CUnitFormation* u = static_cast<const CUnitFormation*>(n->object);
        if (u != nullptr && u->IsActive() && u->side == side && (u->armyNumber & 1) == (oddArmies & 1)) {
            sum += std::max(0, u->troops);
        }
    }
    return sum;
}

void BeginUnattendedBattle(const BattleSetup* setup)
{
    const BattleState* s = GetBattleState();
    if (setup == nullptr) {
        return;
    }
    int playerSide = -1;
    // Stops at the first commander who belongs to the player's force, so side 0 wins if both do;
    // -1 stays when neither does.
    for (int side = 0; side < 2 && playerSide < 0; ++side) {
        const CPerson* p = GetPerson(setup->GetCommander(side));
        playerSide = p != nullptr && p->IsPlayerForceMember() ? side : -1;
    }
    int totals[2];
    for (int side = 0; side < 2; ++side) {
        // The panel opens with one figure for each side, reserves included. The updates then split
        // it: with 1000 in reserve, 3000 in even armies and 500 in odd ones it opens at 4500 and
        // goes on as 4000+500.
        totals[side] = s->reserveTroops[side] + SumSideFieldTroops(side, 0) + SumSideFieldTroops(side, 1);
    }
    s_panel.Open(setup->GetCommander(0), totals[0], setup->GetCommander(1), totals[1], setup->GetMapId(), playerSide,
                 GetBattleSceneManager());
}

int UpdateUnattendedProgress(int winner)
{
    const BattleState* s = GetBattleState();
    ShowBattleHud(0);
    // Reserves are added to the even armies' figure, and the odd armies make up the second number.
    // The return value is Update's: 0 tells the caller that the panel is done or was not opened.
    return s_panel.Update(winner, s->reserveTroops[0] + SumSideFieldTroops(0, 0), SumSideFieldTroops(0, 1),
                          s->reserveTroops[1] + SumSideFieldTroops(1, 0), SumSideFieldTroops(1, 1));
}

void EndUnattendedBattle()
{
    // Visibility is tested as well, so a panel that is shown without being active is also taken
    // down.
    if (s_panel.IsActive() != 0 || s_panel.IsVisible() != 0) {
        s_panel.ReleaseSprite();
    }
}
