#pragma once

#include <cstdint>

class CObject;
class CView;

// What the command dialogs reach above their folder: the start-up menus' selection engine, and the
// message window for their yes/no questions. app/ implements it; tests set their scripted double;
// without one every pick is left and every question answered no.
class ICommandPickPort {
public:
    virtual ~ICommandPickPort() = default;
    // The selection of up to maximum of count objects (a person or city list of typeCode, first
    // shown in startMode); enabled 0 refuses a line, selected is read and written back. The chosen
    // index, or -1 when the player left.
    virtual int32_t Pick(CView* owner, int32_t startMode, int32_t typeCode, CObject* const* objects,
                         const int32_t* enabled, int32_t* selected, int32_t count, int32_t maximum) = 0;
    // A yes/no question of a command (its message and text): 1 yes, 0 no.
    virtual int AskQuestion(int messageId, const char* text) = 0;
};
ICommandPickPort& GetCommandPickPort();
void SetCommandPickPort(ICommandPickPort* port); // null: the none port

constexpr int32_t kCommandPickCities = 28, kCommandPickOfficers = 78;
constexpr int32_t kCommandPickCorps = 35, kCommandPickItems = 61, kCommandPickRanks = 81;
constexpr int32_t kCommandPickTechnologies = 98;
