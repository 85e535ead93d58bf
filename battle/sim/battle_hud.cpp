/*
 * Picks image ids for unit markers and route arrows, the pulse of the pause picture and the music
 * branch. The image functions depend on their arguments alone. The music follows the battle state
 * frame by frame: UpdateBattleMusic compares the chosen track with the active secret plans, and
 * SetBgmBranch passes on changes only.
 */
#include "battle/sim/battle_hud.h"

#include "battle/sim/battle_scene.h"
#include "battle/sim/battle_state.h"
#include "sound/sound_front.h"
#include "sound/sound_manager.h"
#include "world/city.h"
#include "world/record_bits.h"

namespace {

constexpr int kMarkerTableSize = kUnitMarkerCategories * kUnitMarkerKinds * 2;
constexpr int kCategoryMarkerBase[kUnitMarkerCategories] = {2680, 2672, 2664, 2688};
constexpr int kFirstSpecialMap = 45;
constexpr int kBranchDefending = 6;
constexpr int kBranchViewerPlan = 9;
constexpr int kBranchOtherPlan = 7;
constexpr int kTrackViewerPlan = 38;
constexpr int kTrackOtherPlan = 39;

// Branches by battlefield: the special maps, else the music value of the city the map is of.
int FieldBranch(const BattleState* s, int current)
{
    if (GetViewingSide(s) == 1) {
        return kBranchDefending;
    }
    // Maps 45, 46 and 47 give branches 1, 3 and 5.
    if (s->mapId >= kFirstSpecialMap && s->mapId <= kFirstSpecialMap + 2) {
        return 1 + 2 * (s->mapId - kFirstSpecialMap);
    }
    if (const CCity* city = FindBattleMapCity(s->mapId)) {
        return int(CRecordView(city->GetRecord()).Bits(6, 0, 4));
    }
    return current;
}

} // namespace

int GetUnitMarkerImage(int category, int kind, int flag)
{
    // Entry (category x 4 + kind) x 2 + flag; kind 4 reads the next category's first pair, and
    // past the last category there is no entry.
    const int entry = (category * kUnitMarkerKinds + kind) * 2 + (flag != 0 ? 1 : 0);
    if (category < 0 || kind < 0 || entry < 0 || entry >= kMarkerTableSize) {
        return -1;
    }
    // Category 1, kind 2 with the flag is entry 13: block 13 / 8 = 1, offset 5, image 2672 + 5 =
    // 2677.
    const int c = entry / (kUnitMarkerKinds * 2);
    return kCategoryMarkerBase[c] + entry % (kUnitMarkerKinds * 2);
}

int GetRouteArrowImage(int dx, int dy)
{
    static constexpr int kArrows[9] = {10, 11, 12, 9, 7, 13, 8, 7, 14};
    auto clamp = [](int v) { return v < 0 ? 0 : (v > 2 ? 2 : v); };
    // Rows go by dx and columns by falling dy: (1, -1) reads index 2 + 2 x 3 = 8, image 14.
    return kArrows[clamp(1 - dy) + clamp(dx + 1) * 3];
}

int GetPausePictureOpacity(uint32_t lastTickTime)
{
    const int m = int(lastTickTime % 1000u);
    // Both halves meet at 255: 0 ms gives 127, 250 ms 191, 500 ms 255.
    return m < 500 ? 127 + m * 256 / 1000 : 127 + (1000 - m) * 256 / 1000;
}

void SetBgmBranch(BattleState* s, int key)
{
    if (s->musicBranchKey == key) {
        return;
    }
    // Stored even without a sound manager, so the same key is not passed on later.
    s->musicBranchKey = key;
    if (CSoundManager* sound = GetSoundManager()) {
        sound->SetBgmBranchKey(key);
    }
}

void UpdateBattleMusic(BattleState* s)
{
    if (s->directionRunning == 1) {
        return;
    }
    const int view = GetViewingSide(s) & 1;
    const bool viewerPlan = s->activePlan[view] >= 0;
    const bool otherPlan = s->activePlan[1 - view] >= 0;
    const int track = ChooseBattleBgm(s);
    // A plan track whose own plan has ended moves to the other side's branch. While both plans
    // run, the branch stays.
    if (track == kTrackViewerPlan && !viewerPlan && otherPlan) {
        SetBgmBranch(s, kBranchOtherPlan);
    } else if (track == kTrackOtherPlan && viewerPlan && !otherPlan) {
        SetBgmBranch(s, kBranchViewerPlan);
    } else if (!viewerPlan && !otherPlan) {
        SetBgmBranch(s, FieldBranch(s, s->musicBranchKey));
    }
}
