#pragma once

#include <cstdint>

#include "info/details_base.h"

class CDIMinimapView;
class CDITechnologyView;
class CForce;
class CFontSprite;
class CImageSprite;
struct PickItem;

class CRenderForce : public CRenderScrollSpriteDIBase {
public:
    void RenderPage(CImageSprite* page, const ScrollPageRecord& record) override;
};

// One force on two pages: 基本 (ruler, purse, strategies, diplomacy with the player, the minimap) and
// 技法 (the research under way and the eighteen technology tiles). The five buttons ask for the
// force's corps, cities, officers, ranks and items.
class CDetailsInfoForce : public CDetailsInfoBase {
public:
    static constexpr int kDialogId = 28;
    static constexpr int kPage0Count = 28;
    static constexpr int kPage1First = 28;
    static constexpr int kValueCount = 34;
    static constexpr int kTileCount = 18;
    static constexpr int kLastTechnology = 21;
    enum Action { kCorpsAction, kCitiesAction, kOfficersAction, kRanksAction, kItemsAction };
    enum : int32_t {
        // From the base control id. Past the value views (ids 1 to 34): the corps' place 0x1D is
        // page-1 view 28's id here.
        kMinimapId = 1 + kValueCount,
        kFirstTile = 0x1300,
    };

    ~CDetailsInfoForce() override;

    void SetVisible(int flag) override;
    int AttachSprites() override;
    int DetachSprites() override;
    void Open() override;
    void OnEvent(ViewEvent& event) override;

    void DrawCurrentObject() override;
    void ShowCurrentPage() override;
    void ComposePageTransition() override;
    int GetPageCount() const override { return 2; }
    CRenderScrollSpriteDIBase* CreateRenderer() override;
    bool SetCurrentObject(CObject* object) override;
    CObject* GetCurrentObject() const override;
    void SetCurrentId(int id) override { SetCurrentForce(id); }

    void SetCurrentForce(int forceId);
    // The techniques view: opens on page 1 without the confirm button and the action buttons.
    void SetViewOnly(int startPage);

    const char* GetColumnValue(int view, int column) const;
    uint32_t GetForceTint() const { return m_tint; }
    const CDITechnologyView* GetTile(int t) const { return t >= 0 && t < kTileCount ? m_tiles[t] : nullptr; }

private:
    enum { kTitlePlate, kPortrait, kMark0, kMark1, kMarkFrame0, kMarkFrame1, kSeparator0, kSeparator1, kSpriteCount };
    void SetColumn(int view, int column, const char* text);
    void UpdateActionButtons();
    void BuildSprites();
    void FreeSprites();

    CImageSprite* m_sprites[kSpriteCount] = {};
    CFontSprite* m_title = nullptr;
    CDITechnologyView* m_tiles[kTileCount] = {};
    int32_t m_forceId = -1;
    CForce* m_force = nullptr;
    uint32_t m_tint = 0x40404040u;
    int32_t m_startPage = 0;
    // What the value views' columns show, beside the views, which hold only pictures.
    char m_columns[kValueCount][3][kValueTextBytes] = {};
};

// The force details over the pick list, opened on the force of forceId; as OpenCityDetails.
int32_t OpenForceDetails(ovgl::IMemoryAllocator* allocator, PickItem* items, int count, CView* owner, int forceId,
                         int frameStyle, int32_t* cancelled, int32_t* exitAction);
// The same dialog on page 技法, view-only; it hands back only the row.
int32_t OpenForceTechniques(ovgl::IMemoryAllocator* allocator, PickItem* items, int count, CView* owner, int forceId,
                            int frameStyle);
