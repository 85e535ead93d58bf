#pragma once

class CQorvuBaseList;

// The link element of the intrusive circular lists: a free link points to itself both ways and
// has no owner; every list has a sentinel link that its head points to.
class CQorvuBaseLink {
public:
    CQorvuBaseLink() : m_previous(this), m_next(this) {}
    virtual ~CQorvuBaseLink() { Unlink(); }
    CQorvuBaseLink(const CQorvuBaseLink&) = delete;
    CQorvuBaseLink& operator=(const CQorvuBaseLink&) = delete;

    // Out of its list, pointing to itself, no owner. Returns 1.
    int Unlink();
    // Unlinks the link, then puts it next to the reference and records the owner; 0 for a null link.
    static int InsertBefore(CQorvuBaseLink* link, CQorvuBaseLink* reference, CQorvuBaseList* owner);
    static int InsertAfter(CQorvuBaseLink* link, CQorvuBaseLink* reference, CQorvuBaseList* owner);

    CQorvuBaseLink* GetPrevious() const { return m_previous; }
    CQorvuBaseLink* GetNext() const { return m_next; }
    CQorvuBaseList* GetOwner() const { return m_owner; }
    bool IsLinked() const { return m_next != this; }

private:
    CQorvuBaseLink* m_previous;
    CQorvuBaseLink* m_next;
    CQorvuBaseList* m_owner = nullptr;
};

class CQorvuBaseList {
public:
    CQorvuBaseList() = default;
    virtual ~CQorvuBaseList() = default;
    CQorvuBaseList(const CQorvuBaseList&) = delete;
    CQorvuBaseList& operator=(const CQorvuBaseList&) = delete;

    CQorvuBaseLink* GetHead() const { return m_head; }
    bool IsEmpty() const { return m_head == nullptr || m_head->GetNext() == m_head; }

protected:
    CQorvuBaseLink* m_head = nullptr; // the sentinel
};
