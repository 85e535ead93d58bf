#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "info/pick_state.h"
#include "info/selection_flow.h"
#include "ovgl/system.h"
#include "strategy/commands/command_picks.h"
#include "ui/widget/message_window.h"

// The command dialogs' picks as a test scripts them: the picks run the real selection engine, whose
// list and map presentations this double answers. It records the lists asked for and answers from
// the test's pick script (handed the shown mode, the objects, their enabled and selected flags),
// else from the queue of chosen indexes, else -1 (the player left). A script answers an index, -1
// to leave, the count to confirm with none chosen, or kTurnView to turn to the other view (list or
// map), which the engine then presents; the selected flags it writes go back.
// The details windows a pick opens on are the double's too.
class CScriptedPicks {
public:
    using PickScript =
        std::function<int32_t(CView*, int32_t, int32_t, CObject* const*, const int32_t*, int32_t*, int32_t, int32_t)>;
    std::vector<int32_t> typeCodes;
    std::deque<int32_t> answers;
    PickScript pick;
    static constexpr int32_t kTurnView = -2;
    // What the presentation now asked for was given: the list's column pages (null on the map and
    // for the general pages), the city pick's relation, whether the map is offered beside the list.
    const void* shownPages = nullptr;
    int32_t shownRelation = 0;
    bool mapOffered = false;

    int32_t Present(CView* owner, int32_t mode, int32_t typeCode, PickItem* items, uint32_t count, int32_t maximum,
                    const void* pages)
    {
        typeCodes.push_back(typeCode);
        const PickState* state = GetSelectionContext().active;
        shownPages = pages;
        shownRelation = state != nullptr ? state->balloonRelation : 0;
        mapOffered = state != nullptr && state->mapPickAllowed != 0;
        int32_t chosen = -1;
        if (pick) {
            std::vector<CObject*> objects(count);
            std::vector<int32_t> enabled(count), selected(count);
            for (uint32_t i = 0; i < count; ++i) {
                objects[i] = items[i].object;
                enabled[i] = items[i].enabled;
                selected[i] = items[i].selected;
            }
            chosen =
                pick(owner, mode, typeCode, objects.data(), enabled.data(), selected.data(), int32_t(count), maximum);
            for (uint32_t i = 0; i < count; ++i) {
                items[i].selected = selected[i];
            }
        } else if (!answers.empty()) {
            chosen = answers.front();
            answers.pop_front();
        }
        if (chosen == kTurnView) {
            SetPickResult(mode == kPickModeMap ? kPickResultShowList : kPickResultShowMap);
            return -1;
        }
        if (chosen < 0) {
            SetPickResult(kPickResultCancel);
            return -1;
        }
        // A single choice is the one line answered (the engine reports the last line marked).
        for (uint32_t i = 0; maximum <= 1 && i < count; ++i) {
            items[i].selected = i == uint32_t(chosen) ? 1 : 0;
        }
        SetPickResult(kPickResultConfirm);
        return chosen;
    }
};

inline CScriptedPicks& ScriptedPicks()
{
    static CScriptedPicks s_port;
    // The engine takes its copies of the candidates from the engine's allocator.
    alignas(16) static uint8_t s_systemBlock[4u << 20];
    if (ovgl::GetSystem() == nullptr) {
        ovgl::CreateSystem(s_systemBlock, sizeof(s_systemBlock), &ovgl::kEngineSystemConfig);
    }
    SelectionPresenters& presenters = GetSelectionPresenters();
    presenters.list = [](PickState&, int32_t typeCode, PickItem* items, uint32_t count, int32_t, int32_t maximum,
                         int32_t, int32_t, int32_t, uint32_t, const void* pages, CView* owner) {
        return s_port.Present(owner, kPickModeList, typeCode, items, count, maximum, pages);
    };
    presenters.map = [](int32_t typeCode, PickItem* items, uint32_t count, int32_t, int32_t maximum, int32_t, uint32_t,
                        ovgl::IMemoryAllocator*) {
        return s_port.Present(nullptr, kPickModeMap, typeCode, items, count, maximum, nullptr);
    };
    // A pick that opens on the details (start mode 4) shows the window of its first row: the script
    // sees it as a presentation of that mode, and the window's closing leaves the selection.
    presenters.details = [](PickState&, int32_t cursor, int32_t typeCode, CView* owner, int32_t, uint32_t count,
                            PickItem* items) {
        s_port.Present(owner, kPickModeDetails, typeCode, items, count, 1, nullptr);
        DetailsOutcome outcome;
        outcome.opened = 1;
        outcome.row = cursor;
        outcome.leave = 1;
        return outcome;
    };
    return s_port;
}

// A fresh double, nothing scripted; the officer lists open on their first page again.
inline CScriptedPicks& InstallScriptedPicks()
{
    CScriptedPicks& port = ScriptedPicks();
    port = CScriptedPicks();
    SetOfficerPickPage(kOfficerPageMain);
    return port;
}
