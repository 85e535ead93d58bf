#pragma once

#include <cstdint>
#include <deque>
#include <set>
#include <string>
#include <vector>

#include "info/pick_state.h"
#include "info/selection_screens.h"

// The selection's title screens as a test scripts them: each call is recorded with its item
// count, and the force map confirms the scripted index (none left: it is left, -1).
class CScriptedSelectionScreens : public ISelectionScreens {
public:
    std::vector<std::string> calls;
    std::deque<int32_t> forcePicks;
    int32_t dictionaryRow = -1;
    std::set<int> editedPersons;

    int32_t PickForceOnMap(ovgl::IMemoryAllocator*, PickItem* items, uint32_t count) override
    {
        calls.push_back("PickForceOnMap " + std::to_string(count));
        if (forcePicks.empty()) {
            SetPickResult(kPickResultCancel);
            return -1;
        }
        const int32_t index = forcePicks.front();
        forcePicks.pop_front();
        if (index >= 0 && uint32_t(index) < count) {
            items[index].selected = 1;
        }
        SetPickResult(kPickResultConfirm);
        return index;
    }
    int32_t RunPersonDictionary(ovgl::IMemoryAllocator*, PickItem*, int count, int personId, CView*, int) override
    {
        calls.push_back("RunPersonDictionary " + std::to_string(count) + " " + std::to_string(personId));
        return dictionaryRow;
    }
    bool IsPersonEdited(int personId) override { return editedPersons.count(personId) != 0; }
};
