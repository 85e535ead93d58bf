/*
 * Runs the selections that command dialogs offer (officers, cities and other objects) and builds
 * the picture lists and value panels those dialogs show. The pick functions turn ids into objects
 * and meet in RunCommandPick, which hands them to the selection engine and copies the flags back
 * on a confirmation. Extras such as the first officer tab, the city relation and the remembered
 * view travel through file-level variables: a caller sets one just before the pick, and the pick
 * takes it and resets it. That hand-over makes the order of calls matter, because a setting left
 * behind would reach the next pick.
 */
#include "strategy/commands/command_picks.h"

#include <algorithm>

#include "info/city_columns.h"
#include "info/image_list_types.h"
#include "info/list_context.h"
#include "info/person_columns.h"
#include "info/pick_state.h"
#include "info/selection_flow.h"
#include "ovgl/system.h"
#include "platform/ring_string_buffer.h"
#include "ui/text/text_area.h"
#include "ui/view/dialog.h"
#include "ui/widget/dialog_controls.h"
#include "ui/widget/param_view.h"
#include "world/city.h"
#include "world/person.h"
#include "world/sort.h"

namespace {

constexpr int kPanelStyleWidth = 236;
constexpr ParamViewStyle kPanelStyle{8, 90, 0, 100, 136, 1, 0}; // the value ends at the panel's edge
constexpr int kLabelCellWidth = 10;                             // a half-width cell of the labels' text style
// The value column keeps at least this width however long the label is. With kPanelStyle's 136 a
// label can therefore gain at most 40 pixels.
constexpr int kLeastValueWidth = 96;

int s_officerPickPage = kOfficerPageMain;
int s_cityPickRelation = kCityPickAlone;
CityPickNarration s_cityPickNarration;
CommandPickView* s_pickView = nullptr;

} // namespace

namespace {

constexpr ImageListColumnSpec kNameColumn{0, -1};

// Makes the list of type List in a block of the dialog's allocator (make builds it there), puts it
// in the content view and gives its buttons the balloon kind.
template <class List, class Make> CImageListCtrl* PlaceImageList(CQorvuDialog& dialog, int balloonKind, Make make)
{
    // Without an allocator or content view nothing is built, and callers get null. The block is
    // sized for the concrete List, while the result is handled through the base class from here
    // on.
    ovgl::IMemoryAllocator* allocator = dialog.m_setup.allocator;
    CView* parent = dialog.m_contentView;
    if (parent == nullptr || allocator == nullptr) {
        return nullptr;
    }
    void* block = allocator->AllocAligned(sizeof(List), alignof(List), &ovgl::kProgramRecord);
    if (block == nullptr) {
        return nullptr;
    }
    CImageListCtrl* list = make(block, dialog.m_setup.priority + 4, parent, allocator);
    // The constructor was given parent, but the link is cleared so that the list reaches AddChild
    // unattached. MakePanel does the same.
    list->m_parent = nullptr;
    parent->AddChild(list);
    list->SetButtonsBalloonKind(balloonKind);
    list->RefreshButtons();
    return list;
}

} // namespace

CImageListCtrl* MakeOfficerImageList(CQorvuDialog& dialog, const FieldPoint& at, int count, int capacity,
                                     PickItem* items, int selectionMode, int visibleCount, int balloonKind,
                                     const ImageListColumnSpec* first, const ImageListColumnSpec* second, int markMode)
{
    // A null first falls back to the name column, while second is passed on as a pointer and may
    // stay null.
    return PlaceImageList<CPersonImageListCtrl>(
        dialog, balloonKind, [&](void* block, uint32_t priority, CView* parent, ovgl::IMemoryAllocator* allocator) {
            return new (block) CPersonImageListCtrl(priority, at, count, capacity, items, selectionMode,
                                                    first != nullptr ? *first : kNameColumn, visibleCount, markMode,
                                                    parent, allocator, second);
        });
}

CImageListCtrl* MakeItemImageList(CQorvuDialog& dialog, const FieldPoint& at, int count, PickItem* items,
                                  int selectionMode, int visibleCount, int balloonKind)
{
    return PlaceImageList<CItemImageListCtrl>(
        dialog, balloonKind, [&](void* block, uint32_t priority, CView* parent, ovgl::IMemoryAllocator* allocator) {
            return new (block) CItemImageListCtrl(priority, at, count, items, selectionMode, kNameColumn,
                                                  ImageListColumnSpec{}, visibleCount, parent, allocator);
        });
}

CImageListCtrl* MakeCityImageList(CQorvuDialog& dialog, const FieldPoint& at, int count, PickItem* items,
                                  int balloonKind)
{
    return PlaceImageList<CCityImageListCtrl>(
        dialog, balloonKind, [&](void* block, uint32_t priority, CView* parent, ovgl::IMemoryAllocator* allocator) {
            return new (block)
                CCityImageListCtrl(priority, at, count, items, kNameColumn, ImageListColumnSpec{}, parent, allocator);
        });
}

int GetOfficerPageForAbility(int abilityKind)
{
    // Relies on the four ability pages being numbered in a row from kOfficerPageLeadership: kind 2
    // gives 6 + 2 = 8, the intelligence page. Kinds outside 0 to 3 get the general pages.
    return abilityKind >= 0 && abilityKind <= 3 ? kOfficerPageLeadership + abilityKind : kOfficerPageMain;
}

void SetOfficerPickPage(int sparePage)
{
    s_officerPickPage = sparePage;
}

const void* TakeOfficerPickPages()
{
    // The setting is read before it is reset, so one call uses it up. Asking again for the same
    // pick would give the general pages.
    const ListColumnPage* spare = GetPersonSparePage(s_officerPickPage);
    s_officerPickPage = kOfficerPageMain;
    return spare != nullptr ? SetPersonCommandPage(spare) : nullptr;
}

const char* NumberText(int value)
{
    // The text lies in the shared scratch ring, so show or copy it soon instead of keeping the
    // pointer.
    return FormatScratchString(GetScratchRing(), "%d", value);
}

CParamView2* MakePanel(CQorvuDialog& dialog, CView* parent, int index, const Rect& at, const ParamViewStyle& style,
                       const char* label)
{
    CParamView2* panel = parent != nullptr ? MakeView<CParamView2>(dialog.m_setup.allocator) : nullptr;
    if (panel == nullptr) {
        return nullptr;
    }
    // The index becomes part of the view id, so panels made for one dialog need different indexes
    // to have different ids.
    panel->Create(at, dialog.m_setup.allocator, dialog.m_setup.idBase + 0x200 + index, dialog.m_setup.priority + 4,
                  style, parent);
    panel->SetLabelText(label);
    panel->m_parent = nullptr;
    parent->AddChild(panel);
    return panel;
}

void MakePanels(CQorvuDialog& dialog, CView* parent, CParamView2** panels, const char* const* labels, int count,
                int top)
{
    // A filled first entry means that the row already exists, which makes repeated calls harmless.
    // The array must therefore start out null, and be cleared again once its panels are freed.
    if (parent == nullptr || panels[0] != nullptr) {
        return;
    }
    for (int n = 0; n < count; ++n) {
        // Panels stand 240 apart and 36 high, four to a row: number 5 lies at x = 24 + 1 * 240 =
        // 264 and y = top + 36.
        const Rect at{24 + (n % 4) * (kPanelStyleWidth + 4), top + (n / 4) * 36, kPanelStyleWidth, 36};
        // A label longer than its column takes room from the right-aligned value: wrapped, its
        // second line was cut by the panel and left a stray piece of a glyph.
        ParamViewStyle style = kPanelStyle;
        // The upper bound must not be negative, or std::clamp has no defined result; keep the
        // style's value width at kLeastValueWidth or more.
        const int grow = std::clamp(CountTextChars(labels[n]) * kLabelCellWidth - style.labelWidth, 0,
                                    style.valueWidth - kLeastValueWidth);
        style.labelWidth += grow;
        // The value starts later by exactly the width it loses, so its right edge stays at the
        // panel's edge.
        style.valueX += grow;
        style.valueWidth -= grow;
        panels[n] = MakePanel(dialog, parent, n, at, style, labels[n]);
    }
}

void SetPanel(CParamView2* panel, const char* text)
{
    // MakePanel may have returned null, so a dialog can fill its panels without checking each one.
    if (panel != nullptr) {
        panel->SetValueText(text);
    }
}

namespace {

// Distance in priority between a dialog and the list opened over it; kCommandListLayer is used
// when there is no owner to measure from.
constexpr uint32_t kCommandListLayerStep = 4096;
constexpr uint32_t kCommandListLayer = 0x60000;

} // namespace

int32_t RunCommandPick(CView* owner, int32_t startMode, int32_t typeCode, CObject* const* objects,
                       const int32_t* enabled, int32_t* selected, int32_t count, int32_t maximum)
{
    // This return comes before any of the pending settings is taken, which is why the callers that
    // set a view or a relation also clear it themselves.
    if (count <= 0 || objects == nullptr || selected == nullptr) {
        return -1;
    }
    auto* items = new PickItem[size_t(count)];
    for (int32_t i = 0; i < count; ++i) {
        // The engine works on these copies and the caller's flags stay as they were until a
        // confirmation. Without an enabled array each line can be chosen.
        items[i] = PickItem{objects[i], enabled != nullptr ? enabled[i] : 1, selected[i]};
    }
    PickState* state = new PickState;
    ResetPickState(*state);
    // The map offers the list beside it; a dialog's own pick offers the map from the list too.
    CommandPickView* view = TakeCommandPickView();
    state->mapPickAllowed = startMode == kPickModeMap || view != nullptr ? 1 : 0;
    // Taken for city picks alone; a pick of another type leaves the relation where it is. The
    // officer pages below are taken whatever the type, so a tab set for officers is used up by the
    // very next pick.
    const int relation = typeCode == kCommandPickCities ? TakeCityPickRelation() : kCityPickAlone;
    state->balloonRelation = relation;
    // An officer list shows the first tab its dialog chose; the setting never outlives this pick.
    const void* officerPages = TakeOfficerPickPages();
    // A city picked from a source city leads with the months to it: the 関連 page of the city name
    // alone said nothing of the cities offered.
    const void* pages = typeCode == kCommandPickOfficers      ? officerPages
                        : relation == kCityPickTransportTurns ? GetCityCommandPagesWith(kCityTransportTurnsPage)
                        : relation == kCityPickCommandTurns   ? GetCityCommandPagesWith(kCityCommandTurnsPage)
                                                              : nullptr;
    // The list lies above the dialog it is picked for (layer 0 put it under the dialog's plates).
    const uint32_t layer = owner != nullptr ? owner->m_priority + kCommandListLayerStep : kCommandListLayer;
    // A pick of several lists with check marks, which gives the list its decide button: with only
    // the close button the ticked lines were lost unless one was double-clicked.
    const int32_t listStyle = maximum > 1 ? 1 : 0;
    const int32_t chosen = RunSelectionFlow(owner, *state, startMode, typeCode, items, uint32_t(count), 0, maximum,
                                            listStyle, pages, layer, 2, nullptr, nullptr, -1, -1, nullptr, -1);
    // A confirmation with nothing chosen comes back as count, which also passes this test, so
    // cleared flags are written back too. A cancel leaves selected untouched.
    if (chosen >= 0) {
        for (int32_t i = 0; i < count; ++i) {
            selected[i] = items[i].selected;
        }
    }
    // Done after a cancel as well, and before state is deleted: the view the player left is
    // remembered either way.
    if (view != nullptr) {
        view->startMode = state->shownMode == kPickModeMap ? kCommandPickOnMap : kCommandPickOnList;
    }
    delete state;
    delete[] items;
    return chosen;
}

int PickPersons(CView* owner, int startMode, const int32_t* ids, const int32_t* enabled, int32_t* selected, int count,
                int maximum)
{
    if (count <= 0) {
        return 0;
    }
    // The pointer array has a fixed size and starts out null, and count is cut to it. Flags beyond
    // the cap are neither shown nor written.
    auto* objects = new CObject*[kCommandPickCap]();
    count = std::min(count, kCommandPickCap);
    for (int i = 0; i < count; ++i) {
        objects[i] = GetPerson(ids[i]);
    }
    const int chosen =
        RunCommandPick(owner, startMode, kCommandPickOfficers, objects, enabled, selected, count, maximum);
    delete[] objects;
    // Confirming with nobody chosen counts as 1 as well, so read selected to learn who was picked.
    // An empty list gives 0, the same as a cancel.
    return chosen >= 0 ? 1 : 0;
}

int PickObjects(CView* owner, int startMode, int typeCode, CObject* const* objects, const int32_t* enabled,
                int32_t* selected, int count, int maximum)
{
    if (count <= 0) {
        return -1;
    }
    const int32_t chosen = RunCommandPick(owner, startMode, typeCode, objects, enabled, selected, count, maximum);
    // With three objects the answers 0 to 2 are indexes, and 3, confirmed with none chosen,
    // becomes -1 like a cancel. In that case selected has still been updated.
    return chosen >= 0 && chosen < count ? chosen : -1;
}

namespace {

// The pick hook's answer: -1 cancelled, count confirmed with none chosen, else the chosen index.
int PickCityAnswer(CView* owner, int startMode, const int32_t* cities, const int32_t* enabledFlags, int32_t* selected,
                   int count)
{
    if (count <= 0) {
        return -1;
    }
    CObject* objects[kCityCount] = {};
    int32_t enabled[kCityCount] = {};
    // The arrays hold kCityCount entries, so a longer list is cut. The answer for none chosen is
    // this cut count, not the one the caller passed.
    count = std::min(count, kCityCount);
    for (int i = 0; i < count; ++i) {
        objects[i] = GetCity(cities[i]);
        enabled[i] = enabledFlags != nullptr ? (enabledFlags[i] != 0 ? 1 : 0) : 1;
    }
    const int32_t chosen = RunCommandPick(owner, startMode, kCommandPickCities, objects, enabled, selected, count, 1);
    return chosen < 0 ? -1 : std::min(chosen, count);
}

int PickCityWithFlags(CView* owner, int startMode, const int32_t* cities, const int32_t* enabledFlags,
                      int32_t* selected, int count)
{
    const int chosen = PickCityAnswer(owner, startMode, cities, enabledFlags, selected, count);
    // Applies the same cut as PickCityAnswer; compared with the uncut count, a confirmation
    // without a city would pass for an index.
    return chosen < std::min(count, kCityCount) ? chosen : -1;
}

} // namespace

int PickCity(CView* owner, int startMode, const int32_t* cities, int32_t* selected, int count)
{
    return PickCityWithFlags(owner, startMode, cities, nullptr, selected, count);
}

int PickCityOrNone(CView* owner, int startMode, const int32_t* cities, int32_t* selected, int count)
{
    return PickCityAnswer(owner, startMode, cities, nullptr, selected, count);
}

CommandPickView* TakeCommandPickView()
{
    CommandPickView* view = s_pickView;
    s_pickView = nullptr;
    return view;
}

int PickCityOrNoneIn(CView* owner, CommandPickView& view, const int32_t* cities, int32_t* selected, int count)
{
    // The view reaches RunCommandPick through s_pickView, and its startMode is passed on as the
    // engine's start mode. The kCommandPickOn values must therefore agree with the engine's modes.
    s_pickView = &view;
    const int chosen = PickCityOrNone(owner, view.startMode, cities, selected, count);
    s_pickView = nullptr; // a hook that never asked must not hand it to the next pick
    return chosen;
}

int PickObjectsIn(CView* owner, CommandPickView& view, int typeCode, CObject* const* objects, const int32_t* enabled,
                  int32_t* selected, int count, int maximum)
{
    s_pickView = &view;
    const int chosen = PickObjects(owner, view.startMode, typeCode, objects, enabled, selected, count, maximum);
    // RunCommandPick normally takes the pointer, but PickObjects returns before it on an empty
    // list. Without this line the next pick would write into a view that may be gone.
    s_pickView = nullptr;
    return chosen;
}

int PickCityFrom(CView* owner, int startMode, int sourceCity, CityPickRelation relation, const int32_t* cities,
                 int32_t* selected, int count)
{
    return PickCityAmong(owner, startMode, sourceCity, relation, cities, nullptr, selected, count, {});
}

int PickCityAmong(CView* owner, int startMode, int sourceCity, CityPickRelation relation, const int32_t* cities,
                  const int32_t* enabled, int32_t* selected, int count, CityPickNarration narration)
{
    SelectionContext& context = GetSelectionContext();
    CCity* source = GetCity(sourceCity);
    // The subject, relation, narration and origin must be in place before the pick starts, because
    // the list and map read them while it runs. An unknown source city turns the relation off.
    context.contextObject = source;
    context.contextTypeCode = source != nullptr ? kPickTypeCities : -1;
    s_cityPickRelation = source != nullptr ? relation : kCityPickAlone;
    s_cityPickNarration = narration;
    // The list's 実行期間 columns measure from the source city; nothing else set it, so they stood empty.
    const int previousOrigin = GetCommandOriginCity();
    // A pick without a relation clears the origin to -1 while it runs, so columns measured from a
    // source city do not use an older one.
    SetCommandOriginCity(source != nullptr && relation != kCityPickAlone ? sourceCity : -1);
    const int chosen = PickCityWithFlags(owner, startMode, cities, enabled, selected, count);
    // The origin goes back to its earlier value, while the other settings go back to none. The
    // relation is cleared here too because an empty list ends the pick before anyone takes it.
    SetCommandOriginCity(previousOrigin);
    s_cityPickNarration = {};
    s_cityPickRelation = kCityPickAlone;
    context.contextObject = nullptr;
    context.contextTypeCode = -1;
    return chosen;
}

const char* GetCityPickNarration(int city)
{
    // Outside a PickCityAmong call the text function is null and the answer is null. The context
    // pointer is handed over as it came and must live as long as the pick.
    return s_cityPickNarration.text != nullptr ? s_cityPickNarration.text(city, s_cityPickNarration.context) : nullptr;
}

int TakeCityPickRelation()
{
    const int relation = s_cityPickRelation;
    s_cityPickRelation = kCityPickAlone;
    return relation;
}

int CopySelected(const int32_t* ids, const int32_t* selected, int count, int32_t* out, int capacity)
{
    int n = 0;
    // Stops without notice once out is full. The ids 4, 7, 9 with flags 1, 0, 1 give 4, 9 and the
    // result 2; with capacity 1 they give 4 and the result 1.
    for (int i = 0; i < count && n < capacity; ++i) {
        if (selected[i] != 0) {
            out[n++] = ids[i];
        }
    }
    return n;
}

void SortOfficers(int count, int32_t* ids, std::initializer_list<int> keys, std::initializer_list<int> orders)
{
    if (count >= 2) {
        // The number of keys is the length used for both lists, so orders needs at least one entry
        // per key.
        SortPersonIds(count, ids, keys.begin(), orders.begin(), int(keys.size()), -1, nullptr);
    }
}
