#pragma once

// Scratch strings: 128 slots of 256 bytes handed out in turn. A text stays valid until 127 further
// scratch strings have been taken; use it at once or copy it. Game thread only.
class CRingStringBuffer {
public:
    static constexpr int kSlotCount = 128;
    static constexpr int kSlotSize = 256;

    constexpr CRingStringBuffer() = default;
    virtual ~CRingStringBuffer() = default;

    // The next slot, emptied.
    char* Take();
    // Tests: back to slot 0.
    void Reset() { m_next = 0; }
    int GetNextIndex() const { return m_next; }
    char* GetSlot(int index) { return m_slots[index & (kSlotCount - 1)]; }

private:
    int m_next = 0;
    char m_slots[kSlotCount][kSlotSize] = {};
};

// The program's one ring.
CRingStringBuffer& GetScratchRing();

char* TakeScratchString(CRingStringBuffer& ring);
// Formats into a fresh slot with the system's formatter (at most 255 bytes, then the terminator).
char* FormatScratchString(CRingStringBuffer& ring, const char* format, ...);
