/*
 * Shows the battle's unit card: leader, six values, tactic, skills, target and status icons. Setup
 * builds the sprites and draws two backgrounds once, a full and a compact one; ShowUnit then
 * switches between them and fills in the unit, and ReleaseSprite takes everything down. The text
 * and pictures that depend on the unit or its target are redrawn only when m_lastUnit or
 * m_lastTarget changes, while values and icons are refreshed on each ShowUnit. A null m_allocator
 * marks the card as not set up, and ShowUnit then does nothing.
 */
#include "battle/stage/focus_window.h"

#include <algorithm>
#include <cstring>

#include "battle/sim/battle_setup.h"
#include "battle/sim/tactic_effects.h"
#include "battle/sim/unit_figures.h"
#include "battle/sim/unit_formation.h"
#include "battle/stage/battle_scene.h"
#include "battle/stage/stage_parts.h"
#include "battle/stage/unit_labels.h"
#include "blit/surface.h"
#include "platform/err_log_file.h"
#include "platform/ring_string_buffer.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/sprite_manager.h"
#include "world/person.h"

namespace {

// The one card, built at program start and destroyed at exit; battles borrow it through Setup and
// ReleaseSprite.
CBtlUnitFocusWindow s_window;

enum FocusImage : int {
    kFrameFirst = 774,
    kSeparatorFirst = 675,
    kValueBoxFirst = 1162,
    kFirstLabel = 2288,
    kFirstSkillIcon = 2306,
    kFirstTacticName = 2326,
    kFirstTacticDescription = 2393,
};
constexpr int kStatusImages[5] = {2711, 2719, 2722, 2724, 2721}; // hidden, tied, confused, debuff, buff
constexpr uint32_t kTintUp = 0x3F2D3C3F;
constexpr uint32_t kTintEven = 0x3F3F372F;
constexpr uint32_t kTintDown = 0x3F3F170E;
constexpr int kFirstBattleSkill = 10;
// The position in this list is also the bit in m_setHeld that records the set as loaded.
constexpr int kCardSets[4] = {CBtlUnitFocusWindow::kImageSet, 79, 59, 86}; // card; frame, lines, boxes

struct Box {
    Rect box;
    Size label;
};
// The first six boxes form a grid of three columns 62 apart and two rows 16 apart. The seventh is
// the tactic cost, the eighth the target. A box's index also picks its label picture, so the order
// matters.
constexpr Box kBoxes[8] = {
    {{10, 32, 52, 14}, {28, 16}}, {{72, 32, 52, 14}, {28, 16}},   {{134, 32, 52, 14}, {28, 16}},
    {{10, 48, 52, 14}, {28, 16}}, {{72, 48, 52, 14}, {28, 16}},   {{134, 48, 52, 14}, {28, 16}},
    {{88, 70, 73, 14}, {56, 16}}, {{10, 160, 115, 16}, {32, 16}},
};
// In the order of m_values: war, leadership, intelligence, attack, defence, siege power, tactic
// cost. The target box has no number.
constexpr FieldPoint kNumberPlaces[7] = {{41, 32}, {103, 32}, {165, 32}, {41, 48}, {103, 48}, {165, 48}, {147, 70}};

} // namespace

CBtlUnitFocusWindow* GetBattleFocusWindow()
{
    return &s_window;
}

CBtlUnitFocusWindow::CBtlUnitFocusWindow() = default;

// After ReleaseSprite both pointers are null; otherwise the two backgrounds are freed here.
CBtlUnitFocusWindow::~CBtlUnitFocusWindow()
{
    DeleteSurface(m_compactCard);
    DeleteSurface(m_fullCard);
}

// One tint for a gain, one for no change and one for a loss; the size of the change does not
// matter.
uint32_t CBtlUnitFocusWindow::TintFor(int amount)
{
    return amount > 0 ? kTintUp : (amount == 0 ? kTintEven : kTintDown);
}

// The result is always terminated when capacity is above 0. No target, an unhandled kind or a unit
// without a leader name gives an empty string.
void CBtlUnitFocusWindow::FormatTargetName(const IBtlFocusableObj* target, char* out, int capacity)
{
    if (capacity <= 0) {
        return;
    }
    out[0] = '\0';
    const char* text = nullptr;
    if (target != nullptr) {
        switch (target->GetKind()) {
        case kBtlObjUnit: {
            const auto* u = dynamic_cast<const CUnitFormation*>(target);
            const char* name = u != nullptr ? GetUnitLeaderFullName(u->entry) : nullptr;
            text = name != nullptr ? FormatScratchString(GetScratchRing(), "%s隊", name) : nullptr;
            break;
        }
        case kBtlObjHeadquarters:
            text = "本陣";
            break;
        case kBtlObjGate:
            text = "城門";
            break;
        default:
            break;
        }
    }
    if (text != nullptr) {
        // The text is copied out of the scratch string or literal, cut to capacity - 1 bytes: at
        // most 63 for the 64-byte buffer in ShowUnit.
        const size_t n = std::min(std::strlen(text), size_t(capacity - 1));
        std::memcpy(out, text, n);
        out[n] = '\0';
    }
}

// Returns 1 when the card is ready and hidden, 0 without an allocator or when the view gets no
// sprite. A missing picture set or a text field that cannot be made does not stop it.
int CBtlUnitFocusWindow::Setup(ovgl::IMemoryAllocator* allocator)
{
    if (allocator == nullptr) {
        return 0;
    }
    // Sets already held are not loaded again, so each load is matched by one release in
    // ReleaseSprite.
    if (m_setHeld == 0) {
        // The card's own set, and the sets of its frame, separators and value boxes.
        for (int k = 0; k < 4; ++k) {
            if (LoadImageSet(kCardSets[k]) != 0) {
                m_setHeld |= 1 << k;
            } else {
                LogLine("battle: a picture set of the unit card is missing\n");
            }
        }
    }
    // Stored before DrawCards, which creates its surfaces from m_allocator; cleared again if the
    // view's sprite fails, so the card counts as not set up.
    m_allocator = allocator;
    CBtlSceneManager* scene = GetBattleSceneManager();
    PlaceWithSprite(allocator, kViewId, kPriority, scene, Rect{0, 0, kWidth, kFullHeight});
    if (m_sprite == nullptr) {
        m_allocator = nullptr;
        return 0;
    }
    m_sprite->SetVisible(0);
    DrawCards();
    m_card.SetSurface(m_fullCard, kPriority, this, int32_t(BlitOp::Blend));
    LinkPart(m_card);
    for (int k = 0; k < kNumbers; ++k) {
        const NumberDisplaySetup n{0, 0, k < 6 ? 3 : 2, kPriority + 1, this, kNumberPlaces[k].x, kNumberPlaces[k].y};
        m_numbers[k].Build(n, 1, allocator);
    }
    if (m_tacticName.Create(allocator, FieldPoint{8, 69}, kPriority + 1, Size{76, 16}, this, 1) != 0) {
        LinkPart(m_tacticName);
    }
    if (m_tacticDescription.Create(allocator, FieldPoint{14, 89}, kPriority + 1, Size{168, 32}, this, 1) != 0) {
        LinkPart(m_tacticDescription);
    }
    // Two rows of five, 36 apart: icon 7 sits at x = 8 + 36 * 2 = 80, y = 141. LayOut repeats
    // these numbers.
    for (int j = 0; j < kSkillIcons; ++j) {
        const FieldPoint at{8 + 36 * (j % 5), j < 5 ? 123 : 141};
        if (m_skills[j].Create(allocator, at, kPriority + 1, Size{36, 16}, this, 1) != 0) {
            LinkPart(m_skills[j]);
        }
    }
    if (m_leaderName.Create(allocator, FieldPoint{8, 7}, kPriority + 1, Size{80, 20}, this, 1) != 0) {
        LinkPart(m_leaderName);
    }
    if (m_targetName.Create(allocator, FieldPoint{45, 160}, kPriority + 1, Size{100, 20}, this, 1) != 0) {
        LinkPart(m_targetName);
    }
    // The icons fill from the right, 22 apart: 166, 144, 122 and so on. The first status picture
    // only serves to create the sprite; RefreshStatusIcons puts in the real one.
    for (int k = 0; k < kStatusIcons; ++k) {
        if (m_icons[k].CreateFromImage(FieldPoint{166 - 22 * k, 9}, kPriority + 1, kStatusImages[0], this, allocator) !=
            0) {
            LinkPart(m_icons[k]);
        }
        m_iconShown[k] = 0;
    }
    m_lastUnit = nullptr;
    m_lastTarget = nullptr;
    CView::SetVisible(0);
    // With m_lastUnit null this call also sets the numbers to 0.
    SetVisible(0);
    return 1;
}

// The loop runs over the addresses of both members, so each can be deleted and replaced in place.
// Nothing about a particular unit is drawn here, which is why once per Setup is enough.
void CBtlUnitFocusWindow::DrawCards()
{
    for (CQorvuSurface** card : {&m_compactCard, &m_fullCard}) {
        const bool compact = card == &m_compactCard;
        const int h = compact ? kCompactHeight : kFullHeight;
        DeleteSurface(*card);
        *card = NewSurface(m_allocator);
        // A card that cannot be made stays null, and the other is still tried.
        if (*card == nullptr || !(*card)->Create(kWidth, h, m_allocator)) {
            DeleteSurface(*card);
            *card = nullptr;
            continue;
        }
        (*card)->Clear();
        (*card)->SetFlags(uint16_t((*card)->Flags() | kSurfaceHasAlpha));
        DrawImageFrame(kFrameFirst, kFrameFirst + 8, card, Rect{0, 0, kWidth, h}, 1, m_allocator, BlitOp::Blend);
        DrawImageFrame(kSeparatorFirst, kSeparatorFirst + 2, card, Rect{8, 23, 180, 8}, 1, m_allocator, BlitOp::Blend);
        DrawImageFrame(kSeparatorFirst, kSeparatorFirst + 2, card, Rect{8, 61, 180, 8}, 1, m_allocator, BlitOp::Blend);
        for (int i = 0; i < 8; ++i) {
            Rect box = kBoxes[i].box;
            // The compact card has no description, so the target box moves up 36, from 160 to 124.
            // LayOut moves the skills and the target name by the same amount.
            if (compact && i == 7) {
                box.y -= 36;
            }
            DrawImageFrame(kValueBoxFirst, kValueBoxFirst + 2, card, box, 1, m_allocator, BlitOp::Blend);
            // The label starts one pixel above its box: in the first seven it is 16 high against
            // 14, which centres it.
            BlitImageToRect(Rect{box.x, box.y - 1, kBoxes[i].label.w, kBoxes[i].label.h}, kFirstLabel + i, *card,
                            BlitOp::Blend, BlitFilter::None);
        }
    }
}

// The sprites are released before the surfaces, because m_card shows one of the two backgrounds
// without owning it. The picture sets follow, going by the bits in m_setHeld, and the cleared
// pointers leave the card ready for another Setup.
void CBtlUnitFocusWindow::ReleaseSprite()
{
    for (CImageSprite& s : m_icons) {
        s.Release();
    }
    for (NumberDisplay& n : m_numbers) {
        n.Release();
    }
    for (CImageSprite* s : {&m_tacticName, &m_tacticDescription, &m_leaderName, &m_targetName, &m_card}) {
        s->Release();
    }
    for (CImageSprite& s : m_skills) {
        s.Release();
    }
    DeleteSurface(m_compactCard);
    DeleteSurface(m_fullCard);
    m_compactCard = nullptr;
    m_fullCard = nullptr;
    CView::ReleaseSprite();
    if (m_setHeld != 0) {
        for (int k = 0; k < 4; ++k) {
            if ((m_setHeld & (1 << k)) != 0) {
                ReleaseImageSet(kCardSets[k]);
            }
        }
        m_setHeld = 0;
    }
    m_allocator = nullptr;
    m_lastUnit = nullptr;
    m_lastTarget = nullptr;
    // The card outlives the battle's scene: a parent kept past it is freed memory to the card's
    // destructor at exit.
    if (CView* parent = GetParentView()) {
        parent->RemoveChild(this);
    }
    SetParent(nullptr);
}

// Reports the card sprite's size, which ShowUnit changes with the compact flag; -1 by -1 and a
// return of 0 when the card is not there.
int CBtlUnitFocusWindow::GetSize(Size* out) const
{
    if (!IsPartPresent(m_card)) {
        *out = Size{-1, -1};
        return 0;
    }
    *out = Size{m_card.m_w, m_card.m_h};
    return 1;
}

// The flags are 0 or 1, so their sum is the count. It does not depend on whether the window is
// visible.
int CBtlUnitFocusWindow::ShownIconCount() const
{
    int n = 0;
    for (int s : m_iconShown) {
        n += s;
    }
    return n;
}

// Collects the unit's states in a fixed order and packs them without gaps. A unit that is hidden
// and buffed, with no marker, gets 2711 in the first slot and 2721 in the second; the rest stay at
// -1 and are not shown.
void CBtlUnitFocusWindow::RefreshStatusIcons(const CUnitFormation& u)
{
    int next = 0;
    int images[kStatusIcons] = {-1, -1, -1, -1, -1};
    // The action marker's slot comes first when the unit shows one.
    const auto take = [&](int image) {
        if (next < kStatusIcons) {
            images[next++] = image;
        }
    };
    if (IsUnitShownToPlayer(u.slot)) {
        if (const int marker = UnitStatusIconImage(u); marker >= 0) {
            take(marker);
        }
    }
    if ((u.flags & kUnitHidden) != 0) {
        take(kStatusImages[0]);
    }
    if (u.chargePartner != nullptr) {
        take(kStatusImages[1]); // tied to another unit by a tactic
    }
    // Confusion takes precedence over the debuff mark, so one slot serves both and the states can
    // fill at most five.
    if ((u.flags & kUnitConfused) != 0) {
        take(kStatusImages[2]);
    } else if ((u.flags & kUnitDebuffMark) != 0) {
        take(kStatusImages[3]);
    }
    if ((u.flags & kUnitBuffMark) != 0) {
        take(kStatusImages[4]);
    }
    for (int k = 0; k < kStatusIcons; ++k) {
        m_iconImage[k] = images[k];
        m_iconShown[k] = images[k] >= 0 ? 1 : 0;
        if (images[k] >= 0 && IsPartPresent(m_icons[k])) {
            m_icons[k].SetImage(images[k]);
        }
        ShowPart(m_icons[k], images[k] >= 0 && IsVisible());
    }
}

// Gathers the six values and how far each is from normal: the first three from the summed tactic
// modifiers, defence and siege power from the unit's base values.
void CBtlUnitFocusWindow::RefreshValues(const CUnitFormation& u)
{
    UnitModifierTotals t;
    SumTacticModifiers(&t, u);
    const bool shooting = (u.flags & kUnitShooting) != 0;
    const bool confused = (u.flags & kUnitConfused) != 0;
    const int values[6] = {u.GetWar(),          u.GetLeadership(),
                           u.GetIntelligence(), shooting ? u.rangedAttack : u.meleeAttack,
                           u.defence,           u.siegePower};
    const int amounts[6] = {t.warDelta,
                            t.leadershipDelta,
                            t.intelligenceDelta,
                            u.meleeAttack - u.baseMeleeAttack,
                            u.defence - u.baseDefence,
                            u.siegePower - u.baseSiegePower};
    for (int k = 0; k < 6; ++k) {
        // Values are held between 0 and kValueCap before they reach the displays.
        m_values[k] = std::clamp(values[k], 0, kValueCap);
        // Confusion gives attack, defence and siege power the loss tint even when they are raised.
        m_tints[k] = confused && k >= 3 ? kTintDown : TintFor(amounts[k]);
        m_numbers[k].SetTint(m_tints[k]);
        m_numbers[k].SetValue(m_values[k]);
    }
    // The cost belongs to the leader's tactic, so it is read only when the unit changes. Callers
    // must therefore run this before they update m_lastUnit. A stored cost of 250 is shown as 25,
    // and a leader without tactic facts shows 0.
    if (m_lastUnit != &u) {
        TacticFacts f;
        m_values[6] = ReadTacticFacts(u.GetLeaderTactic(), &f) ? std::clamp(f.cost / 10, 0, kValueCap) : 0;
        m_numbers[6].SetValue(m_values[6]);
    }
}

// A field that was never created has no surface and is passed over.
void CBtlUnitFocusWindow::DrawText(CImageSprite& field, const char* text)
{
    CQorvuSurface* s = field.GetOwnSurface();
    if (s == nullptr) {
        return;
    }
    DrawTextSpecOnSurface(s, SpriteTextSpec{text, 0, 7, 0}, 1);
}

void CBtlUnitFocusWindow::ShowTacticAndSkills(const CUnitFormation& u)
{
    const int t = u.GetLeaderTactic();
    // A leader without a tactic shows none, not the tactic of the unit shown before.
    for (CImageSprite* field : {&m_tacticName, &m_tacticDescription}) {
        if (CQorvuSurface* s = field->GetOwnSurface()) {
            s->Clear();
        }
    }
    // The tactic number is added to the first picture of each series, so tactic 4 takes pictures
    // 2330 and 2397.
    if (t >= 0) {
        BlitImageToRect(Rect{0, 0, 76, 16}, kFirstTacticName + t, m_tacticName.GetOwnSurface(), BlitOp::Copy,
                        BlitFilter::None);
        BlitImageToRect(Rect{0, 0, 168, 32}, kFirstTacticDescription + t, m_tacticDescription.GetOwnSurface(),
                        BlitOp::Copy, BlitFilter::None);
    }
    for (int j = 0; j < kSkillIcons; ++j) {
        CQorvuSurface* s = m_skills[j].GetOwnSurface();
        if (s == nullptr) {
            continue;
        }
        s->Clear();
        const bool has = u.entry.IsBound() && u.entry.HasSkill(kFirstBattleSkill + j) != 0;
        // The pictures come in pairs, possessed first and lacking second: icon 3 uses 2312 when
        // the leader has skill 13 and 2313 when he does not.
        BlitImageToRect(Rect{0, 0, 36, 16}, kFirstSkillIcon + 2 * j + (has ? 0 : 1), s, BlitOp::Copy, BlitFilter::None);
    }
}

// In compact form the first skill row moves from 123 to 87 and the target name from 160 to 124,
// into the space of the hidden description.
void CBtlUnitFocusWindow::LayOut(int compact)
{
    const int up = compact != 0 ? 36 : 0;
    ShowPart(m_tacticDescription, compact == 0 && IsVisible());
    for (int j = 0; j < kSkillIcons; ++j) {
        m_skills[j].MoveXY(8 + 36 * (j % 5), (j < 5 ? 123 : 141) - up);
    }
    m_targetName.MoveXY(45, 160 - up);
}

void CBtlUnitFocusWindow::ShowUnit(CUnitFormation* unit, const FieldPoint& position, int compact)
{
    // Without a set-up card, a bound unit and a leader on record the call changes nothing, and
    // whatever was shown stays.
    if (m_allocator == nullptr || unit == nullptr || !unit->entry.IsBound() ||
        GetPerson(unit->GetLeaderPersonId()) == nullptr) {
        return;
    }
    CUnitFormation& u = *unit;
    m_compact = compact != 0 ? 1 : 0;
    // The sprite stays in its layer; only its picture changes.
    m_card.m_desc.source = m_compact != 0 ? m_compactCard : m_fullCard;
    const int h = m_compact != 0 ? kCompactHeight : kFullHeight;
    // The source rectangle and both sizes follow the chosen background, since the two differ in
    // height.
    m_card.SetSourceRect(Rect{0, 0, kWidth, h});
    m_card.ResizeWH(kWidth, h);
    ResizeWH(kWidth, h);
    // The view is made visible first because RefreshStatusIcons asks IsVisible before it shows an
    // icon.
    CView::SetVisible(1);
    RefreshStatusIcons(u);
    RefreshValues(u);
    if (m_lastUnit != unit) {
        ShowTacticAndSkills(u);
        DrawText(m_leaderName, GetUnitLeaderFullName(u.entry));
        // Set only after RefreshValues has compared it, otherwise the new unit's tactic cost would
        // be left out.
        m_lastUnit = unit;
        ++m_redraws;
    }
    // Checked apart from the unit, because a unit can change its target while it stays on the
    // card.
    if (u.target != m_lastTarget) {
        char text[64];
        FormatTargetName(u.target, text, sizeof(text));
        DrawText(m_targetName, text);
        m_lastTarget = u.target;
    }
    SetVisible(1);
    LayOut(m_compact);
    MoveXY(position.x, position.y);
}

// Shows or hides all the parts together, but keeps two exceptions: icons without a status stay
// hidden, and so does the description in compact form. Before Setup only the view's own flag
// changes.
void CBtlUnitFocusWindow::SetVisible(int flag)
{
    CView::SetVisible(flag);
    if (m_allocator == nullptr) {
        return;
    }
    ShowPart(m_card, flag != 0);
    for (int k = 0; k < kStatusIcons; ++k) {
        ShowPart(m_icons[k], flag != 0 && m_iconShown[k] != 0);
    }
    for (NumberDisplay& n : m_numbers) {
        n.shown = flag != 0 ? 1 : 0;
    }
    // The remembered unit is read again here, even when hiding, so it must still exist for as long
    // as m_lastUnit points to it.
    if (m_lastUnit != nullptr) {
        // Cleared for the refresh so the tactic cost is set too.
        CUnitFormation* last = m_lastUnit;
        m_lastUnit = nullptr;
        RefreshValues(*last);
        m_lastUnit = last;
    } else {
        for (NumberDisplay& n : m_numbers) {
            n.SetValue(0);
        }
    }
    ShowPart(m_tacticName, flag != 0);
    ShowPart(m_tacticDescription, flag != 0 && m_compact == 0);
    for (CImageSprite& s : m_skills) {
        ShowPart(s, flag != 0);
    }
    ShowPart(m_leaderName, flag != 0);
    ShowPart(m_targetName, flag != 0);
}
