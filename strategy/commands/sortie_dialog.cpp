/*
 * Lets the player fill a SortieOrder for one of the four kinds of sortie and gives it back to the
 * caller; RunShutsujin also picks the target and issues the result. CShutsujinCmdDialog works on
 * its own copy of the order and on m_reserve, while the slot views point straight into that copy.
 * Handled clicks end in UpdateControls, because one change of troops moves the limits of the other
 * slots. LookUpOrder has to resolve the order's ids before any figure is worked out. EndOk asks
 * the closing questions and writes the reserve back, so GetOrder is read after it.
 */
#include "strategy/commands/sortie_dialog.h"

#include <algorithm>
#include <iterator>
#include <memory>

#include "blit/surface.h"
#include "game/advisor.h"
#include "info/pick_state.h"
#include "ovgl/system.h"
#include "platform/err_log_file.h"
#include "platform/ring_string_buffer.h"
#include "strategy/commands/command_picks.h"
#include "strategy/commands/facility_commands.h"
#include "strategy/commands/sortie_organisation.h"
#include "strategy/commands/sortie_responses.h"
#include "ui/draw/button_images.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/message/message_request.h"
#include "ui/sprite/sprite_manager.h"
#include "ui/view/view_objects.h"
#include "ui/widget/abacus_input.h"
#include "ui/widget/balloon_info.h"
#include "ui/widget/dialog_controls.h"
#include "ui/widget/group_button.h"
#include "ui/widget/image_button.h"
#include "ui/widget/message_window.h"
#include "ui/widget/param_view.h"
#include "ui/widget/str_button.h"
#include "world/action_unit.h"
#include "world/adjust_param.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/gunzei.h"
#include "world/hisaku_ids.h"
#include "world/house.h"
#include "world/person.h"
#include "world/record_bits.h"
#include "world/reference_tables.h"
#include "world/rules/command_rules.h"
#include "world/sort.h"

namespace {

// These six are indexes for GetAdjustParamValue, not the values themselves; the limits have to be
// read from the table each time.
constexpr int kParamLeastTroops = 31;
constexpr int kParamSortieOfficers = 53;
constexpr int kParamTroopsPerOfficer = 96;
constexpr int kParamFoodRate = 286;
constexpr int kParamDefenceDivisor = 427;
constexpr int kParamLowFood = 439;

constexpr int kTroopTypeRam = 3;
constexpr int kTroopTypeCatapult = 4;
// Shares in FillMaximumTroops are rounded down to this step, so 1,666 men become 1,650 and the
// other 16 stay available for the next slot.
constexpr int kTroopStep = 50;

constexpr int kMainSortieDialogId = 4; // the main screen's sortie, its target pick and its dialog
constexpr int kMessageLowFood = 10550;
constexpr int kMessageNoReinforcement = 10546;
constexpr int kMessageNoReserve = 10549;
constexpr int kMessageStrongholdEmptied = 10551;
constexpr int kMessageReinforcementReserve = 10541;
constexpr int kMessageNoReserveTroops = 10542;
constexpr int kStrongholdHouseKind = 4;
constexpr int kMessageFulfilRequest = 10552;
constexpr int kMessageJointAttack = 10535;
constexpr int kMessageAlreadyTargeted = 10534;
constexpr int kMessageNoReinforcementCity = 10533;
constexpr int kMessageCannotSend = 10537;
constexpr int kMessageWatched = 10538;
constexpr int kMessageNoForceToHelp = 10540;
constexpr int kTroopsAtOnceCap = 30'000; // "兵力一括" never offers more to each slot
constexpr int kNarrowButtonWidth = 64;

// The panel beside which each narrow button sits, and the image set of its pictures.
constexpr int kNarrowButtonPanel[6] = {2, 6, 10, 14, 16, 20};
constexpr int kNarrowButtonGroup[6] = {1531, 832, 832, 1531, 832, 832};
// The first panel of each kind's group, and of its second part (the right half, under the
// second header): the target or the attacker on the left, the reinforcement or the army the
// sortie joins on the right.
constexpr int kKindFirstPanel[4] = {0, 4, 10, 16};
constexpr int kKindSecondPart[4] = {2, 6, 14, 20};
// The two headers over each kind's halves (the attack's first names its target city).
const char* const kKindHeaders[4][2] = {
    {"攻撃目標", "援軍要請"}, {"攻撃目標", "援護する正規軍"}, {"攻撃軍", "援軍要請"}, {"攻撃軍", "援護する正規軍"}};
constexpr int kHeaderColour = 5;
constexpr int kFigureColour = 0;
// Where the city's name and the figures it keeps sit (panel 25), and the figures inside it.
constexpr Rect kCityStockRect{260, 450, 430, 36};
struct TextPlace {
    int x, w, alignment;
};
// Caption and figure take turns, for troops, rams and catapults. Each x counts from the left of
// kCityStockRect, so the rams' caption at 232 stands at 492 on the content view.
constexpr TextPlace kCityStockTexts[6] = {{110, 30, 0}, {140, 76, 1}, {232, 44, 0},
                                          {276, 40, 1}, {330, 44, 0}, {374, 40, 1}};
const char* const kCityStockCaptions[3] = {"兵", "衝車", "投石"};

const char* const kTextButtonCaptions[6] = {"自動編制", "武将一括", "兵力最大", "兵力一括", "取消", "取消"};

// A row's place in kPanels is the panel's number, which FillPanels, kKindFirstPanel,
// kKindSecondPart and kNarrowButtonPanel all use. A row added in the middle means changing those
// as well.
struct PanelLabel {
    int kind; // -1: every kind
    const char* label;
};

// clang-format off
constexpr PanelLabel kPanels[CShutsujinCmdDialog::kPanelCount] = {
    {kSortieAttack, "目標"}, {kSortieAttack, "兵力"}, {kSortieAttack, "援軍"}, {kSortieAttack, ""},
    {kSortieAttackReinforcement, "目標"}, {kSortieAttackReinforcement, "兵力"},
    {kSortieAttackReinforcement, "正規軍"}, {kSortieAttackReinforcement, "部隊"},
    {kSortieAttackReinforcement, "総兵力"}, {kSortieAttackReinforcement, "予備兵"},
    {kSortieDefence, "目標"}, {kSortieDefence, "部隊"}, {kSortieDefence, "総兵力"}, {kSortieDefence, "予備兵"},
    {kSortieDefence, "援軍"}, {kSortieDefence, ""},
    {kSortieDefenceReinforcement, "目標"}, {kSortieDefenceReinforcement, "部隊"},
    {kSortieDefenceReinforcement, "総兵力"}, {kSortieDefenceReinforcement, "予備兵"},
    {kSortieDefenceReinforcement, "正規軍"}, {kSortieDefenceReinforcement, "部隊"},
    {kSortieDefenceReinforcement, "総兵力"}, {kSortieDefenceReinforcement, "予備兵"},
    {-1, "予備兵"}, {-1, ""}, {-1, "兵糧残り"}, {-1, "実行武将"}, {-1, "兵力合計"},
};
// clang-format on

constexpr int kTotalsPanel = 24;
constexpr int32_t kRedTextColour = 1;

// The pictures the dialog's buttons keep showing: the remove buttons' looks, and the slot and
// narrow buttons' (type buttons and marks, the reinforcement pick).
constexpr int kButtonImageSets[] = {83, 97};
// The band under the panels and the box behind the officer slots, drawn into the dialog's picture.
constexpr int kBandImageSet = 50;
constexpr int kBandFirst = 636;
constexpr int kBandLast = 638;
constexpr int kBoxImageSet = 65;
constexpr int kBoxFirst = 699;
constexpr int kBoxLast = 707;
constexpr int kFrameWidth = 976;

int ArmyTroops(const CGunzei* army)
{
    return army != nullptr ? army->GetTotalTroops() : 0;
}

int MaxCommandTroops(int person)
{
    const CPerson* p = GetPerson(person);
    return p != nullptr ? p->GetMaxCommandTroops() : 0;
}

// The text lies in the shared scratch ring, so hand it on at once and do not keep the pointer.
const char* Number(int value)
{
    return FormatScratchString(GetScratchRing(), "%d", value);
}

const char* ForceName(const CForce* force)
{
    const CPerson* ruler = force != nullptr ? GetPerson(force->GetRulerId()) : nullptr;
    return ruler != nullptr ? ruler->GetFullName() : "";
}

// The cities an army of the force already marches on, for the target pick's narration.
struct TargetedCities {
    int count = 0;
    int32_t cities[kCityCount] = {};
};

// The target pick calls this for a city; the context must be the TargetedCities that RunShutsujin
// keeps alive during the pick. A null result means there is nothing to say about the city.
const char* SetTargetPickNarration(int city, const void* context)
{
    const auto* targeted = static_cast<const TargetedCities*>(context);
    for (int i = 0; i < targeted->count; ++i) {
        if (targeted->cities[i] == city) {
            return MessageNarration(kMessageAlreadyTargeted);
        }
    }
    return nullptr;
}

// The reinforcement pick's refusals: why a neighbouring city cannot send troops.
struct ReinforcementRefusals {
    // A value of -1 means that there is no refusal. The zeros set here would read as a refusal for
    // every city, so CollectReinforcementChoices must fill the array before the pick uses it.
    int32_t reasons[kCityCount] = {};
};

const char* ReinforcementPickNarration(int city, const void* context)
{
    const auto* refusals = static_cast<const ReinforcementRefusals*>(context);
    if (city < 0 || city >= kCityCount || refusals->reasons[city] < 0) {
        return nullptr;
    }
    const CCity* c = GetCity(city);
    MessageRequest request;
    MakeMessageRequest(kMessageCannotSend, &request);
    SetMessageForceArg(&request, 0, c != nullptr ? c->GetForce() : nullptr);
    SetMessageHisakuArg(&request, 0, GetHisakuTable()->GetHisaku(kHisakuStronghold));
    SetMessageNumberArg(&request, 0, refusals->reasons[city]);
    return GetMessageText(&request);
}

// An unknown kind gives -1, which CreateNarrowButtons takes as a sign to make no buttons.
int KindFirstPanel(int kind)
{
    return kind >= 0 && kind < 4 ? kKindFirstPanel[kind] : -1;
}

// A kind's panel on the grid: each half two panels wide, filled row by row.
Rect KindPanelRect(int kind, int panel)
{
    const int first = KindFirstPanel(kind);
    const int half = panel >= kKindSecondPart[kind] ? 1 : 0;
    // The panel is counted from the start of its own half. For a defence, panel 13 is the fourth
    // on the left (i = 3) and lands at 304,100; panel 15 is the second on the right (i = 1) and
    // lands at 784,64. The kind must be 0 to 3, as kKindSecondPart is indexed without a check.
    const int i = panel - (half != 0 ? kKindSecondPart[kind] : first);
    return Rect{64 + (half * 2 + i % 2) * 240, 64 + (i / 2) * 36, 236, 36};
}

// The narrow buttons each kind shows.
bool ShowsNarrowButton(int kind, int id)
{
    switch (kind) {
    case kSortieAttack:
        return id == 0;
    case kSortieAttackReinforcement:
        return id == 1;
    case kSortieDefence:
        return id == 2 || id == 3;
    case kSortieDefenceReinforcement:
        return id == 4 || id == 5;
    default:
        return false;
    }
}

bool HasNarrowButton(int panel)
{
    return std::find(std::begin(kNarrowButtonPanel), std::end(kNarrowButtonPanel), panel) !=
           std::end(kNarrowButtonPanel);
}

} // namespace

// ---- The officer slot view ----------------------------------------------------------------------

void CShutsujinFaceButton::OnMouseEnter()
{
    CQorvuNarButton::OnMouseEnter();
    if (m_view != nullptr) {
        // The balloon belongs to the whole slot, so the view shows it beside its own rectangle
        // rather than beside the face.
        m_view->ShowOfficerBalloon();
    }
}

void CShutsujinFaceButton::OnMouseLeave()
{
    HideBalloonTooltip();
    CQorvuNarButton::OnMouseLeave();
}

CShutsujinPersonView::~CShutsujinPersonView()
{
    // A destructor runs this class's own version whatever the object was derived into; the
    // qualified name makes that plain.
    CShutsujinPersonView::ReleaseSprite();
}

// Only the first button's mark depends on the officer. An own type outside 0 to 2, including the
// -1 of an empty slot, gives -1, and the button is then drawn without a mark.
int CShutsujinPersonView::GetTypeMark(int button, int ownType)
{
    switch (button) {
    case 0:
        return ownType >= 0 && ownType < kTroopTypeRam ? kOwnTypeMarks + ownType : -1;
    case 1:
        return kRamMark;
    case 2:
        return kCatapultMark;
    default:
        return -1;
    }
}

// An officer without facility work gives -1, which DrawBusyMarker takes as hiding the marker.
int CShutsujinPersonView::GetBusyMark(int person)
{
    const int kind = GetFacilityWorkKind(person);
    return kind >= 0 ? kBusyMarks + kind : -1;
}

void CShutsujinPersonView::Create(CShutsujinCmdDialog* dialog, int32_t id, uint32_t priority, CView* parent,
                                  const Rect& rect, ovgl::IMemoryAllocator* allocator)
{
    m_dialog = dialog;
    m_viewAllocator = allocator != nullptr ? allocator : ovgl::GetRootAllocator();
    PlaceView(this, m_viewAllocator, id, priority, parent, rect);
    // Each view gets a block of 16 ids for its controls: view 40 would own 640 to 655. OnEvent
    // subtracts the same base to find the control, so the control constants must stay below 16.
    const int32_t base = id * 16;
    if (m_plate.Create(m_viewAllocator, FieldPoint{kPlateRect.x, kPlateRect.y}, priority,
                       Size{kPlateRect.w, kPlateRect.h}, this, 1) != 0) {
        DrawPlateFrame(m_plate.GetOwnSurface(), 1, Rect{0, 0, kPlateRect.w, kPlateRect.h});
        AddSpriteToTopScreen(&m_plate);
    }
    m_faceButton = MakeView<CShutsujinFaceButton>(m_viewAllocator);
    if (m_faceButton != nullptr) {
        m_faceButton->m_view = this;
        PlaceView(m_faceButton, m_viewAllocator, base + kFaceId, priority + 1, this, kFaceRect);
        // The view owns these six pictures and lends them to the button. One that cannot be made
        // stays null, and the drawing code skips it.
        for (CQorvuSurface*& surface : m_faceSurfaces) {
            surface = NewSurface(m_viewAllocator);
            if (surface != nullptr && !surface->Create(kFaceRect.w, kFaceRect.h, m_viewAllocator)) {
                DeleteSurface(surface);
                surface = nullptr;
            }
        }
        m_faceButton->m_parent = nullptr;
        AddChild(m_faceButton);
    }
    if (m_name.Create(m_viewAllocator, FieldPoint{kFaceRect.x + 4, kFaceRect.y + kFaceRect.h - 28}, priority + 2,
                      Size{kFaceRect.w - 8, 24}, this) != 0) {
        AddSpriteToTopScreen(&m_name);
    }
    if (m_busyMarker.Create(m_viewAllocator, FieldPoint{kFaceRect.x + 6, kFaceRect.y + 6}, priority + 2, Size{44, 22},
                            this, 1) != 0) {
        // The marker stays hidden until DrawBusyMarker has a mark for it; otherwise an empty plate
        // would lie over the face.
        m_busyMarker.SetVisible(0);
        AddSpriteToTopScreen(&m_busyMarker);
    }
    m_removeButton = MakePictureButton(m_viewAllocator, base + kRemoveId, priority + 3, this,
                                       Rect{kFaceRect.x + kFaceRect.w - 28, 0, 28, 28}, kRemoveImages);
    m_typeGroup = MakeButtonGroup(m_viewAllocator, priority + 1, this, kPlateRect, 3);
    // The three buttons touch one another: 0 + 48 = 48, then 48 + 42 = 90. A changed width means
    // moving the places after it.
    static const int kTypeX[3] = {0, 48, 90};
    static const int kTypeW[3] = {48, 42, 48};
    for (int n = 0; m_typeGroup != nullptr && n < 3; ++n) {
        CQorvuNarButton* button = MakeView<CQorvuNarButton>(m_viewAllocator);
        if (button == nullptr) {
            continue;
        }
        // The ids run on from kOwnTypeId in the order own type, ram, catapult. OnEvent tells the
        // buttons apart by kOwnTypeId, kRamId and kCatapultId, so those three must stay
        // consecutive.
        PlaceView(button, m_viewAllocator, base + kOwnTypeId + n, priority + 2, m_typeGroup,
                  Rect{kTypeX[n], 0, kTypeW[n], 36});
        for (CQorvuSurface*& surface : m_typeSurfaces[n]) {
            surface = NewSurface(m_viewAllocator);
            if (surface != nullptr && !surface->Create(kTypeW[n], 36, m_viewAllocator)) {
                DeleteSurface(surface);
                surface = nullptr;
            }
            if (surface != nullptr) {
                surface->Clear();
            }
        }
        for (int state = 0; state < 6; ++state) {
            if (m_typeSurfaces[n][state] != nullptr) {
                SetButtonStateSurface(button, state, m_typeSurfaces[n][state], nullptr);
            }
        }
        button->m_parent = nullptr;
        m_typeGroup->AddButton(button);
        m_typeButtons[n] = button;
    }
    m_troopsInput = MakeView<CAbacusInput>(m_viewAllocator);
    if (m_troopsInput != nullptr) {
        m_troopsInput->Create(base + kTroopsId, priority + 1, Rect{0, 176, 140, 36}, this, m_viewAllocator);
        m_troopsInput->ApplyLook();
        m_troopsInput->m_parent = nullptr;
        AddChild(m_troopsInput);
    }
}

// Takes the view apart in the order its ownership needs: lent pictures are unhooked from the
// buttons, the buttons are freed, and only then are the pictures deleted. The type buttons go
// before the group that holds them.
void CShutsujinPersonView::ReleaseSprite()
{
    if (m_faceButton != nullptr) {
        for (CQorvuSurface*& state : m_faceButton->m_stateSurfaces) {
            state = nullptr; // the view's surfaces: freed below
        }
        m_faceButton->m_shownSurface = nullptr;
    }
    FreeChild(this, m_faceButton, m_viewAllocator);
    FreeChild(this, m_removeButton, m_viewAllocator);
    for (CQorvuNarButton*& button : m_typeButtons) {
        if (button == nullptr) {
            continue;
        }
        // As with the face, these pictures belong to the view and are deleted further down;
        // leaving them in the button would let two owners free them.
        for (CQorvuSurface*& state : button->m_stateSurfaces) {
            state = nullptr;
        }
        button->m_shownSurface = nullptr;
        // The group must forget the button before it is freed, or it would keep a pointer to a
        // dead one.
        if (m_typeGroup != nullptr) {
            m_typeGroup->RemoveButton(button);
        }
        FreeChild(m_typeGroup, button, m_viewAllocator);
    }
    FreeChild(this, m_typeGroup, m_viewAllocator);
    FreeChild(this, m_troopsInput, m_viewAllocator);
    for (CQorvuSurface*& surface : m_faceSurfaces) {
        DeleteSurface(surface);
        surface = nullptr;
    }
    for (auto& surfaces : m_typeSurfaces) {
        for (CQorvuSurface*& surface : surfaces) {
            DeleteSurface(surface);
            surface = nullptr;
        }
    }
    m_plate.Release();
    m_busyMarker.Release();
    m_name.Release();
    // -2 is used because -1 already stands for an empty slot or no mark. The next draw therefore
    // sees a change even when the new slot is empty.
    m_shownFace = m_shownOwnType = m_shownBusyMark = -2;
    m_shownOfficer = nullptr;
    CView::ReleaseSprite();
}

void CShutsujinPersonView::SetSlot(SortieSlot* slot)
{
    // The same pointer draws nothing, even if the slot's contents have changed. Whoever edits a
    // slot in place has to call Redraw, as UpdateControls does.
    if (m_slot == slot) {
        return;
    }
    m_slot = slot;
    Redraw();
}

void CShutsujinPersonView::SetVisible(int flag)
{
    CView::SetVisible(flag);
    m_plate.SetVisible(flag);
    m_name.SetVisible(flag);
    // Showing the view must not bring up a marker for an officer who has no mark, so the last
    // drawn mark decides.
    m_busyMarker.SetVisible(flag != 0 && m_shownBusyMark >= 0 ? 1 : 0);
    if (flag != 0) {
        Redraw();
    } else {
        HideBalloonTooltip();
    }
}

void CShutsujinPersonView::DrawFace(const CPerson* officer)
{
    const int face = officer != nullptr ? officer->GetFaceId() : -1;
    // The officer is compared as well as the face, because two officers with the same face number
    // still need different names under it.
    if (m_faceButton != nullptr && (face != m_shownFace || officer != m_shownOfficer)) {
        m_shownFace = face;
        m_shownOfficer = officer;
        if (m_faceSurfaces[0] != nullptr) {
            for (CQorvuSurface* surface : m_faceSurfaces) {
                if (surface != nullptr) {
                    surface->Clear();
                }
            }
            // An empty slot shows the empty face the pictures keep for it.
            DrawFaceButtonSurfaces(face, Rect{0, 0, kFaceRect.w, kFaceRect.h},
                                   Rect{4, 4, kFaceRect.w - 8, kFaceRect.h - 8}, m_faceSurfaces, m_viewAllocator);
            for (int state = 0; state < 6; ++state) {
                if (m_faceSurfaces[state] != nullptr) {
                    SetButtonStateSurface(m_faceButton, state, m_faceSurfaces[state], nullptr);
                }
            }
        }
        m_faceButton->ApplyStateLook(0);
        SpriteTextSpec spec;
        spec.text = officer != nullptr ? officer->GetFullName() : "";
        spec.alignment = 2;
        spec.effects = 1; // a shadow so the name reads over the face
        DrawSpriteTextInRect(&m_name, spec, Rect{0, 0, kFaceRect.w - 8, 24});
    }
}

// Builds each button's six state pictures from the plate and, above it, the mark. The work is
// repeated only when the own type changes, as the ram and catapult marks stay the same for every
// officer.
void CShutsujinPersonView::DrawTypeButtons(int ownType)
{
    if (ownType == m_shownOwnType) {
        return;
    }
    m_shownOwnType = ownType;
    for (int n = 0; n < 3; ++n) {
        int images[6] = {};
        if (m_typeButtons[n] == nullptr || GetButtonImageGroup(kTypeButtonImages[n], images) == 0) {
            continue;
        }
        const int mark = GetTypeMark(n, ownType);
        for (int state = 0; state < 6; ++state) {
            CQorvuSurface* surface = m_typeSurfaces[n][state];
            if (surface == nullptr) {
                continue;
            }
            const Rect whole{0, 0, surface->Width(), surface->Height()};
            surface->Clear();
            BlitImageToRect(whole, images[state], surface, BlitOp::Copy, BlitFilter::None);
            if (mark >= 0) {
                const int shift = state == 2 || state == 3 ? 1 : 0; // pressed: the mark sinks with the plate
                // On a 48-wide button the mark stands at 10,4 and moves to 11,5 in states 2 and 3.
                BlitImageToRect(Rect{(whole.w - 28) / 2 + shift, 4 + shift, 28, 28}, mark, surface, BlitOp::Blend,
                                BlitFilter::None);
            }
        }
        // The look is applied again with the button's present down state, so the fresh picture
        // appears without altering the choice.
        m_typeButtons[n]->ApplyStateLook(m_typeButtons[n]->IsDown());
    }
}

void CShutsujinPersonView::DrawBusyMarker(int mark)
{
    if (mark == m_shownBusyMark) {
        return;
    }
    m_shownBusyMark = mark;
    CQorvuSurface* surface = m_busyMarker.GetOwnSurface();
    if (surface != nullptr) {
        surface->Clear();
        if (mark >= 0) {
            BlitImageToRect(Rect{0, 0, surface->Width(), surface->Height()}, mark, surface, BlitOp::Copy,
                            BlitFilter::None);
        }
    }
    // The view's own visibility counts too: a redraw of a hidden slot must not leave its marker on
    // the screen.
    m_busyMarker.SetVisible(mark >= 0 && IsVisible() ? 1 : 0);
}

void CShutsujinPersonView::Redraw()
{
    if (m_slot == nullptr || m_dialog == nullptr) {
        return;
    }
    const CPerson* officer = GetPerson(m_slot->officer);
    // The slot number is the distance from the start of the dialog's array, so m_slot must point
    // into m_order.slots and not at a copy.
    const int slot = int(m_slot - m_dialog->m_order.slots);
    DrawFace(officer);
    DrawBusyMarker(officer != nullptr ? GetBusyMark(m_slot->officer) : -1);
    if (m_removeButton != nullptr) {
        m_removeButton->SetVisible(officer != nullptr && IsVisible() ? 1 : 0);
        m_removeButton->SetEnabled(officer != nullptr ? 1 : 0);
    }
    const int ownType = officer != nullptr ? officer->GetHeikaIndex() : -1;
    DrawTypeButtons(ownType);
    // The types stand in the order of the buttons. With no officer all three buttons are disabled
    // and none is chosen, whatever troop type the empty slot still holds.
    const int types[3] = {ownType, kTroopTypeRam, kTroopTypeCatapult};
    CButton* chosen = nullptr;
    for (int n = 0; n < 3; ++n) {
        if (m_typeButtons[n] == nullptr) {
            continue;
        }
        const bool allowed = officer != nullptr && m_dialog->IsTroopTypeAllowed(slot, types[n]);
        m_typeButtons[n]->SetEnabled(allowed ? 1 : 0);
        if (officer != nullptr && m_slot->troopType == types[n]) {
            chosen = m_typeButtons[n];
        }
    }
    ShowGroupChoice(m_typeGroup, chosen);
    if (m_troopsInput != nullptr) {
        m_troopsInput->SetEnabled(officer != nullptr ? 1 : 0);
        m_troopsInput->ShowValue(m_slot->troops);
    }
}

void CShutsujinPersonView::ShowOfficerBalloon()
{
    const CPerson* officer = m_slot != nullptr ? GetPerson(m_slot->officer) : nullptr;
    // Nothing is shown for an empty slot or while the view is inactive.
    CBalloonInfo* balloon = officer != nullptr && m_active != 0 ? GetBalloonTooltip() : nullptr;
    if (balloon == nullptr) {
        return;
    }
    balloon->SetKind(kBalloonPerson);
    balloon->SetData(0, officer);
    balloon->m_side = kBalloonAbove;
    balloon->m_anchor = GetAbsoluteRect();
    balloon->Refresh();
    balloon->SetVisible(1);
}

void CShutsujinPersonView::ShowNarration(const char* text)
{
    if (m_dialog != nullptr) {
        m_dialog->ShowNarration(text);
    }
}

void CShutsujinPersonView::OnEvent(ViewEvent& event)
{
    if (m_active == 0 || m_dialog == nullptr || m_slot == nullptr || event.code != kEventClick) {
        return;
    }
    const int slot = int(m_slot - m_dialog->m_order.slots);
    // Removes the view's base id again (see Create). An id that is none of this view's controls
    // falls to the default, which returns without a refresh.
    const int32_t child = event.id - m_id * 16;
    switch (child) {
    case kFaceId:
        m_dialog->RunSlotOfficerPick(slot);
        break;
    case kRemoveId:
        m_dialog->ClearSlot(slot);
        break;
    case kOwnTypeId: {
        const CPerson* officer = GetPerson(m_slot->officer);
        m_dialog->SetSlotTroopType(slot, officer != nullptr ? officer->GetHeikaIndex() : -1);
        break;
    }
    case kRamId:
        m_dialog->SetSlotTroopType(slot, kTroopTypeRam);
        break;
    case kCatapultId:
        m_dialog->SetSlotTroopType(slot, kTroopTypeCatapult);
        break;
    case kTroopsId: {
        if (m_troopsInput == nullptr || GetPerson(m_slot->officer) == nullptr) {
            return;
        }
        // The slot's own men are added because CalcFreeTroops has already taken them off. With
        // 2,000 here, 1,500 free and a command of 3,000, the limit is 3,000 and not 3,500.
        const int upper = std::min(m_slot->troops + m_dialog->CalcFreeTroops(), MaxCommandTroops(m_slot->officer));
        int32_t value = m_slot->troops;
        // The upper end is kept at or above the lower one, so the range stays valid when few men
        // are left. SetSlotTroops then applies the true limit: if only 600 are possible, an
        // entered 1,000 becomes 600.
        m_troopsInput->SetRange(CShutsujinCmdDialog::kMinSlotTroops, value,
                                std::max<int>(upper, CShutsujinCmdDialog::kMinSlotTroops));
        if (m_troopsInput->Open(&value, m_viewAllocator) == 1) {
            m_dialog->SetSlotTroops(slot, value);
        }
        break;
    }
    default:
        return;
    }
    // The whole dialog is refreshed, not just this slot: men or engines taken here change what the
    // other slots may still have.
    m_dialog->UpdateControls();
}

// ---- The dialog ---------------------------------------------------------------------------------

CShutsujinCmdDialog::CShutsujinCmdDialog()
{
    InitSortieOrder(&m_order);
    m_maxOfficers = std::min(GetAdjustParamValue(kParamSortieOfficers), kSortieSlots);
}

CShutsujinCmdDialog::~CShutsujinCmdDialog()
{
    CShutsujinCmdDialog::DestroyButtons();
}

// The smallest of the three limits wins, but at least one slot stays open. Asking for 8 with a
// parameter of 5 gives 5, and asking for 0 gives 1.
void CShutsujinCmdDialog::SetMaxSortieOfficers(int number)
{
    m_maxOfficers = std::min({number, kSortieSlots, GetAdjustParamValue(kParamSortieOfficers)});
    if (m_maxOfficers <= 0) {
        m_maxOfficers = 1;
    }
}

void CShutsujinCmdDialog::SetOrder(const SortieOrder& order)
{
    m_order = order;
    // While the dialog is open m_reserve is the value in force, and the order's reserveTroops may
    // be out of date until EndOk writes it back.
    m_reserve = std::clamp(order.reserveTroops, 0, kReserveCap);
}

int CShutsujinCmdDialog::GetOrder(SortieOrder* destination) const
{
    if (destination != nullptr) {
        *destination = m_order;
    }
    return 1;
}

bool CShutsujinCmdDialog::IsDefenceKind() const
{
    return m_order.kind == kSortieDefence || m_order.kind == kSortieDefenceReinforcement;
}

// Resolves the order's ids into records once, so the rest of the dialog need not look them up.
// Without it CalcFreeTroops gives 0 and no candidates are known. An id that leads nowhere leaves
// its pointer null, and so do the district and force that hang on it. Open runs it, and
// SetUpSortieDialogButtons runs it earlier for a defence.
void CShutsujinCmdDialog::LookUpOrder()
{
    m_sourceCity = GetCity(m_order.sourceCity);
    m_sourceDistrict = m_sourceCity != nullptr ? GetDistrict(m_sourceCity->GetDistrictIndex()) : nullptr;
    m_sourceForce = m_sourceDistrict != nullptr ? GetForce(m_sourceDistrict->GetForceIndex()) : nullptr;
    m_openingFood = m_sourceDistrict != nullptr ? m_sourceDistrict->GetFood() : 0;
    m_targetCityId = m_order.targetCity;
    m_targetCity = GetCity(m_order.targetCity);
    m_targetDistrict = m_targetCity != nullptr ? GetDistrict(m_targetCity->GetDistrictIndex()) : nullptr;
    m_targetForce = m_targetDistrict != nullptr ? GetForce(m_targetDistrict->GetForceIndex()) : nullptr;
    m_reinforcementCity = GetCity(m_order.reinforcementCity);
    m_reinforcementForce = m_reinforcementCity != nullptr ? m_reinforcementCity->GetForce() : nullptr;
    m_attackingArmy = GetGunzei(m_order.attackingArmy);
    m_defendingArmy = GetGunzei(m_order.defendingArmy);
    m_attackerReinforcementArmy = GetGunzei(m_order.attackerReinforcementArmy);
    m_candidateCount =
        m_sourceCity != nullptr ? CollectSortieCandidates(m_order.sourceCity, m_order.kind, m_candidates) : 0;
    // Later loops and copies into arrays of kCandidateCap trust this count, so it is held within
    // that size.
    m_candidateCount = std::clamp(m_candidateCount, 0, kCandidateCap);
}

int CShutsujinCmdDialog::CalcAssignedTroops() const
{
    int total = 0;
    for (const SortieSlot& slot : m_order.slots) {
        total += std::max(slot.troops, 0);
    }
    return total;
}

// Gives the men who could still be assigned: those left in the city after the slots and the
// reserve, or fewer if the district's food would not feed them. All the troop limits in the dialog
// rest on this figure.
int CShutsujinCmdDialog::CalcFreeTroops() const
{
    if (m_sourceCity == nullptr || m_sourceDistrict == nullptr) {
        return 0;
    }
    const int assigned = CalcAssignedTroops();
    int free = m_sourceCity->GetTroops() - assigned - m_reserve;
    const int rate = GetFoodUpkeepRate(m_sourceDistrict->GetForceIndex(), IsDefenceKind() ? 1 : 0, 0);
    if (rate != 0) {
        // The food left after the planned men is turned back into men. With 5,000 food, a rate of
        // 20 and 10,000 men planned, 2,000 is used and the remaining 3,000 feeds 15,000 more. The
        // sums run in 64 bits because the food is multiplied by 100. A rate of 0 means that food
        // sets no limit.
        const int64_t fed =
            (int64_t(m_sourceDistrict->GetFood()) - int64_t(rate) * (m_reserve + assigned) / 100) * 100 / rate;
        free = int(std::min<int64_t>(free, fed));
    }
    // Short of food the figure would turn negative; nothing more can be assigned.
    return std::max(free, 0);
}

int CShutsujinCmdDialog::CountOccupiedSlots() const
{
    int n = 0;
    for (const SortieSlot& slot : m_order.slots) {
        // A slot counts as occupied when its officer's record is found, not merely when its id
        // differs from -1.
        n += GetPerson(slot.officer) != nullptr ? 1 : 0;
    }
    return n;
}

int CShutsujinCmdDialog::CountCandidatesLeft() const
{
    return m_candidateCount - CountOccupiedSlots();
}

bool CShutsujinCmdDialog::IsTroopTypeAllowed(int slot, int troopType) const
{
    if (slot < 0 || slot >= kSortieSlots) {
        return false;
    }
    const CPerson* officer = GetPerson(m_order.slots[slot].officer);
    // The officer's own type uses no engine from the city's stock, so it is open to him whatever
    // is left.
    if (officer != nullptr && troopType == officer->GetHeikaIndex()) {
        return true;
    }
    if (troopType != kTroopTypeRam && troopType != kTroopTypeCatapult) {
        return false;
    }
    // An engine this slot already holds is part of the used count. Without this test the slot with
    // the last ram would find its own choice forbidden, as CalcStockLeft gives 0.
    if (m_order.slots[slot].troopType == troopType) {
        return true;
    }
    return CalcStockLeft(troopType) > 0;
}

int CShutsujinCmdDialog::NextFreeCandidate(int slot) const
{
    if (slot < 0 || slot >= kSortieSlots || m_candidateCount == 0) {
        return -1;
    }
    int start = 0;
    for (int i = 0; i < m_candidateCount; ++i) {
        if (m_candidates[i] == m_order.slots[slot].officer) {
            start = i + 1;
        }
    }
    // The search starts after the slot's present officer and wraps round. With candidates 7, 9 and
    // 12, 9 in this slot and 12 in another, it tries 12, finds him taken, and returns 7. It gives
    // -1 when everyone is seated.
    for (int step = 0; step < m_candidateCount; ++step) {
        const int person = m_candidates[(start + step) % m_candidateCount];
        bool taken = false;
        for (const SortieSlot& s : m_order.slots) {
            taken = taken || s.officer == person;
        }
        if (!taken) {
            return person;
        }
    }
    return -1;
}

void CShutsujinCmdDialog::ClearSlot(int slot)
{
    if (slot >= 0 && slot < kSortieSlots) {
        // The officer id of -1 is what marks a slot as empty. The type is set to 0 here and not to
        // the struct's default of -1, so do not test the type for emptiness.
        m_order.slots[slot] = SortieSlot{-1, 0, 0, 0};
    }
}

void CShutsujinCmdDialog::SetSlotOfficer(int slot, int person)
{
    if (slot < 0 || slot >= kSortieSlots) {
        return;
    }
    const CPerson* officer = GetPerson(person);
    // Clearing comes before the count of free troops, so the men of the officer who leaves are
    // available to the one who follows. An unknown person leaves the slot empty.
    ClearSlot(slot);
    if (officer == nullptr) {
        return;
    }
    // A newcomer starts with 1,000 men, or with what is left if that is less. Choosing the same
    // officer again therefore sets his troops back too.
    const int troops = std::min(CalcFreeTroops(), kMinSlotTroops);
    m_order.slots[slot] = SortieSlot{person, officer->GetHeikaIndex(), troops, 0};
}

void CShutsujinCmdDialog::SetSlotTroopType(int slot, int troopType)
{
    // A type that is not allowed is ignored and the slot keeps the one it had.
    if (IsTroopTypeAllowed(slot, troopType)) {
        m_order.slots[slot].troopType = troopType;
    }
}

void CShutsujinCmdDialog::SetSlotTroops(int slot, int troops)
{
    if (slot < 0 || slot >= kSortieSlots || GetPerson(m_order.slots[slot].officer) == nullptr) {
        return;
    }
    // The limit is the slot's own men plus the free ones, cut to the officer's command. The outer
    // max keeps the clamp valid should that come out negative.
    const int upper =
        std::min(m_order.slots[slot].troops + CalcFreeTroops(), MaxCommandTroops(m_order.slots[slot].officer));
    m_order.slots[slot].troops = std::clamp(troops, 0, std::max(upper, 0));
}

void CShutsujinCmdDialog::OrganiseAutomatically()
{
    // All slots and the reserve are emptied first, so that the free troops counted below are
    // everything the city can spare and not just what the old arrangement left.
    for (int slot = 0; slot < kSortieSlots; ++slot) {
        ClearSlot(slot);
    }
    m_reserve = 0;
    if (m_sourceCity == nullptr || m_sourceDistrict == nullptr) {
        return;
    }
    const int least = GetAdjustParamValue(kParamLeastTroops);
    const int free = CalcFreeTroops();
    const int food = m_sourceDistrict->GetFood();
    const int foodRate = std::max(GetAdjustParamValue(kParamFoodRate) * 100, 1);
    // The parameter is scaled by 100 and so is the food, which leaves food divided by the
    // parameter: 6,000 food at 3 feeds 2,000 men. The floor of 1 above prevents a division by
    // zero.
    const int64_t fed = int64_t(food) * 100 / foodRate;
    const int targetTroops = m_targetCity != nullptr ? m_targetCity->GetTroops() : 0;
    const int divisor = std::max(GetAdjustParamValue(kParamDefenceDivisor), 1);
    int64_t budget = 0;
    int mode = kOrganiseAttack;
    switch (m_order.kind) {
    case kSortieAttack: {
        int strongest = -1;
        const int rival = m_sourceCity->FindStrongestHostileNeighbor(&strongest, m_order.targetCity);
        // Half the rival's figure is held back, unless one and a half times the target's troops
        // asks for more. With 20,000 free, a rival of 10,000, a target of 8,000, a least of 1,000
        // and ample food, the choice is 15,000 over 12,000. A target of 12,000 raises it to
        // 18,000. At most 19,000 could go, because the least stays at home.
        budget = std::min<int64_t>(
            {std::max(0, free - least), std::max<int64_t>(free - rival / 2, int64_t(targetTroops) * 3 / 2), fed});
        mode = kOrganiseAttack;
        break;
    }
    case kSortieAttackReinforcement:
        // A reinforcement aims at one and a half times the target's troops and takes no account of
        // a rival near home. The first term can be negative here; the lower limit after the switch
        // deals with that.
        budget = std::min<int64_t>({free - least, int64_t(targetTroops) * 3 / 2, fed});
        mode = kOrganiseAttackReinforcement;
        break;
    case kSortieDefence: {
        const int64_t threat = int64_t(ArmyTroops(m_attackingArmy)) + ArmyTroops(m_attackerReinforcementArmy);
        // The divisor works as a percentage: a threat of 8,000 at 80 asks for 10,000 men. Unlike
        // the other kinds, a defence may use all the free troops and keeps no least number back.
        budget = std::min<int64_t>({free, threat * 100 / divisor, fed});
        mode = kOrganiseDefence;
        break;
    }
    default: {
        const int64_t threat = int64_t(ArmyTroops(m_defendingArmy)) + ArmyTroops(m_attackerReinforcementArmy);
        budget = std::min<int64_t>({free - least, threat * 100 / divisor, fed});
        mode = kOrganiseDefenceReinforcement;
        break;
    }
    }
    // The organiser gets at least the least number of troops as its budget, even if one of the
    // limits above came out lower or negative.
    budget = std::max<int64_t>(budget, least);
    const int perOfficer = std::max(GetAdjustParamValue(kParamTroopsPerOfficer), 1);
    // The budget decides how many officers go: 15,000 men at 4,000 for each officer gives 3, if
    // both officer limits allow it. A budget too small for one still sends one.
    int count = int(std::min<int64_t>({m_maxOfficers, GetAdjustParamValue(kParamSortieOfficers), budget / perOfficer}));
    count = std::max(count, 1);
    int candidates[kCandidateCap];
    // The organiser works on a copy, and the officers it settles on are read from the front of
    // that copy afterwards. The dialog's own candidate list stays as it was.
    std::copy(m_candidates, m_candidates + m_candidateCount, candidates);
    int types[kSortieSlots] = {};
    int troops[kSortieSlots] = {};
    int reserve = 0;
    OrganiseSortieAutomatically(mode, &count, GetCity(m_order.sourceCity), GetCity(m_order.targetCity), candidates,
                                m_candidateCount, int(budget), types, troops, &reserve);
    for (int slot = 0; slot < count && slot < kSortieSlots; ++slot) {
        m_order.slots[slot] = SortieSlot{candidates[slot], types[slot], troops[slot], 0};
    }
    m_reserve = std::clamp(reserve, 0, kReserveCap);
}

// Gives each seated officer as much as he can lead, or shares out what there is when it does not
// reach. The reserve is left alone, because the pool holds only the free men and those already in
// the slots.
void CShutsujinCmdDialog::FillMaximumTroops()
{
    int slots[kSortieSlots];
    int n = 0;
    int64_t maxima = 0;
    for (int slot = 0; slot < kSortieSlots; ++slot) {
        if (GetPerson(m_order.slots[slot].officer) != nullptr) {
            slots[n++] = slot;
            maxima += MaxCommandTroops(m_order.slots[slot].officer);
        }
    }
    const int pool = CalcFreeTroops() + CalcAssignedTroops();
    if (pool >= maxima) {
        for (int i = 0; i < n; ++i) {
            m_order.slots[slots[i]].troops = MaxCommandTroops(m_order.slots[slots[i]].officer);
        }
        return;
    }
    // The smaller commands are served first, so what they cannot take passes on to the larger.
    std::stable_sort(slots, slots + n, [this](int a, int b) {
        const int ma = MaxCommandTroops(m_order.slots[a].officer);
        const int mb = MaxCommandTroops(m_order.slots[b].officer);
        return ma != mb ? ma < mb : m_order.slots[a].officer < m_order.slots[b].officer;
    });
    int remaining = pool;
    for (int i = 0; i < n; ++i) {
        SortieSlot& slot = m_order.slots[slots[i]];
        // Each officer is offered an equal part of what remains. With 5,000 men for commands of
        // 1,000, 3,000 and 4,000, the first is offered 1,666 and takes 1,000; the other two then
        // get 2,000 each. Dividing by n - i, the officers still to serve, is what passes the
        // surplus on.
        const int share = std::min(remaining / (n - i), MaxCommandTroops(slot.officer));
        slot.troops = share / kTroopStep * kTroopStep;
        remaining -= slot.troops;
    }
}

// Offers the slot's present officer and the candidates who sit in no slot, with a limit of one.
// Cancelling changes nothing, while confirming with nobody selected empties the slot.
void CShutsujinCmdDialog::RunSlotOfficerPick(int slot)
{
    if (slot < 0 || slot >= kSortieSlots) {
        return;
    }
    const int current = GetPerson(m_order.slots[slot].officer) != nullptr ? m_order.slots[slot].officer : -1;
    // One place more than the candidates, since the present officer is added separately and need
    // not be among them.
    auto ids = std::make_unique<int32_t[]>(size_t(m_candidateCount) + 1);
    int count = 0;
    if (current != -1) {
        ids[size_t(count++)] = current;
    }
    for (int i = 0; i < m_candidateCount; ++i) {
        // All slots are searched, this one included, so the present officer, who already heads the
        // list, is not entered twice.
        bool seated = false;
        for (const SortieSlot& s : m_order.slots) {
            seated = seated || s.officer == m_candidates[i];
        }
        if (!seated) {
            ids[size_t(count++)] = m_candidates[i];
        }
    }
    if (count == 0) {
        return;
    }
    // The slot's officer first, then the larger commands.
    std::stable_sort(ids.get() + (current != -1 ? 1 : 0), ids.get() + count, [](int a, int b) {
        const int ma = MaxCommandTroops(a);
        const int mb = MaxCommandTroops(b);
        return ma != mb ? ma > mb : a < b;
    });
    auto enabled = std::make_unique<int32_t[]>(size_t(count));
    auto selected = std::make_unique<int32_t[]>(size_t(count));
    for (int i = 0; i < count; ++i) {
        enabled[size_t(i)] = 1;
        selected[size_t(i)] = ids[size_t(i)] == current ? 1 : 0;
    }
    if (PickPersons(this, kPickModeList, ids.get(), enabled.get(), selected.get(), count, 1) != 1) {
        return;
    }
    // This stays -1 if nothing was selected, and SetSlotOfficer then leaves the slot cleared.
    int32_t chosen = -1;
    CopySelected(ids.get(), selected.get(), count, &chosen, 1);
    SetSlotOfficer(slot, chosen);
}

int CShutsujinCmdDialog::CountOfficersAtOnceLimit() const
{
    // Each officer should be able to have 1,000 men. A pool of 3,500 therefore allows three, even
    // if five slots are open.
    return std::min(m_maxOfficers, (CalcFreeTroops() + CalcAssignedTroops()) / kMinSlotTroops);
}

// Makes the slots match the chosen officers. Those who stay keep their place and type and may have
// to give up men; those no longer chosen leave; newcomers fill the gaps with their own troop type.
// The troops are dealt out only after everyone is seated, first in slot order and then evenly
// among the newcomers if they ran short.
void CShutsujinCmdDialog::TakeOfficersAtOnce(const int32_t* chosen, int count)
{
    auto isChosen = [&](int person) { return std::find(chosen, chosen + count, person) != chosen + count; };
    for (int slot = 0; slot < kSortieSlots; ++slot) {
        if (GetPerson(m_order.slots[slot].officer) != nullptr && !isChosen(m_order.slots[slot].officer)) {
            ClearSlot(slot);
        }
    }
    int newSlots[kSortieSlots];
    int added = 0;
    for (int i = 0; i < count; ++i) {
        const CPerson* officer = GetPerson(chosen[i]);
        bool seated = false;
        for (const SortieSlot& s : m_order.slots) {
            seated = seated || s.officer == chosen[i];
        }
        if (officer == nullptr || seated) {
            continue;
        }
        int slot = 0;
        while (slot < m_maxOfficers && GetPerson(m_order.slots[slot].officer) != nullptr) {
            ++slot;
        }
        // With every open slot taken, the remaining chosen officers are left out.
        if (slot >= m_maxOfficers) {
            break;
        }
        m_order.slots[slot] = SortieSlot{chosen[i], officer->GetHeikaIndex(), 0, 0};
        newSlots[added++] = slot;
    }
    // Each newcomer took the lowest free slot, so newSlots is in slot order already.
    bool someShort = false;
    for (int i = 0; i < added; ++i) {
        SortieSlot& slot = m_order.slots[newSlots[i]];
        const int maximum = MaxCommandTroops(slot.officer);
        // The free troops are counted again for each newcomer, because the one before him may have
        // taken them all. That uneven start is put right at the end of the method.
        const int free = CalcFreeTroops();
        if (free >= kMinSlotTroops) {
            slot.troops = std::min(free, maximum);
        } else {
            // The least an officer leads comes from the slots that hold more, the smallest first.
            int need = kMinSlotTroops - free;
            int donors[kSortieSlots];
            int donorCount = 0;
            for (int d = 0; d < kSortieSlots; ++d) {
                if (d != newSlots[i] && GetPerson(m_order.slots[d].officer) != nullptr &&
                    m_order.slots[d].troops > kMinSlotTroops) {
                    donors[donorCount++] = d;
                }
            }
            std::stable_sort(donors, donors + donorCount,
                             [this](int a, int b) { return m_order.slots[a].troops < m_order.slots[b].troops; });
            int taken = 0;
            for (int d = 0; d < donorCount && need > 0; ++d) {
                SortieSlot& donor = m_order.slots[donors[d]];
                // The need is divided among the donors still to come, and none goes below 1,000.
                // For 1,000 men from donors with 1,500 and 4,000, each gives 500. What a small
                // donor cannot give falls to the larger ones after him.
                const int give = std::min(need / (donorCount - d), donor.troops - kMinSlotTroops);
                donor.troops -= give;
                need -= give;
                taken += give;
            }
            slot.troops = free + taken;
        }
        someShort = someShort || slot.troops < maximum;
    }
    // When every newcomer has his full command there is nothing to even out.
    if (!someShort || added == 0) {
        return;
    }
    // Short of troops the newcomers share what they got evenly, each within his command.
    int pool = 0;
    for (int i = 0; i < added; ++i) {
        pool += m_order.slots[newSlots[i]].troops;
    }
    int left = pool;
    for (int i = 0; i < added; ++i) {
        SortieSlot& slot = m_order.slots[newSlots[i]];
        // Suppose two newcomers with commands of 5,000 find 3,500 free. The first takes it all,
        // then gives 1,000 to the second; here the 2,500 and 1,000 become 1,750 each. Officers who
        // were seated before are not part of this pool.
        slot.troops = std::min(pool / added, MaxCommandTroops(slot.officer));
        left -= slot.troops;
    }
    for (int i = 0; i < added && left > 0; ++i) {
        SortieSlot& slot = m_order.slots[newSlots[i]];
        // Men left over by a small command or by the division go to newcomers with room. With a
        // pool of 5,000 and commands of 1,000 and 5,000, the equal part is 2,500; the first takes
        // 1,000, and the second ends with 4,000.
        const int more = std::min(left, MaxCommandTroops(slot.officer) - slot.troops);
        slot.troops += std::max(more, 0);
        left -= std::max(more, 0);
    }
}

void CShutsujinCmdDialog::RunOfficersAtOnce()
{
    const int count = m_candidateCount;
    if (count <= 0) {
        return;
    }
    auto ids = std::make_unique<int32_t[]>(size_t(count));
    auto enabled = std::make_unique<int32_t[]>(size_t(count));
    auto selected = std::make_unique<int32_t[]>(size_t(count));
    std::copy(m_candidates, m_candidates + count, ids.get());
    std::stable_sort(ids.get(), ids.get() + count, [](int a, int b) {
        const int ma = MaxCommandTroops(a);
        const int mb = MaxCommandTroops(b);
        return ma != mb ? ma > mb : a < b;
    });
    for (int i = 0; i < count; ++i) {
        enabled[size_t(i)] = 1;
        selected[size_t(i)] = 0;
        for (const SortieSlot& slot : m_order.slots) {
            // Officers already seated start out selected, so confirming the list unchanged keeps
            // the present party.
            selected[size_t(i)] = selected[size_t(i)] != 0 || slot.officer == ids[size_t(i)] ? 1 : 0;
        }
    }
    // The dialog is hidden while the officer list is up and shown again before the answer is
    // examined, so a cancel brings it back too.
    SetVisible(0);
    const int picked =
        PickPersons(this, kPickModeList, ids.get(), enabled.get(), selected.get(), count, CountOfficersAtOnceLimit());
    SetVisible(1);
    if (picked != 1) {
        return;
    }
    int32_t chosen[kSortieSlots];
    const int n = CopySelected(ids.get(), selected.get(), count, chosen, kSortieSlots);
    TakeOfficersAtOnce(chosen, n);
}

int CShutsujinCmdDialog::CalcTroopsAtOnceMaximum() const
{
    const int occupied = CountOccupiedSlots();
    if (occupied == 0) {
        return 0;
    }
    int smallest = kTroopsAtOnceCap;
    for (const SortieSlot& slot : m_order.slots) {
        if (GetPerson(slot.officer) != nullptr) {
            smallest = std::min(smallest, MaxCommandTroops(slot.officer));
        }
    }
    // Everyone is to get the same number, so the smallest command sets the limit. Three officers
    // with commands of 3,000, 5,000 and 6,000 and a pool of 10,000 could have 3,333 each, but
    // 3,000 is the most offered.
    return std::min((CalcAssignedTroops() + CalcFreeTroops()) / occupied, smallest);
}

void CShutsujinCmdDialog::SetTroopsAtOnce(int troops)
{
    // The value is worked out once, before any slot changes, so all the officers receive the same
    // number.
    const int value = std::clamp(troops, 0, std::max(CalcTroopsAtOnceMaximum(), 0));
    for (SortieSlot& slot : m_order.slots) {
        if (GetPerson(slot.officer) != nullptr) {
            slot.troops = value;
        }
    }
}

void CShutsujinCmdDialog::RunTroopsAtOnce()
{
    CQorvuStrNarButton* button = m_textButtons[kTroopsAtOnceId - kAutoOrganiseId];
    if (CountOccupiedSlots() == 0 || button == nullptr) {
        return;
    }
    const Rect at = button->GetAbsoluteRect();
    int32_t value = 0;
    // The keypad opens beside the button, with an id apart from the panels' ids at 0x200 and a
    // priority well above the dialog's controls.
    if (OpenNumberInputAt(m_setup.idBase + 0x300, m_setup.priority + 64, GetKeypadPosition(at.x, at.y, at.w, at.h),
                          &value, CalcTroopsAtOnceMaximum(), m_setup.allocator) == 1) {
        SetTroopsAtOnce(value);
    }
}

// Sorts the cities into three groups: open ones with enabled set to 1, refusing ones with a
// reason, and all the others with 0 and -1. Both arrays must hold kCityCount entries. The result
// is the number of open cities.
int CShutsujinCmdDialog::CollectReinforcementChoices(int32_t* enabled, int32_t* reasons) const
{
    for (int c = 0; c < kCityCount; ++c) {
        enabled[c] = 0;
        reasons[c] = -1;
    }
    const bool attack = m_order.kind == kSortieAttack;
    const int around = attack ? m_order.targetCity : m_order.sourceCity;
    // The enemy is the target's force for an attack and the attacking army's force for a defence,
    // or -1 when there is none.
    const int enemy = attack ? (m_targetForce != nullptr ? m_targetForce->GetIndex() : -1)
                             : (m_attackingArmy != nullptr ? m_attackingArmy->GetForceIndex() : -1);
    int listed[kSortieSlots] = {};
    int count = 0;
    CollectReinforcementCities(m_order.sourceCity, around, attack ? 0 : 1, listed, &count);
    int open = 0;
    for (int i = 0; i < count && i < kSortieSlots; ++i) {
        const int city = listed[i];
        if (city < 0 || city >= kCityCount) {
            continue;
        }
        int reason = 0;
        // The last argument is 1 for helping an attack and 3 for helping a defence, the same
        // numbers as the two reinforcement kinds of SortieKind. EndOk asks in the same way.
        if (CanSortieFromCity(enemy, city, &reason, attack ? 1 : 3) != 0) {
            enabled[city] = 1;
            ++open;
        } else {
            reasons[city] = reason;
        }
    }
    return open;
}

void CShutsujinCmdDialog::SetReinforcementCity(int city)
{
    // An unknown city, such as the -1 sent by the cancel buttons, clears the choice. The id, the
    // city and its force are set together because the panels and EndOk read the pointers and the
    // caller gets the id.
    m_order.reinforcementCity = GetCity(city) != nullptr ? city : -1;
    m_reinforcementCity = GetCity(m_order.reinforcementCity);
    m_reinforcementForce = m_reinforcementCity != nullptr ? m_reinforcementCity->GetForce() : nullptr;
}

void CShutsujinCmdDialog::PickReinforcementCity()
{
    int32_t cities[kCityCount];
    int32_t enabled[kCityCount];
    int32_t selected[kCityCount];
    ReinforcementRefusals refusals;
    CollectReinforcementChoices(enabled, refusals.reasons);
    for (int c = 0; c < kCityCount; ++c) {
        // Every city is listed at its own number, so the index the pick returns is also the city's
        // id.
        cities[c] = c;
        selected[c] = c == m_order.reinforcementCity ? 1 : 0;
    }
    const int around = m_order.kind == kSortieAttack ? m_order.targetCity : m_order.sourceCity;
    const int chosen = PickCityAmong(this, kPickModeMap, around, kCityPickAlone, cities, enabled, selected, kCityCount,
                                     CityPickNarration{&ReinforcementPickNarration, &refusals});
    // The enabled flag is checked again here, so a city that can only explain its refusal is not
    // accepted.
    if (chosen >= 0 && enabled[chosen] != 0) {
        SetReinforcementCity(chosen);
    }
}

void CShutsujinCmdDialog::ShowArmyOfficers(int buttonId)
{
    const CGunzei* armies[2] = {};
    switch (buttonId) {
    // The first button lists only the main attacking army, the next two add the army that
    // reinforces it, and the remaining one shows the defenders.
    case kAttackingArmyListId:
        armies[0] = m_attackingArmy;
        break;
    case kAttackersListId:
    case kAttackersListForPartnerId:
        armies[0] = m_attackingArmy;
        armies[1] = m_attackerReinforcementArmy;
        break;
    default:
        armies[0] = m_defendingArmy;
        break;
    }
    // Room for two armies of eleven each: a commander and ten units.
    int32_t ids[2 * 11];
    int count = 0;
    for (const CGunzei* army : armies) {
        if (army == nullptr || army->IsFree()) {
            continue;
        }
        const int commander = army->GetCommanderId();
        if (GetPerson(commander) != nullptr) {
            ids[count++] = commander;
        }
        for (int u = 0; u < 10; ++u) {
            const int person = army->GetButaiId(u); // a unit is numbered by its leader
            // The commander was entered first and leads a unit as well, so he is skipped among the
            // units.
            if (person != commander && GetPerson(person) != nullptr) {
                ids[count++] = person;
            }
        }
    }
    if (count == 0) {
        return;
    }
    int32_t enabled[2 * 11];
    int32_t selected[2 * 11] = {};
    std::fill(enabled, enabled + count, 1);
    SetVisible(0);
    // The limit of 0 and the unused result make this a list for reading only; nothing in the order
    // changes.
    PickPersons(this, kPickModeList, ids, enabled, selected, count, 0);
    SetVisible(1);
}

// True when the city's stronghold houses have officers at work in an action unit and the sortie
// takes all of them. One who stays behind is enough for false, and so is having none at work, so
// EndOk does not ask without need.
bool CShutsujinCmdDialog::TakesEveryStrongholdOfficer() const
{
    if (m_sourceForce == nullptr || m_sourceCity == nullptr || !m_sourceForce->HasActiveHisaku(kHisakuStronghold)) {
        return false;
    }
    int busy = 0;
    for (int j = 0; j < m_sourceCity->GetHouseSlotCount(); ++j) {
        // The houses of all cities lie in one table, with a fixed block for each city; j counts
        // within this city's block.
        const CHouse* house = GetHouse(m_sourceCity->GetIndex() * kHouseSlotsPerCity + j);
        const CPerson* officer = house == nullptr ? nullptr : house->GetPostedPerson();
        // The null test has to come first: a missing house also gives a null officer, so the calls
        // on house after it are not reached.
        if (officer == nullptr || house->IsEmpty() || house->GetKind() != kStrongholdHouseKind ||
            !officer->IsInActionUnit()) {
            continue;
        }
        ++busy;
        const bool going = std::any_of(std::begin(m_order.slots), std::end(m_order.slots),
                                       [officer](const SortieSlot& slot) { return slot.officer == officer->GetId(); });
        if (!going) {
            return false;
        }
    }
    return busy > 0;
}

bool CShutsujinCmdDialog::Ask(int messageId, int number)
{
    return AskYesNo(MessageNarration(messageId, number)) != 0;
}

void CShutsujinCmdDialog::DrawFrames()
{
    // Centres the frame: in a dialog 1,000 wide it starts at 12.
    const int x = (m_dialogRect.w - kFrameWidth) / 2;
    DrawDialogFrame(*this, kBandImageSet, kBandFirst, kBandLast, Rect{x, 51, kFrameWidth, 10});
    DrawDialogFrame(*this, kBoxImageSet, kBoxFirst, kBoxLast, Rect{x, 181, kFrameWidth, 230});
}

void CShutsujinCmdDialog::Open()
{
    // The order of the steps matters. The frame comes first because the panels, texts and buttons
    // are placed on the content view, and the order is looked up before the controls read its
    // records. The question about a request comes last, over the finished dialog.
    BuildFrame();
    DrawFrames();
    LookUpOrder();
    CreatePanels();
    CreateTexts(m_contentView);
    CreateButtons();
    CStrategyBaseCmdDialog2::Open();
    UpdateControls();
    if (m_sourceForce != nullptr) {
        ShowAdvisorSortieGuide(m_sourceForce->GetIndex());
    }
    if (m_order.kind == kSortieAttack && m_sourceForce != nullptr) {
        const int requester = m_sourceForce->GetRequestAddressee();
        const int requestTarget = m_sourceForce->GetRequestTarget();
        // The request counts only while its force exists, it has months left and it names this
        // very target. A no here closes the dialog.
        if (GetForce(requester) != nullptr && m_sourceForce->GetRequestMonths() > 0 &&
            requestTarget == m_order.targetCity) {
            MessageRequest request;
            MakeMessageRequest(kMessageJointAttack, &request);
            SetMessageForceArg(&request, 0, GetForce(requester));
            SetMessageCityArg(&request, 0, m_targetCity);
            if (AskYesNo(GetMessageText(&request)) == 0) {
                EndCancel();
                return;
            }
            // This only notes that the request fits. EndOk asks again before the order is marked
            // as fulfilling it.
            m_pendingRequest = 1;
        }
    }
}

void CShutsujinCmdDialog::CreatePanels()
{
    if (m_contentView == nullptr) {
        return;
    }
    int totalsRow = 0;
    for (int n = 0; n < kPanelCount; ++n) {
        // Panels of the other kinds are not made and stay null in m_panels, which FillPanels
        // allows for.
        const bool mine = kPanels[n].kind == m_order.kind;
        if (!mine && kPanels[n].kind != -1) {
            continue;
        }
        Rect at{};
        if (mine) {
            at = KindPanelRect(m_order.kind, n);
            if (HasNarrowButton(n)) {
                // The panel shrinks from 236 to 168, which leaves a gap of 4 before the 64-wide
                // button that CreateNarrowButtons puts at the old right end.
                at.w -= kNarrowButtonWidth + 4; // its narrow button takes the panel's right end
            }
        } else if (n == kTotalsPanel + 1) {
            at = kCityStockRect; // the city's name, its figures drawn over the value part
        } else {
            // Panels 24, 26, 27 and 28 form this row, at 64, 260, 456 and 652. The row has its own
            // counter because panel 25 lies elsewhere.
            at = Rect{64 + totalsRow * 196, 410, 192, 36};
            ++totalsRow;
        }
        // Each value stays inside its panel: a wider one ran into the next panel's label.
        const ParamViewStyle look = ViewStyleForWidth(at.w, kPanels[n].label[0] != '\0' || n == kTotalsPanel + 1);
        CParamView2* panel = MakeView<CParamView2>(m_setup.allocator);
        if (panel == nullptr) {
            continue;
        }
        panel->Create(at, m_setup.allocator, m_setup.idBase + 0x200 + n, m_setup.priority + 4, look, m_contentView);
        panel->SetLabelText(kPanels[n].label);
        panel->m_parent = nullptr;
        m_contentView->AddChild(panel);
        m_panels[n] = panel;
    }
}

void CShutsujinCmdDialog::CreateTexts(CField* parent)
{
    // An existing first text means that the set has been made already, so a second call does
    // nothing.
    if (parent == nullptr || m_texts[0].GetOwnSurface() != nullptr) {
        return;
    }
    ovgl::IMemoryAllocator* allocator = m_setup.allocator != nullptr ? m_setup.allocator : ovgl::GetRootAllocator();
    for (int n = 0; n < kTextCount; ++n) {
        Rect at{};
        if (n < kTroopsLeftCaption) {
            // The headers of all four kinds share the same two places, at 64 and 544. This works
            // because ShowKindTexts shows only one kind's pair.
            at = Rect{64 + (n % 2) * 480, 24, 472, 24};
        } else {
            const TextPlace& place = kCityStockTexts[n - kTroopsLeftCaption];
            at = Rect{kCityStockRect.x + place.x, kCityStockRect.y + 6, place.w, 24};
        }
        if (m_texts[n].Create(allocator, FieldPoint{at.x, at.y}, m_setup.priority + 6, Size{at.w, at.h}, parent) == 0) {
            continue;
        }
        AddSpriteToTopScreen(&m_texts[n]);
        m_texts[n].SetVisible(0);
    }
    for (int n = 0; n < 3; ++n) {
        DrawText(kTroopsLeftCaption + 2 * n, kCityStockCaptions[n], kHeaderColour, 0);
    }
    ShowKindTexts(1);
}

void CShutsujinCmdDialog::ReleaseTexts()
{
    for (CFontSprite& text : m_texts) {
        text.Release();
    }
}

void CShutsujinCmdDialog::DrawText(int n, const char* text, int colour, int alignment)
{
    if (n < 0 || n >= kTextCount) {
        return;
    }
    m_textColours[n] = colour;
    CQorvuSurface* surface = m_texts[n].GetOwnSurface();
    if (surface == nullptr) {
        return;
    }
    SpriteTextSpec spec;
    spec.text = text;
    spec.style = colour;
    spec.alignment = alignment;
    DrawSpriteTextInRect(&m_texts[n], spec, Rect{0, 0, surface->Width(), surface->Height()});
}

// The headers of the dialog's own kind and the city's figures; the other kinds' headers stay hidden.
void CShutsujinCmdDialog::ShowKindTexts(int flag)
{
    for (int n = 0; n < kTextCount; ++n) {
        // There are two headers for each kind, so half the text's number is the kind: texts 4 and
        // 5 belong to the defence.
        const bool mine = n >= kTroopsLeftCaption || n / 2 == m_order.kind;
        m_texts[n].SetVisible(flag != 0 && mine ? 1 : 0);
    }
}

// Takes the engines in occupied slots from the city's stock: with two rams and one in a slot, 1 is
// left. A type other than ram or catapult gives 0, as there is no stock of it.
int CShutsujinCmdDialog::CalcStockLeft(int troopType) const
{
    if (m_sourceCity == nullptr || (troopType != kTroopTypeRam && troopType != kTroopTypeCatapult)) {
        return 0;
    }
    int used = 0;
    for (const SortieSlot& s : m_order.slots) {
        used += GetPerson(s.officer) != nullptr && s.troopType == troopType ? 1 : 0;
    }
    return (troopType == kTroopTypeRam ? m_sourceCity->GetRams() : m_sourceCity->GetCatapults()) - used;
}

void CShutsujinCmdDialog::DrawCityStock()
{
    // The troops left count without the food limit of the free troops: what the city itself keeps.
    const int troops = m_sourceCity != nullptr ? m_sourceCity->GetTroops() - CalcAssignedTroops() - m_reserve : 0;
    const int rams = CalcStockLeft(kTroopTypeRam);
    const int catapults = CalcStockLeft(kTroopTypeCatapult);
    // The troops turn red below 1,000, the engines only when none is left.
    DrawText(kTroopsLeftText, Number(troops), troops < kMinSlotTroops ? kRedTextColour : kFigureColour, 1);
    DrawText(kRamsLeftText, Number(rams), rams <= 0 ? kRedTextColour : kFigureColour, 1);
    DrawText(kCatapultsLeftText, Number(catapults), catapults <= 0 ? kRedTextColour : kFigureColour, 1);
    for (int half = 0; half < 2 && m_order.kind >= 0 && m_order.kind < 4; ++half) {
        const char* header = kKindHeaders[m_order.kind][half];
        if (half == 0 && m_order.kind == kSortieAttack && m_targetCity != nullptr) {
            header = FormatScratchString(GetScratchRing(), "%s　%s", header, m_targetCity->GetName());
        }
        DrawText(kFirstHeaderText + m_order.kind * 2 + half, header, kHeaderColour, 0);
    }
}

void CShutsujinCmdDialog::CreateButtons()
{
    CStrategyBaseCmdDialog2::CreateButtons();
    // The first slot view tells whether the controls already stand; a second call then goes no
    // further than the base.
    if (m_contentView == nullptr || m_personViews[0] != nullptr) {
        return;
    }
    ovgl::IMemoryAllocator* allocator = m_setup.allocator;
    // The flag pairs each load with one release in DestroyButtons, however often either method is
    // called.
    if (!m_holdsImageSets) {
        for (int set : kButtonImageSets) {
            LoadImageSet(set);
        }
        m_holdsImageSets = true;
    }
    for (int slot = 0; slot < kSortieSlots; ++slot) {
        CShutsujinPersonView* view = MakeView<CShutsujinPersonView>(allocator);
        m_personViews[slot] = view;
        if (view == nullptr) {
            continue;
        }
        view->Create(this, kFirstPersonViewId + slot, m_setup.priority + 8, m_contentView,
                     Rect{64 + 140 * slot, 189, CShutsujinPersonView::kWidth, CShutsujinPersonView::kHeight},
                     allocator);
        view->m_parent = nullptr;
        m_contentView->AddChild(view);
        // The view keeps this address, which holds because m_order is a member of the dialog and
        // SetOrder copies into it in place.
        view->SetSlot(&m_order.slots[slot]);
        // Views beyond the officer limit are still made but stay hidden and take no input, so the
        // other code can treat all the slots alike.
        if (slot >= m_maxOfficers) {
            view->SetVisible(0);
            view->SetInputEnabled(0);
        }
    }
    CreateNarrowButtons();
    HoldImageSets6To9(1);
    for (int n = 0; n < 6; ++n) {
        m_textButtons[n] = MakeTextButton(allocator, kAutoOrganiseId + n, m_setup.priority + 4, m_contentView,
                                          Rect{64 + 150 * n, 140, 140, 36}, kTextButtonCaptions[n]);
    }
    HoldImageSets6To9(0);
    // Both cancel buttons start hidden; UpdateControls brings back the one for this kind of order.
    for (int n : {4, 5}) {
        if (m_textButtons[n] != nullptr) {
            m_textButtons[n]->SetVisible(0);
            m_textButtons[n]->SetEnabled(0);
        }
    }
    m_reserveInput = MakeView<CAbacusInput>(allocator);
    if (m_reserveInput != nullptr) {
        m_reserveInput->Create(kReserveInputId, m_setup.priority + 4, Rect{64, 450, 192, 36}, m_contentView, allocator);
        m_reserveInput->ApplyLook();
        m_reserveInput->m_parent = nullptr;
        m_contentView->AddChild(m_reserveInput);
    }
}

void CShutsujinCmdDialog::CreateNarrowButtons()
{
    const int first = KindFirstPanel(m_order.kind);
    for (int id = 0; id < 6; ++id) {
        const int panel = kNarrowButtonPanel[id];
        if (m_narrowButtons[id] != nullptr || first < 0 || !ShowsNarrowButton(m_order.kind, id)) {
            continue;
        }
        const Rect beside = KindPanelRect(m_order.kind, panel);
        // For a defence, panel 14 starts at 544 and was laid out 236 wide, so its button stands at
        // 716. KindPanelRect gives the full width here, not the shortened one the panel was made
        // with.
        const Rect at{beside.x + beside.w - kNarrowButtonWidth, beside.y, kNarrowButtonWidth, 36};
        m_narrowButtons[id] =
            MakePictureButton(m_setup.allocator, id, m_setup.priority + 5, m_contentView, at, kNarrowButtonGroup[id]);
    }
}

void CShutsujinCmdDialog::UpdateNarrowButtons()
{
    for (int id = 0; id < 6; ++id) {
        CQorvuNarButton* button = m_narrowButtons[id];
        if (button == nullptr) {
            continue;
        }
        button->SetVisible(ShowsNarrowButton(m_order.kind, id) ? 1 : 0);
        switch (id) {
        case kPickReinforcementForAttackId: {
            int cities[kSortieSlots] = {};
            int count = 0;
            if (m_targetForce != nullptr) {
                CollectReinforcementCities(m_order.sourceCity, m_order.targetCity, 0, cities, &count);
            }
            // The button needs only a neighbour in reach, not one that is able to send troops. The
            // pick then explains for each city why it refuses. A target without a force gets a
            // message of its own.
            EnableWithNarration(
                button, count > 0,
                MessageNarration(m_targetForce == nullptr ? kMessageNoForceToHelp : kMessageNoReinforcementCity));
            break;
        }
        case kPickReinforcementForDefenceId: {
            int cities[kSortieSlots] = {};
            int count = 0;
            CollectReinforcementCities(m_order.sourceCity, m_order.sourceCity, 1, cities, &count);
            CHisaku* stronghold = GetHisakuTable()->GetHisaku(kHisakuStronghold);
            // Being watched closes the button even when there are cities to ask. EndOk makes the
            // same test before its question about a missing reinforcement.
            const bool watched =
                m_sourceCity != nullptr && m_sourceCity->HasHostileHisakuFacilityNearby() && stronghold != nullptr;
            const char* narration = MessageNarration(kMessageNoReinforcementCity);
            // The watching is given as the reason only if there was a city to ask; otherwise the
            // lack of cities explains it.
            if (count > 0 && watched) {
                MessageRequest request;
                MakeMessageRequest(kMessageWatched, &request);
                SetMessageHisakuArg(&request, 0, stronghold);
                narration = GetMessageText(&request);
            }
            EnableWithNarration(button, count > 0 && !watched, narration);
            break;
        }
        case kAttackingArmyListId:
        case kAttackersListId:
        case kAttackersListForPartnerId:
            EnableWithNarration(button, m_attackingArmy != nullptr);
            break;
        default:
            EnableWithNarration(button, m_defendingArmy != nullptr);
            break;
        }
    }
}

// Runs from DetachSprites, from the destructor and at the end of RunShutsujinDialog, so it has to
// bear being called again. The controls on the content view are freed before the base takes down
// its own.
void CShutsujinCmdDialog::DestroyButtons()
{
    for (CQorvuNarButton*& button : m_narrowButtons) {
        FreeChild(m_contentView, button, m_setup.allocator);
    }
    for (CShutsujinPersonView*& view : m_personViews) {
        FreeChild(m_contentView, view, m_setup.allocator);
    }
    for (CQorvuStrNarButton*& button : m_textButtons) {
        FreeChild(m_contentView, button, m_setup.allocator);
    }
    for (CParamView2*& panel : m_panels) {
        FreeChild(m_contentView, panel, m_setup.allocator);
    }
    FreeChild(m_contentView, m_reserveInput, m_setup.allocator);
    ReleaseTexts();
    if (m_holdsImageSets) {
        for (int set : kButtonImageSets) {
            ReleaseImageSet(set);
        }
        m_holdsImageSets = false;
    }
    CStrategyBaseCmdDialog2::DestroyButtons();
}

int CShutsujinCmdDialog::AttachSprites()
{
    ReinsertChild(m_contentView);
    return CStrategyBaseCmdDialog2::AttachSprites();
}

// The controls live on the content view, which the base frees: they go first.
int CShutsujinCmdDialog::DetachSprites()
{
    DestroyButtons();
    return CStrategyBaseCmdDialog2::DetachSprites();
}

void CShutsujinCmdDialog::SetVisible(int flag)
{
    CStrategyBaseCmdDialog2::SetVisible(flag);
    // Both "取消" buttons are hidden by the base's showing; only the kind's own comes back (a
    // dialog shown again after a pick showed both).
    for (int n : {4, 5}) {
        if (m_textButtons[n] != nullptr) {
            m_textButtons[n]->SetVisible(0);
            m_textButtons[n]->SetEnabled(0);
        }
    }
    if (flag != 0 && (m_order.kind == kSortieAttack || m_order.kind == kSortieDefence)) {
        if (CQorvuStrNarButton* cancel = m_textButtons[m_order.kind == kSortieAttack ? 4 : 5]) {
            cancel->SetVisible(1);
            cancel->SetEnabled(m_reinforcementCity != nullptr ? 1 : 0);
        }
    }
    for (int slot = 0; slot < kSortieSlots; ++slot) {
        if (m_personViews[slot] != nullptr) {
            // The base's showing would also bring up the slots beyond the officer limit, so both
            // their visibility and their input are set again here.
            const int shown = flag != 0 && slot < m_maxOfficers ? 1 : 0;
            m_personViews[slot]->SetVisible(shown);
            m_personViews[slot]->SetInputEnabled(shown);
        }
    }
    ShowKindTexts(flag);
}

// Brings all the controls into line with the order and the reserve. It has to run after every
// change to either, as free troops, stock and candidates are shared by all the slots.
void CShutsujinCmdDialog::UpdateControls()
{
    const int assigned = CalcAssignedTroops();
    const int free = CalcFreeTroops();
    const bool reinforcementKind =
        m_order.kind == kSortieAttackReinforcement || m_order.kind == kSortieDefenceReinforcement;
    if (m_reserveInput != nullptr) {
        // The present reserve is added to the free troops because they were counted without it;
        // otherwise a reserve that uses everything could not be lowered again. A reinforcement may
        // not bring a reserve at all.
        EnableWithNarration(
            m_reserveInput, !reinforcementKind && free + m_reserve > 0,
            MessageNarration(reinforcementKind ? kMessageReinforcementReserve : kMessageNoReserveTroops));
        m_reserveInput->ShowValue(m_reserve);
    }
    EnableWithNarration(m_textButtons[kMaximumTroopsId - kAutoOrganiseId], assigned > 0, MessageNarration(5005));
    EnableWithNarration(m_textButtons[kTroopsAtOnceId - kAutoOrganiseId], assigned > 0, MessageNarration(5005));
    // Troops already in the slots count here, since choosing the officers anew can share them out
    // again.
    EnableWithNarration(m_textButtons[kOfficersAtOnceId - kAutoOrganiseId], assigned + free >= kMinSlotTroops,
                        MessageNarration(10543, kMinSlotTroops));
    UpdateNarrowButtons();
    if (m_order.kind == kSortieAttack || m_order.kind == kSortieDefence) {
        CQorvuStrNarButton* cancel = m_textButtons[m_order.kind == kSortieAttack ? 4 : 5];
        if (cancel != nullptr) {
            cancel->SetVisible(1);
            EnableWithNarration(cancel, m_reinforcementCity != nullptr);
        }
    }
    if (m_buttons[kButtonFirst] != nullptr) {
        // OK needs men in the slots; a reserve alone does not open it.
        m_buttons[kButtonFirst]->SetEnabled(assigned > 0 ? 1 : 0);
        if (assigned <= 0) {
            m_buttons[kButtonFirst]->SetDisabledNarration(MessageNarration(5005));
        }
    }
    FillPanels();
    const int least = GetAdjustParamValue(kParamLeastTroops);
    for (int slot = 0; slot < kSortieSlots && slot < m_maxOfficers; ++slot) {
        CShutsujinPersonView* view = m_personViews[slot];
        if (view == nullptr) {
            continue;
        }
        const SortieSlot& s = m_order.slots[slot];
        if (view->m_faceButton != nullptr) {
            // The slot's own men are counted because they come back when its officer is replaced.
            // With 600 here and 300 free, a least number of 1,000 keeps the face closed.
            if (s.troops + free < least) {
                EnableWithNarration(view->m_faceButton, false, MessageNarration(10543, least));
            } else if (CountCandidatesLeft() <= 0 && GetPerson(s.officer) == nullptr) {
                // This closes an empty slot when no candidate is left. An occupied one stays open,
                // so that its officer can still be looked at or taken out.
                EnableWithNarration(view->m_faceButton, false, MessageNarration(10529));
            } else {
                EnableWithNarration(view->m_faceButton, true);
            }
        }
        view->Redraw();
    }
}

void CShutsujinCmdDialog::FillPanels()
{
    auto set = [this](int n, const char* value) {
        // Panels that were not made for this kind are null and are passed over.
        if (m_panels[n] != nullptr) {
            m_panels[n]->SetValueText(value);
        }
    };
    // What is left below 1000 is drawn in the red text colour.
    auto setLeft = [this, &set](int n, int left) {
        if (m_panels[n] != nullptr) {
            m_panels[n]->m_partTextColor[CParamView2::kValue] = left < kMinSlotTroops ? kRedTextColour : 0;
        }
        set(n, Number(left));
    };
    const int assigned = CalcAssignedTroops();
    set(kTotalsPanel, Number(m_reserve));
    if (m_panels[kTotalsPanel + 1] != nullptr && m_sourceCity != nullptr) {
        m_panels[kTotalsPanel + 1]->SetLabelText(m_sourceCity->GetName());
    }
    DrawCityStock();
    const int food = m_sourceDistrict != nullptr ? m_sourceDistrict->GetFood() : 0;
    // Uses the same call and flags as the charge in IssueShutsujin, so the food shown is what will
    // be left. It is drawn red below 1,000, like any figure that passes through setLeft.
    const int upkeep =
        m_sourceDistrict != nullptr
            ? CalcFoodUpkeep(false, assigned + m_reserve, m_sourceDistrict->GetForceIndex(), IsDefenceKind() ? 1 : 0)
            : 0;
    setLeft(kTotalsPanel + 2, food - upkeep);
    set(kTotalsPanel + 3, Number(CountOccupiedSlots()));
    set(kTotalsPanel + 4, Number(assigned + m_reserve));
    switch (m_order.kind) {
    // The third panel names the reinforcing city only when it belongs to the player's own side of
    // the order, the source city's force. For another force just the force's name appears, in the
    // fourth panel.
    case kSortieAttack:
        set(0, ForceName(m_targetForce));
        set(1, m_targetCity != nullptr ? Number(m_targetCity->GetTroops()) : "");
        set(2, m_reinforcementCity != nullptr && m_reinforcementForce == m_sourceForce ? m_reinforcementCity->GetName()
                                                                                       : "");
        set(3, ForceName(m_reinforcementForce));
        break;
    case kSortieAttackReinforcement:
        set(4, ForceName(m_targetForce));
        set(5, m_targetCity != nullptr ? Number(m_targetCity->GetTroops()) : "");
        set(6, m_attackingArmy != nullptr ? ForceName(GetForce(m_attackingArmy->GetForceIndex())) : "");
        set(7, m_attackingArmy != nullptr ? Number(m_attackingArmy->CountButai()) : "");
        set(8, Number(ArmyTroops(m_attackingArmy)));
        set(9, m_attackingArmy != nullptr ? Number(m_attackingArmy->GetReserveSoldiers()) : "");
        break;
    // Units and troops are the sum of the attacking army and the one that reinforces it, while the
    // reserve shown is that of the main army alone.
    case kSortieDefence:
        set(10, m_attackingArmy != nullptr ? ForceName(GetForce(m_attackingArmy->GetForceIndex())) : "");
        set(11, Number((m_attackingArmy != nullptr ? m_attackingArmy->CountButai() : 0) +
                       (m_attackerReinforcementArmy != nullptr ? m_attackerReinforcementArmy->CountButai() : 0)));
        set(12, Number(ArmyTroops(m_attackingArmy) + ArmyTroops(m_attackerReinforcementArmy)));
        set(13, m_attackingArmy != nullptr ? Number(m_attackingArmy->GetReserveSoldiers()) : "");
        set(14, ForceName(m_reinforcementForce));
        break;
    default:
        set(16, m_attackingArmy != nullptr ? ForceName(GetForce(m_attackingArmy->GetForceIndex())) : "");
        set(17, m_attackingArmy != nullptr ? Number(m_attackingArmy->CountButai()) : "");
        set(18, Number(ArmyTroops(m_attackingArmy)));
        set(19, m_attackingArmy != nullptr ? Number(m_attackingArmy->GetReserveSoldiers()) : "");
        set(20, m_defendingArmy != nullptr ? ForceName(GetForce(m_defendingArmy->GetForceIndex())) : "");
        set(21, m_defendingArmy != nullptr ? Number(m_defendingArmy->CountButai()) : "");
        set(22, Number(ArmyTroops(m_defendingArmy)));
        set(23, m_defendingArmy != nullptr ? Number(m_defendingArmy->GetReserveSoldiers()) : "");
        break;
    }
}

void CShutsujinCmdDialog::OnEvent(ViewEvent& event)
{
    if (m_active == 0) {
        return;
    }
    if (event.code == kEventClick && event.id >= 0 && event.id < 6) {
        // The dialog's own view has id 0 too: a click on its frame must not open the first pick,
        // so a narrow button's id counts only for a click on that button, standing and enabled.
        const CQorvuNarButton* button = m_narrowButtons[event.id];
        if (button == nullptr || !button->TakesInput() || (button->m_flags & ViewFlags::kEnabled) == 0 ||
            button->HitTest(FieldPoint{event.x, event.y}) == 0) {
            CStrategyBaseCmdDialog2::OnEvent(event);
            return;
        }
    }
    if (event.code == kEventClick) {
        switch (event.id) {
        case kAutoOrganiseId:
            OrganiseAutomatically();
            break;
        case kMaximumTroopsId:
            FillMaximumTroops();
            break;
        case kOfficersAtOnceId:
            RunOfficersAtOnce();
            break;
        case kTroopsAtOnceId:
            RunTroopsAtOnce();
            break;
        case kPickReinforcementForAttackId:
        case kPickReinforcementForDefenceId:
            PickReinforcementCity();
            break;
        case kAttackingArmyListId:
        case kAttackersListId:
        case kAttackersListForPartnerId:
        case kDefendingArmyListId:
            ShowArmyOfficers(event.id);
            break;
        case kCancelAttackReinforcementId:
        case kCancelDefenceReinforcementId:
            SetReinforcementCity(-1);
            break;
        case kReserveInputId: {
            if (m_reserveInput == nullptr) {
                return;
            }
            int32_t value = m_reserve;
            // The limit is the present reserve plus the free troops: 2,000 held and 3,000 free
            // allow up to 5,000, as long as kReserveCap is not passed. The same limit is applied
            // again to the value that comes back.
            m_reserveInput->SetRange(0, value, std::min(m_reserve + CalcFreeTroops(), kReserveCap));
            if (m_reserveInput->Open(&value, m_setup.allocator) == 1) {
                m_reserve = std::clamp<int>(value, 0, std::min(m_reserve + CalcFreeTroops(), kReserveCap));
            }
            break;
        }
        default:
            CStrategyBaseCmdDialog2::OnEvent(event);
            return;
        }
        // Each handled click ends here, even a cancelled pick; the ids passed on to the base
        // return earlier and skip the refresh.
        UpdateControls();
        return;
    }
    CStrategyBaseCmdDialog2::OnEvent(event);
}

// Puts the closing questions one after the other; any no returns with the dialog still open and
// the order not yet completed. Only after the last yes are the reserve and the reinforcement city
// written into the order and the base allowed to end the dialog.
void CShutsujinCmdDialog::EndOk()
{
    int total = m_reserve;
    for (const SortieSlot& slot : m_order.slots) {
        const CPerson* officer = GetPerson(slot.officer);
        // The same test as in IssueShutsujin for an officer in a running command: if his action
        // unit cannot be found he would be left out, so his men are not counted.
        if (officer != nullptr && (!officer->IsInActionUnit() || officer->GetActionUnit() != nullptr)) {
            total += slot.troops;
        }
    }
    if (total <= 0) {
        return; // an empty order cannot be confirmed
    }
    if (m_sourceDistrict != nullptr) {
        // What the sortie will be charged (see IssueShutsujin), so the food left shown is the food left.
        const int upkeep = CalcFoodUpkeep(false, total, m_sourceDistrict->GetForceIndex(), IsDefenceKind() ? 1 : 0);
        const int lowFood = GetAdjustParamValue(kParamLowFood);
        // The question comes when the food left would fall under the parameter. With 4,000 food,
        // an upkeep of 3,200 and a parameter of 1,000, only 800 remain and the player is asked.
        if (m_sourceDistrict->GetFood() - upkeep < lowFood && !Ask(kMessageLowFood, lowFood)) {
            return;
        }
    }
    // There is nothing to ask when no help could be called: an attack needs a target that belongs
    // to a force, and a defence must not be watched.
    const bool asksReinforcement = (m_order.kind == kSortieAttack && m_targetForce != nullptr) ||
                                   (m_order.kind == kSortieDefence &&
                                    !(m_sourceCity != nullptr && m_sourceCity->HasHostileHisakuFacilityNearby()));
    if (asksReinforcement && m_reinforcementCity == nullptr) {
        const int enemy = m_order.kind == kSortieAttack
                              ? m_targetForce->GetIndex()
                              : (m_attackingArmy != nullptr ? m_attackingArmy->GetForceIndex() : -1);
        const int around = m_order.kind == kSortieAttack ? m_order.targetCity : m_order.sourceCity;
        int cities[kSortieSlots] = {};
        int count = 0;
        CollectReinforcementCities(m_order.sourceCity, around, m_order.kind == kSortieDefence ? 1 : 0, cities, &count);
        // The player is reminded only if at least one of the cities could really send troops now;
        // the search stops at the first.
        bool couldSend = false;
        for (int i = 0; i < count && !couldSend; ++i) {
            int reason = 0;
            couldSend = CanSortieFromCity(enemy, cities[i], &reason, m_order.kind == kSortieAttack ? 1 : 3) != 0;
        }
        if (couldSend && !Ask(kMessageNoReinforcement, -1)) {
            return;
        }
    }
    if ((m_order.kind == kSortieAttack || m_order.kind == kSortieDefence) && m_reserve == 0 &&
        !Ask(kMessageNoReserve, -1)) {
        return;
    }
    if (TakesEveryStrongholdOfficer()) {
        MessageRequest request;
        MakeMessageRequest(kMessageStrongholdEmptied, &request);
        SetMessageHisakuArg(&request, 0, GetHisakuTable()->GetHisaku(kHisakuStronghold));
        if (AskYesNo(GetMessageText(&request)) == 0) {
            return;
        }
    }
    if (m_pendingRequest != 0 && m_sourceForce != nullptr) {
        CForce* requester = GetForce(m_sourceForce->GetRequestAddressee());
        if (requester != nullptr) {
            MessageRequest request;
            MakeMessageRequest(kMessageFulfilRequest, &request);
            SetMessageForceArg(&request, 0, requester);
            if (AskYesNo(GetMessageText(&request)) == 0) {
                return; // like every question here, a no keeps the dialog open
            }
            // Set after the last question, so a no to an earlier one cannot leave the order marked
            // while the dialog stays open. IssueShutsujin reads the mark to close the request.
            m_order.fulfilsRequest = 1;
        }
    }
    // The id is kept only if its city was found, and the reserve is copied because it has lived in
    // m_reserve until now.
    m_order.reinforcementCity = m_reinforcementCity != nullptr ? m_order.reinforcementCity : -1;
    m_order.reserveTroops = m_reserve;
    CStrategyBaseCmdDialog2::EndOk();
}

// ---- Runs ---------------------------------------------------------------------------------------

void SetUpSortieDialogButtons(CShutsujinCmdDialog* dialog, int kind, int cancelLook)
{
    // A defence has no way back: the city must answer the attack. Where no order with troops can
    // be made (no officer at hand, too few troops) it gets Cancel after all, or it could never end.
    bool canConfirm = true;
    if (kind == kSortieDefence) {
        // The candidates and the free troops are needed before Open has run, so the records are
        // looked up here already. SetOrder must have been called first.
        dialog->LookUpOrder();
        canConfirm = dialog->m_candidateCount > 0 &&
                     dialog->CalcFreeTroops() >= std::max(GetAdjustParamValue(kParamLeastTroops), 1);
    }
    dialog->m_dialogOptions = CQorvuDialog::kFirstButton;
    // The other three kinds have the second button in any case; a defence gets it only when it
    // could not be confirmed.
    if (kind != kSortieDefence || !canConfirm) {
        dialog->m_dialogOptions |= CQorvuDialog::kSecondButton;
    }
    dialog->m_button2Kind = cancelLook;
}

// Runs the dialog over a copy of the order and writes the result back only when it was confirmed.
// With any other outcome the caller's order is unchanged and the result is 0.
int RunShutsujinDialog(SortieOrder* order, ovgl::IMemoryAllocator* allocator, CView* owner, int maxOfficers,
                       int dialogId, int cancelLook)
{
    if (order == nullptr) {
        return 0;
    }
    CShutsujinCmdDialog dialog;
    DialogSetup setup;
    InitDialogSetup(&setup);
    setup.allocator = allocator != nullptr ? allocator : ovgl::GetRootAllocator();
    setup.height = kSortieDialogHeight;
    setup.dialogId = dialogId;
    dialog.Setup(setup);
    dialog.SetOrder(*order);
    // Passing 0 keeps the limit that the constructor took from the parameter.
    if (maxOfficers > 0) {
        dialog.SetMaxSortieOfficers(maxOfficers);
    }
    SetUpSortieDialogButtons(&dialog, order->kind, cancelLook);
    const int result = dialog.DoModalOver(owner);
    if (result == 1) {
        dialog.GetOrder(order);
    }
    dialog.DestroyButtons();
    return result == 1 ? 1 : 0;
}

// Picks a target, runs the dialog and issues the order, and starts again from the target when the
// dialog is cancelled. The targets and the cities already marched on are collected anew in each
// round.
void RunShutsujin(ovgl::IMemoryAllocator* allocator, int city, CView* owner)
{
    int32_t targets[kCityCount] = {};
    while (true) {
        const int count = std::clamp(CollectSortieTargets(city, targets), 0, kCityCount);
        if (count <= 0) {
            return;
        }
        // The target is chosen over the map from the source city; a cancel there ends the command.
        int32_t selected[kCityCount] = {};
        TargetedCities targeted;
        targeted.count = std::clamp(CollectTargetedCities(city, targeted.cities), 0, kCityCount);
        // The id is registered for the time of the pick and removed before the result is tested,
        // so leaving the loop cannot leave it behind.
        PushDialogId(kMainSortieDialogId);
        const int chosen = PickCityAmong(owner, kPickModeMap, city, kCityPickAlone, targets, nullptr, selected, count,
                                         CityPickNarration{&SetTargetPickNarration, &targeted});
        RemoveDialogId(kMainSortieDialogId);
        if (chosen < 0 || chosen >= count) {
            return;
        }
        SortieOrder order;
        InitSortieOrder(&order);
        order.sourceCity = city;
        // The pick returns a place in the targets list, which must be turned into a city id here.
        // In PickReinforcementCity the two are the same number.
        order.targetCity = targets[chosen];
        order.kind = kSortieAttack;
        if (RunShutsujinDialog(&order, allocator, owner, 0, kMainSortieDialogId) == 1) {
            IssueShutsujin(&order, nullptr);
            return;
        }
        // Cancel in the dialog goes back to the choice of a target.
    }
}
