/*
 * Answers questions about an action unit's kind, force and district with 1 or 0, and clears the
 * person posted to a house.
 */
#include "ui/widget/game_data_predicates.h"

#include "world/action_unit.h"
#include "world/house.h"

namespace {

// A null unit reads as -1, which lies below every range tested here, so the kind tests need no
// null check of their own.
int KindOf(const CActionUnit* unit)
{
    return unit != nullptr ? unit->GetType() : -1;
}

} // namespace

int IsActionUnitKind10To13(const CActionUnit* unit)
{
    const int kind = KindOf(unit);
    return kind >= 10 && kind <= 13 ? 1 : 0;
}

int IsActionUnitKind2To9(const CActionUnit* unit)
{
    const int kind = KindOf(unit);
    return kind >= 2 && kind <= 9 ? 1 : 0;
}

int IsActionUnitKind3Or5Or6(const CActionUnit* unit)
{
    const int kind = KindOf(unit);
    return kind == 3 || kind == 5 || kind == 6 ? 1 : 0;
}

int IsPostingActionUnitKind(int kind)
{
    return kind >= 0 && kind <= 9 && kind != 5 ? 1 : 0;
}

int IsFirstMemberFreeOrOfForce(const CActionUnit* unit, int force)
{
    return unit != nullptr && unit->BelongsToForce(force) ? 1 : 0;
}

int IsFirstMemberInDistrict(const CActionUnit* unit, int district)
{
    return unit != nullptr && unit->IsOfDistrict(district) ? 1 : 0;
}

CHouse* ClearHousePostedPerson(int slotIndex)
{
    CHouse* house = GetHouseTable()->GetHouse(slotIndex);
    // An index without a house leaves nothing to clear, and null goes back.
    if (house != nullptr) {
        house->SetPostedPersonId(-1);
    }
    return house;
}
