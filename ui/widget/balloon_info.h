#pragma once

#include <cstdint>

#include "blit/rect.h"
#include "ui/sprite/sprite.h"

namespace ovgl {
class IMemoryAllocator;
}

class CObject;
class CQorvuSurface;

// Content kinds of the balloon.
enum BalloonKind : int32_t {
    kBalloonEmpty = -1,
    kBalloonPerson = 0,
    kBalloonPersonTravel = 1,
    kBalloonPersonBattle = 2,
    kBalloonPersonRank = 3,
    kBalloonPersonSalary = 4,
    kBalloonPersonAlt = 5,
    kBalloonPersonTransport = 6,
    kBalloonCity = 7,
    kBalloonCityName = 8,
    kBalloonCityPeriodA = 9,
    kBalloonCityPeriodB = 10,
    kBalloonCityGarrison = 11,
    kBalloonForce = 12,
    kBalloonItem = 13,
    kBalloonTechnology = 14,
    kBalloonSkill = 15,
    kBalloonCityType = 16,
    kBalloonUnit = 17,
    kBalloonDesign = 18,
    kBalloonCityHisaku = 19,
    kBalloonCardSkills = 20,
    kBalloonCardTactic = 21,
    kBalloonText = 22,
    kBalloonKindCount = 23,
};

// Balloon sides: where it goes from its anchor.
enum BalloonSide : int32_t { kBalloonAbove = 0, kBalloonBelow = 1, kBalloonLeft = 2, kBalloonRight = 3 };

// The one information card of the program: a sprite on the top screen layer whose surface holds the
// card of its content kind, placed beside an anchor rectangle and kept inside the screen. The card is
// drawn only when the content changes; moving over the same thing only places it again.
class CBalloonInfo : public CQorvuSprite {
public:
    static constexpr int kTextBytes = 20;
    static constexpr int32_t kSurfaceWidth = 508;
    static constexpr int32_t kSurfaceHeight = 200;
    static constexpr uint32_t kPriority = 0x10000000;

    CBalloonInfo();
    ~CBalloonInfo() override;

    // Holds the card image sets for the balloon's life and makes the surface; 1, or 0 when the surface
    // cannot be made (the balloon then draws nothing).
    int Create(ovgl::IMemoryAllocator* allocator);
    void Release();

    void SetKind(int32_t kind) { m_kind = kind; }
    // Slot 0 or 1; any other slot is ignored.
    void SetData(int slot, const void* object);
    void Refresh();
    Size GetSize() const;
    // Beside the anchor, inside the screen.
    void Place();
    using CField::Place;

    // Kind 22: at most 20 bytes of the text, never half a character.
    void ShowText(const char* text);
    void ShowSkillLegend();
    void ShowCity(int city);
    void ShowCityPeriodA(int cityA, int cityB);
    void ShowCityPeriodB(int cityA, int cityB);
    void ShowCityGarrison(int city);
    void ShowTechnology(int technology, int force);
    void ShowSkill(int skill);
    void ShowCityType(int city);
    // The unit's set-up entry (168 bytes).
    void ShowUnit(const uint8_t* unitRecord);
    // The two card kinds also put the balloon above its anchor.
    void ShowCardSkills(int userCard);
    void ShowCardTactic(int userCard);

    // The absolute rectangle of what the balloon points at; nothing else changes.
    void SetAnchorRect(int32_t x, int32_t y, int32_t w, int32_t h) { m_anchor = Rect{x, y, w, h}; }
    CQorvuSurface* GetSurface() const { return m_surface; }
    int GetShownKind() const { return m_shownKind; }
    int GetDrawCount() const { return m_drawCount; }

    ovgl::IMemoryAllocator* m_balloonAllocator = nullptr;
    const void* m_data[2] = {};
    char m_text[kTextBytes + 1] = {};
    Rect m_anchor;
    int32_t m_offsetX = 0;
    int32_t m_offsetY = 0;
    int32_t m_kind = 0;
    int32_t m_side = kBalloonAbove;

private:
    void ShowKind(int32_t kind, const void* a, const void* b);
    void DrawCard(Size size);

    CQorvuSurface* m_surface = nullptr;
    int32_t m_shownKind = kBalloonEmpty;
    const void* m_shownData[2] = {};
    char m_shownText[kTextBytes + 1] = {};
    int32_t m_drawCount = 0; // cards drawn, so tests see a redraw
};

struct BalloonHolder {
    ovgl::IMemoryAllocator* allocator = nullptr;
    CBalloonInfo* balloon = nullptr;
};

BalloonHolder& GetBalloonHolder();
// Start-up and tests: empties the holder (without freeing) and returns it.
BalloonHolder& ResetBalloonHolder();
// When a screen family that uses balloons starts; the holder stays empty when the allocation fails.
void CreateBalloonTooltip(BalloonHolder& holder, ovgl::IMemoryAllocator* allocator);
void FreeBalloonTooltip(BalloonHolder& holder);
// None while no screen family made it.
CBalloonInfo* GetBalloonTooltip();

// As the dialog base and the balloon buttons use it: hidden when a dialog opens and closes, the
// emptied text then the button's own shown beside the button while the cursor moves over it.
void HideBalloonTooltip();
void ShowBalloonTooltip(const Rect& anchor, int32_t offsetX, int32_t offsetY, int32_t side, const char* text);
// The line of a card skill: "name:text", at most size - 1 bytes, never ending in half a character.
void JoinBalloonSkillLine(char* line, int size, const char* name, const char* text);
