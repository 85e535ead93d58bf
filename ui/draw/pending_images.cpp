#include "ui/draw/pending_images.h"

#include <iterator>

#include "ui/sprite/sprite.h"

// Stand-ins until the image-set cache, the face cache, image buttons, the shared decode surfaces and
// the overlay fade arrive. Only the sets the drawing utilities name are known here.

namespace {

struct PendingSet {
    int set;
    int first;
    int last;
};

// clang-format off
constexpr PendingSet kPendingSets[] = {
    {6, 362, 364}, {7, 365, 367}, {8, 368, 370}, {9, 371, 373}, {10, 374, 376}, {11, 377, 379},
    {12, 380, 382}, {13, 383, 385}, {14, 386, 388}, {15, 389, 391}, {16, 392, 394}, {17, 395, 397},
    {18, 398, 400}, {19, 401, 403}, {20, 404, 406}, {21, 407, 409}, {22, 410, 418}, {23, 419, 427},
    {24, 428, 436}, {25, 437, 445}, {26, 446, 454}, {53, 651, 659}, {80, 783, 791}, {84, 1005, 1058},
    {88, 1218, 1319}, {90, 1325, 1367}, {97, 1398, 1534}, {99, 1555, 1565}, {109, 1602, 1773},
    {142, 2471, 2477}, {143, 2478, 2484},
};
// clang-format on
constexpr int kPendingSetCount = int(std::size(kPendingSets));
constexpr int kMaxSetImages = 172;

struct InstalledSet {
    CQorvuSurface* sheet = nullptr;
    Rect rects[kMaxSetImages];
    int refs = 0;
};
InstalledSet s_sets[kPendingSetCount];

int RowOf(int set)
{
    for (int i = 0; i < kPendingSetCount; ++i) {
        if (kPendingSets[i].set == set) {
            return i;
        }
    }
    return -1;
}

struct InstalledFace {
    int id = -1;
    CQorvuSurface* sheet = nullptr;
    FaceRect bounds;
};
constexpr int kMaxFaces = 16;
InstalledFace s_faces[kMaxFaces];

} // namespace

int LoadImageSet(int set)
{
    int row = RowOf(set);
    if (row < 0 || s_sets[row].sheet == nullptr) {
        return 0;
    }
    ++s_sets[row].refs;
    return 1;
}

void ReleaseImageSet(int set)
{
    int row = RowOf(set);
    if (row >= 0 && s_sets[row].refs > 0) {
        --s_sets[row].refs;
    }
}

CQorvuSurface* FindImageRect(int globalIndex, Rect* out)
{
    for (int row = 0; row < kPendingSetCount; ++row) {
        const PendingSet& p = kPendingSets[row];
        if (s_sets[row].refs > 0 && globalIndex >= p.first && globalIndex <= p.last) {
            if (out != nullptr) {
                *out = s_sets[row].rects[globalIndex - p.first];
            }
            return s_sets[row].sheet;
        }
    }
    return nullptr;
}

void InstallPendingImageSet(int set, CQorvuSurface* sheet, const Rect* rects, int rectCount)
{
    int row = RowOf(set);
    if (row < 0) {
        return;
    }
    s_sets[row] = InstalledSet();
    s_sets[row].sheet = sheet;
    for (int i = 0; i < rectCount && i < kMaxSetImages; ++i) {
        s_sets[row].rects[i] = rects[i];
    }
}

int GetPendingImageSetRefCount(int set)
{
    int row = RowOf(set);
    return row >= 0 ? s_sets[row].refs : 0;
}

void ResetPendingImageSets()
{
    for (InstalledSet& s : s_sets) {
        s = InstalledSet();
    }
}

qorvuframebuffer* GetFaceCache()
{
    static int s_cache;
    return reinterpret_cast<qorvuframebuffer*>(&s_cache);
}

int32_t GetFaceImage(int faceNumber, int sizeKind, qorvuframebuffer* /*cache*/, CQorvuSurface** surface,
                     int32_t* sheetNumber, FaceRect* rect)
{
    constexpr int kKindStride = 2000;
    int id = faceNumber + (sizeKind >= 0 && sizeKind <= 4 ? sizeKind * kKindStride : 0);
    for (const InstalledFace& f : s_faces) {
        if (f.id == id && f.sheet != nullptr) {
            *surface = f.sheet;
            *sheetNumber = 0;
            *rect = f.bounds;
            return 0;
        }
    }
    return int32_t(0x80004005u);
}

void InstallPendingFace(int faceNumber, int sizeKind, CQorvuSurface* sheet, const FaceRect& bounds)
{
    for (InstalledFace& f : s_faces) {
        if (f.id < 0) {
            f.id = faceNumber + sizeKind * 2000;
            f.sheet = sheet;
            f.bounds = bounds;
            return;
        }
    }
}

void ResetPendingFaces()
{
    for (InstalledFace& f : s_faces) {
        f = InstalledFace();
    }
}

void SetButtonStateImages(CQorvuButton*, int, int, int, int, int, int) {}

void SetButtonStateImagesN(CQorvuButton*, int, int, int, int, int, int, int) {}

CQorvuSurface* DecodePictureToSharedSurface(int, Size, int)
{
    return nullptr;
}

void FadeOutOverlaySprite(CQorvuSprite* sprite)
{
    if (sprite != nullptr && sprite->RemoveFromManager() != 0) {
        sprite->ResetState();
    }
}
