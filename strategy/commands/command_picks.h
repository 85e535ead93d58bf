#pragma once

#include <cstdint>
#include <initializer_list>

namespace ovgl {
class IMemoryAllocator;
}

class CParamView2;
class CQorvuDialog;
class CView;

// What the command dialogs share: their picks through the selection hook, their value panels and
// their set-up.

constexpr int kCommandPickCap = 1300;

// The officers of ids through the pick hook; 1 when the player confirmed.
int PickPersons(CView* owner, int startMode, const int32_t* ids, const int32_t* enabled, int32_t* selected, int count,
                int maximum);
// The chosen city among cities (-1 none), single choice; selected is written back.
int PickCity(CView* owner, int startMode, const int32_t* cities, int32_t* selected, int count);
// Objects of any pick type (items, ranks, corps) through the pick hook: the chosen index or -1.
class CObject;
int PickObjects(CView* owner, int startMode, int typeCode, CObject* const* objects, const int32_t* enabled,
                int32_t* selected, int count, int maximum);
// Copies the ids whose selected flag is set, in order; their number.
int CopySelected(const int32_t* ids, const int32_t* selected, int count, int32_t* out, int capacity);
void SortOfficers(int count, int32_t* ids, std::initializer_list<int> keys, std::initializer_list<int> orders);

// Panels in rows of four from top; labels byte for byte.
void MakePanels(CQorvuDialog& dialog, CView* parent, CParamView2** panels, const char* const* labels, int count,
                int top);
void SetPanel(CParamView2* panel, const char* text);
const char* NumberText(int value);

ovgl::IMemoryAllocator* OrRootAllocator(ovgl::IMemoryAllocator* allocator);
// The standard set-up of a command dialog with OK and Cancel.
void SetUpCommandDialog(CQorvuDialog& dialog, ovgl::IMemoryAllocator* allocator, int width, int height, int dialogId);
