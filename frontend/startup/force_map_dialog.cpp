/*
 * Runs a modal page on which a force is chosen by clicking one of its cities on a regional map,
 * while a side panel shows the force of the city pointed at. PickForceOnMap spreads the caller's
 * items over a table indexed by force, RunForceMapDialog runs the page on it, and the table is
 * then packed back. The map works directly on that table as its pick records, so the selection
 * flags carry the result. Open creates the map and panel unlinked, AttachSprites links them, and
 * DetachSprites destroys them.
 */
#include "frontend/startup/force_map_dialog.h"

#include <algorithm>
#include <new>

#include "blit/surface.h"
#include "frontend/startup/startup_anime_view.h"
#include "frontend/startup/startup_base_dialog.h"
#include "frontend/startup/startup_titles.h"
#include "ovgl/memory_allocator.h"
#include "ovgl/system.h"
#include "strategy/commands/middle_map.h"
#include "ui/draw/button_images.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/image_sprite.h"
#include "ui/sprite/sprite_manager.h"
#include "ui/view/view_objects.h"
#include "ui/widget/param_view.h"
#include "world/city.h"
#include "world/force.h"
#include "world/person.h"

namespace {

constexpr int kHelpTopic = 459;
constexpr int kPanelFrameSet = 44;
constexpr int kPanelFrameFirst = 596, kPanelFrameLast = 604;
constexpr int kFadeMs = 250;
constexpr int kNoForceMessage = 5152;
constexpr int kRowHeight = 28;

// {large, medium, small} in the design area.
struct LayoutRow {
    Rect large, medium, small;
};
// The three layouts of each part differ in position only; the sizes are the same.
constexpr LayoutRow kPanelRect{{368, 391, 1184, 422}, {208, 289, 1184, 422}, {48, 191, 1184, 422}};
constexpr LayoutRow kMapRect{{664, 397, 656, 410}, {504, 295, 656, 410}, {344, 197, 656, 410}};
constexpr LayoutRow kFaceRect{{1232, 415, 240, 342}, {1072, 313, 240, 342}, {912, 215, 240, 342}};
constexpr LayoutRow kRowsRect{{470, 473, 210, 216}, {310, 371, 210, 216}, {150, 273, 210, 216}};

// Our regional map fills its whole rectangle, so the face and rows at their own rectangles lay over
// its right 88 and left 6 pixels: each keeps this far from the map and the panel's edge.
constexpr int32_t kClearOfMap = 12;

// The order must match the values array in ShowCityForce, where row 0 is the ruler's name.
constexpr const char* kRowLabels[CStartupSovereignView::kRowCount] = {"勢力", "都市", "現役", "金", "兵糧", "兵力"};

// The layout is picked anew at each call, so rectangles that are compared with one another should
// all come from here.
Rect Placed(const LayoutRow& row)
{
    Rect out{0, 0, 0, 0};
    PickStartupLayoutRect(&row.large, &out, nullptr, &row.medium, &row.small, 1);
    return out;
}

// Null means no allocator or no memory. The object lives in the allocator's block, so it has to go
// back through DeleteInto with the same allocator, not through delete.
template <class T> T* NewFrom(ovgl::IMemoryAllocator* allocator)
{
    void* block =
        allocator != nullptr ? allocator->AllocAligned(sizeof(T), alignof(T), &ovgl::kProgramRecord) : nullptr;
    return block != nullptr ? new (block) T() : nullptr;
}

// Takes the pointer by reference and nulls it, so the owner's later null tests hold. The
// destructor is called by hand because Free only gets the memory.
template <class T> void DeleteInto(ovgl::IMemoryAllocator* allocator, T*& object)
{
    if (object != nullptr && allocator != nullptr) {
        object->~T();
        allocator->Free(object);
    }
    object = nullptr;
}

// An unknown city, a city without a force and an invalid force all give null, so callers have one
// case to test.
const CForce* ForceOfCity(int city)
{
    const CCity* c = GetCity(city);
    const CForce* force = c != nullptr ? c->GetForce() : nullptr;
    return force != nullptr && force->IsValid() ? force : nullptr;
}

void FormatInt(char* out, size_t size, int value)
{
    // Digits only, sign first: the panel's numbers never need more.
    char digits[16];
    int n = 0;
    // Negating as unsigned also works for the smallest int, whose positive value does not fit in
    // an int.
    unsigned v = value < 0 ? 0u - unsigned(value) : unsigned(value);
    // Digits come out lowest first and are written backwards below: -305 stores 5, 0, 3 and prints
    // "-305". The loop runs at least once, so 0 prints "0".
    do {
        digits[n++] = char('0' + v % 10);
        v /= 10;
    } while (v != 0 && n < 15);
    size_t at = 0;
    if (value < 0 && at + 1 < size) {
        out[at++] = '-';
    }
    // One byte is kept for the terminator; size must be at least 1, and a buffer that is too small
    // loses the last digits.
    while (n > 0 && at + 1 < size) {
        out[at++] = digits[--n];
    }
    out[at] = '\0';
}

} // namespace

// Moves the portrait right until it clears the map and narrows it to stay inside the panel. With
// the large rectangles as they stand, left is 664 + 656 + 12 = 1332, the width is 1552 - 12 - 1332
// = 208, the height is 208 * 342 / 240 = 296, and y becomes 415 + 23 = 438.
Rect GetSovereignFaceRect()
{
    const Rect panel = Placed(kPanelRect);
    const Rect map = Placed(kMapRect);
    const Rect face = Placed(kFaceRect);
    const int32_t left = std::max(face.x, map.x + map.w + kClearOfMap);
    const int32_t w = std::min(face.w, panel.x + panel.w - kClearOfMap - left);
    // With no room beside the map the portrait keeps its own rectangle.
    if (w <= 0) {
        return face;
    }
    const int32_t h = w * face.h / face.w; // the portrait keeps its proportions
    return Rect{left, face.y + (face.h - h) / 2, w, h};
}

// The width ends 12 pixels before the map: 664 - 12 - 470 = 182 instead of 210 in the large
// layout. Rows are 30 high but 28 apart, so neighbours overlap by two pixels.
Rect GetSovereignRowRect(int row)
{
    const Rect block = Placed(kRowsRect);
    const Rect map = Placed(kMapRect);
    const int32_t w = std::min(block.w, map.x - kClearOfMap - block.x);
    return Rect{block.x, block.y + kRowHeight * row, w > 0 ? w : block.w, 30};
}

// ---- The sovereign panel -------------------------------------------------------------------------

CStartupSovereignView::~CStartupSovereignView()
{
    // ReleaseSprite nulls the parts it frees, so an earlier release leaves none of them to be
    // freed twice.
    CStartupSovereignView::ReleaseSprite();
}

// Builds the panel's parts one by one. A part that cannot be made stays null and the others are
// still built, which is why the other methods test each pointer.
void CStartupSovereignView::Create(ovgl::IMemoryAllocator* allocator, int32_t id, uint32_t priority, const Rect& rect,
                                   CView* parent)
{
    // Kept because every part has to be freed through the allocator that made it.
    m_allocator = allocator != nullptr ? allocator : ovgl::GetRootAllocator();
    m_id = id;
    m_priority = priority;
    SetParent(parent);
    Place(rect);
    const Rect panel = Placed(kPanelRect);
    m_panel = NewFrom<CImageSprite>(m_allocator);
    if (m_panel != nullptr &&
        m_panel->Create(m_allocator, FieldPoint{panel.x, panel.y}, priority, Size{panel.w, panel.h}, this, 1) != 0) {
        // The image set is needed only while the frame is copied into the panel's own surface, so
        // it is released right after.
        LoadImageSet(kPanelFrameSet);
        CQorvuSurface* holder = m_panel->GetOwnSurface();
        DrawImageFrame(kPanelFrameFirst, kPanelFrameLast, &holder, Rect{0, 0, panel.w, panel.h}, 0, m_allocator,
                       BlitOp::Copy);
        ReleaseImageSet(kPanelFrameSet);
    } else {
        DeleteInto(m_allocator, m_panel);
    }
    const Rect area = CalcStartupScreenArea(ScreenWidth(), ScreenHeight());
    // Counted from the page's priority, the panel gets 1, the backdrop 289, the map 368, the rows
    // 385 and the portrait 4115. A change to one offset has to keep this order, including the
    // map's in Open.
    m_backdrop = NewFrom<CImageSprite>(m_allocator);
    if (m_backdrop != nullptr && m_backdrop->Create(m_allocator, FieldPoint{area.x, area.y}, priority + 288,
                                                    Size{area.w, area.h}, this, 1) != 0) {
        PaintStartupSidePiecesAtSideB(m_backdrop->GetOwnSurface(), m_allocator);
    } else {
        DeleteInto(m_allocator, m_backdrop);
    }
    const Rect face = GetSovereignFaceRect();
    m_face = NewFrom<CImageSprite>(m_allocator);
    if (m_face == nullptr ||
        m_face->Create(m_allocator, FieldPoint{face.x, face.y}, priority + 4114, Size{face.w, face.h}, this, 1) == 0) {
        DeleteInto(m_allocator, m_face);
    }
    ParamViewStyle style;
    style.labelX = 10;
    style.labelWidth = 60;
    style.labelAlign = 0;
    style.valueX = 70;
    // The value column ends with the shortened row: a row 182 wide leaves 182 - 70 = 112, not 130.
    style.valueWidth = std::min(130, GetSovereignRowRect(0).w - style.valueX);
    style.valueAlign = 1;
    for (int i = 0; i < kRowCount; ++i) {
        CParamView2* row = NewFrom<CParamView2>(m_allocator);
        if (row == nullptr) {
            continue;
        }
        row->Create(GetSovereignRowRect(i), m_allocator, id + 4115, priority + 384, style, this);
        row->SetLabelText(kRowLabels[i]);
        m_rows[i] = row;
    }
}

// Fills the panel for the force that holds the city. The old portrait is cleared first, so a city
// without a force leaves neither a face nor values behind.
void CStartupSovereignView::ShowCityForce(int city)
{
    if (m_face != nullptr && m_face->GetOwnSurface() != nullptr) {
        m_face->GetOwnSurface()->Clear();
    }
    const CForce* force = ForceOfCity(city);
    if (force == nullptr) {
        for (CParamView2* row : m_rows) {
            if (row != nullptr) {
                row->SetValueText("");
            }
        }
        return;
    }
    // The first entry only fills its place, since row 0 takes the ruler's name as text.
    const int values[kRowCount] = {0,
                                   force->CountCities(),
                                   force->CountActiveOfficers(),
                                   force->GetGold(),
                                   force->GetFood(),
                                   force->GetTotalTroops()};
    for (int i = 0; i < kRowCount; ++i) {
        if (m_rows[i] == nullptr) {
            continue;
        }
        if (i == 0) {
            m_rows[i]->SetValueText(force->GetRulerFullName());
        } else {
            // An int needs at most 11 characters and a terminator, so 16 bytes are enough.
            char text[16];
            FormatInt(text, sizeof text, values[i]);
            m_rows[i]->SetValueText(text);
        }
    }
    // The portrait is fitted to the surface's real size, which GetSovereignFaceRect may have made
    // smaller than the design's.
    const CPerson* ruler = GetPerson(force->GetRulerId());
    if (ruler != nullptr && m_face != nullptr && m_face->GetOwnSurface() != nullptr) {
        const CQorvuSurface* surface = m_face->GetOwnSurface();
        BlendFaceIntoRect(m_face->GetOwnSurface(), ruler->GetFaceId(), Rect{0, 0, surface->Width(), surface->Height()});
    }
}

// The page's fade passes through here, so a new part has to be added to one of these loops to fade
// with the rest.
void CStartupSovereignView::SetSovereignAlpha(uint8_t alpha)
{
    for (CImageSprite* sprite : {m_panel, m_backdrop, m_face}) {
        if (sprite != nullptr) {
            sprite->SetAlpha(alpha);
        }
    }
    for (CParamView2* row : m_rows) {
        if (row != nullptr) {
            row->SetAlpha(alpha);
        }
    }
}

// Each row is unlinked before it is destroyed, so the child list keeps no pointer to freed memory.
// The base class is released last, after the parts are gone.
void CStartupSovereignView::ReleaseSprite()
{
    for (CParamView2*& row : m_rows) {
        if (row != nullptr) {
            if (row->m_parent == this) {
                RemoveChild(row);
            }
            row->ReleaseSprite();
            DeleteInto(m_allocator, row);
        }
    }
    // Pointers to the members are used so that DeleteInto nulls the members themselves and not
    // copies.
    for (CImageSprite** sprite : {&m_panel, &m_backdrop, &m_face}) {
        if (*sprite != nullptr) {
            (*sprite)->Release();
            DeleteInto(m_allocator, *sprite);
        }
    }
    CView::ReleaseSprite();
}

// The three sprites are not child views, so they are switched by hand before the base class gets
// the flag.
void CStartupSovereignView::SetVisible(int flag)
{
    for (CImageSprite* sprite : {m_panel, m_backdrop, m_face}) {
        if (sprite != nullptr) {
            sprite->SetVisible(flag);
        }
    }
    CView::SetVisible(flag);
}

// Can run repeatedly: a sprite that already has a manager is skipped, and a row already linked is
// taken out before it is added again, so it is not listed twice.
int CStartupSovereignView::AttachSprites()
{
    for (CImageSprite* sprite : {m_panel, m_backdrop, m_face}) {
        if (sprite != nullptr && sprite->GetManager() == nullptr) {
            AddSpriteToTopScreen(sprite);
        }
    }
    for (CParamView2* row : m_rows) {
        if (row != nullptr && row->m_parent == this) {
            RemoveChild(row);
        }
        if (row != nullptr) {
            AddChild(row);
        }
    }
    return CView::AttachSprites();
}

// ---- The page ------------------------------------------------------------------------------------

CTelOpeningMiddleMapSelectDialog::CTelOpeningMiddleMapSelectDialog()
{
    m_helpTopic = kHelpTopic;
    m_startupFlags |= kButton1;
    m_buttonKind[1] = 0;
}

Rect GetForceMapRect()
{
    return Placed(kMapRect);
}

// A city outside the table gives the map's top left corner.
FieldPoint GetForceMapCityPoint(int city)
{
    const Rect at = GetForceMapRect();
    const FieldPoint mark = city >= 0 && city < kCityCount ? kRegionMapCityLayout[city].mark : FieldPoint{0, 0};
    return FieldPoint{at.x + mark.x, at.y + mark.y};
}

// Open casts the items to the map's record type. This checks size and alignment only; the order
// and meaning of the members have to be kept equal by hand.
static_assert(sizeof(PickItem) == sizeof(RegionPickRecord) && alignof(PickItem) == alignof(RegionPickRecord),
              "the map reads the page's items as its pick records");

// m_items has to be set beforehand, because the map is built on it. CreateParts is called on the
// base class, past this class's override, and RefreshState at the end sets the OK button once
// everything exists.
void CTelOpeningMiddleMapSelectDialog::Open()
{
    CStartupBaseDialog::BuildFrame();
    CStartupBaseDialog::CreateParts();
    ovgl::IMemoryAllocator* allocator = m_setup.allocator;
    m_sovereign = NewFrom<CStartupSovereignView>(allocator);
    if (m_sovereign != nullptr) {
        m_sovereign->Create(allocator, m_setup.idBase + 1, m_setup.priority + 1,
                            Rect{0, 0, ScreenWidth(), ScreenHeight()}, this);
        m_sovereign->m_parent = nullptr; // AttachSprites links it
    }
    // Without items there is nothing for the map to mark, so no map is made and the item count
    // below is 0.
    m_map = m_items != nullptr ? NewFrom<CMiddleMap>(allocator) : nullptr;
    if (m_map != nullptr) {
        // Its city buttons become children of the page, which hands their events on to the map.
        const Rect at = GetForceMapRect();
        m_map->Create(allocator, at.x, at.y, at.w, at.h, m_setup.priority + 368, this, kRegionMapForces,
                      reinterpret_cast<RegionPickRecord*>(m_items), kForceCount, -1, -1, 0, -1);
        m_map->m_parent = nullptr; // AttachSprites links it
    }
    m_itemCount = m_map != nullptr ? kForceCount : 0;
    DrawStartupDialogTitle(this, startup_title::kForce);
    // Only started here; Animate advances the fade and passes its value to the map and panel.
    m_fade.Init(kFadeMs, 255, 0);
    m_fade.Start();
    CStartupBaseDialog::Open();
    RefreshState();
}

void CTelOpeningMiddleMapSelectDialog::Close()
{
    if (!IsOpen()) {
        return;
    }
    CStartupBaseDialog::Close();
}

// Only views without a parent are added, so attaching again does not link them twice.
int CTelOpeningMiddleMapSelectDialog::AttachSprites()
{
    for (CView* view : {static_cast<CView*>(m_sovereign), static_cast<CView*>(m_map)}) {
        if (view != nullptr && view->m_parent == nullptr) {
            AddChild(view);
        }
    }
    return CStartupBaseDialog::AttachSprites();
}

// Map and panel are unlinked, released and freed while the page is still whole, because the map's
// city buttons are children of the page. Reopening therefore needs Open to build both again.
int CTelOpeningMiddleMapSelectDialog::DetachSprites()
{
    DestroyButtons();
    ovgl::IMemoryAllocator* allocator = m_setup.allocator;
    if (m_map != nullptr) {
        if (m_map->m_parent == this) {
            RemoveChild(m_map);
        }
        m_map->ReleaseSprite();
        DeleteInto(allocator, m_map);
    }
    if (m_sovereign != nullptr) {
        if (m_sovereign->m_parent == this) {
            RemoveChild(m_sovereign);
        }
        m_sovereign->ReleaseSprite();
        DeleteInto(allocator, m_sovereign);
    }
    return CStartupBaseDialog::DetachSprites();
}

void CTelOpeningMiddleMapSelectDialog::SetVisible(int flag)
{
    if (m_map != nullptr) {
        m_map->SetVisible(flag);
    }
    if (m_sovereign != nullptr) {
        m_sovereign->SetVisible(flag);
    }
    CStartupBaseDialog::SetVisible(flag);
}

void CTelOpeningMiddleMapSelectDialog::Animate(float seconds)
{
    if (m_fade.Update() != 0) {
        // Clamped before the cast, since 256 would wrap to 0 in eight bits.
        const uint8_t alpha = uint8_t(m_fade.m_current < 0 ? 0 : m_fade.m_current > 255 ? 255 : m_fade.m_current);
        if (m_map != nullptr) {
            m_map->SetMapAlpha(alpha);
        }
        if (m_sovereign != nullptr) {
            m_sovereign->SetSovereignAlpha(alpha);
        }
    }
    CStartupBaseDialog::Animate(seconds);
}

// Passes each event to the map first and then to the base dialog, and reads the map's hovered and
// clicked cities to update the panel or end the page.
void CTelOpeningMiddleMapSelectDialog::OnEvent(ViewEvent& event)
{
    if (event.code == kEventDeactivated) {
        return;
    }
    // A city the map reports picked (it marked its force's entry) ends the page, before and after
    // the map has seen the click.
    const auto endOnPick = [this] {
        // m_pickedCity stays set after the first pick, so the second check of the same click does
        // not end the page again.
        if (m_map != nullptr && m_map->m_clickedCity != -1 && m_pickedCity == -1) {
            m_pickedCity = m_map->m_clickedCity;
            UpdateForceOkButton();
            EndOk();
        }
    };
    const bool click = event.code == kEventClick;
    if (click) {
        endOnPick();
    }
    if (m_map != nullptr) {
        m_map->OnEvent(event);
        // The city under the pointer goes before the clicked one: with 7 hovered and 3 clicked the
        // panel shows 7, and it returns to 3 when the pointer leaves.
        const int shown = m_map->m_hoveredCity != -1 ? m_map->m_hoveredCity : m_map->m_clickedCity;
        // The panel is redrawn only when the city changes, which saves clearing and blending the
        // portrait on every event.
        if (shown != m_shownCity) {
            m_shownCity = shown;
            if (m_sovereign != nullptr) {
                m_sovereign->ShowCityForce(shown);
            }
        }
    }
    CStartupBaseDialog::OnEvent(event);
    if (click) {
        endOnPick();
    }
}

// Newly made buttons need their state set, so the update follows the base call.
void CTelOpeningMiddleMapSelectDialog::CreateParts()
{
    CStartupBaseDialog::CreateParts();
    UpdateForceOkButton();
}

void CTelOpeningMiddleMapSelectDialog::RefreshState()
{
    UpdateForceOkButton();
}

// OK needs an entry that is selected and also holds a force. Without items none qualifies, and the
// button is given the "no force" message.
void CTelOpeningMiddleMapSelectDialog::UpdateForceOkButton()
{
    bool any = false;
    for (int f = 0; m_items != nullptr && f < kForceCount; ++f) {
        any = any || (m_items[f].selected != 0 && m_items[f].object != nullptr);
    }
    SetOkButtonEnabled(any, kNoForceMessage);
}

// The result is stored before the base class ends the page.
void CTelOpeningMiddleMapSelectDialog::EndOk()
{
    SetPickResult(kPickResultConfirm);
    CStartupBaseDialog::EndOk();
}

// A confirmed page counts only if some entry is really selected; otherwise the caller gets 0, the
// same as for leaving it.
int32_t CTelOpeningMiddleMapSelectDialog::Run()
{
    const int32_t result = DoModalOver(nullptr);
    return result != 0 && FindFirstSelectedItem(kForceCount, m_items) != nullptr ? result : 0;
}

// An empty rectangle means there is no map or no button for the city.
Rect CTelOpeningMiddleMapSelectDialog::GetCityRect(int city) const
{
    const CQorvuNarButton* button = m_map != nullptr ? m_map->GetCityButton(city) : nullptr;
    return button != nullptr ? button->GetAbsoluteRect() : Rect{0, 0, 0, 0};
}

// The table must have kForceCount entries, since the page indexes it by force. It is borrowed and
// written to while the page runs, and holds the selection afterwards.
int32_t RunForceMapDialog(ovgl::IMemoryAllocator* allocator, PickItem* table)
{
    CTelOpeningMiddleMapSelectDialog page;
    DialogSetup setup;
    setup.allocator = allocator != nullptr ? allocator : ovgl::GetRootAllocator();
    setup.priority = 0x10000;
    setup.width = ScreenWidth();
    setup.height = ScreenHeight();
    setup.idBase = 4096;
    setup.dialogId = -1;
    page.Setup(setup);
    page.m_items = table;
    return page.Run();
}

// The caller's items come back in force order, and the returned index refers to that new order:
// forces 12, 3 and 7 return as 3, 7 and 12, so picking 7 answers 1.
int32_t PickForceOnMap(ovgl::IMemoryAllocator* allocator, PickItem* items, uint32_t count)
{
    PickItem table[kForceCount];
    for (uint32_t i = 0; items != nullptr && i < count; ++i) {
        // The first item without an object ends the list, even when count is larger.
        const CForce* force = static_cast<const CForce*>(items[i].object);
        if (force == nullptr) {
            break;
        }
        const int id = force->GetIndex();
        if (id >= 0 && id < kForceCount) {
            // The flags are reduced to 0 or 1. If two items name the same force, the later one
            // takes the entry.
            table[id] = PickItem{items[i].object, items[i].enabled != 0 ? 1 : 0, items[i].selected != 0 ? 1 : 0};
        }
    }
    const int32_t picked = RunForceMapDialog(allocator, table);
    // The items are packed back even when the page was left without a choice, so their order may
    // change in that case too.
    uint32_t out = 0;
    for (int f = 0; f < kForceCount && out < count; ++f) {
        if (table[f].object != nullptr) {
            items[out++] = table[f];
        }
    }
    // -1 means no choice was made.
    if (picked == 0) {
        return -1;
    }
    if (count == 0) {
        return 0;
    }
    for (uint32_t i = 0; i < count; ++i) {
        if (items[i].selected != 0) {
            return int32_t(i);
        }
    }
    // An answer equal to count means that none of the returned items is selected, so callers must
    // test for it before indexing.
    return int32_t(count);
}
