#pragma once

#include <cstdint>

#include "blit/rect.h"
#include "ui/sprite/sprite.h"

namespace ovgl {
class IMemoryAllocator;
}

class CQorvuSurface;
class EventPortraitLayer;

constexpr int kEffectTypeCount = 18;
constexpr int kEffectSlots = 5;

// One row of the effect table: size, images, loop images, frame or fade time, loop.
struct EffectType {
    int w, h;
    int firstImage, lastImage;
    int loopFirst, loopLast;
    int timeMs;
    int loop;
};
extern const EffectType kEffectTypes[kEffectTypeCount];

enum EffectState : int { kEffectShown = 0, kEffectFadingIn = 1, kEffectFadingOut = 2 };

// Up to five animated effects above the scene: frame strips, fades, the sliding banner and the
// marks that bob beside a portrait.
class EventEffectLayer {
public:
    struct Effect {
        int type = -1; // -1 free
        int state = kEffectShown;
        int frame = 0; // image shown, from firstImage
        uint32_t elapsed = 0;
        uint32_t frameTime = 0;
        int partner = -1;      // the other slot of type 16
        bool follower = false; // the second slot of type 16: drawn and freed with the first
        int bobs = 0;          // types 5-7: legs moved
        int alpha = 255;
        Rect rect{0, 0, 0, 0};
        Rect home{0, 0, 0, 0};
        CQorvuSprite sprite;
        CQorvuSurface* surface = nullptr;
    };

    // allocator null: the root allocator; portraits place types 5-7 (null: centred).
    explicit EventEffectLayer(ovgl::IMemoryAllocator* allocator = nullptr, EventPortraitLayer* portraits = nullptr);
    ~EventEffectLayer();
    EventEffectLayer(const EventEffectLayer&) = delete;
    EventEffectLayer& operator=(const EventEffectLayer&) = delete;

    // Types outside 0-17 do nothing; type 16 takes two slots or none; type 10 brings type 17.
    void StartEffect(int type, int person);
    // Type 10 ends 17 too.
    void EndEffect(int type);
    void StopEffects();
    void Update(uint32_t ms);
    bool IsBusy() const;
    // Effects of types 0, 1, 11, 12, 13 and 15 darken the screen behind them.
    int CountDimRequests() const;
    const Effect& GetEffect(int slot) const { return m_effects[slot]; }
    int CountEffects(int type) const;
    // The standard picture area, centred on the screen.
    static Rect PictureArea();

private:
    int FreeSlot(int after) const;
    void Begin(int slot, int type, int person);
    void Free(Effect& e);
    void Draw(Effect& e);
    void Place(Effect& e);

    ovgl::IMemoryAllocator* m_allocator;
    EventPortraitLayer* m_portraits;
    Effect m_effects[kEffectSlots];
    bool m_imageSetsHeld = false;
};
