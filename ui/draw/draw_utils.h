#pragma once

// The free drawing functions screens compose their pictures with: blit shortcuts, frames repeated from
// runs of image pieces, the two-sided gauge, sprite text, plate and state frames, holding image sets,
// raw pictures, event pictures, dialog titles, icons with numbers and keyframes. No state of their own:
// pictures come from the image-set cache by global image index.

#include <cstdint>

#include "blit/blit_types.h"
#include "blit/rect.h"
#include "ui/view/field.h"

namespace ovgl {
class IInputStream;
class IMemoryAllocator;
} // namespace ovgl

class CQorvuSprite;
class CQorvuSurface;

// A text shown by a sprite. Alignment 0 left, 1 right, 2 centred; style is a text colour id (0..82);
// effects are written over the text area's glyph effect bits.
struct SpriteTextSpec {
    const char* text = nullptr;
    int32_t alignment = 0;
    int32_t style = 0;
    int32_t effects = 0;
};

struct Keyframe {
    int32_t key = 0;
    int32_t value = 0;
};

struct Keyframe2 {
    int32_t key = 0;
    int32_t a = 0;
    int32_t b = 0;
};

struct KeyframePair {
    int32_t a = 0;
    int32_t b = 0;
};

// Image sets and first images of the standard frames (9 pieces each).
constexpr int kButtonPlateSet = 53;
constexpr int kButtonPlateFirst = 651;
constexpr int kPlateFrameSet = 80;
constexpr int kPlateFrameFirst = 783;
constexpr int kFrameImageCount = 9;
constexpr int kButtonStateCount = 6;
// DrawButtonStateFrame with this state draws the plate only.
constexpr int kPlateOnlyState = 6;
// The state frame of each button state: its first image and its image set (states 4 and 5 share one).
int GetStateFrameFirst(int state);
int GetStateFrameSet(int state);

constexpr int kTitleImageWidth = 232;
constexpr int kTitleImageHeight = 40;

// Blit shortcuts: each fills a BlitDesc (no depth) and dispatches it; a null destination does nothing.
void BlitRectAlpha(const Rect& dstRect, const Rect& srcRect, CQorvuSurface* dst, CQorvuSurface* src, uint32_t alpha,
                   BlitFilter filter, BlitOp op);
void BlitRectTinted(const Rect& dstRect, const Rect& srcRect, CQorvuSurface* dst, CQorvuSurface* src, uint32_t tint,
                    uint32_t alpha, BlitFilter filter, BlitOp op);
// The image's sheet and rectangle; an index no loaded set holds draws nothing.
void BlitImageToRect(const Rect& dstRect, int image, CQorvuSurface* dst, BlitOp op, BlitFilter filter);

// Surface holders: a null *holder gets a new cleared surface from the allocator (the caller owns it and
// frees it with DeleteSurface); otherwise the function draws into *holder.

// Images first..last as a frame filling rect: 1 scaled, 3 a row or a column, 6 two rows, 9 a grid; the
// pieces repeat 1:1, only a single image scales. 0 for last < first or when no surface object could be
// made; 1 otherwise, also for counts that draw nothing. The flag is not read.
int DrawImageFrame(int first, int last, CQorvuSurface** holder, const Rect& rect, int flag,
                   ovgl::IMemoryAllocator* allocator, BlitOp op);
// The plate frame into rect, or 5 pixels wider on each side when exact is 0.
void DrawPlateFrame(CQorvuSurface* surface, int exact, const Rect& rect);
// Two bars growing from both ends toward the middle; 0 without drawing when disabled or the holder is empty.
int DrawTwoSidedGauge(int leftImage, int rightImage, CQorvuSurface** holder, const Rect& rect, int leftLength,
                      int rightLength, int enable);
// The button plate and the state frame of state 0..5 composed over the picture in rect; state 6 plate only.
void DrawButtonStateFrame(CQorvuSurface* surface, ovgl::IMemoryAllocator* allocator, int state, int holdSets,
                          const Rect& rect);
// Adds the picture at point into the plate at rect, leaving the result in both.
void AddPictureIntoPlate(CQorvuSurface* plate, const Rect& rect, CQorvuSurface* picture, FieldPoint point);

// Sprite text; the sprite's surface is its descriptor's source, a sprite without one is left alone.
void DrawTextSpecOnSurface(CQorvuSurface* surface, const SpriteTextSpec& spec, int clearFirst);
void DrawSpriteText(const SpriteTextSpec& spec, CQorvuSprite* sprite);
void DrawSpriteTextStyled(const SpriteTextSpec& spec, CQorvuSprite* sprite, const char* text);
void DrawSpriteNumber(int number, CQorvuSprite* sprite, const SpriteTextSpec& spec);
void DrawSpriteTextSpaced(CQorvuSprite* sprite, const SpriteTextSpec& spec, int charSpacing, int lineSpacing);
void DrawSpriteTextInRect(CQorvuSprite* sprite, const SpriteTextSpec& spec, const Rect& rect);
// The same over what the sprite shows already: for rows that put several texts side by side.
void DrawSpriteTextOverInRect(CQorvuSprite* sprite, const SpriteTextSpec& spec, const Rect& rect);
void DrawPlainTextInRect(const char* text, CQorvuSprite* sprite, const Rect& rect);

// Icons with numbers, 1:1 with op Blend. The caller holds image sets 97 (icons) and 99 (digits).
void DrawTechnologyKindIcon(int kind, CQorvuSurface* surface, FieldPoint position);
void DrawAbilityIconValue(int kind, FieldPoint position, CQorvuSurface* surface, int value);
void DrawCostIconValue(FieldPoint position, CQorvuSurface* surface, int value);
// Units digit at x, higher digits further left; a negative value shows the no-value mark twice.
void DrawBadgeDigits(int value, CQorvuSurface* surface, FieldPoint position);

// Each non-zero hold loads (adds a reference), each zero releases.
void HoldImageSet(int set, int hold);
void HoldPlateImageSet(int hold);
void HoldImageSets10To21(int hold);
void HoldImageSets6To9(int hold);

// Raw pictures: width x height 32-bit pixels, rows top-down, no header.
int LoadRawPictureResource(int resourceId, CQorvuSurface** holder, ovgl::IMemoryAllocator* allocator, Size pictureSize,
                           const Rect& srcRect, const Rect& dstRect);
int CopyRawPictureRect(ovgl::IInputStream* stream, CQorvuSurface** holder, ovgl::IMemoryAllocator* allocator,
                       Size pictureSize, const Rect& srcRect, const Rect& dstRect);
// Tiles into the holder's existing surface; returns how many were placed.
int LoadRawPictureTiles(int firstResourceId, int lastResourceId, CQorvuSurface** holder, int tileW, int tileH);
// 0 when tile number index does not fit (out then holds the position reached) or a tile size is 0.
int GetTileRect(Rect* out, int index, int tileW, int tileH, int areaW, int areaH);

// Event pictures: numbers 0..160 in four size classes.
int GetPictureSizeClass(int pictureNumber);
Size* GetPictureClassSize(Size* out, int sizeClass);
Size* GetEventPictureSize(Size* out, int pictureNumber);
// -1 for a number without a class.
int GetEventPictureResourceId(int pictureNumber);
void FitWidePictureToScreen(Rect* srcRect, Rect* dstRect);
int DrawEventPicture(ovgl::IMemoryAllocator* allocator, int pictureNumber, CQorvuSurface** holder);

// Dialog title images, 232 x 40.
int GetTitleImageIndex(int titleNumber);
int GetTitleImageSet(int titleNumber);
Size* GetTitleImageSize(Size* out, int titleNumber);
Size* GetTitleImageBaseSize(Size* out);
void DrawDialogTitleImage(int titleNumber, CQorvuSurface* surface, ovgl::IMemoryAllocator* allocator, int x, int y);

// A surface of w x h with an alpha plane, cleared; null (nothing kept) when it cannot be made.
CQorvuSurface* NewClearSurface(ovgl::IMemoryAllocator* allocator, int w, int h);
// Eases the sprite's alpha factor from 0 to 64 (1.0) over 500 ms, one frame step a pass.
void FadeSpriteIn(CQorvuSprite* sprite);
// Announcement picture n (0..8) in the sprite, centred on the screen, fading in over 500 ms.
void FadeInAnnouncementPicture(int pictureNumber, CQorvuSprite* sprite);
// The resource of announcement picture n; -1 above 8.
int GetAnnouncementResourceId(int pictureNumber);

// The player's capture of a city: the victory band (archive picture 444) and the capture title
// (picture 447) centred on the screen, the title easing from twice its colours down to its own
// over 2,000 ms; then a click or the timeout, and both are taken away. 0 when the pictures cannot
// be read (a log line; nothing is shown).
constexpr int kCaptureImageSet = 126;
constexpr int kCaptureBandResource = 444;
constexpr int kCaptureTitleResource = 447;
constexpr Size kCaptureBandSize = {1280, 448};
constexpr Size kCaptureTitleSize = {588, 296};
int ShowCityCapturePicture();

// Guide picture 0..36 (the advisor's guidance) beside the speaker's portrait, fading in over
// 500 ms; a picture still shown is taken away first. Another index only takes it away.
constexpr int kLastGuidePictureIndex = 36;
void ShowGuidePicture(CQorvuSprite* sprite, int index);
// The resource of guide picture index; -1 outside 0..36.
int GetGuidePictureResourceId(int index);
// Where guide pictures are shown (532 x 400, right of the portrait of face layout 1).
Rect GetGuidePictureRect();

// Clamped to the first and last keys, linear in between (count >= 1).
int32_t InterpolateKeyframes(int32_t x, const Keyframe* keys, int count);
void InterpolateKeyframes2(int count, int32_t x, KeyframePair* out, const Keyframe2* keys);
