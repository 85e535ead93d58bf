/*
 * Lets the player pick a scenario from a strip of cards and returns its number, or -1 when none
 * was picked. The .dat files of the Scenario folder become a sorted list of headers, and the view
 * shows a window of that list, with m_firstShown as the index behind the first card. Hovering a
 * card previews its title, description and city colours; clicking one stores its header index in
 * m_selected. The dialog reads that index to end the page and turns it into a scenario number. The
 * view's Create loads the list and builds the parts, and ReleaseSprite undoes both.
 */
#include "frontend/startup/scenario_selection_dialog.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "blit/surface.h"
#include "frontend/editor/officer_menus.h"
#include "frontend/startup/startup_map.h"
#include "frontend/startup/startup_titles.h"
#include "game/game_flow.h"
#include "game/game_paths.h"
#include "game/lnk_file.h"
#include "host/bytes.h"
#include "ovgl/file_find.h"
#include "ovgl/memory_allocator.h"
#include "platform/err_log_file.h"
#include "platform/resources/frame_picture.h"
#include "platform/text_format.h"
#include "ui/draw/button_images.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/message/wrap_text.h"
#include "ui/sprite/sprite_manager.h"
#include "ui/view/view_event.h"
#include "ui/view/view_objects.h"
#include "ui/widget/dialog_controls.h"
#include "ui/widget/image_button.h"
#include "ui/widget/str_button.h"
#include "world/force_colors.h"

namespace {

constexpr int kHelpTopic = 402;
constexpr int kMaxScenarioNumber = 99;
// Byte offsets and lengths inside a header. The fields touch: the title takes bytes 4 to 24, the
// description 25 to 491, and the city colours start at 492, so changing one length moves what
// follows it.
constexpr size_t kTitleAt = 4, kTitleBytes = 21, kDescriptionAt = 25, kDescriptionBytes = 467;
constexpr size_t kCityColoursAt = 492;
constexpr int kNoScenarioMessage = 5151;
constexpr int kFadeLimitMs = 250;
constexpr int kLeftArrowGroup = 1260, kRightArrowGroup = 1264;
constexpr int32_t kCardIdOffset = 4096, kLeftArrowOffset = 4112, kRightArrowOffset = 4113;
// Both are added to the view's own priority: 0x2160 is 8544, which puts the arrows far above the
// texts at 368.
constexpr uint32_t kArrowPriority = 0x2160, kTextPriority = 368;
constexpr uint32_t kMenuChoiceLift = 2; // a menu choice button stands this far above its set-up
constexpr int kDescriptionColumns = 44, kDescriptionLines = 10;
constexpr int kTitleStyle = 6, kDescriptionStyle = 0;
constexpr int kPlateSet = 44, kPlateFirst = 596, kPlateLast = 604;

// {small, medium, large} in the design area.
// clang-format off
constexpr Rect kCard0[3] = {{174, 513, 164, 116}, {305, 674, 164, 116}, {465, 826, 164, 116}};
// Step from one card's left edge to the next, per size class. It is smaller than the card width of
// 164, so neighbouring rectangles overlap by 34 in the small class and by 24 in the other two.
constexpr int kCardPitch[3] = {130, 140, 140};
constexpr Rect kLeftArrow[3] = {{136, 547, 44, 44}, {256, 708, 44, 44}, {416, 861, 44, 44}};
constexpr Rect kRightArrow[3] = {{1100, 547, 44, 44}, {1300, 708, 44, 44}, {1460, 861, 44, 44}};
constexpr Rect kMapRect[3] = {{194, 184, 308, 400}, {354, 279, 308, 400}, {514, 379, 308, 400}};
constexpr Rect kTitleRect[3] = {{700, 197, 324, 24}, {860, 292, 324, 24}, {1020, 392, 324, 24}};
constexpr Rect kDescriptionRect[3] = {{620, 259, 440, 236}, {780, 354, 440, 236}, {940, 454, 440, 236}};
constexpr Rect kPanelRects[4][3] = {
    {{65, 74, 577, 188}, {81, 93, 721, 234}, {98, 112, 864, 280}},
    {{640, 74, 576, 188}, {800, 93, 720, 234}, {960, 112, 864, 280}},
    {{65, 261, 577, 369}, {81, 326, 721, 461}, {98, 392, 864, 552}},
    {{640, 261, 576, 369}, {800, 326, 720, 461}, {960, 392, 864, 552}},
};
// clang-format on
constexpr int kPanelPictures[4] = {334, 335, 336, 337};

// The size class of the design area: 0 small, 1 medium, 2 large.
int SizeClass()
{
    const Rect area = CalcStartupScreenArea(ScreenWidth(), ScreenHeight());
    // The height alone decides: 999 gives 0, 1000 to 1199 give 1, and 1200 or more gives 2.
    return area.h >= 1200 ? 2 : (area.h >= 1000 ? 1 : 0);
}

// Picks the rectangle for the current size class and shifts it by the area's corner. The tables
// are relative to the design area, so a part placed without this would be off wherever the area
// does not start at 0, 0.
Rect Placed(const Rect (&classes)[3])
{
    const Rect area = CalcStartupScreenArea(ScreenWidth(), ScreenHeight());
    const Rect& r = classes[SizeClass()];
    return Rect{r.x + area.x, r.y + area.y, r.w, r.h};
}

// Whole characters of a field of `bytes` bytes, up to its terminator or its end.
void CopyField(const uint8_t* field, size_t bytes, char* out, int size)
{
    if (out == nullptr || size <= 0) {
        return;
    }
    size_t n = 0;
    // One byte of the output is kept for the terminator, so the write at out[n] stays inside even
    // when the field is full.
    const size_t limit = std::min(bytes, size_t(size - 1));
    while (n < limit && field[n] != 0) {
        const bool lead = IsSjisLeadByte(field[n]);
        // A two-byte character counts only if its second byte is there too. With a limit of 21 and
        // ten such characters copied, n is 20; a lead byte at index 20 would need index 21, so the
        // copy ends at 20 bytes instead of leaving half a character.
        if (lead && (n + 1 >= limit || field[n + 1] == 0)) {
            break;
        }
        n += lead ? 2 : 1;
    }
    std::memcpy(out, field, n);
    out[n] = '\0';
}

// Reads the number out of a file name, or gives -1 if the prefix or the digits are missing.
// "Scenario12.dat" gives 12.
int ScenarioNumberOfName(const char* name)
{
    // "Scenario%d.dat": the digits after the prefix, then exactly ".dat".
    constexpr char kPrefix[] = "scenario";
    const size_t prefix = sizeof kPrefix - 1;
    if (name == nullptr || std::strlen(name) <= prefix) {
        return -1;
    }
    for (size_t i = 0; i < prefix; ++i) {
        // Setting bit 0x20 turns an ASCII capital into its small letter, so "SCENARIO" matches as
        // well.
        if ((name[i] | 0x20) != kPrefix[i]) {
            return -1;
        }
    }
    const char* p = name + prefix;
    int number = 0, digits = 0;
    // At most four digits are read, which keeps the number from overflowing; the upper limit is
    // checked by LoadScenarioList.
    for (; *p >= '0' && *p <= '9' && digits < 4; ++p, ++digits) {
        number = number * 10 + (*p - '0');
    }
    return digits > 0 ? number : -1;
}

bool HasDatExtension(const char* name)
{
    const char* dot = std::strrchr(name, '.');
    // This compare minds the case, unlike the prefix test: a name ending in ".DAT" is not listed.
    return dot != nullptr && std::strcmp(dot, ".dat") == 0;
}

} // namespace

int GetScenarioHeaderNumber(const ScenarioHeader& header)
{
    // The byte is taken as signed, so 0x80 to 0xFF come out negative and LoadScenarioList drops
    // them.
    return int(int8_t(header[0]));
}

// Unpacks the date from the first four bytes and passes year, month and title to the format in
// that order, so the format must take two ints and a string.
void FormatScenarioHeaderLine(const ScenarioHeader& header, const char* format, char* out, int size)
{
    const uint32_t word = host::ReadLE32(header.data());
    // Signed 10- and 5-bit fields.
    int year = int((word >> 12) & 0x3FF);
    // Sign extension by hand: a raw 190 stays 190, while a raw 1023 becomes -1. The month below
    // works the same way around 16. It is stored from 0, hence the + 1 when it is printed.
    year = year >= 512 ? year - 1024 : year;
    int month = int((word >> 22) & 0x1F);
    month = month >= 16 ? month - 32 : month;
    char title[kTitleBytes + 1];
    CopyField(header.data() + kTitleAt, kTitleBytes, title, int(sizeof title));
    FormatTextBounded(out, size, format, year, month + 1, title);
}

void CopyScenarioDescription(const ScenarioHeader& header, char* out, int size)
{
    CopyField(header.data() + kDescriptionAt, kDescriptionBytes, out, size);
}

// Two numbers are in play here: the one in the file name opens the file, while the one in the
// header's first byte decides availability and order and is what the page finally returns. An
// empty path or a search without a hit gives an empty list.
std::vector<ScenarioHeader> LoadScenarioList()
{
    std::vector<ScenarioHeader> headers;
    const std::string pattern = MakeGameModulePath("Scenario\\*.dat");
    ovgl::CFileFind find;
    if (pattern.empty() || find.FindFirst(pattern.c_str(), 0, 2, 0) != ovgl::kFsOk) {
        return headers;
    }
    do {
        const char* name = find.GetFileName();
        // The continue statements in this loop jump to the FindNext condition, so a skipped entry
        // still moves the search on.
        if (find.IsDots() != 0 || find.IsDirectory() != 0 || !HasDatExtension(name)) {
            continue;
        }
        const int number = ScenarioNumberOfName(name);
        if (number < 0 || number > kMaxScenarioNumber) {
            continue;
        }
        ScenarioHeader header{};
        CScenarioFile file;
        if (ReadScenarioHeader(header.data(), file, number) == 0) {
            continue; // unreadable: the next entry
        }
        const int byte = GetScenarioHeaderNumber(header);
        if (byte > 0 && IsScenarioAvailable(byte) != 0) {
            headers.push_back(header);
        }
    } while (find.FindNext(0) == ovgl::kFsOk);
    find.CloseSearch(0);
    // The sort is stable: headers with the same number stay in the order in which the search found
    // them.
    std::stable_sort(headers.begin(), headers.end(), [](const ScenarioHeader& a, const ScenarioHeader& b) {
        return GetScenarioHeaderNumber(a) < GetScenarioHeaderNumber(b);
    });
    return headers;
}

// ---- The page view ---------------------------------------------------------------------------------

CStartupScenarioView::~CStartupScenarioView()
{
    CStartupScenarioView::ReleaseSprite();
}

// Builds the parts from the back to the front: panels at the view's priority, the map one above,
// then the plate, the texts just over it, and the cards and arrows on top. The headers are loaded
// first because the number of visible cards and the need for arrows depend on them.
void CStartupScenarioView::Create(ovgl::IMemoryAllocator* allocator, int32_t fadeMs, int32_t id, uint32_t priority,
                                  const Rect& rect, CView* parent)
{
    m_headers = LoadScenarioList();
    m_shownCount = std::min(int32_t(m_headers.size()), int32_t(kCardCount));
    m_viewAllocator = PlaceStartupView(this, allocator, id, priority, rect, parent);
    ovgl::IMemoryAllocator* a = m_viewAllocator;
    const Rect title = Placed(kTitleRect);
    m_titleText.Create(a, FieldPoint{title.x, title.y}, priority + kTextPriority, Size{title.w, title.h}, this);
    const Rect description = Placed(kDescriptionRect);
    m_descriptionText.Create(a, FieldPoint{description.x, description.y}, priority + kTextPriority,
                             Size{description.w, description.h}, this);
    for (int n = 0; n < 4; ++n) {
        const Rect r = Placed(kPanelRects[n]);
        if (m_panels[n].Create(a, FieldPoint{r.x, r.y}, priority, Size{r.w, r.h}, this, 1) == 0) {
            continue;
        }
        CQorvuSurface* picture = nullptr;
        if (LoadPictureResource(kPanelPictures[n], &picture, a) != 0 && picture != nullptr) {
            // The pictures are drawn at the large size; their surfaces may be larger than they are.
            const Rect& native = kPanelRects[n][2];
            // Scales the picture from its large size to the current class: panel 0 goes from 864
            // by 280 down to 577 by 188 in the small class.
            BlitRectAlpha(Rect{0, 0, r.w, r.h}, Rect{0, 0, native.w, native.h}, m_panels[n].GetOwnSurface(), picture,
                          255, BlitFilter::Bilinear, BlitOp::Blend);
        }
        ReleasePicture(&picture);
    }
    // A dark plate under the date, title and description, so they read over the panel pictures.
    m_parts.Init(a, this);
    // The plate leaves 24 at the sides and 16 above and below. In the small class, before the
    // area's offset, the title starts at y 197 and the description ends at 495, so the plate runs
    // from 181 to 511, a height of 330.
    m_parts.AddFrame(
        Rect{description.x - 24, title.y - 16, description.w + 48, description.y + description.h - title.y + 32},
        priority + kTextPriority - 1, kPlateSet, kPlateFirst, kPlateLast);
    m_map = NewViewObject<CStartupMap>(a);
    if (m_map != nullptr) {
        const Rect at = Placed(kMapRect);
        StartupMapPlacement placement;
        placement.owner = this;
        placement.ownerPriority = priority + 1;
        placement.x = at.x;
        placement.y = at.y;
        if (m_map->Create(placement, a, 1) == 0) {
            DeleteViewObject(a, m_map);
        } else {
            m_map->SetInputEnabled(0); // a picture here
            m_map->m_parent = nullptr; // AttachSprites links it
        }
    }
    // These two holds on image sets are paired with the releases in ReleaseSprite; keep both sides
    // in step.
    HoldImageSets6To9(1);
    LoadImageSet(80);
    DialogSetup cards;
    cards.allocator = a;
    cards.idBase = id;
    // The strip lies with its arrows above the map: in the smallest layout the map reaches down
    // over the first cards' tops, and at the map's own level it covered their dates and titles.
    cards.priority = priority + kArrowPriority - kMenuChoiceLift;
    const Rect card0 = Placed(kCard0);
    const int pitch = kCardPitch[SizeClass()];
    for (int i = 0; i < kCardCount; ++i) {
        m_cards[i] = MakeMenuChoiceButton(this, cards, i, Rect{card0.x + pitch * i, card0.y, card0.w, card0.h}, "");
        // The full row of buttons is built even for a short list; the surplus ones are hidden and
        // take no input.
        if (m_cards[i] != nullptr && i >= m_shownCount) {
            m_cards[i]->SetVisible(0);
            m_cards[i]->SetInputEnabled(0);
        }
    }
    // Arrows exist only when there are more scenarios than cards. Otherwise both pointers stay
    // null, which is why their uses test them.
    if (m_headers.size() >= size_t(kCardCount) + 1) {
        const Rect arrows[2] = {Placed(kLeftArrow), Placed(kRightArrow)};
        const int groups[2] = {kLeftArrowGroup, kRightArrowGroup};
        const int32_t ids[2] = {id + kLeftArrowOffset, id + kRightArrowOffset};
        for (int k = 0; k < 2; ++k) {
            m_arrows[k] = NewViewObject<CQorvuButton>(a);
            if (m_arrows[k] != nullptr) {
                PlaceView(m_arrows[k], a, ids[k], priority + kArrowPriority, this, arrows[k]);
                ApplyButtonImageSet(groups[k], m_arrows[k]);
                m_arrows[k]->m_parent = nullptr;
                AddChild(m_arrows[k]);
            }
        }
        if (m_arrows[0] != nullptr) {
            m_arrows[0]->SetEnabled(0);
        }
    }
    // A request of 1000 ms is cut to 250, and zero or less starts no fade. SetAlpha(0) has to come
    // after the parts are built, since it goes through them one by one.
    if (fadeMs > 0) {
        m_fade.Init(std::min(fadeMs, int32_t(kFadeLimitMs)), 255, 0);
        SetAlpha(0);
        m_fade.Start();
    }
    RefreshCards();
    Preview(-1, 0);
}

// Returns the position in the strip, not the header index; add m_firstShown to get the latter.
// Hidden surplus cards are not searched.
int CStartupScenarioView::CardOf(int32_t id) const
{
    for (int i = 0; i < m_shownCount; ++i) {
        if (m_cards[i] != nullptr && m_cards[i]->m_id == id) {
            return i;
        }
    }
    return -1;
}

// Card i gets the header at m_firstShown + i, so this must run again whenever m_firstShown
// changes.
void CStartupScenarioView::RefreshCards()
{
    for (int i = 0; i < m_shownCount; ++i) {
        const size_t index = size_t(m_firstShown + i);
        if (m_cards[i] == nullptr || index >= m_headers.size()) {
            continue;
        }
        char text[64];
        FormatScenarioHeaderLine(m_headers[index], "%3d年%2d月 \n%s ", text, int(sizeof text));
        const Rect whole{0, 0, m_cards[i]->m_w, m_cards[i]->m_h};
        m_cards[i]->SetText(text, &whole, 2);
        m_cards[i]->ApplyStateLook(0);
    }
}

void CStartupScenarioView::ScrollCards(int delta)
{
    const int32_t count = int32_t(m_headers.size());
    if (count < kCardCount + 1) {
        return;
    }
    const int32_t before = m_firstShown;
    // The last valid start is count - kCardCount. With three more scenarios than cards the start
    // runs from 0 to 3, and a step right at 3 leaves it at 3.
    m_firstShown = std::clamp(m_firstShown + delta, 0, count - kCardCount);
    // Both arrows are switched on first, then the one at a reached end is switched off again, so
    // leaving an end needs no case of its own.
    for (CQorvuButton* arrow : m_arrows) {
        if (arrow != nullptr) {
            arrow->SetEnabled(1);
        }
    }
    if (m_firstShown == 0 && m_arrows[0] != nullptr) {
        m_arrows[0]->SetEnabled(0);
    }
    if (m_firstShown == count - kCardCount && m_arrows[1] != nullptr) {
        m_arrows[1]->SetEnabled(0);
    }
    // After a real move the cards stand for other headers, so selection and preview are dropped
    // before the new texts go on. A step against an end changes nothing and keeps the selection.
    if (m_firstShown != before) {
        m_selected = -1;
        Preview(-1, 0);
        RefreshCards();
    }
}

// Shows the header behind a card, and with select set also makes it the selection. A card outside
// the shown range empties the texts and the map and returns early: select has no effect then, and
// m_selected keeps its value.
void CStartupScenarioView::Preview(int card, int select)
{
    if (card < 0 || card >= m_shownCount) {
        for (CFontSprite* text : {&m_titleText, &m_descriptionText}) {
            if (CQorvuSurface* s = text->GetOwnSurface()) {
                s->Clear();
            }
        }
        m_previewed = -1;
        if (m_map != nullptr) {
            int32_t none[kCityCount];
            std::fill(std::begin(none), std::end(none), -1);
            m_map->ClearCityButtonImages();
            m_map->ColourCityButtons(none);
        }
        return;
    }
    const int index = card + m_firstShown;
    // m_previewed holds the header index last drawn. Events arrive repeatedly while the pointer
    // rests on one card, and this test saves drawing the same texts and map again.
    if (index != m_previewed && size_t(index) < m_headers.size()) {
        m_previewed = index;
        const ScenarioHeader& header = m_headers[size_t(index)];
        char line[64];
        FormatScenarioHeaderLine(header, "%3d年%2d月  %s", line, int(sizeof line));
        if (CQorvuSurface* s = m_titleText.GetOwnSurface()) {
            s->Clear();
            SpriteTextSpec spec;
            spec.text = line;
            spec.style = kTitleStyle;
            DrawSpriteTextInRect(&m_titleText, spec, Rect{0, 0, s->Width(), s->Height()});
        }
        // Room for the whole field of 467 bytes plus the terminator.
        char description[kDescriptionBytes + 1];
        CopyScenarioDescription(header, description, int(sizeof description));
        char wrapped[1024] = {};
        WrapTextLines(wrapped, sizeof wrapped, description, kDescriptionColumns, kDescriptionLines);
        if (CQorvuSurface* s = m_descriptionText.GetOwnSurface()) {
            s->Clear();
            SpriteTextSpec spec;
            spec.text = wrapped;
            spec.style = kDescriptionStyle;
            DrawSpriteTextSpaced(&m_descriptionText, spec, 0, 4);
        }
        if (m_map != nullptr) {
            int32_t colours[kCityCount];
            for (int i = 0; i < kCityCount; ++i) {
                const int32_t c = int32_t(host::ReadLE32(header.data() + kCityColoursAt + 4 * size_t(i)));
                colours[i] = c >= 0 && c < kForceColorCount ? c : -1; // outside the colour table: none
            }
            // The old city images are cleared before the new colours are set, as in the empty case
            // above.
            m_map->ClearCityButtonImages();
            m_map->ColourCityButtons(colours);
        }
    }
    // Stands outside the redraw block on purpose: a clicked card has usually been previewed by
    // hovering already, and it must still become the selection.
    if (select != 0) {
        m_selected = m_previewed;
    }
}

int CStartupScenarioView::GetSelectedScenarioNumber() const
{
    return m_selected >= 0 && size_t(m_selected) < m_headers.size()
               ? GetScenarioHeaderNumber(m_headers[size_t(m_selected)])
               : -1;
}

// Arrow and card clicks are handled and return. Other events, including clicks elsewhere, fall
// through to the hover test, which redraws or empties the preview.
void CStartupScenarioView::OnEvent(ViewEvent& event)
{
    if (event.code == kEventDeactivated) {
        return;
    }
    if (event.code == kEventClick) {
        // Clicks are ignored while the page is still fading in, so a scenario cannot be chosen
        // before the cards are fully shown.
        if (IsFading()) {
            return;
        }
        if (m_arrows[0] != nullptr && event.id == m_arrows[0]->m_id) {
            ScrollCards(-1);
            return;
        }
        if (m_arrows[1] != nullptr && event.id == m_arrows[1]->m_id) {
            ScrollCards(1);
            return;
        }
        const int card = CardOf(event.id);
        if (card >= 0 && (m_cards[card]->m_flags & ViewFlags::kEnabled) != 0) {
            Preview(card, 1);
            return;
        }
    }
    int hovered = -1;
    for (int i = 0; i < m_shownCount && hovered < 0; ++i) {
        if (m_cards[i] != nullptr && (m_cards[i]->m_flags & ViewFlags::kHovered) != 0) {
            hovered = i;
        }
    }
    // With no card hovered this passes -1, which empties the preview but leaves a selection in
    // place.
    Preview(hovered, 0);
}

void CStartupScenarioView::Animate(float seconds)
{
    // The alpha is passed on only when the fade reports a change, so a finished fade costs no walk
    // through the parts.
    if (m_fade.Update() != 0) {
        SetAlpha(uint8_t(m_fade.m_current));
    }
    CView::Animate(seconds);
}

void CStartupScenarioView::SetAlpha(uint8_t alpha)
{
    for (CQorvuStrNarButton* card : m_cards) {
        if (card != nullptr) {
            card->SetAlpha(alpha);
        }
    }
    for (CQorvuButton* arrow : m_arrows) {
        if (arrow != nullptr) {
            arrow->SetAlpha(alpha);
        }
    }
    m_titleText.SetAlpha(alpha);
    m_descriptionText.SetAlpha(alpha);
    for (CImageSprite& panel : m_panels) {
        panel.SetAlpha(alpha);
    }
    m_parts.SetAlpha(alpha);
    if (m_map != nullptr) {
        m_map->SetAlpha(alpha);
    }
}

void CStartupScenarioView::SetVisible(int flag)
{
    CView::SetVisible(flag);
    // After the children: cards without a scenario stay hidden.
    for (int i = 0; i < kCardCount; ++i) {
        if (m_cards[i] != nullptr) {
            // Old hover and press marks are wiped, because OnEvent reads kHovered and would
            // otherwise preview a card the pointer has left.
            m_cards[i]->m_flags &= ~(ViewFlags::kHovered | ViewFlags::kPressed);
            m_cards[i]->SetVisible(flag != 0 && i < m_shownCount ? 1 : 0);
        }
    }
    for (CQorvuButton* arrow : m_arrows) {
        if (arrow != nullptr) {
            arrow->SetVisible(flag);
        }
    }
    m_titleText.SetVisible(flag);
    m_descriptionText.SetVisible(flag);
    for (CImageSprite& panel : m_panels) {
        panel.SetVisible(flag);
    }
    m_parts.SetVisible(flag);
    if (m_map != nullptr) {
        m_map->SetVisible(flag);
    }
}

// Can be called again without linking twice: the map is added only while it has no parent, and a
// sprite only while it has no manager.
int CStartupScenarioView::AttachSprites()
{
    if (m_map != nullptr && m_map->m_parent == nullptr) {
        AddChild(m_map);
    }
    m_parts.Attach();
    for (CQorvuSprite* sprite :
         {static_cast<CQorvuSprite*>(&m_titleText), static_cast<CQorvuSprite*>(&m_descriptionText),
          static_cast<CQorvuSprite*>(&m_panels[0]), static_cast<CQorvuSprite*>(&m_panels[1]),
          static_cast<CQorvuSprite*>(&m_panels[2]), static_cast<CQorvuSprite*>(&m_panels[3])}) {
        if (sprite->GetManager() == nullptr) {
            AddSpriteToTopScreen(sprite);
        }
    }
    return CView::AttachSprites();
}

void CStartupScenarioView::ReleaseSprite()
{
    // A null allocator means that nothing was created or that it was released already. This makes
    // the destructor's call harmless after an earlier release.
    if (m_viewAllocator == nullptr) {
        return;
    }
    ovgl::IMemoryAllocator* a = m_viewAllocator;
    for (CQorvuStrNarButton*& card : m_cards) {
        FreeChild(this, card, a);
    }
    for (CQorvuButton*& arrow : m_arrows) {
        FreeChild(this, arrow, a);
    }
    if (m_map != nullptr) {
        RemoveChild(m_map);
        m_map->ReleaseSprite();
        DeleteViewObject(a, m_map);
    }
    // The sprites leave their manager before they are released below, so the manager does not keep
    // a pointer to a released sprite.
    for (CQorvuSprite* sprite :
         {static_cast<CQorvuSprite*>(&m_titleText), static_cast<CQorvuSprite*>(&m_descriptionText),
          static_cast<CQorvuSprite*>(&m_panels[0]), static_cast<CQorvuSprite*>(&m_panels[1]),
          static_cast<CQorvuSprite*>(&m_panels[2]), static_cast<CQorvuSprite*>(&m_panels[3])}) {
        if (CQorvuSpriteManager* manager = sprite->GetManager()) {
            manager->RemoveSprite(sprite);
        }
    }
    m_parts.Release();
    m_titleText.Release();
    m_descriptionText.Release();
    for (CImageSprite& panel : m_panels) {
        panel.Release();
    }
    ReleaseImageSet(80);
    HoldImageSets6To9(0);
    m_headers.clear();
    // Cleared after the parts are freed with it; from here on a second call returns at the top.
    m_viewAllocator = nullptr;
    CView::ReleaseSprite();
}

// ---- The page --------------------------------------------------------------------------------------

CTelOpeningScenarioSelectionDialog::CTelOpeningScenarioSelectionDialog()
    : CStartupTieInPageDialog(kHelpTopic, startup_title::kScenario)
{
}

void CTelOpeningScenarioSelectionDialog::SetupScenarioPage(const DialogSetup& setup, int32_t fadeMs)
{
    // MakePageView hands this value to the view, so it is stored before the base set-up runs.
    m_fadeMs = fadeMs;
    CStartupBaseDialog::Setup(setup);
}

// The view covers the whole screen, sits one id and one priority above the dialog's base, and
// hangs under m_content. The result is null if the view could not be made.
CView* CTelOpeningScenarioSelectionDialog::MakePageView()
{
    CStartupScenarioView* view = MakeView<CStartupScenarioView>(m_setup.allocator);
    if (view != nullptr) {
        view->Create(m_setup.allocator, m_fadeMs, m_setup.idBase + 1, m_setup.priority + 1,
                     Rect{0, 0, ScreenWidth(), ScreenHeight()}, m_content);
    }
    return view;
}

void CTelOpeningScenarioSelectionDialog::CreateParts()
{
    CStartupBaseDialog::CreateParts();
    // Has to follow the base call, which must have made the buttons before one can be greyed out.
    UpdateScenarioOkButton(0);
}

void CTelOpeningScenarioSelectionDialog::UpdateScenarioOkButton(int force)
{
    CQorvuNarButton* ok = m_button[0];
    // Does nothing on a page without button 0, which is how RunScenarioSelection sets its page up.
    if (ok == nullptr || (m_startupFlags & kButton0) == 0) {
        return;
    }
    const bool chosen = force != 0 || (View() != nullptr && View()->m_selected >= 0);
    // This runs on each Animate, so the button is touched only when its state really differs from
    // the wanted one.
    if (chosen == ((ok->m_flags & ViewFlags::kEnabled) != 0)) {
        return;
    }
    SetOkButtonEnabled(chosen, kNoScenarioMessage);
}

void CTelOpeningScenarioSelectionDialog::Animate(float seconds)
{
    UpdateScenarioOkButton(0);
    CStartupTieInPageDialog::Animate(seconds);
}

void CTelOpeningScenarioSelectionDialog::OnEvent(ViewEvent& event)
{
    if (event.code == kEventDeactivated) {
        return;
    }
    // A click that arrives while the view holds a selection ends the page, so picking a card is
    // enough and no OK press is needed. Without a selection the click goes to the base class.
    if (event.code == kEventClick && View() != nullptr && View()->m_selected >= 0) {
        EndOk();
        return;
    }
    CStartupTieInPageDialog::OnEvent(event);
}

void CTelOpeningScenarioSelectionDialog::EndOk()
{
    // The index is turned into a number while the view is at hand; Run and GetChosenScenario use
    // the stored number afterwards.
    m_chosenNumber = View() != nullptr ? View()->GetSelectedScenarioNumber() : -1;
    CStartupBaseDialog::EndOk();
}

int32_t CTelOpeningScenarioSelectionDialog::Run()
{
    int32_t result = DoModalOver(nullptr);
    // An OK without a scenario counts as a cancel, so a non-zero result guarantees a number of 0
    // or more.
    if (result != 0 && m_chosenNumber < 0) {
        result = 0;
    }
    return result;
}

// Leaves *out untouched when nothing was chosen and returns 0 either way, so the caller must
// preset its variable, as RunScenarioSelection does with -1.
int CTelOpeningScenarioSelectionDialog::GetChosenScenario(int* out) const
{
    if (out != nullptr && m_chosenNumber != -1) {
        *out = m_chosenNumber;
    }
    return 0;
}

// Runs the page modally on the stack and returns the chosen header number, or -1 after a cancel.
// The button flags are changed between set-up and Run.
int RunScenarioSelection(ovgl::IMemoryAllocator* allocator, int32_t fadeMs)
{
    CTelOpeningScenarioSelectionDialog page;
    DialogSetup setup;
    setup.allocator = ovgl::GetGeneralArenaOrRoot(allocator);
    setup.priority = 16;
    setup.width = ScreenWidth();
    setup.height = ScreenHeight();
    setup.idBase = 4096;
    setup.dialogId = -1;
    page.SetupScenarioPage(setup, fadeMs);
    page.m_startupFlags &= ~CStartupBaseDialog::kButton0; // a card starts the scenario; back stays
    page.m_startupFlags |= CStartupBaseDialog::kButton1;
    page.m_buttonKind[1] = 0;
    int chosen = -1;
    if (page.Run() != 0) {
        page.GetChosenScenario(&chosen);
    }
    return chosen;
}
