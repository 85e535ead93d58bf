#pragma once

#include <cstdint>
#include <vector>

class CObject;
struct PickItem;

// The online answers that land in the world model's online records and tables. Kept apart from
// the answer records: both sides have a class named CNetRecord. Every operation does nothing
// without a world.

enum class OnlineWorldRecord { kEvent, kConfig, kUser, kUser2, kDeck };
enum class OnlineWorldTable {
    kUserCard,
    kUserItem,
    kUserParts,
    kUserCardGet,
    kHistory,
    kCardMaster,
    kItemMaster,
    kPartsMaster,
    kComposeMaster,
};

void CopyOnlineWorldRecord(OnlineWorldRecord record, const uint8_t* source);
// The own user plate (160 bytes) over the head of the user record.
void CopyNetUserHead(const uint8_t* plate);
// The user id words of the user records (bytes 160 to 163), cleared before they are asked for.
void ClearNetUserId();
void ClearNetUser2Id();
// False (the table unchanged) when the count is above the table's capacity or negative.
bool LoadOnlineWorldTable(OnlineWorldTable table, const uint8_t* entries, int count);
// The strategy game's tables the service's initial data replaces while the online mode runs.
enum class OnlineStrategyTable { kBalance, kSecretPlans, kTactics, kTroopTypes };
// count: the entries (for the balance parameters the part's byte size). False, the table
// unchanged, when the table refuses the part.
bool LoadOnlineStrategyTable(OnlineStrategyTable table, const uint8_t* entries, int count);
// What the online mode may replace of the strategy game's tables, taken on entry and put back on
// leaving so the strategy game plays by its own data.
class OnlineStrategyTablesSnapshot {
public:
    void Take();
    void Restore() const;

private:
    bool m_taken = false;
    std::vector<uint8_t> m_balance, m_plans, m_tactics, m_troops;
    int m_balanceCount = 0, m_planCount = 0, m_tacticCount = 0, m_troopCount = 0;
};
bool LoadUserSecretPlans(const uint8_t* entries, int count, uint32_t value);
// The user's preset secret plan, kept with his plan list (20 and above: none).
uint32_t GetUserPresetPlan();
bool LoadOnlineRanking(const uint8_t* head, const uint8_t* entries);
// Readers for the online views: the user record's bytes (null without a world), a table's count.
const uint8_t* GetNetUserBytes();
// The own user id of the user record; 0 without a world.
uint32_t GetOwnNetUserId();
// The game's random seed (a user match's sides agree on it); nothing without a world.
void SetOnlineGameSeed(int seed);
const uint8_t* GetNetUser2Bytes();
const uint8_t* GetNetConfigBytes();
// The card album: whether the player has obtained card id (0..999) at least once, the card master
// entity of an id (null outside the table) and its full name (empty when none).
int HasObtainedNetCard(int cardId);
CObject* GetNetCardObject(int cardId);
const char* GetNetCardFullName(int cardId);
// The deck cost of master card id; -1 when the table has no such card.
int GetNetCardCost(int cardId);
// Item number n of the online item table: its name and description (not terminated when they fill
// their fields), price and picture; false, and nothing set, outside the table.
struct NetItemFields {
    int id = -1;
    const uint8_t* name = nullptr;
    const uint8_t* description = nullptr;
    int nameBytes = 0, descriptionBytes = 0;
    int price = 0, picture = -1;
};
bool GetNetItemFields(int number, NetItemFields* out);
// The 24-byte record of user card index n; null outside the table.
const uint8_t* GetNetUserCardBytes(int index);
// The 176-byte record of history entry n; null outside the table.
const uint8_t* GetNetHistoryBytes(int index);
// Slot n (0 to 5) of the deck loaded for editing (its head names user cards): the card's master
// number in the low 32 bits, its experience in the high 32 bits; -1 for an empty slot, a slot
// naming no loaded card or n outside 0 to 5.
int64_t GetOwnDeckCard(const uint8_t* deckEditHead, int n);
// The own user's fame (the user plate's), the measure a match against the computer is chosen by;
// 0 without a world or below 0.
uint32_t GetOwnFame();
// The name of a secret plan of the world's table; null when it has none by that number.
const char* GetSecretPlanName(int plan);
int GetOnlineWorldTableCount(OnlineWorldTable table);
// The driver's pick lists, each item {object, 1, 0}; the count taken, at most `most`. The user's
// cards and history entries in table order; the own secret plans of the world's table that are
// not marked hidden.
int FillNetUserCardPicks(PickItem* items, int most);
int FillNetHistoryPicks(PickItem* items, int most);
int FillOwnSecretPlanPicks(PickItem* items, int most);
// The first two words of an online entry's record (the service's key of a card or a match); 0 for none.
void GetOnlineEntryKey(const CObject* entry, uint32_t* first, uint32_t* second);
// A user card's full name; empty for none.
const char* GetNetUserCardName(const CObject* card);
int GetOnlineRankingCount();
