#pragma once

#include <cstdint>

#include "battle/stage/battle_button.h"
#include "battle/stage/battle_move_window.h"
#include "battle/stage/minimap_view.h"
#include "ui/sprite/image_sprite.h"
#include "ui/widget/yes_no_window.h"

struct BattlePoint;

// The online surrender question's Yes / No popup. A match cannot stop for one side's question,
// so the popup keeps the answer for the minimap window to poll each frame instead of ending a
// modal loop.
class CBtlSurrenderYesNo : public CYNWindow {
public:
    static constexpr int32_t kPending = -1;
    static constexpr int32_t kYes = 0;
    static constexpr int32_t kNo = 1;

    explicit CBtlSurrenderYesNo(ovgl::IMemoryAllocator* allocator) : CYNWindow(allocator) {}
    void OnEvent(ViewEvent& event) override;

    int32_t m_answer = kPending;
};

// The battlefield's overview in the lower right of the battle screen, with the zoom, retreat and
// function-menu buttons under it; before the battle the war council shows it as its map with a
// back button.
class CBtlMiniMapWindow : public CBtlMoveWindow {
public:
    static constexpr int32_t kFrameImage = 2761;
    static constexpr int32_t kZoomInId = 0x20000;
    static constexpr int32_t kZoomOutId = 0x20001;
    static constexpr int32_t kRetreatId = 0x20002;
    static constexpr int32_t kMenuId = 0x20003;
    static constexpr int32_t kBackId = 0x20004;
    static constexpr int kMapSize = 192;
    static constexpr int kPointEffect = 53;
    static constexpr FieldPoint kMapPlace{44, 29};
    static constexpr int kAutomaticHeight = 224;
    static constexpr int32_t kSkipQuestion = 5282;
    static constexpr int32_t kSurrenderQuestion = 6205;
    enum Button : int { kZoomIn, kZoomOut, kCouncilZoomIn, kCouncilZoomOut, kRetreat, kMenu, kBack, kButtons };

    CBtlMiniMapWindow();
    ~CBtlMiniMapWindow() override;

    // 0 when the frame, the map or a button cannot be made.
    int Setup(const FieldPoint& position, ovgl::IMemoryAllocator* allocator);
    void ReleaseSprite() override;
    void SetVisible(int flag) override;
    void OnMouseMove(const InputMessage& message) override;
    void OnLButtonDown(const InputMessage& message) override;
    void OnLButtonUp(const InputMessage& message) override;
    void OnRButtonUp(const InputMessage& message) override;
    void OnEvent(ViewEvent& event) override;
    void Update(uint32_t frameTime) override;
    void SetWindowPriority(uint32_t priority) override;

    void OpenAsCouncilMap();
    void CloseCouncilMap();
    void HideBalloon();
    void SetButtonsEnabled(int flag);
    // Ends the surrender question: the popup and the message go, battle input comes back.
    void EndQuestion();
    void OnRetreatButton();
    // The online surrender question is up.
    int IsQuestionOpen() const { return m_question != nullptr && m_question->IsOpen() ? 1 : 0; }
    CBtlSurrenderYesNo* GetQuestion() { return m_question; }

    int IsBuilt() const { return m_allocator != nullptr ? 1 : 0; }
    int IsCouncilMap() const { return m_councilMap; }
    // A press on the map drags the view's frame over it.
    int IsDragging() const { return m_dragging; }
    // The battle let go of the left button elsewhere: no press or drag of the map goes on.
    void ClearPressMarks()
    {
        m_pressed = 0;
        m_dragging = 0;
    }
    CBtlButton* GetButton(int k) { return unsigned(k) < unsigned(kButtons) ? m_buttons[k] : nullptr; }
    // Screen points on the map, edges included.
    int IsPointOnMap(const FieldPoint& point) const;
    // The text a control's balloon shows; null for none.
    static const char* BalloonText(int32_t id);
    // The minimap place of a battle position: the field's 128 x 128 cells over the 192 pixels.
    static FieldPoint PositionToMap(const BattlePoint& position);
    static BattlePoint MapToPosition(const FieldPoint& mapPoint);
    // A map point changing hands flashes at its place on the map.
    void ShowPointEffect(const BattlePoint& position);
    const CImageSprite& MapSprite() const { return m_map; }
    // The battlefield's overview with its marks; built when the map has an overview picture, and
    // then shown in place of the plain drawn map.
    const MinimapView& View() const { return m_view; }
    bool ShowsOverview() const { return m_view.visible != 0; }

private:
    void DrawMap();
    void ShowBalloonOf(int32_t id);
    void JumpCamera(const FieldPoint& point);
    void AskSurrender();
    void PollQuestion();

    CImageSprite m_map;
    MinimapView m_view;
    int32_t m_pressed = 0;
    int32_t m_dragging = 0;
    CBtlButton* m_buttons[kButtons] = {};
    int32_t m_councilMap = 0;
    int32_t m_nonNormalMode = 0;
    int32_t m_automatic = 0;
    CBtlSurrenderYesNo* m_question = nullptr; // online matches only
};

CBtlMiniMapWindow* GetBattleMiniMapWindow();
// (W - mx - 260, H - my - 280), the command windows' margins.
FieldPoint GetMiniMapWindowPosition(int w, int h);
