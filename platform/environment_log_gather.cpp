/*
 * Collects the machine's locale, groups, memory, folders, settings and display modes into one
 * EnvironmentFacts, then passes it to FormatEnvironmentLog with a callback that writes to the log.
 * The facts hold pointers to texts and to the mode list, so these must stay valid and unchanged
 * until the formatting returns. Gathering can also write to the settings, since a missing sound or
 * movie setting is stored as 0.
 */
#include <vector>

#include "host/display.h"
#include "host/system_info.h"
#include "platform/display_checks.h"
#include "platform/environment_log.h"
#include "platform/err_log_file.h"
#include "platform/paths.h"
#include "platform/registry_settings.h"
#include "platform/system_probe.h"

namespace {

constexpr int kMaxModes = 500;

void EmitToLog(const char* line, void*)
{
    LogLine(line);
}

// "1 unless the setting is 1", writing 0 first when it is missing.
int SettingOnUnlessOne(const char* name)
{
    uint32_t value = 0;
    // The 0 stored here gives 1 when read back, so the first run and the later ones report the
    // same value.
    if (!GetRegistryDword(name, &value)) {
        SetRegistryDword(name, 0);
        return 1;
    }
    return value == 1 ? 0 : 1;
}

} // namespace

void WriteEnvironmentLog()
{
    EnvironmentFacts f{};
    f.userLocaleId = host::GetUserLocaleId();
    // The low 16 bits of a locale id are its language id: 0x00010407 gives 0x0407, logged as 1031.
    f.systemLanguageId = f.userLocaleId & 0xFFFF;
    f.systemUiLanguage = f.userLocaleId & 0xFFFF;
    f.digitizer = host::GetSystemMetrics(host::SM_DIGITIZER);
    // The order must match EnvironmentFacts::groups: administrators, users, guests, power users.
    const int rids[4] = {544, 545, 546, 547};
    for (int i = 0; i < 4; ++i) {
        f.groups[i] = IsUserInGroup(rids[i]) != 0;
    }
    host::MemoryFacts memory;
    f.memoryKnown = host::GetMemoryFacts(&memory);
    // On failure the fields keep the zeros from the initialiser and memory is not read.
    if (f.memoryKnown) {
        f.memoryLoad = memory.loadPercent;
        f.totalPhys = memory.totalPhys;
        f.availPhys = memory.availPhys;
        f.totalPageFile = memory.totalPageFile;
        f.availPageFile = memory.availPageFile;
        f.totalVirtual = memory.totalVirtual;
        f.availVirtual = memory.availVirtual;
        f.availExtendedVirtual = memory.availExtendedVirtual;
    }
    f.windowsFolder = nullptr; // this platform has no Windows folder
    f.tempFolder = host::GetTempFolderPath();
    f.saveFolder = MakeSaveDataPath("");
    f.workFolder = MakeModulePath("");
    f.soundSetting = SettingOnUnlessOne("SoundMode");
    f.movieSetting = SettingOnUnlessOne("MovieMode");
    f.fullScreen = IsScreenModeFullScreen();
    f.monitorDevice = GetDisplayDeviceName();

    std::vector<EnvironmentDisplayMode> modes;
    host::DisplayMode mode;
    // Stops at the first index the host has no mode for, or after index 499.
    for (int i = 0; i < kMaxModes && host::EnumDisplaySettings(f.monitorDevice, i, &mode); ++i) {
        modes.push_back({uint32_t(mode.width), uint32_t(mode.height), mode.bitsPerPixel, mode.frequency, 0});
    }
    // Taken after the loop, because push_back can move the storage and leave an earlier pointer
    // dangling.
    f.modes = modes.data();
    f.modeCount = int(modes.size());
    FormatEnvironmentLog(f, EmitToLog, nullptr);
}
