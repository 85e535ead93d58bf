/*
 * Draws the information cards of the tooltip balloon, a single sprite with one fixed-size surface
 * that the cards are painted on in turn. The Show methods store a kind and up to two untyped
 * object pointers, then call Refresh, which repaints only when these differ from what was last
 * painted and otherwise just moves the sprite. Painting goes through DrawCard to one free function
 * per kind, and those draw with a short-lived CardPen. Place sets the position from the anchor,
 * side and offsets, so these must be stored before a Show call. The shared balloon lives in
 * s_holder between CreateBalloonTooltip and FreeBalloonTooltip, and the tooltip functions at the
 * end do nothing while it is null.
 */
#include "ui/widget/balloon_info.h"

#include <cstring>
#include <iterator>

#include "blit/surface.h"
#include "host/bytes.h"
#include "ovgl/memory_allocator.h"
#include "ovgl/system.h"
#include "platform/ring_string_buffer.h"
#include "platform/text_format.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/message/message_request.h"
#include "ui/sprite/sprite_manager.h"
#include "ui/text/text_area.h"
#include "ui/ui_port.h"
#include "ui/view/display_manager.h"
#include "ui/view/view_objects.h"
#include "ui/widget/marker_view.h"
#include "world/adjust_param.h"
#include "world/city.h"
#include "world/district.h"
#include "world/force.h"
#include "world/hisaku_ids.h"
#include "world/house.h"
#include "world/list_column_def.h"
#include "world/online_tables.h"
#include "world/person.h"
#include "world/person_tables.h"
#include "world/reference_tables.h"
#include "world/rules/city_distance.h"
#include "world/rules/command_rules.h"
#include "world/rules/person_status.h"
#include "world/value_text.h"

namespace {

// Held for the balloon's life so that showing a card never loads pictures; released in reverse.
constexpr int kHeldSets[] = {79, 86, 97, 59, 34, 38, 42, 99, 52};

// The First constants are the first image of a run of consecutive images. Frame derives the last
// one from the count, so a run of three from 1162 covers 1162 to 1164.
constexpr int kFrameFirst = 774;
constexpr int kSeparatorFirst = 675;
constexpr int kBoxFirst = 1162;
constexpr int kPanelFirst = 642;
constexpr int kEmperorMarkImage = 1086;
// This set is not among kHeldSets, so CityNameCard brackets its one use with HoldImageSet.
constexpr int kEmperorMarkSet = 85;

constexpr int kLabelStyle = 6;
constexpr int kValueStyle = 0;
constexpr int kInjuredStyle = 3;
constexpr int kSkillLitStyle = 38;
constexpr int kSkillUnlitStyle = 42;
constexpr int kCityTypeStyle = 34;

// clang-format off
constexpr Size kSizes[kBalloonKindCount] = {
    {376, 128}, {376, 152}, {324, 200}, {336, 90}, {336, 94}, {376, 128}, {336, 90}, {306, 96},
    {249, 44}, {172, 44}, {172, 44}, {216, 84}, {438, 144}, {236, 92}, {348, 120}, {344, 64},
    {226, 44}, {324, 200}, {228, 174}, {266, 65}, {508, 132}, {360, 80}, {224, 44},
};
// clang-format on
constexpr Size kHisakuCitySize{266, 65};

// The one shared holder. GetBalloonTooltip reads its pointer afresh on each call, so a freed
// balloon is seen as null at once.
BalloonHolder s_holder;

const CPerson* AsPerson(const void* p)
{
    return static_cast<const CPerson*>(p);
}
const CCity* AsCity(const void* p)
{
    return static_cast<const CCity*>(p);
}

// Gives -1 both for no city and for a city without a force. A result of 0 or more therefore proves
// that the city and its force exist, which HisakuCityCard relies on.
int ActiveHisakuOf(const CCity* city)
{
    const CForce* force = city != nullptr ? city->GetForce() : nullptr;
    return force != nullptr ? force->GetActiveHisaku() : -1;
}

// The drawing primitives of the cards, all into the balloon's surface.
class CardPen {
public:
    // Both pointers are borrowed. The pen frees nothing, so it can be built for a single call, as
    // Refresh does for the frame.
    CardPen(CQorvuSurface* surface, ovgl::IMemoryAllocator* allocator) : m_surface(surface), m_allocator(allocator) {}

    void Frame(int first, int count, const Rect& rect, BlitOp op)
    {
        // DrawImageFrame takes the first and the last image, hence the minus one. It is also
        // handed the address of the surface pointer, not the pointer itself.
        DrawImageFrame(first, first + count - 1, &m_surface, rect, 0, m_allocator, op);
    }
    void Separator(int x, int y, int w) { Frame(kSeparatorFirst, 3, Rect{x, y, w, 8}, BlitOp::BlendMaxAlpha); }
    void Box(int x, int y, int w) { Frame(kBoxFirst, 3, Rect{x, y, w, 20}, BlitOp::BlendMaxAlpha); }
    void Panel(const Rect& rect) { Frame(kPanelFirst, 9, rect, BlitOp::BlendMaxAlpha); }
    // Alignment 0 is left, 1 is right and 2 is centred. Null text draws nothing, so card functions
    // may pass on the result of a lookup that found nothing without checking it.
    void Text(int style, const char* text, int alignment, const Rect& rect)
    {
        if (text == nullptr || m_surface == nullptr) {
            return;
        }
        CTextArea area(m_surface);
        area.m_area = rect;
        area.m_pen = TextPoint{rect.x, rect.y};
        ApplyTextStyle(style, &area);
        // The anchor is within the area: its left edge, its right edge or its middle.
        const int anchor = alignment == 1 ? rect.w : (alignment == 2 ? rect.w / 2 : 0);
        // The text goes in as an argument of "%s", so a percent sign in a name or description is
        // printed as it stands. The anchor counts from the left edge of the area: a centred title
        // 40 wide is anchored at 20.
        area.DrawFormatAnchored(anchor, alignment, 0, "%s", text);
    }
    void Label(const char* text, const Rect& rect, int alignment = 0) { Text(kLabelStyle, text, alignment, rect); }
    void Title(const char* text, int x, int y, int w = 40) { Text(kLabelStyle, text, 2, Rect{x, y, w, 20}); }
    void Number(int style, int value, const Rect& rect)
    {
        // Sixteen bytes hold any 32-bit value: at most ten digits, a sign and the terminator.
        char digits[16];
        FormatText(digits, "%d", value);
        Text(style, digits, 1, rect);
    }
    void SkillMarker(const char* name, int x, int y, bool lit)
    {
        DrawMarkerBox(m_surface, name, lit ? kSkillLitStyle : kSkillUnlitStyle, m_allocator, x, y, 60, 28);
    }
    CQorvuSurface* Surface() const { return m_surface; }
    ovgl::IMemoryAllocator* Allocator() const { return m_allocator; }

private:
    CQorvuSurface* m_surface;
    ovgl::IMemoryAllocator* m_allocator;
};

// The text of an information list's column for an object; null while the table lacks the column.
const char* ListColumnText(int table, const char* title, const void* object)
{
    // The title is the lookup key as well as a caption, so it must match the column's title in the
    // list table exactly. A missing column and a column without a text function both give null,
    // which Text skips.
    const ListColumnDef* column = GetUiPort().FindListColumn(table, title);
    return column != nullptr && column->getText != nullptr ? column->getText(object) : nullptr;
}

int HealthStyle(const CPerson* person)
{
    // Zero is the healthy state here, and any other health value selects the injured style. No
    // person counts as healthy.
    return person != nullptr && person->GetHealth() != 0 ? kInjuredStyle : kValueStyle;
}

const char* SkillName(int id)
{
    // An unknown id gives an empty string, not null, so its marker box is still drawn, only
    // without a name.
    const CSkill* skill = GetSkillTable()->GetSkill(id);
    return skill != nullptr ? skill->GetName() : "";
}

const char* CommanderName(const CCity* city)
{
    // Null when there is no city or no district. Text accepts that and leaves the place blank.
    const CDistrict* district = city != nullptr ? city->GetDistrict() : nullptr;
    return district != nullptr ? district->GetCommanderFullName() : nullptr;
}

const char* GovernorName(const CCity* city)
{
    const CPerson* governor = city != nullptr ? GetPerson(city->GetGovernorId()) : nullptr;
    return governor != nullptr ? governor->GetFullName() : nullptr;
}

// The four abilities: titles and values in boxes at the given columns.
void AbilityRow(CardPen& pen, const CPerson* person, const int xs[4], int valueShift, int y, int count = 4)
{
    // Titles are drawn even without a person, so a null person gives an empty form. Values are
    // right-aligned in 30 pixels, so valueShift plus 30 should equal the box width: 50 for boxes
    // of 80, 42 for boxes of 72. With a count of 3 the politics column is left out and xs[3] is
    // not read.
    static const char* const kTitles[4] = {"統率", "武力", "知力", "政治"};
    for (int i = 0; i < count; ++i) {
        pen.Title(kTitles[i], xs[i], y);
    }
    if (person == nullptr) {
        return;
    }
    const int values[4] = {person->GetLeadership(), person->GetWarPower(), person->GetIntelligence(),
                           person->GetPolitics()};
    for (int i = 0; i < count; ++i) {
        pen.Number(HealthStyle(person), values[i], Rect{xs[i] + valueShift, y, 30, 20});
    }
}

// skillY is the top of the first marker row, and the ability row sits 24 above it. With 62 the
// abilities are at 38, right under the separator; with 85 they are at 61, which leaves the strip
// from 37 that TravelCard fills.
void PersonCard(CardPen& pen, const CPerson* person, int skillY)
{
    pen.Separator(12, 27, 356);
    const int xs[4] = {12, 103, 194, 285};
    const int y = skillY - 24;
    for (int x : xs) {
        pen.Box(x, y, 80);
    }
    AbilityRow(pen, person, xs, 50, y);
    if (person != nullptr) {
        pen.Label(person->GetFullName(), Rect{12, 10, 80, 20});
    }
    // The strategy skills, six to a row.
    int k = 0;
    for (int id = 0; id < 20; ++id) {
        // Ids 10 to 17 are left out here, which leaves 0 to 9 and then 18 and 19: twelve markers
        // in two full rows.
        if (id >= 10 && id < 18) {
            continue;
        }
        // Placement follows k, not the id, so the skipped ids leave no hole. Id 18 has k = 10 and
        // lands in column 4 of row 1, at x = 248 and y = skillY + 30.
        pen.SkillMarker(SkillName(id), 8 + 60 * (k % 6), skillY + 30 * (k / 6),
                        person != nullptr && person->HasSkill(id));
        ++k;
    }
}

// Shows three abilities, the tactic with its description, and ids 10 to 19. Ids 18 and 19 thus
// appear on both this card and PersonCard. The layout matches UnitCard, which takes the same facts
// from a raw record, so a change to one usually belongs in the other.
void BattlePersonCard(CardPen& pen, const CPerson* person)
{
    pen.Separator(12, 27, 304);
    const int xs[3] = {12, 92, 172};
    for (int x : xs) {
        pen.Box(x, 38, 72);
    }
    pen.Box(12, 60, 142);
    pen.Panel(Rect{12, 83, 300, 48});
    // The fourth column is a filler for the array size that AbilityRow expects.
    const int abilityXs[4] = {12, 92, 172, 0};
    AbilityRow(pen, person, abilityXs, 42, 38, 3);
    pen.Title("戦法", 12, 60);
    if (person != nullptr) {
        pen.Label(person->GetFullName(), Rect{12, 10, 80, 20});
        if (const CTactics* tactic = GetTacticsTable()->GetTactics(person->GetTacticsIndex())) {
            pen.Text(kValueStyle, tactic->GetName(), 0, Rect{54, 60, 100, 20});
            pen.Text(kValueStyle, tactic->GetDescription(), 0, Rect{42, 86, 252, 44});
        }
    }
    for (int id = 10, k = 0; id <= 19; ++id, ++k) {
        // Five markers to a row: id 14 is the last of the first row at x = 252, y = 133, and id 15
        // starts the second at x = 12, y = 163.
        pen.SkillMarker(SkillName(id), 12 + 60 * (k % 5), 133 + 30 * (k / 5),
                        person != nullptr && person->HasSkill(id));
    }
}

// Also the upper line of HisakuCityCard, so the caller chooses where the emperor mark goes and how
// it is blended. A null city draws nothing, leaving the bare frame.
void CityNameCard(CardPen& pen, const CCity* city, const Rect& markRect, BlitOp markOp)
{
    if (city == nullptr) {
        return;
    }
    pen.Label(city->GetName(), Rect{12, 12, 40, 20});
    const char* commander = CommanderName(city);
    pen.Text(kValueStyle, commander != nullptr ? commander : "", 0, Rect{59, 12, 120, 20});
    if (city->GetIndex() == GetEmperorCityIndex()) {
        // The set is held only around the blit, and only for the city that has the mark, so other
        // cities never touch it. Keep the two calls paired if a return is added between them.
        HoldImageSet(kEmperorMarkSet, 1);
        BlitImageToRect(markRect, kEmperorMarkImage, pen.Surface(), markOp, BlitFilter::None);
        HoldImageSet(kEmperorMarkSet, 0);
    }
}

// As in most of the cards, boxes and titles come before the null check and values after it, so a
// missing object shows an empty form.
void CityGarrisonCard(CardPen& pen, const CCity* city)
{
    pen.Separator(9, 23, 195);
    pen.Box(12, 33, 122);
    pen.Box(12, 56, 72);
    pen.Box(92, 56, 112);
    pen.Title("太守", 12, 33);
    pen.Title("現役", 12, 56);
    pen.Title("兵力", 92, 56);
    if (city == nullptr) {
        return;
    }
    pen.Label(city->GetName(), Rect{12, 8, 40, 20});
    pen.Text(kValueStyle, CommanderName(city), 0, Rect{54, 8, 120, 20});
    pen.Text(kValueStyle, GovernorName(city), 0, Rect{54, 33, 80, 20});
    pen.Number(kValueStyle, city->GetPersonCount(kCityListServing), Rect{54, 56, 30, 20});
    pen.Number(kValueStyle, city->GetTroops(), Rect{134, 56, 70, 20});
}

void CityCard(CardPen& pen, const CCity* city)
{
    // Boxes and value areas are separate numbers that must move together. A right-aligned value
    // ends at the right edge of its box: the troops box runs from 142 for 112 and the value from
    // 184 for 70, both ending at 254.
    pen.Separator(12, 32, 282);
    pen.Box(12, 44, 122);
    pen.Box(142, 44, 112);
    pen.Box(12, 68, 72);
    pen.Box(92, 68, 62);
    pen.Box(162, 68, 62);
    pen.Box(232, 68, 62);
    pen.Title("太守", 12, 44);
    pen.Title("兵力", 142, 44);
    pen.Title("現役", 12, 68);
    pen.Title("配属", 92, 68);
    pen.Title("施設", 162, 68);
    pen.Title("最大", 232, 68);
    if (city == nullptr) {
        return;
    }
    pen.Label(city->GetName(), Rect{12, 12, 40, 20});
    const CCityType* type = GetCityTypeTable()->GetCityType(city->GetCityType());
    DrawMarkerBox(pen.Surface(), type != nullptr ? type->GetName() : nullptr, kCityTypeStyle, pen.Allocator(), 56, 8,
                  88, 28);
    pen.Text(kValueStyle, CommanderName(city), 0, Rect{148, 12, 120, 20});
    pen.Text(kValueStyle, GovernorName(city), 0, Rect{54, 44, 80, 20});
    pen.Number(kValueStyle, city->GetTroops(), Rect{184, 44, 70, 20});
    pen.Number(kValueStyle, city->GetPersonCount(kCityListServing), Rect{54, 68, 30, 20});
    // These two counts come as ready text from the city list's columns, so they are drawn with
    // Text, right-aligned like the numbers beside them.
    pen.Text(kValueStyle, ListColumnText(kListTableCities, "配属済施設", city), 1, Rect{134, 68, 20, 20});
    pen.Text(kValueStyle, ListColumnText(kListTableCities, "建設済施設", city), 1, Rect{204, 68, 20, 20});
    pen.Number(kValueStyle, city->GetHouseSlotCount(), Rect{274, 68, 20, 20});
}

void CityTypeCard(CardPen& pen, const CCity* city)
{
    const CCityType* type = city != nullptr ? GetCityTypeTable()->GetCityType(city->GetCityType()) : nullptr;
    if (type != nullptr) {
        pen.Text(kValueStyle, type->GetDescription(), 0, Rect{12, 12, 200, 20});
    }
}

void HisakuCityCard(CardPen& pen, const CCity* city)
{
    const int plan = ActiveHisakuOf(city);
    // The same range test is in GetSize, which picks the frame size from it. If only one of them
    // changes, the plan lines and the frame no longer fit each other.
    if (plan < 0 || plan >= kHisakuCount) {
        CityNameCard(pen, city, Rect{189, 10, 48, 24}, BlitOp::Blend);
        return;
    }
    CityNameCard(pen, city, Rect{206, 6, 48, 28}, BlitOp::Copy);
    pen.Label("発動中秘策", Rect{12, 37, 100, 20});
    if (const CHisaku* hisaku = GetHisakuTable()->GetHisaku(plan)) {
        pen.Text(kValueStyle, hisaku->GetName(), 0, Rect{114, 37, 80, 20});
    }
    pen.Label("期間", Rect{202, 37, 40, 20});
    // The force is not checked again, because a plan in range can only have come from an existing
    // force.
    pen.Number(kValueStyle, city->GetForce()->GetActiveHisakuMonths(), Rect{244, 37, 10, 20});
}

// The message text of an online card skill, by skill id; 0 for a skill without one.
int CardSkillMessageId(int skill)
{
    // The messages are consecutive while the ids are not. Skills 10 to 15 give 6317 to 6322, then
    // 17 to 19 carry on with 6323 to 6325. Skill 16 falls in the gap and gives 0, which the caller
    // takes as no text.
    switch (skill) {
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
        return 6317 + (skill - 10);
    case 17:
    case 18:
    case 19:
        return 6323 + (skill - 17);
    default:
        return 0;
    }
}

// "name:text" in a line of at most 255 bytes, each part cut only between characters.
void JoinSkillLine(char* line, int size, const char* name, const char* text)
{
    // Every limit is kept at size - 1 so that the terminator fits, and size must be at least 1.
    // With 256 bytes and a name of 4, the colon goes to index 4, length becomes 5, and the text
    // may take up to 250 bytes.
    CopySjisText(name != nullptr ? name : "", line, size - 1);
    int length = TextLength(line);
    // A name that already fills the line gets no colon, and the text is then left a limit of zero.
    if (length < size - 1) {
        line[length++] = ':';
        line[length] = '\0';
    }
    CopySjisText(text != nullptr ? text : "", line + length, size - 1 - length);
}

void CardSkillsCard(CardPen& pen, const CNetUserCard* card)
{
    if (card == nullptr) {
        return;
    }
    int32_t y = 8;
    for (int slot = 0; slot < 5; ++slot) {
        const int id = card->GetSkill(slot);
        if (id == -1) {
            // Empty slots do not advance y, so the used ones close up: with skills in slots 0, 2
            // and 4 the lines stand at 8, 32 and 56.
            continue;
        }
        char line[CRingStringBuffer::kSlotSize] = {};
        // An id that is not in the skill table leaves the line empty but still takes up its row,
        // unlike an empty slot.
        if (const CSkill* skill = GetSkillTable()->GetSkill(id)) {
            const char* text = "";
            if (const int messageId = CardSkillMessageId(id)) {
                MessageRequest request;
                MakeMessageRequest(messageId, &request);
                text = GetMessageText(&request);
            }
            JoinSkillLine(line, int(sizeof(line)), skill->GetName(), text);
        }
        pen.Text(kValueStyle, line, 0, Rect{12, y, 500, 20});
        y += 24;
    }
}

// Without a card nothing is drawn, and the balloon shows only the frame Refresh has painted.
void CardTacticCard(CardPen& pen, const CNetUserCard* card)
{
    if (card != nullptr) {
        pen.Text(kValueStyle, card->GetTacticName(), 0, Rect{8, 8, 100, 20});
        pen.Text(kValueStyle, card->GetTacticDescription(), 0, Rect{30, 32, 320, 56});
    }
}

// The battle unit's data record (its set-up entry): tactic in word 12, abilities in words 18-20, a flag
// word per skill id from word 22; read at its byte offsets.
void UnitCard(CardPen& pen, const uint8_t* record)
{
    pen.Separator(12, 27, 304);
    const int xs[3] = {12, 92, 172};
    static const char* const kTitles[3] = {"統率", "武力", "知力"};
    for (int i = 0; i < 3; ++i) {
        pen.Box(xs[i], 38, 72);
        pen.Title(kTitles[i], xs[i], 38);
    }
    pen.Box(12, 60, 142);
    pen.Panel(Rect{12, 83, 300, 48});
    pen.Title("戦法", 12, 60);
    if (record == nullptr) {
        return;
    }
    // Word w starts at byte 4 * w, so the tactic is read at byte 48. The highest word read is the
    // flag of skill 19, word 41, so the record must be at least 168 bytes long. Values are
    // assembled as little-endian whatever the host's byte order.
    auto word = [record](int w) { return int32_t(ReadLE32(record + 4 * w)); };
    pen.Label(GetUiPort().UnitLeaderFullName(record), Rect{12, 10, 80, 20});
    for (int i = 0; i < 3; ++i) {
        pen.Number(kValueStyle, word(18 + i), Rect{xs[i] + 42, 38, 30, 20});
    }
    if (const CTactics* tactic = GetTacticsTable()->GetTactics(word(12))) {
        pen.Text(kValueStyle, tactic->GetName(), 0, Rect{54, 60, 100, 20});
        pen.Text(kValueStyle, tactic->GetDescription(), 0, Rect{42, 86, 252, 44});
    }
    for (int id = 10, k = 0; id <= 19; ++id, ++k) {
        // Unlike the person cards, which ask HasSkill, this takes any non-zero flag word as having
        // the skill.
        pen.SkillMarker(SkillName(id), 12 + 60 * (k % 5), 133 + 30 * (k / 5), word(22 + id) != 0);
    }
}

// Kind 1: the person's city and the turns to the destination above the ability row.
void TravelCard(CardPen& pen, const CPerson* person, const CCity* destination)
{
    // Runs after PersonCard has drawn with skillY 85, and writes into the strip between its
    // separator and ability row. It draws no name or abilities of its own.
    pen.Box(12, 37, 82);
    pen.Box(103, 37, 102);
    pen.Title("所属", 12, 37);
    pen.Label("実行期間", Rect{103, 37, 80, 20}, 2);
    if (person == nullptr) {
        return;
    }
    const CCity* home = person->GetCity();
    if (home != nullptr) {
        pen.Text(kValueStyle, home->GetName(), 0, Rect{54, 37, 40, 20});
    }
    // Turns need both ends. Without a destination the home city's name still appears and the
    // period stays blank.
    if (home != nullptr && destination != nullptr) {
        pen.Number(kValueStyle, GetCommandTurns(home->GetIndex(), destination->GetIndex()), Rect{185, 37, 20, 20});
    }
}

// Kind 6: the troops the person can carry, with the abilities below.
void TransportCard(CardPen& pen, const CPerson* person)
{
    constexpr int kTransportParam = 378;
    pen.Separator(12, 27, 312);
    pen.Box(12, 38, 182);
    const int xs[4] = {12, 92, 172, 252};
    for (int x : xs) {
        pen.Box(x, 62, 72);
    }
    pen.Label("輸送可能兵力", Rect{12, 38, 120, 20}, 2);
    AbilityRow(pen, person, xs, 42, 62);
    if (person != nullptr) {
        pen.Label(person->GetFullName(), Rect{12, 10, 80, 20});
        // The figure is a product, not a stored value: command troops of 5000 with a parameter of
        // 2 would show 10000.
        pen.Number(kValueStyle, person->GetMaxCommandTroops() * GetAdjustParamValue(kTransportParam),
                   Rect{134, 38, 60, 20});
    }
}

void ItemCard(CardPen& pen, const CItem* item)
{
    pen.Separator(12, 27, 200);
    pen.Box(12, 38, 142);
    pen.Box(12, 62, 122);
    pen.Box(142, 62, 82);
    pen.Title("効果", 12, 38);
    // A title of four characters is given 80 pixels where the two-character ones get 40, so its
    // value starts at 94 and not at 54.
    pen.Title("修得特技", 12, 62, 80);
    pen.Title("価値", 142, 62);
    if (item == nullptr) {
        return;
    }
    pen.Label(item->GetName(), Rect{12, 10, 120, 20});
    pen.Text(kValueStyle, FormatItemEffectText(item->GetKind(), item->GetBonusValue()), 0, Rect{54, 38, 100, 20});
    pen.Text(kValueStyle, GetSkillNameText(item->GetSkill()), 0, Rect{94, 62, 40, 20});
    pen.Number(kValueStyle, item->GetValue(), Rect{184, 62, 40, 20});
}

// Kind 18: a facility design in a city; nothing unless both are given.
void DesignCard(CardPen& pen, const CHouseDesign* design, const CCity* city)
{
    constexpr int kNoAbility = 15;
    if (design == nullptr || city == nullptr) {
        return;
    }
    pen.Label(design->GetName(), Rect{12, 10, 60, 20});
    pen.Separator(12, 27, 204);
    pen.Box(12, 38, 122);
    pen.Label("関連能力", Rect{12, 38, 80, 20}, 2);
    const int ability = design->GetAbilityKind();
    // Both 15 and -1 count as no ability and show a dash. They must be caught before
    // GetParamNameText is asked for a name.
    pen.Text(kValueStyle, ability == kNoAbility || ability == -1 ? "－" : GetParamNameText(ability), 1,
             Rect{94, 38, 40, 20});
    pen.Box(12, 63, 82);
    pen.Label("関連特技", Rect{12, 63, 80, 20}, 2);
    // Each skill keeps its own place, at 96 and 156. If the first is missing, the second does not
    // move left.
    for (int k = 0; k < 2; ++k) {
        const CSkill* skill = GetSkillTable()->GetSkill(design->GetSkill(k));
        if (skill != nullptr) {
            pen.SkillMarker(skill->GetName(), 96 + 60 * k, 59, true);
        }
    }
    pen.Box(12, 91, 202);
    pen.Label(GetBaseYieldName(design->GetOutputType()), Rect{12, 91, 120, 20});
    // The yield is worked out for this design in this city, which is why the card needs both
    // objects.
    pen.Number(kValueStyle, CalcDesignYield(city, design, design->GetOutputType()), Rect{164, 91, 50, 20});
    pen.Panel(Rect{12, 116, 204, 48});
    pen.Text(kValueStyle, design->GetDescription(), 0, Rect{24, 119, 180, 40});
}

// Kinds 9 and 10: city b with the turns a command (9) or a transport (10) needs from city a.
void CityPeriodCard(CardPen& pen, const CCity* a, const CCity* b, bool transport)
{
    // The box and its title stay without a city b. Without a city a, the name of b is shown and
    // the period is left blank.
    pen.Box(59, 12, 102);
    pen.Title("実行期間", 59, 12, 80);
    if (b == nullptr) {
        return;
    }
    pen.Label(b->GetName(), Rect{12, 12, 40, 20});
    if (a != nullptr) {
        const int turns =
            transport ? GetTransportTurns(b->GetIndex(), a->GetIndex()) : GetCommandTurns(a->GetIndex(), b->GetIndex());
        pen.Number(kValueStyle, turns, Rect{141, 12, 20, 20});
    }
}

// Kind 12: a force seen from the viewing force, whose side the relation columns take meanwhile.
void ForceCard(CardPen& pen, const CForce* force, const CForce* viewer)
{
    if (force == nullptr) {
        return;
    }
    // The previous viewing force is kept because the column texts below depend on this setting in
    // the UI port. It must be set before the first ListColumnText, and -1 stands for no viewer.
    // The null check comes earlier, so nothing is changed for a missing force; a return added
    // further down would have to restore it first.
    const int previous = GetUiPort().SetInfoViewingForce(viewer != nullptr ? viewer->GetIndex() : -1);
    pen.Label(ListColumnText(kListTableForces, "勢力", force), Rect{13, 9, 80, 20});
    pen.Separator(13, 27, 412);
    pen.Separator(13, 81, 412);
    struct Cell {
        const char* title;
        int x, y, w;
        Rect value;
    };
    // Each title serves twice, as the caption and as the column key for the force list. Rewording
    // a caption therefore also changes which column is looked up.
    static constexpr Cell kCells[] = {
        {"相性", 13, 38, 82, {55, 38, 40, 20}},    {"心証", 103, 38, 72, {145, 38, 30, 20}},
        {"名声", 183, 38, 82, {225, 38, 40, 20}},  {"名品", 273, 38, 72, {315, 38, 30, 20}},
        {"捕虜", 353, 38, 72, {395, 38, 30, 20}},  {"金", 13, 62, 122, {55, 62, 80, 20}},
        {"兵糧", 158, 62, 122, {200, 62, 80, 20}}, {"兵力", 298, 62, 122, {340, 62, 80, 20}},
    };
    for (const Cell& c : kCells) {
        pen.Box(c.x, c.y, c.w);
        pen.Title(c.title, c.x, c.y);
        pen.Text(kValueStyle, ListColumnText(kListTableForces, c.title, force), 1, c.value);
    }
    pen.Box(13, 91, 122);
    pen.Box(143, 91, 80);
    pen.Box(231, 91, 80);
    pen.Label("秘策", Rect{13, 91, 40, 20}, 2);
    constexpr int kPlanX[3] = {55, 143, 231};
    for (int row = 0; row < 3; ++row) {
        pen.Text(kValueStyle, GetUiPort().ForceHisakuText(force, row), 0, Rect{kPlanX[row], 91, 80, 20});
    }
    pen.Box(13, 115, 62);
    pen.Label("技法", Rect{13, 115, 40, 20}, 2);
    if (viewer != nullptr) {
        int kinds[35] = {};
        // Only the number found is shown; the collected kinds are dropped.
        const int n = CollectTeachableTechnologies(1, force->GetIndex(), viewer->GetIndex(), kinds);
        pen.Number(kValueStyle, n, Rect{55, 115, 20, 20});
    }
    // Given back rather than cleared: a list open behind the card keeps its own viewing force.
    GetUiPort().SetInfoViewingForce(previous);
}

// Kind 14: what researching the technology asks, with the force's standing against each need.
void TechnologyCard(CardPen& pen, const CTechnology* technology, const CForce* force)
{
    if (technology == nullptr) {
        return;
    }
    pen.Separator(12, 27, 326);
    pen.Frame(kBoxFirst, 3, Rect{12, 38, 220, 20}, BlitOp::BlendMaxAlpha);
    pen.Panel(Rect{6, 62, 332, 48});
    pen.Label("必要能力", Rect{12, 38, 80, 20}, 2);
    pen.Label(technology->GetName(), Rect{12, 10, 80, 20});
    // Unused requirement slots hold -1. The loop below reads slots 0 to needs - 1, so it relies on
    // a single requirement being in slot 0.
    int needs = 0;
    for (int i = 0; i < 2; ++i) {
        needs += technology->GetRequirementAbility(i) != -1 ? 1 : 0;
    }
    // The kind icon shares its place with the first of two requirements, since 234 - 68 * 2 is 98.
    // It is drawn only when that place is free; a single requirement goes to 166.
    if (needs < 2) {
        DrawTechnologyKindIcon(technology->GetRequiredHeika(), pen.Surface(), FieldPoint{98, 40});
    }
    if (force != nullptr && needs > 0) {
        const int kind = technology->GetKind();
        const int level = force->GetTechnologyLevel(kind);
        const int cap = force->GetTechnologyCap(kind);
        for (int i = 0; i < needs; ++i) {
            // The level indexes the requirement table, so a level at the cap or below zero has no
            // entry and -1 is passed as the value instead.
            const int value = level >= cap || level < 0 ? -1 : technology->GetRequiredAbility(level, i);
            DrawAbilityIconValue(technology->GetRequirementAbility(i), FieldPoint{234 - 68 * needs + 68 * i, 40},
                                 pen.Surface(), value);
        }
    }
    pen.Text(kValueStyle, technology->GetDescription(), 0, Rect{12, 65, 320, 44});
}

// Kinds 3 and 4: loyalty with command troops (3) or with salary (4), the abilities below.
void PersonStandingCard(CardPen& pen, const CPerson* person, bool salary)
{
    // The two variants share the separator, ability row and name, and differ only in the line at y
    // = 38. Three boxes are placed there either way, but with different widths, so boxes, titles
    // and values must be changed per variant.
    pen.Separator(12, 27, 312);
    const int xs[4] = {12, 92, 172, 252};
    for (int x : xs) {
        pen.Box(x, 62, 72);
    }
    if (salary) {
        pen.Box(12, 38, 72);
        pen.Box(92, 38, 72);
        pen.Box(172, 38, 82);
        pen.Title("忠誠", 12, 38);
        pen.Title("名品", 92, 38);
        pen.Title("俸禄", 172, 38);
    } else {
        pen.Box(12, 38, 122);
        pen.Box(147, 38, 72);
        pen.Box(232, 38, 92);
        pen.Title("官爵", 12, 38);
        pen.Title("忠誠", 147, 38);
        pen.Label("指揮", Rect{232, 38, 40, 20}, 2);
    }
    AbilityRow(pen, person, xs, 42, 62);
    if (person == nullptr) {
        return;
    }
    pen.Label(person->GetFullName(), Rect{12, 10, 80, 20});
    if (salary) {
        pen.Number(kValueStyle, person->GetLoyalty(), Rect{54, 38, 30, 20});
        pen.Text(kValueStyle, ListColumnText(kListTablePersons, "名品", person), 1, Rect{134, 38, 30, 20});
        int amount = 0;
        // GetSalary can report that there is no amount. The box then stays empty instead of
        // showing zero.
        if (person->GetSalary(&amount)) {
            pen.Number(kValueStyle, amount, Rect{214, 38, 40, 20});
        }
    } else {
        pen.Text(kValueStyle, ListColumnText(kListTablePersons, "官爵", person), 0, Rect{54, 38, 80, 20});
        pen.Number(kValueStyle, person->GetLoyalty(), Rect{189, 38, 30, 20});
        pen.Number(kValueStyle, person->GetMaxCommandTroops(), Rect{274, 38, 50, 20});
    }
}

} // namespace

CBalloonInfo::CBalloonInfo() = default;

// After Release the surface pointer is already null and only the sprite's own clean-up remains.
// The image sets are not given back here, so Release has to run before destruction.
CBalloonInfo::~CBalloonInfo()
{
    if (m_surface != nullptr) {
        DeleteSurface(m_surface);
        m_surface = nullptr;
    }
    RemoveFromManager();
    ResetState();
}

// Takes the image sets first and then the surface, and returns 0 if the surface cannot be made.
// The sets stay loaded even then, so Release is due after a failed Create too. The sprite starts
// hidden and joins the top screen only if there is one.
int CBalloonInfo::Create(ovgl::IMemoryAllocator* allocator)
{
    m_balloonAllocator = allocator;
    for (int set : kHeldSets) {
        LoadImageSet(set);
    }
    m_surface = NewSurface(allocator);
    // A surface that exists but could not get its pixels is deleted at once, so later code needs
    // to test only for a null pointer.
    if (m_surface != nullptr && !m_surface->Create(kSurfaceWidth, kSurfaceHeight, allocator)) {
        DeleteSurface(m_surface);
        m_surface = nullptr;
    }
    if (m_surface == nullptr) {
        return 0;
    }
    m_surface->Clear();
    SetSurface(m_surface, kPriority, nullptr, int32_t(BlitOp::Blend));
    SetSourceRect(Rect{0, 0, kSurfaceWidth, kSurfaceHeight});
    Place(Rect{0, 0, kSurfaceWidth, kSurfaceHeight});
    SetVisible(0);
    if (GetTopScreen() != nullptr) {
        AddSpriteToTopScreen(this);
    }
    return 1;
}

void CBalloonInfo::Release()
{
    if (m_surface != nullptr) {
        // The sprite description still points at the surface, so that pointer is cleared before
        // the surface is deleted.
        if (m_desc.source == m_surface) {
            m_desc.source = nullptr;
        }
        DeleteSurface(m_surface);
        m_surface = nullptr;
    }
    for (int i = int(std::size(kHeldSets)) - 1; i >= 0; --i) {
        ReleaseImageSet(kHeldSets[i]);
    }
}

// Only stores the pointer; nothing is repainted until Refresh runs. Slots other than 0 and 1 are
// ignored.
void CBalloonInfo::SetData(int slot, const void* object)
{
    if (slot == 0 || slot == 1) {
        m_data[slot] = object;
    }
}

// Used for painting the frame and for placing, so both agree on the size. A kind outside the table
// gives 0 by 0.
Size CBalloonInfo::GetSize() const
{
    if (m_kind == kBalloonText) {
        // The width shrinks by 10 pixels for each visible character short of kTextBytes: ten
        // characters fewer give 124 instead of 224. The height stays at 44.
        return Size{224 + 10 * (CountVisibleChars(m_text) - kTextBytes), 44};
    }
    if (m_kind == kBalloonCityHisaku) {
        const int plan = ActiveHisakuOf(AsCity(m_data[0]));
        return plan >= 0 && plan < kHisakuCount ? kHisakuCitySize : kSizes[kBalloonCityName];
    }
    if (m_kind < 0 || m_kind >= kBalloonKindCount) {
        return Size{0, 0};
    }
    return kSizes[m_kind];
}

// Brings surface, size and position in line with the current kind and data. The surface keeps its
// full size; only the source rectangle and sprite size shrink to the card, so no card may be
// larger than the surface.
void CBalloonInfo::Refresh()
{
    if (m_kind == kBalloonEmpty) {
        if (m_surface != nullptr) {
            m_surface->Clear();
        }
        return;
    }
    // Objects are compared by address and not by content, so values that change behind the same
    // pointer do not cause a repaint. The text is compared only for the text kind. Place still
    // runs, because the anchor may have moved.
    if (m_kind == m_shownKind && m_data[0] == m_shownData[0] && m_data[1] == m_shownData[1] &&
        (m_kind != kBalloonText || CompareText(m_text, m_shownText) == 0)) {
        Place();
        return;
    }
    const Size size = GetSize();
    if (m_surface != nullptr) {
        m_surface->Clear();
        // The frame goes down with Copy on the cleared surface, and the card is then drawn over
        // it. The reverse order would cover the contents.
        CardPen(m_surface, m_balloonAllocator).Frame(kFrameFirst, 9, Rect{0, 0, size.w, size.h}, BlitOp::Copy);
    }
    SetSourceRect(Rect{0, 0, size.w, size.h});
    ResizeWH(size.w, size.h);
    Place();
    DrawCard(size);
    m_shownKind = m_kind;
    m_shownData[0] = m_data[0];
    m_shownData[1] = m_data[1];
    std::memcpy(m_shownText, m_text, sizeof(m_text));
}

// The stored pointers carry no type, so the kind alone decides what they are cast to, and whoever
// sets the kind must supply matching objects. The second slot is used by the travel, force,
// technology, design and city period cards.
void CBalloonInfo::DrawCard(Size)
{
    if (m_surface == nullptr) {
        return;
    }
    // Counts actual paintings; a Refresh that only moves the balloon does not reach this.
    ++m_drawCount;
    CardPen pen(m_surface, m_balloonAllocator);
    switch (m_kind) {
    case kBalloonPerson:
    case kBalloonPersonAlt:
        PersonCard(pen, AsPerson(m_data[0]), 62);
        break;
    case kBalloonPersonTravel:
        PersonCard(pen, AsPerson(m_data[0]), 85);
        TravelCard(pen, AsPerson(m_data[0]), AsCity(m_data[1]));
        break;
    case kBalloonPersonRank:
    case kBalloonPersonSalary:
        PersonStandingCard(pen, AsPerson(m_data[0]), m_kind == kBalloonPersonSalary);
        break;
    case kBalloonPersonTransport:
        TransportCard(pen, AsPerson(m_data[0]));
        break;
    case kBalloonForce:
        ForceCard(pen, static_cast<const CForce*>(m_data[0]), static_cast<const CForce*>(m_data[1]));
        break;
    case kBalloonTechnology:
        TechnologyCard(pen, static_cast<const CTechnology*>(m_data[0]), static_cast<const CForce*>(m_data[1]));
        break;
    case kBalloonItem:
        ItemCard(pen, static_cast<const CItem*>(m_data[0]));
        break;
    case kBalloonDesign:
        DesignCard(pen, static_cast<const CHouseDesign*>(m_data[0]), AsCity(m_data[1]));
        break;
    case kBalloonPersonBattle:
        BattlePersonCard(pen, AsPerson(m_data[0]));
        break;
    case kBalloonCity:
        CityCard(pen, AsCity(m_data[0]));
        break;
    case kBalloonCityName:
        CityNameCard(pen, AsCity(m_data[0]), Rect{189, 10, 48, 24}, BlitOp::Blend);
        break;
    case kBalloonCityPeriodA:
    case kBalloonCityPeriodB:
        CityPeriodCard(pen, AsCity(m_data[0]), AsCity(m_data[1]), m_kind == kBalloonCityPeriodB);
        break;
    case kBalloonCityGarrison:
        CityGarrisonCard(pen, AsCity(m_data[0]));
        break;
    case kBalloonSkill:
        if (const CSkill* skill = static_cast<const CSkill*>(m_data[0])) {
            pen.Text(kValueStyle, skill->GetDescription(), 0, Rect{12, 10, 320, 44});
        }
        break;
    case kBalloonCityType:
        CityTypeCard(pen, AsCity(m_data[0]));
        break;
    case kBalloonCityHisaku:
        HisakuCityCard(pen, AsCity(m_data[0]));
        break;
    case kBalloonUnit:
        UnitCard(pen, static_cast<const uint8_t*>(m_data[0]));
        break;
    case kBalloonCardSkills:
        CardSkillsCard(pen, static_cast<const CNetUserCard*>(m_data[0]));
        break;
    case kBalloonCardTactic:
        CardTacticCard(pen, static_cast<const CNetUserCard*>(m_data[0]));
        break;
    case kBalloonText:
        pen.Text(kValueStyle, m_text, 0, Rect{12, 10, 200, 44});
        break;
    default:
        break; // cards of the subsystems that are not here yet: the frame alone
    }
}

// Leaves a gap of 2 pixels to the anchor and centres the card along the other axis. For left and
// above, the offset along the main axis is subtracted, so a positive offset moves the card away
// from the anchor on every side.
void CBalloonInfo::Place()
{
    const Size size = GetSize();
    const Rect& a = m_anchor;
    int32_t x = 0;
    int32_t y = 0;
    switch (m_side) {
    case kBalloonBelow:
        x = a.x + m_offsetX + (a.w - size.w) / 2;
        y = a.y + m_offsetY + a.h + 2;
        break;
    case kBalloonLeft:
        x = a.x - m_offsetX - size.w - 2;
        y = a.y + m_offsetY + (a.h - size.h) / 2;
        break;
    case kBalloonRight:
        x = a.x + a.w + m_offsetX + 2;
        y = a.y + m_offsetY + (a.h - size.h) / 2;
        break;
    default: // above; a side no caller uses goes above too
        x = a.x + m_offsetX + (a.w - size.w) / 2;
        y = a.y - m_offsetY - size.h - 2;
        break;
    }
    // The card is pushed back inside the screen, not flipped to the other side, so it may cover
    // its anchor. On a screen 720 high, a card of height 44 at y = 722 moves up to 676.
    x = x < 0 ? 0 : x;
    y = y < 0 ? 0 : y;
    if (CQorvuDisplayManager* display = GetDisplayManager()) {
        const int32_t w = display->GetScreenWidth();
        const int32_t h = display->GetScreenHeight();
        // This runs after the limit at zero and so has the last word: a card wider or taller than
        // the screen keeps its right or bottom edge visible and starts at a negative position.
        if (x + size.w > w) {
            x = w - size.w;
        }
        if (y + size.h > h) {
            y = h - size.h;
        }
    }
    MoveXY(x, y);
}

// Shared by the Show methods that take objects or ids. It neither makes the balloon visible nor
// sets the anchor; both are left to the caller.
void CBalloonInfo::ShowKind(int32_t kind, const void* a, const void* b)
{
    m_kind = kind;
    m_data[0] = a;
    m_data[1] = b;
    Refresh();
}

void CBalloonInfo::ShowText(const char* text)
{
    m_kind = kBalloonText;
    // The text is copied, so the caller's buffer need not outlive the call. Null counts as empty,
    // and text beyond kTextBytes is cut.
    CopySjisText(text != nullptr ? text : "", m_text, kTextBytes);
    // Clearing both slots drops the previous card's objects, so text cards differ from one another
    // by their text alone.
    m_data[0] = nullptr;
    m_data[1] = nullptr;
    Refresh();
}

void CBalloonInfo::ShowSkillLegend()
{
    // PersonCard accepts a null person: it then draws the boxes, titles and skill names with the
    // markers unlit, and no name or values.
    ShowKind(kBalloonPerson, GetPerson(-1), nullptr);
}

void CBalloonInfo::ShowCity(int city)
{
    ShowKind(kBalloonCityName, GetCity(city), nullptr);
}

void CBalloonInfo::ShowCityPeriodA(int cityA, int cityB)
{
    ShowKind(kBalloonCityPeriodA, GetCity(cityA), GetCity(cityB));
}

void CBalloonInfo::ShowCityPeriodB(int cityA, int cityB)
{
    ShowKind(kBalloonCityPeriodB, GetCity(cityA), GetCity(cityB));
}

void CBalloonInfo::ShowCityGarrison(int city)
{
    ShowKind(kBalloonCityGarrison, GetCity(city), nullptr);
}

void CBalloonInfo::ShowTechnology(int technology, int force)
{
    // A missing force is allowed and only leaves out the required ability values; a missing
    // technology leaves the bare frame.
    ShowKind(kBalloonTechnology, GetTechnologyTable()->GetTechnology(technology), GetForceTable()->GetForce(force));
}

void CBalloonInfo::ShowSkill(int skill)
{
    ShowKind(kBalloonSkill, GetSkillTable()->GetSkill(skill), nullptr);
}

void CBalloonInfo::ShowCityType(int city)
{
    ShowKind(kBalloonCityType, GetCity(city), nullptr);
}

void CBalloonInfo::ShowUnit(const uint8_t* unitRecord)
{
    // The record is kept by address and not copied, so it must stay valid while this card can
    // still be painted.
    ShowKind(kBalloonUnit, unitRecord, nullptr);
}

void CBalloonInfo::ShowCardSkills(int userCard)
{
    // The side is set first because ShowKind ends in Place, which reads it. The setting stays in
    // force for later cards until something changes it.
    m_side = kBalloonAbove;
    ShowKind(kBalloonCardSkills, GetNetUserCardTable()->GetNetUserCard(userCard), nullptr);
}

void CBalloonInfo::ShowCardTactic(int userCard)
{
    m_side = kBalloonAbove;
    ShowKind(kBalloonCardTactic, GetNetUserCardTable()->GetNetUserCard(userCard), nullptr);
}

BalloonHolder& GetBalloonHolder()
{
    return s_holder;
}

BalloonHolder& ResetBalloonHolder()
{
    // Overwrites the pointers without freeing what they refer to, so a live balloon should go
    // through FreeBalloonTooltip beforehand.
    s_holder = BalloonHolder{};
    return s_holder;
}

void CreateBalloonTooltip(BalloonHolder& holder, ovgl::IMemoryAllocator* allocator)
{
    holder.allocator = allocator;
    holder.balloon = NewViewObject<CBalloonInfo>(allocator);
    if (holder.balloon != nullptr) {
        // The result is not passed on. A balloon whose surface failed stays in the holder, where
        // Refresh and DrawCard skip painting for a null surface.
        holder.balloon->Create(allocator);
    }
}

void FreeBalloonTooltip(BalloonHolder& holder)
{
    if (holder.balloon == nullptr) {
        return;
    }
    // Release comes first because it alone returns the image sets. The pointer is then cleared,
    // which makes a second call harmless.
    holder.balloon->Release();
    if (holder.allocator != nullptr) {
        DeleteViewObject(holder.allocator, holder.balloon);
    }
    holder.balloon = nullptr;
}

void JoinBalloonSkillLine(char* line, int size, const char* name, const char* text)
{
    // Guards the preconditions JoinSkillLine does not check itself: a buffer and room for at least
    // the terminator.
    if (line != nullptr && size > 0) {
        JoinSkillLine(line, size, name, text);
    }
}

CBalloonInfo* GetBalloonTooltip()
{
    return s_holder.balloon;
}

void HideBalloonTooltip()
{
    if (CBalloonInfo* balloon = GetBalloonTooltip()) {
        balloon->SetVisible(0);
    }
}

void ShowBalloonTooltip(const Rect& anchor, int32_t offsetX, int32_t offsetY, int32_t side, const char* text)
{
    CBalloonInfo* balloon = GetBalloonTooltip();
    if (balloon == nullptr) {
        return;
    }
    // The empty text first, so the same text shown again right after an empty kind is drawn anew.
    balloon->ShowText("");
    // Position data is stored before the real text is shown, since ShowText places the balloon as
    // its last effect. The empty text above was still placed by the old anchor, which this second
    // call corrects.
    balloon->m_anchor = anchor;
    balloon->m_offsetX = offsetX;
    balloon->m_offsetY = offsetY;
    balloon->m_side = side;
    balloon->ShowText(text);
    // Made visible last, when text, size and position all belong to the new tooltip.
    balloon->SetVisible(1);
}
