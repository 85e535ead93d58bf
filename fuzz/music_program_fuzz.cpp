// An interactive music file as the music player reads one: the program header and its tables
// checked, then every node, segment, entry, transition and rule read and every successor
// followed, so crafted counts, offsets or node links must be refused, never read outside.
#include "fuzz/fuzz_support.h"
#include "sound/engine/atslw_format.h"

std::vector<qv_fuzz::Bytes> qv_fuzz::Seeds()
{
    std::vector<Bytes> seeds;
    for (const char* path : {"SND/BGM/Battle/QORVU_BATTLE.atslw", "SND/BGM/Strategy/BGM32.atslw"}) {
        Bytes file = ReadFile(DataFolder() / path);
        if (!file.empty()) {
            seeds.push_back(std::move(file));
        }
    }
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> bytes(data, size);
    const uint32_t total = CAtProgram::GetProgramSize(bytes);
    if (total == 0 || total > size || total > 131072) {
        return 0; // the player refuses a program that does not fit its buffer
    }
    CAtProgram at;
    if (!at.Check(bytes.first(total), size)) {
        return 0;
    }
    uint32_t sum = at.GetLeadTime();
    if (at.GetKind() == AtProgramKind::Atsp) {
        for (int n = 0; n < at.GetNodeCount(); ++n) {
            for (uint16_t key = 0; key < 4; ++key) {
                const int s = at.FindSuccessor(n, key);
                if (s >= 0) {
                    const AtspSegment seg = at.GetSegment(at.GetNode(s).segment);
                    sum +=
                        uint32_t(data[size_t(seg.offset)]) + uint32_t(data[size_t(seg.offset) + size_t(seg.size) - 1]);
                }
            }
        }
    } else {
        for (int i = 0; i < at.GetEntryCount(); ++i) {
            const AtslEntry e = at.GetEntry(i);
            sum += data[size_t(e.offset)];
            for (uint32_t t = 0; t < e.transitionCount; ++t) {
                const AtslTransition tr = at.GetTransition(e, int(t));
                for (uint32_t r = 0; r < tr.ruleCount; ++r) {
                    sum += at.GetRule(tr, int(r)).flags;
                }
            }
        }
    }
    qv_fuzz::Keep(sum);
    return 0;
}
