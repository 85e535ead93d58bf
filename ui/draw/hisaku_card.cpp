/*
 * Draws a strategy's card, or single parts of one, from framed images and text areas.
 * DrawHisakuCard looks the strategy up, holds the image sets, builds plate, picture and texts in
 * that order on a temporary surface, then blends the result scaled into the target.
 * DrawHisakuCardTexts uses fixed card coordinates, so it needs an unscaled card surface. Of these
 * functions only DrawHisakuCard loads and releases image sets.
 */
#include "ui/draw/hisaku_card.h"

#include "blit/surface.h"
#include "platform/ring_string_buffer.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/image_sprite.h"
#include "ui/text/text_area.h"
#include "world/reference_tables.h"
#include "world/value_text.h"

namespace {

constexpr int kStyleCard = 6;
constexpr int kStyleDisabled = 4;
constexpr int kSeparatorFirst = 636;
constexpr int kPlateFirst = 651;
constexpr int kPlateLast = 659;
constexpr int kCardImageSets[] = {97, 53, 22, 23, 24, 25, 98, 50};
constexpr int kLitSkillPlate = 542;
constexpr int kGreySkillPlate = 578;

void DrawCentred(CQorvuSurface* surface, const Rect& r, int style, const char* text)
{
    DrawCardLine(surface, r, style, 2, text);
}

} // namespace

void DrawCardLine(CQorvuSurface* surface, const Rect& rect, int style, int anchor, const char* text)
{
    if (surface == nullptr || text == nullptr) {
        return;
    }
    CTextArea area(surface);
    area.SetFontSize(0);
    ApplyTextStyle(style, &area);
    area.m_area = rect;
    area.m_wrap = 0;
    // The anchor point leaves out rect.x: in a rect 96 wide, anchor 2 gives 48, anchor 1 gives 96
    // and other values give 0.
    const int x = anchor == 2 ? rect.w / 2 : anchor == 1 ? rect.w : 0;
    // Passing the text through "%s" keeps a percent sign in it from being read as a format.
    area.DrawFormatAnchored(x, anchor, 0, "%s", text);
}

void DrawSkillPlate(CQorvuSurface* surface, const Rect& rect, int skill, bool lit, ovgl::IMemoryAllocator* allocator)
{
    if (surface == nullptr) {
        return;
    }
    // Each plate is nine consecutive images: 542 to 550 when lit, 578 to 586 when grey.
    const int first = lit ? kLitSkillPlate : kGreySkillPlate;
    DrawImageFrame(first, first + 8, &surface, rect, 3, allocator, BlitOp::Blend);
    CTextArea area(surface);
    area.SetFontSize(0);
    area.m_area = Rect{rect.x, rect.y + 2, rect.w, rect.h - 4};
    area.m_wrap = 0;
    area.m_style = 0;
    area.m_colorA = area.m_colorB = lit ? 0xFFE8E0ABu : 0xFF808080u;
    area.m_colorC = area.m_colorD = 0;
    area.DrawFormatAnchored(rect.w / 2, 2, 0, "%s", GetSkillNameText(skill));
}

// Kind 3 gives 1538 and kind 19 gives 1554. A null strategy counts as kind 20, and kinds above 19
// share 1554 too, so the index never passes the last picture.
int GetHisakuCardPicture(const CHisaku* hisaku)
{
    const int kind = hisaku != nullptr ? hisaku->GetIndex() : kHisakuCardLastKind + 1;
    return kind > kHisakuCardLastKind ? kHisakuCardSparePicture : kHisakuCardPictureFirst + kind;
}

void DrawHisakuCardTexts(CQorvuSurface* surface, const CHisaku* hisaku, bool enabled, ovgl::IMemoryAllocator* allocator)
{
    if (surface == nullptr || hisaku == nullptr) {
        return;
    }
    const int style = enabled ? kStyleCard : kStyleDisabled;
    // The rows abut: the name ends at 242 + 24 = 266, where the separator starts, and that ends at
    // 276, where the description starts.
    DrawCentred(surface, Rect{13, 242, 96, 24}, style, hisaku->GetName());
    if (hisaku->IsFlagged()) {
        DrawCentred(surface, Rect{153, 246, 40, 20}, style, "期間");
        DrawCentred(surface, Rect{213, 246, 20, 20}, enabled ? 0 : kStyleDisabled,
                    FormatScratchString(GetScratchRing(), "%d", hisaku->GetEffectMonths()));
    }
    DrawImageFrame(kSeparatorFirst, kSeparatorFirst + 2, &surface, Rect{13, 266, 220, 10}, 3, allocator, BlitOp::Blend);
    CTextArea area(surface);
    area.SetFontSize(0);
    ApplyTextStyle(enabled ? 0 : kStyleDisabled, &area);
    area.m_area = Rect{13, 276, 220, 40};
    area.m_pen = TextPoint{13, 276};
    area.DrawString(hisaku->GetDescription());
}

int DrawHisakuCard(int hisaku, CQorvuSurface* surface, int w, int h)
{
    const CHisaku* plan =
        hisaku >= 0 && hisaku < 20 && GetHisakuTable() != nullptr ? GetHisakuTable()->GetHisaku(hisaku) : nullptr;
    if (plan == nullptr || surface == nullptr || w <= 0 || h <= 0) {
        return 0;
    }
    // From here on there is no early return, so each set loaded is released below even when the
    // card surface cannot be made.
    for (int set : kCardImageSets) {
        LoadImageSet(set);
    }
    // Drawn at the card's own size, then scaled into place.
    CQorvuSurface* card = NewSurface(surface->Allocator());
    if (card != nullptr && card->Create(kHisakuCardWidth, kHisakuCardHeight, surface->Allocator())) {
        card->SetFlags(uint16_t(card->Flags() | kSurfaceHasAlpha));
        // The blends below mix with what is already on the card, so it must be cleared first.
        card->FillRect(Rect{0, 0, kHisakuCardWidth, kHisakuCardHeight}, 0, 0);
        const Rect whole{0, 0, kHisakuCardWidth, kHisakuCardHeight};
        DrawImageFrame(kPlateFirst, kPlateLast, &card, whole, 0, nullptr, BlitOp::Blend);
        BlitImageToRect(whole, GetHisakuCardPicture(plan), card, BlitOp::Blend, BlitFilter::None);
        DrawHisakuCardTexts(card, plan, true, surface->Allocator());
        BlitRectAlpha(Rect{0, 0, w, h}, whole, surface, card, 255, BlitFilter::Bilinear, BlitOp::Blend);
    }
    DeleteSurface(card);
    for (int set : kCardImageSets) {
        ReleaseImageSet(set);
    }
    return 1;
}
