/*
 * Runs the region map as a modal dialog in which forces, corps or cities are picked, relations are
 * looked at, or the reach of strategies is shown. The pick functions spread the caller's list over
 * a table with one slot per index, RunRegionMapDialog copies that table into the dialog's records,
 * the map view edits the records, and after the modal loop the flags travel back the same way.
 * Around the map the dialog builds rows, legend, card and buttons, and refills them when the
 * hovered or clicked city changes. The strategy on show is file-level state that the panel and the
 * card both read.
 */
#include "strategy/commands/middle_map_dialog.h"

#include <algorithm>

#include "blit/surface.h"
#include "info/pick_state.h"
#include "platform/err_log_file.h"
#include "platform/ring_string_buffer.h"
#include "strategy/commands/command_picks.h"
#include "strategy/commands/hisaku_use.h"
#include "ui/draw/button_images.h"
#include "ui/draw/draw_utils.h"
#include "ui/draw/hisaku_card.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/sprite_manager.h"
#include "ui/text/display_text_style.h"
#include "ui/text/text_area.h"
#include "ui/view/modal_loop.h"
#include "ui/widget/dialog_controls.h"
#include "ui/widget/group_button.h"
#include "ui/widget/image_button.h"
#include "ui/widget/param_view.h"
#include "ui/widget/str_button.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/force_colors.h"
#include "world/game_data.h"
#include "world/person.h"
#include "world/reference_tables.h"
#include "world/rules/items_growth.h"

namespace {

// Where the parts sit inside the dialog's 1024 x 422 content view.
constexpr int kMapX = 12;
constexpr int kMapY = 5;
constexpr int kPanelX = 684;
constexpr int kPanelTop = 8;
constexpr int kRowPitch = 30;
constexpr int kRowHeight = 30;
// 684 + 328 = 1012, which leaves 12 pixels to the right edge, the same margin as the map has on
// the left.
constexpr int kWidePanelWidth = 328;
// 684 + 164 = 848: a narrow row ends exactly where the legend's column begins.
constexpr int kNarrowPanelWidth = 164;
// The legend's column; the effect legend stands at y 343 of the screen, under the card.
constexpr int kLegendX = 848;
constexpr int kDialogTop = 79;
// 343 - 79 = 264 in content coordinates. The card ends at 38 + 220 = 258, so six pixels stay free
// between the two.
constexpr int kEffectLegendY = 343 - kDialogTop;
// The strategy's card above the effect legend, at the card's proportions.
constexpr Rect kCardRect{842, 38, 164, 220};
constexpr Rect kSwitchButtonRect{kPanelX, 372, 160, 44};
constexpr int kSwitchButtonGroup = 832;
constexpr int kDialogHeight = 422;
constexpr int kAreaDialogId = 12;
constexpr int kFirstLateRow = 42; // rows from here take ids from idBase + 256

constexpr int kLegendImageSet = 85;
constexpr int kLegendFrameSet = 70;
constexpr int kLegendFrameFirst = 735;
constexpr int kLegendFrameLast = 743;
constexpr int kLegendTextSet = 50;
constexpr int kSeparatorFirst = 636;
constexpr int kSeparatorLast = 638;

// The image sets that must be held while the badges are drawn; CreateBadges lets them go again at
// its end.
constexpr int kBadgeSets[] = {35, 41, 43, 85};
constexpr int kBadgeWidth = 58;
constexpr int kBadgeHeight = 28;
constexpr int kEmperorBadgeWidth = 48;
constexpr int kEmperorImage = 1086;
constexpr uint32_t kNeutralBadgeTint = 0x40404040;
struct BadgeLook {
    const char* word;
    int first, last;
};
// Indexed by badge number. The emperor badge has a picture instead of a word, so it must keep the
// number after these three.
constexpr BadgeLook kBadgeLooks[3] = {{"州都", 569, 577}, {"前線", 515, 523}, {"分断", 587, 595}};

// The overview's tabs sit under the panel, clear of the legend.
constexpr Rect kTabsRect{kPanelX, 384, 168, 36};
// Index 0 is the city tab and 1 the force tab, the same numbers as m_tab and m_tabs use.
constexpr int kTabGroups[2] = {374, 398};
constexpr const char* kTabCaptions[2] = {"都市", "勢力"};
constexpr int kIconImage = 1096;
constexpr int kIconSize = 20;

// -1 with kind 0 means that no strategy is shown. Both outlive the dialog, so a later one starts
// with the last value unless it is set or reset.
int s_shownHisaku = -1;
int s_shownKind = 0;

bool IsCity(int city)
{
    // The cast turns a negative index into a very large number, so one comparison rejects -1 as
    // well as kCityCount and above.
    return unsigned(city) < unsigned(kCityCount);
}

// A picked object's index in its own table: forces, districts and cities are picked here.
int ObjectId(const CObject* object)
{
    // Callers test the result against the table range, so -1 for a null, unbound or foreign object
    // makes them skip the entry instead of writing outside the table.
    if (object == nullptr || !object->IsBound()) {
        return -1;
    }
    if (const auto* force = dynamic_cast<const CForce*>(object)) {
        return force->GetIndex();
    }
    if (const auto* district = dynamic_cast<const CDistrict*>(object)) {
        return district->GetIndex();
    }
    if (const auto* city = dynamic_cast<const CCity*>(object)) {
        return city->GetIndex();
    }
    return -1;
}

// PanelWidthAt asks this before it makes room for a legend. A mode that draws a legend but is
// missing here would get full-width rows running under the box.
bool HasLegend(int mode)
{
    return mode == kRegionMapCorps || mode == kRegionMapDiplomacy || mode == kRegionMapHisakuArea ||
           mode == kRegionMapOverview;
}

bool ForceHasActiveHisaku(const CForce* force)
{
    // Having a number is not enough: the force must be valid and its active strategy must have an
    // entry in the strategy table.
    return force != nullptr && force->IsValid() && GetHisakuTable()->GetHisaku(force->GetActiveHisaku()) != nullptr;
}

// Null when the city is missing. The force returned may still be invalid, so users test IsValid
// before they read its strategy.
const CForce* ForceOfCityIndex(int city)
{
    const CCity* c = GetCity(city);
    return c != nullptr ? GetForce(c->GetForceIndex()) : nullptr;
}

// The overview's colours where no single strategy is chosen: every city of a force that has one.
void FillReachedColours(uint32_t* colours)
{
    for (int c = 0; c < kCityCount; ++c) {
        colours[c] = ForceHasActiveHisaku(ForceOfCityIndex(c)) ? kOverviewReachedTint : kRegionMapHiddenTint;
    }
}

bool HasHeading(int mode)
{
    return mode == kRegionMapDiplomacy || mode == kRegionMapHisakuArea;
}

bool HasBadges(int mode)
{
    return mode == kRegionMapCities || mode == kRegionMapOrganisation;
}

// Builds a table of kCityCount slots in which slot i stands for object i, then lays the caller's
// flags over it. If the list's first entry is force 7, its flags land in items[7]. The count
// limits the list alone; items must have room for kCityCount entries whatever the count is.
template <class Lookup> void FillPickItems(const PickItem* list, PickItem* items, uint32_t count, Lookup lookup)
{
    // A separate pass, because the next loop can return early and the slots behind that point must
    // still hold initialised values.
    for (int i = 0; i < kCityCount; ++i) {
        InitPickItem(items[i]);
    }
    for (int i = 0; i < kCityCount; ++i) {
        CObject* object = lookup(i);
        if (object == nullptr) {
            return; // the tables end here; the caller's flags are not applied
        }
        items[i] = PickItem{object, 0, 0};
    }
    // The list ends at its count or at its first null object, whichever comes first. An entry
    // whose index lies outside the table is skipped without ending the loop.
    for (uint32_t n = 0; list != nullptr && n < count && list[n].object != nullptr; ++n) {
        const int id = ObjectId(list[n].object);
        if (id >= 0 && id < kCityCount) {
            items[id].enabled = list[n].enabled != 0 ? 1 : 0;
            items[id].selected = list[n].selected != 0 ? 1 : 0;
        }
    }
}

// Returns a position in the list, not an object index. With entries 2 and 4 of five selected the
// result is 2; with none selected it is 5, one past the end, so a caller must compare with the
// count before using it.
int32_t FirstSelected(const PickItem* list, uint32_t count)
{
    for (uint32_t n = 0; n < count; ++n) {
        if (list[n].selected != 0) {
            return int32_t(n);
        }
    }
    return int32_t(count);
}

using ItemFiller = void (*)(const PickItem*, PickItem*, uint32_t);

// Shared body of the force, corps and city picks. The result is a list position, the count when
// the dialog was confirmed with nothing selected, or -1 for a cancel or a missing allocator.
int32_t PickOnRegionMap(ovgl::IMemoryAllocator* allocator, uint32_t count, PickItem* list, int32_t minimum,
                        int32_t maximum, int32_t buttonStyle, uint32_t priority, CView* owner, int mode,
                        ItemFiller fill)
{
    if (allocator == nullptr) {
        LogLine("region map: a pick without a surface to show it on");
        return -1;
    }
    // The setup and the dialog keep a plain pointer to this local table. That works because the
    // call below returns after the dialog has been deleted.
    PickItem items[kCityCount];
    fill(list, items, count);
    MiddleMapSetup setup;
    InitMiddleMapSetup(&setup);
    setup.priority = priority;
    setup.mode = mode;
    setup.items = items;
    setup.count = int32_t(count);
    setup.minimum = minimum;
    setup.maximum = maximum;
    setup.buttonStyle = buttonStyle;
    setup.spare = -1;
    const int32_t result = RunRegionMapDialog(allocator, owner, setup);
    CopyPickFlagsBack(list, items, count); // also after a cancel
    if (result != 1) {
        return -1;
    }
    return count == 0 ? 0 : FirstSelected(list, count);
}

} // namespace

void InitMiddleMapSetup(MiddleMapSetup* setup)
{
    if (setup != nullptr) {
        *setup = MiddleMapSetup();
    }
}

int GetRegionMapShownHisaku()
{
    return s_shownHisaku;
}

int GetRegionMapShownKind()
{
    return s_shownKind;
}

// A number without an entry in the strategy table is stored as -1, so readers need to test for a
// negative value and nothing more. Number and kind change together.
void SetRegionMapShownHisaku(int hisaku)
{
    const bool known = hisaku >= 0 && GetHisakuTable() != nullptr && GetHisakuTable()->GetHisaku(hisaku) != nullptr;
    s_shownHisaku = known ? hisaku : -1;
    s_shownKind = known ? kRegionMapShownHisakuKind : 0;
}

int ShowForceHisakuOnRegionMap(int force)
{
    const CForce* f = GetForce(force);
    SetRegionMapShownHisaku(f != nullptr ? f->GetActiveHisaku() : -1);
    // This is the value that was stored: -1 when the force is missing or its strategy is not in
    // the table.
    return s_shownHisaku;
}

void ResetRegionMapDialog()
{
    s_shownHisaku = -1;
    s_shownKind = 0;
}

// The three fillers differ in their lookup alone. They are plain functions so that PickOnRegionMap
// can take them as an ItemFiller. Forces and corps use the same city-sized table, with the index
// of the force or district as the slot.
void FillForcePickItems(const PickItem* list, PickItem* items, uint32_t count)
{
    FillPickItems(list, items, count, [](int i) -> CObject* { return GetForce(i); });
}

void FillCorpsPickItems(const PickItem* list, PickItem* items, uint32_t count)
{
    FillPickItems(list, items, count, [](int i) -> CObject* { return GetDistrict(i); });
}

void FillCityPickItems(const PickItem* list, PickItem* items, uint32_t count)
{
    FillPickItems(list, items, count, [](int i) -> CObject* { return GetCity(i); });
}

// The way back from FillPickItems: it walks the list under the same end rule and reads each flag
// from the slot of the object's index. The list's order and objects stay as they are, and entries
// outside the table keep their old flags.
void CopyPickFlagsBack(PickItem* list, const PickItem* items, uint32_t count)
{
    for (uint32_t n = 0; list != nullptr && n < count && list[n].object != nullptr; ++n) {
        const int id = ObjectId(list[n].object);
        if (id >= 0 && id < kCityCount) {
            list[n].enabled = items[id].enabled != 0 ? 1 : 0;
            list[n].selected = items[id].selected != 0 ? 1 : 0;
        }
    }
}

CMiddleMapDialog::~CMiddleMapDialog()
{
    // By the time the base destructor runs, calls no longer reach this class's overrides, so the
    // children built here have to be freed now. The qualified name states which version a
    // destructor would call anyway.
    CMiddleMapDialog::DetachSprites();
}

// Has to run before Open, which chooses the parts by mode and hands m_records to the map.
void CMiddleMapDialog::SetMapSetup(const MiddleMapSetup& setup)
{
    // Copies the pointers, not what they point to: the items and colour tables must stay alive as
    // long as the dialog does.
    m_mapSetup = setup;
    for (int i = 0; i < kCityCount; ++i) {
        m_records[i] = RegionPickRecord();
        if (setup.mode == kRegionMapHisakuArea) {
            // In this mode the object word carries a tint, not an address, and must not be cast
            // back to an object. Without colours the cities take the hidden tint but still count
            // as enabled.
            m_records[i].object = setup.colours != nullptr ? setup.colours[i] : kRegionMapHiddenTint;
            m_records[i].enabled = 1;
        } else if (setup.items != nullptr) {
            // Reads kCityCount items whatever setup.count says, so the caller's table must be that
            // long.
            m_records[i].object = reinterpret_cast<uintptr_t>(setup.items[i].object);
            m_records[i].enabled = setup.items[i].enabled;
            m_records[i].selected = setup.items[i].selected;
        }
    }
}

void CMiddleMapDialog::CopyItemsBack()
{
    // In the area mode the records hold tints and no pick, so there is nothing to give back.
    if (m_mapSetup.mode == kRegionMapHisakuArea || m_mapSetup.items == nullptr) {
        return;
    }
    for (int i = 0; i < kCityCount; ++i) {
        m_mapSetup.items[i].enabled = m_records[i].enabled;
        m_mapSetup.items[i].selected = m_records[i].selected;
    }
}

int CMiddleMapDialog::PanelX() const
{
    return kPanelX;
}

// Both the drawing of the box and the narrowing of the rows beside it take the position from here,
// so the two cannot drift apart.
Rect CMiddleMapDialog::LegendRect(const RegionMapLegend& legend) const
{
    const int mode = m_mapSetup.mode;
    const int height = m_contentView != nullptr ? m_contentView->m_h : kDialogHeight;
    // Outside the strategy modes the legend is centred on 40 percent of the height: with 422 that
    // is 168, so a legend 180 high would start at 168 - 90 = 78.
    const int y = mode == kRegionMapHisakuArea || mode == kRegionMapOverview ? kEffectLegendY
                                                                             : height * 40 / 100 - legend.height / 2;
    return Rect{kLegendX, y, legend.width, legend.height};
}

// Example for the area mode, with the card at y 38 to 258 and the legend from 264: the row at y 8
// ends at 38, merely touches the card and keeps 328. The row at 38 meets the card and gets 842 -
// 684 = 158. The row at 278 is past the card but beside the legend and gets 164.
int CMiddleMapDialog::PanelWidthAt(int y) const
{
    // A whole-width panel beside the legend cut four-character names in its 66-pixel values; only
    // the rows the legend or card stand beside are narrowed to the room left of them.
    const int mode = m_mapSetup.mode;
    const bool overviewCities = mode == kRegionMapOverview && m_tab == 0; // legend and card hidden
    // Room for the two possible neighbours, legend and card; a third one needs a larger array.
    Rect beside[2];
    int count = 0;
    RegionMapLegend legend;
    if (HasLegend(mode) && !overviewCities && BuildRegionMapLegend(mode, &legend) != 0) {
        beside[count++] = LegendRect(legend);
    }
    if ((mode == kRegionMapHisakuArea || mode == kRegionMapOverview) && !overviewCities) {
        beside[count++] = kCardRect;
    }
    const Rect row{PanelX(), y, kWidePanelWidth, kRowHeight};
    int width = kWidePanelWidth;
    for (int i = 0; i < count; ++i) {
        const Rect& b = beside[i];
        // Strict comparisons, so rectangles that share just an edge do not count as overlapping.
        if (row.y < b.y + b.h && b.y < row.y + row.h && row.x < b.x + b.w && b.x < row.x + row.w) {
            width = std::min(width, std::min(kNarrowPanelWidth, b.x - PanelX()));
        }
    }
    return width;
}

// Passes the flag to heading, rows and map. Badges, icons and card are not touched by this
// override, because UpdateInfoValues and DrawCard decide by content whether they show.
void CMiddleMapDialog::SetVisible(int flag)
{
    CStrategyBaseCmdDialog2::SetVisible(flag);
    if (m_heading != nullptr) {
        m_heading->SetVisible(flag);
    }
    for (CParamView2* row : m_rows) {
        if (row != nullptr) {
            row->SetVisible(flag);
        }
    }
    m_map.SetVisible(flag);
}

int CMiddleMapDialog::AttachSprites()
{
    ReinsertChild(m_contentView);
    return CStrategyBaseCmdDialog2::AttachSprites();
}

void CMiddleMapDialog::ReleaseRows()
{
    // Taken by reference because the slots must come back null: SwitchOverviewTab calls
    // CreateInfoRows next, which builds nothing while its first slot is set, and other loops use
    // whatever slot is not null.
    for (CParamView2*& row : m_rows) {
        FreeChild(m_contentView, row, m_setup.allocator);
    }
    FreeChild(m_contentView, m_heading, m_setup.allocator);
    for (CImageSprite& icon : m_icons) {
        icon.Release();
    }
}

int CMiddleMapDialog::DetachSprites()
{
    m_card.Release();
    // A card sprite made later starts with an empty surface; forgetting the number makes DrawCard
    // paint it even for the same strategy.
    m_cardHisaku = -1;
    m_legend.Release();
    m_legendText.Release();
    FreeChild(m_contentView, m_legendLabel, m_setup.allocator);
    for (CImageSprite& badge : m_badges) {
        badge.Release();
    }
    m_map.ReleaseSprite();
    ReleaseRows();
    DestroyButtons();
    // The base goes last because the releases above still use m_contentView as the parent of what
    // they free.
    return CStrategyBaseCmdDialog2::DetachSprites();
}

void CMiddleMapDialog::DestroyButtons()
{
    FreeChild(m_contentView, m_switchButton, m_setup.allocator);
    // The tabs are children of the group, so they go before it.
    for (CQorvuStrNarButton*& tab : m_tabs) {
        FreeChild(m_tabGroup, tab, m_setup.allocator);
    }
    FreeChild(m_contentView, m_tabGroup, m_setup.allocator);
    m_tabFrame.Release();
    CStrategyBaseCmdDialog2::DestroyButtons();
}

// BuildFrame comes first, since the parts after it give up when there is no content view. The map
// is made late, but before UpdateControls, which counts the map's selection and reads its clicked
// city.
void CMiddleMapDialog::Open()
{
    BuildFrame();
    CreateInfoRows();
    CreateLegend();
    CreateButtons();
    // The tabs (y 384 to 420) and the switch button (y 372 to 416) lie over the same spot under
    // the panel, so a mode gets one of them at most.
    if (m_mapSetup.mode == kRegionMapOverview) {
        CreateOverviewTabs();
        BuildEffectTables();
    } else if (m_mapSetup.mode != kRegionMapOrganisation) {
        CreateSwitchButton();
    }
    if (m_mapSetup.mode == kRegionMapHisakuArea || m_mapSetup.mode == kRegionMapOverview) {
        CreateCardSprite();
    }
    CreateMapView();
    CStrategyBaseCmdDialog2::Open();
    // Needs the finished map and the colour tables: switching sets the map's page and rebuilds the
    // rows for the city tab.
    if (m_mapSetup.mode == kRegionMapOverview) {
        SwitchOverviewTab(kMapCitiesTabId);
    }
    UpdateControls();
}

void CMiddleMapDialog::CreateCardSprite()
{
    // An existing surface means the card is already there, so a second call changes nothing.
    if (m_contentView == nullptr || m_card.GetOwnSurface() != nullptr) {
        return;
    }
    if (m_card.Create(m_setup.allocator, FieldPoint{kCardRect.x, kCardRect.y}, m_setup.priority + 256,
                      Size{kCardRect.w, kCardRect.h}, m_contentView, 1) != 0) {
        AddSpriteToTopScreen(&m_card);
        // Stays hidden until DrawCard finds a strategy to show.
        m_card.SetVisible(0);
    }
}

// Brings the card in line with the shown strategy. It is safe to call at any refresh: without a
// surface it does nothing, and an unchanged strategy is not painted again.
void CMiddleMapDialog::DrawCard()
{
    CQorvuSurface* surface = m_card.GetOwnSurface();
    if (surface == nullptr) {
        return;
    }
    const int hisaku = GetRegionMapShownHisaku();
    const bool overviewCities = m_mapSetup.mode == kRegionMapOverview && m_tab == 0;
    if (hisaku < 0 || overviewCities) {
        m_card.SetVisible(0);
        return;
    }
    if (hisaku != m_cardHisaku) {
        const Rect whole{0, 0, kCardRect.w, kCardRect.h};
        // Fills with zero first, so that parts of the former card do not remain where the new one
        // leaves gaps.
        surface->FillRect(whole, 0, 0);
        DrawHisakuCard(hisaku, surface, kCardRect.w, kCardRect.h);
        DrawButtonStateFrame(surface, m_setup.allocator != nullptr ? m_setup.allocator : ovgl::GetRootAllocator(), 0, 1,
                             whole);
        m_cardHisaku = hisaku;
    }
    m_card.SetVisible(1);
}

void CMiddleMapDialog::CreateInfoRows()
{
    const int mode = m_mapSetup.mode;
    int first = 0;
    int last = -1;
    // The order of the tests matters: first is valid for indexing m_rows once GetRegionMapRowBlock
    // has reported a block. A set first row means the block already stands.
    if (m_contentView == nullptr || GetRegionMapRowBlock(mode, m_tab, &first, &last) == 0 || m_rows[first] != nullptr) {
        return;
    }
    InitRegionMapPanel(&m_panel, mode, m_tab, s_shownHisaku);
    int y = kPanelTop;
    // Makes one row at the running y and moves y down a line, so a heading pushes the rows below
    // it by 30. When a view cannot be made, y stays and the next row takes the place.
    auto make = [&](int32_t id, bool labelOnly) -> CParamView2* {
        CParamView2* row = MakeView<CParamView2>(m_setup.allocator);
        if (row == nullptr) {
            return nullptr;
        }
        const int width = PanelWidthAt(y);
        ParamViewStyle style = ViewStyleForWidth(width, true);
        if (labelOnly) {
            // "…軍の外交関係" runs past the label column: the label takes the whole row.
            style.labelWidth = width - 2 * style.labelX;
            style.valueWidth = 0;
        }
        row->Create(Rect{PanelX(), y, width, kRowHeight}, m_setup.allocator, id, m_setup.priority + 256, style,
                    m_contentView);
        // Every view added with AddChild in this file has its m_parent cleared just before; keep
        // that order when adding another.
        row->m_parent = nullptr;
        m_contentView->AddChild(row);
        y += kRowPitch;
        return row;
    };
    if (HasHeading(mode)) {
        // The heading takes idBase itself, which is why the rows start at idBase + 1.
        m_heading = make(m_setup.idBase, mode == kRegionMapDiplomacy);
        if (m_heading != nullptr) {
            if (mode == kRegionMapHisakuArea) {
                m_heading->SetLabelText("選択秘策");
                m_heading->SetValueText(m_panel.heading);
            } else {
                m_heading->SetLabelText("");
            }
        }
    }
    for (int row = first; row <= last; ++row) {
        // Row 0 gets idBase + 1 and row 41 gets idBase + 42, but row 42 gets idBase + 298. The
        // jump carries the late rows past idBase + 255, the id of the legend's label.
        m_rows[row] = make(m_setup.idBase + row + (row >= kFirstLateRow ? 256 : 1), false);
        if (m_rows[row] != nullptr) {
            m_rows[row]->SetLabelText(m_panel.rows[row].label);
        }
    }
    if (HasBadges(mode)) {
        CreateBadges();
    }
    // After the rows, because an icon is made just for a row that exists.
    if (mode == kRegionMapOverview && m_tab == 0) {
        CreateOverviewIcons();
    }
}

void CMiddleMapDialog::CreateOverviewIcons()
{
    HoldImageSet(kLegendImageSet, 1);
    for (int k = 0; k < kRegionMapOverviewIconCount; ++k) {
        const int row = kRegionMapFirstIconRow + k;
        if (m_rows[row] == nullptr) {
            continue;
        }
        CImageSprite& icon = m_icons[k];
        // Counts lines from row 51, which must therefore be the first row of this tab's block. Row
        // 51 gives y 8 + 0 + 5 = 13 and row 52 gives 43, with the 20-pixel icon centred in its
        // 30-pixel line.
        const FieldPoint at{PanelX() + 4, kPanelTop + (row - 51) * kRowPitch + (kRowHeight - kIconSize) / 2};
        if (icon.CreateFromImage(at, m_setup.priority + 257, kIconImage, m_contentView, m_setup.allocator) == 0) {
            continue;
        }
        AddSpriteToTopScreen(&icon);
        // UpdateInfoValues tints and shows the icon once its row has a force.
        icon.SetVisible(0);
    }
    HoldImageSet(kLegendImageSet, 0);
}

void CMiddleMapDialog::CreateOverviewTabs()
{
    if (m_contentView == nullptr || m_tabGroup != nullptr) {
        return;
    }
    // Frame, group and tabs take priorities 254, 255 and 256 above the dialog's, one step for each
    // layer.
    if (m_tabFrame.Create(m_setup.allocator, FieldPoint{kTabsRect.x, kTabsRect.y}, m_setup.priority + 254,
                          Size{kTabsRect.w, kTabsRect.h}, m_contentView, 1) != 0) {
        DrawPlateFrame(m_tabFrame.GetOwnSurface(), 0, Rect{0, 0, kTabsRect.w, kTabsRect.h});
        AddSpriteToTopScreen(&m_tabFrame);
    }
    m_tabGroup = MakeView<CGroupButton>(m_setup.allocator);
    if (m_tabGroup == nullptr) {
        return;
    }
    m_tabGroup->Create(m_setup.allocator, 2, m_setup.priority + 255, kTabsRect, m_contentView);
    m_tabGroup->m_parent = nullptr;
    m_contentView->AddChild(m_tabGroup);
    // Not used by name: it has to live until the function ends, across the picture calls below.
    CHeldButtonImageSets held;
    // The tabs' choice pictures live in sets 10 to 21: without them neither tab, the chosen one
    // included, had a look of its own.
    HoldImageSets10To21(1);
    const int w = kTabsRect.w / 2;
    for (int i = 0; i < 2; ++i) {
        CQorvuStrNarButton* tab = MakeView<CQorvuStrNarButton>(m_setup.allocator);
        if (tab == nullptr) {
            continue;
        }
        const Rect rect{w * i, 0, w, kTabsRect.h}; // inside the group
        tab->Create(m_setup.allocator, i == 0 ? kMapCitiesTabId : kMapForcesTabId, m_setup.priority + 256, m_tabGroup,
                    rect);
        ApplyStrButtonImageSet(kTabGroups[i], tab);
        const Rect whole{0, 0, rect.w, rect.h};
        tab->SetText(kTabCaptions[i], &whole, 2);
        tab->m_parent = nullptr;
        m_tabGroup->AddButton(tab);
        m_tabs[i] = tab;
    }
    HoldImageSets10To21(0);
    if (m_tabs[0] != nullptr) {
        m_tabGroup->Select(m_tabs[0], 0);
    }
    m_tab = 0;
}

// Prepares one colour table per city, so that hovering a city later just hands a finished table to
// the map. The tables belong to the caller, and a null slot is passed over.
void CMiddleMapDialog::BuildEffectTables()
{
    uint32_t* const* tables = m_mapSetup.colourTables;
    for (int i = 0; i < kCityCount; ++i) {
        uint32_t colours[kCityCount];
        const CForce* force = ForceOfCityIndex(i);
        if (ForceHasActiveHisaku(force)) {
            int marks[kCityCount];
            for (int& mark : marks) {
                // FillHisakuArea writes its marks over this, so the cities it leaves alone stay
                // hidden.
                mark = int(kRegionMapHiddenTint);
            }
            FillHisakuArea(force->GetActiveHisaku(), force->GetIndex(), marks);
            for (int c = 0; c < kCityCount; ++c) {
                colours[c] = uint32_t(marks[c]);
            }
        } else {
            // A city whose force has no active strategy gets the general picture: the cities of
            // the forces that do have one.
            FillReachedColours(colours);
        }
        if (tables != nullptr && tables[i] != nullptr) {
            for (int c = 0; c < kCityCount; ++c) {
                tables[i][c] = colours[c];
            }
        }
    }
    // The same general picture, kept for the time when no city is pointed at.
    FillReachedColours(m_baseColours);
}

void CMiddleMapDialog::SwitchOverviewTab(int32_t buttonId)
{
    if (m_mapSetup.mode != kRegionMapOverview || (buttonId != kMapCitiesTabId && buttonId != kMapForcesTabId)) {
        return;
    }
    // The old rows go before the new ones are made, and m_tab changes before CreateInfoRows,
    // because the row block, the row widths and the icons all depend on it.
    ReleaseRows();
    m_tab = buttonId == kMapCitiesTabId ? 0 : 1;
    if (m_tabGroup != nullptr && m_tabs[m_tab] != nullptr) {
        m_tabGroup->Select(m_tabs[m_tab], 0);
    }
    CreateInfoRows();
    m_map.SetPage(m_tab);
    // On the city tab the new rows have no values yet; Open and OnEvent both run UpdateControls
    // after this call and fill them.
    if (m_tab == 1) {
        UpdateInfoValues(-1); // also shows every city reached
    }
    const int shown = m_tab == 1 ? 1 : 0;
    m_legend.SetVisible(shown);
    m_legendText.SetVisible(shown);
    if (m_legendLabel != nullptr) {
        m_legendLabel->SetVisible(shown);
    }
    DrawCard(); // the card goes with the legend
}

// The shown strategy is set before DrawCard, which reads it. With city -1 the strategy becomes -1,
// the card disappears and the map takes the base colours.
void CMiddleMapDialog::ShowForceStrategy(int city)
{
    const CForce* force = ForceOfCityIndex(city);
    SetRegionMapShownHisaku(force != nullptr && force->IsValid() ? force->GetActiveHisaku() : -1);
    uint32_t* const* tables = m_mapSetup.colourTables;
    if (IsCity(city) && tables != nullptr && tables[city] != nullptr) {
        m_map.ApplyCityColours(tables[city]);
    } else {
        m_map.ApplyCityColours(m_baseColours);
    }
    DrawCard();
}

void CMiddleMapDialog::CreateBadges()
{
    for (int set : kBadgeSets) {
        HoldImageSet(set, 1);
    }
    int x = PanelX();
    // 8 + 9 * 30 + 6 = 284, in the tenth line of the panel.
    const int y = kPanelTop + 9 * kRowPitch + 6;
    for (int b = 0; b < kBadgeCount; ++b) {
        const int w = b == kBadgeEmperor ? kEmperorBadgeWidth : kBadgeWidth;
        CImageSprite& badge = m_badges[b];
        if (badge.Create(m_setup.allocator, FieldPoint{x, y}, m_setup.priority + 256, Size{w, kBadgeHeight},
                         m_contentView, 1) == 0) {
            continue;
        }
        CQorvuSurface* surface = badge.GetOwnSurface();
        if (b == kBadgeEmperor) {
            Rect src;
            // Without the picture the badge stays blank but still keeps its place in the line.
            if (CQorvuSurface* sheet = FindImageRect(kEmperorImage, &src)) {
                BlitRectTinted(Rect{0, 0, w, kBadgeHeight}, src, surface, sheet, kNeutralBadgeTint, 255,
                               BlitFilter::Bilinear, BlitOp::Blend);
            }
        } else {
            DrawImageFrame(kBadgeLooks[b].first, kBadgeLooks[b].last, &surface, Rect{0, 0, w, kBadgeHeight}, 1,
                           m_setup.allocator, BlitOp::Blend);
            CTextArea area(surface);
            area.m_area = Rect{4, 4, 50, 20};
            area.m_pen = {4, 4};
            area.DrawStringCentered(kBadgeLooks[b].word);
        }
        AddSpriteToTopScreen(&badge);
        badge.SetVisible(0);
        // Reached after a successful Create, so a failed badge leaves no gap. With four badges
        // they stand at x 684, 746, 808 and 870.
        x += w + 4;
    }
    for (int set : kBadgeSets) {
        HoldImageSet(set, 0);
    }
}

void CMiddleMapDialog::CreateLegend()
{
    RegionMapLegend legend;
    // A zero from BuildRegionMapLegend means that the mode has no legend; m_legendMade keeps a
    // second call from building it again.
    if (m_contentView == nullptr || m_legendMade || BuildRegionMapLegend(m_mapSetup.mode, &legend) == 0) {
        return;
    }
    DrawLegendBox(legend);
}

void CMiddleMapDialog::DrawLegendBox(const RegionMapLegend& legend)
{
    if (m_contentView == nullptr) {
        return;
    }
    const Rect at = LegendRect(legend);
    const int x = at.x;
    const int y = at.y;
    const Size size{legend.width, legend.height};
    HoldImageSet(kLegendImageSet, 1);
    // Frame and pictures go to one sprite and the words to another of the same place and size. If
    // either cannot be made, the box is released, the image set let go and m_legendMade left
    // false.
    if (m_legend.Create(m_setup.allocator, FieldPoint{x, y}, m_setup.priority + 32, size, m_contentView, 1) == 0 ||
        m_legendText.Create(m_setup.allocator, FieldPoint{x, y}, m_setup.priority + 32, size, m_contentView, 1) == 0) {
        LogLine("region map: no memory for the legend");
        m_legend.Release();
        HoldImageSet(kLegendImageSet, 0);
        return;
    }
    m_legendMade = true;
    m_legend.m_desc.op = int32_t(BlitOp::BlendMaxAlpha);
    m_legendText.m_desc.op = int32_t(BlitOp::BlendMaxAlpha);
    CQorvuSurface* box = m_legend.GetOwnSurface();
    CQorvuSurface* text = m_legendText.GetOwnSurface();
    box->Clear();
    text->Clear();
    HoldImageSet(kLegendFrameSet, 1);
    DrawImageFrame(kLegendFrameFirst, kLegendFrameLast, &box, Rect{0, 0, legend.width, legend.height}, 1,
                   m_setup.allocator, BlitOp::Blend);
    HoldImageSet(kLegendFrameSet, 0);

    m_legendLabel = MakeView<CParamView2>(m_setup.allocator);
    if (m_legendLabel != nullptr) {
        // One priority step above the two sprites, so the title lies over the box.
        m_legendLabel->Create(Rect{x, y, legend.width, kRowHeight}, m_setup.allocator, m_setup.idBase + 255,
                              m_setup.priority + 33, ViewStyleForWidth(legend.width, true), m_contentView);
        m_legendLabel->SetLabelText(legend.title);
        m_legendLabel->m_parent = nullptr;
        m_contentView->AddChild(m_legendLabel);
    }

    HoldImageSet(kLegendTextSet, 1);
    CTextArea area(text);
    area.m_style = StyleBitsOfKind(GetDisplayTextStyleKind());
    for (int k = 0; k < legend.rowCount; ++k) {
        // Rows stand at y 36, 66, 96 and so on, below the title line, which is 30 high.
        const int rowY = 36 + 30 * k;
        area.m_area = Rect{51, rowY, 80, 20};
        area.m_pen = {51, rowY};
        area.DrawStringCentered(legend.rows[k].label);
        // Both pictures go into the same 20 x 20 square in the row's colour, the second over the
        // first. An image that is not found is left out.
        for (int image : {legend.rows[k].firstImage, legend.rows[k].secondImage}) {
            Rect src;
            if (CQorvuSurface* sheet = FindImageRect(image, &src)) {
                BlitRectTinted(Rect{21, rowY, 20, 20}, src, box, sheet, legend.rows[k].colour, 255,
                               BlitFilter::Bilinear, BlitOp::BlendMaxAlpha);
            }
        }
    }
    for (int k = 0; k < legend.separators; ++k) {
        // Each line fills the gap between two rows: for k = 0 it starts at 36 + 20 = 56 and is 10
        // high, ending at 66 where the next row begins.
        DrawImageFrame(kSeparatorFirst, kSeparatorLast, &box, Rect{1, 36 + 30 * k + 20, 150, 10}, 1, m_setup.allocator,
                       BlitOp::Blend);
    }
    HoldImageSet(kLegendTextSet, 0);
    AddSpriteToTopScreen(&m_legend);
    AddSpriteToTopScreen(&m_legendText);
    m_legend.SetVisible(1);
    m_legendText.SetVisible(1);
    HoldImageSet(kLegendImageSet, 0);
}

void CMiddleMapDialog::CreateSwitchButton()
{
    // Without an available map pick there is no button; OnEvent therefore tests the pointer before
    // it reacts to the id.
    if (m_contentView == nullptr || m_switchButton != nullptr || IsMapPickAvailable() == 0) {
        return;
    }
    CHeldButtonImageSets held;
    m_switchButton = MakeView<CQorvuNarButton>(m_setup.allocator);
    if (m_switchButton == nullptr) {
        return;
    }
    PlaceView(m_switchButton, m_setup.allocator, kMapSwitchButtonId, m_setup.priority + 255, m_contentView,
              kSwitchButtonRect);
    ApplyButtonImageSet(kSwitchButtonGroup, m_switchButton);
    m_switchButton->m_parent = nullptr;
    m_contentView->AddChild(m_switchButton);
}

void CMiddleMapDialog::CreateMapView()
{
    if (m_contentView == nullptr) {
        return;
    }
    MiddleMapSetup& s = m_mapSetup;
    s.x = kMapX;
    s.y = kMapY;
    s.width = kRegionMapPictureWidth;
    s.height = kRegionMapPictureHeight;
    s.priority = m_setup.priority + 16;
    s.parent = m_contentView;
    // The records are indexed by city, so the map needs the whole table even when the caller
    // listed three candidates.
    if (s.mode == kRegionMapCities) {
        s.count = kCityCount;
    }
    if (s.mode == kRegionMapOverview) {
        // The overview opens on the player's own strategy: the map's balloon reads it first.
        const CForce* player = GetPlayerForce();
        ShowForceHisakuOnRegionMap(player != nullptr ? player->GetIndex() : -1);
    }
    const int32_t count = s.mode == kRegionMapHisakuArea ? kCityCount : s.count;
    // The map gets m_records itself, not a copy: clicks change the array that CopyItemsBack later
    // reads. A maximum of 1 turns on single selection, and any other maximum leaves it off.
    m_map.Create(m_setup.allocator, s.x, s.y, s.width, s.height, s.priority, m_contentView, s.mode, m_records, count,
                 s.minimum, s.maximum == 1 ? 1 : 0, s.buttonStyle, -1);
    if (s.mode == kRegionMapCities) {
        // A command may say why a city is refused or what it means for its pick.
        for (int city = 0; city < kCityCount; ++city) {
            const char* text = GetCityPickNarration(city);
            CQorvuNarButton* button = text != nullptr ? m_map.GetCityButton(city) : nullptr;
            if (button != nullptr) {
                button->SetNarrations(text, text);
            }
        }
    }
    m_map.SetVisible(1);
}

void CMiddleMapDialog::UpdateControls()
{
    UpdateOkButton();
    UpdateInfoValues(m_currentCity);
    // In the overview the card is drawn through UpdateInfoValues and ShowForceStrategy instead.
    if (m_mapSetup.mode == kRegionMapHisakuArea) {
        DrawCard();
    }
}

void CMiddleMapDialog::UpdateOkButton()
{
    CQorvuNarButton* ok = m_buttons[kButtonFirst];
    // Button styles without a first button have nothing to update.
    if (ok == nullptr) {
        return;
    }
    // A map without items counts -1, below any minimum.
    const int n = m_map.CountSelected();
    // Both limits are included: with minimum 1 and maximum 3 the button works for one, two or
    // three selected entries.
    const bool enabled = m_mapSetup.minimum <= n && n <= m_mapSetup.maximum;
    const bool was = (ok->m_flags & ViewFlags::kEnabled) != 0;
    ok->SetEnabled(enabled ? 1 : 0);
    // Refreshes on a change alone. The pressed and hovered bits are cleared so that a button
    // switched under the pointer does not keep its former look.
    if (was != enabled && ok->IsPlain()) {
        ok->m_flags &= ~(ViewFlags::kPressed | ViewFlags::kHovered);
        ok->Refresh();
    }
}

// Hides badges and icons first and then shows those that apply, so nothing remains from the city
// shown before. Any index outside the table is treated as no city.
void CMiddleMapDialog::UpdateInfoValues(int city)
{
    const int mode = m_mapSetup.mode;
    for (CImageSprite& badge : m_badges) {
        badge.SetVisible(0);
    }
    for (CImageSprite& icon : m_icons) {
        icon.SetVisible(0);
    }
    const int shownCity = IsCity(city) ? city : -1;
    FillRegionMapPanel(&m_panel, mode, m_tab, shownCity, m_map.m_clickedCity);
    if (mode == kRegionMapOverview && m_tab == 0) {
        // Comes after FillRegionMapPanel and before the flags are read: the strategy rows are
        // filled from the marks the map sets here. With -1 the call just clears the marks.
        m_map.MarkHisakuSources(shownCity);
        if (shownCity != -1) {
            int32_t marked[kCityCount];
            m_map.GetHisakuSourceFlags(marked);
            FillOverviewStrategyRows(&m_panel, marked);
        }
    }
    for (int row = 0; row < kRegionMapRowCount; ++row) {
        if (m_rows[row] != nullptr) {
            m_rows[row]->SetValueText(m_panel.rows[row].value);
        }
    }
    if (m_heading != nullptr && mode == kRegionMapDiplomacy) {
        m_heading->SetLabelText(m_panel.heading);
    }
    if (mode == kRegionMapOverview && m_tab == 0) {
        for (int k = 0; k < kRegionMapOverviewIconCount; ++k) {
            if (CParamView2* row = m_rows[kRegionMapFirstIconRow + k]) {
                row->SetLabelText(m_panel.rows[kRegionMapFirstIconRow + k].label);
            }
            // A row without a force gives null here and its icon stays hidden.
            const CForce* force = GetForce(m_panel.iconForce[k]);
            if (force != nullptr) {
                m_icons[k].m_desc.tint = GetForceColorTint(force->GetColorIndex(), 0);
                m_icons[k].SetVisible(1);
            }
        }
    }
    if (mode == kRegionMapOverview && m_tab == 1) {
        ShowForceStrategy(shownCity);
    }
    if (HasBadges(mode) && IsCity(city)) {
        const bool on[kBadgeCount] = {m_panel.badges.capital, m_panel.badges.frontLine, m_panel.badges.cutOff,
                                      m_panel.badges.emperor};
        for (int b = 0; b < kBadgeCount; ++b) {
            m_badges[b].SetVisible(on[b] ? 1 : 0);
        }
    }
}

void CMiddleMapDialog::OnEvent(ViewEvent& event)
{
    // Once an ending is chosen, later events must not change the result.
    if (m_ended != 0) {
        return;
    }
    // The map goes first, because the lines below read the hovered and clicked city and the
    // pending flag that it updates.
    m_map.OnEvent(event);
    const int before = m_currentCity;
    // The hovered city wins; when the pointer leaves the cities, the panel falls back to the
    // clicked one.
    m_currentCity = m_map.m_hoveredCity != -1 ? m_map.m_hoveredCity : m_map.m_clickedCity;
    if (m_map.m_pickPending == 0) {
        // A click on the map finished the pick (button styles 0 and 3).
        m_ended = 1;
        m_dialogResult = 1;
        SetModalResult(0);
        SetPickResult(m_mapSetup.buttonStyle == kMapStyleClickEnds ? kPickResultConfirm : kPickResultShowDetails);
        return;
    }
    if (event.code == kEventClick && event.id == kMapSwitchButtonId && m_switchButton != nullptr &&
        (m_switchButton->m_flags & ViewFlags::kEnabled) != 0) {
        // Leaves without a confirmed pick. The separate pick result lets its reader tell a wish
        // for the list from a plain cancel.
        m_ended = 1;
        m_dialogResult = 0;
        EndModalLoop();
        SetPickResult(kPickResultShowList);
        return;
    }
    // The id minus kMapCitiesTabId is the tab's index, so the two tab ids must stay consecutive.
    if (event.code == kEventClick && (event.id == kMapCitiesTabId || event.id == kMapForcesTabId) &&
        m_tabs[event.id - kMapCitiesTabId] != nullptr &&
        (m_tabs[event.id - kMapCitiesTabId]->m_flags & ViewFlags::kEnabled) != 0) {
        SwitchOverviewTab(event.id);
    }
    // A click counts even when the city stays the same, since it may have changed the selection.
    // Moving about within one city causes no refresh.
    if (event.code == kEventClick || m_currentCity != before) {
        UpdateControls();
    }
    // Last, so that the base sees the OK button already switched for the new selection.
    CStrategyBaseCmdDialog2::OnEvent(event);
}

void CMiddleMapDialog::EndOk()
{
    m_ended = 1;
    CStrategyBaseCmdDialog2::EndOk();
    // At pick depth 0 or 1 the button confirms; from depth 2 on it reports a step back, matching
    // the first button that RunRegionMapDialog adds there.
    SetPickResult(GetPickDepth() < 2 ? kPickResultConfirm : kPickResultBack);
}

void CMiddleMapDialog::EndCancel()
{
    m_ended = 1;
    CStrategyBaseCmdDialog2::EndCancel();
    SetPickResult(kPickResultCancel);
}

int32_t RunRegionMapDialog(ovgl::IMemoryAllocator* allocator, CView* owner, const MiddleMapSetup& setup)
{
    auto* dialog = new CMiddleMapDialog;
    DialogSetup dialogSetup;
    InitDialogSetup(&dialogSetup);
    dialogSetup.allocator = OrRootAllocator(allocator);
    // Zero means that the caller has no wish and the default from InitDialogSetup stands.
    dialogSetup.priority = setup.priority != 0 ? setup.priority : dialogSetup.priority;
    dialogSetup.width = 1024;
    dialogSetup.height = kDialogHeight;
    dialogSetup.dialogId = setup.mode == kRegionMapHisakuArea ? kAreaDialogId : GetTopDialogId();
    dialog->Setup(dialogSetup);
    dialog->SetMapSetup(setup);
    // The second button is there in every style. The confirm style adds the first one; the
    // click-or-cancel style adds it just when the pick is nested, with its own kind; the remaining
    // styles have no first button.
    dialog->m_dialogOptions = CQorvuDialog::kSecondButton;
    dialog->m_button2Kind = 0;
    if (setup.buttonStyle == kMapStyleConfirm) {
        dialog->m_dialogOptions |= CQorvuDialog::kFirstButton;
    } else if (setup.buttonStyle == kMapStyleClickOrCancel) {
        dialog->m_button2Kind = 1;
        if (GetPickDepth() > 1) {
            dialog->m_dialogOptions |= CQorvuDialog::kFirstButton;
            dialog->m_button1Kind = 10;
        }
    }
    const int32_t result = dialog->DoModalOver(owner);
    // Must come before the delete, as the records live in the dialog. It runs for any result, so
    // the caller's items change even after a cancel.
    dialog->CopyItemsBack();
    delete dialog;
    return result == 1 ? 1 : 0;
}

// The list should hold forces: ObjectId also accepts districts and cities, whose flags would land
// on the force with the same number.
int32_t PickForceOnRegionMap(ovgl::IMemoryAllocator* allocator, uint32_t count, PickItem* list, int32_t minimum,
                             int32_t maximum, int32_t buttonStyle, uint32_t priority, CView* owner)
{
    return PickOnRegionMap(allocator, count, list, minimum, maximum, buttonStyle, priority, owner, kRegionMapForces,
                           &FillForcePickItems);
}

int32_t PickCorpsOnRegionMap(ovgl::IMemoryAllocator* allocator, uint32_t count, PickItem* list, int32_t minimum,
                             int32_t maximum, int32_t buttonStyle, uint32_t priority, CView* owner)
{
    return PickOnRegionMap(allocator, count, list, minimum, maximum, buttonStyle, priority, owner, kRegionMapCorps,
                           &FillCorpsPickItems);
}

int32_t PickCityOnRegionMap(ovgl::IMemoryAllocator* allocator, uint32_t count, PickItem* list, int32_t minimum,
                            int32_t maximum, int32_t buttonStyle, uint32_t priority, CView* owner)
{
    return PickOnRegionMap(allocator, count, list, minimum, maximum, buttonStyle, priority, owner, kRegionMapCities,
                           &FillCityPickItems);
}

// Skips the list translation of the other picks: items is used directly as the table, must have
// kCityCount entries, and the result is an index into it. The flags are written back into the same
// array.
int32_t ShowDiplomacyOnRegionMap(ovgl::IMemoryAllocator* allocator, PickItem* items, CView* owner)
{
    if (allocator == nullptr || items == nullptr) {
        return -1;
    }
    MiddleMapSetup setup;
    InitMiddleMapSetup(&setup);
    setup.priority = 0x80000;
    setup.mode = kRegionMapDiplomacy;
    setup.items = items;
    setup.count = kCityCount;
    setup.minimum = 1;
    setup.maximum = 1;
    setup.buttonStyle = kMapStyleClickOrCancel;
    setup.spare = -1;
    if (RunRegionMapDialog(allocator, owner, setup) != 1) {
        return -1;
    }
    return FirstSelected(items, kCityCount);
}

int32_t RunMapPick(int32_t typeCode, PickItem* items, uint32_t count, int32_t minimum, int32_t maximum,
                   int32_t listStyle, uint32_t windowFlags, ovgl::IMemoryAllocator* allocator)
{
    // The caller's window flags are the picker's priority, as for the list: a fixed one put the map
    // under the dimming of the information window that opened it.
    const uint32_t priority = windowFlags != 0 ? windowFlags : 0x50000;
    // A single choice ends on the click; more than one needs the confirm button.
    const int32_t style = maximum == 1 && listStyle == 0 ? kMapStyleClickEnds : kMapStyleConfirm;
    // A maximum of 1 ends on the click just with list style 0; with another list style, or a
    // maximum of 3, the pick waits for the confirm button. An unknown type gives -1, the same as a
    // cancel.
    switch (typeCode) {
    case kPickTypeCities:
        return PickCityOnRegionMap(allocator, count, items, minimum, maximum, style, priority, nullptr);
    case kPickTypeCorps:
        return PickCorpsOnRegionMap(allocator, count, items, minimum, maximum, style, priority, nullptr);
    case kPickTypeForces:
        return PickForceOnRegionMap(allocator, count, items, minimum, maximum, style, priority, nullptr);
    default:
        return -1;
    }
}

int32_t RunHisakuOverviewDialog(ovgl::IMemoryAllocator* allocator, CView* owner)
{
    // Row i holds the colours for city i. BuildEffectTables rewrites the contents at each opening,
    // so nothing carries over, but two overviews open at once would share them.
    static uint32_t s_tables[kCityCount][kCityCount];
    uint32_t* tables[kCityCount];
    for (int i = 0; i < kCityCount; ++i) {
        tables[i] = s_tables[i];
    }
    MiddleMapSetup setup;
    InitMiddleMapSetup(&setup);
    setup.priority = 0x50000;
    setup.mode = kRegionMapOverview;
    // This mode works from colour tables and is given no items, so there are no pick flags to
    // return.
    setup.colourTables = tables;
    setup.count = kCityCount;
    setup.buttonStyle = kMapStyleCancelOnly;
    setup.spare = -1;
    return RunRegionMapDialog(OrRootAllocator(allocator), owner, setup);
}

// Works in place and stops at the first entry that is no person or has no valid force. With the
// second of three entries failing, the first is already a force while the second and third stay as
// they were.
void ReplacePersonsByForces(CObject** list, int count)
{
    for (int n = 0; list != nullptr && n < count && list[n] != nullptr; ++n) {
        const auto* person = dynamic_cast<const CPerson*>(list[n]);
        CForce* force = person != nullptr ? GetForce(person->GetForceIndex()) : nullptr;
        if (force == nullptr || !force->IsValid()) {
            return; // this entry stays a person
        }
        list[n] = force;
    }
}

// The opposite direction under the same stopping rule: entries before the first failure are
// replaced by their force's ruler, the rest keep their objects. The list may also end early at a
// null.
void ReplaceObjectsByRulers(CObject** list, int count)
{
    for (int n = 0; list != nullptr && n < count && list[n] != nullptr; ++n) {
        const auto* force = dynamic_cast<const CForce*>(list[n]);
        CPerson* person = force != nullptr && force->IsBound() ? GetPerson(force->GetRulerId()) : nullptr;
        if (person == nullptr || !person->IsValid()) {
            return;
        }
        list[n] = person;
    }
}
