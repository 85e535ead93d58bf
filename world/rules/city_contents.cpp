/*
 * Strips a city of its commands, items, officers, troops and siege weapons, then takes it out of
 * its district with AssignCityToDistrict. Items go before officers because the item test reads
 * each holder's city, which has to be looked up while the holder still belongs there. An index
 * without a city changes nothing.
 */
#include "world/rules/city_contents.h"

#include "world/action_unit.h"
#include "world/city.h"
#include "world/force.h"
#include "world/person.h"
#include "world/reference_tables.h"
#include "world/rules/city_capture.h"
#include "world/rules/command_rules.h"
#include "world/rules/items_growth.h"
#include "world/rules/person_status.h"
#include "world/table_counts.h"

namespace {

bool IsRuler(const CPerson* p)
{
    const CForce* f = GetForce(p->GetForceIndex());
    return f != nullptr && f->IsValid() && f->GetRulerId() == p->GetId();
}

void CancelCommandsOf(int city)
{
    for (int i = 0; i < kActionUnitCount; ++i) {
        const CActionUnit* unit = GetActionUnit(i);
        if (unit != nullptr && !unit->IsFree() && unit->GetCityIndex() == city) {
            CancelActionUnit(i, 1);
        }
    }
}

} // namespace

void EmptyCity(int cityIndex)
{
    CCity* city = GetCity(cityIndex);
    if (city == nullptr) {
        return;
    }
    CancelCommandsOf(cityIndex);
    for (int i = 0; i < kItemCount; ++i) {
        const CItem* item = GetItem(i);
        if (item == nullptr) {
            continue;
        }
        const CPerson* holder = GetPerson(item->GetHolderId());
        // An item counts as the city's either by lying there or through a holder who is there.
        // Rulers are not excepted here: a ruler in the city stays in office but still loses the
        // items held.
        if (item->GetCityIndex() == cityIndex || (holder != nullptr && holder->GetCityIndex() == cityIndex)) {
            TransferItem(i, -1, -1, 1);
        }
    }
    for (int id = 0; id < kPersonCount; ++id) {
        CPerson* p = GetPerson(id);
        // A ruler stays: a force without its ruler would be no force at all.
        if (p != nullptr && p->IsValid() && p->GetCityIndex() == cityIndex && p->GetForceIndex() != -1 && !IsRuler(p)) {
            MakePersonFree(p, -1, true);
        }
    }
    city->SetTroops(0);
    city->SetWounded(0);
    city->SetRams(0);
    city->SetCatapults(0);
    AssignCityToDistrict(cityIndex, -1, 1, 0, 0, nullptr);
}
