#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "world/element_table.h"

// Online tables: filled only from service responses, never read from a scenario or saved.
template <class TEntity, int N, int Bytes> class COnlineTable : public CTable<TEntity, N, Bytes, -1, false> {
public:
    TEntity* At(int index)
    {
        if (unsigned(index) >= unsigned(N) || index >= m_count) {
            return nullptr;
        }
        return &this->m_objects[index];
    }
    int GetCount() const { return m_count; }
    // Copies n records and sets the count; more than N changes nothing.
    bool Load(const uint8_t* source, int n)
    {
        if (n < 0 || n > N || (n > 0 && source == nullptr)) {
            return false;
        }
        std::copy(source, source + size_t(n) * Bytes, this->Block().begin());
        m_count = n;
        return true;
    }

protected:
    int m_count = 0;
};

class CNetCard : public CObject {
public:
    int GetTypeId() const override { return 47; }
    // The card's id (word 0); -1 for none.
    int GetCardId() const { return R().SignedWord(0); }
    int GetPersonId() const { return R().U16(4); }
    void SetPersonId(int person) { R().SetU16(4, uint16_t(person)); }
    // Five bytes each, not terminated when full.
    const uint8_t* GetSurnameBytes() const { return R().Bytes() + 8; }
    const uint8_t* GetGivenNameBytes() const { return R().Bytes() + 13; }
    const char* GetCardText() const { return R().Text(23); }
    const char* GetNameReading() const { return GetCardText(); }
    int GetTroops() const { return R().U16(61); }
    int GetCost() const { return R().Byte(63); }
    int GetBaseAbility(int kind) const { return R().Byte(64 + kind); }
    int GetHeikaIndex() const { return R().Byte(67); }
    int GetTacticsIndex() const { return R().Byte(68); }
    int GetSkill(int slot) const { return R().SignedByte(69 + slot); }
    // Slots 0-4; -1 for none.
    void SetSkill(int slot, int skill)
    {
        if (slot >= 0 && slot < 5) {
            R().SetByte(69 + slot, uint8_t(skill));
        }
    }
    int GetRarity() const { return R().Byte(75); }
    bool IsHistorical() const { return R().U16(76) == 0xFFFF; }
    const char* GetFullName() const;
    // The biography of the historical officer the card shows; the empty text for other cards.
    const char* GetBiographyText() const;
};
class CNetCardElement : public COnlineTable<CNetCard, 1000, 79> {
public:
    CNetCard* GetNetCard(int index) { return At(index); }
};

class CNetItem : public CObject {
public:
    int GetTypeId() const override { return 48; }
    // Word 0: the id the service knows the item by.
    int GetItemId() const { return R().SignedWord(0); }
    // The name (bytes 4-20) and description (21-141) are not terminated when full.
    const uint8_t* GetNameBytes() const { return R().Bytes() + kNameAt; }
    const uint8_t* GetDescriptionBytes() const { return R().Bytes() + kDescriptionAt; }
    int GetPrice() const { return R().U16(142); }
    int GetPictureId() const { return R().U16(146); }

    static constexpr int kNameAt = 4, kDescriptionAt = 21;
    static constexpr int kNameBytes = kDescriptionAt - kNameAt, kDescriptionBytes = 142 - kDescriptionAt;
};
class CNetItemElement : public COnlineTable<CNetItem, 1000, 152> {
public:
    CNetItem* GetNetItem(int index) { return At(index); }
};

class CNetParts : public CObject {
public:
    int GetTypeId() const override { return 49; }
    // The part id (word 0), which is also the id of its picture; the kind (1 plate, 2 background,
    // 3 avatar) and category bytes.
    int GetPictureId() const { return R().U16(0); }
    // Word 0 whole: the index the part's pictures are drawn by.
    int GetPartsIndex() const { return R().SignedWord(0); }
    // The name from byte 4, up to 32 bytes.
    const char* GetPartsName() const { return R().Text(4); }
    int GetKind() const { return R().Byte(37); }
    int GetCategory() const { return R().Byte(38); }
};
class CNetPartsElement : public COnlineTable<CNetParts, 1000, 41> {
public:
    CNetParts* GetNetParts(int index) { return At(index); }
};

class CNetCompose : public CObject {
public:
    int GetTypeId() const override { return 50; }
    // Word 1: -1 while the composition is offered; word 2: the two master card ids to combine
    // (16 bits each); word 3: the master card id of the result (low 16 bits).
    int GetState() const { return R().SignedWord(1); }
    int GetFirstCard() const { return R().U16(8); }
    int GetSecondCard() const { return R().U16(10); }
    int GetResultCard() const { return R().U16(12); }
};
class CNetComposeElement : public COnlineTable<CNetCompose, 1000, 16> {
public:
    CNetCompose* GetNetCompose(int index) { return At(index); }
};

class CNetUserCard : public CObject {
public:
    int GetTypeId() const override { return 35; }
    // Words 0 and 1: the key that names the card to the service.
    uint32_t GetKeyWord(int n) const { return unsigned(n) < 2u ? R().Word(n) : 0; }
    // The whole record as the service sent it (24 bytes).
    const uint8_t* GetServiceBytes() const { return R().Bytes(); }
    // Its own index in the user card table (word 2); -1 for none.
    int GetTableIndex() const { return R().SignedWord(2); }
    uint32_t GetExp() const { return R().Word(3); }
    int GetMasterIndex() const { return R().U16(16); }
    int GetLevelValue() const { return R().Byte(18); }
    CNetCard* GetMaster() const;
    int GetLevel() const;
    int GetExpInLevel() const;
    int GetLevelExpSpan() const;
    int GetNextLevelThreshold() const;
    int GetPersonId() const;
    const char* GetFullName() const;
    const char* GetCardText() const;
    int GetLeadership() const { return GetAbility(0); }
    int GetWarPower() const { return GetAbility(1); }
    int GetIntelligence() const { return GetAbility(2); }
    int GetHeikaIndex() const;
    int GetTacticsIndex() const;
    int GetTroops() const;
    int GetCost() const;
    int GetRarity() const;
    int GetSkill(int slot) const;
    const char* GetTacticName() const;
    const char* GetTacticDescription() const;
    const char* GetBiographyText() const;
    int GetLevelSpan() const { return GetLevelExpSpan(); }
    const char* GetTacticsName() const { return GetTacticName(); }
    int GetExpCap() const { return GetNextLevelThreshold(); }

private:
    int GetAbility(int kind) const;
};
class CNetUserCardElement : public COnlineTable<CNetUserCard, 1000, 24> {
public:
    CNetUserCard* GetNetUserCard(int index) { return At(index); }
};

class CNetUserItem : public CObject {
public:
    int GetTypeId() const override { return 36; }
};
class CNetUserItemElement : public COnlineTable<CNetUserItem, 1000, 8> {};

class CNetUserHisaku : public CObject {
public:
    int GetTypeId() const override { return 37; }
    // The plan it names: the low 7 bits of its first 16-bit field, signed (-1 none).
    int GetHisakuIndex() const { return R().Signed(0, 0, 7); }
};
class CNetUserHisakuElement : public COnlineTable<CNetUserHisaku, 256, 8> {
public:
    CNetUserHisaku* GetNetUserHisaku(int index) { return At(index); }
    // The value is kept on every call, even when the entries are refused.
    bool Load(const uint8_t* source, int n, uint32_t value)
    {
        m_value = value;
        return COnlineTable::Load(source, n);
    }
    uint32_t GetValue() const { return m_value; }

private:
    uint32_t m_value = 0;
};

class CNetUserParts : public CObject {
public:
    int GetTypeId() const override { return 38; }
    // The index of the part in the parts master table (16 bits at byte 4).
    int GetMasterIndex() const { return R().U16(4); }
};
class CNetUserPartsElement : public COnlineTable<CNetUserParts, 1000, 16> {
public:
    CNetUserParts* GetNetUserParts(int index) { return At(index); }
};

class CNetUserCardGet : public CObject {
public:
    int GetTypeId() const override { return 39; }
    int GetCardIndex() const { return int16_t(R().U16(4)); }
};
class CNetUserCardGetElement : public COnlineTable<CNetUserCardGet, 1000, 8> {
public:
    CNetUserCardGet* FindCard(int masterIndex);
    bool HasCard(int masterIndex) { return FindCard(masterIndex) != nullptr; }
};

class CNetHistory : public CObject {
public:
    int GetTypeId() const override { return 43; }
    // The opponent's name cut to 32 bytes and the match date in short form, in scratch strings.
    const char* GetName() const;
    const char* GetDateText() const;
    // Words 40 and 41: the match's number and its result.
    int GetMatchNumber() const { return R().SignedWord(40); }
    int GetResult() const { return R().SignedWord(41); }
    // Words 0 and 1: the key that names the match to the service.
    uint32_t GetKeyWord(int n) const { return unsigned(n) < 2u ? R().Word(n) : 0; }
    // A raw text field from offset, at most bytes long: the opponent's name (8, 129 bytes) or the
    // date-time (137, 39 bytes).
    std::string GetRawText(int offset, int bytes) const;
    // The whole record as the service sent it (176 bytes).
    const uint8_t* GetServiceBytes() const { return R().Bytes(); }
};
class CNetHistoryElement : public COnlineTable<CNetHistory, 20, 176> {
public:
    CNetHistory* GetNetHistory(int index) { return At(index); }
};

class CNetRanking : public CObject {
public:
    int GetTypeId() const override { return 51; }
    // The entry's name cut to 12 bytes, in a scratch string.
    const char* GetName() const;
    // Bytes 0-159 are a user plate.
    const uint8_t* GetPlateBytes() const { return R().Bytes(); }
    int GetFame() const { return R().SignedWord(35); }
    // Byte 144: the rank the plate shows.
    int GetPlateRank() const { return R().SignedWord(36); }
    int GetMatchCount() const { return R().SignedWord(37); }
    int GetWinCount() const { return R().SignedWord(38); }
    int GetLossCount() const { return R().SignedWord(39); }
    // Byte 160: the place in the national ranking.
    int GetRank() const { return R().SignedWord(40); }
    int GetUserId() const { return R().SignedWord(41); }
};
class CNetRankingElement : public COnlineTable<CNetRanking, 100, 176> {
public:
    CNetRanking* GetNetRanking(int index) { return At(index); }
    // Copies the 64-byte header, then its entries when the header's count is at most 100.
    bool Load(const uint8_t* header, const uint8_t* entries);
    int GetFirstValue();
    int GetFirstRank() { return GetFirstValue(); }
    // The header's date in short form, in a scratch string.
    const char* GetDateText() const;
    const char* GetUpdateTimeText() const { return GetDateText(); }
    const uint8_t* GetHeader() const { return m_header.data(); }

private:
    std::array<uint8_t, 64> m_header{};
};

// Single online records, held inline.
template <int Bytes, int TypeId> class CNetRecord : public CObject {
public:
    CNetRecord() { BindRecord(m_data.data()); }
    CNetRecord(const CNetRecord&) = delete;
    CNetRecord& operator=(const CNetRecord&) = delete;
    int GetTypeId() const override { return TypeId; }
    void Copy(const uint8_t* source) { std::copy(source, source + Bytes, m_data.begin()); }
    void SetRecord(const uint8_t* source) { Copy(source); }
    void Clear() { m_data.fill(0); }
    const uint8_t* Data() const { return m_data.data(); }

protected:
    std::array<uint8_t, Bytes> m_data{};
};

class CNetEvent : public CNetRecord<528, 33> {};
enum class NetPlateSlot : int { kPlate = 0, kBackground = 1, kAvatar = 2 };

class CNetUser : public CNetRecord<264, 34> {
public:
    static constexpr int kPlatePartsAt = 134;
    void CopyFirstPart(const uint8_t* source) { std::copy(source, source + 160, m_data.begin()); }
    void SetRecordHead(const uint8_t* source) { CopyFirstPart(source); }
    int GetValue(int i) const { return unsigned(i) <= 5u ? R().SignedWord(44 + i) : -1; }
    // The plate's parts, 16 bits each from byte 134: plate, background, avatar.
    int GetPlatePartId(NetPlateSlot slot) const { return R().U16(kPlatePartsAt + 2 * int(slot)); }
    void SetPlatePartId(NetPlateSlot slot, int partId) { R().SetU16(kPlatePartsAt + 2 * int(slot), uint16_t(partId)); }
    // The user name cut to 12 bytes, in a scratch string.
    const char* GetName() const;
    const char* GetShortName() const { return GetName(); }
};
class CNetUser2 : public CNetRecord<216, 34> {};
class CNetDeck : public CNetRecord<288, 45> {};
class CNetConfig : public CNetRecord<184, 52> {
public:
    // Word 0: the highest total cost a deck may have.
    int GetDeckCostLimit() const { return R().SignedWord(0); }
    void SetDeckCostLimit(int cost) { R().SetWord(0, uint32_t(cost)); }
    uint32_t GetThreshold(int i) const { return R().Word(21 + i); }
};

CNetCardElement* GetNetCardTable();
CNetItemElement* GetNetItemTable();
CNetPartsElement* GetNetPartsTable();
CNetComposeElement* GetNetComposeTable();
CNetUserCardElement* GetNetUserCardTable();
CNetUserItemElement* GetNetUserItemTable();
CNetUserHisakuElement* GetNetUserHisakuTable();
CNetUserPartsElement* GetNetUserPartsTable();
CNetUserCardGetElement* GetNetUserCardGetTable();
CNetHistoryElement* GetNetHistoryTable();
CNetRankingElement* GetNetRankingTable();
CNetEvent* GetNetEvent();
CNetUser* GetNetUser();
CNetUser2* GetNetUser2();
CNetDeck* GetNetDeck();
CNetConfig* GetNetConfig();

int GetCardLevelForExp(uint32_t experience);

// The online loaders by the names the online code uses; each refuses more than its capacity.
inline bool LoadNetCardTable(const uint8_t* e, int n, CNetCardElement* t)
{
    return t->Load(e, n);
}
inline bool LoadNetItemTable(const uint8_t* e, int n, CNetItemElement* t)
{
    return t->Load(e, n);
}
inline bool LoadNetPartsTable(const uint8_t* e, int n, CNetPartsElement* t)
{
    return t->Load(e, n);
}
inline bool LoadNetUserCardTable(const uint8_t* e, int n, CNetUserCardElement* t)
{
    return t->Load(e, n);
}
inline bool LoadNetHistoryTable(const uint8_t* e, int n, CNetHistoryElement* t)
{
    return t->Load(e, n);
}
inline bool LoadNetRankingTable(const uint8_t* head, CNetRankingElement* t, const uint8_t* e)
{
    return t->Load(head, e);
}
inline bool LoadNetUserHisakuTable(const uint8_t* e, CNetUserHisakuElement* t, int n, uint32_t value)
{
    return t->Load(e, n, value);
}
