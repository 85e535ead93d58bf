#pragma once

#include <cstdint>

#include "info/details_base.h"

class CDistrict;
struct PickItem;

class CRenderDistrict : public CRenderScrollSpriteDIBase {
public:
    void RenderPage(CImageSprite* page, const ScrollPageRecord& record) override;
};

// One corps on one page 基本: its commander, holdings, purse, policies and standing orders; the
// buttons 都市 and 武将 ask for the corps' cities and officers.
class CDetailsInfoDistrict : public CDetailsInfoBase {
public:
    static constexpr int kDialogId = 29;
    static constexpr int kValueCount = 28;
    static constexpr int kFirstOrder = 16; // policies, targets and standing orders to the end
    static constexpr int kCitiesAction = 1;
    static constexpr int kOfficersAction = 2;
    static constexpr int kMinimapId = 0x1D;

    // The title plate, the commander's portrait, the force's colour mark and its frame.
    enum { kTitlePlate, kPortrait, kForceMark, kForceMarkFrame, kSpriteCount };

    ~CDetailsInfoDistrict() override;
    void SetVisible(int flag) override;
    int AttachSprites() override;
    int DetachSprites() override;
    void Open() override;
    CImageSprite* GetSprite(int n) const { return n >= 0 && n < kSpriteCount ? m_sprites[n] : nullptr; }

    void DrawCurrentObject() override;
    int GetPageCount() const override { return 1; }
    CRenderScrollSpriteDIBase* CreateRenderer() override;
    bool SetCurrentObject(CObject* object) override;
    CObject* GetCurrentObject() const override;

    void SetCurrentId(int id) override { SetCurrentCorps(id); }
    void SetCurrentCorps(int corpsId);

private:
    void FreeParts();

    CImageSprite* m_sprites[kSpriteCount] = {};
    CFontSprite* m_title = nullptr;
    int32_t m_corpsId = -1;
    CDistrict* m_corps = nullptr;
};

// The corps details over the pick list, opened on the corps of corpsId; as OpenCityDetails.
int32_t OpenCorpsDetails(ovgl::IMemoryAllocator* allocator, PickItem* items, int count, CView* owner, int corpsId,
                         int frameStyle, int32_t* cancelled, int32_t* exitAction);
