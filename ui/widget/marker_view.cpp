/*
 * Draws small labelled tags, either as a view with sprites of its own or straight into a caller's
 * surface. The view keeps the frame and the text on separate surfaces: changing the style repaints
 * the frame, and the text is redrawn only when its text or colour changes. Create has to come
 * first, since it makes both surfaces and ends by applying the style. On hover the view fills in
 * the shared balloon tooltip from the stored balloon kind and id, and on leaving it hides the
 * balloon again.
 */
#include "ui/widget/marker_view.h"

#include "blit/surface.h"
#include "ovgl/system.h"
#include "platform/text_format.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/image_sprite.h"
#include "ui/sprite/sprite_manager.h"
#include "ui/text/text_area.h"
#include "ui/view/display_manager.h"
#include "ui/view/view_objects.h"
#include "ui/widget/balloon_info.h"
#include "world/city.h"
#include "world/person_tables.h"

namespace {

constexpr int kFirstMarkImage = 497;
constexpr int kLightTextColor = 8;
constexpr int kDarkTextColor = 9;

int FirstImageOf(int style)
{
    // Nine pictures to a style, counted from style 33. Style 33 starts at 497 and style 42 at 497
    // + 9 * 9 = 578, so its frame uses pictures 578 to 586.
    return kFirstMarkImage + kFrameImageCount * (style - kFirstMarkStyle);
}

} // namespace

int MarkStyleTextColor(int style)
{
    return style == kDarkTextMarkStyle ? kDarkTextColor : kLightTextColor;
}

CMarkerView::CMarkerView() = default;

CMarkerView::~CMarkerView()
{
    // The qualified call runs this class's own release, since virtual dispatch in a destructor
    // would not reach a derived class anyway.
    CMarkerView::ReleaseSprite();
}

void CMarkerView::Create(const Rect& rect, ovgl::IMemoryAllocator* allocator, int32_t id, uint32_t priority, int style,
                         CView* parent)
{
    // A null allocator stands for the root allocator. The choice is kept because the release must
    // give every part back to the allocator it came from.
    m_markerAllocator = allocator != nullptr ? allocator : ovgl::GetRootAllocator();
    m_createPriority = priority;
    m_createRect = rect;
    m_allocator = m_markerAllocator;
    m_id = id;
    m_priority = priority;
    SetParent(parent);
    Place(rect);

    m_textSprite = NewViewObject<CFontSprite>(m_markerAllocator);
    // The text sits two priorities above the view so that it is drawn over the frame. A sprite
    // that could not be set up is given back at once.
    if (m_textSprite != nullptr &&
        m_textSprite->Create(m_markerAllocator, FieldPoint{0, 0}, priority + 2, Size{rect.w, rect.h}, this) == 0) {
        DeleteViewObject(m_markerAllocator, m_textSprite);
    }
    CreateSprite(Rect{0, 0, rect.w, rect.h});
    m_frameSurface = NewSurface(m_markerAllocator);
    if (m_frameSurface == nullptr) {
        return;
    }
    if (!m_frameSurface->Create(rect.w, rect.h, m_markerAllocator)) {
        DeleteSurface(m_frameSurface);
        m_frameSurface = nullptr;
        return;
    }
    if (m_sprite != nullptr) {
        // The sprite only borrows the frame surface; the view stays its owner and deletes it in
        // ReleaseSprite.
        m_sprite->m_desc.source = m_frameSurface;
        SetSpriteSourceRect(Rect{0, 0, rect.w, rect.h});
    }
    // The style comes last because SetMarkStyle needs the text sprite and paints into the frame
    // surface.
    SetMarkStyle(style);
}

void CMarkerView::SetText(const char* text)
{
    // Callers pass short names; a longer text is cut so the buffer always ends in a whole character.
    CopySjisText(text != nullptr ? text : "", m_text, kTextBytes - 1);
    RedrawText();
}

void CMarkerView::SetTextColor(int colorId)
{
    // The colour lasts until SetMarkStyle is given a valid style, which puts the style's own
    // colour back. A special colour must therefore be set after the style.
    m_textColor = colorId;
    RedrawText();
}

void CMarkerView::SetMarkStyle(int style)
{
    if (m_textSprite == nullptr) {
        return;
    }
    if (m_frameSurface != nullptr) {
        // The old frame is wiped first because the new one is blended over it. A style outside 33
        // to 43 stops after this step, which leaves the text without a frame and its colour
        // unchanged.
        m_frameSurface->FillRect(Rect{0, 0, m_frameSurface->Width(), m_frameSurface->Height()}, 0, 0);
    }
    if (style < kFirstMarkStyle || style > kLastMarkStyle) {
        return;
    }
    const int colour = MarkStyleTextColor(style);
    // Going from style 33 to 34 keeps colour 8, so the text surface is left alone; going from 33
    // to 42 changes it to 9 and the text is drawn again.
    const bool redraw = colour != m_textColor;
    m_textColor = colour;
    // The image set is needed only while the frame is drawn, because the pictures are copied into
    // the frame surface. The hold must be given back below.
    HoldImageSet(style, 1);
    const int first = FirstImageOf(style);
    DrawImageFrame(first, first + kFrameImageCount - 1, &m_frameSurface, Rect{0, 0, m_w, m_h}, 0, m_markerAllocator,
                   BlitOp::Blend);
    HoldImageSet(style, 0);
    if (redraw) {
        RedrawText();
    }
}

void CMarkerView::SetBalloonSkill(int skillId)
{
    m_balloonSkillId = skillId;
    // A marker has one balloon kind at a time and the last setter wins. An id of -1 turns the
    // balloon off, even one of the other kind.
    m_balloonKind = skillId == -1 ? kNoBalloon : kSkillBalloon;
}

void CMarkerView::SetBalloonCity(int cityId)
{
    m_balloonCityId = cityId;
    m_balloonKind = cityId == -1 ? kNoBalloon : kCityBalloon;
}

void CMarkerView::RedrawText()
{
    if (m_textSprite == nullptr) {
        return;
    }
    SpriteTextSpec spec;
    spec.text = m_text;
    spec.alignment = 2;
    spec.style = m_textColor;
    DrawSpriteText(spec, m_textSprite);
}

void CMarkerView::RenderTo(CQorvuSurface* target, int32_t offsetX, int32_t offsetY)
{
    if (target == nullptr) {
        return;
    }
    // The place is that given to Create plus the offset, so a later move of the view does not
    // count here, while the size is the current one. The frame goes first and the text over it.
    const Rect to{m_createRect.x + offsetX, m_createRect.y + offsetY, m_w, m_h};
    const Rect whole{0, 0, m_w, m_h};
    if (m_frameSurface != nullptr) {
        BlitRectAlpha(to, whole, target, m_frameSurface, kNoGlobalAlpha, BlitFilter::None, BlitOp::Blend);
    }
    if (m_textSprite != nullptr && m_textSprite->GetOwnSurface() != nullptr) {
        BlitRectAlpha(to, whole, target, m_textSprite->GetOwnSurface(), kNoGlobalAlpha, BlitFilter::None,
                      BlitOp::Blend);
    }
}

void CMarkerView::ReleaseSprite()
{
    if (m_textSprite != nullptr) {
        m_textSprite->Release();
        DeleteViewObject(m_markerAllocator, m_textSprite);
    }
    if (m_frameSurface != nullptr) {
        if (m_sprite != nullptr) {
            // The surface is taken off the sprite before the sprite is destroyed, because the view
            // deletes it itself just below.
            m_sprite->m_desc.source = nullptr;
        }
        DestroySprite();
        DeleteSurface(m_frameSurface);
        m_frameSurface = nullptr;
    }
}

void CMarkerView::SetVisible(int flag)
{
    CView::SetVisible(flag);
    // The text is a sprite of its own, so the base class's change has to be repeated for it;
    // otherwise the label would stay behind without its frame.
    if (m_textSprite != nullptr) {
        m_textSprite->SetVisible(flag);
    }
}

void CMarkerView::SetAlpha(uint8_t alpha)
{
    CView::SetAlpha(alpha);
    if (m_sprite != nullptr) {
        m_sprite->SetAlpha(alpha);
    }
    if (m_textSprite != nullptr) {
        m_textSprite->SetAlpha(alpha);
    }
}

void CMarkerView::OnMouseMove(const InputMessage& message)
{
    CBalloonInfo* balloon = GetBalloonTooltip();
    if (m_balloonKind != kNoBalloon && balloon != nullptr) {
        const FieldPoint at = GetAbsolutePosition();
        // The tooltip is shared, so its anchor, offsets, side and data are all set again before
        // Refresh and before it is shown.
        balloon->m_anchor = Rect{at.x, at.y, m_w, m_h};
        balloon->m_offsetX = m_balloonOffsetX;
        balloon->m_offsetY = m_balloonOffsetY;
        balloon->m_side = m_balloonSide;
        switch (m_balloonKind) {
        case kSkillBalloon:
            balloon->SetKind(kBalloonSkill);
            balloon->SetData(0, GetSkillTable()->GetSkill(m_balloonSkillId));
            break;
        case kTechnologyBalloon:
            balloon->SetKind(kBalloonTechnology);
            balloon->SetData(0, GetTechnologyTable()->GetTechnology(m_balloonTechnologyId));
            break;
        case kCityBalloon:
            balloon->SetKind(kBalloonCityType);
            balloon->SetData(0, GetCityTable()->GetCity(m_balloonCityId));
            break;
        default:
            break;
        }
        balloon->Refresh();
        balloon->SetVisible(1);
    }
    CView::OnMouseMove(message);
}

void CMarkerView::OnMouseLeave()
{
    CBalloonInfo* balloon = GetBalloonTooltip();
    // A marker without a balloon leaves the tooltip alone, as it may belong to another view.
    if (m_balloonKind != kNoBalloon && balloon != nullptr) {
        balloon->SetVisible(0);
    }
    CView::OnMouseLeave();
}

int CMarkerView::AttachSprites()
{
    // A sprite that already has a manager is not added again, so attaching twice does not link it
    // twice.
    if (m_textSprite != nullptr && m_textSprite->GetManager() == nullptr) {
        AddSpriteToTopScreen(m_textSprite);
    }
    return CView::AttachSprites();
}

int CMarkerView::DetachSprites()
{
    return CView::DetachSprites();
}

void DrawMarkerBox(CQorvuSurface* target, const char* text, int style, ovgl::IMemoryAllocator* allocator, int32_t x,
                   int32_t y, int32_t w, int32_t h)
{
    // The range ends at 42 here, one style earlier than for the view. A null text still gets its
    // frame.
    if (target == nullptr || style < kFirstMarkStyle || style > kLastMarkBoxStyle) {
        return;
    }
    HoldImageSet(style, 1);
    const int first = FirstImageOf(style);
    DrawImageFrame(first, first + kFrameImageCount - 1, &target, Rect{x, y, w, h}, 0, allocator, BlitOp::BlendMaxAlpha);
    HoldImageSet(style, 0);
    if (text == nullptr) {
        return;
    }
    CTextArea area(target);
    ApplyTextStyle(MarkStyleTextColor(style), &area);
    area.m_gapY = 4;
    // The text is anchored at the middle of the box and centred on a height of 20: in a box 28
    // high it starts 4 pixels down. The text goes through "%s", so a percent sign in it is printed
    // as it is.
    area.DrawFormatAnchored(x + w / 2, 2, y + (h - 20) / 2, "%s", text);
}
