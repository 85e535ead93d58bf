#include "platform/environment_log.h"

#include <vector>

#include "host/display.h"
#include "host/system_info.h"
#include "platform/err_log_file.h"
#include "platform/paths.h"
#include "platform/settings.h"
#include "platform/system_probe.h"
#include "platform/text_format.h"

namespace {

constexpr int kLineSize = 512; // at most 511 characters a line
constexpr int kMaxModes = 500;

const char* FixedOutputWord(int value)
{
    switch (value) {
    case 1:
        return "STRETCH";
    case 2:
        return "CENTER "; // the blank keeps the columns aligned
    default:
        return "DEFAULT"; // 0, and the values the system has no word for
    }
}

void EmitToLog(const char* line, void*)
{
    LogLine(line);
}

// "1 unless the setting is 1", writing 0 first when it is missing.
int SettingOnUnlessOne(const char* name)
{
    uint32_t value = 0;
    if (!GetRegistryDword(name, &value)) {
        SetRegistryDword(name, 0);
        return 1;
    }
    return value == 1 ? 0 : 1;
}

} // namespace

void FormatEnvironmentLog(const EnvironmentFacts& f, void (*emit)(const char* line, void* context), void* context)
{
    char line[kLineSize];
    auto put = [&](const char* text) { emit(text, context); };

    FormatTextBounded(line, kLineSize, "user default LCID = %d\n", int(f.userLocaleId));
    put(line);
    FormatTextBounded(line, kLineSize, "system default langage ID = %d\n", int(f.systemLanguageId));
    put(line);
    FormatTextBounded(line, kLineSize, "system default UI langage = %d\n", int(f.systemUiLanguage));
    put(line);
    if (f.digitizer != 0) {
        put("touch device detected\n");
    }

    put("autholity level --------------------------------\n");
    static const char* const kGroupLines[4] = {"ADMINS\n", "USERS\n", "GUESTS\n", "POWER_USERS\n"};
    for (int i = 0; i < 4; ++i) {
        if (f.groups[i]) {
            put(kGroupLines[i]);
        }
    }
    put("------------------------------------------------\n");

    put("memory status --------------------------------\n");
    const struct {
        const char* format;
        unsigned long long value;
    } memory[] = {
        {"dwMemoryLoad = %llx\n", f.memoryLoad},        {"ullTotalPhys = %llx\n", f.totalPhys},
        {"ullAvailPhys = %llx\n", f.availPhys},         {"ullTotalPageFile = %llx\n", f.totalPageFile},
        {"ullAvailPageFile = %llx\n", f.availPageFile}, {"ullTotalVirtual = %llx\n", f.totalVirtual},
        {"ullAvailVirtual = %llx\n", f.availVirtual},   {"ullAvailExtendedVirtual = %llx\n", f.availExtendedVirtual},
    };
    for (const auto& m : memory) {
        FormatTextBounded(line, kLineSize, m.format, f.memoryKnown ? m.value : 0ull);
        put(line);
    }
    put("------------------------------------------------\n");

    if (f.windowsFolder != nullptr) {
        FormatTextBounded(line, kLineSize, "windows folder path = %s\n", f.windowsFolder);
        put(line);
    }
    FormatTextBounded(line, kLineSize, "temp folder path = %.493s\n", f.tempFolder != nullptr ? f.tempFolder : "");
    put(line);
    FormatTextBounded(line, kLineSize, "save folder path = %s\n", f.saveFolder != nullptr ? f.saveFolder : "");
    put(line);
    FormatTextBounded(line, kLineSize, "work folder path = %s\n", f.workFolder != nullptr ? f.workFolder : "");
    put(line);
    FormatTextBounded(line, kLineSize, "sound setting = %d\n", f.soundSetting);
    put(line);
    FormatTextBounded(line, kLineSize, "movie setting = %d\n", f.movieSetting);
    put(line);
    FormatTextBounded(line, kLineSize, "full screen = %d\n", f.fullScreen);
    put(line);
    const bool primary = f.monitorDevice == nullptr || f.monitorDevice[0] == 0;
    FormatTextBounded(line, kLineSize, "monitor device = %s\n", primary ? "primaly" : f.monitorDevice);
    put(line);
    for (int i = 0; i < f.modeCount; ++i) {
        const EnvironmentDisplayMode& m = f.modes[i];
        FormatTextBounded(line, kLineSize, "[%3d] %s %4u x %4u, (%2dbpp %dMHz)\n", i, FixedOutputWord(m.fixedOutput),
                          m.width, m.height, m.bitsPerPixel, m.frequency);
        put(line);
    }
}

void WriteEnvironmentLog()
{
    EnvironmentFacts f{};
    f.userLocaleId = host::GetUserLocaleId();
    f.systemLanguageId = f.userLocaleId & 0xFFFF;
    f.systemUiLanguage = f.userLocaleId & 0xFFFF;
    f.digitizer = host::GetSystemMetrics(host::SM_DIGITIZER);
    const int rids[4] = {544, 545, 546, 547};
    for (int i = 0; i < 4; ++i) {
        f.groups[i] = IsUserInGroup(rids[i]) != 0;
    }
    host::MemoryFacts memory;
    f.memoryKnown = host::GetMemoryFacts(&memory);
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
    for (int i = 0; i < kMaxModes && host::EnumDisplaySettings(f.monitorDevice, i, &mode); ++i) {
        modes.push_back({uint32_t(mode.width), uint32_t(mode.height), mode.bitsPerPixel, mode.frequency, 0});
    }
    f.modes = modes.data();
    f.modeCount = int(modes.size());
    FormatEnvironmentLog(f, EmitToLog, nullptr);
}
