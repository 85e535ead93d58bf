#include "info/pick_state.h"

namespace {

PickState* s_active = nullptr;
int32_t s_lastListPage = 0;

int Word(int index, int fallback)
{
    return s_active != nullptr ? s_active->words[index] : fallback;
}

} // namespace

PickState* GetActivePickState()
{
    return s_active;
}

PickState* SetActivePickState(PickState* state)
{
    PickState* previous = s_active;
    s_active = state;
    return previous;
}

int GetPickDepth()
{
    return s_active != nullptr ? s_active->depth : 0;
}

int IsMapPickAvailable()
{
    return Word(PickState::kMapPickAllowed, 0);
}

int IsListStretched()
{
    return Word(PickState::kStretched, 0);
}

int GetListBackgroundPicture()
{
    return 300;
}

int IsPickRestorePage()
{
    return Word(PickState::kRestorePage, 0);
}

int IsPickMaskActive()
{
    return Word(PickState::kMask, 0);
}

int GetPickCorps()
{
    return Word(PickState::kResultCorps, -1);
}

int GetPickRememberedRow()
{
    return s_active != nullptr ? s_active->rememberedRow : 0;
}

void SetPickRememberedRow(int row)
{
    if (s_active != nullptr) {
        s_active->rememberedRow = row;
    }
}

int SetPickResult(PickState* state, int code)
{
    if (state == nullptr) {
        return 0;
    }
    state->result = code;
    return 1;
}

void SetPickedRow(PickState* state, int row)
{
    if (state != nullptr) {
        state->pickedRow = row;
    }
}

int32_t GetLastListPage()
{
    return s_lastListPage;
}

void SetLastListPage(int32_t page)
{
    s_lastListPage = page;
}

void ResetPickStates()
{
    s_active = nullptr;
    s_lastListPage = 0;
}
