/*
 * Turns group numbers into the six state images of image buttons and composes picture buttons on
 * surfaces. A group is searched for in fixed lists and expanded by a shape, a table of offsets
 * from the group number. BuildPictureButtonImages first composes one picture, a face or a
 * placeholder, into the button plate on a work surface, then lays that picture, the state's frame
 * and an optional mark into each surface the caller supplied. The plate, placeholder, frame and
 * mark image sets are held only around the draws that need them. Work surfaces are made and
 * deleted here, while the state surfaces stay the caller's.
 */
#include "ui/draw/button_images.h"

#include <algorithm>
#include <iterator>

#include "blit/surface.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/face_cache.h"
#include "ui/image/image_set_cache.h"
#include "ui/widget/image_button.h"

namespace {

// clang-format off
constexpr int kFourImageGroups[] = {
    828, 832, 839, 843, 882, 913, 917, 921, 925, 929, 937, 941, 945, 949, 953, 970, 974, 978, 982, 986, 990,
    996, 1223, 1227, 1231, 1235, 1239, 1243, 1247, 1251, 1256, 1260, 1264, 1284, 1288, 1292, 1296, 1300, 1304,
    1308, 1413, 1417, 1421, 1531, 1602, 1606, 1614, 1618, 1622, 1626, 1630, 1638, 1642, 1646, 1650, 1654, 1658, 1662, 1666, 1670,
    1674, 1678,
};
constexpr int kThreeImageGroups[] = {825, 886, 889, 905, 908, 933, 965, 2238};
constexpr int kTwoImageGroups[] = {823, 879, 1282};
// The one group using kRunShape: states 0 to 3 show 957, 958, 959 and 960, and states 4 and 5 go
// back to 957.
constexpr int kFourStateRunGroup = 957;

constexpr int kStrFrameRunGroups[] = {350, 362, 374, 386, 398, 1368, 2485};
// These numbers also stand in kFourImageGroups, so both lookups give the same six images for them;
// the lookup with a count adds 3.
constexpr int kStrConsecutiveGroups[] = {
    1223, 1227, 1231, 1235, 1239, 1243, 1247, 1256, 1260, 1264, 1284, 1288, 1292, 1296, 1300, 1304, 1308, 1642,
    1646, 1650, 1654, 1658, 1662, 1666, 1670,
};
constexpr int kStrSingleFourGroups[] = {882, 1251};
constexpr int kStrSingleTwoGroups[] = {879, 1282};
constexpr int kStrSingleThreeGroups[] = {2238};
// clang-format on

// Offsets from n of the state images 0..5, by shape.
constexpr int kFourImageShape[6] = {0, 1, 2, 2, 3, 3};
constexpr int kThreeImageShape[6] = {0, 1, 2, 2, 0, 0}; // disabled shows the normal image
// States 0 and 1 share the first image and 2 and 3 the second: 823 gives 823, 823, 824, 824, 823,
// 823.
constexpr int kTwoImageShape[6] = {0, 0, 1, 1, 0, 0};
constexpr int kRunShape[6] = {0, 1, 2, 3, 0, 0};
// Each look takes three images, hence the steps of 3: 350 gives 350, 353, 356, 356, 359, 359.
constexpr int kFrameRunShape[6] = {0, 3, 6, 6, 9, 9};

constexpr int kFaceSheetWidth = 360;
constexpr int kFaceSheetHeight = 512;
constexpr uint32_t kOpaqueBlack = 0xFF000000u;
constexpr int kPlaceholderSetA = 88;
constexpr int kPlaceholderSetB = 97;
constexpr int kMarkSet = 97;
constexpr int kFirstStateFrameSet = 22;
constexpr int kLastStateFrameSet = 26;
// In a tint byte 0x40 stands for 1.0, so 0x60 is 1.5 and 0x20 is 0.5; the top byte stays 0x40 and
// leaves alpha as it is.
constexpr uint32_t kHoverTint = 0x40606060u;    // colours x 1.5
constexpr uint32_t kDisabledTint = 0x40202020u; // colours x 0.5

template <size_t N> bool InList(const int (&list)[N], int n)
{
    return std::find(std::begin(list), std::end(list), n) != std::end(list);
}

// Writes one entry per state, so kButtonStateCount must not exceed the six entries of both arrays.
void FillShape(int n, const int (&shape)[6], int images[6])
{
    for (int i = 0; i < kButtonStateCount; ++i) {
        images[i] = n + shape[i];
    }
}

// Returns either a surface with its planes made or null. A surface whose Create fails is deleted
// here, so callers never get a half-made one.
CQorvuSurface* MakeWorkSurface(int32_t w, int32_t h, ovgl::IMemoryAllocator* allocator)
{
    CQorvuSurface* surface = NewSurface(allocator);
    if (surface != nullptr && !surface->Create(w, h, allocator)) {
        DeleteSurface(surface);
        return nullptr;
    }
    return surface;
}

// A size-kind-0 sheet flattened onto opaque black; null when no surface could be made.
CQorvuSurface* FlattenPortrait(CQorvuSurface* sheet, ovgl::IMemoryAllocator* allocator)
{
    CQorvuSurface* flat = MakeWorkSurface(kFaceSheetWidth, kFaceSheetHeight, allocator);
    if (flat == nullptr) {
        return nullptr;
    }
    Rect whole{0, 0, kFaceSheetWidth, kFaceSheetHeight};
    // The black has to be there before the sheet is added on top; filling afterwards would wipe
    // out the picture.
    flat->FillRect(whole, 0, kOpaqueBlack);
    // Source and target are the same rectangle, so a face rectangle found for the sheet is also
    // valid on the flattened copy.
    BlitRectAlpha(whole, whole, flat, sheet, kNoGlobalAlpha, BlitFilter::None, BlitOp::Add);
    return flat;
}

// The face's sheet and rectangle {x, y, w, h}; false for a face without a picture.
bool LookUpFace(int faceId, int sizeKind, CQorvuSurface** sheet, Rect* rect)
{
    int32_t sheetNumber = 0;
    FaceRect bounds;
    *sheet = nullptr;
    // A nonzero result means failure, and a missing sheet counts as failure too.
    if (GetFaceImage(faceId, sizeKind, GetFaceCache(), sheet, &sheetNumber, &bounds) != 0 || *sheet == nullptr) {
        return false;
    }
    *rect = Rect{bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top};
    // An empty or reversed rectangle also means no picture. The sheet and rectangle are already
    // written by then, so callers must go by the return value.
    return rect->w > 0 && rect->h > 0;
}

// Scales a face into the rectangle, cropped to the rectangle's proportions. Size kind 0 is
// flattened onto black first; other kinds are drawn straight from the cached sheet and need no
// allocator.
void DrawFaceScaled(int faceId, int sizeKind, ovgl::IMemoryAllocator* allocator, CQorvuSurface* surface,
                    const Rect& rect, BlitOp op)
{
    CQorvuSurface* sheet = nullptr;
    Rect face;
    // The target is tested before the lookup, so an empty rectangle or null surface never reaches
    // the face cache.
    if (surface == nullptr || rect.w <= 0 || rect.h <= 0 || !LookUpFace(faceId, sizeKind, &sheet, &face)) {
        return;
    }
    CQorvuSurface* flat = nullptr;
    if (sizeKind == 0) {
        flat = FlattenPortrait(sheet, allocator);
        if (flat == nullptr) {
            return;
        }
        sheet = flat;
    }
    BlitRectAlpha(rect, CropToAspect(face, Size{rect.w, rect.h}), surface, sheet, kNoGlobalAlpha, BlitFilter::Bilinear,
                  op);
    // Only the flattened copy belongs to this function; the sheet from the face cache is not
    // deleted.
    DeleteSurface(flat);
}

void DrawSingleImage(int image, CQorvuSurface* surface, const Rect& rect, ovgl::IMemoryAllocator* allocator)
{
    // First and last are equal, so DrawImageFrame takes its one-image path and stretches the image
    // over the rectangle. The surface already exists, so nothing is created.
    DrawImageFrame(image, image, &surface, rect, 1, allocator, BlitOp::Copy);
}

bool DrawPlate(CQorvuSurface** plate, const Rect& full, ovgl::IMemoryAllocator* allocator)
{
    return DrawImageFrame(kButtonPlateFirst, kButtonPlateFirst + kFrameImageCount - 1, plate, full, 1, allocator,
                          BlitOp::Blend) != 0;
}

// The face set into the plate, left in a; false when the build ends.
bool ComposeFacePicture(CQorvuSurface* a, int faceId, int sizeKind, CQorvuSurface* extra,
                        ovgl::IMemoryAllocator* allocator, const Rect& full, const Rect& inner, const Rect& extraRect)
{
    CQorvuSurface* sheet = nullptr;
    Rect face;
    if (!LookUpFace(faceId, sizeKind, &sheet, &face)) {
        return false;
    }
    CQorvuSurface* flat = nullptr;
    if (sizeKind == 0) {
        flat = FlattenPortrait(sheet, allocator);
        if (flat == nullptr) {
            return false;
        }
        sheet = flat;
    }
    // The set is held until the plate is drawn. There is no early return after this point, so the
    // release below always runs.
    HoldImageSet(kButtonPlateSet, 1);
    CQorvuSurface* plate = nullptr;
    bool ok = DrawPlate(&plate, full, allocator);
    if (ok) {
        BlitRectAlpha(inner, CropToAspect(face, Size{inner.w, inner.h}), a, sheet, kNoGlobalAlpha, BlitFilter::Bilinear,
                      BlitOp::Copy);
        if (extra != nullptr && extraRect.w > 0 && extraRect.h > 0) {
            // Only x and y of extraRect place the extra picture. Its w and h merely have to be
            // positive; the drawn size is the picture's own.
            BlitRectAlpha(Rect{extraRect.x, extraRect.y, extra->Width(), extra->Height()},
                          Rect{0, 0, extra->Width(), extra->Height()}, a, extra, kNoGlobalAlpha, BlitFilter::None,
                          BlitOp::Blend);
        }
        // Merges the picture into the plate and copies the result back, so a ends up holding plate
        // and face together.
        AddPictureIntoPlate(plate, full, a, FieldPoint{0, 0});
    }
    HoldImageSet(kButtonPlateSet, 0);
    DeleteSurface(plate);
    DeleteSurface(flat);
    return ok;
}

// The placeholder pictures set into the plate, left in a (enabled) and b (disabled).
bool ComposePlaceholderPictures(CQorvuSurface* a, CQorvuSurface* b, int sizeKind, int choice, int setChoice,
                                ovgl::IMemoryAllocator* allocator, const Rect& full, const Rect& inner)
{
    // With a nonzero setChoice both pictures are fixed, and choice and sizeKind have no effect.
    if (setChoice != 0) {
        HoldImageSet(kPlaceholderSetA, 1);
        DrawSingleImage(1221, a, inner, allocator);
        DrawSingleImage(1222, b, inner, allocator);
        HoldImageSet(kPlaceholderSetA, 0);
    } else {
        HoldImageSet(kPlaceholderSetB, 1);
        // A nonzero choice wins and gives 1528 for any size kind. With choice 0, a nonzero size
        // kind gives 1530 and kind 0 gives 1411.
        DrawSingleImage(choice != 0 ? 1528 : sizeKind != 0 ? 1530 : 1411, a, inner, allocator);
        DrawSingleImage(1412, b, inner, allocator);
        HoldImageSet(kPlaceholderSetB, 0);
    }
    HoldImageSet(kButtonPlateSet, 1);
    CQorvuSurface* plate = nullptr;
    bool ok = DrawPlate(&plate, full, allocator);
    if (ok) {
        AddPictureIntoPlate(plate, full, a, FieldPoint{0, 0});
        // The plate now contains the first picture, so it is cleared and drawn again; otherwise
        // the disabled picture would show the enabled one beneath it.
        plate->Clear();
        DrawPlate(&plate, full, allocator);
        AddPictureIntoPlate(plate, full, b, FieldPoint{0, 0});
    }
    HoldImageSet(kButtonPlateSet, 0);
    DeleteSurface(plate);
    return ok;
}

// States 1 and 3 are brightened, 4 and 5 darkened, 0 and 2 left alone: a channel of 100 becomes
// 150, 50 or stays 100.
uint32_t StateTint(int state)
{
    if (state == 1 || state == 3) {
        return kHoverTint;
    }
    return state >= 4 ? kDisabledTint : kNeutralTint;
}

} // namespace

// Returns 1 with all six images filled, or 0 with the array untouched. For example 828 gives 828,
// 829, 830, 830, 831, 831.
int GetButtonImageGroup(int group, int images[6])
{
    if (InList(kFourImageGroups, group)) {
        FillShape(group, kFourImageShape, images);
    } else if (InList(kThreeImageGroups, group)) {
        FillShape(group, kThreeImageShape, images);
    } else if (InList(kTwoImageGroups, group)) {
        FillShape(group, kTwoImageShape, images);
    } else if (group == kFourStateRunGroup) {
        FillShape(group, kRunShape, images);
    } else {
        return 0;
    }
    return 1;
}

// Like GetButtonImageGroup, but also reports how many images make up one state's look. Group 350
// has count 3, group 882 count 1 with images 882, 883, 884, 884, 885, 885. On 0 neither output is
// written.
int GetStrButtonImageGroup(int group, int images[6], int* count)
{
    if (InList(kStrFrameRunGroups, group)) {
        FillShape(group, kFrameRunShape, images);
        *count = 3;
    } else if (InList(kStrConsecutiveGroups, group)) {
        FillShape(group, kFourImageShape, images);
        *count = 3;
    } else if (InList(kStrSingleFourGroups, group)) {
        FillShape(group, kFourImageShape, images);
        *count = 1;
    } else if (InList(kStrSingleTwoGroups, group)) {
        FillShape(group, kTwoImageShape, images);
        *count = 1;
    } else if (InList(kStrSingleThreeGroups, group)) {
        FillShape(group, kThreeImageShape, images);
        *count = 1;
    } else {
        return 0;
    }
    return 1;
}

void ApplyButtonImageSet(int group, CQorvuButton* button)
{
    int images[6];
    // The array is uninitialised until the lookup succeeds, so it must not be read when the lookup
    // returns 0; the button then keeps its images.
    if (button == nullptr || GetButtonImageGroup(group, images) == 0) {
        return;
    }
    SetButtonStateImages(button, images[0], images[1], images[2], images[3], images[4], images[5]);
}

void ApplyStrButtonImageSet(int group, CQorvuButton* button)
{
    int images[6];
    int count = 0;
    if (button == nullptr || GetStrButtonImageGroup(group, images, &count) == 0) {
        return;
    }
    SetButtonStateImagesN(button, count, images[0], images[1], images[2], images[3], images[4], images[5]);
}

// Cuts the source at its right or bottom edge so that it has the target's proportions; x and y
// never change. Ratios are fixed-point with 256 as 1.0, so results may be slightly off through
// rounding down.
Rect CropToAspect(const Rect& source, Size target)
{
    Rect r = source;
    // Equal sizes need no crop, and empty sizes would lead to a division by zero below.
    if ((r.w == target.w && r.h == target.h) || r.w <= 0 || r.h <= 0 || target.w <= 0 || target.h <= 0) {
        return r;
    }
    int32_t rx = (target.w * 256) / r.w;
    int32_t ry = (target.h * 256) / r.h;
    // The larger scale wins so the target is fully covered. Source 100x200 for target 100x100
    // gives rx 256 and ry 128; the scaled height 200 exceeds 100 by 100, and the source height
    // drops to 100.
    if (rx >= ry) {
        int32_t t = (rx * r.h) >> 8;
        if (t > target.h) {
            r.h -= (((r.w * 256) / target.w) * (t - target.h)) >> 8;
        }
    } else {
        int32_t t = (ry * r.w) >> 8;
        if (t > target.w) {
            // The overshoot is turned back into source pixels. Source 200x100 for target 50x50 has
            // scaled width 100, 50 too many; at 512/256 source pixels each, 100 are cut and
            // 100x100 remains.
            r.w -= (((r.h * 256) / target.h) * (t - target.w)) >> 8;
        }
    }
    return r;
}

void BuildPictureButtonImages(int markImage, CQorvuSurface** states, int faceId, int sizeKind,
                              CQorvuSurface* extraPicture, ovgl::IMemoryAllocator* allocator, int stateCount,
                              int placeholderChoice, int placeholderSetChoice, const Rect& fullRect,
                              const Rect& innerRect, const Rect& extraRect, FieldPoint markPosition)
{
    if (fullRect.w == 0 || fullRect.h == 0 || states == nullptr) {
        return;
    }
    const int32_t w = fullRect.w;
    const int32_t h = fullRect.h;
    CQorvuSurface* a = MakeWorkSurface(w, h, allocator);
    CQorvuSurface* b = nullptr;
    bool composed = false;
    if (a != nullptr) {
        // A negative faceId selects the placeholders. Only they need a second surface, because a
        // face gets its disabled look from StateTint.
        if (faceId >= 0) {
            composed = ComposeFacePicture(a, faceId, sizeKind, extraPicture, allocator, fullRect, innerRect, extraRect);
        } else {
            b = MakeWorkSurface(w, h, allocator);
            composed = b != nullptr && ComposePlaceholderPictures(a, b, sizeKind, placeholderChoice,
                                                                  placeholderSetChoice, allocator, fullRect, innerRect);
        }
    }
    // If composing failed no frame surface is made, and the caller's state surfaces keep their
    // contents.
    CQorvuSurface* frame = composed ? MakeWorkSurface(w, h, allocator) : nullptr;
    if (frame != nullptr) {
        for (int set = kFirstStateFrameSet; set <= kLastStateFrameSet; ++set) {
            HoldImageSet(set, 1);
        }
        Rect markRect;
        CQorvuSurface* markSheet = nullptr;
        // -1 means no mark. The mark is looked up once, while its set is held, and drawn into each
        // state.
        if (markImage != -1) {
            HoldImageSet(kMarkSet, 1);
            markSheet = FindImageRect(markImage, &markRect);
        }
        const Rect whole{0, 0, w, h};
        for (int i = 0; i < stateCount && i < kButtonStateCount; ++i) {
            CQorvuSurface* s = states[i];
            // A null entry leaves that state out; the others are still drawn.
            if (s == nullptr) {
                continue;
            }
            s->Clear();
            // One frame surface serves all states, so the previous state's frame has to go first.
            frame->Clear();
            int first = GetStateFrameFirst(i);
            DrawImageFrame(first, first + kFrameImageCount - 1, &frame, whole, 1, allocator, BlitOp::Copy);
            if (faceId >= 0) {
                BlitRectTinted(whole, whole, s, a, StateTint(i), kNoGlobalAlpha, BlitFilter::None, BlitOp::Copy);
            } else {
                BlitRectAlpha(whole, whole, s, i >= 4 ? b : a, kNoGlobalAlpha, BlitFilter::None, BlitOp::Blend);
            }
            // The frame goes over the picture and the mark goes last, above both.
            BlitRectAlpha(whole, whole, s, frame, kNoGlobalAlpha, BlitFilter::None, BlitOp::BlendMaxAlpha);
            if (markSheet != nullptr) {
                BlitRectAlpha(Rect{markPosition.x, markPosition.y, markRect.w, markRect.h}, markRect, s, markSheet,
                              kNoGlobalAlpha, BlitFilter::None, BlitOp::Blend);
            }
        }
        for (int set = kLastStateFrameSet; set >= kFirstStateFrameSet; --set) {
            HoldImageSet(set, 0);
        }
        if (markImage != -1) {
            HoldImageSet(kMarkSet, 0);
        }
    }
    DeleteSurface(frame);
    DeleteSurface(b);
    DeleteSurface(a);
}

// Reads kButtonStateCount entries from states and builds them from the size-kind-0 portrait, with
// neither mark nor extra picture.
void DrawFaceButtonSurfaces(int faceId, const Rect& fullRect, const Rect& innerRect, CQorvuSurface** states,
                            ovgl::IMemoryAllocator* allocator)
{
    BuildPictureButtonImages(-1, states, faceId, 0, nullptr, allocator, kButtonStateCount, 0, 0, fullRect, innerRect,
                             Rect{}, FieldPoint{0, 0});
}

void BlendFaceIntoRect(CQorvuSurface* surface, int faceId, const Rect& rect)
{
    // Size kind 1 skips the flattening, the one step that uses the allocator, so null is enough
    // here.
    DrawFaceScaled(faceId, 1, nullptr, surface, rect, BlitOp::Blend);
}

void CopyFaceIntoRect(int faceId, ovgl::IMemoryAllocator* allocator, CQorvuSurface* surface, int sizeKind,
                      const Rect& rect)
{
    if (faceId < 0) {
        return;
    }
    DrawFaceScaled(faceId, sizeKind, allocator, surface, rect, BlitOp::Copy);
}
