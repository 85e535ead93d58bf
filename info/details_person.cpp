/*
 * Shows an officer in a details dialog with two pages, 基本 for the figures and skills and 列伝 for
 * the parents, kin and biography. Open builds the parts once, DrawCurrentObject refills them from
 * the current officer, and ShowCurrentPage decides which are seen. Most figures come from the
 * officer list's column definitions; the name line, abilities, kin and markers are worked out
 * here. The value views share one array whose order fixes both their page and the offsets the code
 * uses. FreeParts releases the pictures and markers, whether the dialog is detached or destroyed.
 */
#include "info/details_person.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "blit/surface.h"
#include "info/details_minimap_view.h"
#include "info/person_columns.h"
#include "ovgl/system.h"
#include "platform/text_format.h"
#include "ui/draw/button_images.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/face_cache.h"
#include "ui/image/image_bank.h"
#include "ui/image/image_set_cache.h"
#include "ui/message/wrap_text.h"
#include "ui/sprite/image_sprite.h"
#include "ui/sprite/sprite_manager.h"
#include "ui/text/text_area.h"
#include "ui/view/view_event.h"
#include "ui/view/view_objects.h"
#include "ui/widget/marker_view.h"
#include "ui/widget/str_button.h"
#include "world/adjust_param.h"
#include "world/force.h"
#include "world/person.h"
#include "world/person_tables.h"
#include "world/reference_tables.h"
#include "world/rules/succession.h"
#include "world/short_texts.h"
#include "world/value_text.h"

namespace {

constexpr Rect kListRect{32, 42, 116, 320};
constexpr Size kRow{116, 32};
constexpr Rect kRowBar{0, 24, 100, 8};
constexpr int kColReading = 1, kColFirstAbility = 15;
// The place of 目標 counted from 勢力, the first value of page 0: 勢力 is 0, 統率 is 3 and 目標 is 10.
// Inserting a row before it in kValues means changing this number.
constexpr int kTargetView = 10;

constexpr ParamViewStyle kNameStyle{30, 380, 0, 0, 0, 0, 2};
constexpr ParamViewStyle kText{10, 40, 2, 70, 80, 0, 0};
// The same as kText but for the sixth number; kValues uses it for amounts such as 俸禄 and 年齢.
constexpr ParamViewStyle kFigure{10, 40, 2, 70, 80, 1, 0};
constexpr ParamViewStyle kAbility{10, 40, 2, 70, 30, 1, 0};
constexpr ParamViewStyle kLoyalty{10, 40, 2, 70, 60, 1, 0};
constexpr ParamViewStyle kNote{0, 0, 2, 10, 480, 0, 8};
constexpr ParamViewStyle kTroop{10, 80, 2, 110, 50, 0, 0};
constexpr ParamViewStyle kTroopFigure{10, 80, 2, 110, 50, 1, 0};
constexpr ParamViewStyle kKin{10, 60, 2, 90, 80, 0, 0};

// The order is fixed by the code: the name line, then page 0 from 勢力 to 名品, then page 1 from 父親.
// The abilities are reached as kFirstPage0 + 3 to + 6. Column -1 means no officer column supplies
// the text. The rows ending in true are the name line, the four abilities and the two kin rows,
// whose text DrawCurrentObject and FillKin write.
const DetailsValueSpec kValues[CDetailsInfoPerson::kValueCount] = {
    {{191, 9, 420, 36}, kNameStyle, -1, nullptr, true},
    {{381, 49, 170, 36}, kText, 69, "勢力"},
    {{381, 79, 170, 36}, kText, 58, "軍団"},
    {{381, 109, 170, 36}, kText, 97, "所属"},
    {{541, 49, 150, 36}, kAbility, 15, "統率", true},
    {{541, 79, 150, 36}, kAbility, 16, "武力", true},
    {{541, 109, 150, 36}, kAbility, 17, "知力", true},
    {{541, 139, 150, 36}, kAbility, 18, "政治", true},
    {{541, 169, 150, 36}, kLoyalty, 56, "忠誠"},
    {{681, 49, 170, 36}, kText, 60, "施設"},
    {{681, 79, 170, 36}, kText, 99, "命令"},
    {{681, 109, 170, 36}, kText, 100, "目標"},
    {{681, 139, 170, 36}, kFigure, 101, "期間"},
    {{841, 49, 170, 36}, kText, 95, "官爵"},
    {{841, 79, 170, 36}, kFigure, 27, "俸禄"},
    {{841, 109, 170, 36}, kText, 98, "待遇"},
    {{841, 139, 170, 36}, kFigure, 57, "仕官"},
    {{841, 169, 170, 36}, kFigure, 65, "年齢"},
    {{501, 219, 500, 36}, kNote, 25, ""},
    {{381, 259, 170, 36}, kTroop, 23, "兵科"},
    {{381, 289, 170, 36}, kTroopFigure, 67, "指揮兵力"},
    {{381, 319, 170, 36}, kTroopFigure, 66, "名品"},
    {{421, 49, 170, 36}, kText, 32, "父親"},
    {{421, 79, 170, 36}, kText, 33, "母親"},
    {{581, 49, 390, 36}, kKin, -1, "配偶者", true},
    {{581, 79, 290, 36}, kKin, -1, "義兄弟", true},
};
// The extra column beside each ability that holds its difference from the base, such as +12.
constexpr ParamColumnSpec kChangeColumn{100, 40, 1, 0};
// The kin's name columns; a marker before every column but the first.
constexpr ParamColumnSpec kKinColumns[3] = {{90, 80, 0, 0}, {190, 80, 0, 1}, {290, 80, 0, 1}};

constexpr int kColSex = 10, kColTactic = 24, kColStatus = 29;
// The number of an adjustable parameter, not the threshold itself; DrawCurrentObject looks the
// value up.
constexpr int kStrongAbilityParam = 444;
constexpr int kPlainStyle = 0, kStrongStyle = 2, kUnwellStyle = 3;
constexpr int kStatusMarkStyle = 41, kHealthyMarkStyle = 34, kUnwellMarkStyle = 43, kSexMarkStyle = 38;
constexpr int kTacticMarkStyle = 37, kSkillMarkStyle = 38, kNoSkillMarkStyle = 42;
constexpr int kSkillTextColour = 8, kNoSkillTextColour = 9;
constexpr Rect kStatusMarkRects[CDetailsInfoPerson::kStatusMarkCount] = {
    {611, 13, 80, 28}, {691, 13, 80, 28}, {771, 13, 80, 28}};
// Starting styles only: DrawMarkers sets the health mark's style anew for each officer.
constexpr int kStatusMarkStyles[CDetailsInfoPerson::kStatusMarkCount] = {kStatusMarkStyle, kHealthyMarkStyle,
                                                                         kSexMarkStyle};
constexpr Rect kTacticMarkRect{381, 223, 120, 28};

struct PictureSpec {
    Rect rect;
    uint32_t priority;
};
// In the order of the sprite indexes: plate, portrait, biography text, biography frame, force
// mark, mark frame. The biography text has priority 3 over its frame's 2 at the same place. The 20
// x 20 force mark sits 2 pixels inside its 24 x 24 frame on each side.
constexpr PictureSpec kPictures[CDetailsInfoPerson::kSpriteCount] = {
    {{0, 10, 162, 32}, 3},     {{164, 44, 226, 322}, 1}, {{421, 109, 540, 252}, 3},
    {{421, 109, 540, 252}, 2}, {{201, 17, 20, 20}, 3},   {{199, 15, 24, 24}, 2},
};
constexpr int kPlateSet = 74, kPlateFirst = 753, kPlateLast = 755;
constexpr int kPanelSet = 69, kPanelFirst = 726, kPanelLast = 734;
constexpr int kMarkSet = 85, kColourMarkImage = 1096, kMarkFrameImage = 1097;
// Leaves a margin of 10 at the sides and 8 at top and bottom of the 540 x 252 panel: 540 - 20 =
// 520 and 252 - 16 = 236.
constexpr Rect kBiographyBox{10, 8, 520, 236};

// text appended to out (of used bytes) when the whole stays within limit bytes; the new length.
int AppendWithin(char* out, int used, const char* text, int limit)
{
    char cut[64];
    // The callers' limits are 16 and 38, so the room always fits the 64 bytes of cut. With no room
    // left the text is dropped and the length stays as it was.
    const int room = limit - used;
    if (room <= 0 || text == nullptr) {
        return used;
    }
    CutAndPadText(text, room, cut);
    int n = int(std::strlen(cut));
    // Only spaces beyond the text's own length are taken off, so a space that belongs to the text
    // stays. For "ab" with room for 16, n falls from 16 to 2.
    while (n > 0 && cut[n - 1] == ' ' && std::strlen(text) < size_t(n)) {
        --n; // the padding is added once, at the end
    }
    std::memcpy(out + used, cut, size_t(n));
    out[used + n] = '\0';
    return used + n;
}

// Writes the name, followed by the courtesy name in brackets if there is one, cut and padded to
// width bytes. With width 38, "Abc" and "De" give "Abc(De)", 7 bytes, and 31 spaces. out needs
// width + 1 bytes.
void NameWithCourtesy(const char* name, const char* courtesy, const char* open, const char* close, int width, char* out)
{
    out[0] = '\0';
    int used = AppendWithin(out, 0, name, width);
    if (courtesy != nullptr && courtesy[0] != '\0') {
        used = AppendWithin(out, used, open, width);
        used = AppendWithin(out, used, courtesy, width);
        used = AppendWithin(out, used, close, width);
    }
    // The padding waits until the parts are joined; padding each part would put gaps before the
    // brackets.
    char padded[64];
    CutAndPadText(out, width, padded);
    const size_t n = std::min(std::strlen(padded), size_t(width)); // cut between characters already
    std::memcpy(out, padded, n);
    out[n] = '\0';
}

// A column outside the officer table gives no value; the label comes from the view's own table.
const ListColumnDef* PersonColumnOrNone(int column)
{
    return column >= 0 && column < kPersonColumnCount ? GetPersonColumn(column) : nullptr;
}

} // namespace

// The left part is padded to 16 bytes and two spaces follow, so the reading starts at byte 18
// whatever the name's length. The whole line takes up to 16 + 2 + 38 = 56 bytes before it is
// bounded by outBytes.
void FormatPersonNameLine(const char* name, const char* courtesy, const char* reading, const char* courtesyReading,
                          char* out, int outBytes)
{
    char left[64];
    char right[64];
    NameWithCourtesy(name, courtesy, "（", "）", 16, left);
    NameWithCourtesy(reading, courtesyReading, "(", ")", 38, right);
    FormatTextBounded(out, outBytes, "%s  %s", left, right);
}

void CRenderPerson::RenderPage(CImageSprite* page, const ScrollPageRecord& record)
{
    // The cast is unchecked, so the list's rows must be officers. A row without an object passes a
    // null name to DrawRow.
    const CPerson* person = static_cast<const CPerson*>(RowObject(record));
    DrawRow(page, record, person != nullptr ? person->GetFullName() : nullptr);
}

CRenderScrollSpriteDIBase* CDetailsInfoPerson::CreateRenderer()
{
    CRenderPerson* renderer = NewViewObject<CRenderPerson>(m_setup.allocator);
    if (renderer != nullptr) {
        renderer->CreateRowSurface(m_setup.allocator, kRow, kRowBar);
    }
    return renderer;
}

// An id outside the table leaves no current officer, and DrawCurrentObject then returns without
// touching the page.
void CDetailsInfoPerson::SetCurrentPerson(int personId)
{
    m_personId = personId;
    m_person = personId >= 0 && personId < kPersonCount ? GetPerson(personId) : nullptr;
}

// Accepts an object only if the officer table holds that very object under its id; a copy is
// refused and the current officer stays. The cast is unchecked, so the caller must pass an officer
// or null.
bool CDetailsInfoPerson::SetCurrentObject(CObject* object)
{
    const CPerson* person = static_cast<const CPerson*>(object);
    if (person == nullptr || person->GetId() < 0 || GetPerson(person->GetId()) != person) {
        return false;
    }
    SetCurrentPerson(person->GetId());
    return true;
}

CObject* CDetailsInfoPerson::GetCurrentObject() const
{
    return m_person;
}

// Enables the 名品 button only if the officer holds an item. The holder is stored with the item, so
// the item table is searched, stopping at the first match.
void CDetailsInfoPerson::UpdateTreasureButton()
{
    CQorvuStrNarButton* button = m_actions[kItemsAction];
    if (button == nullptr || m_person == nullptr) {
        return;
    }
    bool holds = false;
    for (int i = 0; i < kItemCount && !holds; ++i) {
        const CItem* item = GetItem(i);
        holds = item != nullptr && item->IsValid() && item->GetHolderId() == m_person->GetId();
    }
    if (holds) {
        button->m_flags |= ViewFlags::kEnabled;
    } else {
        button->m_flags &= ~ViewFlags::kEnabled;
    }
    button->Refresh();
}

void CDetailsInfoPerson::DrawCurrentObject()
{
    const CPerson* person = m_person;
    if (person == nullptr) {
        return;
    }
    // Comes first because it fills the views from their columns, and the target's text below then
    // replaces what it wrote.
    FillColumnValues(person);
    // The details name the technique itself; the column adds the level it reaches.
    if (const CTechnology* technique = GetTechnologyTable()->GetTechnology(GetPersonResearchTarget(person))) {
        SetValueText(kFirstPage0 + kTargetView, GetRecordName(technique));
    }
    char line[kValueTextBytes];
    // The index a runs through leadership, war power, intelligence and politics. The same order
    // holds in kValues and for GetGrowth, so all three must change together.
    for (int a = 0; a < 4; ++a) {
        const int stored = a == 0   ? person->GetBaseLeadership()
                           : a == 1 ? person->GetBaseWarPower()
                           : a == 2 ? person->GetBaseIntelligence()
                                    : person->GetBasePolitics();
        // Growth counts as part of the base, so it does not show as a change. A stored 80 with
        // growth 3 gives 83, and a current 88 is then shown as 83 with "+ 5".
        const int base = stored + person->GetGrowth(a);
        const int current = a == 0   ? person->GetLeadership()
                            : a == 1 ? person->GetWarPower()
                            : a == 2 ? person->GetIntelligence()
                                     : person->GetPolitics();
        // An unwell officer's abilities in the unwell style; a strong one's base stands out.
        if (CParamView2* view = m_values[kFirstPage0 + 3 + a]) {
            // Any health value but 0 counts as unwell, and that style wins over the strong one. It
            // also colours the change column.
            const bool unwell = person->GetHealth() != 0;
            view->m_partTextColor[CParamView2::kValue] = unwell ? kUnwellStyle
                                                         : base >= GetAdjustParamValue(kStrongAbilityParam)
                                                             ? kStrongStyle
                                                             : kPlainStyle;
            view->m_partTextColor[CParamView2::kFirstColumn] = unwell ? kUnwellStyle : kPlainStyle;
        }
        std::snprintf(line, sizeof line, "%d", base);
        SetValueText(kFirstPage0 + 3 + a, line);
        if (current > base) {
            // The cap at 999 keeps the text to a sign and three digits. Smaller differences are
            // padded to two places, so 5 becomes "+ 5".
            std::snprintf(m_changes[a], sizeof m_changes[a], "+%2d", std::min(current - base, 999));
        } else if (current < base) {
            std::snprintf(m_changes[a], sizeof m_changes[a], "-%2d", std::min(base - current, 999));
        } else {
            // An empty text is passed on too, so the former officer's change disappears from the
            // column.
            m_changes[a][0] = '\0';
        }
        if (CParamView2* view = m_values[kFirstPage0 + 3 + a]) {
            view->SetColumnText(0, m_changes[a]);
        }
    }
    const ListColumnDef* reading = PersonColumnOrNone(kColReading);
    FormatPersonNameLine(person->GetFullName(), person->GetCourtesyName(),
                         reading != nullptr && reading->getText != nullptr ? reading->getText(person) : "",
                         person->GetCourtesyNameReading(), line, sizeof line);
    // The name line has no column, so its text goes in as the view's label.
    SetValueLabel(kNameLine, line);
    FillKin(*person);
    DrawBiography(*person);
    DrawPortraitAndMark(*person);
    DrawMarkers(*person);
    UpdateTreasureButton();
    // Comes after the officer's data is in place, since the force mark is shown or hidden by
    // whether this officer has a force.
    ShowCurrentPage();
}

void CDetailsInfoPerson::FillKin(const CPerson& person)
{
    // Starts from empty names, so columns without a spouse or brother lose the previous officer's
    // text.
    std::memset(m_kin, 0, sizeof m_kin);
    int n = 0;
    for (int slot = 0; slot < 3; ++slot) {
        const CPerson* spouse = GetPerson(person.GetSpouseId(slot));
        if (spouse != nullptr && spouse->IsValid()) {
            // n moves on only for a valid spouse, which closes gaps: with slot 0 empty and slots 1
            // and 2 filled, the names go to columns 0 and 1. The sizeof operand is not evaluated,
            // so n grows once per name.
            std::snprintf(m_kin[0][n++], sizeof m_kin[0][0], "%s", spouse->GetFullName());
        }
    }
    if (person.GetSwornBrotherId() != -1) {
        // Static because it has room for every officer, which would be large on the stack. The
        // contents are shared between calls, so the method must not run on two threads at once.
        static int brothers[kPersonCount];
        // The view has two columns for brothers, so further ids are ignored.
        const int count = std::min(CollectSwornBrothers(person.GetId(), brothers), 2);
        // The eldest of the bond first.
        if (count == 2 && brothers[1] == person.GetSwornBrotherId()) {
            // With the ids 12 and 5 and a bond id of 5, the order becomes 5, 12.
            std::swap(brothers[0], brothers[1]);
        }
        for (int b = 0; b < count; ++b) {
            const CPerson* brother = GetPerson(brothers[b]);
            std::snprintf(m_kin[1][b], sizeof m_kin[1][0], "%s", brother != nullptr ? brother->GetFullName() : "");
        }
    }
    for (int v = 0; v < 2; ++v) {
        if (CParamView2* view = m_values[kSpouses + v]) {
            // The limits match the columns created in Open, three for spouses and two for sworn
            // brothers.
            for (int c = 0; c < (v == 0 ? 3 : 2); ++c) {
                view->SetColumnText(c, m_kin[v][c]);
            }
        }
    }
}

// Wraps the text, draws it on a separate surface and copies that to the text sprite. The visible
// frame is a sprite of its own below it, so changing officers redraws only the text. m_biography
// is filled even when there is no surface to draw on.
void CDetailsInfoPerson::DrawBiography(const CPerson& person)
{
    m_biography[0] = '\0';
    WrapTextLines(m_biography, sizeof m_biography, GetPersonBiographyText(&person), kBiographyColumns, kBiographyLines);
    CQorvuSurface* surface = m_biographySurface;
    if (surface == nullptr) {
        return;
    }
    surface->Clear();
    if (m_biography[0] != '\0') {
        CTextArea area(surface);
        area.SetFontSize(0);
        ApplyTextStyle(kPlainStyle, &area);
        area.m_area = kBiographyBox;
        area.m_pen = TextPoint{kBiographyBox.x, kBiographyBox.y};
        area.DrawFormatAnchored(0, 0, 0, "%s", m_biography);
    }
    if (CImageSprite* shown = m_sprites[kBiographyText]; shown != nullptr && shown->GetOwnSurface() != nullptr) {
        const Rect whole{0, 0, surface->Width(), surface->Height()};
        shown->GetOwnSurface()->Clear();
        // Both surfaces take their size from kPictures[kBiographyText], so the whole of one covers
        // the other.
        BlitRectAlpha(whole, whole, shown->GetOwnSurface(), surface, kNoGlobalAlpha, BlitFilter::None, BlitOp::Copy);
    }
}

void CDetailsInfoPerson::DrawPortraitAndMark(const CPerson& person)
{
    if (CImageSprite* portrait = m_sprites[kPortrait]; portrait != nullptr && portrait->GetOwnSurface() != nullptr) {
        CQorvuSurface* surface = portrait->GetOwnSurface();
        surface->Clear();
        // A negative face id leaves the portrait cleared instead of showing the previous officer's
        // face.
        if (person.GetFaceId() >= 0) {
            CQorvuSurface* sheet = nullptr;
            int32_t sheetNumber = 0;
            FaceRect place;
            // The small portrait enlarged where the data has no large one.
            const bool large =
                GetFaceImage(person.GetFaceId(), 0, GetFaceCache(), &sheet, &sheetNumber, &place) == kImageOk;
            CopyFaceIntoRect(person.GetFaceId(), m_setup.allocator, surface, large ? 0 : 1,
                             Rect{0, 0, surface->Width(), surface->Height()});
        }
    }
    const CForce* force = GetForce(person.GetForceIndex());
    // Without a force the old tint stays, which is not seen because ShowCurrentPage hides the
    // mark.
    if (force != nullptr && m_sprites[kForceMark] != nullptr) {
        m_sprites[kForceMark]->m_desc.tint = MakeForceMarkerTint(force->GetColorIndex());
    }
}

void CDetailsInfoPerson::DrawMarkers(const CPerson& person)
{
    // Takes a marker's text from the officer list's own column, so both show the same words. A
    // column without a definition or a text function gives an empty string.
    const auto columnText = [&](int column) {
        const ListColumnDef* def = PersonColumnOrNone(column);
        return def != nullptr && def->getText != nullptr ? def->getText(&person) : "";
    };
    if (CMarkerView* mark = m_statusMarks[kStatusMark]) {
        mark->SetText(columnText(kColStatus));
    }
    if (CMarkerView* mark = m_statusMarks[kHealthMark]) {
        mark->SetMarkStyle(person.GetHealth() == 0 ? kHealthyMarkStyle : kUnwellMarkStyle);
        mark->SetText(GetHealthText(person.GetHealth()));
    }
    if (CMarkerView* mark = m_statusMarks[kSexMark]) {
        mark->SetText(columnText(kColSex));
    }
    if (m_tacticMark != nullptr) {
        m_tacticMark->SetText(columnText(kColTactic));
    }
    // Every skill keeps its marker, and only its style and text colour tell whether the officer
    // has it. The names do not depend on the officer and are set once in BuildMarkers.
    for (int k = 0; k < kSkillCount; ++k) {
        if (CMarkerView* mark = m_skillMarks[k]) {
            const bool has = person.HasSkill(k);
            mark->SetMarkStyle(has ? kSkillMarkStyle : kNoSkillMarkStyle);
            mark->SetTextColor(has ? kSkillTextColour : kNoSkillTextColour);
        }
    }
}

void CDetailsInfoPerson::BuildPictures()
{
    ovgl::IMemoryAllocator* allocator = m_setup.allocator;
    for (int i = 0; i < kSpriteCount; ++i) {
        m_sprites[i] = MakeContentSprite(kPictures[i].rect, kPictures[i].priority);
    }
    // Takes the surface by value, so DrawImageFrame gets the address of the lambda's copy and not
    // of a member. A sprite that could not be made gives null and is passed over.
    const auto frame = [&](CQorvuSurface* surface, int first, int last) {
        if (surface != nullptr) {
            DrawImageFrame(first, last, &surface, Rect{0, 0, surface->Width(), surface->Height()}, 0, allocator,
                           BlitOp::Blend);
        }
    };
    const auto own = [&](int n) { return m_sprites[n] != nullptr ? m_sprites[n]->GetOwnSurface() : nullptr; };
    // Each set is held only while its images are drawn, as the sprites keep the pixels. If a set
    // does not load, its pictures stay undrawn and the dialog still opens.
    if (LoadImageSet(kPlateSet) != 0) {
        frame(own(kTitlePlate), kPlateFirst, kPlateLast);
        ReleaseImageSet(kPlateSet);
    }
    if (LoadImageSet(kMarkSet) != 0) {
        // The first and last image are the same here: the mark and its frame are one image each.
        frame(own(kForceMark), kColourMarkImage, kColourMarkImage);
        frame(own(kForceMarkFrame), kMarkFrameImage, kMarkFrameImage);
        ReleaseImageSet(kMarkSet);
    }
    const Size box{kPictures[kBiographyText].rect.w, kPictures[kBiographyText].rect.h};
    // Either surface may end up null without stopping Open; the drawing code tests for that.
    for (CQorvuSurface** surface : {&m_biographyFrame, &m_biographySurface}) {
        *surface = NewSurface(allocator);
        if (*surface != nullptr && !(*surface)->Create(box.w, box.h, allocator)) {
            DeleteSurface(*surface);
            *surface = nullptr;
        }
        if (*surface != nullptr) {
            (*surface)->SetFlags(uint16_t((*surface)->Flags() | kSurfaceHasAlpha));
            (*surface)->Clear();
        }
    }
    if (LoadImageSet(kPanelSet) != 0) {
        frame(m_biographyFrame, kPanelFirst, kPanelLast);
        frame(own(kBiographyFrame), kPanelFirst, kPanelLast);
        ReleaseImageSet(kPanelSet);
    }
    m_title = MakeTitleSprite("武将");
}

void CDetailsInfoPerson::BuildMarkers()
{
    for (int n = 0; n < kStatusMarkCount; ++n) {
        m_statusMarks[n] = MakeContentMarker(kStatusMarkRects[n], kStatusMarkId + n, 2, kStatusMarkStyles[n]);
    }
    m_tacticMark = MakeContentMarker(kTacticMarkRect, kTacticMarkId, 2, kTacticMarkStyle);
    for (int k = 0; k < kSkillCount; ++k) {
        // Seven skills to a row, each cell 60 x 28. Skill 9 falls in column 2 of row 1, at x = 566
        // + 120 = 686 and y = 263 + 28 = 291.
        const Rect at{566 + 60 * (k % 7), 263 + 28 * (k / 7), 60, 28};
        m_skillMarks[k] = MakeContentMarker(at, kFirstSkillMarkId + k, 2, kSkillMarkStyle);
        if (m_skillMarks[k] != nullptr) {
            // The name and the balloon's skill number belong to the cell, so they are set once and
            // not per officer.
            m_skillMarks[k]->SetText(GetSkillNameText(k));
            m_skillMarks[k]->SetBalloonSkill(k);
        }
    }
}

// Called by DetachSprites and again by the destructor, so it must stand a second run. That is why
// the two surface pointers are cleared after deletion.
void CDetailsInfoPerson::FreeParts()
{
    for (CMarkerView*& mark : m_statusMarks) {
        FreeContentMarker(mark);
    }
    FreeContentMarker(m_tacticMark);
    for (CMarkerView*& mark : m_skillMarks) {
        FreeContentMarker(mark);
    }
    for (CImageSprite*& sprite : m_sprites) {
        FreeContentSprite(sprite);
    }
    FreeTitleSprite(m_title);
    DeleteSurface(m_biographyFrame);
    m_biographyFrame = nullptr;
    DeleteSurface(m_biographySurface);
    m_biographySurface = nullptr;
}

CDetailsInfoPerson::~CDetailsInfoPerson()
{
    FreeParts();
}

void CDetailsInfoPerson::SetVisible(int flag)
{
    CDetailsInfoBase::SetVisible(flag);
    ShowContentSprites(m_sprites, kSpriteCount, m_title, flag);
    // Showing the dialog has to sort the two pages' parts again. When hiding, the call is left
    // out, as it would set the current page's views visible once more.
    if (flag != 0) {
        ShowCurrentPage();
    }
}

int CDetailsInfoPerson::AttachSprites()
{
    const int ok = LinkContentSprites(m_sprites, kSpriteCount, m_title);
    // The base call stands on the left of the test, so it runs even when linking the dialog's own
    // sprites failed.
    return CDetailsInfoBase::AttachSprites() != 0 && ok != 0 ? 1 : 0;
}

void CDetailsInfoPerson::ShowCurrentPage()
{
    CDetailsInfoBase::ShowCurrentPage();
    // Starts after the name line, which therefore stays visible on both pages.
    for (int n = kFirstPage0; n < kValueCount; ++n) {
        if (m_values[n] == nullptr) {
            continue;
        }
        // True when the view's page and the current page agree: both sides true for page 0, both
        // false for page 1. On page 1 a page 0 view compares true with false and is hidden.
        const bool shown = (n < kFirstPage1) == (m_currentPage == 0);
        m_values[n]->SetVisible(shown ? 1 : 0);
        // Input follows visibility, so a view of the other page does not react while it is hidden.
        m_values[n]->SetInputEnabled(shown ? 1 : 0);
    }
    const int page0 = m_currentPage == 0 ? 1 : 0;
    const auto show = [](CMarkerView* mark, int on) {
        if (mark != nullptr) {
            mark->SetVisible(on);
            mark->SetInputEnabled(on);
        }
    };
    show(m_tacticMark, page0);
    for (CMarkerView* mark : m_skillMarks) {
        show(mark, page0);
    }
    // The status, health and sex marks belong to both pages, like the name line beside them.
    for (CMarkerView* mark : m_statusMarks) {
        show(mark, 1);
    }
    for (int n : {kBiographyText, kBiographyFrame}) {
        if (m_sprites[n] != nullptr) {
            m_sprites[n]->SetVisible(1 - page0);
        }
    }
    // The force mark depends on the officer, not the page: without a force, both the mark and its
    // frame are hidden.
    const int hasForce = m_person != nullptr && GetForce(m_person->GetForceIndex()) != nullptr ? 1 : 0;
    for (int n : {kForceMark, kForceMarkFrame}) {
        if (m_sprites[n] != nullptr) {
            m_sprites[n]->SetVisible(hasForce);
        }
    }
}

void CDetailsInfoPerson::OnEvent(ViewEvent& event)
{
    // Event ids include the dialog's base, which is taken off before they are compared with the
    // tab ids. kFirstTab then gives page 0 and kFirstTab + 1 page 1.
    const int id = event.id - m_setup.idBase;
    if (event.code == kEventClick && (id == kFirstTab || id == kFirstTab + 1)) {
        SelectPage(id - kFirstTab); // the slide shows the page when it ends
        // The tab click ends here, so the base does not handle it a second time.
        return;
    }
    CDetailsInfoBase::OnEvent(event);
}

void CDetailsInfoPerson::ComposePageTransition()
{
    // If no transition can begin, the page changes at once without a slide.
    if (!BeginPageTransition()) {
        ShowCurrentPage();
        return;
    }
    for (int n = kFirstPage0; n < kValueCount; ++n) {
        // The last argument is the page a part belongs to. The name line, status marks, portrait
        // and force mark are left out, since they do not change with the page.
        SlideView(m_values[n], n < kFirstPage1 ? 0 : 1);
    }
    SlideView(m_tacticMark, 0);
    for (CMarkerView* mark : m_skillMarks) {
        SlideView(mark, 0);
    }
    SlideSprite(m_sprites[kBiographyFrame], 1);
    SlideSprite(m_sprites[kBiographyText], 1);
}

void CDetailsInfoPerson::Open()
{
    BuildFrame();
    CreatePageTransition();
    CreateButtons();
    // kValues contains the column -1, so the lookup has to be the one that answers null outside
    // the table.
    BuildValueViews(kValues, kValueCount, &PersonColumnOrNone);
    // The four abilities get their change column here, before DrawCurrentObject writes to it.
    for (int a = 0; a < 4; ++a) {
        if (m_values[kFirstPage0 + 3 + a] != nullptr) {
            m_values[kFirstPage0 + 3 + a]->CreateColumns(&kChangeColumn, 1);
        }
    }
    for (int v = 0; v < 2; ++v) {
        if (CParamView2* view = m_values[kSpouses + v]) {
            view->CreateColumns(kKinColumns, v == 0 ? 3 : 2);
            view->DrawColumnMarkers();
        }
    }
    BuildPictures();
    BuildMarkers();
    static const char* const kTabs[] = {"基本", "列伝"};
    MakePageTabs(kTabs, 2);
    MakeActionButton(kItemsAction, "名品");
    // The officer must be chosen before Open, as the list is given m_person here.
    BuildObjectList(kListRect, kRow, m_person);
    CreatePageIndicators();
    CDetailsInfoBase::Open();
    ComposePageTransition();
    // Needs the views, sprites and markers built above, so it closes the sequence.
    DrawCurrentObject();
}

// The dialog's own parts are freed first and the base detaches last, as in the reverse of Open,
// where the base builds the frame first.
int CDetailsInfoPerson::DetachSprites()
{
    DestroyPageIndicators();
    DestroyObjectList();
    FreeActionButtons();
    FreePageTabs();
    FreeParts();
    FreeValueViews();
    DestroyButtons();
    DestroyPageTransition();
    return CDetailsInfoBase::DetachSprites();
}

int32_t OpenPersonDetails(ovgl::IMemoryAllocator* allocator, PickItem* items, int count, CView* owner, int personId,
                          int frameStyle, int32_t* cancelled, int32_t* exitAction)
{
    // The dialog lives on this stack frame, so its destructor frees what is left once
    // RunDetailsDialog returns.
    CDetailsInfoPerson dialog;
    return RunDetailsDialog(dialog, allocator, CDetailsInfoPerson::kDialogId, items, count, owner, personId, frameStyle,
                            cancelled, exitAction);
}
