#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// The interactive music format (".atslw"), shared by the player and the data builder. An entry
// begins with a 64-byte header; its tables follow, and offsets are counted from the header.
//   "ATSP": a program of nodes. Header: 4 header size, 15 kind 3, 20 node count, 24 segment count,
//           32 node table, 36 segment table, 40 program size, 52 lead time (0 = 1000).
//           Node (12): u16 key, u16 segment (>= count: a branch node), i32 next, i32 alternative.
//           Segment (16): i32 offset of its Ogg stream from the entry, i32 size, i32 start lead ms,
//           i32 length ms.
//   "ATSL": a list of entries with transitions. Header: 4 header size, 15 kind 1, 16 lead time,
//           20 entry count, 24 entry table, 32 program size.
//           Entry (40): i32 key, i32 offset, i32 size, u32 rate, i32 unread, u32 loop start,
//           u32 loop length (frames), i32 start lead ms, i32 transition table, u32 transitions.
//           Transition (16): i32 unread, i32 target entry, i32 rule table, u32 rules.
//           Rule (28): u32 flags, u32 A, B, C, D, E, u32 unread.
// Anything else is a plain stream.

constexpr size_t kAtHeaderSize = 64;
constexpr size_t kAtspNodeSize = 12;
constexpr size_t kAtspSegmentSize = 16;
constexpr size_t kAtslEntrySize = 40;
constexpr size_t kAtslTransitionSize = 16;
constexpr size_t kAtslRuleSize = 28;
constexpr uint8_t kAtspKind = 3;
constexpr uint8_t kAtslKind = 1;
constexpr uint32_t kAtDefaultLeadTime = 1000;

// Rule flags.
constexpr uint32_t kAtRuleWindow = 0x100; // A..B is a window of positions; else B is a sync point
constexpr uint32_t kAtRuleFadeMode1 = 0x1000;
constexpr uint32_t kAtRuleFadeMode2 = 0x2000;

enum class AtProgramKind { Plain = 0, Atsp = 1, Atsl = 2 };

struct AtspNode {
    uint16_t key = 0;
    uint16_t segment = 0;
    int32_t next = -1;
    int32_t alternative = -1;
};

struct AtspSegment {
    int32_t offset = 0, size = 0, startLead = 0, length = 0;
};

struct AtslEntry {
    int32_t key = 0, offset = 0, size = 0;
    uint32_t rate = 0, loopStart = 0, loopLength = 0;
    int32_t startLead = 0;
    int32_t transitionTable = 0;
    uint32_t transitionCount = 0;
};

struct AtslTransition {
    int32_t target = 0;
    int32_t ruleTable = 0;
    uint32_t ruleCount = 0;
};

struct AtslRule {
    uint32_t flags = 0, a = 0, b = 0, c = 0, d = 0, e = 0;
};

// A program read whole into memory. The readers take the bytes at their offsets; Check makes sure
// every one of them lies inside the program and every stream inside the entry.
class CAtProgram {
public:
    // The kind of the bytes at an entry's start (Plain for anything that is not a program header).
    static AtProgramKind Sniff(std::span<const uint8_t> head);
    // The program size its header gives; 0 when the header is not a valid one.
    static uint32_t GetProgramSize(std::span<const uint8_t> head);

    // program: the header and its tables; entryBytes: the size of the whole entry (streams
    // included). false with a log line for counts, offsets, node links or streams outside them.
    bool Check(std::span<const uint8_t> program, uint64_t entryBytes);

    AtProgramKind GetKind() const { return m_kind; }
    uint32_t GetLeadTime() const;
    int GetNodeCount() const { return m_count; }
    int GetSegmentCount() const { return m_segments; }
    int GetEntryCount() const { return m_count; }
    AtspNode GetNode(int i) const;
    AtspSegment GetSegment(int i) const;
    bool IsBranchNode(int i) const { return GetNode(i).segment >= m_segments; }
    AtslEntry GetEntry(int i) const;
    AtslTransition GetTransition(const AtslEntry& entry, int i) const;
    AtslRule GetRule(const AtslTransition& transition, int i) const;

    // The node that plays after node n for the branch key; -1 when none.
    int FindSuccessor(int n, uint16_t key) const;

private:
    int StepNode(int n, uint16_t key) const;
    bool CheckStream(int64_t offset, int64_t size, uint64_t entryBytes) const;

    std::span<const uint8_t> m_program;
    AtProgramKind m_kind = AtProgramKind::Plain;
    int m_count = 0;
    int m_segments = 0;
    uint32_t m_nodeTable = 0, m_segmentTable = 0, m_entryTable = 0;
};
