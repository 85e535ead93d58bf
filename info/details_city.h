#pragma once

#include <cstdint>

#include "info/details_base.h"

class CCity;
class CFontSprite;
class CImageSprite;
class CMarkerView;
struct PickItem;

class CRenderCity : public CRenderScrollSpriteDIBase {
public:
    void RenderPage(CImageSprite* page, const ScrollPageRecord& record) override;
};

// One city on one page 基本: its values, the twelve facility slots, its feature and state marks, the
// governor's portrait, the emperor's badge, and the 武将 button that asks for the city's officers.
class CDetailsInfoCity : public CDetailsInfoBase {
public:
    static constexpr int kDialogId = 30;
    static constexpr int kValueCount = 31;
    static constexpr int kFirstFacility = 13;
    static constexpr int kOfficersAction = 2;
    // After the four status markers' ids 0x20-0x23, which the minimap must not share.
    static constexpr int kMinimapId = 0x24;

    static constexpr int kFirstMarkerId = 0x20;
    static constexpr int kMarkerCount = 4;
    enum { kTitlePlate, kPortrait, kEmperorBadge, kSpriteCount };

    CDetailsInfoCity() = default;
    ~CDetailsInfoCity() override;

    void OnEvent(ViewEvent& event) override;
    void SetVisible(int flag) override;
    int AttachSprites() override;
    void ShowCurrentPage() override;
    int DetachSprites() override;
    void Open() override;

    void DrawCurrentObject() override;
    int GetPageCount() const override { return 1; }
    CRenderScrollSpriteDIBase* CreateRenderer() override;
    bool SetCurrentObject(CObject* object) override;
    CObject* GetCurrentObject() const override;

    void SetCurrentId(int id) override { SetCurrentCity(id); }
    void SetCurrentCity(int cityId);
    CCity* GetCurrentCity() const { return m_city; }
    CMarkerView* GetMarker(int n) const { return n >= 0 && n < kMarkerCount ? m_markers[n] : nullptr; }
    CImageSprite* GetSprite(int n) const { return n >= 0 && n < kSpriteCount ? m_sprites[n] : nullptr; }
    // The emperor's balloon over his badge, or the balloon hidden, for a cursor at point (screen).
    void UpdateEmperorBalloon(const FieldPoint& point);

private:
    void FreeParts();

    int32_t m_cityId = -1;
    CCity* m_city = nullptr;
    CMarkerView* m_markers[kMarkerCount] = {};
    CImageSprite* m_sprites[kSpriteCount] = {};
    CFontSprite* m_title = nullptr;
};

// The name line of the details: the name cut to 4 bytes and the reading cut to 6, each padded with
// blanks, never splitting a double-byte character.
void FormatCityNameLine(const char* name, const char* reading, char* out, int outBytes);

// The city details over the pick list, opened on the city of cityId. The row selected at the end;
// cancelled and exitAction as the dialog ended.
int32_t OpenCityDetails(ovgl::IMemoryAllocator* allocator, PickItem* items, int count, CView* owner, int cityId,
                        int frameStyle, int32_t* cancelled, int32_t* exitAction);
