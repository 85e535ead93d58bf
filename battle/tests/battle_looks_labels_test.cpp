// The units' labels over the drawn battle: their plates, faces, digits, pulses and places.
#include "battle/tests/battle_looks_fixture.h"

namespace {

// A unit the player no longer sees fades out over its ticks, its label with it; seen again, the
// unit fades back in and its label stands over the leader at once.
TEST_F(BattleLooksTest, AnUnseenUnitFadesOutAndItsLabelIsNotShown)
{
    ShowBattleHud(0);
    CentreOnUnit(0);
    RunFrames(20);
    const CUnitFormation& u = GetBattleUnitManager()->units[0];
    const CUnitLabel* label = GetUnitLabel(0);
    ASSERT_NE(label, nullptr);
    ASSERT_EQ(u.alpha, 255);
    ASSERT_TRUE(label->IsShown());
    BattleState* state = GetBattleState();
    const uint32_t view = state->viewMask;
    state->viewMask = 0;
    RunFrames(3);
    EXPECT_GT(u.alpha, 0) << "it fades, it does not vanish";
    EXPECT_LT(u.alpha, 255);
    EXPECT_TRUE(label->IsShown());
    EXPECT_EQ(label->GetTroopPlate().m_desc.alpha & 0xFFu, u.alpha) << "its label fades with it";
    RunFrames(20);
    EXPECT_EQ(u.alpha, 0);
    EXPECT_FALSE(label->IsShown());
    state->viewMask = view;
    RunFrames(3);
    EXPECT_GT(u.alpha, 0);
    ASSERT_TRUE(label->IsShown());
    EXPECT_EQ(label->GetPosition().x, label->GetTarget().x);
    EXPECT_EQ(label->GetPosition().y, label->GetTarget().y);
}

// Mode 0 hides every label at once and keeps it hidden over the frames; shown again, each stands
// where it belongs without gliding in.
TEST_F(BattleLooksTest, LabelModeZeroHidesEveryLabelUntilTheyAreShownAgain)
{
    ShowBattleHud(0);
    CentreOnUnit(0);
    RunFrames(20);
    const CUnitLabel* label = GetUnitLabel(0);
    ASSERT_NE(label, nullptr);
    ASSERT_TRUE(label->IsShown());
    SetAllUnitLabelModes(0);
    for (int slot = 0; slot < kBattleUnitSlots; ++slot) {
        if (const CUnitLabel* l = GetUnitLabel(slot)) {
            EXPECT_FALSE(l->IsShown()) << slot;
            EXPECT_FALSE(l->GetFace().IsVisible()) << slot;
            EXPECT_FALSE(l->GetDot(0).IsVisible()) << slot;
        }
    }
    const PicturePoint scroll = GetBattleMapView().scroll;
    SetCameraPosition(scroll.x + 60, scroll.y + 40); // the field moves on under the hidden labels
    RunFrames(5);
    EXPECT_FALSE(label->IsShown());
    EXPECT_FALSE(label->IsAimedShown());
    SetAllUnitLabelModes(1);
    RunFrames(1);
    ASSERT_TRUE(label->IsShown());
    EXPECT_EQ(label->GetPosition().x, label->GetTarget().x);
    EXPECT_EQ(label->GetPosition().y, label->GetTarget().y);
}

// While a tactic's effects play on its targets the field shows no labels and starts no status
// animations; both come back with the battle.
TEST_F(BattleLooksTest, TheLabelsStepAsideWhileATacticsEffectsPlay)
{
    const TestEffectPools effects;
    ASSERT_TRUE(effects.made);
    DirectionManager* manager = CreateDirections();
    ASSERT_NE(manager, nullptr);
    ASSERT_EQ(BindDirectionsToHeap(&m_heaps.map), 1);
    ShowBattleHud(0);
    CentreOnUnit(0);
    RunFrames(10);
    CUnitFormation& u = GetBattleUnitManager()->units[0];
    const CUnitLabel* label = GetUnitLabel(0);
    ASSERT_NE(label, nullptr);
    ASSERT_TRUE(label->IsShown());
    ASSERT_GE(u.GetLeaderTactic(), 0);
    InstallTestTactics();
    WriteTestTactic(u.GetLeaderTactic(), kTacticTargetSelf, 10, 100, 1000, 1);
    AddGauge(u.armyNumber, 120);
    ASSERT_EQ(PushDirection(manager, kDirectionSenpou, u.slot, 0, 0), 1);
    auto* cutIn = static_cast<CBtlDirectionSenpou*>(manager->directions[kDirectionSenpou]);
    ASSERT_EQ(cutIn->m_effectsStarted, 0) << "its target stands on screen";
    bool hidden = false;
    for (int t = 0; t < 8000 && AreDirectionsPending() != 0; t += 50) {
        RunDirections(50);
        UpdateBattleLooks();
        if (AreDirectionsPending() != 0 && cutIn->m_effectsStarted != 0) {
            EXPECT_EQ(label->GetMode(), 0) << t;
            EXPECT_FALSE(label->IsShown()) << t;
            EXPECT_NE(u.flags & kUnitNoStatusAnimation, 0u) << "no status animation starts meanwhile";
            hidden = true;
        }
    }
    EXPECT_TRUE(hidden);
    EXPECT_EQ(AreDirectionsPending(), 0);
    EXPECT_EQ(label->GetMode(), 1);
    EXPECT_EQ(u.flags & kUnitNoStatusAnimation, 0u);
    UpdateBattleLooks();
    EXPECT_TRUE(label->IsShown());
    ReleaseBattleScene();
    DestroyDirections();
}

// A leader of intelligence 100 wins back part of his tactic's cost when the cut-in applies it,
// and the raised-intelligence marker (10) rises over him; a leader without it shows no marker.
TEST_F(BattleLooksTest, ASharpMindsTacticShowsItsInsightMarkerOverTheLeader)
{
    const TestEffectPools effects;
    ASSERT_TRUE(effects.made);
    DirectionManager* manager = CreateDirections();
    ASSERT_NE(manager, nullptr);
    ASSERT_EQ(BindDirectionsToHeap(&m_heaps.map), 1);
    ShowBattleHud(0);
    CentreOnUnit(0);
    RunFrames(10);
    CUnitFormation& u = GetBattleUnitManager()->units[0];
    ASSERT_GE(u.GetLeaderTactic(), 0);
    InstallTestTactics();
    WriteTestTactic(u.GetLeaderTactic(), kTacticTargetSelf, 10, 100, 1000, 1); // it raises no figure
    Rect insight;
    const CQorvuSurface* sheet = FindImageRect(kFirstStatusMarkerImage + 10, &insight);
    ASSERT_NE(sheet, nullptr);
    const auto insightMarkers = [&] {
        int n = 0;
        const EffectPoolRecord& r = GetEffectPoolRecord();
        for (int pool = 0; pool < kEffectPoolCount; ++pool) {
            for (int i = 0; i < kEffectPoolSizes[pool]; ++i) {
                const CEffectAnime& e = r.pools[pool][i];
                const EffectFrame* f = e.m_kindRecord != nullptr ? e.m_kindRecord->frames : nullptr;
                n += e.m_active != 0 && e.m_picture == sheet && f != nullptr &&
                             f->x == float(insight.x) / float(sheet->Width()) &&
                             f->y == float(insight.y) / float(sheet->Height())
                         ? 1
                         : 0;
            }
        }
        return n;
    };
    for (const bool sharp : {false, true}) {
        AddGauge(u.armyNumber, 120);
        const int before = GetBattleState()->gauges[size_t(u.armyNumber)];
        u.abilityFlags = sharp ? u.abilityFlags | kAbilityIntelligence100 : u.abilityFlags & ~kAbilityIntelligence100;
        ASSERT_EQ(PushDirection(manager, kDirectionSenpou, u.slot, 0, 0), 1);
        for (int t = 0; t < 8000 && AreDirectionsPending() != 0; t += 50) {
            RunDirections(50);
            UpdateBattleLooks();
        }
        ASSERT_EQ(AreDirectionsPending(), 0);
        EXPECT_EQ(insightMarkers(), sharp ? 1 : 0) << sharp;
        EXPECT_EQ(GetBattleState()->gauges[size_t(u.armyNumber)], before - 10 + (sharp ? GetAdjustParamValue(159) : 0))
            << sharp;
    }
    // It waits its turn in the unit's queue, then shows at the label + (18, 12).
    const CUnitLabel* label = GetUnitLabel(0);
    ASSERT_NE(label, nullptr);
    RunFrames(1);
    bool shown = false;
    const EffectPoolRecord& r = GetEffectPoolRecord();
    for (int pool = 0; pool < kEffectPoolCount; ++pool) {
        for (int i = 0; i < kEffectPoolSizes[pool]; ++i) {
            const CEffectAnime& e = r.pools[pool][i];
            if (e.m_active != 0 && e.m_picture == sheet && e.IsVisible()) {
                EXPECT_EQ(e.m_x, label->GetPosition().x + 18);
                shown = true;
            }
        }
    }
    EXPECT_TRUE(shown);
    ReleaseBattleScene();
    DestroyDirections();
}

// The cut-in plays its effects when a target's leader stands on screen, wherever the rest of his
// unit is.
TEST_F(BattleLooksTest, TheCutInLooksForItsTargetsLeadersOnScreen)
{
    DirectionManager* manager = CreateDirections();
    ASSERT_NE(manager, nullptr);
    ASSERT_EQ(BindDirectionsToHeap(&m_heaps.map), 1);
    ShowBattleHud(0);
    CentreOnUnit(0);
    RunFrames(4);
    CUnitFormation& u = GetBattleUnitManager()->units[0];
    ASSERT_NE(u.leaderSoldier, nullptr);
    InstallTestTactics();
    WriteTestTactic(u.GetLeaderTactic(), kTacticTargetSelf, 10, 100, 1000, 1);
    auto* cutIn = static_cast<CBtlDirectionSenpou*>(manager->directions[kDirectionSenpou]);
    const BattlePoint unitAt = u.position, leaderAt = u.leaderSoldier->position;
    // Thirty cells off: beyond the screen's edge, still on the field.
    const int off = (unitAt.x < 64 * 50 * 1024 ? 1 : -1) * 30 * 50 * 1024;
    const BattlePoint far{unitAt.x + off, unitAt.y};
    const FieldPoint farOnScreen = BattlePosToScreen(far).point;
    ASSERT_TRUE(farOnScreen.x < 0 || farOnScreen.x >= m_display->GetScreenWidth()) << farOnScreen.x;
    struct Case {
        bool unitFar, leaderFar;
        int32_t effectsStarted;
    };
    for (const Case c : {Case{true, false, 0}, Case{false, true, 1}}) {
        u.position = c.unitFar ? far : unitAt;
        u.leaderSoldier->position = c.leaderFar ? far : leaderAt;
        AddGauge(u.armyNumber, 120);
        ASSERT_EQ(PushDirection(manager, kDirectionSenpou, u.slot, 0, 0), 1);
        RunDirections(0); // it starts
        ASSERT_EQ(GetRunningDirectionKind(), kDirectionSenpou);
        EXPECT_EQ(cutIn->m_presentable, 1);
        EXPECT_EQ(cutIn->m_effectsStarted, c.effectsStarted) << c.unitFar;
        u.position = unitAt;
        u.leaderSoldier->position = leaderAt;
        for (int t = 0; t < 8000 && AreDirectionsPending() != 0; t += 50) {
            RunDirections(50);
        }
    }
    ReleaseBattleScene();
    DestroyDirections();
}

// The hovered (focused) unit's label is drawn over the others, every piece of it; it goes back
// among them when the cursor leaves.
TEST_F(BattleLooksTest, TheFocusedUnitsLabelIsDrawnOverTheOthers)
{
    ShowBattleHud(0);
    CentreOnUnit(0);
    RunFrames(10);
    BattleUnitManager* m = GetBattleUnitManager();
    const CUnitLabel* a = GetUnitLabel(0);
    const CUnitLabel* b = GetUnitLabel(1);
    ASSERT_TRUE(a != nullptr && b != nullptr);
    ASSERT_TRUE(a->IsShown() && b->IsShown());
    const auto lowest = [](const CUnitLabel& l) {
        return std::min({l.GetSelectionFrame().m_priority, l.GetTroopPlate().m_priority, l.GetFace().m_priority});
    };
    const auto highest = [](const CUnitLabel& l) {
        return std::max({l.GetSelectionFrame().m_priority, l.GetTroopPlate().m_priority, l.GetFace().m_priority,
                         l.GetTacticHighlight().m_priority});
    };
    EXPECT_EQ(lowest(*a), lowest(*b)) << "side by side, none over another";
    m->hoveredUnit = &m->units[1];
    RunFrames(1);
    EXPECT_TRUE(b->IsOnTop());
    EXPECT_FALSE(a->IsOnTop());
    EXPECT_GT(lowest(*b), highest(*a)) << "the whole focused label over the other";
    m->hoveredUnit = nullptr;
    RunFrames(1);
    EXPECT_FALSE(b->IsOnTop());
    EXPECT_EQ(lowest(*a), lowest(*b));
}

// What a unit does, as the battle windows show it: what it fights first (a camp or a gate by
// whether the player commands its side), then a leader alone, back in the camp, on the move, set
// upon while it waits; nothing else shows a picture.
TEST_F(BattleLooksTest, TheStatusIconTellsWhatAUnitDoes)
{
    BattleUnitManager* m = GetBattleUnitManager();
    CUnitFormation& u = m->units[0];
    CUnitFormation& foe = m->units[16];
    IBtlFocusableObj* camp = GetBattleField().GetHeadquartersObject(1);
    ASSERT_NE(camp, nullptr);
    BattleState* state = GetBattleState();
    const uint8_t commanded = state->playerSideMask;
    const uint32_t flags = u.flags;
    const int troops = u.troops;
    struct Case {
        const char* what;
        int push;                 // an action state pushed, or -1
        IBtlFocusableObj* fought; // what it fights
        bool commandedSide, leaderOnly, moving, setUpon;
        int image;
    } const cases[] = {
        {"nothing to tell", -1, nullptr, true, false, false, false, -1},
        {"attacking the enemy camp", kActionAttackObjectOrder, camp, true, false, false, false, 2712},
        {"the same for a side the player does not command", kActionAttackObjectOrder, camp, false, false, false, false,
         2716},
        {"fighting a unit, moving too", kActionFightUnit, &foe, true, false, true, false, 2723},
        {"a leader alone", -1, nullptr, true, true, true, false, 2720},
        {"back in the camp", kActionWithdrawn, nullptr, true, false, true, false, 2714},
        {"on the move", -1, nullptr, true, false, true, true, 2718},
        {"set upon while it waits", -1, nullptr, true, false, false, true, 2715},
    };
    for (const Case& c : cases) {
        state->playerSideMask =
            c.commandedSide ? uint8_t(commanded | (1u << (u.side & 1))) : uint8_t(commanded & ~(1u << (u.side & 1)));
        u.flags = (flags & ~uint32_t(kUnitMoving)) | (c.moving ? uint32_t(kUnitMoving) : 0u);
        u.troops = c.leaderOnly ? 0 : troops;
        u.flags = c.leaderOnly ? (u.flags | kUnitLeaderOnly) : (u.flags & ~uint32_t(kUnitLeaderOnly));
        if (c.push >= 0) {
            u.actionStates.Push(c.push, nullptr, nullptr, c.fought);
        }
        if (c.setUpon) {
            u.attackers.Add(&foe, 0, false);
        }
        EXPECT_EQ(UnitStatusIconImage(u), c.image) << c.what;
        if (c.push >= 0) {
            u.actionStates.Pop();
        }
        u.attackers.Clear();
    }
    state->playerSideMask = commanded;
    u.flags = flags;
    u.troops = troops;
}

// A label is picked by its plate while it is shown, and not once it is hidden.
TEST_F(BattleLooksTest, ALabelIsPickedByItsPlateWhileShown)
{
    ShowBattleHud(0);
    CentreOnUnit(0);
    RunFrames(4);
    const CUnitLabel* label = GetUnitLabel(0);
    ASSERT_NE(label, nullptr);
    ASSERT_TRUE(label->IsShown());
    const FieldPoint at = label->GetPosition();
    const FieldPoint corner{at.x - 30, at.y + 10};
    struct Case {
        FieldPoint p;
        bool on;
    } const points[] = {{corner, true},
                        {{corner.x + kLabelWidth - 1, corner.y + kLabelHeight - 1}, true},
                        {{corner.x - 1, corner.y}, false},
                        {{corner.x, corner.y - 1}, false},
                        {{corner.x + kLabelWidth, corner.y}, false},
                        {{corner.x, corner.y + kLabelHeight}, false}};
    for (const Case& c : points) {
        EXPECT_EQ(IsPointOnUnitLabel(c.p, *label), c.on) << c.p.x - corner.x << "," << c.p.y - corner.y;
    }
    EXPECT_TRUE(DoesRectMeetUnitLabel(*label, Rect{corner.x - 10, corner.y - 10, 11, 11}));
    EXPECT_FALSE(DoesRectMeetUnitLabel(*label, Rect{corner.x - 10, corner.y - 10, 10, 10}));
    const PicturePoint scroll = GetBattleMapView().scroll;
    SetCameraPosition(scroll.x + 2000, scroll.y);
    RunFrames(1);
    ASSERT_FALSE(label->IsShown());
    const FieldPoint gone = label->GetPosition();
    EXPECT_FALSE(IsPointOnUnitLabel(FieldPoint{gone.x, gone.y + 20}, *label));
    EXPECT_FALSE(DoesRectMeetUnitLabel(*label, label->GetPlateRect()));
}

} // namespace

namespace {

// The label carries the leader's framed face, the troops' band (a leader alone: the morale seal) and,
// while the unit is selected, the selection frame round the face.
TEST_F(BattleLooksTest, TheLabelShowsTheFramedFaceTheNumberPlatesAndTheSelectionFrame)
{
    CentreOnUnit(0);
    RunFrames(40);
    CUnitFormation& u = GetBattleUnitManager()->units[0];
    const CUnitLabel* label = GetUnitLabel(0);
    ASSERT_NE(label, nullptr);
    ASSERT_TRUE(label->IsShown());
    const Rect plate = label->GetPlateRect();

    const CImageSprite& face = label->GetFace();
    ASSERT_TRUE(face.IsVisible());
    ASSERT_NE(face.GetOwnSurface(), nullptr);
    EXPECT_EQ(face.m_w, kLabelFaceSize);
    EXPECT_EQ(face.m_h, kLabelFaceSize);
    EXPECT_TRUE(face.m_x >= plate.x && face.m_x + face.m_w <= plate.x + plate.w);
    const CQorvuSurface* icon = face.GetOwnSurface();
    const uint32_t rim = icon->Pixels()[1 * icon->Pitch() + 16];
    const uint32_t inside = icon->Pixels()[16 * icon->Pitch() + 16];
    for (int shift : {0, 8, 16}) { // the frame picture's rim colour, within the blend's rounding
        EXPECT_LE(std::abs(int((rim >> shift) & 0xFFu) - int((0xC8A060u >> shift) & 0xFFu)), 2) << shift;
    }
    EXPECT_EQ(inside, kFaceColour) << "the leader's face inside it";

    const CImageSprite& mark = label->GetTroopPlate();
    EXPECT_TRUE(mark.IsVisible());
    EXPECT_EQ(mark.m_desc.srcW, 20);
    EXPECT_EQ(mark.m_desc.srcH, 16);
    EXPECT_TRUE(mark.m_x >= plate.x && mark.m_x + mark.m_w <= plate.x + plate.w);
    EXPECT_FALSE(label->GetMoralePlate().IsVisible());
    EXPECT_FALSE(label->GetSelectionFrame().IsVisible());

    u.interfaceFlags |= kUiSelected;
    RunFrames(1);
    const CImageSprite& frame = label->GetSelectionFrame();
    EXPECT_TRUE(frame.IsVisible());
    EXPECT_EQ(frame.m_w, 64);
    EXPECT_EQ(frame.m_h, 64);
    EXPECT_EQ(frame.m_x + frame.m_w / 2, face.m_x + face.m_w / 2) << "centred on the face";
    EXPECT_EQ(frame.m_y + frame.m_h / 2, face.m_y + face.m_h / 2);
    EXPECT_EQ(frame.m_desc.tint, 0x40AFAFAFu);
    u.interfaceFlags &= ~uint32_t(kUiSelected);
    // The target of the focused unit is framed too, more dimly.
    u.flags |= 0x10000u;
    RunFrames(1);
    EXPECT_TRUE(frame.IsVisible());
    EXPECT_EQ(frame.m_desc.tint, 0x407F7F7Fu);
    u.flags &= ~0x10000u;
    RunFrames(1);
    EXPECT_FALSE(frame.IsVisible());

    // Heavy losses (the next loss sample decides it again): the face blinks between its plain
    // and its reddened look with the labels' quick blink.
    EXPECT_EQ(face.m_desc.srcX, 0);
    CUnitLabel* shown = const_cast<CUnitLabel*>(label);
    u.wavering = 1;
    for (int rising : {1, 0, 1}) {
        GetLabelBlinkPulse().rising = rising;
        shown->Show();
        EXPECT_EQ(face.m_desc.srcX, rising != 0 ? kLabelFaceSize : 0) << rising;
        EXPECT_EQ(face.m_desc.srcW, kLabelFaceSize);
    }
    // The blink steps with every frame (400 ms each way), and the face blinks with it.
    int looks[2] = {};
    for (int frame = 0; frame < 60; ++frame) {
        StepLabelPulse(50);
        shown->Show();
        ++looks[face.m_desc.srcX == kLabelFaceSize ? 1 : 0];
    }
    EXPECT_GT(looks[0], 20);
    EXPECT_GT(looks[1], 20);
    u.wavering = 0;
    shown->Show();
    EXPECT_EQ(face.m_desc.srcX, 0);

    // A unit whose troops are gone is left with its leader alone.
    u.troops = 0;
    RunFrames(20);
    ASSERT_TRUE(u.IsLeaderOnly());
    EXPECT_FALSE(label->GetSelectionFrame().IsVisible());
    EXPECT_FALSE(label->GetTroopPlate().IsVisible());
    EXPECT_TRUE(label->GetMoralePlate().IsVisible());
    EXPECT_EQ(label->GetMoralePlate().m_w, 32);
    EXPECT_EQ(face.m_desc.srcX, 2 * kLabelFaceSize) << "a leader alone shows his face darkened";
    const uint32_t dark = icon->Pixels()[16 * icon->Pitch() + 2 * kLabelFaceSize + 16];
    EXPECT_LT(dark & 0xFFu, kFaceColour & 0xFFu);
}

// The plate's pieces stand where the label puts them, from its position: the plate at (-30, 10),
// the face in its well, the type icon at (7, 20), the troops at (28, 23) and a leader alone's
// morale at (48, 23), each over its number plate; both numbers end at one place inside the plate.
TEST_F(BattleLooksTest, ThePlatesPiecesStandAtTheirPlacesFromTheLabel)
{
    ShowBattleHud(0);
    CentreOnUnit(0);
    RunFrames(40);
    CUnitFormation& u = GetBattleUnitManager()->units[0];
    CUnitLabel* label = const_cast<CUnitLabel*>(GetUnitLabel(0));
    ASSERT_NE(label, nullptr);
    ASSERT_TRUE(label->IsShown());
    const FieldPoint at = label->GetPosition();
    struct Piece {
        const char* name;
        const CQorvuSprite* sprite;
        Rect place; // from the label's position
    };
    auto expectPieces = [&](std::initializer_list<Piece> pieces) {
        for (const Piece& p : pieces) {
            EXPECT_TRUE(p.sprite->IsVisible()) << p.name;
            EXPECT_EQ(p.sprite->m_x - at.x, p.place.x) << p.name;
            EXPECT_EQ(p.sprite->m_y - at.y, p.place.y) << p.name;
            EXPECT_EQ(p.sprite->m_w, p.place.w) << p.name;
            EXPECT_EQ(p.sprite->m_h, p.place.h) << p.name;
        }
    };
    expectPieces({{"plate", &label->GetPlate(), {-30, 10, kLabelWidth, kLabelHeight}},
                  {"face", &label->GetFace(), {-26, 14, kLabelFaceSize, kLabelFaceSize}},
                  {"type icon", &label->GetTypeIcon(), {7, 20, 20, 20}},
                  {"troop plate", &label->GetTroopPlate(), {28, 23, 48, 16}}});
    const NumberDisplay& troops = label->GetTroopNumber();
    EXPECT_EQ(troops.digitCount, 5);
    EXPECT_EQ(troops.x - at.x, 28);
    EXPECT_EQ(troops.y - at.y, 23);
    EXPECT_EQ(DigitsRightEdge(troops) - at.x, 75) << "flush right, inside the plate's right edge (76)";
    EXPECT_FALSE(label->GetMoralePlate().IsVisible());

    u.flags |= kUnitLeaderOnly;
    label->Show();
    expectPieces({{"plate", &label->GetPlate(), {-30, 10, kLabelWidth, kLabelHeight}},
                  {"type icon", &label->GetTypeIcon(), {7, 20, 20, 20}},
                  {"morale plate", &label->GetMoralePlate(), {44, 14, 32, 32}}});
    const NumberDisplay& morale = label->GetMoraleNumber();
    EXPECT_EQ(morale.digitCount, 3);
    EXPECT_EQ(morale.x - at.x, 48);
    EXPECT_EQ(morale.y - at.y, 23);
    EXPECT_EQ(DigitsRightEdge(morale), DigitsRightEdge(troops)) << "both numbers end at one place";
    EXPECT_FALSE(label->GetTroopPlate().IsVisible());
    u.flags &= ~uint32_t(kUnitLeaderOnly);

    // The plate picture gives the dotted line a pale dot, which the side's colour tints.
    const CQorvuSprite& dot = label->GetDot(0);
    ASSERT_NE(dot.m_desc.source, nullptr);
    const uint32_t pixel = dot.m_desc.source->Pixels()[dot.m_desc.srcY * dot.m_desc.source->Pitch() + dot.m_desc.srcX];
    EXPECT_EQ(pixel >> 24, 0xFFu);
    EXPECT_GE(std::min({(pixel >> 16) & 0xFFu, (pixel >> 8) & 0xFFu, pixel & 0xFFu}), 0xC0u) << std::hex << pixel;
}

// The plate shows the troops in five digits, red below a quarter of the unit's most; a leader alone
// shows his morale in tenths (never below 1) in three digits instead; a hidden label shows neither.
TEST_F(BattleLooksTest, ThePlateShowsTheTroopsOrALeaderAlonesMoraleInDigits)
{
    ShowBattleHud(0);
    CentreOnUnit(0);
    RunFrames(40);
    CUnitFormation& u = GetBattleUnitManager()->units[0];
    CUnitLabel* label = const_cast<CUnitLabel*>(GetUnitLabel(0));
    ASSERT_NE(label, nullptr);
    ASSERT_TRUE(label->IsShown());
    EXPECT_EQ(DigitsShown(label->GetTroopNumber()), std::to_string(u.troops));
    EXPECT_EQ(DigitsShown(label->GetMoraleNumber()), "");
    struct Case {
        bool alone;
        int troops, maximum, morale;
        const char* troopDigits;
        const char* moraleDigits;
        bool red;
    };
    constexpr Case kCases[] = {
        {false, 6000, 6000, 500, "6000", "", false}, {false, 1500, 6000, 500, "1500", "", false},
        {false, 1499, 6000, 500, "1499", "", true},  {false, 12345, 20000, 500, "12345", "", false},
        {false, 7, 6000, 500, "7", "", true},        {true, 0, 6000, 999, "", "99", false},
        {true, 0, 6000, 1000, "", "100", false},     {true, 0, 6000, 5, "", "1", false},
        {false, 6000, 6000, 500, "6000", "", false}, // and back
    };
    const uint32_t flags = u.flags;
    const int maximum = u.maximumTroops;
    for (const Case& c : kCases) {
        u.flags = c.alone ? flags | kUnitLeaderOnly : flags & ~uint32_t(kUnitLeaderOnly);
        u.troops = c.troops;
        u.maximumTroops = c.maximum;
        u.morale = c.morale;
        label->Show();
        EXPECT_EQ(DigitsShown(label->GetTroopNumber()), c.troopDigits) << c.troops;
        EXPECT_EQ(DigitsShown(label->GetMoraleNumber()), c.moraleDigits) << c.morale;
        EXPECT_EQ(label->GetShownNumber(), c.alone ? std::max(1, c.morale / 10) : c.troops);
        const NumberDisplay& shown = c.alone ? label->GetMoraleNumber() : label->GetTroopNumber();
        EXPECT_EQ(shown.digitSprites[shown.digitCount - 1].m_desc.tint, c.red ? 0x40402D2Du : 0x40404040u)
            << c.troops << "/" << c.maximum;
    }
    u.maximumTroops = maximum;
    SetUnitLabelMode(label, 0);
    EXPECT_EQ(DigitsShown(label->GetTroopNumber()), "");
    EXPECT_EQ(DigitsShown(label->GetMoraleNumber()), "");
    SetUnitLabelMode(label, 1);
    RunFrames(1);
    EXPECT_EQ(DigitsShown(label->GetTroopNumber()), std::to_string(u.troops));
}

// With the label display off a label stands 20 pixels higher over its leader; quick, it glides 95
// percent of its way in a long frame instead of 92. The machine's settings name it for a battle.
TEST_F(BattleLooksTest, TheLabelDisplayRaisesTheLabelsOrQuickensTheirGlide)
{
    ShowBattleHud(0);
    CentreOnUnit(0);
    RunFrames(4);
    CUnitLabel* label = const_cast<CUnitLabel*>(GetUnitLabel(0));
    ASSERT_NE(label, nullptr);
    ASSERT_TRUE(label->IsShown());
    // Without a tick the leaders stand still while the looks are stepped.
    const FieldPoint normal = label->GetTarget();
    SetLabelDisplaySetting(kLabelDisplayOff);
    UpdateBattleLooks();
    EXPECT_EQ(label->GetTarget().x, normal.x);
    EXPECT_EQ(label->GetTarget().y, normal.y - 20);
    for (int setting : {kLabelDisplayNormal, kLabelDisplayQuick}) {
        SetLabelDisplaySetting(setting);
        for (int i = 0; i < 12; ++i) {
            UpdateBattleLooks();
        }
        const FieldPoint at = label->GetPosition();
        EXPECT_EQ(at.y, normal.y) << setting;
        label->MoveTo(FieldPoint{at.x, at.y - 100});
        label->Glide(false, 500);
        EXPECT_EQ(label->GetPosition().y, at.y - (setting == kLabelDisplayQuick ? 95 : 92)) << setting;
    }
    SetLabelDisplaySetting(kLabelDisplayNormal);

    // A settings folder of its own: the same binary may run beside this one.
    const fs::path config =
        fs::path(testing::TempDir()) / ("qorvu-label-display-" + std::to_string(std::random_device{}()));
    fs::create_directories(config);
    const char* before = std::getenv("QORVU_CONFIG_DIR");
    const std::string oldConfig = before != nullptr ? before : "";
    ASSERT_EQ(setenv("QORVU_CONFIG_DIR", config.c_str(), 1), 0);
    ASSERT_EQ(SetRegistryDword(kLabelDisplayValue, kLabelDisplayQuick), 1);
    CreateBattleLooks(&m_heaps.map);
    EXPECT_EQ(GetLabelDisplaySetting(), kLabelDisplayQuick);
    ASSERT_EQ(SetRegistryDword(kLabelDisplayValue, 9), 1);
    CreateBattleLooks(&m_heaps.map);
    EXPECT_EQ(GetLabelDisplaySetting(), kLabelDisplayNormal) << "an unknown value is taken as normal";
    if (before != nullptr) {
        setenv("QORVU_CONFIG_DIR", oldConfig.c_str(), 1);
    } else {
        unsetenv("QORVU_CONFIG_DIR");
    }
    fs::remove_all(config);
    SetLabelDisplaySetting(kLabelDisplayNormal);
}

// Labels standing level are moved apart in the units' order, those of leaders alone last: of two
// labels at one height the first in that order gives way, standing above the other.
TEST_F(BattleLooksTest, LeadersAloneComeLastWhenLabelsAreMovedApart)
{
    ShowBattleHud(0);
    CentreOnUnit(0);
    RunFrames(40);
    BattleUnitManager* m = GetBattleUnitManager();
    CUnitFormation& first = m->units[0];
    CUnitFormation& second = m->units[1];
    ASSERT_NE(first.leaderSoldier, nullptr);
    ASSERT_NE(second.leaderSoldier, nullptr);
    const CUnitLabel* a = GetUnitLabel(0);
    const CUnitLabel* b = GetUnitLabel(1);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // The second leader stands where the first does, so their labels are aimed at one height; no
    // unit is focused (its label would be passed by the others).
    m->hoveredUnit = nullptr;
    auto leaderAnchor = [](int slot) {
        const CUnitFormation& u = GetBattleUnitManager()->units[slot];
        for (int i = 0; i < GetSoldierFiguresCount(slot); ++i) {
            if (GetSoldierFigures(slot, i)->GetSoldier() == u.leaderSoldier) {
                return GetSoldierFigures(slot, i)->Figure(0).anchor;
            }
        }
        return FieldPoint{-1, -1};
    };
    for (bool firstAlone : {false, true}) {
        first.flags = firstAlone ? first.flags | kUnitLeaderOnly : first.flags & ~uint32_t(kUnitLeaderOnly);
        // The figures of the two kinds stand a little apart on one spot: the second leader is
        // nudged up or down the field until his figure stands level with the first's.
        const BattlePoint spot = first.leaderSoldier->position;
        bool level = false;
        for (int nudge = -32768; nudge <= 32768 && !level; nudge += 64) {
            second.leaderSoldier->position = BattlePoint{spot.x, spot.y + nudge};
            second.leaderSoldier->previousPosition = second.leaderSoldier->position;
            UpdateBattleLooks();
            level = leaderAnchor(1).y == leaderAnchor(0).y;
        }
        ASSERT_TRUE(level);
        ASSERT_TRUE(a->IsAimedShown());
        ASSERT_TRUE(b->IsAimedShown());
        const CUnitLabel* gives = firstAlone ? b : a;
        const CUnitLabel* stays = firstAlone ? a : b;
        EXPECT_EQ(gives->GetTarget().y, stays->GetTarget().y - kLabelHeight - 2) << firstAlone;
    }
    first.flags &= ~uint32_t(kUnitLeaderOnly);
}

} // namespace

namespace {

// The core of each plate (16 pixels in from each edge) is kept clear of the other plates.
bool PlatesClear(const std::vector<FieldPoint>& p)
{
    for (size_t l = 0; l < p.size(); ++l) {
        for (size_t m = 0; m < p.size(); ++m) {
            const int ax = p[l].x - 30, ay = p[l].y + 10;
            const int bx = p[m].x - 30 + 16, by = p[m].y + 10 + 16;
            if (l != m && ax < bx + kLabelWidth - 32 && bx < ax + kLabelWidth && ay < by + kLabelHeight - 32 &&
                by < ay + kLabelHeight) {
                return false;
            }
        }
    }
    return true;
}

TEST(UnitLabels, LabelsStandingOnOneAnotherAreMovedApart)
{
    struct Case {
        const char* what;
        std::vector<FieldPoint> at;
        int moves;
    };
    const Case kCases[] = {
        {"far apart", {{100, 100}, {300, 100}}, 0},
        {"touching at the ends only", {{100, 100}, {200, 100}}, 0},
        {"one a little lower", {{100, 100}, {110, 110}}, 1},
        {"on the same spot", {{100, 100}, {100, 100}}, 1},
        {"three on one spot", {{100, 100}, {100, 100}, {100, 100}}, 3},
    };
    for (const Case& c : kCases) {
        std::vector<FieldPoint> p = c.at;
        const int moves = ResolveLabelOverlaps(p.data(), int(p.size()));
        EXPECT_EQ(moves, c.moves) << c.what;
        EXPECT_TRUE(PlatesClear(p)) << c.what;
        for (size_t i = 0; i < p.size(); ++i) {
            EXPECT_EQ(p[i].x, c.at[i].x) << c.what << ": labels move up or down only";
        }
    }
    // A crowd with no room between its plates gives up after 256 moves.
    std::vector<FieldPoint> crowd = {{100, 100}, {104, 102}, {98, 97}, {101, 100}, {120, 105}};
    EXPECT_LE(ResolveLabelOverlaps(crowd.data(), int(crowd.size())), 256);
    // The higher of two goes over the other, clear of it by two pixels.
    std::vector<FieldPoint> two = {{100, 110}, {100, 100}};
    ResolveLabelOverlaps(two.data(), 2);
    EXPECT_EQ(two[0].y, 110);
    EXPECT_EQ(two[1].y, 110 - kLabelHeight - 2);
}

// A label hanging below its leader is pushed further down, one hanging above further up; no label
// keeps off the focused unit's, and every label keeps off the cores of the shown windows.
TEST(UnitLabels, OverlapsFollowTheLabelsDirectionSkipTheFocusedOneAndKeepOffWindows)
{
    struct Case {
        const char* what;
        std::vector<FieldPoint> at;
        std::vector<bool> down;
        int ignored;
        std::vector<Rect> windows;
        std::vector<int> y; // where each stands after
    };
    const Case kCases[] = {
        {"above: the first goes over", {{100, 100}, {100, 100}}, {false, false}, -1, {}, {58, 100}},
        {"below and no higher: under", {{100, 100}, {100, 100}}, {true, false}, -1, {}, {126, 100}},
        {"below but higher: still over", {{100, 90}, {100, 100}}, {true, false}, -1, {}, {58, 100}},
        {"the focused one is not kept off", {{100, 100}, {100, 100}}, {false, false}, 0, {}, {58, 100}},
        {"the focused one keeps off the rest", {{100, 100}, {100, 100}}, {false, false}, 1, {}, {100, 58}},
        {"a window: over it", {{100, 100}}, {false}, -1, {{40, 100, 200, 100}}, {48}},
        {"a window, hanging below: under it", {{100, 120}}, {true}, -1, {{40, 100, 200, 100}}, {176}},
        {"a window at the top: under it, on screen", {{100, 20}}, {false}, -1, {{40, 0, 200, 100}}, {76}},
        {"a window's rim may be overlapped", {{100, 100}}, {false}, -1, {{40, 144, 200, 100}}, {100}},
        {"a hidden window (no size) is no obstacle", {{100, 100}}, {false}, -1, {{40, 100, 0, 0}}, {100}},
    };
    for (const Case& c : kCases) {
        std::vector<FieldPoint> p = c.at;
        std::unique_ptr<bool[]> down(new bool[c.down.size()]);
        std::copy(c.down.begin(), c.down.end(), down.get());
        ResolveLabelOverlaps(p.data(), int(p.size()), down.get(), c.ignored, c.windows.data(), int(c.windows.size()));
        for (size_t i = 0; i < p.size(); ++i) {
            EXPECT_EQ(p[i].y, c.y[i]) << c.what << ": label " << i;
            EXPECT_EQ(p[i].x, c.at[i].x) << c.what;
            for (const Rect& w : c.windows) {
                const Rect plate{p[i].x - 30, p[i].y + 10, kLabelWidth, kLabelHeight};
                const Rect core{w.x + 16, w.y + 16, w.w - 32, w.h - 32};
                EXPECT_FALSE(core.w > 0 && core.h > 0 && plate.x < core.x + core.w && core.x < plate.x + plate.w &&
                             plate.y < core.y + core.h && core.y < plate.y + plate.h)
                    << c.what;
            }
        }
    }
    // Hemmed in between a window and a crowd it gives up after 256 moves.
    std::vector<FieldPoint> crowd = {{100, 100}, {100, 100}, {100, 60}};
    const Rect wall{0, 0, 400, 400};
    EXPECT_LE(ResolveLabelOverlaps(crowd.data(), 3, nullptr, -1, &wall, 1), 256);
}

// The gauges over the camps and gates are kept clear whole, 2 pixels off: a gauge is too low to
// have a core, and a plate over its bar hides its number.
TEST(UnitLabels, LabelsKeepClearOfTheGaugesWhole)
{
    struct Case {
        const char* what;
        std::vector<FieldPoint> at;
        std::vector<bool> down;
        std::vector<Rect> gauges;
        std::vector<int> y; // where each stands after
    };
    const Rect gauge{40, 100, 120, 22}; // a camp's at (100, 246)
    const Case kCases[] = {
        {"over a gauge", {{100, 80}}, {false}, {gauge}, {48}},
        {"hanging below, no higher: under it", {{100, 95}}, {true}, {gauge}, {114}},
        {"overlapping it by 5 pixels: over it", {{100, 55}}, {false}, {gauge}, {48}},
        {"ending on its top edge: as it was", {{100, 50}}, {false}, {gauge}, {50}},
        {"beside it", {{236, 80}}, {false}, {gauge}, {80}},
        {"at the screen's top: under it", {{100, 10}}, {false}, {{40, 20, 120, 22}}, {34}},
        {"two over a gauge stack up", {{100, 80}, {110, 85}}, {false, false}, {gauge}, {6, 48}},
        {"a hidden gauge (no size) is no obstacle", {{100, 80}}, {false}, {{40, 100, 0, 0}}, {80}},
    };
    for (const Case& c : kCases) {
        std::vector<FieldPoint> p = c.at;
        std::unique_ptr<bool[]> down(new bool[c.down.size()]);
        std::copy(c.down.begin(), c.down.end(), down.get());
        ResolveLabelOverlaps(p.data(), int(p.size()), down.get(), -1, nullptr, 0, c.gauges.data(),
                             int(c.gauges.size()));
        for (size_t i = 0; i < p.size(); ++i) {
            EXPECT_EQ(p[i].y, c.y[i]) << c.what << ": label " << i;
            EXPECT_EQ(p[i].x, c.at[i].x) << c.what;
            const Rect plate{p[i].x - 30, p[i].y + 10, kLabelWidth, kLabelHeight};
            for (const Rect& g : c.gauges) {
                EXPECT_FALSE(g.w > 0 && g.h > 0 && plate.x < g.x + g.w && g.x < plate.x + plate.w &&
                             plate.y < g.y + g.h && g.y < plate.y + plate.h)
                    << c.what;
            }
        }
    }
    // The same rectangle as a window lets a plate overlap its rim.
    std::vector<FieldPoint> rim = {{100, 55}};
    ResolveLabelOverlaps(rim.data(), 1, nullptr, -1, &gauge, 1);
    EXPECT_EQ(rim[0].y, 55);
}

TEST(UnitLabels, TroopsOrALeaderAlonesMoraleInTenths)
{
    struct Case {
        bool leaderOnly;
        int troops, morale, shown;
    };
    constexpr Case kCases[] = {
        {false, 4000, 500, 4000}, {false, 0, 500, 0}, {true, 0, 999, 99}, {true, 0, 5, 1}, // never below 1
    };
    for (const Case& c : kCases) {
        auto u = std::make_unique<CUnitFormation>();
        u->flags = c.leaderOnly ? uint32_t(kUnitLeaderOnly) : 0u;
        u->troops = c.troops;
        u->morale = c.morale;
        EXPECT_EQ(UnitLabelNumber(*u), c.shown) << c.troops << " " << c.morale;
    }
}

// The labels' pulses rise by the frame time to their tops (1000, and 400 for the quick blink), turn
// and fall to 0, and rise again; a negative frame time steps nothing; a new battle starts them over.
TEST(UnitLabels, ThePulsesRiseToTheirTopsFallAndRiseAgain)
{
    InitLabelPulse();
    struct Step {
        int32_t time;
        int32_t pulse, pulseRising, blink, blinkRising;
    };
    constexpr Step kSteps[] = {
        {300, 300, 1, 300, 1}, {150, 450, 1, 400, 0},  {350, 800, 1, 50, 0},
        {100, 900, 1, 0, 1},   {100, 1000, 0, 100, 1}, {-50, 1000, 0, 100, 1},
        {0, 1000, 0, 100, 1},  {1000, 0, 1, 400, 0},   {5000, 1000, 0, 0, 1},
    };
    for (const Step& s : kSteps) {
        StepLabelPulse(s.time);
        EXPECT_EQ(GetLabelPulse().value, s.pulse) << s.time;
        EXPECT_EQ(GetLabelPulse().rising, s.pulseRising) << s.time;
        EXPECT_EQ(GetLabelBlinkPulse().value, s.blink) << s.time;
        EXPECT_EQ(GetLabelBlinkPulse().rising, s.blinkRising) << s.time;
    }
    EXPECT_EQ(GetLabelPulse().maximum, 1000);
    EXPECT_EQ(GetLabelBlinkPulse().maximum, 400);
    GetSelectionPulse().value = 150;
    InitLabelPulse();
    for (const PulseCounter* p : {&GetLabelPulse(), &GetLabelBlinkPulse(), &GetSelectionPulse()}) {
        EXPECT_EQ(p->value, 0);
        EXPECT_EQ(p->rising, 1);
    }
    EXPECT_EQ(GetSelectionPulse().maximum, 200);
}

// Where a label stands plainly over its leader and how fast it glides, by the label display.
TEST(UnitLabels, TheLabelDisplaySetsThePlainPlaceAndTheGlide)
{
    struct Case {
        int setting;
        FieldPoint plain;
        int cap;
    };
    constexpr Case kCases[] = {{kLabelDisplayOff, {184, 202}, 92},
                               {kLabelDisplayNormal, {184, 222}, 92},
                               {kLabelDisplayQuick, {184, 222}, 95},
                               {-1, {184, 222}, 92},
                               {3, {184, 222}, 92}};
    for (const Case& c : kCases) {
        SetLabelDisplaySetting(c.setting);
        const FieldPoint p = PlainLabelPosition(FieldPoint{200, 300});
        EXPECT_EQ(p.x, c.plain.x) << c.setting;
        EXPECT_EQ(p.y, c.plain.y) << c.setting;
        EXPECT_EQ(LabelGlideCap(), c.cap) << c.setting;
    }
    SetLabelDisplaySetting(kLabelDisplayNormal);
}

// The units' order for their labels: as they come, those of a leader alone after all the others.
TEST(UnitLabels, LeadersAloneAreOrderedAfterTheOthersKeepingTheirOrder)
{
    std::vector<std::unique_ptr<CUnitFormation>> units;
    constexpr bool kAlone[] = {true, false, true, false, false, true};
    std::vector<const CUnitFormation*> order;
    for (bool alone : kAlone) {
        units.push_back(std::make_unique<CUnitFormation>());
        units.back()->flags = alone ? uint32_t(kUnitLeaderOnly) : 0u;
        order.push_back(units.back().get());
    }
    OrderUnitsForLabels(order.data(), int(order.size()));
    const std::vector<const CUnitFormation*> expected = {units[1].get(), units[3].get(), units[4].get(),
                                                         units[0].get(), units[2].get(), units[5].get()};
    EXPECT_EQ(order, expected);
    OrderUnitsForLabels(order.data(), 0); // nothing to order
    EXPECT_EQ(order, expected);
}

} // namespace

// Over a leader the player sees loops what ails or helps his unit: confusion first, then a
// strengthening (here a friendly tactic's effect); each stops when its reason is gone.
TEST_F(BattleLooksTest, AStatusAnimationLoopsOverTheLeaderWhileItsReasonLasts)
{
    const TestEffectPools effects;
    ASSERT_TRUE(effects.made);
    CentreOnUnit(0);
    RunFrames(4);
    CUnitFormation& u = GetBattleUnitManager()->units[0];
    EXPECT_EQ(GetStatusAnimation(0), nullptr);
    u.flags |= kUnitConfused;
    u.confusionTime = 60'000;
    RunFrames(2);
    const CEffectAnime* e = GetStatusAnimation(0);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->m_kind, 7);
    EXPECT_NE(e->m_loop, 0);
    constexpr int kRally = 3;
    InstallTestTactics();
    WriteTestTactic(kRally, 0, 30, 400, 60'000, 0);
    ASSERT_GE(ApplyTacticEffect(u, u, kRally), 0);
    RunFrames(2);
    ASSERT_NE(GetStatusAnimation(0), nullptr);
    EXPECT_EQ(GetStatusAnimation(0)->m_kind, 7) << "confusion comes first";
    u.flags &= ~uint32_t(kUnitConfused);
    u.confusionTime = 0;
    RunFrames(2);
    ASSERT_NE(GetStatusAnimation(0), nullptr);
    EXPECT_EQ(GetStatusAnimation(0)->m_kind, 2);
    EXPECT_NE(u.flags & kUnitBuffAnimation, 0u);
    EndAllTacticEffects(u);
    RunFrames(2);
    EXPECT_EQ(GetStatusAnimation(0), nullptr);
    ReleaseBattleScene(); // its looks stop what they still hold before the pools go
}

// A unit fighting for more than two seconds keeps its label off the side it fights on; it keeps
// that place while the fight goes on and stands over its leader again once the fight is over.
TEST_F(BattleLooksTest, ALabelStandsOffTheSideOfALongFight)
{
    ShowBattleHud(0); // on this small screen the windows would push the label about
    CentreOnUnit(0);
    RunFrames(4);
    CUnitFormation& u = GetBattleUnitManager()->units[0];
    CUnitFormation& foe = GetBattleUnitManager()->units[16];
    const CUnitLabel* label = GetUnitLabel(0);
    ASSERT_NE(label, nullptr);
    ASSERT_TRUE(label->IsShown());
    const FieldPoint plain = label->GetPosition();
    EXPECT_FALSE(label->PointsDown()) << "a plain label hangs above its leader";
    u.actionStates.Push(kActionFightUnit, nullptr, nullptr, &foe);
    u.engagementTime = 1000;
    UpdateBattleLooks();
    EXPECT_EQ(label->GetTarget().x, plain.x) << "a fight of a second leaves it over the leader";
    u.engagementTime = 2100;
    UpdateBattleLooks();
    BattlePoint d{foe.Position().x - u.leaderSoldier->previousPosition.x,
                  foe.Position().y - u.leaderSoldier->previousPosition.y};
    BattlePoint unit;
    SetVectorLength(d, &unit, 32768);
    const FieldPoint anchor{plain.x + 16, plain.y + 78};
    const FieldPoint aimed = AimedLabelPosition(anchor, unit);
    EXPECT_EQ(label->GetTarget().x, aimed.x);
    EXPECT_EQ(label->GetTarget().y, aimed.y);
    EXPECT_NE(aimed.x, plain.x);
    EXPECT_EQ(label->PointsDown(), aimed.y > plain.y);
    // It glides there: a 50 ms frame takes it half the way, and it arrives in a few frames.
    const FieldPoint half = label->GetPosition();
    EXPECT_EQ(half.x, plain.x + (aimed.x - plain.x) / 2);
    EXPECT_EQ(half.y, plain.y + (aimed.y - plain.y) / 2);
    u.actionStates.Pop();
    u.engagementTime = 1500; // disengaging: the aim stays
    for (int i = 0; i < 12; ++i) {
        UpdateBattleLooks();
    }
    EXPECT_EQ(label->GetPosition().x, aimed.x);
    EXPECT_EQ(label->GetPosition().y, aimed.y);
    u.engagementTime = 0;
    UpdateBattleLooks();
    EXPECT_EQ(label->GetTarget().x, plain.x);
    EXPECT_EQ(label->GetTarget().y, plain.y);
    for (int i = 0; i < 12; ++i) {
        UpdateBattleLooks();
    }
    EXPECT_EQ(label->GetPosition().x, plain.x);
    EXPECT_EQ(label->GetPosition().y, plain.y);
}

// From the battle's first frame a label waits for its leader's figure: shown at all, it stands
// over him at once instead of gliding in from where a figure not yet laid out would put it.
TEST_F(BattleLooksTest, ALabelFirstStandsOverItsLeaderOnceHisFigureIsLaidOut)
{
    ShowBattleHud(0);
    CentreOnUnit(0);
    const CUnitFormation& u = GetBattleUnitManager()->units[0];
    const CUnitLabel* label = GetUnitLabel(0);
    ASSERT_NE(label, nullptr);
    bool seen = false;
    for (int frame = 0; frame < 8; ++frame) {
        RunFrames(1);
        const CSoldierFigures* leader = nullptr;
        for (int i = 0; i < GetSoldierFiguresCount(0); ++i) {
            if (GetSoldierFigures(0, i)->GetSoldier() == u.leaderSoldier) {
                leader = GetSoldierFigures(0, i);
            }
        }
        ASSERT_NE(leader, nullptr);
        if (!label->IsShown()) {
            EXPECT_FALSE(seen) << "frame " << frame << ": once shown it stays";
            continue;
        }
        EXPECT_TRUE(leader->IsLaidOut()) << "frame " << frame;
        EXPECT_EQ(label->GetPosition().x, leader->Figure(0).anchor.x - 16) << "frame " << frame;
        EXPECT_EQ(label->GetPosition().y, label->GetTarget().y) << "frame " << frame;
        seen = true;
    }
    EXPECT_TRUE(seen);
}

// A label glides toward where it is aimed (the frame's milliseconds as a percentage of the way, at
// most 92), its dotted line starting from where it stood of late; a scroll takes it along at once.
TEST_F(BattleLooksTest, ALabelGlidesToItsPlaceAndJumpsWithTheScroll)
{
    ShowBattleHud(0);
    CentreOnUnit(0);
    RunFrames(4);
    CUnitLabel* label = const_cast<CUnitLabel*>(GetUnitLabel(0));
    ASSERT_NE(label, nullptr);
    ASSERT_TRUE(label->IsShown());
    const FieldPoint at = label->GetPosition();
    ASSERT_EQ(at.y, label->GetTarget().y);
    const CQorvuSprite& dot = label->GetDot(0);
    ASSERT_TRUE(dot.IsVisible());
    const int restingDot = dot.m_y;
    EXPECT_EQ(restingDot, at.y + 10 + kLabelHeight) << "the line starts at the plate's lower edge";

    label->MoveTo(FieldPoint{at.x, at.y - 100}); // as an overlap would push it
    label->Glide(false, 500);
    label->Show();
    EXPECT_EQ(label->GetPosition().y, at.y - 92) << "never more than 92 percent in one frame";
    EXPECT_LT(dot.m_y, restingDot);
    EXPECT_GT(dot.m_y, at.y - 92 + 10 + kLabelHeight) << "the line lags behind the plate";
    for (int i = 0; i < 20; ++i) {
        label->Glide(false, 16);
        label->Show();
    }
    EXPECT_EQ(label->GetPosition().y, at.y - 100) << "it arrives, to the last pixel";
    EXPECT_EQ(dot.m_y, at.y - 100 + 10 + kLabelHeight) << "and its line after it";

    // A scroll of the map: the label stands over its leader at once, its line with it.
    RunFrames(20);
    const FieldPoint before = label->GetPosition();
    const PicturePoint scroll = GetBattleMapView().scroll;
    SetCameraPosition(scroll.x + 40, scroll.y + 30);
    RunFrames(1);
    const FieldPoint after = label->GetPosition();
    EXPECT_NE(after.x, before.x);
    EXPECT_EQ(after.x, label->GetTarget().x);
    EXPECT_EQ(after.y, label->GetTarget().y);
    if (dot.IsVisible()) {
        EXPECT_EQ(dot.m_y, after.y + 10 + kLabelHeight);
    }
    // Its leader beside the screen: the label is not shown; back on it, it stands over him at once.
    SetCameraPosition(scroll.x + 2000, scroll.y);
    RunFrames(1);
    EXPECT_FALSE(label->IsShown());
    EXPECT_FALSE(label->IsAimedShown());
    SetCameraPosition(scroll.x, scroll.y);
    RunFrames(1);
    EXPECT_TRUE(label->IsShown());
    EXPECT_EQ(label->GetPosition().x, label->GetTarget().x);
}

// The shown battle windows push the labels off their cores.
TEST_F(BattleLooksTest, LabelsKeepOffTheShownBattleWindows)
{
    CentreOnUnit(0);
    RunFrames(40);
    int shown = 0;
    for (int slot = 0; slot < kBattleUnitSlots; ++slot) {
        const CUnitLabel* label = GetUnitLabel(slot);
        if (label == nullptr || !label->IsShown()) {
            continue;
        }
        ++shown;
        const Rect plate = label->GetPlateRect();
        for (const CView* w :
             {static_cast<const CView*>(GetBattleCommandWindow(0)),
              static_cast<const CView*>(GetBattleCommandWindow(1)), static_cast<const CView*>(GetBattleMiniMapWindow()),
              static_cast<const CView*>(GetBattleTotalWindow())}) {
            if (w == nullptr || !w->IsVisible()) {
                continue;
            }
            const FieldPoint a = w->GetAbsolutePosition();
            const Rect core{a.x + 16, a.y + 16, w->m_w - 32, w->m_h - 32};
            EXPECT_FALSE(plate.x < core.x + core.w && core.x < plate.x + plate.w && plate.y < core.y + core.h &&
                         core.y < plate.y + plate.h)
                << "label " << slot << " under a window at " << a.x << "," << a.y;
        }
    }
    EXPECT_GT(shown, 0);
}

// A unit newly under the cursor flashes its label's selection frame once with the label's own
// pulse; the frame then goes out again.
TEST_F(BattleLooksTest, ANewlyHoveredUnitsLabelFlashesItsFrameOnce)
{
    ShowBattleHud(0);
    CentreOnUnit(0);
    RunFrames(20);
    BattleUnitManager* m = GetBattleUnitManager();
    const CUnitLabel* label = GetUnitLabel(0);
    ASSERT_NE(label, nullptr);
    ASSERT_TRUE(label->IsShown());
    const CImageSprite& frame = label->GetSelectionFrame();
    ASSERT_FALSE(frame.IsVisible());
    m->hoveredUnit = &m->units[0];
    UpdateBattleLooks(); // 50 ms frames
    EXPECT_EQ(label->GetPulse(), 51);
    EXPECT_TRUE(frame.IsVisible());
    EXPECT_EQ(frame.m_desc.tint, 0x40404040u) << "neither selected nor targeted";
    EXPECT_EQ(int(frame.m_desc.alpha & 0xFF), 51 * 255 / 100);
    UpdateBattleLooks();
    EXPECT_EQ(label->GetPulse(), 100);
    for (int i = 0; i < 2; ++i) {
        UpdateBattleLooks();
    }
    EXPECT_EQ(label->GetPulse(), 0);
    EXPECT_FALSE(frame.IsVisible()) << "once only, though still hovered";
    m->hoveredUnit = nullptr;
    UpdateBattleLooks();
    EXPECT_EQ(label->GetPulse(), 0);
}

// A unit the focused unit's tactic would reach has its plate lit by the glow of its side's colour,
// blinking with the shared pulse; without the mark the plate is plain.
TEST_F(BattleLooksTest, ATacticTargetsPlateIsLitAndBlinks)
{
    ShowBattleHud(0);
    CentreOnUnit(0);
    RunFrames(20);
    CUnitFormation& u = GetBattleUnitManager()->units[0];
    const CUnitLabel* label = GetUnitLabel(0);
    ASSERT_NE(label, nullptr);
    ASSERT_TRUE(label->IsShown());
    const CQorvuSprite& lit = label->GetTacticHighlight();
    EXPECT_FALSE(lit.IsVisible());
    const Rect plate = label->GetPlateRect();
    CQorvuSurface* back = m_display->GetBackBuffer();
    const int px = plate.x + 70, py = plate.y + 36;
    auto brightness = [&] {
        back->FillRect(Rect{0, 0, back->Width(), back->Height()}, 0, kStale);
        m_display->DrawTopScreenSprites();
        const uint32_t c = back->Pixels()[py * back->Pitch() + px];
        return int(c & 0xFF) + int(c >> 8 & 0xFF) + int(c >> 16 & 0xFF);
    };
    const int plain = brightness();

    u.flags |= kUnitTacticHighlight;
    PulseCounter& pulse = GetLabelPulse();
    pulse.value = pulse.maximum / 2 - 50; // the frame steps it by 50 ms
    pulse.rising = 1;
    UpdateBattleLooks();
    ASSERT_TRUE(lit.IsVisible());
    EXPECT_EQ(lit.m_desc.op, int32_t(BlitOp::AddBlend));
    // The glow of the side's colour, scaled to three fifths (256 x 64 to 156 x 40), over the plate.
    EXPECT_EQ(lit.m_desc.source, GetLabelHighlight(0));
    EXPECT_EQ(lit.m_w, 156);
    EXPECT_EQ(lit.m_h, 40);
    EXPECT_EQ(lit.m_x + lit.m_w / 2, plate.x + plate.w / 2);
    EXPECT_EQ(lit.m_y + lit.m_h / 2, plate.y + plate.h / 2);
    const int bright = int(lit.m_desc.alpha & 0xFF);
    EXPECT_GT(bright, 100);
    EXPECT_GT(brightness(), plain) << "the plate is lit";
    pulse.value = pulse.maximum / 2 + 50;
    pulse.rising = 0; // the other half of the blink
    UpdateBattleLooks();
    EXPECT_LT(int(lit.m_desc.alpha & 0xFF), bright / 4) << "and dims with the pulse";

    u.flags &= ~uint32_t(kUnitTacticHighlight);
    UpdateBattleLooks();
    EXPECT_FALSE(lit.IsVisible());
}
