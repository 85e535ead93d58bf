#pragma once

#include <cstdint>

#include "world/element_table.h"

class CPerson;
class CPersonBiography;
class ISaveBlockSink;
class ISaveBlockSource;

// City types (5 x 128 bytes).
class CCityType : public CObject {
public:
    int GetTypeId() const override { return 5; }
    int GetNumber() const { return int(R().Bits(0, 0, 4)); }
    int GetOutputBonus(int type) const { return unsigned(type) <= 5u ? R().SignedWord(6 + type) : 0; }
    void SetOutputBonus(int type, int percent) { R().SetWord(6 + ClampRange(type, 0, 5), uint32_t(percent)); }
    // For type 3 a scratch string with balance parameter 369 in its placeholder.
    const char* GetDescription() const;
};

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
};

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
    bool IsValid() const override { return R().Word(1) != 0; }
    int GetIndex() const { return int(R().Bits(0, 0, 7)); }
    int GetCost() const { return R().Signed(17, 0, 17); }
    bool IsFlagged() const { return R().Bits(22, 8, 1) != 0; }
};

class CHisakuElement : public CCountedTable<CHisaku, 116, 140, 19> {
public:
    CHisaku* GetHisaku(int index) { return At(index); }

protected:
    const char* TableName() const override { return "secret strategies"; }
};

// Items (300 x 60 bytes).
class CItem : public CObject {
public:
    int GetTypeId() const override { return 12; }
    bool IsValid() const override { return R().Word(1) != 0; }
    int GetIndex() const { return int(R().Bits(0, 0, 10)); }
    int GetKind() const { return int(R().Bits(8, 0, 6)); }
    int GetAbilityKind() const { return int(R().Bits(8, 6, 4)); }
    int GetBonusValue() const { return R().Signed(8, 10, 11); }
    int GetSkill() const { return int(R().Bits(8, 21, 9)); }
    int GetValue() const { return R().Signed(9, 0, 8); }
    int GetOwnerForce() const { return R().Signed(9, 17, 7); }
    int GetHolderId() const { return R().Signed(10, 0, 12); }
    int GetCityIndex() const { return R().Signed(10, 12, 7); }
    int GetState() const { return int(R().Bits(10, 19, 3)); }
    void SetHolder(int person) { R().SetId(10, 0, 12, person, 1499); }
    void SetOwnerForce(int force) { R().SetId(9, 17, 7, force, 39); }
    void SetCityIndex(int city) { R().SetId(10, 12, 7, city, 39); }
    void SetState(int s) { R().SetBits(10, 19, 3, uint32_t(ClampRange(s, 0, 2))); }
    bool IsOwnedByForce(int force) const;
};

class CItemElement : public CTable<CItem, 300, 60, 143, true> {
public:
    CItem* GetItem(int index) { return At(index); }

protected:
    const char* TableName() const override { return "items"; }
};

// Kingdom names (37 x 96 bytes).
class CKingdom : public CObject {
public:
    int GetTypeId() const override { return 9; }
    const char* GetName() const { return R().Text(4); }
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
    bool IsValid() const override { return R().Bits(0, 9, 8) != 0xFF; }
    int GetKind() const { return R().Signed(0, 9, 8); }
    bool GetPlayerFlag() const { return R().Bits(42, 19, 1) != 0; }
    void ClearCityFlags();
    void ClearPlayerFlag() { R().SetBits(42, 19, 1, 0); }
};

class CKaisouDataElement : public CTable<CKaisouData, 120, 232, 156, true> {
public:
    CKaisouData* GetKaisouData(int index) { return At(index); }

protected:
    const char* TableName() const override { return "recollections"; }
};

// The event system's saved state (one record of 1,016 bytes).
class CEventSaveData : public CObject {
public:
    int GetTypeId() const override { return 29; }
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
    CPerson* GetPerson() const;
    CPersonBiography* GetBiography() const;
    const char* GetBiographyText() const;
    void Clear();
};

class CMakePersonElement : public CTable<CMakePerson, 300, 4, -1, false> {
public:
    // Every record gets its index and a cleared field, then binding.
    void Reset() override;
    CMakePerson* GetMakePerson(int index) { return At(index); }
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
inline bool MergeHeikaTable(CHeikaElement* t, const uint8_t* e, int c)
{
    return OverwriteHeikaTable(t, e, c);
}
inline bool MergeHisakuTable(const uint8_t* e, CHisakuElement* t, int c)
{
    return OverwriteHisakuTable(e, t, c);
}
