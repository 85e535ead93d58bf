/*
 * Fills and reads fixed-size byte blocks: the credential fields, the ranking request and the
 * service's answers. Numbers lie little-endian at fixed offsets and are read where they stand,
 * without a struct laid over the bytes. The functions keep no state of their own: the caller
 * passes a block of full size, and the readers check the side, slot or index but not the pointer.
 * A wrong index gives a fallback instead of a read outside the block.
 */
#include "online/scenes/online_user_store.h"

#include <cstring>

#include "host/bytes.h"

namespace {

constexpr int kHistorySideBytes = 288;
constexpr int kHistoryUnitBytes = 16;

bool IsSide(int side)
{
    return side == 0 || side == 1;
}

// The unsigned cast covers both ends with one comparison: -1 becomes a huge number and fails like
// 6 does.
bool IsSlot(int slot)
{
    return unsigned(slot) < unsigned(kDeckSlots);
}

// Shift-JIS aware: a lead byte whose trail would not fit is dropped with it.
void CopyTextField(char* field, int size, const char* text)
{
    // The zero fill supplies the terminator and wipes what a longer earlier text left behind.
    std::memset(field, 0, size_t(size));
    if (text == nullptr) {
        return;
    }
    int n = 0;
    while (text[n] != 0) {
        const uint8_t c = uint8_t(text[n]);
        // A lead byte standing last in the text counts as one byte, so the loop does not step over
        // the terminator.
        const int width = ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) && text[n + 1] != 0 ? 2 : 1;
        // With a 17-byte field and 15 bytes copied, a two-byte character would need 17 of the 16
        // usable bytes, so the copy stops at 15.
        if (n + width > size - 1) {
            break;
        }
        std::memcpy(field + n, text + n, size_t(width));
        n += width;
    }
}

int32_t ReadS32(const uint8_t* p)
{
    return int32_t(host::ReadLE32(p));
}

int32_t ReadS16(const uint8_t* p)
{
    // Going through the signed 16-bit type makes 0xFFFF read as -1 and not as 65535.
    return int16_t(uint16_t(host::ReadLE16(p)));
}

const uint8_t* HistorySide(int side, const uint8_t* detail)
{
    return detail + kHistorySideBytes * side;
}

// Six units of 16 bytes fill the first 96 bytes of a side, and the side's own fields follow. Side
// 1, slot 2 begins at 288 + 32 = 320.
const uint8_t* HistoryUnit(int side, int slot, const uint8_t* detail)
{
    return HistorySide(side, detail) + kHistoryUnitBytes * slot;
}

// Leaves the name, the rank at 136 and the value at 148 alone, so it can run before or after those
// are written.
void FinishRankingRequest(uint8_t* block)
{
    block[130] = 1;
    host::WriteLE32(block + 140, 0);
    host::WriteLE32(block + 144, 0xFFFFFFFFu);
}

} // namespace

void InitUserDataStore(OnlineUserStore* store)
{
    std::memset(store, 0, sizeof(OnlineUserStore));
}

void ClearStoredUserId(OnlineUserStore* store)
{
    std::memset(store->userId, 0, sizeof(store->userId));
}

void ClearStoredPassword(OnlineUserStore* store)
{
    std::memset(store->password, 0, sizeof(store->password));
}

void CopyUserIdText(OnlineUserStore* store, const char* text)
{
    CopyTextField(store->userId, kStoredUserIdBytes, text);
}

void CopyPasswordText(OnlineUserStore* store, const char* text)
{
    CopyTextField(store->password, kStoredPasswordBytes, text);
}

// The number is both the name suffix and the byte count. It does not follow the size constants of
// the header, so the two have to be changed together.
#define QV_STORE_BLOCK_OPS(N)                                                                                          \
    void ClearBlock##N(uint8_t* block)                                                                                 \
    {                                                                                                                  \
        std::memset(block, 0, N);                                                                                      \
    }                                                                                                                  \
    void CopyBlock##N(uint8_t* block, const uint8_t* source)                                                           \
    {                                                                                                                  \
        std::memcpy(block, source, N);                                                                                 \
    }
QV_STORE_BLOCK_OPS(240)
QV_STORE_BLOCK_OPS(96)
QV_STORE_BLOCK_OPS(608)
QV_STORE_BLOCK_OPS(528)
QV_STORE_BLOCK_OPS(488)
QV_STORE_BLOCK_OPS(376)
QV_STORE_BLOCK_OPS(8)
#undef QV_STORE_BLOCK_OPS

void ClearRankingRequest(uint8_t* block)
{
    std::memset(block, 0, kRankingRequestBytes);
    host::WriteLE32(block + 144, 0xFFFFFFFFu);
}

void ClearRankingRequestBlank(uint8_t* block)
{
    ClearRankingRequest(block);
}

// Writes just the characters the name has, so the block should be cleared beforehand: a shorter
// name does not erase the tail of a longer one.
void SetRankingRequestByName(uint8_t* block, const char* name, int32_t hit)
{
    // The name fills all 129 bytes when long enough: no terminator of its own.
    for (int i = 0; name != nullptr && i < 129 && name[i] != 0; ++i) {
        block[i] = uint8_t(name[i]);
    }
    host::WriteLE32(block + 148, uint32_t(hit));
    FinishRankingRequest(block);
}

void SetRankingRequestByRank(uint8_t* block, int32_t rank)
{
    host::WriteLE32(block + 136, uint32_t(rank));
    FinishRankingRequest(block);
    // Drops a name left from an earlier search. The mark at byte 130 lies beyond the 129 bytes
    // cleared and survives.
    std::memset(block, 0, 129);
}

int64_t GetDeckEditEntry(int index, const uint8_t* head)
{
    if (!IsSlot(index)) {
        return -1;
    }
    const uint8_t* p = head + 8 * index;
    // The halves are joined as unsigned values, so a set top bit in the low half does not spill
    // into the high one.
    return int64_t(uint64_t(host::ReadLE32(p)) | uint64_t(host::ReadLE32(p + 4)) << 32);
}

int32_t GetHistoryFirstUserId(const uint8_t* detail)
{
    return ReadS32(detail + 96);
}

int32_t GetHistoryInitialReserve(int side, const uint8_t* detail)
{
    return IsSide(side) ? ReadS32(HistorySide(side, detail) + 100) : 0;
}

int32_t GetHistoryReserveLeft(int side, const uint8_t* detail)
{
    return IsSide(side) ? ReadS32(HistorySide(side, detail) + 104) : 0;
}

int32_t GetHistorySecretPlan(int side, const uint8_t* detail)
{
    return IsSide(side) ? ReadS16(HistorySide(side, detail) + 112) : -1;
}

int32_t GetHistorySideDefeated(int side, const uint8_t* detail)
{
    return IsSide(side) ? HistorySide(side, detail)[115] : 0;
}

const uint8_t* GetHistorySidePlate(int side, const uint8_t* detail)
{
    // The plate fills the rest of the side: 128 + 160 = 288.
    return IsSide(side) ? HistorySide(side, detail) + 128 : nullptr;
}

int32_t GetHistoryUnitId(int side, int slot, const uint8_t* detail)
{
    return IsSide(side) && IsSlot(slot) ? ReadS16(HistoryUnit(side, slot, detail) + 4) : -1;
}

int32_t GetHistoryUnitInitialTroops(int side, int slot, const uint8_t* detail)
{
    // Read unsigned, unlike the unit id: 40000 troops stay 40000.
    return IsSide(side) && IsSlot(slot) ? int32_t(host::ReadLE16(HistoryUnit(side, slot, detail) + 6)) : 0;
}

int32_t GetHistoryUnitTroopsLeft(int side, int slot, const uint8_t* detail)
{
    return IsSide(side) && IsSlot(slot) ? ReadS32(HistoryUnit(side, slot, detail) + 12) : 0;
}

int32_t GetHistoryUnitDefeated(int side, int slot, const uint8_t* detail)
{
    return IsSide(side) && IsSlot(slot) ? HistoryUnit(side, slot, detail)[9] : 0;
}

int32_t GetMatchOwnCard(int index, const uint8_t* result)
{
    // Six 2-byte cards run from 408 to 419 and their 4-byte levels start at 420; the opponent's
    // follow the same pattern from 448 and 460.
    return IsSlot(index) ? ReadS16(result + 408 + 2 * index) : 0;
}

int32_t GetMatchOpponentCard(int index, const uint8_t* result)
{
    return IsSlot(index) ? ReadS16(result + 448 + 2 * index) : 0;
}

int32_t GetMatchOwnCardLevel(int index, const uint8_t* result)
{
    return IsSlot(index) ? ReadS32(result + 420 + 4 * index) : 0;
}

int32_t GetMatchOpponentCardLevel(int index, const uint8_t* result)
{
    return IsSlot(index) ? ReadS32(result + 460 + 4 * index) : 0;
}

const uint8_t* GetMatchEndSide(int side, const uint8_t* end)
{
    return IsSide(side) ? end + kUserPlateBytes * side : nullptr;
}
