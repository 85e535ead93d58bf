#pragma once

#include "ui/view/view.h"

// Mouse and touch input as press and release: the button holds the display manager's pressed-view
// role while the mouse button is down, shows its down state, plays its press or refusal sound,
// toggles or selects, repeats while held, and sends the click (event 2) on release over it.
// Subclasses play the sounds and draw the looks.
class CButton : public CView {
public:
    static constexpr int32_t kAutoRepeatTimerId = 0x20110512;
    static constexpr int32_t kHoldTimerId = 0x20120107;
    static constexpr int32_t kFirstRepeatMs = 333;
    static constexpr int32_t kRepeatMs = 120;
    static constexpr int32_t kHoldLookMs = 1000;

    CButton();
    // Gives back the pressed-view role and the hover role, and frees its timers.
    ~CButton() override;

    void SetInputEnabled(int flag) override;
    void OnMouseMove(const InputMessage& message) override;
    void OnLButtonDown(const InputMessage& message) override;
    void OnLButtonUp(const InputMessage& message) override;
    void ClickAtCursor() override;
    void OnLButtonDblClk(const InputMessage& message) override;
    void OnGestureNotify(const InputMessage& message) override;
    void OnEvent(ViewEvent& event) override;
    void OnTimer(int id, uint32_t periods) override;
    void Refresh() override;
    // -1 plays nothing; subclasses never get it.
    virtual void PlayButtonSound(int32_t soundId) = 0;
    virtual void ApplyStateLook(int down);

    // Toggle and group buttons: latched; plain buttons: pressed.
    int IsDown() const;
    bool IsPlain() const { return (m_flags & (ViewFlags::kToggle | ViewFlags::kGroupMember)) == 0; }
    void StartAutoRepeat();
    void StopAutoRepeat();
    void StartHoldTimer();
    void StopHoldTimer();

    CView* m_previousPressed = nullptr;
    int32_t m_pressSound = -1;
    int32_t m_refusedSound = -1;

protected:
    void TakePressedRole();
    void GivePressedRoleBack();
    bool AcceptsPressAt(const FieldPoint& point) const;
    // Plays the sound unless the one-shot mute is set; the mute is cleared either way.
    void PlayUnlessMuted(int32_t soundId);
};
