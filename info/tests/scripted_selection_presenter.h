#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "info/pick_state.h"
#include "info/selection_presenter.h"

// The selection's region-map presentations for tests: records each pick shown (its type code) and
// answers it by what the test scripts; a pick the test does not script is left (-1), as a player
// closing it would. The lists are the real list windows (info/tests/clicking_lists.h clicks them).
class CScriptedSelectionPresenter final : public ISelectionPresenter {
public:
    using MapAnswer =
        std::function<int32_t(int32_t typeCode, PickItem* items, uint32_t count, int32_t minimum, int32_t maximum,
                              int32_t listStyle, uint32_t windowFlags, ovgl::IMemoryAllocator* allocator)>;
    using DiplomacyAnswer = std::function<int32_t(ovgl::IMemoryAllocator* allocator, PickItem* items, CView* owner)>;

    int32_t ShowOnMap(int32_t typeCode, PickItem* items, uint32_t count, int32_t minimum, int32_t maximum,
                      int32_t listStyle, uint32_t windowFlags, ovgl::IMemoryAllocator* allocator) override
    {
        maps.push_back(typeCode);
        return map ? map(typeCode, items, count, minimum, maximum, listStyle, windowFlags, allocator) : -1;
    }
    int32_t ShowDiplomacyMap(ovgl::IMemoryAllocator* allocator, PickItem* items, CView* owner) override
    {
        ++diplomacyViews;
        return diplomacy ? diplomacy(allocator, items, owner) : -1;
    }

    void Clear()
    {
        map = nullptr;
        diplomacy = nullptr;
        maps.clear();
        diplomacyViews = 0;
    }

    // Answers.
    MapAnswer map;
    DiplomacyAnswer diplomacy;
    // Records: the type codes of the maps shown, in order.
    std::vector<int32_t> maps;
    int diplomacyViews = 0;
};

// The test program's scripted presentations, installed in place of whatever was.
inline CScriptedSelectionPresenter& ScriptSelection()
{
    static CScriptedSelectionPresenter s_presenter;
    SetSelectionPresenter(&s_presenter);
    return s_presenter;
}

// Nothing scripted: every map pick is left.
inline void ResetScriptedSelection()
{
    ScriptSelection().Clear();
}
