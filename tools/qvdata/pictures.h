#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qvtool {

// The pictures the builder draws itself, as stored pack resources by resource id: the framed
// panels and bars that screens stretch by their slices, and the ten digit strips (resource 2).
bool MakePictureResources(const std::string& fontPath, std::map<int, std::vector<uint8_t>>& stored, std::string& error);

// The raw pictures (width x height 32-bit pixels, rows top-down, no header), stored in the packs by
// resource id (read in place): the dialog backgrounds 300 and 301 (1920 x 968) and 302 (1920 x 1440),
// the title's backdrops 359 (1920 x 1924) and 355 (1920 x 1200), the start-up backdrop 498
// (1920 x 1200), and the two 4 x 128 bands of the city backdrop, 1085 and 1086.
void MakeRawPictureResources(std::map<int, std::vector<uint8_t>>& stored);

// The still pictures of the stratagem window when movies are off (1024 x 576 raw pictures,
// compressed): the common scenes 468 and 1302, the stratagems' own 469..478 and 1303..1312, the
// castle gate 479 and 480. False when another resource already claims one of their ids.
bool MakeStillPictureResources(std::map<int, std::vector<uint8_t>>& compressed,
                               const std::map<int, std::vector<uint8_t>>& stored, std::string& error);

// The bands of the battle's directions (1280 x 448 raw pictures, compressed): the tactic classes'
// 420..439 (420 + 2 x class, + 1 for the other side), the arrest 440, the defeat 442, the draw 443,
// the victory 444 and the opening 446.
bool MakeDirectionBandResources(std::map<int, std::vector<uint8_t>>& compressed,
                                const std::map<int, std::vector<uint8_t>>& stored, std::string& error);

// The banners of the single combat window (480 x 72 raw pictures, compressed, with lettering):
// 452 + 4 x pair + kind, pair 0 to 3 the sexes of the two fighters (woman and woman, woman and
// man, man and woman, man and man), kind 0 the opening, 1 the other wins, 2 the challenger wins,
// 3 a draw.
bool MakeDuelBannerResources(std::map<int, std::vector<uint8_t>>& compressed,
                             const std::map<int, std::vector<uint8_t>>& stored, const std::string& fontPath,
                             std::string& error);

// The single combat window's plates (raw pictures, compressed, lettered): the portraits' frames
// (180 x 256; the challenger's, then the other's), the captions over the hands (300 x 24) and over
// the specials (108 x 24), each the challenger's then the other's, and the online countdown's frame
// (480 x 26).
constexpr int kDuelPortraitFrameResource = 1290;
constexpr int kDuelHandCaptionResource = 1292;
constexpr int kDuelSpecialCaptionResource = 1294;
constexpr int kDuelCountdownFrameResource = 1296;
bool MakeDuelPlateResources(std::map<int, std::vector<uint8_t>>& compressed,
                            const std::map<int, std::vector<uint8_t>>& stored, const std::string& fontPath,
                            std::string& error);

// The event pictures the default events show (stored raw pictures): background 66 (resource 1127,
// 1280 x 960) and picture 151 with the plain officer pictures (resource 1105, 576 x 432).
bool MakeEventPictureResources(const std::map<int, std::vector<uint8_t>>& compressed,
                               std::map<int, std::vector<uint8_t>>& stored, std::string& error);

// The announcement pictures (stored raw, 576 x 432), each with its caption: an officer's death
// (pictures 0 and 1, resources 1154 and 1155), the ruler's death (2, 1156), a newcomer (3 and 4,
// 1159 and 1160), a departure (5, 1161), a house destroyed (6, 1152), research done (7, 1167) and
// a great technique mastered (8, 1169).
bool MakeAnnouncementPictureResources(const std::map<int, std::vector<uint8_t>>& compressed,
                                      std::map<int, std::vector<uint8_t>>& stored, const std::string& fontPath,
                                      std::string& error);

// The title of a city's capture (stored raw, 588 x 296, resource 447): a lacquered plaque edged in
// gold with a castle's roofline and the word, shown over the victory band 444.
constexpr int kCaptureTitleResource = 447;
bool MakeCaptureTitleResource(const std::map<int, std::vector<uint8_t>>& compressed,
                              std::map<int, std::vector<uint8_t>>& stored, const std::string& fontPath,
                              std::string& error);

// The logos shown when movies are off (stored raw, at the ids and sizes the sequence reads): the
// maker's seal and name on the sequence's grey plate, the series' name on white.
bool MakeLogoPictureResources(const std::map<int, std::vector<uint8_t>>& compressed,
                              std::map<int, std::vector<uint8_t>>& stored, const std::string& fontPath,
                              std::string& error);

struct DigitStripSize {
    int cellWidth;
    int cellHeight;
};

// Cell sizes of the ten digit strips, by strip number.
extern const DigitStripSize kDigitStripSizes[10];

constexpr int kDigitStripResourceId = 2;
// The glows laid additively over a unit's label plate, one per side colour and a fifth, pale
// gold; 256 x 64, the battle scales them to three fifths (156 x 40 over a 106 x 40 plate).
constexpr int kLabelHighlightResourceId = 4;
// The city screen's bird strip: eight 36 x 36 wing-beat frames in a row.
constexpr int kBirdStripResourceId = 1338;

} // namespace qvtool
