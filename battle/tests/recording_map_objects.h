/*
 * Lets map objects run in a test without a screen, sound or a full battle. Calls that show or
 * change something are appended to public vectors for the test to read afterwards, while queries
 * are answered from public fields the test fills beforehand. The two halves are not linked: a
 * recorded loss or release does not alter later answers.
 */
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "battle/sim/map/map_object_port.h"

// The map objects' port for tests: records what the objects show and play and answers from what
// the test sets (the screen point, the sounds' state, the units in the slots). Installed for the
// holder's life; the none port again after.
class CRecordingMapObjects final : public IMapObjectPort {
public:
    struct Effect {
        int kind;
        BattlePoint position;
    };
    struct Marker {
        int captured;
        BattlePoint screen;
    };

    CRecordingMapObjects() { SetMapObjectPort(this); }
    // Goes back to the none port, not to whatever was installed before, so the lives of two
    // recorders must not overlap: the first to end would cut off the other.
    ~CRecordingMapObjects() override { SetMapObjectPort(nullptr); }
    // The port keeps this object's address. A copy would also reset the port when destroyed, while
    // the original is still in use.
    CRecordingMapObjects(const CRecordingMapObjects&) = delete;
    CRecordingMapObjects& operator=(const CRecordingMapObjects&) = delete;

    CEffectAnime* StartEffect(int kind, BattlePoint position, int) override
    {
        effects.push_back({kind, position});
        // There is no animation behind the record, so the handle is null, and HasEffectEnded
        // reports it as over at the first query.
        return nullptr;
    }
    bool HasEffectEnded(const CEffectAnime*) override { return true; }
    void MoveEffect(CEffectAnime*, BattlePoint, int) override {}
    void PlaySoundAt(int id, BattlePoint) override { sounds.push_back(id); }
    void PlaySound(int id) override { sounds.push_back(id); }
    uint32_t StartLoopSoundAt(int id, BattlePoint) override
    {
        loops.push_back(id);
        // The size after the push serves as the ticket: the first loop gets 1, the second 2. That
        // keeps 0 free to mean no sound.
        return uint32_t(loops.size());
    }
    // One switch answers for all loops. Releasing a ticket does not turn it off; a test ends the
    // loops by clearing loopPlaying.
    bool IsSoundPlaying(uint32_t sound) override { return sound != 0 && loopPlaying; }
    int GetSoundPlayedMs(uint32_t sound) override { return sound != 0 ? loopPlayedMs : 0; }
    void ReleaseSound(uint32_t sound, int) override
    {
        // Ticket 0 is skipped, so the record holds real tickets only. A ticket released twice
        // shows up twice.
        if (sound != 0) {
            released.push_back(sound);
        }
    }
    // Until a screen point is set, the map position itself comes back as the screen position.
    BattlePoint ToScreen(BattlePoint position, int) override { return screenPointSet ? screenPoint : position; }
    void MarkMinimap(BattlePoint position) override { minimapMarks.push_back(position); }
    void ShowFortMarker(int captured, BattlePoint screen) override { markers.push_back({captured, screen}); }
    void AddStrongpoint(int side, int delta) override { strongpoints.emplace_back(side, delta); }
    void OnFortTakenByPlayer(int fortIndex) override { fortsTakenByPlayer.push_back(fortIndex); }
    int GetSiegeUnit(int unitIndex, SiegeUnitFacts* out) override
    {
        const auto it = units.find(unitIndex);
        // An index the test did not fill counts as an empty slot: the answer is 0 and *out stays
        // untouched.
        if (it == units.end()) {
            return 0;
        }
        *out = it->second;
        return 1;
    }
    int32_t ApplyTroopLoss(int unitIndex, int32_t loss) override
    {
        losses.emplace_back(unitIndex, loss);
        // Reports the full loss as applied, with no cap at the unit's strength. The entry in units
        // keeps its facts, so a test that wants a weakened unit must edit it there.
        return loss;
    }
    void AddSideTally(int side, int32_t casualties, int destroyed) override
    {
        tallies.push_back({side, casualties, destroyed});
    }
    // The cast turns -1 into a huge number, so one comparison guards both ends of the array.
    int32_t GetReserveTroops(int side) override { return unsigned(side) < 2u ? reserveTroops[side] : 0; }
    void LaunchProjectile(int kind, BattlePoint, BattlePoint, int) override { projectiles.push_back(kind); }

    // Answers.
    bool screenPointSet = false;
    BattlePoint screenPoint{};
    // From here on every object lands on the same screen point, wherever it stands on the map.
    // Clearing screenPointSet undoes it.
    void PlaceEverythingAt(BattlePoint screen)
    {
        screenPointSet = true;
        screenPoint = screen;
    }
    bool loopPlaying = true;
    int loopPlayedMs = 0;
    std::map<int, SiegeUnitFacts> units;
    int32_t reserveTroops[2] = {};

    // Records.
    std::vector<Effect> effects;
    std::vector<int> sounds; // plain and placed, in order
    std::vector<int> loops;  // the loops started; the ticket is the loop's number from 1
    std::vector<uint32_t> released;
    std::vector<BattlePoint> minimapMarks;
    std::vector<Marker> markers;
    std::vector<std::pair<int, int>> strongpoints;
    std::vector<int> fortsTakenByPlayer;
    std::vector<std::pair<int, int32_t>> losses;
    struct Tally {
        int side;
        int32_t casualties;
        int destroyed;
    };
    std::vector<Tally> tallies;
    std::vector<int> projectiles;
};
