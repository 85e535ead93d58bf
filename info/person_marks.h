#pragma once

#include "world/person.h"

// The marks two command dialogs set on the officers they have chosen or dispatched (their lists
// show them in a column), the row colour of the coloured officer pages, and the officer column
// behind a dialog's sort choice.
constexpr int kPersonMarkCount = kPersonCount;

void ClearPersonMarks();
// Ids outside 0-1499 are ignored.
void SetPersonMark(int personId);
// 0 for an id outside 0-1499.
int GetPersonMark(int personId);

// Row colour 3 for an injured or ill officer; the list's own colour while the pick mask is on or
// without a person.
void GetPersonRowColour(int zero, const void* person, int a, int b, int* scratchA, int* scratchB, int* colour);

// Choices 0-4: leadership, war, intelligence, politics, loyalty; -1 for any other.
int GetPersonSortColumn(int choice);
