/*
 * Keeps the one selection context of the program and gives the open windows access to the active
 * run through it. The context only points to the caller's PickState, so the getters read live
 * values, and with no active run they fall back to fixed defaults. Values kept per level are read
 * at the current depth through CurrentLevel. The context also holds a small stack of dialog ids,
 * which exists apart from any run, while the functions that take a PickState work on it directly,
 * active or not.
 */
#include "info/pick_state.h"

#include <cstring>

namespace {

// GetSelectionContext hands this out by reference, so callers can set active themselves. The state
// it points to is not owned here and must outlive its time as the active one.
SelectionContext s_context;

struct TypeDialogId {
    int32_t typeCode;
    int32_t dialogId;
};
// The first numbers are kPickType codes, such as 28 for cities and 78 for officers. A type without
// a row, such as 24 for units, has no dialog id.
constexpr TypeDialogId kTypeDialogIds[] = {
    {28, 30}, {35, 29}, {43, 28}, {52, 34}, {58, 36}, {61, 32}, {78, 31}, {81, 33}, {92, 35},
};

// The level whose values the getters read: the current one, level 1 before the run has gone deeper.
int CurrentLevel(const PickState& state)
{
    // Depth 0 gives level 1, depth 3 gives level 3, and a depth of 256 or more gives level 1
    // again, so the result always fits the per-level arrays and never names the empty entry 0.
    return state.depth >= 1 && state.depth < kPickLevelCount ? state.depth : 1;
}

} // namespace

void InitPickItem(PickItem& item)
{
    item = PickItem();
}

// Call it before SetPickInitialSelection and SetPickListText: it clears the preset flag and the
// list text that those two set. The preset indexes themselves survive it.
void ResetPickState(PickState& state)
{
    state.shownMode = 0;
    state.mapPickAllowed = 0;
    state.optionReserved = state.overOwner = state.frameButtonsOff = state.tabButtonOff = 0;
    state.typeDialogIds = state.mask = state.detailsArgument = state.presetFlag = 0;
    state.alternateHisakuList = state.bestAchievements = state.positionalCopyBack = state.tabRestored = 0;
    state.selectAllHidden = 0;
    for (int32_t& word : state.optionsReserved) {
        word = 0;
    }
    for (int32_t& word : state.reserved) {
        word = 0;
    }
    state.subjectCorps = -1;
    state.balloonRelation = 0;
    state.extraConfirmKind = -1;
    // From here on, the numbers other than 0 match the defaults that the getters give outside a
    // run, such as 300 for the backdrop.
    state.backdropId = 300;
    state.panelKind = -1;
    state.panelValue = state.panelValue2 = 0;
    std::memset(state.texts, 0, sizeof state.texts);
    for (auto& callback : state.summaryCallbacks) {
        callback = nullptr;
    }
    state.buttonHook = nullptr;
}

void SetPickInitialSelection(PickState& state, uint32_t count, const CObject* object, const PickItem* items)
{
    state.presetFlag = 1;
    // Clears the presets of deeper levels too, so none is left from an earlier run.
    for (int32_t& index : state.presetIndexes) {
        index = 0;
    }
    for (uint32_t i = 0; items != nullptr && i < count; ++i) {
        if (items[i].object == object) {
            // Level 1 is the level the getters read until the run goes deeper. With duplicates the
            // first match wins. An absent object leaves the 0 set above, which is also the index
            // of the first row.
            state.presetIndexes[1] = int32_t(i);
            return;
        }
    }
}

// The text is taken as Shift_JIS, whose lead bytes are 0x81-0x9F and 0xE0-0xFC. It goes into
// texts[2], the entry GetPickListText returns; a null text leaves just the terminator.
void SetPickListText(PickState& state, const char* text)
{
    char* out = state.texts[2];
    size_t n = 0;
    while (text != nullptr && text[n] != '\0' && n + 1 < size_t(kPickTextBytes)) {
        // Without the unsigned cast, bytes from 0x80 up would be negative where char is signed,
        // and no lead byte would be recognised.
        const unsigned char lead = static_cast<unsigned char>(text[n]);
        const bool twoBytes = (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC);
        // A pair at n = 125 fills bytes 125 and 126 and leaves 127 for the terminator; at n = 126
        // it would take that last byte, so the copy stops. A lead byte right before the end of the
        // text is dropped as well.
        if (twoBytes && (text[n + 1] == '\0' || n + 2 >= size_t(kPickTextBytes))) {
            break; // a character that does not fit whole is left out
        }
        out[n] = text[n];
        if (twoBytes) {
            out[n + 1] = text[n + 1];
            ++n;
        }
        ++n;
    }
    out[n] = '\0';
}

PickItem* FindFirstSelectedItem(uint32_t count, PickItem* items)
{
    for (uint32_t i = 0; items != nullptr && i < count; ++i) {
        if (items[i].selected != 0) {
            return &items[i];
        }
    }
    return nullptr;
}

SelectionContext& GetSelectionContext()
{
    return s_context;
}

// Returns a reference so that callers can write the row as well as read it. It lives outside
// SelectionContext, which is why InitSelectionContext resets it separately.
int32_t& LastPickedIndex()
{
    static int32_t s_lastPicked = -1;
    return s_lastPicked;
}

void InitSelectionContext()
{
    s_context = SelectionContext();
    LastPickedIndex() = -1;
    // The assignment above leaves the ids at 0, which is not the mark for an empty slot.
    for (int32_t& id : s_context.dialogIds) {
        id = -1;
    }
}

void PushDialogId(int32_t id)
{
    // The 32nd id goes into slot 31; with the stack full, the caller is not told that the id was
    // dropped.
    if (s_context.dialogIdCount < kDialogIdStackSize) {
        s_context.dialogIds[s_context.dialogIdCount++] = id;
    }
}

void RemoveDialogId(int32_t id)
{
    // Searches from the top down, so an id pushed twice loses its later entry first.
    for (int i = s_context.dialogIdCount - 1; i >= 0; --i) {
        if (s_context.dialogIds[i] != id) {
            continue;
        }
        // Closes the gap so that the order of the others stays: removing 30 from 30, 34, 30, 29
        // leaves 30, 34, 29, and the freed fourth slot becomes -1.
        for (int j = i; j + 1 < s_context.dialogIdCount; ++j) {
            s_context.dialogIds[j] = s_context.dialogIds[j + 1];
        }
        s_context.dialogIds[--s_context.dialogIdCount] = -1;
        return;
    }
}

int32_t GetTopDialogId()
{
    return s_context.dialogIdCount > 0 ? s_context.dialogIds[s_context.dialogIdCount - 1] : -1;
}

void PushOrRemoveDialogId(int32_t id, int push)
{
    if (push != 0) {
        PushDialogId(id);
    } else {
        RemoveDialogId(id);
    }
}

int32_t GetTypeDialogId(int32_t typeCode)
{
    for (const TypeDialogId& entry : kTypeDialogIds) {
        if (entry.typeCode == typeCode) {
            return entry.dialogId;
        }
    }
    return -1;
}

// Types without a dialog id are passed over for both push and removal, so paired calls with the
// same type leave the stack balanced.
void PushTypeDialogId(int push, int32_t typeCode)
{
    const int32_t id = GetTypeDialogId(typeCode);
    if (id != -1) {
        PushOrRemoveDialogId(id, push);
    }
}

int SetPickResult(int32_t code)
{
    if (s_context.active == nullptr) {
        return 0;
    }
    // Only the last code is kept; a second call overwrites the first.
    s_context.active->resultCode = code;
    return 1;
}

int IsMapPickAvailable()
{
    const PickState* s = s_context.active;
    if (s == nullptr || s->mapPickAllowed == 0) {
        return 0;
    }
    // The type of the current level decides, so a run that starts on cities and goes down to
    // officers at level 2 loses the map there, even with mapPickAllowed set.
    const int32_t type = s->typeCodes[CurrentLevel(*s)];
    return type == kPickTypeCities || type == kPickTypeCorps || type == kPickTypeForces ? 1 : 0;
}

int IsListStretched()
{
    // This and the similar getters below return the option word as stored, not reduced to 0 or 1.
    return s_context.active != nullptr ? s_context.active->overOwner : 0;
}

int IsPickFrameButtonsOff()
{
    return s_context.active != nullptr ? s_context.active->frameButtonsOff : 0;
}

int IsPickTabButtonOff()
{
    return s_context.active != nullptr ? s_context.active->tabButtonOff : 0;
}

int IsPickSelectAllHidden()
{
    return s_context.active != nullptr ? s_context.active->selectAllHidden : 0;
}

int IsPickBareFrame()
{
    return s_context.active != nullptr ? s_context.active->frameButtonsOff : 0;
}

int IsPickMaskActive()
{
    return s_context.active != nullptr ? s_context.active->mask : 0;
}

int IsPickBestAchievements()
{
    return s_context.active != nullptr ? s_context.active->bestAchievements : 0;
}

int IsPickTabRestored()
{
    return s_context.active != nullptr ? s_context.active->tabRestored : 0;
}

int32_t GetPickSubjectCorps()
{
    return s_context.active != nullptr ? s_context.active->subjectCorps : -1;
}

int32_t GetPickExtraConfirmKind()
{
    return s_context.active != nullptr ? s_context.active->extraConfirmKind : -1;
}

int32_t GetListBackgroundPicture()
{
    return s_context.active != nullptr ? s_context.active->backdropId : 300;
}

int32_t GetPickPanelKind()
{
    return s_context.active != nullptr ? s_context.active->panelKind : -1;
}

int32_t GetPickPanelValue()
{
    return s_context.active != nullptr ? s_context.active->panelValue : 0;
}

int32_t GetPickPanelValue2()
{
    return s_context.active != nullptr ? s_context.active->panelValue2 : 0;
}

int32_t GetPickTypeCode()
{
    return s_context.active != nullptr ? s_context.active->typeCodes[CurrentLevel(*s_context.active)] : -1;
}

int32_t GetPickPresetIndex()
{
    return s_context.active != nullptr ? s_context.active->presetIndexes[CurrentLevel(*s_context.active)] : 0;
}

// Writes the same slot that GetPickPresetIndex reads, so a change made at one level does not touch
// the others. Without a run the index is dropped.
void SetPickPresetIndex(int32_t index)
{
    if (s_context.active != nullptr) {
        s_context.active->presetIndexes[CurrentLevel(*s_context.active)] = index;
    }
}

int32_t GetPickDepth()
{
    return s_context.active != nullptr ? s_context.active->depth : 0;
}

PickButtonHook GetPickButtonHook()
{
    return s_context.active != nullptr ? s_context.active->buttonHook : nullptr;
}

void* GetPickButtonHookArg()
{
    return s_context.active != nullptr ? s_context.active->buttonHookArg : nullptr;
}

const char* GetPickListText()
{
    // During a run this points into the state's own buffer, so a later SetPickListText changes the
    // text behind it.
    return s_context.active != nullptr ? s_context.active->texts[2] : "";
}

PickSummaryCallback GetPickSummaryCallbackA()
{
    // For all three callbacks, null can mean no active run as well as a run that set none.
    return s_context.active != nullptr ? s_context.active->summaryCallbacks[0] : nullptr;
}

PickSummaryCallback GetPickSummaryCallbackB()
{
    return s_context.active != nullptr ? s_context.active->summaryCallbacks[1] : nullptr;
}

PickSummaryCallback GetPickSummaryCallbackC()
{
    return s_context.active != nullptr ? s_context.active->summaryCallbacks[2] : nullptr;
}
