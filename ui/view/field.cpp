#include "ui/view/field.h"

void CField::Place(const Rect& rect)
{
    m_x = rect.x;
    m_y = rect.y;
    m_w = rect.w;
    m_h = rect.h;
}

void CField::Move(const FieldPoint& point)
{
    m_x = point.x;
    m_y = point.y;
}

void CField::Resize(const Size& size)
{
    m_w = size.w;
    m_h = size.h;
}

void CField::PlaceIfChanged(const Rect& rect)
{
    if (rect.x != m_x || rect.y != m_y || rect.w != m_w || rect.h != m_h) {
        Place(rect);
    }
}

FieldPoint GetAbsolutePosition(const CField* field)
{
    FieldPoint at;
    // A parent chain is a tree; the bound only keeps a mistaken cycle from hanging the frame.
    for (int depth = 0; field != nullptr && depth < 4096; ++depth) {
        at.x += field->m_x;
        at.y += field->m_y;
        field = field->m_parent;
    }
    return at;
}
