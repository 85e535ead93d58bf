/*
 * Runs three modal pages for bringing new officers and forces into a scenario: a hub of counts and
 * actions, a page of the new-force slots, and a colour chooser. Open builds the widgets and their
 * surfaces, and DetachSprites frees them; on the first two pages RefreshState reads the world
 * again into the parts that change. A choice is stored in the dialog and ends it, and the Run
 * functions hand its number back, so the pages do not open one another. Dissolving a force is the
 * exception: it changes the world in place and the page stays open. Slots, widgets and result
 * codes are tied together by index arithmetic.
 */
#include "frontend/startup/new_officer_manage_dialogs.h"

#include <algorithm>
#include <initializer_list>

#include "blit/surface.h"
#include "frontend/editor/new_officer_registration.h"
#include "frontend/editor/officer_editor.h"
#include "frontend/editor/officer_menus.h"
#include "frontend/startup/startup_layout.h"
#include "frontend/startup/startup_map.h"
#include "frontend/startup/startup_titles.h"
#include "ovgl/memory_allocator.h"
#include "platform/text_format.h"
#include "sound/sound_front.h"
#include "ui/draw/button_images.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/sprite_manager.h"
#include "ui/ui_port.h"
#include "ui/view/view_objects.h"
#include "ui/widget/dialog_controls.h"
#include "ui/widget/image_button.h"
#include "ui/widget/param_view.h"
#include "ui/widget/str_button.h"
#include "world/city.h"
#include "world/force.h"
#include "world/force_colors.h"
#include "world/game_data.h"
#include "world/person.h"

namespace {

constexpr int kPanelFrameFirst = 596, kPanelFrameLast = 604;
constexpr int kNewForceHeading = 1270;
constexpr int kSocketImage = 1278;
constexpr uint32_t kPanelColour = 0xE0201810u;

// {small, medium, large} picked by the design area and moved by its origin.
Rect Pick(const Rect (&classes)[3])
{
    Rect out{0, 0, 0, 0};
    // The tables run from small to large, while this call takes the large rectangle first, then
    // the medium and the small one.
    PickStartupLayoutRect(&classes[2], &out, nullptr, &classes[1], &classes[0], 1);
    return out;
}

// A slot can have a force object that is not in use, so a non-null pointer alone does not mean the
// slot is taken.
bool SlotValid(int slot)
{
    const CForce* force = GetNewForceOfSlot(slot);
    return force != nullptr && force->IsValid();
}

// Accepts a null force, so callers can pass the result of an empty slot straight in. A ruler id
// that leads to no valid person also gives null.
CPerson* RulerOf(const CForce* force)
{
    CPerson* ruler = force != nullptr ? GetPerson(force->GetRulerId()) : nullptr;
    return ruler != nullptr && ruler->IsValid() ? ruler : nullptr;
}

CForce* ValidForce(int index)
{
    CForce* force = GetForce(index);
    return force != nullptr && force->IsValid() ? force : nullptr;
}

void CountOpenCities(int* free, int* open)
{
    *free = CountFreeCities();
    *open = CountCitiesForNewForces();
}

// The narration is a message id, and a negative one means no text. The text is set only for a
// disabled button; enabling it again wipes the old reason.
void EnableButton(CQorvuStrNarButton* button, bool enabled, int narration)
{
    if (button == nullptr) {
        return;
    }
    button->SetEnabled(enabled ? 1 : 0);
    button->SetDisabledNarration(enabled || narration < 0 ? "" : EditorMessageText(narration));
}

// Returns null when the view cannot be allocated, so the row arrays may have gaps and their users
// check each entry. A null label leaves the label unset.
CParamView2* MakeRow(ovgl::IMemoryAllocator* allocator, int32_t id, uint32_t priority, CView* parent, const Rect& r,
                     const ParamViewStyle& style, const char* label)
{
    CParamView2* row = MakeView<CParamView2>(allocator);
    if (row == nullptr) {
        return nullptr;
    }
    row->Create(r, allocator, id, priority, style, parent);
    // Create was given the parent, but the link is cleared again so that AddChild meets a view
    // without a parent and does the linking itself. The buttons below follow the same pattern.
    row->m_parent = nullptr;
    parent->AddChild(row);
    if (label != nullptr) {
        row->SetLabelText(label);
    }
    return row;
}

void FreeRows(CView* parent, CParamView2** rows, int count, ovgl::IMemoryAllocator* allocator)
{
    for (int i = 0; i < count; ++i) {
        FreeChild(parent, rows[i], allocator);
    }
}

// A sprite with its own surface filled by a frame of images first..last over the panel colour.
void MakeFrameSprite(CImageSprite& sprite, ovgl::IMemoryAllocator* allocator, const Rect& r, uint32_t priority,
                     CField* parent, int first, int last, bool filled)
{
    // On failure the sprite stays without a picture, and the caller is not told; later code checks
    // GetOwnSurface before painting.
    if (sprite.Create(allocator, FieldPoint{r.x, r.y}, priority, Size{r.w, r.h}, parent, 1) == 0) {
        return;
    }
    CQorvuSurface* s = sprite.GetOwnSurface();
    if (s == nullptr) {
        return;
    }
    // Without the fill only the frame's images are drawn, so whatever lies behind shows through
    // the middle. Drawing uses the surface's own coordinates, hence 0, 0 and not r.x, r.y.
    if (filled) {
        s->FillRect(Rect{0, 0, r.w, r.h}, 0, kPanelColour);
    }
    DrawImageFrame(first, last, &s, Rect{0, 0, r.w, r.h}, 0, allocator, BlitOp::Blend);
}

// The manager test keeps a sprite from being added to the screen a second time when AttachSprites
// runs again.
void LinkSprite(CQorvuSprite* sprite)
{
    if (sprite != nullptr && sprite->GetManager() == nullptr) {
        AddSpriteToTopScreen(sprite);
    }
}

// Replaces the sprite's whole text: the surface is cleared first, as new text would otherwise be
// drawn over the old. An empty string therefore blanks the sprite, which the slots without a ruler
// rely on.
void WriteText(CFontSprite& sprite, const char* text, int alignment, int style)
{
    CQorvuSurface* s = sprite.GetOwnSurface();
    if (s == nullptr) {
        return;
    }
    s->Clear();
    SpriteTextSpec spec;
    spec.text = text;
    spec.alignment = alignment;
    spec.style = style;
    DrawSpriteTextInRect(&sprite, spec, Rect{0, 0, s->Width(), s->Height()});
}

// Gives a cleared surface or null, never one whose Create failed. The caller owns it and returns
// it through DeleteSurface or FreeSurfaces.
CQorvuSurface* MakeSurface(ovgl::IMemoryAllocator* allocator, int w, int h)
{
    CQorvuSurface* s = NewSurface(allocator);
    if (s != nullptr && !s->Create(w, h, allocator)) {
        DeleteSurface(s);
        return nullptr;
    }
    if (s != nullptr) {
        s->Clear();
    }
    return s;
}

// Nulls each entry after deleting it, so a second call finds nothing to do.
void FreeSurfaces(CQorvuSurface** surfaces, int count)
{
    for (int i = 0; i < count; ++i) {
        if (surfaces[i] != nullptr) {
            DeleteSurface(surfaces[i]);
            surfaces[i] = nullptr;
        }
    }
}

// Hands one surface to each of the six button states, skipping those that could not be made, and
// applies the look once all are in place. The dialogs keep the surfaces in their own arrays and
// free them after the button, so this passes no ownership.
void GiveSurfaces(CQorvuButton* button, CQorvuSurface* const (&surfaces)[6])
{
    if (button == nullptr) {
        return;
    }
    for (int state = 0; state < 6; ++state) {
        if (surfaces[state] != nullptr) {
            SetButtonStateSurface(button, state, surfaces[state], nullptr);
        }
    }
    button->ApplyStateLook(0);
}

// ---- The hub's layout ----------------------------------------------------------------------------

// clang-format off
constexpr Rect kRowRects[CNewBushouManageDlg::kRowCount][3] = {
    {{640, 261, 270, 36}, {800, 356, 270, 36}, {960, 456, 270, 36}},
    {{690, 291, 220, 36}, {850, 386, 220, 36}, {1010, 486, 220, 36}},
    {{900, 291, 180, 36}, {1060, 386, 180, 36}, {1220, 486, 180, 36}},
    {{690, 321, 220, 36}, {850, 416, 220, 36}, {1010, 516, 220, 36}},
    {{900, 321, 180, 36}, {1060, 416, 180, 36}, {1220, 516, 180, 36}},
    {{640, 351, 270, 36}, {800, 446, 270, 36}, {960, 546, 270, 36}},
};
// Columns are small, medium and large, and the sizes stay the same across them. The panel,
// heading, faces, scenario line, map and rows all move 160 right per class and 95, then 100 down.
// The action buttons and sockets move 161, then 153 down instead, so they need their own check
// when the layout changes.
constexpr Rect kPanelRect[3] = {{579, 248, 542, 252}, {739, 343, 542, 252}, {899, 443, 542, 252}};
constexpr Rect kHeadingRect[3] = {{572, 188, 556, 48}, {732, 283, 556, 48}, {892, 383, 556, 48}};
constexpr Rect kActionRect[3] = {{264, 513, 164, 116}, {424, 674, 164, 116}, {584, 827, 164, 116}};
constexpr Rect kSocketRect[3] = {{284, 612, 128, 72}, {443, 773, 128, 72}, {603, 926, 128, 72}};
constexpr Rect kFaceRect[3] = {{690, 388, 96, 96}, {850, 483, 96, 96}, {1010, 583, 96, 96}};
constexpr Rect kScenarioRect[3] = {{700, 197, 252, 24}, {860, 292, 252, 24}, {1020, 392, 252, 24}};
constexpr Rect kMapRect[3] = {{194, 184, 308, 400}, {354, 279, 308, 400}, {514, 379, 308, 400}};
// clang-format on
constexpr int kActionPitch = 150, kFacePitch = 98;
// Added to the dialog's priority, one above the map's cities.
constexpr uint32_t kActionAbove = 4;

constexpr ParamViewStyle kWideRowStyle{10, 190, 2, 220, 30, 1, 0};
constexpr ParamViewStyle kAgeRowStyle{10, 140, 2, 170, 30, 1, 0};
constexpr ParamViewStyle kPlacedRowStyle{10, 60, 2, 90, 70, 1, 0};
// Same order as kRowRects and as values in RefreshState: rows 2 and 4 are the placed counts
// belonging to the adult and young rows before them.
constexpr const char* kRowLabels[CNewBushouManageDlg::kRowCount] = {
    "登場する新武将", "開始時から登場", "配置済", "開始後に登場", "配置済", "作成した新勢力",
};
constexpr const char* kActionCaptions[CNewBushouManageDlg::kActionCount] = {
    "新武将を\n登場させる", "新勢力を\n作成する", "新武将を\n配置する", "新武将の\n配置を取消す", "最初から\nやり直す",
};

} // namespace

// ---- The registration hub ------------------------------------------------------------------------

CNewBushouManageDlg::CNewBushouManageDlg()
{
    // Adds to the flags the base class set, whereas the two other dialogs here replace them.
    m_startupFlags |= kButton0 | kButton1 | kPaintBand;
    m_buttonKind[0] = 0;
    m_buttonKind[1] = 0;
    m_helpTopic = 440;
}

// Builds the page in layers: frames and sockets one above the dialog's priority, rows, faces and
// text two above, and the buttons higher still. The counts and faces are filled in by
// RefreshState, which needs the widgets made and the base dialog opened first.
void CNewBushouManageDlg::Open()
{
    CStartupBaseDialog::BuildFrame();
    CStartupBaseDialog::CreateParts();
    ovgl::IMemoryAllocator* allocator = m_setup.allocator;
    const uint32_t top = m_setup.priority + 2;
    for (int r = 0; r < kRowCount; ++r) {
        const ParamViewStyle& style =
            r == 0 || r == 5 ? kWideRowStyle : (r == 1 || r == 3 ? kAgeRowStyle : kPlacedRowStyle);
        m_rows[r] = MakeRow(allocator, m_setup.idBase + r, top, this, Pick(kRowRects[r]), style, kRowLabels[r]);
    }
    // Both sets are held while the frames, sockets and buttons are made and released straight
    // after.
    LoadImageSet(44);
    LoadImageSet(88);
    MakeFrameSprite(m_frames[0], allocator, Pick(kPanelRect), m_setup.priority + 1, this, kPanelFrameFirst,
                    kPanelFrameLast, true);
    const Rect heading = Pick(kHeadingRect);
    if (m_frames[1].Create(allocator, FieldPoint{heading.x, heading.y}, m_setup.priority + 1,
                           Size{heading.w, heading.h}, this, 1) != 0) {
        CQorvuSurface* s = m_frames[1].GetOwnSurface();
        BlitImageToRect(Rect{0, 0, heading.w, heading.h}, kNewForceHeading, s, BlitOp::Blend, BlitFilter::Bilinear);
    }
    const Rect socket = Pick(kSocketRect);
    const Rect action = Pick(kActionRect);
    for (int i = 0; i < kActionCount; ++i) {
        m_sockets[i].CreateFromImage(FieldPoint{socket.x + kActionPitch * i, socket.y}, m_setup.priority + 1,
                                     kSocketImage, this, allocator);
        // Above the map's picture (+ 2) and its cities (+ 3): on the smaller screens the map's foot
        // reaches down over the first buttons.
        m_buttons[i] =
            MakeMenuChoiceButton(this, m_setup, i, Rect{action.x + kActionPitch * i, action.y, action.w, action.h},
                                 kActionCaptions[i], kActionAbove);
    }
    ReleaseImageSet(88);
    ReleaseImageSet(44);
    const Rect face = Pick(kFaceRect);
    for (int n = 0; n < kForceSlots; ++n) {
        m_faces[n].Create(allocator, FieldPoint{face.x + kFacePitch * n, face.y}, m_setup.priority + 2,
                          Size{face.w, face.h}, this, 1);
        // Hidden until RefreshState finds a ruler for the slot.
        m_faces[n].SetVisible(0);
    }
    const Rect text = Pick(kScenarioRect);
    if (m_scenarioText.Create(allocator, FieldPoint{text.x, text.y}, m_setup.priority + 2, Size{text.w, text.h},
                              this) != 0) {
        char line[96];
        CGameData* world = GetGameData();
        // The month index counts from 0, so index 3 is shown as month 4. Without a world the line
        // shows zeros and no title.
        FormatTextBounded(line, int(sizeof line), "%3d年%2d月  %s", world != nullptr ? world->GetYear() : 0,
                          world != nullptr ? world->GetMonthIndex() + 1 : 0,
                          world != nullptr ? world->GetScenarioTitle() : "");
        WriteText(m_scenarioText, line, 0, 0);
    }
    m_map = NewViewObject<CStartupMap>(allocator);
    if (m_map != nullptr) {
        const Rect mapAt = Pick(kMapRect);
        StartupMapPlacement placement;
        placement.owner = this;
        placement.ownerPriority = m_setup.priority + 1;
        placement.x = mapAt.x;
        placement.y = mapAt.y;
        if (m_map->Create(placement, allocator, 1) == 0) {
            DeleteViewObject(allocator, m_map);
        } else {
            m_map->SetInputEnabled(0); // a picture here, in the present holders' colours
            // Left without a parent here; AttachSprites adds the map as a child when it finds
            // none, and so does not add it twice.
            m_map->m_parent = nullptr;
        }
    }
    DrawStartupDialogTitle(this, startup_title::kNewOfficerPlacement);
    CStartupBaseDialog::Open();
    // Cleared before the page can be clicked, so an OK that comes from anything but the five
    // actions reports kNoAction.
    m_action = kNoAction;
    RefreshState();
    m_fade.Init(250, 255, 0);
    // The choices begin at alpha 0, and Animate copies the fade's current value to them as it
    // runs. OnEvent ignores them until the fade is over.
    SetMenuChoicesAlpha(m_buttons, m_sockets, kActionCount, 0);
    m_fade.Start();
}

void CNewBushouManageDlg::RefreshState()
{
    CStartupBaseDialog::RefreshState();
    // Nothing is counted for a hidden page. SetVisible calls this again after the base class has
    // changed the visibility, so the figures catch up then.
    if (!IsVisible()) {
        return;
    }
    const int registered = CountRegisteredNewOfficers();
    // The first argument picks adults (1) or the young (0); a second argument of 1 narrows the
    // count to those already placed.
    const int adults = CountRegisteredByAge(1, 0), adultsPlaced = CountRegisteredByAge(1, 1);
    const int young = CountRegisteredByAge(0, 0), youngPlaced = CountRegisteredByAge(0, 1);
    int forces = 0;
    for (int n = 0; n < kForceSlots; ++n) {
        forces += SlotValid(n) ? 1 : 0;
    }
    char pair[2][16];
    // Three of twelve adults placed reads "  3/ 12"; the fixed width keeps the figures in line.
    FormatTextBounded(pair[0], int(sizeof pair[0]), "%3d/%3d", adultsPlaced, adults);
    FormatTextBounded(pair[1], int(sizeof pair[1]), "%3d/%3d", youngPlaced, young);
    // A -1 marks a row that shows one of the two placed/total texts instead of a number: row 2
    // takes the adults' text and row 4 the young's.
    const int values[kRowCount] = {registered, adults, -1, young, -1, forces};
    for (int r = 0; r < kRowCount; ++r) {
        if (m_rows[r] == nullptr) {
            continue;
        }
        if (values[r] >= 0) {
            m_rows[r]->SetValueInt(values[r]);
        } else {
            m_rows[r]->SetValueText(pair[r == 2 ? 0 : 1]);
        }
    }
    int freeCities = 0, openCities = 0;
    CountOpenCities(&freeCities, &openCities);
    // The take-part list offers the registrable officers without a place: the button opens it when
    // it has lines.
    EnableButton(m_buttons[0], CountUnplacedRegistrable() > 0, 5176);
    // Founding a force needs both a city and a candidate ruler. The lack of a city is reported
    // first, so 5178 is heard only when a city is there and the candidates are missing.
    EnableButton(m_buttons[1], openCities > 0 && CountNewForceCandidates() > 0, openCities == 0 ? 5177 : 5178);
    EnableButton(m_buttons[2], CountPlaceableNewOfficers() > 0, 5179);
    EnableButton(m_buttons[3], CountPlacedNewOfficers() > 0, 5180);
    EnableButton(m_buttons[4], registered > 0, 5186);
    for (int n = 0; n < kForceSlots; ++n) {
        CImageSprite& face = m_faces[n];
        const CPerson* ruler = SlotValid(n) ? RulerOf(GetNewForceOfSlot(n)) : nullptr;
        CQorvuSurface* s = face.GetOwnSurface();
        // A slot without a valid force or ruler hides its face, as the surface may still hold the
        // face of a ruler who has since gone.
        if (ruler == nullptr || s == nullptr) {
            face.SetVisible(0);
            continue;
        }
        s->Clear();
        // The plate first: its composition keeps the plate's alpha, whose inside is clear, so a face
        // drawn before it was lost.
        DrawButtonStateFrame(s, m_setup.allocator, 0, 1, Rect{0, 0, s->Width(), s->Height()});
        // Inset by 3 on each side so the plate's edge stays in view: the 96 by 96 sprite takes a
        // 90 by 90 face.
        BlendFaceIntoRect(s, ruler->GetFaceId(), Rect{3, 3, s->Width() - 6, s->Height() - 6});
        face.SetVisible(1);
    }
}

void CNewBushouManageDlg::Animate(float seconds)
{
    // The alpha is written only when the fade reports a change, which leaves the choices alone
    // once it has finished.
    if (m_fade.Update() != 0) {
        SetMenuChoicesAlpha(m_buttons, m_sockets, kActionCount, m_fade.m_current);
    }
    CStartupBaseDialog::Animate(seconds);
}

void CNewBushouManageDlg::SetVisible(int flag)
{
    for (CParamView2* row : m_rows) {
        if (row != nullptr) {
            row->SetVisible(flag);
        }
    }
    for (CImageSprite& frame : m_frames) {
        frame.SetVisible(flag);
    }
    for (int i = 0; i < kActionCount; ++i) {
        m_sockets[i].SetVisible(flag);
        if (m_buttons[i] != nullptr) {
            m_buttons[i]->SetVisible(flag);
        }
    }
    // Shows empty slots too for the moment; the RefreshState at the end hides them again, so it
    // has to come after this loop.
    for (CImageSprite& face : m_faces) {
        face.SetVisible(flag);
    }
    m_scenarioText.SetVisible(flag);
    if (m_map != nullptr) {
        m_map->SetVisible(flag);
    }
    // Comes before RefreshState, which returns early while the dialog does not count as visible.
    CStartupBaseDialog::SetVisible(flag);
    RefreshState();
}

void CNewBushouManageDlg::OnEvent(ViewEvent& event)
{
    // Swallowed here, so the base class does not see the deactivation.
    if (event.code == kEventDeactivated) {
        return;
    }
    // The actions wait for the fade-in; the frame buttons do not.
    if (event.code == kEventClick && !IsFading()) {
        for (int i = 0; i < kActionCount; ++i) {
            // The enabled flag is tested as well as the id, so a click on a greyed action ends
            // nothing and goes on to the base class.
            if (m_buttons[i] != nullptr && event.id == m_buttons[i]->m_id &&
                (m_buttons[i]->m_flags & ViewFlags::kEnabled) != 0) {
                m_action = i;
                EndOk();
                return;
            }
        }
    }
    if (event.code == kEventRightClick && !IsFading()) {
        PlaySoundById(kCancelSound);
    }
    CStartupBaseDialog::OnEvent(event);
}

int CNewBushouManageDlg::AttachSprites()
{
    if (m_map != nullptr && m_map->m_parent == nullptr) {
        AddChild(m_map);
    }
    for (CImageSprite& frame : m_frames) {
        LinkSprite(&frame);
    }
    for (CImageSprite& socket : m_sockets) {
        LinkSprite(&socket);
    }
    for (CImageSprite& face : m_faces) {
        LinkSprite(&face);
    }
    LinkSprite(&m_scenarioText);
    return CStartupBaseDialog::AttachSprites();
}

int CNewBushouManageDlg::DetachSprites()
{
    FreeChild(this, m_map, m_setup.allocator);
    m_scenarioText.Release();
    for (CImageSprite& face : m_faces) {
        face.Release();
    }
    DestroyMenuChoiceButtonsAndPlates(this, m_setup.allocator, m_buttons, m_sockets, kActionCount);
    for (CImageSprite& frame : m_frames) {
        frame.Release();
    }
    FreeRows(this, m_rows, kRowCount, m_setup.allocator);
    DestroyButtons();
    return CStartupBaseDialog::DetachSprites();
}

// Gives -1 when the page is cancelled, else the action's index from 0 to 4 in the order of
// kActionCaptions, or kNoAction when OK came from elsewhere. The caller carries out the action.
int RunNewBushouManageDialog(CView* owner)
{
    CNewBushouManageDlg dialog;
    DialogSetup setup;
    setup.allocator = ovgl::GetGeneralArenaOrRoot();
    setup.width = ScreenWidth();
    setup.height = ScreenHeight();
    setup.idBase = 4096;
    setup.dialogId = -1;
    dialog.Setup(setup);
    if (dialog.DoModalOver(owner) == 0) {
        return -1;
    }
    return dialog.m_action;
}

// ---- The new forces ------------------------------------------------------------------------------

namespace {

// Distance between neighbouring slots: slot 3's ruler button starts at 11 + 762 = 773 and ends at
// 1013, inside the block of 1024.
constexpr int kSlotPitch = 254;
// The rectangles below are relative to this block, which Origin centres on the screen. The outer
// frame sticks out 80 on either side: at a width of 1280 the block starts at 128 and the frame
// runs from 48 to 1232.
constexpr Size kForceBlock{1024, 384};
constexpr Rect kOuterFrame{-80, 0, 1184, 384};
constexpr Rect kInnerFrame{9, 20, 1006, 344};
constexpr Rect kNamePlate{11, 239, 240, 31};
constexpr Rect kSwatch{116, 327, 16, 16};
constexpr Rect kSwatchFrame{111, 321, 26, 26};
constexpr Rect kRulerButton{11, 31, 240, 242};
constexpr Rect kDissolveButton{228, 31, 28, 28};
constexpr Rect kCitiesLabel{21, 276, 130, 36};
constexpr Rect kColourLabel{21, 316, 130, 36};
constexpr Rect kCitiesChange{136, 276, 110, 36};
constexpr Rect kColourChange{136, 316, 110, 36};
constexpr Rect kRulerName{30, 244, 80, 20};
constexpr Rect kHomeWord{140, 244, 40, 20};
constexpr Rect kHomeCity{200, 244, 40, 20};
constexpr ParamViewStyle kSlotRowStyle{10, 60, 0, 90, 20, 1, 0};
constexpr int kInnerFrameFirst = 699, kInnerFrameLast = 707;
constexpr int kNamePlateFirst = 642, kNamePlateLast = 650;
constexpr int kSwatchImage = 1255, kSwatchFrameImage = 1256;
constexpr int kDissolveGroup = 996;
constexpr int kHomeWordStyle = 5;

// Turns a rectangle of slot 0 into screen coordinates for any slot. For slot 2 the name plate's x
// of 11 becomes the origin plus 11 + 508 = 519.
Rect Moved(const Rect& r, FieldPoint origin, int slot = 0)
{
    return Rect{origin.x + r.x + kSlotPitch * slot, origin.y + r.y, r.w, r.h};
}

// The first colour of the entry with each byte scaled by 64/255.
uint32_t SwatchTint(int colour)
{
    // The index is clamped because a force may carry a colour outside the table: -1 reads entry 0.
    const uint32_t c = GetForceColor(std::clamp(colour, 0, kForceColorCount - 1), 0);
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        // The top byte is scaled like the others. 255 becomes 64 and 200 becomes 50, as the
        // division truncates.
        out |= ((((c >> shift) & 0xFFu) * 64u) / 255u) << shift;
    }
    return out;
}

} // namespace

// Non-zero when a valid force has the colour. A dissolved force no longer counts, so its colour
// can be offered again; -1 counts as used so that it is never offered.
int IsForceColourUsed(int colour)
{
    if (colour == -1) {
        return 1;
    }
    for (int f = 0; f < kForceCount; ++f) {
        const CForce* force = ValidForce(f);
        if (force != nullptr && force->GetColorIndex() == colour) {
            return 1;
        }
    }
    return 0;
}

CNewForceManageDlg::CNewForceManageDlg()
{
    m_startupFlags = kButton0 | kButton1 | kWantsHelp;
    m_buttonKind[0] = 0;
    m_buttonKind[1] = 0;
    m_helpTopic = 435;
}

FieldPoint CNewForceManageDlg::Origin() const
{
    return FieldPoint{(ScreenWidth() - kForceBlock.w) / 2, (ScreenHeight() - kForceBlock.h) / 2};
}

// Builds every slot's widgets whether or not the slot holds a force. What depends on the force
// (city count, face, swatch, names, enabled buttons) is left to the RefreshState at the end, which
// paints into the surfaces made here.
void CNewForceManageDlg::Open()
{
    CStartupBaseDialog::BuildFrame();
    CStartupBaseDialog::CreateParts();
    ovgl::IMemoryAllocator* allocator = m_setup.allocator;
    const FieldPoint o = Origin();
    for (int n = 0; n < kSlots; ++n) {
        // The first kSlots rows hold the city counts and the next kSlots the colour labels. The
        // latter get no value: the swatch sprite stands where it would be. The change buttons are
        // split the same way.
        m_rows[n] = MakeRow(allocator, m_setup.idBase + n, m_setup.priority + 2, this, Moved(kCitiesLabel, o, n),
                            kSlotRowStyle, "都市");
        m_rows[kSlots + n] = MakeRow(allocator, m_setup.idBase + kSlots + n, m_setup.priority + 2, this,
                                     Moved(kColourLabel, o, n), kSlotRowStyle, "勢力色");
    }
    for (int set : {44, 65, 52, 88}) {
        LoadImageSet(set);
    }
    MakeFrameSprite(m_frames[0], allocator, Moved(kOuterFrame, o), m_setup.priority + 1, this, kPanelFrameFirst,
                    kPanelFrameLast, true);
    MakeFrameSprite(m_frames[1], allocator, Moved(kInnerFrame, o), m_setup.priority + 1, this, kInnerFrameFirst,
                    kInnerFrameLast, false);
    for (int n = 0; n < kSlots; ++n) {
        // m_frames holds the outer and inner frame, then name plates from 2, swatches from 6 and
        // swatch frames from 10. These offsets assume four slots and have to move if kSlots
        // changes.
        MakeFrameSprite(m_frames[2 + n], allocator, Moved(kNamePlate, o, n), m_setup.priority + 3, this,
                        kNamePlateFirst, kNamePlateLast, false);
        const Rect swatch = Moved(kSwatch, o, n);
        // Made empty here, two layers above its frame; RefreshState paints the colour in.
        m_frames[6 + n].Create(allocator, FieldPoint{swatch.x, swatch.y}, m_setup.priority + 3,
                               Size{swatch.w, swatch.h}, this, 1);
        const Rect frame = Moved(kSwatchFrame, o, n);
        if (m_frames[10 + n].Create(allocator, FieldPoint{frame.x, frame.y}, m_setup.priority + 1,
                                    Size{frame.w, frame.h}, this, 1) != 0) {
            BlitImageToRect(Rect{0, 0, frame.w, frame.h}, kSwatchFrameImage, m_frames[10 + n].GetOwnSurface(),
                            BlitOp::Blend, BlitFilter::Bilinear);
        }
    }
    HoldImageSets6To9(1); // the "変更" frames of group 362
    for (int n = 0; n < kSlots; ++n) {
        const Rect cities = Moved(kCitiesChange, o, n), colour = Moved(kColourChange, o, n);
        m_changeButtons[n] =
            MakeTextButton(allocator, m_setup.idBase + 0x1000 + n, m_setup.priority + 2, this, cities, "変更");
        m_changeButtons[kSlots + n] =
            MakeTextButton(allocator, m_setup.idBase + 0x1000 + kSlots + n, m_setup.priority + 2, this, colour, "変更");
    }
    HoldImageSets6To9(0);
    // The changes' sheets stay loaded for the swatches drawn on every refresh.
    for (int set : {52, 65, 44}) {
        ReleaseImageSet(set);
    }
    for (int n = 0; n < kSlots; ++n) {
        for (CQorvuSurface*& s : m_rulerSurfaces[n]) {
            s = MakeSurface(allocator, kRulerButton.w, kRulerButton.h);
        }
        CQorvuNarButton* button = NewViewObject<CQorvuNarButton>(allocator);
        if (button != nullptr) {
            // These ids are built on m_id and those of the change buttons on idBase. OnEvent
            // compares with the id each button holds, so it does not depend on either range.
            PlaceView(button, allocator, m_id + 0x1100 + n, m_setup.priority + 2, this, Moved(kRulerButton, o, n));
            button->m_parent = nullptr;
            AddChild(button);
        }
        m_rulerButtons[n] = button;
    }
    // Stays loaded while the page is open; DetachSprites releases it once the dissolve buttons are
    // gone.
    LoadImageSet(97);
    for (int n = 0; n < kSlots; ++n) {
        CQorvuButton* button = NewViewObject<CQorvuButton>(allocator);
        if (button != nullptr) {
            PlaceView(button, allocator, m_id + 0x1200 + n, m_setup.priority + 2, this, Moved(kDissolveButton, o, n));
            ApplyButtonImageSet(kDissolveGroup, button);
            button->m_parent = nullptr;
            AddChild(button);
        }
        m_dissolveButtons[n] = button;
    }
    for (int n = 0; n < kSlots; ++n) {
        const Rect rects[3] = {kRulerName, kHomeWord, kHomeCity};
        for (int k = 0; k < 3; ++k) {
            const Rect r = Moved(rects[k], o, n);
            // Three texts per slot, so slot 2 uses 6, 7 and 8: the ruler's name, the fixed word
            // and the home city. The fixed word is written once here and the other two on each
            // refresh.
            CFontSprite& text = m_texts[3 * n + k];
            if (text.Create(allocator, FieldPoint{r.x, r.y}, m_setup.priority + 3, Size{r.w, r.h}, this) != 0 &&
                k == 1) {
                WriteText(text, "本拠", 0, kHomeWordStyle);
            }
        }
    }
    DrawStartupDialogTitle(this, startup_title::kNewForce);
    CStartupBaseDialog::Open();
    m_action = kNoAction;
    RefreshState();
}

void CNewForceManageDlg::RefreshState()
{
    CStartupBaseDialog::RefreshState();
    if (!IsVisible()) {
        return;
    }
    int freeCities = 0, openCities = 0;
    CountOpenCities(&freeCities, &openCities);
    for (int n = 0; n < kSlots; ++n) {
        // Null for a slot whose force is not valid, and the rest of the loop takes null as the
        // empty slot.
        const CForce* force = SlotValid(n) ? GetNewForceOfSlot(n) : nullptr;
        int cities = 0;
        // The null test in the loop condition leaves the count at 0 for an empty slot.
        for (int c = 0; force != nullptr && c < kCityCount; ++c) {
            const CCity* city = GetCity(c);
            cities += city != nullptr && city->IsValid() && city->GetForceIndex() == force->GetIndex() ? 1 : 0;
        }
        if (m_rows[n] != nullptr) {
            m_rows[n]->SetValueInt(cities);
        }
        if (force != nullptr) {
            // Needs a free city or more than one held: a force with a single city and none free
            // gets a greyed button with message 5177. An empty slot gets 5188 for both of its
            // change buttons.
            EnableButton(m_changeButtons[n], freeCities > 0 || cities > 1, 5177);
        } else {
            EnableButton(m_changeButtons[n], false, 5188);
        }
        EnableButton(m_changeButtons[kSlots + n], force != nullptr, 5188);
        if (m_dissolveButtons[n] != nullptr) {
            m_dissolveButtons[n]->SetEnabled(force != nullptr ? 1 : 0);
        }
        const CPerson* ruler = RulerOf(force);
        if (m_rulerButtons[n] != nullptr && m_rulerSurfaces[n][0] != nullptr) {
            // The surfaces are reused on each refresh, so the former face has to be wiped before
            // the next one is drawn.
            for (CQorvuSurface* s : m_rulerSurfaces[n]) {
                if (s != nullptr) {
                    s->Clear();
                }
            }
            DrawFaceButtonSurfaces(
                ruler != nullptr ? ruler->GetFaceId() : -1, Rect{0, 0, kRulerButton.w, kRulerButton.h},
                Rect{3, 3, kRulerButton.w - 6, kRulerButton.h - 6}, m_rulerSurfaces[n], m_setup.allocator);
            GiveSurfaces(m_rulerButtons[n], m_rulerSurfaces[n]);
            bool enabled = true;
            const char* narration = "";
            // A taken slot's button stays enabled. An empty slot needs both counts above zero, and
            // the reason given is 5177 when no city is free and 5178 otherwise.
            if (force == nullptr) {
                enabled = freeCities > 0 && openCities > 0;
                narration = enabled ? "" : EditorMessageText(freeCities == 0 ? 5177 : 5178);
            }
            m_rulerButtons[n]->SetEnabled(enabled ? 1 : 0);
            m_rulerButtons[n]->SetDisabledNarration(narration);
        }
        // Asks for the slot's force again instead of using the variable above, so the swatch is
        // painted for an empty slot too as long as it has a force object.
        const CForce* slotForce = GetNewForceOfSlot(n);
        if (slotForce != nullptr && m_frames[6 + n].GetOwnSurface() != nullptr) {
            CQorvuSurface* s = m_frames[6 + n].GetOwnSurface();
            s->Clear();
            Rect source{0, 0, 0, 0};
            CQorvuSurface* sheet = FindImageRect(kSwatchImage, &source);
            if (sheet != nullptr) {
                // The swatch image is tinted with the darkened force colour; the sheet comes from
                // a set that Open left loaded for this.
                BlitRectTinted(Rect{0, 0, s->Width(), s->Height()}, source, s, sheet,
                               SwatchTint(slotForce->GetColorIndex()), 255, BlitFilter::Bilinear, BlitOp::Blend);
            }
        }
        // The home city is the one the ruler is in, not a property of the force. Without a ruler
        // both texts are blanked.
        const CCity* home = ruler != nullptr ? GetCity(ruler->GetCityIndex()) : nullptr;
        WriteText(m_texts[3 * n], ruler != nullptr ? ruler->GetFullName() : "", 0, 0);
        WriteText(m_texts[3 * n + 2], home != nullptr ? home->GetName() : "", 0, 0);
    }
    if (m_button[0] != nullptr) {
        // OK stays greyed, with message 5009 as its reason, until something has changed.
        m_button[0]->SetEnabled(m_unchanged != 0 ? 0 : 1);
        m_button[0]->SetDisabledNarration(m_unchanged != 0 ? EditorMessageText(5009) : "");
    }
}

void CNewForceManageDlg::SetVisible(int flag)
{
    for (CParamView2* row : m_rows) {
        if (row != nullptr) {
            row->SetVisible(flag);
        }
    }
    for (CImageSprite& frame : m_frames) {
        frame.SetVisible(flag);
    }
    for (CFontSprite& text : m_texts) {
        text.SetVisible(flag);
    }
    for (CView* v : m_changeButtons) {
        if (v != nullptr) {
            v->SetVisible(flag);
        }
    }
    for (CView* v : m_rulerButtons) {
        if (v != nullptr) {
            v->SetVisible(flag);
        }
    }
    for (CView* v : m_dissolveButtons) {
        if (v != nullptr) {
            v->SetVisible(flag);
        }
    }
    // The base class goes first because RefreshState does nothing on a hidden page.
    CStartupBaseDialog::SetVisible(flag);
    RefreshState();
}

void CNewForceManageDlg::OnEvent(ViewEvent& event)
{
    if (event.code == kEventDeactivated) {
        return;
    }
    auto enabled = [](const CView* v) { return v != nullptr && (v->m_flags & ViewFlags::kEnabled) != 0; };
    if (event.code == kEventClick) {
        for (int i = 0; i < 2 * kSlots; ++i) {
            if (enabled(m_changeButtons[i]) && event.id == m_changeButtons[i]->m_id) {
                // Result codes: 0 to 3 are the ruler buttons, then from 4 the city changes, then
                // the colour changes. With four slots, the colour change of slot 2 has i = 6 and
                // gives 10.
                m_action = 4 + i;
                EndOk();
                return;
            }
        }
        for (int n = 0; n < kSlots; ++n) {
            if (enabled(m_rulerButtons[n]) && event.id == m_rulerButtons[n]->m_id) {
                m_action = n;
                EndOk();
                return;
            }
            // Handled on the spot instead of ending the page. The world lists are rebuilt before
            // the refresh, which counts cities and candidates again and may enable other slots'
            // buttons.
            if (enabled(m_dissolveButtons[n]) && event.id == m_dissolveButtons[n]->m_id) {
                CForce* force = GetNewForceOfSlot(n);
                if (force != nullptr && force->IsValid()) {
                    DisbandNewForce(force);
                    RebuildWorldLists();
                }
                // Enables OK and makes EndCancel ask before the page is left.
                m_unchanged = 0;
                RefreshState();
            }
        }
    }
    if (event.code == kEventRightClick) {
        PlaySoundById(kCancelSound);
    }
    CStartupBaseDialog::OnEvent(event);
}

void CNewForceManageDlg::EndCancel()
{
    PlaySoundById(kCancelSound);
    if (m_unchanged == 0) {
        // Asked only when there are changes to lose; an answer of 0 returns before the base class
        // can end the dialog.
        if (AskRegistrationQuestion(5011, -1) == 0) {
            return; // stays open
        }
    }
    CStartupBaseDialog::EndCancel();
}

int CNewForceManageDlg::AttachSprites()
{
    for (CImageSprite& frame : m_frames) {
        LinkSprite(&frame);
    }
    for (CFontSprite& text : m_texts) {
        LinkSprite(&text);
    }
    return CStartupBaseDialog::AttachSprites();
}

// Buttons go before the things they draw from: the dissolve buttons before set 97, and each ruler
// button before its six surfaces. Set 88, kept since Open for the swatches, is released here as
// well.
int CNewForceManageDlg::DetachSprites()
{
    for (CFontSprite& text : m_texts) {
        text.Release();
    }
    for (CQorvuButton*& button : m_dissolveButtons) {
        FreeChild(this, button, m_setup.allocator);
    }
    ReleaseImageSet(97);
    for (int n = 0; n < kSlots; ++n) {
        FreeChild(this, m_rulerButtons[n], m_setup.allocator);
        FreeSurfaces(m_rulerSurfaces[n], 6);
    }
    for (CQorvuStrNarButton*& button : m_changeButtons) {
        FreeChild(this, button, m_setup.allocator);
    }
    ReleaseImageSet(88);
    for (CImageSprite& frame : m_frames) {
        frame.Release();
    }
    FreeRows(this, m_rows, 2 * kSlots, m_setup.allocator);
    DestroyButtons();
    return CStartupBaseDialog::DetachSprites();
}

// ---- The colour chooser --------------------------------------------------------------------------

namespace {

constexpr Size kColourBlock{420, 268};
constexpr Rect kDivider{0, 194, 420, 8};
constexpr Rect kBackButton{156, 212, 110, 36};
constexpr int kColourFrameFirst = 1389, kColourFrameLast = 1397;
constexpr int kDividerFirst = 666, kDividerLast = 668;
// One image per button state; the last two images each serve two states.
constexpr int kChipStates[6] = {1256, 1257, 1258, 1258, 1259, 1259};
constexpr int kFirstOfferedColour = 40;
constexpr ParamViewStyle kColourTitleStyle{5, 410, 2, 0, 0, 2, 4};

Rect ColourButtonRect(int b)
{
    // Five chips to a row, 74 apart and 52 wide. Chip 7 stands at 36 + 148 = 184 and 51 + 74 =
    // 125; it ends at 177, above the divider at 194.
    return Rect{36 + 74 * (b % 5), 51 + 74 * (b / 5), 52, 52};
}

} // namespace

CNewForceColorDlg::CNewForceColorDlg()
{
    // Neither frame button is asked for: the page is left through a chip, its own back button or a
    // right click.
    m_startupFlags = kWantsHelp;
    m_buttonKind[0] = -1;
    m_buttonKind[1] = -1;
    m_helpTopic = 435;
    for (int b = 0; b < kColourCount; ++b) {
        // Chips offer consecutive colour indices from 40 on; the events and the painting go
        // through this table, not through the chip's number.
        m_colours[b] = kFirstOfferedColour + b;
    }
}

FieldPoint CNewForceColorDlg::Origin() const
{
    return FieldPoint{(ScreenWidth() - kColourBlock.w) / 2, (ScreenHeight() - kColourBlock.h) / 2};
}

// Paints the chips once, as nothing on this page changes while it is open. That is why there is no
// RefreshState here and why the image sets can be released before Open ends.
void CNewForceColorDlg::Open()
{
    CStartupBaseDialog::BuildFrame();
    CStartupBaseDialog::CreateParts();
    ovgl::IMemoryAllocator* allocator = m_setup.allocator;
    const FieldPoint o = Origin();
    const Rect whole{o.x, o.y, kColourBlock.w, kColourBlock.h};
    m_title = MakeRow(allocator, m_setup.idBase, m_setup.priority + 2, this, Rect{o.x, o.y, kColourBlock.w, 40},
                      kColourTitleStyle, "勢力色選択");
    LoadImageSet(96);
    LoadImageSet(56);
    MakeFrameSprite(m_frames[0], allocator, whole, m_setup.priority + 1, this, kColourFrameFirst, kColourFrameLast,
                    true);
    MakeFrameSprite(m_frames[1], allocator, Moved(kDivider, o), m_setup.priority + 2, this, kDividerFirst, kDividerLast,
                    false);
    ReleaseImageSet(56);
    ReleaseImageSet(96);
    // The text-button frames of group 362 live in sets 6-9; without them only the caption shows.
    HoldImageSets6To9(1);
    m_backButton =
        MakeTextButton(allocator, m_setup.idBase + 0x1000, m_setup.priority + 2, this, Moved(kBackButton, o), "戻る");
    HoldImageSets6To9(0);
    if (m_backButton != nullptr) {
        m_backButton->m_pressSound = -1; // the cancel it runs plays 3: no click before it
    }
    LoadImageSet(88);
    for (int b = 0; b < kColourCount; ++b) {
        for (int state = 0; state < 6; ++state) {
            CQorvuSurface* s = MakeSurface(allocator, 52, 52);
            m_colourSurfaces[b][state] = s;
            if (s == nullptr) {
                continue;
            }
            BlitImageToRect(Rect{0, 0, 52, 52}, kChipStates[state], s, BlitOp::Blend, BlitFilter::Bilinear);
            const int colour = m_colours[b];
            if (colour >= -1 && colour < 60) {
                Rect source{0, 0, 0, 0};
                CQorvuSurface* sheet = FindImageRect(kSwatchImage, &source);
                // The chip carries the colour's first entry at a quarter: 64 for every channel of -1.
                const uint32_t c = colour >= 0 ? GetForceColor(colour, 0) : 0xFFFFFFFFu;
                // Shifting right by 2 quarters all channels at once, and the mask drops the bits
                // that slid in from the neighbouring channel. A channel of 200 becomes 50 and one
                // of 255 becomes 63.
                const uint32_t tint = colour >= 0 ? 0x40000000u | ((c >> 2) & 0x003F3F3Fu) : 0x40404040u;
                if (sheet != nullptr) {
                    // The 32 by 32 swatch sits 10 in from each edge of the 52 by 52 chip.
                    BlitRectTinted(Rect{10, 10, 32, 32}, source, s, sheet, tint, 255, BlitFilter::Bilinear,
                                   BlitOp::Blend);
                }
            }
        }
        CQorvuButton* button = NewViewObject<CQorvuButton>(allocator);
        if (button != nullptr) {
            const Rect r = ColourButtonRect(b);
            PlaceView(button, allocator, m_id + 0x1100 + b, m_setup.priority + 2, this,
                      Rect{o.x + r.x, o.y + r.y, r.w, r.h});
            GiveSurfaces(button, m_colourSurfaces[b]);
            // A colour held by any valid force is greyed, and that includes the present colour of
            // the force being changed.
            button->SetEnabled(IsForceColourUsed(m_colours[b]) == 0 ? 1 : 0);
            button->m_parent = nullptr;
            AddChild(button);
        }
        m_colourButtons[b] = button;
    }
    ReleaseImageSet(88);
    DrawStartupDialogTitle(this, startup_title::kNewForce);
    CStartupBaseDialog::Open();
    // After the base Open and again after each SetVisible, so that the base class cannot leave its
    // frame buttons in view.
    SetButtonsAndPlatesVisible(0);
}

void CNewForceColorDlg::SetVisible(int flag)
{
    if (m_title != nullptr) {
        m_title->SetVisible(flag);
    }
    for (CImageSprite& frame : m_frames) {
        frame.SetVisible(flag);
    }
    if (m_backButton != nullptr) {
        m_backButton->SetVisible(flag);
    }
    for (CView* v : m_colourButtons) {
        if (v != nullptr) {
            v->SetVisible(flag);
        }
    }
    CStartupBaseDialog::SetVisible(flag);
    SetButtonsAndPlatesVisible(0); // no frame buttons here
}

void CNewForceColorDlg::OnEvent(ViewEvent& event)
{
    if (event.code == kEventDeactivated) {
        return;
    }
    auto enabled = [](const CView* v) { return v != nullptr && (v->m_flags & ViewFlags::kEnabled) != 0; };
    if (event.code == kEventClick) {
        if (enabled(m_backButton) && event.id == m_backButton->m_id) {
            EndCancel();
        }
        for (int b = 0; b < kColourCount; ++b) {
            if (enabled(m_colourButtons[b]) && event.id == m_colourButtons[b]->m_id) {
                // Stores the colour index, not the chip's number, because this value is what the
                // Run function returns.
                m_chosenColour = m_colours[b];
                EndOk();
            }
        }
    } else if (event.code == kEventRightClick) {
        // The sound is played here because this path goes straight to EndCancel without pressing a
        // button.
        PlaySoundById(kCancelSound);
        EndCancel();
    }
    CStartupBaseDialog::OnEvent(event);
}

int CNewForceColorDlg::AttachSprites()
{
    for (CImageSprite& frame : m_frames) {
        LinkSprite(&frame);
    }
    return CStartupBaseDialog::AttachSprites();
}

int CNewForceColorDlg::DetachSprites()
{
    for (int b = 0; b < kColourCount; ++b) {
        // The button goes first, then the surfaces it was given.
        FreeChild(this, m_colourButtons[b], m_setup.allocator);
        FreeSurfaces(m_colourSurfaces[b], 6);
    }
    FreeChild(this, m_backButton, m_setup.allocator);
    for (CImageSprite& frame : m_frames) {
        frame.Release();
    }
    FreeChild(this, m_title, m_setup.allocator);
    DestroyButtons();
    return CStartupBaseDialog::DetachSprites();
}

// Gives -2 on cancel, else the code OnEvent stored, or kNoAction for a plain OK. The flag goes in
// and out through unchanged, since the page closes on each choice but dissolving and the knowledge
// of earlier changes has to outlive it. It is written back on cancel too; a null pointer starts
// the page as unchanged.
int RunNewForceManageDialog(CView* owner, int* unchanged)
{
    CNewForceManageDlg dialog;
    DialogSetup setup;
    setup.allocator = ovgl::GetGeneralArenaOrRoot();
    setup.width = ScreenWidth();
    setup.height = ScreenHeight();
    setup.idBase = 4096;
    setup.dialogId = -1;
    dialog.Setup(setup);
    dialog.m_unchanged = unchanged != nullptr ? *unchanged : 1;
    const int32_t ok = dialog.DoModalOver(owner);
    if (unchanged != nullptr) {
        *unchanged = dialog.m_unchanged;
    }
    return ok != 0 ? dialog.m_action : -2;
}

// Gives the chosen colour index, or -1 when the page is left without a choice. The force itself is
// not touched; setting the colour is up to the caller.
int RunNewForceColourDialog(CView* owner)
{
    CNewForceColorDlg dialog;
    DialogSetup setup;
    setup.allocator = ovgl::GetGeneralArenaOrRoot();
    setup.width = ScreenWidth();
    setup.height = ScreenHeight();
    setup.idBase = 4096;
    setup.dialogId = -1;
    dialog.Setup(setup);
    return dialog.DoModalOver(owner) != 0 ? dialog.m_chosenColour : -1;
}
