#pragma once

#include <cstdint>

#include "info/details_base.h"

class CFontSprite;
class CItem;
class CPerson;
struct PickItem;

class CRenderItem : public CRenderScrollSpriteDIBase {
public:
    void RenderPage(CImageSprite* page, const ScrollPageRecord& record) override;
};

// One treasure on one page 基本: its owner, kind, effect, skill and value, its description; no
// action buttons and the wide object list.
class CDetailsInfoItem : public CDetailsInfoBase {
public:
    static constexpr int kDialogId = 32;
    static constexpr int kValueCount = 7;
    static constexpr int kTextBytes = 256;

    ~CDetailsInfoItem() override;

    void SetVisible(int flag) override;
    int AttachSprites() override;
    int DetachSprites() override;
    void Open() override;

    void DrawCurrentObject() override;
    // The owner's portrait and name only while the item has an owner.
    void ShowCurrentPage() override;
    int GetPageCount() const override { return 1; }
    CRenderScrollSpriteDIBase* CreateRenderer() override;
    bool SetCurrentObject(CObject* object) override;
    CObject* GetCurrentObject() const override;
    void SetCurrentId(int id) override { SetCurrentItem(id); }

    void SetCurrentItem(int itemId);
    const char* GetDescription() const { return m_description; }
    const char* GetOwnerName() const { return m_ownerName; }

private:
    enum { kTitle, kDescriptionText, kOwnerName, kTextSpriteCount };
    void FreeSprites();
    void DrawItemPicture(const CItem* item);
    void DrawOwnerPortrait(const CPerson* owner);
    void DrawSpriteText(int index, const char* text, int alignment);

public:
    // The title plate, the item's picture and the owner's portrait with his name plate.
    enum { kTitlePlate, kItemPicture, kOwnerPortrait, kPictureCount };
    CImageSprite* GetPicture(int n) const { return n >= 0 && n < kPictureCount ? m_pictures[n] : nullptr; }

private:
    CImageSprite* m_pictures[kPictureCount] = {};
    CImageSprite* m_descriptionPanel = nullptr;
    CFontSprite* m_texts[kTextSpriteCount] = {};
    int32_t m_itemId = -1;
    CItem* m_item = nullptr;
    char m_description[kTextBytes] = {};
    char m_ownerName[64] = {};
};

// The name line: the name cut to 12 bytes and the reading to 24, each padded with blanks.
void FormatItemNameLine(const char* name, const char* reading, char* out, int outBytes);

// The item details over the pick list, opened on the item of itemId; hands back cancelled only.
int32_t OpenItemDetails(ovgl::IMemoryAllocator* allocator, PickItem* items, int count, int itemId, CView* owner,
                        int frameStyle, int32_t* cancelled);
