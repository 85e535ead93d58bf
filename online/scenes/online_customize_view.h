#pragma once

#include <cstdint>

#include "info/pick_state.h"
#include "online/scenes/online_base_view.h"

class CImageSprite;
class CParamView2;
class CPullDownButton;
class CQorvuStrButton;
class CGroupButton;
class CNetUser;
class CRecordCardPartsImageListCtrl;

// The user plate's three parts (background, avatar, plate) chosen from the parts the player owns;
// backgrounds filtered by colour, avatars by kind. The preview follows every pick.
class COnlineSceneCustomizeView : public COnlineBaseView {
public:
    static constexpr int kTabs = 3, kColours = 8, kAvatarKinds = 5, kItems = 1000;
    enum Tab { kBackgroundTab = 0, kAvatarTab = 1, kPlateTab = 2 };
    // Offsets of the part ids in the user-plate record, for the checks that build one.
    static constexpr int kPlateField = 134, kBackgroundField = 136, kAvatarField = 138;

    struct TabBlock {
        CRecordCardPartsImageListCtrl* list = nullptr;
        CParamView2* filterLabel = nullptr;
        CParamView2* owned = nullptr;
        CGroupButton* colours = nullptr;
        CPullDownButton* kinds = nullptr;
        CQorvuStrButton* colourButtons[kColours] = {};
        int32_t listed = 0;
        int32_t ownedCount = 0;
        int32_t filter = 0;
        PickItem items[kItems];
    };

    COnlineSceneCustomizeView();
    ~COnlineSceneCustomizeView() override;

    void Open() override;
    void Close() override;
    void OnDecide() override;
    void OnBack() override;
    void Redraw() override;
    void OnEvent(ViewEvent& event) override;
    void Animate(float seconds) override;
    void SetVisible(int flag) override;
    int AttachSprites() override;
    int DetachSprites() override;

    virtual int LoadParts();
    virtual int SendCustomize(const uint8_t* block8);
    // The kind pull-down's answer (0-4, else nothing chosen); a test answers it.
    virtual int ChooseKindRow(const char* const* rows, const int* enabled, int count);

    int BuildPartsList(int tab, int initial);
    void RebuildPartsList(int tab);
    void BuildCustomizeTab(int tab);
    void ShowCustomizeTab();
    void ApplyPartsChoice();
    void RevertCustomize(int deselect);
    void ChooseAvatarKind();
    void DrawCustomizePreview();
    void UpdatePartsBackgrounds();
    int32_t Field(int tab) const;
    void SetField(int tab, int32_t partId);
    int ResetButtonId() const { return m_id + 2; }
    int TabButtonId(int tab) const { return m_id + 3 + tab; }
    int ColourButtonId(int colour) const { return m_id + 14 + colour; }
    int KindPullDownId() const { return m_id + 39; }

    CView* m_container = nullptr;
    CQorvuStrButton* m_reset = nullptr;
    CGroupButton* m_tabGroup = nullptr;
    CImageSprite* m_header = nullptr;
    CQorvuStrButton* m_tabButtons[kTabs] = {};
    CParamView2* m_partsLabel = nullptr;
    CImageSprite* m_preview = nullptr;
    CNetUser* m_user = nullptr;
    int32_t m_saved[kTabs] = {-1, -1, -1}; // background, avatar, plate on entering
    int32_t m_ownerWords[2] = {};
    int32_t m_tab = 0;
    TabBlock m_tabs[kTabs];
    int m_setsHeld = 0;
};
