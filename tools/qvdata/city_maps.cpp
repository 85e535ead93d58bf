/*
 * Draws and lays out the resources of the city pictures from the short descriptions in
 * battle/cities.txt. The list is read and checked first, with one line required for each picture;
 * then every city map index is turned into a picture number and its resources are built unless
 * they are there already. Terrain, picture and object records depend on the city, while projection
 * and depth data are the same for all and are built once. The helpers share one mapping from world
 * cells to picture pixels and one water test, which keeps ground, drawing and building lots in
 * step.
 */
#include "tools/qvdata/city_maps.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "battle/sim/map/battle_map_format.h"
#include "battle/sim/map/map_indices.h"
#include "strategy/screen/citizen_road.h"
#include "strategy/screen/city_road_tables.h"
#include "tools/pack/resource_compressor.h"
#include "tools/qvdata/facility_pictures.h"

namespace fs = std::filesystem;

namespace qvtool {

namespace {

// The picture shows 128 cells on each axis, from this one to 191.
constexpr int kFirst = 64;
// Caps the sites a city line may ask for and also counts the masks in BuildingBank, where it
// indexes the pictures, so it must not exceed kFacilityVariantCount.
constexpr int kBuildings = 40;
constexpr double kRiverDeckFirst = 124.5; // the decks reach a cell and a half over each bank
constexpr double kRiverDeckLast = 133.5;
constexpr int kSiteCells = 6; // a building site is 6 x 6 world cells
constexpr int kRoofRoom = 24; // picture rows above the site for the roofs
constexpr int kSiteWidth = kSiteCells * 15;
// The integer division gives 270 / 4 = 67 rows of ground, so a lot picture is 90 x 91 pixels with
// the roof room.
constexpr int kSiteHeight = kSiteCells * 45 / 4 + kRoofRoom;
constexpr int kFacilityPositions = 12;
constexpr int kSceneryKind = 40;

// Writes the low byte first whatever the host's byte order.
void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) {
        out.push_back(uint8_t(v >> (8 * i)));
    }
}

// Depends on its input alone, so the colour grain made from it is the same at every build.
uint32_t Hash(uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

// Multiplies before dividing so that no precision is lost. On a 1920-wide picture cell 72 lands at
// 8 * 1920 / 128 = 120; cells below 64 give negative positions.
int PictureX(int worldX)
{
    return (worldX - kFirst) * kCityPictureWidth / 128;
}

int PictureY(int worldY)
{
    return (worldY - kFirst) * kCityPictureHeight / 128;
}

struct City {
    int number = 0;
    std::string water;
    int sites = 0;
};

// Building sites on a lattice inside the town wall, skipping the water.
std::vector<std::pair<int, int>> Sites(const City& city)
{
    std::vector<std::pair<int, int>> sites;
    // Walks a 10 x 10 lattice row by row: i = 0 is (76, 76), i = 11 is (86, 86). The reader allows
    // at most 40 sites and water removes no more than ten candidates, so the wanted count is
    // always reached.
    for (int i = 0; sites.size() < size_t(city.sites) && i < 100; ++i) {
        const int x = 76 + (i % 10) * 10, y = 76 + (i / 10) * 10;
        // Only the column x = 126 falls out, whose cells 126..131 are exactly the river.
        if (city.water == "river" && x >= 124 && x <= 134) {
            continue;
        }
        // Drops the four sites with both coordinates at 156 or 166. A neighbour such as (146, 166)
        // stays dry: its nearest cell (151, 171) is 25 * 25 + 5 * 5 = 650 from the centre, beyond
        // 576.
        if (city.water == "lake" && x > 150 && y > 150) {
            continue;
        }
        sites.push_back({x, y});
    }
    return sites;
}

// The river is a strip six cells wide along the whole y axis, the lake a disc of radius 24 around
// (176, 176). Terrain, picture and lots all ask here, so a change moves them together.
bool IsWater(const City& city, int x, int y)
{
    if (city.water == "river") {
        return x >= 126 && x <= 131;
    }
    if (city.water == "lake") {
        return (x - 176) * (x - 176) + (y - 176) * (y - 176) < 24 * 24;
    }
    return false;
}

// Writes a tag, a 257 x 257 grid of zeros and a 258 x 256 grid of four-byte cells, both with their
// sizes in front. The cells run column by column, x outermost, and only their third byte varies: 0
// in water, 4 on land.
std::vector<uint8_t> Terrain(const City& city)
{
    std::vector<uint8_t> out = {'Q', 'V', 'U', 'T', '2', '0', '0', '2'};
    Put32(out, 257);
    Put32(out, 257);
    for (int i = 0; i < 257 * 257; ++i) {
        Put32(out, 0);
    }
    Put32(out, 258);
    Put32(out, 256);
    for (int x = 0; x < 258; ++x) {
        for (int y = 0; y < 256; ++y) {
            out.insert(out.end(), {0, 0, uint8_t(IsWater(city, x, y) ? 0 : 4), 0});
        }
    }
    return out;
}

// Gives the picture position of each cell corner as an x, y pair, x outermost; 256 cells have 257
// corners. Cells outside 64..191 get positions off the picture.
std::vector<uint8_t> Projection()
{
    std::vector<uint8_t> out;
    Put32(out, 257);
    Put32(out, 257);
    for (int x = 0; x < 257; ++x) {
        for (int y = 0; y < 257; ++y) {
            Put32(out, uint32_t(PictureX(x)));
            Put32(out, uint32_t(PictureY(y)));
        }
    }
    return out;
}

// Runs row by row, unlike the terrain and projection grids. A whole row shares one depth, 256 more
// than the row before.
std::vector<uint8_t> DepthLayer()
{
    std::vector<uint8_t> out;
    Put32(out, 256);
    Put32(out, 256);
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            Put32(out, uint32_t(y * 256));
        }
    }
    return out;
}

enum class Look { None, Deck, Seam, Rail, Stone, Well };

// What the road network's tables put on the picture at a pixel: the bridges, drawn over the river
// as planked decks that rise with their shaping arch, and the standing obstacles, drawn as wells.
Look Feature(int design, int px, int py)
{
    // Kept fractional, as the deck limits lie at half cells.
    const double wx = kFirst + px * 128.0 / kCityPictureWidth;
    const double rowsPerCell = double(kCityPictureHeight) / 128;
    const TerrainShapingEntry* runs = GetTerrainShapingTable(design);
    // A table ends at its -1 entry or at the cap, and a design without one gives null.
    for (int i = 0; runs != nullptr && i < kCityShapingCap && runs[i].sx0 != -1; ++i) {
        const TerrainShapingEntry& e = runs[i];
        // Only level runs towards +x become decks, and only over the river's span. Requiring sx1 >
        // sx0 also keeps the division below from dividing by zero.
        if (e.sy0 != e.sy1 || e.sx1 <= e.sx0 || wx < kRiverDeckFirst || wx >= kRiverDeckLast) {
            continue;
        }
        const double pi = std::acos(-1.0);
        // The squared sine is zero at both ends of the run and one in the middle, so the deck
        // leaves the ground smoothly; a quarter of the way along, the lift is half of arch.
        const double sine = std::sin(pi * (wx - e.sx0) / (e.sx1 - e.sx0));
        const double lift = e.arch * sine * sine;
        // The deck is two cells wide, one on each side of sy0. Picture rows grow downwards, so the
        // lift is subtracted.
        const double top = (e.sy0 - 1 - kFirst) * rowsPerCell - lift;
        const double bottom = (e.sy0 + 1 - kFirst) * rowsPerCell - lift;
        // The two extra rows above and below the planks are the rails.
        if (py >= top - 2 && py < bottom + 2) {
            if (py < top || py >= bottom) {
                return Look::Rail;
            }
            return px % 6 == 0 ? Look::Seam : Look::Deck;
        }
    }
    const CityObstacleEntry* posts = GetCityObstacleTable(design);
    for (int i = 0; posts != nullptr && i < kCityObstacleCap && posts[i].road != -1; ++i) {
        const CityObstacleEntry& o = posts[i];
        // Shifting by kMapUnitShift and dividing by 50 turns the table's position into world
        // cells, then into pixels.
        const double cx = ((o.x >> kMapUnitShift) / 50.0 - kFirst) * kCityPictureWidth / 128;
        const double cy = ((o.y >> kMapUnitShift) / 50.0 - kFirst) * rowsPerCell;
        const double rx = (o.radius >> kMapUnitShift) * double(kCityPictureWidth) / 128 / 50;
        const double ry = (o.radius >> kMapUnitShift) * rowsPerCell / 50;
        // Scaling each axis by its own radius turns the round obstacle into the picture's ellipse,
        // with d = 1 on its rim.
        const double dx = (px - cx) / rx, dy = (py - cy) / ry;
        const double d = dx * dx + dy * dy;
        if (d <= 1.0) {
            // d is a squared distance, so 0.4 puts the dark opening at about 0.63 of the radius.
            // Decks were tested first and cover any post beneath them.
            return d <= 0.4 ? Look::Well : Look::Stone;
        }
    }
    return Look::None;
}

std::vector<uint8_t> Picture(const City& city)
{
    std::vector<uint8_t> out(size_t(kCityPictureWidth) * kCityPictureHeight * 2);
    const auto sites = Sites(city);
    for (int py = 0; py < kCityPictureHeight; ++py) {
        for (int px = 0; px < kCityPictureWidth; ++px) {
            const int wx = kFirst + px * 128 / kCityPictureWidth, wy = kFirst + py * 128 / kCityPictureHeight;
            uint32_t r = 0x74, g = 0xA5, b = 0x52; // grass
            // The first two cells of every ten are street: 74, 75 and 84, 85 enclose a lattice
            // site on cells 76..81.
            const bool road = (wx - kFirst) % 10 < 2 || (wy - kFirst) % 10 < 2;
            const bool walled = wx >= 72 && wx <= 183 && wy >= 72 && wy <= 183;
            // Water comes first and so cuts through wall and streets; the switch afterwards paints
            // bridges and wells over all of them.
            if (IsWater(city, wx, wy)) {
                r = 0x3A, g = 0x6E, b = 0xA5;
            } else if (walled && (wx <= 73 || wx >= 182 || wy <= 73 || wy >= 182)) {
                r = 0x8C, g = 0x8A, b = 0x86; // town wall
            } else if (walled && road) {
                r = 0xB8, g = 0xA4, b = 0x80; // streets
            }
            switch (Feature(city.number, px, py)) {
            case Look::Deck:
                r = 0x8A, g = 0x6A, b = 0x44;
                break;
            case Look::Seam:
                r = 0x5A, g = 0x44, b = 0x2C;
                break;
            case Look::Rail:
                r = 0x4A, g = 0x36, b = 0x24;
                break;
            case Look::Stone:
                r = 0x9A, g = 0x98, b = 0x90;
                break;
            case Look::Well:
                r = 0x2A, g = 0x3A, b = 0x4A;
                break;
            case Look::None:
                break;
            }
            // Each 4 x 4 pixel block gets one offset from -4 to 4, added to all three channels so
            // that mainly the brightness changes.
            const int n = int(Hash(uint32_t(px / 4) * 7919u + uint32_t(py / 4) * 104'729u) % 9) - 4;
            auto c = [n](uint32_t v) { return uint32_t(std::clamp(int(v) + n, 0, 255)); };
            // Packs five, six and five bits, stored low byte first. Grass at offset 0 gives 14, 41
            // and 10, which make 0x752A, stored as 2A 75.
            const uint16_t p = uint16_t((c(r) >> 3) << 11 | (c(g) >> 2) << 5 | (c(b) >> 3));
            const size_t at = (size_t(py) * kCityPictureWidth + px) * 2;
            out[at] = uint8_t(p);
            out[at + 1] = uint8_t(p >> 8);
        }
    }
    (void)sites;
    return out;
}

// Depth is constant along a row and grows by 256 every five and a half rows: row 11 holds 512, two
// rows' worth of the depth layer.
std::vector<uint8_t> DepthImage()
{
    std::vector<uint8_t> out;
    for (int y = 0; y < kCityDepthImageHeight; ++y) {
        for (int x = 0; x < kCityDepthImageWidth; ++x) {
            Put32(out, uint32_t(y * 2 * 256 / 11));
        }
    }
    return out;
}

// The site of facility position p: three rows of four spread over the town, clear of the water;
// a lot that would stand in water takes one of the town's other sites.
std::pair<int, int> FacilityLot(const City& city, const std::vector<std::pair<int, int>>& sites, int p)
{
    constexpr int kColumns[4] = {86, 106, 136, 156};
    // The columns leave the river free: the second lot ends at cell 111 and the third begins at
    // 136, with water on 126..131.
    constexpr int kRows[3] = {96, 116, 136};
    const int x = kColumns[p % 4], y = kRows[p / 4];
    bool wet = false;
    for (int dy = 0; dy < kSiteCells; ++dy) {
        for (int dx = 0; dx < kSiteCells; ++dx) {
            wet = wet || IsWater(city, x + dx, y + dy);
        }
    }
    if (!wet || sites.empty()) {
        return {x, y};
    }
    return sites[size_t(sites.size() - 1 - size_t(p) % sites.size())];
}

// The 480 map objects of a city picture: for each of the 12 facility positions, the 40 looks of
// its lot (variant v shows picture v of the bank), all on the position's building site. The
// object's cell is two in from the site's corner: its facility's label and house centre on the lot.
std::vector<uint8_t> Records(const City& city)
{
    const auto sites = Sites(city);
    std::vector<uint8_t> out = {'Q', 'V', 'U', 'T', '1', '0', '0', '2'};
    Put32(out, uint32_t(kFacilityPositions * kFacilityVariantCount));
    for (int p = 0; p < kFacilityPositions; ++p) {
        const auto [x, y] = FacilityLot(city, sites, p);
        // Records are ordered by position, then variant, so position p with look v is record p *
        // kFacilityVariantCount + v. Each one is sixteen 32-bit words.
        for (int v = 0; v < kFacilityVariantCount; ++v) {
            // The lot's picture rectangle on the 1920-wide picture; the mask is its picture's.
            const int32_t words[16] = {v,           kSceneryKind,
                                       x + 2,       y + 2,
                                       PictureX(x), PictureY(y) - kRoofRoom,
                                       0,           0,
                                       kSiteWidth,  0,
                                       kSiteHeight, 0,
                                       v,           0,
                                       0,           0};
            for (int32_t w : words) {
                Put32(out, uint32_t(w));
            }
        }
    }
    return out;
}

// The 40 facility pictures by variant, then their 40 masks (opaque where the picture is).
std::vector<uint8_t> BuildingBank()
{
    std::vector<uint8_t> out;
    // Counts the pictures only; the masks follow them uncounted.
    Put32(out, kFacilityVariantCount);
    std::vector<std::vector<uint32_t>> pictures;
    for (int v = 0; v < kFacilityVariantCount; ++v) {
        pictures.push_back(DrawFacilityPicture(v, kSiteWidth, kSiteHeight));
        Put32(out, kSiteWidth);
        Put32(out, kSiteHeight);
        for (uint32_t c : pictures.back()) {
            Put32(out, c);
        }
    }
    for (int v = 0; v < kBuildings; ++v) {
        Put32(out, kSiteWidth);
        Put32(out, kSiteHeight);
        for (uint32_t c : pictures[size_t(v)]) {
            // Any nonzero top byte makes the mask pixel fully opaque; there are no
            // half-transparent edges.
            Put32(out, (c >> 24) != 0 ? 0xFFFFFFFFu : 0u);
        }
    }
    return out;
}

} // namespace

bool MakeCityMapResources(const std::string& sourceDir, std::map<int, std::vector<uint8_t>>& stored, std::string& error)
{
    const fs::path path = fs::path(sourceDir) / "battle" / "cities.txt";
    std::ifstream in(path);
    if (!in) {
        error = path.string() + ": missing";
        return false;
    }
    std::vector<City> cities(kCityPictureCount);
    std::vector<bool> seen(kCityPictureCount, false);
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (line.find('#') != std::string::npos) {
            line.erase(line.find('#'));
        }
        std::istringstream words(line);
        City city;
        // Blank and comment-only lines end up here, as does any line that does not start with a
        // number.
        if (!(words >> city.number)) {
            continue;
        }
        // The range tests stand before the seen lookup because the number indexes that vector. A
        // picture described twice is refused.
        if (!(words >> city.water >> city.sites) || city.number < 0 || city.number >= kCityPictureCount ||
            seen[size_t(city.number)] || (city.water != "none" && city.water != "river" && city.water != "lake") ||
            city.sites < 0 || city.sites > kBuildings) {
            error = path.string() + ":" + std::to_string(lineNo) + ": bad city picture line";
            return false;
        }
        seen[size_t(city.number)] = true;
        cities[size_t(city.number)] = city;
    }
    // The loop below picks cities by picture number, so a gap would silently yield an empty
    // description without water or sites.
    for (int c = 0; c < kCityPictureCount; ++c) {
        if (!seen[size_t(c)]) {
            error = path.string() + ": city picture " + std::to_string(c) + " missing";
            return false;
        }
    }
    const std::vector<uint8_t> projection = Projection();
    const std::vector<uint8_t> depthLayer = DepthLayer();
    const std::vector<uint8_t> depthImage = qvpack::CompressResource(DepthImage());
    for (int m = kFirstCityMap; m < kFirstCityMap + kCityMapCycle; ++m) {
        const City& city = cities[size_t(GetCityPictureNumber(m))];
        const MapResourceIds ids = GetMapResourceIds(m);
        // The terrain entry serves as the mark that this picture's whole set is done, so it is
        // written together with the others.
        if (stored.count(ids.terrain)) {
            continue; // another map index shows the same city picture
        }
        stored[ids.terrain] = Terrain(city);
        stored[ids.projection[0]] = projection;
        stored[ids.depthLayer] = depthLayer;
        // Picture, depth image and image bank are stored compressed; terrain, projection, depth
        // layer and object records go in as they are.
        stored[ids.picture] = qvpack::CompressResource(Picture(city));
        stored[ids.depthImage] = depthImage;
        stored[ids.objectRecords] = Records(city);
        stored[ids.objectImages] = qvpack::CompressResource(BuildingBank());
    }
    return true;
}

} // namespace qvtool
