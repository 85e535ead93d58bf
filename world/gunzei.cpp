/*
 * Manages armies and their units as packed records tied together by ids: an army holds ten unit
 * slots, a unit names its leader, and -1 marks an empty reference. Adding a unit moves its
 * leader's location to the army, while removal can send him to the army's home city. An army's
 * force is not stored in it but found through its district. Food upkeep is computed from
 * adjustable parameters and the force's technology.
 */
#include "world/gunzei.h"

#include <algorithm>

#include "world/adjust_param.h"
#include "world/game_data.h"
#include "world/rules/person_status.h"

void CButai::ResetUnit()
{
    // The leader id in bits 0 to 11 of word 0 is left as it was; the other fields go back to their
    // defaults.
    R().SetBits(0, 12, 4, 0);
    R().SetBits(0, 16, 16, 0);
    R().SetBits(1, 0, 16, 0);
    R().SetBits(1, 16, 8, 100);
    R().SetBits(1, 24, 3, 7);
    R().SetBits(2, 0, 12, 0xFFF);
    R().SetBits(2, 12, 1, 0);
}

void CGunzeiElement::Reset()
{
    CTable::Reset();
    for (CGunzei& army : m_objects) {
        army.m_extra = 1;
        army.m_attacker = false;
    }
}

CGunzei* FindFreeGunzei(int* index)
{
    for (int i = 0; i < kGunzeiCount; ++i) {
        CGunzei* army = GetGunzei(i);
        if (army->IsFree()) {
            if (index != nullptr) {
                *index = i;
            }
            return army;
        }
    }
    return nullptr;
}

int GetArmyHandleIndex(const CObject* army, const CObject* firstArmy)
{
    // The type check makes the casts below valid, and the subtraction gives an index only if both
    // pointers lie in the same table. Zero is returned for the first army and also for a failed
    // check.
    if (army == nullptr || firstArmy == nullptr || army->GetTypeId() != firstArmy->GetTypeId() ||
        army->GetTypeId() != 13) {
        return 0;
    }
    return int(static_cast<const CGunzei*>(army) - static_cast<const CGunzei*>(firstArmy));
}

int CGunzei::GetForceIndex() const
{
    const CDistrict* district = GetDistrict(GetDistrictIndex());
    return district == nullptr ? -1 : district->GetForceIndex();
}

const char* CGunzei::GetCommanderFullName() const
{
    const CPerson* commander = GetPerson(GetCommanderId());
    return commander == nullptr ? "" : commander->GetFullName();
}

namespace {

int ArmyIndex(const CGunzei* army)
{
    return GetArmyHandleIndex(army, GetGunzei(0));
}

} // namespace

int CGunzei::AddButai(int unit)
{
    for (int s = 0; s < 10; ++s) {
        if (GetButaiId(s) != -1) {
            continue;
        }
        R().SetWord(1 + s, uint32_t(ClampId(unit, 1299)));
        const CButai* butai = GetButai(GetButaiId(s));
        if (butai != nullptr) {
            if (CPerson* leader = GetPerson(butai->GetLeaderId()); leader != nullptr) {
                leader->SetLocationArmy(ArmyIndex(this));
            }
        }
        return s;
    }
    return -1;
}

int CGunzei::RemoveButai(int unit)
{
    for (int s = 0; s < 10; ++s) {
        if (GetButaiId(s) == unit) {
            RemoveButaiAt(s, false);
            return s;
        }
    }
    return -1;
}

void CGunzei::RemoveButaiAt(int slot, bool returnLeader)
{
    if (unsigned(slot) >= 10u) {
        return;
    }
    const CButai* unit = GetButai(GetButaiId(slot));
    if (unit != nullptr && returnLeader) {
        if (const CPerson* leader = GetPerson(unit->GetLeaderId()); leader != nullptr) {
            // Back to the city the army counts as being in (a district index is no location).
            ChangePersonStatus(leader->GetId(), leader->GetStatus(), GetHomeCityIndex(), 0);
        }
    }
    // All ones reads back as -1. Later slots do not move up, so a loop over the units must visit
    // all ten.
    R().SetWord(1 + slot, 0xFFFFFFFFu);
}

void CGunzei::Disband()
{
    for (int s = 0; s < 10; ++s) {
        if (GetButaiId(s) != -1) {
            RemoveButaiAt(s, true);
        }
    }
    // An army counts as free only through its missing commander, so this is what lets
    // FindFreeGunzei hand the slot out again.
    SetCommander(-1);
}

void CGunzei::Reset()
{
    for (int s = 0; s < 10; ++s) {
        // The unit has to be reset before its id is wiped, since the slot is the army's only link
        // to it.
        if (CButai* unit = GetButai(GetButaiId(s)); unit != nullptr) {
            unit->ResetUnit();
        }
        R().SetWord(1 + s, 0xFFFFFFFFu);
    }
    SetCommander(-1);
    R().SetBits(11, 0, 7, 0x7F);
    R().SetBits(11, 7, 7, 0x7F);
    R().SetBits(11, 14, 8, 0xFF);
    R().SetBits(12, 0, 21, 0);
    R().SetBits(13, 0, 21, 0);
    R().SetBits(14, 0, 21, 0);
    R().SetBits(14, 21, 7, 0x7F);
    R().SetBits(14, 28, 3, 7);
    R().SetBits(15, 0, 3, 7);
}

int CGunzei::CountButai() const
{
    int n = 0;
    for (int s = 0; s < 10; ++s) {
        n += GetButaiId(s) != -1 ? 1 : 0;
    }
    return n;
}

int CGunzei::CountUnitsOfType(int type) const
{
    int n = 0;
    for (int s = 0; s < 10; ++s) {
        const CButai* unit = GetButai(GetButaiId(s));
        n += unit != nullptr && unit->GetUnitType() == type ? 1 : 0;
    }
    return n;
}

int CGunzei::GetUnitTroops() const
{
    int total = 0;
    for (int s = 0; s < 10; ++s) {
        if (const CButai* unit = GetButai(GetButaiId(s)); unit != nullptr) {
            total += unit->GetTroops();
        }
    }
    return total;
}

int CGunzei::GetUnitWounded() const
{
    int total = 0;
    for (int s = 0; s < 10; ++s) {
        if (const CButai* unit = GetButai(GetButaiId(s)); unit != nullptr) {
            total += unit->GetWounded();
        }
    }
    return total;
}

int GetFoodUpkeepRate(int forceIndex, int modifierA, int modifierB)
{
    const CForce* force = GetForce(forceIndex);
    if (force == nullptr || !force->IsValid()) {
        return 0; // an unused slot is no force
    }
    const int base = GetAdjustParamValue(286);
    const int reduction = force->GetTechnologyLevel(10) * GetAdjustParamValue(310);
    const int a = modifierA != 0 ? GetAdjustParamValue(427) : 100;
    const int b = modifierB != 0 ? GetAdjustParamValue(437) : 100;
    // The result stays scaled by 100: base 20 with a 10 percent reduction and both modifiers at
    // 100 gives 90 * 20 = 1800, which CalcFoodUpkeep divides back to 18 per soldier.
    return b * ((100 - reduction) * base * a / 100) / 100;
}

int CalcFoodUpkeep(bool strategyAware, int troops, int forceIndex, int modifier)
{
    if (troops == 0) {
        return 0;
    }
    const CForce* force = GetForce(forceIndex);
    if (strategyAware && force != nullptr && force->HasStrengthenedHisaku(4)) {
        return 0;
    }
    // Widened because 1,000,000 soldiers at a rate of 2,200 would overflow a 32-bit int.
    const long long upkeep = (long long)troops * GetFoodUpkeepRate(forceIndex, modifier, strategyAware ? 1 : 0) / 100;
    // A force too small for a whole unit of food still pays 1: 3 soldiers at rate 10 give 30 / 100
    // = 0, raised to 1.
    return int(std::max<long long>(1, upkeep));
}
