/*
 * Passes battle scenes to the installed face and keeps the rules of those it does not take.
 * QueueBattleScene stores a refused request in a fixed list, and RunUnshownSceneRules later works
 * through that list, applying a leader's fate or finishing a rout on the unit in the stored slot.
 * FinishPendingScenes has the face finish its own queue first and then runs the list.
 */
#include "battle/sim/battle_face.h"

#include "battle/sim/tactic_effects.h"
#include "battle/sim/unit_formation.h"
#include "platform/err_log_file.h"

namespace {

// Up to one scene per unit and fate at a time.
constexpr int kUnshownScenes = 64;

struct UnshownScene {
    int32_t kind;
    int32_t unitSlot;
};

IBattleFace* s_face = nullptr;
UnshownScene s_unshown[kUnshownScenes];
int s_unshownCount = 0;
int s_lossLogged = 0;

void CarryOut(const UnshownScene& scene)
{
    // The list holds a slot rather than a pointer, so the unit is looked up when the rules run; an
    // entry whose unit is not found has no effect.
    CUnitFormation* u = FindActiveBattleUnit(scene.unitSlot, GetBattleUnitManager());
    if (u == nullptr) {
        return;
    }
    switch (scene.kind) {
    case kDirectionArrest:
        ApplyLeaderFate(*u, kUnitLeaderCaptured);
        break;
    case kDirectionDeath:
        ApplyLeaderFate(*u, kUnitLeaderKilled);
        break;
    case kDirectionTettai:
        ApplyLeaderFate(*u, kUnitLeaderEscaped);
        break;
    case kDirectionKaisou:
        FinishRout(*u);
        break;
    default:
        break;
    }
}

} // namespace

IBattleFace* GetBattleFace()
{
    return s_face;
}

void SetBattleFace(IBattleFace* face)
{
    s_face = face;
}

int QueueBattleScene(int kind, int immediate, int32_t p0, int32_t p1)
{
    DirectionRequest r;
    r.kind = kind;
    r.immediate = immediate;
    r.p[0] = p0;
    r.p[1] = p1;
    if (s_face != nullptr && s_face->QueueScene(r) != 0) {
        return 1;
    }
    if (s_lossLogged == 0) {
        LogLine(s_face == nullptr ? "battle: no stage for the scenes, only their rules are carried out\n"
                                  : "battle: the scene queue is full, only the scene's rules are carried out\n");
        s_lossLogged = 1;
    }
    if (s_unshownCount >= kUnshownScenes) {
        return 0;
    }
    s_unshown[s_unshownCount++] = UnshownScene{kind, p0};
    return 1;
}

void RunUnshownSceneRules()
{
    // In the order queued, as the scenes would have finished.
    for (int i = 0; i < s_unshownCount; ++i) {
        // The count is reread on each pass, so an entry added while the rules run is still carried
        // out before the list is emptied.
        CarryOut(s_unshown[i]);
    }
    s_unshownCount = 0;
}

void FinishPendingScenes()
{
    if (s_face != nullptr) {
        s_face->FinishQueuedScenes();
    }
    RunUnshownSceneRules();
}

void ResetBattleScenes()
{
    s_unshownCount = 0;
    s_lossLogged = 0;
}
