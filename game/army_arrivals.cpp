/*
 * Resolves one force's armies on arrival at their target cities. ResolveArmyArrivals takes them
 * one at a time: it checks the target, lets a partner city, the defending city and the defender's
 * partner add armies through dialogs, and gathers the ids in one slot array. DecideBattleMode then
 * either settles an undefended city on the spot or chooses how the battle is run, and the outcome
 * of a battle is applied afterwards. Steps pass army ids, with -1 for an empty slot, and look the
 * army up again, because a step may have dissolved it.
 */
#include "game/army_arrivals.h"

#include <vector>

#include "game/battle_aftermath.h"
#include "game/game.h"
#include "game/game_ports.h"
#include "game/main_screen_control.h"
#include "game/spoken_notice.h"
#include "world/adjust_param.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/game_data.h"
#include "world/gunzei.h"
#include "world/person.h"
#include "world/record_bits.h"
#include "world/rules/force_end.h"
#include "world/rules/items_growth.h"
#include "world/rules/rule_notice.h"
#include "world/world_notice.h"

namespace {

constexpr int kDefenceAdvisorPerson = 1351;
constexpr int kVoiceCityAttacked = 16;

// Any value but kLeaveNone makes the arrival loop stop and the capture announcement be skipped.
int LeaveRequest()
{
    return GetGame()->GetLeaveRequest();
}

// Empty slots reach this as -1 without a check, so the lookup has to give null for them. A freed
// record also counts as no army, which is how callers notice an army dissolved since they stored
// its id.
CGunzei* Army(int index)
{
    CGunzei* army = GetGunzei(index);
    return army != nullptr && !army->IsFree() ? army : nullptr;
}

// A special person who speaks only when his record is filled; else the message is plain.
CPerson* Speaker(int id)
{
    CPerson* person = GetPerson(id);
    return person != nullptr && person->IsValid() ? person : nullptr;
}

// Null also stands for a city whose owner index names no valid force; CheckArmyTarget lets such a
// city be attacked, and DecideBattleMode takes it without a battle.
CForce* ForceOf(int index)
{
    CForce* force = GetForce(index);
    return force != nullptr && force->IsValid() ? force : nullptr;
}

bool IsPlayerRulerDistrict(int district)
{
    const CDistrict* d = GetDistrict(district);
    return d != nullptr && d->IsPlayerRulerDistrict();
}

// Strength at departure: army word 14 bits 0-20.
int DepartureStrength(const CGunzei* army)
{
    return army->GetTotalTroops();
}

// The force passed is the opposing side, not the city's owner: the partner sortie passes the
// target's owner with mode 1, the defender's sortie passes the attacker with mode 2. The reason
// filled in goes as the number into the refusal notice.
int CanSortie(int force, int city, int* reason, int mode)
{
    return GetStrategyFlow().CanSortieFromCity(force, city, reason, mode) ? 1 : 0;
}

// The main screen is destroyed for a battle and creating it again can fail, so later armies may
// march without one.
void ShowMarch(MainScreenHolder* holder, int from, int to)
{
    if (HasMainScreen(holder)) {
        GetMainScreen().ShowArmyMarch(holder, from, to);
    }
}

// Step 5 of the partner's sortie: who reports the outcome.
void ReportPartnerOutcome(const CGunzei* army, int extra, int partnerCity, const CForce* force, bool playerSide,
                          bool partnerIsPlayerRuler)
{
    CGunzei* joined = Army(extra);
    CCity* joinedHome = joined != nullptr ? GetCity(joined->GetHomeCityIndex()) : nullptr;
    CPerson* commander = GetPerson(army->GetCommanderId());
    CPerson* ruler = GetPerson(force->GetRulerId());
    // The commander reports to his ruler in person only when his army belongs to the player's
    // ruler's district and the partner city does not. In the other cases a plain notice is shown.
    // Either way the message depends on whether the dialog left an existing army: 10578 or 10580
    // if it did, 10579 or 10581 if not.
    if (playerSide && !partnerIsPlayerRuler) {
        if (joined != nullptr) {
            ShowSpokenNotice(commander, 10578, {commander, ruler, joinedHome});
        } else {
            ShowSpokenNotice(commander, 10579, {commander, ruler, GetCity(partnerCity)});
        }
    } else if (joined != nullptr) {
        ShowRuleNotice(10580, {joinedHome, const_cast<CGunzei*>(army)});
    } else {
        ShowRuleNotice(10581, {GetCity(partnerCity), const_cast<CGunzei*>(army)});
    }
}

} // namespace

// Returns 1 when the attack goes ahead. On 0 the caller must drop the army: either something was
// missing, or the army has just been disbanded here.
int CheckArmyTarget(int targetCity, CForce* force, int armyIndex)
{
    const CCity* target = GetCity(targetCity);
    CGunzei* army = Army(armyIndex);
    if (target == nullptr || force == nullptr || army == nullptr) {
        return 0;
    }
    const int owner = target->GetForceIndex();
    // A city without a valid owner can be attacked, and so can one of a different, hostile force.
    // The force's own city falls through, for example when an earlier army of the same turn has
    // already taken it, as does a city whose owner is not hostile.
    if (ForceOf(owner) == nullptr || (owner != force->GetIndex() && force->IsHostileTo(owner))) {
        return 1;
    }
    if (IsPlayerRulerDistrict(army->GetDistrictIndex())) {
        ShowRuleNotice(10569, {GetCity(targetCity)});
    }
    DisbandArmyIntoCity(armyIndex, -1, 1);
    return 0;
}

// Asks the city named in the army's city field to send a second army against the same target.
// extraArmy receives its id or -1. joined is only ever set to 1, so the caller has to zero it
// first.
void RunPartnerSortie(int* extraArmy, int* joined, CForce* force, int armyIndex, int targetCity,
                      MainScreenHolder* holder)
{
    *extraArmy = -1;
    CGunzei* army = Army(armyIndex);
    const int partnerCity = army != nullptr ? army->GetCityField() : -1;
    const CCity* partner = GetCity(partnerCity);
    CForce* partnerForce = partner != nullptr ? ForceOf(partner->GetForceIndex()) : nullptr;
    const CDistrict* partnerDistrict = partner != nullptr ? GetDistrict(partner->GetDistrictIndex()) : nullptr;
    const CCity* target = GetCity(targetCity);
    // An army without a partner city ends here quietly, since its city field then finds no city.
    if (army == nullptr || partnerForce == nullptr || partnerDistrict == nullptr || target == nullptr ||
        GetDistrict(army->GetDistrictIndex()) == nullptr || force == nullptr) {
        return;
    }
    const bool own = partnerForce == force;
    int reason = 0;
    bool ok = false;
    if (own) {
        ok = CanSortie(target->GetForceIndex(), partnerCity, &reason, 1) != 0;
    } else {
        // A partner of another force must own a city adjacent to the target. With no such
        // neighbour ok stays false and the notice carries reason 0. The neighbours only open the
        // way: the sortie check itself is made on partnerCity each time. The array has room for
        // every city.
        int adjacent[kCityCount];
        const int n = target->GetAdjacentCities(adjacent, -1);
        for (int i = 0; i < n; ++i) {
            const CCity* city = GetCity(adjacent[i]);
            if (city != nullptr && city->GetForceIndex() == partnerForce->GetIndex()) {
                ok = CanSortie(target->GetForceIndex(), partnerCity, &reason, 1) != 0 || ok;
            }
        }
    }
    if (!ok) {
        ShowRuleNotice(10572, {GetCity(targetCity), GetCity(partnerCity), army}, {reason});
        if (!own) {
            // Another force's request is closed with a code for each outcome: 1 when it cannot
            // sortie, 0 when its army joined, 2 when the dialog gave no army. A city of the same
            // force has no request to close.
            partnerForce->CloseRequest(1, true);
        }
        return;
    }
    const bool partnerIsPlayerRuler = IsPlayerRulerDistrict(partnerDistrict->GetIndex());
    // The spoken form is used when the player has to answer: an allied force that is the player's,
    // or a city in the player's ruler's district. A city in another district of the attacking
    // force gets the plain notice.
    if ((!own && partnerForce->IsPlayer()) || partnerIsPlayerRuler) {
        // The advisor keeps person slot 0 whether or not his record is filled.
        ShowSpokenNotice(Speaker(kNoAdvisorId), 10573,
                         {GetPerson(kNoAdvisorId), GetPerson(partnerForce->GetRulerId()), GetCity(targetCity),
                          GetCity(partnerCity), army});
    } else {
        ShowRuleNotice(10574, {GetCity(targetCity), GetCity(partnerCity), army});
    }
    *extraArmy = GetStrategyFlow().RunPartnerSortieDialog(targetCity, force->GetIndex(), partnerCity, armyIndex);
    if (Army(*extraArmy) != nullptr) {
        *joined = 1;
        ShowMarch(holder, Army(*extraArmy)->GetHomeCityIndex(), targetCity);
    }
    ReportPartnerOutcome(army, *extraArmy, partnerCity, force, IsPlayerRulerDistrict(army->GetDistrictIndex()),
                         partnerIsPlayerRuler);
    if (!own) {
        if (Army(*extraArmy) != nullptr) {
            partnerForce->CloseRequest(0, false);
        } else {
            partnerForce->CloseRequest(2, true);
        }
    }
}

// force is the attacker. If defendingArmy stays -1, DecideBattleMode treats the city as undefended
// and it falls without a battle.
void RunDefenderSortie(int* defendingArmy, CForce* force, int armyIndex, int targetCity, int attackerReinforcement)
{
    *defendingArmy = -1;
    CCity* target = GetCity(targetCity);
    int reason = 0;
    if (target == nullptr || force == nullptr) {
        return;
    }
    if (CanSortie(force->GetIndex(), targetCity, &reason, 2) == 0) {
        // A city without a valid owner has nobody who could fail to sortie, so no refusal is
        // reported.
        if (GetDistrict(target->GetDistrictIndex()) != nullptr && ForceOf(target->GetForceIndex()) != nullptr) {
            ShowRuleNotice(10586, {target, Army(armyIndex)}, {reason});
        }
        return;
    }
    *defendingArmy = GetStrategyFlow().RunDefenderSortieDialog(armyIndex, targetCity, attackerReinforcement);
    CGunzei* defender = Army(*defendingArmy);
    if (defender != nullptr && GetCity(defender->GetHomeCityIndex()) != nullptr) {
        ShowRuleNotice(10587, {GetCity(defender->GetHomeCityIndex()), defender, Army(armyIndex)});
    }
}

// The defender's counterpart of RunPartnerSortie, with the partner city read from the defending
// army's own city field. It needs an existing defender, so it runs after RunDefenderSortie. It
// makes no sortie check of its own and closes no request.
void RunDefenderPartnerSortie(int defendingArmy, int* partnerArmy, int armyIndex, int targetCity,
                              MainScreenHolder* holder, int attackerReinforcement)
{
    *partnerArmy = -1;
    CGunzei* defender = Army(defendingArmy);
    const CCity* home = defender != nullptr ? GetCity(defender->GetHomeCityIndex()) : nullptr;
    const CDistrict* homeDistrict = home != nullptr ? GetDistrict(home->GetDistrictIndex()) : nullptr;
    CForce* defenderForce = homeDistrict != nullptr ? ForceOf(homeDistrict->GetForceIndex()) : nullptr;
    const int partnerCity = defender != nullptr ? defender->GetCityField() : -1;
    const CCity* partner = GetCity(partnerCity);
    const CDistrict* partnerDistrict = partner != nullptr ? GetDistrict(partner->GetDistrictIndex()) : nullptr;
    CForce* partnerForce = partnerDistrict != nullptr ? ForceOf(partnerDistrict->GetForceIndex()) : nullptr;
    // Both forces being found implies that the defender, its home city and the partner's district
    // exist, so the code below uses them unchecked.
    if (defenderForce == nullptr || partnerForce == nullptr) {
        return;
    }
    const bool partnerIsPlayerRuler = IsPlayerRulerDistrict(partnerDistrict->GetIndex());
    if ((partnerForce != defenderForce && partnerForce->IsPlayer()) || partnerIsPlayerRuler) {
        ShowSpokenNotice(Speaker(kNoAdvisorId), 10588,
                         {GetPerson(kNoAdvisorId), GetPerson(partnerForce->GetRulerId()), GetCity(home->GetIndex()),
                          GetCity(partnerCity), defender});
    } else {
        ShowRuleNotice(10589, {GetCity(home->GetIndex()), GetCity(partnerCity), defender});
    }
    *partnerArmy = GetStrategyFlow().RunDefencePartnerSortieDialog(partnerCity, defendingArmy, targetCity, armyIndex,
                                                                   attackerReinforcement);
    const bool defenderSide = IsPlayerRulerDistrict(defender->GetDistrictIndex());
    if (Army(*partnerArmy) != nullptr) {
        ShowMarch(holder, Army(*partnerArmy)->GetHomeCityIndex(), targetCity);
    } else if (partnerForce != defenderForce) {
        // A partner of another force that sends no army has its fame changed by adjust parameter
        // 304; a city of the same force does not. In both cases the city field is cleared, so the
        // defender no longer names a partner.
        partnerForce->AddFame(GetAdjustParamValue(304), true);
        defender->SetCityField(-1);
    } else {
        defender->SetCityField(-1);
    }
    ReportPartnerOutcome(defender, *partnerArmy, partnerCity, defenderForce, defenderSide, partnerIsPlayerRuler);
    (void)armyIndex;
}

// Returns kBattleModeNone when the city was taken without a battle, with all its consequences
// already carried out here. Otherwise it only chooses between showing the battle and computing its
// result.
int DecideBattleMode(MainScreenHolder* holder, int targetCity, const int* setup, int option)
{
    CGunzei* attacker = Army(setup[0]);
    const CDistrict* attackerDistrict = attacker != nullptr ? GetDistrict(attacker->GetDistrictIndex()) : nullptr;
    const int attackerForce = attackerDistrict != nullptr ? attackerDistrict->GetForceIndex() : -1;
    const CCity* target = GetCity(targetCity);
    if (target == nullptr || ForceOf(target->GetForceIndex()) == nullptr || Army(setup[kDefenderSlot]) == nullptr) {
        RefreshTerritories(holder, attackerForce);
        SetPanelsShown(holder, MainScreenPanels::None());
        RefreshMainScreen(holder);
        // A pending leave request skips only the announcement; the capture below is still carried
        // out.
        if (LeaveRequest() == kLeaveNone) {
            ShowCityCaptured(attackerForce, targetCity, holder);
        }
        CapturedRulers lists;
        lists.Clear();
        const int refuge = PickRefugeCity(targetCity);
        TakeCityDefenders(attackerForce, nullptr, refuge, targetCity, setup, 1, nullptr, &lists);
        // Has to come before DisbandBattleArmies, because district and strength are read from
        // armies that are still in being.
        for (int s = 0; s < kBattleSlots; ++s) {
            const CGunzei* army = Army(setup[s]);
            CDistrict* district = army != nullptr ? GetDistrict(army->GetDistrictIndex()) : nullptr;
            if (district != nullptr) {
                // The army's carried food returns.
                district->SetFood(district->GetFood() +
                                  CalcFoodUpkeep(false, DepartureStrength(army), district->GetForceIndex(), 0));
            }
        }
        DisbandBattleArmies(setup, -1, setup[0], refuge, targetCity, 0, setup[kDefenderSlot], holder);
        // Comes last, using the lists handed to TakeCityDefenders, once the armies have been dealt
        // with.
        DecideCapturedRulers(lists);
        return kBattleModeNone;
    }
    bool ruler = false, delegated = false;
    // Notes whose armies take part: ruler for the player's ruler's own district, delegated for any
    // other district of the player. One army is enough to set either, and both can be set.
    const auto involve = [&](int armyIndex) {
        const CGunzei* army = Army(armyIndex);
        const CDistrict* district = army != nullptr ? GetDistrict(army->GetDistrictIndex()) : nullptr;
        if (district == nullptr) {
            return;
        }
        ruler = ruler || district->IsPlayerRulerDistrict();
        delegated = delegated || (district->IsPlayerDistrict() && !district->IsPlayerRulerDistrict());
    };
    involve(setup[kDefenderSlot]);
    for (int s = 0; s <= 9; ++s) {
        involve(setup[s]);
    }
    involve(setup[kDefenderPartnerSlot]);
    // Spectator mode is tested first, so there the option alone decides and no question is asked.
    if (IsFlowSpectatorMode()) {
        return option == 0 ? kBattleModeShown : kBattleModeResultOnly;
    }
    if (ruler) {
        return kBattleModeShown;
    }
    // With the ruler's own district absent, option 0 always asks, option 1 asks only if a
    // delegated district takes part, and option 2 never asks. For example, option 1 in a battle
    // between two other forces gives the result only.
    if ((delegated && option == 2) || (!delegated && option != 0)) {
        return kBattleModeResultOnly;
    }
    WorldNotice ask;
    ask.messageId = 5252;
    return GetPlayerFlow().AskYesNo(ask) ? kBattleModeShown : kBattleModeResultOnly;
}

// Presentation only: the city is recoloured on the map, but its owner is not changed here.
void ShowCityCaptured(int forceIndex, int cityIndex, MainScreenHolder* holder)
{
    CForce* force = ForceOf(forceIndex);
    CCity* city = GetCity(cityIndex);
    if (force == nullptr || city == nullptr) {
        return;
    }
    if (HasMainScreen(holder)) {
        SetPanelsShown(holder, MainScreenPanels::CommandsOnly());
        RefreshMainScreen(holder);
        GetMainScreen().PaintCityColor(holder, cityIndex, forceIndex);
    }
    IEventsAndSound& audio = GetEventsAndSound();
    // Read before the fade so the music can return to the same level afterwards; a negative value
    // is not restored.
    const int volume = audio.GetBgmVolume();
    if (force->IsPlayer()) {
        audio.FadeBgmVolumeTo(0);
    }
    const int channel = audio.PlaySoundOnChannel(force->IsPlayer() ? 106 : 13);
    if (force->IsPlayer()) {
        GetPlayerFlow().ShowCapturePicture();
    }
    ShowRuleNotice(5251, {force, city});
    if (channel >= 0) {
        audio.StopSoundChannel(channel, 500);
    }
    if (force->IsPlayer() && volume >= 0) {
        audio.FadeBgmVolumeTo(volume);
    }
}

void ResolveArmyArrivals(MainScreenHolder* holder, CForce* force)
{
    if (force == nullptr) {
        return;
    }
    const int rulerId = force->GetRulerId();
    // Armies of districts commanded by the ruler go first, each group in id order. If army 3 is
    // the ruler's and 1 and 2 are not, the order is 3, 1, 2.
    std::vector<int> first, rest;
    for (int a = 0; a < kGunzeiCount; ++a) {
        const CGunzei* army = Army(a);
        if (army == nullptr || army->GetForceIndex() != force->GetIndex()) {
            continue;
        }
        const CDistrict* district = GetDistrict(army->GetDistrictIndex());
        (district != nullptr && district->GetCommanderId() == rulerId ? first : rest).push_back(a);
    }
    first.insert(first.end(), rest.begin(), rest.end());
    for (const int a : first) {
        CGunzei* army = Army(a);
        // The ids were collected before any battle, so an earlier army's battle may have dissolved
        // this one.
        if (army == nullptr || GetCity(army->GetTargetCityIndex()) == nullptr) {
            continue;
        }
        const int target = army->GetTargetCityIndex();
        int setup[kBattleSlots];
        for (int& s : setup) {
            s = -1;
        }
        int joined = 0;
        int extra[9];
        for (int& e : extra) {
            e = -1;
        }
        if (CheckArmyTarget(target, force, a) == 0) {
            continue;
        }
        ShowMarch(holder, army->GetHomeCityIndex(), target);
        CCity* targetCity = GetCity(target);
        if (targetCity->IsPlayerCity()) {
            CPerson* advisor = Speaker(kDefenceAdvisorPerson);
            if (advisor != nullptr) {
                GetEventsAndSound().PlayPersonVoice(kDefenceAdvisorPerson, kVoiceCityAttacked);
            }
            ShowSpokenNotice(advisor, 10570, {GetPerson(kDefenceAdvisorPerson), targetCity, army});
        } else {
            ShowRuleNotice(10571, {targetCity, army});
        }
        CForce* attackerForce = ForceOf(army->GetForceIndex());
        if (attackerForce == nullptr) {
            continue;
        }
        // The order matters: the attacker's reinforcement is settled first because its id is
        // passed to both of the defender's dialogs.
        RunPartnerSortie(&extra[0], &joined, force, a, target, holder);
        int defender = -1, partner = -1;
        RunDefenderSortie(&defender, force, a, target, extra[0]);
        if (Army(defender) != nullptr) {
            RunDefenderPartnerSortie(defender, &partner, a, target, holder, extra[0]);
        }
        setup[0] = a;
        for (int i = 0; i < 9; ++i) {
            // The attacker's side fills slots 0 to 9: the army itself, then its reinforcements.
            // Only extra[0] is ever filled, so slots 2 to 9 stay -1.
            setup[1 + i] = extra[i];
        }
        setup[kDefenderSlot] = defender;
        setup[kDefenderPartnerSlot] = partner;
        const int mode = DecideBattleMode(holder, target, setup, GetGameOptions().GetOtherBattlesSetting());
        // Cleared even when no battle follows, so nothing from the previous army's battle carries
        // over.
        ClearBattleAftermath();
        GetBattleFlow().ResetBattleTallies();
        int returnToTitle = 0;
        // The armies are looked up again because DecideBattleMode may have disbanded them.
        if (mode != kBattleModeNone && Army(setup[0]) != nullptr && Army(defender) != nullptr) {
            int* strategies = GetBattleStrategies();
            const CGunzei* lead[2] = {Army(setup[0]), Army(defender)};
            for (int k = 0; k < 2; ++k) {
                strategies[k] = -1;
                const CForce* side = lead[k] != nullptr ? ForceOf(lead[k]->GetForceIndex()) : nullptr;
                if (side == nullptr) {
                    continue;
                }
                if (side->IsPlayer()) {
                    bool rulerHere = false;
                    for (int s = 0; s < 10; ++s) {
                        // Each side has ten slots: k = 1, s = 0 gives slot 10, the first on the
                        // defending side.
                        const CGunzei* slot = Army(setup[k * 10 + s]);
                        rulerHere = rulerHere || (slot != nullptr && IsPlayerRulerDistrict(slot->GetDistrictIndex()));
                    }
                    // The player picks a strategy here only when no army of the ruler's own
                    // district is on that side; otherwise the entry stays -1.
                    if (!rulerHere) {
                        strategies[k] = GetBattleFlow().PickBattleHisaku(side->GetIndex());
                    }
                } else {
                    strategies[k] =
                        GetBattleFlow().PickAiBattleHisaku(side->GetIndex(), lead[k]->GetReserveSoldiers(), k);
                }
            }
            // The main screen is taken down before the battle and one frame is run in between.
            // EnterMainScreen follows the battle, and the screen itself is created again below.
            DestroyMainScreen(holder);
            LeaveMainScreen();
            FlowFrameStep();
            returnToTitle = GetBattleFlow().StartArmyBattle(setup, strategies, mode == kBattleModeResultOnly);
            EnterMainScreen();
        }
        if (!HasMainScreen(holder) && CreateMainScreen(holder, 0, -1, 0)) {
            SetPanelsShown(holder, MainScreenPanels::TopOnly());
        }
        // Checked before ApplyBattleResult, so a battle left for the title changes nothing through
        // it.
        if (returnToTitle != 0) {
            RequestReturnToTitle();
            return;
        }
        // After kBattleModeNone there is nothing to apply, since DecideBattleMode has already
        // settled the capture.
        if (mode == kBattleModeResultOnly || mode == kBattleModeShown) {
            ApplyBattleResult(setup, target, mode, holder);
        }
        RefreshTerritories(holder, -1);
        // Leaving ends the whole loop, so the armies still waiting are not resolved by this call.
        // It is tested again after the music is started.
        if (LeaveRequest() != kLeaveNone) {
            return;
        }
        PlayStrategyBgm();
        if (LeaveRequest() != kLeaveNone) {
            return;
        }
    }
}
