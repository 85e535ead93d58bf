/*
 * Lets the player choose what to build on one city slot, or ask for an upgrade or a stop of the
 * work there, with a forecast of the result in the side panel. RefillDesigns works out which of
 * the design cards can be taken, and UpdateActionButtons decides which of the two action buttons
 * shows. Hovering feeds a trial design to DrawDetailPanel. A click changes nothing in the city
 * itself: it records m_chosenDesign or a request flag, drops m_running and raises m_apply.
 * Retarget and Reload start the next round in the same window.
 */
#include "strategy/screen/tac_kensetsu_win.h"

#include <algorithm>

#include "blit/surface.h"
#include "info/help_dialog.h"
#include "info/image_list_types.h"
#include "platform/text_format.h"
#include "sound/sound_front.h"
#include "strategy/commands/facility_commands.h"
#include "strategy/screen/city_screen_layout.h"
#include "strategy/screen/facility_forecast.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/text/text_area.h"
#include "ui/ui_port.h"
#include "ui/view/view_objects.h"
#include "ui/widget/balloon_info.h"
#include "ui/widget/dialog_controls.h"
#include "ui/widget/image_button.h"
#include "ui/widget/str_button.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/game_data.h"
#include "world/house.h"
#include "world/reference_tables.h"
#include "world/rules/city_distance.h"

namespace {

constexpr int kStyleLabel = 20;
constexpr int kStyleValue = 21;
constexpr int kTopLevel = 5;
constexpr int kHelpTopic = 359;
constexpr int kPanelSet = 107, kPanelPicture = 1595;
// The city types' icons by type number (image set 0, which the city screen holds).
constexpr int kCityTypeIcons[5] = {166, 168, 169, 167, 165};
constexpr uint32_t kDesignListPriority = 2158;
constexpr int kDesignBalloon = 18;
// The cards show the name and the build cost.
constexpr ImageListColumnSpec kDesignColumns{0, 2};
constexpr ImageListColumnSpec kNoColumns{-1, -1};
// The cards show the kinds in this order.
constexpr int kCardKinds[kCityWindowCards] = {0, 1, 2, 7, 4, 3, 6, 5};
constexpr int kCloseImages[6] = {953, 954, 955, 955, 956, 956};
// No picture for any state: the action buttons get their faces from the strips PrepareActionButton
// makes.
constexpr int kNoImages[6] = {-1, -1, -1, -1, -1, -1};
constexpr int kKindFrameSet = 153, kKindFrameFirst = 2545;
constexpr int kActionSize = 88;
constexpr int kActionGroundFirst = 651;
// The action faces' ground, borders and pictures.
constexpr int kActionButtonSets[6] = {97, 53, 22, 23, 24, 26};
constexpr int kStyleAction = 82;
constexpr int kStyleActionDisabled = 4;

// State 0 is a new building still going up and state 1 a standing one. An upgrade in progress
// still counts as finished, and shows in GetMonthsRemaining instead. Both tests are false for a
// missing or empty slot.
bool IsUnderConstruction(const CHouse* h)
{
    return h != nullptr && !h->IsEmpty() && h->GetState() == 0;
}

bool IsFinished(const CHouse* h)
{
    return h != nullptr && !h->IsEmpty() && h->GetState() == 1;
}

} // namespace

CTacKensetsuWin::CTacKensetsuWin() = default;

// The design standing on the slot, or -1 when there is no slot or nothing on it.
int CTacKensetsuWin::SlotDesign() const
{
    return m_facility != nullptr && !m_facility->IsEmpty() ? m_facility->GetDesignIndex() : -1;
}

// Returns 0 before anything is built if the city has no force or district, since costs, gold and
// the panel figures come from them. Returns 1 once the window is up.
int CTacKensetsuWin::Create(CHouse* facility, CCity* city, CView* parent, ovgl::IMemoryAllocator* allocator)
{
    m_facility = facility;
    m_city = city;
    if (city == nullptr || city->GetForce() == nullptr || city->GetDistrict() == nullptr) {
        return 0;
    }
    const int32_t w = ScreenWidth();
    const int32_t h = ScreenHeight();
    BuildFrame(parent, Rect{(w - kWidth) / 2, h - 122, kWidth, kHeight}, Rect{996, 69, 80, 60}, allocator);
    MakePictureControl(kClose, Rect{926, 67, 76, 56}, kCloseImages, true);
    MakePictureControl(kHelp, Rect{1007, 72, 80, 60}, kCityWindowHelpImages, true);
    // The square behind the action buttons is drawn into the background once, so the image set can
    // be released straight away.
    if (m_background != nullptr && LoadImageSet(kKindFrameSet) != 0) {
        DrawImageFrame(kKindFrameFirst, kKindFrameFirst + 2, &m_background, Rect{85, 8, 112, 112}, 0, m_allocator,
                       BlitOp::BlendMaxAlpha);
        ReleaseImageSet(kKindFrameSet);
    }
    for (int which = 0; which < 2; ++which) {
        // Index 0 is the upgrade and 1 the cancel, here and in the other action button methods.
        // Both buttons lie on the same square, which works because one needs a finished facility
        // and the other one under construction.
        const int index = which == 0 ? kUpgrade : kCancelConstruction;
        // The action buttons take every click on their square.
        if (MakePictureControl(index, Rect{99, 12, kActionSize, kActionSize}, kNoImages, false) != nullptr) {
            // The strip has to be made before the face is drawn, as DrawActionButton returns at
            // once without one.
            PrepareActionButton(which);
            DrawActionButton(facility, which);
            m_controls[index]->Refresh();
        }
    }
    // Fills the items the list is about to be built on. There is no list yet, so no card is
    // refreshed; the second call further down does that too.
    RefillDesigns();
    void* block = m_allocator != nullptr
                      ? m_allocator->AllocAligned(sizeof(CHouseDesignImageListCtrl), alignof(CHouseDesignImageListCtrl),
                                                  &ovgl::kProgramRecord)
                      : nullptr;
    if (block != nullptr) {
        m_designList =
            new (block) CHouseDesignImageListCtrl(kDesignListPriority, FieldPoint{151, 6}, kCityWindowCards,
                                                  m_designItems, kDesignColumns, kNoColumns, this, m_allocator);
        AddChild(m_designList);
        m_designList->SetButtonsRefObject(city->GetForce());
        m_designList->SetButtonsBalloonData(city); // the design balloon's output is the city's
        m_designList->HideOwnSprite();
        m_designList->SetButtonsBalloonKind(kDesignBalloon);
        m_designList->RefreshButtons();
    }
    m_currentDesign = m_chosenDesign = SlotDesign();
    m_previewedDesign = -1;
    m_upgradeRequest = m_cancelRequest = 0;
    RefillDesigns();
    Rect panel;
    GetConstructionPanelRect(&panel);
    // The panel is built before it is drawn, because DrawDetailPanel does nothing while
    // m_panelSurface is null.
    BuildPanel(panel);
    DrawDetailPanel(facility, city, SlotDesign());
    m_running = 1;
    m_apply = 0;
    SetVisible(1);
    // Comes after SetVisible so that it has the last word on which action button can be seen.
    UpdateActionButtons();
    return 1;
}

// Works out the cards anew from the city's gold and the slot's state. It also runs during Create
// before the list exists, hence the test at the end.
void CTacKensetsuWin::RefillDesigns()
{
    const CForce* force = m_city != nullptr ? m_city->GetForce() : nullptr;
    const CDistrict* district = m_city != nullptr ? m_city->GetDistrict() : nullptr;
    const int slotKind = m_facility != nullptr ? m_facility->GetKind() : -1;
    for (int i = 0; i < kCityWindowCards; ++i) {
        const CHouseDesign* design = GetLevelOneHouseDesign(kCardKinds[i]);
        // Kept next to the items so that a click or a hover can get at the design index; -1 marks
        // a kind without a design.
        m_cardDesigns[i] = design != nullptr ? GetSeriesFirstDesign(kCardKinds[i]) : -1;
        bool enabled = false;
        if (design != nullptr && district != nullptr) {
            const bool ownKind = design->GetKind() == slotKind;
            // A kind costing 500 can be taken with exactly 500 gold in the district, but not with
            // 499. The slot's own kind passes whatever it costs, and is then ruled out again if
            // that facility is being built or stands already.
            enabled = CHouseDesign::GetBuildCost(force, design) <= district->GetGold() || ownKind;
            if (ownKind && (IsUnderConstruction(m_facility) || IsFinished(m_facility))) {
                enabled = false;
            }
        }
        m_cardEnabled[i] = enabled;
        m_designItems[i].object = const_cast<CHouseDesign*>(design);
        m_designItems[i].enabled = enabled ? 1 : 0;
        // The cards carry no lasting mark, so each refill clears it.
        m_designItems[i].selected = 0;
    }
    if (m_designList != nullptr) {
        m_designList->RefreshButtons();
    }
}

// Makes the button's picture strip, four square faces side by side, 352 by 88. The button states
// are pointed at the strip once; later drawing changes the strip in place and needs just a refresh
// of the button. A second call finds the strip and returns.
void CTacKensetsuWin::PrepareActionButton(int which)
{
    const int index = which == 0 ? kUpgrade : kCancelConstruction;
    CQorvuButton* button = m_controls[index];
    if (button == nullptr || m_actionStrips[which] != nullptr) {
        return;
    }
    CQorvuSurface* strip = NewSurface(m_allocator);
    if (strip == nullptr || !strip->Create(4 * kActionSize, kActionSize, m_allocator)) {
        // On failure the strip pointer stays null, and the drawing is skipped from then on.
        DeleteSurface(strip);
        return;
    }
    strip->Clear();
    m_actionStrips[which] = strip;
    // Normal, hover, pressed (twice), disabled (twice).
    constexpr int kFrameOfState[CQorvuButton::kStateCount] = {0, 1, 2, 2, 3, 3};
    // Six states share four faces: both pressed states use the one at 176 and both disabled states
    // the one at 264.
    for (int state = 0; state < CQorvuButton::kStateCount; ++state) {
        const Rect r{kActionSize * kFrameOfState[state], 0, kActionSize, kActionSize};
        SetButtonStateSurface(button, state, strip, &r);
    }
}

// Draws all four faces of one action button for the facility's present state. Without a design on
// the slot the strip keeps what it had.
void CTacKensetsuWin::DrawActionButton(CHouse* facility, int which)
{
    CQorvuSurface* strip = which == 0 || which == 1 ? m_actionStrips[which] : nullptr;
    const CHouseDesign* design = facility != nullptr ? facility->GetDesign() : nullptr;
    if (strip == nullptr || design == nullptr) {
        return;
    }
    for (int set : kActionButtonSets) {
        LoadImageSet(set);
    }
    constexpr int kPictureOfKind[8] = {203, 204, 205, 206, 207, 209, 210, 211};
    const int kind = design->GetKind();
    // A kind outside the table gets no picture, but its ground, border and text are still drawn.
    const int picture = kind >= 0 && kind < 8 ? kPictureOfKind[kind] : -1;
    constexpr uint32_t kTints[4] = {0x40404040u, 0x40606060u, 0x40606060u, 0x40202020u};
    constexpr int kBorders[4] = {410, 419, 428, 446};
    char upper[32] = "";
    char lower[32] = "";
    if (which == 1) {
        FormatTextBounded(upper, int(sizeof(upper)), "建設中");
        FormatTextBounded(lower, int(sizeof(lower)), "中止");
    } else if (facility->GetMonthsRemaining() > 0) {
        FormatTextBounded(upper, int(sizeof(upper)), "増築中");
        FormatTextBounded(lower, int(sizeof(lower)), "中止");
    } else {
        FormatTextBounded(upper, int(sizeof(upper)), "%sLv%d", "増築", design->GetLevel() + 1);
        // The levels of a kind follow each other in the design table, so index + 1 is the next
        // level. Without such a design the price stays blank.
        if (GetHouseDesign(facility->GetDesignIndex() + 1) != nullptr) {
            FormatTextBounded(lower, int(sizeof(lower)), "%d", facility->GetUpgradeCost());
        }
    }
    // The faces are blended on, so an old face would show through if the strip were not cleared
    // first.
    strip->Clear();
    for (int s = 0; s < 4; ++s) {
        const int x = kActionSize * s;
        const Rect frame{x, 0, kActionSize, kActionSize};
        DrawImageFrame(kActionGroundFirst, kActionGroundFirst + 8, &strip, frame, 0, m_allocator, BlitOp::Blend);
        Rect source;
        if (CQorvuSurface* sheet = picture >= 0 ? FindImageRect(picture, &source) : nullptr) {
            BlitRectTinted(Rect{x, 0, source.w, source.h}, source, strip, sheet, kTints[s], 255, BlitFilter::None,
                           BlitOp::Blend);
        }
        // The border goes over the picture and the texts over both, so this order matters.
        DrawImageFrame(kBorders[s], kBorders[s] + 8, &strip, frame, 0, m_allocator, BlitOp::BlendMaxAlpha);
        CTextArea area(strip);
        area.SetFontSize(0);
        ApplyTextStyle(s == 3 ? kStyleActionDisabled : kStyleAction, &area);
        area.m_wrap = 0;
        area.m_area = Rect{x + 9, 7, 70, 20};
        area.DrawFormatAnchored(0, 0, 0, "%s", upper);
        area.m_area = Rect{x + 21, 62, 60, 20};
        // Anchored at 60, the width of its area, so the price ends at the same place however many
        // digits it has.
        area.DrawFormatAnchored(60, 1, 0, "%s", lower);
    }
    for (int set : kActionButtonSets) {
        ReleaseImageSet(set);
    }
}

// Switches all controls on first and then narrows down the two action buttons, so a button hidden
// for the last facility comes back without extra bookkeeping.
void CTacKensetsuWin::UpdateActionButtons()
{
    for (CQorvuButton* control : m_controls) {
        if (control != nullptr) {
            control->SetVisible(1);
            control->SetEnabled(1);
            control->SetInputEnabled(1);
        }
    }
    if (CQorvuButton* upgrade = m_controls[kUpgrade]) {
        if (IsFinished(m_facility)) {
            // While an upgrade runs the button has to stay usable so that the work can be stopped,
            // even though another upgrade could not be started. Without running work
            // CanUpgradeHouse decides.
            upgrade->SetEnabled(m_facility->GetMonthsRemaining() > 0 || CanUpgradeHouse(m_facility) != 0 ? 1 : 0);
            // A negative upgrade cost or the top level takes the button away altogether instead of
            // greying it.
            const int shown = m_facility->GetUpgradeCost() >= 0 && !m_facility->IsMaxLevel() ? 1 : 0;
            upgrade->SetVisible(shown);
            // A hidden button gives up its input as well, since the other action button lies on
            // the same square.
            upgrade->SetInputEnabled(shown);
            if (shown != 0) {
                DrawActionButton(m_facility, 0);
                upgrade->Refresh();
            }
        } else {
            upgrade->SetEnabled(0);
            upgrade->SetVisible(0);
            upgrade->SetInputEnabled(0);
        }
    }
    if (CQorvuButton* cancel = m_controls[kCancelConstruction]) {
        const int shown = IsUnderConstruction(m_facility) ? 1 : 0;
        cancel->SetVisible(shown);
        cancel->SetEnabled(shown);
        cancel->SetInputEnabled(shown);
        if (shown != 0) {
            DrawActionButton(m_facility, 1);
            cancel->Refresh();
        }
    }
}

// Moves the window to another slot and clears all requests of the last round. m_facility has to be
// set before SlotDesign is called, which reads it. If the city has lost its force or district,
// nothing changes.
void CTacKensetsuWin::Retarget(CHouse* facility)
{
    if (m_city == nullptr || m_city->GetForce() == nullptr || m_city->GetDistrict() == nullptr) {
        return;
    }
    m_apply = m_upgradeRequest = m_cancelRequest = 0;
    m_running = 1;
    m_facility = facility;
    m_currentDesign = m_chosenDesign = SlotDesign();
    DrawDetailPanel(facility, m_city, m_currentDesign);
    RefillDesigns();
    UpdateActionButtons();
}

// Goes on with the same slot and the same m_currentDesign. The cards and action buttons are worked
// out again, because the district's gold or the facility's state may have changed in the meantime.
void CTacKensetsuWin::Reload()
{
    m_apply = 0;
    m_running = 1;
    DrawDetailPanel(m_facility, m_city, m_currentDesign);
    UpdateActionButtons();
    RefillDesigns();
}

int CTacKensetsuWin::CardOfEvent(const ViewEvent& event) const
{
    const int index = event.id - kImageListButtonId;
    if (m_designList == nullptr || index < 0 || index >= kImageListMaxButtons) {
        return -1;
    }
    // Enter events name the item already; clicks name the button that shows it.
    if (event.code == kEventMouseEnter) {
        // Not checked against the number of cards here; OnEvent does that before it uses the value
        // as an index.
        return index;
    }
    return m_designList->GetButton(index) != nullptr ? m_designList->ItemOfButton(index) : -1;
}

void CTacKensetsuWin::OnEvent(ViewEvent& event)
{
    const int card = CardOfEvent(event);
    const bool onCard = card >= 0 && card < kCityWindowCards;
    const int control = GetControlIndex(kCityWindowDialogId, uint32_t(event.id));
    if (event.code == kEventMouseEnter) {
        if (onCard) {
            // The panel is redrawn only when the pointer reaches another design, as each redraw
            // runs the forecast again.
            if (m_cardDesigns[card] != m_previewedDesign) {
                DrawDetailPanel(m_facility, m_city, m_cardDesigns[card]);
                m_previewedDesign = m_cardDesigns[card];
            }
        } else if (control == kUpgrade || control == kCancelConstruction) {
            int d = m_currentDesign;
            const CHouseDesign* design = m_facility != nullptr ? m_facility->GetDesign() : nullptr;
            // Over an action button the panel forecasts the next level: index 12 at level 2 shows
            // design 13. At level 5 the following index would belong to no further level of this
            // kind, so m_currentDesign is shown.
            if (design != nullptr && design->GetLevel() < kTopLevel) {
                d = m_facility->GetDesignIndex() + 1;
            }
            DrawDetailPanel(m_facility, m_city, d);
        } else {
            // The pointer has reached something else, so the panel goes back to what stands on the
            // slot.
            DrawDetailPanel(m_facility, m_city, m_facility != nullptr ? SlotDesign() : m_currentDesign);
            m_previewedDesign = -1;
        }
        return;
    }
    if (event.code == kEventMouseLeave) {
        if (onCard || control == kUpgrade) {
            DrawDetailPanel(m_facility, m_city, m_facility != nullptr ? SlotDesign() : m_currentDesign);
            m_previewedDesign = -1;
        }
        if (control == kUpgrade) {
            if (CBalloonInfo* balloon = GetBalloonTooltip()) {
                balloon->SetVisible(0); // the next level's card goes with the pointer
            }
        }
        return;
    }
    if (event.code == kEventMouseMove) {
        if (control == kUpgrade) {
            ShowUpgradeBalloon();
        }
        return;
    }
    if (event.code != kEventClick) {
        return;
    }
    // Each click starts without a choice; only an enabled card with a design sets one. A click on
    // a disabled card therefore leaves the window running.
    m_chosenDesign = -1;
    if (onCard && m_cardEnabled[card] && m_cardDesigns[card] != -1) {
        m_chosenDesign = m_cardDesigns[card];
    }
    // A card is a choice, not a mark: the list's toggle is taken back.
    for (int i = 0; m_designList != nullptr && i < kCityWindowCards; ++i) {
        if (m_designList->IsItemSelected(i) != 0) {
            m_designList->SelectItem(i, 0);
        }
    }
    if (m_chosenDesign != -1) {
        m_running = 0;
        m_apply = 1;
        m_upgradeRequest = 0;
        m_cancelRequest = 0;
    }
    switch (control) {
    case kClose:
        m_chosenDesign = -1;
        PlaySoundById(kCancelSound);
        m_running = 0;
        m_apply = 0;
        break;
    // Covers both faces of the button: starting an upgrade and stopping one raise the same flag,
    // and the facility's remaining months tell them apart.
    case kUpgrade:
        m_chosenDesign = -1;
        m_running = 0;
        m_apply = 1;
        m_upgradeRequest = 1;
        break;
    case kCancelConstruction:
        m_chosenDesign = -1;
        m_running = 0;
        m_apply = 1;
        m_cancelRequest = 1;
        break;
    case kHelp:
        OpenHelpDialog(m_allocator, kHelpTopic, this, 0);
        break;
    default:
        break;
    }
    UpdateActionButtons();
    // After a click on the upgrade button the panel keeps the forecast for the next level. After
    // other clicks it shows the chosen design, or -1 when none was chosen.
    if (control != kUpgrade) {
        DrawDetailPanel(m_facility, m_city, m_chosenDesign);
    }
}

// Shows the next level's design in the shared tooltip. It runs on each mouse move over the button,
// so it sets the kind, data and place again every time.
void CTacKensetsuWin::ShowUpgradeBalloon()
{
    CBalloonInfo* balloon = GetBalloonTooltip();
    CQorvuButton* button = m_controls[kUpgrade];
    if (balloon == nullptr || button == nullptr || m_facility == nullptr) {
        return;
    }
    balloon->SetKind(kDesignBalloon);
    const CHouseDesign* design = m_facility->GetDesign();
    if (design != nullptr && design->GetLevel() < kTopLevel) {
        balloon->SetData(0, GetHouseDesign(m_facility->GetDesignIndex() + 1));
        balloon->SetData(1, m_city);
    }
    // Above the button, but never over the panel at the left edge.
    Rect anchor = button->GetAbsoluteRect();
    const Size size = balloon->GetSize();
    const Rect& p = m_panelRect;
    // The balloon is centred on the anchor, so its left edge is anchor.x + (anchor.w - size.w) /
    // 2. With a button 88 wide, a balloon 288 wide, the anchor at 200 and the panel's right edge
    // at 180, that edge would be 100. Moving the anchor to 180 + 100 = 280 puts it at exactly 180.
    // A balloon that starts below the panel is left alone.
    if (anchor.y - size.h < p.y + p.h && anchor.x + (anchor.w - size.w) / 2 < p.x + p.w) {
        anchor.x = p.x + p.w - (anchor.w - size.w) / 2;
    }
    balloon->m_side = kBalloonAbove;
    balloon->m_anchor = anchor;
    balloon->Refresh();
    balloon->SetVisible(1);
}

// A right click cancels: no design is chosen and the round ends. m_apply is still 0 in a running
// window, as the clicks that raise it also end the round.
void CTacKensetsuWin::OnRButtonUp(const InputMessage&)
{
    m_chosenDesign = -1;
    PlaySoundById(kCancelSound);
    m_running = 0;
}

int CTacKensetsuWin::AttachSprites()
{
    LinkPanel();
    return CView::AttachSprites();
}

void CTacKensetsuWin::SetVisible(int flag)
{
    SetAllVisible(flag);
    if (m_designList != nullptr) {
        m_designList->SetVisible(flag);
    }
}

void CTacKensetsuWin::ReleaseSprite()
{
    // The tooltip does not belong to this window and is not freed with it, so it has to be hidden
    // here or it could stay on the screen.
    if (CBalloonInfo* balloon = GetBalloonTooltip()) {
        balloon->SetVisible(0);
    }
    FreeChild(this, m_designList, m_allocator);
    ReleaseWindow();
    // Taken by reference so that the member itself becomes null. PrepareActionButton skips a
    // button whose strip is set, so a pointer left behind would keep a later Create from making a
    // new one.
    for (CQorvuSurface*& strip : m_actionStrips) {
        DeleteSurface(strip); // after the buttons that showed them
        strip = nullptr;
    }
    m_facility = nullptr;
    m_allocator = nullptr;
}

// Draws the city, the force's stocks and the forecast for the slot with the given design on it. It
// does nothing without a force or a panel surface, or while m_panelRedraw is 0.
void CTacKensetsuWin::DrawDetailPanel(CHouse* facility, CCity* city, int design)
{
    const CForce* force = city != nullptr ? city->GetForce() : nullptr;
    if (force == nullptr || m_panelSurface == nullptr || m_panelRedraw == 0) {
        return;
    }
    CTextArea area;
    if (!BeginPanel(area, kPanelSet, kPanelPicture)) {
        return;
    }
    m_panelDesign = design;
    const Rect& p = m_panelRect;
    DrawPanelLabel(area, p, Rect{23, 31, 40, 20}, kStyleValue, city->GetName(), 1);
    // A city without a known type gets neither icon nor description; the rest of the panel is
    // drawn as usual.
    if (const CCityType* type = GetGameData()->GetCityType(city->GetCityType())) {
        ApplyTextStyle(kStyleValue, &area);
        const int number = type->GetNumber();
        Rect icon;
        // The icon is used only if the type number fits the table and the picture can be found:
        // number 1 takes picture 168.
        if (number >= 0 && number < 5 && FindImageRect(kCityTypeIcons[number], &icon) != nullptr) {
            BlitImageToRect(Rect{p.x + 70, p.y + 31, 44, 20}, kCityTypeIcons[number], m_panelSurface, BlitOp::Copy,
                            BlitFilter::None);
        } else {
            area.DrawFormatAt(p.x + 70, p.y + 31, "%s", type->GetName()); // no icon: its name
        }
        DrawPanelText(area, p, Rect{22, 61, 140, 68}, kStyleValue, type->GetDescription());
    }
    DrawPanelLabel(area, p, Rect{11, 139, 40, 20}, kStyleLabel, "名声", 1);
    DrawPanelNumber(area, p, Rect{92, 139, 80, 20}, kStyleValue, "%7u", force->GetFame(), 1);
    DrawPanelLabel(area, p, Rect{11, 164, 40, 20}, kStyleLabel, "金", 0);
    DrawPanelNumber(area, p, Rect{92, 164, 80, 20}, kStyleValue, "%7u", force->GetGold(), 1);
    DrawPanelLabel(area, p, Rect{11, 189, 40, 20}, kStyleLabel, "兵糧", 0);
    DrawPanelNumber(area, p, Rect{92, 189, 80, 20}, kStyleValue, "%7u", force->GetFood(), 1);
    DrawPanelLabel(area, p, Rect{11, 214, 40, 20}, kStyleLabel, "兵力", 0);
    DrawPanelNumber(area, p, Rect{92, 214, 80, 20}, kStyleValue, "%7u", city->GetTroops(), 1);
    DrawPanelLabel(area, p, Rect{23, 254, 140, 20}, kStyleLabel, "建設後予想", 1);
    // The design index is passed on as it is, -1 included, when there is nothing on the slot or no
    // choice was made.
    const FacilityForecast forecast = CalcFacilityForecast(facility, city, design);
    DrawPanelLabel(area, p, Rect{11, 284, 80, 20}, kStyleLabel, "名声", 1);
    DrawPanelNumber(area, p, Rect{92, 284, 80, 20}, kStyleValue, "%7u", forecast.fame, 1);
    constexpr const char* kOutputs[3] = {"金収入", "兵糧収入", "募兵量"};
    // The captions follow the order of forecast.output, and the rows lie at 309, 334 and 359.
    for (int t = 0; t < 3; ++t) {
        DrawPanelLabel(area, p, Rect{11, 309 + 25 * t, 80, 20}, kStyleLabel, kOutputs[t], 1);
        DrawPanelNumber(area, p, Rect{92, 309 + 25 * t, 80, 20}, kStyleValue, "%7u", forecast.output[t], 1);
    }
}
