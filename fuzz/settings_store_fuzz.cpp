// The settings store's file (the registry's place), read as start-up reads the machine settings:
// the display name and the screen, size and sound values; then one value written, which must
// keep an unparsable file aside instead of losing it.
#include <cstdlib>
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "host/settings_store.h"
#include "platform/registry_settings.h"

namespace {

void Start()
{
    static const bool s_started = [] {
        qv_fuzz::StartEngine();
        const std::filesystem::path dir = qv_fuzz::TempRoot() / "config";
        std::filesystem::create_directories(dir);
        setenv("QORVU_CONFIG_DIR", dir.c_str(), 1); // the store's own override for tests
        return true;
    }();
    (void)s_started;
}

} // namespace

std::vector<qv_fuzz::Bytes> qv_fuzz::Seeds()
{
    Start();
    std::filesystem::remove(host::SettingsFilePath());
    // The store's own writer: a value of each type the game keeps.
    SetRegistryDword("ScreenMode", 1);
    SetRegistryDword("WindowSizeX", 1280);
    SetRegistryDword("SoundMode", 0);
    host::SettingsKey* key = nullptr;
    if (host::CreateSettingsKey(kRegistryKey, &key, nullptr) != host::ERROR_SUCCESS_CODE) {
        Fail("settings_store", "the settings key could not be made");
    }
    host::SetSettingsValue(key, "DisplayName", host::REG_SZ, "\\\\.\\DISPLAY1", 13);
    const uint8_t blob[5] = {0, 1, 0x5C, 0x81, 0xFF};
    host::SetSettingsValue(key, "Blob", host::REG_BINARY, blob, sizeof blob);
    host::CloseSettingsKey(key);
    std::vector<Bytes> seeds{ReadFile(host::SettingsFilePath())};
    if (seeds[0].empty()) {
        Fail("settings_store", "the store wrote no file");
    }
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Start();
    const std::string path = host::SettingsFilePath();
    std::filesystem::remove(path + ".corrupt");
    qv_fuzz::WriteFile(path, qv_fuzz::Bytes(data, data + size));
    char name[260];
    GetDisplayNameSetting(name);
    if (std::memchr(name, 0, sizeof name) == nullptr) {
        qv_fuzz::Fail("settings_store", "the display name is not terminated");
    }
    IsScreenModeFullScreen();
    GetWindowSizeX();
    GetWindowSizeY();
    uint32_t value = 0;
    GetRegistryDword("SoundMode", &value);
    host::SettingsKey* key = nullptr;
    if (host::OpenSettingsKey(kRegistryKey, &key) == host::ERROR_SUCCESS_CODE) {
        uint8_t buffer[8];
        uint32_t type = 0, bufferSize = sizeof buffer;
        host::QuerySettingsValue(key, "Blob", &type, buffer, &bufferSize);
        host::QuerySettingsValue(key, "Blob", &type, nullptr, &bufferSize);
        host::CloseSettingsKey(key);
    }
    std::string problem;
    const bool unparsable = host::TakeSettingsFileProblem(&problem);
    if (!SetRegistryDword("SoundMode", 1)) {
        qv_fuzz::Fail("settings_store", "a value could not be written over the file");
    }
    if (unparsable && qv_fuzz::ReadFile(path + ".corrupt") != qv_fuzz::Bytes(data, data + size)) {
        qv_fuzz::Fail("settings_store", "an unparsable file was not kept aside");
    }
    value = 0;
    if (GetRegistryDword("SoundMode", &value) == 0 || value != 1) {
        qv_fuzz::Fail("settings_store", "the value written does not read back");
    }
    return 0;
}
