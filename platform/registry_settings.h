#pragma once

#include <cstdint>

// The per-user machine settings under "Software\VarnikOstrel\Qorvu".
constexpr char kRegistryKey[] = "Software\\VarnikOstrel\\Qorvu";

// 1 when the key opened and the value was read into the 4 bytes; else 0 and out unchanged.
int GetRegistryDword(const char* name, uint32_t* out);
// 1 when stored; the key is made when missing.
int SetRegistryDword(const char* name, uint32_t value);
// "DisplayName" into 260 bytes; 1 when read.
int GetDisplayNameSetting(char* out);
// 1 when "ScreenMode" is missing or 1.
int IsScreenModeFullScreen();
// The registry size, else the screen size, clamped to 1024..1920 and 576..1200.
int GetWindowSizeX();
int GetWindowSizeY();
int ClampWindowWidth(int width);
int ClampWindowHeight(int height);
// 0 when "SoundMode" is 1; when missing writes 0 and returns 1.
int IsSoundEnabled();
void SetScreenModeSetting(int flag);
