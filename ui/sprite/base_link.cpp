/*
 * Links and unlinks nodes of circular doubly linked lists; both inserts detach the link through
 * Unlink first, so it sits in at most one list.
 */
#include "ui/sprite/base_link.h"

int CQorvuBaseLink::Unlink()
{
    // A free link is its own neighbour, so a repeated call changes nothing.
    m_previous->m_next = m_next;
    m_next->m_previous = m_previous;
    m_previous = this;
    m_next = this;
    m_owner = nullptr;
    return 1;
}

int CQorvuBaseLink::InsertBefore(CQorvuBaseLink* link, CQorvuBaseLink* reference, CQorvuBaseList* owner)
{
    if (link == nullptr || reference == nullptr || link == reference) {
        return 0;
    }
    // Before the reference's pointers are read, because unlinking an adjacent link changes them.
    link->Unlink();
    link->m_next = reference;
    link->m_previous = reference->m_previous;
    reference->m_previous->m_next = link;
    reference->m_previous = link;
    link->m_owner = owner;
    return 1;
}

int CQorvuBaseLink::InsertAfter(CQorvuBaseLink* link, CQorvuBaseLink* reference, CQorvuBaseList* owner)
{
    if (link == nullptr || reference == nullptr || link == reference) {
        return 0;
    }
    link->Unlink();
    link->m_previous = reference;
    link->m_next = reference->m_next;
    reference->m_next->m_previous = link;
    reference->m_next = link;
    link->m_owner = owner;
    return 1;
}
