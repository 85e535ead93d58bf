#pragma once

#include <cstdint>

#include "info/pick_state.h"
#include "strategy/commands/shobatsu.h"
#include "ui/widget/command_dialog.h"

class CGroupButton;
class CImageListCtrl;
class CParamView2;
class CQorvuNarButton;
class CQorvuStrNarButton;
class CView;
namespace ovgl {
class IMemoryAllocator;
}

// The dialog in which the player chooses captives to release or execute, or subordinates to banish
// or execute. The persons of the current tab are listed as portraits that each click selects or
// clears, or chosen through the officer list; the dialog edits its own order and the caller
// carries it out.
class CShobatsuCmdDialog : public CStrategyBaseCmdDialog2 {
public:
    static constexpr int kTabCaptives = 0;
    static constexpr int kTabSubordinates = 1;
    static constexpr int kListRows = 12;
    static constexpr int kViewCount = 5;
    enum : int32_t { kCaptiveTabId = 1, kSubordinateTabId = 2, kSelectId = 3 };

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
    // The select button: the tab's persons in the officer list, any number of them.
    void PickFromList();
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
    int32_t m_okGroup = -1;          // the image group OK shows
    int32_t m_previewTrends[2] = {}; // after execution, after release: 2 higher, 1 lower, 0 the same
    bool m_selected[kShobatsuCapacity] = {};

    CQorvuStrNarButton* m_tabButtons[2] = {};
    CGroupButton* m_tabGroup = nullptr; // the two tabs as one choice
    CQorvuNarButton* m_selectButton = nullptr;
    PickItem m_items[kShobatsuCapacity];
    CImageListCtrl* m_list = nullptr;
    CParamView2* m_views[kViewCount] = {};
    CParamView2* m_heading = nullptr; // the plate with the dialog's explanation

private:
    void RebuildTargets();
    void RefreshList();
    // The tab's persons as the list's items (none selected), and the list made anew over them.
    void FillItems();
    void MakeList();
    bool Finish(int mode, bool confirmed);
};

// The main screen's punishment from the city's force: the dialog, then the carry-out. 1 when an
// order was carried out.
int RunShobatsuCommand(CView* owner, ovgl::IMemoryAllocator* allocator, int city);
