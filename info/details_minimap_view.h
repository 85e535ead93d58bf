#pragma once

#include <cstdint>

#include "blit/rect.h"
#include "ui/view/view.h"
#include "world/table_counts.h"

namespace ovgl {
class IMemoryAllocator;
}
class CCity;
class CDistrict;
class CForce;
class CImageSprite;
class CQorvuSurface;

// The map of the 40 cities in miniature: a background with one 8 x 8 marker per city, tinted with the
// colour of the force that holds it. Live mode follows the world every frame and makes the cities of
// a focus blink; fixed mode shows colours the caller gives (a saved game's map).
class CDIMinimapView : public CView {
public:
    static constexpr int kMarkerSize = 8;

    CDIMinimapView() = default;
    ~CDIMinimapView() override;

    void Create(const Rect& rect, ovgl::IMemoryAllocator* allocator, int32_t id, uint32_t priority, CView* parent,
                int fixedMode);
    void SetFocusCity(CCity* city);
    void SetFocusCorps(CDistrict* corps);
    void SetFocusForce(CForce* force);
    // Fixed mode only: colour numbers by city id, -1 for no force.
    void SetFixedColors(const int32_t* colors);
    void UpdateColors();
    void RenderTo(CQorvuSurface* target, int32_t dx, int32_t dy);

    void ReleaseSprite() override;
    void Animate(float seconds) override;
    void SetVisible(int flag) override;
    int AttachSprites() override;

    uint32_t GetMarkerTint(int city) const { return city >= 0 && city < kCityCount ? m_tints[city] : 0; }
    const CImageSprite* GetMarker(int city) const { return city >= 0 && city < kCityCount ? m_markers[city] : nullptr; }
    float GetBlinkPhase() const { return m_phase; }

private:
    CImageSprite* m_markers[kCityCount] = {};
    uint32_t m_tints[kCityCount] = {};
    CForce* m_focusForce = nullptr;
    CDistrict* m_focusCorps = nullptr;
    CCity* m_focusCity = nullptr;
    float m_phase = 0;
    ovgl::IMemoryAllocator* m_viewAllocator = nullptr;
    Rect m_rect{0, 0, 0, 0};
    int32_t m_fixed = 0;
    CQorvuSurface* m_background = nullptr;
};

// A force colour rescaled for tinting: each channel, alpha included, to 0..64 (0x40 = unchanged).
// Both modes of the minimap and the force details' colour marks use it, so white is the same
// 0x40404040 everywhere; a colour number outside the table gives the unchanged tint.
uint32_t MakeForceMarkerTint(int colorNumber);
