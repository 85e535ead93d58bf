#pragma once

#include <cstdint>

#include "blit/rect.h"

class CBtlDirectionBase;
class CImageSprite;
class CPerson;
class CUnitFormation;

// The officer card of the openings, cut-ins and fates: the leader's portrait and below it a frame
// with his army and his name, both on the top screen layer, made from the direction's heap.
constexpr int kCardPortraitWidth = 360;
constexpr int kCardPortraitHeight = 512;
constexpr uint32_t kCardPriority = 0x58000;
// The frames of the viewing side and of the other side.
constexpr int32_t kCardFrameOwnSide = 2286;
constexpr int32_t kCardFrameOtherSide = 2287;
constexpr int32_t kCardImageSet = 134;

class CQorvuSurface;
namespace ovgl {
class IMemoryAllocator;
}

// The text centred in the font size (0-2) into a scratch surface of scratchSize, which is then
// scaled into the rectangle of the canvas.
void PutScaledText(CQorvuSurface* canvas, const Rect& rect, const Size& scratchSize, const char* text, int fontSize,
                   ovgl::IMemoryAllocator* heap);

// Portrait (the face id's large face) and frame, both hidden. 0 when either cannot be made; what
// was made is released again.
int BuildOfficerCard(CBtlDirectionBase* direction, int faceId, int viewing);
// The face id's large face drawn over the whole portrait again.
void DrawCardPortrait(CBtlDirectionBase* direction, int faceId);
void DrawUnitCardPortrait(CBtlDirectionBase* direction, const CUnitFormation& unit);
// The person's full name scaled into the frame and "%s軍" with the shortened army name above it.
void DrawOfficerCardNames(CBtlDirectionBase* direction, const char* armyName, const CPerson* person);
// The card of a person on a side, named with the side's first army.
int BuildPersonOfficerCard(CBtlDirectionBase* direction, int side, int person, int faceId);
// The card of a unit's leader, named with the unit's own army.
int BuildUnitOfficerCard(CBtlDirectionBase* direction, const CUnitFormation& unit);
// The portrait centred across the screen with its top 64 pixels above y; the frame 35 pixels to
// its left and 385 below its top.
void PlaceOfficerCard(CBtlDirectionBase* direction, int y);
// Both sprites: -1 hides, 0-255 shows with that opacity.
void SetCardAlpha(CBtlDirectionBase* direction, int alpha);
// The screen dims to half while the card shows; the direction's end lifts it.
void DimScreenForCard();
// The dim counted down before the direction ends (the cut-in's effects play after its card).
void LiftCardDim();
// 1 while the top layer's first effect still darkens the screen, for at most the length of its
// return (its level moves only when the layer is drawn), waitedMs after it was lifted.
int IsScreenStillDimmed(uint32_t waitedMs);
// Frame first, then portrait: off the layer, their surfaces released, freed into the heap.
void ReleaseOfficerCard(CBtlDirectionBase* direction);
