#pragma once

#include <cstdint>

class CObject;
class CView;

// What the command dialogs reach above their folder; app/ fills it.
struct CommandPickHooks {
    // The selection of up to maximum of count objects (a person or city list of typeCode, first
    // shown in startMode); enabled 0 refuses a line, selected is read and written back. The chosen
    // index, or -1 when the player left or nothing is installed.
    int32_t (*pick)(CView* owner, int32_t startMode, int32_t typeCode, CObject* const* objects, const int32_t* enabled,
                    int32_t* selected, int32_t count, int32_t maximum) = nullptr;
    // The settings dialog over a running game: 0 cancelled, 1 OK, 2 OK and a new screen mode was
    // switched to and stored. Null: not available.
    int (*runSettings)() = nullptr;
};
CommandPickHooks& GetCommandPickHooks();
void ResetCommandPickHooks();

constexpr int32_t kCommandPickCities = 28, kCommandPickOfficers = 78;
constexpr int32_t kCommandPickCorps = 35, kCommandPickItems = 61, kCommandPickRanks = 81;
constexpr int32_t kCommandPickTechnologies = 98;
