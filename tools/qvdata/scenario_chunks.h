/*
 * Names the numeric chunk ids in an unscoped enum with a 32-bit unsigned base, so a name can be
 * used as a uint32_t without a cast.
 */
#pragma once

#include <cstdint>

namespace qvtool {

// Chunk ids of the scenario files, and of the balance-parameter file (127).
enum : uint32_t {
    kChunkAdjustParams = 127,
    kChunkCommandRecords = 128,
    kChunkUnits = 129,
    kChunkCities = 130,
    // The numbering skips 131, 145, 154 and 158, so values are written out; without its
    // initializer this one would become 131.
    kChunkCityTypes = 132,
    kChunkDistricts = 133,
    kChunkEventSaveData = 134,
    kChunkForces = 135,
    kChunkForceSeconds = 136,
    kChunkGameBlock = 137,
    kChunkArmies = 138,
    kChunkTroopTypes = 139,
    kChunkSecretStrategies = 140,
    kChunkFacilitySlots = 141,
    kChunkFacilityDesigns = 142,
    kChunkItems = 143,
    kChunkKingdoms = 144,
    kChunkPersons = 146,
    kChunkRanks = 147,
    kChunkResults = 148,
    kChunkScenarioHeader = 149,
    kChunkDuelCards = 150,
    kChunkSkills = 151,
    kChunkTactics = 152,
    kChunkTechnologies = 153,
    kChunkNameParts = 155,
    kChunkRecollections = 156,
    kChunkRecollectionKinds = 157,
    kChunkPetitions = 159,
};

} // namespace qvtool
