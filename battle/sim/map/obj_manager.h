#pragma once

#include <cstdint>
#include <vector>

#include "battle/sim/map/battle_coords.h"
#include "battle/sim/map/battle_map_format.h"

namespace ovgl {
class IMemoryAllocator;
}

class CQorvuSprite;
class CQorvuSurface;
class IBtlFocusableObj;
class CBtlObjDoor;
class CBtlObjFort;
class CBtlObjHeadQuarters;
struct Rect;

constexpr int kGateCapacity = 4;
constexpr int kFortCapacity = 6;
constexpr int kTownBuildingCount = 40;
constexpr int kRecordSurfaceSets = 6;

struct MapObjectRecord {
    int32_t maskImage = 0;
    int32_t kind = 0;
    int32_t cellX = 0;
    int32_t cellY = 0;
    int32_t imageX = 0;
    int32_t imageY = 0;
    int32_t reducedX = 0;
    int32_t reducedY = 0;
    int32_t width = 0;
    int32_t reducedWidth = 0;
    int32_t height = 0;
    int32_t reducedHeight = 0;
    int32_t baseImage = 0;
};

// One image of an object image bank: 0xAARRGGBB pixels in place in the bank's bytes.
struct BankImage {
    int width = 0;
    int height = 0;
    const uint8_t* pixels = nullptr;
};
// A bank: a count, that many first images, then up to secondCount second images (a short second
// block leaves its images out); false when a size does not fit the bytes.
bool ParseImageBank(const std::vector<uint8_t>& bank, int secondCount, std::vector<BankImage>& first,
                    std::vector<BankImage>& second);
uint32_t ImagePixel(const BankImage& image, int x, int y);

// Record kinds by object.
enum class RecordObject { Headquarters, Fort, Gate, Scenery };
RecordObject GetRecordObject(int kind);
int GetRecordLook(int kind);            // look number of a headquarters, fort or gate record
int GetGateRecordOrientation(int kind); // 0 or 2
// The gate (in load order) of the field that takes the city's pass value; -1 when it has none.
int PassGateOfField(int field);

class CBtlObjManager {
public:
    virtual ~CBtlObjManager();
    virtual void AttachSprites(int zoomLevel);

    int ReadRecords(int mapIndex);
    // Parses a records resource; 1 when the magic, tag and count are sound and the records fit.
    int ParseRecords(const uint8_t* data, uint32_t size);
    void ComputeReducedRecords(int pictureWidth);
    int BuildImages(ovgl::IMemoryAllocator* allocator);
    void FreeImages();
    int CreateObjects();
    void DeleteObjects();
    // Hides the record sprites and takes them out of their screen layer.
    void ResetSprites();
    // Also destroys them (map end).
    void ReleaseSprites();
    // City maps: the 40 building pictures of the image bank's first block, scaled by the picture
    // width / 1920; 0 when the bank is missing or bad (the buildings are then not drawn).
    int BuildTownBuildingImages(ovgl::IMemoryAllocator* allocator);
    void FreeTownBuildingImages();
    // Record k is shown: its sprite's flag, or the remembered flag while it has no sprite.
    int IsRecordShown(int k) const;
    void ShowRecord(int k, int shown);

    int m_cityFlag = 0;
    CQorvuSurface* m_buildingSurfaces[kTownBuildingCount] = {};
    CQorvuSurface* m_recordSurfaces[kRecordSurfaceSets][kObjectRecordCapacity] = {};
    CQorvuSprite* m_recordSprites[kObjectRecordCapacity] = {};
    int m_zoomLevel = 0;
    int m_mapIndex = -1;
    int m_recordCount = 0;
    int m_gateCount = 0;
    int m_hoveredRecord = -1;
    int m_secondRecord = -1;
    int m_thirdRecord = -1;
    uint32_t m_normalTint = 0x40404040;
    uint32_t m_highlightTint = 0x40808040;
    int m_spritePriority = 0;
    MapObjectRecord m_records[kObjectRecordCapacity];
    IBtlFocusableObj* m_created[kObjectRecordCapacity] = {};
    int m_createdCount = 0;
    IBtlFocusableObj* m_recordObjects[kObjectRecordCapacity] = {};
    CBtlObjHeadQuarters* m_loadOrderHeadquarters[2] = {};
    CBtlObjFort* m_forts[kFortCapacity] = {};
    CBtlObjDoor* m_gates[kGateCapacity] = {};
    CBtlObjHeadQuarters* m_headquarters[2] = {};
    int32_t m_baseDepth = 0;
    int32_t m_recordMarks[2 * kObjectRecordCapacity] = {};
    ovgl::IMemoryAllocator* m_allocator = nullptr;
    ovgl::IMemoryAllocator* m_spriteAllocator = nullptr; // where the record sprites came from
    int32_t m_pictureWidth = 1920;                       // city maps: the fitted picture's width
    uint8_t m_recordShown[kObjectRecordCapacity] = {};   // the record sprite's shown flag
    uint32_t m_recordTints[kObjectRecordCapacity] = {};  // the record sprite's tint
};

CBtlObjManager* GetBtlObjManager();
void InstallBtlObjManager(CBtlObjManager* manager);

// Battle. 0 (one log line) when a battlefield's records are missing or bad or lack a headquarters.
int LoadBattleObjects(int mapIndex, ovgl::IMemoryAllocator* allocator, int build);
void FreeBattleObjects();
void TickMapObjects();
void PlaceRecordSprites(BattlePoint point, int hover);
void SetObjectZoom(int zoomLevel);
int FindRecordAt(BattlePoint screenPoint);
void UpdateHoveredRecord(BattlePoint screenPoint);
void ClearHoveredRecords();
int GetHoveredRecord();
IBtlFocusableObj* GetHoveredObject();
// Objects of the shown records the rectangle meets, each given once to add.
void CollectObjectsInRect(void (*add)(IBtlFocusableObj* object, void* context), void* context, const int32_t rect[4]);
void UpdateRecordTints(int (*isSelected)(const IBtlFocusableObj* object, void* context), void* context);
CBtlObjDoor* GetGateByIndex(int n);
CBtlObjFort* GetFortByIndex(int n);
int GetGateCount();

// City pictures.
int LoadCityObjects(int mapIndex, ovgl::IMemoryAllocator* allocator);
void FreeCityObjects();
int LoadObjectImagesOnly(ovgl::IMemoryAllocator* allocator);
void FreeObjectImagesOnly();
BattlePoint GetRecordSpritePos(int record);
BattlePoint GetRecordSpriteSize(int record);
void PlaceTownBuildingImage(int building, int record);
void ShiftRecordDepth(int record);

// The city screen's view of the manager: its facility objects by index (48 + city as terrain id).
// Records and building pictures; 0 (one log line, no objects) when the records are missing or bad.
int LoadMapObjects(int terrain, ovgl::IMemoryAllocator* allocator);
// Count 0, tints neutral, the building pictures freed.
void ResetMapObjects();
// Every object's sprite placed for the current scroll; with hover 1 the object under the point
// becomes the hovered object.
void UpdateMapObjects(BattlePoint point, int hover);
void ShowMapObject(int object, int shown);
void HideMapObjects();
int IsMapObjectShown(int object);
// Out of the screen layer, shown flags kept: the next UpdateMapObjects links the shown ones again.
void DetachMapObjects();
// The object shows building picture variant (0-39).
void SetMapObjectVariant(int variant, int object);
// The first shown object whose picture is not clear at the screen point, -1 for none.
int HitTestMapObjects(int y, int x);
int GetHoveredMapObject();
void SetHighlightedMapObject(int object); // -1 for none
void SetSelectedMapObject(int object);
int GetHighlightedMapObject();
int GetSelectedMapObject();
// Tints by hover, highlight, selection and marks, given to the sprites; selected(object) may be null.
void RetintMapObjects(int (*isSelected)(const IBtlFocusableObj* object, void* context), void* context);
BattlePoint GetMapObjectPos(int object);
BattlePoint GetMapObjectSize(int object);
BattlePoint GetMapObjectCell(int object);
int GetMapObjectCount();
uint32_t GetMapObjectTint(int object);

// Hit testing.
int HitTestRecord(int x, int y, const CBtlObjManager& manager, int k);
int RectMeetsRecord(int k, const int32_t rect[4]);

// Headquarters facings of a map from resource 50: direction numbers 0..8 of load-order
// headquarters 0 and 1; a missing or bad entry answers the defaults (2 and 6: facing each other).
void ReadHeadquartersFacings(int mapIndex, int out[2]);

// Start-up: the grid and the object manager of the whole run, from the allocator (tag 37), each
// installed for the battle to reach; a failed allocation leaves its pointer none (the battle set-up
// then fails). Returns 1 when both were made.
int CreateBattleMapManagers(ovgl::IMemoryAllocator* allocator);
