#pragma once

#include <cstdint>

#include "blit/rect.h"
#include "ui/view/view.h"

class CQorvuAnime;
class CQorvuSurface;
class CQorvuSprite;
struct MainScreenHolder;

namespace ovgl {
class IMemoryAllocator;
}

constexpr int kInvasionSound = 154;
constexpr int32_t kInvasionDurationMs = 2000;
constexpr int kInvasionAnimeRow = 2;

// One of 12 sectors of the march (screen y grows downward): 0 straight down, 6 straight up.
int GetMarchDirection(int32_t dx, int32_t dy);
// Key-coloured pixels of the source rectangle take the colour (low bytes blue, green, red) scaled
// by their brightness; the rest is copied. Nearest sampling onto width x height at (x, y).
void RecolourKeyPixels(CQorvuSurface* destination, int32_t x, int32_t y, int32_t width, int32_t height,
                       const Rect& source, const CQorvuSurface* sourceSurface, uint32_t colour);
// The army marching from one city's badge to another's on the map, in the attacker's colour.
class CTacInvasionEff : public CView {
public:
    CTacInvasionEff() { ResetState(); }
    ~CTacInvasionEff() override;
    CTacInvasionEff(const CTacInvasionEff&) = delete;
    CTacInvasionEff& operator=(const CTacInvasionEff&) = delete;

    void ReleaseSprite() override;
    int AttachSprites() override;
    int DetachSprites() override;

    int Create(CView* parent, int sourceCity, int targetCity);
    // 1 while running, 0 once finished or skipped.
    int Step();

    const CQorvuSprite* GetOverlaySprite() const { return m_overlay; }
    int32_t GetElapsed() const { return m_elapsed; }
    int GetSoundChannel() const { return m_soundChannel; }
    uint32_t GetColour() const { return m_colour; }

private:
    void ResetState();
    int BuildOverlay();
    void FreeOverlay();
    void AdvanceTime(bool* finished);
    void StopSound();
    void DrawFrame();
    void RenderFrame(int direction, int32_t* hotspotX, int32_t* hotspotY);

    ovgl::IMemoryAllocator* m_effectAllocator = nullptr;
    CQorvuSurface* m_sheet = nullptr;
    CQorvuAnime* m_anime = nullptr;
    CQorvuSurface* m_overlaySurface = nullptr;
    CQorvuSprite* m_overlay = nullptr;
    int m_sourceCity = -1;
    int m_targetCity = -1;
    uint32_t m_colour = 0xFFFFFF;
    uint32_t m_startTime = 0;
    uint32_t m_lastTime = 0;
    int32_t m_elapsed = 0;
    FieldPoint m_position{};
    int m_soundChannel = -1;
};

// Runs the march modally over the parent; returns when it ended or the player skipped it.
void ShowInvasionEffect(CView* parent, int sourceCity, int targetCity);
// The game flow's army march: on the map of the holder's screen; a city screen shows nothing.
void ShowMainScreenArmyMarch(MainScreenHolder* holder, int fromCity, int toCity);
