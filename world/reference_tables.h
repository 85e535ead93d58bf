/*
 * Gives typed access to fixed-size binary records: a record class reads and writes packed fields
 * through R(), and a table class binds it to a record size and a table name. Bits and Signed take
 * a word index, a bit offset and a width, while Byte, U16 and Text take byte offsets, so word n
 * and byte 4n are the same place. Many setters clamp a value before packing it, so that it fits
 * its field. Callers get a table from one of the functions at the end, fetch a record by index and
 * use its accessors. The offsets are the storage format itself, so moving a field changes the
 * meaning of existing data.
 */
#pragma once

#include <cstdint>

#include "world/element_table.h"
#include "world/item_holders.h"
#include "world/table_counts.h"

class CPerson;
class CPersonBiography;
class ISaveBlockSink;
class ISaveBlockSource;

// City types (5 x 128 bytes).
class CCityType : public CObject {
public:
    int GetTypeId() const override { return 5; }
    int GetNumber() const { return int(R().Bits(0, 0, 4)); }
    // Six signed words, 6 to 11, lie between the name (bytes 4-23) and the description (bytes
    // 48-127). A type outside 0-5 reads as 0: the unsigned cast turns -1 into a huge number, so
    // one comparison rejects both ends.
    int GetOutputBonus(int type) const { return unsigned(type) <= 5u ? R().SignedWord(6 + type) : 0; }
    // Unlike the getter, this clamps an out-of-range type, so SetOutputBonus(9, 20) writes the
    // bonus of type 5. The percentage itself is stored unclamped and may be negative.
    void SetOutputBonus(int type, int percent) { R().SetWord(6 + ClampRange(type, 0, 5), uint32_t(percent)); }
    void SetNumber(int n) { R().SetBits(0, 0, 4, uint32_t(ClampRange(n, 0, 4))); }
    const char* GetName() const { return R().Text(4); }
    // The second argument is the room in bytes: 4 + 20 = 24 is where the bonus words begin, so a
    // larger room would run into them.
    void SetName(const char* text) { R().SetText(4, 20, text); }
    void SetDescription(const char* text) { R().SetText(48, 80, text); }
    // For type 3 a scratch string with balance parameter 369 in its placeholder.
    const char* GetDescription() const;
};

// The record size has to cover the last field: the description starts at byte 48 and has 80 bytes,
// which fills the 128 exactly.
class CCityTypeElement : public CTable<CCityType, 5, 128, 132, true> {
public:
    CCityType* GetCityType(int index) { return At(index); }

protected:
    const char* TableName() const override { return "city types"; }
};

// Troop types (counted, 256 x 96 bytes; getter bound 4).
class CHeika : public CObject {
public:
    int GetTypeId() const override { return 19; }
    int GetNumber() const { return R().Signed(0, 0, 7); }
    const char* GetName() const { return R().Text(4); }
    const char* GetNameReading() const { return R().Text(9); }
    // No field of the record has a sign: each holds what its setter clamps to (an attack of 1500
    // read as 11 signed bits was -548).
    int GetAttack() const { return int(R().Bits(6, 0, 11)); }
    // Shares word 6 with the attack, in bits 11-21 above the attack's bits 0-10.
    int GetIndirectAttack() const { return int(R().Bits(6, 11, 11)); }
    int GetDestruction() const { return int(R().Bits(7, 0, 11)); }
    int GetDefence() const { return int(R().Bits(7, 11, 11)); }
    int GetMobility() const { return int(R().Bits(7, 22, 8)); }
    // Byte 32 is the low byte of word 8, which is why the first-strike delay starts at bit 8 of
    // that word.
    int GetRange() const { return int(R().Byte(32)); }
    int GetFirstStrikeDelay() const { return int(R().Bits(8, 8, 18)); }
    int GetAttackInterval() const { return int(R().Bits(9, 0, 18)); }
    int GetVolleyInterval() const { return int(R().Bits(10, 0, 18)); }
    const char* GetDescription() const { return R().Text(44); }
    void SetNumber(int n) { R().SetBits(0, 0, 7, uint32_t(ClampRange(n, 0, 127))); }
    void SetName(const char* text) { R().SetText(4, 5, text); }
    // The reading ends at 9 + 15 = 24, the first byte of word 6, where the attack values begin.
    void SetNameReading(const char* text) { R().SetText(9, 15, text); }
    // 2047 is the most that 11 bits hold, so an attack of 3000 is stored as 2047 and a negative
    // one as 0.
    void SetAttack(int v) { R().SetBits(6, 0, 11, uint32_t(ClampRange(v, 0, 2047))); }
    void SetIndirectAttack(int v) { R().SetBits(6, 11, 11, uint32_t(ClampRange(v, 0, 2047))); }
    void SetDestruction(int v) { R().SetBits(7, 0, 11, uint32_t(ClampRange(v, 0, 2047))); }
    void SetDefence(int v) { R().SetBits(7, 11, 11, uint32_t(ClampRange(v, 0, 2047))); }
    void SetMobility(int v) { R().SetBits(7, 22, 8, uint32_t(ClampRange(v, 0, 255))); }
    void SetRange(int v) { R().SetByte(32, uint8_t(ClampRange(v, 0, 255))); }
    // Battle timings in ms: the first blow after engaging, the blows and the volleys.
    void SetFirstStrikeDelay(int ms) { R().SetBits(8, 8, 18, uint32_t(ClampRange(ms, 0, 262'143))); }
    // Eighteen bits hold at most 262,143 ms, a little over 262 seconds; longer intervals are cut
    // to that.
    void SetAttackInterval(int ms) { R().SetBits(9, 0, 18, uint32_t(ClampRange(ms, 0, 262'143))); }
    void SetVolleyInterval(int ms) { R().SetBits(10, 0, 18, uint32_t(ClampRange(ms, 0, 262'143))); }
    void SetDescription(const char* text) { R().SetText(44, 52, text); }
};

// The description runs from byte 44 to byte 95, the last of the 96, so a new field cannot be
// appended without a larger record size here.
class CHeikaElement : public CCountedTable<CHeika, 96, 139, 4> {
public:
    CHeika* GetHeika(int index) { return At(index); }

protected:
    const char* TableName() const override { return "troop types"; }
};

// Secret strategies (counted, 256 x 116 bytes; getter bound 19).
class CHisaku : public CObject {
public:
    int GetTypeId() const override { return 18; }
    // Word 1 is bytes 4-7, the start of the name. There is no separate flag: the record is valid
    // while any of those four bytes is non-zero.
    bool IsValid() const override { return R().Word(1) != 0; }
    int GetIndex() const { return int(R().Bits(0, 0, 7)); }
    // Read as a signed 17-bit number, whose largest value is 65,535. SetCost clamps to that same
    // limit, so the sign bit stays clear and a cost stored through it does not read as negative.
    int GetCost() const { return R().Signed(17, 0, 17); }
    bool IsFlagged() const { return R().Bits(22, 8, 1) != 0; }
    void SetIndex(int i) { R().SetBits(0, 0, 7, uint32_t(ClampRange(i, 0, 127))); }
    const char* GetName() const { return R().Text(4); }
    const char* GetNameReading() const { return R().Text(13); }
    const char* GetDescription() const { return R().Text(23); }
    // Shares word 17 with the cost, which takes bits 0-16.
    int GetDevelopMonths() const { return int(R().Bits(17, 17, 7)); }
    // -1 for a free slot.
    int GetSkill(int slot) const { return R().SignedWord(18 + ClampRange(slot, 0, 2)); }
    int GetExtraRequirement() const { return int(R().Bits(21, 0, 5)); }
    // The skill of the officer who carries the strategy out (-1 none).
    int GetKeySkill() const
    {
        // Seven set bits mean no skill. Skill 0 is a real value, so a zeroed field means skill 0
        // and not none.
        const int key = int(R().Bits(21, 5, 7));
        return key == 0x7F ? -1 : key;
    }
    // Whether the council may propose strengthening it.
    bool UsesAssistant() const { return R().Bits(21, 19, 7) != 0; }
    // Months for a strategic plan (flagged); milliseconds of battle time for a battle plan.
    int GetEffectMonths() const { return R().Signed(22, 9, 20); }
    // Six signed bits, hence the range -32 to 31 in SetListOrder; -1 is stored as 63 and comes
    // back as -1.
    int GetListOrder() const { return R().Signed(24, 0, 6); }
    // How much the computer wants the strategy, in normal times and under serious threat (lower
    // values come first; 0 never).
    int GetAiPriority() const { return int(R().Bits(23, 0, 7)); }
    int GetAiThreatPriority() const { return int(R().Bits(23, 7, 7)); }
    void SetAiPriority(int n) { R().SetBits(23, 0, 7, uint32_t(ClampRange(n, 0, 127))); }
    void SetAiThreatPriority(int n) { R().SetBits(23, 7, 7, uint32_t(ClampRange(n, 0, 127))); }
    void SetName(const char* text) { R().SetText(4, 9, text); }
    void SetNameReading(const char* text) { R().SetText(13, 10, text); }
    void SetDescription(const char* text) { R().SetText(23, 45, text); }
    void SetCost(int gold) { R().SetBits(17, 0, 17, uint32_t(ClampRange(gold, 0, 65535))); }
    void SetDevelopMonths(int m) { R().SetBits(17, 17, 7, uint32_t(ClampRange(m, 0, 127))); }
    // A slot outside 0-2 is clamped to the nearest one, as in GetSkill, so slot 5 writes slot 2.
    void SetSkill(int slot, int skill) { R().SetWord(18 + ClampRange(slot, 0, 2), uint32_t(ClampId(skill, 19))); }
    // Bits 0-7 only: bit 8 is the flag.
    void SetCommandCost(int n) { R().SetBits(22, 0, 8, uint32_t(ClampRange(n, 0, 255))); }
    int GetCommandCost() const { return int(R().Bits(22, 0, 8)); }
    // Bit 8 lies between the command cost (bits 0-7) and the effect duration (bits 9-28). The flag
    // also decides the unit of that duration, so changing it alone turns the same stored number
    // from months into milliseconds or back.
    void SetFlagged(bool flag) { R().SetBits(22, 8, 1, flag ? 1 : 0); }
    // Signed, as read back.
    void SetEffectMonths(int m) { R().SetBits(22, 9, 20, uint32_t(ClampRange(m, -524'288, 524'287))); }
    void SetListOrder(int n) { R().SetBits(24, 0, 6, uint32_t(ClampRange(n, -32, 31))); }
    // The number of developers (the dialog shows at most three slots).
    void SetExtraRequirement(int n) { R().SetBits(21, 0, 5, uint32_t(ClampRange(n, 0, 31))); }
    // A negative skill becomes 0x7F, which GetKeySkill turns back into -1. Real skills stop at 19,
    // so none can collide with that marker.
    void SetKeySkill(int skill) { R().SetBits(21, 5, 7, skill < 0 ? 0x7Fu : uint32_t(ClampRange(skill, 0, 19))); }
    // Stores 1 or 0 in a seven-bit field whose getter accepts any non-zero value; a larger number
    // already in the data reads as true but is replaced by 1 here.
    void SetUsesAssistant(bool uses) { R().SetBits(21, 19, 7, uses ? 1 : 0); }
};

class CHisakuElement : public CCountedTable<CHisaku, 116, 140, 19> {
public:
    CHisaku* GetHisaku(int index) { return At(index); }

protected:
    const char* TableName() const override { return "secret strategies"; }
};

// CItem::SetIndex clamps to the literal 299 and does not follow this constant, so a new count has
// to be entered there as well.
constexpr int kItemCount = 300;

// Items (kItemCount x 60 bytes).
class CItem : public CObject {
public:
    int GetTypeId() const override { return 12; }
    // Tests bytes 4-7, which are also the first four bytes of the name, so a named item counts as
    // valid.
    bool IsValid() const override { return R().Word(1) != 0; }
    // Writes over the start of the name, so the order matters: call SetName after SetValid(true).
    // SetValid(false) wipes the first four bytes of the name.
    void SetValid(bool valid) { R().SetWord(1, valid ? 1 : 0); }
    int GetIndex() const { return int(R().Bits(0, 0, 10)); }
    int GetKind() const { return int(R().Bits(8, 0, 6)); }
    int GetAbilityKind() const { return int(R().Bits(8, 6, 4)); }
    // Eleven signed bits, -1024 to 1023, between the ability kind (bits 6-9) and the skill (bits
    // 21-29).
    int GetBonusValue() const { return R().Signed(8, 10, 11); }
    // Read unsigned, so an item that grants no skill gives 511 here and not -1. Check for that
    // before using the result as a skill index.
    int GetSkill() const { return int(R().Bits(8, 21, 9)); }
    int GetValue() const { return R().Signed(9, 0, 8); }
    // The owner, holder and city fields are signed, so a field of all ones reads as -1: 0x7F in
    // the seven bits here, 0xFFF in the holder's twelve.
    int GetOwnerForce() const { return R().Signed(9, 17, 7); }
    int GetHolderId() const { return R().Signed(10, 0, 12); }
    int GetCityIndex() const { return R().Signed(10, 12, 7); }
    int GetState() const { return int(R().Bits(10, 19, 3)); }
    int GetPictureId() const { return int(R().Bits(10, 22, 10)); }
    // What the item is worth: its rank among treasures, signed.
    int GetWorth() const { return R().SignedByte(36); }
    // Byte 36 is the low byte of word 9, the same eight bits that GetValue and SetValue use. Worth
    // and value are one stored number under two names, so setting either changes both.
    void SetWorth(int v) { R().SetByte(36, uint8_t(ClampRange(v, -128, 127))); }
    void SetIndex(int i) { R().SetBits(0, 0, 10, uint32_t(ClampRange(i, 0, 299))); }
    const char* GetName() const { return R().Text(4); }
    const char* GetNameReading() const { return R().Text(17); }
    void SetName(const char* text) { R().SetText(4, 13, text); }
    void SetNameReading(const char* text) { R().SetText(17, 15, text); }
    void SetKind(int kind) { R().SetBits(8, 0, 6, uint32_t(ClampRange(kind, 0, 63))); }
    void SetAbilityKind(int kind) { R().SetBits(8, 6, 4, uint32_t(ClampRange(kind, 0, 15))); }
    void SetBonusValue(int v) { R().SetBits(8, 10, 11, uint32_t(ClampRange(v, -1024, 1023))); }
    // 511: grants no skill.
    void SetSkill(int skill) { R().SetBits(8, 21, 9, uint32_t(skill < 0 ? 511 : ClampRange(skill, 0, 19))); }
    void SetValue(int v) { R().SetBits(9, 0, 8, uint32_t(ClampRange(v, -128, 127))); }
    void SetHolder(int person)
    {
        R().SetId(10, 0, 12, person, 1499);
        // Holder data kept outside the record no longer matches after the write above, so it is
        // marked stale here. Code that changes the holder bits without this setter has to do the
        // same.
        MarkItemHoldersStale();
    }
    void SetOwnerForce(int force) { R().SetId(9, 17, 7, force, kForceCount - 1); }
    void SetCityIndex(int city) { R().SetId(10, 12, 7, city, kCityCount - 1); }
    // The field has three bits, but only states 0 to 2 are stored; 3 and above become 2.
    void SetState(int s) { R().SetBits(10, 19, 3, uint32_t(ClampRange(s, 0, 2))); }
    void SetPictureId(int picture) { R().SetBits(10, 22, 10, uint32_t(ClampRange(picture, 0, 1023))); }
    bool IsOwnedByForce(int force) const;
};

class CItemElement : public CTable<CItem, kItemCount, 60, 143, true> {
public:
    CItem* GetItem(int index) { return At(index); }

protected:
    const char* TableName() const override { return "items"; }
};

// Kingdom names (37 x 96 bytes).
class CKingdom : public CObject {
public:
    int GetTypeId() const override { return 9; }
    int GetIndex() const { return int(R().Bits(0, 0, 12)); }
    const char* GetName() const { return R().Text(4); }
    const char* GetNameReading() const { return R().Text(9); }
    const char* GetDescription() const { return R().Text(14); }
    void SetIndex(int i) { R().SetBits(0, 0, 12, uint32_t(ClampRange(i, 0, 36))); }
    void SetName(const char* text) { R().SetText(4, 5, text); }
    void SetNameReading(const char* text) { R().SetText(9, 5, text); }
    void SetDescription(const char* text) { R().SetText(14, 62, text); }
    // Word 19 starts at byte 76, directly after the description, which ends at 14 + 62 = 76.
    int GetKin() const { return R().Signed(19, 0, 12); }
    // A negative id is stored as twelve set bits, which the signed read returns as -1.
    void SetKin(int id) { R().SetBits(19, 0, 12, uint32_t(id < 0 ? -1 : ClampRange(id, 0, 4095))); }
};

class CKingdomElement : public CTable<CKingdom, 37, 96, 144, true> {
public:
    CKingdom* GetKingdom(int index) { return At(index); }

protected:
    const char* TableName() const override { return "kingdom names"; }
};

// Recollection kinds (100 x 56) and recollections (120 x 232).
class CKaisouDataKind : public CObject {
public:
    int GetTypeId() const override { return 28; }
    bool IsValid() const override { return R().Word(1) != 0; }
    // Shares bytes 4-7 with the start of the name, as in CItem, so SetName has to follow
    // SetValid(true).
    void SetValid(bool valid) { R().SetWord(1, valid ? 1 : 0); }
    int GetCategory() const { return R().Byte(0); }
    // Word 8 packs what follows the name: the limit in bits 0-5, three flags in bits 6-8, the
    // score in bits 9-18 and the picture in bits 19-27.
    bool IsPlayerOnly() const { return R().Bits(8, 7, 1) != 0; }
    bool ShowsPortrait() const { return R().Bits(8, 8, 1) != 0; }
    int GetScore() const { return R().Signed(8, 9, 10); }
    // The picture shown with the record, -1 for none (all ones).
    int GetPicture() const { return R().Bits(8, 19, 9) == 0x1FF ? -1 : int(R().Bits(8, 19, 9)); }
    void SetCategory(int c) { R().SetByte(0, uint8_t(ClampRange(c, 0, 255))); }
    void SetName(const char* text) { R().SetText(4, 28, text); }
    void SetLimit(int n) { R().SetBits(8, 0, 6, uint32_t(ClampRange(n, 0, 63))); }
    void SetKeepPlayer(bool on) { R().SetBits(8, 6, 1, on ? 1 : 0); }
    void SetPlayerOnly(bool on) { R().SetBits(8, 7, 1, on ? 1 : 0); }
    void SetPortrait(bool on) { R().SetBits(8, 8, 1, on ? 1 : 0); }
    void SetScore(int v) { R().SetBits(8, 9, 10, uint32_t(ClampRange(v, -512, 511))); }
    // The upper limit is 510 because 511 is the all-ones pattern that GetPicture reads as none.
    void SetPicture(int v) { R().SetBits(8, 19, 9, uint32_t(v < 0 ? -1 : ClampRange(v, 0, 510))); }
};

class CKaisouDataKindElement : public CTable<CKaisouDataKind, 100, 56, 157, true> {
public:
    CKaisouDataKind* GetKaisouDataKind(int index) { return At(index); }

protected:
    const char* TableName() const override { return "recollection kinds"; }
};

class CKaisouData : public CObject {
public:
    int GetTypeId() const override { return 27; }
    // A kind of 0xFF marks a free record. A record filled with zeros therefore counts as valid,
    // with kind 0, so slots are freed with SetKind(-1) and not by zeroing them.
    bool IsValid() const override { return R().Bits(0, 9, 8) != 0xFF; }
    // Signed, so a free record gives -1. Kinds stop at 99, below the eight-bit sign limit of 127,
    // so a real one does not read as negative.
    int GetKind() const { return R().Signed(0, 9, 8); }
    int GetIndex() const { return int(R().Bits(0, 0, 9)); }
    // The month counter when the record was written (bytes 4-5, signed).
    int GetMonth() const { return int16_t(R().Bits(1, 0, 16)); }
    int GetForceIndex() const { return int(R().Bits(1, 16, 7)); }
    // Words 2-41: the cities the player held at the time.
    bool IsCityFlagged(int city) const { return unsigned(city) < 40u && R().Word(2 + city) != 0; }
    int GetCityIndex() const { return int(R().Bits(42, 0, 7)); }
    // The person's id, -1 for none (all ones).
    int GetPersonId() const { return R().Bits(42, 7, 12) == 0xFFF ? -1 : int(R().Bits(42, 7, 12)); }
    bool GetPlayerFlag() const { return R().Bits(42, 19, 1) != 0; }
    // The 16 bits at byte 172 are read unsigned, and the cast restores the sign.
    int GetValue() const { return int16_t(R().U16(172)); }
    // Texts 0-2 of 13 bytes each from byte 176, copied out with a terminator even when full.
    void GetText(int text, char (&out)[14]) const
    {
        // The empty string is set before the index check, so a text number outside 0-2 still
        // leaves a terminated result. Text 2 starts at 176 + 13 * 2 = 202 and ends at byte 214.
        out[0] = '\0';
        if (unsigned(text) < 3u) {
            for (int i = 0; i < 13; ++i) {
                out[i] = char(R().Byte(176 + 13 * text + i));
            }
            out[13] = '\0';
        }
    }
    void SetIndex(int i) { R().SetBits(0, 0, 9, uint32_t(ClampRange(i, 0, 119))); }
    // Bytes 4-5 are the low half of word 1, where GetMonth reads; the force index in the high half
    // is untouched. The month is not clamped: 40,000 would come back as -25,536.
    void SetMonth(int month) { R().SetU16(4, uint16_t(month)); }
    void SetForceIndex(int force) { R().SetId(1, 16, 7, force, 39); }
    void SetPersonId(int id) { R().SetId(42, 7, 12, id, 1499); }
    // A negative kind sets all eight bits and so frees the record. The upper limit of 99 matches
    // the 100 recollection kinds.
    void SetKind(int kind) { R().SetBits(0, 9, 8, uint32_t(kind < 0 ? -1 : ClampRange(kind, 0, 99))); }
    void ClearCityFlags();
    void SetPlayerFlag() { R().SetBits(42, 19, 1, 1); }
    void ClearPlayerFlag() { R().SetBits(42, 19, 1, 0); }
};

class CKaisouDataElement : public CTable<CKaisouData, 120, 232, 156, true> {
public:
    CKaisouData* GetKaisouData(int index) { return At(index); }

protected:
    const char* TableName() const override { return "recollections"; }
};

// The event system's saved state (one record of 1,016 bytes): words 0-199 the event flags (non-zero once the event has
// run), words 200-249 the script counters; an index outside its range reads 0 and writes nothing.
class CEventSaveData : public CObject {
public:
    // The counts also fix the layout: the counters start at word kFlagCount, so raising it would
    // shift them in data already saved. Flags and counters together take 250 words, 1,000 of the
    // 1,016 bytes.
    static constexpr int kFlagCount = 200;
    static constexpr int kCounterCount = 50;

    int GetTypeId() const override { return 29; }
    bool IsFlagSet(int flag) const { return GetFlag(flag) != 0; }
    int GetFlag(int flag) const { return unsigned(flag) < unsigned(kFlagCount) ? R().SignedWord(flag) : 0; }
    void SetFlag(int flag, int value)
    {
        if (unsigned(flag) < unsigned(kFlagCount)) {
            R().SetWord(flag, uint32_t(value));
        }
    }
    int GetCounter(int counter) const
    {
        // Counter 0 is word 200 and counter 49 is word 249. Without the check, counter -1 would
        // reach word 199, the last event flag.
        return unsigned(counter) < unsigned(kCounterCount) ? R().SignedWord(kFlagCount + counter) : 0;
    }
    void SetCounter(int counter, int value)
    {
        if (unsigned(counter) < unsigned(kCounterCount)) {
            R().SetWord(kFlagCount + counter, uint32_t(value));
        }
    }
};

class CEventSaveDataElement : public CTable<CEventSaveData, 1, 1016, 134, true> {
public:
    CEventSaveData* GetEventSaveData() { return At(0); }

protected:
    const char* TableName() const override { return "event save data"; }
};

// Name parts (400 x 44 bytes, not saved).
class CMakeName : public CObject {
public:
    int GetTypeId() const override { return 25; }
    void SetIndex(int i) { R().SetWord(0, uint32_t(ClampRange(i, 0, 399))); }
    const char* GetName() const { return R().Text(4); }
    const char* GetNameReading() const { return R().Text(9); }
    // The usage bits below: bit 0 surname, bit 1 given name, bit 3 male, bit 4 female.
    int GetUsage() const { return R().Byte(24); }
    void SetName(const char* text) { R().SetText(4, 5, text); }
    void SetNameReading(const char* text) { R().SetText(9, 15, text); }
    // Bit 0 surname, bit 1 given name, bit 3 male, bit 4 female.
    void SetUsage(bool surname, bool given, bool male, bool female)
    {
        // Builds the whole byte anew, so earlier usage bits are lost. A male given name gives 2 |
        // 8 = 10; bit 2 has no argument and ends up clear.
        R().SetByte(24, uint8_t((surname ? 1 : 0) | (given ? 2 : 0) | (male ? 8 : 0) | (female ? 16 : 0)));
    }
};

class CMakeNameElement : public CTable<CMakeName, 400, 44, 155, false> {
public:
    CMakeName* GetMakeName(int index) { return At(index); }

protected:
    const char* TableName() const override { return "name parts"; }
};

// New-officer slots (300 x 4 bytes; slot i is person 1,000 + i and biography i).
class CMakePerson : public CObject {
public:
    int GetTypeId() const override { return 26; }
    bool IsValid() const override;
    int GetIndex() const { return R().Signed(0, 0, 11); }
    // The slot's one word, whole, for the editor's exchange slots.
    uint32_t GetWord() const { return R().Word(0); }
    // Replaces the index in bits 0-10 along with the rest, so a word taken from another slot
    // brings that slot's index with it.
    void SetWord(uint32_t word) { R().SetWord(0, word); }
    CPerson* GetPerson() const;
    CPersonBiography* GetBiography() const;
    const char* GetBiographyText() const;
    // The person whose compatibility value the officer shares; -1 none (all ones).
    int GetCompatibilityRef() const { return R().Signed(0, 11, 11); }
    // -1 none; above 1499 gives 1499; 0 and anything below -1 give 0.
    void SetCompatibilityRef(int id) { R().SetBits(0, 11, 11, id == -1 ? 0x7FFu : uint32_t(ClampRange(id, 0, 1499))); }
    void Clear();
};

class CMakePersonElement : public CTable<CMakePerson, 300, 4, -1, false> {
public:
    // Every record gets its index and a cleared field, then binding.
    void Reset() override;
    CMakePerson* GetMakePerson(int index) { return At(index); }
    // The records go out as one block, with no field picked out, so Read needs a block of the same
    // layout. The sink's result is handed straight to the caller.
    bool Write(ISaveBlockSink& out) { return out.WriteBlock(Block()); }
    bool Read(ISaveBlockSource& in) { return in.ReadBlock(Block()); }

protected:
    const char* TableName() const override { return "new-officer slots"; }
};

CCityTypeElement* GetCityTypeTable();
CHeikaElement* GetHeikaTable();
CHisakuElement* GetHisakuTable();
CItemElement* GetItemTable();
CKingdomElement* GetKingdomTable();
CKaisouDataKindElement* GetKaisouDataKindTable();
CKaisouDataElement* GetKaisouDataTable();
CEventSaveDataElement* GetEventSaveDataTable();
CMakeNameElement* GetMakeNameTable();
CMakePersonElement* GetMakePersonTable();
CItem* GetItem(int index);

int GetHisakuCost(int id);
void ClearKaisouDataFlags();
CMakePerson* FindFreeMakePerson();
int CountMakePersons();
// Only forwards, so CountMakePersons alone decides which slots count.
inline int CountValidNewOfficers()
{
    return CountMakePersons();
}
inline CMakePerson* FindFreeNewOfficer()
{
    return FindFreeMakePerson();
}
// Online master data; refused (false, nothing changed) for a count past 256 or below 0.
bool OverwriteHeikaTable(CHeikaElement* table, const uint8_t* entries, int count);
bool OverwriteHisakuTable(const uint8_t* entries, CHisakuElement* table, int count);
// Another name for the overwrite, with the same refusal of bad counts and the same result.
inline bool MergeHeikaTable(CHeikaElement* t, const uint8_t* e, int c)
{
    return OverwriteHeikaTable(t, e, c);
}
// The entries come first and the table second, as in OverwriteHisakuTable but the reverse of the
// troop version.
inline bool MergeHisakuTable(const uint8_t* e, CHisakuElement* t, int c)
{
    return OverwriteHisakuTable(e, t, c);
}
