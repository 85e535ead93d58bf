#pragma once

#include <cstdint>

#include "blit/rect.h"

namespace ovgl {
class IMemoryAllocator;
}

class CQorvuSurface;

// The online mode's composed pictures: its officer cards in four layouts and the texts of a user plate.
// Nothing is kept between calls; image sets, pictures and work surfaces are given back before each
// function returns.
constexpr int kNetCardLayoutCount = 4;
constexpr int kNetCardIdLimit = 999;

Size GetNetCardSize(int layout);
Size GetNetUserPlateSize();
// n places of small digits in rect, leading zeros left out; centred moves them half a step per place left out.
void DrawCardDigits(int places, CQorvuSurface* surface, const Rect& rect, int value, int centre);
// Layouts 0, 1 and 3 (layout 2 draws nothing here); the margin moves layouts 1 and 3 by (12, 10).
void DrawNetCard(int cardId, uint32_t experience, int layout, CQorvuSurface* destination, int margin,
                 ovgl::IMemoryAllocator* allocator);
// Layout 2 into a surface of exactly 144 x 220.
void DrawNetCardInPlace(int cardId, CQorvuSurface* surface, ovgl::IMemoryAllocator* allocator);
void DrawNetUserCardInPlace(CQorvuSurface* surface, int userCardIndex, ovgl::IMemoryAllocator* allocator);
void DrawNetUserCard(CQorvuSurface* surface, int userCardIndex, ovgl::IMemoryAllocator* allocator);

// What a user plate shows of an online user record.
struct NetUserPlateData {
    const char* name = nullptr;
    int32_t platePart = -1;
    int32_t backgroundPart = -1;
    int32_t avatarPart = -1;
    uint32_t score = 0;
    uint32_t rank = 0;
    uint32_t battles = 0;
    uint32_t wins = 0;
    uint32_t otherResults = 0;
};

// Online picture categories.
enum NetPictureCategory : int {
    kNetAvatarPictures = 0,
    kNetBackgroundPictures = 1,
    kNetScoreFrames = 2,
    kNetPlatePictures = 3,
    kNetTitlePictures = 4
};
enum NetPartKind : int { kNetPlatePart = 1, kNetBackgroundPart = 2, kNetAvatarPart = 3 };

// The plate fields of a 160-byte user-plate record (a user, or the head of a ranking entry).
void ReadNetUserPlate(const uint8_t* plate160, NetUserPlateData* out);

// A user plate of 224 x 312 (the surface is resized to it): background, avatar, plate, title, texts, frame.
void DrawNetUserPlate(CQorvuSurface* surface, const NetUserPlateData* user);
// The player's plate (flag non-zero) or the other user's, from the online mode's records.
void DrawNetUserPlateOf(CQorvuSurface* surface, int player);
// A 156 x 218 preview of one part; an avatar or plate over the given background part.
void DrawNetPartPreview(CQorvuSurface* surface, int partId, int backgroundPartId);
// A part of the parts table by its own kind, the surface fitted to the plate (224 x 312) and cleared
// first; variant 1 draws the small form. Nothing for an index without an entry.
void DrawNetParts(int partsIndex, CQorvuSurface* surface, int variant);
// Each draws only a part of its own kind whose picture the online frame buffer has.
void DrawNetPlatePart(int partId, CQorvuSurface* surface, int small);
void DrawNetBackgroundPart(int partId, CQorvuSurface* surface, int small);
void DrawNetAvatarPart(int partId, CQorvuSurface* surface, int small);
void DrawNetTitlePicture(CQorvuSurface* surface, uint32_t score);
void DrawNetScoreFrame(CQorvuSurface* surface, uint32_t score);

// The picture ids a user plate asks the online frame buffer for.
int GetNetScoreFrameId(uint32_t score);
int GetNetTitlePictureId(uint32_t score);
// wins x 100 / battles, or -1 without a result.
int GetNetWinRate(uint32_t battles, uint32_t wins, uint32_t otherResults);
// The name, battle record, rank and win rate of a plate.
void DrawNetUserPlateTexts(const char* name, CQorvuSurface* surface, int battles, int wins, uint32_t rank, int rate);
