#pragma once

#include <cstdint>

#include "blit/rect.h"
#include "ui/text/text_area.h"
#include "ui/widget/image_button.h"

// A text button: for every state it owns a base surface (the background) and a state surface (the
// base with the caption written in the state's colour). Changes show at the next compose.
class CQorvuStrButton : public CQorvuButton {
public:
    static constexpr int kCaptionBytes = 256;
    static constexpr uint32_t kDefaultTextColour = 0x000A172A;
    // The stretchable frames drawn over the plate, and the single pictures set onto it.
    static constexpr int kFirstPlatedFrame = 350;
    static constexpr int kLastPlatedFrame = 373;
    static constexpr int kFirstPlatedPicture = 882;
    static constexpr int kLastPlatedPicture = 885;
    static constexpr uint32_t kPictureGround = 0xFF806040;

    CQorvuStrButton();
    ~CQorvuStrButton() override;

    void ReleaseSprite() override;
    void OnMouseMove(const InputMessage& message) override;
    // Draws the backgrounds into the base surfaces; does not compose.
    void SetStateImages(const int images[kStateCount], int count) override;
    virtual void ComposeStates();

    // PlaceView, the twelve surfaces, and the owns-state-surfaces flag.
    void Create(ovgl::IMemoryAllocator* allocator, int32_t id, uint32_t priority, CView* parent, const Rect& rect);
    // Stops at the first surface that cannot be made.
    void CreateStateSurfaces();
    // A caption (at most 255 bytes) with its rectangle (null: the whole button) and alignment; null
    // keeps the caption. Recomposes in every case.
    void SetText(const char* caption, const Rect* rect, int alignment);
    // -1 copies: 1, 2 and 4 from 0, 3 from 2, 5 from 4. Does not recompose.
    void SetStateTextColors(int id0, int id1, int id2, int id3, int id4, int id5);
    // 0, 1 or 2; others are ignored.
    void SetFontSize(int size);

    CQorvuSurface* m_baseSurfaces[kStateCount] = {};
    uint32_t m_textColours[kStateCount] = {kDefaultTextColour, kDefaultTextColour, kDefaultTextColour,
                                           kDefaultTextColour, kDefaultTextColour, kDefaultTextColour};
    int32_t m_textColorIds[kStateCount] = {10, 11, 12, 12, 13, 13};
    int32_t m_fontSize = 0;
    char m_caption[kCaptionBytes] = {};
    Rect m_captionRect;
    TextPoint m_captionSpacing;
    int32_t m_alignment = 2;
    TextPoint m_captionShift;
    int32_t m_forwardMouseMoves = 0;
    int32_t m_useColorIds = 1;
    TextPoint m_pressedOffset{2, 1};
    TextPoint m_hoverOffset{0, 0};

protected:
    Rect CaptionRect() const;
    void DrawBackground(CQorvuSurface* base, int image, int count);
};

// A text button with a small marker picture blended over every state.
class CQorvuMarkerButton : public CQorvuStrButton {
public:
    void ComposeStates() override;
    // Null surface removes the marker; each rectangle given is set. Recomposes.
    void SetMarker(const Rect* source, const Rect* destination, CQorvuSurface* marker);

    Rect m_markerSource;
    Rect m_markerDestination;
    CQorvuSurface* m_marker = nullptr;
    uint32_t m_markerTints[kStateCount] = {0x40404040, 0x40404040, 0x40404040, 0x40404040, 0x40404040, 0x40404040};
};

class CQorvuStrNarButton : public CQorvuStrButton {
public:
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    // Empties the enabled narration; the text becomes the disabled one.
    void SetNarrationText(const char* text);
    void SetDisabledNarration(const char* text);

    char m_narration[CQorvuNarButton::kNarrationBytes] = {};
    char m_disabledNarration[CQorvuNarButton::kNarrationBytes] = {};
};

class CQorvuMarkerNarButton : public CQorvuMarkerButton {
public:
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    // The text becomes the enabled narration; the disabled one is emptied.
    void SetNarration(const char* text);
    void SetDisabledNarration(const char* text);

    char m_narration[CQorvuNarButton::kNarrationBytes] = {};
    char m_disabledNarration[CQorvuNarButton::kNarrationBytes] = {};
};

// A text link without images: one text surface redrawn in the state's colour when the state changes.
class CQorvuLinkButton : public CButton {
public:
    CQorvuLinkButton();
    ~CQorvuLinkButton() override;

    void ReleaseSprite() override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    void PlayButtonSound(int32_t soundId) override;
    void ApplyStateLook(int down) override;
    virtual void DrawState(int state);

    // PlaceView, the text (left aligned) and a new text surface as the sprite's; drawn at the first refresh.
    void Create(ovgl::IMemoryAllocator* allocator, int32_t id, uint32_t priority, const Rect& rect, const char* text,
                CView* parent);
    // Null does nothing; a text resets the text rectangle to the whole button. Does not redraw.
    void SetText(const char* text, int alignment);

    CQorvuSurface* m_textSurface = nullptr;
    uint32_t m_textColours[6] = {CQorvuStrButton::kDefaultTextColour, CQorvuStrButton::kDefaultTextColour,
                                 CQorvuStrButton::kDefaultTextColour, CQorvuStrButton::kDefaultTextColour,
                                 CQorvuStrButton::kDefaultTextColour, CQorvuStrButton::kDefaultTextColour};
    int32_t m_textColorIds[6] = {62, 63, 64, 64, 62, 62};
    int32_t m_fontSize = 0;
    char m_text[CQorvuStrButton::kCaptionBytes] = {};
    Rect m_textRect;
    int32_t m_alignment = 0;
    int32_t m_useColorIds = 1;
    TextPoint m_pressedOffset{0, 0};
};
