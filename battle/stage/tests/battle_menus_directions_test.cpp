// The battle's directions: the cut-ins, the opening and the results, the leaders' fates and the tactic banners.
#include "battle/sim/battle_sound.h"
#include "battle/stage/officer_card.h"
#include "battle/stage/tests/battle_menus_fixture.h"
#include "ui/image/face_cache.h"
#include "ui/tests/image_set_fixture.h"

// Each direction runs in steps of 50 ms and its card is looked at once, near the middle of the
// time it stands fully lit. The direction is then run on into its close to see that both card
// sprites are released.
TEST_F(BattleMenusTest, TheOfficerCardShowsUnderTheBandsOfTheOpeningAndTheLeadersFates)
{
    DirectionManager* manager = CreateDirections();
    ASSERT_NE(manager, nullptr);
    // The directions have to be bound to the battle's second heap after the manager is made and
    // before anything is pushed; teardown goes the other way round, releasing first and destroying
    // last.
    ASSERT_EQ(BindDirectionsToHeap(GetBattleState()->secondHeap), 1);
    const CPerson* leader = GetPerson(0);
    ASSERT_NE(leader, nullptr);
    const int w = m_display->GetScreenWidth();
    const int h = m_display->GetScreenHeight();
    struct Case {
        int kind;
        int32_t p0, p1, p2;
        int fullFrom, fullUntil; // the card stands fully lit between these times
    };
    // The opening and the victory are pushed with a face id in p1, the fates with zeros only. The
    // check falls at the middle of each interval: 4750 ms for the opening, 1200 for the victory,
    // 1900 for the retreat, 2190 for the arrest and 1300 for the death, so a step landing up to 50
    // ms late is still well inside.
    const Case cases[] = {
        {kDirectionOpening, 0, leader->GetFaceId(), 0, 1950, 7550},
        {kDirectionWin, 0, leader->GetFaceId(), 0, 500, 1900},
        {kDirectionTettai, 0, 0, 0, 1100, 2700},
        {kDirectionArrest, 0, 0, 0, 1100, 3280},
        {kDirectionDeath, 0, 0, 0, 950, 1650},
    };
    for (const Case& c : cases) {
        ResetDirectionQueue();
        ASSERT_EQ(PushDirection(manager, c.kind, c.p0, c.p1, c.p2), 1);
        // The manager keeps one direction object for each kind, indexed by the kind itself, so
        // this pointer stays the same while the direction waits, runs and closes.
        CBtlDirectionBase* d = manager->directions[c.kind];
        int t = 0;
        bool seen = false;
        // The loop stops at the closing phase, before the card has to be gone. The bound of 12
        // seconds turns a direction that gets stuck into a failed check on seen instead of an
        // endless loop.
        while (AreDirectionsPending() != 0 && d->m_phase != kDirectionClosingPhase && t < 12'000) {
            RunDirections(50);
            // The first phase's build does not count: the times run from its first step.
            const int at = int(d->m_elapsed);
            if (!seen && at >= (c.fullFrom + c.fullUntil) / 2) {
                seen = true;
                ASSERT_NE(d->m_cardPortrait, nullptr) << c.kind;
                ASSERT_NE(d->m_cardFrame, nullptr) << c.kind;
                EXPECT_TRUE(d->m_cardPortrait->IsVisible()) << c.kind;
                EXPECT_TRUE(d->m_cardFrame->IsVisible()) << c.kind;
                // Only the low byte of the alpha field holds the opacity here, so the rest is
                // masked off; 255 is fully lit.
                EXPECT_EQ(d->m_cardPortrait->m_desc.alpha & 0xFFu, 255u) << c.kind;
                EXPECT_NE(d->m_cardPortrait->GetManager(), nullptr) << "on the top layer";
                EXPECT_EQ(d->m_cardPortrait->m_w, 360);
                EXPECT_EQ(d->m_cardPortrait->m_h, 512);
                // Across the middle, its top 64 pixels above the band; the frame 35 to the left and 385 down.
                EXPECT_EQ(d->m_cardPortrait->m_x, (w - 360) / 2) << c.kind;
                // The card is 512 high, which is the band's 448 plus 64, so its foot lies on the
                // band's lower edge. On a screen of 1280 by 720 the band covers rows 136 to 584
                // and the portrait stands at x 460, y 72, also ending at row 584.
                EXPECT_EQ(d->m_cardPortrait->m_y, (h - 448) / 2 - 64) << c.kind;
                EXPECT_EQ(d->m_cardFrame->m_x, d->m_cardPortrait->m_x - 35) << c.kind;
                EXPECT_EQ(d->m_cardFrame->m_y, d->m_cardPortrait->m_y + 385) << c.kind;
                // The viewing side's frame, with the army's name drawn on its tab.
                CQorvuSurface* frame = d->m_cardFrame->GetOwnSurface();
                ASSERT_NE(frame, nullptr);
                // 430 is the portrait's 360 with 35 on either side, so a frame placed 35 to the
                // left is centred on the portrait.
                EXPECT_EQ(frame->Width(), 430);
            }
            if (c.kind == kDirectionTettai && d->m_phase == 19) {
                // The title's halves have closed onto the middle, over the portrait.
                const Rect left = GetDirectionPictureRect(1);
                const Rect right = GetDirectionPictureRect(2);
                // The left half ends exactly where the right half begins, at the screen's middle,
                // so the closed title has neither a gap nor an overlap.
                EXPECT_EQ(left.x + left.w, w / 2);
                EXPECT_EQ(right.x, w / 2);
                EXPECT_EQ(left.y, (h - 448) / 2 + (448 - left.h) / 2);
            }
            t += 50;
        }
        EXPECT_TRUE(seen) << c.kind;
        // The time runs on from the loop above, so 20 seconds is the limit for both loops
        // together. Leaving as soon as the portrait is gone keeps the wait as short as the close
        // allows.
        while (AreDirectionsPending() != 0 && d->m_cardPortrait != nullptr && t < 20'000) {
            RunDirections(50);
            t += 50;
        }
        EXPECT_EQ(d->m_cardPortrait, nullptr) << "the card is released when the direction closes: " << c.kind;
        EXPECT_EQ(d->m_cardFrame, nullptr) << c.kind;
        // The loop above may leave while the direction is still the manager's current one, having
        // only waited for its card. Clearing it lets the next case start its own direction.
        manager->current = nullptr;
    }
    ReleaseDirections();
    DestroyDirections();
}

// The officer card keeps the face's and the frame's own colours: the frame is copied pixel for
// pixel, and the portrait, the face scaled to the card, keeps the face's mean colour.
TEST_F(BattleMenusTest, TheOfficerCardKeepsItsPicturesOwnColours)
{
    DirectionManager* manager = CreateDirections();
    ASSERT_NE(manager, nullptr);
    ASSERT_EQ(BindDirectionsToHeap(GetBattleState()->secondHeap), 1);
    // No direction is pushed in this test. The opening's object only serves as the owner of the
    // card, which is built and released by direct calls.
    CBtlDirectionBase* d = manager->directions[kDirectionOpening];
    // A face of three colours in bands: its mean is what the scaled portrait must keep.
    constexpr int kFace = 7;
    CQorvuSurface faceSheet;
    ASSERT_TRUE(faceSheet.AllocDibPlanes(6, 6, false, nullptr));
    // The bands' means are 176/3 = 58.7 for red, 200/3 = 66.7 for green and 248/3 = 82.7 for blue.
    // They lie further apart than the tolerance below, so swapped channels would be noticed as
    // well as a changed brightness.
    const uint32_t bands[3] = {0xFF304050u, 0xFF605040u, 0xFF203868u};
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 6; ++x) {
            // x / 2 gives columns 0 and 1 the first colour, 2 and 3 the second, 4 and 5 the third.
            // The bands are equally wide, so the plain average of the three colours is the face's
            // mean. The pitch counts pixels and may exceed the width.
            faceSheet.Pixels()[y * faceSheet.Pitch() + x] = bands[x / 2];
        }
    }
    InstalledFaceCache faces;
    // The cache entry holds the address of the local sheet together with the face's rectangle on
    // it, so both locals must live for as long as the cache is in use.
    faces.faces[kFace] = InstalledFaceCache::Face{&faceSheet, FaceRect{0, 0, 6, 6}};
    UseFaceCache(&faces);
    ASSERT_EQ(BuildOfficerCard(d, kFace, 1), 1);
    const CQorvuSurface* portrait = d->m_cardPortrait->GetOwnSurface();
    ASSERT_NE(portrait, nullptr);
    // One pass for each of the three colour bytes, at shifts 0, 8 and 16; the alpha byte is left
    // out.
    for (int shift = 0; shift < 24; shift += 8) {
        int64_t want = 0;
        for (uint32_t b : bands) {
            want += b >> shift & 0xFFu;
        }
        int64_t got = 0;
        for (int y = 0; y < kCardPortraitHeight; ++y) {
            for (int x = 0; x < kCardPortraitWidth; ++x) {
                got += portrait->Pixels()[size_t(y) * size_t(portrait->Pitch()) + size_t(x)] >> shift & 0xFFu;
            }
        }
        // The scaling may blend and round at the band edges, so the mean is allowed to drift by 3
        // of 255 steps: blue, for example, has to come out between 79.7 and 85.7.
        EXPECT_NEAR(double(got) / (kCardPortraitWidth * kCardPortraitHeight), double(want) / 3, 3.0)
            << "channel " << shift;
    }
    // The installed cache is a local of this test, so it is taken out again before it goes out of
    // scope. The card is not touched by this, as its portrait is a surface of its own.
    ResetFaceCache();
    // The test loads the set for itself so that the frame's sheet can be read during the
    // comparison. The sheet pointer is used only up to the matching release below.
    LoadImageSet(kCardImageSet);
    Rect frameRect;
    const CQorvuSurface* frameSheet = FindImageRect(kCardFrameOwnSide, &frameRect);
    ASSERT_NE(frameSheet, nullptr);
    const CQorvuSurface* frame = d->m_cardFrame->GetOwnSurface();
    ASSERT_NE(frame, nullptr);
    int differing = 0;
    for (int y = 0; y < frameRect.h; ++y) {
        for (int x = 0; x < frameRect.w; ++x) {
            // Each comparison adds 0 or 1. Whole 32-bit pixels are compared, so a difference in
            // alpha alone counts too. The card's frame starts at its own 0,0, while on the sheet
            // it is offset by the rectangle's corner.
            differing +=
                frame->Pixels()[size_t(y) * size_t(frame->Pitch()) + size_t(x)] !=
                frameSheet->Pixels()[size_t(frameRect.y + y) * size_t(frameSheet->Pitch()) + size_t(frameRect.x + x)];
        }
    }
    ReleaseImageSet(kCardImageSet);
    EXPECT_EQ(differing, 0);
    ReleaseOfficerCard(d);
    ReleaseDirections();
    DestroyDirections();
}

namespace {

// A run of one direction frame by frame: look(phase, t) after every frame until it closes; the
// time it ran, or -1 past the limit.
template <typename Look> int WatchDirection(CBtlDirectionBase* d, Look look, int limitMs = 12'000)
{
    int t = 0;
    while (AreDirectionsPending() != 0 && d->m_phase != kDirectionClosingPhase) {
        if (t > limitMs) {
            // The limit is tested before each step, so with 12,000 the step that brings the time
            // to 12,050 is still run and the next test gives up.
            return -1;
        }
        RunDirections(50);
        t += 50;
        // Only phases that have begun: a phase that has just been reached builds on its next step.
        if (d->m_phase != kDirectionClosingPhase && d->m_phaseEntered != 0) {
            // The callback gets the direction's own elapsed time, not the loop's t. The two can
            // differ, as the first phase's build does not count, and the times written in the
            // tests belong to the direction's clock.
            look(d->m_phase, int(d->m_elapsed));
        }
    }
    // The closing phase needs further frames to let pictures and layers go. At most 40 are run,
    // and none once another kind has started, so callers can check right after the call that
    // everything was released. This time is not part of the returned one.
    for (int k = 0; k < 40 && AreDirectionsPending() != 0 && GetRunningDirectionKind() == d->m_kind; ++k) {
        RunDirections(50);
    }
    return t;
}

// The bands are decoded into the first shared surface, as in the game.
struct BandDecodeSurfaces {
    // The surfaces are tied to this object's lifetime. An ASSERT that leaves the test early still
    // frees them, and since the tests declare the object before they make the manager, they are
    // freed after the directions are destroyed on the normal path.
    BandDecodeSurfaces()
    {
        created = CreateSharedDecodeSurfaces(ovgl::GetRootAllocator(), Size{1280, 720}, Size{1280, 720});
    }
    ~BandDecodeSurfaces() { DestroySharedDecodeSurfaces(); }
    // A constructor cannot return the result of the creation, so it is kept here for the tests to
    // assert that it is 1.
    int created = 0;
};

// A slot counts as empty when its rectangle has a width of zero, so this tells whether a direction
// has cleared every picture it placed.
bool AllDirectionPicturesEmpty()
{
    for (int slot = 0; slot < kDirectionPictureSlots; ++slot) {
        if (GetDirectionPictureRect(slot).w != 0) {
            return false;
        }
    }
    return true;
}

// The count of pixels with some colour in a rectangle of the surface.
int LitPixels(const CQorvuSurface* s, const Rect& r)
{
    int lit = 0;
    // The rectangle is cut off at the surface's right and lower edges only, so its corner must not
    // be negative.
    for (int y = r.y; y < r.y + r.h && y < s->Height(); ++y) {
        for (int x = r.x; x < r.x + r.w && x < s->Width(); ++x) {
            // Alpha is masked off: an opaque black pixel, 0xFF000000, counts as unlit.
            lit += (s->Pixels()[size_t(y) * size_t(s->Pitch()) + size_t(x)] & 0xFFFFFFu) != 0 ? 1 : 0;
        }
    }
    return lit;
}

} // namespace

// The cut-in's band is built twice with different text styles and the pixels of its two text
// surfaces are compared, so a text drawn in a fixed style would come out the same both times.
TEST_F(BattleMenusTest, TheCutInsTacticTextsFollowTheDisplaysTextStyle)
{
    std::ifstream in(m_folder + "font/F_FONTJ.qvu", std::ios::binary);
    const std::vector<uint8_t> font{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The image is handed over as a pointer and a size. The vector lives to the end of the test,
    // and the font state is reset before that.
    ASSERT_TRUE(SetGlyphFontImage(font.data(), font.size()));
    CreateGlyphWorkSurfaces(&GetDisplayManager()->GetArena()); // outlines draw through them
    BandDecodeSurfaces bands;
    InstallTestTactics();
    DirectionManager* manager = CreateDirections();
    ASSERT_EQ(BindDirectionsToHeap(GetBattleState()->secondHeap), 1);
    CUnitFormation* u = FindActiveBattleUnit(0, GetBattleUnitManager());
    ASSERT_NE(u, nullptr);
    // The unit's own leader tactic is overwritten with a known one, and its name and description
    // are set afterwards, so there are glyphs to draw whatever the test data held before.
    WriteTestTactic(u->GetLeaderTactic(), kTacticTargetSelf, 10, 100, 1000, 1);
    CTactics* tactic = GetGameData()->GetTactics(u->GetLeaderTactic());
    ASSERT_NE(tactic, nullptr);
    tactic->SetName("火計");
    tactic->SetDescription("敵陣に火を放つ");
    auto* cutIn = static_cast<CBtlDirectionSenpou*>(manager->directions[kDirectionSenpou]);
    // The name and the second text as the band is built with the display's text style kind.
    const auto textsWith = [&](int kind) {
        // The style has to be set before the direction runs, because the texts are drawn while the
        // band is being built; a later change would not reach the surfaces read below.
        SetDisplayTextStyleKind(kind);
        AddGauge(u->armyNumber, 120);
        ResetDirectionQueue();
        PushDirection(manager, kDirectionSenpou, 0, 0, 0);
        RunDirections(16);
        std::vector<uint32_t> pixels;
        // A surface that was not made is skipped instead of read. If both are missing the result
        // is empty, which the assertion after the clean-up catches.
        for (const CQorvuSurface* t : {cutIn->m_nameSurface, cutIn->m_textSurface}) {
            if (t != nullptr) {
                // The pixels are copied out with full rows, padding included, because Finish lets
                // the band go and the surfaces cannot be read after it.
                pixels.insert(pixels.end(), t->Pixels(), t->Pixels() + size_t(t->Pitch()) * size_t(t->Height()));
            }
        }
        cutIn->Finish(); // lets the band go
        ResetDirectionQueue();
        return pixels;
    };
    const std::vector<uint32_t> plain = textsWith(0);
    const std::vector<uint32_t> outlined = textsWith(2);
    SetDisplayTextStyleKind(0);
    ResetDirectionQueue();
    DestroyDirections();
    ReleaseGlyphWorkSurfaces();
    ResetGlyphFontState();
    // The assertions come after the clean-up on purpose: a failing ASSERT returns from the test at
    // once and would otherwise leave the text style and the glyph font set for the tests that
    // follow.
    ASSERT_FALSE(plain.empty());
    // Equal sizes show that both runs made the same surfaces, so the inequality below comes from
    // the pixels and not from a differing length.
    ASSERT_EQ(plain.size(), outlined.size());
    EXPECT_TRUE(std::any_of(plain.begin(), plain.end(), [](uint32_t p) { return p != 0; })) << "the texts are written";
    EXPECT_NE(plain, outlined) << "in the display's style, not the card's fixed one";
}

TEST_F(BattleMenusTest, TheTacticCutInComposesItsBandFromPictureStreaksTextsAndFrame)
{
    BandDecodeSurfaces bands;
    ASSERT_EQ(bands.created, 1);
    InstallTestTactics();
    DirectionManager* manager = CreateDirections();
    ASSERT_EQ(BindDirectionsToHeap(GetBattleState()->secondHeap), 1);
    CUnitFormation* u = FindActiveBattleUnit(0, GetBattleUnitManager());
    ASSERT_NE(u, nullptr);
    // The leader must have a tactic, as its index is used to write the test tactic; a negative
    // number would not name one.
    ASSERT_GE(u->GetLeaderTactic(), 0);
    WriteTestTactic(u->GetLeaderTactic(), kTacticTargetSelf, 10, 100, 1000, 1);
    AddGauge(u->armyNumber, 120);
    ResetDirectionQueue();
    ASSERT_EQ(PushDirection(manager, kDirectionSenpou, 0, 0, 0), 1);
    auto* cutIn = static_cast<CBtlDirectionSenpou*>(manager->directions[kDirectionSenpou]);
    std::vector<uint32_t> earlier;
    bool scrolled = false, rimmed = false;
    const int ran = WatchDirection(cutIn, [&](int phase, int t) {
        // The direction may be watched on frames where the band does not exist, and those have
        // nothing to look at. The flags set further down make sure that enough frames did have
        // one.
        if (cutIn->m_band == nullptr) {
            return;
        }
        CQorvuSurface* band = cutIn->m_band->GetOwnSurface();
        // Row 224 is the middle of a band 448 high, and therefore inside the band at every height
        // it grows through.
        const uint32_t* row = band->Pixels() + size_t(224) * size_t(band->Pitch());
        if (phase == 9) {
            // The streaks sweep across the band from frame to frame.
            std::vector<uint32_t> now(row, row + 1280);
            // The first look in this phase only stores the row, as there is nothing yet to compare
            // it with. One change between two successive looks is enough.
            scrolled = scrolled || (!earlier.empty() && now != earlier);
            earlier = now;
        }
        if (phase == 4 && t > 900 && t < 1000) {
            // The frame's gold rim lies along the growing band's top row.
            const size_t at = size_t(224 - cutIn->m_bandHalf + 2) * size_t(band->Pitch()) + 640;
            // The band opens from row 224 in both directions, so its top edge is at 224 minus
            // m_bandHalf. With a half height of 100 the edge is row 124 and the pixel read lies in
            // row 126, at column 640.
            const uint32_t rim = band->Pixels()[at];
            const uint32_t under = cutIn->m_classPicture->Pixels()[at];
            // Gold is told by its red: it must be more than 64 steps above the red of the class
            // picture at the same place, so the picture's own brightness cannot pass for the rim.
            rimmed = rimmed || ((rim >> 16) & 0xFF) > ((under >> 16) & 0xFF) + 0x40;
        }
    });
    // The bound also rejects the -1 that stands for a direction that did not close in time.
    EXPECT_GT(ran, 3000);
    EXPECT_TRUE(scrolled);
    EXPECT_TRUE(rimmed);
    EXPECT_EQ(cutIn->m_band, nullptr);
    EXPECT_EQ(GetImageSetReferenceCount(128), 0) << "the cut-in's set is let go";
    manager->current = nullptr;
    ReleaseDirections();
    DestroyDirections();
}

TEST_F(BattleMenusTest, TheOpeningAndTheResultsAnimateTheirBandsAndTitles)
{
    BandDecodeSurfaces bands;
    ASSERT_EQ(bands.created, 1);
    DirectionManager* manager = CreateDirections();
    ASSERT_EQ(BindDirectionsToHeap(GetBattleState()->secondHeap), 1);
    const CPerson* leader = GetPerson(0);
    ASSERT_NE(leader, nullptr);
    const int w = m_display->GetScreenWidth();
    const int h = m_display->GetScreenHeight();
    // The band is 1280 by 448 and centred: on a screen of 1280 by 720 its corner is at 0, 136.
    const int bandX = (w - 1280) / 2;
    const int bandY = (h - 448) / 2;

    // The opening: a 40-row strip slides in, opens to the whole band, shakes; the title flashes
    // while two copies split off to both sides.
    ResetDirectionQueue();
    ASSERT_EQ(PushDirection(manager, kDirectionOpening, 0, leader->GetFaceId(), 0), 1);
    CBtlDirectionBase* d = manager->directions[kDirectionOpening];
    // The starting values are chosen so that the first frame passes: any x is below INT32_MAX and
    // any height is at least 0. From then on each frame is measured against the one before.
    int lastStripX = INT32_MAX, lastHeight = 0;
    bool strip = false, opened = false, shook = false, split = false, titleAlone = false;
    WatchDirection(d, [&](int phase, int t) {
        const Rect band = GetDirectionPictureRect(0);
        if (phase == 2) {
            EXPECT_EQ(band.h, 40);
            EXPECT_EQ(band.y, (h - 40) / 2);
            EXPECT_LE(band.x, lastStripX);
            lastStripX = band.x;
            // A strip that stood in its final place from the start would satisfy the ordering
            // above, so at least one frame must show it to the right of that place.
            strip = strip || band.x > bandX;
        } else if (phase == 4) {
            EXPECT_GE(band.h, lastHeight);
            EXPECT_EQ(band.y, (h - band.h) / 2);
            lastHeight = band.h;
            // Only a height strictly between the strip's 40 and the full 448 proves that the band
            // opens gradually and does not jump.
            opened = opened || (band.h > 40 && band.h < 448);
        } else if (phase == 6 && t < 5750) {
            const FieldPoint s = GetOpeningShake(t);
            // The shake is a function of the time alone, so the test can ask for the offset at the
            // same moment and expect the band at exactly that place.
            EXPECT_EQ(band.x, bandX + s.x) << t;
            EXPECT_EQ(band.y, bandY + s.y) << t;
            shook = shook || s.x != 0;
        } else if (phase == 15 && t < 7500) {
            const Rect a = GetDirectionPictureRect(1), b = GetDirectionPictureRect(2), c = GetDirectionPictureRect(3);
            // Slot 3 is the title and slots 1 and 2 are its copies. With the title at x 400 and
            // one copy at 430, the other has to be at 370.
            EXPECT_EQ(a.x - c.x, c.x - b.x) << "the copies split evenly";
            EXPECT_EQ(GetDirectionPictureTint(3) >> 24, 0xFFu);
            EXPECT_EQ(GetDirectionPictureTint(3) & 0xFFFFFFu, GetOpeningFlashGrey(t));
            split = split || a.x > c.x;
        } else if (phase == 19 && t >= 8100) {
            // An alpha of -1 is what a slot without a picture reports, which tells it apart from a
            // picture that has faded to 0.
            EXPECT_EQ(GetDirectionPictureAlpha(0), -1) << "the band is gone";
            EXPECT_EQ(GetDirectionPictureAlpha(3), 255) << "the title stands until the close";
            titleAlone = true;
        }
    });
    // The checks inside the callback run only if their phase is reached, and would be silent if it
    // were skipped. These flags prove that each stage really was seen.
    EXPECT_TRUE(strip && opened && shook && split && titleAlone);
    EXPECT_TRUE(AllDirectionPicturesEmpty());
    EXPECT_EQ(GetImageSetReferenceCount(131), 0);
    EXPECT_EQ(GetOpeningFlashGrey(7050), 0x7F7F7Fu) << "brightest in the middle of the split";
    EXPECT_EQ(GetOpeningFlashGrey(6550), 0x404040u);

    // The victory: the strokes one a frame at most, then the whole title; its flash.
    ResetDirectionQueue();
    ASSERT_EQ(PushDirection(manager, kDirectionWin, 0, leader->GetFaceId(), 0), 1);
    auto* win = static_cast<CBtlDirectionWin*>(manager->directions[kDirectionWin]);
    int lastStroke = 0, strokeLit = 0;
    bool flashed = false, cardFaded = false;
    WatchDirection(win, [&](int phase, int t) {
        // The difference to the stroke seen on the last frame may be 0 or 1. A larger one would
        // mean that a stroke was passed over within a single step.
        EXPECT_LE(win->m_stroke - lastStroke, 1) << "one stroke a frame at most";
        lastStroke = win->m_stroke;
        // Inside the callback an ASSERT returns from the callback only. It guards the reads below
        // for this frame, while the direction runs on and the test continues.
        ASSERT_NE(win->m_titleCanvas, nullptr);
        CQorvuSurface* canvas = win->m_titleCanvas->GetOwnSurface();
        if (phase == 14 && win->m_stroke == 8) {
            // The count is taken at stroke 8 of the 24, when the title is only partly written; the
            // whole title further down must light more pixels than this.
            strokeLit = LitPixels(canvas, Rect{0, 0, canvas->Width(), canvas->Height()});
        }
        if (phase == 12 && t > 1900 && t < 2100 && win->m_cardPortrait != nullptr) {
            const int alpha = int(win->m_cardPortrait->m_desc.alpha & 0xFFu);
            if (alpha != 255) { // the phase's first step only enters it
                // The card fades out linearly over the 200 ms up to 2100. At 1950 that is 150 *
                // 255 / 200 = 191, at 2000 it is 127 and at 2050 it is 63, rounded down by the
                // integer division.
                EXPECT_EQ(alpha, (2100 - t) * 255 / 200) << t;
                cardFaded = true;
            }
        }
        if (phase == 16) {
            flashed = flashed || win->m_titleCanvas->m_desc.tint != 0xff404040u;
            EXPECT_GT(LitPixels(canvas, Rect{0, 0, canvas->Width(), canvas->Height()}), strokeLit)
                << "the whole title replaces the strokes";
        }
    });
    EXPECT_TRUE(cardFaded);
    EXPECT_EQ(lastStroke, 24);
    // This also shows that stroke 8 was met at all, since the count would otherwise still be 0.
    EXPECT_GT(strokeLit, 0) << "the strokes so far are written on the canvas";
    EXPECT_TRUE(flashed);
    EXPECT_EQ(win->m_titleCanvas, nullptr);
    EXPECT_EQ(GetVictoryFlashTint(4500), 0xffffffffu);
    EXPECT_EQ(GetVictoryFlashTint(4100), 0xff404040u);
    manager->current = nullptr;

    // The defeat's title sinks onto the screen's centre, not the band's corner.
    ResetDirectionQueue();
    ASSERT_EQ(PushDirection(manager, kDirectionLose, 1, 0, 0), 1);
    bool sank = false;
    WatchDirection(manager->directions[kDirectionLose], [&](int phase, int) {
        const Rect title = GetDirectionPictureRect(1);
        if (phase == 14) {
            EXPECT_EQ(title.x, (w - title.w) / 2);
            EXPECT_LE(title.y, (h - title.h) / 2);
            // The title may start at most 80 pixels above its resting place. With a screen 720
            // high and a title of 120, its y stays between 220 and 300 while it sinks.
            EXPECT_GE(title.y, (h - title.h) / 2 - 80);
            sank = true;
        } else if (phase == 9) {
            EXPECT_EQ(title.y, (h - title.h) / 2);
        }
    });
    EXPECT_TRUE(sank);
    EXPECT_TRUE(AllDirectionPicturesEmpty());
    manager->current = nullptr;
    ReleaseDirections();
    DestroyDirections();
}

TEST_F(BattleMenusTest, TheLeadersFatesSlideTheirBandsDropStampsAndPourTheDeath)
{
    BandDecodeSurfaces bands;
    ASSERT_EQ(bands.created, 1);
    DirectionManager* manager = CreateDirections();
    ASSERT_EQ(BindDirectionsToHeap(GetBattleState()->secondHeap), 1);
    const int w = m_display->GetScreenWidth();
    const int h = m_display->GetScreenHeight();

    // The retreat: the band slides in and its picture scrolls into place inside the canvas.
    ResetDirectionQueue();
    ASSERT_EQ(PushDirection(manager, kDirectionTettai, 0, 0, 0), 1);
    auto* retreat = static_cast<CBtlDirectionTettai*>(manager->directions[kDirectionTettai]);
    int lastOffset = INT32_MAX;
    bool scrolled = false;
    WatchDirection(retreat, [&](int phase, int) {
        ASSERT_NE(retreat->m_band, nullptr);
        // The canvas is wider than the part on show: the surface has a fixed width of 1500, while
        // the sprite's width follows m_bandWidth.
        EXPECT_EQ(retreat->m_band->GetOwnSurface()->Width(), 1500);
        EXPECT_EQ(retreat->m_band->m_w, retreat->m_bandWidth);
        if (phase == 3) {
            EXPECT_LE(retreat->m_bandOffset, lastOffset);
            lastOffset = retreat->m_bandOffset;
            // The canvas has 1500 - 1280 = 220 columns to spare. An offset strictly between 0 and
            // 220 shows the picture on its way, neither at its start nor already in place.
            scrolled = scrolled || (retreat->m_bandOffset > 0 && retreat->m_bandOffset < 1500 - 1280);
        } else if (phase == 13) {
            EXPECT_EQ(retreat->m_bandOffset, 0);
            EXPECT_EQ(retreat->m_band->m_x, (w - retreat->m_bandWidth) / 2);
        }
    });
    EXPECT_TRUE(scrolled);
    EXPECT_EQ(retreat->m_band, nullptr);
    EXPECT_EQ(GetImageSetReferenceCount(132), 0);

    // The arrest: the band slides in, the stamp drops from the top edge and flashes.
    ResetDirectionQueue();
    ASSERT_EQ(PushDirection(manager, kDirectionArrest, 0, 0, 0), 1);
    // The band moves left and so x may only fall, while the stamp drops and so y may only grow;
    // the two starting values are the opposite extremes to let the first frame through.
    int lastX = INT32_MAX, lastY = INT32_MIN;
    bool slid = false, dropped = false, flashed = false;
    WatchDirection(manager->directions[kDirectionArrest], [&](int phase, int t) {
        const Rect band = GetDirectionPictureRect(0);
        const Rect stamp = GetDirectionPictureRect(1);
        if (phase == 2) {
            EXPECT_LE(band.x, lastX);
            lastX = band.x;
            slid = slid || band.x > (w - band.w) / 2;
        } else if (phase == 14) {
            EXPECT_GE(stamp.y, lastY);
            lastY = stamp.y;
            dropped = dropped || stamp.y < (h - stamp.h) / 2;
        } else if (phase == 16) {
            EXPECT_EQ(stamp.y, (h - stamp.h) / 2);
            // The stamp's tint depends on the time alone, so the value for the same moment must
            // match exactly and not merely be brighter.
            EXPECT_EQ(GetDirectionPictureTint(1), GetArrestStampTint(t));
            flashed = flashed || GetDirectionPictureTint(1) != 0x40404040u;
        }
    });
    EXPECT_TRUE(slid && dropped && flashed);
    EXPECT_TRUE(AllDirectionPicturesEmpty());
    EXPECT_EQ(GetArrestStampTint(2380), 0xff7f7f7fu) << "brightest halfway";

    // The death: the picture pours down the tall canvas, the face greys, the banner falls into
    // view, the wisps rise and fade, the caption sinks to the centre.
    ResetDirectionQueue();
    ASSERT_EQ(PushDirection(manager, kDirectionDeath, 16, 0, 0), 1);
    auto* death = static_cast<CBtlDirectionDeath*>(manager->directions[kDirectionDeath]);
    // The wisps rise, so their y is checked against a falling limit that starts at the top of the
    // range; the caption sinks and starts from the bottom of it.
    int pouredAt = 0, lastShown = -1, lastWispY = INT32_MAX, lastCaptionY = INT32_MIN;
    bool grey = false, fell = false, rose = false, sank = false;
    WatchDirection(death, [&](int phase, int t) {
        ASSERT_NE(death->m_band, nullptr);
        CQorvuSurface* band = death->m_band->GetOwnSurface();
        if (phase == 7) {
            // These are the last 20 rows of the canvas, which is 900 high. The count is
            // overwritten on every frame of the phase, so what remains is the state at its last
            // look.
            pouredAt = LitPixels(band, Rect{0, 880, 1280, 20});
        }
        if (phase == 19) {
            ASSERT_NE(death->m_caption, nullptr);
            EXPECT_EQ(death->m_caption->m_y, (h - death->m_caption->m_h) / 2) << "the caption has sunk to the centre";
            EXPECT_EQ(death->m_caption->m_desc.alpha & 0xFFu, 255u);
        }
        if (phase == 3) {
            if (t > 1750 && t < 1850 && death->m_cardPortrait != nullptr) {
                const CQorvuSurface* face = death->m_cardPortrait->GetOwnSurface();
                // Row 256, column 180 is the middle of the portrait of 360 by 512, a place that is
                // sure to lie on the face's picture.
                const uint32_t p = face->Pixels()[size_t(256) * size_t(face->Pitch()) + 180];
                const int r = int(p >> 16 & 0xFF), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
                // A pixel counts as grey when neighbouring channels differ by less than 24. One
                // such frame in the short window is enough, as the greying is gradual.
                grey = grey || (std::abs(r - g) < 24 && std::abs(g - b) < 24);
            }
        } else if (phase == 7) {
            const Rect fall = GetDirectionPictureRect(0);
            EXPECT_GE(fall.h, lastShown) << "more of the banner shows as it falls";
            // The canvas is taller than a screen of 720, so there its top lies at (720 - 900) / 2
            // = -90, above the visible area. The bound is that line and not the screen's edge.
            EXPECT_GE(fall.y, (h - 900) / 2) << "never above the band's top";
            // Its lower rows, read inside the banner's own place on its sheet.
            Rect sheet;
            ASSERT_NE(FindImageRect(1903, &sheet), nullptr);
            const Rect part = GetDirectionPictureSource(0);
            EXPECT_EQ(part.x, sheet.x);
            // The source's foot stays on the banner's foot while its height grows, so the lower
            // rows come into view first. With a banner of 400 rows starting at sheet row 100, the
            // first 50 shown are rows 450 to 499.
            EXPECT_EQ(part.y + part.h, sheet.y + sheet.h);
            lastShown = fall.h;
            fell = true;
        } else if (phase == 8) {
            const Rect wisp = GetDirectionPictureRect(1);
            EXPECT_LE(wisp.y, lastWispY);
            lastWispY = wisp.y;
            rose = rose || wisp.y < 300;
        } else if (phase == 14) {
            ASSERT_NE(death->m_caption, nullptr);
            EXPECT_GE(death->m_caption->m_y, lastCaptionY);
            lastCaptionY = death->m_caption->m_y;
            sank = true;
        }
    });
    // Every flag needs its own phase to have been seen, and the pixel count needs the pour to have
    // reached the foot, so a death cut short would not get past these two lines.
    EXPECT_GT(pouredAt, 0) << "the picture has poured down to the canvas's foot";
    EXPECT_TRUE(grey && fell && rose && sank);
    EXPECT_EQ(death->m_band, nullptr);
    EXPECT_EQ(death->m_caption, nullptr);
    EXPECT_TRUE(AllDirectionPicturesEmpty());
    EXPECT_EQ(GetImageSetReferenceCount(129), 0);
    manager->current = nullptr;
    ReleaseDirections();
    DestroyDirections();
}

namespace {

// Notes every frame stepped while the defeat is in its closing phase with its pictures gone.
class DefeatCloseFrames : public CCallbackBase {
public:
    // Only the pointer is kept. The direction belongs to the manager, which outlives every one of
    // these watchers.
    explicit DefeatCloseFrames(const CBtlDirectionBase* defeat) : m_defeat(defeat) {}
    void OnFrame() override
    {
        // All three conditions must hold in the same frame: the defeat is still the running
        // direction, it has reached its closing phase, and none of its pictures is left. Such a
        // frame shows the plain battle while the defeat has not ended yet.
        if (GetRunningDirectionKind() == kDirectionLose && m_defeat->m_phase == kDirectionClosingPhase &&
            AllDirectionPicturesEmpty()) {
            ++frames;
        }
    }
    int frames = 0;

private:
    const CBtlDirectionBase* m_defeat;
};

// Gives the strongest red, bits 16 to 23, within the rectangle. The area is cut off at the right
// and lower edges, and the result is 0 if nothing of it lies on the surface.
int MaxRed(const CQorvuSurface* s, const Rect& r)
{
    int most = 0;
    for (int y = r.y; y < r.y + r.h && y < s->Height(); ++y) {
        for (int x = r.x; x < r.x + r.w && x < s->Width(); ++x) {
            most = std::max(most, int(s->Pixels()[size_t(y) * size_t(s->Pitch()) + size_t(x)] >> 16 & 0xFFu));
        }
    }
    return most;
}

} // namespace

TEST_F(BattleMenusTest, TheCardDirectionsStandOnALayerOfTheirOwnOverTheFrozenBattle)
{
    BandDecodeSurfaces bands;
    ASSERT_EQ(bands.created, 1);
    InstallTestTactics();
    DirectionManager* manager = CreateDirections();
    ASSERT_EQ(BindDirectionsToHeap(GetBattleState()->secondHeap), 1);
    const CPerson* leader = GetPerson(0);
    ASSERT_NE(leader, nullptr);
    CUnitFormation* u = FindActiveBattleUnit(0, GetBattleUnitManager());
    ASSERT_NE(u, nullptr);
    ASSERT_GE(u->GetLeaderTactic(), 0);
    WriteTestTactic(u->GetLeaderTactic(), kTacticTargetSelf, 10, 100, 1000, 1);
    // The battle's layer is remembered before any direction opens its own; every later question
    // about whose layer is on top is answered against this pointer.
    CQorvuSpriteScreen* battle = GetTopScreen();
    ASSERT_NE(battle, nullptr);
    // The callback list may already exist. It is made here only if it does not, and only in that
    // case reset at the end, so a list belonging to someone else is left alone.
    const bool ownCallbacks = GetCallbackList() == nullptr;
    if (ownCallbacks) {
        ASSERT_NE(CreateCallbackList(), nullptr);
    }
    struct Case {
        int kind;
        int32_t p0, p1;
        bool ownLayer;
    };
    // The opening, the cut-in and the leaders' fates stand over a still of the battle; the
    // results draw on the battle's own layer. The victory ends the battle, so the results last.
    const Case cases[] = {
        {kDirectionOpening, 0, leader->GetFaceId(), true},
        {kDirectionSenpou, 0, 0, true},
        {kDirectionTettai, 0, 0, true},
        {kDirectionArrest, 0, 0, true},
        {kDirectionDeath, 0, 0, true},
        {kDirectionLose, 1, 0, false},
        {kDirectionWin, 0, leader->GetFaceId(), false},
    };
    for (const Case& c : cases) {
        if (c.kind == kDirectionSenpou) {
            AddGauge(u->armyNumber, 120);
        }
        ResetDirectionQueue();
        ASSERT_EQ(PushDirection(manager, c.kind, c.p0, c.p1, 0), 1);
        CBtlDirectionBase* d = manager->directions[c.kind];
        // The watcher is a local of the loop's body and the list is given its address, so it has
        // to be unregistered before the body ends.
        DefeatCloseFrames closeFrames(d);
        RegisterCallback(GetCallbackList(), &closeFrames);
        int looked = 0;
        WatchDirection(d, [&](int phase, int) {
            // The first phase is not judged; the layer is checked from the phases after it.
            if (phase == 1) {
                return;
            }
            const CQorvuSpriteScreen* top = GetTopScreen();
            // The comparison works both ways: a direction with its own layer must not draw on the
            // battle's, and a result must not open one.
            EXPECT_EQ(top != battle, c.ownLayer) << c.kind;
            EXPECT_EQ(d->m_ownLayer != 0, c.ownLayer) << c.kind;
            if (c.ownLayer) {
                EXPECT_TRUE(top->HasOwnBackground()) << c.kind << ": over a still of the screen";
            }
            if (d->m_cardPortrait != nullptr) {
                EXPECT_EQ(d->m_cardPortrait->GetManager(), top) << c.kind;
            }
            ++looked;
        });
        UnregisterCallback(&closeFrames, GetCallbackList());
        // Without this, a direction that closed at once would pass every check in the callback by
        // never running them.
        EXPECT_GT(looked, 0) << c.kind;
        EXPECT_EQ(GetTopScreen(), battle) << c.kind << ": its layer goes with it";
        EXPECT_EQ(d->m_ownLayer, 0) << c.kind;
        if (c.kind == kDirectionLose) {
            EXPECT_GE(closeFrames.frames, 1) << "the screen shows the battle again before the defeat ends it";
        }
        manager->current = nullptr;
    }

    // With the layers full the direction draws on the one it finds, and its close leaves that
    // layer standing.
    m_display->OpenScreenLayer();
    CQorvuSpriteScreen* other = GetTopScreen();
    ASSERT_NE(other, battle);
    ResetDirectionQueue();
    ASSERT_EQ(PushDirection(manager, kDirectionTettai, 0, 0, 0), 1);
    WatchDirection(manager->directions[kDirectionTettai], [&](int, int) { EXPECT_EQ(GetTopScreen(), other); });
    EXPECT_EQ(GetTopScreen(), other) << "a layer the direction did not open is not closed by it";
    m_display->CloseScreenLayer();
    EXPECT_EQ(GetTopScreen(), battle);

    // A battle torn down while a direction stands over it leaves no layer behind.
    ResetDirectionQueue();
    ASSERT_EQ(PushDirection(manager, kDirectionTettai, 0, 0, 0), 1);
    // Ten steps make half a second, so the retreat is still standing on its layer when it is torn
    // down, which the assertion after the loop confirms.
    for (int k = 0; k < 10; ++k) {
        RunDirections(50);
    }
    ASSERT_NE(GetTopScreen(), battle);
    // With the current direction cleared, the release has to find and close the layer without the
    // manager's help in naming who is running.
    manager->current = nullptr;
    ReleaseDirections();
    EXPECT_EQ(GetTopScreen(), battle);
    DestroyDirections();
    if (ownCallbacks) {
        ResetCallbackList();
    }
}

TEST_F(BattleMenusTest, TheDeathsVeilPoursAsASecondAddedLayNeverPilingUpIntoAGlare)
{
    BandDecodeSurfaces bands;
    ASSERT_EQ(bands.created, 1);
    DirectionManager* manager = CreateDirections();
    ASSERT_EQ(BindDirectionsToHeap(GetBattleState()->secondHeap), 1);
    ResetDirectionQueue();
    ASSERT_EQ(PushDirection(manager, kDirectionDeath, 16, 0, 0), 1);
    auto* death = static_cast<CBtlDirectionDeath*>(manager->directions[kDirectionDeath]);
    // -1 means that the first lay has not been measured yet; 0 would be a possible measurement.
    int veilRed = -1, most = 0;
    bool added = false;
    const Rect all{0, 0, 1280, 900};
    WatchDirection(death, [&](int phase, int t) {
        ASSERT_NE(death->m_band, nullptr);
        ASSERT_NE(death->m_work, nullptr) << "the first lay is kept to pour from";
        const CQorvuSurface* band = death->m_band->GetOwnSurface();
        if (veilRed < 0) {
            // Measured once, on the first look: the kept lay is the reference for how red a single
            // lay can be.
            veilRed = MaxRed(death->m_work, all);
        }
        if (phase != 3 && phase != 7) {
            return;
        }
        // The highest red over the frames of the two pouring phases, so a glare that appears only
        // briefly is caught too.
        most = std::max(most, MaxRed(band, all));
        // Where the second lay overlaps the first, the two add.
        const int y = GetDeathPourOffset(t, 448);
        // The row read is 20 below the upper edge of the second lay. With the offset between 40
        // and 400 it lies between rows 61 and 419, inside the 448 rows of the first lay, so both
        // lays cover it.
        if (y > 40 && y < 400) {
            const int row = y + 20;
            const uint32_t first = death->m_work->Pixels()[size_t(row) * size_t(death->m_work->Pitch()) + 640];
            const uint32_t now = band->Pixels()[size_t(row) * size_t(band->Pitch()) + 640];
            added = added || (now >> 16 & 0xFFu) > (first >> 16 & 0xFFu);
        }
    });
    EXPECT_GT(veilRed, 0);
    EXPECT_TRUE(added);
    // If each frame added its lay onto the last frame's result, the red would climb with the
    // number of frames. With a veil of 60, two lays give at most 120 and the bound is 122; the 2
    // leaves room for rounding.
    EXPECT_LE(most, 2 * veilRed + 2) << "the two lays at most, however many frames the pour took";
    EXPECT_EQ(death->m_work, nullptr) << "released at the close";
    EXPECT_EQ(GetDeathPourOffset(1650, 448), 0);
    // 452 is 900 - 448, the offset at which the second lay reaches the canvas's foot. The pour
    // takes the 800 ms from 1650 to 2450, and the offset holds its end value however late it is
    // asked for.
    EXPECT_EQ(GetDeathPourOffset(2450, 448), 452);
    EXPECT_EQ(GetDeathPourOffset(9000, 448), 452);
    manager->current = nullptr;
    ReleaseDirections();
    DestroyDirections();
}

namespace {

// The active effect of the kind started last in the pools, none when there is none.
const CEffectAnime* FindActiveEffect(int kind)
{
    const EffectPoolRecord& pools = GetEffectPoolRecord();
    // The pools are searched in order and the first match is returned. Tests that start the same
    // kind more than once therefore stop all effects in between, so that what they find belongs to
    // the newest start.
    for (int p = 0; p < kEffectPoolCount; ++p) {
        // A pool that has not been made is null and is passed over, so the search also works
        // before the pools exist and then finds nothing.
        for (int i = 0; pools.pools[p] != nullptr && i < kEffectPoolSizes[p]; ++i) {
            if (pools.pools[p][i].m_active != 0 && pools.pools[p][i].m_kind == kind) {
                return &pools.pools[p][i];
            }
        }
    }
    return nullptr;
}

} // namespace

TEST_F(BattleMenusTest, TheFatesAndTheRoutMarkTheLeaderWhereHeStandsOnTheScreen)
{
    // The effects' arena is given 16 MiB owned by this test. At the end the pools are freed first
    // and the block is detached after them, both before the vector goes, so the arena does not
    // keep an address that is no longer valid.
    std::vector<uint8_t> effectArena(16u << 20, 0);
    ovgl::GetMemoryArena(kEffectArena)->Initialize(effectArena.data(), effectArena.size(), 4, 4, 16);
    ASSERT_EQ(CreateEffectAnimePools(), 1);
    ASSERT_NE(CreateDirections(), nullptr);
    ASSERT_EQ(BindDirectionsToHeap(GetBattleState()->secondHeap), 1);
    CUnitFormation* enemy = FindActiveBattleUnit(16, GetBattleUnitManager());
    ASSERT_NE(enemy, nullptr);
    ASSERT_NE(enemy->GetLeaderSoldier(), nullptr);
    const ScreenPlace leader = GetLeaderScreenPlace(*enemy);
    // The rout, applied at once as the morale step queues it: over the leader, in his side's colour.
    ResetDirectionQueue();
    // The second argument chooses how the direction is carried out: with 1 its outcome is applied
    // at once, with 0 it is presented. The unit's slot follows it.
    ASSERT_EQ(QueueDirection(kDirectionKaisou, 1, enemy->slot, 0, 0), 1);
    RunDirections(50);
    const CEffectAnime* rout = FindActiveEffect(5);
    ASSERT_NE(rout, nullptr);
    EXPECT_EQ(rout->m_x, leader.point.x);
    EXPECT_EQ(rout->m_y, leader.point.y);
    CEffectAnime coloured;
    // The expected tint is not written out as a number. A fresh effect is given the preset of the
    // enemy's side, and the two tints must agree.
    coloured.SetTintPreset(SideColour(enemy->side));
    EXPECT_EQ(rout->m_sprite.m_desc.tint, coloured.m_sprite.m_desc.tint);
    // Presented, the rout first glides the view onto the leader in 250 ms.
    StopAllEffectAnimes();
    ASSERT_EQ(QueueDirection(kDirectionKaisou, 0, enemy->slot, 0, 0), 1);
    // A copy and not a reference, because the next step changes the camera and the glide has to
    // start from where it stood before.
    const BattleCamera before = GetBattleCamera();
    RunDirections(50);
    const PicturePoint origin = GetViewOrigin();
    const CameraMove& glide = GetBattleCamera().scripted;
    EXPECT_EQ(glide.kind, kCameraMoveLinear);
    EXPECT_EQ(glide.duration, 250);
    EXPECT_EQ(glide.fromX, before.x);
    // A screen point becomes a field point by taking the view's origin away. With the leader at x
    // 500 on the screen and an origin of -300, the glide must end at 800.
    EXPECT_EQ(glide.fromX + glide.deltaX, leader.point.x - origin.x);
    EXPECT_EQ(glide.fromY + glide.deltaY, leader.point.y - origin.y);
    EXPECT_EQ(GetBattleCamera().locked, 1);
    // Up to two seconds are run to let the rout finish; the camera's lock, held during the
    // presentation, must be off again afterwards.
    for (int k = 0; k < 40 && AreDirectionsPending() != 0; ++k) {
        RunDirections(50);
    }
    EXPECT_EQ(GetBattleCamera().locked, 0);
    // A routed siege unit goes back to its leader's own troop type, marked as changed; other types
    // keep theirs.
    for (const int type : {3, 1}) {
        SCOPED_TRACE(type);
        enemy->unitType = type;
        enemy->entry.SetOwnTroopType(0);
        // The mark is cleared before each round, so that one left by the siege unit's round cannot
        // be taken for a change of the other type.
        enemy->flags &= ~uint32_t(kUnitTypeChanged);
        ASSERT_EQ(QueueDirection(kDirectionKaisou, 1, enemy->slot, 0, 0), 1);
        RunDirections(50);
        // Type 3 is the one that changes: it becomes 0, the own troop type set above. Type 1 stays
        // 1 and unmarked although the leader's own type differs from it.
        EXPECT_EQ(enemy->unitType, type == 3 ? 0 : 1);
        EXPECT_EQ((enemy->flags & kUnitTypeChanged) != 0, type == 3);
    }
    // The leader leaving the field on an arrest, at once.
    StopAllEffectAnimes();
    ASSERT_EQ(QueueDirection(kDirectionArrest, 1, enemy->slot, 0, 0), 1);
    RunDirections(50);
    const CEffectAnime* leaves = FindActiveEffect(25);
    ASSERT_NE(leaves, nullptr);
    EXPECT_EQ(leaves->m_x, leader.point.x);
    EXPECT_EQ(leaves->m_y, leader.point.y);
    EXPECT_NE(enemy->flags & kUnitLeaderCaptured, 0u);
    ReleaseDirections();
    DestroyDirections();
    FreeEffectAnimePools();
    ovgl::GetMemoryArena(kEffectArena)->DetachBlock();
}

namespace {

// The battle's sound objects of that id still playing or waiting, with their places.
std::vector<const CBtlSEObject*> BattleSoundsOf(int id)
{
    std::vector<const CBtlSEObject*> found;
    const CBtlSoundManager* m = GetBattleSoundManager();
    // A missing sound manager gives an empty list. The pointers returned lead into the manager's
    // own array, so they are good only until its sounds are stopped or replaced.
    for (int i = 0; m != nullptr && i < kBattleSoundObjects; ++i) {
        if (!m->objects[i].IsFree() && m->objects[i].id == id) {
            found.push_back(&m->objects[i]);
        }
    }
    return found;
}

} // namespace

TEST_F(BattleMenusTest, TheRoutIsHeardWhereItsLeaderStandsAndOnlyWhileHeIsInView)
{
    ASSERT_NE(CreateDirections(), nullptr);
    ASSERT_EQ(BindDirectionsToHeap(GetBattleState()->secondHeap), 1);
    CUnitFormation* enemy = FindActiveBattleUnit(16, GetBattleUnitManager());
    ASSERT_NE(enemy, nullptr);
    ASSERT_NE(enemy->GetLeaderSoldier(), nullptr);
    BattleMapView& view = GetBattleMapView();
    // The view's origin is shared by the whole battle and is moved by one of the cases, so it is
    // kept here and put back at the end.
    const PicturePoint kept = view.origin;
    struct Case {
        const char* what;
        int immediate;
        bool farAway;
        bool heard;
    };
    // The first two cases show that both ways of carrying out the rout make the sound; the third
    // differs from the first only in the view, so its silence comes from the distance alone.
    const Case cases[] = {
        {"applied at once, in view", 1, false, true},
        {"presented, in view", 0, false, true},
        {"applied at once, the view scrolled far off", 1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CBtlSoundManager* sounds = GetBattleSoundManager();
        StopBattleSounds(sounds);
        // Each case may play it afresh, however soon after the last.
        std::fill(std::begin(sounds->lastSlot), std::end(sounds->lastSlot), -1);
        view.origin = c.farAway ? PicturePoint{-100'000, -100'000} : kept;
        ResetDirectionQueue();
        ASSERT_EQ(QueueDirection(kDirectionKaisou, c.immediate, enemy->slot, 0, 0), 1);
        // The presented rout does not have to sound on its first step, so up to eight steps are
        // run. The loop ends as soon as the sound is there, before it can finish and free its
        // object.
        for (int k = 0; k < 8 && AreDirectionsPending() != 0 && BattleSoundsOf(128).empty(); ++k) {
            RunDirections(100);
        }
        const std::vector<const CBtlSEObject*> rout = BattleSoundsOf(128);
        // Exactly one is wanted, so a sound started twice would be noticed as well as a missing
        // one.
        ASSERT_EQ(rout.size(), c.heard ? 1u : 0u);
        if (c.heard) {
            EXPECT_NE(rout[0]->flags & kBtlSePositional, 0u) << "a sound of the field, not of the screen";
        }
        // The rest of the rout is run out, so the next case does not begin with a direction still
        // pending.
        for (int k = 0; k < 40 && AreDirectionsPending() != 0; ++k) {
            RunDirections(100);
        }
    }
    view.origin = kept;
    ReleaseDirections();
    DestroyDirections();
}

TEST_F(BattleMenusTest, TheDeathEndsWithAGlanceFromWhereTheLeaderFellBackToTheCamerasPlace)
{
    BandDecodeSurfaces bands;
    ASSERT_EQ(bands.created, 1);
    DirectionManager* manager = CreateDirections();
    ASSERT_EQ(BindDirectionsToHeap(GetBattleState()->secondHeap), 1);
    CUnitFormation* enemy = FindActiveBattleUnit(16, GetBattleUnitManager());
    ASSERT_NE(enemy, nullptr);
    ASSERT_NE(enemy->GetLeaderSoldier(), nullptr);
    // The leader's place, the view's origin and the camera are all read before the death runs,
    // because by its end the leader has been killed and the camera is already moving.
    const FieldPoint leader = GetLeaderScreenPlace(*enemy).point;
    const PicturePoint origin = GetViewOrigin();
    const BattleCamera before = GetBattleCamera();
    ResetDirectionQueue();
    ASSERT_EQ(PushDirection(manager, kDirectionDeath, enemy->slot, 0, 0), 1);
    auto* death = manager->directions[kDirectionDeath];
    // Nothing is looked at during the run; the result only has to show that the direction closed
    // within its limit.
    ASSERT_GE(WatchDirection(death, [](int, int) {}), 0);
    const CameraMove& glance = GetBattleCamera().scripted;
    EXPECT_EQ(glance.kind, kCameraMoveLinear);
    EXPECT_EQ(glance.duration, 400);
    EXPECT_EQ(glance.fromX, leader.x - origin.x);
    EXPECT_EQ(glance.fromY, leader.y - origin.y);
    // The glance ends where the camera stood at the start, so start plus distance must give the
    // old place, while its start is the leader's place turned into field coordinates.
    EXPECT_EQ(glance.fromX + glance.deltaX, before.x);
    EXPECT_EQ(glance.fromY + glance.deltaY, before.y);
    EXPECT_NE(enemy->flags & kUnitLeaderKilled, 0u);
    // The glance has only just begun when it is checked. It is cancelled so that the camera does
    // not go on moving after this test.
    CancelCameraMove(GetBattleCamera());
    ReleaseDirections();
    DestroyDirections();
}

TEST_F(BattleMenusTest, AnArrowPointsWhereTheBattleDrawsItsTargetWhereverTheViewIsScrolled)
{
    std::vector<uint8_t> effectArena(16u << 20, 0);
    ovgl::GetMemoryArena(kEffectArena)->Initialize(effectArena.data(), effectArena.size(), 4, 4, 16);
    ASSERT_EQ(CreateEffectAnimePools(), 1);
    ASSERT_NE(CreateDirections(), nullptr);
    ASSERT_EQ(BindDirectionsToHeap(GetBattleState()->secondHeap), 1);
    CUnitFormation* enemy = FindActiveBattleUnit(16, GetBattleUnitManager());
    ASSERT_NE(enemy, nullptr);
    BattleMapView& view = GetBattleMapView();
    const PicturePoint kept = view.origin;
    // The view as it stands, then scrolled well into the field (the origin is minus the scroll).
    for (const PicturePoint scroll : {PicturePoint{0, 0}, PicturePoint{300, 180}}) {
        // Scrolling 300 to the right and 180 down moves the field's origin to -300, -180. With the
        // view unscrolled, a mix-up of field and screen coordinates would not show, hence the
        // second round.
        view.origin = PicturePoint{-scroll.x, -scroll.y};
        const PicturePoint origin = view.origin;
        StopAllEffectAnimes();
        ResetDirectionQueue();
        // The block is handed over whole and so must have all kDirectionParams entries; the
        // target's field position is in the first two.
        const int32_t block[kDirectionParams] = {enemy->position.x, enemy->position.y, -1, -1, 0, 0, 0, 2000};
        ASSERT_EQ(PushArrowDirection(GetDirectionManager(), block), 1);
        RunDirections(50);
        // The expected place comes from the conversion the battle itself uses for a field
        // position, with the view scrolled as in this round.
        const ScreenPlace drawn = BattlePosToScreen(enemy->position);
        const CEffectAnime* arrow = nullptr;
        // The arrow may be any of the eight kinds from 32 to 39. The test is about its place, so
        // whichever is found first will do.
        for (int kind = 32; kind <= 39 && arrow == nullptr; ++kind) {
            arrow = FindActiveEffect(kind);
        }
        ASSERT_NE(arrow, nullptr) << origin.x << "," << origin.y;
        EXPECT_EQ(arrow->m_x, drawn.point.x) << origin.x;
        EXPECT_EQ(arrow->m_y, drawn.point.y) << origin.y;
        GetDirectionManager()->current = nullptr;
    }
    view.origin = kept;
    ReleaseDirections();
    DestroyDirections();
    FreeEffectAnimePools();
    ovgl::GetMemoryArena(kEffectArena)->DetachBlock();
}

TEST_F(BattleMenusTest, ATacticBannerIsPicturedWithItsSidesFrameTheFaceAndTheTactic)
{
    ASSERT_NE(CreateDirections(), nullptr);
    ASSERT_EQ(BindDirectionsToHeap(GetBattleState()->secondHeap), 1);
    InstallTestTactics();
    ASSERT_EQ(CreateTacticBannerQueue(), 1);
    const int viewing = GetViewingSide(GetBattleState());
    // Slot 0 belongs to one side and slot 16 to the other. Which of them is the player's depends
    // on the viewing side, so the test works from either.
    const int own = viewing == 0 ? 0 : 16, other = viewing == 0 ? 16 : 0;
    const int w = GetDirectionScreenWidth();
    const int h = GetDirectionScreenHeight();
    // Without the windows made the banners stand where the windows would be made.
    EXPECT_EQ(GetBattleWindowPos(1).y, GetCommandWindowPosition(1, w, h).y);
    EXPECT_EQ(GetBattleWindowPos(2).y, GetCommandWindowPosition(0, w, h).y);
    ShowTacticBanner(own);
    ShowTacticBanner(other);
    const CBtlSimpleSenpouDirection* mine = GetShownTacticBanner(viewing);
    const CBtlSimpleSenpouDirection* theirs = GetShownTacticBanner(1 - viewing);
    ASSERT_NE(mine, nullptr);
    ASSERT_NE(theirs, nullptr);
    ASSERT_NE(mine->m_canvas, nullptr) << "made when it is added";
    ASSERT_NE(mine->m_sprite, nullptr);
    ASSERT_NE(theirs->m_canvas, nullptr);
    EXPECT_FALSE(mine->IsVisible() || mine->m_sprite->IsVisible()) << "hidden until its turn";
    EXPECT_EQ(mine->m_state, kBannerWaiting);
    // Both banners wait just outside the screen: the own one a full width to the left of it, the
    // other with its left edge on the screen's right edge.
    EXPECT_EQ(mine->m_x, -kTacticBannerWidth);
    EXPECT_EQ(mine->m_y, GetBattleWindowPos(1).y - kTacticBannerHeight - 10) << "above the player's window";
    EXPECT_EQ(theirs->m_x, w);
    EXPECT_EQ(theirs->m_y, GetBattleWindowPos(2).y + 122) << "below the other's window";
    const CQorvuSurface* a = mine->m_canvas;
    const CQorvuSurface* b = theirs->m_canvas;
    EXPECT_EQ(a->Width(), kTacticBannerWidth);
    EXPECT_EQ(a->Height(), kTacticBannerHeight);
    const auto px = [](const CQorvuSurface* s, int x, int y) {
        return s->Pixels()[size_t(y) * size_t(s->Pitch()) + size_t(x)];
    };
    EXPECT_NE(px(a, 250, 60) >> 24, 0u) << "the frame's ground";
    // The same pixel is read from both banners at a place where the frame's ground shows, so a
    // difference means different frames.
    EXPECT_NE(px(a, 250, 60), px(b, 250, 60)) << "each side its own frame";
    EXPECT_EQ(mine->m_sprite->GetManager(), GetTopScreen());
    EXPECT_EQ(mine->m_sprite->m_desc.source, mine->m_canvas) << "the view's sprite shows its canvas";
    // The face (a copy of its own), its frame and the tactic's picture stand on the banner.
    ASSERT_NE(mine->m_face, nullptr);
    ASSERT_NE(mine->m_faceFrame, nullptr);
    ASSERT_NE(mine->m_tacticImage, nullptr);
    struct Part {
        const CImageSprite* sprite;
        int x, y;
        uint32_t priority;
    };
    for (const Part p : {Part{mine->m_face, 44, 8, kTacticBannerPriority + 2},
                         Part{mine->m_faceFrame, 43, 7, kTacticBannerPriority + 1},
                         Part{mine->m_tacticImage, 102, 36, kTacticBannerPriority + 1}}) {
        // The parts are children of the banner and their places are relative to it. The face's
        // frame starts one pixel up and left of the face and one priority below it, so it shows as
        // a rim around it.
        EXPECT_EQ(p.sprite->m_parent, mine);
        EXPECT_EQ(p.sprite->m_x, p.x);
        EXPECT_EQ(p.sprite->m_y, p.y);
        EXPECT_EQ(p.sprite->m_priority, p.priority);
        EXPECT_EQ(p.sprite->m_desc.op, int32_t(BlitOp::BlendMaxAlpha));
        EXPECT_EQ(p.sprite->GetManager(), GetTopScreen());
        EXPECT_FALSE(p.sprite->IsVisible());
    }
    EXPECT_NE(mine->m_face->GetOwnSurface(), nullptr) << "not the command window's, which goes with its unit";
    EXPECT_EQ(mine->m_faceFrame->m_desc.source, mine->m_faceFrameSurface);
    EXPECT_NE(px(mine->m_faceFrameSurface, 0, 0) >> 24, 0u) << "the face's frame is drawn";
    // A step of no time starts both banners without moving them, so their becoming visible can be
    // checked apart from the slide.
    UpdateTacticBanners(0); // both begin
    EXPECT_TRUE(mine->m_face->IsVisible() && mine->m_tacticImage->IsVisible()) << "the sprites show with the banner";
    // It slides with the banner and goes with it.
    UpdateTacticBanners(250);
    EXPECT_EQ(GetAbsolutePosition(mine->m_sprite).x, mine->m_x);
    EXPECT_EQ(GetAbsolutePosition(mine->m_face).x, mine->m_x + 44);
    // After 250 ms half of the banner's width has come in. The children's absolute places were
    // checked against the same x, so they move along with it.
    EXPECT_EQ(mine->m_x, -kTacticBannerWidth + kTacticBannerWidth / 2);
    EXPECT_TRUE(mine->m_sprite->IsVisible());
    SetTacticBannersVisible(0);
    EXPECT_FALSE(mine->m_face->IsVisible() || mine->m_faceFrame->IsVisible() || mine->m_tacticImage->IsVisible());
    SetTacticBannersVisible(1);
    // 88 steps of 50 ms make 4.4 seconds, after the 250 ms already run, by which time the own
    // banner has slid in, stood and gone.
    for (int t = 0; t < 4400; t += 50) {
        UpdateTacticBanners(50);
    }
    EXPECT_EQ(CountTacticBanners(viewing), 0);
    ReleaseDirections(); // the other's picture goes with the battle
    EXPECT_EQ(GetShownTacticBanner(1 - viewing), nullptr);
    ReleaseTacticBannerQueue();
    DestroyDirections();
}

TEST_F(BattleMenusTest, TheTacticBannersFollowTheCommandWindowsWhereTheyStand)
{
    ASSERT_NE(CreateDirections(), nullptr);
    ASSERT_EQ(BindDirectionsToHeap(GetBattleState()->secondHeap), 1);
    ASSERT_EQ(CreateBattleWindows(), 1);
    // The banners are cleared before the queue is made, so the two shown below are the only ones
    // and each is the first of its side.
    ResetTacticBanners();
    const int viewing = GetViewingSide(GetBattleState());
    CBtlCommandWindow* player = GetBattleCommandWindow(viewing);
    CBtlCommandWindow* rival = GetBattleCommandWindow(1 - viewing);
    // The windows are moved by different amounts in opposite directions, so a banner that used the
    // default place, or the other side's window, would end up at a wrong height.
    player->MoveXY(player->m_x, player->m_y - 40); // the player moved them
    rival->MoveXY(rival->m_x, rival->m_y + 30);
    EXPECT_EQ(GetBattleWindowPos(1).y, player->m_y);
    EXPECT_EQ(GetBattleWindowPos(2).y, rival->m_y);
    ASSERT_EQ(CreateTacticBannerQueue(), 1);
    ShowTacticBanner(viewing == 0 ? 0 : 16);
    ShowTacticBanner(viewing == 0 ? 16 : 0);
    ASSERT_NE(GetShownTacticBanner(viewing), nullptr);
    ASSERT_NE(GetShownTacticBanner(1 - viewing), nullptr);
    // The own banner's foot stays 10 pixels above the window: its y is the window's y less the
    // banner's height and 10. The other side's banner hangs 122 below the top of its window.
    EXPECT_EQ(GetShownTacticBanner(viewing)->m_y, player->m_y - kTacticBannerHeight - 10);
    EXPECT_EQ(GetShownTacticBanner(1 - viewing)->m_y, rival->m_y + 122);
    ResetTacticBanners();
    ReleaseBattleWindows();
    ReleaseDirections();
    DestroyDirections();
}

TEST_F(BattleMenusTest, TheBannerQueueLivesWithTheWindowsOfAnOnlineMatchAndHoldsTheFramesPictures)
{
    ASSERT_NE(CreateDirections(), nullptr);
    ASSERT_EQ(BindDirectionsToHeap(GetBattleState()->secondHeap), 1);
    InstallTestTactics();
    const int viewing = GetViewingSide(GetBattleState());
    const int own = viewing == 0 ? 0 : 16;
    // The sum of the three sets' reference counts; it is compared with the count from the start,
    // because other holders may already have the sets loaded.
    const auto heldFrames = [] {
        return GetImageSetReferenceCount(122) + GetImageSetReferenceCount(123) + GetImageSetReferenceCount(124);
    };
    const int before = heldFrames();
    ASSERT_EQ(CreateBattleWindows(), 1);
    EXPECT_EQ(GetTacticBannerQueue(), nullptr) << "an offline battle shows its cut-ins instead";
    // Showing a banner without a queue has no effect, and the count is then 0.
    ShowTacticBanner(own);
    EXPECT_EQ(CountTacticBanners(viewing), 0);
    ReleaseBattleWindows();
    // The mode is set before the windows are made again, as it is then that the queue is opened or
    // left out.
    State().mode = kBattleModeOnline1;
    ASSERT_EQ(CreateBattleWindows(), 1);
    ASSERT_NE(GetTacticBannerQueue(), nullptr);
    EXPECT_EQ(heldFrames(), before + 3) << "the three frames' sets stay loaded while the queue is open";
    ShowTacticBanner(own);
    ShowTacticBanner(own);
    // Adding the second does not remove the first at once; that happens on the next update, even
    // one of no time.
    EXPECT_EQ(CountTacticBanners(viewing), 2);
    UpdateTacticBanners(0); // the first was told to end: it goes, the second begins
    const CBtlSimpleSenpouDirection* shown = GetShownTacticBanner(viewing);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(CountTacticBanners(viewing), 1);
    EXPECT_EQ(shown->m_state, kBannerRunning);
    EXPECT_EQ(shown->m_x, -kTacticBannerWidth) << "from its own start position";
    // The banner that shows follows the battle windows; one waiting its turn stays hidden.
    ShowTacticBanner(own);
    ShowBattleHud(0);
    EXPECT_FALSE(shown->IsVisible() || shown->m_face->IsVisible());
    ShowBattleHud(1);
    EXPECT_TRUE(shown->IsVisible() && shown->m_tacticImage->IsVisible());
    // Index 0 is the banner on show and index 1 the one waiting. Showing the battle windows again
    // must not bring out the waiting one before its turn.
    EXPECT_FALSE(GetTacticBannerQueue()->banners[viewing][1]->IsVisible());
    // At most 60 a side: the oldest makes room.
    for (int i = 0; i < 70; ++i) {
        // Two banners are queued already, so these 70 would make 72; twelve of them have to give
        // way for the count to stay at the limit.
        ShowTacticBanner(own);
    }
    EXPECT_EQ(CountTacticBanners(viewing), kTacticBannersPerSide);
    ReleaseBattleWindows();
    EXPECT_EQ(GetTacticBannerQueue(), nullptr);
    EXPECT_EQ(heldFrames(), before) << "let go with the windows";
    ReleaseDirections();
    DestroyDirections();
}

TEST_F(BattleMenusTest, TheCutInsTargetEffectsWaitUntilTheDimHasLifted)
{
    BandDecodeSurfaces bands;
    ASSERT_EQ(bands.created, 1);
    InstallTestTactics();
    DirectionManager* manager = CreateDirections();
    ASSERT_EQ(BindDirectionsToHeap(GetBattleState()->secondHeap), 1);
    CUnitFormation* u = FindActiveBattleUnit(0, GetBattleUnitManager());
    ASSERT_NE(u, nullptr);
    WriteTestTactic(u->GetLeaderTactic(), kTacticTargetSelf, 10, 100, 1000, 1);
    auto* cutIn = static_cast<CBtlDirectionSenpou*>(manager->directions[kDirectionSenpou]);
    // The reference is taken while the battle's layer is on top. Once the cut-in has opened its
    // own, the same call would give that layer's effect instead.
    CQorvuScreenEffect& dim = GetTopScreen()->GetScreenEffect(0); // the battle's layer
    const auto closeWith = [&](int level) {
        ResetDirectionQueue();
        AddGauge(u->armyNumber, 120);
        PushDirection(manager, kDirectionSenpou, 0, 0, 0);
        RunDirections(50);
        EXPECT_EQ(cutIn->m_holdsResources, 1);
        // The cut-in is taken straight to its end, so each run starts the close from the same
        // point without playing the whole picture.
        SkipToEndPhase(cutIn);
        // The battle's own layer still returning from a dim, not drawn since: its level stays.
        dim.Begin(150, 0x2ffff, 128, 0);
        // The level is set by hand because nothing is drawn in this test. The order matters: the
        // dim begins, gets its level, and is then told to return within 150 ms.
        dim.m_level = level;
        dim.End(150, 0);
        RunDirections(10); // the close lets the card and its layer go
        EXPECT_EQ(cutIn->m_holdsResources, 0);
    };
    closeWith(64);
    // The count is taken after the close has begun and serves as the baseline: as long as the
    // battle is dark it may not change.
    const int started = cutIn->m_effectsStarted;
    // Five steps of 10 ms, with the one inside closeWith, come to 60 ms. That is less than the 150
    // ms of the dim's return, so the wait cannot have ended through time alone.
    for (int i = 0; i < 5; ++i) {
        RunDirections(10);
        EXPECT_EQ(cutIn->m_effectsStarted, started) << "nothing plays on the dark battle";
        EXPECT_EQ(GetRunningDirectionKind(), kDirectionSenpou);
    }
    dim.m_level = 0;
    bool marked = false;
    // Up to ten seconds are run until no direction is running. The unit's flag has to be seen on
    // some frame on which effects have been started.
    for (int i = 0; i < 200 && GetRunningDirectionKind() >= 0; ++i) {
        RunDirections(50);
        marked = marked || (cutIn->m_effectsStarted != 0 && (u->flags & kUnitNoStatusAnimation) != 0);
    }
    EXPECT_EQ(GetRunningDirectionKind(), -1);
    EXPECT_TRUE(started != 0 || marked) << "no unit starts a status animation while the effects play";
    // The mark must be taken off again at the end, or the unit would stay without status
    // animations for the rest of the battle.
    EXPECT_EQ(u->flags & kUnitNoStatusAnimation, 0u) << "and all may again once they are done";
    // A dim that is never drawn holds the close no longer than its own return.
    closeWith(64);
    // Here the level stays at 64 for good, so only the passing of the return time can let the
    // close go on; a direction that waited for the level would use up all 200 frames.
    int frames = 0;
    for (; frames < 200 && GetRunningDirectionKind() >= 0; ++frames) {
        RunDirections(50);
    }
    EXPECT_LT(frames, 200);
    ReleaseDirections();
    DestroyDirections();
}
