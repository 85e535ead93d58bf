#pragma once

#include <cstdint>

namespace ovgl {
class IMemoryAllocator;
}

class CObject;

// One candidate of a selection.
struct PickItem {
    CObject* object = nullptr;
    int32_t enabled = 1;  // 0 shows the line but refuses it
    int32_t selected = 0; // set for the chosen line(s)
};
void InitPickItem(PickItem& item);

constexpr int kPickLevelCount = 256; // entry d for level d; entry 0 stays empty
constexpr int kPickTextBytes = 128;

// Presentation modes of a selection run.
enum PickMode : int32_t {
    kPickModeList = 0,
    kPickModeMap = 1,
    kPickModeForceMap = 2,
    kPickModeListToForceMap = 3,
    kPickModeDetails = 4,
};

// What the open presentation reports through SetPickResult.
enum PickResult : int32_t {
    kPickResultNone = -1,
    kPickResultConfirm = 0,
    kPickResultCancel = 1,
    kPickResultSubList = 2,
    kPickResultBack = 3,
    kPickResultShowList = 4,
    kPickResultShowMap = 5,
    kPickResultShowForceMap = 6,
    kPickResultShowDetails = 7,
    kPickResultBackFromDetails = 8,
    kPickResultExtraConfirm = 9,
};

// Type codes of the kinds a selection or list shows.
enum : int {
    kPickTypeUnits = 24,
    kPickTypeCities = 28,
    kPickTypeCorps = 35,
    kPickTypeForces = 43,
    kPickTypeTroopTypes = 52,
    kPickTypeHisaku = 58,
    kPickTypeItems = 61,
    kPickTypeKingdoms = 66,
    kPickTypeMatchHistory = 74,
    kPickTypeCardOfficers = 76,
    kPickTypeOfficers = 78,
    kPickTypeRanks = 81,
    kPickTypeResults = 82, // the only list with a title of its own
    kPickTypeSkills = 91,
    kPickTypeTactics = 92,
    kPickTypeTechniques = 98,
    kPickTypePetitions = 107, // the list of title message 107
};

// What a details window hands back to the selection when it closes; the selection decides the
// next step from it.
constexpr int32_t kDetailsNoAction = 5;
struct DetailsOutcome {
    int32_t opened = 0;                // 0: no window (no object on the row, or a kind without one)
    int32_t row = -1;                  // the row it ended on
    int32_t action = kDetailsNoAction; // 0-4: the action button that closed it
    int32_t leave = 0;                 // 1: the player left the whole selection
};

// The caller's state of a selection run: per-level tables, the mode, the result and the option words.
struct PickState {
    ovgl::IMemoryAllocator* itemAllocator = nullptr;
    int32_t typeCodes[kPickLevelCount] = {};
    CObject* parentObjects[kPickLevelCount] = {};
    int32_t cursors[kPickLevelCount] = {};
    int32_t detailsOptions[kPickLevelCount] = {};
    int32_t tabIndexes[kPickLevelCount] = {};
    int32_t shownAsList[kPickLevelCount] = {};
    int32_t presetIndexes[kPickLevelCount] = {};
    int32_t nextTypeCode = -1;
    int32_t depth = 0;
    int32_t reserved[3] = {};
    int32_t mode = kPickModeList;
    int32_t resultCode = kPickResultNone;
    int32_t shownMode = 0;
    int32_t mapPickAllowed = 0;
    // Option words (a) to (p).
    int32_t optionReserved = 0;
    int32_t overOwner = 0;
    int32_t frameButtonsOff = 0;
    int32_t tabButtonOff = 0;
    int32_t typeDialogIds = 0;
    int32_t mask = 0;
    int32_t detailsArgument = 0;
    int32_t presetFlag = 0;
    int32_t alternateHisakuList = 0;
    int32_t bestAchievements = 0;
    int32_t positionalCopyBack = 0;
    int32_t tabRestored = 0;
    // (m): the list leaves out its select-all and select-none buttons; (n) to (p) reserved.
    int32_t selectAllHidden = 0;
    int32_t optionsReserved[3] = {};
    // Numbers (a) to (g).
    int32_t subjectCorps = -1;
    // What the region map's city balloon shows: -1 or 0 the city alone, 1 the transport turns and 2
    // the command turns between the subject city and the city.
    int32_t balloonRelation = 0;
    int32_t extraConfirmKind = -1;
    int32_t backdropId = 300;
    int32_t panelKind = -1;
    int32_t panelValue = 0;
    int32_t panelValue2 = 0;
    char texts[3][kPickTextBytes] = {};
    int (*summaryCallbacks[3])(void* listWindow) = {};
    void (*buttonHook)(void* argument, void* button, int index) = nullptr; // PickButtonHook
    void* buttonHookArg = nullptr;
};

// Resets the option words, numbers, texts, callbacks and hook; leaves the levels, depth, mode, result,
// the item allocator and the hook's argument alone.
void ResetPickState(PickState& state);
// Sets the preset flag, clears every preset index and stores level 1's preset as the index of the
// first item holding object (none when absent).
void SetPickInitialSelection(PickState& state, uint32_t count, const CObject* object, const PickItem* items);
// Copies text into the list text, cut to fit its 128 bytes (never split inside a two-byte character).
void SetPickListText(PickState& state, const char* text);
// The first item with its selected flag set, or none (also for a null array).
PickItem* FindFirstSelectedItem(uint32_t count, PickItem* items);

// The one selection context: the active run's state, the dialog-id stack and the last list tab.
constexpr int kDialogIdStackSize = 32;
struct SelectionContext {
    PickState* active = nullptr;
    int32_t dialogIdCount = 0;
    int32_t dialogIds[kDialogIdStackSize] = {};
    CObject* contextObject = nullptr;
    int32_t contextTypeCode = -1;
    int32_t lastTab = 0;
};
SelectionContext& GetSelectionContext();
// The row a card stack's middle card picked last; the dialogs that read it set it back (-1 after
// InitSelectionContext).
int32_t& LastPickedIndex();
// Start-up (and tests): no active state, an empty stack with every id -1, no context object.
void InitSelectionContext();

// Dialog-id stack: a push beyond 32 ids and the removal of an id not stored are ignored; a removal
// takes the topmost occurrence.
void PushDialogId(int32_t id);
void RemoveDialogId(int32_t id);
int32_t GetTopDialogId();
void PushOrRemoveDialogId(int32_t id, int push);
void PushTypeDialogId(int push, int32_t typeCode);
int32_t GetTypeDialogId(int32_t typeCode); // -1 for a type without one

// Read through the active run's state; outside a run they give the defaults shown.
int SetPickResult(int32_t code);    // 1 when stored; 0 with no run
int IsMapPickAvailable();           // map allowed and the level's type 28, 35 or 43; 0
int IsListStretched();              // 0
int IsPickFrameButtonsOff();        // 0
int IsPickTabButtonOff();           // 0
int IsPickSelectAllHidden();        // 0
int IsPickBareFrame();              // 0: over the owner with the frame buttons off, no plates
int IsPickMaskActive();             // 0
int IsPickBestAchievements();       // 0
int IsPickTabRestored();            // 0
int32_t GetPickSubjectCorps();      // -1
int32_t GetPickExtraConfirmKind();  // -1
int32_t GetListBackgroundPicture(); // 300
int32_t GetPickPanelKind();         // -1
int32_t GetPickPanelValue();        // 0
int32_t GetPickPanelValue2();       // 0
int32_t GetPickTypeCode();          // -1 (level 1's while the depth is below 1)
int32_t GetPickPresetIndex();       // 0
void SetPickPresetIndex(int32_t index);
int32_t GetPickDepth(); // 0
// The hook offered each button a pick makes (a region-map city button with its city), and its
// argument: null, null.
using PickButtonHook = void (*)(void* argument, void* button, int index);
PickButtonHook GetPickButtonHook();
void* GetPickButtonHookArg();
const char* GetPickListText(); // ""
// The three summary callbacks: the list window's decide, close and extra buttons ask them (with the
// list) whether they are enabled; null: no say.
using PickSummaryCallback = int (*)(void* listWindow);
PickSummaryCallback GetPickSummaryCallbackA();
PickSummaryCallback GetPickSummaryCallbackB();
PickSummaryCallback GetPickSummaryCallbackC();
