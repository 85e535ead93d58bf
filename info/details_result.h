#pragma once

#include <cstdint>

#include "ui/widget/command_dialog.h"
#include "ui/widget/scroll_view.h"

namespace ovgl {
class IMemoryAllocator;
}
class CCity;
class CImageSprite;
class CObject;
class CParamView2;
class CQorvuSurface;
class CResult;
struct MessageRequest;

// One row of the facility results: the facility's city, its name and level, the posted officer and
// what it produced, under four headings.
class CRenderResult : public CRenderScrollSpriteBase {
public:
    ~CRenderResult() override;
    void RenderPage(CImageSprite* page, const ScrollPageRecord& record) override;
    void ResetPage(CImageSprite* page) override;
    void CreateRowSurface(ovgl::IMemoryAllocator* allocator);

    CQorvuSurface* m_rowSurface = nullptr;
    ovgl::IMemoryAllocator* m_rowAllocator = nullptr;
    CObject* const* m_objects = nullptr; // the owner's row objects
    int32_t m_setHeld = 0;
};

// A renderer's row surface back to its allocator, and its hold on the icon set dropped.
void ReleaseScrollRenderSurface(CRenderResult* renderer);

// What each facility of one city produced in the last month: a read-only list, no pages, no object
// list; the dialog's own buttons and the right mouse button end it.
class CDetailsInfoResult : public CStrategyBaseCmdDialog2 {
public:
    static constexpr int kDialogId = 26;
    static constexpr int kRowCapacity = 12;
    static constexpr int kHeadingCount = 4;
    enum : int32_t { kResultList = 0x1000 };

    ~CDetailsInfoResult() override;

    int AttachSprites() override;
    int DetachSprites() override;
    void Open() override;

    void SetCity(int index);
    int GetRowCount() const { return m_rowCount; }
    CResult* GetRowResult(int row) const;
    const CScrollView* GetList() const { return m_list; }

private:
    void FillRows();
    void FreeParts();

    CParamView2* m_headings[kHeadingCount] = {};
    CImageSprite* m_frame = nullptr;
    ScrollRowSource m_rowSource{};
    CScrollView* m_list = nullptr;
    CRenderResult* m_renderer = nullptr;
    ScrollRowRecord m_rows[kRowCapacity] = {};
    CObject* m_objects[kRowCapacity] = {};
    int32_t m_rowCount = 0;
    int32_t m_cityIndex = -1;
    CCity* m_city = nullptr;
};

// The outcome sentence of a result row ("" for none); lives until the next message text.
const char* GetResultOutcomeText(const CResult* result, MessageRequest* storage);

MessageRequest* MakeNumbersMessage(MessageRequest* request, int messageId, int a, int b, int c);
MessageRequest* MakeObjectNumbersMessage(MessageRequest* request, int messageId, CObject* object, int a, int b, int c);
MessageRequest* MakeGainMessage(MessageRequest* request, CObject* first, CObject* second, int a, int b);

// The results of the city of cityIndex, modal over owner.
void OpenFacilityResults(ovgl::IMemoryAllocator* allocator, CView* owner, int cityIndex);
