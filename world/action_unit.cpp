/*
 * Runs command records from start to finish, each packed as bit fields in 32-bit words. Fill
 * writes a command into a record and ties its persons and work houses to it; Release undoes those
 * ties, gives back reserved goods and ends in Init, which marks the record free. Arrive delivers
 * at the target, then either releases the record or has ConvertToReturn start the way home. The
 * force is not stored but found through the record's district, so work that needs it must come
 * before Init.
 */
#include "world/action_unit.h"

#include <algorithm>

#include "world/adjust_param.h"
#include "world/game_data.h"
#include "world/hisaku_ids.h"
#include "world/rules/person_status.h"
#include "world/rules/succession.h"

namespace {

// Decides whether Release has house links to undo. Type 5, kActionHisakuDevelopment, lies between
// the two ranges and is left out, as are types 10 to 13.
bool PostsMembers(int type)
{
    return (type >= kActionGetMoney && type <= kActionKeiryaku) ||
           (type >= kActionResearch && type <= kActionJyunsatsu);
}

} // namespace

// Takes the lowest free slot, or null when all 1300 are in use. Slots are reused, so a kept
// pointer names a slot, not a particular command.
CActionUnit* FindFreeActionUnit(CActionUnitElement* table)
{
    for (int i = 0; i < kActionUnitCount; ++i) {
        CActionUnit* unit = table->GetActionUnit(i);
        if (unit->IsFree()) {
            return unit;
        }
    }
    return nullptr;
}

// Each amount is a signed 21-bit field, -1048576 to 1048575. Amount 0 starts at bit 8 of word 7,
// above the total months and the return flag. SetAmount must use the same layout.
int CActionUnit::GetAmount(int i) const
{
    switch (i) {
    case 0:
        return R().Signed(7, 8, 21);
    case 1:
        return R().Signed(8, 0, 21);
    case 2:
        return R().Signed(9, 0, 21);
    default:
        return 0;
    }
}

void CActionUnit::SetAmount(int i, int v)
{
    const uint32_t stored = uint32_t(ClampAmount21(v));
    switch (i) {
    case 0:
        R().SetBits(7, 8, 21, stored);
        break;
    case 1:
        R().SetBits(8, 0, 21, stored);
        break;
    case 2:
        R().SetBits(9, 0, 21, stored);
        break;
    default:
        break;
    }
}

// Fields filled with ones read back as -1 through the signed getters, while months, flags and
// amounts become 0. The index in the low 12 bits of word 0 is left alone, because Fill hands it to
// the members as their location.
void CActionUnit::Init()
{
    R().SetBits(0, 12, 7, 0x7F);
    for (int m = 0; m < 5; ++m) {
        R().SetWord(1 + m, 0xFFFFFFFFu);
    }
    R().SetBits(6, 0, 7, 0x7F);
    R().SetBits(6, 7, 7, 0x7F);
    R().SetBits(10, 7, 12, 0xFFF);
    R().SetBits(6, 25, 7, 0);
    R().SetBits(7, 0, 7, 0);
    R().SetBits(7, 7, 1, 0);
    for (int i = 0; i < 3; ++i) {
        SetAmount(i, 0);
    }
    R().SetBits(9, 21, 2, 0);
    R().SetBits(9, 23, 4, 0xF);
    R().SetBits(10, 0, 7, 0x7F);
}

void CActionUnit::Fill(int type, const int* members, int district, int city, int target, int months, bool returnFlag,
                       int amount1, int amount2, int amount3, bool secondFlag, const int* workHouses, int count,
                       int extraIndex)
{
    // A member who already serves another command is taken out of it by releasing that whole
    // record, its other members included. The test against this keeps a refill from wiping the
    // record being filled.
    for (int m = 0; m < 5; ++m) {
        const CPerson* person = GetPerson(members[m]);
        if (person == nullptr) {
            continue;
        }
        CActionUnit* other = person->GetActionUnit();
        if (other != nullptr && other != this) {
            other->Release();
        }
    }
    SetType(type);
    for (int m = 0; m < 5; ++m) {
        R().SetWord(1 + m, uint32_t(ClampId(members[m], 1499)));
    }
    SetDistrict(district);
    SetCity(city);
    SetTarget(target);
    // Remaining and total months start equal, and ConvertToReturn later takes their difference as
    // the time spent. An input of 40 is stored as 31 in both.
    const int m = ClampRange(months, 0, 31);
    R().SetBits(6, 25, 7, uint32_t(m));
    R().SetBits(7, 0, 7, uint32_t(m));
    R().SetBits(7, 7, 1, returnFlag ? 1 : 0);
    R().SetBits(9, 21, 1, secondFlag ? 1 : 0);
    R().SetBits(9, 22, 1, 0);
    SetAmount(0, amount1);
    SetAmount(1, amount2);
    SetAmount(2, amount3);
    R().SetId(9, 23, 4, count, 5);
    R().SetId(10, 0, 7, extraIndex, 39);
    // The ids are read back from the record, so the links follow what was stored. Person and house
    // point at each other, and both sides have to be cleared together.
    for (int slot = 0; slot < 5; ++slot) {
        CPerson* person = GetPerson(GetMemberId(slot));
        if (person == nullptr) {
            continue;
        }
        person->SetLocationActionUnit(GetIndex());
        const int house = workHouses == nullptr ? -1 : ClampId(workHouses[slot], 479);
        person->SetWorkHouseIndex(house);
        if (CHouse* posted = GetHouse(house); posted != nullptr) {
            posted->SetPostedPersonId(person->GetId());
        }
    }
}

void CActionUnit::FillWithFacility(int type, const int* members, int district, int city, int target, int months,
                                   bool returnFlag, int amount1, int amount2, int amount3, bool secondFlag,
                                   int workHouse, int count, int extraIndex)
{
    const int houses[5] = {workHouse, -1, -1, -1, -1};
    Fill(type, members, district, city, target, months, returnFlag, amount1, amount2, amount3, secondFlag, houses,
         count, extraIndex);
}

// The type is read first and Init runs last, because the members, city, amounts and district
// needed to find the linked objects are wiped by it.
void CActionUnit::Release()
{
    const int type = GetType();
    if (PostsMembers(type)) {
        for (int m = 0; m < 5; ++m) {
            CPerson* person = GetPerson(GetMemberId(m));
            if (person == nullptr || person->GetWorkHouseIndex() == -1) {
                continue;
            }
            if (CHouse* house = GetHouse(person->GetWorkHouseIndex()); house != nullptr) {
                house->SetPostedPersonId(-1);
            }
            person->SetWorkHouseIndex(-1);
        }
    }
    // Goods on the road count in the city's reserve until their record is released. Negative
    // amounts are taken as 0, since subtracting them would raise the reserve.
    if (type == kActionTransport || type == kActionReturn) {
        if (CCity* city = ::GetCity(GetCityIndex()); city != nullptr) {
            city->AddReserved(-std::max(GetAmount(0), 0), -std::max(GetAmount(1), 0), -std::max(GetAmount(2), 0));
        }
    }
    if (CForce* force = GetForce(); force != nullptr) {
        if (type == kActionHisakuDevelopment) {
            force->SetDevelopmentLink(-1);
        } else if (type == kActionResearch) {
            force->SetResearchLink(-1);
        }
    }
    Init();
}

// Callers must go on with the returned record, as this one is freed. The way home lasts as long as
// the time already spent, at least one month: 6 months in total with 2 remaining gives 4.
CActionUnit* CActionUnit::ConvertToReturn()
{
    const int elapsed = GetMonthsTotal() - GetMonthsRemaining();
    int months = std::max(elapsed, 1);
    if (GetType() == kActionTransport && GetAmount(0) <= 0 && GetAmount(1) <= 0 && GetAmount(2) <= 0) {
        // A transport without goods has its time scaled and rounded up: with parameter 49 at 1 and
        // 48 at 2, 5 months become (5 * 1 + 2 - 1) / 2 = 3. Raising both to at least 1 also
        // prevents a division by zero.
        const int p49 = std::max(GetAdjustParamValue(49), 1);
        const int p48 = std::max(GetAdjustParamValue(48), 1);
        months = std::max((elapsed * p49 + p48 - 1) / p48, 1);
    }
    if (const CForce* force = GetForce(); force != nullptr && force->GetActiveHisaku() == kHisakuSwiftRoads) {
        months = 1;
    }
    int members[5];
    for (int m = 0; m < 5; ++m) {
        members[m] = GetMemberId(m);
    }
    const int district = GetDistrictIndex();
    const int city = GetCityIndex();
    const int amounts[3] = {GetAmount(0), GetAmount(1), GetAmount(2)};
    // With the amounts zeroed, Release takes nothing off the city's reserve. The goods stay
    // reserved until the return record that now carries them is released.
    for (int i = 0; i < 3; ++i) {
        SetAmount(i, 0);
    }
    Release();
    CActionUnit* back = FindFreeActionUnit(GetActionUnitTable());
    back->Init();
    back->FillWithFacility(kActionReturn, members, district, city, city, months, false, amounts[0], amounts[1],
                           amounts[2], false, -1, -1, -1);
    return back;
}

void CActionUnit::AddMember(const CPerson* person)
{
    if (person == nullptr) {
        return;
    }
    SetDistrict(person->GetDistrictIndex());
    SetCity(person->GetCityIndex());
    for (int m = 0; m < 5; ++m) {
        if (GetMemberId(m) == -1) {
            R().SetWord(1 + m, uint32_t(person->GetId()));
            return;
        }
    }
}

void CActionUnit::ClearMembers()
{
    for (int m = 0; m < 5; ++m) {
        R().SetWord(1 + m, 0xFFFFFFFFu);
    }
}

CPerson* CActionUnit::GetMember(int slot) const
{
    return unsigned(slot) < 5u ? GetPerson(GetMemberId(slot)) : nullptr;
}

CPerson* CActionUnit::GetFirstMember() const
{
    for (int m = 0; m < 5; ++m) {
        if (GetMemberId(m) != -1) {
            return GetPerson(GetMemberId(m));
        }
    }
    return nullptr;
}

bool CActionUnit::HasRulerMember() const
{
    for (int m = 0; m < 5; ++m) {
        const CPerson* person = GetMember(m);
        if (person != nullptr && person->IsRuler()) {
            return true;
        }
    }
    return false;
}

int CActionUnit::GetForceIndex() const
{
    const CDistrict* district = GetDistrict(GetDistrictIndex());
    return district == nullptr ? -1 : district->GetForceIndex();
}

CForce* CActionUnit::GetForce() const
{
    return ::GetForce(GetForceIndex());
}

bool CActionUnit::IsInPlayerRulerDistrict() const
{
    const CDistrict* district = GetDistrict(GetDistrictIndex());
    return district != nullptr && district->IsPlayerRulerDistrict();
}

// The caller's array needs three places. Houses are packed to the front: a research command whose
// second member alone has a house, 42, gives 42, -1, -1 and returns 1.
int CActionUnit::GetWorkHouses(int* out) const
{
    out[0] = out[1] = out[2] = -1;
    const int type = GetType();
    if (type < 0 || type > 10 || type == kActionHisakuDevelopment) {
        return 0;
    }
    int n = 0;
    const int members = type == kActionResearch ? 3 : 1;
    for (int m = 0; m < members; ++m) {
        const CPerson* person = GetMember(m);
        if (person != nullptr && person->GetWorkHouseIndex() != -1) {
            out[n++] = person->GetWorkHouseIndex();
        }
    }
    return n;
}

// Goes by the first member's present district, not the one stored in the record, so it can differ
// from GetForceIndex once that person changes district.
bool CActionUnit::BelongsToForce(int force) const
{
    const CPerson* first = GetFirstMember();
    if (first == nullptr) {
        return false;
    }
    const CDistrict* district = GetDistrict(first->GetDistrictIndex());
    return first->GetDistrictIndex() == -1 || (district != nullptr && district->GetForceIndex() == force);
}

bool CActionUnit::IsOfDistrict(int district) const
{
    const CPerson* first = GetFirstMember();
    return first != nullptr && first->GetDistrictIndex() == district;
}

// Idou and Return share 12, so GetTypeGroup cannot tell them apart. GetMoney, GetFood and free
// records fall through to 14.
int CActionUnit::GetExecutionOrder() const
{
    switch (GetType()) {
    case kActionBohei:
        return 5;
    case kActionSeizou:
        return 6;
    case kActionKeiryaku:
        return 8;
    case kActionHisakuDevelopment:
        return 1;
    case kActionResearch:
        return 2;
    case kActionTansaku:
        return 3;
    case kActionRecruit:
        return 4;
    case kActionJyunsatsu:
        return 9;
    case kActionGaikou:
        return 11;
    case kActionTransport:
        return 13;
    case kActionIdou:
        return 12;
    case kActionReturn:
        return 12;
    default:
        return 14;
    }
}

void CActionUnit::Arrive()
{
    CCity* target = ::GetCity(GetTarget());
    if (target == nullptr) {
        return;
    }
    if (GetAmount(0) >= 0) {
        target->AddTroops(GetAmount(0));
    }
    if (GetAmount(1) >= 0) {
        target->AddRams(GetAmount(1));
    }
    if (GetAmount(2) >= 0) {
        target->AddCatapults(GetAmount(2));
    }
    // The goods have just been added to the target, so the source's reserve is lowered here and
    // the amounts are zeroed. Otherwise the return record would carry the same goods home again.
    // Zeroing first also lets ConvertToReturn see an empty transport and use its scaled travel
    // time.
    if (GetReturnFlag()) {
        if (CCity* source = ::GetCity(GetCityIndex());
            source != nullptr && (GetType() == kActionTransport || GetType() == kActionReturn)) {
            source->AddReserved(-std::max(GetAmount(0), 0), -std::max(GetAmount(1), 0), -std::max(GetAmount(2), 0));
        }
        for (int i = 0; i < 3; ++i) {
            SetAmount(i, 0);
        }
        ConvertToReturn();
        return;
    }
    for (int m = 0; m < 5; ++m) {
        const CPerson* person = GetMember(m);
        if (person == nullptr) {
            continue;
        }
        if (GetDistrictIndex() != target->GetDistrictIndex()) {
            TransferPersonToDistrict(person->GetStatus(), person->GetId(), target->GetDistrictIndex(),
                                     target->GetIndex(), 0, 0, 0);
        } else {
            ChangePersonStatus(person->GetId(), person->GetStatus(), target->GetIndex(), 0);
        }
    }
    Release();
}
