#pragma once

#include <cstdint>

#include "ui/sprite/effect_anime.h"
#include "ui/view/field.h"

namespace ovgl {
class IMemoryAllocator;
}

class CQorvuSurface;

constexpr int kBirdCount = 15;
constexpr int kBirdRecordCount = 5;
constexpr int kBirdStripResource = 1338;
constexpr int kBirdFrames = 8;
constexpr int kBirdFrameSize = 36;
constexpr uint32_t kBirdPriority = 512;
constexpr int32_t kBirdLeaveDistance = 2048;

struct BirdAnimRecord {
    int32_t frames = kBirdFrames;
    int32_t w = kBirdFrameSize;
    int32_t h = kBirdFrameSize;
    int32_t columns = kBirdFrames;
    int32_t rows = 1;
    int32_t rate = 120;
    int32_t spare = 2;
};

// One bird: an effect animation that beats its wings through an 8-frame strip.
class CBirdAnime : public CEffectAnime {
public:
    CBirdAnime() { m_kind = kEffectKindNone; }
    // 0 when it has a surface or a record already; hidden and inactive in the top layer.
    int Attach(CQorvuSurface* surface, const BirdAnimRecord* record);
    // 0 without a surface or record; shown and active from the start count.
    int Start(const BirdAnimRecord* record, CQorvuSurface* surface, int32_t startCount);
    // The sprite follows the stored position less the step; the frame from the cycle counter.
    void Step(FieldPoint step, FieldPoint origin);

    int32_t m_counter = 0;
    int32_t m_cycleLength = 0;
    const BirdAnimRecord* m_record = nullptr;
};

struct BirdFlight {
    int32_t active = 0;
    int32_t x = 0, y = 0; // picture pixels
    int32_t variant = 0;
    int32_t driftPeriod = 0;
    int32_t driftPhase = 0;
};

// The birds that cross the city screen from left to right: a leader, and one time in five up to
// four followers in a V.
class BirdFlock {
public:
    ~BirdFlock() { Release(); }
    // 1 when every bird is attached; a missing strip leaves them without pixels.
    int Init(ovgl::IMemoryAllocator* allocator);
    // One frame; origin is the top-left corner of the visible part of the picture.
    void Update(FieldPoint origin);
    void Release();

    ovgl::IMemoryAllocator* m_allocator = nullptr;
    CBirdAnime m_birds[kBirdCount];
    CQorvuSurface* m_images = nullptr;
    int32_t m_imageCount = 0;
    int32_t m_frameCounter = 0;
    BirdAnimRecord m_records[kBirdRecordCount];
    FieldPoint m_origins[kBirdRecordCount] = {};
    BirdFlight m_flights[kBirdCount];
    int32_t m_count = 0;

private:
    int FreeSlot() const;
    bool StartFlight(int slot, int32_t startCount);
};

// The flock's own random source, one state for the run: s := s x 1812433253 + 12345.
uint32_t StepBirdRandom();
void ResetBirdRandom(); // tests: back to 1
