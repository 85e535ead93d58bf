#pragma once

#include <cstdint>
#include <vector>

#include "event/event_file.h"

class ISaveBlockSink;
class ISaveBlockSource;

// The event records of every loaded header file for one trigger type, back to back in load order;
// record j came from the file whose id is entry j.
class CEventTriggerData {
public:
    void Allocate(uint32_t capacity, uint32_t bytes);
    // count records of bytes; fails without adding when the table is full, the bytes would run past
    // the block, or a record's length does not fit the bytes given.
    bool Add(uint32_t id, uint32_t count, uint32_t bytes, const uint8_t* data);
    void Release();

    uint32_t GetCapacity() const { return uint32_t(m_ids.size()); }
    uint32_t GetAdded() const { return m_added; }
    const uint8_t* GetBlock() const { return m_block.data(); }
    uint32_t GetUsedBytes() const { return m_write; }
    uint32_t GetId(uint32_t j) const { return m_ids[j]; }

private:
    std::vector<uint8_t> m_block;
    std::vector<uint32_t> m_ids;
    uint32_t m_added = 0;
    uint32_t m_write = 0;
};

struct CIncludeEventInfo {
    uint32_t id = 0;
    std::vector<uint32_t> numbers;
};

// A bit set {bit count, words}.
struct CEventFlag {
    uint32_t count = 0;
    std::vector<uint32_t> words;
    void Make(uint32_t bits);
};

// 2-bit states, 16 per word; state 2 closes a chapter.
struct CChapterState {
    uint32_t count = 0;
    std::vector<uint32_t> words;
    void Make(uint32_t chapters);
    int Get(uint32_t chapter) const;
    void Set(uint32_t chapter, int state);
};

struct CEventMissionData {
    uint32_t value = 0xFFFF;
    char texts[3][25] = {};
    uint16_t first = 0xFFFF;
    uint16_t second = 0;
    void Reset();
};

// The event data a game start builds from the header files. Never saved with the world: Start
// builds them again after a load.
class CEventDataManager {
public:
    static constexpr uint32_t kStreamVersion = 19;

    // Scans both folders, loads every header file, builds the tables for the scenario.
    void LoadForGame(int group, int scenario);
    void ReleaseAll();

    // The stream of the data parts; Load rebuilds the trigger tables from the restored read info.
    bool Save(ISaveBlockSink& out) const;
    bool Load(ISaveBlockSource& in);

    uint32_t GetReadInfoCount() const { return m_readCount; }
    const std::vector<uint32_t>& GetReadInfo() const { return m_readInfo; }
    const std::vector<int32_t>& GetProperFiles() const { return m_properFiles; }
    const CEventTriggerData& GetTrigger(int type) const { return m_triggers[type]; }
    const CEventFlag& GetFlagsA() const { return m_flagsA; }
    const CEventFlag& GetFlagsB() const { return m_flagsB; }
    CChapterState& GetChapters() { return m_chapters; }
    const std::vector<uint32_t>& GetSaveNumbers() const { return m_saveNumbers; }
    const std::vector<CIncludeEventInfo>& GetIncludeInfo() const { return m_includeInfo; }
    const CEventMissionData& GetMission() const { return m_mission; }

    // The owner of an event number for this scenario: kinds 0 and 5 only, every scenario (digit 15)
    // or this one, the first offer wins (the read info is in descending order).
    void OfferProperFile(uint32_t number, uint32_t id, int scenario);

private:
    // Loads the header files of the read info and builds the trigger tables and include infos;
    // false when none loaded. Maxima out for the build.
    bool BuildFromReadInfo(uint32_t* maxima);

    uint32_t m_readCount = 0;
    std::vector<uint32_t> m_readInfo; // max(count, 64) entries, -1 past the count
    int32_t m_properCurrent = -1;
    std::vector<int32_t> m_properFiles;
    CEventFlag m_flagsA, m_flagsB;
    CChapterState m_chapters;
    std::vector<uint32_t> m_saveNumbers;
    CEventMissionData m_mission;
    std::vector<CIncludeEventInfo> m_includeInfo;
    CEventTriggerData m_triggers[kEventTriggerTypes];
};
