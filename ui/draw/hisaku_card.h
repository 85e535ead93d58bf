#pragma once

class CHisaku;
class CQorvuSurface;
namespace ovgl {
class IMemoryAllocator;
}

// A secret strategy's card is 246 x 330: its picture by kind (global image 1535 + the kind, the
// last for kinds beyond 19), its name, the period of a strategy-map strategy and its description.
constexpr int kHisakuCardWidth = 246;
constexpr int kHisakuCardHeight = 330;
constexpr int kHisakuCardPictureFirst = 1535;
constexpr int kHisakuCardLastKind = 19;
constexpr int kHisakuCardSparePicture = 1554;

struct Rect;

// One line of card text in the style, anchored in rect: 0 left, 1 right, 2 centred.
void DrawCardLine(CQorvuSurface* surface, const Rect& rect, int style, int anchor, const char* text);
// A skill's name on its plate, lit or grey, filling rect (the caller holds the plates' image sets).
void DrawSkillPlate(CQorvuSurface* surface, const Rect& rect, int skill, bool lit, ovgl::IMemoryAllocator* allocator);
// The picture's global image index of the strategy.
int GetHisakuCardPicture(const CHisaku* hisaku);
// The card's texts over a card-sized surface (the caller holds image set 50 for the separator).
void DrawHisakuCardTexts(CQorvuSurface* surface, const CHisaku* hisaku, bool enabled,
                         ovgl::IMemoryAllocator* allocator);
// The whole card scaled into surface's {0, 0, w, h}: the plate, the picture and the texts. Holds
// the image sets it draws from for the drawing. 0 when there is no such strategy or surface.
int DrawHisakuCard(int hisaku, CQorvuSurface* surface, int w, int h);
