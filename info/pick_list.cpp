/*
 * Opens the list window that fits a type code and returns what its creator returns. RunListPick
 * records the tab, settles the column pages (the caller's, else those of GetDefaultListColumns,
 * else a default named where the window is created) and then calls a creator of the type's own or
 * falls through to kPlainLists, whose types share one generic window. PickState supplies the item
 * allocator, and for officers and hisaku its option words choose between variants of the window.
 */
#include "info/pick_list.h"

#include "info/battle_unit_columns.h"
#include "info/city_columns.h"
#include "info/corps_columns.h"
#include "info/force_columns.h"
#include "info/heika_columns.h"
#include "info/hisaku_columns.h"
#include "info/item_columns.h"
#include "info/kingdom_columns.h"
#include "info/list_window_create.h"
#include "info/online_card_columns.h"
#include "info/person_columns.h"
#include "info/petition_columns.h"
#include "info/rank_columns.h"
#include "info/result_columns.h"
#include "info/skill_columns.h"
#include "info/special_list_bases.h"
#include "info/tactics_columns.h"
#include "info/technique_columns.h"
#include "platform/err_log_file.h"
#include "platform/ring_string_buffer.h"

namespace {

// Both constants go only to CreateListWindow at the end of RunListPick; the creators called from
// the switch take no such arguments.
constexpr int kNoImagePanel = 8;
constexpr int kRowHeight = 32;

// PlainList::pages takes no argument while GetCardPages needs a page set, so this wrapper fixes
// the set to kHistory.
const ListColumnPage* GetHistoryPages()
{
    return GetCardPages(CardPageSet::kHistory);
}

// The lists built on the plain list window: the column table of the kind and its pages.
struct PlainList {
    // Compared only after the switch in RunListPick has found no case, so a type that has a case
    // there never reaches this table.
    int32_t type;
    ListColumnGetter getColumn;
    // Holds the function and not its result, because the page getters are not constexpr and could
    // not be called in the constexpr table below. It is called only when neither the caller nor
    // GetDefaultListColumns gave pages.
    const ListColumnPage* (*pages)();
};
constexpr PlainList kPlainLists[] = {
    {kPickTypeTroopTypes, GetHeikaColumn, GetHeikaInfoPages},
    {kPickTypeKingdoms, GetKingdomColumn, GetKingdomPages},
    {kPickTypeSkills, GetSkillColumn, GetSkillPages},
    {kPickTypeMatchHistory, GetHistoryColumn, GetHistoryPages},
    {kPickTypePetitions, GetPetitionColumn, GetPetitionPages},
};

} // namespace

// The result is untyped but points to a ListColumnPage array, and RunListPick casts it back to
// that. Cities and corps get their command pages, the other four types their info pages. A type
// added here no longer reaches its own fallback in RunListPick.
const void* GetDefaultListColumns(int32_t typeCode)
{
    switch (typeCode) {
    case kPickTypeCities:
        return GetCityCommandPages();
    case kPickTypeCorps:
        return GetCorpsCommandPages();
    case kPickTypeForces:
        return GetForceInfoPages();
    case kPickTypeItems:
        return GetItemInfoPages();
    case kPickTypeOfficers:
        return GetPersonInfoPages();
    case kPickTypeRanks:
        return GetRankInfoPages();
    default:
        return nullptr;
    }
}

int32_t RunListPick(PickState& state, int32_t typeCode, PickItem* items, uint32_t count, int32_t minimum,
                    int32_t maximum, int32_t listStyle, int32_t frameKind, int32_t tabIndex, uint32_t windowFlags,
                    const void* columnViews, CView* owner)
{
    // Stored before the type is looked at, so the context's tab changes even when no window opens
    // and the result is -1.
    GetSelectionContext().lastTab = tabIndex;
    // The cast is unchecked: a non-null columnViews must point to an array of ListColumnPage.
    const auto* pages = static_cast<const ListColumnPage*>(columnViews);
    // Pages can still be null after this, for example for kPickTypeUnits, which is why such cases
    // name a fallback of their own.
    if (pages == nullptr) {
        pages = static_cast<const ListColumnPage*>(GetDefaultListColumns(typeCode));
    }
    ovgl::IMemoryAllocator* allocator = state.itemAllocator;
    const int layer = int(windowFlags);
    switch (typeCode) {
    case kPickTypeOfficers:
        // The masked officers are the achievements' list, with the share of those met above it.
        if (state.mask != 0) {
            // The mask alone chooses this window; both officer lists take the same pages, whether
            // given or default.
            return CreatePersonJissekiListBaseWindow(pages, items, count, minimum, maximum, listStyle, owner, layer,
                                                     frameKind, allocator);
        }
        return CreatePersonListWindow(pages, items, count, minimum, maximum, listStyle, owner, layer, frameKind,
                                      allocator, nullptr);
    case kPickTypeHisaku:
        // Tested before the mask, so when both words are set the status list wins and the mask has
        // no effect on the choice.
        if (state.alternateHisakuList != 0) {
            return CreateHisakuStatusListWindow(pages != nullptr ? pages : GetHisakuInfoPages(), items, count, minimum,
                                                maximum, listStyle, owner, layer, frameKind, allocator);
        }
        if (state.mask != 0) {
            // This variant falls back to the record pages, where the other two hisaku lists fall
            // back to the info pages.
            return CreateHisakuJissekiListBaseWindow(pages != nullptr ? pages : GetHisakuRecordPages(), items, count,
                                                     minimum, maximum, listStyle, owner, layer, frameKind, allocator);
        }
        return CreateHisakuListWindow(pages != nullptr ? pages : GetHisakuInfoPages(), items, count, minimum, maximum,
                                      listStyle, owner, layer, frameKind, allocator);
    case kPickTypeUnits:
        return CreateUnitListWindow(pages != nullptr ? pages : GetBattleUnitPages(), items, count, minimum, maximum,
                                    listStyle, owner, layer, frameKind, allocator);
    case kPickTypeTechniques:
        return CreateTechniqueListWindow(pages != nullptr ? pages : GetTechniquePages(), items, count, minimum, maximum,
                                         listStyle, owner, layer, frameKind, allocator);
    case kPickTypeResults:
        return CreateResultListBaseWindow(pages != nullptr ? pages : GetResultPages(), items, count, minimum, maximum,
                                          listStyle, owner, layer, frameKind, allocator);
    case kPickTypeCardOfficers:
        return CreateNetUserCardListBaseWindow(pages != nullptr ? pages : GetCardPages(CardPageSet::kPicker), items,
                                               count, minimum, maximum, listStyle, owner, layer, frameKind, allocator);
    case kPickTypeCities:
        // No fallback is needed for cities, corps, forces, items and ranks, since
        // GetDefaultListColumns has an entry for each of them.
        return CreateCityListWindow(pages, items, count, minimum, maximum, listStyle, owner, layer, frameKind,
                                    allocator);
    case kPickTypeCorps:
        return CreateCorpsListWindow(pages, items, count, minimum, maximum, listStyle, owner, layer, frameKind,
                                     allocator);
    case kPickTypeForces:
        return CreateForceListWindow(pages, items, count, minimum, maximum, listStyle, owner, layer, frameKind,
                                     allocator);
    case kPickTypeItems:
        return CreateItemListWindow(pages, items, count, minimum, maximum, listStyle, owner, layer, frameKind,
                                    allocator);
    case kPickTypeRanks: // the rank list shows style 3 as 4
        return CreateRankListWindow(pages, items, count, minimum, maximum, listStyle == 3 ? 4 : listStyle, owner, layer,
                                    frameKind, allocator);
    case kPickTypeTactics:
        return CreateTacticsListWindow(pages != nullptr ? pages : GetTacticsInfoPages(), items, count, minimum, maximum,
                                       listStyle, owner, layer, frameKind, allocator);
    default:
        break;
    }
    // Serves the types without a case above. For example, kPickTypeSkills (91) matches the third
    // row and opens with GetSkillColumn and, without given pages, GetSkillPages.
    for (const PlainList& list : kPlainLists) {
        if (list.type == typeCode) {
            return CreateListWindow(pages != nullptr ? pages : list.pages(), items, count, minimum, maximum, listStyle,
                                    owner, list.getColumn, kNoImagePanel, layer, frameKind, allocator, kRowHeight,
                                    nullptr);
        }
    }
    // Reached when neither the switch nor the table knows the type; given pages make no difference
    // here, and the items are left untouched.
    LogLine(FormatScratchString(GetScratchRing(), "selection: type %d has no list window yet\n", int(typeCode)));
    return -1;
}
