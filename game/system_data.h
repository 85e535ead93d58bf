#pragma once

#include <cstdint>
#include <span>

class GameOptionsRecord;

constexpr int kSystemDataBytes = 368;
constexpr char kSystemDataName[] = "sdata.qvu";
// "TELDRAVINE12   " and a zero byte: the system data file and the save slots open with it.
extern const uint8_t kFileMagic16[16];

bool CompareMagic16(const uint8_t* a, const uint8_t* b);

// The 368-byte image read from and written to "sdata.qvu", apart from the live record.
std::span<uint8_t, kSystemDataBytes> GetSystemDataImage();
void ResetSystemDataImage();
void CopyOptionsToImage(const GameOptionsRecord& record);
void CopyImageToOptions(GameOptionsRecord& record);
// The image to the file, replacing it only once complete; false (logged) on failure.
bool WriteSystemData();
// 1 when a valid file was read into the image; a missing file is created with the defaults.
int ReadSystemData();
// True once, the first time it is asked after a read refused a damaged file and kept the defaults.
bool TakeSystemDataResetNotice();
// Live record to the file; false when it could not be written (the record is unchanged).
bool SaveSystemData();
// File to the live record and the volumes to the sound manager; 0 leaves the record alone.
int LoadSystemData();

// The sound manager's volumes are applied through the events-and-sound port.
