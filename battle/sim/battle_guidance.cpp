/*
 * Queues the tutorial's directions for a sample battle: advice messages, arrows, camera moves,
 * sounds and waits, handed one by one to the battle face in playing order. A sequence tests
 * whether its first step is still due, queues its directions and closes the block. ShowAdviceStep
 * then tests each step again and marks it in shownAdviceMask, which the sequences share, so a step
 * held by two of them appears once. The opening sequence picks the advisor and clears that mask
 * before its first message. Without a battle face the steps are still marked as shown.
 */
#include "battle/sim/battle_guidance.h"

#include <climits>
#include <cstring>

#include "battle/sim/battle_face.h"
#include "battle/sim/battle_field.h"
#include "battle/sim/battle_setup.h"
#include "battle/sim/battle_state.h"
#include "battle/sim/battle_tallies.h"
#include "battle/sim/map/map_objects.h"
#include "battle/sim/map/obj_manager.h"
#include "battle/sim/unit_formation.h"
#include "blit/rect.h"
#include "world/adjust_param.h"
#include "world/district.h"
#include "world/force.h"
#include "world/person.h"
#include "world/rules/items_growth.h"
#include "world/rules/recruitment.h"

namespace {

// Without a stage the guidance shows nothing; a full queue drops the scene.
void QueueGuideScene(int kind, int32_t p0, int32_t p1, int32_t p2)
{
    // Only the first three parameters are filled here; an arrow needs the whole block and goes
    // through QueueArrow.
    DirectionRequest r;
    r.kind = kind;
    r.p[0] = p0;
    r.p[1] = p1;
    r.p[2] = p2;
    if (IBattleFace* face = GetBattleFace()) {
        face->QueueScene(r);
    }
}

constexpr int kFirstSpecialMap = 45;
constexpr int kLastSpecialMap = 47;
// Steps 45 and 46 are marked shown without a message of their own.
constexpr int kLastMarkOnlyStep = 46;
// Queued both when the battle ends and after a finishing direction; its mask bit lets the first of
// the two win.
constexpr int kWithdrawStep = 29;
constexpr int kGuideSound = 13;
constexpr int kEngagementSound = 22;
constexpr int kArrowMs = 2000;
constexpr int kCameraMs = 1000;
constexpr int kLeaderOnlyCameraMs = 500;
// Positions count 1/1024 battle units, so this is 168960 / 1024 = 165 units along x.
constexpr int32_t kEngagementArrowOffset = 168960;
// This and the next are indices for GetAdjustParamValue, not the cap and the divisor themselves.
constexpr int kParamCompatibilityCap = 376;
constexpr int kParamCompatibilityDivisor = 377;

// Steps 33 to 46: {mouse city, mouse special, touch city, touch special}.
// clang-format off
constexpr int kLateSteps[kAdviceSteps - 33][4] = {
    {6404, 6424, 6406, 6426}, {6405, 6425, 6407, 6427}, {6408, 6428, 6409, 6429},
    {6410, 6430, 6411, 6431}, {6412, 6432, 6412, 6432}, {6413, 6433, 6414, 6434},
    {6415, 6435, 6416, 6436}, {6417, 6437, 6418, 6438}, {6419, 6439, 6420, 6440},
    {6422, 6442, 6422, 6442}, {6423, 6443, 6423, 6443}, {6421, 6441, 6421, 6441},
    {6446, 6446, 6446, 6446}, {6450, 6450, 6450, 6450},
};
// clang-format on

bool IsOnline(const BattleState* s)
{
    return s->mode == kBattleModeOnline1 || s->mode == kBattleModeOnline2;
}

// The gone flags and the bound entry are tested before the leader is read, so a person whose units
// have all left the battle does not count.
bool LeadsUnitInBattle(int person)
{
    for (PooledNode* n = GetBattleUnitManager()->allUnits.First(); n != nullptr; n = n->next) {
        const CUnitFormation* u = static_cast<const CUnitFormation*>(n->object);
        if (u != nullptr && u->IsInUse() && (u->flags & kUnitGoneMask) == 0 && u->entry.IsBound() &&
            u->GetLeaderPersonId() == person) {
            return true;
        }
    }
    return false;
}

} // namespace

// Steps 0 to 32 have one message per map kind and ignore touch: step 5 is 6343 on a city map and
// 6376 on a special one. Later steps read the table: step 34 with touch on a special map is row 1,
// column 2 + 1, which gives 6427.
int GetAdviceMessageId(int step, int touch, int specialMap)
{
    if (step < 0 || step >= kAdviceSteps) {
        return -1;
    }
    if (step <= 32) {
        return (specialMap != 0 ? 6371 : 6338) + step;
    }
    return kLateSteps[step - 33][(touch != 0 ? 2 : 0) + (specialMap != 0 ? 1 : 0)];
}

int IsGuidanceOn(const BattleState* s)
{
    // A null state answers 0, and IsAdviceStepDue relies on this before it reads the mask.
    return s != nullptr && s->sampleFlag != 0 && !IsOnline(s) && s->tutorialSwitch != 0 ? 1 : 0;
}

int IsAdviceStepDue(const BattleState* s, int step)
{
    if (IsGuidanceOn(s) == 0 || step < 0 || step >= kAdviceSteps) {
        return 0;
    }
    return (s->shownAdviceMask >> step) & 1u ? 0 : 1;
}

// The due test also covers the switch and the step range, so callers may ask for a step without
// testing it first. The bit is set whether or not a battle face takes the message.
int ShowAdviceStep(BattleState* s, int step, int guideImage)
{
    if (IsAdviceStepDue(s, step) == 0) {
        return -1;
    }
    // The one is widened before the shift, because steps from 32 up do not fit a 32-bit value.
    s->shownAdviceMask |= uint64_t(1) << step;
    const bool special = s->mapId >= kFirstSpecialMap && s->mapId <= kLastSpecialMap;
    const int id = GetAdviceMessageId(step, s->touchOperation, special ? 1 : 0);
    if (step != kLastMarkOnlyStep - 1 && step != kLastMarkOnlyStep) {
        QueueGuideScene(kDirectionMsgAdvice, id, special ? 1 : 0, guideImage);
    }
    return id;
}

// Nine bytes or fewer are copied whole. Five double-byte characters make 10 bytes: the loop takes
// four, stops at 8 because the fifth would end at 10, and the ellipsis follows there. The capacity
// must be at least 3, since the suffix and its terminator are written in every case.
void FormatArmyAddress(const char* name, char* out, int capacity)
{
    // A long army name keeps 9 bytes, never half a double-byte character, and gets an ellipsis.
    char shortened[32] = {};
    const int length = int(std::strlen(name));
    if (length < 10) {
        std::memcpy(shortened, name, size_t(length));
    } else {
        int i = 0;
        while (i < 9) {
            const uint8_t c = uint8_t(name[i]);
            // These two ranges are the Shift-JIS lead bytes; such a byte takes the next one with
            // it.
            const int w = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC) ? 2 : 1;
            if (i + w > 9) {
                break;
            }
            i += w;
        }
        std::memcpy(shortened, name, size_t(i));
        std::memcpy(shortened + i, "…", sizeof("…") - 1);
    }
    const int n = int(std::strlen(shortened));
    const int keep = n < capacity - 3 ? n : capacity - 3;
    std::memcpy(out, shortened, size_t(keep < 0 ? 0 : keep));
    std::memcpy(out + (keep < 0 ? 0 : keep), "殿", 3); // two bytes and the terminator
}

// The mark is replaced by splicing, not by a format call, so other percent signs in the message
// stay as they are. When the address cannot be filled in or does not fit, the raw text comes back,
// so the caller must use the returned pointer and not its buffer.
const char* FormatAdviceText(const BattleState* s, int messageId, int nameFlag, char* buffer, int capacity)
{
    IBattleFace* face = GetBattleFace();
    const char* text = face != nullptr ? face->MessageText(messageId) : nullptr;
    if (text == nullptr) {
        return "";
    }
    if (nameFlag == 0 || s == nullptr || s->setup == nullptr || s->playerArmy < 0 || buffer == nullptr) {
        return text;
    }
    const char* mark = std::strstr(text, "%s");
    if (mark == nullptr) {
        return text;
    }
    char address[40] = {};
    FormatArmyAddress(s->setup->GetArmyName(s->playerArmy), address, int(sizeof(address)));
    const size_t head = size_t(mark - text);
    const size_t tail = std::strlen(mark + 2);
    // Equality fails too, because the terminator needs one more byte: 10 + 8 + 20 = 38 characters
    // need a capacity of 39.
    if (head + std::strlen(address) + tail >= size_t(capacity)) {
        return text;
    }
    std::memcpy(buffer, text, head);
    std::strcpy(buffer + head, address);
    std::strcat(buffer, mark + 2);
    return buffer;
}

// Scores each available person of the ruler's district by intelligence less a compatibility gap.
// Outside army battles only the advisor is set, and the stored ruler keeps its earlier value.
int PickBattleAdvisor(BattleState* s, int onlyUnitLeaders)
{
    if (s->mode != kBattleModeArmy) {
        s->advisor = kAdvisorOutsideArmyBattles;
        return s->advisor;
    }
    // Set before the search, so that no ruler and no fitting candidate both end with this value.
    s->advisor = kNoAdvisorId;
    s->playerRuler = -1;
    // With several player forces the one with the lowest index supplies the ruler.
    for (int f = 0; f < kForceCount; ++f) {
        const CForce* force = GetForce(f);
        if (force != nullptr && force->IsPlayer()) {
            s->playerRuler = force->GetRulerId();
            break;
        }
    }
    const CPerson* ruler = s->playerRuler >= 0 ? GetPerson(s->playerRuler) : nullptr;
    if (ruler == nullptr) {
        return s->advisor;
    }
    // One shared buffer with room for every person; the function must not be entered again while
    // it runs.
    static int candidates[kPersonCount];
    int n = 0;
    CollectAvailablePersonsOfDistrict(ruler->GetDistrictIndex(), &n, candidates);
    // A parameter of 0 or less would otherwise divide by zero or turn the gap around.
    const int divisor = MaxInt(1, GetAdjustParamValue(kParamCompatibilityDivisor));
    // The lowest possible start lets a candidate with a negative score still be chosen.
    int64_t best = INT64_MIN;
    for (int i = 0; i < n; ++i) {
        const CPerson* c = GetPerson(candidates[i]);
        if (c == nullptr || c->GetId() == s->playerRuler || speech::SpeaksDownTo(c->GetId(), s->playerRuler)) {
            continue;
        }
        const int style = c->GetSpeechStyle();
        if (style == 2 || style == 15 || style == 16) {
            continue;
        }
        if (onlyUnitLeaders != 0 && !LeadsUnitInBattle(c->GetId())) {
            continue;
        }
        // With a divisor of 5 and a cap of 20, a distance of 75 costs 15 points and one of 200
        // costs 20.
        const int gap =
            MinInt(GetAdjustParamValue(kParamCompatibilityCap), c->GetCompatibilityDistance(ruler) / divisor);
        // The factor keeps intelligence ahead of rank: 80 less a gap of 10 gives 70000, and rank
        // index 3 lowers it to 69915, still above the 69000 of the next point down. A rank index
        // of -1 loses nothing.
        int64_t score = int64_t(c->GetIntelligence() - gap) * 1000;
        const int rank = c->GetRankIndex();
        if (rank != -1) {
            score -= rank + 82;
        }
        // On equal scores the candidate collected first stays.
        if (score > best) {
            best = score;
            s->advisor = c->GetId();
        }
    }
    return s->advisor;
}

namespace {

void Wait(int ms)
{
    QueueGuideScene(kDirectionWait, ms, 0, 0);
}

void Sound(int id)
{
    QueueGuideScene(kDirection2DSE, id, 0, 0);
}

// Closes a run of directions. The opening guidance does this twice and so forms two blocks.
void EndBlock()
{
    QueueGuideScene(kDirectionResumption, 0, 0, 0);
}

void QueueArrow(const int32_t block[kDirectionParams])
{
    DirectionRequest r;
    r.kind = kDirectionEffectArrow;
    for (int i = 0; i < kDirectionParams; ++i) {
        r.p[i] = block[i];
    }
    if (IBattleFace* face = GetBattleFace()) {
        face->QueueScene(r);
    }
}

// An arrow at a battle position (screen 0) or a screen point (screen 1); nothing off the screen.
void Arrow(int32_t x, int32_t y, int screen)
{
    // A missing anchor arrives here as (-1, -1), so its arrow is dropped while the message beside
    // it still goes out.
    if (x < 0 || y < 0) {
        return;
    }
    // The second point stays at -1 for a single arrow; RunTacticGuidance fills it to mark two
    // places at once.
    const int32_t block[kDirectionParams] = {x, y, -1, -1, screen, 1, 0, kArrowMs};
    QueueArrow(block);
}

void ArrowAt(FieldPoint p)
{
    Arrow(p.x, p.y, 1);
}

void ArrowAtPosition(BattlePoint p)
{
    Arrow(p.x, p.y, 0);
}

// The camera point is worked out when the move is queued, not when it plays. Without a battle face
// the zeros go nowhere, because the queueing drops the scene too.
void CameraTo(BattlePoint p)
{
    int32_t x = 0, y = 0;
    if (IBattleFace* face = GetBattleFace()) {
        face->CameraPointFor(p, &x, &y);
    }
    QueueGuideScene(kDirectionCameraMove, x, y, kCameraMs);
}

// The output is left untouched when the answer is false, so callers use it only inside their test.
bool HeadquartersPosition(int side, BattlePoint* out)
{
    IBtlFocusableObj* hq = GetBattleField().GetHeadquartersObject(side & 1);
    if (hq == nullptr) {
        return false;
    }
    hq->GetPosition(out);
    return true;
}

// (-1, -1) when the anchor's window is not up.
FieldPoint PlayerAnchor(int anchor)
{
    FieldPoint p{-1, -1};
    IBattleFace* face = GetBattleFace();
    // A failed query gives a fresh (-1, -1), whatever it may have written into the point.
    return face != nullptr && face->GetTutorialPoint(anchor, &p) != 0 ? p : FieldPoint{-1, -1};
}

// The totals window's centre and a point in its lower part.
FieldPoint TotalsAnchor(int lower)
{
    return PlayerAnchor(lower != 0 ? kAnchorTotalsLower : kAnchorTotals);
}

CUnitFormation* FirstUnitOfSide(int side)
{
    for (PooledNode* n = GetSideUnitList(side)->First(); n != nullptr; n = n->next) {
        CUnitFormation* u = static_cast<CUnitFormation*>(n->object);
        if (u != nullptr && u->IsActive()) {
            return u;
        }
    }
    return nullptr;
}

} // namespace

void StartTutorialGuidance(BattleState* s)
{
    // Step 0 doubles as the mark that the opening has run, so a second call does nothing.
    if (IsGuidanceOn(s) == 0 || (s->shownAdviceMask & 1u) != 0) {
        return;
    }
    PickBattleAdvisor(s, 0);
    // Steps shown before the opening become due again; step 0 is marked anew a few lines below.
    s->shownAdviceMask = 0;
    const int view = GetViewingSide(s) & 1;
    Wait(200);
    Sound(kGuideSound);
    ShowAdviceStep(s, 0, -1);
    ShowAdviceStep(s, 30, -1);
    ArrowAt(TotalsAnchor(0));
    ShowAdviceStep(s, 31, -1);
    ArrowAt(TotalsAnchor(1));
    ShowAdviceStep(s, 32, -1);
    EndBlock();
    BattlePoint hq;
    // Without a headquarters object only the camera move and the arrow fall away; the message is
    // still shown.
    if (HeadquartersPosition(view, &hq)) {
        CameraTo(hq);
        Wait(200);
        ArrowAtPosition(hq);
    }
    ShowAdviceStep(s, 1, -1);
    if (HeadquartersPosition(1 - view, &hq)) {
        CameraTo(hq);
        Wait(200);
    }
    ShowAdviceStep(s, 2, -1);
    Wait(200);
    if (const CUnitFormation* u = FirstUnitOfSide(view)) {
        ArrowAtPosition(u->Position());
    }
    ShowAdviceStep(s, 33, -1);
    // The guide image follows the input: 26 for touch, 25 for the mouse.
    ShowAdviceStep(s, 34, s->touchOperation != 0 ? 26 : 25);
    EndBlock();
}

// Only step 6 decides whether the sequence runs. Steps 9, 11 and 27 are tested one by one as they
// are shown.
void RunTacticGuidance(BattleState* s)
{
    if (IsAdviceStepDue(s, 6) == 0) {
        return;
    }
    const FieldPoint tab = PlayerAnchor(kAnchorFirstFace);
    FieldPoint second{-1, -1};
    IBattleFace* face = GetBattleFace();
    // Both points must be on screen; with only one of them the arrow is left out and the message
    // stands alone.
    if (tab.x >= 0 && face != nullptr && face->GetTutorialPoint(kAnchorSecondSlot, &second) != 0) {
        // The first two slots of the page.
        const int32_t block[kDirectionParams] = {tab.x, tab.y, second.x, second.y, 3, 1, 0, kArrowMs};
        QueueArrow(block);
    }
    ShowAdviceStep(s, 6, -1);
    ArrowAt(PlayerAnchor(kAnchorPlan));
    ShowAdviceStep(s, 9, -1);
    ShowAdviceStep(s, 11, 31);
    ShowAdviceStep(s, 27, 32);
    EndBlock();
}

void RunEngagementGuidance(BattleState* s, BattlePoint place)
{
    if (IsAdviceStepDue(s, 14) == 0) {
        return;
    }
    CameraTo(place);
    ArrowAtPosition(place);
    Sound(kEngagementSound);
    ShowAdviceStep(s, 14, -1);
    ArrowAtPosition(BattlePoint{place.x + kEngagementArrowOffset, place.y});
    ShowAdviceStep(s, 15, -1);
    EndBlock();
}

void RunPlanReadyGuidance(BattleState* s)
{
    if (IsAdviceStepDue(s, 16) == 0) {
        return;
    }
    ArrowAt(PlayerAnchor(kAnchorGauge));
    Sound(kGuideSound);
    ShowAdviceStep(s, 16, -1);
    ArrowAt(PlayerAnchor(kAnchorPlan));
    Sound(kGuideSound);
    ShowAdviceStep(s, 17, -1);
    EndBlock();
}

// The steps play in the order written, not by number: 39 and 40 come between 19 and 20.
void RunSelectionHelpGuidance(BattleState* s)
{
    if (IsAdviceStepDue(s, 18) == 0) {
        return;
    }
    ShowAdviceStep(s, 18, -1);
    ArrowAt(PlayerAnchor(kAnchorFirstFace));
    ShowAdviceStep(s, 19, -1);
    ShowAdviceStep(s, 39, -1);
    ShowAdviceStep(s, 40, -1);
    ShowAdviceStep(s, 20, -1);
    ArrowAt(PlayerAnchor(kAnchorFirstTab));
    ShowAdviceStep(s, 41, -1);
    EndBlock();
}

void RunCommandWindowGuidance(BattleState* s, int32_t controlX, int32_t controlY)
{
    if (IsAdviceStepDue(s, 21) == 0) {
        return;
    }
    Sound(kGuideSound);
    ShowAdviceStep(s, 21, -1);
    // RunAfterDirectionGuidance passes an anchor that may be (-1, -1); the steps then appear
    // without an arrow.
    Arrow(controlX, controlY, 1);
    ShowAdviceStep(s, 22, 34);
    EndBlock();
}

void RunTargetAttackGuidance(BattleState* s, BattlePoint target)
{
    if (IsAdviceStepDue(s, 25) == 0) {
        return;
    }
    Sound(kGuideSound);
    CameraTo(target);
    ArrowAtPosition(target);
    // Steps 25 and 13 look at each other: whichever comes first brings its extra help, 44 here and
    // 28 in RunUnitBrokenGuidance, and the later one goes without.
    if (ShowAdviceStep(s, 25, -1) >= 0 && IsAdviceStepDue(s, 13) != 0) {
        ShowAdviceStep(s, 44, 33);
    }
    EndBlock();
}

void RunCaptureGuidance(BattleState* s)
{
    if (IsAdviceStepDue(s, 26) == 0) {
        return;
    }
    Sound(kGuideSound);
    ShowAdviceStep(s, 26, -1);
    ShowAdviceStep(s, 42, -1);
    ShowAdviceStep(s, 43, -1);
    ShowAdviceStep(s, 44, 33);
    EndBlock();
}

void RunSightingGuidance(BattleState* s, BattlePoint unit)
{
    if (IsAdviceStepDue(s, 3) == 0) {
        return;
    }
    CameraTo(unit);
    ArrowAtPosition(unit);
    Sound(kEngagementSound);
    ShowAdviceStep(s, 3, -1);
    ShowAdviceStep(s, 36, -1);
    Sound(kGuideSound);
    ShowAdviceStep(s, 4, -1);
    ShowAdviceStep(s, 37, 27);
    EndBlock();
}

// The two parts are independent. A first selection of three units queues both blocks, and a later
// pair still brings the help when step 23 was shown for a single unit.
void RunSelectionGuidance(BattleState* s, BattlePoint firstSelected, int selectedCount)
{
    if (selectedCount <= 0) {
        return;
    }
    if (IsAdviceStepDue(s, 23) != 0) {
        CameraTo(firstSelected);
        Sound(kGuideSound);
        ShowAdviceStep(s, 23, -1);
        ShowAdviceStep(s, 35, s->touchOperation != 0 ? 29 : 28);
        EndBlock();
    }
    if (selectedCount >= 2) {
        RunSelectionHelpGuidance(s);
    }
}

void RunFirstMoveGuidance(BattleState* s, BattlePoint firstUnit)
{
    if (IsAdviceStepDue(s, 5) == 0) {
        return;
    }
    CameraTo(firstUnit);
    Sound(kGuideSound);
    ShowAdviceStep(s, 5, -1);
    // Only touch operation has a guide image here; the mouse passes -1 like the plain steps.
    ShowAdviceStep(s, 38, s->touchOperation != 0 ? 30 : -1);
    EndBlock();
}

void RunFortGuidance(BattleState* s, BattlePoint fort)
{
    // Runs before the test of step 10, so the tactic guidance can appear even when the fort's own
    // step was shown before.
    RunTacticGuidance(s);
    if (IsAdviceStepDue(s, 10) == 0) {
        return;
    }
    CameraTo(fort);
    ArrowAtPosition(fort);
    Sound(kGuideSound);
    ShowAdviceStep(s, 10, -1);
    EndBlock();
}

void RunFortGuidanceAt(BattleState* s, int fortIndex)
{
    // An index without a fort queues nothing, not even the tactic guidance.
    if (const CBtlObjFort* fort = GetFortByIndex(fortIndex)) {
        BattlePoint at;
        fort->GetPosition(&at);
        RunFortGuidance(s, at);
    }
}

void RunUnitBrokenGuidance(BattleState* s)
{
    if (IsAdviceStepDue(s, 13) == 0) {
        return;
    }
    Sound(kGuideSound);
    ShowAdviceStep(s, 13, -1);
    if (IsAdviceStepDue(s, 25) != 0) {
        ShowAdviceStep(s, 28, 33);
    }
    EndBlock();
}

void RunLeaderOnlyGuidance(BattleState* s, BattlePoint unit)
{
    if (IsAdviceStepDue(s, 12) == 0) {
        return;
    }
    int32_t x = 0, y = 0;
    if (IBattleFace* face = GetBattleFace()) {
        face->CameraPointFor(unit, &x, &y);
    }
    // Queued directly because CameraTo has a fixed duration of 1000 ms and this move takes 500.
    QueueGuideScene(kDirectionCameraMove, x, y, kLeaderOnlyCameraMs);
    Sound(kGuideSound);
    ShowAdviceStep(s, 12, -1);
    EndBlock();
}

void RunBattleEndGuidance(BattleState* s)
{
    // A single message without a closing block; ShowAdviceStep makes the due test itself.
    ShowAdviceStep(s, kWithdrawStep, -1);
}

void RunAfterDirectionGuidance(BattleState* s)
{
    if (IsGuidanceOn(s) == 0) {
        return;
    }
    // After the main army's withdrawal the command and capture help is passed over, but the
    // closing step is still shown.
    if (GetBattleTallies().mainArmyWithdrew == 0) {
        const FieldPoint delegation = PlayerAnchor(kAnchorDelegation);
        RunCommandWindowGuidance(s, delegation.x, delegation.y);
        RunCaptureGuidance(s);
    }
    ShowAdviceStep(s, kWithdrawStep, -1);
}
