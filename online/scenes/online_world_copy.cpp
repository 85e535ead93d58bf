/*
 * Moves records and tables received from the online service into the game data object, and gives
 * scenes plain values, raw byte pointers, counts and pick lists read back from it. The game data
 * is fetched again on each call and nothing is cached, so the loaders have to run before the
 * readers can find anything. Without game data the readers fall back to null, zero, -1 or an empty
 * string. The strategy tables are reached through their own accessors, and a snapshot object can
 * save their records and counts and later put them back.
 */
#include "online/scenes/online_world_copy.h"

#include <cstring>

#include "host/bytes.h"
#include "info/pick_state.h"
#include "world/adjust_param.h"
#include "world/game_data.h"
#include "world/person_tables.h"
#include "world/reference_tables.h"

namespace {

// Byte offset of the 32-bit user id, directly behind the 160-byte plate; the same offset serves
// the own record and the other user's record.
constexpr int kUserIdOffset = 160;

// Patches the id through a local copy of the whole record: bytes 160 to 163 become zero and the
// rest goes back unchanged through Copy. Bytes must be at least 164 for the write to stay inside
// the buffer.
template <int Bytes, int TypeId> void ClearUserIdOf(CNetRecord<Bytes, TypeId>& record)
{
    uint8_t bytes[Bytes];
    std::memcpy(bytes, record.Data(), Bytes);
    std::memset(bytes + kUserIdOffset, 0, 4);
    record.Copy(bytes);
}

} // namespace

// No length is passed, so source must hold a whole record of the chosen kind. If source or the
// game data is null, the record already held stays as it was.
void CopyOnlineWorldRecord(OnlineWorldRecord record, const uint8_t* source)
{
    CGameData* data = GetGameData();
    if (data == nullptr || source == nullptr) {
        return;
    }
    switch (record) {
    case OnlineWorldRecord::kEvent:
        data->NetEvent().Copy(source);
        break;
    case OnlineWorldRecord::kConfig:
        data->NetConfig().Copy(source);
        break;
    case OnlineWorldRecord::kUser:
        data->NetUser().Copy(source);
        break;
    case OnlineWorldRecord::kUser2:
        data->NetUser2().Copy(source);
        break;
    case OnlineWorldRecord::kDeck:
        data->NetDeck().Copy(source);
        break;
    }
}

// Replaces only the leading part of the own user record, so what lies behind it, such as the id,
// keeps its value from an earlier full copy.
void CopyNetUserHead(const uint8_t* plate)
{
    if (CGameData* data = GetGameData(); data != nullptr && plate != nullptr) {
        data->NetUser().CopyFirstPart(plate);
    }
}

// Afterwards GetOwnNetUserId returns 0, the same answer as with no game data, while name, fame and
// the other fields stay readable.
void ClearNetUserId()
{
    if (CGameData* data = GetGameData()) {
        ClearUserIdOf(data->NetUser());
    }
}

void ClearNetUser2Id()
{
    if (CGameData* data = GetGameData()) {
        ClearUserIdOf(data->NetUser2());
    }
}

// The game data object holds all these tables, and the cast picks the one whose Load runs. The
// result is that Load's own answer, or false when there is no game data or the value matches no
// case.
bool LoadOnlineWorldTable(OnlineWorldTable table, const uint8_t* entries, int count)
{
    CGameData* data = GetGameData();
    if (data == nullptr) {
        return false;
    }
    switch (table) {
    case OnlineWorldTable::kUserCard:
        return static_cast<CNetUserCardElement&>(*data).Load(entries, count);
    case OnlineWorldTable::kUserItem:
        return static_cast<CNetUserItemElement&>(*data).Load(entries, count);
    case OnlineWorldTable::kUserParts:
        return static_cast<CNetUserPartsElement&>(*data).Load(entries, count);
    case OnlineWorldTable::kUserCardGet:
        return static_cast<CNetUserCardGetElement&>(*data).Load(entries, count);
    case OnlineWorldTable::kHistory:
        return static_cast<CNetHistoryElement&>(*data).Load(entries, count);
    case OnlineWorldTable::kCardMaster:
        return static_cast<CNetCardElement&>(*data).Load(entries, count);
    case OnlineWorldTable::kItemMaster:
        return static_cast<CNetItemElement&>(*data).Load(entries, count);
    case OnlineWorldTable::kPartsMaster:
        return static_cast<CNetPartsElement&>(*data).Load(entries, count);
    case OnlineWorldTable::kComposeMaster:
        return static_cast<CNetComposeElement&>(*data).Load(entries, count);
    }
    return false;
}

// The loaders take table, entries and count in differing orders, so check each signature when
// adding a case. The tactics load is a member call, which is why its table pointer is tested here
// first.
bool LoadOnlineStrategyTable(OnlineStrategyTable table, const uint8_t* entries, int count)
{
    switch (table) {
    case OnlineStrategyTable::kBalance:
        return LoadAdjustParams(count, GetAdjustParamTable(), entries);
    case OnlineStrategyTable::kSecretPlans:
        return OverwriteHisakuTable(entries, GetHisakuTable(), count);
    case OnlineStrategyTable::kTactics:
        return GetTacticsTable() != nullptr && GetTacticsTable()->LoadFromOnline(entries, count);
    case OnlineStrategyTable::kTroopTypes:
        return OverwriteHeikaTable(GetHeikaTable(), entries, count);
    }
    return false;
}

namespace {

// The buffer is sized before the copy because CopyRecordsTo receives only a raw pointer and cannot
// grow it. A repeated call overwrites the earlier contents.
template <class Table> void TakeTable(const Table* table, std::vector<uint8_t>& bytes)
{
    bytes.assign(Table::kBlockBytes, 0);
    table->CopyRecordsTo(bytes.data());
}

} // namespace

// All or nothing: if one of the four tables is missing, nothing is saved and m_taken turns false,
// which also disables a snapshot taken earlier by the same object.
void OnlineStrategyTablesSnapshot::Take()
{
    CAdjustParamElement* balance = GetAdjustParamTable();
    CHisakuElement* plans = GetHisakuTable();
    CTacticsElement* tactics = GetTacticsTable();
    CHeikaElement* troops = GetHeikaTable();
    m_taken = balance != nullptr && plans != nullptr && tactics != nullptr && troops != nullptr;
    if (!m_taken) {
        return;
    }
    TakeTable(balance, m_balance);
    // The record block and the count are saved separately, and Restore needs both. This table uses
    // its online count where the other three use GetCount.
    m_balanceCount = balance->GetOnlineCount();
    TakeTable(plans, m_plans);
    m_planCount = plans->GetCount();
    TakeTable(tactics, m_tactics);
    m_tacticCount = tactics->GetCount();
    TakeTable(troops, m_troops);
    m_troopCount = troops->GetCount();
}

// The tables are looked up anew, and none is touched unless all four exist. The saved bytes are
// not consumed, so one snapshot can be restored repeatedly.
void OnlineStrategyTablesSnapshot::Restore() const
{
    CAdjustParamElement* balance = GetAdjustParamTable();
    CHisakuElement* plans = GetHisakuTable();
    CTacticsElement* tactics = GetTacticsTable();
    CHeikaElement* troops = GetHeikaTable();
    // Without a successful Take the vectors may be empty, and their data pointers would give
    // CopyRecordsFrom no block to read.
    if (!m_taken || balance == nullptr || plans == nullptr || tactics == nullptr || troops == nullptr) {
        return;
    }
    balance->CopyRecordsFrom(m_balance.data());
    balance->SetOnlineCount(m_balanceCount);
    plans->CopyRecordsFrom(m_plans.data());
    plans->SetCount(m_planCount);
    tactics->CopyRecordsFrom(m_tactics.data());
    tactics->SetCount(m_tacticCount);
    troops->CopyRecordsFrom(m_troops.data());
    troops->SetCount(m_troopCount);
}

bool LoadUserSecretPlans(const uint8_t* entries, int count, uint32_t value)
{
    CGameData* data = GetGameData();
    return data != nullptr && static_cast<CNetUserHisakuElement&>(*data).Load(entries, count, value);
}

// Without game data the result is -1 as unsigned, 4294967295, so compare it with uint32_t(-1) and
// don't test for a negative number.
uint32_t GetUserPresetPlan()
{
    CGameData* data = GetGameData();
    return data != nullptr ? static_cast<CNetUserHisakuElement&>(*data).GetValue() : uint32_t(-1);
}

bool LoadOnlineRanking(const uint8_t* head, const uint8_t* entries)
{
    CGameData* data = GetGameData();
    return data != nullptr && static_cast<CNetRankingElement&>(*data).Load(head, entries);
}

// Hands out the record's own data pointer, not a copy made here; callers must check for null
// before reading at an offset.
const uint8_t* GetNetUserBytes()
{
    CGameData* data = GetGameData();
    return data != nullptr ? data->NetUser().Data() : nullptr;
}

const uint8_t* GetNetConfigBytes()
{
    CGameData* data = GetGameData();
    return data != nullptr ? data->NetConfig().Data() : nullptr;
}

// Ids outside 0 to 999 count as not obtained and never reach the table.
int HasObtainedNetCard(int cardId)
{
    CGameData* data = GetGameData();
    if (data == nullptr || cardId < 0 || cardId > 999) {
        return 0;
    }
    return static_cast<CNetUserCardGetElement&>(*data).HasCard(cardId) ? 1 : 0;
}

// The card id is used directly as an index into the card master table: with 300 entries loaded,
// 299 is the last id that finds a card and 300 gives null.
CObject* GetNetCardObject(int cardId)
{
    CGameData* data = GetGameData();
    if (data == nullptr) {
        return nullptr;
    }
    CNetCardElement& cards = static_cast<CNetCardElement&>(*data);
    return cardId >= 0 && cardId < cards.GetCount() ? cards.GetNetCard(cardId) : nullptr;
}

const char* GetNetCardFullName(int cardId)
{
    const CObject* card = GetNetCardObject(cardId);
    return card != nullptr ? static_cast<const CNetCard*>(card)->GetFullName() : "";
}

// A missing card costs -1, so code that adds up costs must test for it before adding.
int GetNetCardCost(int cardId)
{
    const CObject* card = GetNetCardObject(cardId);
    return card != nullptr ? static_cast<const CNetCard*>(card)->GetCost() : -1;
}

// On false, out is left untouched. The name and description are passed as pointers with their
// field sizes, with no text copied here, so readers should stay within those sizes. out itself
// must not be null.
bool GetNetItemFields(int number, NetItemFields* out)
{
    CGameData* data = GetGameData();
    if (data == nullptr) {
        return false;
    }
    CNetItemElement& items = static_cast<CNetItemElement&>(*data);
    const CNetItem* item = number >= 0 && number < items.GetCount() ? items.GetNetItem(number) : nullptr;
    if (item == nullptr) {
        return false;
    }
    out->id = item->GetItemId();
    out->name = item->GetNameBytes();
    out->nameBytes = CNetItem::kNameBytes;
    out->description = item->GetDescriptionBytes();
    out->descriptionBytes = CNetItem::kDescriptionBytes;
    out->price = item->GetPrice();
    out->picture = item->GetPictureId();
    return true;
}

const uint8_t* GetNetUser2Bytes()
{
    CGameData* data = GetGameData();
    return data != nullptr ? data->NetUser2().Data() : nullptr;
}

const char* GetSecretPlanName(int plan)
{
    CGameData* data = GetGameData();
    CHisaku* hisaku = data != nullptr && plan >= 0 ? data->GetHisaku(plan) : nullptr;
    return hisaku != nullptr ? hisaku->GetName() : nullptr;
}

// Zero means either an empty table or no game data; the two cannot be told apart here.
int GetOnlineWorldTableCount(OnlineWorldTable table)
{
    CGameData* data = GetGameData();
    if (data == nullptr) {
        return 0;
    }
    switch (table) {
    case OnlineWorldTable::kUserCard:
        return static_cast<CNetUserCardElement&>(*data).GetCount();
    case OnlineWorldTable::kUserItem:
        return static_cast<CNetUserItemElement&>(*data).GetCount();
    case OnlineWorldTable::kUserParts:
        return static_cast<CNetUserPartsElement&>(*data).GetCount();
    case OnlineWorldTable::kUserCardGet:
        return static_cast<CNetUserCardGetElement&>(*data).GetCount();
    case OnlineWorldTable::kHistory:
        return static_cast<CNetHistoryElement&>(*data).GetCount();
    case OnlineWorldTable::kCardMaster:
        return static_cast<CNetCardElement&>(*data).GetCount();
    case OnlineWorldTable::kItemMaster:
        return static_cast<CNetItemElement&>(*data).GetCount();
    case OnlineWorldTable::kPartsMaster:
        return static_cast<CNetPartsElement&>(*data).GetCount();
    case OnlineWorldTable::kComposeMaster:
        return static_cast<CNetComposeElement&>(*data).GetCount();
    }
    return 0;
}

int GetOnlineRankingCount()
{
    CGameData* data = GetGameData();
    return data != nullptr ? static_cast<CNetRankingElement&>(*data).GetCount() : 0;
}

// Without game data the seed is dropped, not kept for later.
void SetOnlineGameSeed(int seed)
{
    if (GetGameData() != nullptr) {
        SetGameRandomSeed(seed);
    }
}

uint32_t GetOwnNetUserId()
{
    const uint8_t* user = GetNetUserBytes();
    return user != nullptr ? host::ReadLE32(user + kUserIdOffset) : 0;
}

const uint8_t* GetNetUserCardBytes(int index)
{
    CNetUserCardElement* table = GetNetUserCardTable();
    const CNetUserCard* card = table != nullptr ? table->GetNetUserCard(index) : nullptr;
    return card != nullptr ? card->GetServiceBytes() : nullptr;
}

const uint8_t* GetNetHistoryBytes(int index)
{
    CNetHistoryElement* table = GetNetHistoryTable();
    const CNetHistory* entry = table != nullptr ? table->GetNetHistory(index) : nullptr;
    return entry != nullptr ? entry->GetServiceBytes() : nullptr;
}

// Follows a deck slot to the user's card and packs two fields into one number: master number in
// the low 16 bits, experience in the upper 32. Master 25 with experience 3 gives 3 * 4294967296 +
// 25 = 12884901913. Bits 16 to 31 stay zero, so a real card never equals -1; a very large
// experience can still make the result negative, so compare with -1 exactly.
int64_t GetOwnDeckCard(const uint8_t* deckEditHead, int n)
{
    constexpr int kSlots = 6, kExperienceAt = 12, kMasterAt = 16;
    // The unsigned comparison also rejects negative slots, since -1 becomes 4294967295.
    if (deckEditHead == nullptr || unsigned(n) >= unsigned(kSlots)) {
        return -1;
    }
    // Slots are 8 bytes apart, so slot 2 is read at byte 16. The signed conversion turns an index
    // of all one bits into -1, which is treated as no card.
    const int32_t index = int32_t(host::ReadLE32(deckEditHead + 8 * n));
    const uint8_t* card = index >= 0 ? GetNetUserCardBytes(index) : nullptr;
    if (card == nullptr) {
        return -1;
    }
    // The experience is widened before the shift, because shifting a 32-bit value by 32 is
    // undefined.
    return int64_t(uint64_t(host::ReadLE16(card + kMasterAt)) | uint64_t(host::ReadLE32(card + kExperienceAt)) << 32);
}

uint32_t GetOwnFame()
{
    constexpr int kFameAt = 140;
    const uint8_t* user = GetNetUserBytes();
    // Read as signed so that a negative fame ends up as 0 and not as a huge unsigned number.
    const int32_t fame = user != nullptr ? int32_t(host::ReadLE32(user + kFameAt)) : 0;
    return fame > 0 ? uint32_t(fame) : 0;
}

namespace {

// Initialises the item first, since doing so later could undo the fields set here, then advances
// the caller's n. The caller must have checked that there is room. The item only borrows the
// object pointer.
void PutPick(PickItem* items, int& n, CObject* object)
{
    InitPickItem(items[n]);
    items[n].object = object;
    items[n].enabled = 1;
    items[n].selected = 0;
    ++n;
}

} // namespace

// Null entries are skipped, so a pick's position can differ from its table index: if entry 1 is
// null, entry 2 lands in items[1].
int FillNetUserCardPicks(PickItem* items, int most)
{
    CNetUserCardElement* table = GetGameData() != nullptr ? GetNetUserCardTable() : nullptr;
    int n = 0;
    for (int i = 0; table != nullptr && i < table->GetCount() && n < most; ++i) {
        if (CNetUserCard* card = table->GetNetUserCard(i)) {
            PutPick(items, n, card);
        }
    }
    return n;
}

// Here n is both table index and output position, advanced by PutPick. The list ends at the first
// null entry, so picks and table indices match one to one.
int FillNetHistoryPicks(PickItem* items, int most)
{
    CNetHistoryElement* table = GetGameData() != nullptr ? GetNetHistoryTable() : nullptr;
    int n = 0;
    while (table != nullptr && n < most) {
        CNetHistory* entry = table->GetNetHistory(n);
        if (entry == nullptr) {
            break;
        }
        PutPick(items, n, entry);
    }
    return n;
}

// Each own entry only names a plan by index; the pick holds the plan object from the general plan
// table, not the own entry. Invalid entries, unknown plans and flagged plans are left out without
// using up room.
int FillOwnSecretPlanPicks(PickItem* items, int most)
{
    CGameData* data = GetGameData();
    if (data == nullptr) {
        return 0;
    }
    CNetUserHisakuElement* own = GetNetUserHisakuTable();
    CHisakuElement& plans = static_cast<CHisakuElement&>(*data);
    int n = 0;
    for (int i = 0; i < own->GetCount() && n < most; ++i) {
        CNetUserHisaku* entry = own->GetNetUserHisaku(i);
        if (entry == nullptr || !entry->IsValid()) {
            continue;
        }
        CHisaku* plan = plans.GetHisaku(entry->GetHisakuIndex());
        if (plan != nullptr && !plan->IsFlagged()) {
            PutPick(items, n, plan);
        }
    }
    return n;
}

// Both keys are zeroed first, so a null entry or one of another type yields 0 and 0. The dynamic
// casts let one function serve card and history picks alike.
void GetOnlineEntryKey(const CObject* entry, uint32_t* first, uint32_t* second)
{
    *first = 0;
    *second = 0;
    if (const auto* card = dynamic_cast<const CNetUserCard*>(entry)) {
        *first = card->GetKeyWord(0);
        *second = card->GetKeyWord(1);
    } else if (const auto* match = dynamic_cast<const CNetHistory*>(entry)) {
        *first = match->GetKeyWord(0);
        *second = match->GetKeyWord(1);
    }
}

// The cast is unchecked, unlike in GetOnlineEntryKey: pass only objects that really are user
// cards, such as those from FillNetUserCardPicks, or null.
const char* GetNetUserCardName(const CObject* card)
{
    return card != nullptr ? static_cast<const CNetUserCard*>(card)->GetFullName() : "";
}
