#pragma once

#include <cstdint>
#include <functional>
#include <map>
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
// The same, handing each bank to take as soon as it is made (the set whole is half a gigabyte);
// returns the presence file.
std::vector<uint8_t> MakeFaces(const WorldSources& world, const std::function<void(int, std::vector<uint8_t>)>& take);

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
