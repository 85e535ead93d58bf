/*
 * Runs the research command as two modal steps: a page of technology cards, then a page where two
 * officers are paired, after which the order is issued. RunKenkyuu loops over both, so leaving the
 * officer page returns to a fresh technology page, and leaving that one ends the command. Both
 * dialogs need Init before Open, because the controls are built from what Init gathered. Changes
 * to the pair pass through Recalculate, and UpdateControls copies the results into the views. The
 * officer pickers share static list buffers that are refilled before each pick.
 */
#include "strategy/commands/kenkyuu_dialog.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "blit/surface.h"
#include "ovgl/system.h"
#include "platform/err_log_file.h"
#include "platform/ring_string_buffer.h"
#include "platform/text_format.h"
#include "strategy/commands/command_messages.h"
#include "strategy/commands/command_picks.h"
#include "strategy/commands/facility_commands.h"
#include "ui/draw/button_images.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/image_sprite.h"
#include "ui/text/text_area.h"
#include "ui/widget/dialog_controls.h"
#include "ui/widget/message_window.h"
#include "ui/widget/param_view.h"
#include "ui/widget/str_button.h"
#include "world/action_unit.h"
#include "world/adjust_param.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/house.h"
#include "world/person.h"
#include "world/person_tables.h"
#include "world/reference_tables.h"
#include "world/rules/command_rules.h"
#include "world/rules/hisaku_staffing.h"
#include "world/rules/items_growth.h"
#include "world/rules/recruitment.h"

namespace {

constexpr int kKindResearch = 5;
// Index of the adjust parameter that is added to the required ability to give the first threshold.
constexpr int kParamThreshold = 34;
constexpr int kMessageStop = 10212;
constexpr int kHelpTopic = 331;
constexpr int kMessageCodeFirst = 10840; // codes 2..5: 10840..10843
constexpr int kMessageHint = 10844;
constexpr int kMessageFixedPair = 10845;
constexpr int kMessageNoneChosen = 5001;

// Indexed by ability 0 to 3, like the average labels below; other indices are shown as unknown or
// left blank by the callers.
const char* const kAbilityNames[4] = {"統率", "武力", "知力", "政治"};
const char* const kAverageLabels[4] = {"平均統率", "平均武力", "平均知力", "平均政治"};
// The order here is shared with the rectangles in CreateButtons and the values in UpdateControls;
// moving one entry means moving it in all three.
const char* const kViewLabels[CStrategyKenkyuuSelectBushouCmdDialog::kViewCount] = {
    "研究技法", "研究費用", "金残り", "研究武将条件", "研究武将", "研究期間", "平均知力"};

// Parallel lists handed to the officer picker, one entry per candidate offered. They are static
// and shared by both pick methods, so their contents count only from the filling to the reading
// after the pick.
CObject* s_pickObjects[CStrategyKenkyuuSelectBushouCmdDialog::kCandidateCap];
int32_t s_pickEnabled[CStrategyKenkyuuSelectBushouCmdDialog::kCandidateCap];
int32_t s_pickSelected[CStrategyKenkyuuSelectBushouCmdDialog::kCandidateCap];

CTechnology* Technology(int index)
{
    CTechnology* technology = GetTechnologyTable()->GetTechnology(index);
    // An invalid table entry is treated like a missing one, so callers have a single null test to
    // make.
    return technology != nullptr && technology->IsValid() ? technology : nullptr;
}

int AbilityOf(const CPerson* person, int kind)
{
    return person != nullptr && kind >= 0 && kind <= 3 ? person->GetAbility(kind) : 0;
}

// valueEnd > 0: the value stops there (from the view's left), short of a view that overlaps this one.
CParamView2* AddView(CView* parent, ovgl::IMemoryAllocator* allocator, int32_t id, uint32_t priority, const Rect& rect,
                     const char* label, int labelWidth = 0, int valueEnd = 0)
{
    CParamView2* view = MakeView<CParamView2>(allocator);
    if (view == nullptr) {
        return nullptr;
    }
    ParamViewStyle style = ViewStyleForWidth(rect.w, label != nullptr && label[0] != '\0');
    // A wider label pushes the value to the right, never to the left, and the value then gets what
    // remains of the view less 8 pixels.
    if (labelWidth > 0) {
        style.labelWidth = labelWidth;
        style.valueX = std::max(style.valueX, style.labelX + labelWidth);
        style.valueWidth = rect.w - style.valueX - 8;
    }
    // Runs after the label adjustment because it measures from the final valueX; it can narrow the
    // value but not widen it.
    if (valueEnd > 0) {
        style.valueWidth = std::min(style.valueWidth, valueEnd - style.valueX);
        style.valueAlign = 0;
    }
    view->Create(rect, allocator, id, priority, style, parent);
    view->SetLabelText(label);
    view->m_parent = nullptr;
    parent->AddChild(view);
    return view;
}

constexpr int kCardImageSet = 97; // grounds, pips and arrows
constexpr int kCardTextColour = 0;
constexpr int kCardFigureColour = 5;
constexpr uint32_t kCardHoverTint = 0x40585858u;
constexpr uint32_t kCardDisabledTint = 0x40282828u;
constexpr int kCardHeight = 68;
constexpr int kCardRowY[3] = {2, 24, 46};

// Military in three columns, statecraft in four, the force's own at one place.
Rect CardRect(int t)
{
    // Cards fill row by row. Technology 5 is column 2, row 1: x = 104 + 440 = 544, y = 64 + 72 =
    // 136. Technology 13 is column 0, row 1 of the second grid: x = 104, y = 356. From 17 on they
    // share one rectangle, which is why CreateButtons shows at most one of them.
    if (t <= 8) {
        return Rect{104 + (t % 3) * 220, 64 + (t / 3) * 72, 214, kCardHeight};
    }
    if (t <= 16) {
        return Rect{104 + ((t - 9) % 4) * 165, 284 + ((t - 9) / 4) * 72, 160, kCardHeight};
    }
    return Rect{768, 112, 210, kCardHeight};
}

struct GroupLabel {
    Rect rect;
    const char* text;
};
const GroupLabel kGroupLabels[3] = {
    {{34, 64, 60, 36}, "軍略"}, {{34, 284, 60, 36}, "政略"}, {{768, 76, 60, 36}, "固有"}};

uint32_t CardTint(int state)
{
    // States 0 and 2 stay untinted; the pressed state 2 is told apart by the shift in
    // ComposeStates.
    return state == 1 || state == 3 ? kCardHoverTint : state >= 4 ? kCardDisabledTint : kNeutralTint;
}

} // namespace

// ---- the technology cards ----

CTechnoButton::~CTechnoButton()
{
    CTechnoButton::ReleaseSprite();
}

void CTechnoButton::ReleaseSprite()
{
    // The card belongs to this class and the state surfaces to the base. Clearing m_card makes
    // DrawCard build a new one and ComposeStates fall back to the base drawing until then.
    DeleteSurface(m_card);
    m_card = nullptr;
    CQorvuStrNarButton::ReleaseSprite();
}

void CTechnoButton::SetTechnology(int technology, const CForce* force, int city)
{
    // The fields come first because DrawCard reads them, and DrawCard precedes ComposeStates,
    // which copies the finished card. The button must already be created, since the card takes its
    // size from state surface 0. Without a force, level and cap are 0, so the card has neither
    // pips nor next level.
    m_technology = technology;
    m_level = force != nullptr ? force->GetTechnologyLevel(technology) : 0;
    m_cap = force != nullptr ? force->GetTechnologyCap(technology) : 0;
    const CCity* c = GetCity(city);
    m_cost = c != nullptr ? c->GetResearchCost(technology) : 0;
    DrawCard();
    ComposeStates();
}

// The text with each up and down arrow replaced by its picture; what passes the width is cut.
void CTechnoButton::DrawLevelText(const char* text, int x, int y, int width)
{
    static const char* const kArrows[2] = {"↑", "↓"};
    CTextArea area(m_card);
    area.SetFontSize(0);
    ApplyTextStyle(kCardTextColour, &area);
    // The text stays on one line, and the pen starts at its left end; both the strings and the
    // arrows continue from that pen.
    area.m_wrap = 0;
    area.m_area = Rect{x, y, width, 20};
    area.m_pen = {x, y};
    char segment[64] = {};
    size_t used = 0;
    // Draws the collected run and empties the buffer. It has to run before an arrow, whose place
    // is read from the pen that the run has just moved.
    const auto flush = [&] {
        segment[used] = '\0';
        if (used > 0) {
            area.DrawString(segment);
        }
        used = 0;
    };
    for (const char* p = text; p != nullptr && *p != '\0';) {
        // Looks for an arrow at the start of the present character; -1 means ordinary text.
        int arrow = -1;
        for (int k = 0; k < 2; ++k) {
            const size_t n = std::strlen(kArrows[k]);
            arrow = std::strncmp(p, kArrows[k], n) == 0 ? k : arrow;
        }
        if (arrow >= 0) {
            flush();
            const int at = area.m_pen.x;
            // An arrow is drawn only if it fits whole. The pen moves on either way, so whatever
            // follows keeps its place and is not pulled into the gap.
            if (at + kArrowWidth <= x + width) {
                BlitImageToRect(Rect{at, y + 2, kArrowWidth, 16}, arrow == 0 ? kUpArrowImage : kDownArrowImage, m_card,
                                BlitOp::Blend, BlitFilter::None);
                ++m_arrowsDrawn;
            }
            area.m_pen.x = at + kArrowWidth;
            p += std::strlen(kArrows[arrow]);
            continue;
        }
        // A two-byte character is copied whole.
        const auto lead = static_cast<unsigned char>(*p);
        // These are the Shift-JIS lead byte ranges. Stepping over both bytes keeps the arrow
        // search from starting in the middle of a character, and the test of p[1] keeps a cut-off
        // lead byte from carrying the pointer past the terminator.
        const size_t n = ((lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC)) && p[1] != '\0' ? 2 : 1;
        // Keeps one byte for the terminator: a run holds up to 63 bytes. A character that finds no
        // room is skipped, since p advances regardless.
        if (used + n < sizeof(segment)) {
            std::memcpy(segment + used, p, n);
            used += n;
        }
        p += n;
    }
    flush();
}

void CTechnoButton::DrawCard()
{
    CQorvuSurface* state = m_stateSurfaces[0];
    const CTechnology* technology = Technology(m_technology);
    if (state == nullptr || technology == nullptr) {
        return;
    }
    const int w = state->Width();
    const int h = state->Height();
    // The card surface is made once and redrawn in place afterwards. If it cannot be made, m_card
    // goes back to null and the button keeps the base look.
    if (m_card == nullptr) {
        m_card = NewSurface(m_allocator);
        if (m_card == nullptr || !m_card->Create(w, h, m_allocator)) {
            DeleteSurface(m_card);
            m_card = nullptr;
            return;
        }
        m_card->SetFlags(uint16_t(m_card->Flags() | kSurfaceHasAlpha));
    }
    m_card->FillRect(Rect{0, 0, w, h}, 0, 0);
    m_arrowsDrawn = 0;
    // The set stays held over the ground, pips and arrows and is released after the last of them;
    // a new return in between would leave it held.
    HoldImageSet(kCardImageSet, 1);
    BlitImageToRect(Rect{0, 0, w, h}, GetGroundImage(technology->GetGroup()), m_card, BlitOp::Copy,
                    BlitFilter::Bilinear);
    // The pips, right of the name: one a level up to the most, lit up to the level reached.
    const int pipStep = w >= 200 ? 15 : 11;
    const Size pip = w >= 200 ? Size{14, 10} : Size{10, 8};
    const int pips = std::clamp(m_cap, 0, 5);
    // The pips are set against the right edge and the name gets the rest. On a card 214 wide with
    // a cap of 5 they start at 214 - 6 - 75 = 133, and the name has 125 pixels from x = 6. At 160
    // wide the step is 11, so they start at 99.
    const int pipsX = w - 6 - pips * pipStep;
    for (int n = 0; n < pips; ++n) {
        BlitImageToRect(Rect{pipsX + n * pipStep, kCardRowY[0] + 6, pip.w, pip.h}, kPipImage + (n < m_level ? 1 : 0),
                        m_card, BlitOp::Blend, BlitFilter::Bilinear);
    }
    DrawStyledText(m_card, technology->GetName(), Rect{6, kCardRowY[0], pipsX - 8, 20}, kCardTextColour, 0);
    // At the cap there is no next level to describe: the effect text, the abilities and the cost
    // are left out, and a required troop type remains.
    const bool below = m_level < m_cap;
    if (below) {
        // The present level indexes the text of the next one: level 0 shows text 0. The clamp
        // keeps the index within 0 to 4.
        DrawLevelText(technology->GetText(std::clamp(m_level, 0, 4)), 6, kCardRowY[1], w - 12);
    }
    HoldImageSet(kCardImageSet, 0);
    // The troop type the researchers need, then the next level's abilities and its cost.
    char needs[64] = {};
    if (technology->GetRequiredHeika() >= 0) {
        const CHeika* heika = GetHeikaTable()->GetHeika(technology->GetRequiredHeika());
        FormatTextBounded(needs, int(sizeof(needs)), "%s ", heika != nullptr ? heika->GetName() : "");
    }
    for (int i = 0; below && i < 2; ++i) {
        const int kind = technology->GetRequirementAbility(i);
        // A negative second threshold means there is no second requirement, even if its ability
        // index looks valid.
        if (kind < 0 || kind > 3 || (i == 1 && technology->GetRequirementThreshold(1) < 0)) {
            continue;
        }
        // Each part is appended after what is already there, bounded by the space left. With
        // thresholds of 80 and 70 the row reads like \"統80 武70 \".
        const size_t used = std::strlen(needs);
        // One character of the ability's name keeps two requirements on a narrow card.
        static const char* const kAbilityMarks[4] = {"統", "武", "知", "政"};
        FormatTextBounded(needs + used, int(sizeof(needs) - used), "%s%d ", kAbilityMarks[kind],
                          technology->GetRequiredAbility(m_level, i));
    }
    DrawStyledText(m_card, needs, Rect{6, kCardRowY[2], w - 12, 20}, kCardFigureColour, 0);
    if (below) {
        DrawStyledText(m_card, FormatScratchString(GetScratchRing(), "金%d", m_cost), Rect{6, kCardRowY[2], w - 12, 20},
                       kCardTextColour, 1);
    }
}

void CTechnoButton::ComposeStates()
{
    // Without a card, as before the first DrawCard or after a failed one, the base composes the
    // states.
    if (m_card == nullptr) {
        CQorvuStrNarButton::ComposeStates();
        return;
    }
    const Rect whole{0, 0, m_card->Width(), m_card->Height()};
    for (int i = 0; i < kStateCount; ++i) {
        if (CQorvuSurface* state = m_stateSurfaces[i]) {
            // Cleared first because the pressed copy leaves the top row and left column uncovered:
            // a card of 214 by 68 goes to (1, 1) at 213 by 67.
            state->Clear();
            const int shift = i == 2 ? 1 : 0; // pressed: the card sinks a pixel
            BlitSurface(Rect{shift, shift, whole.w - shift, whole.h - shift}, whole, state, m_card, kNoGlobalAlpha,
                        CardTint(i), BlitFilter::None, BlitOp::Copy);
        }
    }
}

// ---- the researcher cards ----

void CBushouSelectionWidget::SetPerson(int person, int abilityKind, int shortening)
{
    // An id that does not resolve is stored as -1, which makes the widget show an empty plate. The
    // leading :: selects the global lookup, whatever the class itself declares under that name.
    m_person = ::GetPerson(person) != nullptr ? person : -1;
    m_abilityKind = abilityKind;
    m_shortening = shortening;
    const int kind = GetFacilityWorkKind(m_person);
    // With no facility work the mark is -1 and no picture is drawn; otherwise the kind is an
    // offset from the first mark image.
    m_mark = kind >= 0 ? kFacilityWorkMarks + kind : -1;
    // Composing reads the fields set above, so it has to come after them, and the refresh after
    // both.
    ComposeStates();
    Refresh();
}

void CBushouSelectionWidget::ComposeStates()
{
    // The caption is emptied so the base draws no text of its own under the row added below.
    m_caption[0] = '\0';
    CQorvuStrNarButton::ComposeStates(); // the plate of each state
    const CPerson* person = ::GetPerson(m_person);
    if (person == nullptr) {
        return;
    }
    const int value = AbilityOf(person, m_abilityKind);
    const bool known = m_abilityKind >= 0 && m_abilityKind <= 3;
    // Marks an officer below the threshold: with 75, an ability of 74 gets the low colour and 75
    // does not. A value of -1 stands for the text colour of the state.
    m_valueColour = value < m_shortening ? kLowValueColour : -1;
    HoldImageSet(kCardImageSet, 1);
    for (int i = 0; i < kStateCount; ++i) {
        CQorvuSurface* state = m_stateSurfaces[i];
        if (state == nullptr) {
            continue;
        }
        const int w = state->Width();
        const int colour = m_textColorIds[i];
        // One row: the name, the figure and, at the right end, the facility mark.
        DrawStyledText(state, person->GetFullName(), Rect{12, 8, 130, 20}, colour, 0);
        DrawStyledText(state, known ? kAbilityNames[m_abilityKind] : "不明", Rect{150, 8, 48, 20}, colour, 0);
        DrawStyledText(state, FormatScratchString(GetScratchRing(), "%3d", value), Rect{196, 8, 40, 20},
                       m_valueColour >= 0 ? m_valueColour : colour, 1);
        if (m_mark >= 0) {
            // On a widget 320 wide the mark covers x 266 to 310, clear of the figure, which ends
            // at 236.
            BlitImageToRect(Rect{w - 54, 7, 44, 22}, m_mark, state, BlitOp::Blend, BlitFilter::None);
        }
    }
    HoldImageSet(kCardImageSet, 0);
}

// Writes the city's usable research houses, best first, and returns how many were written. It
// returns 0 for an unknown city or a null destination, and entries beyond the count are left as
// they were.
int CollectResearchHouses(int cityIndex, int* out, int capacity)
{
    const CCity* city = GetCity(cityIndex);
    if (city == nullptr || out == nullptr) {
        return 0;
    }
    int houses[kHouseSlotsPerCity];
    int count = 0;
    for (int i = 0; i < city->GetHouseSlotCount() && i < kHouseSlotsPerCity; ++i) {
        // House ids are laid out in blocks of kHouseSlotsPerCity, so a city's slot i is the block
        // start plus i.
        const CHouse* house = GetHouse(cityIndex * kHouseSlotsPerCity + i);
        if (house != nullptr && !house->IsEmpty() && house->GetState() == 1 && house->GetKind() == kKindResearch) {
            houses[count++] = house->GetIndex();
        }
    }
    // The higher design index comes first, then the lower id. Houses 40, 41 and 42 with designs 2,
    // 5 and 5 come out as 41, 42, 40.
    std::stable_sort(houses, houses + count, [](int a, int b) {
        const int da = GetHouse(a)->GetDesignIndex();
        const int db = GetHouse(b)->GetDesignIndex();
        return da != db ? da > db : a < b;
    });
    // The cut comes after the sort; cutting while collecting would keep the first slots instead of
    // the best houses.
    const int n = std::min(count, capacity);
    std::copy(houses, houses + n, out);
    return n;
}

// ---- the technology step ----

CStrategyKenkyuuCmdDialog::~CStrategyKenkyuuCmdDialog()
{
    // The controls are freed here as well, in case the dialog is destroyed without DestroyButtons
    // having been called.
    CStrategyKenkyuuCmdDialog::DestroyButtons();
}

void CStrategyKenkyuuCmdDialog::Init(int city)
{
    m_city = city;
    m_technology = -1;
    // Code 1 hides a card, so a city without a force ends up with no cards shown.
    std::fill(std::begin(m_codes), std::end(m_codes), 1);
    const CCity* c = GetCity(city);
    const CForce* force = c != nullptr ? GetForce(c->GetForceIndex()) : nullptr;
    if (force != nullptr) {
        const int cities[1] = {city};
        CheckResearchableTechnologies(m_codes, cities, force->GetIndex(), 1, 0);
    }
}

int CStrategyKenkyuuCmdDialog::GetOrder(KenkyuuOrder* order) const
{
    // With nothing chosen the caller's order is left untouched and 0 is returned.
    if (order == nullptr || m_technology == -1) {
        return 0;
    }
    order->city = m_city;
    order->technology = m_technology;
    // Preset because the collection writes only as many houses as it finds; with one house the
    // second stays -1.
    order->houses[0] = order->houses[1] = -1;
    CollectResearchHouses(m_city, order->houses, 2);
    return 1;
}

void CStrategyKenkyuuCmdDialog::Choose(int technology)
{
    // Only code 0 may be chosen. For other codes the choice stays as it was, normally -1, and
    // OnEvent then does not close the dialog.
    if (Code(technology) == 0) {
        m_technology = technology;
    }
}

void CStrategyKenkyuuCmdDialog::Open()
{
    if (GetCity(m_city) == nullptr) {
        return;
    }
    // The frame has to exist before the boxes are drawn into it and the cards are added to its
    // content view.
    BuildFrame();
    // Held while the dialog is open: the cards and frames are drawn again whenever it is shown.
    m_heldSets.Hold({65, 50, 70, 53, 97, 99});
    DrawFrames();
    CreateButtons();
    CStrategyBaseCmdDialog2::Open();
}

void CStrategyKenkyuuCmdDialog::Close()
{
    CStrategyBaseCmdDialog2::Close();
    // Released only after the base has closed, since the pictures may be drawn up to then.
    m_heldSets.Release();
}

// The boxes behind the military and statecraft grids, the frame round the force's own card and the
// band under the gold, drawn into the dialog's picture.
void CStrategyKenkyuuCmdDialog::DrawFrames()
{
    struct Frame {
        int set, first, last;
        Rect at;
    };
    // The boxes follow the grids of CardRect. The first grid spans x 104 to 758 and y 64 to 276,
    // inside a box from 96 to 764 and 58 to 276; moving cards means changing these numbers too.
    static constexpr Frame kFrames[4] = {{65, 699, 707, {96, 58, 668, 218}},
                                         {65, 699, 707, {96, 280, 668, 148}},
                                         {70, 735, 743, {760, 106, 226, 80}},
                                         {50, 636, 638, {24, 46, 976, 10}}};
    for (const Frame& f : kFrames) {
        DrawDialogFrame(*this, f.set, f.first, f.last, f.at);
    }
}

void CStrategyKenkyuuCmdDialog::CreateButtons()
{
    CStrategyBaseCmdDialog2::CreateButtons();
    if (m_buttons[kButtonFirst] != nullptr) {
        m_buttons[kButtonFirst]->SetVisible(0); // a card click confirms
        m_buttons[kButtonFirst]->SetInputEnabled(0);
    }
    // The gold view doubles as the sign that the controls exist, so a repeated call adds nothing
    // twice.
    if (m_contentView == nullptr || m_gold != nullptr) {
        return;
    }
    ovgl::IMemoryAllocator* allocator = m_setup.allocator;
    const uint32_t priority = m_setup.priority + 4;
    const CHeldButtonImageSets held;
    const CCity* city = GetCity(m_city);
    const CDistrict* corps = city != nullptr ? city->GetDistrict() : nullptr;
    m_gold = AddView(m_contentView, allocator, m_setup.idBase + 0x200, priority, Rect{25, 7, 160, 36}, "金");
    if (m_gold != nullptr) {
        m_gold->SetValueInt(corps != nullptr ? corps->GetGold() : 0);
    }
    const CForce* force = city != nullptr ? GetForce(city->GetForceIndex()) : nullptr;
    bool ownShown = false;
    for (int t = 0; t < kKenkyuuTechnologies; ++t) {
        const CTechnology* technology = Technology(t);
        const int code = m_codes[t];
        const Rect rect = CardRect(t);
        // Code 1 hides a card, and from 17 on only the first one that passes is shown: with codes
        // 1, 0 and 3 for 17, 18 and 19, it is 18.
        const bool shown = code != 1 && technology != nullptr && (t <= 16 || !ownShown);
        ownShown = ownShown || (t > 16 && shown);
        CTechnoButton* card = MakeView<CTechnoButton>(allocator);
        if (card == nullptr) {
            continue;
        }
        // Hidden cards are created and stored too, which keeps m_cards indexed by technology.
        // Create must precede SetTechnology, which needs the state surfaces.
        card->Create(allocator, kFirstCardId + t, priority, m_contentView, rect);
        card->SetTechnology(t, force, m_city);
        card->Refresh();
        card->m_parent = nullptr;
        m_contentView->AddChild(card);
        m_cards[t] = card;
        card->SetVisible(shown ? 1 : 0);
        // Input goes off together with visibility because the hidden cards from 17 on lie in the
        // same place as the shown one.
        card->SetInputEnabled(shown ? 1 : 0);
        if (shown) {
            // A shown card with another code is disabled and tells why on hover: code 4 gives
            // 10840 + 4 - 2 = 10842, and anything above 5 uses the text of 5.
            const bool open = code == 0;
            EnableWithNarration(card, open,
                                open ? nullptr : MessageNarration(kMessageCodeFirst + std::clamp(code, 2, 5) - 2));
        }
    }
    // The index comes from the address of the element, so the loop has to bind by reference; a
    // copy would give a meaningless difference.
    for (const GroupLabel& label : kGroupLabels) {
        m_groupLabels[&label - kGroupLabels] =
            AddView(m_contentView, allocator, m_setup.idBase + 0x210 + int(&label - kGroupLabels), priority, label.rect,
                    label.text);
    }
}

void CStrategyKenkyuuCmdDialog::DestroyButtons()
{
    // Bound by reference so that FreeChild works on the member itself and not on a copy of the
    // pointer. The added controls go before the base removes its own.
    for (CTechnoButton*& card : m_cards) {
        FreeChild(m_contentView, card, m_setup.allocator);
    }
    FreeChild(m_contentView, m_gold, m_setup.allocator);
    for (CParamView2*& label : m_groupLabels) {
        FreeChild(m_contentView, label, m_setup.allocator);
    }
    CStrategyBaseCmdDialog2::DestroyButtons();
}

int CStrategyKenkyuuCmdDialog::AttachSprites()
{
    ReinsertChild(m_contentView);
    return CStrategyBaseCmdDialog2::AttachSprites();
}

int CStrategyKenkyuuCmdDialog::DetachSprites()
{
    DestroyButtons();
    return CStrategyBaseCmdDialog2::DetachSprites();
}

void CStrategyKenkyuuCmdDialog::SetVisible(int flag)
{
    CStrategyBaseCmdDialog2::SetVisible(flag);
}

void CStrategyKenkyuuCmdDialog::OnEvent(ViewEvent& event)
{
    // A card's id is kFirstCardId plus its technology, so subtracting gives the index back. A
    // click on a card ends here whether or not it led to a choice.
    if (event.code == kEventClick && event.id >= kFirstCardId && event.id < kFirstCardId + kKenkyuuTechnologies) {
        Choose(event.id - kFirstCardId);
        if (m_technology != -1) {
            CStrategyBaseCmdDialog2::EndOk();
        }
        return;
    }
    CStrategyBaseCmdDialog2::OnEvent(event);
}

// ---- the officer step ----

CStrategyKenkyuuSelectBushouCmdDialog::~CStrategyKenkyuuSelectBushouCmdDialog()
{
    CStrategyKenkyuuSelectBushouCmdDialog::DestroyButtons();
}

void CStrategyKenkyuuSelectBushouCmdDialog::Init(int city, int technologyIndex)
{
    m_city = city;
    m_technology = technologyIndex;
    m_candidateCount = 0;
    m_officers[0] = m_officers[1] = -1;
    const CCity* c = GetCity(city);
    const CTechnology* technology = Technology(technologyIndex);
    const CForce* force = c != nullptr ? GetForce(c->GetForceIndex()) : nullptr;
    if (technology == nullptr || force == nullptr) {
        return;
    }
    m_cost = c->GetResearchCost(technologyIndex);
    // The first threshold is the requirement plus the adjust value: 70 and 10 would give 80.
    // Recalculate replaces it with the estimate's own once both officers are set.
    m_requirement = GetForceRequiredAbility(technologyIndex, force->GetIndex());
    m_threshold = m_requirement + GetAdjustParamValue(kParamThreshold);
    int ids[kCandidateCap];
    // The cap passed here bounds the ids, and with them the candidates and the static pick lists
    // filled later.
    const int count = CollectCityAvailablePersonsUpTo(city, ids, kCandidateCap, 0, 0);
    for (int i = 0; i < count; ++i) {
        const CPerson* person = GetPerson(ids[i]);
        if (person != nullptr && person->CanResearchTechnology(technologyIndex)) {
            m_candidates[m_candidateCount++] = ids[i];
        }
    }
    // Those who reach the threshold first, the least able of them first (the able are kept for
    // harder work); then the others, the most able first; then the idle; then the id.
    SortPersonsForAbility(m_candidates, m_candidateCount, technology->GetRequirementAbility(0), technologyIndex,
                          force->GetIndex());
    // The first two of the sorted list are the proposed pair. With a single candidate the second
    // place stays -1, which keeps the confirm button disabled.
    for (int w = 0; w < 2 && w < m_candidateCount; ++w) {
        m_officers[w] = m_candidates[w];
    }
    Recalculate();
}

void CStrategyKenkyuuSelectBushouCmdDialog::GetOrder(int* officers, int* months) const
{
    // Either destination may be null when the caller wants only the other value.
    if (officers != nullptr) {
        officers[0] = m_officers[0];
        officers[1] = m_officers[1];
    }
    if (months != nullptr) {
        *months = m_months;
    }
}

bool CStrategyKenkyuuSelectBushouCmdDialog::IsOfficerFree(int widget, int person) const
{
    // An officer is free for a widget unless the other one holds him; 1 - widget is that other
    // place. His own present officer counts as free, and a widget outside 0 and 1 never reaches
    // the array.
    return widget < 0 || widget > 1 || m_officers[1 - widget] != person;
}

void CStrategyKenkyuuSelectBushouCmdDialog::SetOfficer(int widget, int person)
{
    // Keeps the pair made of two different candidates: a bad widget, an officer already in the
    // other place or an id outside the list changes nothing.
    if (widget < 0 || widget > 1 || !IsOfficerFree(widget, person) ||
        std::find(m_candidates, m_candidates + m_candidateCount, person) == m_candidates + m_candidateCount) {
        return;
    }
    m_officers[widget] = person;
    Recalculate();
}

void CStrategyKenkyuuSelectBushouCmdDialog::Recalculate()
{
    // Cleared first, so an incomplete pair shows zeros and not the figures of the previous one.
    m_average = 0;
    m_months = 0;
    m_shortened = 0;
    const CTechnology* technology = Technology(m_technology);
    if (technology == nullptr || GetPerson(m_officers[0]) == nullptr || GetPerson(m_officers[1]) == nullptr) {
        return;
    }
    const int kind = technology->GetRequirementAbility(0);
    // Integer division drops the half: 81 and 76 give 157 / 2 = 78.
    m_average = (AbilityOf(GetPerson(m_officers[0]), kind) + AbilityOf(GetPerson(m_officers[1]), kind)) / 2;
    int threshold = 0;
    // The estimate writes to a local threshold, and the member takes it over for the hint and the
    // colour of low figures.
    EstimateResearch(&m_months, &m_shortened, &threshold, m_officers, m_city, m_technology);
    m_threshold = threshold;
}

void CStrategyKenkyuuSelectBushouCmdDialog::Open()
{
    if (GetCity(m_city) == nullptr || Technology(m_technology) == nullptr) {
        return;
    }
    BuildFrame();
    m_heldSets.Hold({65, 50, 53});
    CreateButtons();
    CStrategyBaseCmdDialog2::Open();
    // The views are created without values, so they are filled here, once the controls exist.
    UpdateControls();
}

void CStrategyKenkyuuSelectBushouCmdDialog::Close()
{
    CStrategyBaseCmdDialog2::Close();
    m_heldSets.Release();
}

void CStrategyKenkyuuSelectBushouCmdDialog::CreateButtons()
{
    CStrategyBaseCmdDialog2::CreateButtons();
    // The select button serves as the sign that the controls are already there.
    if (m_contentView == nullptr || m_selectButton != nullptr) {
        return;
    }
    ovgl::IMemoryAllocator* allocator = m_setup.allocator;
    const uint32_t priority = m_setup.priority + 4;
    const CHeldButtonImageSets held;
    m_selectButton = MakeTextButton(allocator, kSelectId, priority, m_contentView, Rect{680, 111, 64, 36}, "選択");
    for (int w = 0; w < 2; ++w) {
        CBushouSelectionWidget* widget = MakeView<CBushouSelectionWidget>(allocator);
        if (widget == nullptr) {
            continue;
        }
        const Rect at{24 + w * 330, 160, 320, 36};
        widget->Create(allocator, kFirstWidgetId + w, priority, m_contentView, at);
        ApplyStrButtonImageSet(362, widget);
        widget->m_parent = nullptr;
        m_contentView->AddChild(widget);
        m_widgets[w] = widget;
    }
    const Rect rects[kViewCount] = {{24, 15, 280, 36},  {294, 15, 190, 36},  {474, 15, 210, 36}, {24, 55, 400, 36},
                                    {24, 111, 450, 36}, {364, 111, 140, 36}, {504, 111, 160, 36}};
    for (int n = 0; n < kViewCount; ++n) {
        // The requirement's label is six characters wide; the officers' names stop short of the
        // months beside them, whose view lies over the names' right end.
        m_views[n] = AddView(m_contentView, allocator, m_setup.idBase + 0x200 + n, priority, rects[n], kViewLabels[n],
                             n == 3 ? 130 : 0, n == 4 ? rects[5].x - rects[4].x - 4 : 0);
    }
    m_hint = AddView(m_contentView, allocator, m_setup.idBase + 0x210, priority, Rect{24, 230, 660, 36}, "");
}

void CStrategyKenkyuuSelectBushouCmdDialog::DestroyButtons()
{
    FreeChild(m_contentView, m_selectButton, m_setup.allocator);
    for (CBushouSelectionWidget*& widget : m_widgets) {
        FreeChild(m_contentView, widget, m_setup.allocator);
    }
    for (CParamView2*& view : m_views) {
        FreeChild(m_contentView, view, m_setup.allocator);
    }
    FreeChild(m_contentView, m_hint, m_setup.allocator);
    CStrategyBaseCmdDialog2::DestroyButtons();
}

int CStrategyKenkyuuSelectBushouCmdDialog::AttachSprites()
{
    ReinsertChild(m_contentView);
    return CStrategyBaseCmdDialog2::AttachSprites();
}

int CStrategyKenkyuuSelectBushouCmdDialog::DetachSprites()
{
    DestroyButtons();
    return CStrategyBaseCmdDialog2::DetachSprites();
}

void CStrategyKenkyuuSelectBushouCmdDialog::SetVisible(int flag)
{
    CStrategyBaseCmdDialog2::SetVisible(flag);
}

void CStrategyKenkyuuSelectBushouCmdDialog::UpdateControls()
{
    // Calculated anew first, so the figures below belong to the pair now chosen.
    Recalculate();
    const CTechnology* technology = Technology(m_technology);
    const CCity* city = GetCity(m_city);
    const CDistrict* corps = city != nullptr ? city->GetDistrict() : nullptr;
    const CForce* force = city != nullptr ? GetForce(city->GetForceIndex()) : nullptr;
    if (technology == nullptr) {
        return;
    }
    const int kind = technology->GetRequirementAbility(0);
    const int level = force != nullptr ? force->GetTechnologyLevel(m_technology) : 0;
    // Formats one requirement for the level the force has now. The text sits in the shared scratch
    // ring, so it is meant for prompt use, not for keeping.
    auto requirement = [&](int i) {
        const int ability = technology->GetRequirementAbility(i);
        return FormatScratchString(GetScratchRing(), "%s%d以上",
                                   ability >= 0 && ability <= 3 ? kAbilityNames[ability] : "",
                                   technology->GetRequiredAbility(level, i));
    };
    const char* needs = requirement(0);
    // A required troop type is put before the first ability, and the second ability is then not
    // listed; without a troop type both abilities are shown if the second exists.
    if (technology->GetRequiredHeika() >= 0) {
        const CHeika* heika = GetHeikaTable()->GetHeika(technology->GetRequiredHeika());
        needs =
            FormatScratchString(GetScratchRing(), "%s：%s %s", "兵科", heika != nullptr ? heika->GetName() : "", needs);
    } else if (technology->GetRequirementThreshold(1) >= 0) {
        needs = FormatScratchString(GetScratchRing(), "%s %s", needs, requirement(1));
    }
    const CPerson* first = GetPerson(m_officers[0]);
    const CPerson* second = GetPerson(m_officers[1]);
    // The gold left is not clamped: 500 in hand and a cost of 800 show -300. The arrow after the
    // months marks a shortened research.
    const char* values[kViewCount] = {
        technology->GetName(),
        FormatScratchString(GetScratchRing(), "%d", m_cost),
        FormatScratchString(GetScratchRing(), "%d", (corps != nullptr ? corps->GetGold() : 0) - m_cost),
        needs,
        FormatScratchString(GetScratchRing(), "%s %s", first != nullptr ? first->GetFullName() : "",
                            second != nullptr ? second->GetFullName() : ""),
        FormatScratchString(GetScratchRing(), "%d%s", m_months, m_shortened != 0 ? "↓" : ""),
        FormatScratchString(GetScratchRing(), "%d", m_average),
    };
    for (int n = 0; n < kViewCount; ++n) {
        if (m_views[n] != nullptr) {
            m_views[n]->SetValueText(values[n]);
        }
    }
    if (m_views[6] != nullptr) {
        // The label follows the ability the technology asks for; the one given at creation is only
        // a start value.
        m_views[6]->SetLabelText(kind >= 0 && kind <= 3 ? kAverageLabels[kind] : "不明");
    }
    if (m_hint != nullptr) {
        m_hint->SetValueText(CCommandMessage(kMessageHint).Number(0, m_threshold).GetText());
    }
    // With two candidates or fewer there is nobody to exchange, so both widgets are disabled and
    // say so. PickOne tests the same limit.
    const bool changeable = m_candidateCount > 2;
    for (int w = 0; w < 2; ++w) {
        CBushouSelectionWidget* widget = m_widgets[w];
        if (widget == nullptr) {
            continue;
        }
        // The threshold passed here is the one named in the hint, so the coloured figures and the
        // hint agree.
        widget->SetPerson(m_officers[w], kind, m_threshold);
        EnableWithNarration(widget, changeable, changeable ? nullptr : MessageNarration(kMessageFixedPair));
    }
    if (CQorvuNarButton* ok = m_buttons[kButtonFirst]; ok != nullptr) {
        // Confirming needs both officers; EndOk checks the same again.
        ok->SetEnabled(first != nullptr && second != nullptr ? 1 : 0);
        ok->SetDisabledNarration(MessageNarration(kMessageNoneChosen));
    }
}

void CStrategyKenkyuuSelectBushouCmdDialog::PickOne(int widget)
{
    if (m_candidateCount <= 2) {
        return;
    }
    int ids[kCandidateCap];
    int count = 0;
    // The officer in the other place is left out, so ids is shorter than the candidate list and
    // runs in step with the pick lists.
    for (int i = 0; i < m_candidateCount; ++i) {
        if (IsOfficerFree(widget, m_candidates[i])) {
            ids[count] = m_candidates[i];
            s_pickObjects[count] = GetPerson(m_candidates[i]);
            s_pickEnabled[count] = 1;
            s_pickSelected[count] = m_candidates[i] == m_officers[widget] ? 1 : 0;
            ++count;
        }
    }
    SetOfficerPickPage(kOfficerPageIntelligence); // research goes by intelligence
    const int32_t chosen =
        RunCommandPick(this, 0, kCommandPickOfficers, s_pickObjects, s_pickEnabled, s_pickSelected, count, 1);
    // The result indexes ids and not m_candidates. With candidates 5, 8, 9 and 5 in the other
    // place, ids is 8, 9 and a result of 1 means 9. A negative result leaves the pair alone.
    if (chosen >= 0 && chosen < count) {
        SetOfficer(widget, ids[chosen]);
    }
}

void CStrategyKenkyuuSelectBushouCmdDialog::PickBoth()
{
    if (m_candidateCount < 2) {
        return;
    }
    for (int i = 0; i < m_candidateCount; ++i) {
        s_pickObjects[i] = GetPerson(m_candidates[i]);
        s_pickEnabled[i] = 1;
        // The present pair is marked beforehand, so the picker opens with both of them chosen.
        s_pickSelected[i] = m_candidates[i] == m_officers[0] || m_candidates[i] == m_officers[1] ? 1 : 0;
    }
    SetOfficerPickPage(kOfficerPageIntelligence);
    if (RunCommandPick(this, 0, kCommandPickOfficers, s_pickObjects, s_pickEnabled, s_pickSelected, m_candidateCount,
                       2) < 0) {
        return;
    }
    int chosen[2] = {-1, -1};
    int n = 0;
    // The choice is read back from the selection flags. List order decides the places: the earlier
    // candidate goes to the first widget.
    for (int i = 0; i < m_candidateCount && n < 2; ++i) {
        if (s_pickSelected[i] != 0) {
            chosen[n++] = m_candidates[i];
        }
    }
    if (n == 2) { // exactly two, or the pair stays
        m_officers[0] = chosen[0];
        m_officers[1] = chosen[1];
        Recalculate();
    }
}

void CStrategyKenkyuuSelectBushouCmdDialog::OnEvent(ViewEvent& event)
{
    if (event.code == kEventClick &&
        (event.id == kSelectId || event.id == kFirstWidgetId || event.id == kFirstWidgetId + 1)) {
        if (event.id == kSelectId) {
            PickBoth();
        } else {
            PickOne(event.id - kFirstWidgetId);
        }
        // Refreshes after a left pick as well, which simply shows the unchanged pair again.
        UpdateControls();
        return;
    }
    CStrategyBaseCmdDialog2::OnEvent(event);
}

void CStrategyKenkyuuSelectBushouCmdDialog::EndOk()
{
    // Stops a confirmation without a full pair even if it does not come from the button.
    if (GetPerson(m_officers[0]) == nullptr || GetPerson(m_officers[1]) == nullptr) {
        return;
    }
    CStrategyBaseCmdDialog2::EndOk();
}

// Returns 1 when a research was issued, and 0 when the technology page is left, the city is
// unknown or the issue is refused. A refused issue ends the command and does not go back to the
// pages.
int RunKenkyuu(CView* owner, ovgl::IMemoryAllocator* allocator, int city)
{
    if (GetCity(city) == nullptr) {
        LogLine(FormatScratchString(GetScratchRing(), "research: no city %d\n", city));
        return 0;
    }
    ovgl::IMemoryAllocator* heap = allocator != nullptr ? allocator : ovgl::GetRootAllocator();
    for (;;) {
        // A new order for each round, so nothing of an abandoned technology carries over.
        KenkyuuOrder order;
        {
            // The inner block destroys the technology dialog before the officer dialog is built;
            // the order is declared outside it and survives.
            auto technologies = std::make_unique<CStrategyKenkyuuCmdDialog>();
            DialogSetup setup;
            InitDialogSetup(&setup);
            setup.allocator = heap;
            setup.width = 1024;
            setup.height = 434;
            setup.dialogId = 13;
            technologies->m_button1Kind = 7;
            technologies->Setup(setup);
            technologies->m_dialogOptions = CQorvuDialog::kFirstButton | CQorvuDialog::kSecondButton;
            technologies->Init(city);
            technologies->m_helpTopic = kHelpTopic;
            const int result = technologies->DoModalOver(owner);
            technologies->DestroyButtons();
            // A result of 1 means confirmed. The order has to be taken here, while the dialog
            // still exists.
            if (result != 1 || technologies->GetOrder(&order) == 0) {
                return 0;
            }
        }
        auto officers = std::make_unique<CStrategyKenkyuuSelectBushouCmdDialog>();
        DialogSetup setup;
        InitDialogSetup(&setup);
        setup.allocator = heap;
        setup.width = 1024;
        setup.height = 414;
        setup.dialogId = 13;
        officers->m_button1Kind = 7;
        officers->Setup(setup);
        officers->m_dialogOptions = CQorvuDialog::kFirstButton | CQorvuDialog::kSecondButton;
        officers->Init(city, order.technology);
        officers->m_helpTopic = kHelpTopic;
        const int result = officers->DoModalOver(owner);
        officers->DestroyButtons();
        if (result != 1) {
            continue; // back to the technologies
        }
        // Adds the officers and months to the city, technology and houses that the first step
        // filled in.
        officers->GetOrder(order.officers, &order.months);
        return IssueKenkyuu(order);
    }
}

int AskCancelResearch(int slot)
{
    const CHouse* house = GetHouse(slot);
    CActionUnit* record = house != nullptr ? house->GetPostedActionUnit() : nullptr;
    // The record is null whenever the house is, so this first test also protects the call on
    // house.
    if (record == nullptr || house->GetKind() != kKindResearch) {
        return 0;
    }
    const char* text = CCommandMessage(kMessageStop).Technology(0, record->GetTarget()).GetText();
    if (AskYesNo(FormatScratchString(GetScratchRing(), "%s", text)) == 0) {
        return 0;
    }
    // Reached only after a yes; the return value 1 tells the caller that the research was
    // cancelled.
    CancelActionUnit(record->GetIndex(), 0);
    return 1;
}
