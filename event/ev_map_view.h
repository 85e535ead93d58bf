#pragma once

#include <cstdint>

#include "blit/rect.h"
#include "ui/view/view.h"
#include "world/table_counts.h"

class CFontSprite;
class CImageSprite;
class CQorvuSurface;

constexpr int kEvMapMarkers = 16;
constexpr Size kEvMapSize{1280, 960};
constexpr int32_t kEvMapViewId = 0x1000;

// Each city's picture rectangle (128 x 118 from its origin) and its label point, in map pixels.
struct EvMapCityPlace {
    int x, y;
    int labelX, labelY;
};
constexpr Size kEvMapCityPicture{128, 118};
extern const EvMapCityPlace kEvMapCityPlaces[kCityCount];

enum EvMapFade : int { kEvMapFadeIn = 0, kEvMapFadeOut = 1, kEvMapFadeNone = 2 };

// The map of the realm shown by event scripts and the recollection: a picture per city in its
// owner's colour and up to sixteen animated, labelled markers.
class CEvMapView : public CView {
public:
    struct Marker {
        int x = -1, y = -1; // on the screen; -1, -1 = slot free
        char text[8] = {};
    };

    CEvMapView() = default;
    ~CEvMapView() override;

    void ReleaseSprite() override;
    void Animate(float seconds) override;
    void SetVisible(int flag) override;
    void SetAlpha(uint8_t alpha) override;
    int AttachSprites() override;
    int DetachSprites() override;
    virtual void UpdateSprites();

    // allocator null: the root allocator.
    void Create(ovgl::IMemoryAllocator* allocator, uint32_t priority, CView* parent);
    // Map pixels; slots above 15 are ignored.
    void SetMarker(int slot, int x, int y, const char* text);
    void ClearMarker(int slot);
    // The first free slot, at the city's label point; nothing for a city outside 0-39 or no free slot.
    void AddCityMarker(int city, int withLabel);
    // city -1: every slot.
    void RemoveCityMarkers(int city);
    // force -1: no owner (the city's picture hides).
    void SetCityOwner(int force, int city);
    void BeginFadeIn();
    void BeginFadeOut();

    float GetScale() const { return m_scale; }
    const Rect& GetRect() const { return m_rect; }
    const Marker& GetMarker(int slot) const { return m_markers[slot]; }
    int GetMarkerCity(int slot) const { return m_markerCity[slot]; }
    int GetCityOwner(int city) const { return m_cityOwner[city]; }
    int GetFadeMode() const { return m_fadeMode; }
    int GetMarkerFrame() const { return m_frame; }
    uint8_t GetViewAlpha() const { return m_alpha; }
    CImageSprite* GetCitySprite(int city) const { return m_citySprites[city]; }
    CQorvuSprite* GetMarkerSprite(int slot) const { return m_markerSprites[slot]; }

private:
    void FreeParts();
    FieldPoint ToScreen(int x, int y) const;

    CImageSprite* m_citySprites[kCityCount] = {};
    CQorvuSprite* m_markerSprites[kEvMapMarkers] = {};
    CQorvuSurface* m_markerStrip = nullptr;
    CImageSprite* m_labelPlates[kEvMapMarkers] = {};
    CFontSprite* m_labelTexts[kEvMapMarkers] = {};
    Marker m_markers[kEvMapMarkers];
    int m_cityOwner[kCityCount] = {};
    int m_markerCity[kEvMapMarkers] = {};
    float m_scale = 1.0f;
    float m_fadeLeft = 0.0f;
    int m_fadeMode = kEvMapFadeNone;
    ovgl::IMemoryAllocator* m_partsAllocator = nullptr;
    Rect m_rect{0, 0, 0, 0};
    float m_animPhase = 0.0f;
    int m_frame = 0;
    uint8_t m_alpha = 255;
    CQorvuSurface* m_mapSurface = nullptr;
    bool m_attached = false;
    bool m_holdsImageSet = false;
};
