#pragma once

#include <cstdint>

// The online user's stored credentials and the latest answer of each service method whose answer
// is not a world-model table. Blocks are the service's answers byte for byte.
constexpr int kStoredUserIdBytes = 17;   // 16 characters and the terminator
constexpr int kStoredPasswordBytes = 21; // 20 characters and the terminator

constexpr int kUserPlateBytes = 160;
constexpr int kUserDetailBytes = 240;
constexpr int kDeckEditHeadBytes = 96;
constexpr int kHistoryDetailBytes = 608;
constexpr int kMatchMenuBytes = 528;
constexpr int kMatchResultBytes = 488;
constexpr int kMatchEndBytes = 376;
constexpr int kRankingRequestBytes = 152;
constexpr int kDeckSlots = 6;

struct OnlineUserStore {
    char userId[kStoredUserIdBytes];
    char password[kStoredPasswordBytes];
    int32_t pointCount;
    uint8_t matchExists[4];
    uint8_t userDataStatus[8];
    uint8_t userDetail[kUserDetailBytes];
    uint8_t customize[8];
    uint8_t deckEditHead[kDeckEditHeadBytes];
    uint8_t historyDetail[kHistoryDetailBytes];
    uint8_t matchMenu[kMatchMenuBytes];
    uint8_t matchResult[kMatchResultBytes];
    uint8_t matchStart[8];
    uint8_t matchEnd[kMatchEndBytes];
    uint8_t itemResult[8];
    uint8_t composeResult[8];
};

void InitUserDataStore(OnlineUserStore* store);
void ClearStoredUserId(OnlineUserStore* store);
void ClearStoredPassword(OnlineUserStore* store);
// Texts longer than the field are cut at the last whole character that fits.
void CopyUserIdText(OnlineUserStore* store, const char* text);
void CopyPasswordText(OnlineUserStore* store, const char* text);

// One clear and one copy per block size.
void ClearBlock240(uint8_t* block);
void CopyBlock240(uint8_t* block, const uint8_t* source);
void ClearBlock96(uint8_t* block);
void CopyBlock96(uint8_t* block, const uint8_t* source);
void ClearBlock608(uint8_t* block);
void CopyBlock608(uint8_t* block, const uint8_t* source);
void ClearBlock528(uint8_t* block);
void CopyBlock528(uint8_t* block, const uint8_t* source);
void ClearBlock488(uint8_t* block);
void CopyBlock488(uint8_t* block, const uint8_t* source);
void ClearBlock376(uint8_t* block);
void CopyBlock376(uint8_t* block, const uint8_t* source);
void ClearBlock8(uint8_t* block);
void CopyBlock8(uint8_t* block, const uint8_t* source);

// The "dt" block of getUserRanking.
void ClearRankingRequest(uint8_t* block);
void ClearRankingRequestBlank(uint8_t* block);
void SetRankingRequestByName(uint8_t* block, const char* name, int32_t hit);
void SetRankingRequestByRank(uint8_t* block, int32_t rank);

// Readers of the answer blocks; out-of-range sides, slots and indexes answer the fallback.
int64_t GetDeckEditEntry(int index, const uint8_t* head);
int32_t GetHistoryFirstUserId(const uint8_t* detail);
int32_t GetHistoryInitialReserve(int side, const uint8_t* detail);
int32_t GetHistoryReserveLeft(int side, const uint8_t* detail);
int32_t GetHistorySecretPlan(int side, const uint8_t* detail);
int32_t GetHistorySideDefeated(int side, const uint8_t* detail);
const uint8_t* GetHistorySidePlate(int side, const uint8_t* detail);
int32_t GetHistoryUnitId(int side, int slot, const uint8_t* detail);
int32_t GetHistoryUnitInitialTroops(int side, int slot, const uint8_t* detail);
int32_t GetHistoryUnitTroopsLeft(int side, int slot, const uint8_t* detail);
int32_t GetHistoryUnitDefeated(int side, int slot, const uint8_t* detail);
int32_t GetMatchOwnCard(int index, const uint8_t* result);
int32_t GetMatchOpponentCard(int index, const uint8_t* result);
int32_t GetMatchOwnCardLevel(int index, const uint8_t* result);
int32_t GetMatchOpponentCardLevel(int index, const uint8_t* result);
const uint8_t* GetMatchEndSide(int side, const uint8_t* end);
