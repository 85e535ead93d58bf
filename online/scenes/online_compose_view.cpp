/*
 * Runs a screen on which the player puts a base card in slot 0 and one or more material cards in
 * slot 1, then fuses or reinforces the base. m_choice holds both picks, and UpdateView redraws the
 * scene from it. A click goes either to PickCards, which changes m_choice through a picker, or to
 * ExecuteCompose, which asks, sends the request, plays an animation and applies the answer. The
 * redraw depends on its order: base panel, material panel, then the buttons, whose preview
 * replaces part of what the base panel has just shown. Widgets live in m_container, while pictures
 * and texts are separate sprites to which visibility, alpha, attaching and detaching are passed on
 * explicitly.
 */
#include "online/scenes/online_compose_view.h"

#include <algorithm>
#include <cstring>

#include "blit/surface.h"
#include "host/bytes.h"
#include "info/pick_state.h"
#include "info/selection_flow.h"
#include "online/scenes/card_compose_anime.h"
#include "online/scenes/online_front_calls.h"
#include "online/scenes/online_guide.h"
#include "online/scenes/online_main_manager.h"
#include "online/scenes/online_user_store.h"
#include "online/scenes/online_world_copy.h"
#include "online/scenes/scene_parts.h"
#include "platform/text_format.h"
#include "ui/draw/button_images.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/image_sprite.h"
#include "ui/text/text_area.h"
#include "ui/view/modal_loop.h"
#include "ui/view/view_event.h"
#include "ui/widget/image_button.h"
#include "ui/widget/marker_view.h"
#include "ui/widget/message_window.h"
#include "ui/widget/net_card.h"
#include "ui/widget/param_view.h"
#include "world/online_tables.h"
#include "world/person_tables.h"
#include "world/rules/online_cards.h"

namespace {

constexpr Size kSceneSize{1024, 412};
constexpr Rect kContainerRect{-80, 0, 1184, 412};
// The container starts 80 left of the scene and is 160 wider, so a rectangle written in scene
// coordinates needs 80 added to its x to land on the same spot inside the container. Shifted does
// this; the size stays as it is.
constexpr int kShift = 80;
constexpr int kHelpId = 376;
constexpr int kTitle = 4;
constexpr int kGuideTopic = 6;
constexpr int kPickDialog = 101;
constexpr int kCardListKind = 76;
constexpr uint32_t kListFlags = 0x400000;
constexpr int kMsgAtCap = 6181;
constexpr Size kSlotSize{144, 220};
constexpr int kGaugeWidth = 264;
constexpr int kBuildSets[] = {70, 49, 38, 114, 116, 117};
constexpr int kCentreSet = 52, kFaceSet = 112;
constexpr int kPanelFirst = 735, kPanelLast = 743, kHeaderFirst = 633, kHeaderLast = 635;
// One first and last image per gauge part, in the same order as the second index of m_gauges.
// Changing the order of one without the other would draw the wrong frames.
constexpr int kGaugeFrames[3][2] = {{1811, 1813}, {1814, 1816}, {1805, 1807}};
constexpr int kHoverFirst = 1793, kHoverLast = 1801;
constexpr int kEmptySlot = 1610, kStackBack = 1612;
constexpr int kPlateFirst = 642, kPlateLast = 650;
constexpr uint32_t kPlainTint = 0x40404040, kHoverTint = 0x40606060;
// In this and the other two-entry tables of the panels, index 0 is the base card on the left and
// index 1 the material on the right.
constexpr Rect kPanelRects[2] = {{8, 58, 400, 296}, {616, 58, 400, 296}};
constexpr Rect kHeaderRects[2] = {{15, 76, 160, 36}, {786, 76, 160, 36}};
constexpr const char* kHeaderTexts[2] = {"ベースカード", "素材カード"};
constexpr Rect kGaugeRects[2] = {{135, 309, 264, 24}, {715, 309, 264, 24}};
constexpr Rect kExpTextRects[2] = {{313, 311, 80, 20}, {893, 311, 80, 20}};
constexpr Rect kSlotRects[2] = {{253, 77, 144, 220}, {627, 77, 144, 220}};
constexpr Rect kComposeRect{444, 282, 136, 80};
// Index 0 is the button for reinforcement and index 1 the one for fusion, matching
// m_composeButtons.
constexpr int kComposeGroups[2] = {1638, 1674};
struct CentrePicture {
    Rect rect;
    int image;
};
// The row number is the index into m_centre. The result plate also lives in m_centre but has its
// own rectangle and is built separately.
constexpr CentrePicture kCentre[4] = {{{412, 123, 200, 144}, 1717},
                                      {{405, 135, 64, 120}, 1715},
                                      {{555, 135, 64, 120}, 1716},
                                      {{467, 131, 90, 128}, 1613}};
constexpr Rect kPlateRect{464, 234, 96, 24}, kNameRect{472, 235, 80, 20};
struct ParamRow {
    Rect rect;
    const char* label;
};
// Rows 0 to 4 describe the base, 5 to 9 a single material, 10 to 14 the rarity counts and total of
// several materials, and 15 to 18 the base's level-up figures. Groups share rectangles (row 15
// lies exactly on row 0, row 10 on row 5), so showing one group means hiding the one beneath it.
// The Show methods use these numbers directly.
constexpr ParamRow kParamRows[COnlineSceneComposeView::kParamViews] = {
    {{15, 117, 190, 36}, "統率"},  {{15, 147, 190, 36}, "武力"},  {{15, 177, 190, 36}, "知力"},
    {{15, 207, 219, 36}, "戦法"},  {{15, 303, 120, 36}, "Lv"},    {{786, 117, 140, 36}, "統率"},
    {{786, 147, 140, 36}, "武力"}, {{786, 177, 140, 36}, "知力"}, {{786, 207, 219, 36}, "戦法"},
    {{623, 303, 90, 36}, "Lv"},    {{786, 117, 140, 36}, "C"},    {{786, 147, 140, 36}, "UC"},
    {{786, 177, 140, 36}, "R"},    {{786, 207, 140, 36}, "SR"},   {{786, 243, 160, 36}, "合計"},
    {{15, 117, 190, 36}, "統率"},  {{15, 147, 190, 36}, "武力"},  {{15, 177, 190, 36}, "知力"},
    {{15, 303, 120, 36}, "Lv"}};
// Label and value cells of each row within its own width; the four rows that show a level-up
// carry the old figure, an arrow and the new one.
constexpr ParamViewStyle kFigure{10, 50, 0, 60, 120, 1, 0};
constexpr ParamViewStyle kTactic{10, 50, 0, 60, 150, 1, 0};
constexpr ParamViewStyle kBaseLevel{10, 30, 0, 40, 70, 1, 0};
constexpr ParamViewStyle kMaterialFigure{10, 50, 0, 60, 70, 1, 0};
constexpr ParamViewStyle kMaterialLevel{10, 30, 0, 40, 40, 1, 0};
constexpr ParamViewStyle kFigureRise{10, 50, 0, 60, 120, 1, ParamViewFlags::kArrow};
constexpr ParamViewStyle kLevelRise{10, 30, 0, 40, 70, 1, ParamViewFlags::kArrow};
constexpr ParamViewStyle kParamStyles[COnlineSceneComposeView::kParamViews] = {
    kFigure,         kFigure,     kFigure,        kTactic,         kBaseLevel,      kMaterialFigure, kMaterialFigure,
    kMaterialFigure, kTactic,     kMaterialLevel, kMaterialFigure, kMaterialFigure, kMaterialFigure, kMaterialFigure,
    kMaterialFigure, kFigureRise, kFigureRise,    kFigureRise,     kLevelRise};
// Value colour styles: the plain figures and the raised ones.
constexpr int kPlainValue = 0, kRaisedValue = 2;
// Five markers for the base, then five for the material: three across and two below. ShowSkills
// finds them as 5 * side + slot.
constexpr FieldPoint kMarkerAt[10] = {{18, 241},  {78, 241},  {138, 241}, {18, 271},  {78, 271},
                                      {789, 241}, {849, 241}, {909, 241}, {789, 271}, {849, 271}};
constexpr Size kMarkerSize{60, 28};
constexpr int kMarkerStyle = 38;
constexpr int kSkillCount = 20;

void DrawHeaderText(CQorvuSurface* surface, const char* text)
{
    CTextArea area(surface);
    ApplyTextStyle(0, &area);
    area.m_area = Rect{10, 8, 140, 20};
    area.m_wrap = 0;
    area.DrawStringAligned(nullptr, 2, text);
}

Rect Shifted(const Rect& r)
{
    return Rect{r.x + kShift, r.y, r.w, r.h};
}

// Gives null both for a negative index, which is how an empty place arrives here, and for a
// missing table, so callers need a single test for "no card".
CNetUserCard* UserCard(int32_t index)
{
    CNetUserCardElement* table = GetNetUserCardTable();
    return table != nullptr && index >= 0 ? table->GetNetUserCard(index) : nullptr;
}

void Show(CView* view, int flag)
{
    if (view != nullptr) {
        view->SetVisible(flag);
    }
}

void SetText(CParamView2* view, const char* format, int value)
{
    if (view == nullptr) {
        return;
    }
    char text[32];
    FormatTextBounded(text, int(sizeof(text)), format, value);
    view->SetValueText(text);
}

void SetPair(CParamView2* view, const char* format, int before, int after)
{
    if (view == nullptr) {
        return;
    }
    char a[16], b[16];
    FormatTextBounded(a, int(sizeof(a)), format, before);
    FormatTextBounded(b, int(sizeof(b)), format, after);
    view->SetValuePair(a, b);
}

// The colour styles of the value and, in a before-and-after row, of the figure after the arrow;
// the texts drawn next take them.
void SetValueColours(CParamView2* view, int before, int after)
{
    if (view != nullptr) {
        view->m_partTextColor[CParamView2::kValue] = before;
        view->m_partTextColor[CParamView2::kValueAfter] = after;
    }
}

// The reinforcement's gauge steps drawn on the base panel.
void DrawReinforceGauge(CView* gauge, const ExpGaugeValues& values)
{
    // The animation hands the gauge view back as a plain CView. The cast recovers the scene; any
    // other kind of view gives null, hence no base card, and nothing is drawn.
    auto* view = dynamic_cast<COnlineSceneComposeView*>(gauge);
    const CNetUserCard* base = view != nullptr ? UserCard(view->m_choice.base) : nullptr;
    if (base == nullptr) {
        return;
    }
    view->ShowReinforceProgress(int(values.shown), int(values.after), int(values.levelStart), int(values.nextLevel),
                                base->GetMasterIndex(), int(values.before), int(values.cap));
}

} // namespace

// Draws up to three master cards as a fan. A count of 4 or more draws nothing, so callers must cap
// it; below that the loop goes by the ids alone, and unused places must hold -1.
void DrawMaterialStack(const int32_t masterCardIds[3], int count, CQorvuSurface* target,
                       ovgl::IMemoryAllocator* allocator)
{
    if (count >= 4 || target == nullptr) {
        return;
    }
    constexpr uint32_t kTints[3] = {0x40404040, 0x40262626, 0x401A1A1A};
    const Size face = GetNetCardSize(1);
    // Goes from back to front, so the first card ends up on top. Each deeper card lies 12 further
    // right and 29 lower, with a smaller tint: k = 2 lands at (30, 64) and, being 108 by 150, ends
    // at (138, 214), still inside the 144 by 220 slot.
    for (int k = 2; k >= 0; --k) {
        if (masterCardIds[k] < 0 || masterCardIds[k] >= 1000) {
            continue;
        }
        CQorvuSurface* temp = NewClearSurface(allocator, face.w, face.h);
        if (temp == nullptr) {
            return;
        }
        DrawNetCard(masterCardIds[k], 0, 1, temp, 0, allocator);
        BlitRectTinted(Rect{6 + 12 * k, 6 + 29 * k, 108, 150}, Rect{0, 0, face.w, face.h}, target, temp, kTints[k], 255,
                       BlitFilter::Bilinear, BlitOp::Blend);
        DeleteSurface(temp);
    }
}

COnlineSceneComposeView::COnlineSceneComposeView()
{
    SetHelpId(kHelpId);
    for (PickItem& item : m_pickItems) {
        InitPickItem(item);
    }
}

COnlineSceneComposeView::~COnlineSceneComposeView()
{
    // Close returns at once when the container is already gone, so a scene closed earlier has
    // nothing more to release here.
    COnlineSceneComposeView::Close();
}

// PickCards passes its slot number as multiple: slot 0 asks for one card with the base columns,
// slot 1 passes kComposeMaterialCount and the material columns. The picker works on the caller's
// items array, which is read again afterwards together with the result.
int COnlineSceneComposeView::RunCardPicker(PickItem* items, int count, int multiple)
{
    PickState state;
    ResetPickState(state);
    return RunSelectionFlow(this, state, 0, kCardListKind, items, uint32_t(count), multiple != 0 ? 0 : 1,
                            multiple != 0 ? kComposeMaterialCount : 1, 1,
                            multiple != 0 ? GetComposeMaterialPickColumns() : GetComposeBasePickColumns(), kListFlags,
                            2, m_allocator, m_allocator, -1, 0, nullptr, 0);
}

int COnlineSceneComposeView::AskCompose(int messageId)
{
    return AskYesNo(SceneMessageText(messageId));
}

int COnlineSceneComposeView::SendCompose(const uint8_t* block)
{
    return RpcComposeUserCard(block);
}

void COnlineSceneComposeView::PlayFusion(const CardFusionSetup& setup)
{
    FusionRequest request;
    request.allocator = m_allocator;
    request.priority = setup.priority;
    request.cardA = setup.baseCard;
    request.ax = setup.baseX;
    request.ay = setup.baseY;
    request.cardB = setup.materialCard;
    request.bx = setup.materialX;
    request.by = setup.materialY;
    request.result = setup.resultCard;
    // The scene names itself as the view to fade, so the fade reaches this class's SetAlpha, which
    // passes it on to the sprites outside the container as well.
    request.fadeView = this;
    PlayCardFusionAnime(request);
}

void COnlineSceneComposeView::PlayReinforce(const CardReinforceSetup& setup)
{
    ReinforceRequest request;
    InitReinforceRequest(&request);
    request.allocator = m_allocator;
    request.priority = setup.priority;
    request.target = setup.baseCard;
    request.tx = setup.baseX;
    request.ty = setup.baseY;
    std::copy(std::begin(setup.materialCards), std::end(setup.materialCards), request.materials);
    request.mx = setup.materialX;
    request.my = setup.materialY;
    request.gaugeView = this;
    request.drawGauge = &DrawReinforceGauge;
    request.expBefore = uint32_t(setup.expBefore);
    request.expAfter = uint32_t(setup.expAfter);
    request.expCap = uint32_t(setup.expCap);
    // With two or more materials the animation borrows the surface of slot 1, on which DrawSlot
    // has painted the stack. This relies on the slot still showing the cards being used up, so it
    // must run before the answer is applied and the slot redrawn.
    request.materialsPicture = m_choice.MaterialCount() >= 2 ? GetButtonStateSurface(m_slots[1], 0) : nullptr;
    PlayCardReinforceAnime(request);
}

void COnlineSceneComposeView::Open()
{
    // A non-null m_container marks the scene as open. Close and UpdateView test the same field, so
    // a second Open changes nothing, and a failed container leaves the scene closed.
    if (m_container != nullptr) {
        return;
    }
    PlaceCentred(kSceneSize, 1);
    m_container = MakeSceneContainer(this, kContainerRect);
    if (m_container == nullptr) {
        return;
    }
    BuildParts();
    COnlineBaseView::Open();
    FrameAfterPicker();
    // Needs the parts from BuildParts: it paints into the slot surfaces and fills the rows made
    // there.
    UpdateView();
    ShowOnlineGuideOnce(kGuideTopic);
}

// Sets the driver's title, help button and buttons to this scene's state. It runs on opening and
// again after each picker, and does nothing without a driver.
void COnlineSceneComposeView::FrameAfterPicker()
{
    if (m_driver == nullptr) {
        return;
    }
    m_driver->SetDriverTitle(kTitle);
    m_driver->SetDriverHelpButton(1);
    m_driver->SetDriverButtons(-1, 0);
    // The casts give both buttons the common type CView* that the braced list needs.
    for (CView* button : {static_cast<CView*>(m_driver->m_button[1]), static_cast<CView*>(m_driver->m_helpButton)}) {
        if (button != nullptr) {
            button->SetEnabled(1);
        }
    }
}

void COnlineSceneComposeView::BuildParts()
{
    ovgl::IMemoryAllocator* allocator = m_allocator;
    const uint32_t p = m_priority;
    // These sets stay loaded while the parts are built and are released in reverse order at the
    // end of the method, one release for each load.
    for (int set : kBuildSets) {
        LoadImageSet(set);
    }
    // The six state surfaces of each slot are made once and repainted by DrawSlot on every update.
    // The scene keeps them and deletes them in Close; an entry that could not be made stays null
    // and is skipped when drawing.
    for (auto& states : m_slotStates) {
        for (CQorvuSurface*& state : states) {
            state = NewClearSurface(allocator, kSlotSize.w, kSlotSize.h);
        }
    }
    for (int s = 0; s < 2; ++s) {
        m_panels[s] = MakeScenePicture(allocator, Shifted(kPanelRects[s]), p + 1, m_container, BlitOp::Blend);
        if (m_panels[s] != nullptr && m_panels[s]->GetOwnSurface() != nullptr) {
            CQorvuSurface* surface = m_panels[s]->GetOwnSurface();
            DrawImageFrame(kPanelFirst, kPanelLast, &surface, Rect{0, 0, kPanelRects[s].w, kPanelRects[s].h}, 1,
                           allocator, BlitOp::Blend);
        }
        m_headers[s] = MakeScenePicture(allocator, Shifted(kHeaderRects[s]), p + 1, m_container, BlitOp::Blend);
        if (m_headers[s] != nullptr && m_headers[s]->GetOwnSurface() != nullptr) {
            CQorvuSurface* surface = m_headers[s]->GetOwnSurface();
            DrawImageFrame(kHeaderFirst, kHeaderLast, &surface, Rect{0, 0, kHeaderRects[s].w, kHeaderRects[s].h}, 1,
                           allocator, BlitOp::Blend);
            DrawHeaderText(surface, kHeaderTexts[s]);
        }
        // The priority falls as the index rises: part 2 gets p + 1, part 1 gets p + 2 and part 0
        // gets p + 3. The experience text follows with p + 4, so no two of them share a priority.
        for (int g = 2; g >= 0; --g) {
            m_gauges[s][g] =
                MakeScenePicture(allocator, Shifted(kGaugeRects[s]), p + 1 + (2 - g), m_container, BlitOp::Blend);
            if (m_gauges[s][g] != nullptr && m_gauges[s][g]->GetOwnSurface() != nullptr) {
                CQorvuSurface* surface = m_gauges[s][g]->GetOwnSurface();
                DrawImageFrame(kGaugeFrames[g][0], kGaugeFrames[g][1], &surface, Rect{0, 0, kGaugeWidth, 24}, 1,
                               allocator, BlitOp::Blend);
            }
        }
        m_expTexts[s] = MakeSceneText(allocator, Shifted(kExpTextRects[s]), p + 4, m_container);
    }
    for (int k = 0; k < kParamViews; ++k) {
        CParamView2* view = NewViewObject<CParamView2>(allocator);
        if (view != nullptr) {
            view->Create(Shifted(kParamRows[k].rect), allocator, 0xFF0000 + k, p + 2, kParamStyles[k], m_container);
            view->SetLabelText(kParamRows[k].label);
            AdoptSceneWidget(m_container, view);
        }
        // Stored even when null. Later code tests each row before using it, so one failed widget
        // does not stop the scene.
        m_params[k] = view;
    }
    for (int k = 0; k < 10; ++k) {
        CMarkerView* marker = NewViewObject<CMarkerView>(allocator);
        if (marker != nullptr) {
            marker->Create(Rect{kMarkerAt[k].x + kShift, kMarkerAt[k].y, kMarkerSize.w, kMarkerSize.h}, allocator,
                           0xFFF000 + k, p + 2, kMarkerStyle, m_container);
            AdoptSceneWidget(m_container, marker);
            // Markers start hidden; ShowSkills reveals those for which the card has a known skill.
            marker->SetVisible(0);
        }
        m_markers[k] = marker;
    }
    for (int k = 0; k < 4; ++k) {
        m_centre[k] = MakeScenePicture(allocator, Shifted(kCentre[k].rect), p + 1, m_container, BlitOp::Blend);
    }
    LoadImageSet(kCentreSet);
    for (int k = 0; k < 4; ++k) {
        if (m_centre[k] != nullptr && m_centre[k]->GetOwnSurface() != nullptr) {
            BlitImageToRect(Rect{0, 0, kCentre[k].rect.w, kCentre[k].rect.h}, kCentre[k].image,
                            m_centre[k]->GetOwnSurface(), BlitOp::Blend, BlitFilter::Bilinear);
        }
    }
    // The pictures have been blitted into the sprites' own surfaces by now, so the set need not
    // stay loaded.
    ReleaseImageSet(kCentreSet);
    m_centre[kResultPlate] = MakeScenePicture(allocator, Shifted(kPlateRect), p + 1, m_container, BlitOp::Blend);
    if (m_centre[kResultPlate] != nullptr && m_centre[kResultPlate]->GetOwnSurface() != nullptr) {
        CQorvuSurface* surface = m_centre[kResultPlate]->GetOwnSurface();
        DrawImageFrame(kPlateFirst, kPlateLast, &surface, Rect{0, 0, kPlateRect.w, kPlateRect.h}, 1, allocator,
                       BlitOp::Blend);
    }
    m_resultName = MakeSceneText(allocator, Shifted(kNameRect), p + 1, m_container);
    for (int s = 0; s < 2; ++s) {
        CQorvuNarButton* slot = NewViewObject<CQorvuNarButton>(allocator);
        if (slot != nullptr) {
            PlaceView(slot, allocator, SlotButtonId(s), p + 1, m_container, Shifted(kSlotRects[s]));
            AdoptSceneWidget(m_container, slot);
        }
        m_slots[s] = slot;
        CQorvuNarButton* compose = NewViewObject<CQorvuNarButton>(allocator);
        if (compose != nullptr) {
            // Both compose buttons are moved to the same place, so at most one may be visible at a
            // time. ShowButtons sees to that.
            PlaceView(compose, allocator, s == 0 ? kReinforceButtonId : kFusionButtonId, 0xFFFFF00, m_container,
                      Rect{0, 0, kComposeRect.w, kComposeRect.h});
            ApplyButtonImageSet(kComposeGroups[s], compose);
            // Clears the button's claim to its state surfaces after the image set has been
            // applied, so that the button does not count as their owner.
            compose->m_flags &= ~ViewFlags::kOwnsStateSurfaces;
            compose->Move(FieldPoint{kComposeRect.x + kShift, kComposeRect.y});
            AdoptSceneWidget(m_container, compose);
        }
        m_composeButtons[s] = compose;
    }
    // The size is cast to int because the loop ends at k = -1, a value an unsigned counter could
    // not reach.
    for (int k = int(std::size(kBuildSets)) - 1; k >= 0; --k) {
        ReleaseImageSet(kBuildSets[k]);
    }
}

void COnlineSceneComposeView::Close()
{
    if (m_container == nullptr) {
        return;
    }
    COnlineBaseView::Close();
    ovgl::IMemoryAllocator* allocator = m_allocator;
    // The widgets go first, while m_container still exists, since freeing each of them takes the
    // container. The container itself is destroyed after all the parts.
    for (CQorvuNarButton*& button : m_composeButtons) {
        FreeSceneWidget(m_container, button, allocator);
    }
    for (CQorvuNarButton*& button : m_slots) {
        FreeSceneWidget(m_container, button, allocator);
    }
    for (int s = 0; s < 2; ++s) {
        FreeScenePicture(allocator, m_panels[s]);
        FreeScenePicture(allocator, m_headers[s]);
        for (CImageSprite*& gauge : m_gauges[s]) {
            FreeScenePicture(allocator, gauge);
        }
        FreeSceneText(allocator, m_expTexts[s]);
    }
    for (CImageSprite*& picture : m_centre) {
        FreeScenePicture(allocator, picture);
    }
    FreeSceneText(allocator, m_resultName);
    for (CParamView2*& view : m_params) {
        FreeSceneWidget(m_container, view, allocator);
    }
    for (CMarkerView*& marker : m_markers) {
        FreeSceneWidget(m_container, marker, allocator);
    }
    // Deleted after the slot buttons, which were given pointers to these surfaces by DrawSlot.
    for (auto& states : m_slotStates) {
        for (CQorvuSurface*& state : states) {
            if (state != nullptr) {
                DeleteSurface(state);
                state = nullptr;
            }
        }
    }
    DestroySceneContainer(this, m_container);
    // Marks the scene as closed, so that another Close returns early and Open can build everything
    // anew.
    m_container = nullptr;
    ReleaseSprite();
}

// Paints one slot: a common picture is prepared once and then laid over each of the six button
// states. The picture is the stack background for several materials, the card's face for one card,
// or the empty slot. Returns false when the temporary picture could not be made, and then the old
// slot contents remain.
bool COnlineSceneComposeView::DrawSlot(int slot, int32_t card, int multi)
{
    ovgl::IMemoryAllocator* allocator = m_allocator;
    CQorvuSurface* picture = NewClearSurface(allocator, kSlotSize.w, kSlotSize.h);
    if (picture == nullptr) {
        return false;
    }
    const Rect whole{0, 0, kSlotSize.w, kSlotSize.h};
    if (multi != 0) {
        BlitImageToRect(whole, kStackBack, picture, BlitOp::Blend, BlitFilter::Bilinear);
    } else if (UserCard(card) != nullptr) {
        DrawNetUserCardInPlace(picture, card, allocator);
    } else {
        BlitImageToRect(whole, kEmptySlot, picture, BlitOp::Blend, BlitFilter::Bilinear);
    }
    // Collects the master ids of the first three materials. Places without a card stay -1, which
    // DrawMaterialStack skips; with a single card the whole array stays at -1 and is not drawn.
    int32_t stack[3] = {-1, -1, -1};
    for (int k = 0; k < 3 && multi != 0; ++k) {
        if (const CNetUserCard* m = UserCard(m_choice.materials[k])) {
            stack[k] = m->GetMasterIndex();
        }
    }
    for (int s = 0; s < 6; ++s) {
        CQorvuSurface* state = m_slotStates[slot][s];
        if (state == nullptr) {
            continue;
        }
        // The surfaces are reused, so each must be emptied first or the previous card would show
        // through. The hover frame, the picture and the stack then follow from bottom to top.
        state->FillRect(whole, 0, 0);
        // States 1 and 3 are the hover looks: they get the extra frame and the hover tint.
        const bool hover = s == 1 || s == 3;
        if (hover) {
            DrawImageFrame(kHoverFirst, kHoverLast, &state, whole, 0, allocator, BlitOp::Copy);
        }
        BlitRectTinted(whole, whole, state, picture, hover ? kHoverTint : kPlainTint, 255, BlitFilter::None,
                       BlitOp::Blend);
        if (multi != 0) {
            // Capped at 3 because DrawMaterialStack draws nothing for 4 or more. Five materials
            // thus still show a fan of three.
            DrawMaterialStack(stack, m_choice.MaterialCount() >= 3 ? 3 : m_choice.MaterialCount(), state, allocator);
        }
    }
    DeleteSurface(picture);
    if (CQorvuNarButton* button = m_slots[slot]) {
        const Rect* const rects[6] = {};
        // Hands the button the same surfaces after repainting, with six null rectangles, and then
        // makes it usable. An empty slot stays clickable too, since that is how a card gets
        // picked.
        SetButtonStateSurfaces(button, m_slotStates[slot], rects);
        button->SetEnabled(1);
        button->SetInputEnabled(1);
        button->SetVisible(1);
        button->Refresh();
    }
    return true;
}

// Both ends are included: ShowParams(15, 18, 0) hides four rows.
void COnlineSceneComposeView::ShowParams(int first, int last, int flag)
{
    for (int k = first; k <= last; ++k) {
        Show(m_params[k], flag);
    }
}

// Fills the five markers of one side; side 1, slot 2 is marker 7. Passing -1 as the card hides all
// five, which the panels use for an empty slot and for several materials.
void COnlineSceneComposeView::ShowSkills(int side, int32_t card)
{
    const CNetUserCard* c = UserCard(card);
    CSkillElement* skills = GetSkillTable();
    for (int slot = 0; slot < 5; ++slot) {
        CMarkerView* marker = m_markers[5 * side + slot];
        if (marker == nullptr) {
            continue;
        }
        const int id = c != nullptr ? c->GetSkill(slot) : -1;
        // An id outside 0 to 19 or a missing skill table counts as no skill, and the marker is
        // hidden instead of keeping the previous card's text.
        const CSkill* skill = id >= 0 && id < kSkillCount && skills != nullptr ? skills->GetSkill(id) : nullptr;
        if (skill == nullptr) {
            marker->SetVisible(0);
            continue;
        }
        marker->SetText(skill->GetName());
        marker->SetBalloonSkill(id);
        marker->SetVisible(1);
    }
}

void COnlineSceneComposeView::SizeGauge(int side, int part, int value, int span)
{
    CImageSprite* gauge = m_gauges[side][part];
    if (gauge == nullptr) {
        return;
    }
    // Scales to the full width of 264 and clamps: value 30 of span 100 gives 7920 / 100 = 79
    // pixels, while 150 of 100 gives 396 and is cut to 264. A span of 0 or less counts as 1, which
    // avoids a division by zero.
    const int w = std::clamp(value * kGaugeWidth / std::max(span, 1), 0, kGaugeWidth);
    // Size and source rectangle shrink together, so the drawn bar is cropped on the right and not
    // squeezed.
    gauge->Resize(Size{w, 24});
    gauge->SetSourceRect(Rect{0, 0, w, 24});
}

void COnlineSceneComposeView::DrawExpText(int side, int value, int span)
{
    char text[32];
    FormatTextBounded(text, int(sizeof(text)), "%d/%d", value, span);
    DrawSceneText(m_expTexts[side], 1, text);
}

// Draws "value/span" in two colours by two right-anchored passes over the same surface. The span
// comes first in the parameters, the other way round from DrawExpText.
void COnlineSceneComposeView::DrawExpPreviewText(int span, int value)
{
    CQorvuSurface* surface = m_expTexts[0] != nullptr ? m_expTexts[0]->GetOwnSurface() : nullptr;
    if (surface == nullptr) {
        return;
    }
    DrawSceneText(m_expTexts[0], 1, nullptr); // cleared
    // The value padded by the width of "/span", so that it ends where the span begins.
    char digits[16];
    FormatTextBounded(digits, int(sizeof(digits)), "%d", span);
    char padding[16] = {};
    // The array starts as zeros, so the text stays terminated. A span of 250 gives four spaces,
    // one for each digit and one for the slash; a printed int has at most 11 characters, so 12
    // spaces at most fit the 16 bytes.
    std::memset(padding, ' ', std::strlen(digits) + 1);
    CTextArea area(surface);
    area.m_area = Rect{0, 0, surface->Width(), surface->Height()};
    area.m_wrap = 0;
    ApplyTextStyle(kRaisedValue, &area);
    area.DrawFormatAnchored(surface->Width(), 1, 0, "%d%s", value, padding);
    ApplyTextStyle(kPlainValue, &area);
    area.DrawFormatAnchored(surface->Width(), 1, 0, "/%d", span);
}

void COnlineSceneComposeView::ShowBasePanel()
{
    const CNetUserCard* base = UserCard(m_choice.base);
    // Brings the plain rows back and hides the level-up rows, undoing what an earlier preview or
    // animation step has swapped. The colours are reset for the same reason, and before the texts,
    // which take the colour set at that moment.
    ShowParams(0, 4, 1);
    ShowParams(15, 18, 0);
    for (int k = 0; k <= 4; ++k) {
        SetValueColours(m_params[k], kPlainValue, kPlainValue);
    }
    if (base == nullptr) {
        for (int k = 0; k <= 4; ++k) {
            // Without a base card the rows keep their labels and lose their values, so nothing of
            // the previous card remains.
            if (m_params[k] != nullptr) {
                m_params[k]->SetValueText("");
            }
        }
        ShowSceneSprite(m_gauges[0][kGaugeFill], 0);
        ShowSceneSprite(m_expTexts[0], 0);
        ShowSkills(0, -1);
        return;
    }
    ShowSkills(0, m_choice.base);
    SetText(m_params[0], "%3d", base->GetLeadership());
    SetText(m_params[1], "%3d", base->GetWarPower());
    SetText(m_params[2], "%3d", base->GetIntelligence());
    if (m_params[3] != nullptr) {
        m_params[3]->SetValueText(base->GetTacticName());
    }
    SetText(m_params[4], "%d", base->GetLevel());
    SizeGauge(0, kGaugeFill, base->GetExpInLevel(), base->GetLevelSpan());
    DrawExpText(0, base->GetExpInLevel(), base->GetLevelSpan());
    // A card whose experience equals its cap already counts as full: the text and both bars are
    // hidden, as there is no next level to fill.
    const int belowCap = base->GetExp() < uint32_t(base->GetExpCap()) ? 1 : 0;
    ShowSceneSprite(m_expTexts[0], belowCap);
    ShowSceneSprite(m_gauges[0][kGaugeBack], belowCap);
    ShowSceneSprite(m_gauges[0][kGaugeFill], belowCap);
}

// Shows either one material in full (n of 0 or 1) or a count by rarity (n of 2 or more). Both
// groups use the same area, so each branch hides the rows of the other.
void COnlineSceneComposeView::ShowMaterialPanel(int n)
{
    if (n >= 2) {
        int rarity[4] = {};
        for (int32_t index : m_choice.materials) {
            if (const CNetUserCard* m = UserCard(index)) {
                // Rarities outside 0 to 3 are counted in the nearest class, which keeps the index
                // inside the array. Materials of rarity 0, 0 and 2 give 2, 0, 1, 0 in rows 10 to
                // 13 and a total of 3 in row 14.
                ++rarity[std::clamp(m->GetRarity(), 0, 3)];
            }
        }
        ShowParams(5, 9, 0);
        ShowParams(10, 14, 1);
        for (int r = 0; r < 4; ++r) {
            SetText(m_params[10 + r], "%d", rarity[r]);
        }
        SetText(m_params[14], "%d", n);
        for (CImageSprite* gauge : m_gauges[1]) {
            ShowSceneSprite(gauge, 0);
        }
        ShowSceneSprite(m_expTexts[1], 0);
        ShowSkills(1, -1);
        return;
    }
    ShowSkills(1, m_choice.materials[0]);
    ShowParams(5, 9, 1);
    ShowParams(10, 14, 0);
    const CNetUserCard* m = UserCard(m_choice.materials[0]);
    // The back of the gauge is shown first so that an empty slot has a bare gauge. For a card at
    // its cap it is hidden again further down.
    ShowSceneSprite(m_gauges[1][kGaugeBack], 1);
    if (m == nullptr) {
        for (int k = 5; k <= 9; ++k) {
            if (m_params[k] != nullptr) {
                m_params[k]->SetValueText("");
            }
        }
        ShowSceneSprite(m_gauges[1][kGaugeFill], 0);
        ShowSceneSprite(m_expTexts[1], 0);
        return;
    }
    SetText(m_params[5], "%d", m->GetLeadership());
    SetText(m_params[6], "%d", m->GetWarPower());
    SetText(m_params[7], "%d", m->GetIntelligence());
    if (m_params[8] != nullptr) {
        m_params[8]->SetValueText(m->GetTacticName());
    }
    SetText(m_params[9], "%d", m->GetLevel());
    SizeGauge(1, kGaugeFill, m->GetExpInLevel(), m->GetLevelSpan());
    DrawExpText(1, m->GetExpInLevel(), m->GetLevelSpan());
    const int belowCap = m->GetExp() < uint32_t(m->GetExpCap()) ? 1 : 0;
    ShowSceneSprite(m_expTexts[1], belowCap);
    ShowSceneSprite(m_gauges[1][kGaugeBack], belowCap);
    ShowSceneSprite(m_gauges[1][kGaugeFill], belowCap);
}

// Decides between fusion and reinforcement. If the pair has a fusion result, that button and its
// pictures appear; otherwise reinforcement does, provided that both slots hold a card. The loser
// is switched off completely, because both buttons lie in the same place.
void COnlineSceneComposeView::ShowButtons(int n)
{
    const CNetUserCard* base = UserCard(m_choice.base);
    const int ready = base != nullptr && UserCard(m_choice.materials[0]) != nullptr ? 1 : 0;
    // Asked for at most one material and with both cards present. A result of 0 or more is the
    // card the fusion yields, whose name is drawn below; a negative one means that there is no
    // fusion.
    const int result = n <= 1 && ready != 0 ? GetComposeFusionResult(m_choice) : -1;
    const int fusion = result >= 0 ? 1 : 0;
    const int atCap = base != nullptr && base->GetExp() >= uint32_t(base->GetExpCap()) ? 1 : 0;
    CQorvuNarButton* reinforce = m_composeButtons[0];
    CQorvuNarButton* fuse = m_composeButtons[1];
    if (fusion != 0) {
        if (reinforce != nullptr) {
            reinforce->SetVisible(0);
            reinforce->SetInputEnabled(0);
            reinforce->SetEnabled(0);
        }
        if (fuse != nullptr) {
            fuse->SetVisible(1);
            fuse->SetInputEnabled(1);
            fuse->SetEnabled(1);
        }
        ShowSceneSprite(m_centre[kReinforcePicture], 0);
        for (int k = kFusionLeft; k <= kResultPlate; ++k) {
            ShowSceneSprite(m_centre[k], 1);
        }
        DrawSceneText(m_resultName, 2, GetNetCardFullName(result));
        ShowSceneSprite(m_resultName, 1);
    } else {
        if (fuse != nullptr) {
            fuse->SetVisible(0);
            fuse->SetInputEnabled(0);
            fuse->SetEnabled(0);
        }
        if (reinforce != nullptr) {
            reinforce->SetVisible(ready);
            reinforce->SetInputEnabled(ready);
            // With the base at its cap the button stays visible and takes input but is not
            // enabled. It can thus give the reason through its disabled narration, while OnEvent
            // ignores clicks on it.
            reinforce->SetEnabled(ready != 0 && atCap == 0 ? 1 : 0);
            reinforce->SetDisabledNarration(SceneMessageText(kMsgAtCap));
        }
        ShowSceneSprite(m_centre[kReinforcePicture], ready);
        for (int k = kFusionLeft; k <= kResultPlate; ++k) {
            ShowSceneSprite(m_centre[k], 0);
        }
        ShowSceneSprite(m_resultName, 0);
    }
    // Comes last because the preview overrides rows and gauges that ShowBasePanel has set.
    ShowPreview(fusion);
}

// Lays the expected gain from reinforcement over the base panel. A fusion is passed a default
// ComposePreview, without any calculation.
void COnlineSceneComposeView::ShowPreview(int fusion)
{
    const CNetUserCard* base = UserCard(m_choice.base);
    const ComposePreview preview = fusion == 0 ? ComputeComposePreview(m_choice) : ComposePreview();
    ShowSceneSprite(m_gauges[1][kGaugePreview], 0);
    if (preview.shown == 0 || base == nullptr) {
        ShowSceneSprite(m_gauges[0][kGaugePreview], 0);
        return;
    }
    ShowSceneSprite(m_gauges[0][kGaugePreview], 1);
    // Measured against the level reached, not the present one: 40 points into a level with a span
    // of 160 give 40 * 264 / 160 = 66 pixels.
    SizeGauge(0, kGaugePreview, preview.newExpInLevel, preview.newSpan);
    // On a level-up the rows with an arrow replace rows 0 to 2 and 4; the tactic in row 3 stays.
    // The fill bar is hidden because it was scaled to the old level's span. With a raise of 2, a
    // leadership of 70 becomes the pair 70 and 72.
    if (preview.levelAfter > preview.levelBefore) {
        ShowParams(0, 2, 0);
        Show(m_params[4], 0);
        ShowSceneSprite(m_gauges[0][kGaugeFill], 0);
        ShowParams(15, 18, 1);
        const int up = preview.abilityRaise;
        for (int k = 15; k <= 18; ++k) {
            SetValueColours(m_params[k], kPlainValue, kRaisedValue);
        }
        SetPair(m_params[15], "%3d", base->GetLeadership(), base->GetLeadership() + up);
        SetPair(m_params[16], "%3d", base->GetWarPower(), base->GetWarPower() + up);
        SetPair(m_params[17], "%3d", base->GetIntelligence(), base->GetIntelligence() + up);
        SetPair(m_params[18], "%d", preview.levelBefore, preview.levelAfter);
    }
    // If the new experience reaches the cap, the text, back and fill vanish, and the preview bar
    // stays as the one visible part of the gauge.
    if (preview.newExp >= uint32_t(base->GetExpCap())) {
        ShowSceneSprite(m_expTexts[0], 0);
        ShowSceneSprite(m_gauges[0][kGaugeBack], 0);
        ShowSceneSprite(m_gauges[0][kGaugeFill], 0);
    } else if (preview.expTextShown != 0) {
        DrawExpPreviewText(preview.newSpan, preview.newExpInLevel);
    }
}

void COnlineSceneComposeView::UpdateView()
{
    if (m_container == nullptr) {
        return;
    }
    const int n = m_choice.MaterialCount();
    const int multi = n >= 2 ? 1 : 0;
    // The set has to be loaded for both slots. The result is kept in drawn so that the release
    // also happens when a slot fails; if the first slot fails, the second is not tried.
    LoadImageSet(kFaceSet);
    const bool drawn = DrawSlot(0, m_choice.base, 0) && DrawSlot(1, m_choice.materials[0], multi);
    ReleaseImageSet(kFaceSet);
    if (!drawn) {
        return; // a temporary surface could not be made: nothing further is drawn
    }
    ShowBasePanel();
    ShowMaterialPanel(n);
    ShowButtons(n);
    // Kept for ExecuteCompose, which asks a second question when it is set. It is valid for the
    // choice last drawn, so a change of m_choice must be followed by UpdateView.
    m_expWarning = HasComposeExpWarning(m_choice);
}

// Takes total experience and turns it into progress within one level. With a level from 200 to
// 300, current 250 fills 132 pixels and final 400 is clamped to the full 264. A span of 0 or less
// leaves the gauges untouched.
void COnlineSceneComposeView::SetExpGauges(int levelStart, int levelEnd, int current, int final)
{
    const int span = levelEnd - levelStart;
    if (span <= 0) {
        return;
    }
    ShowSceneSprite(m_gauges[0][kGaugeBack], 1);
    ShowSceneSprite(m_gauges[0][kGaugeFill], 1);
    SizeGauge(0, kGaugeFill, current - levelStart, span);
    SizeGauge(0, kGaugePreview, final - levelStart, span);
}

// Draws one step of the reinforcement animation, reached through DrawReinforceGauge. All amounts
// are total experience; the levels are derived from them afresh at each step, so the figures rise
// as the bar passes a level.
void COnlineSceneComposeView::ShowReinforceProgress(int current, int final, int levelStart, int levelEnd,
                                                    int masterCardId, int startExp, int capExp)
{
    const int level = GetCardLevelForExp(uint32_t(current));
    const int levelFinal = GetCardLevelForExp(uint32_t(final));
    // The figures change colour once the level shown is above the starting level, not merely when
    // experience has been gained.
    const int colour = level > GetCardLevelForExp(uint32_t(startExp)) ? kRaisedValue : kPlainValue;
    ShowParams(0, 2, 1);
    Show(m_params[4], 1);
    ShowParams(15, 18, 0);
    for (int k : {0, 1, 2, 4}) {
        SetValueColours(m_params[k], colour, colour);
    }
    // Without the master card the abilities keep their last text, while level and gauge still
    // advance.
    const CNetCard* master = GetNetCardTable() != nullptr ? GetNetCardTable()->GetNetCard(masterCardId) : nullptr;
    SetPair(m_params[4], "%d", level, levelFinal);
    for (int k = 0; k < 3 && master != nullptr; ++k) {
        // An ability is the master's base value plus one for each level above the first: base 60
        // at level 5 gives 64.
        SetPair(m_params[k], "%3d", master->GetBaseAbility(k) + level - 1, master->GetBaseAbility(k) + levelFinal - 1);
    }
    // From the cap on there is no further progress to measure, so the three gauges and the text
    // are hidden.
    if (current < capExp) {
        SetExpGauges(levelStart, levelEnd, current, final);
        DrawExpPreviewText(levelEnd - levelStart, current - levelStart);
    } else {
        for (CImageSprite* gauge : m_gauges[0]) {
            ShowSceneSprite(gauge, 0);
        }
        ShowSceneSprite(m_expTexts[0], 0);
    }
}

// Lets the player pick for one slot and writes the outcome to m_choice. It does not redraw; the
// caller must run UpdateView afterwards.
void COnlineSceneComposeView::PickCards(int slot)
{
    const int count = slot == 0 ? BuildComposeBasePickItems(m_choice, m_pickItems)
                                : BuildComposeMaterialPickItems(m_choice, m_pickItems);
    // A negative count ends the pick before the driver or the dialog ids are touched. A count of 0
    // still opens the picker.
    if (count < 0) {
        return;
    }
    // From here to the end the steps come in pairs: the driver buttons are hidden and shown again,
    // and the dialog id is pushed and removed. An early return in between would leave the screen
    // in picker state.
    if (m_driver != nullptr) {
        m_driver->ShowDriverButtons(0);
    }
    PushDialogId(kPickDialog);
    const int result = RunCardPicker(m_pickItems, count, slot);
    if (slot == 0) {
        ApplyComposeBasePick(m_choice, result, m_pickItems, count);
    } else {
        ApplyComposeMaterialPick(m_choice, result, m_pickItems, count);
    }
    if (m_driver != nullptr) {
        m_driver->ShowDriverButtons(1);
    }
    RemoveDialogId(kPickDialog);
    FrameAfterPicker();
}

// Returns 0 when a card is missing or the player declines, with nothing sent, and 1 once sending
// has been attempted, whether it worked or not.
int COnlineSceneComposeView::ExecuteCompose()
{
    const int n = m_choice.MaterialCount();
    const CNetUserCard* base = UserCard(m_choice.base);
    if (base == nullptr || n == 0 || UserCard(m_choice.materials[0]) == nullptr) {
        return 0;
    }
    if (AskCompose(GetComposeConfirmMessage(m_choice)) == 0) {
        return 0;
    }
    // Asked in addition to the normal question, and just when the last redraw found a reason for
    // the experience warning. A refusal here also stops everything before the request.
    if (m_expWarning != 0 && AskCompose(kComposeExpWarningMessage) == 0) {
        return 0;
    }
    // Blocks the scene's widgets until the answer is dealt with. Both ways out below turn input on
    // again; a new return must do so too.
    m_container->SetInputEnabled(0);
    const std::vector<uint8_t> block = BuildComposeRequest(m_choice);
    ComposeSlotPositions at;
    // Takes the positions of both slots for the animations. If a slot is missing, its coordinates
    // keep their initial values.
    for (int s = 0; s < 2 && m_slots[s] != nullptr; ++s) {
        const FieldPoint p = m_slots[s]->GetAbsolutePosition();
        (s == 0 ? at.baseX : at.materialX) = p.x;
        (s == 0 ? at.baseY : at.materialY) = p.y;
    }
    // Both animations are prepared from the present choice because the answer alone decides which
    // one is played.
    CardFusionSetup fusion;
    fusion.allocator = m_allocator;
    fusion.view = this;
    FillFusionSetup(m_choice, at, fusion);
    CardReinforceSetup reinforce;
    reinforce.allocator = m_allocator;
    reinforce.view = this;
    FillReinforceSetup(m_choice, at, reinforce);
    // The key words are copied before the request, so nothing after SendCompose reads the base
    // pointer. ApplyComposeAnswer receives them along with the answer.
    const uint32_t key0 = base->GetKeyWord(0);
    const uint32_t key1 = base->GetKeyWord(1);
    // An empty request counts as a failed one. In both cases the scene is left: the driver is
    // aborted and the modal loop ends with result 1, without any change to m_choice.
    if (block.empty() || SendCompose(block.data()) == 0) {
        m_container->SetInputEnabled(1);
        AbortDriver();
        SetModalResult(1);
        EndModalLoop();
        return 1;
    }
    OnlineUserStore* store = GetOnlineUserStore();
    // The value -1 stands for "no fusion" and selects the reinforcement animation. It is also what
    // remains when there is no store.
    int32_t word0 = -1;
    if (store != nullptr) {
        word0 = int32_t(host::ReadLE32(store->composeResult));
    }
    if (word0 == -1) {
        PlayReinforce(reinforce);
    } else {
        PlayFusion(fusion);
    }
    // Applied after the animation, because PlayReinforce and its gauge callback still read the
    // cards from m_choice. The redraw comes last and shows the new state.
    ApplyComposeAnswer(m_choice, word0, key0, key1);
    m_container->SetInputEnabled(1);
    UpdateView();
    return 1;
}

void COnlineSceneComposeView::OnEvent(ViewEvent& event)
{
    if (event.code != kEventClick) {
        return;
    }
    for (int s = 0; s < 2; ++s) {
        // An id counts when its button exists and is enabled, so a compose button that ShowButtons
        // has switched off cannot start anything.
        if (m_slots[s] != nullptr && m_slots[s]->HasFlags(ViewFlags::kEnabled) && m_slots[s]->m_id == event.id) {
            PickCards(s);
            UpdateView();
            return;
        }
    }
    for (CQorvuNarButton* button : m_composeButtons) {
        if (button != nullptr && button->HasFlags(ViewFlags::kEnabled) && button->m_id == event.id) {
            ExecuteCompose();
            // Also redraws after a refusal, when nothing has changed; UpdateView returns at once
            // if the scene has been closed meanwhile.
            UpdateView();
            return;
        }
    }
}

// Visits the sprites that live outside the container, null entries included, so fn must test its
// argument. A new sprite has to be added here as well as in the attach, detach and Close methods.
template <class Fn> void COnlineSceneComposeView::ForEachOwnSprite(Fn fn)
{
    for (int s = 0; s < 2; ++s) {
        fn(m_panels[s]);
        fn(m_headers[s]);
        for (CImageSprite* gauge : m_gauges[s]) {
            fn(gauge);
        }
        fn(m_expTexts[s]);
    }
    for (CImageSprite* picture : m_centre) {
        fn(picture);
    }
    fn(m_resultName);
}

void COnlineSceneComposeView::SetVisible(int flag)
{
    // The sprites are not children of the view: they follow it here, and what the scene had hidden
    // stays hidden when it is shown again.
    ForEachOwnSprite([flag](CQorvuSprite* sprite) {
        if (sprite != nullptr) {
            sprite->HideTemporarily(flag);
        }
    });
    CView::SetVisible(flag);
    // On showing, the parts are brought in line with m_choice again. A call while the scene is
    // closed does no harm, since UpdateView tests the container.
    if (flag != 0) {
        UpdateView();
    }
}

void COnlineSceneComposeView::SetAlpha(uint8_t alpha)
{
    // The fusion fades the whole scene, its panels and pictures with its widgets.
    ForEachOwnSprite([alpha](CQorvuSprite* sprite) {
        if (sprite != nullptr) {
            sprite->SetAlpha(alpha);
        }
    });
    CView::SetAlpha(alpha);
}

// Tries every sprite even after a failure and remembers the failure in ok, so the result is 1 only
// if all of them, and the base view's own, were attached.
int COnlineSceneComposeView::AttachSprites()
{
    int ok = 1;
    for (int s = 0; s < 2; ++s) {
        ok = AttachSceneSprite(m_panels[s]) != 0 ? ok : 0;
        ok = AttachSceneSprite(m_headers[s]) != 0 ? ok : 0;
        ok = AttachSceneSprites(m_gauges[s]) != 0 ? ok : 0;
        ok = AttachSceneSprite(m_expTexts[s]) != 0 ? ok : 0;
    }
    ok = AttachSceneSprites(m_centre) != 0 ? ok : 0;
    ok = AttachSceneSprite(m_resultName) != 0 ? ok : 0;
    return CView::AttachSprites() != 0 ? ok : 0;
}

// Within each side the sprites go in the reverse order of AttachSprites. Their results are not
// collected; the return value is that of the base view alone.
int COnlineSceneComposeView::DetachSprites()
{
    DetachSceneSprite(m_resultName);
    DetachSceneSprites(m_centre);
    for (int s = 0; s < 2; ++s) {
        DetachSceneSprite(m_expTexts[s]);
        DetachSceneSprites(m_gauges[s]);
        DetachSceneSprite(m_headers[s]);
        DetachSceneSprite(m_panels[s]);
    }
    return CView::DetachSprites();
}
