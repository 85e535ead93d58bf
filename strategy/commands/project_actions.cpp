/*
 * Carries three kinds of long-running orders forward by one step per call: weapons built at a
 * workshop, technology research and the development of a secret strategy. Every Execute first
 * resolves the officers and the subject of the record, and cancels a record that can no longer be
 * resolved. It then counts the record down (a development may be held still) and, once no months
 * remain, hands out the result, the messages and a chance of ability growth. Those last steps read
 * the members from the record, so they come before it is cancelled or released. The one piece of
 * shared state is the installed discard chooser.
 */
#include "strategy/commands/project_actions.h"

#include <algorithm>

#include "game/game.h"
#include "game/game_options.h"
#include "game/system_data.h"
#include "sound/sound_front.h"
#include "strategy/commands/command_messages.h"
#include "strategy/commands/hisaku_use.h"
#include "strategy/commands/travel_actions.h"
#include "strategy/commands/travel_orders.h"
#include "ui/draw/draw_utils.h"
#include "ui/sprite/image_sprite.h"
#include "ui/sprite/sprite.h"
#include "ui/ui_port.h"
#include "world/action_unit.h"
#include "world/adjust_param.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/hisaku_ids.h"
#include "world/house.h"
#include "world/person.h"
#include "world/person_tables.h"
#include "world/random.h"
#include "world/reference_tables.h"
#include "world/rules/city_capture.h"
#include "world/rules/items_growth.h"

namespace {

// The target value that means a ram. Any other target is named, recorded and credited as a
// catapult.
constexpr int kWeaponRam = 3;
// The two grades handed to RecordHouseResult: running while months remain, done when the count is
// at 0.
constexpr int kGradeRunning = 3;
constexpr int kGradeDone = 4;
constexpr int kTechnologyLevelCap = 5;
constexpr int kLastTechnology = 34;
constexpr int kIntelligence = 2;
constexpr int kSoundDone = 15;
constexpr int kSoundTechnology = 109;
constexpr int kSoundForeignTechnology = 13;
constexpr int kSoundHisaku = 108;
constexpr int kAnnouncementFadeMs = 200;
constexpr int kHisakuFadeMs = 500;
constexpr int kDevelopedCardWidth = 240, kDevelopedCardHeight = 324, kDevelopedCardRaise = 80;
constexpr int kMessageWeaponDone = 10810;
constexpr int kMessageTechnologyDone = 10096;
constexpr int kMessageForeignTechnology = 10097;
constexpr int kMessageHisakuDeveloped = 10093;
constexpr int kMessageSpecialOfficers = 10095;
constexpr int kPictureTechnology = 7;
constexpr int kPictureSpecialTechnology = 8; // a technology of class 15, but for technology 9
// The exception in AnnounceTechnology: its group may be -1 like that of the special technologies,
// yet it gets the plain picture.
constexpr int kPlainClassTechnology = 9;
constexpr int kSpecialOfficers[3] = {1159, 1160, 1161};

// Null until a chooser is installed, so Execute tests it before it enters the choice loop.
HisakuDiscardChooser s_discardChooser = nullptr;

const char* WeaponName(int target)
{
    return target == kWeaponRam ? "衝車" : "投石";
}

// Folds a missing entry and an invalid one into null, so that callers need a single test.
CTechnology* Technology(int index)
{
    CTechnology* technology = GetTechnologyTable()->GetTechnology(index);
    return technology != nullptr && technology->IsValid() ? technology : nullptr;
}

CHisaku* Hisaku(int index)
{
    CHisaku* hisaku = GetHisakuTable()->GetHisaku(index);
    return hisaku != nullptr && hisaku->IsValid() ? hisaku : nullptr;
}

// Call it after the countdown, because the grade comes from the months left: a record that goes
// from 1 to 0 in this step is recorded as done, one that goes from 2 to 1 as running.
void RecordWorkHouses(const CActionUnit* record, int amount)
{
    int houses[3];
    const int n = record->GetWorkHouses(houses);
    const int grade = record->GetMonthsRemaining() == 0 ? kGradeDone : kGradeRunning;
    for (int i = 0; i < n; ++i) {
        RecordHouseResult(houses[i], grade, amount, record->GetMonthsRemaining());
    }
}

CPerson* ForceRuler(const CForce* force)
{
    return force == nullptr ? nullptr : GetPerson(force->GetRulerId());
}

// The player's corps that reports news of other forces: its commander, else the advisor.
int PickPlayerReporter()
{
    const CDistrict* corps = GetPlayerRulerDistrict();
    if (corps != nullptr && GetPerson(corps->GetCommanderId()) != nullptr) {
        return corps->GetCommanderId();
    }
    return kNoAdvisorId;
}

} // namespace

// Collects the five member ids and leaves the choice to PickLeadingOfficer. A null record is
// passed on as five times -1. The members must still be on the record, so ask before cancelling
// it.
CPerson* PickResearchSpokesman(const CActionUnit* record)
{
    constexpr int kActionMembers = 5;
    int members[kActionMembers];
    for (int slot = 0; slot < kActionMembers; ++slot) {
        members[slot] = record != nullptr ? record->GetMemberId(slot) : -1;
    }
    return GetPerson(PickLeadingOfficer(members, kActionMembers));
}

namespace {

// Takes one of two paths. Research of the player's own side gets the jingle, a picture and a
// speech by the leading researcher; that of another force gets a short report by one of the
// player's people. Execute calls it before it raises the level, while the researchers are still on
// the record.
void AnnounceTechnology(const CActionUnit* record, const CForce* force, int technology)
{
    const CForce* player = GetPlayerForce();
    if (record->IsInPlayerRulerDistrict() || (force != nullptr && force->IsPlayer())) {
        CPerson* spokesman = PickResearchSpokesman(record);
        CAnnouncementSound jingle(kSoundTechnology, true);
        // The picture stays up while the spokesman speaks.
        const CTechnology* t = Technology(technology);
        // The special picture needs group -1 and an index other than 9; a technology that cannot
        // be resolved falls back to the plain one.
        const bool special = t != nullptr && t->GetGroup() == -1 && technology != kPlainClassTechnology;
        CQorvuSprite picture;
        FadeInAnnouncementPicture(special ? kPictureSpecialTechnology : kPictureTechnology, &picture);
        CCommandMessage(kMessageTechnologyDone)
            .Person(0, spokesman)
            .Person(1, ForceRuler(force))
            .Technology(0, technology)
            .ShowBy(spokesman);
        jingle.End(kAnnouncementFadeMs);
        GetUiPort().FadeOutOverlaySprite(&picture);
        return;
    }
    // The path above can run with a null force, which ForceRuler turns into a null person. The one
    // below reads the force's index, and without a player there is nobody to report to.
    if (player == nullptr || force == nullptr) {
        return;
    }
    CPerson* reporter = GetPerson(PickPlayerReporter());
    CAnnouncementSound news(kSoundForeignTechnology, false);
    CCommandMessage(kMessageForeignTechnology)
        .Person(0, reporter)
        .Person(1, ForceRuler(force))
        .Force(0, force->GetIndex())
        .Technology(0, technology)
        .ShowBy(reporter);
    news.End(kAnnouncementFadeMs);
}

// Rolls once per member who can still grow the technology's first required ability, then picks one
// of those who passed, so at most one researcher grows per finished level.
void GrowResearcher(const CActionUnit* record, const CForce* force, const CTechnology* technology, int index)
{
    const int kind = technology->GetRequirementAbility(0);
    const int level = force->GetTechnologyLevel(index);
    // The level has already been raised here, so reaching level 1 gives parameter 471 alone. With
    // 471 at 20 and 472 at 10, reaching level 3 gives 10 * 2 + 20 = 40.
    const int chance = GetAdjustParamValue(472) * (level - 1) + GetAdjustParamValue(471);
    int candidates[5];
    int n = 0;
    for (int i = 0; i < 5; ++i) {
        const CPerson* member = record->GetMember(i);
        // The slot number is among the arguments of the roll, so the five slots do not share one
        // draw.
        if (member != nullptr && member->CanGrowAbility(kind) && chance > SeededRandom(99, i, index, 0, 0)) {
            candidates[n++] = member->GetId();
        }
    }
    if (n == 0) {
        return;
    }
    // At least one candidate is left at this point, so n - 1 cannot wrap when cast to unsigned.
    // The clamp keeps the index inside the filled part of the array.
    const int pick = std::clamp(SeededRandom(uint32_t(n - 1), n, index, 0, 0), 0, n - 1);
    const int player = force->IsPlayer() ? 1 : 0;
    GrowPersonAbility(kind, 3, candidates[pick], 1, -1, player, player);
}

// Passes two gates: every strategy has to be marked as developed, and at least one of the three
// officers has to be still locked. The second keeps the message from returning with each later
// development. Mark the strategy just finished before calling, or it will not count.
void UnlockSpecialOfficersOnce()
{
    GameOptionsRecord* options = &GetGameOptions();
    for (int i = 0; i < kHisakuCount; ++i) {
        if (options->IsHisakuDeveloped(i) == 0) {
            return;
        }
    }
    bool allUnlocked = true;
    for (int id : kSpecialOfficers) {
        allUnlocked = allUnlocked && options->IsSpecialPersonUnlocked(id) != 0;
    }
    if (allUnlocked) {
        return;
    }
    for (int id : kSpecialOfficers) {
        options->UnlockSpecialPerson(id);
    }
    SaveSystemData(); // the unlock outlasts the game
    PlaySoundById(kSoundDone);
    CCommandMessage(kMessageSpecialOfficers)
        .PersonId(0, kSpecialOfficers[0])
        .PersonId(1, kSpecialOfficers[1])
        .PersonId(2, kSpecialOfficers[2])
        .Show();
}

// The player's new strategy: its card stands over the screen while the leader tells of it.
void ShowHisakuDeveloped(int hisaku, CPerson* leader, const CForce* force)
{
    CImageSprite card;
    ShowHisakuCardSprite(&card, hisaku, kDevelopedCardWidth, kDevelopedCardHeight, kDevelopedCardRaise);
    CAnnouncementSound jingle(kSoundHisaku, true);
    CCommandMessage(kMessageHisakuDeveloped)
        .Person(0, leader)
        .Person(1, ForceRuler(force))
        .Hisaku(0, hisaku)
        .Number(0, hisaku)
        .ShowBy(leader);
    // The card has to stand until ShowBy returns, so it is released here and not earlier.
    card.Release();
    jingle.End(kHisakuFadeMs);
}

} // namespace

// Gives member 0 a chance to gain intelligence. The force is that of the record's city, so the
// record must still hold its member and its city: call it before Release.
void GrowManufacturerAbility(const CActionUnit* record)
{
    // Each lookup yields null when the one before it failed, so the test below covers the whole
    // chain.
    const CPerson* worker = record == nullptr ? nullptr : record->GetMember(0);
    const CCity* city = worker == nullptr ? nullptr : GetCity(record->GetCityIndex());
    const CForce* force = city == nullptr ? nullptr : city->GetForce();
    if (worker == nullptr || force == nullptr || !worker->CanGrowAbility(kIntelligence)) {
        return;
    }
    const int roll = SeededRandom(99, force->GetIndex(), force->GetFameBase(), 0, 0);
    // The chance is the sum of two parameters and has to exceed the roll: with a sum of 30, a roll
    // of 29 passes and 30 fails.
    if (GetAdjustParamValue(470) + GetAdjustParamValue(469) > roll) {
        const int player = force->IsPlayer() ? 1 : 0;
        GrowPersonAbility(kIntelligence, 2, worker->GetId(), 1, -1, player, player);
    }
}

// Unlike GrowResearcher it rolls once for the whole team and then picks one member among those
// able to grow. The force is found through the record's district, so this too must run before
// Cancel.
void GrowDeveloperAbility(const CActionUnit* record)
{
    const CDistrict* corps = record == nullptr ? nullptr : GetDistrict(record->GetDistrictIndex());
    const CForce* force = corps == nullptr ? nullptr : corps->GetForce();
    if (force == nullptr || Hisaku(record->GetTarget()) == nullptr) {
        return;
    }
    // Equality fails: with the parameter at 40, a roll of 39 goes on and 40 ends here.
    if (SeededRandom(99, force->GetIndex(), force->GetFameBase(), 0, 0) >= GetAdjustParamValue(474)) {
        return;
    }
    int candidates[5];
    int n = 0;
    for (int i = 0; i < 5; ++i) {
        const CPerson* member = record->GetMember(i);
        if (member != nullptr && member->CanGrowAbility(kIntelligence)) {
            candidates[n++] = member->GetId();
        }
    }
    if (n == 0) {
        return;
    }
    // A lone candidate is taken without a draw; otherwise the result is clamped to the filled
    // entries.
    const int pick =
        n == 1 ? 0 : std::clamp(SeededRandom(uint32_t(n - 1), record->GetTarget(), corps->GetGold(), 0, 0), 0, n - 1);
    const int player = force->IsPlayer() ? 1 : 0;
    GrowPersonAbility(kIntelligence, 4, candidates[pick], 1, -1, player, player);
}

// Replaces the chooser set before; null switches the choice off again.
void SetHisakuDiscardChooser(HisakuDiscardChooser chooser)
{
    s_discardChooser = chooser;
}

int CStraegySeizouCmdAction::Execute(CActionUnit* record, MainScreenHolder*)
{
    if (record == nullptr || record->IsFree()) {
        return kExecNoMember;
    }
    CPerson* worker = record->GetMember(0);
    if (worker == nullptr) {
        Cancel(record);
        return kExecNoMember;
    }
    const CHouse* house = GetHouse(worker->GetWorkHouseIndex());
    if (house == nullptr) {
        // Without its workshop the record would hold its worker for ever.
        Cancel(record);
        return kExecNoMember;
    }
    // Counted down before the months are read, so a record with one month left is completed in
    // this same call.
    CountDownActionUnit(record);
    const int left = record->GetMonthsRemaining();
    RecordHouseResult(house->GetIndex(), left == 0 ? kGradeDone : kGradeRunning,
                      record->GetTarget() == kWeaponRam ? 0 : 1, left);
    if (left > 0) {
        return kExecFinished;
    }
    CCity* city = GetCity(house->GetCityIndex());
    const CForce* force = city == nullptr ? nullptr : city->GetForce();
    // Without a city no weapon is credited, but the steps below still free the worker and the
    // record.
    if (city != nullptr) {
        if (record->GetTarget() == kWeaponRam) {
            city->AddRams(1);
        } else {
            city->AddCatapults(1);
        }
    }
    // A force found here implies a city, since it was taken from the city, so the message can read
    // the city's index.
    if (force != nullptr && force->IsPlayer()) {
        PlaySoundById(kSoundDone);
        CCommandMessage(kMessageWeaponDone)
            .Person(0, worker)
            .Person(1, ForceRuler(force))
            .City(0, city->GetIndex())
            .Text(0, WeaponName(record->GetTarget()))
            .ShowBy(worker);
    }
    // Growth reads member 0 from the record, so it must come before Release.
    GrowManufacturerAbility(record);
    worker->SetLocation(record->GetCityIndex());
    record->Release();
    return kExecFinished;
}

int CStraegyKenkyuuCmdAction::Execute(CActionUnit* record, MainScreenHolder*)
{
    if (record == nullptr || record->IsFree()) {
        return kExecNoMember;
    }
    const CCity* city = GetCity(record->GetCityIndex());
    const CDistrict* corps = GetDistrict(record->GetDistrictIndex());
    CForce* force = city == nullptr ? nullptr : city->GetForce();
    const int index = record->GetTarget();
    const CTechnology* technology = Technology(index);
    // Everything is looked up anew on each call, so a city that has lost its force in the meantime
    // ends the research here, before the countdown.
    if (city == nullptr || corps == nullptr || force == nullptr || technology == nullptr ||
        record->GetFirstMember() == nullptr) {
        // An orphaned research would keep its researchers away for ever: they come back.
        Cancel(record);
        return kExecNoMember;
    }
    CountDownActionUnit(record);
    RecordWorkHouses(record, index);
    if (record->GetMonthsRemaining() > 0) {
        return kExecContinues;
    }
    AnnounceTechnology(record, force, index);
    if (index >= 0 && index <= kLastTechnology) {
        // A level of 4 becomes 5, and 5 stays 5.
        force->SetTechnologyLevel(index, std::min(force->GetTechnologyLevel(index) + 1, kTechnologyLevelCap));
    }
    force->SetResearchLink(-1);
    // Runs after the level was raised, because the chance uses the new level, and before Cancel,
    // because it reads the members.
    GrowResearcher(record, force, technology, index);
    Cancel(record);
    return kExecFinished;
}

int CStraegyHisakuKaihatsuCmdAction::Execute(CActionUnit* record, MainScreenHolder*)
{
    if (record == nullptr || record->IsFree()) {
        return kExecNoMember;
    }
    const int hisaku = record->GetTarget();
    CPerson* leader = record->GetFirstMember();
    // The force is the one the leader belongs to now, not the one that owns a city or a district.
    CForce* force = leader == nullptr ? nullptr : GetForce(leader->GetForceIndex());
    if (Hisaku(hisaku) == nullptr || leader == nullptr || force == nullptr) {
        // An orphaned development would keep its developers away for ever: they come back.
        Cancel(record);
        return kExecNoMember;
    }
    // A hostile force's counter-strategy facility next door holds the development still.
    if (!force->HasHostileHisakuFacilityNearby(-1)) {
        CountDownActionUnit(record);
    }
    // A development held still keeps its months and leaves here. One whose count is already 0 is
    // completed even beside such a facility.
    if (record->GetMonthsRemaining() > 0) {
        return kExecContinues;
    }
    if (force->IsPlayer()) {
        ShowHisakuDeveloped(hisaku, leader, force);
        // AddHisaku reports failure when the new strategy found no place. The chooser then decides
        // what is given up, and is asked again for as long as it returns 0.
        if (!force->AddHisaku(hisaku) && s_discardChooser != nullptr) {
            while (s_discardChooser(hisaku, force->GetIndex()) == 0) {
                // the player cannot leave the choice without choosing
            }
        }
        GrowDeveloperAbility(record);
        // Marked even if the player gave the new strategy up, and before the unlock test, which
        // has to see it. Developments of other forces are not marked.
        GetGameOptions().MarkHisakuDeveloped(hisaku);
        UnlockSpecialOfficersOnce();
    } else {
        GrowDeveloperAbility(record);
        force->AddHisaku(hisaku); // with three held the new one is lost
    }
    // Cancel serves as the normal end as well: it brings the developers back.
    Cancel(record);
    return kExecFinished;
}
