/*
 * Runs the report shown after a battle and the step from it to the lists of captured and killed
 * officers. ShowAfterBattleDialog gathers both lists once, then loops: the dialog runs, its result
 * either opens a list or ends the loop, and after a list the same dialog object is filled again
 * and reopened. The picture is painted in Open onto a canvas child, which CreateButtons must have
 * made first. Throughout, "side" indexes the battle data while "shown" is the place on screen, 0
 * at the left for the player. An army's slot in the figures is side * 2 + row, row 1 being the
 * reinforcement.
 */
#include "battle/stage/after_battle_dialog.h"

#include <cstdio>
#include <vector>

#include "battle/stage/stage_parts.h"
#include "blit/surface.h"
#include "info/person_columns.h"
#include "info/pick_state.h"
#include "info/selection_flow.h"
#include "ovgl/system.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/face_cache.h"
#include "ui/image/image_bank.h"
#include "ui/image/image_set_cache.h"
#include "ui/message/world_messages.h"
#include "ui/view/modal_loop.h"
#include "ui/view/view_event.h"
#include "ui/widget/dialog_controls.h"
#include "ui/widget/message_window.h"
#include "ui/widget/str_button.h"
#include "world/gunzei.h"
#include "world/person.h"
#include "world/record_bits.h"

namespace {

constexpr int kCapturedNarration = 5284;
constexpr int kKilledNarration = 5283;
constexpr int kOpeningNotice = 5291;
constexpr int kCapturedListDialog = 49;
constexpr int kKilledListDialog = 50;
constexpr int kMarkSet = 125;
// The four result plates: two-sided bars, the player's side's half at the left, the figure's
// caption in the middle.
constexpr int kPlateFirst = 2471, kPlateLast = 2477;
constexpr int kPlateSet = 142;
// Plate k starts at 156 + 44 * k, so the fourth covers 288 to 324 and neighbours are 8 pixels
// apart. The two army name rows above end at 150, just clear of the first plate.
constexpr int kPlateTop = 156, kPlateStep = 44, kPlateHeight = 36, kPlateMargin = 16;
constexpr int kCaptionWidth = 144;
constexpr int kFaceTile = 84;
constexpr int kCentred = 2; // the text alignment

// Both hooks are plain globals that stay in force until set again. With a null pointer the normal
// selection flow or modal loop runs.
void (*s_listShower)(int, const int32_t*, int) = nullptr;
void (*s_script)(CAfterBattleDialog&) = nullptr;

// Side s's block: its header at the left (player's side) or the right, its rows beneath.
struct SideBlock {
    int x;
};
constexpr int kBlockWidth = 480;
// Indexed by the place on screen, not by side. The blocks cover 16 to 496 and 528 to 1008.
constexpr SideBlock kBlocks[2] = {{16}, {528}};
// The order must match the values array in Draw, since one index k picks both caption and figure.
constexpr const char* kColumns[4] = {"残り兵力", "傷兵", "被害", "獲得兵糧"};

void PutFace(CQorvuSurface* canvas, const Rect& rect, int personId)
{
    // The backdrop goes down first, so an id without a person still leaves a plain tile where the
    // face would be.
    canvas->FillRect(rect, 0, 0xFF303840);
    if (const CPerson* person = GetPerson(personId)) {
        PutCanvasFace(canvas, rect, person->GetFaceId());
    }
}

// The picture scaled into the rectangle; false when no loaded set holds it.
bool PutMark(CQorvuSurface* canvas, const Rect& rect, int image)
{
    Rect r;
    // The lookup serves only as a test that the picture is available; its rectangle is not used.
    // Callers write a word in the same place when this returns false.
    if (FindImageRect(image, &r) == nullptr) {
        return false;
    }
    BlitImageToRect(rect, image, canvas, BlitOp::Blend, BlitFilter::Bilinear);
    return true;
}

int PieceWidth(int image)
{
    Rect r{0, 0, 0, 0};
    return FindImageRect(image, &r) != nullptr ? r.w : 0;
}

// Plate k across the report: the bar of each half grows to meet the caption's space.
void PutResultPlate(CQorvuSurface* canvas, const Rect& rect, const char* caption, ovgl::IMemoryAllocator* a)
{
    CQorvuSurface plate;
    if (!plate.Create(rect.w, rect.h, a)) {
        return;
    }
    // The set has to be loaded before the piece widths are read, because a piece that is not found
    // counts as 0 wide and the bars would come out too long.
    LoadImageSet(kPlateSet);
    const int caps =
        PieceWidth(kPlateFirst) + PieceWidth(kPlateFirst + 2) + PieceWidth(kPlateLast - 2) + PieceWidth(kPlateLast);
    // What the four fixed pieces and the caption leave is split evenly. With a width of 1000 and
    // pieces totalling 56, each bar gets (1000 - 56 - 144) / 2 = 400.
    const int bar = (rect.w - caps - kCaptionWidth) / 2;
    CQorvuSurface* holder = &plate;
    DrawTwoSidedGauge(kPlateFirst, kPlateLast, &holder, Rect{0, 0, rect.w, rect.h}, bar, bar, 1);
    ReleaseImageSet(kPlateSet);
    BlitRectAlpha(rect, Rect{0, 0, rect.w, rect.h}, canvas, &plate, 255, BlitFilter::None, BlitOp::Blend);
    // The caption is written to the canvas after the plate is blended in; the other way round the
    // plate would cover it.
    PutCanvasText(canvas, Rect{rect.x + (rect.w - kCaptionWidth) / 2, rect.y, kCaptionWidth, rect.h}, caption, kCentred,
                  a);
}

// Gives -1 for an army that is missing or whose record is free, so callers need no check of their
// own.
int CommanderOf(int army)
{
    const CGunzei* g = GetGunzei(army);
    return g != nullptr && !g->IsFree() ? g->GetCommanderId() : -1;
}

} // namespace

CAfterBattleDialog::~CAfterBattleDialog()
{
    CAfterBattleDialog::DestroyButtons();
    FreeChild(m_contentView, m_canvas, m_setup.allocator);
}

void CAfterBattleDialog::Init(const AfterBattleResult& result)
{
    // The report is copied whole, including showNoticeOnce. Call this before Open, because the
    // buttons' enabled state and the drawing both read the copy.
    m_report = result;
    m_result = -1;
}

int CAfterBattleDialog::CapturedTotal() const
{
    // Negative counts are taken as zero: 3, -1 and 2 add up to 5. The total decides both whether
    // the button is enabled and whether its click is accepted.
    int n = 0;
    for (int a = 0; a < AfterBattleResult::kArmySlots; ++a) {
        n += m_report.capturedCount[a] > 0 ? m_report.capturedCount[a] : 0;
    }
    return n;
}

int CAfterBattleDialog::KilledTotal() const
{
    int n = 0;
    for (int a = 0; a < AfterBattleResult::kArmySlots; ++a) {
        n += m_report.killedCount[a] > 0 ? m_report.killedCount[a] : 0;
    }
    return n;
}

int CAfterBattleDialog::RowCount() const
{
    // A side without a main army adds nothing, even if it is flagged as reinforced, so the result
    // lies between 0 and 4.
    int n = 0;
    for (int side = 0; side < 2; ++side) {
        if (m_report.armies[side][0] != -1) {
            n += m_report.reinforced[side] != 0 ? 2 : 1;
        }
    }
    return n;
}

void CAfterBattleDialog::Open()
{
    // The order matters: CreateButtons gives up while m_contentView is null, and Draw does nothing
    // until CreateButtons has made the canvas.
    BuildFrame();
    CreateButtons();
    CStrategyBaseCmdDialog2::Open();
    Draw();
    if (m_report.showNoticeOnce != 0) {
        // Cleared before the message is shown, but only in the dialog's own copy. A later Init
        // would bring the flag back, so ShowAfterBattleDialog clears its copy too.
        m_report.showNoticeOnce = 0;
        const char* text = GetWorldMessageText(kOpeningNotice);
        if (text != nullptr && text[0] != '\0') {
            ShowMessage(text, nullptr, 1, 0);
        }
    }
}

void CAfterBattleDialog::Close()
{
    FreeChild(m_contentView, m_canvas, m_setup.allocator);
    CStrategyBaseCmdDialog2::Close();
}

void CAfterBattleDialog::CreateButtons()
{
    CStrategyBaseCmdDialog2::CreateButtons();
    // A repeated call leaves the existing buttons alone.
    if (m_contentView == nullptr || m_capturedButton != nullptr) {
        return;
    }
    const Rect area = m_contentView->GetRect();
    const CHeldButtonImageSets held;
    // The two buttons sit 10 pixels either side of the centre line and start 52 above the bottom
    // edge. The canvas stops at 60 above it, so the report does not run under them.
    m_capturedButton = MakeTextButton(m_setup.allocator, kCapturedId, m_setup.priority + 4, m_contentView,
                                      Rect{area.w / 2 - 170, area.h - 52, 160, 40}, "捕虜");
    m_killedButton = MakeTextButton(m_setup.allocator, kKilledId, m_setup.priority + 4, m_contentView,
                                    Rect{area.w / 2 + 10, area.h - 52, 160, 40}, "討死");
    EnableWithNarration(m_capturedButton, CapturedTotal() > 0, MessageNarration(kCapturedNarration));
    EnableWithNarration(m_killedButton, KilledTotal() > 0, MessageNarration(kKilledNarration));
    // The canvas is made only when there is none, as DestroyButtons leaves it in place and only
    // Close and the destructor free it.
    if (m_canvas == nullptr && (m_canvas = MakeView<CStageCanvas>(m_setup.allocator)) != nullptr) {
        m_canvas->Create(m_setup.priority + 3, m_setup.allocator, m_contentView, Rect{0, 0, area.w, area.h - 60});
    }
}

void CAfterBattleDialog::DestroyButtons()
{
    FreeChild(m_contentView, m_capturedButton, m_setup.allocator);
    FreeChild(m_contentView, m_killedButton, m_setup.allocator);
    CStrategyBaseCmdDialog2::DestroyButtons();
}

int CAfterBattleDialog::AttachSprites()
{
    ReinsertChild(m_contentView);
    return CStrategyBaseCmdDialog2::AttachSprites();
}

int CAfterBattleDialog::DetachSprites()
{
    DestroyButtons();
    return CStrategyBaseCmdDialog2::DetachSprites();
}

void CAfterBattleDialog::SetVisible(int flag)
{
    CStrategyBaseCmdDialog2::SetVisible(flag);
    if (m_canvas != nullptr) {
        m_canvas->SetVisible(flag);
    }
}

void CAfterBattleDialog::OnEvent(ViewEvent& event)
{
    if (event.code == kEventClick && (event.id == kCapturedId || event.id == kKilledId)) {
        // The totals are checked again here, and the click is consumed either way, so the base
        // class does not see clicks on these two buttons even when there is nothing to list.
        const bool enabled = event.id == kCapturedId ? CapturedTotal() > 0 : KilledTotal() > 0;
        if (enabled) {
            m_result = event.id == kCapturedId ? kShowCaptured : kShowKilled;
            m_dialogResult = 1;
            SetModalResult(0);
        }
        return;
    }
    if (event.code == kEventRightClick) {
        EndOk(); // nothing to cancel in a report: a right click closes it
        return;
    }
    CStrategyBaseCmdDialog2::OnEvent(event);
}

void CAfterBattleDialog::EndOk()
{
    // Anything but the two list codes ends the loop in ShowAfterBattleDialog, and this is the code
    // that does so for OK and the right click.
    m_result = kClose;
    CStrategyBaseCmdDialog2::EndOk();
}

void CAfterBattleDialog::Draw()
{
    // Paints in three passes: the headers of both sides, the four plates, then the figures. The
    // figures come last because they lie on top of the plates.
    CQorvuSurface* c = (m_canvas != nullptr ? m_canvas->Surface() : nullptr);
    if (c == nullptr) {
        return;
    }
    ovgl::IMemoryAllocator* a = m_setup.allocator;
    // The won and lost marks' set, held while the report is drawn.
    struct HeldSet {
        // The destructor releases the set only if loading succeeded, so a failed load is not
        // matched by a stray release.
        bool held = LoadImageSet(kMarkSet) != 0;
        ~HeldSet()
        {
            if (held) {
                ReleaseImageSet(kMarkSet);
            }
        }
    } marks;
    // One plate under the whole report: text is blended and would not show on clear pixels.
    c->FillRect(Rect{0, 0, m_canvas->m_w, m_canvas->m_h}, 0, 0xD0181410);
    char text[96];
    for (int shown = 0; shown < 2; ++shown) {
        // The player's side on the left.
        const int side = shown == 0 ? (m_report.playerSide & 1) : 1 - (m_report.playerSide & 1);
        // Position follows shown, data follows side. With playerSide 1, side 1 is drawn at x 16
        // and side 0 at x 528.
        const int x = kBlocks[shown].x;
        const int mainArmy = m_report.armies[side][0];
        if (mainArmy == -1) {
            continue;
        }
        const int result = GetAfterBattleResultMark(m_report, side);
        if (!PutMark(c, Rect{x, 8, 64, 40}, result)) {
            PutCanvasText(c, Rect{x, 8, 64, 40}, result == kArmyStandsMark ? "健在" : "壊滅", kCentred, a);
        }
        const int armyMark = GetAfterBattleArmyMark(mainArmy);
        if (!PutMark(c, Rect{x + 264, 20, 96, 52}, armyMark)) {
            PutCanvasText(c, Rect{x + 264, 20, 96, 52}, armyMark == kArmyWonMark ? "勝利" : "敗北", kCentred, a);
        }
        PutFace(c, Rect{x + 72, 4, kFaceTile, kFaceTile}, CommanderOf(mainArmy));
        if (m_report.reinforced[side] != 0) {
            PutFace(c, Rect{x + 72 + kFaceTile + 8, 4, kFaceTile, kFaceTile}, CommanderOf(m_report.armies[side][1]));
        }
        const int rows = m_report.reinforced[side] != 0 ? 2 : 1;
        for (int r = 0; r < rows; ++r) {
            const CGunzei* army = GetGunzei(m_report.armies[side][r]);
            // A missing or freed army leaves the name blank, but its row is still written.
            const char* name = army != nullptr && !army->IsFree() ? army->GetCommanderFullName() : "";
            std::snprintf(text, sizeof(text), r == 0 ? "主軍  %s勢" : "援軍  %s勢", name);
            PutCanvasText(c, Rect{x + 8, 94 + 28 * r, kBlockWidth - 16, 28}, text, 0, a);
        }
    }
    for (int k = 0; k < 4; ++k) {
        PutResultPlate(c, ResultPlateRect(k), kColumns[k], a);
    }
    for (int shown = 0; shown < 2; ++shown) {
        const int side = shown == 0 ? (m_report.playerSide & 1) : 1 - (m_report.playerSide & 1);
        if (m_report.armies[side][0] == -1) {
            continue;
        }
        const int rows = m_report.reinforced[side] != 0 ? 2 : 1;
        for (int r = 0; r < rows; ++r) {
            // Side 1's reinforcement, for example, is slot 1 * 2 + 1 = 3.
            const int* f = m_report.figures[side * 2 + r];
            const int values[4] = {f[AfterBattleResult::kRemaining], f[AfterBattleResult::kWounded],
                                   f[AfterBattleResult::kDamage], f[AfterBattleResult::kFoodGained]};
            for (int k = 0; k < 4; ++k) {
                // The first column also shows the starting strength, as in "1200/3000".
                if (k == 0) {
                    std::snprintf(text, sizeof(text), "%d/%d", values[0], f[AfterBattleResult::kStartTroops]);
                } else {
                    std::snprintf(text, sizeof(text), "%d", values[k]);
                }
                PutCanvasText(c, ResultCellRect(k, shown, r, rows), text, kCentred, a);
            }
        }
    }
}

Rect CAfterBattleDialog::ResultPlateRect(int k) const
{
    // The dialog's nominal width stands in while there is no canvas, so the layout can be asked
    // for before the buttons are made.
    const int w = m_canvas != nullptr ? m_canvas->m_w : kWidth;
    return Rect{kPlateMargin, kPlateTop + kPlateStep * k, w - 2 * kPlateMargin, kPlateHeight};
}

Rect CAfterBattleDialog::ResultCellRect(int k, int shown, int row, int rows) const
{
    // Two armies of one side share their half side by side. On a canvas 1024 wide the plate is 992
    // from x 16 and each half is 424; the right half starts at 584, and its second army at 584 +
    // 212 = 796.
    const Rect plate = ResultPlateRect(k);
    const int half = (plate.w - kCaptionWidth) / 2;
    const int x0 = plate.x + (shown == 0 ? 0 : half + kCaptionWidth);
    const int w = rows > 1 ? half / 2 : half;
    return Rect{x0 + w * row, plate.y, w, plate.h};
}

int GetAfterBattleResultMark(const AfterBattleResult& result, int side)
{
    // Only the main army's slot counts, 0 or 2; a reinforcement with troops left does not keep the
    // side standing. Exactly zero troops means broken.
    return result.figures[(side & 1) * 2][AfterBattleResult::kRemaining] > 0 ? kArmyStandsMark : kArmyBrokenMark;
}

int GetAfterBattleArmyMark(int army)
{
    const CGunzei* g = GetGunzei(army);
    // A battle result of 0 means won; an army that cannot be found is marked as lost.
    return g != nullptr && g->GetBattleResult() == 0 ? kArmyWonMark : kArmyLostMark;
}

int GatherAfterBattleOfficers(const AfterBattleResult& result, int killed, int32_t* out, int capacity)
{
    // Joins the slots into one list in slot order and returns how many ids were written. An id
    // without a person ends the whole gathering, not just its slot: {5, 9}, then a slot opening
    // with such an id, then {12} gives only 5 and 9. Ids beyond the capacity are dropped.
    int n = 0;
    for (int a = 0; a < AfterBattleResult::kArmySlots; ++a) {
        const int32_t* ids = killed != 0 ? result.killed[a] : result.captured[a];
        const int count = killed != 0 ? result.killedCount[a] : result.capturedCount[a];
        for (int i = 0; ids != nullptr && i < count; ++i) {
            if (GetPerson(ids[i]) == nullptr) {
                return n; // the rest of the list stays empty
            }
            if (n < capacity) {
                out[n++] = ids[i];
            }
        }
    }
    return n;
}

void ShowAfterBattleDialog(AfterBattleResult result)
{
    std::vector<int32_t> lists[2];
    for (int k = 0; k < 2; ++k) {
        int total = 0;
        for (int a = 0; a < AfterBattleResult::kArmySlots; ++a) {
            total += k != 0 ? result.killedCount[a] : result.capturedCount[a];
        }
        // Sized for the largest possible list, then cut to the number actually written. With a
        // total of zero nothing is written, so the empty vector's pointer is not touched.
        lists[k].resize(size_t(total > 0 ? total : 0));
        lists[k].resize(size_t(GatherAfterBattleOfficers(result, k, lists[k].data(), total)));
    }
    CAfterBattleDialog dialog;
    SetUpCommandDialog(dialog, nullptr, CAfterBattleDialog::kWidth, CAfterBattleDialog::kHeight,
                       CAfterBattleDialog::kDialogId);
    dialog.m_dialogOptions = CQorvuDialog::kFirstButton; // read-only: OK alone
    dialog.Init(result);
    for (;;) {
        // A script takes the place of the modal loop, so opening and closing are done by hand
        // around it, and the result it leaves steers the loop like a player's choice.
        if (s_script != nullptr) {
            dialog.Open();
            s_script(dialog);
            dialog.Close();
        } else {
            dialog.DoModalOver(nullptr);
        }
        const int r = dialog.GetResult();
        if (r != CAfterBattleDialog::kShowCaptured && r != CAfterBattleDialog::kShowKilled) {
            break;
        }
        // The result doubles as an index: the captured code must be 0 and the killed code 1,
        // matching how k filled the lists.
        const std::vector<int32_t>& ids = lists[r];
        // The hook is called even for an empty list, whereas the normal flow is skipped and the
        // report simply returns.
        if (s_listShower != nullptr) {
            s_listShower(r, ids.data(), int(ids.size()));
        } else if (!ids.empty()) {
            std::vector<PickItem> items;
            for (int32_t id : ids) {
                items.push_back(PickItem{GetPerson(id), 1, 0});
            }
            PickState state;
            ResetPickState(state);
            state.mask = 1;
            const int listId = r == CAfterBattleDialog::kShowCaptured ? kCapturedListDialog : kKilledListDialog;
            // The list's dialog id is pushed only for the length of the selection flow and must be
            // removed with the same id.
            PushDialogId(listId);
            RunSelectionFlow(nullptr, state, kPickModeList, kPickTypeOfficers, items.data(), uint32_t(items.size()), 0,
                             0, 0, GetPersonPages(PersonPageSet::kRelation), 0x50000, 0, ovgl::GetRootAllocator(),
                             ovgl::GetRootAllocator(), -1, 0, nullptr, 0);
            RemoveDialogId(listId);
        }
        result.showNoticeOnce = 0; // the notice is shown only the first time
        dialog.Init(result);
    }
}

void SetAfterBattleListShower(void (*show)(int killed, const int32_t* ids, int count))
{
    // Stores the replacement for the officer list; null restores the selection flow.
    s_listShower = show;
}

void SetAfterBattleDialogScript(void (*script)(CAfterBattleDialog& dialog))
{
    s_script = script;
}
