// The officer editor's files in the documents folder, read as the editor reads them: the first
// byte picks the new-officer file ("MakeData.qvu", into persons 1000-1299), the face edits
// ("EditData.qvu"), an exchange file (EXCHANGE\*.qvu, imported into a new officer) or a previous
// installment's "*.pln" officer (the same import). A crafted file must be refused whole or come in
// with every id in range and every text ended inside its field, never read outside the file.
#include <cstdlib>
#include <cstring>

#include "frontend/editor/officer_editor_files.h"
#include "frontend/editor/person_edit_manager.h"
#include "frontend/editor/previous_installment_import.h"
#include "fuzz/fuzz_support.h"
#include "ovgl/system.h"
#include "world/game_data.h"
#include "world/person.h"
#include "world/reference_tables.h"

namespace {

enum FileKind { kMakeData, kEditData, kExchange, kPln, kKinds };

std::filesystem::path Documents()
{
    return qv_fuzz::TempRoot() / "documents";
}

std::filesystem::path EditFolder()
{
    return Documents() / "VarnikOstrel" / "Qorvu" / "EDIT";
}

std::filesystem::path ExchangeFolder()
{
    return Documents() / "VarnikOstrel" / "Qorvu" / "EXCHANGE";
}

bool s_worldLoaded = false;

void Start()
{
    qv_fuzz::StartEngine();
    static bool started = false;
    if (started) {
        return;
    }
    started = true;
    setenv("QORVU_DOCUMENTS", Documents().c_str(), 1);
    std::error_code ec;
    std::filesystem::create_directories(EditFolder(), ec);
    std::filesystem::create_directories(ExchangeFolder(), ec);
    s_worldLoaded = qv_fuzz::LoadDefaultWorld();
    CreateExchangeTable(ovgl::GetRootAllocator());
    if (s_worldLoaded) {
        CreateEditTable(ovgl::GetRootAllocator());
    }
}

// What an import may leave in a person: a name ended inside its field.
void CheckPerson(const CPerson* person)
{
    if (person == nullptr) {
        return;
    }
    const char* name = person->GetFullName();
    if (std::strlen(name) > 24) {
        qv_fuzz::Fail("officer_files", "an imported name runs past its fields");
    }
    qv_fuzz::Keep(uint32_t(name[0]) + uint32_t(person->GetBirthYear()));
}

// Every import takes a new-officer slot: the slot is given back so the next case finds one.
void ImportFirstSlot()
{
    CMakePerson* free = FindFreeNewOfficer();
    if (free == nullptr) {
        return;
    }
    CPerson* person = free->GetPerson();
    if (ImportOfficer(0) != 0) {
        CheckPerson(person);
        free->Clear();
        if (person != nullptr) {
            person->ClearNewOfficer();
        }
    }
}

void RunOne(FileKind kind, const qv_fuzz::Bytes& file)
{
    std::error_code ec;
    switch (kind) {
    case kMakeData:
        if (ApplyNewOfficerFile(file, *GetGameData())) {
            for (int id = kFirstNewOfficer; id < kOfficerCount; ++id) {
                CheckPerson(GetPerson(id));
            }
        }
        break;
    case kEditData:
        qv_fuzz::WriteFile(EditFolder() / kEditDataName, file);
        qv_fuzz::Keep(uint32_t(ReadEditData()));
        break;
    case kExchange:
        std::filesystem::remove_all(ExchangeFolder(), ec);
        std::filesystem::create_directories(ExchangeFolder(), ec);
        qv_fuzz::WriteFile(ExchangeFolder() / "fuzz.qvu", file);
        if (ImportExchangeFiles(0) > 0) {
            CheckPerson(GetExchangePerson(0));
            ImportFirstSlot();
        }
        break;
    case kPln:
        ResetExchangeSlots();
        if (ReadPreviousInstallmentSlot(file, 0)) {
            CheckPerson(GetExchangePerson(0));
            ImportFirstSlot();
        }
        break;
    case kKinds:
        break;
    }
}

qv_fuzz::Bytes Tagged(FileKind kind, const qv_fuzz::Bytes& file)
{
    qv_fuzz::Bytes seed(file.size() + 1);
    seed[0] = uint8_t(kind);
    if (!file.empty()) {
        std::memcpy(seed.data() + 1, file.data(), file.size());
    }
    return seed;
}

} // namespace

std::vector<qv_fuzz::Bytes> qv_fuzz::Seeds()
{
    Start();
    std::vector<Bytes> seeds;
    if (!s_worldLoaded) {
        return seeds;
    }
    seeds.push_back(Tagged(kMakeData, MakeNewOfficerFile(*GetGameData())));
    if (WriteEditData() != 0) {
        seeds.push_back(Tagged(kEditData, ReadFile(EditFolder() / kEditDataName)));
    }
    std::error_code ec;
    std::filesystem::remove_all(ExchangeFolder(), ec);
    std::filesystem::create_directories(ExchangeFolder(), ec);
    char name[kExchangeFileName] = {};
    if (ExportOfficer(0, name, sizeof name) != 0) {
        for (const auto& entry : std::filesystem::directory_iterator(ExchangeFolder(), ec)) {
            seeds.push_back(Tagged(kExchange, ReadFile(entry.path())));
        }
    }
    // A previous installment's officer: marker 1, a name, years and abilities in their places.
    Bytes pln(kPlnFileBytes, 0);
    pln[0] = 1;
    std::memcpy(pln.data() + 4, "\x90\xc2", 2);
    std::memcpy(pln.data() + 9, "\x8a\x43", 2);
    pln[80] = 180;
    pln[84] = 230;
    for (int k = 0; k < 4; ++k) {
        pln[size_t(196 + k)] = uint8_t(40 + 10 * k);
    }
    seeds.push_back(Tagged(kPln, pln));
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Start();
    if (size == 0 || !s_worldLoaded) {
        return 0;
    }
    RunOne(FileKind(data[0] % kKinds), qv_fuzz::Bytes(data + 1, data + size));
    return 0;
}
