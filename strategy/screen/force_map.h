#pragma once

#include <cstdint>

#include "blit/rect.h"
#include "strategy/screen/tac_main_base.h"
#include "ui/sprite/sprite.h"
#include "ui/widget/image_button.h"
#include "world/table_counts.h"

class CEffectAnime;

constexpr int kForceMapDialogId = 20;
constexpr uint32_t kNoOwnerRegionTint = 0x01404040u; // colour kept, alpha factor 1/64
constexpr uint32_t kCityMarkReached = 0x401E2939u;
constexpr uint32_t kCityMarkOther = 0x40301810u;
constexpr uint32_t kCityMarkUnchanged = 0x01000000u;

// Where the map picture lies on a screen of that size: 16:10, cropped equally at top and bottom on
// a wider screen, 11/24 of the excess on the left on a narrower one.
Rect CalcForceMapRect(int32_t screenWidth, int32_t screenHeight);
// A reference rectangle of the 1920 x 1200 picture on the map rectangle.
Rect ScaleMapRect(const Rect& map, const Rect& reference);
FieldPoint ScaleMapPoint(const Rect& map, const FieldPoint& reference);

// The badge rectangles the last created map placed, by city; read by the marks and the invasion
// effect.
const Rect& GetCityBadgeScreenRect(int city);

// The strategy main screen as the whole country: 40 region pieces tinted by owner, city icons and
// badges, the selection cursor and the ornament, around the base's buttons and panels.
class CForceMap : public CTacMainBase {
public:
    CForceMap();
    ~CForceMap() override;

    void ReleaseSprite() override;
    void SetVisible(int flag) override;
    void OnLButtonDown(const InputMessage& message) override;
    void OnLButtonUp(const InputMessage& message) override;
    void OnRButtonUp(const InputMessage& message) override;
    void OnEvent(ViewEvent& event) override;
    int AttachSprites() override;
    int DetachSprites() override;

    int Create(int city, int allowCommands, ovgl::IMemoryAllocator* allocator) override;
    void UpdateCommandButtons() override;
    int Tick() override;
    int EnableMapInput(int on) override;
    void HighlightCity(int city) override;
    void BlinkCity(int city, int times, int restore) override;
    void BlinkCities(const int* flags, int times, int restore) override;
    void BlinkCityTints(const uint32_t (*pairs)[2], int times, int restore, int advanceEffects) override;
    // The cities whose pair is not zero turn from their tints (region, icon) to the pair's in the
    // given number of steps, and keep them.
    void FadeCityTints(const uint32_t (*pairs)[2], int steps) override;
    void ShowHisakuRange(int force) override;
    void ShowCityMarks(const uint32_t* values) override;
    void RefreshMap(int force) override;

    void TintRegionPieces();
    void RefreshCityMarks();
    void MoveCursorToCity(int city);
    bool IsCreated() const { return m_mapSurface != nullptr; }
    // The advisor's arrow at the player's ruler's city: the map guidance is pending and the city's
    // icon takes input with a face to point at.
    bool IsGuideArrowDue() const;
    const Rect& GetMapRect() const { return m_mapRect; }
    uint32_t GetRegionTint(int city) const;
    uint32_t GetIconTint(int city) const;

    CQorvuButton m_regionPieces[kCityCount];
    CQorvuButton m_cityIcons[kCityCount];
    CQorvuButton m_cityBadges[kCityCount];
    CQorvuSprite m_cursor;
    CQorvuSprite m_mapSprite;

private:
    void DrawBackground();
    void DrawRegionPieces();
    void CreateRegionPieces(int extra);
    void CreateCityIcons();
    void CreateCityBadges();
    void CreateCursor();
    void SetTint(CQorvuButton& button, uint32_t tint);
    // Runs `times` phases of 200 ms, calling show(phase) at each phase start (a blink is on in the
    // even ones).
    template <typename Show> void RunBlinkPhases(int times, int advanceEffects, Show show);

    CQorvuSurface* m_mapSurface = nullptr;
    CQorvuSurface* m_ornamentSurface = nullptr;
    CQorvuSprite m_ornamentSprite;
    CQorvuSurface* m_regionSurfaces[kCityCount] = {};
    Rect m_cursorFrames[8] = {};
    CEffectAnime* m_guideArrow = nullptr;
    bool m_mapButtonsLinked = false; // the 120 buttons are children while the map is open
    Rect m_mapRect;
};

// The one map the month start shows; made on first use and kept for the run.
CForceMap* GetForceMap();
// Creates the global map at the force's ruler's city when it is not created, then refreshes it for
// the force and runs one frame.
void ShowForceMap(int force);
// Closes and releases the global map (after the month start).
void CloseForceMap();
