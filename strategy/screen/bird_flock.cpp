/*
 * Moves birds across the field one unit per update and animates each from a picture strip. Flight
 * i and bird i share a slot: the flight keeps the field position and drift, while the bird shows
 * it relative to the view origin. Init attaches the sprites and has to precede Update; Release
 * undoes it so that Init can run again. Flight choices draw on one file-wide random sequence, so
 * adding or reordering a draw changes the later ones.
 */
#include "strategy/screen/bird_flock.h"

#include "blit/surface.h"
#include "platform/resources/gt4v_reader.h"
#include "platform/resources/resource_streams.h"
#include "ui/sprite/sprite_manager.h"
#include "world/random.h"

namespace {

uint32_t s_birdRandom = 1;

// The 16 bits of the next step.
int32_t NextBirdValue()
{
    // The high half is used because the low bits of such a generator repeat quickly. The result is
    // 0 to 65535, never negative, so the remainders taken from it aren't either.
    return int32_t((StepBirdRandom() >> 16) & 0xFFFF);
}

} // namespace

uint32_t StepBirdRandom()
{
    s_birdRandom = s_birdRandom * 1812433253u + 12345u;
    return s_birdRandom;
}

void ResetBirdRandom()
{
    s_birdRandom = 1;
}

int CBirdAnime::Attach(CQorvuSurface* surface, const BirdAnimRecord* record)
{
    // A set record alone counts as attached, so even a bird given a null surface refuses a second
    // Attach until both pointers are cleared.
    if (m_picture != nullptr || m_record != nullptr) {
        return 0;
    }
    m_record = record;
    m_picture = surface;
    m_sprite.SetSurface(surface, kBirdPriority, nullptr, int32_t(BlitOp::Blend));
    m_sprite.ResizeWH(record->w, record->h);
    m_sprite.SetSourceRect(Rect{0, 0, record->w, record->h});
    m_sprite.SetVisible(0);
    m_sprite.SetAlpha(255);
    m_sprite.m_desc.depthTest = 0;
    m_sprite.m_desc.depthWrite = 0;
    AddSpriteToTopScreen(&m_sprite);
    m_active = 0;
    return 1;
}

int CBirdAnime::Start(const BirdAnimRecord* record, CQorvuSurface* surface, int32_t startCount)
{
    if (m_picture == nullptr || m_record == nullptr) {
        return 0;
    }
    if (surface != m_picture) {
        m_picture = surface;
        m_sprite.m_desc.source = surface;
    }
    if (record != m_record) {
        m_record = record;
        m_sprite.ResizeWH(record->w, record->h);
        m_sprite.SetSourceRect(Rect{0, 0, record->w, record->h});
    }
    // Cycle length in steps: 12 frames at rate 200 give 60. A zero rate keeps the previous length.
    if (m_record->rate != 0) {
        m_cycleLength = int32_t(double(m_record->frames) * 1000.0 / double(m_record->rate));
    }
    m_counter = startCount;
    m_kind = kEffectKindNone;
    m_active = 1;
    m_sprite.SetVisible(1);
    return 1;
}

void CBirdAnime::Step(FieldPoint step, FieldPoint origin)
{
    // Cycle length and columns are divisors below, so zero in either ends the step here.
    if (m_active == 0 || m_cycleLength == 0 || m_record == nullptr || m_record->columns == 0) {
        return;
    }
    m_counter += 1;
    if (m_counter >= m_cycleLength) {
        m_counter -= m_cycleLength;
    }
    m_sprite.MoveXY(m_x - step.x, m_y - step.y);
    m_sprite.ResizeWH(m_record->w, m_record->h);
    // With 12 frames, a cycle of 60 and the counter at 37, this gives frame 7; with 5 columns that
    // is column 2, row 1.
    const int frame = int(double(m_record->frames) * double(m_counter) / double(m_cycleLength));
    const int column = frame % m_record->columns;
    const int row = frame / m_record->columns;
    m_sprite.SetSourceRect(
        Rect{column * m_record->w + origin.x, row * m_record->h + origin.y, m_record->w, m_record->h});
}

int BirdFlock::Init(ovgl::IMemoryAllocator* allocator)
{
    m_allocator = allocator;
    m_count = 0;
    for (BirdAnimRecord& record : m_records) {
        record = BirdAnimRecord{};
    }
    CResManFileInputStream stream;
    if (stream.Open(kBirdStripResource) != 0) {
        LoadGt4vSurfaces(&stream, &m_images, &m_imageCount, allocator);
        stream.Close();
    }
    for (CBirdAnime& bird : m_birds) {
        if (bird.Attach(m_imageCount > 0 ? &m_images[0] : nullptr, &m_records[4]) == 0) {
            return 0;
        }
    }
    return 1;
}

int BirdFlock::FreeSlot() const
{
    for (int i = 0; i < kBirdCount; ++i) {
        if (m_flights[i].active == 0) {
            return i;
        }
    }
    return -1;
}

// The caller fills the flight first, since its variant picks the record.
bool BirdFlock::StartFlight(int slot, int32_t startCount)
{
    BirdFlight& flight = m_flights[slot];
    if (m_birds[slot].Start(&m_records[flight.variant], m_imageCount > 0 ? &m_images[0] : nullptr, startCount) == 0) {
        // The slot is given back, so the count stays the number of flights in the sky.
        flight.active = 0;
        return false;
    }
    m_count += 1;
    return true;
}

void BirdFlock::Update(FieldPoint origin)
{
    m_frameCounter += 1;
    // An empty sky tries a new flight on every update; a partly filled one only every 512th, with
    // a one in three chance.
    bool spawn = m_count == 0;
    if (m_count > 0 && m_count < kBirdCount && m_frameCounter % 512 == 0) {
        spawn = NextBirdValue() % 3 == 0;
    }
    const int leader = spawn ? FreeSlot() : -1;
    if (leader != -1) {
        BirdFlight& l = m_flights[leader];
        l = BirdFlight{};
        l.active = 1;
        l.y = NextBirdValue() % 256 + origin.y + 64;
        // One in five flies level. Otherwise y shifts by one every 12 to 54 updates, down in value
        // for odd r and up for even.
        const int32_t r = NextBirdValue() % 5;
        if (r != 0) {
            l.driftPeriod = (NextBirdValue() & 7) * 6 + 12;
            l.driftPhase = r & 1;
        }
        if (StartFlight(leader, 0) && m_count < kBirdCount && NextBirdValue() % 5 == 0) {
            const int32_t spacingX = NextBirdValue() % 24 + 32;
            const int32_t spacingY = NextBirdValue() % 12 + 24;
            for (int n = 0; n < 4; ++n) {
                const int j = FreeSlot();
                if (j == -1) {
                    break;
                }
                BirdFlight& f = m_flights[j];
                // Copying the leader gives followers its variant and drift, so the group holds its
                // shape.
                f = m_flights[leader];
                const int32_t side = n % 2 + 1;
                const int32_t a = NextBirdValue() % 11;
                const int32_t b = NextBirdValue() % 11;
                f.x = f.x + 5 - a - side * spacingX;
                // The first two followers take smaller y, the last two larger, at one and two
                // spacings, all trailing in x. Jitter is at most 5 each way.
                f.y = n < 2 ? f.y + 5 - b - side * spacingY : f.y + b + side * spacingY - 5;
                if (!StartFlight(j, SeededRandom(2047, f.x, f.y, 0, 0))) {
                    break;
                }
            }
        }
    }
    for (int i = 0; i < kBirdCount; ++i) {
        BirdFlight& f = m_flights[i];
        if (f.active == 0) {
            continue;
        }
        const int32_t x = f.x + 1;
        int32_t y = f.y;
        if (f.driftPeriod != 0 && m_frameCounter % f.driftPeriod == 0) {
            y += f.driftPhase == 0 ? 1 : -1;
        }
        CBirdAnime& bird = m_birds[i];
        if (bird.m_active != 0) {
            bird.Step(FieldPoint{x - f.x, y - f.y}, m_origins[f.variant]);
        }
        f.x = x;
        f.y = y;
        bird.SetPosition(FieldPoint{x - origin.x, y - origin.y});
        // Freeing the slot and lowering the count go together, balancing the increment in
        // StartFlight.
        if (x >= origin.x + kBirdLeaveDistance) {
            bird.Stop();
            f.active = 0;
            m_count -= 1;
        }
    }
}

void BirdFlock::Release()
{
    // Sprites let go of the surfaces before the array is freed.
    for (CBirdAnime& bird : m_birds) {
        bird.Detach();
        bird.m_picture = nullptr;
        bird.m_record = nullptr;
    }
    FreeSurfaceArray(&m_images, &m_imageCount);
    for (BirdFlight& f : m_flights) {
        f = BirdFlight{};
    }
    m_count = 0;
    m_allocator = nullptr;
}
