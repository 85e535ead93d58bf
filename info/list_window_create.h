#pragma once

#include <cstdint>

#include "info/list_column.h"

namespace ovgl {
class IMemoryAllocator;
}
class CListBase;
class CView;
struct ListSource;

// Runs one modal information list over the caller's items and returns -1 when it was cancelled
// (or the program quits), else the index of the first selected item, or count when none is. The
// items' selected flags are the full answer; the list reorders the items as it last showed them.
int CreateListWindow(const ListColumnPage* pages, PickItem* items, uint32_t count, int minimum, int maximum,
                     int buttonMode, CView* parent, ListColumnGetter getColumn, int imageKind, int layer,
                     int closeStyle, ovgl::IMemoryAllocator* allocator, int rowHeight, const char* disabledNarration);

// The steps around one built list base: the dimmed screen, the parent hidden behind a stretched
// list, the list as the input root through its modal loop, then the result from the source's items
// (as CreateListWindow's). build makes the list (1 when built); opened runs once it is open.
using ListBuild = int (*)(CListBase& list, void* context);
// dim 0: the screen behind stays as it is; ownLayer 1: the list runs on a screen layer of its own
// over a still of the screen, unless one is open already.
int RunListBase(CListBase& list, ListSource& source, CView* parent, int layer, ListBuild build, void* context,
                void (*opened)(CListBase& list), int dim = 1, int ownLayer = 0);

// The officer list: the officer columns, 32-pixel rows.
int CreatePersonListWindow(const ListColumnPage* pages, PickItem* items, uint32_t count, int minimum, int maximum,
                           int buttonMode, CView* parent, int layer, int closeStyle, ovgl::IMemoryAllocator* allocator,
                           const char* disabledNarration);

// An officer's relations and tactics, to look at only: one row, no narration, the second close look.
int CreatePersonInfoListWindow(PickItem* items, uint32_t count, CView* parent, int layer,
                               ovgl::IMemoryAllocator* allocator);

// The city, force, item, rank, tactics and corps lists: their own columns, 32-pixel rows; the
// forces and items with their image panels, the others without.
int CreateCityListWindow(const ListColumnPage* pages, PickItem* items, uint32_t count, int minimum, int maximum,
                         int buttonMode, CView* parent, int layer, int closeStyle, ovgl::IMemoryAllocator* allocator);
int CreateForceListWindow(const ListColumnPage* pages, PickItem* items, uint32_t count, int minimum, int maximum,
                          int buttonMode, CView* parent, int layer, int closeStyle, ovgl::IMemoryAllocator* allocator);
int CreateItemListWindow(const ListColumnPage* pages, PickItem* items, uint32_t count, int minimum, int maximum,
                         int buttonMode, CView* parent, int layer, int closeStyle, ovgl::IMemoryAllocator* allocator);
int CreateRankListWindow(const ListColumnPage* pages, PickItem* items, uint32_t count, int minimum, int maximum,
                         int buttonMode, CView* parent, int layer, int closeStyle, ovgl::IMemoryAllocator* allocator);
int CreateTacticsListWindow(const ListColumnPage* pages, PickItem* items, uint32_t count, int minimum, int maximum,
                            int buttonMode, CView* parent, int layer, int closeStyle,
                            ovgl::IMemoryAllocator* allocator);
int CreateCorpsListWindow(const ListColumnPage* pages, PickItem* items, uint32_t count, int minimum, int maximum,
                          int buttonMode, CView* parent, int layer, int closeStyle, ovgl::IMemoryAllocator* allocator);
// The units, techniques and secret strategies: their own columns, 32-pixel rows; the secret
// strategies with their card stack.
int CreateUnitListWindow(const ListColumnPage* pages, PickItem* items, uint32_t count, int minimum, int maximum,
                         int buttonMode, CView* parent, int layer, int closeStyle, ovgl::IMemoryAllocator* allocator);
int CreateTechniqueListWindow(const ListColumnPage* pages, PickItem* items, uint32_t count, int minimum, int maximum,
                              int buttonMode, CView* parent, int layer, int closeStyle,
                              ovgl::IMemoryAllocator* allocator);
int CreateHisakuListWindow(const ListColumnPage* pages, PickItem* items, uint32_t count, int minimum, int maximum,
                           int buttonMode, CView* parent, int layer, int closeStyle, ovgl::IMemoryAllocator* allocator);
// The secret strategies with their development rows: two-line 64-pixel rows, 32 for the pickers'
// single 効果 page.
int CreateHisakuStatusListWindow(const ListColumnPage* pages, PickItem* items, uint32_t count, int minimum, int maximum,
                                 int buttonMode, CView* parent, int layer, int closeStyle,
                                 ovgl::IMemoryAllocator* allocator);
