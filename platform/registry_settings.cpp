/*
 * Reads and writes single values under one per-user registry key, opening and closing the key
 * around each access so that no handle is kept between calls. The screen mode and window size
 * readers seed a variable with the default and pass it to GetRegistryDword, which leaves it alone
 * on failure, so a missing value and a missing key both give the default. Window sizes are clamped
 * whether they come from the registry or the screen. Writers create the key when it is missing.
 */
#include "platform/registry_settings.h"

#include <cstdio>
#include <cstring>

#include "host/bytes.h"
#include "host/display.h"
#include "host/settings_store.h"
#include "platform/err_log_file.h"

namespace {

constexpr int kMinWidth = 1024, kMaxWidth = 1920, kMinHeight = 576, kMaxHeight = 1200;

host::SettingsKey* OpenRegistryKeyForWrite()
{
    host::SettingsKey* key = nullptr;
    int disposition = 0;
    long rc = host::CreateSettingsKey(kRegistryKey, &key, &disposition);
    if (rc != host::ERROR_SUCCESS_CODE) {
        LogLine(host::SettingsErrorText(rc));
        char line[160];
        std::snprintf(line, sizeof(line), "RegCreateKeyEx(%s) err[%lx]\n", kRegistryKey, rc);
        LogLine(line);
        return nullptr;
    }
    // The key is already open here, so it is closed before the refusal or its handle would leak.
    if (disposition != host::REG_CREATED_NEW_KEY && disposition != host::REG_OPENED_EXISTING_KEY) {
        host::CloseSettingsKey(key);
        return nullptr;
    }
    return key;
}

// v starts as the screen size, which stays when nothing is stored. With no WindowSizeX and a
// screen 2560 wide this gives 1920; a stored 800 gives 1024. A stored value of 0x80000000 or more
// turns negative and also ends at low.
int ReadSize(const char* name, int screen, int low, int high)
{
    uint32_t v = uint32_t(screen);
    GetRegistryDword(name, &v);
    int size = int(v);
    if (size <= low) {
        return low;
    }
    if (size >= high) {
        return high;
    }
    return size;
}

} // namespace

int GetRegistryDword(const char* name, uint32_t* out)
{
    host::SettingsKey* key = nullptr;
    if (host::OpenSettingsKey(kRegistryKey, &key) != host::ERROR_SUCCESS_CODE) {
        return 0;
    }
    uint8_t buffer[4];
    uint32_t size = sizeof(buffer);
    uint32_t type = 0;
    // Any type is accepted into the 4 bytes, as the value was always read.
    long rc = host::QuerySettingsValue(key, name, &type, buffer, &size);
    host::CloseSettingsKey(key);
    if (rc != host::ERROR_SUCCESS_CODE) {
        return 0;
    }
    // Starts from the caller's value because a stored value shorter than 4 bytes replaces only the
    // low bytes: 0x00000100 with the one byte 05 read becomes 0x00000105.
    uint32_t v = *out;
    for (uint32_t i = 0; i < size; ++i) {
        v = (v & ~(0xFFu << (8 * i))) | uint32_t(buffer[i]) << (8 * i);
    }
    *out = v;
    return 1;
}

int SetRegistryDword(const char* name, uint32_t value)
{
    host::SettingsKey* key = OpenRegistryKeyForWrite();
    if (key == nullptr) {
        return 0;
    }
    uint8_t bytes[4];
    host::WriteLE32(bytes, value);
    int ok = host::SetSettingsValue(key, name, host::REG_DWORD, bytes, 4) == host::ERROR_SUCCESS_CODE ? 1 : 0;
    host::CloseSettingsKey(key);
    return ok;
}

int GetDisplayNameSetting(char* out)
{
    host::SettingsKey* key = nullptr;
    if (host::OpenSettingsKey(kRegistryKey, &key) != host::ERROR_SUCCESS_CODE) {
        return 0;
    }
    char buffer[260];
    uint32_t size = sizeof(buffer);
    uint32_t type = 0;
    long rc = host::QuerySettingsValue(key, "DisplayName", &type, buffer, &size);
    host::CloseSettingsKey(key);
    if (rc != host::ERROR_SUCCESS_CODE) {
        return 0;
    }
    // Always a terminated text, however the value was stored.
    size_t n = size < sizeof(buffer) ? size : sizeof(buffer) - 1;
    // A stored text that fills all 260 bytes loses its last one: n is then 259 and the terminator
    // lands on out[259].
    std::memcpy(out, buffer, n);
    out[n] = '\0';
    return 1;
}

int IsScreenModeFullScreen()
{
    uint32_t mode = 1;
    GetRegistryDword("ScreenMode", &mode);
    return mode == 1 ? 1 : 0;
}

int ClampWindowWidth(int width)
{
    return width <= kMinWidth ? kMinWidth : (width >= kMaxWidth ? kMaxWidth : width);
}

int ClampWindowHeight(int height)
{
    return height <= kMinHeight ? kMinHeight : (height >= kMaxHeight ? kMaxHeight : height);
}

int GetWindowSizeX()
{
    return ReadSize("WindowSizeX", host::GetSystemMetrics(host::SM_CXSCREEN), kMinWidth, kMaxWidth);
}

int GetWindowSizeY()
{
    return ReadSize("WindowSizeY", host::GetSystemMetrics(host::SM_CYSCREEN), kMinHeight, kMaxHeight);
}

int IsSoundEnabled()
{
    uint32_t mode = 0;
    // Once that 0 is stored, later calls find it and still return 1, since only a value of 1 turns
    // sound off.
    if (GetRegistryDword("SoundMode", &mode) == 0) {
        SetRegistryDword("SoundMode", 0);
        return 1;
    }
    return mode == 1 ? 0 : 1;
}

void SetScreenModeSetting(int flag)
{
    SetRegistryDword("ScreenMode", flag != 0 ? 1 : 0);
}
