#pragma once

#include <cstdint>

#include "ui/view/view.h"

class CImageSprite;
class CFontSprite;
class CQorvuSurface;

// One card of a user's deck on the home scene: the card's picture with the officer's full name on a
// plate across its lower edge. Hidden while it holds no card of the master table.
class COnlineSceneUserDeckView : public CView {
public:
    static constexpr int32_t kViewId = 0xFFFF01;

    COnlineSceneUserDeckView();
    ~COnlineSceneUserDeckView() override;

    void Create(ovgl::IMemoryAllocator* allocator, uint32_t priority, const Rect& rect, CView* parent);
    void SetCard(int32_t card);
    void Redraw();
    void ReleaseSprite() override;
    void SetVisible(int flag) override;
    int AttachSprites() override;
    int DetachSprites() override;

    // Where the name starts: centred in the 80-pixel area, left of it when wider.
    static int32_t NameX(const char* name);

    CQorvuSurface* m_surface = nullptr;
    CImageSprite* m_plate = nullptr;
    CFontSprite* m_name = nullptr;
    int32_t m_card = -1;
};
