#pragma once

#include <cstdint>

// The state record of one selection flow, as far as the lists read and write it. One global
// pointer names the active one (none outside a flow); each query answers its default without one.
struct PickState {
    static constexpr int kWordCount = 1926;
    // Words the lists read.
    static constexpr int kStartOnMap = 1800;
    static constexpr int kMapPickAllowed = 1801;
    static constexpr int kStretched = 1803;
    static constexpr int kPushDialogIds = 1806;
    static constexpr int kMask = 1807;
    static constexpr int kRestorePage = 1813;
    static constexpr int kResultCorps = 1818;

    int32_t words[kWordCount] = {};
    int32_t depth = 0;
    int32_t result = -1;
    int32_t pickedRow = -1;
    int32_t rememberedRow = 0;
};

// Result codes a list gives the flow.
enum PickResultCode : int {
    kPickDecide = 0,
    kPickCancel = 1,
    kPickNext = 3,
    kPickMap = 5,
    kPickDecideRemember = 7,
    kPickExtra = 9,
};

PickState* GetActivePickState();
// Returns the previous one, so flows nest.
PickState* SetActivePickState(PickState* state);

int GetPickDepth();
int IsMapPickAvailable();
int IsListStretched();
int GetListBackgroundPicture();
int IsPickRestorePage();
int IsPickMaskActive();
int GetPickCorps();
int GetPickRememberedRow();
void SetPickRememberedRow(int row);
// 0 when no flow is active.
int SetPickResult(PickState* state, int code);
void SetPickedRow(PickState* state, int row);

// The page a released list showed last; lists that restore their page start there.
int32_t GetLastListPage();
void SetLastListPage(int32_t page);

// Tests and a new game: no active flow, no remembered page.
void ResetPickStates();
