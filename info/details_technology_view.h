#pragma once

#include <cstdint>

#include "blit/rect.h"
#include "ui/view/view.h"

namespace ovgl {
class IMemoryAllocator;
}
class CFontSprite;
class CForce;
class CImageSprite;
class CQorvuSurface;
class CTechnology;

// One technology of one force: a plate by the technology's group, its name and five level pips drawn
// as reached, reachable or absent; hovering it shows the technology's balloon.
class CDITechnologyView : public CView {
public:
    static constexpr int kPipCount = 5;
    static constexpr int kMaxTechnologyId = 34; // the force record keeps levels of ids 0-34

    CDITechnologyView() = default;
    ~CDITechnologyView() override;

    void Create(const Rect& rect, ovgl::IMemoryAllocator* allocator, int32_t id, uint32_t priority,
                CTechnology* technology, CView* parent);
    void SetTechnology(CTechnology* technology, CForce* force);
    void Refresh() override;
    void RenderTo(CQorvuSurface* target, int32_t dx, int32_t dy);

    void ReleaseSprite() override;
    void SetVisible(int flag) override;
    void OnMouseLeave() override;
    void OnMouseMove(const InputMessage& message) override;
    int AttachSprites() override;

    CTechnology* GetTechnology() const { return m_technology; }
    CForce* GetForce() const { return m_force; }
    // 0 absent (hidden), 1 reachable, 2 reached; as the last Refresh drew pip i.
    int GetPipState(int i) const { return i >= 0 && i < kPipCount ? m_pipState[i] : 0; }

private:
    void CreatePips();
    void CreateName();
    void DrawName();

    CTechnology* m_technology = nullptr;
    CForce* m_force = nullptr;
    CQorvuSurface* m_reachablePip = nullptr;
    CQorvuSurface* m_reachedPip = nullptr;
    CImageSprite* m_pips[kPipCount] = {};
    CFontSprite* m_name = nullptr;
    ovgl::IMemoryAllocator* m_viewAllocator = nullptr;
    Rect m_rect{0, 0, 0, 0};
    CQorvuSurface* m_plate = nullptr;
    int32_t m_pipState[kPipCount] = {};
};
