#pragma once

#include <cstdint>

#include "info/image_list.h"

class CFontSprite;
class CParamView2;

// The online mode's card buttons and lists: card stacks beside the online list windows, a strip of
// large cards, the ranking's player plates and the customising scene's plate parts.
constexpr int kNetCardMargin = 20;
constexpr Size kNetNormalCard{144 + kNetCardMargin, 200 + kNetCardMargin};
constexpr Size kNetLargeCard{256 + kNetCardMargin, 360 + kNetCardMargin};

// One card (a user card, or a card of the master table drawn without experience), composed by the
// card drawing in its layout (1 normal, 3 large; any other has no content).
class CImageListNetUserCardBtn : public CImageListBtn {
public:
    CImageListNetUserCardBtn(ovgl::IMemoryAllocator* allocator, const ImageListColumnSpec* first,
                             const ImageListColumnSpec* second, int width, int height, int layout);
    CQorvuSurface* GetPicture() override;
    void DrawContent(CQorvuSurface*) override {}
    void ComposeState(CQorvuSurface* content, int down) override;
    int InsetsPicture() const override { return 0; }
    int HasFrame() const override { return 0; }
    void ReleaseSprite() override;

    // The card drawn and its experience; -1 for no card.
    static int CardOf(const CObject* object, uint32_t* experience);

    int32_t m_layout = 1;
};

// A player's plate from a ranking entry, with the medal of the rank, the rank's place text and the
// fame bar; only the part below the plate's head takes the pointer.
class CImageListRecordCardBtn : public CImageListBtn {
public:
    static constexpr int kHeadHeight = 74;
    using CImageListBtn::CImageListBtn;
    ~CImageListRecordCardBtn() override;
    void Create(int32_t id, uint32_t priority, const Rect& rect, CView* parent) override;
    void SetItem(PickItem* item) override;
    CQorvuSurface* GetPicture() override { return nullptr; }
    void DrawContent(CQorvuSurface* surface) override;
    void ComposeState(CQorvuSurface* content, int down) override;
    void DrawOverlay(CQorvuSurface* surface) override;
    int InsetsPicture() const override { return 0; }
    void SetTint(uint32_t tint) override;
    void OnMouseMove(const InputMessage& message) override;
    void OnLButtonDown(const InputMessage& message) override;
    void OnLButtonUp(const InputMessage& message) override;
    void OnLButtonDblClk(const InputMessage& message) override;
    void ReleaseSprite() override;

    // The medal picture of a rank (compared unsigned: a negative rank takes the last one).
    static int MedalOf(int32_t rank);
    // The place text of a rank ("%d位"; empty for ranks 1 to 3) and the font it is drawn in.
    static void PlaceText(int32_t rank, char* out, int bytes, int* font);
    // Whether a client point lies where the button takes the pointer.
    bool InHitArea(int32_t x, int32_t y) const;

    CParamView2* m_fame = nullptr;
    int32_t m_headHeight = kHeadHeight;

protected:
    // State surface s cleared for a new composition; null when it could not be made.
    CQorvuSurface* ClearedState(int s);
};

// A plate part of the player with its name over it; the head of 38 pixels takes no pointer.
class CImageListRecordCardPartsBtn : public CImageListRecordCardBtn {
public:
    CImageListRecordCardPartsBtn(ovgl::IMemoryAllocator* allocator, const ImageListColumnSpec* first,
                                 const ImageListColumnSpec* second, int ownerA, int ownerB, int width, int height);
    ~CImageListRecordCardPartsBtn() override;
    void Create(int32_t id, uint32_t priority, const Rect& rect, CView* parent) override;
    void SetItem(PickItem* item) override { CImageListBtn::SetItem(item); }
    void DrawContent(CQorvuSurface* surface) override;
    void ComposeState(CQorvuSurface* content, int down) override;
    void DrawOverlay(CQorvuSurface* surface) override;
    void ReleaseSprite() override;
    void SetVariant(int variant);
    // An avatar or plate is drawn over this background part; -1 for none.
    void SetPartsBackground(int partId);

    int32_t m_ownerA = 0;
    int32_t m_ownerB = 0;
    int32_t m_variant = 0;
    int32_t m_background = -1;
    CFontSprite* m_name = nullptr;

private:
    void UnderlayBackground(CQorvuSurface* surface, int partsIndex);
};

// The stacks of the online list windows: master cards (image panel kind 5) and user cards (6).
class CLappedImageNetCardList : public CLappedImageList {
public:
    CLappedImageNetCardList(uint32_t priority, const Rect& rect, int count, int capacity, PickItem* items,
                            int selectionMode, CView* parent, ovgl::IMemoryAllocator* allocator);
    ~CLappedImageNetCardList() override;
    void CreateButton(int i) override;
    int GetStackOffset(int w) const override { return 10 * w / kNetNormalCard.w - 2; }
};

class CLappedImageNetUserCardList : public CLappedImageNetCardList {
public:
    CLappedImageNetUserCardList(uint32_t priority, const Rect& rect, int count, PickItem* items, int selectionMode,
                                CView* parent, ovgl::IMemoryAllocator* allocator);
    int GetStackOffset(int w) const override { return 10 * w / kNetNormalCard.w - 4; }
};

// The horizontal card strips, four visible.
class CNetUserCardImageListCtrl : public CImageListCtrl {
public:
    CNetUserCardImageListCtrl(uint32_t priority, const FieldPoint& position, PickItem* items,
                              const ImageListColumnSpec& first, const ImageListColumnSpec& second, CView* parent,
                              ovgl::IMemoryAllocator* allocator, int margin, int topInset);
    ~CNetUserCardImageListCtrl() override;
    void CreateButton(int i) override;
};

class CRecordCardImageListCtrl : public CImageListCtrl {
public:
    CRecordCardImageListCtrl(uint32_t priority, const FieldPoint& position, int count, PickItem* items,
                             const ImageListColumnSpec& first, const ImageListColumnSpec& second, CView* parent,
                             ovgl::IMemoryAllocator* allocator, int margin, int topInset);
    ~CRecordCardImageListCtrl() override;
    void CreateButton(int i) override;
};

class CRecordCardPartsImageListCtrl : public CImageListCtrl {
public:
    CRecordCardPartsImageListCtrl(int ownerA, int ownerB, int variant, uint32_t priority, const FieldPoint& position,
                                  int count, PickItem* items, const ImageListColumnSpec& first,
                                  const ImageListColumnSpec& second, CView* parent, ovgl::IMemoryAllocator* allocator,
                                  int margin, int topInset);
    ~CRecordCardPartsImageListCtrl() override;
    void CreateButton(int i) override;
    void SetVisible(int flag) override;
    void SetInputEnabled(int flag) override;
    void SetVariant(int variant);
    // The background part the avatars and plates are drawn over, given to every button and redrawn.
    void SetPartsBackground(int partId);
    int32_t GetPartsBackground() const { return m_background; }

    int32_t m_ownerA = 0;
    int32_t m_ownerB = 0;
    int32_t m_variant = 0;
    int32_t m_background = -1;
};
