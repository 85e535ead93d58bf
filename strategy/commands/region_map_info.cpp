/*
 * Builds the texts of the region map's information panel and its colour legend. The modes share
 * one array of rows: a table gives each mode its range, and the fill functions write to the same
 * row numbers. InitRegionMapPanel resets the panel and writes the labels, then FillRegionMapPanel
 * clears the old values and writes those of one city. FillOverviewStrategyRows has to come after
 * that, because the clearing wipes its rows. Formatted text is made in the shared scratch ring and
 * copied into the panel's own buffers. The legend is independent of the panel.
 */
#include "strategy/commands/region_map_info.h"

#include <cstring>

#include "platform/ring_string_buffer.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/game_data.h"
#include "world/person.h"
#include "world/reference_tables.h"
#include "world/rules/items_growth.h"

namespace {

// Both first and last belong to the block.
struct Block {
    int mode, tab, first, last;
};

// The ranges follow one another from row 0 to 65 and index kLabels. The fill functions use the
// same numbers as literals (9, 20, 31, 42, 51, 62), so a row added to one block means shifting the
// later blocks, the labels and those literals together. Cities and Organisation share rows 0 to 8.
constexpr Block kBlocks[] = {
    {kRegionMapCities, 0, 0, 8},     {kRegionMapOrganisation, 0, 0, 8}, {kRegionMapForces, 0, 9, 19},
    {kRegionMapCorps, 0, 20, 30},    {kRegionMapDiplomacy, 0, 31, 41},  {kRegionMapHisakuArea, 0, 42, 50},
    {kRegionMapOverview, 0, 51, 61}, {kRegionMapOverview, 1, 62, 65},
};

// clang-format off
const char* const kLabels[kRegionMapRowCount] = {
    "都市", "勢力", "太守", "武将", "兵力", "衝車", "投石", "防御", "特徴",
    "勢力", "名声", "都市", "現役", "兵力", "金", "兵糧", "心証", "関係", "要請勢力", "要請目標",
    "軍団", "勢力", "都市", "現役", "兵力", "金", "兵糧", "攻略方針", "攻略目標", "輸送方針", "輸送目標",
    "勢力", "名声", "都市", "現役", "兵力", "金", "兵糧", "心証", "関係", "要請勢力", "要請目標",
    "都市", "勢力", "太守", "現役", "兵力", "衝車", "投石", "防御", "特徴",
    "都市", "勢力", "太守", "発動中秘策", "", "", "", "", "", "", "",
    "勢力", "君主都市", "発動中秘策", "残り期間",
    "",
};
// clang-format on

// The legend's bright colour of a corps position 0..3.
uint32_t CorpsLegendColour(int slot)
{
    static const uint32_t kColours[4] = {0xFF162336, 0xFF301510, 0xFF352F10, 0xFF1D2F16};
    // A fifth corps or a negative position gets 0 instead of reading past the table.
    return slot >= 0 && slot < 4 ? kColours[slot] : 0;
}

// Indexed by the policy numbers 0 to 2; FillCorps checks the range before using either table.
const char* const kAttackPolicies[3] = {"任意攻略", "指定攻略", "攻略禁止"};
const char* const kTransportPolicies[3] = {"任意輸送", "指定輸送", "輸送禁止"};

// Copies text into a buffer of the given size, cuts it if needed and terminates it. Null becomes
// an empty string, which lets the name helpers below return null for "nothing to show". The size
// must be at least 1.
void Put(char* out, int size, const char* text)
{
    if (text == nullptr) {
        out[0] = '\0';
        return;
    }
    // Whole characters only: a cut through a two-byte character would leave half of it.
    int n = 0;
    while (text[n] != '\0') {
        const unsigned char c = static_cast<unsigned char>(text[n]);
        // These are the lead byte ranges of Shift-JIS. A lead byte right before the terminator
        // counts as one byte, so that the loop does not step over the end of the string.
        const int width = ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) && text[n + 1] != '\0' ? 2 : 1;
        // One byte is kept for the terminator. With a size of 8 and four two-byte characters,
        // three fit (n = 6); the fourth would need 6 + 2 = 8, more than 7, and is dropped whole.
        if (n + width > size - 1) {
            break;
        }
        n += width;
    }
    std::memcpy(out, text, size_t(n));
    out[n] = '\0';
}

void SetValue(RegionMapPanel* panel, int row, const char* text)
{
    Put(panel->rows[row].value, int(sizeof(panel->rows[row].value)), text);
}

// The scratch string is copied into the row at once, so later reuse of the ring does not disturb
// it.
void SetNumber(RegionMapPanel* panel, int row, int value)
{
    SetValue(panel, row, FormatScratchString(GetScratchRing(), "%d", value));
}

// Null for a missing or invalid force, which SetValue turns into an empty row.
const char* RulerName(const CForce* force)
{
    return force != nullptr && force->IsValid() ? force->GetRulerFullName() : nullptr;
}

const char* CityName(int city)
{
    const CCity* c = GetCity(city);
    return c != nullptr ? c->GetName() : nullptr;
}

// An invalid force counts as none, so callers need to test for null alone.
CForce* ForceOfCity(const CCity* city)
{
    CForce* force = city != nullptr ? GetForce(city->GetForceIndex()) : nullptr;
    return force != nullptr && force->IsValid() ? force : nullptr;
}

// The defence value with a percent sign, or "－" for a city without walls.
const char* DefenceText(const CCity* city)
{
    const int rate = city->GetDefenseRate();
    return rate > 0 ? FormatScratchString(GetScratchRing(), "%d%%", rate) : "－";
}

// Writes nine rows from the given first row: 0 for the city modes, 42 for the strategy area, whose
// labels stand in the same order. Only the city modes ask for badges.
void FillCity(RegionMapPanel* panel, int first, const CCity* city, bool badges)
{
    const CPerson* governor = GetPerson(city->GetGovernorId());
    SetValue(panel, first + 0, city->GetName());
    SetValue(panel, first + 1, RulerName(ForceOfCity(city)));
    SetValue(panel, first + 2, governor != nullptr ? governor->GetFullName() : nullptr);
    SetNumber(panel, first + 3, city->GetPersonCount(kCityListServing));
    SetNumber(panel, first + 4, city->GetTroops());
    SetNumber(panel, first + 5, city->GetRams());
    SetNumber(panel, first + 6, city->GetCatapults());
    SetValue(panel, first + 7, DefenceText(city));
    const CCityType* type = GetCityTypeTable()->GetCityType(city->GetCityType());
    if (type == nullptr) {
        return; // no type: no features, no badges
    }
    SetValue(panel, first + 8, type->GetName());
    if (!badges) {
        return;
    }
    int frontLine = 0;
    int effective = 0;
    // The call fills two results; the badge uses the first.
    city->GetFrontLineState(&frontLine, &effective);
    const CPerson* emperor = GetPerson(GetGameData()->GetEmperorId());
    panel->badges.capital = city->GetCityFlag() != 0;
    panel->badges.frontLine = frontLine != 0;
    panel->badges.cutOff = city->IsIsolated();
    // The badge follows the emperor's present city, so it moves when he does.
    panel->badges.emperor = emperor != nullptr && emperor->GetCityIndex() == city->GetIndex();
}

// The rows of a force seen from another force (the player's, or the one last picked).
void FillForce(RegionMapPanel* panel, int first, const CForce* force, const CForce* viewer, bool relationsNeedViewer)
{
    // Eleven rows in one layout, written from row 9 for the forces mode and from row 31 for
    // diplomacy.
    SetValue(panel, first + 0, RulerName(force));
    SetNumber(panel, first + 1, force->GetFame());
    SetNumber(panel, first + 2, force->CountCities());
    SetNumber(panel, first + 3, force->CountActiveOfficers());
    SetNumber(panel, first + 4, force->GetTotalTroops());
    SetNumber(panel, first + 5, force->GetGold());
    SetNumber(panel, first + 6, force->GetFood());
    // Rows 7 and 8 of the block describe a relation and stay empty when there is no viewer.
    if (viewer != nullptr) {
        const int v = viewer->GetIndex();
        if (force == viewer) {
            SetValue(panel, first + 7, "-");
        } else {
            // A viewer index outside the range of forces shows 0 rather than being used for the
            // lookup.
            SetNumber(panel, first + 7, v >= 0 && v < kForceCount ? force->GetImpression(v) : 0);
        }
        // An alliance takes precedence over a ceasefire, so one relation is shown even if both
        // have months left. With neither, the row stays empty.
        if (force->GetAllianceMonths(v) > 0) {
            SetValue(panel, first + 8,
                     FormatScratchString(GetScratchRing(), "%s %s%d", "同盟", "期間", force->GetAllianceMonths(v)));
        } else if (force->GetCeasefireMonths(v) > 0) {
            SetValue(panel, first + 8,
                     FormatScratchString(GetScratchRing(), "%s %s%d", "停戦", "期間", force->GetCeasefireMonths(v)));
        }
    }
    // Here the two modes differ: the forces mode without a player hides the request rows as well,
    // while diplomacy shows them even if no viewer was picked.
    if (relationsNeedViewer && viewer == nullptr) {
        return;
    }
    // The months field is signed: 0 or less means no request is running.
    int months = force->GetRequestMonths();
    // Reads the value as a signed number of seven bits: 63 stays 63, 64 becomes -64 and 127
    // becomes -1.
    months = months >= 64 ? months - 128 : months;
    if (months >= 1) {
        SetValue(panel, first + 9, RulerName(GetForce(force->GetRequestAddressee())));
        // The target's name is replaced by an empty string when there is none, since %s must not
        // be given a null pointer.
        SetValue(panel, first + 10,
                 FormatScratchString(
                     GetScratchRing(), "%s %s%d",
                     CityName(force->GetRequestTarget()) != nullptr ? CityName(force->GetRequestTarget()) : "", "期間",
                     months));
    }
}

// Shows the corps that holds the given city, in rows 20 to 30. Without a corps or a valid force
// the rows keep the empty values set by the caller.
void FillCorps(RegionMapPanel* panel, const CCity* city)
{
    const CDistrict* corps = GetDistrict(city->GetDistrictIndex());
    const CForce* force = corps != nullptr ? GetForce(corps->GetForceIndex()) : nullptr;
    if (force == nullptr || !force->IsValid()) {
        return;
    }
    int active = 0;
    int troops = 0;
    // The city list ends with a null pointer, so the walk needs no count. Officers and troops are
    // summed over the cities of the corps.
    for (CCity* const* c = corps->GetCities(); *c != nullptr; ++c) {
        active += (*c)->GetPersonCount(kCityListServing);
        troops += (*c)->GetTroops();
    }
    SetValue(panel, 20, FormatScratchString(GetScratchRing(), "%s軍団", corps->GetCommanderFullName()));
    SetValue(panel, 21, RulerName(force));
    SetNumber(panel, 22, corps->GetCityCount());
    SetNumber(panel, 23, active);
    SetNumber(panel, 24, troops);
    SetNumber(panel, 25, corps->GetGold());
    SetNumber(panel, 26, corps->GetFood());
    const int attack = corps->GetAttackPolicy();
    const int transport = corps->GetTransportPolicy();
    // A policy outside 0 to 2 leaves the row empty. The targets are shown whatever the policy is,
    // and an unresolved one gives an empty row.
    SetValue(panel, 27, attack >= 0 && attack < 3 ? kAttackPolicies[attack] : "");
    SetValue(panel, 28, CityName(corps->GetAttackTarget()));
    SetValue(panel, 29, transport >= 0 && transport < 3 ? kTransportPolicies[transport] : "");
    SetValue(panel, 30, CityName(corps->GetTransportTarget()));
}

} // namespace

// Returns 1 and the row range of a mode, or 0 with both outputs untouched, so callers must preset
// them. The tab is compared for the overview alone; other modes ignore it.
int GetRegionMapRowBlock(int mode, int tab, int* first, int* last)
{
    for (const Block& b : kBlocks) {
        if (b.mode == mode && (mode != kRegionMapOverview || b.tab == tab)) {
            *first = b.first;
            *last = b.last;
            return 1;
        }
    }
    return 0;
}

// Starts the panel afresh for a mode: labels in that mode's rows, and the strategy's name as
// heading in the strategy area mode. Call it when mode, tab or shown strategy changes, since
// FillRegionMapPanel does not write the fixed labels.
void InitRegionMapPanel(RegionMapPanel* panel, int mode, int tab, int shownHisaku)
{
    *panel = RegionMapPanel();
    int first = 0;
    // With last below first the loop does not run, so a mode without a block gets an empty panel.
    int last = -1;
    GetRegionMapRowBlock(mode, tab, &first, &last);
    for (int row = first; row <= last; ++row) {
        Put(panel->rows[row].label, int(sizeof(panel->rows[row].label)), kLabels[row]);
    }
    if (mode == kRegionMapHisakuArea) {
        const CHisaku* hisaku = GetHisakuTable()->GetHisaku(shownHisaku);
        Put(panel->heading, int(sizeof(panel->heading)), hisaku != nullptr ? hisaku->GetName() : "");
    }
}

// Refreshes the values for one city within a mode already set up. pickedCity matters in the
// diplomacy mode alone, where its force is the one the relations are seen from.
void FillRegionMapPanel(RegionMapPanel* panel, int mode, int tab, int cityIndex, int pickedCity)
{
    // The fill functions skip rows that have no data, so without this the previous city's values
    // would remain there.
    for (RegionMapRow& row : panel->rows) {
        row.value[0] = '\0';
    }
    // These labels are not fixed: FillOverviewStrategyRows writes ruler names into its icon rows,
    // and old names would otherwise stay.
    for (int row = 55; row <= 61; ++row) {
        panel->rows[row].label[0] = '\0';
    }
    // The strategy area's heading was written by InitRegionMapPanel and has to survive; the other
    // modes start without one.
    if (mode != kRegionMapHisakuArea) {
        panel->heading[0] = '\0';
    }
    panel->badges = RegionMapBadges();
    // -1 marks an icon place as unused.
    for (int& force : panel->iconForce) {
        force = -1;
    }
    const CCity* city = GetCity(cityIndex);
    // Tested after the clearing, so an unknown city leaves an empty panel and not the last one
    // shown.
    if (city == nullptr) {
        return;
    }
    const CForce* force = ForceOfCity(city);
    switch (mode) {
    case kRegionMapForces:
        if (force != nullptr) {
            CForce* player = GetPlayerForce();
            // An invalid player force is passed as null, which leaves the relation and request
            // rows empty.
            FillForce(panel, 9, force, player != nullptr && player->IsValid() ? player : nullptr, true);
        }
        break;
    case kRegionMapCorps:
        FillCorps(panel, city);
        break;
    case kRegionMapDiplomacy:
        if (force != nullptr) {
            // Without a resolvable picked city the force's own figures still appear, but there is
            // no relation and no heading.
            const CForce* viewer = ForceOfCity(GetCity(pickedCity));
            FillForce(panel, 31, force, viewer, false);
            if (viewer != nullptr) {
                const char* army = FormatScratchString(GetScratchRing(), "%s軍", viewer->GetRulerFullName());
                // The second format reads the first result from the same ring, so that ring must
                // hold at least two live strings.
                Put(panel->heading, int(sizeof(panel->heading)),
                    FormatScratchString(GetScratchRing(), "%sの外交関係", army));
            }
        }
        break;
    case kRegionMapCities:
    case kRegionMapOrganisation:
        FillCity(panel, 0, city, true);
        break;
    case kRegionMapHisakuArea:
        FillCity(panel, 42, city, false);
        break;
    case kRegionMapOverview:
        // Fills three rows and leaves those of the active strategies to FillOverviewStrategyRows.
        if (tab == 0) {
            const CPerson* governor = GetPerson(city->GetGovernorId());
            SetValue(panel, 51, city->GetName());
            SetValue(panel, 52, RulerName(force));
            SetValue(panel, 53, governor != nullptr ? governor->GetFullName() : nullptr);
        } else if (force != nullptr) {
            const CPerson* ruler = GetPerson(force->GetRulerId());
            SetValue(panel, 62, RulerName(force));
            // The city in which the ruler stands at present, looked up through the person and not
            // through the force.
            SetValue(panel, 63, ruler != nullptr ? CityName(ruler->GetCityIndex()) : nullptr);
            const CHisaku* active = GetHisakuTable()->GetHisaku(force->GetActiveHisaku());
            // A strategy needs months left to be shown; at 0 both rows stay empty.
            if (active != nullptr && force->GetActiveHisakuMonths() > 0) {
                SetValue(panel, 64, active->GetName());
                SetNumber(panel, 65, force->GetActiveHisakuMonths());
            }
        }
        break;
    default:
        break;
    }
}

// Lists the active strategies of the marked cities' forces, one row per city in index order.
// markedCities must hold kCityCount entries, where nonzero means marked.
void FillOverviewStrategyRows(RegionMapPanel* panel, const int32_t* markedCities)
{
    if (panel == nullptr || markedCities == nullptr) {
        return;
    }
    // Counted beforehand, because the overflow row needs the total before the second pass reaches
    // the end.
    int marked = 0;
    for (int c = 0; c < kCityCount; ++c) {
        marked += markedCities[c] != 0 ? 1 : 0;
    }
    int k = 0;
    for (int c = 0; c < kCityCount; ++c) {
        if (markedCities[c] == 0) {
            continue;
        }
        // The last row is first filled normally and then overwritten once another marked city
        // turns up. With seven places and nine marked cities that have an active strategy, the
        // eighth arrives at k = 7 and the row shows 9 - 6 = 3.
        if (k == kRegionMapOverviewIconCount) {
            // More than fit: the last row counts those beyond the first six.
            const int last = kRegionMapFirstIconRow + kRegionMapOverviewIconCount - 1;
            panel->rows[last].label[0] = '\0';
            SetValue(
                panel, last,
                FormatScratchString(GetScratchRing(), "他%2d%s", marked - (kRegionMapOverviewIconCount - 1), "秘策"));
            panel->iconForce[kRegionMapOverviewIconCount - 1] = -1;
            break;
        }
        const CForce* force = ForceOfCity(GetCity(c));
        const CHisaku* active = force != nullptr ? GetHisakuTable()->GetHisaku(force->GetActiveHisaku()) : nullptr;
        // Such a city takes no row: k stays as it is, so the filled rows have no gaps.
        if (active == nullptr) {
            continue;
        }
        const int row = kRegionMapFirstIconRow + k;
        Put(panel->rows[row].label, int(sizeof(panel->rows[row].label)), RulerName(force));
        SetValue(panel, row, active->GetName());
        panel->iconForce[k] = force->GetIndex();
        ++k;
    }
}

// Resets the legend first, so for a mode without one it returns 0 and leaves an empty legend.
int BuildRegionMapLegend(int mode, RegionMapLegend* legend)
{
    *legend = RegionMapLegend();
    struct Entry {
        const char* label;
        int first, second;
        uint32_t colour;
    };
    const char* kind = nullptr;
    if (mode == kRegionMapCorps) {
        kind = "軍団";
        // In the force's own corps order (the ruler's first): the colours go by that position.
        const CForce* player = GetPlayerForce();
        int corpsCount = 0;
        CDistrict* const* list = player != nullptr ? player->GetDistricts(&corpsCount) : nullptr;
        // A null list ends the loop at once, so without a player force the legend keeps its frame
        // and title but has no rows.
        for (int d = 0; list != nullptr && d < corpsCount && legend->rowCount < kRegionMapLegendRowCap; ++d) {
            const CDistrict* corps = list[d];
            if (corps == nullptr) {
                continue;
            }
            // The row number counts the corps actually listed, not d, so a null entry leaves no
            // gap and does not use up a colour.
            RegionMapLegendRow& row = legend->rows[legend->rowCount];
            Put(row.label, int(sizeof(row.label)), corps->GetCommanderFullName());
            row.firstImage = 1090;
            row.secondImage = 1089;
            row.colour = CorpsLegendColour(legend->rowCount);
            ++legend->rowCount;
        }
        legend->separators = 3; // below rows 0 to 2, whatever the number of corps
        legend->width = 152;
        legend->height = 152;
    } else if (mode == kRegionMapDiplomacy || mode == kRegionMapHisakuArea || mode == kRegionMapOverview) {
        static const Entry kDiplomacy[] = {{"同盟", 1090, 1089, 0x401A2F3F},
                                           {"停戦", 1090, 1089, 0x40313112},
                                           {"連合標的", 1092, 1091, 0x40171428},
                                           {"連合加盟", 1088, 1087, 0x40240F15}};
        static const Entry kEffects[] = {{"良効果", 1090, 1089, 0x401E2939}, {"悪効果", 1090, 1089, 0x40301810}};
        const bool diplomacy = mode == kRegionMapDiplomacy;
        kind = diplomacy ? "外交" : "効果";
        const Entry* entries = diplomacy ? kDiplomacy : kEffects;
        // Must match the length of the table chosen above, because the loop below reads that many
        // entries.
        legend->rowCount = diplomacy ? 4 : 2;
        for (int k = 0; k < legend->rowCount; ++k) {
            Put(legend->rows[k].label, int(sizeof(legend->rows[k].label)), entries[k].label);
            legend->rows[k].firstImage = entries[k].first;
            legend->rows[k].secondImage = entries[k].second;
            legend->rows[k].colour = entries[k].colour;
        }
        // One line between neighbouring rows: 3 for diplomacy, 1 for the effects.
        legend->separators = legend->rowCount - 1;
        legend->width = 152;
        legend->height = diplomacy ? 152 : 92;
    } else {
        return 0;
    }
    // The kind is set in both branches that reach this point. Diplomacy, for example, gives
    // "外交凡例".
    Put(legend->title, int(sizeof(legend->title)), FormatScratchString(GetScratchRing(), "%s%s", kind, "凡例"));
    return 1;
}
