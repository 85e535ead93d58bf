/*
 * Lets the player try backgrounds, avatars and plates on their own name plate and then keep or
 * drop the result. Open builds the widgets of all three tabs at once, and ShowCustomizeTab turns
 * on those of the current one. A choice is written straight into the CNetUser record, from which
 * the preview is drawn, while m_saved keeps the ids found at opening. Animate polls the current
 * list for a new selection; OnEvent handles the reset, tab, colour and kind buttons. OnDecide
 * sends the three ids, and OnBack puts the saved ones back.
 */
#include "online/scenes/online_customize_view.h"

#include <algorithm>
#include <new>

#include "host/bytes.h"
#include "info/image_list_cards.h"
#include "online/scenes/online_front_calls.h"
#include "online/scenes/online_guide.h"
#include "online/scenes/online_main_manager.h"
#include "online/scenes/scene_parts.h"
#include "ovgl/memory_allocator.h"
#include "ovgl/system.h"
#include "platform/text_format.h"
#include "ui/draw/button_images.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/image_sprite.h"
#include "ui/view/modal_loop.h"
#include "ui/view/view_event.h"
#include "ui/widget/group_button.h"
#include "ui/widget/net_card.h"
#include "ui/widget/param_view.h"
#include "ui/widget/pull_down.h"
#include "ui/widget/str_button.h"
#include "world/online_tables.h"

namespace {

constexpr Size kSceneSize{1024, 428};
constexpr Rect kContainerRect{237, 49, 772, 368};
constexpr int kHelpId = 458;
constexpr int kTitle = 8;
constexpr int kGuideTopic = 7;
constexpr int kKinds[COnlineSceneCustomizeView::kTabs] = {kNetBackgroundPart, kNetAvatarPart, kNetPlatePart};
// How many filter values BuildPartsList may search per tab. Plates are not filtered, so their
// search is a single pass.
constexpr int kFilterValues[COnlineSceneCustomizeView::kTabs] = {8, 5, 1};
constexpr const char* kTabCaptions[COnlineSceneCustomizeView::kTabs] = {"背景", "アバター", "プレート"};
constexpr const char* kFilterLabels[2] = {"色", "種類"};
constexpr const char* kOwnedLabels[COnlineSceneCustomizeView::kTabs] = {"背景所持", "アバター所持", "プレート所持"};
constexpr const char* kKindRows[COnlineSceneCustomizeView::kAvatarKinds] = {"武将", "動物", "アイテム", "マスコット",
                                                                            "その他"};
constexpr Rect kPreviewRect{11, 38, 224, 312};
constexpr Rect kResetRect{57, 353, 130, 36};
constexpr Rect kHeaderRect{343, 12, 310, 36};
constexpr Rect kPartsLabelRect{263, 12, 80, 36};
constexpr Rect kFilterLabelRect{26, 19, 80, 36};
// The widths differ but the right edges agree: 804 + 200 and 764 + 240 both end at 1004.
constexpr Rect kOwnedRects[COnlineSceneCustomizeView::kTabs] = {
    {804, 12, 200, 36}, {764, 12, 240, 36}, {764, 12, 240, 36}};
constexpr Rect kColourGroupRect{109, 15, 373, 44};
// Indexed by colour, which is the category a background part is filtered on. The image numbers are
// not in ascending order, so 1670, the highest group, sits at index 2.
constexpr int kColourGroups[COnlineSceneCustomizeView::kColours] = {1662, 1642, 1670, 1646, 1650, 1658, 1654, 1666};
// A colour's chosen and disabled frames end on the first pictures of the group after it; after the
// last group (1670) come the fusion button's, so its two looks take a run of their own.
constexpr int kLastColourGroup = 1670, kLastColourRun = 1634;
constexpr Rect kKindRect{106, 19, 130, 36};
constexpr FieldPoint kListAt{20, 60};
constexpr int kTabGroups[COnlineSceneCustomizeView::kTabs] = {374, 386, 398};
constexpr int kTextButtonGroup = 362;
constexpr ParamViewStyle kLabelStyle{10, 60, 0, 0, 0, 2, 2};
constexpr ParamViewStyle kOwnedStyle{10, 140, 0, 150, 60, 1, 0};
constexpr int kSets[] = {144, 145, 146, 147};

// Goes from an index in the player's owned parts to the master record that holds the kind,
// category and picture id. The result is null when a table or the entry is absent, so callers test
// it for each index.
CNetParts* MasterOf(int userPartsIndex)
{
    CNetUserPartsElement* owned = GetNetUserPartsTable();
    CNetPartsElement* masters = GetNetPartsTable();
    const CNetUserParts* entry = owned != nullptr ? owned->GetNetUserParts(userPartsIndex) : nullptr;
    if (entry == nullptr || masters == nullptr) {
        return nullptr;
    }
    return masters->GetNetParts(entry->GetMasterIndex());
}

// The clamp to kItems is also what bounds the writes into block.items: BuildPartsList lists at
// most one item per owned part and relies on this count.
int OwnedCount()
{
    CNetUserPartsElement* owned = GetNetUserPartsTable();
    return owned != nullptr ? std::clamp(owned->GetCount(), 0, COnlineSceneCustomizeView::kItems) : 0;
}

// Visibility and input change together, because the tabs' widgets overlap in the same area and a
// hidden one must not take clicks meant for the tab on show.
void ShowWidget(CView* view, int flag)
{
    if (view != nullptr) {
        view->SetVisible(flag);
        view->SetInputEnabled(flag);
    }
}

// The label is adopted by the parent passed in, so Close has to free it through that same parent.
CParamView2* MakeLabel(ovgl::IMemoryAllocator* allocator, const Rect& r, int32_t id, uint32_t priority,
                       const ParamViewStyle& style, CView* parent, const char* label)
{
    CParamView2* view = NewViewObject<CParamView2>(allocator);
    if (view != nullptr) {
        view->Create(r, allocator, id, priority, style, parent);
        view->SetLabelText(label);
        AdoptSceneWidget(parent, view);
    }
    return view;
}

CQorvuStrButton* MakeTextButton(ovgl::IMemoryAllocator* allocator, int32_t id, uint32_t priority, CView* parent,
                                const Rect& r, int group, const char* caption)
{
    CQorvuStrButton* button = NewViewObject<CQorvuStrButton>(allocator);
    if (button != nullptr) {
        button->Create(allocator, id, priority, parent, r);
        ApplyStrButtonImageSet(group, button);
        button->SetText(caption, nullptr, 2);
    }
    return button;
}

// Each slot's part id takes two bytes from kPlatePartsAt on. These checks stop the build if the
// view's field offsets and the user record's layout drift apart.
static_assert(COnlineSceneCustomizeView::kPlateField == CNetUser::kPlatePartsAt + 2 * int(NetPlateSlot::kPlate));
static_assert(COnlineSceneCustomizeView::kBackgroundField ==
              CNetUser::kPlatePartsAt + 2 * int(NetPlateSlot::kBackground));
static_assert(COnlineSceneCustomizeView::kAvatarField == CNetUser::kPlatePartsAt + 2 * int(NetPlateSlot::kAvatar));

// Tab order and slot order are separate numberings, so every read or write of a plate id goes
// through this mapping. A tab that is neither background nor avatar maps to the plate slot.
NetPlateSlot SlotOf(int tab)
{
    return tab == COnlineSceneCustomizeView::kBackgroundTab ? NetPlateSlot::kBackground
           : tab == COnlineSceneCustomizeView::kAvatarTab   ? NetPlateSlot::kAvatar
                                                            : NetPlateSlot::kPlate;
}

} // namespace

COnlineSceneCustomizeView::COnlineSceneCustomizeView()
{
    for (TabBlock& block : m_tabs) {
        for (PickItem& item : block.items) {
            InitPickItem(item);
        }
    }
    SetHelpId(kHelpId);
}

COnlineSceneCustomizeView::~COnlineSceneCustomizeView()
{
    // The qualified name fixes which Close runs, as virtual dispatch in a destructor would not
    // reach a derived class anyway.
    COnlineSceneCustomizeView::Close();
}

int COnlineSceneCustomizeView::LoadParts()
{
    return RpcGetUserParts();
}

int COnlineSceneCustomizeView::SendCustomize(const uint8_t* block8)
{
    return RpcChangeUserCustomize(block8);
}

// Pairs each caption with its enabled flag and lets the pull-down run the choice. Rows past
// kAvatarKinds are ignored, and -1 comes back when the pull-down was never made; the caller takes
// any row out of range as no choice.
int COnlineSceneCustomizeView::ChooseKindRow(const char* const* rows, const int* enabled, int count)
{
    CPullDownButton* pull = m_tabs[kAvatarTab].kinds;
    if (pull == nullptr) {
        return -1;
    }
    PullDownItem items[kAvatarKinds];
    for (int k = 0; k < count && k < kAvatarKinds; ++k) {
        items[k].text = rows[k];
        items[k].enabled = enabled[k];
    }
    return pull->ChooseItemFromRecords(items, std::min(count, int(kAvatarKinds)));
}

// The part id now in the user record, which may be one being tried rather than the saved one; -1
// without a user.
int32_t COnlineSceneCustomizeView::Field(int tab) const
{
    if (m_user == nullptr) {
        return -1;
    }
    return m_user->GetPlatePartId(SlotOf(tab));
}

void COnlineSceneCustomizeView::SetField(int tab, int32_t partId)
{
    if (m_user == nullptr) {
        return;
    }
    m_user->SetPlatePartId(SlotOf(tab), partId);
}

// Fills the tab's items with the owned parts of its kind that match the filter, and returns the
// index of the part in use, or 0 if it is not among them. With initial set it also counts the
// owned parts and searches for the filter value that holds the part in use. With initial 0 it
// keeps the filter and ownedCount as they are and makes one pass.
int COnlineSceneCustomizeView::BuildPartsList(int tab, int initial)
{
    TabBlock& block = m_tabs[tab];
    for (PickItem& item : block.items) {
        InitPickItem(item);
    }
    if (initial != 0) {
        block.filter = 0;
        block.ownedCount = 0;
    }
    const int n = OwnedCount();
    // Only the first pass counts. The search may walk the same owned parts up to eight times, and
    // counting on each pass would multiply ownedCount.
    bool counting = initial != 0;
    for (;;) {
        int listed = 0;
        int selectedAt = -1;
        for (int i = 0; i < n; ++i) {
            CNetParts* master = MasterOf(i);
            if (master == nullptr || master->GetKind() != kKinds[tab]) {
                continue;
            }
            if (counting) {
                ++block.ownedCount;
            }
            // This test comes after the count, so ownedCount covers all colours or kinds of the
            // tab while listed covers just the filtered ones.
            if (tab != kPlateTab && master->GetCategory() != block.filter) {
                continue;
            }
            PickItem& item = block.items[listed];
            item.object = master;
            item.enabled = 1;
            item.selected = master->GetPictureId() == Field(tab) ? 1 : 0;
            if (item.selected != 0) {
                selectedAt = listed;
            }
            ++listed;
        }
        counting = false;
        // Only the first `listed` items belong to this pass; readers of block.items stop there.
        block.listed = listed;
        if (initial == 0 || selectedAt >= 0) {
            return std::max(selectedAt, 0);
        }
        // A tab opens on the colour or kind that holds the part in use.
        if (++block.filter >= kFilterValues[tab]) {
            // No filter value holds the part in use, so the list falls back to value 0 with a
            // plain pass. For an avatar of category 2 this is not reached: passes 0 and 1 find
            // nothing, pass 2 finds it, and the filter stays at 2.
            block.filter = 0;
            for (PickItem& item : block.items) {
                InitPickItem(item);
            }
            BuildPartsList(tab, 0);
            return 0;
        }
    }
}

// Used after the filter changed. The list scrolls to the part in use if the new filter shows it,
// and to the top otherwise.
void COnlineSceneCustomizeView::RebuildPartsList(int tab)
{
    const int position = BuildPartsList(tab, 0);
    if (CRecordCardPartsImageListCtrl* list = m_tabs[tab].list) {
        list->SetScrollValue(position);
        list->SetItems(m_tabs[tab].listed, m_tabs[tab].items);
        list->RefreshButtons();
    }
}

void COnlineSceneCustomizeView::BuildCustomizeTab(int tab)
{
    ovgl::IMemoryAllocator* allocator = m_allocator;
    TabBlock& block = m_tabs[tab];
    const uint32_t p = m_priority;
    // This has to run before any widget is made: it sets the filter, the listed items and the
    // owned count that the list, the colour group and the label below are built from.
    const int position = BuildPartsList(tab, 1);
    void* memory = allocator->Alloc(sizeof(CRecordCardPartsImageListCtrl), &ovgl::kProgramRecord);
    if (memory != nullptr) {
        block.list = new (memory) CRecordCardPartsImageListCtrl(m_ownerWords[0], m_ownerWords[1], 0, p + 1, kListAt,
                                                                block.listed, block.items, ImageListColumnSpec{},
                                                                ImageListColumnSpec{}, m_container, allocator, 32, 12);
        // The list draws its parts on the background now in use, which is why
        // UpdatePartsBackgrounds has to follow a change of background.
        block.list->SetPartsBackground(Field(kBackgroundTab));
        AdoptSceneWidget(m_container, block.list);
        block.list->SetScrollValue(position);
    }
    if (tab != kPlateTab) {
        block.filterLabel =
            MakeLabel(allocator, kFilterLabelRect, m_id + 8 + tab, p + 2, kLabelStyle, m_container, kFilterLabels[tab]);
    }
    // Unlike the filter label, this one is a child of the scene itself and lies outside the
    // container's area.
    block.owned = MakeLabel(allocator, kOwnedRects[tab], m_id + 11 + tab, p + 2, kOwnedStyle, this, kOwnedLabels[tab]);
    if (block.owned != nullptr) {
        block.owned->SetValueInt(block.ownedCount);
    }
    if (tab == kBackgroundTab) {
        block.colours = NewViewObject<CGroupButton>(allocator);
        if (block.colours != nullptr) {
            block.colours->Create(allocator, kColours, p + 2, kColourGroupRect, m_container);
            AdoptSceneWidget(m_container, block.colours);
            for (int c = 0; c < kColours; ++c) {
                const int group = kColourGroups[c];
                // Eight buttons of 44 at a pitch of 47: the last starts at 329 and ends at 373,
                // exactly the width of kColourGroupRect.
                CQorvuStrButton* button = MakeTextButton(allocator, ColourButtonId(c), p + 2, block.colours,
                                                         Rect{47 * c, 0, 44, 44}, group, "");
                if (button != nullptr && group == kLastColourGroup) {
                    SetButtonStateImagesN(button, 3, group, group + 1, kLastColourRun, kLastColourRun,
                                          kLastColourRun + 1, kLastColourRun + 1);
                    button->SetText("", nullptr, 2);
                }
                if (button != nullptr) {
                    button->m_parent = nullptr;
                    block.colours->AddButton(button);
                    button->SetVisible(1);
                    button->SetInputEnabled(1);
                }
                block.colourButtons[c] = button;
            }
            // Marks the colour that the search in BuildPartsList settled on, so the pressed button
            // agrees with the listed parts.
            if (block.colourButtons[block.filter] != nullptr) {
                block.colours->Select(block.colourButtons[block.filter], 0);
            }
        }
    } else if (tab == kAvatarTab) {
        block.kinds = NewViewObject<CPullDownButton>(allocator);
        if (block.kinds != nullptr) {
            block.kinds->Create(allocator, KindPullDownId(), p + 100, m_container, kKindRect, 1, 1);
            ApplyStrButtonImageSet(kTextButtonGroup, block.kinds);
            block.kinds->SetText("種類", nullptr, 2);
            AdoptSceneWidget(m_container, block.kinds);
            // Stays hidden until ShowCustomizeTab finds the avatar tab current.
            block.kinds->SetVisible(0);
        }
    }
}

// Turns the current tab's widgets on and the other tabs' off without rebuilding anything, so each
// tab keeps its filter and list when the player returns to it. Widgets a tab does not have are
// null and skipped by ShowWidget.
void COnlineSceneCustomizeView::ShowCustomizeTab()
{
    for (int tab = 0; tab < kTabs; ++tab) {
        TabBlock& block = m_tabs[tab];
        const int on = tab == m_tab ? 1 : 0;
        ShowWidget(block.list, on);
        ShowWidget(block.filterLabel, on);
        ShowWidget(block.owned, on);
        ShowWidget(block.colours, on);
        for (CQorvuStrButton* button : block.colourButtons) {
            ShowWidget(button, on);
        }
        ShowWidget(block.kinds, on);
    }
    // The pull-down's caption names the kind being filtered, so the filter must be set before this
    // method is called.
    CPullDownButton* kinds = m_tabs[kAvatarTab].kinds;
    const int kind = m_tabs[kAvatarTab].filter;
    if (kinds != nullptr && kind >= 0 && kind < kAvatarKinds) {
        kinds->SetText(kKindRows[kind], nullptr, 2);
    }
}

void COnlineSceneCustomizeView::UpdatePartsBackgrounds()
{
    const int32_t background = Field(kBackgroundTab);
    for (int tab : {int(kAvatarTab), int(kPlateTab)}) {
        if (m_tabs[tab].list != nullptr) {
            m_tabs[tab].list->SetPartsBackground(background);
        }
    }
}

// Reads the plate from the user record each time, so a part being tried shows as soon as SetField
// has stored it and this has been called.
void COnlineSceneCustomizeView::DrawCustomizePreview()
{
    if (m_preview == nullptr || m_preview->GetOwnSurface() == nullptr || m_user == nullptr) {
        return;
    }
    NetUserPlateData plate;
    ReadNetUserPlate(m_user->Data(), &plate);
    DrawNetUserPlate(m_preview->GetOwnSurface(), &plate);
    m_preview->SetVisible(1);
}

// Runs on each Animate and compares the list's selection with the user record. The first selected,
// enabled part counts; if it is already in use nothing is redrawn, and with no selection the part
// in use stays.
void COnlineSceneCustomizeView::ApplyPartsChoice()
{
    TabBlock& block = m_tabs[m_tab];
    // A list of a hidden tab has its input switched off, so its selection is not applied.
    if (block.list == nullptr || !block.list->TakesInput()) {
        return;
    }
    for (int k = 0; k < block.listed; ++k) {
        const PickItem& item = block.items[k];
        const auto* part = dynamic_cast<const CNetParts*>(item.object);
        if (!block.list->IsItemSelected(k) || part == nullptr || item.enabled == 0) {
            continue;
        }
        if (part->GetPictureId() == Field(m_tab)) {
            return;
        }
        SetField(m_tab, part->GetPictureId());
        if (m_tab == kBackgroundTab) {
            UpdatePartsBackgrounds();
        }
        block.list->SelectItem(k, 1);
        DrawCustomizePreview();
        return;
    }
}

// Writes the ids saved by Open back into the user record. The reset button passes 1, which also
// clears the lists and redraws the preview since the scene stays up; OnBack passes 0 because the
// scene is ending.
void COnlineSceneCustomizeView::RevertCustomize(int deselect)
{
    for (int tab = 0; tab < kTabs; ++tab) {
        if (m_saved[tab] >= 0) {
            SetField(tab, m_saved[tab]);
        }
    }
    // The selections have to go as well as the ids: ApplyPartsChoice would otherwise find the
    // tried part still selected on the next Animate and store it again.
    if (deselect != 0) {
        for (TabBlock& block : m_tabs) {
            for (int k = 0; k < block.listed && block.list != nullptr; ++k) {
                if (block.list->IsItemSelected(k)) {
                    block.list->SelectItem(k, 0);
                }
            }
        }
        DrawCustomizePreview();
    }
    UpdatePartsBackgrounds();
}

// Offers only kinds of which the player owns at least one avatar: with avatars in categories 0 and
// 3, enabled becomes 1, 0, 0, 1, 0.
void COnlineSceneCustomizeView::ChooseAvatarKind()
{
    int enabled[kAvatarKinds] = {};
    const int n = OwnedCount();
    for (int i = 0; i < n; ++i) {
        const CNetParts* master = MasterOf(i);
        if (master != nullptr && master->GetKind() == kNetAvatarPart && master->GetCategory() >= 0 &&
            master->GetCategory() < kAvatarKinds) {
            enabled[master->GetCategory()] = 1;
        }
    }
    const int row = ChooseKindRow(kKindRows, enabled, kAvatarKinds);
    // Leaving the pull-down without a choice keeps the filter and the list.
    if (row < 0 || row >= kAvatarKinds) {
        return;
    }
    m_tabs[kAvatarTab].filter = row;
    ShowCustomizeTab();
    // Here m_tab is the avatar tab, as OnEvent gets here only through the current tab's pull-down
    // and no other tab has one.
    RebuildPartsList(m_tab);
}

void COnlineSceneCustomizeView::Open()
{
    // The container stands for an open scene: a second Open returns here and leaves the saved ids
    // alone.
    if (m_container != nullptr) {
        return;
    }
    if (m_entry.SceneId() == kSceneCustomize) {
        CNetUser* user = GetNetUser();
        m_user = user;
        // The ids have to be read before a list can change them, as RevertCustomize has no other
        // source for the originals.
        for (int tab = 0; tab < kTabs; ++tab) {
            m_saved[tab] = Field(tab);
        }
    } else {
        EndModalLoop();
    }
    // These sets and the two holds below cover the building of the widgets and are given back in
    // reverse order afterwards, also when the load fails.
    for (int set : kSets) {
        LoadImageSet(set);
    }
    HoldImageSets6To9(1);
    HoldImageSets10To21(1);
    PlaceCentred(kSceneSize, 1);
    // The load comes before the tabs because their lists and counts read the owned parts table. On
    // failure the container stays null, so no widgets are built and the guide is not shown, but
    // the code after the branch still runs.
    if (LoadParts() == 0) {
        EndModalLoop();
        AbortDriver();
    } else {
        ovgl::IMemoryAllocator* allocator = m_allocator;
        m_container = MakeSceneContainer(this, kContainerRect);
        if (m_container != nullptr) {
            for (int tab = 0; tab < kTabs; ++tab) {
                BuildCustomizeTab(tab);
            }
            ShowCustomizeTab();
            m_preview = MakeScenePicture(allocator, kPreviewRect, m_priority + 1, this, BlitOp::Blend);
            // Hidden until DrawCustomizePreview has drawn a plate into it.
            ShowSceneSprite(m_preview, 0);
            m_partsLabel = MakeLabel(allocator, kPartsLabelRect, m_id + 6, m_priority + 2, kLabelStyle, this, "パーツ");
            m_header = MakeScenePicture(allocator, kHeaderRect, m_priority + 1, this, BlitOp::Blend);
            if (m_header != nullptr && m_header->GetOwnSurface() != nullptr) {
                DrawPlateFrame(m_header->GetOwnSurface(), 1, Rect{0, 0, kHeaderRect.w, kHeaderRect.h});
            }
            m_tabGroup = NewViewObject<CGroupButton>(allocator);
            if (m_tabGroup != nullptr) {
                m_tabGroup->Create(allocator, kTabs, m_priority + 2, kHeaderRect, this);
                AdoptSceneWidget(this, m_tabGroup);
                for (int tab = 0; tab < kTabs; ++tab) {
                    // Three buttons of 100 from x = 5 end at 305, which leaves the same margin of
                    // 5 at the right of the 310-wide header.
                    CQorvuStrButton* button =
                        MakeTextButton(allocator, TabButtonId(tab), m_priority + 2, m_tabGroup,
                                       Rect{5 + 100 * tab, 0, 100, 36}, kTabGroups[tab], kTabCaptions[tab]);
                    if (button != nullptr) {
                        button->m_parent = nullptr;
                        m_tabGroup->AddButton(button);
                        button->SetInputEnabled(1);
                    }
                    m_tabButtons[tab] = button;
                }
                if (m_tabButtons[0] != nullptr) {
                    m_tabGroup->Select(m_tabButtons[0], 0);
                }
            }
            m_reset = MakeTextButton(allocator, ResetButtonId(), m_priority + 1, this, kResetRect, kTextButtonGroup,
                                     "初期化");
            if (m_reset != nullptr) {
                AdoptSceneWidget(this, m_reset);
                m_reset->SetVisible(1);
                m_reset->SetInputEnabled(1);
            }
        }
    }
    HoldImageSets10To21(0);
    HoldImageSets6To9(0);
    for (int k = int(std::size(kSets)) - 1; k >= 0; --k) {
        ReleaseImageSet(kSets[k]);
    }
    COnlineBaseView::Open();
    if (m_driver != nullptr) {
        m_driver->SetDriverTitle(kTitle);
        m_driver->SetDriverHelpButton(1);
        if (m_driver->m_helpButton != nullptr) {
            m_driver->m_helpButton->SetEnabled(1);
        }
        m_driver->SetDriverButtons(0, 0);
    }
    if (m_container != nullptr) {
        ShowOnlineGuideOnce(kGuideTopic);
    }
}

void COnlineSceneCustomizeView::Close()
{
    // Without a container there are no widgets to free, so only the sprite is released. This also
    // makes the destructor's call harmless after an earlier Close.
    if (m_container == nullptr) {
        ReleaseSprite();
        return;
    }
    COnlineBaseView::Close();
    ovgl::IMemoryAllocator* allocator = m_allocator;
    // Everything is freed from the inside out: buttons before the group that lists them, and the
    // container after all that was adopted into it.
    for (CQorvuStrButton*& button : m_tabButtons) {
        if (button != nullptr) {
            button->ReleaseSprite();
            DeleteViewObject(allocator, button);
            button = nullptr;
        }
    }
    FreeSceneWidget(this, m_reset, allocator);
    FreeSceneWidget(this, m_tabGroup, allocator);
    FreeScenePicture(allocator, m_header);
    FreeSceneWidget(this, m_partsLabel, allocator);
    FreeScenePicture(allocator, m_preview);
    for (TabBlock& block : m_tabs) {
        for (CQorvuStrButton*& button : block.colourButtons) {
            if (button != nullptr) {
                button->ReleaseSprite();
                DeleteViewObject(allocator, button);
                button = nullptr;
            }
        }
        FreeSceneWidget(m_container, block.colours, allocator);
        FreeSceneWidget(m_container, block.kinds, allocator);
        FreeSceneWidget(m_container, block.filterLabel, allocator);
        // Freed through the scene, since BuildCustomizeTab made this label a child of the scene
        // and not of the container.
        FreeSceneWidget(this, block.owned, allocator);
        FreeSceneWidget(m_container, block.list, allocator);
    }
    DestroySceneContainer(this, m_container);
    m_container = nullptr;
    ReleaseSprite();
}

void COnlineSceneCustomizeView::OnEvent(ViewEvent& event)
{
    if (event.code != kEventClick) {
        return;
    }
    if (m_reset != nullptr && m_reset->HasFlags(ViewFlags::kEnabled) && event.id == ResetButtonId()) {
        RevertCustomize(1);
        return;
    }
    for (int tab = 0; tab < kTabs; ++tab) {
        if (m_tabButtons[tab] != nullptr && m_tabButtons[tab]->HasFlags(ViewFlags::kEnabled) &&
            event.id == TabButtonId(tab)) {
            m_tab = tab;
            ShowCustomizeTab();
            return;
        }
    }
    // Colour buttons and the pull-down are looked up in the current tab alone. On a tab without
    // them the pointers are null, so their ids match nothing.
    TabBlock& block = m_tabs[m_tab];
    for (int c = 0; c < kColours; ++c) {
        if (block.colourButtons[c] != nullptr && block.colourButtons[c]->HasFlags(ViewFlags::kEnabled) &&
            event.id == ColourButtonId(c)) {
            block.filter = c;
            RebuildPartsList(m_tab);
            return;
        }
    }
    if (block.kinds != nullptr && event.id == KindPullDownId()) {
        ChooseAvatarKind();
    }
}

void COnlineSceneCustomizeView::Animate(float seconds)
{
    // Polling here means a choice reaches the record and preview on the next Animate, with no
    // event from the list needed.
    ApplyPartsChoice();
    CView::Animate(seconds);
}

void COnlineSceneCustomizeView::OnDecide()
{
    if (m_user == nullptr) {
        return;
    }
    // Little-endian ids in the order plate, background, avatar, which is not the tab order; the
    // last two bytes stay zero. Plate 5, background 300 and avatar 18 give 05 00 2C 01 12 00 00
    // 00.
    uint8_t block[8] = {};
    host::WriteLE16(block, uint16_t(Field(kPlateTab)));
    host::WriteLE16(block + 2, uint16_t(Field(kBackgroundTab)));
    host::WriteLE16(block + 4, uint16_t(Field(kAvatarTab)));
    if (SendCustomize(block) == 0) {
        return; // the tried parts stay; the player may decide again or go back
    }
    if (m_driver != nullptr) {
        m_driver->PopScene();
    }
    SetModalResult(1);
    COnlineBaseView::OnDecide();
}

void COnlineSceneCustomizeView::OnBack()
{
    // The record was edited in place while trying parts, so leaving without deciding has to undo
    // that.
    RevertCustomize(0);
    if (m_driver != nullptr) {
        m_driver->PopScene();
    }
    EndModalLoop();
    COnlineBaseView::OnBack();
}

void COnlineSceneCustomizeView::Redraw()
{
    if (m_driver != nullptr) {
        if (m_driver->m_button[1] != nullptr) {
            // Enabled only while the driver has an earlier scene to return to.
            m_driver->m_button[1]->SetEnabled(m_driver->HasPreviousScene());
        }
        if (m_driver->m_button[0] != nullptr) {
            m_driver->m_button[0]->SetEnabled(1);
        }
    }
    DrawCustomizePreview();
}

void COnlineSceneCustomizeView::SetVisible(int flag)
{
    CView::SetVisible(flag);
    ShowSceneSprite(m_header, flag);
    ShowSceneSprite(m_preview, flag);
    if (m_tabGroup != nullptr) {
        m_tabGroup->SetVisible(flag);
    }
    // Ends on ShowCustomizeTab so that showing the scene brings up the current tab's widgets and
    // not those of all three.
    if (flag != 0) {
        ShowCustomizeTab();
    }
}

int COnlineSceneCustomizeView::AttachSprites()
{
    // A failure does not stop the remaining attaches; the result is 0 if one of the three failed.
    int ok = AttachSceneSprite(m_header);
    ok = AttachSceneSprite(m_preview) != 0 ? ok : 0;
    return CView::AttachSprites() != 0 ? ok : 0;
}

int COnlineSceneCustomizeView::DetachSprites()
{
    DetachSceneSprite(m_preview);
    DetachSceneSprite(m_header);
    return CView::DetachSprites();
}
