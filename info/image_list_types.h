#pragma once

#include "info/image_list.h"

class CForce;
class CPerson;

// The typed buttons: each supplies the content picture and the texts drawn over it.
class CImageListHouseDesignBtn : public CImageListBtn {
public:
    using CImageListBtn::CImageListBtn;
    CQorvuSurface* GetPicture() override;
    int InsetsPicture() const override { return 0; }
    void DrawOverlay(CQorvuSurface* surface) override;
    void ShowBalloon() override;
};

class CImageListCityBtn : public CImageListBtn {
public:
    using CImageListBtn::CImageListBtn;
    CQorvuSurface* GetPicture() override;
    int InsetsPicture() const override { return 0; }
    void DrawOverlay(CQorvuSurface* surface) override;
    void ShowBalloon() override;
};

class CImageListItemBtn : public CImageListBtn {
public:
    using CImageListBtn::CImageListBtn;
    CQorvuSurface* GetPicture() override;
    int InsetsPicture() const override { return 1; }
    void DrawOverlay(CQorvuSurface* surface) override;
    void ShowBalloon() override;
};

class CImageListPersonBtn : public CImageListBtn {
public:
    CImageListPersonBtn(ovgl::IMemoryAllocator* allocator, const ImageListColumnSpec* first,
                        const ImageListColumnSpec* second, int width, int height, int contentWidth, int contentHeight,
                        int faceKind, int markMode, Size farContent);
    CQorvuSurface* GetPicture() override;
    Size GetContentSize() const override;
    int InsetsPicture() const override { return 1; }
    void DrawOverlay(CQorvuSurface* surface) override;
    void ShowBalloon() override;
    // The mark of the mark mode (an image of set 97), or -1 for none.
    int PersonMarkImage(const CPerson& person) const;

    enum : int32_t { kMarkNone = 0, kMarkWorkPlace = 1, kMarkTreatment = 2, kMarkDiplomacy = 3 };
    int32_t m_faceKind = 0;
    int32_t m_markMode = 0;
    Size m_farContent;
    int32_t m_faceOverride = -1;
    int32_t m_farFaceKind = 1;

private:
    void DrawPersonValue(CQorvuSurface* surface, const CPerson& person, int column, bool enabled);
    void DrawSkillPlates(CQorvuSurface* surface, const CPerson& person, bool enabled);
};

// What an officer card's value plate shows for the column: a label (none for the name columns and
// the text-only column) and the value, each with its text style; no text for an unknown column.
struct PersonCardValue {
    const char* label = nullptr;
    int labelStyle = 0;
    const char* text = nullptr;
    int textStyle = 0;
};
PersonCardValue GetPersonCardValue(const CPerson& person, int column, bool enabled);
// The skills of the card's skill columns (at most two, until a column names no skill) and whether
// each plate is lit (an enabled card of an officer who has it); the count.
int GetPersonCardSkills(const CPerson& person, const ImageListColumnSpec& spec, bool enabled, int skills[2],
                        bool lit[2]);

// The diplomacy mark of an officer of force own on a card shown to force other, or -1.
int DiplomacyMarkImage(const CForce* own, const CForce* other);

// A force shown by its ruler's face; nothing drawn over it.
class CImageListForceBtn : public CImageListBtn {
public:
    CImageListForceBtn(ovgl::IMemoryAllocator* allocator, const ImageListColumnSpec* first,
                       const ImageListColumnSpec* second, int width, int height, int contentWidth, int contentHeight,
                       Size farContent);
    CQorvuSurface* GetPicture() override;
    Size GetContentSize() const override;
    int InsetsPicture() const override { return 1; }

    Size m_farContent;
};

// A battle unit shown by its leader's face; nothing drawn over it, as a force.
class CImageListUnitBtn : public CImageListForceBtn {
public:
    using CImageListForceBtn::CImageListForceBtn;
    CQorvuSurface* GetPicture() override;
};

// A secret strategy's card: its picture by kind, its name, period and description over it.
class CImageListHisakuBtn : public CImageListBtn {
public:
    using CImageListBtn::CImageListBtn;
    CQorvuSurface* GetPicture() override;
    int InsetsPicture() const override { return 1; }
    void DrawOverlay(CQorvuSurface* surface) override;
};

// Ready-made horizontal controls; each is built when its constructor returns.
class CPersonImageListCtrl : public CImageListCtrl {
public:
    CPersonImageListCtrl(uint32_t priority, const FieldPoint& position, int count, int capacity, PickItem* items,
                         int selectionMode, const ImageListColumnSpec& first, int visibleCount, int markMode,
                         CView* parent, ovgl::IMemoryAllocator* allocator, const ImageListColumnSpec* second);
    ~CPersonImageListCtrl() override;
    void CreateButton(int i) override;

    int32_t m_markMode = 0;
};

class CHouseDesignImageListCtrl : public CImageListCtrl {
public:
    CHouseDesignImageListCtrl(uint32_t priority, const FieldPoint& position, int count, PickItem* items,
                              const ImageListColumnSpec& first, const ImageListColumnSpec& second, CView* parent,
                              ovgl::IMemoryAllocator* allocator);
    ~CHouseDesignImageListCtrl() override;
    void CreateButton(int i) override;
};

class CCityImageListCtrl : public CImageListCtrl {
public:
    CCityImageListCtrl(uint32_t priority, const FieldPoint& position, int count, PickItem* items,
                       const ImageListColumnSpec& first, const ImageListColumnSpec& second, CView* parent,
                       ovgl::IMemoryAllocator* allocator);
    ~CCityImageListCtrl() override;
    void CreateButton(int i) override;
};

class CItemImageListCtrl : public CImageListCtrl {
public:
    CItemImageListCtrl(uint32_t priority, const FieldPoint& position, int count, PickItem* items, int selectionMode,
                       const ImageListColumnSpec& first, const ImageListColumnSpec& second, int visibleCount,
                       CView* parent, ovgl::IMemoryAllocator* allocator);
    ~CItemImageListCtrl() override;
    void CreateButton(int i) override;
};

// The overlapped stacks of the list windows' image panels: officers (5 cards) and items (7).
class CLappedImagePersonList : public CLappedImageList {
public:
    CLappedImagePersonList(uint32_t priority, const Rect& rect, int count, PickItem* items, int selectionMode,
                           CView* parent, ovgl::IMemoryAllocator* allocator);
    ~CLappedImagePersonList() override;
    void CreateButton(int i) override;
};

class CLappedImageUnitList : public CLappedImageList {
public:
    CLappedImageUnitList(uint32_t priority, const Rect& rect, int count, PickItem* items, int selectionMode,
                         CView* parent, ovgl::IMemoryAllocator* allocator);
    ~CLappedImageUnitList() override;
    void CreateButton(int i) override;
};

class CLappedImageItemList : public CLappedImageList {
public:
    CLappedImageItemList(uint32_t priority, const Rect& rect, int count, PickItem* items, int selectionMode,
                         CView* parent, ovgl::IMemoryAllocator* allocator);
    ~CLappedImageItemList() override;
    void CreateButton(int i) override;
};

class CLappedImageForceList : public CLappedImageList {
public:
    CLappedImageForceList(uint32_t priority, const Rect& rect, int count, PickItem* items, int selectionMode,
                          CView* parent, ovgl::IMemoryAllocator* allocator);
    ~CLappedImageForceList() override;
    void CreateButton(int i) override;
};

// Holds image sets 98 (the cards) and 50 (the separator) while it exists.
class CLappedImageHisakuList : public CLappedImageList {
public:
    CLappedImageHisakuList(uint32_t priority, const Rect& rect, int count, PickItem* items, int selectionMode,
                           CView* parent, ovgl::IMemoryAllocator* allocator);
    ~CLappedImageHisakuList() override;
    void CreateButton(int i) override;

    int m_heldSets = 0; // bit 0 the card set, bit 1 the separators
};
