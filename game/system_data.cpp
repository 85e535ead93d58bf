#include "game/system_data.h"

#include <algorithm>
#include <array>
#include <string>

#include "game/game.h"
#include "game/game_file_io.h"
#include "game/game_paths.h"
#include "game/game_ports.h"
#include "host/file.h"
#include "host/file_rename.h"
#include "platform/err_log_file.h"
#include "platform/file.h"

const uint8_t kFileMagic16[16] = {'T', 'E', 'L', 'D', 'R', 'A', 'V', 'I', 'N', 'E', '1', '2', ' ', ' ', ' ', 0};

namespace {

std::array<uint8_t, kSystemDataBytes> s_image{};
// The file on disk was refused: the next write keeps it aside first, so the player's progress in it
// is not lost under the defaults.
bool s_damagedOnDisk = false;

void Log(const std::string& line)
{
    LogLine(line.c_str());
}

} // namespace

bool CompareMagic16(const uint8_t* a, const uint8_t* b)
{
    for (int i = 0; i < 16; ++i) {
        if (a[i] != b[i]) {
            return false;
        }
    }
    return true;
}

std::span<uint8_t, kSystemDataBytes> GetSystemDataImage()
{
    return s_image;
}

void ResetSystemDataImage()
{
    s_image.fill(0);
    std::copy(kFileMagic16, kFileMagic16 + 16, s_image.begin());
    GameOptionsRecord record;
    CopyImageToOptions(record);
    SetDefaultOptions(record);
    CopyOptionsToImage(record);
}

void CopyOptionsToImage(const GameOptionsRecord& record)
{
    std::copy(record.Bytes().begin(), record.Bytes().end(), s_image.begin() + 16);
}

void CopyImageToOptions(GameOptionsRecord& record)
{
    std::copy(s_image.begin() + 16, s_image.end(), record.Bytes().begin());
}

bool WriteSystemData()
{
    const std::string path = MakeGameSavePath(kSystemDataName);
    if (path.empty()) {
        return false; // no save folder: nothing to write to
    }
    if (s_damagedOnDisk) {
        // Each refused file is kept: a later one goes beside the earlier, never over it.
        std::string aside = path + ".damaged";
        for (int n = 1; host::GetPathKind(aside.c_str()) != 0 && n < 1000; ++n) {
            aside = path + ".damaged." + std::to_string(n);
        }
        if (host::RenameFile(path.c_str(), aside.c_str())) {
            Log(path + ": the refused file is kept as " + aside + "\n");
        }
        s_damagedOnDisk = false;
    }
    int error = 0;
    if (!WriteFileReplacing(path, s_image, &error)) {
        Log("failed(err [" + std::to_string(error) + "]) to write " + path + "\n");
        return false;
    }
    return true;
}

int ReadSystemData()
{
    ResetSystemDataImage();
    s_damagedOnDisk = false;
    const std::string path = MakeGameSavePath(kSystemDataName);
    if (path.empty()) {
        WriteSystemData();
        return 0;
    }
    CFile file;
    if (file.OpenRead(path.c_str(), 0, kFolderNameAsIs) == 0) { // the open logs its error
        WriteSystemData();                                      // a missing file is created with the defaults
        return 0;
    }
    // Only the first 368 bytes count: a longer file is taken on them. A short file, a wrong
    // magic or a failed read leaves the image at its defaults and the file on disk untouched
    // until the next save replaces it.
    std::array<uint8_t, kSystemDataBytes> bytes{};
    uint32_t got = 0;
    const bool read = file.Read(bytes.data(), kSystemDataBytes, &got) != 0;
    file.Close();
    if (!read || got != uint32_t(kSystemDataBytes) || !CompareMagic16(bytes.data(), kFileMagic16)) {
        Log(path + ": not a system data file (" + std::to_string(got) + " bytes read), defaults kept\n");
        s_damagedOnDisk = true;
        if (GetGame()->GetSystemDataNotice() == SystemDataNotice::kNone) {
            GetGame()->SetSystemDataNotice(SystemDataNotice::kDue);
        }
        return 0;
    }
    s_image = bytes;
    return 1;
}

bool TakeSystemDataResetNotice()
{
    if (GetGame()->GetSystemDataNotice() != SystemDataNotice::kDue) {
        return false;
    }
    GetGame()->SetSystemDataNotice(SystemDataNotice::kTold);
    return true;
}

bool SaveSystemData()
{
    CopyOptionsToImage(GetGameOptions());
    return WriteSystemData();
}

int LoadSystemData()
{
    if (ReadSystemData() == 0) {
        return 0;
    }
    GameOptionsRecord& options = GetGameOptions();
    CopyImageToOptions(options);
    GetEventsAndSound().ApplyVolumes(options.GetBgmVolumeSetting(), options.GetSeVolumeSetting(),
                                     options.GetVoiceVolumeSetting());
    return 1;
}
