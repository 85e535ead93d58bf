#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace qvtool {

// A battlefield as its source describes it, in world cells (the field is 64..191 on both axes).
struct BattleMapSource {
    std::string name;
    int ground = 4;
    int hq[2][2] = {{80, 160}, {160, 72}}; // load order, top-left world cells
    int facings[2] = {6, 2};
    std::vector<std::array<int, 2>> forts;
    struct Gate {
        int x, y, orientation;
    };
    std::vector<Gate> gates;
    struct Shape {
        // Steps: a flight up onto a wall top, values x0 y0 x1 y1 and the way up (0..3: +x, -x, +y, -y),
        // three cells deep that way; its type is unused.
        enum Kind { Rect, Disc, Line, Walls, Steps } kind;
        int type;
        std::vector<int> values;
    };
    std::vector<Shape> shapes;
    std::vector<std::array<int, 2>> trees;
};

// Parses one map source; false with a message naming the file and line.
bool ParseBattleMapSource(const std::string& text, const std::string& fileName, BattleMapSource& out,
                          std::string& error);

// The map painted into world cells, with everything the resources are made from.
struct BattleMapLayout {
    uint8_t types[258][256] = {}; // [x][y]
    uint8_t diagonal[258][256] = {};
    int32_t heights[257][257] = {}; // picture pixels the ground stands up, [x][y] corners
    uint8_t zones[128 * 128] = {};
    BattleMapSource source;
    bool reversed = false; // headquarters sides reversed (the one map that asks it)
};

// One battlefield of data/battle/fields.txt: its source, parsed and as written.
struct BattleFieldSource {
    std::string number; // 1..27, s1..s3
    std::string text;
    BattleMapSource source;
    bool reversed = false; // headquarters sides reversed (the one map that asks it)
};
// Every field of data/battle/fields.txt by slot (1..27, then 28..30 the special fields); false with a
// message naming the file and line.
bool ReadBattleFieldSources(const std::string& sourceDir, std::map<int, BattleFieldSource>& fields, std::string& error);
// Which of the source's two headquarters (load order) is the attacker's.
int AttackerSlot(const BattleMapSource& source, bool reversed);

void PaintBattleMap(const BattleMapSource& source, BattleMapLayout& layout);
// Every flight of steps of the painted map leads from open ground inside the walls (ground the
// attacker's camp does not reach with the gates closed) up onto a wall top, its cells unbuilt over;
// false with a message naming the first flight that does not.
bool CheckStepFlights(const BattleMapLayout& layout, std::string& error);

// The stored resources of one battlefield.
std::vector<uint8_t> MakeTerrainLayer(const BattleMapLayout& layout);
std::vector<uint8_t> MakeProjectionLevel(const BattleMapLayout& layout, int level);
std::vector<uint8_t> MakeDepthLayerResource(const BattleMapLayout& layout);
std::vector<uint8_t> MakeScreenToWorld(const BattleMapLayout& layout);
std::vector<uint8_t> MakeGridDataResource(const BattleMapLayout& layout);
std::vector<uint8_t> MakeObjectRecordResource(const BattleMapLayout& layout);
std::vector<uint8_t> MakeObjectImageBank(const BattleMapLayout& layout);
// The ground colour (0xRRGGBB) of each terrain type, from data/battle/terrain_colours.tsv.
using TerrainColours = std::array<uint32_t, 32>;
bool ReadTerrainColours(const std::string& sourceDir, TerrainColours& colours, std::string& error);
std::vector<uint8_t> MakeFieldPicture(const BattleMapLayout& layout, const TerrainColours& colours);
std::vector<uint8_t> MakeFieldDepthImage(const BattleMapLayout& layout);
// The battle minimap's overview (a one-picture container, 192 x 192 used of 256 x 256) from the
// stored field picture.
std::vector<uint8_t> MakeMinimapPicture(const std::vector<uint8_t>& fieldPicture);
std::vector<uint8_t> MakeFieldOverlayImage(const BattleMapLayout& layout);
std::vector<uint8_t> MakeHeadquartersFacings(const std::vector<BattleMapLayout*>& fields);

// Reads data/battle/ and adds every battlefield's resources to stored: layers, grid data and object
// records as they are, pictures and image banks already compressed (the readers decompress them).
// afterEachField, when given, is called (on one thread at a time) once the resources of the maps of
// one field are in stored, so that the builder can move them out; false from it stops the build.
bool MakeBattleMapResources(const std::string& sourceDir, std::map<int, std::vector<uint8_t>>& stored,
                            std::map<int, std::vector<uint8_t>>& compressed, std::string& error,
                            bool withPictures = true, const std::function<bool()>& afterEachField = {});

} // namespace qvtool
