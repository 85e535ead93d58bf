// The command dialogs' drawn parts over the default data's pictures: the sortie dialog's officer
// slot (the face it shows, the type buttons and their marks, the remove button, the mark of an
// officer busy at a facility), its headers and city figures, and the research dialog's technology
// and researcher cards.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "blit/surface.h"
#include "game/game.h"
#include "game/game_ports.h"
#include "ovgl/memory_allocator.h"
#include "ovgl/system.h"
#include "platform/resources/resource_pack.h"
#include "platform/resources/resource_streams.h"
#include "strategy/commands/command_exec.h"
#include "strategy/commands/command_picks.h"
#include "strategy/commands/hisaku_dialog.h"
#include "strategy/commands/kenkyuu_dialog.h"
#include "strategy/commands/kensaku.h"
#include "strategy/commands/kensaku_dialog.h"
#include "strategy/commands/sortie_dialog.h"
#include "strategy/tests/default_font.h"
#include "ui/draw/button_images.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/face_cache.h"
#include "ui/image/image_set_cache.h"
#include "ui/tests/built_messages.h"
#include "ui/tests/display_fixture.h"
#include "ui/text/glyph_font.h"
#include "ui/text/glyph_render.h"
#include "ui/view/view_event.h"
#include "ui/widget/abacus_input.h"
#include "ui/widget/command_dialog.h"
#include "ui/widget/dialog_controls.h"
#include "ui/widget/group_button.h"
#include "ui/widget/image_button.h"
#include "world/action_unit.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/house.h"
#include "world/person.h"
#include "world/person_tables.h"
#include "world/record_bits.h"
#include "world/reference_tables.h"
#include "world/tests/world_fixture.h"
#include "world/world_links.h"

namespace {

// Draws the command dialogs' widgets into memory surfaces over a small built world and the default
// image data, then judges the result by counting opaque, changed, red or bright pixels instead of
// comparing stored pictures. One fixture serves the sortie, research and council tests under three
// alias names. It brings up memory arenas, display, resource packs, image and face caches, world,
// dialog and slot view in that order, since the later ones draw on the earlier, and takes them
// down again after each test. Tests change the world or a dialog, ask for a redraw and compare
// pixels, copying those they need beforehand because surfaces are painted again in place.
constexpr int kArenas[] = {0, 1, 2, 3, 8, 10};
// Paired by index with the arena numbers above: arena 0 gets 1 MiB, arena 1 gets 8 MiB and the
// other four 16 MiB each. The loops run over the numbers and index this array, so both must keep
// the same length.
constexpr size_t kArenaSizes[] = {1u << 20, 8u << 20, 16u << 20, 16u << 20, 16u << 20, 16u << 20};
// The fixture holds this image set through each test, so its reference count is already above zero
// when a test body starts.
constexpr int kSlotSet = 97;

// Reads the view's own flag bit and does not ask its parents.
bool Enabled(const CView* view)
{
    return (view->m_flags & ViewFlags::kEnabled) != 0;
}

// Counts pixels whose alpha is not zero, however faint. The rectangle is cut at the right and
// bottom edges but not at the left and top, so its x and y must not be negative. A null surface
// gives 0, which fails a "greater than 0" check instead of crashing.
int OpaquePixels(const CQorvuSurface* s, const Rect& r)
{
    int n = 0;
    for (int y = r.y; s != nullptr && y < r.y + r.h && y < s->Height(); ++y) {
        for (int x = r.x; x < r.x + r.w && x < s->Width(); ++x) {
            // Pitch is counted in 32-bit pixels, not bytes, and alpha is the top byte.
            n += (s->Pixels()[y * s->Pitch() + x] >> 24) != 0 ? 1 : 0;
        }
    }
    return n;
}

// Compares whole 32-bit pixels, alpha included, over the top left area both surfaces share. A
// difference in size alone is not counted.
int DifferentPixels(const CQorvuSurface* a, const CQorvuSurface* b)
{
    int n = 0;
    for (int y = 0; y < std::min(a->Height(), b->Height()); ++y) {
        for (int x = 0; x < std::min(a->Width(), b->Width()); ++x) {
            n += a->Pixels()[y * a->Pitch() + x] != b->Pixels()[y * b->Pitch() + x] ? 1 : 0;
        }
    }
    return n;
}

// Rows are packed to the surface's width, leaving out whatever the pitch adds, so two copies
// compare equal exactly when the visible pixels do. A copy is needed to compare before and after,
// as a redraw may paint into the same surface.
std::vector<uint32_t> Copy(const CQorvuSurface* s)
{
    std::vector<uint32_t> out;
    for (int y = 0; y < s->Height(); ++y) {
        out.insert(out.end(), s->Pixels() + y * s->Pitch(), s->Pixels() + y * s->Pitch() + s->Width());
    }
    return out;
}

// The arena blocks, the folder string and the image cache are members because the code under test
// keeps using them until TearDown lets them go. The slot view is a raw pointer, released through
// its parent view.
class CommandPicturesTest : public DisplayTest {
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        // Each arena works inside a vector of this fixture, so the vectors must not be resized or
        // destroyed until TearDown detaches them.
        for (size_t i = 0; i < std::size(kArenas); ++i) {
            m_blocks[i].assign(kArenaSizes[i], 0);
            ovgl::GetMemoryArena(kArenas[i])->Initialize(m_blocks[i].data(), kArenaSizes[i], 4, 4, 16);
        }
        MakeDisplay();
        // A fatal failure in SetUp skips the test body, but TearDown still runs.
        ASSERT_TRUE(std::filesystem::exists(std::filesystem::path(QV_DATA_DIR) / "resfiles_00.bin"))
            << "build the data set first";
        SetResourcePackFolder(m_folder.c_str());
        ASSERT_EQ(CreateResourcePackManager(), 1);
        ASSERT_EQ(CreateResourcePreloadTable(), 1);
        // The cache has to be in place before the image sets are loaded further down.
        UseImageSetCache(&m_cache, ovgl::GetMemoryArena(kImageSetArena));
        ASSERT_NE(CreateFaceCache(), nullptr);
        BuildSmallWorld();
        ResetGameForTests();
        ResetGamePorts();
        ResetCommandExec();
        SetParam(31, 1000);
        SetParam(53, 6);
        // Ample troops, one ram and no catapult: the tests of enabled type buttons and of red
        // figures rest on exactly this stock.
        GetCity(1)->SetTroops(50'000);
        GetCity(1)->SetRams(1);
        GetCity(1)->SetCatapults(0);
        GetDistrict(0)->SetFood(1'000'000);
        // Persons 2 and 3 differ in both face and troop type, so swapping one for the other must
        // change the face picture and the type mark.
        GetPerson(2)->SetFaceId(3);
        GetPerson(2)->SetHeikaIndex(1);
        GetPerson(3)->SetFaceId(4);
        GetPerson(3)->SetHeikaIndex(2);
        // Each set loaded here is released once in TearDown, in the opposite order.
        for (int set : {83, kSlotSet}) {
            ASSERT_EQ(LoadImageSet(set), 1) << set;
        }
        m_parent = std::make_unique<CView>();
        m_parent->m_allocator = ovgl::GetRootAllocator();
        m_parent->Place(Rect{0, 0, 400, 300});
        m_dialog = std::make_unique<CShutsujinCmdDialog>();
        SortieOrder order;
        InitSortieOrder(&order);
        order.sourceCity = 1;
        order.targetCity = 5;
        order.kind = kSortieAttack;
        m_dialog->SetOrder(order);
        m_dialog->LookUpOrder();
        m_view = MakeView<CShutsujinPersonView>(nullptr);
        ASSERT_NE(m_view, nullptr);
        m_view->Create(m_dialog.get(), 0x100, 0x50010, m_parent.get(),
                       Rect{10, 10, CShutsujinPersonView::kWidth, CShutsujinPersonView::kHeight}, nullptr);
        m_view->SetVisible(1);
        // The view gets the address of the slot inside the dialog's own order. Changes made
        // through the dialog therefore reach the view at its next Redraw, and the dialog must
        // outlive the view.
        m_view->SetSlot(&m_dialog->m_order.slots[0]);
    }
    void TearDown() override
    {
        // The view goes first because it points into the dialog's order, and the dialog goes
        // before the parent.
        FreeChild(m_parent.get(), m_view, nullptr);
        m_dialog.reset();
        m_parent.reset();
        for (int set : {kSlotSet, 83}) {
            ReleaseImageSet(set);
        }
        ResetFaceCache();
        ResetImageSetCache();
        ResetResourcePacks();
        SetResourcePackFolder(nullptr);
        ResetGamePorts();
        DisplayTest::TearDown();
        // Detached last, after everything that may still hold memory from the arenas has been
        // released.
        for (size_t i = 0; i < std::size(kArenas); ++i) {
            ovgl::GetMemoryArena(kArenas[i])->DetachBlock();
        }
    }

    // The person posted at a workshop of city 1 (kind 3) through a running command record.
    static void PostAtWorkshop(int person)
    {
        // Lays the designs out as five levels per kind: design 15 becomes kind 15 / 5 = 3 at level
        // 15 % 5 + 1 = 1.
        for (int d = 0; d < kHouseDesignCount; ++d) {
            GetHouseDesign(d)->SetKind(d / 5);
            GetHouseDesign(d)->SetLevel(d % 5 + 1);
        }
        GetCity(1)->SetHouseSlotCount(4);
        // Houses are numbered in runs of equal length per city, so this is the third slot of city
        // 1, within the four slots opened above.
        const int workshop = 1 * kHouseSlotsPerCity + 2;
        GetHouse(workshop)->SetDesign(15);
        GetHouse(workshop)->SetState(1);
        // The posting is written on both sides, the house naming the person and the person naming
        // the house.
        GetHouse(workshop)->SetPostedPersonId(person);
        GetPerson(person)->SetWorkHouseIndex(workshop);
        CActionUnit* record = TakeFreeActionUnit();
        // A fatal check in this helper ends the helper alone; the calling test carries on.
        ASSERT_NE(record, nullptr);
        // One member, with -1 in the places left empty.
        const int members[5] = {person, -1, -1, -1, -1};
        record->FillWithFacility(2, members, 0, 1, -1, 3, false, 0, 0, 0, false, workshop, 1, -1);
        ASSERT_EQ(GetPerson(person)->GetActionUnit(), record);
    }

    std::vector<uint8_t> m_blocks[std::size(kArenas)];
    std::string m_folder = std::string(QV_DATA_DIR) + "/";
    ImageSetCache m_cache;
    std::unique_ptr<CView> m_parent;
    std::unique_ptr<CShutsujinCmdDialog> m_dialog;
    CShutsujinPersonView* m_view = nullptr;
};
using SortieSlotViewTest = CommandPicturesTest;
using ResearchCardTest = CommandPicturesTest;

TEST_F(SortieSlotViewTest, TheSlotPicturesAreInTheDefaultDataInTheirSizes)
{
    struct Case {
        int first, count, w, h;
    };
    // Each case is a run of consecutive image numbers of one size: the last one covers 1483 to
    // 1490.
    for (const Case& c : {Case{1411, 2, 124, 136}, Case{1413, 4, 48, 36}, Case{1417, 4, 42, 36}, Case{1421, 4, 48, 36},
                          Case{1433, 5, 28, 28}, Case{1483, 8, 44, 22}}) {
        for (int image = c.first; image < c.first + c.count; ++image) {
            Rect r{};
            // An image is a rectangle on a larger sheet, so the size is read from the rectangle
            // and the pixels are counted inside it.
            CQorvuSurface* sheet = FindImageRect(image, &r);
            ASSERT_NE(sheet, nullptr) << image;
            EXPECT_EQ(r.w, c.w) << image;
            EXPECT_EQ(r.h, c.h) << image;
            EXPECT_GT(OpaquePixels(sheet, r), 0) << image;
        }
    }
    // The marks: the own type's by troop type, the ram's and the catapult's whatever the officer.
    EXPECT_EQ(CShutsujinPersonView::GetTypeMark(0, 0), 1433);
    // The own type's mark is 1433 plus the troop type, here 1433 + 2 = 1435. The ram's 1436 and
    // the catapult's 1437 follow, which makes up the run of five checked above.
    EXPECT_EQ(CShutsujinPersonView::GetTypeMark(0, 2), 1435);
    EXPECT_EQ(CShutsujinPersonView::GetTypeMark(0, -1), -1) << "no officer, no mark";
    EXPECT_EQ(CShutsujinPersonView::GetTypeMark(1, 2), 1436);
    EXPECT_EQ(CShutsujinPersonView::GetTypeMark(2, 0), 1437);
}

TEST_F(SortieSlotViewTest, AnEmptySlotShowsTheEmptyFaceAndOffersNothing)
{
    EXPECT_EQ(m_view->GetShownFace(), -1);
    ASSERT_NE(m_view->m_faceSurfaces[0], nullptr);
    EXPECT_GT(OpaquePixels(m_view->m_faceSurfaces[0], Rect{0, 0, 132, 144}), 132 * 144 / 2)
        << "the empty face fills the button";
    // The same surface, not an equal one: what the view paints into its face surface shows on the
    // button without a copy.
    EXPECT_EQ(m_view->m_faceButton->m_stateSurfaces[0], m_view->m_faceSurfaces[0]);
    // The empty slot's picture, dimmer while the slot takes no officer.
    ASSERT_NE(m_view->m_faceSurfaces[4], nullptr);
    // State 4 is the disabled look. At least a quarter of the picture, 4216 of its 16864 pixels,
    // must differ, so a changed edge alone would not pass.
    EXPECT_GT(DifferentPixels(m_view->m_faceSurfaces[0], m_view->m_faceSurfaces[4]), 124 * 136 / 4);
    EXPECT_FALSE(m_view->m_removeButton->IsVisible());
    for (CQorvuNarButton* button : m_view->m_typeButtons) {
        ASSERT_NE(button, nullptr);
        EXPECT_FALSE(Enabled(button));
    }
    // An empty slot leaves the group with no choice at all, not with its first button chosen.
    EXPECT_EQ(m_view->m_typeGroup->GetCurrent(), nullptr);
    EXPECT_FALSE(Enabled(m_view->m_troopsInput));
    EXPECT_EQ(m_view->GetShownBusyMark(), -1);
    EXPECT_FALSE(m_view->m_busyMarker.IsVisible());
    EXPECT_GT(OpaquePixels(m_view->m_plate.GetOwnSurface(), Rect{0, 0, 138, 36}), 0) << "the plate under the types";
}

TEST_F(SortieSlotViewTest, AnOfficersFaceTypesAndChoiceAreDrawn)
{
    // Taken before any officer is set, as the reference for the first face and for the slot once
    // it is cleared again.
    const std::vector<uint32_t> empty = Copy(m_view->m_faceSurfaces[0]);
    m_dialog->SetSlotOfficer(0, 2);
    m_view->Redraw();
    EXPECT_EQ(m_view->GetShownFace(), 3);
    const std::vector<uint32_t> first = Copy(m_view->m_faceSurfaces[0]);
    EXPECT_NE(first, empty) << "his face, not the empty one";
    // State 1 is the hovered look.
    EXPECT_NE(Copy(m_view->m_faceSurfaces[1]), first) << "hovered it lightens";
    EXPECT_TRUE(m_view->m_removeButton->IsVisible());
    // Horseman with one ram in the city and no catapult: his type and the ram, not the catapult.
    EXPECT_TRUE(Enabled(m_view->m_typeButtons[0]));
    EXPECT_TRUE(Enabled(m_view->m_typeButtons[1]));
    EXPECT_FALSE(Enabled(m_view->m_typeButtons[2]));
    EXPECT_EQ(m_view->m_typeGroup->GetCurrent(), m_view->m_typeButtons[0]);
    EXPECT_TRUE(Enabled(m_view->m_troopsInput));

    // The own type's button carries the horse mark laid on the plain plate.
    CQorvuSurface* own = m_view->m_typeSurfaces[0][0];
    ASSERT_NE(own, nullptr);
    // A reference plate with no mark, made by hand at the size of image 1413. It is cleared first
    // so that no pixel is left to chance.
    CQorvuSurface* plain = NewSurface(ovgl::GetRootAllocator());
    ASSERT_TRUE(plain->Create(48, 36, ovgl::GetRootAllocator()));
    plain->Clear();
    BlitImageToRect(Rect{0, 0, 48, 36}, 1413, plain, BlitOp::Copy, BlitFilter::None);
    EXPECT_GT(DifferentPixels(own, plain), 50) << "a mark on the plate";
    // Copied because the button's surface is painted over by the next Redraw.
    const std::vector<uint32_t> horse = Copy(own);

    // Another officer of another type: his face and his type's mark; the ram chosen stays chosen.
    m_dialog->SetSlotOfficer(0, 3);
    // Setting the officer alone chose his own type above, so the ram is chosen after him. Troop
    // type 3 belongs to the second button.
    m_dialog->SetSlotTroopType(0, 3);
    m_view->Redraw();
    EXPECT_EQ(m_view->GetShownFace(), 4);
    EXPECT_NE(Copy(m_view->m_faceSurfaces[0]), first);
    // The pointer was fetched before this Redraw, so the check relies on the view painting into
    // the surface it already has.
    EXPECT_NE(Copy(own), horse) << "the bow's mark replaces the horse's";
    EXPECT_EQ(m_view->m_typeGroup->GetCurrent(), m_view->m_typeButtons[1]);

    // Cleared: the empty face again and nothing chosen.
    m_dialog->ClearSlot(0);
    m_view->Redraw();
    EXPECT_EQ(Copy(m_view->m_faceSurfaces[0]), empty);
    EXPECT_EQ(m_view->m_typeGroup->GetCurrent(), nullptr);
    EXPECT_FALSE(m_view->m_removeButton->IsVisible());
    // The test made this surface itself, so it must free it before the fixture detaches the
    // arenas.
    DeleteSurface(plain);
}

TEST_F(SortieSlotViewTest, AnOfficerAtWorkInAFacilityShowsItsKindsMark)
{
    PostAtWorkshop(2);
    // The mark is 1483 plus the kind of the facility: the workshop's design 15 has kind 3, which
    // gives 1486.
    EXPECT_EQ(CShutsujinPersonView::GetBusyMark(2), 1483 + 3);
    EXPECT_EQ(CShutsujinPersonView::GetBusyMark(3), -1) << "at leisure";

    m_dialog->SetSlotOfficer(0, 2);
    m_view->Redraw();
    EXPECT_EQ(m_view->GetShownBusyMark(), 1486);
    EXPECT_TRUE(m_view->m_busyMarker.IsVisible());
    EXPECT_GT(OpaquePixels(m_view->m_busyMarker.GetOwnSurface(), Rect{0, 0, 44, 22}), 44 * 22 / 2);
    // Hidden with the view, and gone for an officer who is not at work.
    m_view->SetVisible(0);
    // No Redraw comes between, so SetVisible itself has to hide the marker and bring it back.
    EXPECT_FALSE(m_view->m_busyMarker.IsVisible());
    m_view->SetVisible(1);
    EXPECT_TRUE(m_view->m_busyMarker.IsVisible());
    m_dialog->SetSlotOfficer(0, 3);
    m_view->Redraw();
    EXPECT_EQ(m_view->GetShownBusyMark(), -1);
    EXPECT_FALSE(m_view->m_busyMarker.IsVisible());
}

} // namespace

namespace {

// Pixels of a text drawn in the red text colour (not the light or gold ones).
int RedPixels(const CQorvuSurface* s)
{
    int n = 0;
    for (int y = 0; s != nullptr && y < s->Height(); ++y) {
        for (int x = 0; x < s->Width(); ++x) {
            const uint32_t p = s->Pixels()[y * s->Pitch() + x];
            const int r = int(p >> 16 & 0xFF), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
            // Alpha above half leaves out faint glyph edges, and red must lead both green and blue
            // by more than 80. A pixel of 200, 60, 60 counts; white does not, nor does a gold of
            // 255, 200, 80, as 255 is not above 280.
            n += (p >> 24) > 0x80 && r > g + 80 && r > b + 80 ? 1 : 0;
        }
    }
    return n;
}

} // namespace

TEST_F(SortieSlotViewTest, TheHeadersAndWhatTheCityKeepsAreDrawnInTheirColours)
{
    const DefaultFont font;
    ASSERT_TRUE(font.Loaded());
    // One ram, no catapult: the catapults left are red, the troops and rams are not.
    m_dialog->CreateTexts(m_parent.get());
    m_dialog->UpdateControls();
    // Fetches the surface afresh at each call, so a text that was given a new one on update is
    // still read correctly.
    const auto texts = [&](int n) { return m_dialog->m_texts[n].GetOwnSurface(); };
    EXPECT_GT(OpaquePixels(texts(CShutsujinCmdDialog::kTroopsLeftText), Rect{0, 0, 76, 24}), 0);
    EXPECT_EQ(RedPixels(texts(CShutsujinCmdDialog::kTroopsLeftText)), 0);
    EXPECT_EQ(RedPixels(texts(CShutsujinCmdDialog::kRamsLeftText)), 0);
    EXPECT_GT(RedPixels(texts(CShutsujinCmdDialog::kCatapultsLeftText)), 0);
    for (int caption : {CShutsujinCmdDialog::kTroopsLeftCaption, CShutsujinCmdDialog::kRamsLeftCaption,
                        CShutsujinCmdDialog::kCatapultsLeftCaption}) {
        EXPECT_GT(OpaquePixels(texts(caption), Rect{0, 0, 44, 24}), 0) << caption;
        EXPECT_TRUE(m_dialog->m_texts[caption].IsVisible()) << caption;
    }
    // The attack's two headers show; the other kinds' stay hidden.
    for (int n = 0; n < CShutsujinCmdDialog::kTroopsLeftCaption; ++n) {
        EXPECT_EQ(m_dialog->m_texts[n].IsVisible(), n < 2) << n;
    }
    // Both are drawn in the same font, so the longer text covers more pixels.
    EXPECT_GT(OpaquePixels(texts(0), Rect{0, 0, 472, 24}), OpaquePixels(texts(1), Rect{0, 0, 472, 24}))
        << "the first header also names the target city";

    // The ram taken by a slot leaves none, the city's troops sent leave fewer than 1000: red.
    GetCity(1)->SetTroops(1'800);
    m_dialog->SetSlotOfficer(0, 2);
    m_dialog->SetSlotTroopType(0, 3);
    m_dialog->UpdateControls();
    ASSERT_EQ(m_dialog->m_order.slots[0].troops, 1'000);
    EXPECT_GT(RedPixels(texts(CShutsujinCmdDialog::kRamsLeftText)), 0);
    EXPECT_GT(RedPixels(texts(CShutsujinCmdDialog::kTroopsLeftText)), 0);
    // The texts were created in the fixture's parent view, so they are released before TearDown
    // destroys it.
    m_dialog->ReleaseTexts();
}

namespace {

// Sums red, green and blue and ignores alpha, so it compares surfaces of equal size only. A white
// card of 246 by 330 gives 62102700, which fits even a 32-bit long.
long Brightness(const CQorvuSurface* s)
{
    long sum = 0;
    for (int y = 0; y < s->Height(); ++y) {
        for (int x = 0; x < s->Width(); ++x) {
            const uint32_t p = s->Pixels()[y * s->Pitch() + x];
            sum += long(p >> 16 & 0xFF) + long(p >> 8 & 0xFF) + long(p & 0xFF);
        }
    }
    return sum;
}

// A lit pip is gold: strong red, fairly strong green and limited blue, so white fails on its blue.
// The point must lie inside the surface, as nothing is clipped here.
bool IsLitPip(const CQorvuSurface* s, int x, int y)
{
    const uint32_t p = s->Pixels()[y * s->Pitch() + x];
    return (p >> 16 & 0xFF) > 0xC0 && (p >> 8 & 0xFF) > 0x90 && (p & 0xFF) < 0xA0;
}

} // namespace

// A card draws its group's ground, a pip a level (lit up to the level reached), the next level's
// arrows as pictures while a level is left, and is tinted by state.
TEST_F(ResearchCardTest, ATechnologyCardIsDrawnFromItsGroupLevelsAndNextLevel)
{
    const DefaultFont font;
    ASSERT_TRUE(font.Loaded());
    CTechnology* technology = GetTechnologyTable()->GetTechnology(0);
    technology->SetName("歩兵訓練");
    technology->SetGroup(3);
    technology->SetRequiredHeika(0);
    technology->SetRequirementAbility(0, 0);
    technology->SetRequirementThreshold(0, 50);
    // With -1 the second requirement is left empty.
    technology->SetRequirementAbility(1, -1);
    // Text n describes the step up from level n. The two texts hold one and three arrows, so the
    // arrow count shows which of them the card used.
    technology->SetText(0, "歩兵攻撃↑");
    technology->SetText(1, "攻撃↑↑防御↓");
    GetForce(0)->SetTechnologyLevel(0, 1);
    // The cap decides the number of pips, three here.
    GetForce(0)->SetTechnologyCap(0, 3);
    // The card is handed back through a reference because ASSERT_NE can only be used in a function
    // that returns void.
    const auto make = [&](CTechnoButton*& card) {
        card = MakeView<CTechnoButton>(nullptr);
        ASSERT_NE(card, nullptr);
        card->Create(ovgl::GetRootAllocator(), 0x40, 0x50010, m_parent.get(), Rect{0, 0, 214, 68});
        card->SetTechnology(0, GetForce(0), 1);
    };
    CTechnoButton* card = nullptr;
    make(card);
    ASSERT_NE(card->m_card, nullptr);
    EXPECT_EQ(card->m_arrowsDrawn, 3) << "level 1's text: two up arrows and one down";
    // Three pips from the right end, the first lit.
    const int pipsX = 214 - 6 - 3 * 15;
    EXPECT_TRUE(IsLitPip(card->m_card, pipsX + 7, 2 + 6 + 5));
    EXPECT_FALSE(IsLitPip(card->m_card, pipsX + 15 + 7, 2 + 6 + 5));
    EXPECT_FALSE(IsLitPip(card->m_card, pipsX + 30 + 7, 2 + 6 + 5));
    // Hovered lighter, disabled darker than the plain look.
    EXPECT_GT(Brightness(card->m_stateSurfaces[1]), Brightness(card->m_stateSurfaces[0]));
    EXPECT_LT(Brightness(card->m_stateSurfaces[4]), Brightness(card->m_stateSurfaces[0]));
    const std::vector<uint32_t> military = Copy(card->m_card);

    // Another group, another ground; at the most level no next level is drawn.
    technology->SetGroup(4);
    GetForce(0)->SetTechnologyLevel(0, 3);
    // Giving the card the same technology again redraws it from the changed group and level. Level
    // 3 equals the cap, so there is no next step and no arrow.
    card->SetTechnology(0, GetForce(0), 1);
    EXPECT_EQ(card->m_arrowsDrawn, 0);
    int changed = 0;
    const std::vector<uint32_t> statecraft = Copy(card->m_card);
    for (size_t i = 0; i < military.size(); ++i) {
        changed += military[i] != statecraft[i] ? 1 : 0;
    }
    // More than half the card, 7276 pixels, must change; the pips and the missing arrows alone
    // should not account for that.
    EXPECT_GT(changed, 214 * 68 / 2) << "the statecraft ground";
    EXPECT_TRUE(IsLitPip(card->m_card, pipsX + 30 + 7, 2 + 6 + 5)) << "every level reached";
    EXPECT_EQ(CTechnoButton::GetGroundImage(3), 1499);
    EXPECT_EQ(CTechnoButton::GetGroundImage(4), 1500);
    EXPECT_EQ(CTechnoButton::GetGroundImage(0), 1501);
    FreeChild(m_parent.get(), card, nullptr);
}

// A researcher's card marks the facility he works at and draws a figure below the shortening level
// in the second style.
TEST_F(ResearchCardTest, AResearchersCardShowsHisFacilityAndALowFigure)
{
    const DefaultFont font;
    ASSERT_TRUE(font.Loaded());
    PostAtWorkshop(2);
    GetPerson(2)->SetBaseIntelligence(40);
    GetPerson(3)->SetBaseIntelligence(90);
    CBushouSelectionWidget* widgets[2] = {};
    for (int w = 0; w < 2; ++w) {
        widgets[w] = MakeView<CBushouSelectionWidget>(nullptr);
        ASSERT_NE(widgets[w], nullptr);
        widgets[w]->Create(ovgl::GetRootAllocator(), 0x41 + w, 0x50010, m_parent.get(), Rect{0, 0, 320, 36});
        // Lives until the end of this pass of the loop, so it covers both calls below.
        const CHeldButtonImageSets held; // the text buttons' plates
        ApplyStrButtonImageSet(362, widgets[w]);
        // Persons 2 and 3 in turn, each shown by ability 2 against the limit 60: 40 falls below it
        // and 90 does not.
        widgets[w]->SetPerson(2 + w, 2, 60);
    }
    EXPECT_EQ(widgets[0]->GetPerson(), 2);
    EXPECT_EQ(widgets[0]->m_mark, 1483 + 3) << "at the workshop";
    EXPECT_EQ(widgets[1]->m_mark, -1) << "at leisure";
    // The mark sits 10 from the right edge, from x 266 to 310, and is centred in the height of 36
    // with 7 above and below.
    EXPECT_GT(OpaquePixels(widgets[0]->m_stateSurfaces[0], Rect{320 - 54, 7, 44, 22}), 44 * 22 / 2);
    EXPECT_EQ(widgets[0]->m_valueColour, CBushouSelectionWidget::kLowValueColour) << GetPerson(2)->GetAbility(2);
    EXPECT_GT(RedPixels(widgets[0]->m_stateSurfaces[0]), 0) << "40 is below 60";
    // That this card has no red at all also shows that the red on the other one comes from its
    // figure.
    EXPECT_EQ(RedPixels(widgets[1]->m_stateSurfaces[0]), 0);
    // An unknown number is stored as -1, not kept as given.
    widgets[1]->SetPerson(-5, 2, 60);
    EXPECT_EQ(widgets[1]->GetPerson(), -1) << "no such person";
    for (CBushouSelectionWidget* widget : widgets) {
        FreeChild(m_parent.get(), widget, nullptr);
    }
}

// A secret strategy's card shows in every state: its drawing reaches the states shown, not only
// the bases they are composed from.
TEST_F(ResearchCardTest, ASecretStrategysCardIsDrawnIntoTheStatesShown)
{
    GetHisakuTable()->SetCount(20);
    // The view writes straight into the table's record, so both words are set before the table is
    // asked for the strategy.
    CRecordView record(GetHisakuTable()->RecordBytes(0));
    record.SetWord(0, 0);
    record.SetWord(1, 1);
    ASSERT_NE(GetHisakuTable()->GetHisaku(0), nullptr);
    auto* card = MakeView<CQorvuStrNarButton>(nullptr);
    ASSERT_NE(card, nullptr);
    card->Create(ovgl::GetRootAllocator(), 0x40, 0x50010, m_parent.get(), Rect{0, 0, 246, 330});
    MakeCardStates(card, 0, ovgl::GetRootAllocator());
    // The plain, hovered and disabled looks.
    for (int state : {0, 1, 4}) {
        ASSERT_NE(card->m_stateSurfaces[state], nullptr);
        EXPECT_GT(OpaquePixels(card->m_stateSurfaces[state], Rect{0, 0, 246, 330}), 246 * 330 / 2) << state;
    }
    EXPECT_GT(Brightness(card->m_stateSurfaces[1]), Brightness(card->m_stateSurfaces[0])) << "hovered brighter";
    EXPECT_LT(Brightness(card->m_stateSurfaces[4]), Brightness(card->m_stateSurfaces[0])) << "disabled darker";
    FreeChild(m_parent.get(), card, nullptr);
}

namespace {

// Unlike DifferentPixels it looks at one rectangle and clips nothing, so the rectangle must lie
// inside both surfaces.
int ChangedPixels(const CQorvuSurface* a, const CQorvuSurface* b, const Rect& r)
{
    int n = 0;
    for (int y = r.y; y < r.y + r.h; ++y) {
        for (int x = r.x; x < r.x + r.w; ++x) {
            n += a->Pixels()[y * a->Pitch() + x] != b->Pixels()[y * b->Pitch() + x] ? 1 : 0;
        }
    }
    return n;
}

} // namespace

using CouncilCardTest = CommandPicturesTest;

// Each candidate's card is drawn on its plate with his figures and proposal; the one who carries
// the strategy out with its key skill wears the skill's tag, and a card the corps cannot pay is dark.
TEST_F(CouncilCardTest, ACandidatesCardIsDrawnWithItsFiguresProposalAndSkillTag)
{
    const DefaultFont font;
    ASSERT_TRUE(font.Loaded());
    BuiltOutcomeMessages messages;
    ASSERT_TRUE(messages.Install());
    GetHisakuTable()->SetCount(20);
    for (int h = 0; h < 20; ++h) {
        CRecordView record(GetHisakuTable()->RecordBytes(h));
        record.SetWord(0, uint32_t(h));
        record.SetWord(1, 1);
    }
    CHisaku* plan = GetHisakuTable()->GetHisaku(4);
    plan->SetKeySkill(12);
    GetForce(0)->SetActiveHisaku(4, 4, false);
    // Both officers hold the key skill, so the tag depends on what each proposes and not on who
    // has the skill.
    GetPerson(2)->SetSkill(1, 12);
    GetPerson(3)->SetSkill(1, 12);
    GetDistrict(0)->SetGold(500);
    HisakuProposal p;
    p.city = 1;
    p.count = 3;
    // The first and third cards share officer, state, chance and amount and differ in cost alone.
    // With 500 gold, 100 can be paid and 900 cannot.
    const int officers[3] = {2, 3, 2};
    const int states[3] = {kKensakuCarryOut, kKensakuProlong, kKensakuCarryOut};
    const int costs[3] = {100, 100, 900};
    for (int i = 0; i < 3; ++i) {
        p.officers[i] = officers[i];
        p.states[i] = states[i];
        p.costs[i] = costs[i];
        p.chances[i] = 60;
        p.amounts[i] = 2;
    }
    CKensakuCmdDialog dialog;
    SetUpCommandDialog(dialog, ovgl::GetRootAllocator(), 1024, 400, -1);
    dialog.SetProposal(p);
    // Answered from the proposal before the dialog is opened, so it does not depend on drawn
    // cards.
    EXPECT_EQ(dialog.GetCardSkillTag(0), 12) << "he carries it out and holds the key skill";
    EXPECT_EQ(dialog.GetCardSkillTag(1), -1) << "a prolonging card has no tag";
    dialog.Open();
    const int w = CKensakuCmdDialog::kCardWidth;
    const int h = CKensakuCmdDialog::kCardHeight;
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(dialog.m_cards[i], nullptr) << i;
        ASSERT_NE(dialog.m_cards[i]->m_stateSurfaces[0], nullptr) << i;
        EXPECT_GT(OpaquePixels(dialog.m_cards[i]->m_stateSurfaces[0], Rect{0, 0, w, h}), w * h / 2) << "the plate";
    }
    // Indexed by card and then by state: cards[2][4] is the third card's disabled look.
    CQorvuSurface* const* cards[3] = {dialog.m_cards[0]->m_stateSurfaces, dialog.m_cards[1]->m_stateSurfaces,
                                      dialog.m_cards[2]->m_stateSurfaces};
    // Where the tag is drawn, near the bottom left corner. More than 768 of its 1536 pixels must
    // differ.
    const Rect tag{12, h - 36, 64, 24};
    EXPECT_GT(ChangedPixels(cards[0][0], cards[1][0], tag), tag.w * tag.h / 2) << "only the first wears the tag";
    EXPECT_GT(ChangedPixels(cards[0][0], cards[1][0], Rect{12, 88, w - 24, 40}), 0)
        << "their proposals differ: " << MakeProposalText(p, 0) << " / " << MakeProposalText(p, 1);
    EXPECT_FALSE(dialog.m_cards[2]->HasFlags(ViewFlags::kEnabled)) << "900 gold is more than the corps has";
    EXPECT_LT(Brightness(cards[2][4]), Brightness(cards[0][0])) << "the disabled look is dark";

    // The strategist's skill is every council's: no tag for it.
    plan->SetKeySkill(18);
    GetPerson(2)->SetSkill(1, 18);
    // The tag is worked out from the plan and the officer at each call, so no redraw is needed
    // after the change.
    EXPECT_EQ(dialog.GetCardSkillTag(0), -1);
    plan->SetKeySkill(-1);
    EXPECT_EQ(plan->GetKeySkill(), -1);
    EXPECT_EQ(dialog.GetCardSkillTag(0), -1);
    dialog.Close();
    dialog.DestroyButtons();
}

// One card stands in the middle, two as a pair about it, three across the dialog, evenly apart.
TEST_F(CouncilCardTest, TheCardsStandCentredAndEvenlyApart)
{
    for (int count = 1; count <= 3; ++count) {
        const Rect first = CKensakuCmdDialog::LayoutCandidate(0, count);
        const Rect last = CKensakuCmdDialog::LayoutCandidate(count - 1, count);
        // The first card's left edge plus the last one's right edge equals the dialog's width when
        // the margins on both sides are equal.
        EXPECT_EQ(first.x + (last.x + last.w), 1024) << count << " cards centred";
        if (count > 1) {
            const Rect second = CKensakuCmdDialog::LayoutCandidate(1, count);
            // A step wider than a card means that neighbours do not overlap.
            EXPECT_GT(second.x - first.x, first.w) << "apart";
            // With three cards this compares the first gap with the second; with two, both sides
            // are the same gap.
            EXPECT_EQ(second.x - first.x, last.x - CKensakuCmdDialog::LayoutCandidate(count - 2, count).x);
        }
        EXPECT_EQ(first.y, last.y);
    }
}

// Both research dialogs hold their pictures' image sets from opening to closing, not only while a
// card is drawn: a dialog shown again draws from them.
TEST_F(ResearchCardTest, TheResearchDialogsHoldTheirImageSetsWhileOpen)
{
    GetTechnologyTable()->GetTechnology(0)->SetName("歩兵訓練");
    // Counts are compared with those before opening, because the fixture already holds set 97.
    // Open must add exactly one reference to each set and Close must take exactly that one back.
    const auto check = [](CStrategyBaseCmdDialog2& dialog, std::initializer_list<int> sets) {
        std::vector<int> before;
        for (int set : sets) {
            before.push_back(GetImageSetReferenceCount(set));
        }
        dialog.Open();
        int n = 0;
        for (int set : sets) {
            // The counter walks the saved counts in step with the list of sets, so both loops must
            // go through the sets in the order they were recorded.
            EXPECT_EQ(GetImageSetReferenceCount(set), before[size_t(n++)] + 1) << "set " << set << " while open";
        }
        dialog.Close();
        n = 0;
        for (int set : sets) {
            EXPECT_EQ(GetImageSetReferenceCount(set), before[size_t(n++)]) << "set " << set << " after closing";
        }
        dialog.DestroyButtons();
    };
    CStrategyKenkyuuCmdDialog technologies;
    SetUpCommandDialog(technologies, ovgl::GetRootAllocator(), 1024, 414, -1);
    technologies.Init(1);
    check(technologies, {65, 50, 70, 53, 97, 99});
    CStrategyKenkyuuSelectBushouCmdDialog officers;
    SetUpCommandDialog(officers, ovgl::GetRootAllocator(), 1024, 414, -1);
    officers.Init(1, 0);
    ASSERT_EQ(officers.m_technology, 0);
    // Choosing the researcher needs fewer sets than choosing the technology: 70, 97 and 99 are not
    // expected here.
    check(officers, {65, 50, 53});
}
