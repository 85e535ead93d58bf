/*
 * Tests whether an officer's salary can go up, looks for such an officer in the player's force,
 * and carries out an order of raises on the officers' own fields. CheckKazouAvailable puts its
 * explanation into a shared text when it finds nobody, and GetKazouReason hands out a pointer to
 * that text. ApplyKazou does not repeat the test and relies on clamping instead.
 */
#include "strategy/commands/kazou.h"

#include "strategy/commands/command_reason.h"
#include "ui/message/message_request.h"
#include "world/adjust_param.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/person.h"
#include "world/rules/items_growth.h"

namespace {

constexpr int kSalaryCap = 5000;
constexpr int kLoyaltyCap = 255;
constexpr int kParamSalaryStep = 291;
constexpr int kParamLoyaltyStep = 292;

CommandReasonText s_reason;

} // namespace

CommandReasonText* GetKazouReason()
{
    return &s_reason;
}

bool CanRaiseSalary(int id)
{
    const CPerson* person = GetPerson(id);
    int salary = 0;
    // GetSalary is called for its yes or no alone; the amount compared with the cap comes from
    // GetSalaryField. A salary of 4999 passes and 5000 does not.
    return person != nullptr && !person->IsDead() && person->GetSalary(&salary) &&
           person->GetSalaryField() < kSalaryCap;
}

int CheckKazouAvailable()
{
    const CForce* force = GetPlayerForce();
    if (force == nullptr) {
        return 0;
    }
    int count = 0;
    CDistrict* const* corps = force->GetDistricts(&count);
    for (int d = 0; d < count; ++d) {
        for (int c = 0; c < corps[d]->GetCityCount(); ++c) {
            const CCity* city = corps[d]->GetCities()[c];
            for (int i = 0; i < city->GetPersonCount(kCityListServing); ++i) {
                const CPerson* person = city->GetPersonList(kCityListServing)[i];
                if (person != nullptr && CanRaiseSalary(person->GetId())) {
                    return 1;
                }
            }
        }
    }
    MessageRequest request;
    MakeMessageRequest(10481, &request);
    SetCommandReason(GetMessageText(&request), &s_reason);
    return 0;
}

void ApplyKazou(const KazouOrder& order)
{
    const int count = order.count < 0 ? 0 : (order.count > kKazouCapacity ? kKazouCapacity : order.count);
    for (int i = 0; i < count; ++i) {
        CPerson* person = GetPerson(order.persons[i]);
        if (person == nullptr) {
            continue;
        }
        const int salary = person->GetSalaryField() + GetAdjustParamValue(kParamSalaryStep);
        // With a step of 100, a salary of 4950 would reach 5050 and is stored as 5000.
        person->SetSalary(salary < 0 ? 0 : (salary > kSalaryCap ? kSalaryCap : salary));
        const int loyalty = person->GetLoyaltyField() + GetAdjustParamValue(kParamLoyaltyStep);
        person->SetLoyalty(loyalty < 0 ? 0 : (loyalty > kLoyaltyCap ? kLoyaltyCap : loyalty));
    }
}
