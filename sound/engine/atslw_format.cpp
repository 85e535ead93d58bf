/*
 * Checks the music program at the head of a piece and reads its records, in either of two layouts
 * told apart by the first four bytes. Check must succeed first: it keeps a view of the program and
 * its kind, and the record getters answer a default record unless that kind matches theirs. The
 * view does not own the bytes, so the caller's buffer must stay alive and in place while the
 * getters are used. FindSuccessor walks the checked node links to choose what follows a node for a
 * given branch key.
 */
#include "sound/engine/atslw_format.h"

#include <cstring>
#include <string>

#include "host/bytes.h"
#include "platform/err_log_file.h"

namespace {

// A stored 0xFFFFFFFF comes out as -1, which node links use for none.
int32_t ReadI32(const uint8_t* p)
{
    return int32_t(host::ReadLE32(p));
}

// Always false, so a check can log its reason and refuse in one statement.
bool Fail(const char* what)
{
    LogLine((std::string("sound: music program refused: ") + what + "\n").c_str());
    return false;
}

// A table of count records of size bytes at offset lies inside the program.
bool TableFits(uint64_t offset, uint64_t count, uint64_t size, uint64_t total)
{
    // The order matters: offset <= total keeps the subtraction from wrapping, and dividing instead
    // of multiplying cannot overflow. With 100 bytes left and records of 12, 8 records fit and 9
    // are refused.
    return offset >= kAtHeaderSize && offset <= total && count <= (total - offset) / size;
}

} // namespace

AtProgramKind CAtProgram::Sniff(std::span<const uint8_t> head)
{
    if (head.size() < 4) {
        return AtProgramKind::Plain;
    }
    if (std::memcmp(head.data(), "ATSP", 4) == 0) {
        return AtProgramKind::Atsp;
    }
    if (std::memcmp(head.data(), "ATSL", 4) == 0) {
        return AtProgramKind::Atsl;
    }
    return AtProgramKind::Plain;
}

// Answers 0 for a short or plain head, which Check then refuses as smaller than a header. The
// value is the raw stored word, not yet compared with anything.
uint32_t CAtProgram::GetProgramSize(std::span<const uint8_t> head)
{
    if (head.size() < kAtHeaderSize) {
        return 0;
    }
    switch (Sniff(head)) {
    case AtProgramKind::Atsp:
        return host::ReadLE32(head.data() + 40);
    case AtProgramKind::Atsl:
        return host::ReadLE32(head.data() + 32);
    default:
        return 0;
    }
}

bool CAtProgram::CheckStream(int64_t offset, int64_t size, uint64_t entryBytes) const
{
    // Negative values are refused before the casts, and comparing size with the remainder avoids
    // an overflowing sum. In an entry of 1000 bytes, offset 600 with size 400 passes and size 401
    // fails.
    return offset >= 0 && size > 0 && uint64_t(offset) <= entryBytes && uint64_t(size) <= entryBytes - uint64_t(offset);
}

bool CAtProgram::Check(std::span<const uint8_t> program, uint64_t entryBytes)
{
    // Dropping the old program first means a refused one leaves the record getters answering
    // defaults, not records of the previous piece.
    m_kind = AtProgramKind::Plain;
    m_program = {};
    if (program.size() < kAtHeaderSize) {
        return Fail("header cut short");
    }
    const uint8_t* h = program.data();
    const AtProgramKind kind = Sniff(program);
    const uint32_t headerSize = host::ReadLE32(h + 4);
    if (kind == AtProgramKind::Plain || headerSize > kAtHeaderSize || h[13] > 1) {
        return Fail("bad header");
    }
    const uint64_t total = GetProgramSize(program);
    // The stored size must fit both the bytes in hand and the whole entry; the buffer may hold
    // more, and the view is cut to the program.
    if (total < kAtHeaderSize || total > program.size() || total > entryBytes) {
        return Fail("program size outside the file");
    }
    m_program = program.first(size_t(total));
    if (kind == AtProgramKind::Atsp) {
        m_count = int(host::ReadLE32(h + 20));
        m_segments = int(host::ReadLE32(h + 24));
        m_nodeTable = host::ReadLE32(h + 32);
        m_segmentTable = host::ReadLE32(h + 36);
        // The raw words are tested because a large count could turn negative as an int. At least
        // one node is required, while zero segments pass.
        if (host::ReadLE32(h + 20) > 0xFFFF || host::ReadLE32(h + 24) > 0xFFFF || m_count < 1 ||
            !TableFits(m_nodeTable, uint64_t(m_count), kAtspNodeSize, total) ||
            !TableFits(m_segmentTable, uint64_t(m_segments), kAtspSegmentSize, total)) {
            m_program = {};
            return Fail("node or segment table outside the program");
        }
        // Set before the loops because GetNode and GetSegment answer defaults for any other kind,
        // so the checks would not see the real records.
        m_kind = kind;
        for (int i = 0; i < m_count; ++i) {
            const AtspNode n = GetNode(i);
            // -1 is a valid link meaning none. Links may still form loops, which is why the walks
            // below carry a guard.
            if (n.next < -1 || n.next >= m_count || n.alternative < -1 || n.alternative >= m_count) {
                m_kind = AtProgramKind::Plain;
                return Fail("node link outside the table");
            }
        }
        for (int i = 0; i < m_segments; ++i) {
            const AtspSegment s = GetSegment(i);
            if (!CheckStream(s.offset, s.size, entryBytes) || s.startLead < 0 || s.length < 0) {
                m_kind = AtProgramKind::Plain;
                return Fail("segment stream outside the file");
            }
        }
        return true;
    }
    m_count = int(host::ReadLE32(h + 20));
    m_entryTable = host::ReadLE32(h + 24);
    if (host::ReadLE32(h + 20) > 0xFFFF || !TableFits(m_entryTable, uint64_t(m_count), kAtslEntrySize, total)) {
        m_program = {};
        return Fail("entry table outside the program");
    }
    m_kind = kind;
    for (int i = 0; i < m_count; ++i) {
        const AtslEntry e = GetEntry(i);
        // An entry that loops must have a rate. The transition table's offset matters only when
        // there are transitions; its cast turns a negative offset into a huge one, and
        // GetTransition uses the same cast, so check and read agree.
        bool ok = CheckStream(e.offset, e.size, entryBytes) && e.startLead >= 0 && (e.loopLength == 0 || e.rate != 0) &&
                  (e.transitionCount == 0 ||
                   TableFits(uint32_t(e.transitionTable), e.transitionCount, kAtslTransitionSize, total));
        // Testing ok first keeps GetTransition from reading a table that has just failed, and
        // stops at the first bad transition.
        for (uint32_t t = 0; ok && t < e.transitionCount; ++t) {
            const AtslTransition tr = GetTransition(e, int(t));
            // Unlike a node link, a target has no value for none: it must name an entry.
            ok = tr.target >= 0 && tr.target < m_count &&
                 (tr.ruleCount == 0 || TableFits(uint32_t(tr.ruleTable), tr.ruleCount, kAtslRuleSize, total));
        }
        if (!ok) {
            m_kind = AtProgramKind::Plain;
            return Fail("entry, transition or rule outside the file");
        }
    }
    return true;
}

uint32_t CAtProgram::GetLeadTime() const
{
    if (m_program.empty()) {
        return kAtDefaultLeadTime;
    }
    // The two layouts keep this word at different places; a stored 0 selects the default.
    const uint32_t lead = host::ReadLE32(m_program.data() + (m_kind == AtProgramKind::Atsp ? 52 : 16));
    return lead != 0 ? lead : kAtDefaultLeadTime;
}

AtspNode CAtProgram::GetNode(int i) const
{
    AtspNode n;
    if (m_kind != AtProgramKind::Atsp || i < 0 || i >= m_count) {
        return n;
    }
    const uint8_t* p = m_program.data() + m_nodeTable + size_t(i) * kAtspNodeSize;
    n.key = uint16_t(host::ReadLE16(p));
    n.segment = uint16_t(host::ReadLE16(p + 2));
    n.next = ReadI32(p + 4);
    n.alternative = ReadI32(p + 8);
    return n;
}

AtspSegment CAtProgram::GetSegment(int i) const
{
    AtspSegment s;
    if (m_kind != AtProgramKind::Atsp || i < 0 || i >= m_segments) {
        return s;
    }
    const uint8_t* p = m_program.data() + m_segmentTable + size_t(i) * kAtspSegmentSize;
    s.offset = ReadI32(p);
    s.size = ReadI32(p + 4);
    s.startLead = ReadI32(p + 8);
    s.length = ReadI32(p + 12);
    return s;
}

AtslEntry CAtProgram::GetEntry(int i) const
{
    AtslEntry e;
    if (m_kind != AtProgramKind::Atsl || i < 0 || i >= m_count) {
        return e;
    }
    // The word at offset 16 of the record is not read.
    const uint8_t* p = m_program.data() + m_entryTable + size_t(i) * kAtslEntrySize;
    e.key = ReadI32(p);
    e.offset = ReadI32(p + 4);
    e.size = ReadI32(p + 8);
    e.rate = host::ReadLE32(p + 12);
    e.loopStart = host::ReadLE32(p + 20);
    e.loopLength = host::ReadLE32(p + 24);
    e.startLead = ReadI32(p + 28);
    e.transitionTable = ReadI32(p + 32);
    e.transitionCount = host::ReadLE32(p + 36);
    return e;
}

AtslTransition CAtProgram::GetTransition(const AtslEntry& entry, int i) const
{
    // The index is tested only against the entry's own count, so the entry must come from GetEntry
    // on this same program, whose tables Check has measured.
    AtslTransition t;
    if (m_kind != AtProgramKind::Atsl || i < 0 || uint32_t(i) >= entry.transitionCount) {
        return t;
    }
    const uint8_t* p = m_program.data() + uint32_t(entry.transitionTable) + size_t(i) * kAtslTransitionSize;
    t.target = ReadI32(p + 4);
    t.ruleTable = ReadI32(p + 8);
    t.ruleCount = host::ReadLE32(p + 12);
    return t;
}

AtslRule CAtProgram::GetRule(const AtslTransition& transition, int i) const
{
    AtslRule r;
    if (m_kind != AtProgramKind::Atsl || i < 0 || uint32_t(i) >= transition.ruleCount) {
        return r;
    }
    // As with transitions, the table offset is taken from the caller's record, which must come
    // from GetTransition on this program.
    const uint8_t* p = m_program.data() + uint32_t(transition.ruleTable) + size_t(i) * kAtslRuleSize;
    r.flags = host::ReadLE32(p);
    r.a = host::ReadLE32(p + 4);
    r.b = host::ReadLE32(p + 8);
    r.c = host::ReadLE32(p + 12);
    r.d = host::ReadLE32(p + 16);
    r.e = host::ReadLE32(p + 20);
    return r;
}

// One step from node n: its next; but when n's key is not the branch key, a node of n's
// alternative chain that has it (or, for a branch node with a next, that next).
int CAtProgram::StepNode(int n, uint16_t key) const
{
    // Say node 0 has key 1, next 1 and alternative 2, and node 2 has key 5 and next 7. Key 1 gives
    // 1. Key 5 gives 2, or 7 if node 2 is a branch node; if that branch node had no next, the
    // result would fall back to 1.
    const AtspNode node = GetNode(n);
    if (node.key != key) {
        int guard = m_count;
        // The guard ends an alternative chain that loops back on itself after at most m_count
        // nodes.
        for (int a = node.alternative; a >= 0 && guard-- > 0; a = GetNode(a).alternative) {
            const AtspNode alt = GetNode(a);
            if (alt.key != key) {
                continue;
            }
            if (!IsBranchNode(a)) {
                return a;
            }
            if (alt.next >= 0) {
                return alt.next;
            }
            // Only the first alternative with the key counts; later ones are not tried.
            break;
        }
    }
    return node.next;
}

// Answers the next node that is not a branch node, or -1 when the path ends, n is out of range or
// the program is of another kind.
int CAtProgram::FindSuccessor(int n, uint16_t key) const
{
    if (m_kind != AtProgramKind::Atsp || n < 0 || n >= m_count) {
        return -1;
    }
    int s = StepNode(n, key);
    // Branch nodes are passed through; a loop of them ends the search.
    for (int guard = m_count; s >= 0 && IsBranchNode(s); --guard) {
        // By now m_count + 1 branch nodes have been met, so one has repeated, and with a fixed key
        // the walk would never leave the loop.
        if (guard == 0) {
            return -1;
        }
        s = StepNode(s, key);
    }
    return s;
}
