#include "world/person_tables.h"

#include <algorithm>
#include <cstring>

#include "world/adjust_param.h"

int CTechnology::GetRequiredAbility(int level, int requirement) const
{
    const int base = unsigned(level) <= 4u ? GetAdjustParamValue(311 + level) : 0;
    return base + (requirement == 0 || requirement == 1 ? GetRequirementThreshold(requirement) : 0);
}

const char* CTechnology::GetText(int kind) const
{
    static constexpr int kOffsets[5] = {85, 106, 127, 148, 169};
    return unsigned(kind) <= 4u ? R().Text(kOffsets[kind]) : "";
}

void CPersonBiography::ClearText()
{
    std::fill(m_record + 4, m_record + 4 + 1001, uint8_t(0));
}

bool CTacticsElement::LoadFromOnline(const uint8_t* source, int count)
{
    if (count < 0 || count > 256 || (count > 0 && source == nullptr)) {
        LogTableRefusal("tactics", "online count " + std::to_string(count) + " out of 0-256, refused");
        return false;
    }
    for (int i = 0; i < count; ++i) {
        const uint8_t* e = source + size_t(i) * 60;
        uint8_t* bytes = RecordBytes(i);
        CRecordView r(bytes);
        r.SetBits(20, 0, 9, e[24]);
        r.SetBits(20, 9, 3, e[25]);
        r.SetBits(21, 0, 21, ReadLE32(e + 4));
        r.SetBits(22, 0, 21, ReadLE32(e + 8));
        r.SetBits(23, 0, 21, ReadLE32(e + 12));
        r.SetBits(23, 21, 8, e[27]);
        std::copy(e + 28, e + 39, bytes + 96);
        r.SetBits(27, 0, 20, ReadLE32(e + 16));
        r.SetBits(28, 0, 20, ReadLE32(e + 20));
        r.SetBits(28, 20, 2, e[39]);
        for (int s = 0; s < 5; ++s) {
            r.SetBits(28, 22 + s, 1, e[40 + s] != 0 ? 1 : 0);
        }
        r.SetBits(28, 27, 3, e[45]);
        bytes[136] = e[51] != 0 ? 1 : 0;
        r.SetBits(34, 8, 5, e[52]);
    }
    return SetCount(count);
}
