/*
 * Copies a force's cities and corps into an editable block and, once the edits are confirmed,
 * carries them out on the world. Filling the block gives each city the same old and new slot;
 * later moves change only the new one, so a difference between the two marks a change. A corps
 * that is merged away loses its id in the block but keeps its commander's city, and through that
 * city it is found again. Carrying out follows a fixed order: facility results, single cities,
 * whole merged corps, then the rebuild of the corps list.
 */
#include "strategy/commands/hensei_command.h"

#include "game/force_turn_steps.h"
#include "platform/err_log_file.h"
#include "strategy/commands/command_messages.h"
#include "strategy/commands/command_reason.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/house.h"
#include "world/person.h"
#include "world/person_tables.h"
#include "world/rules/city_capture.h"
#include "world/rules/force_end.h"

namespace {

constexpr int kMessageOneCorps = 10831;

CommandReasonText s_reason;

// The commander's city of the slot the city belongs to in the block.
bool IsCommanderCityOfItsSlot(const OrganisationBlock& block, int city)
{
    // The old slot is used on purpose: the answer stays the same after the city has been moved in
    // the block.
    const int slot = block.cities[city].oldSlot;
    return slot >= 0 && slot < kOrganisationSlots && block.commanderCity[slot] == city;
}

} // namespace

int CheckHenseiAvailable(int city)
{
    const CCity* c = GetCity(city);
    const CForce* force = c == nullptr ? nullptr : c->GetForce();
    if (force == nullptr) {
        return 0;
    }
    // With a single corps there is no other corps to move a city to. Only this refusal writes the
    // reason text.
    if (force->GetDistrictCount() == 1) {
        SetReasonMessage(kMessageOneCorps, &s_reason);
        return 0;
    }
    return 1;
}

CommandReasonText* GetHenseiReason()
{
    return &s_reason;
}

int FillOrganisationBlock(int city, OrganisationBlock* block)
{
    const CCity* c = GetCity(city);
    const CForce* force = c == nullptr ? nullptr : c->GetForce();
    // Everything is cleared before the force is looked up, so a return of 0 leaves no city and no
    // corps in the block.
    for (int i = 0; i < kCityCount; ++i) {
        block->cities[i].oldSlot = block->cities[i].newSlot = -1;
    }
    for (int s = 0; s < kOrganisationSlots; ++s) {
        block->corps[s] = block->commanderCity[s] = -1;
    }
    block->rulerSlot = 0;
    if (force == nullptr || GetPerson(force->GetRulerId()) == nullptr) {
        return 0;
    }
    int count = 0;
    CDistrict* const* corps = force->GetDistricts(&count);
    for (int s = 0; s < count && s < kOrganisationSlots; ++s) {
        block->corps[s] = corps[s]->GetIndex();
        const CPerson* commander = GetPerson(corps[s]->GetCommanderId());
        // The scan ends here: this slot keeps its corps id with commander city -1, and the slots
        // after it stay empty.
        if (commander == nullptr) {
            break;
        }
        block->commanderCity[s] = commander->GetCityIndex();
        if (commander->GetId() == force->GetRulerId()) {
            block->rulerSlot = s;
        }
    }
    for (int i = 0; i < kCityCount; ++i) {
        const CCity* other = GetCity(i);
        if (other == nullptr || other->GetForceIndex() != force->GetIndex()) {
            continue;
        }
        for (int s = 0; s < kOrganisationSlots; ++s) {
            // The test for -1 keeps an empty slot from matching a city that has no district.
            if (block->corps[s] != -1 && block->corps[s] == other->GetDistrictIndex()) {
                block->cities[i].oldSlot = block->cities[i].newSlot = s;
            }
        }
    }
    block->selectedSlot = block->rulerSlot;
    return 1;
}

// Only the slots are compared, so a city moved away and back again counts as unchanged.
int IsOrganisationChanged(const OrganisationBlock& block)
{
    for (int i = 0; i < kCityCount; ++i) {
        if (block.cities[i].newSlot != block.cities[i].oldSlot) {
            return 1;
        }
    }
    return 0;
}

void MoveCityToSelectedSlot(OrganisationBlock* block, int city)
{
    if (city < 0 || city >= kCityCount || block->cities[city].oldSlot == -1) {
        return;
    }
    const int target = block->selectedSlot;
    const int ruler = block->rulerSlot;
    // Because the ruler's own city is refused here, the ruler's corps can never be merged away.
    if (block->cities[city].newSlot == target || city == block->commanderCity[ruler]) {
        return;
    }
    if (!IsCommanderCityOfItsSlot(*block, city)) {
        block->cities[city].newSlot = target;
        return;
    }
    const int merged = block->cities[city].oldSlot;
    // Cities are gathered by their new slot. If slot 2 merges into slot 0, a city moved earlier
    // from 1 to 2 goes to 0 as well, while one moved earlier from 2 to 1 stays in 1.
    for (int i = 0; i < kCityCount; ++i) {
        if (block->cities[i].newSlot == merged) {
            block->cities[i].newSlot = target;
        }
    }
    // Needed when an earlier click already merged this corps: the city's new slot then differs
    // from its old one and the loop passes it by.
    block->cities[city].newSlot = target;
    block->corps[merged] = -1;
}

// Must run while the cities still report their old district, since a result follows only if its
// district equals the city's current one. Results held by another corps stay where they are.
void MoveCityResults(const OrganisationBlock& block)
{
    for (int c = 0; c < kCityCount; ++c) {
        const CCity* city = GetCity(c);
        const int slot = block.cities[c].newSlot;
        if (city == nullptr || slot == block.cities[c].oldSlot || slot < 0 || slot >= kOrganisationSlots) {
            continue;
        }
        for (int j = 0; j < city->GetHouseSlotCount(); ++j) {
            CResult* result = GetResultTable()->GetResult(c * kHouseSlotsPerCity + j);
            if (result != nullptr && result->GetDistrictIndex() == city->GetDistrictIndex()) {
                result->SetDistrict(block.corps[slot]);
            }
        }
    }
}

void ApplyOrganisation(const OrganisationBlock& block)
{
    // The corps ids of the merged slots are none by now: the commander cities name their corps.
    int slotCorps[kOrganisationSlots];
    // Resolved before any city changes district, because a commander's city names its old corps
    // only until the merge.
    for (int s = 0; s < kOrganisationSlots; ++s) {
        const CCity* commanderCity = GetCity(block.commanderCity[s]);
        slotCorps[s] =
            block.corps[s] != -1 ? block.corps[s] : (commanderCity == nullptr ? -1 : commanderCity->GetDistrictIndex());
    }
    int moved[kCityCount];
    int movedCount = 0;
    // Commanders' cities are left out here and handled by the merge below; the other cities of a
    // merged corps are moved one by one like any other.
    for (int c = 0; c < kCityCount; ++c) {
        if (block.cities[c].oldSlot != -1 && !IsCommanderCityOfItsSlot(block, c) &&
            block.cities[c].newSlot != block.cities[c].oldSlot) {
            moved[movedCount++] = c;
        }
    }
    MoveCityResults(block);
    for (int i = 0; i < movedCount; ++i) {
        const int slot = block.cities[moved[i]].newSlot;
        if (GetCity(moved[i]) == nullptr || slot < 0 || slot >= kOrganisationSlots || slotCorps[slot] == -1) {
            LogLine("unit organisation: a moved city is gone; it is skipped");
            continue;
        }
        AssignCityToDistrict(moved[i], slotCorps[slot], 1, 0, 0, nullptr);
    }
    // A commander's city with a changed slot stands for a merged corps. If the one of slot 2 now
    // has new slot 0, its district is merged into the corps of slot 0.
    for (int s = 0; s < kOrganisationSlots; ++s) {
        const int c = block.commanderCity[s];
        if (c < 0 || c >= kCityCount || block.cities[c].newSlot == block.cities[c].oldSlot) {
            continue;
        }
        const CCity* city = GetCity(c);
        const int into = block.cities[c].newSlot >= 0 && block.cities[c].newSlot < kOrganisationSlots
                             ? block.corps[block.cities[c].newSlot]
                             : -1;
        if (city == nullptr || city->GetForce() == nullptr || GetDistrict(into) == nullptr) {
            LogLine("unit organisation: a merged corps' city is gone; it is skipped");
            continue;
        }
        MergeDistricts(city->GetDistrictIndex(), into);
    }
    // Merged corps may no longer exist, so the slots are tried in turn until one leads to the
    // force; one rebuild is enough for all of them.
    for (int s = 0; s < kOrganisationSlots; ++s) {
        const CDistrict* corps = GetDistrict(slotCorps[s]);
        if (CForce* force = corps == nullptr ? nullptr : corps->GetForce(); force != nullptr) {
            force->RebuildDistricts();
            // A corps' delegated target may lie out of its new cities' reach.
            CheckDelegatedOrders(force);
            return;
        }
    }
}
