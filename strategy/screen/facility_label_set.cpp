/*
 * Builds the facility buttons of the city screen with their labels and paints their faces. Create
 * must come first, since it sets the count that position checks rely on; AttachButtons then joins
 * the set to a screen, and SetSlot ties a position to a house. The face methods lead to DrawFace,
 * which gathers the state of house and officer, has the layers planned and lets PutLayer paint
 * them on the position's sheet or label. Each button cuts its looks from that sheet, so sheets
 * must outlive buttons, and Release takes them down in that order.
 */
#include "strategy/screen/facility_label_set.h"

#include <algorithm>

#include "blit/surface.h"
#include "platform/err_log_file.h"
#include "strategy/screen/facility_panel_faces.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/sprite_manager.h"
#include "ui/view/view.h"
#include "ui/view/view_objects.h"
#include "ui/widget/image_button.h"
#include "world/game_data.h"
#include "world/house.h"
#include "world/person.h"
#include "world/rules/city_distance.h"
#include "world/rules/guide_faces.h"

namespace {

constexpr int kDialogId = 10060;      // the main screen's commands
constexpr int kFirstButtonIndex = 33; // facility button ids follow the 33 commands
constexpr int kButtonLift = 12;       // the button and label stand this far above their place
constexpr int kImageFaceMask = 200;   // the round mask the posted officer's face shows through
constexpr int kSkillImageSet = 97;
constexpr int kSmallFaceKind = 3;
constexpr int kFaceSize = 32;

// Handed to the layer planners as their size lookup; an image that is not found counts as an empty
// rectangle.
Rect ImageRect(int image)
{
    Rect r{};
    return FindImageRect(image, &r) != nullptr ? r : Rect{};
}

// The caller owns the result and frees it with DeleteSurface. Null means nothing was left behind,
// as a surface whose pixels could not be made is deleted here.
CQorvuSurface* MakeSurface(ovgl::IMemoryAllocator* allocator, int32_t w, int32_t h)
{
    CQorvuSurface* surface = NewSurface(allocator);
    if (surface == nullptr) {
        return nullptr;
    }
    if (!surface->Create(w, h, allocator)) {
        DeleteSurface(surface);
        return nullptr;
    }
    surface->Clear();
    return surface;
}

// Puts one planned layer down on the sheet or the label.
void PutLayer(const PanelDraw& d, CQorvuSurface* sheet, CQorvuSurface* label, const CPerson* officer, BlitOp op)
{
    // A missing target drops the layer. DrawUpgradeProgress relies on this when it passes no
    // sheet.
    CQorvuSurface* dst = d.toLabel ? label : sheet;
    if (dst == nullptr) {
        return;
    }
    // This value marks the place of the officer's face and is not looked up as an image. Without a
    // face picture the layer is skipped.
    if (d.image == kFaceLayerImage) {
        CQorvuSurface* face = nullptr;
        QvRect place{};
        if (GetPersonFaceImage(kSmallFaceKind, &face, &place, officer) == 0 || face == nullptr) {
            return;
        }
        Rect mask{};
        CQorvuSurface* maskSheet = FindImageRect(kImageFaceMask, &mask);
        // Never past the face's own cell on its sheet.
        const Rect source{place.x, place.y, std::min(place.width, kFaceSize), std::min(place.height, kFaceSize)};
        BlendThroughMask(dst, d.dest, face, source, maskSheet, mask);
        return;
    }
    Rect source{};
    CQorvuSurface* image = FindImageRect(d.image, &source);
    if (image == nullptr || d.source.w <= 0 || d.source.h <= 0) {
        return;
    }
    // Both rectangles get the smaller size, so a layer is cut and never stretched: an 80 pixel
    // source in a 110 pixel place paints 80 pixels.
    const Rect dest{d.dest.x, d.dest.y, std::min(d.dest.w, d.source.w), std::min(d.dest.h, d.source.h)};
    const Rect from{d.source.x, d.source.y, dest.w, dest.h};
    // These two layers ignore the caller's blend operation and the layer's tint.
    if (d.layer == 13 || d.layer == 14) {
        BlitRectAlpha(dest, from, dst, image, 255, BlitFilter::None, BlitOp::Blend);
        return;
    }
    BlitSurface(dest, from, dst, image, 255, d.tint, BlitFilter::None, op);
}

} // namespace

FacilityLabelSet::FacilityLabelSet()
{
    // These arrays have no initial values in the class; -1 and kPanelNone mark positions without a
    // house or a drawn face.
    std::fill(std::begin(m_panelTypes), std::end(m_panelTypes), int(kPanelNone));
    std::fill(std::begin(m_slots), std::end(m_slots), -1);
}

FacilityLabelSet::~FacilityLabelSet()
{
    Release();
}

// May be called again, as it first releases the earlier set. After a failure the parts already
// made stay until Release or the next Create.
int FacilityLabelSet::Create(ovgl::IMemoryAllocator* allocator, int count)
{
    Release();
    m_count = std::clamp(count, 0, kFacilityLabelCount);
    m_allocator = allocator;
    // Image set 0 is held for the life of the labels. The flag makes Release give it back only if
    // this load succeeded.
    m_holdsImageSet = LoadImageSet(0) != 0;
    for (int i = 0; i < m_count; ++i) {
        m_labelSurfaces[i] = MakeSurface(allocator, kPanelColumnWidth, kLabelHeight);
        if (m_labelSurfaces[i] == nullptr) {
            LogLine("facility labels: no label surface\n");
            return 0;
        }
    }
    // Each sheet holds the looks of one button side by side, so a face is painted once and a
    // change of state only picks another column.
    for (int i = 0; i < m_count; ++i) {
        m_sheets[i] = MakeSurface(allocator, kPanelColumnWidth * kPanelColumns, kPanelHeight);
        if (m_sheets[i] == nullptr) {
            LogLine("facility labels: no panel sheet\n");
            return 0;
        }
    }
    for (int i = 0; i < m_count; ++i) {
        CQorvuSprite& label = m_labels[i];
        label.SetSurface(m_labelSurfaces[i], kFacilityLabelPriority, nullptr, int32_t(BlitOp::Blend));
        label.SetSourceRect(Rect{0, 0, kPanelColumnWidth, kLabelHeight});
        label.Resize(Size{kPanelColumnWidth, kLabelHeight});
        label.SetAlpha(255);
        // Labels enter the top screen hidden; Show reveals them together with their buttons.
        label.SetVisible(0);
        AddSpriteToTopScreen(&label);
    }
    for (int i = 0; i < m_count; ++i) {
        CQorvuButton* button = NewViewObject<CQorvuButton>(allocator);
        if (button == nullptr) {
            LogLine("facility labels: no button\n");
            return 0;
        }
        m_buttons[i] = button;
        // Ids run from 33 for position 0 to 44 for position 11. The button sits at the origin
        // until Place moves it.
        PlaceView(button, allocator, int32_t(MakeControlId(kDialogId, kFirstButtonIndex + i)), kFacilityButtonPriority,
                  nullptr, Rect{0, 0, kPanelColumnWidth, kPanelHeight});
        // Only the drawn part of the face takes the pointer.
        button->m_flags |= ViewFlags::kAlphaHitTest;
        for (int s = 0; s < CQorvuButton::kStateCount; ++s) {
            // The source column comes from the state: column 2 starts at twice the column width.
            // The states of a button all read the same sheet.
            const Rect column{kPanelColumnWidth * GetPanelColumnForState(s), 0, kPanelColumnWidth, kPanelHeight};
            SetButtonStateSurface(button, s, m_sheets[i], &column);
        }
        button->Refresh();
    }
    m_hovered = -1;
    return 1;
}

void FacilityLabelSet::Release()
{
    // Goes over all 12 positions and not just m_count, with null checks where needed, so a
    // half-built set is freed as well.
    for (int i = 0; i < kFacilityLabelCount; ++i) {
        if (m_buttons[i] != nullptr) {
            // The button goes before its sheet, and the label leaves the manager before its
            // surface is deleted, so neither is left pointing at freed pixels.
            m_buttons[i]->ReleaseSprite();
            if (m_allocator != nullptr) {
                DeleteViewObject(m_allocator, m_buttons[i]);
            }
            m_buttons[i] = nullptr;
        }
        m_labels[i].RemoveFromManager();
        m_labels[i].ResetState();
        DeleteSurface(m_labelSurfaces[i]);
        m_labelSurfaces[i] = nullptr;
        DeleteSurface(m_sheets[i]);
        m_sheets[i] = nullptr;
        m_panelTypes[i] = kPanelNone;
        m_slots[i] = -1;
    }
    m_count = 0;
    m_hovered = -1;
    if (m_holdsImageSet) {
        ReleaseImageSet(0);
        m_holdsImageSet = false;
    }
    // Cleared last because deleting the buttons above needs it.
    m_allocator = nullptr;
}

void FacilityLabelSet::AttachButtons(CView* screen)
{
    for (int i = 0; i < m_count && screen != nullptr; ++i) {
        // Only a button without a parent is added, so calling this on each opening does not enter
        // it twice.
        if (m_buttons[i] != nullptr && m_buttons[i]->GetParent() == nullptr) {
            m_buttons[i]->SetParent(screen);
            screen->AddChild(m_buttons[i]);
        }
        // A screen that was put away takes its labels along; they come back with it.
        if (m_labels[i].GetManager() == nullptr && m_labelSurfaces[i] != nullptr) {
            AddSpriteToTopScreen(&m_labels[i]);
        }
    }
}

// Buttons are taken out only if `screen` is their parent, but the labels leave the top screen in
// any case, even when `screen` is null. The objects and surfaces stay for the next AttachButtons.
void FacilityLabelSet::DetachButtons(CView* screen)
{
    for (int i = 0; i < m_count; ++i) {
        if (m_buttons[i] != nullptr && screen != nullptr && m_buttons[i]->GetParent() == screen) {
            m_buttons[i]->DetachSprites();
            screen->RemoveChild(m_buttons[i]);
        }
        m_labels[i].RemoveFromManager();
    }
}

void FacilityLabelSet::SetSlot(int i, int slot)
{
    if (InRange(i)) {
        m_slots[i] = slot;
    }
}

void FacilityLabelSet::Show(int i, int on)
{
    if (!InRange(i)) {
        return;
    }
    if (m_buttons[i] != nullptr) {
        m_buttons[i]->SetVisible(on);
        // Input follows visibility, so a hidden button does not take the pointer.
        m_buttons[i]->SetInputEnabled(on);
    }
    m_labels[i].SetVisible(on);
}

void FacilityLabelSet::SetEnabled(int i, int on)
{
    if (InRange(i) && m_buttons[i] != nullptr) {
        m_buttons[i]->SetEnabled(on);
    }
}

// Keeps the label 10 above its button, the same gap as between the two starting priorities.
void FacilityLabelSet::SetPriority(int i, uint32_t priority)
{
    if (!InRange(i)) {
        return;
    }
    if (m_buttons[i] != nullptr) {
        m_buttons[i]->SetPriority(priority);
    }
    CQorvuSprite& label = m_labels[i];
    if (label.m_priority != priority + 10) {
        label.m_priority = priority + 10;
        if (CQorvuSpriteManager* manager = label.GetManager()) {
            // The manager must re-sort the sprite after its priority changes. A detached label has
            // no manager and takes its place when it is added again.
            manager->RepositionSprite(&label);
        }
    }
}

// The label's offset scales with the screen width while the lift of 12 stays fixed. At 1920 wide,
// Place(i, 100, 200) puts the button at 100, 188 and the label at 122, 138; at 1280 wide the
// offset shrinks to 14, -33.
void FacilityLabelSet::Place(int i, int32_t x, int32_t y)
{
    if (!InRange(i)) {
        return;
    }
    m_places[i] = FieldPoint{x, y};
    const int32_t w = ScreenWidth();
    m_labelOffset = FieldPoint{22 * w / 1920, -50 * w / 1920};
    if (m_buttons[i] != nullptr) {
        m_buttons[i]->MoveXY(x, y - kButtonLift);
    }
    m_labels[i].MoveXY(x + m_labelOffset.x, y + m_labelOffset.y - kButtonLift);
}

// Reads the button's present absolute position, so the lift is included and the result differs
// from the point given to Place.
FieldPoint FacilityLabelSet::GetButtonPos(int i) const
{
    if (!InRange(i) || m_buttons[i] == nullptr) {
        return FieldPoint{};
    }
    const Rect r = m_buttons[i]->GetAbsoluteRect();
    return FieldPoint{r.x, r.y};
}

Rect FacilityLabelSet::GetButtonRect(int i) const
{
    // Before Create position 0 has no button either, and the result is an empty rectangle.
    if (!InRange(i)) {
        i = 0;
    }
    return m_buttons[i] != nullptr ? m_buttons[i]->GetAbsoluteRect() : Rect{};
}

void FacilityLabelSet::DrawEmptyPanel(int i)
{
    // The two -1 values stand for no officer and no work counter; the 1 asks for the face without
    // its window.
    DrawFace(i, int(PanelFace::kEmpty), kPanelEmptyOrSite, 0, 0, 1, -1, -1);
}

void FacilityLabelSet::DrawConstructionPanel(int i)
{
    DrawFace(i, int(PanelFace::kBuildingSite), kPanelEmptyOrSite, 0, 0, 1, -1, -1);
}

void FacilityLabelSet::DrawIdlePanel(int i, int digits, int skills, int noWindow)
{
    // A position or slot without a house gives kind -1 and the type for other kinds, but DrawFace
    // then returns before recording it.
    const CHouse* h = InRange(i) ? GetHouse(m_slots[i]) : nullptr;
    const int kind = h != nullptr ? h->GetKind() : -1;
    const int type = kind == 3 ? kPanelIdleWorkshop : (kind == 5 || kind == 6 ? kPanelIdleOwnCommand : kPanelIdleOther);
    DrawFace(i, int(PanelFace::kIdle), type, digits, skills, noWindow, -1, -1);
}

void FacilityLabelSet::DrawBusyPanel(int i, int digits, int skills, int noWindow, int officerId, int workCounter)
{
    DrawFace(i, int(PanelFace::kBusy), kPanelBusy, digits, skills, noWindow, officerId, workCounter);
}

// Repaints the label from nothing, so anything else on it, such as layers added by DrawFace, is
// wiped. It can be called alone to renew the progress without touching the button's sheet.
void FacilityLabelSet::DrawUpgradeProgress(int i)
{
    const CHouse* h = InRange(i) ? GetHouse(m_slots[i]) : nullptr;
    CQorvuSurface* label = InRange(i) ? m_labelSurfaces[i] : nullptr;
    if (h == nullptr || label == nullptr) {
        return;
    }
    label->Clear();
    for (const PanelDraw& d : PlanUpgradeProgress(h->GetMonthsRemaining(), h->GetUpgradeTime(), &ImageRect)) {
        PutLayer(d, nullptr, label, nullptr, BlitOp::Copy);
    }
}

// Common path of all faces. Without a house it changes nothing, and the type recorded earlier
// stays.
void FacilityLabelSet::DrawFace(int i, int face, int type, int digits, int skills, int noWindow, int officerId,
                                int workCounter)
{
    const CHouse* h = InRange(i) ? GetHouse(m_slots[i]) : nullptr;
    if (h == nullptr) {
        return;
    }
    const PanelFace kindOfFace = PanelFace(face);
    if (kindOfFace != PanelFace::kEmpty) {
        // Has to run before the layers are painted: it clears the label, and the plan may put
        // further layers on that label.
        DrawUpgradeProgress(i);
    }
    m_panelTypes[i] = type;
    CQorvuSurface* sheet = m_sheets[i];
    if (sheet == nullptr) {
        return;
    }
    sheet->Clear();
    // An empty house counts as having no design, which also leaves the ability type at -1 and the
    // skills unset.
    const CHouseDesign* design = h->IsEmpty() ? nullptr : h->GetDesign();
    const CPerson* officer = officerId >= 0 ? GetPerson(officerId) : nullptr;
    PanelFaceInputs in;
    in.face = kindOfFace;
    in.kind = kindOfFace == PanelFace::kEmpty ? -1 : h->GetKind();
    in.level = h->GetLevel();
    in.digits = digits != 0;
    in.skills = skills != 0;
    in.noWindow = noWindow != 0;
    in.hasDesign = design != nullptr;
    in.abilityType = design != nullptr ? design->GetAbilityKind() : -1;
    // Only the busy face carries an ability value; the others pass 0.
    in.abilityValue = kindOfFace == PanelFace::kBusy ? GetPostedAbilityValue(officer, in.abilityType) : 0;
    in.workCounter = workCounter;
    in.hasOfficer = officer != nullptr;
    for (int k = 0; k < 2 && design != nullptr; ++k) {
        in.skills2[k] = design->GetSkill(k);
        // A skill is lit when the posted officer has it, so without an officer both stay unlit.
        in.skillLit[k] = officer != nullptr && officer->HasSkill(in.skills2[k]);
    }
    const bool skillSet = in.skills && (kindOfFace == PanelFace::kIdle || kindOfFace == PanelFace::kBusy);
    // The skill images must be loaded before planning, because the planner already asks for image
    // sizes, and stay held until the last layer is painted. The result is kept so that only a
    // successful load is released.
    const bool heldSkills = skillSet && LoadImageSet(kSkillImageSet) != 0;
    for (const PanelDraw& d : PlanPanelLayers(in, ScreenWidth(), &ImageRect)) {
        PutLayer(d, sheet, m_labelSurfaces[i], officer, BlitOp::BlendMaxAlpha);
    }
    if (heldSkills) {
        ReleaseImageSet(kSkillImageSet);
    }
    if (m_buttons[i] != nullptr) {
        // The sheet's pixels changed under the button, so it has to be refreshed to show the new
        // face.
        m_buttons[i]->Refresh();
    }
}
