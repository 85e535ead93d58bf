#pragma once

#include <cstdint>

#include "info/pick_state.h"
#include "online/scenes/online_base_view.h"

class CFontSprite;
class CIMEInput;
class CParamView2;
class CQorvuNarButton;
class CRecordCardImageListCtrl;

// The national ranking, a page of at most 100 ranks as record cards around a focus rank, with page
// buttons and a search by name that steps through the hits.
class COnlineSceneRankingView : public COnlineBaseView {
public:
    static constexpr int kButtons = 5;
    enum Button { kSearch = 0, kPrevious = 1, kNext = 2, kFirst = 3, kLast = 4 };
    static constexpr int kNameBytes = 12;

    COnlineSceneRankingView();
    ~COnlineSceneRankingView() override;

    void Open() override;
    void Close() override;
    void Redraw() override;
    void Animate(float seconds) override;
    void OnEvent(ViewEvent& event) override;
    void OnDecide() override;
    void OnBack() override;
    void SetVisible(int flag) override;
    int AttachSprites() override;
    int DetachSprites() override;

    // The service call and the no-hit message; a test replaces them.
    virtual int RequestRanking(const uint8_t* block152);
    virtual int IsCallPending();
    virtual void ShowNoHits();

    int LoadRankingPage(int32_t rank);
    void CollectRows();
    void MovePage(int button);
    void SearchByName();
    void OpenUserHome(int row);
    void UpdateButtons();
    int32_t CurrentPage() const;
    int32_t LastPage() const;
    int ButtonId(int n) const { return m_id + 2 + n; }

    CView* m_container = nullptr;
    CRecordCardImageListCtrl* m_list = nullptr;
    CIMEInput* m_nameField = nullptr;
    CQorvuNarButton* m_buttons[kButtons] = {};
    CParamView2* m_pageView = nullptr;
    CFontSprite* m_updateText = nullptr;
    int32_t m_searching = 0;
    uint32_t m_rowCount = 0;
    uint32_t m_total = 0;
    int32_t m_hit = 0;
    char m_name[kNameBytes + 1] = {};
    char m_lastName[kNameBytes + 1] = {};
    PickItem m_items[100];

private:
    void DrawUpdateText();
    void MakeList();
};

// Both kept for the next visit; the home scene sets them back to -1.
void ResetRankingPosition();
int32_t GetRankingFocusRank();
int32_t GetRankingListPosition();
