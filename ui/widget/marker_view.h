#pragma once

#include <cstdint>

#include "blit/rect.h"
#include "ui/view/view.h"

namespace ovgl {
class IMemoryAllocator;
}

class CFontSprite;
class CQorvuSurface;

// Mark styles are the bytes "!" to "+"; style s draws the nine pictures from 497 + 9 (s - 33) of image set s.
constexpr int kFirstMarkStyle = 33;
constexpr int kLastMarkStyle = 43;
constexpr int kLastMarkBoxStyle = 42;  // DrawMarkerBox does not know "+"
constexpr int kDarkTextMarkStyle = 42; // "*": the only style with text colour 9

// A small labelled tag: a stretchable frame in a mark style with a short centred text; hovering it may show
// the balloon with the details of a skill, a technology or a city.
class CMarkerView : public CView {
public:
    static constexpr int kTextBytes = 128;
    enum BalloonKind : int32_t { kNoBalloon = 0, kSkillBalloon = 1, kTechnologyBalloon = 2, kCityBalloon = 3 };

    CMarkerView();
    ~CMarkerView() override;

    void Create(const Rect& rect, ovgl::IMemoryAllocator* allocator, int32_t id, uint32_t priority, int style,
                CView* parent);
    // At most 127 bytes, cut before a character that would not fit whole.
    void SetText(const char* text);
    void SetTextColor(int colorId);
    void SetMarkStyle(int style);
    void SetBalloonSkill(int skillId);
    void SetBalloonCity(int cityId);
    void RenderTo(CQorvuSurface* target, int32_t offsetX, int32_t offsetY);

    void ReleaseSprite() override;
    void SetVisible(int flag) override;
    void SetAlpha(uint8_t alpha) override;
    void OnMouseLeave() override;
    void OnMouseMove(const InputMessage& message) override;
    int AttachSprites() override;
    int DetachSprites() override;

    CFontSprite* m_textSprite = nullptr;
    int32_t m_textColor = 0;
    char m_text[kTextBytes] = {};
    int32_t m_balloonKind = kNoBalloon;
    int32_t m_balloonSkillId = -1;
    int32_t m_balloonTechnologyId = -1;
    int32_t m_balloonCityId = -1;
    int32_t m_balloonOffsetX = 0;
    int32_t m_balloonOffsetY = 0;
    int32_t m_balloonSide = 0;
    ovgl::IMemoryAllocator* m_markerAllocator = nullptr;
    Rect m_createRect;
    uint32_t m_createPriority = 0;

private:
    void RedrawText();
    CQorvuSurface* m_frameSurface = nullptr;
};

// Text colour id of a mark style's text.
int MarkStyleTextColor(int style);
// The frame and the centred text straight into a surface; nothing for a null target or a style outside 33-42.
void DrawMarkerBox(CQorvuSurface* target, const char* text, int style, ovgl::IMemoryAllocator* allocator, int32_t x,
                   int32_t y, int32_t w, int32_t h);
