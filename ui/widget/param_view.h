#pragma once

#include <cstdint>

#include "blit/blit_types.h"
#include "blit/rect.h"
#include "ui/view/view.h"

namespace ovgl {
class IMemoryAllocator;
}

class CQorvuSprite;
class CQorvuSurface;
struct ListColumnDef;

// How a parameter view lays out its label and value cells.
struct ParamViewStyle {
    int32_t labelX = 0;
    int32_t labelWidth = 0; // 0 or less: no label
    int32_t labelAlign = 0; // 0 left, 1 right, 2 centred
    int32_t valueX = 0;
    int32_t valueWidth = 0; // 0 or less: no value
    int32_t valueAlign = 0;
    int32_t flags = 0;
};

struct ParamViewFlags {
    static constexpr int32_t kArrow = 0x01;       // value before, "→", value after
    static constexpr int32_t kSecondLook = 0x02;  // the other bar and column marker
    static constexpr int32_t kSlim = 0x04;        // three-piece bar, texts higher
    static constexpr int32_t kFramed = 0x08;      // nine-piece frame (over kSlim for the background)
    static constexpr int32_t kPlusColour = 0x10;  // "+..." in colour 2
    static constexpr int32_t kMinusColour = 0x20; // "-..." in colour 1
};

struct ParamColumnSpec {
    int32_t x = 0;
    int32_t width = 0;
    int32_t align = 0;
    int32_t marker = 0;
};

// The one-row label-and-value bar: a background, a label cell, a value cell (or a before and after pair
// with an arrow between them) and up to 16 column cells, each its own surface and sprite.
class CParamView2 : public CView {
public:
    static constexpr int kPartCount = 21;
    static constexpr int kColumnCount = 16;
    static constexpr int kBackground = 0;
    static constexpr int kLabel = 1;
    static constexpr int kValue = 2;
    static constexpr int kArrowPart = 3;
    static constexpr int kValueAfter = 4;
    static constexpr int kFirstColumn = 5;
    static constexpr int32_t kCellHeight = 36;

    CParamView2();
    ~CParamView2() override;

    void Create(const Rect& rect, ovgl::IMemoryAllocator* allocator, int32_t id, uint32_t priority,
                const ParamViewStyle& style, CView* parent);
    // Nothing above 16 columns, for none, or before Create.
    void CreateColumns(const ParamColumnSpec* specs, int count);
    void DrawColumnMarkers();

    // Each does nothing for a missing part; a null text clears the part.
    void SetLabelText(const char* text);
    void SetValueText(const char* text);
    void SetValueInt(int value);
    void SetValuePair(const char* before, const char* after);
    void SetValuePairInt(int before, int after);
    // A list column's title as the label; its text function's text for the object as the value
    // (a column without one clears the value). A null record changes nothing.
    void SetLabelFromRecord(const ListColumnDef* record);
    void SetValueFormatted(const ListColumnDef* record, const void* object);
    void SetColumnText(int column, const char* text);
    void SetColumnInt(int column, int value);
    void RenderTo(CQorvuSurface* target, BlitOp op, FieldPoint offset);

    void ReleaseSprite() override;
    void SetVisible(int flag) override;
    void SetAlpha(uint8_t alpha) override;

    CQorvuSprite* m_partSprite[kPartCount] = {};
    CQorvuSurface* m_partSurface[kPartCount] = {};
    int32_t m_partTextColor[kPartCount] = {};
    int32_t m_partAlign[kPartCount] = {};
    int32_t m_partX[kPartCount] = {};
    int32_t m_partWidth[kPartCount] = {};
    int32_t m_columnMarker[kColumnCount] = {};
    ParamViewStyle m_paramStyle;
    ovgl::IMemoryAllocator* m_partAllocator = nullptr;
    int32_t m_arrowWidth = 20;
    int32_t m_textY = 8;
    Rect m_createRect;
    uint32_t m_createPriority = 0;

private:
    void CreatePart(int index, int32_t x, int32_t w, int32_t h);
    CQorvuSurface* NewPartSurface(int32_t w, int32_t h, bool alpha);
    void DrawPartText(int index, const char* text);
    void DrawBackground();
};
