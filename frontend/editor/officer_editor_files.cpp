/*
 * Moves officer data between the game's tables and files on disk: the new officers, the face
 * edits, and one exchange file per exported officer. Writers that build a buffer put a header with
 * a magic first, and the writes end in WriteReplacing. Reads pass through ReadEditorFile, which
 * checks magic and size before a record is parsed. Exchange data travels through numbered slots in
 * both directions, so ImportExchangeFiles has to fill the slots before ImportOfficer can turn one
 * into a new officer.
 */
#include "frontend/editor/officer_editor_files.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "frontend/editor/person_edit_manager.h"
#include "game/game_file_io.h"
#include "game/game_paths.h"
#include "host/file.h"
#include "platform/err_log_file.h"
#include "platform/paths.h"
#include "platform/text_format.h"
#include "world/game_data.h"
#include "world/new_officer_file.h"
#include "world/person.h"
#include "world/person_tables.h"
#include "world/reference_tables.h"

namespace {

// Bounds both the count and the slot number, so the highest slot filled by an import is 4999.
constexpr int kMaxExchangeFiles = 5000;
constexpr int kLastHistoricalId = 899;

void LogWriteFailure(int error, const char* path)
{
    char line[600];
    FormatTextBounded(line, sizeof line, "failed(err [%d]) to open %s to write\n", error, path);
    LogLine(line);
}

void LogShortFile(const char* path, size_t got, int want)
{
    char line[600];
    FormatTextBounded(line, sizeof line, "%s: %d bytes of %d, nothing read\n", path, int(got), want);
    LogLine(line);
}

bool WriteReplacing(const char* path, const std::vector<uint8_t>& data)
{
    if (path == nullptr || path[0] == '\0') {
        LogLine("officer editor: no documents folder\n");
        return false;
    }
    int error = 0;
    if (!WriteFileReplacing(path, data, &error)) {
        LogWriteFailure(error, path);
        return false;
    }
    return true;
}

// The whole file when it holds the magic and at least want bytes; a short file is logged.
bool ReadEditorFile(const char* path, const char* magic, int want, std::vector<uint8_t>& out)
{
    if (path == nullptr || path[0] == '\0') {
        return false;
    }
    if (!ReadWholeFile(path, out)) {
        return false;
    }
    if (!HasEditorFileMagic(out, magic)) {
        return false;
    }
    if (out.size() < size_t(want)) {
        LogShortFile(path, out.size(), want);
        return false;
    }
    return true;
}

// Ids 0 to 899 pass unchanged; 900, 1005 or a negative id gives -1, the value for no reference.
int KeepHistoricalId(int id)
{
    return id >= 0 && id <= kLastHistoricalId ? id : -1;
}

// The byte is unsigned, so the halves of two-byte characters from 0x80 up are not taken for
// control codes.
bool IsForbiddenNameByte(uint8_t b)
{
    return b < 0x20 || b == '/' || b == '\\' || b == ':' || b == '.' || b == '*' || b == '?' || b == '"' || b == '<' ||
           b == '>' || b == '|';
}

std::vector<std::string> ListExchangeFiles()
{
    const std::string folder = MakeExchangePath("");
    if (folder.empty()) {
        return {};
    }
    std::vector<std::string> names = ListFileNames(folder, "*.qvu");
    // The order the files fill the slots in: by name, whatever the file system returns.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

int WriteMakeData()
{
    return WriteReplacing(MakeEditPath(kMakeDataName), MakeNewOfficerFile(*GetGameData())) ? 1 : 0;
}

int ReadMakeData()
{
    std::vector<uint8_t> data;
    std::string path = MakeEditPath(kMakeDataName);
    // Only an absent user file leads to the data set's default. One that exists but is short or
    // has another magic makes the read return 0 instead.
    if (!path.empty() && host::GetPathKind(path.c_str()) == 0) {
        path = MakeGameModulePath("DATA\\MakeData.qvu");
    }
    if (!ReadEditorFile(path.c_str(), kMakeMagic, kMakeDataBytes, data)) {
        return 0;
    }
    return ApplyNewOfficerFile(data, *GetGameData()) ? 1 : 0;
}

int WriteEditData()
{
    std::vector<uint8_t> data(kEditDataBytes, 0);
    WriteEditorFileHeader(data.data(), kEditMagic);
    // The face edits fill the buffer after its header. If they cannot be stored, the function
    // leaves before writing and the file on disk stays as it was.
    if (!WriteFaceEdits(std::span(data).subspan(kEditorFileHeaderBytes))) {
        return 0;
    }
    return WriteReplacing(MakeEditPath(kEditDataName), data) ? 1 : 0;
}

int ReadEditData()
{
    // The first entry stands for the whole table: without it there is nowhere to read the edits
    // into.
    if (GetEditPerson(0) == nullptr) {
        return 0;
    }
    std::vector<uint8_t> data;
    if (!ReadEditorFile(MakeEditPath(kEditDataName), kEditMagic, kEditDataBytes, data)) {
        return 0;
    }
    return ReadFaceEdits(std::span<const uint8_t>(data).subspan(kEditorFileHeaderBytes)) ? 1 : 0;
}

void MakeExchangeFileName(char* out, int size, const char* fullName, int n)
{
    char safe[64] = {};
    int o = 0;
    // Stopping at 62 leaves room for a two-byte character and the terminator: a pair begun at
    // index 61 ends at 62, and the zero goes to 63. A name is therefore never cut inside a pair.
    for (const uint8_t* p = reinterpret_cast<const uint8_t*>(fullName != nullptr ? fullName : "");
         *p != 0 && o < int(sizeof safe) - 2;) {
        // This test must come before the forbidden-byte test, since a trail byte can equal a
        // backslash or a bar. A lead byte with nothing after it is handled as a single byte, so p
        // never steps past the terminator.
        if (IsSjisLeadByte(*p) && p[1] != 0) {
            safe[o++] = char(p[0]);
            safe[o++] = char(p[1]); // a trail byte 0x5C is part of the character, not a separator
            p += 2;
        } else {
            safe[o++] = IsForbiddenNameByte(*p) ? '_' : char(*p);
            ++p;
        }
    }
    if (o == 0) {
        safe[o++] = '_';
    }
    safe[o] = '\0';
    // The name "A/B" gives "A_B.qvu" for n -1 and "A_B~2.qvu" for n 2.
    if (n < 0) {
        FormatTextBounded(out, size, "%s.qvu", safe);
    } else {
        FormatTextBounded(out, size, "%s~%d.qvu", safe, n);
    }
}

int ExchangeFileExists(int n, const CPerson* person)
{
    if (person == nullptr) {
        return 0;
    }
    char name[kExchangeFileName];
    MakeExchangeFileName(name, sizeof name, person->GetFullName(), n);
    const char* path = MakeExchangePath(name);
    return path[0] != '\0' && host::GetPathKind(path) == 1 ? 1 : 0;
}

int ExportOfficer(int index, char* outName, int nameSize)
{
    CPerson* person = GetPerson(1000 + index);
    CMakePerson* newOfficer = GetMakePersonTable()->GetMakePerson(index);
    if (person == nullptr || newOfficer == nullptr || index < 0) {
        return 0;
    }
    char name[kExchangeFileName];
    MakeExchangeFileName(name, sizeof name, person->GetFullName(), -1);
    // Each pass tests the name chosen before it, starting with the plain one at n - 1 = -1. With
    // "X.qvu" and "X~0.qvu" present, passes 0 and 1 run and the name ends as "X~1.qvu".
    for (int n = 0; ExchangeFileExists(n - 1, person) != 0 && n < 100'000; ++n) {
        MakeExchangeFileName(name, sizeof name, person->GetFullName(), n);
    }
    // Filled before the slot search and the write, so outName can hold a name even when the result
    // is 0.
    if (outName != nullptr && nameSize > 0) {
        CopySjisText(name, outName, nameSize - 1);
    }
    const int slot = FindFreeExchangeSlot();
    if (slot < 0) {
        // A header alone would read back as an officer with no name: nothing is written.
        LogLine("officer export: no free exchange slot\n");
        return 0;
    }
    std::vector<uint8_t> data(kExchangeFileBytes, 0);
    WriteEditorFileHeader(data.data(), kExchangeMagic);
    // First argument 1 copies from the officer into the slot; ImportOfficer passes 0 for the other
    // direction.
    CopyExchangeSlot(1, slot, person, newOfficer);
    WriteExchangeSlot(std::span(data).subspan(kEditorFileHeaderBytes), slot);
    return WriteReplacing(MakeExchangePath(name), data) ? 1 : 0;
}

int ImportExchangeFiles(int countOnly)
{
    // Counting leaves the slots untouched, whereas loading empties them first so that no earlier
    // import remains.
    if (countOnly == 0) {
        ResetExchangeSlots();
    }
    const std::string folder = MakeExchangePath("");
    if (folder.empty()) {
        return 0;
    }
    int count = 0;
    for (const std::string& name : ListExchangeFiles()) {
        if (count >= kMaxExchangeFiles) {
            break;
        }
        const std::string path = folder + name;
        std::vector<uint8_t> data;
        if (!ReadEditorFile(path.c_str(), kExchangeMagic, kExchangeFileBytes, data)) {
            continue;
        }
        if (countOnly == 0) {
            // count is also the slot number. A file that fails here does not advance it, so the
            // next file takes the same slot and the filled slots stay contiguous from 0. A
            // counting pass skips this step and judges by magic and size alone.
            if (!ReadExchangeSlot(std::span<const uint8_t>(data).subspan(kEditorFileHeaderBytes), count)) {
                continue;
            }
            SanitizeImportedRecord(GetExchangePerson(count));
            GetExchangePerson(count)->PutIdsBack(count);
        }
        ++count;
    }
    return count;
}

int ImportOfficer(int slot)
{
    CExchangePerson* from = GetExchangePerson(slot);
    if (from == nullptr || !from->IsValid()) {
        return 0;
    }
    CMakePerson* newOfficer = FindFreeNewOfficer();
    CPerson* person = newOfficer != nullptr ? newOfficer->GetPerson() : nullptr;
    if (person == nullptr) {
        return 0;
    }
    CopyExchangeSlot(0, slot, person, newOfficer);
    SanitizeImportedRecord(person);
    // Tested after sanitizing, which can itself clear an id. An officer without a blood kin id
    // gets his own, so 1005 would point to 1005.
    if (person->GetBloodKinId() == -1) {
        person->SetBloodKinId(person->GetId());
    }
    if (KeepHistoricalId(newOfficer->GetCompatibilityRef()) < 0) {
        newOfficer->SetCompatibilityRef(-1);
    }
    return 1;
}

void ApplyEditDataAtGameStart()
{
    // The edit table exists only for this call. It must be created before the read, which refuses
    // to run without it, and released only after the edits are applied.
    CreateEditTable(nullptr);
    ReadEditData();
    ApplyFaceEdits();
    ReleaseEditTable(nullptr);
}

void SanitizeImportedRecord(CPerson* person)
{
    if (person != nullptr) {
        SanitizeImportedPerson(*person, kLastHistoricalId);
    }
}
