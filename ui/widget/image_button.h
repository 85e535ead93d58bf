#pragma once

#include <cstdint>

#include "blit/rect.h"
#include "ui/view/button.h"

namespace ovgl {
class IMemoryAllocator;
}

// The game's image button: six state images and the game's click sounds (1 accepted, 5 refused).
// Declared here with what the dialog base and the button images use; bodies in pending_widgets.cpp.
class CQorvuButton : public CButton {
public:
    CQorvuButton();
    ~CQorvuButton() override;
    void PlayButtonSound(int32_t soundId) override;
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

    char m_narration[kNarrationBytes] = {};
    char m_disabledNarration[kNarrationBytes] = {};
};

// The six state images of an image button, or its first count of them (stand-ins: nothing is set).
void SetButtonStateImages(CQorvuButton* button, int image0, int image1, int image2, int image3, int image4, int image5);
void SetButtonStateImagesN(CQorvuButton* button, int count, int image0, int image1, int image2, int image3, int image4,
                           int image5);

// A view that is not a window: allocator (null: the system's default), id, priority, parent,
// rectangle, and an own sprite over {0, 0, w, h}.
void PlaceView(CView* view, ovgl::IMemoryAllocator* allocator, int32_t id, uint32_t priority, CView* parent,
               const Rect& rect);
