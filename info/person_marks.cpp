/*
 * Keeps one shared 0/1 mark per officer id, which stays set until the whole table is cleared, and
 * separately derives a row colour from health and a list column from a sort choice.
 */
#include "info/person_marks.h"

#include "info/pick_state.h"
#include "world/person.h"

namespace {

constexpr int kInjuredColour = 3;
constexpr int kInjured = 1;
constexpr int kIll = 2;

int s_marks[kPersonMarkCount] = {};

// Choices 5 to 7 are in range but hold -1, so they answer like an out-of-range choice.
constexpr int kSortColumns[] = {15, 16, 17, 18, 56, -1, -1, -1};
constexpr int kSortChoices = int(sizeof(kSortColumns) / sizeof(kSortColumns[0]));

} // namespace

void ClearPersonMarks()
{
    for (int& mark : s_marks) {
        mark = 0;
    }
}

void SetPersonMark(int personId)
{
    if (personId >= 0 && personId < kPersonMarkCount) {
        s_marks[personId] = 1;
    }
}

int GetPersonMark(int personId)
{
    return personId >= 0 && personId < kPersonMarkCount ? s_marks[personId] : 0;
}

// Each early return, and any other health value, leaves *colour as the caller set it.
void GetPersonRowColour(int, const void* person, int, int, int*, int*, int* colour)
{
    const CPerson* p = static_cast<const CPerson*>(person);
    if (IsPickMaskActive() != 0 || p == nullptr || colour == nullptr) {
        return;
    }
    const int health = p->GetHealth();
    if (health == kInjured || health == kIll) {
        *colour = kInjuredColour;
    }
}

int GetPersonSortColumn(int choice)
{
    return choice >= 0 && choice < kSortChoices ? kSortColumns[choice] : -1;
}
