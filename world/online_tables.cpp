/*
 * Derives levels, names, dates and card values from the records the online service sends. A user
 * card holds little itself: it names a master card by index, and most of its getters go through
 * GetMaster, with a fixed fallback when that index finds no loaded entry. Levels come from
 * experience measured against the thresholds in the net config, so both the config and the card
 * table have to be filled before the results mean anything.
 */
#include "world/online_tables.h"

#include <cstring>

#include "platform/ring_string_buffer.h"
#include "platform/text_format.h"
#include "world/game_data.h"
#include "world/person.h"
#include "world/rules/city_distance.h"
#include "world/short_texts.h"

namespace {

// The text of a record field that ends at `end` at the latest: service records need not carry a
// terminator, so the field is copied out and closed before anyone measures it.
struct FieldText {
    // Larger than the longest field read here, 176 bytes; the loop stops one short of the end to
    // leave room for the terminator.
    char bytes[272];
    FieldText(const uint8_t* record, int offset, int end)
    {
        int n = 0;
        for (; offset + n < end && n < int(sizeof bytes) - 1 && record[offset + n] != 0; ++n) {
            bytes[n] = char(record[offset + n]);
        }
        bytes[n] = '\0';
    }
};

} // namespace

// Starts at 1 and adds one for each of the eight thresholds reached, so the result is 1 to 9. A
// threshold met exactly counts: with 100 and 300 first, 100 and 299 both give level 2. The
// thresholds must ascend, because the loop stops at the first one above the experience.
int GetCardLevelForExp(uint32_t experience)
{
    const CNetConfig* config = GetNetConfig();
    int level = 1;
    for (int i = 0; i < 8; ++i) {
        if (config->GetThreshold(i) > experience) {
            break;
        }
        ++level;
    }
    return level;
}

const char* CNetCard::GetFullName() const
{
    char* text = TakeScratchString(GetScratchRing());
    char part[6];
    std::memcpy(part, GetSurnameBytes(), 5);
    // A full five-byte name has no terminator, so the sixth byte closes the copy before it is
    // appended.
    part[5] = '\0';
    AppendTextN(CRingStringBuffer::kSlotSize, text, part);
    std::memcpy(part, GetGivenNameBytes(), 5);
    part[5] = '\0';
    AppendTextN(CRingStringBuffer::kSlotSize, text, part);
    return text;
}

// Only a historical card is tied to a person's biography, so the person id of other cards is not
// looked up.
const char* CNetCard::GetBiographyText() const
{
    const CPerson* person = IsHistorical() ? GetPerson(GetPersonId()) : nullptr;
    return person == nullptr ? "" : GetPersonBiographyText(person);
}

// Null when the index lies beyond the loaded cards, which each getter below has to allow for.
CNetCard* CNetUserCard::GetMaster() const
{
    return GetNetCardTable()->GetNetCard(GetMasterIndex());
}

int CNetUserCard::GetLevel() const
{
    return GetCardLevelForExp(GetExp());
}

// From level 2 on, the level began at threshold level - 2. With thresholds 100 and 300, experience
// 350 is level 3 and 50 into it.
int CNetUserCard::GetExpInLevel() const
{
    const int level = GetLevel();
    if (level <= 1) {
        return int(GetExp());
    }
    return int(GetExp() - GetNetConfig()->GetThreshold((level - 2) % 8));
}

// The distance between the two thresholds around the level: with 100 and 300, level 1 spans 100
// and level 2 spans 200.
int CNetUserCard::GetLevelExpSpan() const
{
    const int level = GetLevel();
    const CNetConfig* config = GetNetConfig();
    if (level <= 1) {
        return int(config->GetThreshold(0));
    }
    return int(config->GetThreshold((level - 1) % 8) - config->GetThreshold((level - 2) % 8));
}

// Uses the level byte stored in the record, not the level worked out from experience. The second
// modulo keeps the index from going negative: a stored level of 0 gives index 7.
int CNetUserCard::GetNextLevelThreshold() const
{
    const int level = GetLevelValue();
    return int(GetNetConfig()->GetThreshold(((level - 1) % 8 + 8) % 8));
}

int CNetUserCard::GetPersonId() const
{
    const CNetCard* master = GetMaster();
    return master == nullptr ? -1 : master->GetPersonId();
}

const char* CNetUserCard::GetFullName() const
{
    const CNetCard* master = GetMaster();
    return master == nullptr ? "" : master->GetFullName();
}

const char* CNetUserCard::GetCardText() const
{
    const CNetCard* master = GetMaster();
    return master == nullptr ? "" : master->GetCardText();
}

// Each level above the first adds one point to every ability: base 80 at level 3 gives 82.
int CNetUserCard::GetAbility(int kind) const
{
    const CNetCard* master = GetMaster();
    return master == nullptr ? 1 : master->GetBaseAbility(kind) + GetLevel() - 1;
}

int CNetUserCard::GetHeikaIndex() const
{
    const CNetCard* master = GetMaster();
    return master == nullptr ? 0 : master->GetHeikaIndex();
}

int CNetUserCard::GetTacticsIndex() const
{
    const CNetCard* master = GetMaster();
    return master == nullptr ? 0 : master->GetTacticsIndex();
}

int CNetUserCard::GetTroops() const
{
    const CNetCard* master = GetMaster();
    return master == nullptr ? 0 : master->GetTroops();
}

int CNetUserCard::GetCost() const
{
    const CNetCard* master = GetMaster();
    return master == nullptr ? 1 : master->GetCost();
}

int CNetUserCard::GetRarity() const
{
    const CNetCard* master = GetMaster();
    return master == nullptr ? 0 : master->GetRarity();
}

int CNetUserCard::GetSkill(int slot) const
{
    const CNetCard* master = GetMaster();
    if (master == nullptr) {
        return -1;
    }
    return unsigned(slot) <= 4u ? master->GetSkill(slot) : 0;
}

// Without a master the tactic index falls back to 0, so the name shown is that of tactic 0 if the
// table has one.
const char* CNetUserCard::GetTacticName() const
{
    const CTactics* tactic = GetTacticsTable()->GetTactics(GetTacticsIndex());
    return tactic == nullptr ? "" : tactic->GetName();
}

const char* CNetUserCard::GetTacticDescription() const
{
    const CTactics* tactic = GetTacticsTable()->GetTactics(GetTacticsIndex());
    return tactic == nullptr ? "" : tactic->GetDescription();
}

const char* CNetUserCard::GetBiographyText() const
{
    const CNetCard* master = GetMaster();
    return master == nullptr ? "" : master->GetBiographyText();
}

// Searches only the loaded entries, one by one. Indices outside 0 to 999 are refused first, so a
// record holding a negative index can't match.
CNetUserCardGet* CNetUserCardGetElement::FindCard(int masterIndex)
{
    if (unsigned(masterIndex) > 999u) {
        return nullptr;
    }
    for (int i = 0; i < m_count; ++i) {
        if (m_objects[i].GetCardIndex() == masterIndex) {
            return &m_objects[i];
        }
    }
    return nullptr;
}

bool CNetRankingElement::Load(const uint8_t* header, const uint8_t* entries)
{
    if (header == nullptr) {
        return false;
    }
    // The header is stored before its count is checked, so it is replaced even when the entries
    // are then refused.
    std::copy(header, header + 64, m_header.begin());
    const int n = int32_t(ReadLE32(m_header.data()));
    if (n < 0 || n > 100) {
        return false;
    }
    return COnlineTable::Load(entries, n);
}

int CNetRankingElement::GetFirstValue()
{
    const CNetRanking* first = GetNetRanking(0);
    return first == nullptr ? 0 : first->GetRank();
}

const char* CNetRankingElement::GetDateText() const
{
    // The temporary copy lasts until the end of this statement, long enough for the call to read
    // it.
    return FormatShortDateText(FieldText(m_header.data(), 20, 64).bytes);
}

const char* CNetHistory::GetName() const
{
    // The name ends at byte 137, where the date field begins.
    return EllipsizeText(FieldText(m_record, 8, 137).bytes, 32);
}

std::string CNetHistory::GetRawText(int offset, int bytes) const
{
    if (offset < 0 || bytes < 0 || offset + bytes > 176) {
        return std::string();
    }
    const char* text = R().Text(offset);
    // The length is bounded because the field may fill its bytes without a terminator.
    return std::string(text, strnlen(text, size_t(bytes)));
}

const char* CNetHistory::GetDateText() const
{
    return FormatShortDateText(FieldText(m_record, 137, 176).bytes);
}

const char* CNetRanking::GetName() const
{
    return EllipsizeText(FieldText(m_record, 0, 160).bytes, 12);
}

const char* CNetUser::GetName() const
{
    // Stops at byte 176, where the words read by GetValue begin.
    return EllipsizeText(FieldText(m_record, 0, 176).bytes, 12);
}
