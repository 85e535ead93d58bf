/*
 * Holds the reference table methods that need more than a plain field access: building a city
 * type's description, item ownership, flag resets, the slots of made persons, and the replacement
 * of troop type and secret strategy values by online data. Made persons are spread over three
 * tables joined by index: the slot, its biography, and person 1000 + index, whose validity decides
 * whether the slot is taken. The two overwrite functions check their input first, then patch
 * chosen bit fields and set the count last.
 */
#include "world/reference_tables.h"

#include <cstring>

#include "host/bytes.h"
#include "platform/ring_string_buffer.h"
#include "platform/text_format.h"
#include "world/adjust_param.h"
#include "world/game_data.h"

// City types other than number 3 get a pointer straight into the record; number 3 gets text built
// in a scratch slot. With parameter 369 at 30, "%d%%" becomes "30%".
const char* CCityType::GetDescription() const
{
    const char* text = R().Text(48);
    if (GetNumber() != 3) {
        return text;
    }
    // The one placeholder ("%d") takes balance parameter 369; "%%" is one percent sign.
    // The text is scenario data, so it is never handed to the formatter as a format.
    char* out = TakeScratchString(GetScratchRing());
    constexpr int kSize = CRingStringBuffer::kSlotSize;
    char one[2] = {0, 0};
    // Stops at the zero or after 80 bytes. Going byte by byte cannot mistake half a Shift-JIS
    // character for a percent sign, since trail bytes start at 0x40.
    for (const char* p = text; *p != '\0' && p < text + 80; ++p) {
        if (p[0] == '%' && p[1] == 'd') {
            char number[16];
            FormatTextBounded(number, int(sizeof number), "%d", GetAdjustParamValue(369));
            AppendTextN(kSize, out, number);
            ++p;
        } else if (p[0] == '%' && p[1] == '%') {
            AppendTextN(kSize, out, "%");
            ++p;
        } else {
            one[0] = *p;
            AppendTextN(kSize, out, one);
        }
    }
    return out;
}

// Either link is enough: the item's own owner force, or the force of the person holding it.
bool CItem::IsOwnedByForce(int force) const
{
    if (GetOwnerForce() == force) {
        return true;
    }
    const CPerson* holder = GetPerson(GetHolderId());
    return holder != nullptr && holder->GetForceIndex() == force;
}

void CKaisouData::ClearCityFlags()
{
    // Clears 40 words, bytes 8 to 167 of the record; words 0 and 1 keep their values.
    for (int w = 2; w <= 41; ++w) {
        R().SetWord(w, 0);
    }
}

void ClearKaisouDataFlags()
{
    for (int i = 0; i < 120; ++i) {
        GetKaisouDataTable()->GetKaisouData(i)->ClearPlayerFlag();
    }
}

int GetHisakuCost(int id)
{
    const CHisaku* hisaku = GetHisakuTable()->GetHisaku(id);
    // An id without an entry costs 0, so the result does not tell it from a free one.
    return hisaku == nullptr ? 0 : hisaku->GetCost();
}

void CMakePersonElement::Reset()
{
    for (int i = 0; i < kCapacity; ++i) {
        CRecordView record(RecordBytes(i));
        record.SetBits(0, 0, 11, uint32_t(i));
        // Eleven set bits are -1 when read as a signed field, the mark for none; Clear writes the
        // same.
        record.SetBits(0, 11, 11, 0x7FF);
    }
    BindAll();
}

CPerson* CMakePerson::GetPerson() const
{
    // The 150 slots map to persons 1000 to 1149, just below the special officers from 1150.
    return ::GetPerson(1000 + GetIndex());
}

CPersonBiography* CMakePerson::GetBiography() const
{
    return GetPersonBiographyTable()->GetPersonBiography(GetIndex());
}

const char* CMakePerson::GetBiographyText() const
{
    const CPersonBiography* biography = GetBiography();
    return biography != nullptr && biography->IsValid() ? biography->GetText() : "";
}

bool CMakePerson::IsValid() const
{
    const CPerson* person = GetPerson();
    return person != nullptr && person->IsValid();
}

// Does not touch the person, so the slot still counts as taken while that person is valid.
void CMakePerson::Clear()
{
    R().SetBits(0, 11, 11, 0x7FF);
    if (CPersonBiography* biography = GetBiography(); biography != nullptr) {
        biography->ClearText();
    }
}

// Gives the lowest free slot without reserving it: a second call returns the same one until its
// person becomes valid.
CMakePerson* FindFreeMakePerson()
{
    for (int i = 0; i < 150; ++i) {
        CMakePerson* slot = GetMakePersonTable()->GetMakePerson(i);
        if (!slot->IsValid()) {
            return slot;
        }
    }
    return nullptr;
}

int CountMakePersons()
{
    int n = 0;
    for (int i = 0; i < 150; ++i) {
        n += GetMakePersonTable()->GetMakePerson(i)->IsValid() ? 1 : 0;
    }
    return n;
}

namespace {

uint16_t U16At(const uint8_t* p)
{
    return uint16_t(host::ReadLE16(p));
}

bool RefuseCount(const char* what, int count)
{
    if (count < 0 || count > 256) {
        LogTableRefusal(what, "online count " + std::to_string(count) + " out of 0-256, refused");
        return true;
    }
    return false;
}

} // namespace

bool OverwriteHeikaTable(CHeikaElement* table, const uint8_t* entries, int count)
{
    // The count is tested before entries, so a bad count is logged even with null entries. A count
    // of 0 may come with null entries and just sets the count.
    if (table == nullptr || RefuseCount("troop types", count) || (count > 0 && entries == nullptr)) {
        return false;
    }
    for (int i = 0; i < count; ++i) {
        const uint8_t* e = entries + size_t(i) * 32;
        CRecordView r(table->RecordBytes(i));
        // SetBits masks each value to its width and keeps the neighbouring bits, so the rest of
        // the record survives. Bytes 0-3 and 6-11 of an entry are not read.
        r.SetBits(6, 0, 11, U16At(e + 12));
        r.SetBits(6, 11, 11, U16At(e + 14));
        r.SetBits(7, 0, 11, U16At(e + 16));
        r.SetBits(7, 11, 11, U16At(e + 18));
        r.SetBits(7, 22, 8, e[4]);
        r.SetBits(8, 0, 8, e[5]);
        r.SetBits(8, 8, 18, ReadLE32(e + 20));
        r.SetBits(9, 0, 18, ReadLE32(e + 24));
        r.SetBits(10, 0, 18, ReadLE32(e + 28));
    }
    return table->SetCount(count);
}

// Takes entries before table, the reverse of OverwriteHeikaTable.
bool OverwriteHisakuTable(const uint8_t* entries, CHisakuElement* table, int count)
{
    if (table == nullptr || RefuseCount("secret strategies", count) || (count > 0 && entries == nullptr)) {
        return false;
    }
    for (int i = 0; i < count; ++i) {
        const uint8_t* e = entries + size_t(i) * 16;
        CRecordView r(table->RecordBytes(i));
        // The byte is widened with its sign before the cut to 17 bits: 0xFF is -1 and is stored as
        // 0x1FFFF, which a signed read turns back into -1.
        r.SetBits(17, 0, 17, uint32_t(int32_t(int8_t(e[9]))));
        r.SetBits(21, 19, 7, e[8] != 0 ? 1 : 0);
        r.SetBits(22, 9, 20, ReadLE32(e + 4));
    }
    return table->SetCount(count);
}
