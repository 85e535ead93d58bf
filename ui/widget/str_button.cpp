/*
 * Paints buttons whose look is composed in memory. In the text button each state has a base
 * surface holding only the background and a state surface holding that background plus the
 * caption. Create makes the surfaces, SetStateImages paints the bases, and ComposeStates copies
 * base to state and writes the caption, so a setter that does not compose shows at the next
 * SetText or ComposeStates. The marker button adds one blend after that pass, and the narrating
 * classes add narration on mouse enter and leave. The link button has no images: it redraws a
 * single text surface whenever its state look is applied.
 */
#include "ui/widget/str_button.h"

#include <cstring>
#include <initializer_list>

#include "blit/blit_types.h"
#include "blit/surface.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/sprite.h"
#include "ui/ui_port.h"

namespace {

// The surface flag that makes glyphs keep their own alpha on a transparent ground.
constexpr uint16_t kSurfaceOwnAlpha = 0x2;

void CopyCaption(char* out, const char* text)
{
    // strncpy writes no terminator when the text fills the whole count, so the last byte is set by
    // hand: of a 300 byte text, 255 bytes and the zero remain.
    std::strncpy(out, text, CQorvuStrButton::kCaptionBytes - 1);
    out[CQorvuStrButton::kCaptionBytes - 1] = '\0';
}

// Text at the state's offset: hover in state 1, pressed in 2 and 3.
TextPoint StateOffset(int state, TextPoint hover, TextPoint pressed)
{
    if (state == 1) {
        return hover;
    }
    if (state == 2 || state == 3) {
        return pressed;
    }
    // States 0, 4 and 5 leave the caption where its rectangle puts it.
    return TextPoint{0, 0};
}

Rect Moved(const Rect& r, TextPoint by)
{
    return Rect{r.x + by.x, r.y + by.y, r.w, r.h};
}

Rect WholeOf(const CQorvuSurface* s)
{
    return Rect{0, 0, s->Width(), s->Height()};
}

} // namespace

CQorvuStrButton::CQorvuStrButton() = default;

CQorvuStrButton::~CQorvuStrButton()
{
    CQorvuStrButton::ReleaseSprite();
}

void CQorvuStrButton::ReleaseSprite()
{
    // Taken by reference so that the slot itself is emptied; a second release, such as the
    // destructor's after an explicit one, then finds no stale pointer.
    for (CQorvuSurface*& base : m_baseSurfaces) {
        DeleteSurface(base);
        base = nullptr;
    }
    CQorvuButton::ReleaseSprite();
}

void CQorvuStrButton::OnMouseMove(const InputMessage& message)
{
    if (m_forwardMouseMoves != 0 && m_parent != nullptr) {
        // The parent gets the message unchanged and before the button handles the move itself.
        GetParentView()->OnMouseMove(message);
    }
    CButton::OnMouseMove(message);
}

void CQorvuStrButton::Create(ovgl::IMemoryAllocator* allocator, int32_t id, uint32_t priority, CView* parent,
                             const Rect& rect)
{
    // Placing comes first, because the surfaces take their size and allocator from the view's
    // members.
    PlaceView(this, allocator, id, priority, parent, rect);
    CreateStateSurfaces();
    m_flags |= ViewFlags::kOwnsStateSurfaces;
}

void CQorvuStrButton::CreateStateSurfaces()
{
    for (int i = 0; i < kStateCount; ++i) {
        // A slot that is already filled is kept, so a repeated call only makes what is missing. If
        // the base of state 3 fails, states 0 to 2 are complete and state 3 has just its state
        // surface.
        for (CQorvuSurface** slot : {&m_stateSurfaces[i], &m_baseSurfaces[i]}) {
            if (*slot != nullptr) {
                continue;
            }
            CQorvuSurface* s = NewSurface(m_allocator);
            if (s != nullptr && !s->Create(m_w, m_h, m_allocator)) {
                DeleteSurface(s);
                s = nullptr;
            }
            if (s == nullptr) {
                return;
            }
            *slot = s;
        }
        m_stateRects[i] = WholeOf(m_stateSurfaces[i]);
    }
}

void CQorvuStrButton::DrawBackground(CQorvuSurface* base, int image, int count)
{
    if (base == nullptr) {
        return;
    }
    const int w = base->Width();
    const int h = base->Height();
    const Rect whole{0, 0, w, h};
    // The count selects which numbers are compared: image 360 with count 9 is a plated frame (350
    // to 373), while image 883 with count 1 is a plated picture (882 to 885). Image 360 with count
    // 1 is a plain picture.
    const bool plated = count > 1 ? image >= kFirstPlatedFrame && image <= kLastPlatedFrame
                                  : image >= kFirstPlatedPicture && image <= kLastPlatedPicture;
    if (plated) {
        DrawImageFrame(kPlateFrameFirst, kPlateFrameFirst + kFrameImageCount - 1, &base, whole, 0, m_allocator,
                       BlitOp::Copy);
    }
    if (count > 1) {
        if (plated) {
            // The plate has already been drawn over the whole surface, so the frame leaves 5
            // pixels of it free at each side: on a base 120 wide it covers x 5 to 114.
            DrawImageFrame(image, image + count - 1, &base, Rect{5, 0, w - 10, h}, 0, m_allocator,
                           BlitOp::BlendMaxAlpha);
        } else {
            DrawImageFrame(image, image + count - 1, &base, whole, 0, m_allocator, BlitOp::Copy);
        }
        return;
    }
    Rect r{0, 0, 0, 0};
    CQorvuSurface* sheet = FindImageRect(image, &r);
    if (plated) {
        // A plated picture keeps its own size and is not stretched to the button.
        BlitRectAlpha(Rect{5, 0, r.w, r.h}, r, base, sheet, 255, BlitFilter::None, BlitOp::BlendMaxAlpha);
        return;
    }
    // The picture is copied unscaled to the top left corner; the ground colour fills whatever it
    // does not cover.
    base->FillRect(whole, 0, kPictureGround);
    BlitCopy(r, sheet, base, 0, 0);
}

void CQorvuStrButton::SetStateImages(const int images[kStateCount], int count)
{
    // Found out before any drawing, so that one missing base gives the same result wherever it is
    // in the array.
    bool allBases = true;
    for (const CQorvuSurface* base : m_baseSurfaces) {
        allBases = allBases && base != nullptr;
    }
    for (int i = 0; i < kStateCount; ++i) {
        DrawBackground(m_baseSurfaces[i], images[i], count);
        if (m_baseSurfaces[i] != nullptr) {
            m_stateRects[i] = WholeOf(m_baseSurfaces[i]);
        }
        if (!allBases) {
            return; // a failed allocation: only state 0 gets its background
        }
    }
}

Rect CQorvuStrButton::CaptionRect() const
{
    // Only a rectangle with both sizes zero means the whole button; its x and y are not looked at.
    // A width of 0 with a height of 20 counts as set.
    if (m_captionRect.w != 0 || m_captionRect.h != 0) {
        return m_captionRect;
    }
    return Rect{0, 0, m_w, m_h};
}

void CQorvuStrButton::ComposeStates()
{
    CTextArea area;
    area.SetFontSize(m_fontSize);
    area.m_gapX = m_captionSpacing.x;
    area.m_gapY = m_captionSpacing.y;
    const Rect textRect = CaptionRect();
    for (int i = 0; i < kStateCount; ++i) {
        CQorvuSurface* state = m_stateSurfaces[i];
        if (state == nullptr) {
            return;
        }
        const TextPoint offset = StateOffset(i, m_hoverOffset, m_pressedOffset);
        // Copying the clean base over the state surface wipes the previous caption. Without this,
        // a new caption would be written on top of the old one.
        if (CQorvuSurface* base = m_baseSurfaces[i]) {
            BlitSurface(WholeOf(state), WholeOf(base), state, base, kNoGlobalAlpha, kNeutralTint, BlitFilter::None,
                        BlitOp::Copy);
        }
        if (m_caption[0] == '\0') {
            continue;
        }
        area.SetSurface(state);
        // The offset moves the area without resizing it: {0, 0, 100, 24} with the pressed offset
        // {2, 1} becomes {2, 1, 100, 24}.
        area.m_area = Moved(textRect, offset);
        if (m_useColorIds != 0) {
            ApplyTextStyle(m_textColorIds[i], &area);
        } else {
            area.SetColors(m_textColours[i], m_textColours[i]);
        }
        area.DrawStringAligned(&m_captionShift, m_alignment, m_caption);
    }
}

void CQorvuStrButton::SetText(const char* caption, const Rect* rect, int alignment)
{
    // The rectangle and alignment are taken only together with a caption. A call with a null
    // caption just recomposes, which makes new images, colours or a font size visible.
    if (caption != nullptr) {
        CopyCaption(m_caption, caption);
        m_captionRect = rect != nullptr ? *rect : Rect{0, 0, 0, 0};
        m_alignment = alignment;
    }
    ComposeStates();
}

void CQorvuStrButton::SetStateTextColors(int id0, int id1, int id2, int id3, int id4, int id5)
{
    // The order matters: 3 and 5 copy from 2 and 4, which must have their final values first. (62,
    // -1, 64, -1, -1, -1) becomes 62, 62, 64, 64, 62, 62.
    id1 = id1 == -1 ? id0 : id1;
    id2 = id2 == -1 ? id0 : id2;
    id4 = id4 == -1 ? id0 : id4;
    id3 = id3 == -1 ? id2 : id3;
    id5 = id5 == -1 ? id4 : id5;
    const int ids[kStateCount] = {id0, id1, id2, id3, id4, id5};
    for (int i = 0; i < kStateCount; ++i) {
        m_textColorIds[i] = ids[i];
    }
    m_useColorIds = 1;
}

void CQorvuStrButton::SetFontSize(int size)
{
    if (size >= 0 && size <= 2) {
        m_fontSize = size;
    }
}

void CQorvuMarkerButton::ComposeStates()
{
    // The captioned states must be finished first, since the base pass copies the background over
    // the whole surface and would erase a marker drawn earlier.
    CQorvuStrButton::ComposeStates();
    if (m_marker == nullptr) {
        return;
    }
    for (int i = 0; i < kStateCount; ++i) {
        CQorvuSurface* state = m_stateSurfaces[i];
        if (state == nullptr) {
            return;
        }
        // The marker follows the caption when pressed but ignores the hover offset.
        const TextPoint offset = (i == 2 || i == 3) ? m_pressedOffset : TextPoint{0, 0};
        BlitSurface(Moved(m_markerDestination, offset), m_markerSource, state, m_marker, kNoGlobalAlpha,
                    m_markerTints[i], BlitFilter::None, BlitOp::Blend);
    }
}

void CQorvuMarkerButton::SetMarker(const Rect* source, const Rect* destination, CQorvuSurface* marker)
{
    // The surface is borrowed: this class does not free it, yet reads it at every compose. It must
    // stay alive until it is replaced or removed here.
    m_marker = marker;
    if (source != nullptr) {
        m_markerSource = *source;
    }
    if (destination != nullptr) {
        m_markerDestination = *destination;
    }
    ComposeStates();
}

void CQorvuStrNarButton::OnMouseEnter()
{
    ShowButtonNarration(this, m_narration, m_disabledNarration);
    CQorvuButton::OnMouseEnter();
}

void CQorvuStrNarButton::OnMouseLeave()
{
    ClearButtonNarration(this);
    CQorvuButton::OnMouseLeave();
}

void CQorvuStrNarButton::SetNarrationText(const char* text)
{
    m_narration[0] = '\0';
    CopyNarration(m_disabledNarration, text);
}

void CQorvuStrNarButton::SetDisabledNarration(const char* text)
{
    CopyNarration(m_disabledNarration, text);
}

// Same handlers as in CQorvuStrNarButton, repeated because this class derives from the marker
// button instead; a change to one usually belongs in both.
void CQorvuMarkerNarButton::OnMouseEnter()
{
    ShowButtonNarration(this, m_narration, m_disabledNarration);
    CQorvuButton::OnMouseEnter();
}

void CQorvuMarkerNarButton::OnMouseLeave()
{
    ClearButtonNarration(this);
    CQorvuButton::OnMouseLeave();
}

void CQorvuMarkerNarButton::SetNarration(const char* text)
{
    CopyNarration(m_narration, text);
    m_disabledNarration[0] = '\0';
}

void CQorvuMarkerNarButton::SetDisabledNarration(const char* text)
{
    CopyNarration(m_disabledNarration, text);
}

CQorvuLinkButton::CQorvuLinkButton()
{
    m_pressSound = kConfirmSound;
    m_refusedSound = 5;
}

CQorvuLinkButton::~CQorvuLinkButton()
{
    CQorvuLinkButton::ReleaseSprite();
}

void CQorvuLinkButton::ReleaseSprite()
{
    DeleteSurface(m_textSurface);
    m_textSurface = nullptr;
    CView::ReleaseSprite();
}

void CQorvuLinkButton::OnMouseEnter()
{
    CView::OnMouseEnter();
    // A button that takes no input keeps its look under the cursor. Leaving refreshes without this
    // test, so the hover look also goes when input was switched off in between.
    if (TakesInput()) {
        Refresh();
    }
}

void CQorvuLinkButton::OnMouseLeave()
{
    CView::OnMouseLeave();
    Refresh();
}

void CQorvuLinkButton::PlayButtonSound(int32_t soundId)
{
    GetUiPort().PlaySoundById(soundId);
}

void CQorvuLinkButton::ApplyStateLook(int down)
{
    DrawState(ButtonStateOf(m_flags, down));
}

void CQorvuLinkButton::DrawState(int state)
{
    // The unsigned cast rejects negative states with the same comparison: -1 becomes 4294967295,
    // which is not below 6.
    if (m_textSurface == nullptr || uint32_t(state) >= 6u) {
        return;
    }
    // Cleared before the empty text test, so that setting an empty text really removes the old one
    // from view.
    m_textSurface->Clear();
    if (m_text[0] == '\0') {
        return;
    }
    CTextArea area;
    area.SetFontSize(m_fontSize);
    area.SetSurface(m_textSurface);
    const Rect r = (m_textRect.w != 0 || m_textRect.h != 0) ? m_textRect : Rect{0, 0, m_w, m_h};
    area.m_area = Moved(r, (state == 2 || state == 3) ? m_pressedOffset : TextPoint{0, 0});
    if (m_useColorIds != 0) {
        ApplyTextStyle(m_textColorIds[state], &area);
    } else {
        area.SetColors(m_textColours[state], m_textColours[state]);
    }
    area.DrawStringAligned(nullptr, m_alignment, m_text);
}

void CQorvuLinkButton::Create(ovgl::IMemoryAllocator* allocator, int32_t id, uint32_t priority, const Rect& rect,
                              const char* text, CView* parent)
{
    PlaceView(this, allocator, id, priority, parent, rect);
    SetText(text, 0);
    DeleteSurface(m_textSurface);
    m_textSurface = nullptr;
    CQorvuSurface* s = NewSurface(m_allocator);
    if (s != nullptr && !s->Create(m_w, m_h, m_allocator)) {
        DeleteSurface(s);
        s = nullptr;
    }
    if (s == nullptr) {
        return;
    }
    // Other flags of the new surface are kept; the added one lets whatever lies behind the link
    // show between the glyphs.
    s->SetFlags(uint16_t(s->Flags() | kSurfaceOwnAlpha));
    m_textSurface = s;
    if (m_sprite != nullptr) {
        // The sprite must point at the new surface and cover its full size, since DrawState only
        // writes pixels and does not touch the sprite.
        m_sprite->m_desc.source = s;
        SetSpriteSourceRect(WholeOf(s));
    }
}

void CQorvuLinkButton::SetText(const char* text, int alignment)
{
    if (text == nullptr) {
        return;
    }
    CopyCaption(m_text, text);
    m_textRect = Rect{0, 0, 0, 0};
    m_alignment = alignment;
}
