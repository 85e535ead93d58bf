/*
 * Runs a table of SDL scan codes through the mapping and compares the virtual key codes. The rows
 * take the ends of the letter, digit, function key and keypad runs, where a shifted range would
 * show, and single keys that follow no run.
 */
#include "host/sdl/sdl_keys.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "host/events.h"

namespace {

struct KeyCase {
    SDL_Scancode scancode;
    // Letters and digits have their ASCII character as code; 0 stands for a key without one.
    int vk;
};

// clang-format off
constexpr KeyCase kKeyCases[] = {
    {SDL_SCANCODE_A, 'A'}, {SDL_SCANCODE_Z, 'Z'}, {SDL_SCANCODE_1, '1'}, {SDL_SCANCODE_9, '9'},
    {SDL_SCANCODE_0, '0'}, // after 9 in SDL's order, before 1 in the system's
    {SDL_SCANCODE_F1, VK_F1}, {SDL_SCANCODE_F12, VK_F12},
    {SDL_SCANCODE_KP_0, VK_NUMPAD0}, {SDL_SCANCODE_KP_1, VK_NUMPAD0 + 1}, {SDL_SCANCODE_KP_9, VK_NUMPAD0 + 9},
    {SDL_SCANCODE_RETURN, VK_RETURN}, {SDL_SCANCODE_KP_ENTER, VK_RETURN}, {SDL_SCANCODE_ESCAPE, VK_ESCAPE},
    {SDL_SCANCODE_LSHIFT, VK_LSHIFT}, {SDL_SCANCODE_RCTRL, VK_RCONTROL}, {SDL_SCANCODE_RALT, VK_RMENU},
    {SDL_SCANCODE_PAGEUP, VK_PRIOR}, {SDL_SCANCODE_PAGEDOWN, VK_NEXT}, {SDL_SCANCODE_GRAVE, VK_OEM_3},
    {SDL_SCANCODE_INTERNATIONAL4, VK_CONVERT}, {SDL_SCANCODE_INTERNATIONAL5, VK_NONCONVERT},
    {SDL_SCANCODE_LANG1, VK_KANA}, {SDL_SCANCODE_LANG2, VK_KANJI},
    {SDL_SCANCODE_F13, 0}, {SDL_SCANCODE_UNKNOWN, 0}, // no code: dropped
};
// clang-format on

TEST(SdlKeysTest, ScanCodesMapToTheSystemsVirtualKeys)
{
    for (const KeyCase& c : kKeyCases) {
        // EXPECT lets the loop go on, so one run names each key that fails.
        EXPECT_EQ(host::detail::VkFromSdlScancode(int(c.scancode)), c.vk) << SDL_GetScancodeName(c.scancode);
    }
}

} // namespace
