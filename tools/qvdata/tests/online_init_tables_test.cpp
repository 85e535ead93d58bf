/*
 * Checks the tables the online mode starts from against the data set they are made of. SetUp makes
 * the scenario chunks and the online parts from the same world sources, so the two can be compared
 * record by record. The first test runs parts 3, 4 and 5 through the world's own loaders, once
 * over the data set's records and once over new game data. The second reads part 0 back as balance
 * parameters and walks the file that joins the parts.
 */
#include "tools/qvdata/online_init_tables.h"

#include <algorithm>
#include <memory>

#include <gtest/gtest.h>

#include "tools/qvdata/scenario_chunks.h"
#include "world/adjust_param.h"
#include "world/game_data.h"
#include "world/record_bits.h"
#include "world/reference_tables.h"

namespace {

using namespace qvtool;

class OnlineInitTablesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SourceError error;
        ASSERT_TRUE(LoadWorldSources(std::string(QV_SOURCE_DIR) + "/data", m_world, error)) << error.Text();
        m_chunks = MakeScenarioChunks(m_world, 1);
        m_parts = MakeOnlineInitParts(m_world);
        ASSERT_EQ(m_parts.size(), 4u);
    }
    // The number must be that of a part that was made, since the search result is dereferenced as
    // it stands. The tests ask for 0, 3, 4 and 5, the four parts SetUp counts.
    const OnlineInitPart& Part(int number) const
    {
        return *std::find_if(m_parts.begin(), m_parts.end(),
                             [number](const OnlineInitPart& p) { return p.part == number; });
    }

    WorldSources m_world;
    std::map<uint32_t, std::vector<uint8_t>> m_chunks;
    std::vector<OnlineInitPart> m_parts;
};

// Taken over by the world's own online loaders onto the data set's records, the service's parts
// leave every record as it was (a plan's cost aside, sent in hundreds of gold); onto empty records
// they set what they carry. The online mode plays by the data set's figures.
TEST_F(OnlineInitTablesTest, TheServicesTablesGiveBackTheDataSetsOwnRecords)
{
    auto own = std::make_unique<CGameData>(), empty = std::make_unique<CGameData>();
    // The three loaders take their arguments in different orders; this gives them one call. The
    // lambda's return type is deduced, so all three have to return the same type. Part 5 goes
    // through the default branch.
    auto load = [](int part, CGameData& d, const OnlineInitPart& p) {
        switch (part) {
        case 3:
            return OverwriteHisakuTable(p.bytes.data(), &d, p.count);
        case 4:
            return d.CTacticsElement::LoadFromOnline(p.bytes.data(), p.count);
        default:
            return OverwriteHeikaTable(&d, p.bytes.data(), p.count);
        }
    };
    // Ties a part to the chunk with the same records, their size in bytes, and the block of the
    // game data they live in. The lambdas capture nothing, which lets them convert to plain
    // function pointers.
    struct Table {
        int part;
        uint32_t chunk;
        size_t recordBytes;
        std::span<uint8_t> (*block)(CGameData&);
    };
    const Table tables[] = {
        {3, kChunkSecretStrategies, 116, [](CGameData& d) { return d.CHisakuElement::Block(); }},
        {4, kChunkTactics, 168, [](CGameData& d) { return d.CTacticsElement::Block(); }},
        {5, kChunkTroopTypes, 96, [](CGameData& d) { return d.CHeikaElement::Block(); }},
    };
    for (const Table& t : tables) {
        std::vector<uint8_t> records = m_chunks[t.chunk];
        const OnlineInitPart& part = Part(t.part);
        ASSERT_GT(part.count, 0) << "part " << t.part;
        // The chunk's length divided by the record size is the number of records, so the part must
        // carry every one of them.
        ASSERT_EQ(size_t(part.count), records.size() / t.recordBytes) << "part " << t.part;
        // The data set's records have to be in place before the load: what the part does not carry
        // can then only match if the loader leaves it alone.
        std::copy(records.begin(), records.end(), t.block(*own).begin());
        ASSERT_TRUE(load(t.part, *own, part)) << "part " << t.part;
        ASSERT_TRUE(load(t.part, *empty, part)) << "part " << t.part;
        // Only as many bytes as the chunk has are compared, whatever the length of the block.
        std::vector<uint8_t> after(t.block(*own).begin(), t.block(*own).begin() + std::ptrdiff_t(records.size()));
        if (t.part == 3) {
            for (int i = 0; i < part.count; ++i) {
                const CRecordView was(records.data() + size_t(i) * 116), now(after.data() + size_t(i) * 116);
                // A plan's cost comes back divided by 100: a record with 1500 reads 15 after the
                // load. The old bits are then put back into the copy, so the comparison of whole
                // blocks below still covers all the other bits.
                EXPECT_EQ(now.Signed(17, 0, 17), was.Signed(17, 0, 17) / 100) << "plan " << i;
                now.SetBits(17, 0, 17, was.Bits(17, 0, 17));
            }
        }
        EXPECT_EQ(after, records) << "part " << t.part;
    }
    // The loads above wrote into these blocks, so the data set's own records are copied in again.
    // From here on `own` holds the data set's figures and `empty` only what the parts brought.
    std::copy(m_chunks[kChunkTroopTypes].begin(), m_chunks[kChunkTroopTypes].end(),
              own->CHeikaElement::Block().begin());
    std::copy(m_chunks[kChunkTactics].begin(), m_chunks[kChunkTactics].end(), own->CTacticsElement::Block().begin());
    std::copy(m_chunks[kChunkSecretStrategies].begin(), m_chunks[kChunkSecretStrategies].end(),
              own->CHisakuElement::Block().begin());
    for (int i = 0; i < Part(5).count; ++i) {
        const CHeika* a = own->GetHeika(i);
        const CHeika* b = empty->GetHeika(i);
        ASSERT_TRUE(a != nullptr && b != nullptr) << "troop type " << i;
        EXPECT_EQ(b->GetAttack(), a->GetAttack()) << i;
        EXPECT_EQ(b->GetDefence(), a->GetDefence()) << i;
        EXPECT_EQ(b->GetMobility(), a->GetMobility()) << i;
        EXPECT_EQ(b->GetRange(), a->GetRange()) << i;
        EXPECT_EQ(b->GetAttackInterval(), a->GetAttackInterval()) << i;
    }
    // At most 69 tactics are compared, or fewer if the part carries fewer; the plans below stop at
    // 20 in the same way.
    for (int i = 0; i < std::min(Part(4).count, 69); ++i) {
        EXPECT_EQ(empty->GetTactics(i)->GetCommandCost(), own->GetTactics(i)->GetCommandCost()) << i;
        EXPECT_EQ(empty->GetTactics(i)->GetBaseEffect(), own->GetTactics(i)->GetBaseEffect()) << i;
        EXPECT_EQ(empty->GetTactics(i)->GetAreaDistance(), own->GetTactics(i)->GetAreaDistance()) << i;
    }
    for (int i = 0; i < std::min(Part(3).count, 20); ++i) {
        EXPECT_EQ(empty->GetHisaku(i)->GetEffectMonths(), own->GetHisaku(i)->GetEffectMonths()) << i;
    }
}

TEST_F(OnlineInitTablesTest, TheBalancePartIsAHeadThenTheDataSetsParameters)
{
    const OnlineInitPart& part = Part(0);
    // In this part the count is a number of bytes, not of records.
    ASSERT_EQ(part.count, int(part.bytes.size()));
    CAdjustParamElement params;
    ASSERT_TRUE(LoadAdjustParams(part.count, &params, part.bytes.data()));
    EXPECT_EQ(params.GetOnlineCount(), kAdjustParamCount);
    const std::vector<uint8_t> expected = MakeAdjustParamBlock(m_world);
    // The expected block sets the length compared; anything the parameters' block holds beyond it
    // is not looked at.
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), params.Block().begin()));

    // The file: (part, count, byte size) words, then the bytes, part after part.
    const std::vector<uint8_t> file = BuildOnlineInitTablesFile(m_parts);
    // Each part has a head of three 32-bit words, 12 bytes, so a part of 100 bytes moves the
    // position on by 112. The bound is checked before the head is read.
    size_t at = 0;
    for (const OnlineInitPart& p : m_parts) {
        ASSERT_LE(at + 12 + p.bytes.size(), file.size());
        // One byte is enough to compare, as the part numbers are small and their low byte comes
        // first.
        EXPECT_EQ(file[at], p.part);
        at += 12 + p.bytes.size();
    }
    // The walk must end exactly at the file's end, with no byte left over.
    EXPECT_EQ(at, file.size());
}

} // namespace
