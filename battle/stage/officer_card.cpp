/*
 * Builds a card from two sprites, a portrait and a text frame, that hang on the direction object
 * as m_cardPortrait and m_cardFrame. BuildOfficerCard must come first, since the drawing, placing
 * and fading functions work on those two pointers and skip a card that is not there. The person
 * and unit builders wrap it and then paint the names into the frame's own surface. Both sprites
 * stay hidden until SetCardAlpha gets a level of 0 or more. The dimming functions work apart from
 * the card, on the top screen's effect 0.
 */
#include "battle/stage/officer_card.h"

#include <cstdio>

#include "battle/sim/battle_setup.h"
#include "battle/sim/battle_state.h"
#include "battle/sim/battle_withdrawal.h"
#include "battle/sim/unit_formation.h"
#include "battle/stage/direction_base.h"
#include "battle/stage/direction_manager.h"
#include "battle/stage/direction_picture.h"
#include "blit/surface.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/face_cache.h"
#include "ui/image/image_bank.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/image_sprite.h"
#include "ui/sprite/screen_effect.h"
#include "ui/sprite/sprite_manager.h"
#include "ui/sprite/sprite_screen.h"
#include "ui/text/display_text_style.h"
#include "ui/text/text_area.h"
#include "ui/view/display_manager.h"
#include "ui/view/view_objects.h"
#include "world/person.h"

namespace {

// Both rectangles are x, y, width and height inside the frame's own surface, not on the screen, so
// the painted names move with the frame sprite.
constexpr Rect kNameRect{51, 26, 240, 48};
constexpr Rect kArmyRect{63, 0, 168, 24};
// Same proportions as kNameRect: 320 x 64 shrinks by three quarters to 240 x 48, so the glyphs are
// not distorted.
constexpr Size kNameScratch{320, 64};
constexpr int kCardNameFont = 2; // the 32-pixel glyphs, a 64-pixel line
constexpr int kCardTextStyle = 0;
constexpr uint32_t kDisplayStyleEdge = 0xFF463730;
constexpr uint32_t kDisplayStyleShadow = 0x6653433B;
constexpr int kDimLevel = 128;
constexpr uint32_t kDimMs = 150;
constexpr uint32_t kDimPriority = 0x2ffff;

} // namespace

// The text centred into a scratch surface of its own in the font size, then scaled into the rectangle.
void PutScaledText(CQorvuSurface* canvas, const Rect& rect, const Size& scratchSize, const char* text, int fontSize,
                   ovgl::IMemoryAllocator* heap, bool displayStyle)
{
    CQorvuSurface* scratch = NewSurface(heap);
    if (scratch == nullptr) {
        return;
    }
    if (scratch->Create(scratchSize.w, scratchSize.h, heap)) {
        // The scratch is blended onto the canvas later, so leftover pixels in it would show around
        // the text.
        scratch->Clear();
        CTextArea area(scratch);
        area.SetRect(Rect{0, 0, scratchSize.w, scratchSize.h});
        ApplyTextStyle(kCardTextStyle, &area);
        if (displayStyle) {
            // The card's style has no edge colours: the display's outlines and shadow take the
            // dark edge of the outlined gold style, so they show.
            area.m_style = StyleBitsOfKind(GetDisplayTextStyleKind());
            area.m_colorC = kDisplayStyleEdge;
            area.m_colorD = kDisplayStyleShadow;
        }
        area.m_defaultColorId = kCardTextStyle;
        area.SetFontSize(fontSize);
        // The font size has to be set before this line, because the vertical place comes from the
        // cell height: a 64-pixel line in a 64-pixel scratch starts at 0. The text goes through
        // "%s" so that a percent sign in a name is not read as a format.
        area.DrawFormatAnchored(scratchSize.w / 2, 2, (scratchSize.h - area.GetCellSize().h) / 2, "%s", text);
        BlitSurface(rect, Rect{0, 0, scratchSize.w, scratchSize.h}, canvas, scratch, 255, kNeutralTint,
                    BlitFilter::Bilinear, BlitOp::Blend);
    }
    DeleteSurface(scratch);
}

// A negative face id, a failed lookup or a missing portrait leaves the surface as it was, with no
// error to the caller.
void DrawCardPortrait(CBtlDirectionBase* direction, int faceId)
{
    CImageSprite* portrait = direction != nullptr ? direction->m_cardPortrait : nullptr;
    CQorvuSurface* sheet = nullptr;
    int32_t sheetNumber = 0;
    FaceRect place;
    if (portrait != nullptr && faceId >= 0 &&
        GetFaceImage(faceId, 0, GetFaceCache(), &sheet, &sheetNumber, &place) == kImageOk && sheet != nullptr) {
        // The lookup gives edges while Rect wants a size: left 10 and right 370 become a width of
        // 360.
        const Rect source{place.left, place.top, place.right - place.left, place.bottom - place.top};
        BlitSurface(Rect{0, 0, kCardPortraitWidth, kCardPortraitHeight}, source, portrait->GetOwnSurface(), sheet, 255,
                    kNeutralTint, BlitFilter::Bilinear, BlitOp::Copy);
    }
}

void DrawUnitCardPortrait(CBtlDirectionBase* direction, const CUnitFormation& unit)
{
    if (unit.entry.IsBound()) {
        DrawCardPortrait(direction, unit.entry.GetFaceId());
    }
}

// A face that cannot be found does not fail the build; only the two sprites and the frame picture
// decide the result.
int BuildOfficerCard(CBtlDirectionBase* direction, int faceId, int viewing)
{
    if (direction == nullptr || direction->m_heap == nullptr) {
        return 0;
    }
    // An earlier card is released first, because the pointers to it are overwritten below.
    ReleaseOfficerCard(direction);
    ovgl::IMemoryAllocator* heap = direction->m_heap;
    CImageSprite* portrait = NewViewObject<CImageSprite>(heap);
    if (portrait == nullptr || portrait->Create(heap, FieldPoint{0, 0}, kCardPriority,
                                                Size{kCardPortraitWidth, kCardPortraitHeight}, nullptr, 1) == 0) {
        DeleteViewObject(heap, portrait);
        return 0;
    }
    // Stored before the frame is tried, so that the failure path below can free it through
    // ReleaseOfficerCard.
    direction->m_cardPortrait = portrait;
    DrawCardPortrait(direction, faceId);
    // The frame is copied into a surface of the card's own, so its set is held only while building.
    LoadImageSet(kCardImageSet);
    const int32_t frameImage = viewing != 0 ? kCardFrameOwnSide : kCardFrameOtherSide;
    Rect frameSource;
    CQorvuSurface* frameSheet = FindImageRect(frameImage, &frameSource);
    CImageSprite* frame = frameSheet != nullptr ? NewViewObject<CImageSprite>(heap) : nullptr;
    const bool made = frame != nullptr && frame->Create(heap, FieldPoint{0, 0}, kCardPriority,
                                                        Size{frameSource.w, frameSource.h}, nullptr, 1) != 0;
    if (made) {
        BlitSurface(Rect{0, 0, frameSource.w, frameSource.h}, frameSource, frame->GetOwnSurface(), frameSheet, 255,
                    kNeutralTint, BlitFilter::None, BlitOp::Copy);
    }
    // Nothing may read frameSheet after this point; the copy above has to be finished first.
    ReleaseImageSet(kCardImageSet);
    if (!made) {
        // The frame is not yet in m_cardFrame here, so ReleaseOfficerCard would not reach it and
        // it is deleted on its own.
        DeleteViewObject(heap, frame);
        ReleaseOfficerCard(direction);
        return 0;
    }
    direction->m_cardFrame = frame;
    for (CImageSprite* s : {portrait, frame}) {
        s->SetVisible(0);
        AddSpriteToTopScreen(s);
    }
    return 1;
}

// The texts are blended into the frame, so a second call on the same card draws over the first
// names; build the card again to change them.
void DrawOfficerCardNames(CBtlDirectionBase* direction, const char* armyName, const CPerson* person)
{
    if (direction == nullptr || direction->m_cardFrame == nullptr) {
        return;
    }
    CQorvuSurface* canvas = direction->m_cardFrame->GetOwnSurface();
    if (person != nullptr) {
        PutScaledText(canvas, kNameRect, kNameScratch, person->GetFullName(), kCardNameFont, direction->m_heap);
    }
    // An empty army name is skipped, otherwise the suffix would stand alone.
    if (armyName != nullptr && armyName[0] != '\0') {
        char army[48] = {};
        FormatShortenedName(army, sizeof(army), "%s軍", armyName);
        PutScaledText(canvas, kArmyRect, Size{kArmyRect.w, kArmyRect.h}, army, 0, direction->m_heap);
    }
}

int BuildPersonOfficerCard(CBtlDirectionBase* direction, int side, int person, int faceId)
{
    if (BuildOfficerCard(direction, faceId, IsViewingSide(side)) == 0) {
        return 0;
    }
    const BattleState* s = GetBattleState();
    // Side 0 asks for army 0 and side 1 for army 10. Without a setup the army line is left out and
    // the card is still built.
    const char* army = s->setup != nullptr ? s->setup->GetArmyName((side & 1) * 10) : nullptr;
    DrawOfficerCardNames(direction, army, GetPerson(person));
    return 1;
}

int BuildUnitOfficerCard(CBtlDirectionBase* direction, const CUnitFormation& unit)
{
    if (!unit.entry.IsBound() || BuildOfficerCard(direction, unit.entry.GetFaceId(), IsViewingSide(unit.side)) == 0) {
        return 0;
    }
    const BattleState* s = GetBattleState();
    const char* army = s->setup != nullptr ? s->setup->GetArmyName(unit.armyNumber) : nullptr;
    DrawOfficerCardNames(direction, army, GetPerson(unit.GetLeaderPersonId()));
    return 1;
}

void PlaceOfficerCard(CBtlDirectionBase* direction, int y)
{
    if (direction == nullptr || direction->m_cardPortrait == nullptr) {
        return;
    }
    CImageSprite* portrait = direction->m_cardPortrait;
    // On a screen 1280 wide the 360-pixel portrait gets x 460 and the frame 425; with y 100 their
    // tops are at 36 and 421.
    const int x = (GetDirectionScreenWidth() - portrait->m_w) / 2;
    portrait->MoveXY(x, y - 64);
    if (direction->m_cardFrame != nullptr) {
        direction->m_cardFrame->MoveXY(x - 35, y - 64 + 385);
    }
}

void SetCardAlpha(CBtlDirectionBase* direction, int alpha)
{
    if (direction == nullptr) {
        return;
    }
    for (CImageSprite* s : {direction->m_cardPortrait, direction->m_cardFrame}) {
        if (s == nullptr) {
            continue;
        }
        // Any negative alpha hides the sprite and leaves its stored opacity alone; 300 is cut to
        // 255 before the cast, which would otherwise wrap it to 44.
        s->SetVisible(alpha >= 0 ? 1 : 0);
        if (alpha >= 0) {
            s->SetAlpha(uint8_t(alpha > 255 ? 255 : alpha));
        }
    }
}

void DimScreenForCard()
{
    if (CQorvuSpriteScreen* top = GetTopScreen()) {
        top->GetScreenEffect(0).Begin(kDimMs, kDimPriority, kDimLevel, 0);
    }
}

void LiftCardDim()
{
    // The nesting count is checked so that a lift without an open dim does nothing.
    if (CQorvuSpriteScreen* top = GetTopScreen(); top != nullptr && top->GetScreenEffect(0).m_nesting > 0) {
        top->GetScreenEffect(0).End(kDimMs, 0);
    }
}

int IsScreenStillDimmed(uint32_t waitedMs)
{
    CQorvuSpriteScreen* top = GetTopScreen();
    if (top == nullptr) {
        return 0;
    }
    const CQorvuScreenEffect& e = top->GetScreenEffect(0);
    // The time limit ends the wait even if the level never reaches 0: with an m_duration of 150, a
    // wait of 150 can still give 1, but 151 gives 0.
    return e.m_kind < CQorvuScreenEffect::kInactive && e.IsVisible() && e.m_level > 0 && waitedMs <= e.m_duration ? 1
                                                                                                                  : 0;
}

// Also runs on a half-built card, when BuildOfficerCard has stored the portrait but could not make
// the frame.
void ReleaseOfficerCard(CBtlDirectionBase* direction)
{
    if (direction == nullptr) {
        return;
    }
    FreeDirectionCanvas(direction->m_heap, direction->m_cardFrame);
    FreeDirectionCanvas(direction->m_heap, direction->m_cardPortrait);
}
