/*
 * Decides whether a force may use one of its secret strategies, marks the cities a strategy
 * reaches, and carries the strategy out with its movie, sounds and messages. Reach starts from the
 * force's cities that hold a scheme facility: a shared walk over their hostile neighbours feeds
 * the marks, the effect messages and the choice of sound. Carrying out plays the player's movie,
 * announces the effect, makes the strategy active, takes it from those the force holds and, for
 * other forces, shows a card on the main screen. The refusal text and the movie player are
 * file-wide state that outlives each call.
 */
#include "strategy/commands/hisaku_use.h"

#include <algorithm>

#include "game/main_screen.h"
#include "game/main_screen_control.h"
#include "ovgl/system.h"
#include "sound/hisaku_gate_window.h"
#include "sound/person_voice.h"
#include "sound/sound_front.h"
#include "strategy/commands/command_reason.h"
#include "ui/draw/hisaku_card.h"
#include "ui/message/message_request.h"
#include "ui/sprite/image_sprite.h"
#include "ui/sprite/sprite_manager.h"
#include "ui/view/display_manager.h"
#include "ui/widget/message_window.h"
#include "world/action_unit.h"
#include "world/city.h"
#include "world/force.h"
#include "world/hisaku_ids.h"
#include "world/house.h"
#include "world/person.h"
#include "world/reference_tables.h"
#include "world/rules/items_growth.h"
#include "world/rules/recruitment.h"
#include "world/sort.h"
#include "world/world_links.h"

namespace {

constexpr int kSchemeFacilityKind = 4;

constexpr int kSoundForeignPlayer = 15;
constexpr int kSoundForeignInReach = 17;
constexpr int kSoundForeignOther = 13;
constexpr int kMessageForeignHisaku = 10412;
constexpr uint32_t kForeignCardPriority = 0x10000000;

CommandReasonText s_reason;
// Never null: the setter turns null back into the default window, so CarryOutHisaku calls it
// without a check.
HisakuMoviePlayer s_moviePlayer = &RunHisakuGateWindow;

// The houses of a city lie in one block of the global house list, so slot 3 of city 2 is house 2 *
// kHouseSlotsPerCity + 3. Empty slots are passed over before the kind is compared.
bool HoldsSchemeFacility(const CCity* city)
{
    for (int s = 0; s < city->GetHouseSlotCount(); ++s) {
        const CHouse* house = GetHouse(city->GetIndex() * kHouseSlotsPerCity + s);
        if (house != nullptr && !house->IsEmpty() && house->GetKind() == kSchemeFacilityKind) {
            return true;
        }
    }
    return false;
}

// Calls visit(neighbour) for each hostile neighbour of the force's scheme-facility cities; a city
// reached from two of them is visited twice.
template <typename Visit> void ForEachCityInReach(const CForce* force, Visit visit)
{
    int cities[kCityCount];
    const int count = force->CollectCities(cities);
    for (int c = 0; c < count; ++c) {
        const CCity* city = GetCity(cities[c]);
        // A collected city counts only if it still belongs to this force and has the facility;
        // without a single such city nothing is visited.
        if (city == nullptr || city->GetForceIndex() != force->GetIndex() || !HoldsSchemeFacility(city)) {
            continue;
        }
        int near[8];
        const int n = city->GetAdjacentCities(near, -1);
        for (int i = 0; i < n; ++i) {
            const CCity* other = GetCity(near[i]);
            const int owner = other == nullptr ? -1 : other->GetForceIndex();
            // The visitors look up the city and its owner and use both without a null check, so
            // this test must keep letting through only cities that exist and belong to a valid
            // force.
            if (GetForce(owner) != nullptr && GetForce(owner)->IsValid() && force->IsHostileTo(owner)) {
                visit(near[i]);
            }
        }
    }
}

// The caller's array is indexed by city and must hold kCityCount entries, since all of them are
// written.
void ClearMarks(int* marks)
{
    for (int c = 0; c < kCityCount; ++c) {
        marks[c] = kHisakuMarkNone;
    }
}

// These strategies are announced as striking the enemy cities in reach; the rest get the advisor's
// general message and, for a foreign force, a fixed sound.
bool IsAreaHisaku(int hisaku)
{
    return hisaku == 1 || hisaku == 2 || hisaku == 6 || hisaku == 8;
}

void SpeakAndShow(CPerson* speaker, const MessageRequest& request)
{
    ShowPersonMessage(speaker, GetMessageText(&request));
}

} // namespace

// Points at the shared text itself, so a later refusal overwrites what the caller sees.
// CheckHisakuAvailable fills it only for a refusal that has a message; an unknown city or one
// without a force returns 0 and leaves the earlier text.
CommandReasonText* GetHisakuReason()
{
    return &s_reason;
}

void SetHisakuMoviePlayer(HisakuMoviePlayer player)
{
    s_moviePlayer = player != nullptr ? player : &RunHisakuGateWindow;
}

void ResetHisakuUse()
{
    s_reason = CommandReasonText();
    s_moviePlayer = &RunHisakuGateWindow;
}

int CheckHisakuAvailable(int cityIndex)
{
    const CCity* city = GetCity(cityIndex);
    const CForce* force = city == nullptr ? nullptr : GetForce(city->GetForceIndex());
    if (force == nullptr) {
        return 0;
    }
    MessageRequest request;
    // The order decides which reason is given: a force with a strategy in effect and none held
    // hears 10173, not 10172.
    if (GetHisakuTable()->GetHisaku(force->GetActiveHisaku()) != nullptr) {
        MakeMessageRequest(10173, &request);
    } else if (force->CountHisaku() == 0) {
        MakeMessageRequest(10172, &request);
    } else if (force->HasHostileHisakuFacilityNearby(-1)) {
        MakeMessageRequest(10174, &request);
    } else {
        return 1;
    }
    SetCommandReason(GetMessageText(&request), &s_reason);
    return 0;
}

int MarkEnemyCitiesInReach(int forceIndex, int* marks)
{
    ClearMarks(marks);
    const CForce* force = GetForce(forceIndex);
    if (force == nullptr) {
        return 0;
    }
    int marked = 0;
    ForEachCityInReach(force, [&](int city) {
        // A city bordering two scheme-facility cities is visited twice but counted once, so the
        // result is the number of marked cities.
        if (marks[city] != kHisakuMarkEnemy) {
            marks[city] = kHisakuMarkEnemy;
            ++marked;
        }
    });
    return marked;
}

int MarkOwnCities(int forceIndex, int* marks)
{
    ClearMarks(marks);
    const CForce* force = GetForce(forceIndex);
    if (force == nullptr) {
        return 0;
    }
    int cities[kCityCount];
    const int count = force->CollectCities(cities);
    for (int c = 0; c < count; ++c) {
        marks[cities[c]] = kHisakuMarkOwn;
    }
    return count;
}

int MarkRulerCity(int forceIndex, int* marks)
{
    ClearMarks(marks);
    const CForce* force = GetForce(forceIndex);
    // With no force the city is -1 and the lookup below fails, so one test covers a missing force
    // and a ruler who is in no city.
    const int city = force == nullptr ? -1 : GetLivingPersonCityIndex(force->GetRulerId());
    if (GetCity(city) == nullptr) {
        return 0;
    }
    marks[city] = kHisakuMarkOwn;
    return 1;
}

// Gives the number of cities the strategy applies to and rewrites the whole mark array in each
// case, so nothing from an earlier strategy stays behind. An unknown strategy leaves all marks
// cleared and returns 0.
int FillHisakuArea(int hisaku, int forceIndex, int* marks)
{
    switch (hisaku) {
    case kHisakuSummonWorthies:
        for (int c = 0; c < kCityCount; ++c) {
            marks[c] = kHisakuMarkOwn;
        }
        return kCityCount;
    case kHisakuPoach:
    case kHisakuStronghold:
        return MarkEnemyCitiesInReach(forceIndex, marks);
    case kHisakuBreach: {
        // The enemy marks come first because marking them clears the array; the ruler's city is
        // added on top. With no enemy in reach the ruler's city stays unmarked too.
        const int n = MarkEnemyCitiesInReach(forceIndex, marks);
        if (n == 0) {
            return 0;
        }
        const CForce* force = GetForce(forceIndex);
        const int city = GetLivingPersonCityIndex(force->GetRulerId());
        if (GetCity(city) != nullptr) {
            marks[city] = kHisakuMarkOwn;
        }
        return n + 1;
    }
    case kHisakuMobilise:
    case kHisakuSwiftRoads:
    case kHisakuGrainShift:
    case kHisakuTrade:
        return MarkOwnCities(forceIndex, marks);
    case kHisakuObstruct: {
        // Reach goes into a local array because it only tells which forces are hit; the marks are
        // then built from all cities of those forces. If one city of a force holding five is in
        // reach, all five are marked and counted.
        int reach[kCityCount];
        MarkEnemyCitiesInReach(forceIndex, reach);
        ClearMarks(marks);
        bool hit[kForceCount] = {};
        for (int c = 0; c < kCityCount; ++c) {
            if (reach[c] == kHisakuMarkEnemy) {
                hit[GetCity(c)->GetForceIndex()] = true;
            }
        }
        int n = 0;
        for (int c = 0; c < kCityCount; ++c) {
            const CCity* city = GetCity(c);
            const int owner = city == nullptr ? -1 : city->GetForceIndex();
            if (owner >= 0 && owner < kForceCount && hit[owner]) {
                marks[c] = kHisakuMarkEnemy;
                ++n;
            }
        }
        return n;
    }
    case kHisakuUnity:
        return MarkRulerCity(forceIndex, marks);
    default:
        ClearMarks(marks);
        return 0;
    }
}

// Picks the wording inside a message. Strategies 2 and 3 trade places, the others up to 9 keep
// their number and anything else gives 0: 2 becomes 3, 7 stays 7, 12 becomes 0.
int HisakuMessageVariant(int hisaku)
{
    switch (hisaku) {
    case 2:
        return 3;
    case 3:
        return 2;
    case 1:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
        return hisaku;
    default:
        return 0;
    }
}

void AnnounceHisakuEffect(int forceIndex, int hisaku)
{
    CForce* force = GetForce(forceIndex);
    if (force == nullptr) {
        return;
    }
    const int variant = HisakuMessageVariant(hisaku);
    int hits = 0;
    bool playerAffected = false;
    int affected[kForceCount];
    int affectedCount = 0;
    ForEachCityInReach(force, [&](int city) {
        const int owner = GetCity(city)->GetForceIndex();
        // Counts visits, so a city reached from two sides adds two; the value is only compared
        // with zero.
        ++hits;
        playerAffected = playerAffected || GetForce(owner)->IsPlayer();
        for (int i = 0; i < affectedCount; ++i) {
            if (affected[i] == owner) {
                // Ends this visit only and the walk goes on. Each owner is stored once, so the
                // list cannot outgrow one entry per force.
                return;
            }
        }
        affected[affectedCount++] = owner;
    });
    if (affectedCount > 0) {
        for (int i = 0; i < affectedCount; ++i) {
            // The city count has to be stored before sorting because the custom value is the first
            // key; total troops and then the force index settle ties. The force sorted to the
            // front supplies the ruler who speaks below.
            SetForceSortValue(GetForce(affected[i])->CountCities(), affected[i]);
        }
        static constexpr int kKeys[] = {kForceKeyCustomValue, kForceKeyTotalTroops, kForceKeyIndex};
        static constexpr int kOrders[] = {0, 0, 1};
        SortForceIndexes(affectedCount, affected, kKeys, kOrders, 3);
    }
    const bool area = IsAreaHisaku(hisaku);
    if (force->IsPlayer()) {
        CPerson* ruler = GetPerson(force->GetRulerId());
        CPerson* advisor = GetPerson(GetForceAdvisorId(forceIndex));
        MessageRequest request;
        // An area strategy that reaches someone is answered by the enemy ruler. One that reaches
        // nobody falls to the player's own advisor with 10418, and a strategy of another kind
        // gives 10419 with a voice.
        if (area && hits > 0) {
            CPerson* leader = GetPerson(GetForce(affected[0])->GetRulerId());
            if (leader != nullptr) {
                PlayPersonVoice(leader, 15);
                MakeMessageRequest(10417, &request);
                SetMessagePersonArg(&request, 0, leader);
                SetMessageNumberArg(&request, 0, variant);
                SpeakAndShow(leader, request);
            }
        } else if (advisor != nullptr && ruler != nullptr) {
            if (!area) {
                PlayPersonVoice(advisor, 9);
            }
            MakeMessageRequest(area ? 10418 : 10419, &request);
            SetMessagePersonArg(&request, 0, advisor);
            SetMessagePersonArg(&request, 1, ruler);
            SetMessageNumberArg(&request, 0, variant);
            SpeakAndShow(advisor, request);
        }
        return;
    }
    CForce* player = GetPlayerForce();
    // Another force's strategy is reported here only when it is an area strategy and at least one
    // of the player's cities is in reach.
    if (player == nullptr || !area || !playerAffected) {
        return;
    }
    CPerson* advisor = GetPerson(GetForceAdvisorId(player->GetIndex()));
    CPerson* playerRuler = GetPerson(player->GetRulerId());
    CPerson* user = GetPerson(force->GetRulerId());
    if (advisor == nullptr || playerRuler == nullptr || user == nullptr ||
        GetHisakuTable()->GetHisaku(hisaku) == nullptr) {
        return;
    }
    PlayPersonVoice(advisor, 10);
    MessageRequest request;
    MakeMessageRequest(10421, &request);
    SetMessagePersonArg(&request, 0, advisor);
    SetMessagePersonArg(&request, 1, playerRuler);
    SetMessagePersonArg(&request, 2, user);
    SetMessageNumberArg(&request, 0, hisaku);
    SpeakAndShow(advisor, request);
}

// Returns -1 for silence, which is the case for an invalid force and for an area strategy with no
// enemy city in reach. The marks are scratch space; only their count matters.
int GetForeignHisakuSound(int hisaku, int forceIndex)
{
    const CForce* force = GetForce(forceIndex);
    if (force == nullptr || !force->IsValid()) {
        return -1;
    }
    if (force->IsPlayer()) {
        return kSoundForeignPlayer;
    }
    if (!IsAreaHisaku(hisaku)) {
        return kSoundForeignOther;
    }
    int marks[kCityCount];
    return MarkEnemyCitiesInReach(forceIndex, marks) > 0 ? kSoundForeignInReach : -1;
}

bool ShowHisakuCardSprite(CImageSprite* card, int hisaku, int w, int h, int raise)
{
    CQorvuDisplayManager* display = GetDisplayManager();
    const int x = display != nullptr ? (display->GetScreenWidth() - w) / 2 : 0;
    // Centred, then lifted by raise, and held at the top edge below. A 300 high card raised by 80
    // gives (600 - 300) / 2 - 80 = 70 on a 600 high screen, but 50 - 80 = -30, so 0, on a 400 high
    // one.
    const int y = display != nullptr ? (display->GetScreenHeight() - h) / 2 - raise : 0;
    if (card->Create(ovgl::GetRootAllocator(), FieldPoint{x, std::max(y, 0)}, kForeignCardPriority, Size{w, h}, nullptr,
                     1) == 0) {
        return false;
    }
    DrawHisakuCard(hisaku, card->GetOwnSurface(), w, h);
    AddSpriteToTopScreen(card);
    return true;
}

void AnnounceForeignHisaku(MainScreenHolder* screen, int hisaku, int forceIndex)
{
    CHisaku* strategy = GetHisakuTable()->GetHisaku(hisaku);
    CForce* force = GetForce(forceIndex);
    if (screen == nullptr || strategy == nullptr || force == nullptr || !force->IsValid()) {
        return;
    }
    const int index = strategy->GetIndex();
    // The card stands in the middle of the screen while the message is read.
    CImageSprite card;
    ShowHisakuCardSprite(&card, index, kHisakuCardWidth, kHisakuCardHeight, 80);
    GetMainScreen().ShowForceBanner(screen, forceIndex);
    const int sound = GetForeignHisakuSound(index, forceIndex);
    if (sound >= 0) {
        PlaySoundById(sound);
    }
    MessageRequest request;
    MakeMessageRequest(kMessageForeignHisaku, &request);
    SetMessagePersonArg(&request, 0, GetPerson(force->GetRulerId()));
    SetMessageHisakuArg(&request, 0, strategy);
    SetMessageNumberArg(&request, 0, HisakuMessageVariant(index));
    ShowMessage(GetMessageText(&request), nullptr, 1, 0);
    // The top screen was handed the address of this local sprite, so it is released before the
    // function returns.
    card.Release();
}

void CarryOutHisaku(const HisakuUseSelection& selection, MainScreenHolder* screen)
{
    CForce* force = GetForce(selection.force);
    CHisaku* hisaku = GetHisakuTable()->GetHisaku(selection.hisaku);
    if (force == nullptr || !force->IsValid() || hisaku == nullptr) {
        return;
    }
    const int index = hisaku->GetIndex();
    if (force->IsPlayer()) {
        FadeOutBgm(2000);
        PlaySoundById(112);
        HisakuGateParams params;
        params.stratagem = index;
        params.forceName = force->GetRulerFullName();
        s_moviePlayer(params);
        PlayStrategyBgm();
    }
    // Runs before the strategy becomes active and before it is removed, so the messages describe
    // the reach at the moment of use.
    AnnounceHisakuEffect(force->GetIndex(), index);
    const int months = hisaku->GetEffectMonths();
    // Only the values stored here are clamped: 15 months become 12 and -3 become 0. While this
    // strategy is active, CheckHisakuAvailable refuses another.
    force->SetActiveHisaku(index < 0 ? 0 : (index >= kHisakuCount ? kHisakuCount - 1 : index),
                           months < 0 ? 0 : (months > 12 ? 12 : months), false);
    force->SetHisakuCarriedOut(false); // a fresh activation: its officers have not carried it out yet
    if (index == kHisakuSwiftRoads) {
        for (int r = 0; r < kActionUnitCount; ++r) {
            CActionUnit* unit = GetActionUnit(r);
            if (unit != nullptr && (unit->GetType() == kActionTransport || unit->GetType() == kActionIdou) &&
                unit->GetForceIndex() == force->GetIndex()) {
                // Transport and idou units of this force that already exist are set to one month,
                // whatever they had left; other unit types keep their time.
                unit->SetMonthsRemaining(1);
            }
        }
    }
    // Using a strategy spends it: the force no longer holds it, though its effect runs on as the
    // active one.
    force->RemoveHisaku(index);
    if (screen != nullptr && !force->IsPlayer()) {
        AnnounceForeignHisaku(screen, index, force->GetIndex());
    }
    AddAchievementPoint(force->GetIndex(), index);
}
