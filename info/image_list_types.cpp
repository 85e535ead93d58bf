/*
 * Makes the cards of the picture lists: each typed button turns the game object behind its pick
 * item into a picture, most draw text or plates over it, and some fill a balloon with the object's
 * data. A list's constructor runs Build, and its CreateButton makes the buttons at the size of a
 * card in the middle of the list. GetPicture hands back a new surface, copied from an image set or
 * the face cache, or null when the object gives none. The overlay then works from the same item
 * and the list's column words. The strategy list also holds image sets for its whole life, which
 * its buttons rely on.
 */
#include "info/image_list_types.h"

#include <new>

#include "blit/surface.h"
#include "info/battle_unit_columns.h"
#include "info/person_columns.h"
#include "info/pick_state.h"
#include "ovgl/memory_allocator.h"
#include "ovgl/system.h"
#include "platform/ring_string_buffer.h"
#include "ui/draw/draw_utils.h"
#include "ui/draw/hisaku_card.h"
#include "ui/image/face_cache.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/image_sprite.h"
#include "ui/text/text_area.h"
#include "ui/widget/balloon_info.h"
#include "world/action_unit.h"
#include "world/city.h"
#include "world/force.h"
#include "world/game_data.h"
#include "world/house.h"
#include "world/person.h"
#include "world/person_tables.h"
#include "world/progress_port.h"
#include "world/reference_tables.h"
#include "world/value_text.h"

namespace {

constexpr int kPlateFrameFirst = 642;
// The design's kind, masked to 0 to 31, is added to this: kind 5 takes picture 1408, and no kind
// can go beyond 1434.
constexpr int kHouseDesignPictureFirst = 1403;
// Indexed by the city type. The numbers do not run in step with the type (type 1 takes 1400, type
// 2 takes 1399), so a base number plus the type cannot replace the table.
constexpr int kCityPictures[5] = {1398, 1400, 1399, 1401, 1402};
// The design and city pictures lie in image set 97.
constexpr int kPictureSet = 97;
// Items have their pictures in the face cache too, under this size kind.
constexpr int kItemFaceKind = 4;
constexpr int kStyleDesign = 82;
constexpr int kStyleDisabled = 4;
// Used only on enabled cards: the disabled style wins over it.
constexpr int kStyleUnwell = 3;
constexpr int kStyleLabel = 6;
// The officer cards' value plate: the name columns, the text-only column and the four abilities.
constexpr int kNameColumnIndex = 0, kPlainNameColumn = 151, kPlainTextColumn = 85, kFirstAbilityColumn = 15;
// Column minus this is the skill number, so column 120 stands for skill 4.
constexpr int kFirstSkillColumn = 116;
// On a card 96 wide the mark spans x 43 to 93, near the top right corner and clear of the value
// plate, which starts at y 69.
constexpr Rect kPersonMarkRect{43, 3, 50, 18};
constexpr int kWorkPlaceMarks = 1483; // + the kind of the facility's design
constexpr int kTreatmentMarks = 1491; // treated well, then treated badly
// Alliance, request, ceasefire, both in the coalition, the coalition against him, his against the other.
constexpr int kDiplomacyMarks = 1477;
// The secret strategies' cards come from image set 98, their separator from set 50.
constexpr int kHisakuCardSet = 98;
constexpr int kSeparatorSet = 50;

// Gives a surface with alpha whose pixels all start at zero, or null when it cannot be made; a
// half-made surface is deleted here. The caller owns the result.
CQorvuSurface* PictureSurface(ovgl::IMemoryAllocator* allocator, int w, int h)
{
    CQorvuSurface* surface = NewSurface(allocator);
    if (surface == nullptr || !surface->Create(w, h, allocator)) {
        DeleteSurface(surface);
        return nullptr;
    }
    // The flag is added to those Create has set, so the others stay as they are.
    surface->SetFlags(uint16_t(surface->Flags() | kSurfaceHasAlpha));
    surface->FillRect(Rect{0, 0, w, h}, 0, 0);
    return surface;
}

// Scales the image to w by h. Its image set must already be loaded, and stay so during the call;
// afterwards the surface no longer depends on it. Null means only that the surface could not be
// made.
CQorvuSurface* ImagePicture(ovgl::IMemoryAllocator* allocator, int image, int w, int h)
{
    CQorvuSurface* surface = PictureSurface(allocator, w, h);
    if (surface != nullptr) {
        BlitImageToRect(Rect{0, 0, w, h}, image, surface, BlitOp::Copy, BlitFilter::Bilinear);
    }
    return surface;
}

// The same from an image set the list itself does not hold: a reference is taken for the copy.
CQorvuSurface* SetImagePicture(ovgl::IMemoryAllocator* allocator, int set, int image, int w, int h)
{
    const int held = LoadImageSet(set);
    CQorvuSurface* surface = ImagePicture(allocator, image, w, h);
    // The reference is given back only if it was taken, and only after the copy, since the blit
    // reads from the set.
    if (held != 0) {
        ReleaseImageSet(set);
    }
    return surface;
}

// A copy of the face's picture, so the button can free it like every other picture.
CQorvuSurface* FacePicture(ovgl::IMemoryAllocator* allocator, int faceId, int sizeKind)
{
    CQorvuSurface* sheet = nullptr;
    int32_t sheetNumber = 0;
    FaceRect bounds;
    // Any result but 0 from GetFaceImage counts as a failure. The sheet belongs to the cache and
    // is only read here, never deleted.
    if (faceId < 0 || GetFaceImage(faceId, sizeKind, GetFaceCache(), &sheet, &sheetNumber, &bounds) != 0 ||
        sheet == nullptr) {
        return nullptr;
    }
    // The bounds hold edges while Rect holds a corner and a size: left 90 and right 180 become x
    // 90 and w 90.
    const Rect from{bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top};
    // Empty bounds end here, so no surface without pixels is asked for.
    if (from.w <= 0 || from.h <= 0) {
        return nullptr;
    }
    CQorvuSurface* surface = PictureSurface(allocator, from.w, from.h);
    if (surface != nullptr) {
        BlitRectAlpha(Rect{0, 0, from.w, from.h}, from, surface, sheet, kNoGlobalAlpha, BlitFilter::None, BlitOp::Copy);
    }
    return surface;
}

// A copy of the face cache's blank face of the size kind (large for kind 0, small otherwise).
CQorvuSurface* PlaceholderPicture(ovgl::IMemoryAllocator* allocator, int sizeKind)
{
    CQorvuSurface* blank = GetFacePlaceholder(sizeKind == 0 ? 0 : 1, GetFaceCache());
    if (blank == nullptr) {
        return nullptr;
    }
    const Rect whole{0, 0, blank->Width(), blank->Height()};
    CQorvuSurface* surface = PictureSurface(allocator, whole.w, whole.h);
    if (surface != nullptr) {
        BlitRectAlpha(whole, whole, surface, blank, kNoGlobalAlpha, BlitFilter::None, BlitOp::Copy);
    }
    return surface;
}

// Despite the name it also aligns right (anchor 1) and left (any anchor but 1 and 2). The x handed
// on counts from the left edge of r, not of the surface: for r at x 21 with width 60, anchor 1
// gives 60, which is 81 on the card. A null surface or text draws nothing.
void DrawCentred(CQorvuSurface* surface, const Rect& r, int style, const char* text, int anchor = 2)
{
    if (surface == nullptr || text == nullptr) {
        return;
    }
    CTextArea area(surface);
    area.SetFontSize(0);
    ApplyTextStyle(style, &area);
    area.m_area = r;
    area.m_wrap = 0;
    const int x = anchor == 2 ? r.w / 2 : anchor == 1 ? r.w : 0;
    // The text goes in as an argument and not as the format, so a percent sign in a name is drawn
    // as it is.
    area.DrawFormatAnchored(x, anchor, 0, "%s", text);
}

// Blended over what the surface already holds, so it must come after the picture and before the
// text that stands on it.
void DrawPlate(CQorvuSurface* surface, ovgl::IMemoryAllocator* allocator, const Rect& r)
{
    DrawImageFrame(kPlateFrameFirst, kPlateFrameFirst + 8, &surface, r, 3, allocator, BlitOp::Blend);
}

// The name for each column word of the card's columns that names the name column (0); other columns draw
// nothing here.
void DrawNameWords(CQorvuSurface* surface, const Rect& r, const ImageListColumnSpec& spec, bool enabled,
                   const char* name)
{
    // Both words are looked at on their own: {0, -1} draws the name once, {-1, 0} does the same,
    // and {-1, -1} draws nothing.
    for (int column : {spec.column, spec.second}) {
        if (column == 0) {
            DrawCentred(surface, r, enabled ? 0 : kStyleDisabled, name);
        }
    }
}

} // namespace

// Needs m_item to be set, unlike DrawOverlay, which accepts a missing item. An object of another
// type fails the cast and leaves the card without a picture.
CQorvuSurface* CImageListHouseDesignBtn::GetPicture()
{
    const auto* design = dynamic_cast<const CHouseDesign*>(m_item->object);
    return design != nullptr ? SetImagePicture(m_buttonAllocator, kPictureSet,
                                               kHouseDesignPictureFirst + (design->GetKind() & 31), 88, 88)
                             : nullptr;
}

// Column word 0 draws the name at the top and word 2 the cost at the bottom; other words draw
// nothing. The two words are handled separately, so their order in the spec does not matter. The
// cost also needs m_refObject, and without it the name still appears.
void CImageListHouseDesignBtn::DrawOverlay(CQorvuSurface* surface)
{
    const auto* design = m_item != nullptr ? dynamic_cast<const CHouseDesign*>(m_item->object) : nullptr;
    if (design == nullptr) {
        return;
    }
    const int style = m_item->enabled != 0 ? kStyleDesign : kStyleDisabled;
    for (int column : {m_first.column, m_first.second}) {
        if (column == 0) {
            DrawCentred(surface, Rect{14, 7, 60, 20}, style, design->GetName());
        } else if (column == 2 && m_refObject != nullptr) {
            // The cost follows the force the owner names.
            char text[16];
            // 16 bytes hold any 32-bit number: the longest, -2147483648, takes 11 characters and
            // the closing zero.
            snprintf(text, sizeof(text), "%d",
                     CHouseDesign::GetBuildCost(dynamic_cast<const CForce*>(m_refObject), design));
            // Right-aligned, so costs of different lengths end at the same x, 21 + 60 = 81 on a
            // card 88 wide.
            DrawCentred(surface, Rect{21, 62, 60, 20}, style, text, 1);
        }
    }
}

CQorvuSurface* CImageListCityBtn::GetPicture()
{
    const auto* city = dynamic_cast<const CCity*>(m_item->object);
    if (city == nullptr) {
        return nullptr;
    }
    const int kind = city->GetCityType();
    // The type is checked against the table's five entries before it is used as an index; any
    // other type gives no picture.
    return kind >= 0 && kind < 5 ? SetImagePicture(m_buttonAllocator, kPictureSet, kCityPictures[kind], 96, 96)
                                 : nullptr;
}

void CImageListCityBtn::DrawOverlay(CQorvuSurface* surface)
{
    const auto* city = m_item != nullptr ? dynamic_cast<const CCity*>(m_item->object) : nullptr;
    // The first column alone decides: when it is the hidden one, neither plate nor name is drawn,
    // whatever the second word holds.
    if (city == nullptr || m_first.column == m_hiddenColumn) {
        return;
    }
    // The plate fills the foot of the card: 69 + 27 = 96, the height of the city cards.
    DrawPlate(surface, m_buttonAllocator, Rect{0, 69, 96, 27});
    DrawNameWords(surface, Rect{8, 70, 80, 20}, m_first, m_item->enabled != 0, city->GetName());
}

CQorvuSurface* CImageListItemBtn::GetPicture()
{
    const auto* item = dynamic_cast<const CItem*>(m_item->object);
    return item != nullptr ? FacePicture(m_buttonAllocator, item->GetPictureId(), kItemFaceKind) : nullptr;
}

void CImageListItemBtn::DrawOverlay(CQorvuSurface* surface)
{
    const auto* item = m_item != nullptr ? dynamic_cast<const CItem*>(m_item->object) : nullptr;
    if (item == nullptr || m_first.column == m_hiddenColumn) {
        return;
    }
    // Item cards are 136 high in the strip, so this plate ends at 133, 3 pixels above the lower
    // edge.
    DrawPlate(surface, m_buttonAllocator, Rect{0, 103, 136, 30});
    DrawNameWords(surface, Rect{8, 107, 120, 20}, m_first, m_item->enabled != 0, item->GetName());
}

// contentWidth, contentHeight and faceKind serve the normal case; farContent replaces the size
// while the list scrolls far. The face kind for that case, m_farFaceKind, is not a parameter.
CImageListPersonBtn::CImageListPersonBtn(ovgl::IMemoryAllocator* allocator, const ImageListColumnSpec* first,
                                         const ImageListColumnSpec* second, int width, int height, int contentWidth,
                                         int contentHeight, int faceKind, int markMode, Size farContent)
    : CImageListBtn(allocator, first, second, width, height, contentWidth, contentHeight), m_faceKind(faceKind),
      m_markMode(markMode), m_farContent(farContent)
{
}

// Asks ScrollsFar just as GetPicture does, so the content size and the face kind change over
// together. A change to the condition in one must be made in the other.
Size CImageListPersonBtn::GetContentSize() const
{
    return ScrollsFar() ? m_farContent : CImageListBtn::GetContentSize();
}

CQorvuSurface* CImageListPersonBtn::GetPicture()
{
    const auto* person = dynamic_cast<const CPerson*>(m_item->object);
    if (person == nullptr) {
        return nullptr;
    }
    const int kind = ScrollsFar() ? m_farFaceKind : m_faceKind;
    // An officer the player has not met yet shows the blank face while the pick hides them.
    if (IsPickMaskActive() != 0 && !GetProgressPort().IsPersonKnown(person->GetId())) {
        return PlaceholderPicture(m_buttonAllocator, kind);
    }
    // Any override from 0 up is a face number, so -1 and not 0 means no override. As the test for
    // unknown officers comes first, an override does not reveal one of them.
    const int face = m_faceOverride >= 0 ? m_faceOverride : person->GetFaceId();
    return FacePicture(m_buttonAllocator, face, kind);
}

CImageListForceBtn::CImageListForceBtn(ovgl::IMemoryAllocator* allocator, const ImageListColumnSpec* first,
                                       const ImageListColumnSpec* second, int width, int height, int contentWidth,
                                       int contentHeight, Size farContent)
    : CImageListBtn(allocator, first, second, width, height, contentWidth, contentHeight), m_farContent(farContent)
{
}

// Goes with the choice of face kind in GetPicture: far scrolling takes the small content size and
// kind 1, otherwise the full size and kind 0.
Size CImageListForceBtn::GetContentSize() const
{
    return ScrollsFar() ? m_farContent : CImageListBtn::GetContentSize();
}

// A force has no picture of its own here; its card shows the face of its ruler.
CQorvuSurface* CImageListForceBtn::GetPicture()
{
    const auto* force = dynamic_cast<const CForce*>(m_item->object);
    const CPerson* ruler = force != nullptr ? GetPerson(force->GetRulerId()) : nullptr;
    if (ruler == nullptr) {
        return nullptr; // a force without a ruler shows an empty card
    }
    return FacePicture(m_buttonAllocator, ruler->GetFaceId(), ScrollsFar() ? 1 : 0);
}

// The object is not cast here: GetBattleUnitFaceId finds the face for whatever the item holds, and
// a negative number means no picture.
CQorvuSurface* CImageListUnitBtn::GetPicture()
{
    const int face = m_item != nullptr ? GetBattleUnitFaceId(m_item->object) : -1;
    return face >= 0 ? FacePicture(m_buttonAllocator, face, ScrollsFar() ? 1 : 0) : nullptr;
}

// Uses ImagePicture without taking a reference to the card set, because CLappedImageHisakuList
// holds that set while its buttons exist. A button used outside such a list needs the set loaded
// by someone else.
CQorvuSurface* CImageListHisakuBtn::GetPicture()
{
    const auto* hisaku = dynamic_cast<const CHisaku*>(m_item->object);
    return hisaku != nullptr
               ? ImagePicture(m_buttonAllocator, GetHisakuCardPicture(hisaku), kHisakuCardWidth, kHisakuCardHeight)
               : nullptr;
}

// The text drawing is called even without a strategy, with a null pointer; without an item the
// card counts as disabled.
void CImageListHisakuBtn::DrawOverlay(CQorvuSurface* surface)
{
    const auto* hisaku = m_item != nullptr ? dynamic_cast<const CHisaku*>(m_item->object) : nullptr;
    DrawHisakuCardTexts(surface, hisaku, m_item != nullptr && m_item->enabled != 0, m_buttonAllocator);
}

// Draws from the bottom up: plate, value, mark, skill plates. The mark does not depend on the
// columns, so a card without a plate can still carry one.
void CImageListPersonBtn::DrawOverlay(CQorvuSurface* surface)
{
    const auto* person = m_item != nullptr ? dynamic_cast<const CPerson*>(m_item->object) : nullptr;
    if (person == nullptr) {
        return;
    }
    const bool enabled = m_item->enabled != 0;
    const bool plate = m_first.column != m_hiddenColumn;
    if (plate) {
        const bool twoRows = m_secondSpec.column != m_hiddenColumn;
        // With a second column the plate has two rows and ends at 69 + 49 = 118, otherwise at 69 +
        // 27 = 96. These are the two card heights CPersonImageListCtrl picks, so the numbers must
        // change together.
        DrawPlate(surface, m_buttonAllocator, Rect{0, 69, 96, twoRows ? 49 : 27});
        DrawPersonValue(surface, *person, m_first.column, enabled);
    }
    const int mark = PersonMarkImage(*person);
    if (mark >= 0) {
        // The set is held just for this blit, since the list itself keeps no reference to it.
        const int held = LoadImageSet(kPictureSet);
        BlitImageToRect(kPersonMarkRect, mark, surface, BlitOp::Blend, BlitFilter::None);
        if (held != 0) {
            ReleaseImageSet(kPictureSet);
        }
    }
    // The skills stand on the plate's second row, so they need both columns: a hidden first column
    // means no plate and therefore no skills.
    if (plate && m_secondSpec.column != m_hiddenColumn) {
        DrawSkillPlates(surface, *person, enabled);
    }
}

// Works out what the value plate says without drawing it. A column outside the table returns the
// untouched default value. A value without a label takes the whole row; one with a label is split
// into title and value.
PersonCardValue GetPersonCardValue(const CPerson& person, int column, bool enabled)
{
    PersonCardValue value;
    const ListColumnDef* def = column >= 0 && column < kPersonColumnCount ? GetPersonColumn(column) : nullptr;
    if (def == nullptr) {
        return value;
    }
    // A column that has no text function gives an empty string and not null, so DrawPersonValue
    // still draws its label.
    value.text = def->getText != nullptr ? def->getText(&person) : "";
    // The name and the abilities of an injured or ill officer stand out.
    const int nameStyle = !enabled ? kStyleDisabled : person.GetHealth() != 0 ? kStyleUnwell : 0;
    const int plainStyle = enabled ? 0 : kStyleDisabled;
    // These three columns return before a label is set, which is what makes DrawPersonValue centre
    // them over the full row. Of them only the name column shows the officer's health.
    if (column == kNameColumnIndex || column == kPlainNameColumn || column == kPlainTextColumn) {
        value.textStyle = column == kNameColumnIndex ? nameStyle : plainStyle;
        return value;
    }
    value.label = def->title;
    value.labelStyle = enabled ? kStyleLabel : kStyleDisabled;
    // Covers columns 15 to 18. On an enabled card of an ill officer, column 16 gets value style 3
    // and label style 6, while column 19 keeps value style 0.
    const bool ability = column >= kFirstAbilityColumn && column < kFirstAbilityColumn + 4;
    value.textStyle = ability ? nameStyle : plainStyle;
    return value;
}

// Fills skills and lit from the front and returns how many entries are valid, 0 to 2; the rest are
// left as they were, so both arrays need room for two. A column outside the table is skipped, but
// one inside it that is no skill ends the search: {-1, 118} gives skill 2 on the first plate,
// while {5, 118} gives nothing, as 5 - 116 is negative.
int GetPersonCardSkills(const CPerson& person, const ImageListColumnSpec& spec, bool enabled, int skills[2],
                        bool lit[2])
{
    int count = 0;
    for (int column : {spec.column, spec.second}) {
        if (count >= 2 || column < 0 || column >= kPersonColumnCount) {
            continue;
        }
        const int skill = column - kFirstSkillColumn;
        if (skill < 0 || GetSkillTable()->GetSkill(skill) == nullptr) {
            break; // no such skill: no more plates
        }
        skills[count] = skill;
        // A skill the officer lacks still takes a plate, just not a lit one. On a disabled card no
        // plate is lit.
        lit[count] = enabled && person.HasSkill(skill);
        ++count;
    }
    return count;
}

void CImageListPersonBtn::DrawPersonValue(CQorvuSurface* surface, const CPerson& person, int column, bool enabled)
{
    const PersonCardValue value = GetPersonCardValue(person, column, enabled);
    if (value.text == nullptr) {
        return;
    }
    // Without a label the text is centred over x 8 to 88. With one, the label takes x 8 to 48 and
    // the value 58 to 88, which leaves a gap of 10 pixels between them.
    if (value.label == nullptr) {
        DrawCentred(surface, Rect{8, 70, 80, 20}, value.textStyle, value.text);
        return;
    }
    DrawCentred(surface, Rect{8, 70, 40, 20}, value.labelStyle, value.label);
    DrawCentred(surface, Rect{58, 70, 30, 20}, value.textStyle, value.text);
}

// Gives the image number of the one mark the list's mark mode asks for, or -1 for none. Every
// missing link on the way, such as an officer in no unit or a unit without a work house, ends in
// -1.
int CImageListPersonBtn::PersonMarkImage(const CPerson& person) const
{
    switch (m_markMode) {
    case kMarkWorkPlace: {
        const CActionUnit* unit = person.IsInActionUnit() ? person.GetActionUnit() : nullptr;
        int houses[kHouseSlotsPerCity] = {};
        // The unit may report several houses, but the first alone decides the mark. The array is
        // as long as a city has house slots.
        const int count = unit != nullptr ? unit->GetWorkHouses(houses) : 0;
        const CHouse* house = count > 0 ? GetHouse(houses[0]) : nullptr;
        const CHouseDesign* design = house != nullptr ? house->GetDesign() : nullptr;
        // The same mask as for the design pictures, so a facility's mark and its card picture go
        // by the same kind number.
        return design != nullptr ? kWorkPlaceMarks + (design->GetKind() & 31) : -1;
    }
    case kMarkTreatment: {
        int steps = 0;
        const int level = person.GetTreatmentLevel(&steps);
        // Level 0 gives 1491 and level 2 gives 1492; every other level leaves the card unmarked.
        return level == 0 ? kTreatmentMarks : level == 2 ? kTreatmentMarks + 1 : -1;
    }
    case kMarkDiplomacy:
        // The first force is the officer's own and the second the one the list was opened with;
        // swapping them would change the result.
        return DiplomacyMarkImage(GetForce(person.GetForceIndex()), dynamic_cast<const CForce*>(m_refObject));
    default:
        return -1;
    }
}

// The first relation that holds wins, so the order of the tests is the order of importance. Two
// allied forces that are both in the coalition show the alliance, 1477, and not 1480; a ceasefire
// shows only when nothing above it applies. The request and the two coalition target marks depend
// on which force is own and which is other.
int DiplomacyMarkImage(const CForce* own, const CForce* other)
{
    if (own == nullptr || other == nullptr) {
        return -1;
    }
    // Without game data the target is -1, the value that stands for no target.
    const int target = GetGameData() != nullptr ? GetGameData()->GetCoalitionTarget() : -1;
    const CCity* requested = GetCity(other->GetRequestTarget());
    if (other->IsCoalitionMember() && own->GetIndex() == target) {
        return kDiplomacyMarks + 4; // the coalition is against his force
    }
    if (own->IsCoalitionMember() && other->GetIndex() == target) {
        return kDiplomacyMarks + 5; // his force's coalition is against the other
    }
    // The request counts when the city the other force asks about belongs to the own force.
    if (requested != nullptr && requested->GetForceIndex() == own->GetIndex()) {
        return kDiplomacyMarks + 1;
    }
    if (own->GetAllianceMonths(other->GetIndex()) > 0) {
        return kDiplomacyMarks;
    }
    if (own->IsCoalitionMember() && other->IsCoalitionMember()) {
        return kDiplomacyMarks + 3;
    }
    if (own->GetCeasefireMonths(other->GetIndex()) > 0) {
        return kDiplomacyMarks + 2;
    }
    return -1;
}

void CImageListPersonBtn::DrawSkillPlates(CQorvuSurface* surface, const CPerson& person, bool enabled)
{
    int skills[2] = {};
    bool lit[2] = {};
    const int count = GetPersonCardSkills(person, m_secondSpec, enabled, skills, lit);
    for (int plate = 0; plate < count; ++plate) {
        // The plates start at x 8 and 48 and touch each other; from y 89 they reach 113, inside
        // the two-row plate that ends at 118.
        DrawSkillPlate(surface, Rect{8 + 40 * plate, 89, 40, 24}, skills[plate], lit[plate], m_buttonAllocator);
    }
}

// ---- the typed buttons' balloons ----

void CImageListPersonBtn::ShowBalloon()
{
    // A balloon that was begun must reach EndBalloon, so the kinds without data below break out of
    // the switch and do not return.
    CBalloonInfo* balloon = BeginBalloon();
    if (balloon == nullptr) {
        return;
    }
    // Kept clear of an area above the list: a balloon that would reach into it moves right of it.
    const Rect& area = m_balloonClearArea;
    // An area without width or height means that nothing needs to be kept clear.
    if (area.w > 0 && area.h > 0) {
        const Size size = balloon->GetSize();
        // A reference, so the shift below changes the balloon itself; it has to happen before
        // EndBalloon.
        Rect& anchor = balloon->m_anchor;
        // The balloon is centred on the card, so its left edge is anchor.x + (m_w - size.w) / 2.
        // For a card 96 wide, a balloon 200 wide and anchor.x 100 this is 48. If the area ends at
        // x 120 and the balloon's top lies above the area's lower edge, anchor.x becomes 120 + 52
        // = 172, which puts the left edge exactly at 120.
        if (anchor.y - size.h < area.y + area.h && area.x + area.w > anchor.x + (m_w - size.w) / 2) {
            anchor.x = area.x + area.w - (m_w - size.w) / 2;
        }
    }
    CPerson* person = m_item != nullptr ? dynamic_cast<CPerson*>(m_item->object) : nullptr;
    switch (m_balloonKind) {
    // These kinds all read the officer from slot 0; what they show of him is up to the balloon.
    case kBalloonPerson:
    case kBalloonPersonBattle:
    case kBalloonPersonRank:
    case kBalloonPersonSalary:
    case kBalloonPersonAlt:
    case kBalloonPersonTransport:
        balloon->SetData(0, person);
        break;
    case kBalloonPersonTravel:
        balloon->SetData(0, person);
        // The cast gives null when the list's extra data is not a city, and slot 1 then receives
        // null.
        balloon->SetData(1, dynamic_cast<CCity*>(m_balloonData));
        break;
    case kBalloonForce:
        // Slot 0 takes the officer's force here, not the officer, and slot 1 the force to compare
        // it with.
        balloon->SetData(0, person != nullptr ? GetForce(person->GetForceIndex()) : nullptr);
        balloon->SetData(1, dynamic_cast<CForce*>(m_refObject));
        break;
    default:
        break;
    }
    EndBalloon(balloon);
}

// Slot 0 takes the design and slot 1 the city from the list's extra data. With any other balloon
// kind the balloon is still ended, but gets no data.
void CImageListHouseDesignBtn::ShowBalloon()
{
    if (CBalloonInfo* balloon = BeginBalloon()) {
        if (m_balloonKind == kBalloonDesign) {
            balloon->SetData(0, m_item != nullptr ? dynamic_cast<CHouseDesign*>(m_item->object) : nullptr);
            balloon->SetData(1, dynamic_cast<CCity*>(m_balloonData));
        }
        EndBalloon(balloon);
    }
}

void CImageListCityBtn::ShowBalloon()
{
    if (CBalloonInfo* balloon = BeginBalloon()) {
        if (m_balloonKind == kBalloonCity) {
            // An item without an object, or with one of another type, clears the slot to null.
            balloon->SetData(0, m_item != nullptr ? dynamic_cast<CCity*>(m_item->object) : nullptr);
        }
        EndBalloon(balloon);
    }
}

void CImageListItemBtn::ShowBalloon()
{
    if (CBalloonInfo* balloon = BeginBalloon()) {
        if (m_balloonKind == kBalloonItem) {
            balloon->SetData(0, m_item != nullptr ? dynamic_cast<CItem*>(m_item->object) : nullptr);
        }
        EndBalloon(balloon);
    }
}

// ---- the typed controls ----

namespace {
constexpr ImageListColumnSpec kNoSpec{-1, -1};
}

// The second column is optional: a null pointer becomes kNoSpec. The cards are 118 high only if
// the second spec exists and its first word is not -1, which leaves room for the skill row;
// otherwise they are 96 high.
CPersonImageListCtrl::CPersonImageListCtrl(uint32_t priority, const FieldPoint& position, int count, int capacity,
                                           PickItem* items, int selectionMode, const ImageListColumnSpec& first,
                                           int visibleCount, int markMode, CView* parent,
                                           ovgl::IMemoryAllocator* allocator, const ImageListColumnSpec* second)
    : CImageListCtrl(priority, position, count, capacity, items, selectionMode, first,
                     second != nullptr ? *second : kNoSpec, visibleCount, parent, allocator, 96,
                     second != nullptr && second->column != -1 ? 118 : 96),
      m_markMode(markMode)
{
    // Run here and not in the base constructor: until the base is complete, virtual calls do not
    // reach this class's CreateButton, and m_markMode, which that method reads, is not set yet.
    Build();
}

CPersonImageListCtrl::~CPersonImageListCtrl()
{
    // The qualified name calls the base version directly, without virtual dispatch. The cards are
    // thus released while this class's part of the object still exists.
    CImageListBase::ReleaseSprite();
}

// Normal and far content are both 90 by 128 here, so far scrolling does not change the content
// size in this strip.
void CPersonImageListCtrl::CreateButton(int i)
{
    const Size s = CentreButtonSize();
    MakeTypedButton<CImageListPersonBtn>(&m_buttons[i], m_allocator, &m_firstSpec, &m_secondSpec, s.w, s.h, 90, 128, 1,
                                         m_markMode, Size{90, 128});
}

CHouseDesignImageListCtrl::CHouseDesignImageListCtrl(uint32_t priority, const FieldPoint& position, int count,
                                                     PickItem* items, const ImageListColumnSpec& first,
                                                     const ImageListColumnSpec& second, CView* parent,
                                                     ovgl::IMemoryAllocator* allocator)
    : CImageListCtrl(priority, position, count, 8, items, 1, first, second, 8, parent, allocator, 88, 88)
{
    Build();
}

CHouseDesignImageListCtrl::~CHouseDesignImageListCtrl()
{
    CImageListBase::ReleaseSprite();
}

// The content size matches the 88 by 88 copy that the button's GetPicture makes; the two must be
// changed together.
void CHouseDesignImageListCtrl::CreateButton(int i)
{
    const Size s = CentreButtonSize();
    MakeTypedButton<CImageListHouseDesignBtn>(&m_buttons[i], m_allocator, &m_firstSpec, &m_secondSpec, s.w, s.h, 88,
                                              88);
}

CCityImageListCtrl::CCityImageListCtrl(uint32_t priority, const FieldPoint& position, int count, PickItem* items,
                                       const ImageListColumnSpec& first, const ImageListColumnSpec& second,
                                       CView* parent, ovgl::IMemoryAllocator* allocator)
    : CImageListCtrl(priority, position, count, 40, items, 1, first, second, 9, parent, allocator, 96, 96)
{
    Build();
}

CCityImageListCtrl::~CCityImageListCtrl()
{
    CImageListBase::ReleaseSprite();
}

// The content is 96 by 96, the size at which GetPicture copies the city's picture.
void CCityImageListCtrl::CreateButton(int i)
{
    const Size s = CentreButtonSize();
    MakeTypedButton<CImageListCityBtn>(&m_buttons[i], m_allocator, &m_firstSpec, &m_secondSpec, s.w, s.h, 96, 96);
}

CItemImageListCtrl::CItemImageListCtrl(uint32_t priority, const FieldPoint& position, int count, PickItem* items,
                                       int selectionMode, const ImageListColumnSpec& first,
                                       const ImageListColumnSpec& second, int visibleCount, CView* parent,
                                       ovgl::IMemoryAllocator* allocator)
    : CImageListCtrl(priority, position, count, 300, items, selectionMode, first, second, visibleCount, parent,
                     allocator, 136, 136)
{
    Build();
}

CItemImageListCtrl::~CItemImageListCtrl()
{
    CImageListBase::ReleaseSprite();
}

// The content, 240 by 240, is larger than the 136 by 136 slot of the strip; the stack of items
// uses the same content size.
void CItemImageListCtrl::CreateButton(int i)
{
    const Size s = CentreButtonSize();
    MakeTypedButton<CImageListItemBtn>(&m_buttons[i], m_allocator, &m_firstSpec, &m_secondSpec, s.w, s.h, 240, 240);
}

// ---- the overlapped stacks ----

namespace {

// Given for both specs by the stacks below, whose cards carry no column words. It lives as long as
// the program, so its address can be handed to the buttons.
constexpr ImageListColumnSpec kNoPlate{-1, -1};

// Every card is made at the size the stack gives its middle.
Size StackCentreSize(const CLappedImageList& stack)
{
    Rect centre{0, 0, stack.m_buttonWidth, stack.m_buttonHeight};
    // Asks for the rectangle halfway along the stack: with a ring span of 6 and a stride of 40
    // that is position 120. Only the width and height of the answer are used.
    stack.GetButtonRect(stack.RingSpan() * stack.m_stride / 2, &centre);
    return Size{centre.w, centre.h};
}

} // namespace

CLappedImagePersonList::CLappedImagePersonList(uint32_t priority, const Rect& rect, int count, PickItem* items,
                                               int selectionMode, CView* parent, ovgl::IMemoryAllocator* allocator)
    : CLappedImageList(priority, rect, count, 1500, items, selectionMode, 5, parent, allocator, 360, 512, Size{72, 100},
                       Size{144, 200})
{
    Build();
}

CLappedImagePersonList::~CLappedImagePersonList()
{
    CImageListBase::ReleaseSprite();
}

// Full content is 360 by 512 with face kind 0. While the stack scrolls far, the content drops to
// 90 by 128, a quarter each way and so a sixteenth of the pixels. Mark mode 0 is passed in place
// of a choice by the caller.
void CLappedImagePersonList::CreateButton(int i)
{
    const Size s = StackCentreSize(*this);
    MakeTypedButton<CImageListPersonBtn>(&m_buttons[i], m_allocator, &kNoPlate, &kNoPlate, s.w, s.h, 360, 512, 0, 0,
                                         Size{90, 128});
}

CLappedImageUnitList::CLappedImageUnitList(uint32_t priority, const Rect& rect, int count, PickItem* items,
                                           int selectionMode, CView* parent, ovgl::IMemoryAllocator* allocator)
    : CLappedImageList(priority, rect, count, 1500, items, selectionMode, 7, parent, allocator, 360, 512, Size{72, 100},
                       Size{144, 200})
{
    Build();
}

CLappedImageUnitList::~CLappedImageUnitList()
{
    CImageListBase::ReleaseSprite();
}

// The same full and far sizes as for officers, because a unit's card also shows a face of kind 0
// or 1.
void CLappedImageUnitList::CreateButton(int i)
{
    const Size s = StackCentreSize(*this);
    MakeTypedButton<CImageListUnitBtn>(&m_buttons[i], m_allocator, &kNoPlate, &kNoPlate, s.w, s.h, 360, 512,
                                       Size{90, 128});
}

CLappedImageItemList::CLappedImageItemList(uint32_t priority, const Rect& rect, int count, PickItem* items,
                                           int selectionMode, CView* parent, ovgl::IMemoryAllocator* allocator)
    : CLappedImageList(priority, rect, count, 300, items, selectionMode, 7, parent, allocator, 136, 136, Size{68, 68},
                       Size{144, 144})
{
    Build();
}

CLappedImageItemList::~CLappedImageItemList()
{
    CImageListBase::ReleaseSprite();
}

void CLappedImageItemList::CreateButton(int i)
{
    const Size s = StackCentreSize(*this);
    MakeTypedButton<CImageListItemBtn>(&m_buttons[i], m_allocator, &kNoPlate, &kNoPlate, s.w, s.h, 240, 240);
}

CLappedImageForceList::CLappedImageForceList(uint32_t priority, const Rect& rect, int count, PickItem* items,
                                             int selectionMode, CView* parent, ovgl::IMemoryAllocator* allocator)
    : CLappedImageList(priority, rect, count, 40, items, selectionMode, 7, parent, allocator, 180, 210, Size{72, 100},
                       Size{144, 200})
{
    Build();
}

CLappedImageForceList::~CLappedImageForceList()
{
    CImageListBase::ReleaseSprite();
}

// The content is 360 by 512 although the stack is set up with 180 by 210, since the picture is the
// ruler's face in the same size kinds as an officer's.
void CLappedImageForceList::CreateButton(int i)
{
    const Size s = StackCentreSize(*this);
    MakeTypedButton<CImageListForceBtn>(&m_buttons[i], m_allocator, &kNoPlate, &kNoPlate, s.w, s.h, 360, 512,
                                        Size{90, 128});
}

CLappedImageHisakuList::CLappedImageHisakuList(uint32_t priority, const Rect& rect, int count, PickItem* items,
                                               int selectionMode, CView* parent, ovgl::IMemoryAllocator* allocator)
    : CLappedImageList(priority, rect, count, 20, items, selectionMode, 5, parent, allocator, 240, 324, Size{123, 165},
                       Size{246, 330})
{
    // Only the sets that loaded are given back: a release of one that failed would take another
    // holder's reference.
    m_heldSets = (LoadImageSet(kHisakuCardSet) != 0 ? 1 : 0) | (LoadImageSet(kSeparatorSet) != 0 ? 2 : 0);
    // Comes after the sets are loaded, because the buttons made from here on read their pictures
    // from them without a reference of their own.
    Build();
}

// The cards go first and the sets after them, the reverse of the constructor. Each bit stands for
// one reference: a value of 2 gives back only the separator set, 3 gives back both.
CLappedImageHisakuList::~CLappedImageHisakuList()
{
    CImageListBase::ReleaseSprite();
    if ((m_heldSets & 2) != 0) {
        ReleaseImageSet(kSeparatorSet);
    }
    if ((m_heldSets & 1) != 0) {
        ReleaseImageSet(kHisakuCardSet);
    }
    m_heldSets = 0;
}

// There is no far size here: the strategy cards keep a content of 240 by 324 at any scrolling
// speed.
void CLappedImageHisakuList::CreateButton(int i)
{
    const Size s = StackCentreSize(*this);
    MakeTypedButton<CImageListHisakuBtn>(&m_buttons[i], m_allocator, &kNoPlate, &kNoPlate, s.w, s.h, 240, 324);
}
