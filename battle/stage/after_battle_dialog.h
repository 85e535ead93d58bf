#pragma once

#include <cstdint>

#include "battle/stage/stage_parts.h"
#include "game/after_battle_result.h"
#include "ui/sprite/image_sprite.h"
#include "ui/widget/command_dialog.h"

class CQorvuStrNarButton;
class CView;
namespace ovgl {
class IMemoryAllocator;
}

// The report after a watched battle: each army's commander and figures, and the two buttons that
// list the officers captured and killed. Read-only; it decides only which list to show.
class CAfterBattleDialog : public CStrategyBaseCmdDialog2 {
public:
    enum : int32_t { kCapturedId = 0x10, kKilledId = 0x11 };
    enum Result : int32_t { kShowCaptured = 0, kShowKilled = 1, kClose = 2 };
    static constexpr int kWidth = 1024;
    static constexpr int kHeight = 480;
    static constexpr int kDialogId = 47;

    CAfterBattleDialog() = default;
    ~CAfterBattleDialog() override;

    void Init(const AfterBattleResult& result);
    void SetVisible(int flag) override;
    void OnEvent(ViewEvent& event) override;
    int AttachSprites() override;
    int DetachSprites() override;
    void Open() override;
    void Close() override;
    void CreateButtons() override;
    void DestroyButtons() override;
    void EndOk() override;

    int32_t GetResult() const { return m_result; }
    int CapturedTotal() const;
    int KilledTotal() const;
    // The table rows shown (one per army slot that fought), for tests.
    int RowCount() const;
    CQorvuStrNarButton* ListButton(int k) const { return k == 0 ? m_capturedButton : m_killedButton; }
    CQorvuSurface* Surface() const { return m_canvas != nullptr ? m_canvas->Surface() : nullptr; }
    CStageCanvas* Canvas() const { return m_canvas; }
    // Result plate k (残り兵力, 傷兵, 被害, 獲得兵糧) on the canvas, and the cell of a side's row on
    // it (shown 0 the player's side, at the left; rows 2 with reinforcements).
    Rect ResultPlateRect(int k) const;
    Rect ResultCellRect(int k, int shown, int row, int rows) const;

private:
    void Draw();

    AfterBattleResult m_report;
    CStageCanvas* m_canvas = nullptr;
    CQorvuStrNarButton* m_capturedButton = nullptr;
    CQorvuStrNarButton* m_killedButton = nullptr;
    int32_t m_result = -1;
};

// The header's marks of a side: the main army still in the field (some troops left) or broken,
// and the army won or lost by its record.
constexpr int kArmyStandsMark = 1600;
constexpr int kArmyBrokenMark = 1601;
constexpr int kArmyWonMark = 1599;
constexpr int kArmyLostMark = 1597;
int GetAfterBattleResultMark(const AfterBattleResult& result, int side);
int GetAfterBattleArmyMark(int army);
// The captured or killed officers of the four army slots in one list, slot 0 first; an id that
// names no person ends the list there.
int GatherAfterBattleOfficers(const AfterBattleResult& result, int killed, int32_t* out, int capacity);
// Runs the report and its lists until the player closes it.
void ShowAfterBattleDialog(AfterBattleResult result);
// Tests: the list shown for result 0 or 1 instead of the selection flow.
void SetAfterBattleListShower(void (*show)(int killed, const int32_t* ids, int count));
// Tests: the modal loop replaced by a call with the open dialog, which ends it.
void SetAfterBattleDialogScript(void (*script)(CAfterBattleDialog& dialog));
