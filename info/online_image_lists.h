#pragma once

#include "info/image_list.h"

class CParamView2;
class CFontSprite;

// The online mode's picture lists: officer cards, players' record plates and plate parts.

// A user card (items are CNetUserCard): layout 1 normal (164 x 220), 3 large (276 x 380).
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

    int32_t m_layout = 1;
};

// A player's record plate (items are CNetRanking): the plate, the medal or rank and the fame.
class CImageListRecordCardBtn : public CImageListBtn {
public:
    static constexpr int kHitTop = 74;
    using CImageListBtn::CImageListBtn;
    ~CImageListRecordCardBtn() override;
    void Create(int32_t id, uint32_t priority, const Rect& rect, CView* parent) override;
    void SetItem(PickItem* item) override;
    CQorvuSurface* GetPicture() override { return nullptr; }
    void DrawContent(CQorvuSurface* surface) override;
    void ComposeState(CQorvuSurface* content, int down) override;
    void DrawOverlay(CQorvuSurface* surface) override;
    int InsetsPicture() const override { return 0; }
    int HasFrame() const override { return 0; }
    void OnEvent(ViewEvent& event) override;
    void OnMouseMove(const InputMessage& message) override;
    void OnLButtonDown(const InputMessage& message) override;
    void OnLButtonUp(const InputMessage& message) override;
    void OnLButtonDblClk(const InputMessage& message) override;
    void SetTint(uint32_t tint) override;

    CParamView2* m_fame = nullptr;
    // The medal picture and the rank text of rank r (the text empty for the three medals).
    static int MedalImage(int32_t rank);
};

// One plate part of the player (items are CNetParts) over the background part given by the variant.
class CImageListRecordCardPartsBtn : public CImageListBtn {
public:
    static constexpr int kHitTop = 38;
    CImageListRecordCardPartsBtn(ovgl::IMemoryAllocator* allocator, const ImageListColumnSpec* first,
                                 const ImageListColumnSpec* second, int32_t ownerA, int32_t ownerB, int width,
                                 int height);
    ~CImageListRecordCardPartsBtn() override;
    void Create(int32_t id, uint32_t priority, const Rect& rect, CView* parent) override;
    CQorvuSurface* GetPicture() override { return nullptr; }
    void DrawContent(CQorvuSurface* surface) override;
    void ComposeState(CQorvuSurface* content, int down) override;
    void DrawOverlay(CQorvuSurface* surface) override;
    int InsetsPicture() const override { return 0; }
    int HasFrame() const override { return 0; }
    void OnEvent(ViewEvent& event) override;
    void OnMouseMove(const InputMessage& message) override;
    void OnLButtonDown(const InputMessage& message) override;
    void OnLButtonUp(const InputMessage& message) override;
    void OnLButtonDblClk(const InputMessage& message) override;
    void SetTint(uint32_t tint) override;
    void SetVariant(int32_t variant);

    int32_t m_ownerA = 0, m_ownerB = 0;
    int32_t m_variant = 0;
    CFontSprite* m_name = nullptr;
};

// A strip of large cards; the item count is 0 until set.
class CNetUserCardImageListCtrl : public CImageListCtrl {
public:
    CNetUserCardImageListCtrl(uint32_t priority, const FieldPoint& position, PickItem* items,
                              const ImageListColumnSpec& first, const ImageListColumnSpec& second, CView* parent,
                              ovgl::IMemoryAllocator* allocator, int margin, int topInset);
    ~CNetUserCardImageListCtrl() override;
    void CreateButton(int i) override;
};

// The ranking's record plates, at most 100, always with a scroll bar.
class CRecordCardImageListCtrl : public CImageListCtrl {
public:
    CRecordCardImageListCtrl(uint32_t priority, const FieldPoint& position, int count, PickItem* items,
                             const ImageListColumnSpec& first, const ImageListColumnSpec& second, CView* parent,
                             ovgl::IMemoryAllocator* allocator, int margin, int topInset);
    ~CRecordCardImageListCtrl() override;
    void CreateButton(int i) override;
};

// The customizing scene's parts, at most 1000, each drawn over the background part (the variant).
class CRecordCardPartsImageListCtrl : public CImageListCtrl {
public:
    CRecordCardPartsImageListCtrl(int32_t ownerA, int32_t ownerB, int32_t variant, uint32_t priority,
                                  const FieldPoint& position, int count, PickItem* items,
                                  const ImageListColumnSpec& first, const ImageListColumnSpec& second, CView* parent,
                                  ovgl::IMemoryAllocator* allocator, int margin, int topInset);
    ~CRecordCardPartsImageListCtrl() override;
    void CreateButton(int i) override;
    void SetVisible(int flag) override;
    void SetInputEnabled(int flag) override;
    void SetVariant(int32_t variant);
    void SetPartsBackground(int32_t partId) { SetVariant(partId); }
    int32_t GetVariant() const { return m_variant; }

    int32_t m_ownerA = 0, m_ownerB = 0;
    int32_t m_variant = 0;
};
