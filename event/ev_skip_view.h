#pragma once

#include "blit/rect.h"
#include "ui/view/view.h"

class CQorvuBalloonButton;

constexpr int32_t kEvSkipViewId = 0x1002;
constexpr int32_t kEvSkipButtonId = 0x1003;
constexpr uint32_t kEvSkipViewPriority = 0x10001001;

// The skip button of a running event: a click asks whether to abandon the event.
class CEvSkipView : public CView {
public:
    CEvSkipView() = default;
    ~CEvSkipView() override;

    void ReleaseSprite() override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    void OnEvent(ViewEvent& event) override;
    int AttachSprites() override;
    int DetachSprites() override;

    // Allocator null: the root allocator. Loads image set 138 for the button's picture.
    void Create(ovgl::IMemoryAllocator* allocator, CView* parent, const Rect& rect);
    CQorvuBalloonButton* GetButton() const { return m_button; }
    bool IsAsking() const { return m_asking; }

private:
    void DestroyButton();

    CQorvuBalloonButton* m_button = nullptr;
    bool m_imageSetLoaded = false;
    bool m_asking = false;
};

// Set while the pointer is on the skip button.
bool IsPointerOnSkipButton();
