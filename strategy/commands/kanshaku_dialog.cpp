/*
 * Lets the player rearrange a force's ranks on the officers themselves and hands the result on as
 * a list. Init records the opening ranks, troops and abilities; the buttons then write trial ranks
 * straight into the persons, and UpdateControls derives counts, buttons and rows from the
 * difference to the opening ranks. EndOk collects that difference and puts the opening ranks back,
 * and RunKanshaku passes the list to IssueKanshaku, which makes the real change. EndCancel and
 * Close restore the opening ranks too. The dismissal sub-dialog just returns a choice of officers,
 * which the main dialog applies.
 */
#include "strategy/commands/kanshaku_dialog.h"

#include <algorithm>

#include "blit/surface.h"
#include "info/image_list.h"
#include "info/list_context.h"
#include "info/list_window.h"
#include "info/rank_columns.h"
#include "info/selection_flow.h"
#include "platform/ring_string_buffer.h"
#include "strategy/commands/command_picks.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/image_set_cache.h"
#include "ui/sprite/sprite_manager.h"
#include "ui/text/text_utils.h"
#include "ui/widget/dialog_controls.h"
#include "ui/widget/param_view.h"
#include "ui/widget/str_button.h"
#include "world/district.h"
#include "world/force.h"
#include "world/person.h"
#include "world/person_tables.h"
#include "world/rules/items_growth.h"
#include "world/sort.h"

namespace {

constexpr int kMessageNoRankToGive = 10517;
constexpr int kMessageNobodyInCities = 10518;
constexpr int kMessageNoneToPromote = 10520;
constexpr int kMessageEveryoneRanked = 10521;
constexpr int kMessageNobodyRanked = 10522;
constexpr int kMessageNothingChanged = 10523;
// Where the search for the lowest level starts; if nobody holds a rank the result stays here.
constexpr int kLowestLevelStart = 15;

// The list: a frame with column separators over the rows, the column titles above it.
constexpr Rect kListFrameRect{48, 112, 912, 272};
constexpr Rect kRowViewRect{48, 140, 928, 240};
constexpr int kRowHeight = 30;
// Column c runs from edge c to edge c + 1, so the first is 87 pixels wide; the last edge is also
// the width of a row.
constexpr int kColumnEdges[kRankRowColumns + 1] = {0, 87, 197, 327, 457, 547, 637, 727, 817, 912};
constexpr const char* kColumnTitles[kRankRowColumns] = {"武将", "現官爵", "新官爵", "指揮兵力", "忠誠",
                                                        "統率", "武力",   "知力",   "政治"};
constexpr int kListFrameSet = 70;
constexpr int kListFrameFirst = 735;
constexpr int kListFrameLast = 743;
constexpr int kSeparatorSet = 73;
constexpr int kSeparatorFirst = 750;
constexpr int kSeparatorLast = 752;
constexpr int kRowFrameSet = 72;
constexpr int kRowFrameFirst = 747;
constexpr int kRowFrameLast = 749;
constexpr int kIconSet = 97;
constexpr int kRowId = 0x40;

// Null for -1 as well as for an index beyond the table, so an officer's rank can be passed in
// unchecked.
const CRank* Rank(int index)
{
    return index >= 0 && index < kRankTableSize ? GetRank(index) : nullptr;
}

int Level(int index)
{
    const CRank* rank = Rank(index);
    return rank == nullptr ? 0 : rank->GetGrade();
}

// Whole values are compared: 1 and 3 pass here, 2 and 3 pass in HasKindBit1, and another value
// passes neither. The rank must not be null.
bool HasKindBit0(const CRank* rank)
{
    const int mask = rank->GetAbilityTarget();
    return mask == 1 || mask == 3;
}

bool HasKindBit1(const CRank* rank)
{
    const int mask = rank->GetAbilityTarget();
    return mask == 2 || mask == 3;
}

// Gives the rank on the person right now, trial changes included, so an answer kept from before a
// SetRankChange may be out of date.
int RankOf(int person)
{
    const CPerson* p = GetPerson(person);
    return p == nullptr ? -1 : p->GetRankIndex();
}

const char* RankName(int index)
{
    const CRank* rank = Rank(index);
    return rank != nullptr ? rank->GetName() : "";
}

void PutText(char* out, size_t size, const char* text)
{
    CopySjisBounded(out, size, text);
}

} // namespace

// Builds the row's texts as before and after. The before side comes from the entry, recorded in
// Init; the after side is read from the person, who carries the trial rank while the dialog is
// open.
void FormatRankChangeRow(const RankChangeEntry& entry, RankRowTexts* out)
{
    *out = RankRowTexts();
    const CPerson* person = GetPerson(entry.officer);
    if (person == nullptr) {
        return;
    }
    const int now = person->GetRankIndex();
    PutText(out->columns[0], sizeof(out->columns[0]), person->GetFullName());
    PutText(out->columns[1], sizeof(out->columns[1]), RankName(entry.openingRank));
    PutText(out->columns[2], sizeof(out->columns[2]), RankName(now));
    // A lost rank gets one mark, and a first rank or a higher level gets the other. A move to an
    // equal or lower level leaves the icon at its default.
    if (now == -1) {
        out->icon = kRankDismissedIcon;
    } else if (entry.openingRank == -1 || Level(now) > Level(entry.openingRank)) {
        out->icon = kRankRaisedIcon;
    }
    CRingStringBuffer& ring = GetScratchRing();
    PutText(out->columns[3], sizeof(out->columns[3]),
            FormatScratchString(ring, "%5d%s%5d", entry.troops, "→", person->GetMaxCommandTroops()));
    if (person->GetLoyalty() < 0) {
        PutText(out->columns[4], sizeof(out->columns[4]), " - → - ");
    } else {
        const int loyalty = person->GetLoyaltyField();
        // The trial rank has not moved loyalty, so the later figure is worked out here: 90 with a
        // change of 4 shows 94. The shown figure stops at 100, while IssueKanshaku stores up to
        // 255.
        const int after = std::clamp(loyalty + CalcRankLoyaltyChange(now, entry.openingRank, entry.officer, 0), 0, 100);
        PutText(out->columns[4], sizeof(out->columns[4]), FormatScratchString(ring, "%3d%s%3d", loyalty, "→", after));
    }
    // The abilities kept in the entry stand beside those the person has under his trial rank.
    for (int kind = 0; kind < 4; ++kind) {
        PutText(out->columns[5 + kind], sizeof(out->columns[5 + kind]),
                FormatScratchString(ring, "%3d%s%3d", entry.abilities[kind], "→", person->GetAbility(kind)));
    }
}

// Gives the icon set back only if a page was drawn that took it, so loads and releases stay
// paired.
CRenderKanshaku::~CRenderKanshaku()
{
    if (m_holding) {
        ReleaseImageSet(kIconSet);
    }
}

// Draws one row onto its page. The record carries an index into the dialog's entries. The page is
// cleared before the entry is looked up, so a row whose entry is gone turns blank instead of
// keeping old text.
void CRenderKanshaku::RenderPage(CImageSprite* page, const ScrollPageRecord& record)
{
    CQorvuSurface* surface = page != nullptr ? page->GetOwnSurface() : nullptr;
    if (surface == nullptr) {
        return;
    }
    surface->Clear();
    const RankChangeEntry* entry = m_dialog != nullptr ? m_dialog->GetEntry(record.row.row) : nullptr;
    if (entry == nullptr) {
        return;
    }
    // Taken once for all pages; a failed load is tried again at the next page.
    if (!m_holding) {
        m_holding = LoadImageSet(kIconSet) != 0; // kept while the list lives
    }
    LoadImageSet(kRowFrameSet);
    DrawImageFrame(kRowFrameFirst, kRowFrameLast, &surface, Rect{0, 0, kColumnEdges[kRankRowColumns], kRowHeight}, 1,
                   nullptr, BlitOp::Blend);
    ReleaseImageSet(kRowFrameSet);
    RankRowTexts texts;
    FormatRankChangeRow(*entry, &texts);
    for (int c = 0; c < kRankRowColumns; ++c) {
        SpriteTextSpec spec;
        spec.text = texts.columns[c];
        spec.alignment = c == 0 ? 0 : 2;
        // A four-letter name takes 80 of the name column's 87 pixels: its margins are narrower.
        int left = kColumnEdges[c] + (c == 0 ? 2 : 4);
        // The icon takes 20 pixels and a gap of 2, so the text starts 22 further right even if the
        // picture is not found.
        if (c == 2 && texts.icon != 0) {
            Rect src;
            if (CQorvuSurface* sheet = FindImageRect(texts.icon, &src)) {
                BlitRectAlpha(Rect{left, 5, 20, 20}, src, surface, sheet, 255, BlitFilter::Bilinear, BlitOp::Blend);
            }
            left += 22;
        }
        const int right = c == 0 ? 1 : 4;
        // For column 2 with an icon, left is 197 + 4 + 22 = 223 and the width is 327 - 223 - 4 =
        // 100.
        DrawSpriteTextOverInRect(page, spec, Rect{left, 5, kColumnEdges[c + 1] - left - right, kRowHeight - 5});
    }
}

CKanshakuCmdDialog::~CKanshakuCmdDialog()
{
    // The buttons and the list are given up here as well, in case the dialog is destroyed without
    // DetachSprites. The class is named because a destructor does not reach an override in a
    // derived class.
    CKanshakuCmdDialog::DestroyButtons();
}

// Takes the snapshot that the rest of the dialog measures against, so it must run before Open and
// while the officers still hold their real ranks. Without a force it leaves no officers and no
// grantable ranks.
void CKanshakuCmdDialog::Init(int district)
{
    m_district = district;
    const CDistrict* d = GetDistrict(district);
    const CForce* force = d == nullptr ? nullptr : d->GetForce();
    m_force = force == nullptr ? -1 : force->GetIndex();
    m_officerCount = 0;
    std::fill_n(m_grantable, kRankTableSize, false);
    std::fill_n(m_away, kRankTableSize, false);
    if (force == nullptr) {
        return;
    }
    // The count may be higher than the number of ids written to m_officers, hence the clamp.
    m_officerCount = std::clamp(CountRankCandidates(m_force, 1, m_officers, 0), 0, kRankChangeCapacity);
    for (int i = 0; i < m_officerCount; ++i) {
        m_openingRanks[i] = RankOf(m_officers[i]);
        const CPerson* p = GetPerson(m_officers[i]);
        m_openingTroops[i] = p != nullptr ? p->GetMaxCommandTroops() : 0;
        for (int kind = 0; kind < 4; ++kind) {
            m_openingAbilities[i][kind] = p != nullptr ? p->GetAbility(kind) : 0;
        }
    }
    // Two tables are asked for, one with the ranks already held and one without, so a rank in the
    // first alone is held by somebody. If no opening rank matches it, the holder is outside
    // m_officers, for instance the ruler or an officer in an army.
    bool unheld[kRankTableSize];
    force->GetGrantableRanks(m_grantable, true);
    force->GetGrantableRanks(unheld, false);
    for (int r = 0; r < kRankTableSize; ++r) {
        // Held, but not by anyone in the cities: its holder is away and keeps it.
        m_away[r] = m_grantable[r] && !unheld[r] &&
                    std::find(m_openingRanks, m_openingRanks + m_officerCount, r) == m_openingRanks + m_officerCount;
    }
}

// Free is judged by the live ranks: a rank taken from an officer in this dialog is free at once,
// while one whose holder is away stays closed.
int CKanshakuCmdDialog::IsFree(int rank) const
{
    if (rank < 0 || rank >= kRankTableSize || !m_grantable[rank] || m_away[rank]) {
        return 0;
    }
    for (int i = 0; i < m_officerCount; ++i) {
        if (RankOf(m_officers[i]) == rank) {
            return 0;
        }
    }
    return 1;
}

int CKanshakuCmdDialog::CountHolders() const
{
    int n = 0;
    for (int i = 0; i < m_officerCount; ++i) {
        n += RankOf(m_officers[i]) != -1 ? 1 : 0;
    }
    return n;
}

// Puts a trial rank on one of the listed officers; an officer outside the list is ignored. A rank
// has one holder, so whoever in the list held it loses it: giving rank 7 to one officer while
// another has it leaves the other with -1. Whether the rank may be given at all is for the caller
// to check. Loyalty is not changed here.
void CKanshakuCmdDialog::SetRankChange(int officer, int rank)
{
    CPerson* person = GetPerson(officer);
    const int at = int(std::find(m_officers, m_officers + m_officerCount, officer) - m_officers);
    if (person == nullptr || at == m_officerCount) {
        return;
    }
    rank = rank < 0 ? -1 : std::min(rank, kRankTableSize - 1);
    if (person->GetRankIndex() == rank) {
        return;
    }
    if (rank != -1) {
        for (int i = 0; i < m_officerCount; ++i) {
            if (i != at && RankOf(m_officers[i]) == rank) {
                GetPerson(m_officers[i])->SetRankField(-1);
            }
        }
    }
    person->SetRankField(rank);
}

// A change is a rank that differs from the opening one, so an officer moved away and back again
// drops out. Both arrays need room for m_officerCount entries.
int CKanshakuCmdDialog::CollectChanges(int32_t* persons, int32_t* ranks) const
{
    int n = 0;
    for (int i = 0; i < m_officerCount; ++i) {
        const int now = RankOf(m_officers[i]);
        if (now != m_openingRanks[i]) {
            persons[n] = m_officers[i];
            ranks[n] = now;
            ++n;
        }
    }
    // By the rank index now, no rank first; equal ones keep the officers' order.
    for (int i = 1; i < n; ++i) {
        // Ranks 7, -1, 3 become -1, 3, 7, with the persons moved along in step.
        for (int j = i; j > 0 && ranks[j] < ranks[j - 1]; --j) {
            std::swap(ranks[j], ranks[j - 1]);
            std::swap(persons[j], persons[j - 1]);
        }
    }
    return n;
}

int CKanshakuCmdDialog::CollectEntries(RankChangeEntry* entries) const
{
    int32_t persons[kRankChangeCapacity];
    int32_t ranks[kRankChangeCapacity];
    const int n = CollectChanges(persons, ranks);
    for (int i = 0; i < n; ++i) {
        // Sorting broke the link to the officer's position, so it is looked up again to reach his
        // opening figures. The id came from m_officers and is therefore found.
        const int at = int(std::find(m_officers, m_officers + m_officerCount, persons[i]) - m_officers);
        RankChangeEntry& e = entries[i];
        e.officer = persons[i];
        e.openingRank = m_openingRanks[at];
        e.troops = m_openingTroops[at];
        std::copy_n(m_openingAbilities[at], 4, e.abilities);
    }
    return n;
}

// Puts the opening ranks back on the persons; a second run changes nothing more. It must not run
// after IssueKanshaku, whose new ranks it would overwrite.
void CKanshakuCmdDialog::RestoreRanks()
{
    for (int i = 0; i < m_officerCount; ++i) {
        if (CPerson* p = GetPerson(m_officers[i]); p != nullptr) {
            p->SetRankField(m_openingRanks[i]);
        }
    }
}

// The controls have to exist before UpdateControls, which sets the panels, buttons and rows.
void CKanshakuCmdDialog::Open()
{
    BuildFrame();
    CreateButtons();
    CStrategyBaseCmdDialog2::Open();
    UpdateControls();
}

void CKanshakuCmdDialog::Close()
{
    RestoreRanks();
    CStrategyBaseCmdDialog2::Close();
}

void CKanshakuCmdDialog::CreateButtons()
{
    CStrategyBaseCmdDialog2::CreateButtons();
    // The second test stops a repeated call from building new buttons over existing ones.
    if (m_contentView == nullptr || m_narrowButtons[0] != nullptr) {
        return;
    }
    static const char* const kCaptions[5] = {"自動昇格", "自動新任", "個別任命", "解任", "全解任"};
    const CHeldButtonImageSets held; // the plates' pictures; without them the captions stood dark on nothing
    for (int n = 0; n < 5; ++n) {
        // Ids count up from kAutoPromoteId in the order of the captions, and OnEvent tells the
        // buttons apart by id, so captions and constants must keep the same order. Button 4 starts
        // at 24 + 150 * 4 = 624.
        m_narrowButtons[n] = MakeTextButton(m_setup.allocator, kAutoPromoteId + n, m_setup.priority + 4, m_contentView,
                                            Rect{24 + 150 * n, 8, 140, 36}, kCaptions[n]);
    }
    static const char* const kLabels[kPanelCount] = {"内容", "昇格", "降格"};
    MakePanels(*this, m_contentView, m_panels, kLabels, kPanelCount, 52);
    CreateRowList();
}

// Builds the framed header and the scrolling rows over it; RefreshRows supplies the rows later. If
// the frame cannot be made, the rows are still created.
void CKanshakuCmdDialog::CreateRowList()
{
    if (m_rowView != nullptr) {
        return;
    }
    const Rect& f = kListFrameRect;
    if (m_listFrame.Create(m_setup.allocator, FieldPoint{f.x, f.y}, m_setup.priority + 2, Size{f.w, f.h}, m_contentView,
                           1) != 0) {
        CQorvuSurface* surface = m_listFrame.GetOwnSurface();
        LoadImageSet(kListFrameSet);
        DrawImageFrame(kListFrameFirst, kListFrameLast, &surface, Rect{0, 0, f.w, f.h}, 1, m_setup.allocator,
                       BlitOp::Blend);
        ReleaseImageSet(kListFrameSet);
        LoadImageSet(kSeparatorSet); // without it the column rules were never drawn
        // Starts at 1, since the left edge of the first column belongs to the frame; separators
        // stand only between columns.
        for (int c = 1; c < kRankRowColumns; ++c) {
            DrawImageFrame(kSeparatorFirst, kSeparatorLast, &surface, Rect{kColumnEdges[c], 2, 8, f.h - 4}, 1,
                           m_setup.allocator, BlitOp::Blend);
        }
        ReleaseImageSet(kSeparatorSet);
        for (int c = 0; c < kRankRowColumns; ++c) {
            SpriteTextSpec spec;
            spec.text = kColumnTitles[c];
            spec.alignment = 2;
            // Over the frame: each title drawn alone wiped the frame and the titles before it.
            DrawSpriteTextOverInRect(&m_listFrame, spec,
                                     Rect{kColumnEdges[c], 6, kColumnEdges[c + 1] - kColumnEdges[c], 20});
        }
        AddSpriteToTopScreen(&m_listFrame);
    }
    m_renderer = new CRenderKanshaku(this);
    m_rowView = MakeView<CScrollView>(m_setup.allocator);
    ScrollRowSource source;
    source.rowWidth = kColumnEdges[kRankRowColumns];
    source.rowHeight = kRowHeight;
    source.rows = m_rowRecords;
    if (m_rowView == nullptr || m_rowView->Create(m_setup.allocator, m_setup.idBase + kRowId, m_setup.priority + 3,
                                                  m_renderer, m_contentView, kRowViewRect, source) == 0) {
        FreeChild(m_contentView, m_rowView, m_setup.allocator);
        return;
    }
    m_rowView->m_parent = nullptr;
    m_contentView->AddChild(m_rowView);
}

// Rebuilds the entries from the live ranks, then the view's records. The entries are renewed even
// without a view. Changes beyond kMaxRows stay in the entries but get no row.
void CKanshakuCmdDialog::RefreshRows()
{
    m_entryCount = CollectEntries(m_entries);
    if (m_rowView == nullptr) {
        return;
    }
    const uint32_t shown = std::min<uint32_t>(uint32_t(m_entryCount), CScrollView::kMaxRows);
    for (uint32_t i = 0; i < shown; ++i) {
        // The record holds just the entry's index, which RenderPage hands to GetEntry.
        m_rowRecords[i] = ScrollRowRecord{int32_t(i), {}};
    }
    ScrollRowSource source;
    source.rowCount = shown;
    source.rowWidth = kColumnEdges[kRankRowColumns];
    source.rowHeight = kRowHeight;
    source.rows = m_rowRecords;
    m_rowView->Reload(source);
    for (uint32_t i = 0; i < shown; ++i) {
        m_rowView->SetRowData(&m_rowRecords[i], i); // Reload reads only the count: the rows stood empty
    }
    m_rowView->Redraw(1);
}

// The children go before the base class takes down its own controls. Both DetachSprites and the
// destructor come through here, so m_renderer is set to null and a second delete finds nothing.
void CKanshakuCmdDialog::DestroyButtons()
{
    for (CQorvuStrNarButton*& button : m_narrowButtons) {
        FreeChild(m_contentView, button, m_setup.allocator);
    }
    for (CParamView2*& panel : m_panels) {
        FreeChild(m_contentView, panel, m_setup.allocator);
    }
    FreeChild(m_contentView, m_rowView, m_setup.allocator);
    // Deleted after the row view, which was created with a pointer to it.
    delete m_renderer;
    m_renderer = nullptr;
    m_listFrame.Release();
    CStrategyBaseCmdDialog2::DestroyButtons();
}

int CKanshakuCmdDialog::AttachSprites()
{
    ReinsertChild(m_contentView);
    return CStrategyBaseCmdDialog2::AttachSprites();
}

int CKanshakuCmdDialog::DetachSprites()
{
    DestroyButtons();
    return CStrategyBaseCmdDialog2::DetachSprites();
}

// Derives what the dialog shows from the live ranks, so an action that changes ranks ends with
// this call. The counts start from zero again each time.
void CKanshakuCmdDialog::UpdateControls()
{
    int32_t persons[kRankChangeCapacity];
    int32_t ranks[kRankChangeCapacity];
    const int changes = CollectChanges(persons, ranks);
    m_promotions = 0;
    m_demotions = 0;
    int lowestFree = kLowestLevelStart;
    int highestFree = 0;
    int freeCount = 0;
    int grantableCount = 0;
    for (int r = 0; r < kRankTableSize; ++r) {
        grantableCount += m_grantable[r] ? 1 : 0;
        if (IsFree(r) != 0) {
            ++freeCount;
            lowestFree = std::min(lowestFree, Level(r));
            highestFree = std::max(highestFree, Level(r));
        }
    }
    for (int i = 0; i < changes; ++i) {
        const int at = int(std::find(m_officers, m_officers + m_officerCount, persons[i]) - m_officers);
        const int opening = m_openingRanks[at];
        // A first rank counts as up and a lost one as down. Between two ranks the level decides,
        // and an equal level counts as up: level 4 to another rank of level 4 adds to the
        // promotions.
        const bool up = opening == -1 || (ranks[i] != -1 && Level(ranks[i]) >= Level(opening));
        (up ? m_promotions : m_demotions) += 1;
    }
    SetPanel(m_panels[0], NumberText(changes));
    SetPanel(m_panels[1], NumberText(m_promotions));
    SetPanel(m_panels[2], NumberText(m_demotions));

    int lowestHeld = kLowestLevelStart;
    bool someoneUnranked = false;
    for (int i = 0; i < m_officerCount; ++i) {
        const int now = RankOf(m_officers[i]);
        someoneUnranked = someoneUnranked || now == -1;
        if (now != -1) {
            lowestHeld = std::min(lowestHeld, Level(now));
        }
    }
    const int holders = CountHolders();
    // Individual appointment needs a grantable rank but not a free one, because it can move a rank
    // from one officer to another.
    EnableWithNarration(m_narrowButtons[2], grantableCount != 0, MessageNarration(kMessageNoRankToGive));
    if (freeCount == 0) {
        EnableWithNarration(m_narrowButtons[0], false, MessageNarration(kMessageNoRankToGive));
        EnableWithNarration(m_narrowButtons[1], false, MessageNarration(kMessageNoRankToGive));
    } else {
        // Enabled when some free rank tops the lowest held one: lowest held 3 and highest free 5
        // enable it, 5 and 5 do not. With nobody ranked the lowest stays at 15.
        EnableWithNarration(m_narrowButtons[0], lowestHeld < highestFree, MessageNarration(kMessageNoneToPromote));
        if (m_officerCount == 0) {
            EnableWithNarration(m_narrowButtons[1], false, MessageNarration(kMessageNobodyInCities));
        } else {
            EnableWithNarration(m_narrowButtons[1], someoneUnranked, MessageNarration(kMessageEveryoneRanked));
        }
    }
    EnableWithNarration(m_narrowButtons[3], holders > 0, MessageNarration(kMessageNobodyRanked));
    EnableWithNarration(m_narrowButtons[4], holders > 0, MessageNarration(kMessageNobodyRanked));
    // OK needs at least one change; EndOk tests the same again.
    EnableWithNarration(m_buttons[kButtonFirst], changes > 0, MessageNarration(kMessageNothingChanged));
    RefreshRows();
}

// Deals ranks anew among the officers who already have one, from rank index 0 up, and an officer
// who has been served leaves the queue. If 3 and 5 are held, 0 is free and the kinds match, the
// holder of 3 takes 0, the holder of 5 takes 3, and 5 is left over.
void CKanshakuCmdDialog::AutoPromote()
{
    int32_t working[kRankChangeCapacity];
    int n = 0;
    for (int i = 0; i < m_officerCount; ++i) {
        if (RankOf(m_officers[i]) != -1) {
            working[n++] = m_officers[i];
        }
    }
    // Lowest rank index first, then lowest id. The search for ranks of one kind below takes the
    // first match and so depends on this order.
    std::stable_sort(working, working + n,
                     [](int a, int b) { return RankOf(a) != RankOf(b) ? RankOf(a) < RankOf(b) : a < b; });
    // The ranks the working officers hold now are dealt again with the free ones.
    bool dealt[kRankTableSize] = {};
    // Noted before dealing begins, because IsFree looks at live ranks. A rank still held by a
    // waiting officer must come up too, so that he can keep it and leave the queue; if it were
    // passed over, he could be moved to a free rank further down the table.
    for (int i = 0; i < n; ++i) {
        dealt[RankOf(working[i])] = true;
    }
    for (int r = 0; r < kRankTableSize && n > 0; ++r) {
        const CRank* rank = Rank(r);
        if (rank == nullptr || !(IsFree(r) != 0 || dealt[r])) {
            continue;
        }
        int chosen = -1;
        // A rank of both kinds is open to any waiting officer, whatever the kind of his present
        // rank. The lowest rank index wins, and among equals the higher sum of abilities 0 and 2.
        if (HasKindBit0(rank) && HasKindBit1(rank)) {
            for (int i = 0; i < n; ++i) {
                const CPerson* p = GetPerson(working[i]);
                const CPerson* best = chosen < 0 ? nullptr : GetPerson(working[chosen]);
                const int score = p->GetAbility(0) + p->GetAbility(2);
                if (best == nullptr || RankOf(working[i]) < RankOf(working[chosen]) ||
                    (RankOf(working[i]) == RankOf(working[chosen]) &&
                     score > best->GetAbility(0) + best->GetAbility(2))) {
                    chosen = i;
                }
            }
        } else {
            // A rank of one kind goes to the first waiting officer whose present rank shares that
            // kind; a present rank of both kinds qualifies for either.
            for (int i = 0; i < n && chosen < 0; ++i) {
                const CRank* held = Rank(RankOf(working[i]));
                if (held != nullptr && ((HasKindBit0(rank) && HasKindBit0(held)) ||
                                        (HasKindBit1(rank) && !HasKindBit0(rank) && HasKindBit1(held)))) {
                    chosen = i;
                }
            }
        }
        if (chosen < 0) {
            continue;
        }
        SetRankChange(working[chosen], r);
        // Closes the gap without disturbing the order that the search relies on.
        std::copy(working + chosen + 1, working + n, working + chosen);
        --n;
    }
    UpdateControls();
}

// The plan is indexed by rank and holds an officer or a negative number. IsFree is asked at each
// step, not once beforehand, because earlier steps have already changed ranks.
void CKanshakuCmdDialog::AutoAppoint()
{
    int plan[kRankTableSize];
    PlanRankAppointments(m_district, 0, plan);
    for (int r = 0; r < kRankTableSize; ++r) {
        if (plan[r] >= 0 && IsFree(r) != 0) {
            SetRankChange(plan[r], r);
        }
    }
    UpdateControls();
}

namespace {

constexpr int32_t kAppointDialogId = 20;
constexpr int32_t kRingExtraButton = 2; // the extra command drawn as the ring: the rank pick's OK
constexpr uint32_t kPickLayerStep = 4096;

// The individual appointment in progress: list B and its ranks when it started, which the rank
// pick's OK is held back against.
struct AppointRun {
    const CKanshakuCmdDialog* dialog = nullptr;
    const int32_t* saved = nullptr;
};
// File-wide because the callback receives the list window and not the dialog.
AppointRun s_appointRun;

// Compares with the ranks saved by the caller, not with the opening ones, so changes made in the
// dialog before this appointment do not count.
bool AnyRankChanged(const CKanshakuCmdDialog& dialog, const int32_t* saved)
{
    for (int i = 0; i < dialog.m_officerCount; ++i) {
        if (RankOf(dialog.m_officers[i]) != saved[i]) {
            return true;
        }
    }
    return false;
}

// Answers 1 when something has changed in this appointment. Otherwise it gives the extra button
// its narration for the disabled state and answers 0.
int CheckAppointOk(void* listWindow)
{
    if (s_appointRun.dialog != nullptr && AnyRankChanged(*s_appointRun.dialog, s_appointRun.saved)) {
        return 1;
    }
    auto* list = static_cast<CListBox*>(listWindow);
    if (list != nullptr && list->m_extra != nullptr) {
        list->m_extra->SetDisabledNarration(MessageNarration(kMessageNothingChanged));
    }
    return 0;
}

} // namespace

// Returns the position of the chosen item, which AppointOne takes as closed when negative;
// confirmed tells OK from a plain choice. s_appointRun must be set first, since CheckAppointOk
// reads it.
int CKanshakuCmdDialog::PickRankToAppoint(PickItem* items, int count, int32_t* confirmed)
{
    PickState state;
    ResetPickState(state);
    state.extraConfirmKind = kRingExtraButton;
    state.summaryCallbacks[2] = &CheckAppointOk;
    SetRankListForce(m_force); // the 武将 column names each rank's holder in the force
    *confirmed = 0;
    const int32_t chosen =
        RunSelectionFlow(this, state, kPickModeList, kCommandPickRanks, items, uint32_t(count), 0, 1, 0,
                         GetRankOwnPages(), m_priority + kPickLayerStep, 2, nullptr, nullptr, -1, -1, confirmed, -1);
    return chosen;
}

// The holder of the rank among list B picked from the officers' list; nobody picked takes it away.
void CKanshakuCmdDialog::PickHolder(int rank)
{
    int32_t officers[kRankChangeCapacity];
    std::copy_n(m_officers, m_officerCount, officers);
    // A copy is sorted: the order of m_officers has to stay, because the opening ranks, troops and
    // abilities are matched to it by position.
    SortOfficers(m_officerCount, officers, {kPersonKeyAbilityTotal, kPersonKeyId}, {0, 1});
    auto* selectedOfficers = new int32_t[kRankChangeCapacity]();
    auto* enabledOfficers = new int32_t[kRankChangeCapacity];
    std::fill_n(enabledOfficers, kRankChangeCapacity, 1);
    int holder = -1;
    for (int i = 0; i < m_officerCount; ++i) {
        selectedOfficers[i] = RankOf(officers[i]) == rank ? 1 : 0;
        // Remembered before the pick changes selectedOfficers, because taking the rank away later
        // needs to know who had it.
        holder = selectedOfficers[i] != 0 ? officers[i] : holder;
    }
    SetOfficerPickPage(kOfficerPageRank);
    if (PickPersons(this, kPickModeList, officers, enabledOfficers, selectedOfficers, m_officerCount, 1) == 1) {
        int picked = -1;
        for (int i = 0; i < m_officerCount && picked < 0; ++i) {
            picked = selectedOfficers[i] != 0 ? officers[i] : -1;
        }
        if (picked >= 0) {
            SetRankChange(picked, rank);
        } else if (holder >= 0) {
            SetRankChange(holder, -1);
        }
    }
    delete[] selectedOfficers;
    delete[] enabledOfficers;
}

// The rank pick and the holder's pick in turn, as often as the player likes, until the rank pick's
// OK keeps what was appointed or its close button puts every rank back.
void CKanshakuCmdDialog::AppointOne()
{
    // The ranks to return to if the list is closed. They are not the opening ranks, so changes
    // made in the dialog before this appointment survive.
    int32_t saved[kRankChangeCapacity];
    for (int i = 0; i < m_officerCount; ++i) {
        saved[i] = RankOf(m_officers[i]);
    }
    PickItem items[kRankTableSize];
    int32_t ranks[kRankTableSize] = {};
    int count = 0;
    for (int r = 0; r < kRankTableSize; ++r) {
        // A rank whose holder is away is listed but disabled. ranks maps an item's position back
        // to its rank index, as the ranks left out make gaps: with only 2 and 5 grantable, item 1
        // is rank 5.
        if (m_grantable[r] && GetRank(r) != nullptr) {
            items[count] = PickItem{GetRank(r), m_away[r] ? 0 : 1, 0};
            ranks[count++] = r;
        }
    }
    if (count == 0) {
        UpdateControls();
        return;
    }
    // Put back at the end, so that s_appointRun does not go on pointing at the local array saved.
    const AppointRun outer = s_appointRun;
    s_appointRun = AppointRun{this, saved};
    SetVisible(0);
    PushDialogId(kAppointDialogId);
    int last = -1;
    for (;;) {
        for (int i = 0; i < count; ++i) {
            // Marks the rank handled in the round before; at first last is -1 and matches none.
            items[i].selected = ranks[i] == last ? 1 : 0;
        }
        int32_t confirmed = 0;
        const int chosen = PickRankToAppoint(items, count, &confirmed);
        if (chosen < 0) {
            for (int i = 0; i < m_officerCount; ++i) {
                GetPerson(m_officers[i])->SetRankField(saved[i]);
            }
            break;
        }
        if (confirmed != 0) {
            break;
        }
        // Tested after confirmed, so OK ends the loop whatever item is chosen. A disabled item or
        // one out of range just opens the list again.
        if (chosen >= count || items[chosen].enabled == 0) {
            continue;
        }
        last = ranks[chosen];
        PickHolder(last);
    }
    RemoveDialogId(kAppointDialogId);
    SetVisible(1);
    s_appointRun = outer;
    UpdateControls();
}

// Offers just the officers who hold a rank at this moment. The sub-dialog reports its choice and
// the ranks are taken here, so a cancelled one gives 0 and changes nothing.
void CKanshakuCmdDialog::Dismiss()
{
    int32_t holders[kRankChangeCapacity];
    int n = 0;
    for (int i = 0; i < m_officerCount; ++i) {
        if (RankOf(m_officers[i]) != -1) {
            holders[n++] = m_officers[i];
        }
    }
    SortOfficers(n, holders, {kPersonKeyAbilityTotal, kPersonKeyId}, {1, 1});
    auto* chosen = new int32_t[CKanshakuKaininDialog::kCandidateCap];
    const int count = RunKaininDialog(*this, holders, n, chosen);
    for (int i = 0; i < count; ++i) {
        SetRankChange(chosen[i], -1);
    }
    delete[] chosen;
    UpdateControls();
}

// ---- The dismissal sub-dialog --------------------------------------------------------------------

namespace {

constexpr int kMessageNobodyChosen = 5005;
constexpr int kDismissBalloon = 3;

} // namespace

CKanshakuKaininDialog::~CKanshakuKaininDialog()
{
    CKanshakuKaininDialog::DestroyButtons();
}

// Must come before the dialog opens, since CreateButtons builds the list from m_items and the
// count. An id that names nobody keeps its place but is disabled, so positions in m_items and
// m_candidates stay equal. An earlier choice is dropped.
void CKanshakuKaininDialog::SetCandidates(const int32_t* ids, int count)
{
    m_candidateCount = ids != nullptr ? std::clamp(count, 0, kItemCap) : 0;
    for (int i = 0; i < m_candidateCount; ++i) {
        m_candidates[i] = ids[i];
        m_items[i] = PickItem{GetPerson(ids[i]), GetPerson(ids[i]) != nullptr ? 1 : 0, 0};
    }
    m_chosenCount = 0;
}

// An index out of range or a disabled candidate changes no flag, though the choice is still
// gathered again.
void CKanshakuKaininDialog::Select(int candidate, bool on)
{
    if (candidate >= 0 && candidate < m_candidateCount && m_items[candidate].enabled != 0) {
        m_items[candidate].selected = on ? 1 : 0;
    }
    TakeSelection();
}

// The selected flags in m_items are what counts; m_chosen is rebuilt from them in candidate order.
// It has to follow a change of flags, so that the list, the count and the OK button agree.
void CKanshakuKaininDialog::TakeSelection()
{
    m_chosenCount = 0;
    for (int i = 0; i < m_candidateCount; ++i) {
        if (m_items[i].selected != 0) {
            m_chosen[m_chosenCount++] = m_candidates[i];
        }
    }
    if (m_list != nullptr) {
        m_list->RefreshButtons();
    }
    UpdateControls();
}

void CKanshakuKaininDialog::PickFromList()
{
    if (m_candidateCount <= 0) {
        return;
    }
    // The pick works on copies, so m_items stays as it was unless the pick returns 1.
    auto* enabled = new int32_t[size_t(m_candidateCount)];
    auto* selected = new int32_t[size_t(m_candidateCount)];
    for (int i = 0; i < m_candidateCount; ++i) {
        enabled[i] = m_items[i].enabled;
        selected[i] = m_items[i].selected;
    }
    SetOfficerPickPage(kOfficerPageRankHolders);
    if (PickPersons(this, 0, m_candidates, enabled, selected, m_candidateCount, m_candidateCount) == 1) {
        for (int i = 0; i < m_candidateCount; ++i) {
            m_items[i].selected = selected[i] != 0 && m_items[i].enabled != 0 ? 1 : 0;
        }
    }
    delete[] enabled;
    delete[] selected;
    TakeSelection();
}

void CKanshakuKaininDialog::Open()
{
    BuildFrame();
    CreateButtons();
    CStrategyBaseCmdDialog2::Open();
    UpdateControls();
}

void CKanshakuKaininDialog::CreateButtons()
{
    CStrategyBaseCmdDialog2::CreateButtons();
    if (m_contentView == nullptr || m_listButton != nullptr) {
        return;
    }
    const CHeldButtonImageSets held;
    m_listButton = MakeTextButton(m_setup.allocator, kListButtonId, m_setup.priority + 4, m_contentView,
                                  Rect{24, 80, 120, 40}, "武将一覧");
    m_panel = MakeView<CParamView2>(m_setup.allocator);
    if (m_panel != nullptr) {
        const Rect rect{24, 20, 120, 36};
        m_panel->Create(rect, m_setup.allocator, m_setup.idBase + 0x400, m_setup.priority + 4,
                        ViewStyleForWidth(rect.w, true), m_contentView);
        m_panel->SetLabelText("対象武将");
        m_panel->m_parent = nullptr;
        m_contentView->AddChild(m_panel);
    }
    // The list is given m_items, so a click on a face changes the flags there and TakeSelection
    // then reads them.
    m_list = MakeOfficerImageList(*this, FieldPoint{156, 8}, m_candidateCount, kCandidateCap, m_items, 2, 7,
                                  kDismissBalloon);
}

void CKanshakuKaininDialog::DestroyButtons()
{
    FreeChild(m_contentView, m_list, m_setup.allocator);
    FreeChild(m_contentView, m_listButton, m_setup.allocator);
    FreeChild(m_contentView, m_panel, m_setup.allocator);
    CStrategyBaseCmdDialog2::DestroyButtons();
}

int CKanshakuKaininDialog::AttachSprites()
{
    ReinsertChild(m_contentView);
    return CStrategyBaseCmdDialog2::AttachSprites();
}

int CKanshakuKaininDialog::DetachSprites()
{
    DestroyButtons();
    return CStrategyBaseCmdDialog2::DetachSprites();
}

void CKanshakuKaininDialog::UpdateControls()
{
    SetPanel(m_panel, NumberText(m_chosenCount));
    EnableWithNarration(m_buttons[kButtonFirst], CanConfirm(), MessageNarration(kMessageNobodyChosen));
}

void CKanshakuKaininDialog::OnEvent(ViewEvent& event)
{
    if (event.code == kEventClick && event.id == kListButtonId) {
        PickFromList();
        return;
    }
    // The ids of the list's faces form one block, and an id just past its end goes to the base
    // class.
    if (event.code == kEventClick && event.id >= kImageListButtonId &&
        event.id < kImageListButtonId + kImageListMaxButtons) {
        TakeSelection(); // the list has turned the clicked face on or off
        return;
    }
    CStrategyBaseCmdDialog2::OnEvent(event);
}

// Tests for itself instead of relying on the disabled button, so the dialog does not end with OK
// on an empty choice.
void CKanshakuKaininDialog::EndOk()
{
    if (CanConfirm()) {
        CStrategyBaseCmdDialog2::EndOk();
    }
}

// Shows the sub-dialog over its parent and returns how many officers were written to chosen: 0 if
// it does not end with OK, a pointer is null or there are no candidates. chosen needs room for as
// many ids as may be picked.
int RunKaininDialog(const CQorvuDialog& parent, const int32_t* candidates, int count, int32_t* chosen)
{
    if (candidates == nullptr || chosen == nullptr || count <= 0) {
        return 0;
    }
    auto* dialog = new CKanshakuKaininDialog;
    // A copy, so raising the priority and the ids leaves the parent's own setup as it was.
    DialogSetup setup = parent.m_setup;
    setup.priority += 4096;
    setup.idBase += 8192; // its controls apart from those of the dialog beneath
    setup.width = 976;
    setup.height = 182;
    setup.dialogId = 21;
    dialog->Setup(setup);
    dialog->m_dialogOptions = CQorvuDialog::kFirstButton | CQorvuDialog::kSecondButton;
    dialog->SetCandidates(candidates, count);
    int n = 0;
    if (dialog->DoModalOver(nullptr) == 1) {
        // Copied out before the dialog that gathered the choice is deleted.
        n = dialog->GetChosenCount();
        std::copy_n(dialog->GetChosen(), n, chosen);
    }
    delete dialog;
    return n;
}

// Takes the trial ranks from the listed officers; the dismissals become real through OK, and
// EndCancel brings the ranks back.
void CKanshakuCmdDialog::DismissAll()
{
    for (int i = m_officerCount - 1; i >= 0; --i) {
        SetRankChange(m_officers[i], -1);
    }
    UpdateControls();
}

// Clicks on the five buttons are handled here and go no further; other events pass to the base
// class.
void CKanshakuCmdDialog::OnEvent(ViewEvent& event)
{
    if (event.code == kEventClick) {
        switch (event.id) {
        case kAutoPromoteId:
            AutoPromote();
            return;
        case kAutoAppointId:
            AutoAppoint();
            return;
        case kAppointId:
            AppointOne();
            return;
        case kDismissId:
            Dismiss();
            return;
        case kDismissAllId:
            DismissAll();
            return;
        default:
            break;
        }
    }
    CStrategyBaseCmdDialog2::OnEvent(event);
}

void CKanshakuCmdDialog::EndOk()
{
    // Collected before RestoreRanks, which wipes out the very differences that make up the list.
    m_list.count = CollectChanges(m_list.persons, m_list.ranks);
    if (m_list.count == 0) {
        return;
    }
    // IssueKanshaku takes the rank on the person as the old one. With the trial rank left on, a
    // move from level 3 to level 5 would compare 5 with 5 and bring no loyalty.
    RestoreRanks();
    m_confirmed = 1;
    CStrategyBaseCmdDialog2::EndOk();
}

void CKanshakuCmdDialog::EndCancel()
{
    RestoreRanks();
    CStrategyBaseCmdDialog2::EndCancel();
}

void RunKanshaku(ovgl::IMemoryAllocator* allocator, CView* owner, int district)
{
    if (CheckKanshakuAvailable(district) == 0) {
        return;
    }
    auto* dialog = new CKanshakuCmdDialog;
    SetUpCommandDialog(*dialog, allocator, 1024, 400, 19);
    dialog->Init(district);
    // The list is issued after the modal run, when the opening ranks are back on the officers.
    // EndOk sets m_confirmed once it has found changes, and both conditions must hold.
    if (dialog->DoModalOver(owner) == 1 && dialog->m_confirmed != 0) {
        auto* list = new RankChangeList(dialog->m_list);
        IssueKanshaku(list);
        delete list;
    }
    delete dialog;
}
