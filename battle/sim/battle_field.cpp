#include "battle/sim/battle_field.h"

namespace {

constexpr int32_t kUnit = 1024;
// The field covers battle units 3,200 to 9,600 on both axes.
constexpr int32_t kFieldCentre = 6400 * kUnit;
constexpr int32_t kHeadquartersOffset = 2600 * kUnit;
constexpr int32_t kHeadquartersHalf = 100 * kUnit;

BattleField s_plain;
BattleField* s_field = nullptr;

int32_t Abs(int32_t v)
{
    return v < 0 ? -v : v;
}

} // namespace

bool CBattleHeadquartersPost::Contains(BattlePoint p) const
{
    return Abs(p.x - m_centre.x) <= m_halfSize && Abs(p.y - m_centre.y) <= m_halfSize;
}

CBattleHeadquartersPost* BattleField::GetHeadquartersObject(int side)
{
    return unsigned(side) < 2u ? &m_headquarters[side] : nullptr;
}

BattlePoint BattleField::GetPlacement(int side, int n) const
{
    // Two ranks of five in front of the headquarters.
    const int32_t dir = side == 0 ? 1 : -1;
    const int32_t x = kFieldCentre - dir * (kHeadquartersOffset - (300 + 250 * (n / 5)) * kUnit);
    const int32_t y = kFieldCentre + ((n % 5) - 2) * 220 * kUnit;
    return {x, y};
}

BattlePoint BattleField::GetFacing(int side, int n) const
{
    BattlePoint p = GetPlacement(side, n);
    p.x += (side == 0 ? 1 : -1) * 500 * kUnit;
    return p;
}

uint32_t BattleField::GetCellFlags(BattlePoint) const
{
    return 0;
}

int BattleField::GetTerrainKind(BattlePoint) const
{
    return 1;
}

bool BattleField::IsBlocked(BattlePoint p) const
{
    const int32_t lo = 3200 * kUnit;
    const int32_t hi = 9600 * kUnit;
    return p.x < lo || p.x >= hi || p.y < lo || p.y >= hi;
}

void BattleField::SetUpPlain()
{
    m_headquarters[0].Set(0, {kFieldCentre - kHeadquartersOffset, kFieldCentre}, kHeadquartersHalf);
    m_headquarters[1].Set(1, {kFieldCentre + kHeadquartersOffset, kFieldCentre}, kHeadquartersHalf);
}

BattleField& GetBattleField()
{
    if (s_field != nullptr) {
        return *s_field;
    }
    s_plain.SetUpPlain();
    return s_plain;
}

void InstallBattleField(BattleField* field)
{
    s_field = field;
}
