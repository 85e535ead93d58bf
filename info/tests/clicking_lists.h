#pragma once

#include <algorithm>
#include <deque>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "host/clock.h"
#include "host/headless/headless.h"
#include "info/list_window.h"
#include "info/pick_state.h"
#include "info/selection_flow.h"
#include "info/tests/scripted_selection_presenter.h"
#include "ovgl/system.h"
#include "ui/tests/clicking_player.h"
#include "ui/view/modal_loop.h"
#include "ui/view/view_objects.h"
#include "ui/widget/image_button.h"
#include "ui/widget/str_button.h"

// What one pick showed the player: the list's rows in the order the list shows them (sorted as
// it sorts them), or the map's items in the caller's order, with their enabled and marked flags.
// The type code, relation, map offer and handed order are the selection's (a list the selection
// shows); a list a dialog opens by itself, or one asked again, leaves them at 0.
struct ShownPick {
    int32_t mode = kPickModeList; // kPickModeList or kPickModeMap
    int32_t typeCode = 0;
    const void* pages = nullptr; // the list's column pages (the type's own when the caller gave none)
    int32_t relation = 0;        // the city pick's relation
    bool mapOffered = false;     // the pick offers the map (the list its button; the map the list)
    int32_t minimum = 0;
    int32_t maximum = 0;
    int32_t buttonMode = -1; // the list's (1 ticks rows for its decide button); -1 on the map
    std::vector<CObject*> objects;
    // The objects in the order the selection handed them, before the list sorted its rows.
    std::vector<CObject*> handed;
    std::vector<int32_t> enabled;
    std::vector<int32_t> selected;
    bool extraShown = false;   // the list's extra command, when it opened
    bool extraEnabled = false; // and whether it took a click then

    int IndexOf(const CObject* object) const
    {
        const auto at = std::find(objects.begin(), objects.end(), object);
        return at != objects.end() ? int(at - objects.begin()) : -1;
    }
    bool Shows(const CObject* object) const { return IndexOf(object) != -1; }
};

// The player's answer to a pick: the objects whose rows end marked and then OK (none: OK with
// nothing marked), the close button, the button that turns to the map (on the map: to the list),
// the list's extra command, or a right click on the list (a sub-list goes back a level). In a list
// whose row click opens the details, marking the row opens them.
struct PickAnswer {
    enum Kind { kMark, kLeave, kTurnView, kExtra, kBack };
    Kind kind = kLeave;
    std::vector<const CObject*> marked;
    int sortColumn = -1;          // first the rows sorted by this column of the shown page, as its title's click does
    bool leaveIfHeldBack = false; // the list may refuse the marks: its OK held back, the player leaves
    int page = -1;                // first this page's tab clicked and its slide waited for
};
inline PickAnswer Mark(std::vector<const CObject*> objects)
{
    return PickAnswer{PickAnswer::kMark, std::move(objects)};
}
inline PickAnswer Leave()
{
    return PickAnswer{};
}
inline PickAnswer TurnView()
{
    return PickAnswer{PickAnswer::kTurnView, {}};
}
inline PickAnswer Extra()
{
    return PickAnswer{PickAnswer::kExtra, {}};
}
// The extra command with these rows marked first.
inline PickAnswer Extra(std::vector<const CObject*> objects)
{
    return PickAnswer{PickAnswer::kExtra, std::move(objects)};
}
inline PickAnswer Back()
{
    return PickAnswer{PickAnswer::kBack, {}};
}
inline PickAnswer SortedBy(int column, PickAnswer answer)
{
    answer.sortColumn = column;
    return answer;
}
// The answer given on the page of that tab.
inline PickAnswer OnPage(int page, PickAnswer answer)
{
    answer.page = page;
    return answer;
}
// The marks, and the list left should it hold its OK back for them.
inline PickAnswer MarkOrLeave(std::vector<const CObject*> objects)
{
    PickAnswer answer = Mark(std::move(objects));
    answer.leaveIfHeldBack = true;
    return answer;
}

// The player's mouse in the real list windows (the selection's and those dialogs open themselves):
// each list is answered from the test's script (handed what the list shows), else from the
// queue, else left. The answer is clicked: every row scrolled into view with the list's
// own ScrollToRow and clicked where its band lies (the row area, the row height, the top row),
// first the marks to drop, then the marks to set, then OK; a row that cannot be reached or does
// not take its click fails the test. The region map is not clicked: its pick is answered from the
// same script or queue. Messages and questions go to the clicking player beneath.
using PickScript = std::function<PickAnswer(const ShownPick&)>;
struct ClickingLists {
    std::deque<PickAnswer> answers;
    PickScript script;
    std::vector<ShownPick> shown;

    // The list being answered and the clicks still to make: rows, then the last button.
    const CListBase* list = nullptr;
    int depth = 0;       // the modal depth the list runs at
    bool nested = false; // a loop ran above it since its last frame
    bool planEnded = false;
    std::deque<std::pair<int, int>> rows; // row, the mark it must end with
    std::pair<int, int> checking{-1, 0};  // the row clicked last and the mark it must show
    PickAnswer::Kind last = PickAnswer::kLeave;
    bool leaveIfHeldBack = false;
    int page = -1; // the page to turn to first
    bool pageClicked = false;
    int slideFrames = 0;
    int replans = 0;
    int framesWaited = 0; // frames since the last click
};

inline ClickingLists& GetClickingLists()
{
    static ClickingLists s_lists;
    return s_lists;
}

inline PickAnswer NextPickAnswer(const ShownPick& shown)
{
    ClickingLists& lists = GetClickingLists();
    if (lists.script) {
        return lists.script(shown);
    }
    if (!lists.answers.empty()) {
        PickAnswer answer = lists.answers.front();
        lists.answers.pop_front();
        return answer;
    }
    return Leave();
}

namespace clicking_lists {

// A list of the running selection: it shows a list and has no result yet.
inline const PickState* SelectionShowingList()
{
    const PickState* state = GetSelectionContext().active;
    const bool list =
        state != nullptr && (state->shownMode == kPickModeList || state->shownMode == kPickModeListToForceMap);
    return list && state->resultCode == kPickResultNone ? state : nullptr;
}

inline void ReadRows(const CListBase& list, ShownPick& shown)
{
    const ListSource* source = list.m_source;
    const uint32_t count = source != nullptr && source->rows != nullptr ? source->count : 0;
    shown.objects.clear();
    shown.enabled.clear();
    shown.selected.clear();
    for (uint32_t r = 0; r < count; ++r) {
        shown.objects.push_back(source->rows[r].object);
        shown.enabled.push_back(source->rows[r].enabled);
        shown.selected.push_back(source->rows[r].selected);
    }
}

inline void Plan(CListBase& list, bool fresh)
{
    ClickingLists& lists = GetClickingLists();
    lists.list = &list;
    lists.depth = GetModalLoopState().depth;
    lists.nested = false;
    lists.planEnded = false;
    lists.rows.clear();
    lists.checking = {-1, 0};
    lists.shown.push_back(ShownPick{});
    ShownPick& shown = lists.shown.back();
    const ListSource* source = list.m_source;
    const uint32_t count = source != nullptr && source->rows != nullptr ? source->count : 0;
    shown.pages = source != nullptr ? source->pages : nullptr;
    if (const PickState* state = fresh ? SelectionShowingList() : nullptr) {
        shown.typeCode = GetPickTypeCode();
        shown.relation = state->balloonRelation;
        shown.mapOffered = state->mapPickAllowed != 0;
        for (uint32_t r = 0; r < count; ++r) {
            shown.handed.push_back(source->rows[r].object);
        }
    }
    shown.minimum = source != nullptr ? source->minimum : 0;
    shown.maximum = source != nullptr ? source->maximum : 0;
    shown.buttonMode = list.m_mode;
    shown.extraShown = list.m_extra != nullptr && list.m_extra->IsVisible();
    shown.extraEnabled = shown.extraShown && list.m_extra->HasFlags(ViewFlags::kEnabled);
    ReadRows(list, shown);
    const PickAnswer answer = NextPickAnswer(shown);
    lists.last = answer.kind;
    lists.leaveIfHeldBack = answer.leaveIfHeldBack;
    lists.page = answer.page;
    lists.pageClicked = false;
    lists.slideFrames = 0;
    if (answer.sortColumn >= 0) {
        list.SortByColumn(answer.sortColumn);
        ReadRows(list, shown);
    }
    if (answer.kind != PickAnswer::kMark && (answer.kind != PickAnswer::kExtra || answer.marked.empty())) {
        return;
    }
    std::vector<int> wanted;
    for (const CObject* object : answer.marked) {
        const int row = shown.IndexOf(object);
        if (row == -1) {
            ADD_FAILURE() << "the list shows no row for an object the answer marks";
            lists.last = PickAnswer::kLeave;
            return;
        }
        wanted.push_back(row);
    }
    const auto isWanted = [&wanted](int row) { return std::find(wanted.begin(), wanted.end(), row) != wanted.end(); };
    // A single choice moves its mark by the one click (and lets it go for none); a multiple one
    // lets go before it takes.
    if (shown.maximum > 1 || wanted.empty()) {
        for (uint32_t r = 0; r < count; ++r) {
            if (shown.selected[r] != 0 && !isWanted(int(r))) {
                lists.rows.push_back({int(r), 0});
            }
        }
    }
    // In a list a click decides, the player clicks his row even when it comes marked.
    const bool clickDecides = (list.m_mode == 0 || list.m_mode == 2) && shown.maximum <= 1;
    for (int row : wanted) {
        if (shown.selected[size_t(row)] == 0 || clickDecides) {
            lists.rows.push_back({row, 1});
        }
    }
}

// The point in the middle of a row's band once the list has scrolled it into view; false when the
// band is not on the row area.
inline bool RowPoint(CListBase& list, int row, int* x, int* y)
{
    if (list.m_rowArea == nullptr || list.m_rowHeight <= 0) {
        return false;
    }
    list.ScrollToRow(row);
    const int visible = row - int(list.m_topRow);
    const FieldPoint at = list.m_rowArea->GetAbsolutePosition();
    *x = at.x + std::min(60, list.m_rowArea->m_w / 2);
    *y = at.y + visible * list.m_rowHeight + list.m_rowHeight / 2;
    return visible >= 0 && visible < list.m_visibleRows && *y < at.y + list.m_rowArea->m_h && *y < ScreenHeight();
}

// Shown, enabled and whole on the screen (a list laid out for a larger screen puts its buttons
// below the window's foot).
inline bool Clickable(const CView* view)
{
    if (view == nullptr || !view->IsVisible() || !view->HasFlags(ViewFlags::kEnabled)) {
        return false;
    }
    const Rect r = view->GetAbsoluteRect();
    const bool onScreen = r.x >= 0 && r.y >= 0 && r.x + r.w <= ScreenWidth() && r.y + r.h <= ScreenHeight();
    EXPECT_TRUE(onScreen) << "a list button at " << r.x << ", " << r.y << " off the " << ScreenWidth() << " x "
                          << ScreenHeight() << " screen";
    return onScreen;
}

inline void ClickLeave(CListBase& list)
{
    if (Clickable(list.m_close)) {
        ClickCentreOf(list.m_close);
        return;
    }
    ADD_FAILURE() << "the list cannot be left: its close button is held back";
    EndModalLoop();
}

} // namespace clicking_lists

// One frame's clicks in the list that holds the input; false when no list does.
inline bool ClickListForPlayer()
{
    CQorvuDisplayManager* display = GetDisplayManager();
    auto* list = dynamic_cast<CListBase*>(display != nullptr ? display->GetInputRoot() : nullptr);
    ClickingLists& lists = GetClickingLists();
    const int depth = GetModalLoopState().depth;
    const bool held = display != nullptr && (display->InputFlags() & InputFlagBits::kInputHeld) != 0;
    // The list answered is gone once anything but a loop above it holds the input, or when its
    // place holds a loop just begun (a new list where the last one stood; a list back from a loop
    // above it was seen under that loop).
    if (lists.list != nullptr) {
        if (depth > lists.depth) {
            lists.nested = true;
        } else if (list != lists.list || depth < lists.depth) {
            lists.list = nullptr;
        } else if (held) {
            if (!lists.nested && list->m_closed == 0) {
                lists.list = nullptr;
            }
            lists.nested = false;
        }
    }
    if (list == nullptr) {
        return false;
    }
    // A click that never arrives or a list that never closes fails the test and ends the wait.
    if (++lists.framesWaited > 300) {
        ADD_FAILURE() << "a list that takes no clicks";
        lists.framesWaited = 0;
        EndModalLoop();
        return true;
    }
    if (held || host::headless::PendingInputCount() > 0 || list->m_closed != 0) {
        return true;
    }
    lists.framesWaited = 0;
    // A new list, or this one still open after its last click (asked again, or a list of its own).
    if (list != lists.list || lists.planEnded) {
        const bool fresh = list != lists.list;
        lists.replans = fresh ? 0 : lists.replans + 1;
        if (lists.replans > 20) {
            ADD_FAILURE() << "a list its answers never close";
            EndModalLoop();
            return true;
        }
        clicking_lists::Plan(*list, fresh);
    }
    if (lists.page >= 0) {
        const int shownPage = list->m_source != nullptr ? list->m_source->page[0] : -1;
        CQorvuStrButton* tab = lists.page < list->m_pageCount ? list->m_tabs[lists.page] : nullptr;
        if (shownPage == lists.page) {
            lists.page = -1;
        } else if (!lists.pageClicked && clicking_lists::Clickable(tab)) {
            ClickCentreOf(tab);
            lists.pageClicked = true;
            return true;
        } else if (!lists.pageClicked || ++lists.slideFrames > 120) {
            ADD_FAILURE() << "the list does not turn to page " << lists.page;
            lists.page = -1;
        } else {
            return true; // the page slides in
        }
    }
    auto& [checked, mark] = lists.checking;
    if (checked != -1) {
        const PickItem* item = list->m_source != nullptr ? &list->m_source->rows[checked] : nullptr;
        if (item != nullptr && (item->selected != 0) != (mark != 0)) {
            ADD_FAILURE() << "row " << checked << " of the list did not take its click";
            lists.rows.clear();
            lists.last = PickAnswer::kLeave;
        }
        checked = -1;
    }
    if (!lists.rows.empty()) {
        const auto [row, end] = lists.rows.front();
        lists.rows.pop_front();
        int x = 0, y = 0;
        if (!clicking_lists::RowPoint(*list, row, &x, &y)) {
            ADD_FAILURE() << "row " << row << " of " << list->m_rowCount << " cannot be scrolled onto the rows";
            lists.rows.clear();
            lists.last = PickAnswer::kLeave;
        } else {
            host::headless::PushClick(x, y, host::TimeGetTime());
            lists.checking = {row, end};
            return true;
        }
    }
    lists.planEnded = true;
    switch (lists.last) {
    case PickAnswer::kMark:
        if (clicking_lists::Clickable(list->m_decide)) {
            ClickCentreOf(list->m_decide);
        } else if (lists.leaveIfHeldBack) {
            clicking_lists::ClickLeave(*list);
        } else {
            ADD_FAILURE() << "OK is held back with the answer's rows marked";
            clicking_lists::ClickLeave(*list);
        }
        break;
    case PickAnswer::kTurnView:
        if (clicking_lists::Clickable(list->m_map)) {
            ClickCentreOf(list->m_map);
        } else {
            ADD_FAILURE() << "the list offers no map";
            clicking_lists::ClickLeave(*list);
        }
        break;
    case PickAnswer::kExtra:
        if (clicking_lists::Clickable(list->m_extra)) {
            ClickCentreOf(list->m_extra);
        } else {
            ADD_FAILURE() << "the list's extra command is held back or missing";
            clicking_lists::ClickLeave(*list);
        }
        break;
    case PickAnswer::kBack: {
        const Rect r = list->GetAbsoluteRect();
        host::headless::PushClick(r.x + r.w / 2, r.y + r.h / 2, host::TimeGetTime(), 1);
        break;
    }
    case PickAnswer::kLeave:
        clicking_lists::ClickLeave(*list);
        break;
    }
    return true;
}

// The region map's pick, answered as the list's is, by the objects marked.
inline int32_t AnsweredMapPick(int32_t typeCode, PickItem* items, uint32_t count, int32_t minimum, int32_t maximum,
                               int32_t, uint32_t, ovgl::IMemoryAllocator*)
{
    ShownPick shown;
    shown.mode = kPickModeMap;
    shown.typeCode = typeCode;
    const PickState* state = GetSelectionContext().active;
    shown.relation = state != nullptr ? state->balloonRelation : 0;
    shown.mapOffered = state != nullptr && state->mapPickAllowed != 0;
    shown.minimum = minimum;
    shown.maximum = maximum;
    for (uint32_t i = 0; i < count; ++i) {
        shown.objects.push_back(items[i].object);
        shown.enabled.push_back(items[i].enabled);
        shown.selected.push_back(items[i].selected);
    }
    shown.handed = shown.objects;
    GetClickingLists().shown.push_back(shown);
    const PickAnswer answer = NextPickAnswer(shown);
    if (answer.kind != PickAnswer::kMark) {
        SetPickResult(answer.kind == PickAnswer::kTurnView ? kPickResultShowList : kPickResultCancel);
        return -1;
    }
    int32_t chosen = int32_t(count);
    for (uint32_t i = 0; i < count; ++i) {
        const bool marked =
            std::find(answer.marked.begin(), answer.marked.end(), items[i].object) != answer.marked.end();
        items[i].selected = marked && items[i].enabled != 0 ? 1 : 0;
        chosen = items[i].selected != 0 && chosen == int32_t(count) ? int32_t(i) : chosen;
    }
    SetPickResult(kPickResultConfirm);
    return chosen;
}

// The clicking player with the list clicks beneath the messages' (a fresh one, as
// InstallClickingPlayer makes), the selection's map presentation installed.
inline ClickingLists& InstallClickingLists()
{
    // The engine takes its copies of the candidates from the engine's allocator.
    alignas(16) static uint8_t s_systemBlock[4u << 20];
    if (ovgl::GetSystem() == nullptr) {
        ovgl::CreateSystem(s_systemBlock, sizeof(s_systemBlock), &ovgl::kEngineSystemConfig);
    }
    GetClickingLists() = ClickingLists();
    InstallClickingPlayer().clickOther = &ClickListForPlayer;
    ScriptSelection().map = &AnsweredMapPick;
    return GetClickingLists();
}
