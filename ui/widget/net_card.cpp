/*
 * Draws the online mode's officer cards and user plates into surfaces that the caller owns. The
 * card routines look the card up, hold the image sets, put down the face, lay the rarity frame
 * over it and, in the larger layouts, add figures and texts. Layouts 1 and 3 go through a
 * temporary work surface, while 0 and 2 draw straight into the caller's. Plates are stacked from
 * pictures borrowed one at a time through the UI port, and a layer that cannot be found is left
 * out. ReadNetUserPlate turns a raw record into the data that DrawNetUserPlate shows.
 */
#include "ui/widget/net_card.h"

#include "blit/surface.h"
#include "host/bytes.h"
#include "platform/ring_string_buffer.h"
#include "platform/text_format.h"
#include "ui/draw/button_images.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/text/text_area.h"
#include "ui/ui_port.h"
#include "world/online_tables.h"
#include "world/person_tables.h"
#include "world/rules/city_distance.h"

namespace {

constexpr int kCardSets[] = {53, 109, 119, 110};
constexpr int kSmallDigit = 1820;
constexpr int kBigDigit = 1774;
constexpr int kTacticMark = 1830;
// Added to the skill number itself, not to its distance from kFirstCardSkill: skill 10 is image
// 1705 and skill 19 is image 1714.
constexpr int kSkillIconBase = 1695;
constexpr int kFirstCardSkill = 10;
constexpr int kLastCardSkill = 19;
constexpr int kNameStyle = 50;
constexpr int kTroopStyle = 54;
constexpr int kTacticStyle = 55;
constexpr int32_t kDigitStep = 6;
constexpr int32_t kSkillStep = 32;
constexpr int32_t kMarginX = 12;
constexpr int32_t kMarginY = 10;
constexpr int kTroopTypeCount = 5;
constexpr uint32_t kMostRank = 9'999'999;

// clang-format off
constexpr Size kCardSizes[kNetCardLayoutCount] = {{98, 136}, {144, 200}, {144, 220}, {256, 360}};
// One row per layout, one column per rarity 0 to 3. The image numbers do not rise with the rarity,
// so they have to be looked up rather than calculated.
constexpr int kRarityFrames[kNetCardLayoutCount][4] = {
    {1695, 1698, 1696, 1697}, {1686, 1692, 1688, 1690}, {1687, 1693, 1689, 1691}, {1682, 1685, 1683, 1684}};
// Rows 0 and 1 hold -1 because those layouts draw no troop icon; only rows 2 and 3 are read.
constexpr int kTroopIcons[kNetCardLayoutCount][kTroopTypeCount] = {
    {-1, -1, -1, -1, -1}, {-1, -1, -1, -1, -1}, {1704, 1702, 1700, 1704, 1704}, {1703, 1701, 1699, 1703, 1703}};
// clang-format on

int Rarity(const CNetCard* card)
{
    // The result indexes kRarityFrames and is added to kNameStyle, so a value outside 0 to 3 falls
    // back to 0 to keep both in range.
    const int r = card->GetRarity();
    return r >= 0 && r <= 3 ? r : 0;
}

void Image(const Rect& to, int image, CQorvuSurface* surface, BlitFilter filter = BlitFilter::None)
{
    BlitImageToRect(to, image, surface, BlitOp::BlendMaxAlpha, filter);
}

Rect Moved(const Rect& r, int32_t mx, int32_t my)
{
    return Rect{r.x + mx, r.y + my, r.w, r.h};
}

// Called with 1 before the first image of a card and with 0 after the last. Every return between
// the two has to make the second call itself.
void HoldCardSets(int hold)
{
    for (int set : kCardSets) {
        HoldImageSet(set, hold);
    }
}

// Up to two big digits, the tens left of the units.
void DrawBigNumber(CQorvuSurface* surface, int value, const Rect& single, const Rect& units, const Rect& tens)
{
    // A one-digit value uses its own rectangle, placed between the two others, and a negative one
    // shows as 0. From 10 up only the last two digits appear: 47 gives 4 and 7, and 123 would give
    // 2 and 3.
    if (value <= 9) {
        Image(single, kBigDigit + (value < 0 ? 0 : value), surface);
        return;
    }
    Image(units, kBigDigit + value % 10, surface);
    Image(tens, kBigDigit + (value / 10) % 10, surface);
}

void DrawText(CQorvuSurface* surface, int fontSize, int style, const char* text, const Rect& rect, int alignment)
{
    if (text == nullptr) {
        return;
    }
    CTextArea area(surface);
    area.SetFontSize(fontSize);
    ApplyTextStyle(style, &area);
    area.m_area = rect;
    area.m_pen = TextPoint{rect.x, rect.y};
    if (alignment == 2) {
        area.DrawStringCentered(text);
    } else {
        // The text goes through "%s" so that a percent sign in a name is drawn and not read as a
        // format. With alignment 1 the anchor is the right edge of the rectangle, otherwise its
        // left edge.
        area.DrawFormatAnchored(alignment == 1 ? rect.w : 0, alignment, 0, "%s", text);
    }
}

CQorvuSurface* NewWork(ovgl::IMemoryAllocator* allocator, int32_t w, int32_t h)
{
    // Gives null without an allocator or when the surface cannot be created, and a half-made
    // surface is deleted here. On success the caller owns the cleared surface and must pass it to
    // DeleteSurface.
    CQorvuSurface* work = allocator != nullptr ? NewSurface(allocator) : nullptr;
    if (work != nullptr && !work->Create(w, h, allocator)) {
        DeleteSurface(work);
        return nullptr;
    }
    if (work != nullptr) {
        work->Clear();
    }
    return work;
}

void DrawLargeCard(const CNetCard* card, uint32_t experience, CQorvuSurface* w, int32_t mx, int32_t my,
                   ovgl::IMemoryAllocator* allocator)
{
    const int rarity = Rarity(card);
    // DrawImageFrame takes the address of a surface pointer, so it gets a local copy and w stays
    // unchanged for the draws that follow.
    CQorvuSurface* holder = w;
    DrawImageFrame(651, 659, &holder, Moved(Rect{0, 33, 256, 327}, mx, my), 0, allocator, BlitOp::Copy);
    // The face must come after the backdrop and before the rarity frame, because each covers what
    // lies under it. Face and backdrop start at 33 and are 327 high, which ends them at the card's
    // lower edge, 360.
    CopyFaceIntoRect(card->GetPersonId(), allocator, w, 0, Moved(Rect{0, 33, 256, 327}, mx, my));
    Image(Moved(Rect{0, 0, 256, 360}, mx, my), kRarityFrames[3][rarity], w);
    const int troop = card->GetHeikaIndex();
    if (troop >= 0 && troop < kTroopTypeCount) {
        Image(Moved(Rect{6, 8, 36, 36}, mx, my), kTroopIcons[3][troop], w);
    }
    DrawText(w, 0, kTroopStyle, FormatScratchString(GetScratchRing(), "%d", card->GetTroops()),
             Moved(Rect{198, 10, 50, 20}, mx, my), 1);
    DrawText(w, 1, kNameStyle + rarity, card->GetFullName(), Moved(Rect{57, 8, 96, 24}, mx, my), 2);
    Image(Moved(Rect{167, 301, 12, 12}, mx, my), kTacticMark, w);
    if (const CTactics* tactic = GetTacticsTable()->GetTactics(card->GetTacticsIndex())) {
        DrawText(w, 0, kTacticStyle, tactic->GetName(), Moved(Rect{67, 294, 100, 20}, mx, my), 2);
        // The command field is a signed 9-bit number.
        const int raw = tactic->GetCommandCost();
        // Bit 8 is the sign, so raw 502 means 502 - 512 = -10. The cost is shown in tens: raw 50
        // prints 5, while -10 becomes -1, which DrawCardDigits shows as 0.
        DrawCardDigits(2, w, Moved(Rect{175, 301, 12, 12}, mx, my), ((raw & 0x100) != 0 ? raw - 512 : raw) / 10, 1);
    }
    const int level = GetCardLevelForExp(experience);
    for (int k = 0; k < 3; ++k) {
        // Each level above the first adds one point to all three abilities, so a base of 80 at
        // level 5 shows 84. The fields stand 29 pixels apart.
        DrawCardDigits(3, w, Moved(Rect{5 + 29 * k, 343, 12, 12}, mx, my), card->GetBaseAbility(k) + level - 1, 0);
    }
    DrawBigNumber(w, level, Moved(Rect{15, 294, 16, 20}, mx, my), Moved(Rect{21, 294, 16, 20}, mx, my),
                  Moved(Rect{9, 294, 16, 20}, mx, my));
    DrawBigNumber(w, card->GetCost(), Moved(Rect{224, 294, 16, 20}, mx, my), Moved(Rect{230, 294, 16, 20}, mx, my),
                  Moved(Rect{218, 294, 16, 20}, mx, my));
    // x moves on only when an icon is drawn, so empty or out-of-range slots leave no gap. Five
    // icons end at 92 + 5 * 32 = 252, still inside the 256 pixel card.
    int32_t x = 92;
    for (int slot = 0; slot < 5; ++slot) {
        const int skill = card->GetSkill(slot);
        if (skill >= kFirstCardSkill && skill <= kLastCardSkill) {
            Image(Moved(Rect{x, 330, 32, 24}, mx, my), kSkillIconBase + skill, w);
            x += kSkillStep;
        }
    }
}

} // namespace

Size GetNetCardSize(int layout)
{
    // A layout out of range gets the size of layout 0, so the caller always receives a usable
    // size.
    return kCardSizes[layout >= 0 && layout < kNetCardLayoutCount ? layout : 0];
}

Size GetNetUserPlateSize()
{
    // The same size as kPlateRect further down; the two have to be changed together.
    return Size{224, 312};
}

void DrawCardDigits(int places, CQorvuSurface* surface, const Rect& rect, int value, int centre)
{
    // Nine places is the limit because p * 10 - 1 must fit an int: nine give 999,999,999, and a
    // tenth would overflow.
    if (surface == nullptr || places <= 0 || places > 9) {
        return;
    }
    // Negative values and values with more places than given are not what the cards pass: shown clamped.
    int p = 1;
    for (int i = 1; i < places; ++i) {
        p *= 10;
    }
    // With three places p is 100 here, so the value is held to 0 to 999 and the first quotient
    // below is a single digit.
    value = value < 0 ? 0 : (value > p * 10 - 1 ? p * 10 - 1 : value);
    Rect at = rect;
    bool started = false;
    int count = 0;
    for (; p >= 1; p /= 10) {
        const int d = value / p;
        // Leading zeros are skipped, but the units are drawn even when zero, so a value of 0 still
        // shows one digit.
        if (d > 0 || p == 1 || started) {
            Image(at, kSmallDigit + d, surface);
            started = true;
        }
        ++count;
        at.x += kDigitStep;
        if (!started && centre != 0) {
            // For 45 in three places the hundreds are skipped and the start becomes rect.x + 3, so
            // the digits land at +3 and +9. Without centring they land at +6 and +12, flush with
            // the right of the field.
            at.x = rect.x + (kDigitStep * count) / 2;
        }
        value -= d * p;
    }
}

void DrawNetCard(int cardId, uint32_t experience, int layout, CQorvuSurface* destination, int margin,
                 ovgl::IMemoryAllocator* allocator)
{
    // The unsigned comparison also turns away negative ids, while 999 itself is accepted. Layout 2
    // is left to DrawNetCardInPlace.
    if (destination == nullptr || unsigned(cardId) > unsigned(kNetCardIdLimit) || layout < 0 || layout > 3 ||
        layout == 2) {
        return;
    }
    const CNetCard* card = GetNetCardTable()->GetNetCard(cardId);
    if (card == nullptr) {
        return;
    }
    HoldCardSets(1);
    const int rarity = Rarity(card);
    if (layout == 0) {
        // The smallest layout needs no work surface, ignores the margin and has only a face and a
        // frame. It must give the sets back before its own return.
        CopyFaceIntoRect(card->GetPersonId(), allocator, destination, 1, Rect{0, 3, 90, 125});
        Image(Rect{0, 0, 90, 128}, kRarityFrames[0][rarity], destination);
        HoldCardSets(0);
        return;
    }
    const int32_t mx = margin != 0 ? kMarginX : 0;
    const int32_t my = margin != 0 ? kMarginY : 0;
    const Size size = kCardSizes[layout];
    // The work surface is larger than the card by the margin on both sides: layout 3 with a margin
    // is 280 x 380.
    CQorvuSurface* work = NewWork(allocator, size.w + 2 * mx, size.h + 2 * my);
    if (work == nullptr) {
        HoldCardSets(0);
        return;
    }
    if (layout == 1) {
        CopyFaceIntoRect(card->GetPersonId(), allocator, work, 0, Moved(Rect{0, 4, 144, 204}, mx, my));
        Image(Moved(Rect{0, 0, 144, 200}, mx, my), kRarityFrames[1][rarity], work);
    } else {
        DrawLargeCard(card, experience, work, mx, my, allocator);
    }
    // The card's own rectangle of the work surface, to the same place of the destination.
    BlitRectAlpha(Rect{0, 0, size.w, size.h}, Rect{0, 0, size.w, size.h}, destination, work, kNoGlobalAlpha,
                  BlitFilter::None, BlitOp::BlendMaxAlpha);
    // The work surface may go only after the blit above has read it.
    DeleteSurface(work);
    HoldCardSets(0);
}

void DrawNetCardInPlace(int cardId, CQorvuSurface* surface, ovgl::IMemoryAllocator* allocator)
{
    const Size size = kCardSizes[2];
    // The rectangles below are fixed for this size and nothing is scaled, so a surface of another
    // size is refused. The surface is not cleared here, so the caller decides what lies under the
    // card.
    if (surface == nullptr || unsigned(cardId) > unsigned(kNetCardIdLimit) || surface->Width() != size.w ||
        surface->Height() != size.h) {
        return;
    }
    const CNetCard* card = GetNetCardTable()->GetNetCard(cardId);
    if (card == nullptr) {
        return;
    }
    HoldCardSets(1);
    const int rarity = Rarity(card);
    CopyFaceIntoRect(card->GetPersonId(), allocator, surface, 0, Rect{0, 24, 144, 228});
    Image(Rect{0, 0, 144, 220}, kRarityFrames[2][rarity], surface);
    const int troop = card->GetHeikaIndex();
    if (troop >= 0 && troop < kTroopTypeCount) {
        Image(Rect{3, 3, 28, 28}, kTroopIcons[2][troop], surface);
    }
    DrawText(surface, 0, kTroopStyle, FormatScratchString(GetScratchRing(), "%d", card->GetTroops()),
             Rect{65, 4, 50, 20}, 1);
    DrawText(surface, 0, kNameStyle + rarity, card->GetFullName(), Rect{13, 191, 80, 20}, 2);
    DrawBigNumber(surface, card->GetCost(), Rect{113, 189, 16, 20}, Rect{118, 189, 16, 20}, Rect{106, 189, 16, 20});
    HoldCardSets(0);
}

void DrawNetUserCardInPlace(CQorvuSurface* surface, int userCardIndex, ovgl::IMemoryAllocator* allocator)
{
    // A user card only refers to a master card by index. Layout 2 shows no level, so the card's
    // experience is not needed here.
    const CNetUserCard* card = surface != nullptr ? GetNetUserCardTable()->GetNetUserCard(userCardIndex) : nullptr;
    if (card != nullptr) {
        DrawNetCardInPlace(card->GetMasterIndex(), surface, allocator);
    }
}

void DrawNetUserCard(CQorvuSurface* surface, int userCardIndex, ovgl::IMemoryAllocator* allocator)
{
    if (surface == nullptr || unsigned(userCardIndex) > unsigned(kNetCardIdLimit)) {
        return;
    }
    if (const CNetUserCard* card = GetNetUserCardTable()->GetNetUserCard(userCardIndex)) {
        // The master index selects the card and the experience sets the level, which raises the
        // abilities shown in layout 3.
        DrawNetCard(card->GetMasterIndex(), card->GetExp(), 3, surface, 0, allocator);
    }
}

int GetNetScoreFrameId(uint32_t score)
{
    // The lower bounds belong to the higher frame: 4999 gives 0, 5000 gives 1 and 20000 gives 2.
    return score < 5000 ? 0 : (score < 20000 ? 1 : 2);
}

int GetNetTitlePictureId(uint32_t score)
{
    // One title per full 1000 points, ending at 29: 28999 gives 28, and 29000 or more gives 29.
    const uint32_t title = score / 1000;
    return title < 29 ? int(title) : 29;
}

int GetNetWinRate(uint32_t battles, uint32_t wins, uint32_t otherResults)
{
    // The division drops the fraction, so 2 wins in 3 battles give 66. Losses without a win give
    // 0, which is different from -1 for no result at all.
    return wins + otherResults > 0 && battles != 0 ? int(wins * 100u / battles) : -1;
}

void DrawNetUserPlateTexts(const char* name, CQorvuSurface* surface, int battles, int wins, uint32_t rank, int rate)
{
    if (surface == nullptr) {
        return;
    }
    CTextArea area(surface);
    ApplyTextStyle(0, &area);
    area.m_gapY = 4;
    // Counts 10 pixels per character, so six characters in the name field start at 32 + (160 - 60)
    // / 2 = 82. A name of kPlateNameChars characters just fills the 160 pixels.
    auto centred = [&](const char* text, int32_t x, int32_t y, int32_t w) {
        area.m_area = Rect{0, 0, surface->Width(), surface->Height()};
        area.m_pen = TextPoint{x + (w - CountTextChars(text) * 10) / 2, y};
        area.DrawString(text);
    };
    if (name != nullptr) {
        centred(name, 32, 18, 160);
    }
    centred(FormatScratchString(GetScratchRing(), "%d戦 %d勝", battles, wins), 16, 250, 192);
    // Capped at seven digits so that the "%7d" below keeps its width; the cap also lets the cast
    // to int keep the value.
    const uint32_t shownRank = rank > kMostRank ? kMostRank : rank;
    area.m_area = Rect{16, 276, 90, 20};
    area.m_pen = TextPoint{16, 276};
    const TextPoint none{0, 0};
    area.DrawStringAligned(&none, 1, FormatScratchString(GetScratchRing(), "%7d位", int(shownRank)));
    area.m_area = Rect{118, 276, 90, 20};
    area.m_pen = TextPoint{118, 276};
    // -1 is the no-result mark of GetNetWinRate and shows as dashes. The dashes and "%3d" are both
    // three wide, so the text keeps its length.
    area.DrawString(rate == -1 ? "勝率---%" : FormatScratchString(GetScratchRing(), "勝率%3d%%", rate));
}

namespace {

constexpr Rect kPlateRect{0, 0, 224, 312};
constexpr Rect kPreviewRect{0, 0, 156, 218};
constexpr Rect kTitleRect{43, 201, 168, 48};
constexpr int kPlateNameChars = 16; // the name is shortened to this

// Steps 2 to 4 of every plate picture: taken from the online frame buffer, drawn, given back.
void DrawOnlinePicture(CQorvuSurface* surface, int pictureId, int category, const Rect& to, BlitFilter filter)
{
    Rect src;
    // The call fills src with the picture's place in the returned surface. A picture that was
    // obtained must be given back with the same id and category, and only after the blit; null
    // means there is nothing to give back.
    CQorvuSurface* picture = GetUiPort().TakeOnlinePicture(pictureId, category, &src);
    if (picture == nullptr) {
        return;
    }
    BlitRectAlpha(to, src, surface, picture, kNoGlobalAlpha, filter, BlitOp::BlendMaxAlpha);
    GetUiPort().GiveBackOnlinePicture(pictureId, category);
}

void DrawPart(int partId, CQorvuSurface* surface, int small, int kind, int category)
{
    const CNetParts* part = surface != nullptr ? GetNetPartsTable()->GetNetParts(partId) : nullptr;
    // A part id of another kind draws nothing, so an avatar id stored in the plate field cannot
    // appear as a plate.
    if (part == nullptr || part->GetKind() != kind) {
        return;
    }
    // The small form uses the same picture; only the target rectangle and the filter change,
    // bilinear because the picture is scaled down.
    DrawOnlinePicture(surface, part->GetPictureId(), category, small != 0 ? kPreviewRect : kPlateRect,
                      small != 0 ? BlitFilter::Bilinear : BlitFilter::None);
}

void FitSurface(CQorvuSurface* surface, const Rect& size)
{
    if (surface->Width() != size.w || surface->Height() != size.h) {
        surface->Resize(Size{size.w, size.h});
    }
}

} // namespace

void DrawNetPlatePart(int partId, CQorvuSurface* surface, int small)
{
    DrawPart(partId, surface, small, kNetPlatePart, kNetPlatePictures);
}

void DrawNetBackgroundPart(int partId, CQorvuSurface* surface, int small)
{
    DrawPart(partId, surface, small, kNetBackgroundPart, kNetBackgroundPictures);
}

void DrawNetAvatarPart(int partId, CQorvuSurface* surface, int small)
{
    DrawPart(partId, surface, small, kNetAvatarPart, kNetAvatarPictures);
}

void DrawNetParts(int partsIndex, CQorvuSurface* surface, int variant)
{
    if (surface == nullptr) {
        return;
    }
    FitSurface(surface, kPlateRect);
    // Cleared before the lookup, so an unknown index leaves an empty plate and not the previous
    // picture.
    surface->FillRect(kPlateRect, 0, 0);
    const CNetParts* part = GetNetPartsTable()->GetNetParts(partsIndex);
    if (part == nullptr) {
        return;
    }
    // The small form covers only the upper left 156 x 218 of the surface, which keeps the full
    // plate size.
    const int small = variant == 1 ? 1 : 0;
    switch (part->GetKind()) {
    case kNetBackgroundPart:
        DrawNetBackgroundPart(partsIndex, surface, small);
        break;
    case kNetAvatarPart:
        DrawNetAvatarPart(partsIndex, surface, small);
        break;
    case kNetPlatePart:
        DrawNetPlatePart(partsIndex, surface, small);
        break;
    default:
        break;
    }
}

void DrawNetTitlePicture(CQorvuSurface* surface, uint32_t score)
{
    if (surface != nullptr) {
        DrawOnlinePicture(surface, GetNetTitlePictureId(score), kNetTitlePictures, kTitleRect, BlitFilter::None);
    }
}

void DrawNetScoreFrame(CQorvuSurface* surface, uint32_t score)
{
    if (surface != nullptr) {
        DrawOnlinePicture(surface, GetNetScoreFrameId(score), kNetScoreFrames, kPlateRect, BlitFilter::None);
    }
}

void DrawNetUserPlate(CQorvuSurface* surface, const NetUserPlateData* user)
{
    if (surface == nullptr || user == nullptr) {
        return;
    }
    FitSurface(surface, kPlateRect);
    const int rate = GetNetWinRate(user->battles, user->wins, user->otherResults);
    surface->FillRect(kPlateRect, 0, 0);
    // The order sets what lies on top: the three parts first, then title and texts, and the score
    // frame last, over everything. A missing layer does not stop the others.
    DrawNetBackgroundPart(user->backgroundPart, surface, 0);
    DrawNetAvatarPart(user->avatarPart, surface, 0);
    DrawNetPlatePart(user->platePart, surface, 0);
    DrawNetTitlePicture(surface, user->score);
    const char* name = EllipsizeText(user->name != nullptr ? user->name : "", kPlateNameChars);
    DrawNetUserPlateTexts(name, surface, int(user->battles), int(user->wins), user->rank, rate);
    DrawNetScoreFrame(surface, user->score);
}

void DrawNetUserPlateOf(CQorvuSurface* surface, int player)
{
    NetUserPlateData user;
    if (surface != nullptr && GetUiPort().GetNetUserPlateData(player != 0 ? 1 : 0, &user)) {
        DrawNetUserPlate(surface, &user);
    }
}

void DrawNetPartPreview(CQorvuSurface* surface, int partId, int backgroundPartId)
{
    if (surface == nullptr) {
        return;
    }
    FitSurface(surface, kPreviewRect);
    surface->FillRect(kPreviewRect, 0, 0);
    const CNetParts* part = GetNetPartsTable()->GetNetParts(partId);
    if (part == nullptr) {
        return;
    }
    switch (part->GetKind()) {
    case kNetBackgroundPart:
        DrawNetBackgroundPart(partId, surface, 1);
        break;
    case kNetAvatarPart:
        // The background goes down first so that the avatar or plate lies over it. When the
        // previewed part is itself a background, backgroundPartId is not used.
        DrawNetBackgroundPart(backgroundPartId, surface, 1);
        DrawNetAvatarPart(partId, surface, 1);
        break;
    case kNetPlatePart:
        DrawNetBackgroundPart(backgroundPartId, surface, 1);
        DrawNetPlatePart(partId, surface, 1);
        break;
    default:
        break;
    }
}

namespace {
// Byte offsets into the record. The name may run up to 134, three 16-bit part ids follow, and from
// 140 on the fields are 32 bits wide, the last ending at 160.
constexpr int kPlateName = 0, kPlatePart = 134, kPlateBackground = 136, kPlateAvatar = 138, kPlateFame = 140;
constexpr int kPlateRank = 144, kPlateBattles = 148, kPlateWins = 152, kPlateLosses = 156;
} // namespace

void ReadNetUserPlate(const uint8_t* p, NetUserPlateData* out)
{
    *out = NetUserPlateData();
    // A null record leaves the defaults, with part ids of -1 and no name. out itself must not be
    // null, since it is written before this test.
    if (p == nullptr) {
        return;
    }
    // The name is not copied: out points into the record, which must stay in place for as long as
    // out is used.
    out->name = reinterpret_cast<const char*>(p + kPlateName);
    out->platePart = int32_t(host::ReadLE16(p + kPlatePart));
    out->backgroundPart = int32_t(host::ReadLE16(p + kPlateBackground));
    out->avatarPart = int32_t(host::ReadLE16(p + kPlateAvatar));
    // Read as signed so that a negative score becomes 0. Kept unsigned, -1 would be a huge number
    // and earn title 29 and frame 2.
    const int32_t fame = int32_t(host::ReadLE32(p + kPlateFame));
    out->score = fame > 0 ? uint32_t(fame) : 0;
    out->rank = host::ReadLE32(p + kPlateRank);
    out->battles = host::ReadLE32(p + kPlateBattles);
    out->wins = host::ReadLE32(p + kPlateWins);
    out->otherResults = host::ReadLE32(p + kPlateLosses);
}
