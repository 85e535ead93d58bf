#pragma once

#include <cstdint>

#include "blit/rect.h"
#include "ui/view/button.h"

namespace ovgl {
class IMemoryAllocator;
}

class CQorvuSurface;

// The game's image button: one of six state images, picked from enabled, down and hovered, and the
// game's click sounds (1 accepted, 5 refused). The images are given before; the look only switches
// among them.
class CQorvuButton : public CButton {
public:
    static constexpr int kStateCount = 6;

    CQorvuButton();
    // Releases the sprite and the owned state surfaces.
    ~CQorvuButton() override;

    void ReleaseSprite() override;
    void SetAlpha(uint8_t alpha) override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    void PlayButtonSound(int32_t soundId) override;
    void ApplyStateLook(int down) override;
    // Six global image indices; the count is the number of images of each state's frame (text
    // buttons). States that own a surface already are skipped. Does not refresh.
    virtual void SetStateImages(const int images[kStateCount], int count);

    // 2 x (enabled ? down : 2) + hovered.
    int StateFor(int down) const;
    // Shows that state's image whatever the flags say; states above 5 are ignored.
    void ShowStateImage(int state);

    CQorvuSurface* m_shownSurface = nullptr;
    Rect m_shownRect;
    CQorvuSurface* m_stateSurfaces[kStateCount] = {};
    Rect m_stateRects[kStateCount] = {};

protected:
    void FreeOwnedStateSurfaces();
};

// An image button whose hover shows a narration in its parent's narration bar.
class CQorvuNarButton : public CQorvuButton {
public:
    static constexpr int kNarrationBytes = 81;

    CQorvuNarButton();
    ~CQorvuNarButton() override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    // Empties both, then copies each given text (at most 80 bytes).
    void SetNarrations(const char* enabledText, const char* disabledText);
    void SetDisabledNarration(const char* text);

    char m_narration[kNarrationBytes] = {};
    char m_disabledNarration[kNarrationBytes] = {};
};

// An image button that shows a balloon tooltip beside itself while the cursor moves over it.
class CQorvuBalloonButton : public CQorvuButton {
public:
    static constexpr int kBalloonBytes = 256;

    void OnMouseLeave() override;
    void OnMouseMove(const InputMessage& message) override;
    // At most 255 bytes; null does nothing.
    void SetBalloonText(const char* text);

    char m_balloonText[kBalloonBytes] = {};
    int32_t m_balloonOffsetX = 0;
    int32_t m_balloonOffsetY = 0;
    int32_t m_balloonSide = 0; // 0 above, 1 below, 2 left, 3 right
};

// 2 x (enabled ? (down ? 1 : 0) : 2) + (hovered ? 1 : 0), from a button's view flags.
int ButtonStateOf(uint32_t flags, int down);

// The narration hover of image and text buttons: the text goes to the parent's narration bar when the
// button takes input, passes events on and has a parent.
void ShowButtonNarration(CButton* button, const char* enabledText, const char* disabledText);
void ClearButtonNarration(CButton* button);
// At most 80 bytes and a terminating zero; null empties.
void CopyNarration(char* out, const char* text);

void SetButtonStateImages(CQorvuButton* button, int image0, int image1, int image2, int image3, int image4, int image5);
void SetButtonStateImagesN(CQorvuButton* button, int count, int image0, int image1, int image2, int image3, int image4,
                           int image5);
// A state above 5 (also a negative one) is ignored; a null rectangle means the whole surface.
void SetButtonStateSurface(CQorvuButton* button, int state, CQorvuSurface* surface, const Rect* rect);
void SetButtonStateSurfaces(CQorvuButton* button, CQorvuSurface* const surfaces[6], const Rect* const rects[6]);
// Null for a state above 5.
CQorvuSurface* GetButtonStateSurface(const CQorvuButton* button, int state);

// A view that is not a window: allocator (null: the system's default), id, priority, parent,
// rectangle, and an own sprite over {0, 0, w, h}. Not added to the parent's children.
void PlaceView(CView* view, ovgl::IMemoryAllocator* allocator, int32_t id, uint32_t priority, CView* parent,
               const Rect& rect);
