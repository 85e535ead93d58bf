// The scenes the driver runs as lists of its own: the match history, a user's cards, the own secret
// plans, and the card to give up when the card box is full.
#include <vector>

#include "host/bytes.h"
#include "info/hisaku_columns.h"
#include "info/pick_state.h"
#include "info/selection_flow.h"
#include "online/scenes/online_main_manager.h"
#include "online/scenes/online_world_copy.h"
#include "online/scenes/qorvu_net.h"
#include "online/scenes/scene_parts.h"
#include "ui/message/message_request.h"
#include "ui/widget/message_window.h"

namespace {

constexpr int kCardListMost = 1000, kHistoryMost = 20, kSecretPlanMost = 20;
constexpr int32_t kDialogCardList = 100, kDialogHistory = 107, kDialogSecretPlans = 108;
constexpr int kHistoryHelpTopic = 508;
constexpr int kPlanReadingColumn = 1;
constexpr uint32_t kListLayer = 0x58000;
constexpr int32_t kListFrame = 2;
constexpr int kMsgGiveUpNewCard = 6190, kMsgGiveUpCard = 6189;
constexpr int kRemoveBlockBytes = 808;

// Gives the index of the first marked row, or -1 when no row is marked; a count of 0 also gives
// -1.
int FirstSelected(const PickItem* items, int count)
{
    for (int i = 0; i < count; ++i) {
        if (items[i].selected != 0) {
            return i;
        }
    }
    return -1;
}

} // namespace

// Runs one list between pushing and removing its dialog id and turns the outcome into one number:
// -1 when the flow returns a negative value, the index of the first marked row, or count when the
// list was decided with nothing marked. With 5 rows and row 2 marked it returns 2, with none
// marked 5, so callers must compare the result with count before indexing items.
int COnlineMainManager::PickListEntry(PickState& state, int32_t type, PickItem* items, int count, int32_t minimum,
                                      int32_t maximum, int32_t style, int32_t dialogId, const void* columns,
                                      int32_t* keptTab)
{
    ovgl::IMemoryAllocator* allocator = m_setup.allocator;
    PushDialogId(dialogId);
    const int32_t chosen = RunSelectionFlow(nullptr, state, kPickModeList, type, items, uint32_t(count), minimum,
                                            maximum, style, columns, kListLayer, kListFrame, allocator, allocator, -1,
                                            0, nullptr, keptTab != nullptr ? *keptTab : 0);
    // Done before the cancel test, so the tab is kept after a cancelled list too.
    if (keptTab != nullptr) {
        *keptTab = GetSelectionContext().lastTab; // where the list was left, for its next opening
    }
    RemoveDialogId(dialogId);
    if (chosen < 0) {
        return -1;
    }
    // Only a selected row counts: the row under the list's cursor is not chosen by a decide alone.
    const int selected = FirstSelected(items, count);
    return selected >= 0 ? selected : count;
}

// Handles one pass of the history scene: it fetches and lists the matches, then pops the scene on
// cancel, or fetches the chosen match's detail and pushes the result scene.
void COnlineMainManager::RunMatchHistoryList()
{
    if (RpcGetUserHistory() == 0) {
        SetAbort();
        return;
    }
    std::vector<PickItem> items(kHistoryMost);
    const int count = FillNetHistoryPicks(items.data(), kHistoryMost);
    m_helpTopic = kHistoryHelpTopic;
    PickState state;
    ResetPickState(state);
    // Preselects the match opened last, so the list comes back to it after its result has been
    // shown.
    if (m_lastHistory != nullptr) {
        SetPickInitialSelection(state, uint32_t(count), m_lastHistory, items.data());
    }
    ShowDriverFrame(0);
    const int chosen = PickListEntry(state, kPickTypeMatchHistory, items.data(), count, 0, 1, 0, kDialogHistory,
                                     nullptr, &m_historyTopRow);
    if (chosen < 0) {
        PopScene();
        return;
    }
    // A result equal to count means nothing was marked and must not be used as an index.
    CObject* entry = chosen < count ? items[size_t(chosen)].object : nullptr;
    if (entry == nullptr) {
        return; // nothing chosen: the list runs again on the next pass
    }
    m_lastHistory = entry;
    uint32_t first = 0, second = 0;
    GetOnlineEntryKey(entry, &first, &second);
    // The detail is fetched before the push: if the call fails the abort is set and the result
    // scene is not entered.
    if (RpcGetUserHistoryDetail(first, second) == 0) {
        SetAbort();
        return;
    }
    PushScene(MakeSceneEntry(kScenePastMatchResult));
}

void COnlineMainManager::RunUserCardList()
{
    if (RpcGetUserCard(TopScene().UserId()) == 0) {
        SetAbort();
        return;
    }
    std::vector<PickItem> items(kCardListMost);
    const int count = FillNetUserCardPicks(items.data(), kCardListMost);
    PickState state;
    ResetPickState(state);
    // The result is dropped: neither a pick nor a cancel changes the scene stack here.
    PickListEntry(state, kPickTypeCardOfficers, items.data(), count, 1, 1, 3, kDialogCardList);
}

void COnlineMainManager::RunSecretPlanList()
{
    if (RpcGetUserSecretPlan() == 0) {
        SetAbort();
        return;
    }
    std::vector<PickItem> items(kSecretPlanMost);
    const int count = CollectOwnSecretPlanPicks(items.data(), kSecretPlanMost);
    PickState state;
    ResetPickState(state);
    PickListEntry(state, kPickTypeHisaku, items.data(), count, 1, 1, 4, kDialogSecretPlans, GetHisakuPickPages());
}

int CollectOwnSecretPlanPicks(PickItem* items, int most)
{
    const int count = FillOwnSecretPlanPicks(items, most);
    // Sorts just the count rows that were filled, not the unused rest of the buffer up to most.
    SortListRows(items, count, GetHisakuListColumn(kPlanReadingColumn), 1);
    return count;
}

int COnlineMainManager::AskDriverYesNo(const char* text)
{
    return AskYesNo(text);
}

// Returns 1 once a removal has been requested, even if that call failed and set the abort, and 0
// when the new card is given up, the card fetch fails or there are no cards. Answering no to
// either question leads back to the list.
int COnlineMainManager::DiscardCardForNewCard()
{
    if (RpcGetUserCard(int32_t(GetOwnNetUserId())) == 0) {
        SetAbort();
        return 0;
    }
    std::vector<PickItem> items(kCardListMost);
    const int count = FillNetUserCardPicks(items.data(), kCardListMost);
    if (count == 0) {
        return 0;
    }
    for (;;) {
        ShowDriverFrame(1);
        PickState state;
        ResetPickState(state);
        // PickListEntry reports marked rows, so a mark left from a pass whose question was refused
        // could be returned as the choice of the next pass.
        for (PickItem& item : items) {
            item.selected = 0;
        }
        const int chosen = PickListEntry(state, kPickTypeCardOfficers, items.data(), count, 0, 1, 0, kDialogCardList);
        ShowDriverFrame(0);
        // Cancelling (-1) and deciding with nothing marked (count) are treated alike: both ask
        // whether to give up the new card.
        if (chosen < 0 || chosen >= count || items[size_t(chosen)].object == nullptr) {
            if (AskDriverYesNo(SceneMessageText(kMsgGiveUpNewCard)) != 0) {
                return 0; // the new card is given up
            }
            continue;
        }
        const CObject* card = items[size_t(chosen)].object;
        MessageRequest request;
        MakeMessageRequest(kMsgGiveUpCard, &request);
        SetMessageStringArg(&request, 0, GetNetUserCardName(card));
        if (AskDriverYesNo(GetMessageText(&request)) == 0) {
            continue;
        }
        // Zero-filled, after which 12 of the 808 bytes are written, little-endian: the count 1 at
        // offset 0 and the two words of the card's key at 4 and 8.
        uint8_t block[kRemoveBlockBytes] = {};
        uint32_t first = 0, second = 0;
        GetOnlineEntryKey(card, &first, &second);
        host::WriteLE32(block, 1); // one card, removed
        host::WriteLE32(block + 4, first);
        host::WriteLE32(block + 8, second);
        if (RpcRemoveUserCard(block) == 0) {
            SetAbort();
        }
        return 1;
    }
}
