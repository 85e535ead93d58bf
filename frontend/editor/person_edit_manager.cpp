/*
 * Keeps the officer editor's working data in one static manager: packed face-edit words, exchange
 * slots that each join a person record, a word and a biography, and backups of the live tables.
 * The free functions below reach that manager, so all callers share the same state. The edit and
 * exchange tables must be created before use; until then lookups give null, and the functions
 * built on them return failure or do nothing. Whole records are copied at once, so ids belonging
 * to the destination are written back after such a copy.
 */
#include "frontend/editor/person_edit_manager.h"

#include <algorithm>
#include <cstring>

#include "world/person_tables.h"
#include "world/reference_tables.h"

namespace {

constexpr int kPersonBlockBytes = kPersonCount * kPersonRecordBytes;
// This many bytes are copied straight from and to the new officer table's block, so that block
// must hold at least 300 four-byte words.
constexpr int kNewOfficerBlockBytes = 300 * 4;
constexpr int kBiographyBlockBytes = 200 * kBiographyRecordBytes;

CPersonEditManager s_manager;

uint8_t* BiographyTextOf(CMakePerson* newOfficer)
{
    CPersonBiography* biography = newOfficer != nullptr ? newOfficer->GetBiography() : nullptr;
    return biography != nullptr ? reinterpret_cast<uint8_t*>(biography->GetTextBuffer()) : nullptr;
}

// A copied text ends inside its field even when the source had no terminator.
void CopyBiographyText(uint8_t* to, const uint8_t* from)
{
    // A missing source clears the whole field, so no text from an earlier officer stays behind.
    if (from == nullptr) {
        std::fill(to, to + kBiographyTextBytes, uint8_t(0));
        return;
    }
    std::memcpy(to, from, kBiographyTextBytes);
    to[kBiographyTextBytes - 1] = 0;
}

} // namespace

void CEditPerson::Reset()
{
    SetFaceId(0);
    SetEdited(false);
}

void CEditPersonElement::Create()
{
    // The handles point into m_words, so the words must exist before binding and both are released
    // together.
    m_handles.reset(new CEditPerson[kEditPersonCount]);
    m_words.reset(new uint8_t[kEditPersonCount * 4]());
    m_scenarioWords.reset(new uint8_t[kEditPersonCount * 4]());
    for (int i = 0; i < kEditPersonCount; ++i) {
        // An edit word starts with its id alone, leaving face 0 and the upper bits clear.
        WriteLE32(m_words.get() + 4 * i, uint32_t(i));
        m_handles[i].BindRecord(m_words.get() + 4 * i);
        const CPerson* person = GetPerson(i);
        const uint32_t face = person != nullptr ? uint32_t(person->GetFaceId()) : 0u;
        // The id takes bits 0 to 10 and the face bits 11 to 22: id 5 with face 1200 gives 5 + 1200
        // * 2048 = 2457605. This is a snapshot taken at creation, so later changes to the person's
        // face do not reach it.
        WriteLE32(m_scenarioWords.get() + 4 * i, uint32_t(i) | (face & 0xFFFu) << 11);
    }
}

void CEditPersonElement::Release()
{
    m_handles.reset();
    m_words.reset();
    m_scenarioWords.reset();
}

CEditPerson* CEditPersonElement::Get(int id)
{
    // The unsigned comparison also rejects negative ids, since -1 becomes the largest unsigned
    // value.
    return Exists() && unsigned(id) < unsigned(kEditPersonCount) ? &m_handles[id] : nullptr;
}

int CEditPersonElement::GetScenarioFace(int id) const
{
    if (!Exists() || unsigned(id) >= unsigned(kEditPersonCount)) {
        return 0;
    }
    return GetSignedBits(ReadLE32(m_scenarioWords.get() + 4 * id), 11, 12);
}

void CExchangePerson::Bind(uint8_t* record, uint8_t* word, uint8_t* biography)
{
    BindRecord(record);
    m_word = word;
    m_biography = biography;
}

// The slot number is held three times, in fields 12, 11 and 9 bits wide. Bind must have run first,
// because the word and biography are written through its pointers.
void CExchangePerson::PutIdsBack(int n)
{
    R().SetBits(0, 0, 12, uint32_t(n));
    WriteLE32(m_word, PutBits(ReadLE32(m_word), 0, 11, uint32_t(n)));
    WriteLE32(m_biography, PutBits(ReadLE32(m_biography), 0, 9, uint32_t(n)));
}

// Gives the person record its defaults. The id in word 0 survives because clearing starts at byte
// 4, and the slot's word and biography are not touched.
void CExchangePerson::ResetRecord()
{
    std::fill(R().Bytes() + 4, R().Bytes() + 57, uint8_t(0)); // the names and readings
    SetFaceId(1200);
    SetSex(0);
    SetVoiceType(0);
    SetBravery(3);
    SetSenseOfDuty(4);
    for (int k = 0; k < 4; ++k) {
        R().SetByte(68 + k, 70);
    }
    for (int n = 0; n < 20; ++n) {
        SetSkill(0, n);
    }
    R().SetBits(18, 0, 13, 0); // troop type and tactic
    SetBirthYear(170);
    SetDebutYear(184);
    SetDeathYearField(268);
    R().SetBits(39, 3, 8, 0xFFu); // no rank
    SetFatherId(-1);
    SetMotherId(-1);
    SetSwornBrotherId(-1);
    for (int w = 42; w <= 44; ++w) {
        R().SetWord(w, 0xFFFFFFFFu);
    }
    // Word 45 is skipped by both loops and so is not filled with ones here.
    for (int w = 46; w <= 55; ++w) {
        R().SetWord(w, 0xFFFFFFFFu);
    }
    SetCompatibility(0);
    SetStatusField(kStatusDead);
    SetDistrictIndex(-1);
    SetLocation(-1);
    R().SetBits(59, 0, 10, 0x3FFu);
}

void CExchangePersonElement::Create()
{
    m_handles.reset(new CExchangePerson[kExchangeSlotCount]);
    m_records.reset(new uint8_t[size_t(kExchangeSlotCount) * kPersonRecordBytes]());
    m_words.reset(new uint8_t[size_t(kExchangeSlotCount) * 4]());
    m_biographies.reset(new uint8_t[size_t(kExchangeSlotCount) * kBiographyRecordBytes]());
    for (int n = 0; n < kExchangeSlotCount; ++n) {
        CExchangePerson& slot = m_handles[n];
        // Slot n uses the nth entry of three parallel arrays. Binding comes first, since the next
        // two calls write through the bound pointers.
        slot.Bind(m_records.get() + size_t(n) * kPersonRecordBytes, m_words.get() + size_t(n) * 4,
                  m_biographies.get() + size_t(n) * kBiographyRecordBytes);
        slot.PutIdsBack(n);
        slot.ResetRecord();
    }
}

void CExchangePersonElement::Release()
{
    m_handles.reset();
    m_records.reset();
    m_words.reset();
    m_biographies.reset();
}

CExchangePerson* CExchangePersonElement::Get(int n)
{
    return Exists() && unsigned(n) < unsigned(kExchangeSlotCount) ? &m_handles[n] : nullptr;
}

CPersonEditManager::CPersonEditManager()
    : m_personBackup(new uint8_t[kPersonBlockBytes]()), m_newOfficerBackup(new uint8_t[kNewOfficerBlockBytes]()),
      m_biographyBackup(new uint8_t[kBiographyBlockBytes]())
{
}

CPersonEditManager& GetPersonEditManager()
{
    return s_manager;
}

// Returns the manager to its starting state. The backup buffers stay allocated and are only
// zeroed, while both tables are released and need creating again.
void ResetPersonEditManager()
{
    s_manager.m_currentPerson = -1;
    s_manager.m_exchange.Release();
    s_manager.m_edit.Release();
    std::fill(s_manager.m_personBackup.get(), s_manager.m_personBackup.get() + kPersonBlockBytes, uint8_t(0));
    std::fill(s_manager.m_newOfficerBackup.get(), s_manager.m_newOfficerBackup.get() + kNewOfficerBlockBytes,
              uint8_t(0));
    std::fill(s_manager.m_biographyBackup.get(), s_manager.m_biographyBackup.get() + kBiographyBlockBytes, uint8_t(0));
}

// The allocator argument is not used; the table allocates its arrays with new[].
void CreateEditTable(ovgl::IMemoryAllocator*)
{
    s_manager.m_edit.Create();
}

void ReleaseEditTable(ovgl::IMemoryAllocator*)
{
    s_manager.m_edit.Release();
}

CEditPerson* GetEditPerson(int id)
{
    return s_manager.m_edit.Get(id);
}

bool WriteFaceEdits(std::span<uint8_t> out)
{
    // The size is checked before anything is written, so a short buffer is left unchanged. A
    // larger one is filled only at its start.
    if (!s_manager.m_edit.Exists() || out.size() < size_t(kEditPersonCount) * 4) {
        return false;
    }
    std::memcpy(out.data(), s_manager.m_edit.Words(), size_t(kEditPersonCount) * 4);
    return true;
}

bool ReadFaceEdits(std::span<const uint8_t> in)
{
    if (!s_manager.m_edit.Exists() || in.size() < size_t(kEditPersonCount) * 4) {
        return false;
    }
    // Each word keeps its own id: a file cannot move an edit onto another officer.
    for (int i = 0; i < kEditPersonCount; ++i) {
        uint32_t word = ReadLE32(in.data() + 4 * i);
        int face = GetSignedBits(word, 11, 12);
        word = PutBits(word, 0, 11, uint32_t(i));
        // The face is read as signed and then limited: 0xFFF reads as -1 and becomes 0, while 2047
        // becomes 1999.
        word = PutBits(word, 11, 12, uint32_t(ClampRange(face, 0, 1999)));
        // Keeps bits 0 to 23 and drops whatever the input had in the top byte.
        word &= 0x00FFFFFFu;
        WriteLE32(s_manager.m_edit.Words() + 4 * i, word);
    }
    return true;
}

void ResetFaceEdit(int id)
{
    CEditPerson* edit = GetEditPerson(id);
    if (edit == nullptr) {
        return;
    }
    // The face comes from the snapshot made by CEditPersonElement::Create, not from the current
    // person record.
    edit->SetFaceId(s_manager.m_edit.GetScenarioFace(id));
    edit->SetEdited(false);
}

void ApplyFaceEdits()
{
    for (int id = 0; id < kEditPersonCount; ++id) {
        CPerson* person = GetPerson(id);
        const CEditPerson* edit = GetEditPerson(id);
        // Both sides must be valid; otherwise the person keeps the face already in the record.
        if (person != nullptr && edit != nullptr && person->IsValid() && edit->IsValid()) {
            person->SetFaceId(edit->GetFaceId());
        }
    }
}

bool AnyFaceEdited()
{
    for (int id = 0; id < kEditPersonCount; ++id) {
        const CEditPerson* edit = GetEditPerson(id);
        if (edit != nullptr && edit->IsValid()) {
            return true;
        }
    }
    return false;
}

void CreateExchangeTable(ovgl::IMemoryAllocator*)
{
    s_manager.m_exchange.Create();
}

void ReleaseExchangeTable(ovgl::IMemoryAllocator*)
{
    s_manager.m_exchange.Release();
}

CExchangePerson* GetExchangePerson(int n)
{
    return s_manager.m_exchange.Get(n);
}

void ResetExchangeSlots()
{
    for (int n = 0; n < kExchangeSlotCount; ++n) {
        if (CExchangePerson* slot = GetExchangePerson(n); slot != nullptr) {
            slot->ResetRecord();
        }
    }
}

int FindFreeExchangeSlot()
{
    for (int n = 0; n < kExchangeSlotCount; ++n) {
        const CExchangePerson* slot = GetExchangePerson(n);
        // The index is in range here, so null means the table has not been created. Callers get
        // the same -1 as when all slots are taken.
        if (slot == nullptr) {
            return -1;
        }
        if (!slot->IsValid()) {
            return n;
        }
    }
    return -1;
}

// Nonzero toSlot saves the officer into slot n; zero loads slot n into the officer. All three
// objects must exist, or nothing is copied.
bool CopyExchangeSlot(int toSlot, int n, CPerson* person, CMakePerson* newOfficer)
{
    CExchangePerson* slot = GetExchangePerson(n);
    if (slot == nullptr || person == nullptr || newOfficer == nullptr) {
        return false;
    }
    if (toSlot != 0) {
        slot->CopyRecordFrom(*person);
        WriteLE32(slot->GetWordBytes(), newOfficer->GetWord());
        // The text starts after the biography's four-byte leading word, which holds the id.
        CopyBiographyText(slot->GetBiographyBytes() + 4, BiographyTextOf(newOfficer));
        // The copies above brought in the officer's own ids, so the slot number has to be restored
        // last.
        slot->PutIdsBack(n);
        return true;
    }
    // Both numbers belong to the destination. The person id must be read before the record copy
    // overwrites it.
    const int id = person->GetId();
    const int index = newOfficer->GetIndex();
    person->CopyRecordFrom(*slot);
    person->SetId(id);
    // Only the low 11 bits are replaced: loading slot 7 into new officer 12 changes 7 to 12 and
    // keeps the slot's other bits.
    newOfficer->SetWord(PutBits(ReadLE32(slot->GetWordBytes()), 0, 11, uint32_t(index)));
    // An officer without a biography still loads successfully, just without the text.
    if (uint8_t* text = BiographyTextOf(newOfficer); text != nullptr) {
        CopyBiographyText(text, slot->GetBiographyBytes() + 4);
    }
    return true;
}

bool WriteExchangeSlot(std::span<uint8_t> out, int n)
{
    const CExchangePerson* slot = GetExchangePerson(n);
    if (slot == nullptr || out.size() < size_t(kExchangeSlotBytes)) {
        return false;
    }
    // The layout is person record, four-byte word, then biography record, with no gaps.
    // ReadExchangeSlot relies on the same offsets.
    slot->CopyRecordTo(out.data());
    std::memcpy(out.data() + kPersonRecordBytes, slot->GetWordBytes(), 4);
    std::memcpy(out.data() + kPersonRecordBytes + 4, slot->GetBiographyBytes(), kBiographyRecordBytes);
    return true;
}

bool ReadExchangeSlot(std::span<const uint8_t> in, int n)
{
    CExchangePerson* slot = GetExchangePerson(n);
    if (slot == nullptr || in.size() < size_t(kExchangeSlotBytes)) {
        return false;
    }
    slot->CopyRecordFrom(in.data());
    std::memcpy(slot->GetWordBytes(), in.data() + kPersonRecordBytes, 4);
    std::memcpy(slot->GetBiographyBytes(), in.data() + kPersonRecordBytes + 4, kBiographyRecordBytes);
    // The input may lack a terminator, so the last byte of the text field is forced to zero.
    slot->GetBiographyBytes()[4 + kBiographyTextBytes - 1] = 0;
    // Ids in the input are discarded, so data written from one slot can be read into another.
    slot->PutIdsBack(n);
    return true;
}

// There is a single backup, and each call overwrites the previous one.
void BackupNewOfficerData()
{
    GetPersonTable()->CopyRecordsOut(s_manager.m_personBackup.get());
    std::memcpy(s_manager.m_newOfficerBackup.get(), GetMakePersonTable()->Block().data(), kNewOfficerBlockBytes);
    GetPersonBiographyTable()->CopyRecordsOut(s_manager.m_biographyBackup.get());
}

// Call BackupNewOfficerData first: after construction or a reset the buffers hold zeros, which
// would be copied over the live tables.
void RestoreNewOfficerData()
{
    GetPersonTable()->CopyRecordsIn(s_manager.m_personBackup.get());
    std::memcpy(GetMakePersonTable()->Block().data(), s_manager.m_newOfficerBackup.get(), kNewOfficerBlockBytes);
    GetPersonBiographyTable()->CopyRecordsIn(s_manager.m_biographyBackup.get());
}

void SetPersonReading(CPerson* person, const char* text)
{
    if (person != nullptr) {
        person->SetNameReading(text); // 24 bytes and the terminator
    }
}

void SetPersonTactic(CPerson* person, int tactic)
{
    if (person != nullptr) {
        // Results stay within 0 to 68: -3 becomes 0 and 100 becomes 68.
        person->SetTacticsIndex(tactic > 0 ? std::min(tactic, 68) : 0);
    }
}
