/*
 * Stores the description of one battle in a flat block of little-endian bytes and fills its unit
 * entries from units, persons or online cards. An entry is only a view into the setup's bytes, so
 * the fillers take it by value and still change the setup, which must outlive the view. Each
 * filler resets the entry, looks up its source and marks the entry in use only when that is found.
 * GetEntryPersonId later turns the stored leader id into a person, since card battles keep card
 * numbers there.
 */
#include "battle/sim/battle_setup.h"

#include <cstring>

#include "host/bytes.h"
#include "platform/ring_string_buffer.h"
#include "platform/text_format.h"
#include "world/gunzei.h"
#include "world/online_tables.h"
#include "world/person.h"

int BattleUnitEntry::Int(int offset) const
{
    // Nothing here or in the setters checks for an unbound view: callers must test IsBound first,
    // as the fillers do.
    return int32_t(host::ReadLE32(m_bytes + offset));
}

void BattleUnitEntry::SetInt(int offset, int v)
{
    host::WriteLE32(m_bytes + offset, uint32_t(v));
}

void BattleUnitEntry::SetText(int offset, int size, const char* text)
{
    char* field = reinterpret_cast<char*>(m_bytes + offset);
    // The whole field is zeroed first so that no tail of a longer old name stays behind; copying
    // at most size - 1 bytes leaves the last one as terminator. A 5-byte name field thus takes 4
    // bytes, two double-byte characters.
    std::memset(field, 0, size_t(size));
    if (text != nullptr) {
        CopySjisText(text, field, size - 1);
    }
}

void BattleUnitEntry::Reset()
{
    std::memset(m_bytes, 0, kBytes);
    SetLeaderId(-1);
}

int BattleSetup::Int(int offset) const
{
    return int32_t(host::ReadLE32(m_bytes.data() + offset));
}

void BattleSetup::SetInt(int offset, int v)
{
    host::WriteLE32(m_bytes.data() + offset, uint32_t(v));
}

uint16_t BattleSetup::U16(int offset) const
{
    return uint16_t(host::ReadLE16(m_bytes.data() + offset));
}

void BattleSetup::SetU16(int offset, uint16_t v)
{
    host::WriteLE16(m_bytes.data() + offset, v);
}

int BattleSetup::GetTechnologyLevel(int side, int kind) const
{
    if (unsigned(kind) >= unsigned(kBattleTechnologyKinds)) {
        return 0;
    }
    // Two rows of 22 levels from offset 20: side 1, kind 3 lies at 20 + 4 * (22 + 3) = 120, and
    // the table ends at 196, where the reserves begin. Only the lowest bit of side counts.
    return Int(20 + 4 * ((side & 1) * kBattleTechnologyKinds + kind));
}

void BattleSetup::SetTechnologyLevel(int side, int kind, int level)
{
    if (unsigned(kind) < unsigned(kBattleTechnologyKinds)) {
        SetInt(20 + 4 * ((side & 1) * kBattleTechnologyKinds + kind), level);
    }
}

BattleUnitEntry BattleSetup::Entry(int n)
{
    // The unsigned compare also refuses negative numbers. The fillers answer 0 for the unbound
    // view returned then; its fields must not be read or set.
    if (unsigned(n) >= unsigned(kBattleEntryCount)) {
        return BattleUnitEntry();
    }
    return BattleUnitEntry(m_bytes.data() + 216 + BattleUnitEntry::kBytes * n);
}

const char* BattleSetup::GetArmyName(int army) const
{
    if (unsigned(army) >= unsigned(kBattleArmySlots)) {
        return "";
    }
    // Points into the setup itself, so a later SetArmyName changes what the caller sees.
    return reinterpret_cast<const char*>(m_bytes.data() + 20376 + kBattleArmyNameBytes * army);
}

void BattleSetup::SetArmyName(int army, const char* text)
{
    if (unsigned(army) >= unsigned(kBattleArmySlots)) {
        return;
    }
    char* field = reinterpret_cast<char*>(m_bytes.data() + 20376 + kBattleArmyNameBytes * army);
    std::memset(field, 0, kBattleArmyNameBytes);
    if (text != nullptr) {
        // 19 bytes at most: a name of 20 bytes would lose its terminator.
        CopySjisText(text, field, kBattleArmyNameBytes - 1);
    }
}

// Stamp, map, mode, seed, game word and durabilities keep their values here; Clear zeroes those as
// well.
void ResetBattleSetup(BattleSetup* setup)
{
    for (int n = 0; n < kBattleEntryCount; ++n) {
        setup->Entry(n).Reset();
    }
    for (int side = 0; side < 2; ++side) {
        setup->SetSecretPlan(side, -1);
        setup->SetCommander(side, -1);
        setup->SetReserveTroops(side, 0);
        for (int k = 0; k < kBattleTechnologyKinds; ++k) {
            setup->SetTechnologyLevel(side, k, 0);
        }
    }
    for (int army = 0; army < kBattleArmySlots; ++army) {
        setup->SetArmyName(army, "");
    }
}

namespace {

// The person part shared by every filler.
void FillPersonFields(const CPerson& person, BattleUnitEntry entry)
{
    entry.SetFamilyName(person.GetSurname());
    entry.SetGivenName(person.GetGivenName());
    entry.SetNameReading(person.GetNameReading());
    entry.SetFaceId(person.GetFaceId());
    entry.SetTacticIndex(person.GetTacticsIndex());
    entry.SetOwnTroopType(person.GetHeikaIndex());
    entry.SetLeadership(person.GetLeadership());
    entry.SetWar(person.GetWarPower());
    entry.SetIntelligence(person.GetIntelligence());
    // Morale starts at 100 whoever leads; wounded stays at the 0 that Reset left unless the filler
    // sets it.
    entry.SetMorale(100);
    entry.SetBravery(person.GetBravery());
    for (int k = 0; k < BattleUnitEntry::kSkillCount; ++k) {
        entry.SetSkill(k, person.HasSkill(k) ? 1 : 0);
    }
}

} // namespace

int FillBattleUnitEntryFromButai(BattleUnitEntry entry, int unitId)
{
    if (!entry.IsBound()) {
        return 0;
    }
    // Reset comes before the lookups, so a failed fill leaves a free entry and not the previous
    // unit's data.
    entry.Reset();
    CButai* unit = GetButai(unitId);
    if (unit == nullptr) {
        return 0;
    }
    CPerson* person = GetPerson(unit->GetLeaderId());
    if (person == nullptr) {
        return 0;
    }
    entry.SetInUse(true);
    entry.SetLeaderId(unit->GetLeaderId());
    entry.SetUnitType(unit->GetUnitType());
    entry.SetTroops(unit->GetTroops());
    entry.SetWounded(unit->GetWounded());
    FillPersonFields(*person, entry);
    return 1;
}

int FillBattleUnitEntryFromPerson(int personId, BattleUnitEntry entry, int unitType, int troops)
{
    if (!entry.IsBound()) {
        return 0;
    }
    entry.Reset();
    CPerson* person = GetPerson(personId);
    if (person == nullptr) {
        return 0;
    }
    entry.SetInUse(true);
    entry.SetLeaderId(personId);
    entry.SetUnitType(unitType);
    entry.SetTroops(troops);
    FillPersonFields(*person, entry);
    return 1;
}

int FillBattleUnitEntryFromCard(uint32_t experience, BattleUnitEntry entry, int cardId)
{
    if (!entry.IsBound()) {
        return 0;
    }
    entry.Reset();
    CNetCard* card = GetNetCardTable()->GetNetCard(cardId);
    if (card == nullptr) {
        return 0;
    }
    const int level = GetCardLevelForExp(experience);
    entry.SetInUse(true);
    entry.SetLeaderId(cardId);
    // The card holds the names in the entry's own field sizes; copied through a terminated buffer.
    char part[BattleUnitEntry::kFamilyNameBytes + 1] = {};
    std::memcpy(part, card->GetSurnameBytes(), BattleUnitEntry::kFamilyNameBytes);
    entry.SetFamilyName(part);
    // Both name fields are 5 bytes, so this copy covers the whole surname and the sixth byte of
    // the buffer stays 0.
    std::memcpy(part, card->GetGivenNameBytes(), BattleUnitEntry::kGivenNameBytes);
    entry.SetGivenName(part);
    entry.SetNameReading(card->GetNameReading());
    // A card without a known person is still filled; its face id and bravery then stay 0.
    if (CPerson* person = GetPerson(card->GetPersonId())) {
        entry.SetFaceId(person->GetFaceId());
        // As bold as the card's officer: left at 0, no card would ever fight a single combat.
        entry.SetBravery(person->GetBravery());
    }
    // A type index above 4 falls back to 0, and the same value serves as own type and as unit
    // type.
    const int type = card->GetHeikaIndex() <= 4 ? card->GetHeikaIndex() : 0;
    entry.SetTacticIndex(card->GetTacticsIndex());
    entry.SetOwnTroopType(type);
    entry.SetUnitType(type);
    entry.SetTroops(card->GetTroops());
    // Level 1 adds nothing: a base of 70 at level 5 gives 70 + 5 - 1 = 74.
    entry.SetLeadership(card->GetBaseAbility(0) + level - 1);
    entry.SetWar(card->GetBaseAbility(1) + level - 1);
    entry.SetIntelligence(card->GetBaseAbility(2) + level - 1);
    entry.SetMorale(100);
    for (int slot = 0; slot < 5; ++slot) {
        entry.SetSkill(card->GetSkill(slot), 1); // ids out of 0-19 (none is -1) set nothing
    }
    return 1;
}

bool IsCardBattleMode(int mode)
{
    return mode == kBattleModeOnline1 || mode == kBattleModeOnline2 || mode == kBattleModeOnlineVsCpu ||
           mode == kBattleModeCpuMatch;
}

int GetEntryPersonId(BattleUnitEntry entry, int mode)
{
    if (!entry.IsBound() || !entry.IsInUse()) {
        return -1;
    }
    if (!IsCardBattleMode(mode)) {
        return entry.GetLeaderId();
    }
    // No card of the number: the entry was filled from a person (a check fights officers online).
    const CNetCard* card = GetNetCardTable()->GetNetCard(entry.GetLeaderId());
    return card != nullptr ? card->GetPersonId() : entry.GetLeaderId();
}

const char* GetUnitLeaderFullName(BattleUnitEntry entry)
{
    // Both appends and the early return need the scratch string to arrive empty.
    char* out = TakeScratchString(GetScratchRing());
    if (!entry.IsBound()) {
        return out;
    }
    AppendTextN(CRingStringBuffer::kSlotSize, out, entry.GetFamilyName());
    AppendTextN(CRingStringBuffer::kSlotSize, out, entry.GetGivenName());
    return out;
}
