#pragma once

#include <cstdint>

#include "blit/rect.h"

// The smallest positioned node of the screen: sprites and views derive from it. The four-argument
// forms only pack their arguments, so an override of Place, Move or Resize sees every placement.
class CField {
public:
    CField() = default;
    virtual ~CField() = default;
    CField(const CField&) = delete;
    CField& operator=(const CField&) = delete;

    virtual void SetParent(CField* parent) { m_parent = parent; }
    virtual void PlaceXYWH(int32_t x, int32_t y, int32_t w, int32_t h) { Place(Rect{x, y, w, h}); }
    virtual void Place(const Rect& rect);
    virtual void MoveXY(int32_t x, int32_t y) { Move(FieldPoint{x, y}); }
    virtual void Move(const FieldPoint& point);
    virtual void ResizeWH(int32_t w, int32_t h) { Resize(Size{w, h}); }
    virtual void Resize(const Size& size);

    // Place, only when the rectangle differs from the current one.
    void PlaceIfChanged(const Rect& rect);
    Rect GetRect() const { return Rect{m_x, m_y, m_w, m_h}; }
    CField* GetParent() const { return m_parent; }
    uint32_t GetPriority() const { return m_priority; }

    int32_t m_x = 0;
    int32_t m_y = 0;
    int32_t m_w = 0;
    int32_t m_h = 0;
    uint32_t m_priority = 0; // compared unsigned
    uint32_t m_flags = 0;    // meaning belongs to the derived class
    CField* m_parent = nullptr;
};

// Client coordinates of a node: its own position plus that of every parent; {0, 0} for null.
FieldPoint GetAbsolutePosition(const CField* field);
