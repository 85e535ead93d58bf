#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace qvtool {

struct WorldSources;
struct SourceRow;

// Face pictures drawn by the builder for the persons of the world, in the nine face banks
// (resources 502-506 and 512-515), and the face presence file.
struct FaceSet {
    std::map<int, std::vector<uint8_t>> banks; // resource id -> bank archive
    std::vector<uint8_t> presence;             // "KAODATA.QVU"
};

// Every person's face in size kinds 0-3, and the items' pictures (0-178) in size kind 4; a picture
// of kind 0 takes a megabyte. The four special faces 800-803 get a picture in kinds 0-3.
FaceSet MakeFaces(const WorldSources& world);

// Where the banks go as they are made, a picture at a time: the large-face bank alone is over
// 400 MB. A bank is begun, its bytes appended in order, its head (the tables, written first as
// zeros) rewritten once every picture is in, and ended.
class IBankSink {
public:
    virtual ~IBankSink() = default;
    virtual void Begin(int id) = 0;
    virtual void Append(std::span<const uint8_t> bytes) = 0;
    virtual void Rewrite(size_t at, std::span<const uint8_t> bytes) = 0;
    virtual void End() = 0;
};

// The same, into sink; returns the presence file.
std::vector<uint8_t> MakeFaces(const WorldSources& world, IBankSink& sink);

// The picture number (size kind 4) of a row of the items table: its own column, else its id.
int ItemPictureNumber(const WorldSources& world, const SourceRow& item);

struct Gt4vImage;
// The slot-sized picture of face number face in a size kind, as the banks store it (empty when no
// person has the face); in size kind 4, of the item picture of that number.
Gt4vImage DrawFacePicture(const WorldSources& world, int face, int sizeKind);

struct FaceKind {
    int resourceId;
    int slotSize;  // the game's face slots are slotSize x slotSize; a picture fills one
    int faceWidth; // the face itself, from the slot's top left
    int faceHeight;
};

extern const FaceKind kFaceKinds[5];   // banks 0-4 (size kinds 0-4)
extern const int kSpecialFaceBanks[4]; // resources of the faces 800-803, size kinds 0-3
constexpr int kFaceCount = 2'000;

} // namespace qvtool
