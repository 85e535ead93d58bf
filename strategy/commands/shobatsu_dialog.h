#pragma once

#include <cstdint>

#include "strategy/commands/command_dialog.h"
#include "strategy/commands/shobatsu.h"

class CParamView2;
class CQorvuStrNarButton;
class CView;
namespace ovgl {
class IMemoryAllocator;
}

// The dialog in which the player chooses captives to release or execute, or subordinates to banish
// or execute. The persons of the current tab are listed as buttons that each click selects or
// clears; the dialog edits its own order and the caller carries it out.
class CShobatsuCmdDialog : public CStrategyBaseCmdDialog2 {
public:
    static constexpr int kTabCaptives = 0;
    static constexpr int kTabSubordinates = 1;
    static constexpr int kListRows = 12;
    static constexpr int kViewCount = 5;
    enum : int32_t { kCaptiveTabId = 1, kSubordinateTabId = 2, kFirstPersonId = 0x100 };

    CShobatsuCmdDialog() = default;
    ~CShobatsuCmdDialog() override;

    void Init(int city);
    int GetOrder(ShobatsuOrder* destination) const;

    // The list of the current tab; switching tabs clears the targets.
    void SetTab(int tab);
    const int* TabPersons() const { return m_tab == kTabCaptives ? m_captives : m_subordinates; }
    int TabCount() const { return m_tab == kTabCaptives ? m_captiveCount : m_subordinateCount; }
    // Selects or clears the tab's n-th person; the targets follow the list order.
    void TogglePerson(int n);
    bool IsPersonSelected(int n) const;
    // The fame after executing and after letting the targets go (released or banished).
    int FameAfterExecution() const;
    int FameAfterRelease() const;

    void SetVisible(int flag) override;
    void OnEvent(ViewEvent& event) override;
    int AttachSprites() override;
    int DetachSprites() override;
    void Open() override;
    void CreateButtons() override;
    void DestroyButtons() override;
    void UpdateControls();
    void EndOk() override;
    void OnButton3() override;

    ShobatsuOrder m_order{};
    int32_t m_city = -1;
    int32_t m_tab = kTabCaptives;
    int32_t m_captives[kShobatsuCapacity] = {};
    int32_t m_subordinates[kShobatsuCapacity] = {};
    int32_t m_captiveCount = 0;
    int32_t m_subordinateCount = 0;
    int32_t m_targets[kShobatsuCapacity] = {};
    int32_t m_targetCount = 0;
    bool m_selected[kShobatsuCapacity] = {};

    CQorvuStrNarButton* m_tabButtons[2] = {};
    CQorvuStrNarButton* m_personButtons[kListRows] = {};
    CParamView2* m_views[kViewCount] = {};

private:
    void RebuildTargets();
    void RefreshList();
    bool Finish(int mode, bool confirmed);
};

// The main screen's punishment from the city's force: the dialog, then the carry-out. 1 when an
// order was carried out.
int RunShobatsuCommand(CView* owner, ovgl::IMemoryAllocator* allocator, int city);
