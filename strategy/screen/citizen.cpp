/*
 * Moves townspeople over the road network frame by frame and projects them onto the screen. Setup
 * places a citizen on a node and, for walkers, selects the first state; Update then runs states
 * until one answers 0, turns the figure, fades the side-step memory and redraws. A walker's node
 * pointers are a window sliding along its route, alternating roads and points: a decide state
 * shifts the window, a from-state hands over the occupant slot, a move state walks by way of Move
 * and IsWalkable. Movement goes to m_newPosition, which UpdateSprite copies to m_position after
 * drawing.
 */
#include "strategy/screen/citizen.h"

#include <cstdlib>

#include "battle/sim/battle_math.h"
#include "strategy/screen/citizen_manager.h"
#include "strategy/screen/townspeople_sprites.h"
#include "ui/sprite/anime.h"
#include "ui/sprite/sprite_manager.h"
#include "ui/view/view_objects.h"
#include "world/random.h"

namespace {

// Milliseconds for which a turn to one side rules out a turn to the other; Update counts it down
// to 0.
constexpr int32_t kSideMemory = 1000;
constexpr int32_t kCos45 = 11585; // of 16384
constexpr int32_t kCityCellFirst = 64;
constexpr int32_t kCityCellLast = 192;
constexpr int kCitizenFilter = 1;

struct Pixel {
    int32_t x, y;
};

// The shift drops the fraction of a pixel, so ToMap(ToPixel(p)) gives the pixel's corner, not p
// itself.
Pixel ToPixel(RoadPoint p)
{
    return Pixel{p.x >> kMapUnitShift, p.y >> kMapUnitShift};
}

RoadPoint ToMap(Pixel p)
{
    return RoadPoint{p.x << kMapUnitShift, p.y << kMapUnitShift};
}

// The sign tells on which side of b the vector a lies; divided by the length of b it is the
// distance from b's line, which IsWalkable relies on.
int64_t Cross(Pixel a, Pixel b)
{
    return int64_t(a.x) * b.y - int64_t(a.y) * b.x;
}

Pixel Minus(Pixel a, Pixel b)
{
    return Pixel{a.x - b.x, a.y - b.y};
}

bool SamePixel(RoadPoint a, RoadPoint b)
{
    const Pixel p = ToPixel(a);
    const Pixel q = ToPixel(b);
    return p.x == q.x && p.y == q.y;
}

// A pixel vector scaled to length 16384; (0, 0) for a zero vector.
RoadPoint Normalise(Pixel v)
{
    // The squared length is narrowed to int, so vectors must stay shorter than 46341 pixels.
    // Worked: (30, 40) has length 50 and gives (9830, 13107).
    const int32_t length = IntSqrt(int(int64_t(v.x) * v.x + int64_t(v.y) * v.y));
    if (length == 0) {
        return RoadPoint{};
    }
    return RoadPoint{int32_t(int64_t(v.x) * kDirectionLength / length),
                     int32_t(int64_t(v.y) * kDirectionLength / length)};
}

int32_t LengthOf(Pixel v)
{
    return IntSqrt(int(int64_t(v.x) * v.x + int64_t(v.y) * v.y));
}

// The sign of h picks the side. With y growing downwards, (16384, 0) becomes (11585, 11585) for a
// negative h, down the picture, and (11585, -11585) otherwise. Turn90 uses the same sides.
RoadPoint Turn45(RoadPoint d, int32_t h)
{
    if (h < 0) {
        return RoadPoint{int32_t(int64_t(d.x - d.y) * kCos45 / 16384), int32_t(int64_t(d.x + d.y) * kCos45 / 16384)};
    }
    return RoadPoint{int32_t(int64_t(d.x + d.y) * kCos45 / 16384), int32_t(int64_t(d.y - d.x) * kCos45 / 16384)};
}

RoadPoint Turn90(RoadPoint d, int32_t h)
{
    return h < 0 ? RoadPoint{-d.y, d.x} : RoadPoint{d.y, -d.x};
}

CCitizenRoad* AsRoad(CCitizenBasePath* node)
{
    return dynamic_cast<CCitizenRoad*>(node);
}

CCitizenBasePoint* AsPoint(CCitizenBasePath* node)
{
    return dynamic_cast<CCitizenBasePoint*>(node);
}

// A trial position: steps map units along d, the fractions carried in 1/16384.
struct Trial {
    RoadPoint position;
    int32_t fractionX = 0;
    int32_t fractionY = 0;
};

// Computes where the citizen would stand without changing it, so Move can compare several
// directions and commit one.
Trial MakeTrial(const CCitizenBaseObj& c, RoadPoint d, int64_t steps)
{
    const int64_t fx = c.m_fractionX + steps * d.x;
    const int64_t fy = c.m_fractionY + steps * d.y;
    Trial t;
    t.position =
        RoadPoint{int32_t(c.m_position.x + fx / kDirectionLength), int32_t(c.m_position.y + fy / kDirectionLength)};
    // Quotient and remainder both truncate toward zero, so no movement is lost, and a carried
    // fraction may be negative. Worked: fraction 16000 and 3 steps of 9830 make 45490, which is 2
    // map units and 12722 carried.
    t.fractionX = int32_t(fx % kDirectionLength);
    t.fractionY = int32_t(fy % kDirectionLength);
    return t;
}

} // namespace

bool IsInsideCityBounds(RoadPoint point)
{
    const Pixel p = ToPixel(point);
    // Whole cells are compared and both limits are included: with 50-pixel cells, pixels 3200 to
    // 9649 are inside on each axis.
    const int32_t cx = p.x / kTerrainCellPixels;
    const int32_t cy = p.y / kTerrainCellPixels;
    return cx >= kCityCellFirst && cx <= kCityCellLast && cy >= kCityCellFirst && cy <= kCityCellLast;
}

// Unlinks just the sprite. The entry in the node's occupant list is released by Despawn, so that
// has to come first.
CCitizenBaseObj::~CCitizenBaseObj()
{
    m_sprite.RemoveFromManager();
}

// The state objects hold no data; Run forwards to a virtual method of the citizen, so a subclass
// can replace one step of the walk without new state classes.
int CCitizenBaseObj::CFuncUpdateDecideBasePointDir::Run(CCitizenBaseObj* c, uint32_t budget)
{
    return c->DecideBasePointDir(budget);
}

int CCitizenBaseObj::CFuncUpdateMoveBasePoint::Run(CCitizenBaseObj* c, uint32_t budget)
{
    return c->MoveBasePoint(budget);
}

int CCitizenBaseObj::CFuncUpdateDecideRoadDir::Run(CCitizenBaseObj* c, uint32_t budget)
{
    return c->DecideRoadDir(budget);
}

int CCitizenBaseObj::CFuncUpdateMoveRoad::Run(CCitizenBaseObj* c, uint32_t budget)
{
    return c->MoveRoad(budget);
}

int CCitizenBaseObj::CFuncUpdateFromRoadToBasePoint::Run(CCitizenBaseObj* c, uint32_t budget)
{
    return c->FromRoadToBasePoint(budget);
}

int CCitizenBaseObj::CFuncUpdateFromBasePointToRoad::Run(CCitizenBaseObj* c, uint32_t budget)
{
    return c->FromBasePointToRoad(budget);
}

int CCitizenBaseObj::Spawn(CCitizenBasePath*, int32_t, RoadPoint, int32_t, int)
{
    return 0;
}

// Resets the citizen and places it anew. The node pointers are cleared without leaving an occupant
// list, so a citizen being reused must have been despawned before. The meaning of b depends on the
// placement: the position along a road, or the facing at a house.
int CCitizenBaseObj::Setup(CCitizenBasePath* node, int spriteSet, int32_t b, RoadPoint offset, int32_t radius,
                           int32_t period, int32_t divisor, int placement)
{
    if (node == nullptr) {
        return 0;
    }
    m_active = 0;
    m_position = m_newPosition = m_destination = m_direction = RoadPoint{};
    m_radius = 0;
    m_facing = 0;
    m_side = 0;
    m_sheet = nullptr;
    m_anime = nullptr;
    m_animeTime = m_animePhase = 0;
    m_previous = m_current = m_next = m_far = nullptr;
    m_period = 1;
    m_timeCarry = 0;
    m_fractionX = m_fractionY = 0;
    m_state = nullptr;
    m_depthTest = false;
    // The node's class is checked before the sprite is linked, so a refusal leaves nothing behind.
    CCitizenRoad* road = AsRoad(node);
    CCitizenHouse* house = dynamic_cast<CCitizenHouse*>(node);
    if ((placement == kPlaceAtHouse && house == nullptr) || (placement != kPlaceAtHouse && road == nullptr)) {
        return 0;
    }
    if (placement != kPlaceObstacle) {
        const TownspeopleSpriteSet* set = GetTownspeopleSpriteSet(spriteSet);
        if (set == nullptr || m_sprite.SetSurface(set->sheet, kCitizenPriority, nullptr, int32_t(BlitOp::Blend)) == 0) {
            return 0;
        }
        // A sprite that already has a manager is not linked a second time.
        if (m_sprite.GetManager() == nullptr && AddSpriteToTopScreen(&m_sprite) == 0) {
            m_sprite.ResetState();
            return 0;
        }
        m_sheet = set->sheet;
        m_anime = set->anime;
    }
    if (placement == kPlaceOnRoad) {
        // The walker starts at a random end r and heads for s, with b blending the two in 256ths:
        // 256 is at r, 0 at s. Worked: b = 64 with r at x 400 and s at x 800 gives (64 x 400 + 192
        // x 800) / 256 = 700.
        CCitizenBasePoint* r = road->GetEnd(SeededRandom(1, road->m_position.x, road->m_position.y, b, 0));
        CCitizenBasePoint* s = road->GetOtherEnd(r);
        if (r == nullptr || s == nullptr) {
            // The sprite is already linked here, so a plain return would leave it in the manager.
            // m_current is still null, so no occupant entry is touched.
            Despawn();
            return 0;
        }
        const Pixel rp = ToPixel(r->m_position);
        const Pixel sp = ToPixel(s->m_position);
        m_position = ToMap(Pixel{int32_t((int64_t(b) * rp.x + int64_t(256 - b) * sp.x) / 256),
                                 int32_t((int64_t(b) * rp.y + int64_t(256 - b) * sp.y) / 256)});
        // This is the window DecideRoadDir expects: current is the point behind, next the road
        // about to be walked, far the point at its other end.
        m_previous = m_next = road;
        m_current = r;
        m_far = s;
        m_state = &m_decideRoadDir;
        m_row = kCitizenWalkRow;
        m_depthTest = true;
    } else if (placement == kPlaceAtHouse) {
        m_position = RoadPoint{house->m_position.x + offset.x, house->m_position.y + offset.y};
        // No state is set for a resident, so Update animates it on the spot, and its zero
        // direction keeps the facing given in b.
        m_previous = m_current = m_far = house;
        m_next = house->GetLinkedRoad(0);
        m_row = kCitizenStandRow;
        m_facing = b;
    } else {
        // An obstacle occupies the road itself, so walkers on that road can find it as a blocker.
        // It has no animation and no state.
        m_position = offset;
        m_previous = road->GetEnd(0);
        m_current = m_next = road;
        m_far = road->GetEnd(1);
        m_row = kCitizenWalkRow;
        m_direction = RoadPoint{0, kDirectionLength};
    }
    // UpdateSprite ends by copying m_newPosition over m_position; without this line the citizen
    // would jump to (0, 0).
    m_newPosition = m_position;
    // Both are used as divisors in Move and Update, so 0 and negative values are raised to 1.
    m_period = period > 1 ? period : 1;
    m_divisor = divisor > 1 ? divisor : 1;
    m_radius = radius;
    m_animeTime = 0;
    // A starting phase seeded by position keeps citizens at different spots from stepping in
    // unison.
    m_animePhase = SeededRandom(5000, m_position.x, m_position.y, 0, 0);
    m_current->AddOccupant(this);
    if (m_anime != nullptr) {
        m_sprite.m_desc.filter = kCitizenFilter;
        // The city pictures' depth grows down the picture, so a figure standing on the ground would
        // lose its upper body to the rows above its feet; the buildings are sprites of their own
        // above the picture, so the walkers are drawn without the test and keep their depth word.
        m_sprite.m_desc.depthTest = 0;
        m_sprite.m_desc.depthWrite = 0;
        m_sprite.SetVisible(1);
    }
    UpdateSprite();
    m_active = 1;
    return 1;
}

void CCitizenBaseObj::Despawn()
{
    m_active = 0;
    if (m_current != nullptr) {
        m_current->RemoveOccupant(this);
    }
    if (m_anime != nullptr || m_sprite.GetManager() != nullptr) {
        m_sprite.SetVisible(0);
        m_sprite.RemoveFromManager();
        m_sprite.ResetState();
    }
}

int CCitizenBaseObj::HitTest(FieldPoint point) const
{
    const Rect r = m_sprite.GetRect();
    // The right and bottom edges are excluded, so an empty rectangle cannot be hit.
    return m_active != 0 && point.x >= r.x && point.y >= r.y && point.x < r.x + r.w && point.y < r.y + r.h ? 1 : 0;
}

void CCitizenBaseObj::Update(uint32_t t)
{
    // The budget is in 1/1024 ms, with the remainder left by the last Move added. A state that
    // waits for a free slot leaves that remainder as it is.
    for (int guard = 0; m_state != nullptr && guard < 16; ++guard) {
        // Six states at most run in one frame; the guard keeps a bad network from spinning.
        if (m_state->Run(this, t * 1024u + m_timeCarry) == 0) {
            break;
        }
    }
    // A zero direction has no heading, so the last facing is kept.
    if (VectorLength(BattlePoint{m_direction.x, m_direction.y}) >= 1) {
        BattlePoint heading;
        SetVectorLength(BattlePoint{m_direction.x, m_direction.y}, &heading, 32768);
        m_facing = GetDirectionIndex12(heading);
    }
    // The memory runs toward 0 from either sign and stops there: -10 after a 16 ms frame becomes
    // 0, not 6, which would favour the other side.
    if (m_side > 0) {
        m_side = m_side > int32_t(t) ? m_side - int32_t(t) : 0;
    } else if (m_side < 0) {
        m_side = -m_side > int32_t(t) ? m_side + int32_t(t) : 0;
    }
    m_animeTime = int32_t(uint32_t(m_animeTime) + (uint32_t(m_period) * t) / uint32_t(m_divisor));
    UpdateSprite();
}

// Draws the citizen at m_position and then takes over m_newPosition, so the picture trails the
// movement by one frame.
void CCitizenBaseObj::UpdateSprite()
{
    if (m_anime == nullptr) {
        m_position = m_newPosition;
        return;
    }
    int32_t source[4] = {};
    int32_t offsetX = 0;
    int32_t offsetY = 0;
    if (FindAnimationFrame(m_anime, m_facing, m_row, m_animePhase + m_animeTime, 1, source, &offsetX, &offsetY) == 0) {
        // Without a frame the rectangle becomes empty, and the size test further down hides the
        // sprite.
        source[0] = source[1] = source[2] = source[3] = 0;
        offsetX = offsetY = 0;
    }
    const int32_t w = ScreenWidth();
    const int32_t h = ScreenHeight();
    // Screens of 4:3 or wider scale by height / 1440, narrower ones by width / 1920. At 1920 x
    // 1080 the factor is 0.75, so a 96-pixel source is drawn 72 pixels wide.
    const int64_t scale = 3 * int64_t(w) >= 4 * int64_t(h) ? h : w;
    const int64_t divisor = 3 * int64_t(w) >= 4 * int64_t(h) ? 1440 : 1920;
    FieldPoint screen{};
    uint32_t depth = 0;
    ProjectCitizenPoint(m_position, &screen, &depth);
    const Rect rect{int32_t(screen.x - scale * offsetX / divisor), int32_t(screen.y - scale * offsetY / divisor),
                    int32_t(scale * source[2] / divisor), int32_t(scale * source[3] / divisor)};
    m_sprite.SetSourceRect(Rect{source[0], source[1], source[2], source[3]});
    m_sprite.Place(rect);
    if (m_depthTest) {
        const bool raised = m_current != nullptr && m_current->GetSurfaceHeight(m_position) > 0;
        const uint32_t low = depth & 0xFFFFFFu;
        const uint32_t less = raised ? 65536u : 16u;
        // The top 8 bits are kept and just the low 24 are reduced; when the step would take them
        // to 0 or below, the whole word becomes 0 instead of borrowing from the top bits.
        m_depthWord = low > less ? (depth & 0xFF000000u) | (low - less) : 0;
    }
    m_sprite.SetVisible(rect.w >= 1 && rect.h >= 1 ? 1 : 0);
    m_position = m_newPosition;
}

// Chooses the road after the one about to be walked, so the walker already knows its next turn
// while on the road. Full roads are left out.
int CCitizenBaseObj::DecideRoadDir(uint32_t)
{
    CCitizenBasePoint* far = AsPoint(m_far);
    if (far == nullptr) {
        return 0;
    }
    CCitizenRoad* candidates[kRoadNodeLinks] = {};
    int32_t weights[kRoadNodeLinks] = {};
    int count = 0;
    for (int i = 0; i < kRoadNodeLinks; ++i) {
        CCitizenRoad* road = far->GetLinkedRoad(i);
        if (road != nullptr && road != m_next && road->HasFreeOccupantSlot()) {
            candidates[count] = road;
            // The extra 1 lets a road less than a pixel wide still be drawn.
            weights[count++] = (road->m_width >> kMapUnitShift) + 1;
        }
    }
    if (count == 0) {
        // Nowhere else to go: back along the same road.
        CCitizenRoad* back = AsRoad(m_next);
        if (back == nullptr) {
            return 0;
        }
        candidates[0] = back;
        weights[0] = (back->m_width >> kMapUnitShift) + 1;
        count = 1;
    }
    int32_t total = 0;
    for (int i = 0; i < count; ++i) {
        total += weights[i];
    }
    if (total <= 0) {
        return 0;
    }
    // A draw over 0 to total - 1 picks in proportion to width. Worked: weights 9 and 5 make 14; a
    // draw of 10 passes the first sum, 9, and stops at the second, 14.
    const int32_t r = SeededRandom(uint32_t(total - 1), m_position.x, m_position.y, 0, 0);
    CCitizenRoad* chosen = candidates[0];
    int32_t sum = 0;
    for (int i = 0; i < count; ++i) {
        sum += weights[i];
        if (sum > r) {
            chosen = candidates[i];
            break;
        }
    }
    // The window moves on by one node: the point just crossed, the road to walk, and the chosen
    // road beyond far. m_far stays, since it is the end of the road now current.
    m_previous = m_current;
    m_current = m_next;
    m_next = chosen;
    m_direction = m_previous != nullptr ? Normalise(Minus(ToPixel(far->m_position), ToPixel(m_previous->m_position)))
                                        : RoadPoint{};
    m_state = &m_fromBasePointToRoad;
    return 1;
}

int CCitizenBaseObj::FromBasePointToRoad(uint32_t)
{
    if (m_current == nullptr || !m_current->HasFreeOccupantSlot()) {
        return 0; // the road is full: wait here and try again next frame
    }
    // The old slot is given up after the new node is known to have room, so a waiting walker keeps
    // its place in the previous list. FromRoadToBasePoint follows the same order.
    if (m_previous != nullptr) {
        m_previous->RemoveOccupant(this);
    }
    m_current->AddOccupant(this);
    m_state = &m_moveRoad;
    return 1;
}

// Plans the crossing of a point so that the walker keeps its lane: its sideways offset, as a share
// of the point's width, is carried over to the width of the next road.
int CCitizenBaseObj::DecideBasePointDir(uint32_t)
{
    CCitizenRoad* next = AsRoad(m_next);
    CCitizenBasePoint* point = AsPoint(m_far);
    if (next == nullptr || point == nullptr) {
        return 0;
    }
    const Pixel p = ToPixel(m_position);
    const Pixel at = ToPixel(point->m_position);
    int64_t lane = 0;
    const int32_t w = point->m_width >> kMapUnitShift;
    if (w >= 1) {
        // The share is in 16384ths and clamped to one full width. Worked: walking right along
        // (16384, 0), 10 pixels above the centre of a point 20 wide, gives 10 x 16384 / 20 = 8192,
        // one half.
        lane = (int64_t(at.y - p.y) * m_direction.x - int64_t(at.x - p.x) * m_direction.y) / w;
        lane = lane <= -kDirectionLength ? -kDirectionLength : (lane >= kDirectionLength ? kDirectionLength : lane);
    }
    m_previous = m_current;
    m_current = point;
    m_far = next->GetOtherEnd(point);
    const RoadPoint u = Normalise(Minus(ToPixel(next->m_position), at));
    const int64_t o = w;
    const int64_t m = next->m_width >> kMapUnitShift;
    // The target lies two point widths out along u, shifted sideways by the lane share of the next
    // road's width. Worked: u = (16384, 0), o = 20, m = 12 and lane 8192 give dx = 40 and dy = -6,
    // so the walker stays above the centre line.
    const int64_t dx = ((lane * u.y / kDirectionLength) * m + 2 * int64_t(u.x) * o) / kDirectionLength;
    const int64_t dy = (2 * int64_t(u.y) * o - (int64_t(u.x) * lane / kDirectionLength) * m) / kDirectionLength;
    m_destination = ToMap(Pixel{int32_t(at.x + dx), int32_t(at.y + dy)});
    m_direction = u;
    m_state = &m_fromRoadToBasePoint;
    return 1;
}

int CCitizenBaseObj::FromRoadToBasePoint(uint32_t)
{
    if (m_current == nullptr || !m_current->HasFreeOccupantSlot()) {
        return 0;
    }
    if (m_previous != nullptr) {
        m_previous->RemoveOccupant(this);
    }
    m_current->AddOccupant(this);
    m_state = &m_moveBasePoint;
    return 1;
}

// Tries straight ahead, then 45 and 90 degrees to one side, and commits the outcome. m_position is
// left alone; callers test arrival with m_newPosition.
void CCitizenBaseObj::Move(uint32_t budget, RoadPoint d, RoadPoint turnTarget, RoadPoint turnRoot)
{
    const uint32_t period = uint32_t(m_period);
    // Whole map units are walked and the rest of the time is carried, so slow walkers do not lose
    // time to rounding. Worked: budget 16484 at period 256 is 64 steps with 100 carried.
    const int64_t steps = budget / period;
    m_timeCarry = budget % period;
    const Trial straight = MakeTrial(*this, d, steps);
    // What stands in the way of a trial: 0 free, 1 the edge (or a standing obstacle), 2 a citizen.
    CCitizenBaseObj* blocker = nullptr;
    const auto test = [this, &blocker](const Trial& t, RoadPoint dir, int32_t factor, int32_t radius) {
        blocker = nullptr;
        // The edge is tested before the other citizens, so a result of 2 guarantees both ground to
        // walk on and a non-null blocker.
        if (!IsWalkable(t.position)) {
            return 1;
        }
        blocker = m_current != nullptr ? m_current->FindBlocker(this, dir, factor, radius) : nullptr;
        if (blocker == nullptr) {
            return 0;
        }
        return blocker->IsStationary() != 0 ? 1 : 2;
    };
    const Trial stay{m_position, m_fractionX, m_fractionY};
    Trial taken = stay;
    const int first = test(straight, d, 8, 2 * m_radius);
    const Pixel p = ToPixel(m_position);
    if (first == 0) {
        taken = straight;
    } else if (first == 1) {
        const Pixel t = ToPixel(turnTarget);
        const Pixel root = ToPixel(turnRoot);
        // At an edge the turn goes back toward the line from root to target. Worked: above a line
        // running right, h is negative, and Turn45 leads down and right.
        const int32_t h =
            int64_t(t.y - p.y) * (t.x - root.x) >= int64_t(t.x - p.x) * (t.y - root.y) ? -kSideMemory : kSideMemory;
        // A turn against the remembered side is refused and the walker stands still this frame,
        // which keeps it from swinging left and right at an edge.
        if (int64_t(m_side) * h >= 0) {
            const RoadPoint d45 = Turn45(d, h);
            const Trial t45 = MakeTrial(*this, d45, steps);
            const int r45 = test(t45, d45, 2, m_radius);
            const RoadPoint d90 = Turn90(d, h);
            const Trial t90 = MakeTrial(*this, d90, steps);
            if (r45 == 0) {
                taken = t45;
                m_side = h;
            } else if (test(t90, d90, 2, m_radius) == 0) {
                taken = t90;
                m_side = h;
            } else if (r45 == 2) {
                taken = t45; // crowded, not walled: squeeze past
            }
        }
    } else {
        // The blocker's position must be read before the turns are tried, because each call of
        // test overwrites blocker. The turn goes to the side away from it.
        const Pixel o = ToPixel(blocker->m_position);
        const int32_t h = int64_t(o.y - p.y) * d.x >= int64_t(o.x - p.x) * d.y ? kSideMemory : -kSideMemory;
        bool moved = false;
        if (int64_t(m_side) * h >= 0) {
            const RoadPoint d45 = Turn45(d, h);
            const Trial t45 = MakeTrial(*this, d45, steps);
            const RoadPoint d90 = Turn90(d, h);
            const Trial t90 = MakeTrial(*this, d90, steps);
            if (test(t45, d45, 2, m_radius) == 0) {
                taken = t45;
                m_side = h;
                moved = true;
            } else if (test(t90, d90, 2, m_radius) == 0) {
                taken = t90;
                m_side = h;
                moved = true;
            }
        }
        // With no way round, the walker goes on at half pace, even into the other citizen; just
        // the ground is checked, so two walkers meeting do not lock each other in place.
        if (!moved) {
            const Trial half = MakeTrial(*this, d, steps / 2);
            if (IsWalkable(half.position)) {
                taken = half;
            }
        }
    }
    m_newPosition = taken.position;
    m_fractionX = taken.fractionX;
    m_fractionY = taken.fractionY;
}

int CCitizenBaseObj::MoveRoad(uint32_t budget)
{
    CCitizenRoad* road = AsRoad(m_current);
    if (road == nullptr || m_far == nullptr) {
        return 0;
    }
    Move(budget, m_direction, m_far->m_position, road->m_position);
    const int32_t nextWidth = m_next != nullptr ? m_next->m_width >> kMapUnitShift : 0;
    // A road without length has no direction to walk along, so it is left at once; waiting to
    // arrive would hold the walker there for good.
    if (SamePixel(road->m_position, m_far->m_position) || (m_direction.x == 0 && m_direction.y == 0) ||
        HasReachedPoint(m_newPosition, m_far->m_position, m_direction, -nextWidth)) {
        m_state = &m_decideBasePointDir;
    }
    // Answering 0 ends the chain for this frame; a second move in the same Update would spend the
    // same time again.
    return 0;
}

int CCitizenBaseObj::MoveBasePoint(uint32_t budget)
{
    CCitizenRoad* next = AsRoad(m_next);
    if (next == nullptr || m_current == nullptr) {
        return 0;
    }
    // The heading is recomputed each frame, so a side step is corrected toward the destination.
    // m_direction keeps the next road's direction and sets the facing.
    const RoadPoint d = Normalise(Minus(ToPixel(m_destination), ToPixel(m_position)));
    Move(budget, d, next->m_position, m_current->m_position);
    if (SamePixel(m_current->m_position, next->m_position) || (m_direction.x == 0 && m_direction.y == 0) ||
        next->IsInEntry(m_newPosition, AsPoint(m_far))) {
        m_state = &m_decideRoadDir;
    }
    return 0;
}

// Tests the ground of the two roads that meet at point s: road1 from r to s and road2 from s to q.
bool CCitizenBaseObj::IsWalkable(RoadPoint point) const
{
    CCitizenRoad* previousRoad = AsRoad(m_previous);
    CCitizenBasePoint* s = nullptr;
    CCitizenBasePoint* r = nullptr;
    CCitizenBasePoint* q = nullptr;
    CCitizenRoad* road1 = nullptr;
    CCitizenRoad* road2 = AsRoad(m_next);
    // A road in m_previous means the walker is crossing the point m_current; otherwise it is on
    // the road m_current and the corner ahead is m_far.
    if (previousRoad != nullptr) {
        s = AsPoint(m_current);
        r = previousRoad->GetOtherEnd(s);
        road1 = previousRoad;
        q = AsPoint(m_far);
    } else {
        s = AsPoint(m_far);
        r = AsPoint(m_previous);
        road1 = AsRoad(m_current);
        q = road2 != nullptr ? road2->GetOtherEnd(s) : nullptr;
    }
    if (r == nullptr || s == nullptr || q == nullptr || road1 == nullptr || road2 == nullptr ||
        !IsInsideCityBounds(point)) {
        return false;
    }
    if (road1->IsInStrip(point) || road2->IsInStrip(point)) {
        return true;
    }
    const Pixel sp = ToPixel(s->m_position);
    const Pixel a = Minus(ToPixel(r->m_position), sp);
    const Pixel b = Minus(ToPixel(q->m_position), sp);
    const Pixel ps = Minus(ToPixel(point), sp);
    // The sign of t tells which way the route bends. The limits are multiplied by the road lengths
    // instead of dividing dA and dB, so distances compare exactly with the widths.
    const int64_t t = Cross(b, a);
    const int64_t dA = Cross(ps, a);
    const int64_t dB = Cross(ps, b);
    const int64_t wA = int64_t(LengthOf(a)) * (road1->m_width >> kMapUnitShift);
    const int64_t wB = int64_t(LengthOf(b)) * (road2->m_width >> kMapUnitShift);
    // On the outer side of a bend both roads' limits must hold; on the inner side one is enough.
    // Worked: r at (-100, 0), q at (0, 100) and widths of 10 give t = 10000; offset (10, -5) has
    // dA = -500 and dB = 1000 and passes, while (12, -5) has dB = 1200 and fails.
    if (t <= 0) {
        if (dA > wA || dB < -wB) {
            return false;
        }
    } else if (dA > wA && dB < -wB) {
        return false;
    }
    if (t < 0) {
        return dA >= -wA || dB <= wB;
    }
    return dA >= -wA && dB <= wB;
}

namespace {

// Merchants and officials wear one of two looks, fixed per node.
int LookFor(const CCitizenBasePath* node, int32_t a, int first)
{
    // Spawn calls this before Setup has refused a null node, hence the check.
    const int number =
        node != nullptr ? (node->m_position.x >> kMapUnitShift) * 31 + (node->m_position.y >> kMapUnitShift) : 0;
    return SeededRandom(1, number, a, 0, 0) != 0 ? first + 1 : first;
}

constexpr int32_t kWalkDivisor = 50;
// The larger divisor slows the animation, not the walk: at period 1000 a 16 ms frame adds 200 to
// the clock instead of 320.
constexpr int32_t kFarmerDivisor = 80;

} // namespace

int CCitizenShouninObj::Spawn(CCitizenBasePath* node, int32_t a, RoadPoint offset, int32_t period, int placement)
{
    return Setup(node, LookFor(node, a, 1), a, offset, kCitizenRadius, period, kWalkDivisor, placement);
}

int CCitizenShokuninObj::Spawn(CCitizenBasePath* node, int32_t a, RoadPoint offset, int32_t period, int placement)
{
    return Setup(node, 3, a, offset, kCitizenRadius, period, kWalkDivisor, placement);
}

int CCitizenNouminObj::Spawn(CCitizenBasePath* node, int32_t a, RoadPoint offset, int32_t period, int placement)
{
    return Setup(node, 4, a, offset, kCitizenRadius, period, kFarmerDivisor, placement);
}

int CCitizenTabibitoObj::Spawn(CCitizenBasePath* node, int32_t a, RoadPoint offset, int32_t period, int placement)
{
    return Setup(node, 5, a, offset, kCitizenRadius, period, kWalkDivisor, placement);
}

int CCitizenHeishiObj::Spawn(CCitizenBasePath* node, int32_t a, RoadPoint offset, int32_t period, int placement)
{
    // Seeded by the city's answer alone, so soldiers share one look as long as it stays the same.
    const int look = SeededRandom(1, IsAmbienceCityPlayers(), 0, 0, 0) != 0 ? 7 : 6;
    return Setup(node, look, a, offset, kCitizenRadius, period, kWalkDivisor, placement);
}

int CCitizenBunkanObj::Spawn(CCitizenBasePath* node, int32_t a, RoadPoint offset, int32_t period, int placement)
{
    return Setup(node, LookFor(node, a, 8), a, offset, kCitizenRadius, period, kWalkDivisor, placement);
}

// Here a is the obstacle's radius in map units. The placement argument is ignored, and the sprite
// set is not looked up for an obstacle.
int CCitizenPillerObj::Spawn(CCitizenBasePath* node, int32_t a, RoadPoint offset, int32_t, int)
{
    return Setup(node, kObstacleSpriteSet, 0, offset, a, 0, 0, kPlaceObstacle);
}
