/*
 * Answers questions about one officer and changes him by reading and writing bit fields in his
 * packed record. Affiliation is followed step by step: the record holds a district index, the
 * district gives the force, and the force gives the ruler. Whereabouts come from a single location
 * code, which the city, unit and army lookups decode by range. Kinship tests compare person ids in
 * which -1 means nobody, so they guard against two empty values matching. The rest resets, saves,
 * loads and copies records as raw bytes, so the field offsets used here must agree with the
 * accessors in the class.
 */
#include "world/person.h"

#include <cstring>

#include "platform/ring_string_buffer.h"
#include "platform/text_format.h"
#include "world/game_data.h"
#include "world/item_holders.h"
#include "world/progress_port.h"
#include "world/save_block.h"

namespace {

} // namespace

// The remainder folds differences of 150 or more back onto the circle, and a gap above 75 is
// measured the other way round. For 10 and 140 the difference is 130, so the result is 150 - 130 =
// 20.
int GetCompatibilityGap(int a, int b)
{
    int d = a - b;
    if (d < 0) {
        d = -d;
    }
    d %= 150;
    return d > 75 ? 150 - d : d;
}

bool CPerson::IsValid() const
{
    if (GetSurname()[0] == '\0' && GetGivenName()[0] == '\0') {
        return false;
    }
    const int id = GetId();
    // These ids also depend on the progress data, so a named record alone does not make them
    // valid.
    if (id >= 1150 && id <= 1164) {
        return GetProgressPort().IsSpecialOfficerUnlocked(id);
    }
    return true;
}

// The width includes the terminator. With width 5, a one-byte character followed by two two-byte
// ones keeps the first three bytes: the last pair would need index 4, which is reserved for the
// zero. A null text clears the field.
void CPerson::SetText(int offset, int width, const char* text)
{
    uint8_t* p = m_record + offset;
    int i = 0;
    // A text longer than the field is cut before a two-byte character that does not fit whole.
    while (i < width - 1 && text != nullptr && text[i] != '\0') {
        const bool pair = IsSjisLeadByte(uint8_t(text[i]));
        if (pair && (i + 1 >= width - 1 || text[i + 1] == '\0')) {
            break;
        }
        p[i] = uint8_t(text[i]);
        if (pair) {
            p[i + 1] = uint8_t(text[i + 1]);
            ++i;
        }
        ++i;
    }
    // Zeroing the whole tail both terminates the text and removes what a longer earlier text left
    // behind.
    for (; i < width; ++i) {
        p[i] = 0;
    }
}

const char* CPerson::GetFullName() const
{
    char* text = TakeScratchString(GetScratchRing());
    char part[26];
    // Names are read within their widths even if a record lacks a terminator.
    std::memcpy(part, m_record + 9, 5);
    part[5] = '\0';
    AppendTextN(CRingStringBuffer::kSlotSize, text, part);
    std::memcpy(part, m_record + 4, 5);
    part[5] = '\0';
    AppendTextN(CRingStringBuffer::kSlotSize, text, part);
    return text;
}

bool CPerson::HasSkill(int n) const
{
    // An out-of-range number is clamped, not rejected: 25 asks about skill 19 and -1 about skill
    // 0.
    const int skill = ClampRange(n, 0, 19);
    if (R().Word(19 + skill) != 0) {
        return true;
    }
    for (const uint16_t i : GetItemsHeldBy(GetId())) {
        if (GetItem(i)->GetSkill() == skill) {
            return true;
        }
    }
    return false;
}

uint32_t CPerson::GetSkillMask() const
{
    uint32_t mask = 0;
    for (int skill = 0; skill < 20; ++skill) {
        if (R().Word(19 + skill) != 0) {
            mask |= 1u << skill;
        }
    }
    for (const uint16_t i : GetItemsHeldBy(GetId())) {
        const int skill = GetItem(i)->GetSkill();
        // Items are range-checked here, not clamped, so an item whose skill number is outside 0-19
        // adds no bit and never causes an invalid shift.
        if (skill >= 0 && skill < 20) {
            mask |= 1u << skill;
        }
    }
    return mask;
}

// Moving a person to another district can therefore change his force without any force field being
// written. Without a district the result is -1.
int CPerson::GetForceIndex() const
{
    const CDistrict* district = GetDistrict(GetDistrictIndex());
    return district == nullptr ? -1 : district->GetForceIndex();
}

int CPerson::GetRulerId() const
{
    const CForce* force = GetForce(GetForceIndex());
    return force == nullptr ? -1 : force->GetRulerId();
}

bool CPerson::IsRuler() const
{
    const int ruler = GetRulerId();
    // The id is a signed field that can itself read as -1, so a missing ruler must be ruled out
    // before comparing.
    return ruler != -1 && ruler == GetId();
}

bool CPerson::IsDistrictCommander() const
{
    const CDistrict* district = GetDistrict(GetDistrictIndex());
    return district != nullptr && district->GetCommanderId() == GetId();
}

bool CPerson::IsCityGovernor() const
{
    const CCity* city = GetCity();
    return city != nullptr && city->GetGovernorId() == GetId();
}

bool CPerson::IsPlayerForceMember() const
{
    const CForce* force = GetForce(GetForceIndex());
    return force != nullptr && force->IsPlayer();
}

bool CPerson::IsPlayerDistrictMember() const
{
    const CDistrict* district = GetDistrict(GetDistrictIndex());
    const CForce* force = district == nullptr ? nullptr : GetForce(district->GetForceIndex());
    return force != nullptr && force->IsPlayer();
}

// The location code has separate ranges: below kCityCount it is a city index, 256-1555 an action
// unit plus 256, and 2048-2089 an army plus 2048. Code 300 is thus unit 44 and code 2050 is army
// 2.
bool CPerson::IsInCity() const
{
    const int loc = GetLocation();
    return loc >= 0 && loc < kCityCount;
}

bool CPerson::IsInActionUnit() const
{
    const int loc = GetLocation();
    return loc >= 256 && loc <= 1555;
}

bool CPerson::IsInArmy() const
{
    const int loc = GetLocation();
    return loc >= 2048 && loc <= 2089;
}

// Someone in a unit or army counts towards the city which that unit or army reports.
int CPerson::GetCityIndex() const
{
    const int loc = GetLocation();
    int city = -1;
    if (loc >= 0 && loc < kCityCount) {
        city = loc;
    } else if (loc >= 256 && loc <= 1555) {
        city = GetActionUnit()->GetCityIndex();
    } else if (loc >= 2048 && loc <= 2089) {
        const CGunzei* army = GetArmy();
        city = army == nullptr ? -1 : army->GetHomeCityIndex();
    }
    // The index taken from a unit or army is checked again, so callers get a valid city index or
    // -1.
    return (city >= 0 && city < kCityCount) ? city : -1;
}

CCity* CPerson::GetCity() const
{
    // The :: is needed because the member of the same name hides the global lookup.
    return ::GetCity(GetCityIndex());
}

CActionUnit* CPerson::GetActionUnit() const
{
    const int loc = GetLocation();
    return (loc >= 256 && loc <= 1555) ? ::GetActionUnit(loc - 256) : nullptr;
}

CGunzei* CPerson::GetArmy() const
{
    const int loc = GetLocation();
    return (loc >= 2048 && loc <= 2089) ? ::GetGunzei(loc - 2048) : nullptr;
}

bool CPerson::LikesPerson(int b) const
{
    // Unused slots hold -1, so without this test asking about nobody would match the first empty
    // slot.
    if (b == -1) {
        return false;
    }
    for (int i = 0; i < 5; ++i) {
        if (GetLikedId(i) == b) {
            return true;
        }
    }
    return false;
}

bool CPerson::DislikesPerson(int b) const
{
    if (b == -1) {
        return false;
    }
    for (int i = 0; i < 5; ++i) {
        if (GetDislikedId(i) == b) {
            return true;
        }
    }
    return false;
}

bool CPerson::IsChildOf(int b) const
{
    return b != -1 && (GetFatherId() == b || GetMotherId() == b);
}

bool CPerson::IsParentOrChildOf(int b) const
{
    const CPerson* other = ::GetPerson(b);
    if (other == nullptr) {
        return false;
    }
    return IsChildOf(b) || other->IsChildOf(GetId());
}

// Only the father counts here; IsSiblingOf also accepts a shared mother. Two unknown fathers do
// not make siblings.
bool CPerson::IsSiblingByFatherOf(int b) const
{
    const CPerson* other = ::GetPerson(b);
    return other != nullptr && GetFatherId() != -1 && GetFatherId() == other->GetFatherId();
}

bool CPerson::IsSiblingOf(int b) const
{
    const CPerson* other = ::GetPerson(b);
    if (other == nullptr) {
        return false;
    }
    return (GetFatherId() != -1 && GetFatherId() == other->GetFatherId()) ||
           (GetMotherId() != -1 && GetMotherId() == other->GetMotherId());
}

bool CPerson::IsSpouseOf(int b) const
{
    // Checking that the person exists first keeps an id with no record from matching a spouse
    // slot.
    if (::GetPerson(b) == nullptr) {
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        if (GetSpouseId(i) == b) {
            return true;
        }
    }
    return false;
}

// The field works as a group id, not as a link to b. If persons 40 and 77 both store 12, they are
// sworn brothers of each other.
bool CPerson::IsSwornBrotherOf(int b) const
{
    const CPerson* other = ::GetPerson(b);
    return other != nullptr && GetSwornBrotherId() != -1 && GetSwornBrotherId() == other->GetSwornBrotherId();
}

bool CPerson::IsBloodRelativeOf(int b) const
{
    const CPerson* other = ::GetPerson(b);
    return other != nullptr && GetBloodKinId() != -1 && GetBloodKinId() == other->GetBloodKinId();
}

bool CPerson::IsSameForceAs(int b) const
{
    const CPerson* other = ::GetPerson(b);
    if (other == nullptr) {
        return false;
    }
    const int f = GetForceIndex();
    // The range test keeps two people without a force, both at -1, from counting as allies.
    return f >= 0 && f < kForceCount && f == other->GetForceIndex();
}

// A null person gives 0, the same value as a perfect match, so callers that care must test for
// null themselves.
int CPerson::GetCompatibilityDistance(const CPerson* other) const
{
    return other == nullptr ? 0 : GetCompatibilityGap(GetCompatibility(), other->GetCompatibility());
}

bool CPerson::HasUnappearedChild() const
{
    const int id = GetId();
    for (int i = 0; i < kOfficerCount; ++i) {
        const CPerson* p = ::GetPerson(i);
        if (p->IsNotYetAppeared() && p->IsChildOf(id)) {
            return true;
        }
    }
    return false;
}

void CPerson::SetLocation(int code)
{
    uint32_t stored;
    if (code == -1) {
        // All 13 bits set read back as -1 through the signed getter. Other negative codes become
        // 0, which is city 0, and codes above 2304 are stored as 2304.
        stored = 0x1FFF;
    } else if (code <= 0) {
        stored = 0;
    } else {
        stored = uint32_t(code >= 2304 ? 2304 : code);
    }
    R().SetBits(58, 17, 13, stored);
}

// Returns the new total, not the change: 118 plus 5 stores and returns 120. The upper limit also
// fits the signed byte that GetGrowth reads.
int CPerson::AddGrowth(int kind, int delta)
{
    const int v = ClampRange(GetGrowth(kind) + delta, 0, 120);
    R().SetByte(244 + kind, uint8_t(v));
    return v;
}

void CPerson::ClearNewOfficer()
{
    const int id = GetId();
    if (id < 1000 || id > 1149) {
        return;
    }
    SetGivenName("");
    SetSurname("");
    SetNameReading("");
    SetCourtesyName("");
    SetCourtesyNameReading("");
    SetFaceId(1200);
    SetSex(0);
    SetSenseOfDuty(4);
    SetVoiceType(0);
    SetBravery(3);
    SetStatusField(kStatusDead);
    SetCompatibility(0);
    // Bytes 68-71 are the four base abilities, leadership to politics.
    for (int k = 0; k < 4; ++k) {
        R().SetByte(68 + k, 70);
    }
    for (int n = 0; n < 20; ++n) {
        SetSkill(0, n);
    }
    SetHeikaIndex(0);
    SetTacticsIndex(0);
    SetBirthYear(170);
    SetDeathYearField(268);
    SetFatherId(-1);
    SetMotherId(-1);
    for (int i = 0; i < 3; ++i) {
        SetSpouseId(i, -1);
    }
    SetSwornBrotherId(-1);
    for (int i = 0; i < 5; ++i) {
        SetLikedId(i, -1);
        SetDislikedId(i, -1);
    }
    // Unlike the other relations this resets to the person's own id, because IsBloodRelativeOf
    // matches equal values and the slot thus starts a kin group of its own.
    SetBloodKinId(id);
    SetDistrictIndex(-1);
    SetLocation(-1);
    SetWorkHouseIndex(-1);
}

// The id is returned even when no unit record was found, so it does not show that anything was
// written.
int CPerson::SetupUnit(int troopKind, int troops)
{
    const int id = GetId();
    CButai* unit = GetButai(id);
    if (unit != nullptr) {
        unit->SetUnitType(ClampRange(troopKind, 0, 4));
        unit->SetTroops(ClampRange(troops, 0, 30000));
        unit->SetWounded(0);
        CRecordView(unit->GetRecord()).SetBits(1, 16, 8, 100);
    }
    return id;
}

// Blocks carry no id of their own here, so ReadNewOfficers must walk the same range in the same
// order. Writing stops at the first block that fails.
bool CPersonElement::WriteNewOfficers(ISaveBlockSink& out)
{
    for (int id = kFirstNewOfficer; id < kOfficerCount; ++id) {
        if (!out.WriteBlock(std::span<const uint8_t>(RecordBytes(id), kPersonRecordBytes))) {
            return false;
        }
    }
    return true;
}

// Records are overwritten as they arrive. On failure the slots already read keep the loaded data
// and the later ones are untouched.
bool CPersonElement::ReadNewOfficers(ISaveBlockSource& in)
{
    for (int id = kFirstNewOfficer; id < kOfficerCount; ++id) {
        if (!in.ReadBlock(std::span<uint8_t>(RecordBytes(id), kPersonRecordBytes))) {
            return false;
        }
    }
    return true;
}

namespace {

struct NameFieldPlace {
    int offset;
    int bytes;
};
// Indexed by NameField, so the rows must stay in the order of that enum and match the offsets and
// widths passed to SetText.
constexpr NameFieldPlace kNameFields[] = {{4, 5}, {9, 5}, {14, 25}, {39, 5}, {44, 13}};

} // namespace

// Text written through this pointer bypasses SetText, so the writer must keep within
// GetNameFieldLength and add the terminator.
char* CPerson::GetNameFieldBuffer(NameField field) const
{
    return m_record != nullptr ? reinterpret_cast<char*>(m_record + kNameFields[int(field)].offset) : nullptr;
}

int CPerson::GetNameFieldLength(NameField field)
{
    return kNameFields[int(field)].bytes - 1;
}

void CPerson::CopyRecordTo(uint8_t* out) const
{
    if (m_record != nullptr && out != nullptr) {
        std::memcpy(out, m_record, kPersonRecordBytes);
    }
}

// The id in word 0 is copied too, so a target that should keep its own id needs SetId afterwards.
// Copying a record onto itself is skipped because memcpy does not allow overlapping ranges.
void CPerson::CopyRecordFrom(const uint8_t* in)
{
    if (m_record != nullptr && in != nullptr && in != m_record) {
        std::memcpy(m_record, in, kPersonRecordBytes);
    }
}
