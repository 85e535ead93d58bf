#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "world/element.h"
#include "world/new_officer_file.h"
#include "world/person.h"

class CPersonBiography;
class CMakePerson;

namespace ovgl {
class IMemoryAllocator;
}

constexpr int kEditPersonCount = 900;
constexpr int kExchangeSlotCount = 5000;
constexpr int kExchangeSlotBytes = kPersonRecordBytes + 4 + kBiographyRecordBytes;

// The face edit of one scenario officer: bits 0-10 id, 11-22 face, 23 edited.
class CEditPerson : public CObject {
public:
    int GetTypeId() const override { return 2; }
    bool IsValid() const override { return R().Bits(0, 23, 1) != 0; }
    int GetId() const { return int(R().Bits(0, 0, 11)); }
    int GetFaceId() const { return R().Signed(0, 11, 12); }
    void SetFaceId(int face) { R().SetBits(0, 11, 12, uint32_t(ClampRange(face, 0, 1999))); }
    void SetEdited(bool on) { R().SetBits(0, 23, 1, on ? 1u : 0u); }
    void Reset();
};

// The face edits: the current words and the faces the scenario gave.
class CEditPersonElement : public CElement {
public:
    void Reset() override {}
    int ReadScenario(IScenarioChunkSource&) override { return 0; }
    bool WriteSave(ISaveBlockSink&) override { return true; }
    bool ReadSave(ISaveBlockSource&) override { return true; }

    bool Exists() const { return m_words != nullptr; }
    void Create();
    void Release();
    CEditPerson* Get(int id);
    uint8_t* Words() { return m_words.get(); }
    int GetScenarioFace(int id) const;

private:
    std::unique_ptr<CEditPerson[]> m_handles;
    std::unique_ptr<uint8_t[]> m_words;
    std::unique_ptr<uint8_t[]> m_scenarioWords;
};

// One exchange slot: an officer on his way to or from a file. In use while a name is set.
class CExchangePerson : public CPerson {
public:
    bool IsValid() const override { return GetSurname()[0] != '\0' || GetGivenName()[0] != '\0'; }
    void Bind(uint8_t* record, uint8_t* word, uint8_t* biography);
    uint8_t* GetWordBytes() const { return m_word; }
    uint8_t* GetBiographyBytes() const { return m_biography; }
    // The default exchange officer.
    void ResetRecord();
    // Slot n's own index back into its three id fields.
    void PutIdsBack(int n);

private:
    uint8_t* m_word = nullptr;
    uint8_t* m_biography = nullptr;
};

class CExchangePersonElement : public CElement {
public:
    void Reset() override {}
    int ReadScenario(IScenarioChunkSource&) override { return 0; }
    bool WriteSave(ISaveBlockSink&) override { return true; }
    bool ReadSave(ISaveBlockSource&) override { return true; }

    bool Exists() const { return m_records != nullptr; }
    void Create();
    void Release();
    CExchangePerson* Get(int n);

private:
    std::unique_ptr<CExchangePerson[]> m_handles;
    std::unique_ptr<uint8_t[]> m_records;
    std::unique_ptr<uint8_t[]> m_words;
    std::unique_ptr<uint8_t[]> m_biographies;
};

// The officer editor's one object: the person being edited, the face edits, the exchange slots
// and the backup a cancelled action restores.
class CPersonEditManager {
public:
    CPersonEditManager();
    virtual ~CPersonEditManager() = default;

    int32_t m_currentPerson = -1;
    CExchangePersonElement m_exchange;
    CEditPersonElement m_edit;
    std::unique_ptr<uint8_t[]> m_personBackup;
    std::unique_ptr<uint8_t[]> m_newOfficerBackup;
    std::unique_ptr<uint8_t[]> m_biographyBackup;
};

CPersonEditManager& GetPersonEditManager();
// Tests: no current person, both tables released, the backups zeroed.
void ResetPersonEditManager();

// ---- Face edits. The scenario must be loaded before the table is made.
void CreateEditTable(ovgl::IMemoryAllocator* allocator);
void ReleaseEditTable(ovgl::IMemoryAllocator* allocator);
CEditPerson* GetEditPerson(int id);
// The 900 words, 3,600 bytes; false without a table or on a short source.
bool WriteFaceEdits(std::span<uint8_t> out);
bool ReadFaceEdits(std::span<const uint8_t> in);
void ResetFaceEdit(int id);
void ApplyFaceEdits();
bool AnyFaceEdited();

// ---- Exchange slots.
void CreateExchangeTable(ovgl::IMemoryAllocator* allocator);
void ReleaseExchangeTable(ovgl::IMemoryAllocator* allocator);
CExchangePerson* GetExchangePerson(int n);
void ResetExchangeSlots();
int FindFreeExchangeSlot();
// toSlot 1: person and new officer into slot n; 0: slot n into them (their own ids kept).
bool CopyExchangeSlot(int toSlot, int n, CPerson* person, CMakePerson* newOfficer);
// The slot's 1,292 bytes; false for a bad slot or no table.
bool WriteExchangeSlot(std::span<uint8_t> out, int n);
bool ReadExchangeSlot(std::span<const uint8_t> in, int n);

// ---- The backup of every person, the new-officer words and the biographies.
void BackupNewOfficerData();
void RestoreNewOfficerData();

// Clamped setters kept with the editor.
void SetPersonReading(CPerson* person, const char* text);
void SetPersonTactic(CPerson* person, int tactic);
