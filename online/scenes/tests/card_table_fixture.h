/*
 * Builds binary records by hand and loads them through the online tables' own loaders, so tests
 * read cards from known bytes. Before a test's own data, the fixture fills the configuration and
 * loads an empty composition list; the test then adds masters and user cards. A user card names
 * its master by position in the master list, and its own position becomes the index that Card()
 * takes. The tables outlive a single test, so they are emptied again after it.
 */
#pragma once

// Master cards, user cards, compositions and the online configuration written into the world's
// online tables, as the service's answers fill them.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "host/bytes.h"
#include "info/online_card_columns.h"
#include "world/online_tables.h"

struct TestMaster {
    const char* reading;
    int cost, leadership, war, intelligence, heika, rarity, troops;
};

// A user card: its master (index into the masters), experience and cap byte; the key words are
// 500 + k and 900 + k, the identity its table index.
struct TestUserCard {
    int master;
    uint32_t exp;
    int capByte = 8;
};

struct TestCompose {
    int a, b, result;
    int state = -1;
};

// Level k + 2 begins at kThresholds[k].
constexpr uint32_t kThresholds[8] = {100, 300, 600, 1000, 1500, 2100, 2800, 3600};

class CardTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetComposeBaseCard(-1);
        // Row = base rarity, column = material rarity.
        const int32_t expTable[16] = {10, 20, 40, 80, 15, 30, 60, 120, 20, 40, 80, 160, 25, 50, 100, 200};
        std::vector<uint8_t> config(184, 0);
        host::WriteLE32(config.data(), 30);
        for (int i = 0; i < 16; ++i) {
            // Words 3 to 18 hold the table row by row: base rarity 2 with material rarity 3 is i =
            // 11, so word 14 holds 160.
            host::WriteLE32(config.data() + 4 * (3 + i), uint32_t(expTable[i]));
        }
        host::WriteLE32(config.data() + 4 * 19, 250);
        host::WriteLE32(config.data() + 4 * 20, 50);
        for (int i = 0; i < 8; ++i) {
            host::WriteLE32(config.data() + 4 * (21 + i), kThresholds[i]);
        }
        GetNetConfig()->Copy(config.data());
        LoadCompose({});
    }

    void TearDown() override
    {
        GetNetUserCardTable()->Load(nullptr, 0);
        GetNetCardTable()->Load(nullptr, 0);
        GetNetComposeTable()->Load(nullptr, 0);
        GetNetConfig()->Clear();
        SetComposeBaseCard(-1);
    }

    static void LoadMasters(const std::vector<TestMaster>& masters)
    {
        constexpr int kBytes = 79;
        std::vector<uint8_t> m(masters.size() * kBytes, 0);
        for (size_t i = 0; i < masters.size(); ++i) {
            uint8_t* r = m.data() + i * kBytes;
            host::WriteLE32(r, uint32_t(i));
            // Copied without its terminator, which the zeroed buffer supplies. A reading of more
            // than 38 bytes would reach the number columns that start at byte 61.
            std::memcpy(r + 23, masters[i].reading, std::strlen(masters[i].reading));
            r[61] = uint8_t(masters[i].troops);
            // Low byte first: 1300 troops become 0x14 at byte 61 and 0x05 at byte 62.
            r[62] = uint8_t(masters[i].troops >> 8);
            r[63] = uint8_t(masters[i].cost);
            r[64] = uint8_t(masters[i].leadership);
            r[65] = uint8_t(masters[i].war);
            r[66] = uint8_t(masters[i].intelligence);
            r[67] = uint8_t(masters[i].heika);
            r[75] = uint8_t(masters[i].rarity);
        }
        // A failed assertion leaves only this helper, but when SetUp made the call, GoogleTest
        // skips the test body.
        ASSERT_TRUE(GetNetCardTable()->Load(m.data(), int(masters.size())));
    }

    // keyBase moves both key words together, while the identity at byte 8 stays the table index.
    static void LoadUserCards(const std::vector<TestUserCard>& cards, uint32_t keyBase = 500)
    {
        constexpr int kBytes = 24;
        std::vector<uint8_t> u(cards.size() * kBytes, 0);
        for (size_t i = 0; i < cards.size(); ++i) {
            uint8_t* r = u.data() + i * kBytes;
            host::WriteLE32(r, keyBase + uint32_t(i));
            host::WriteLE32(r + 4, keyBase + 400 + uint32_t(i));
            host::WriteLE32(r + 8, uint32_t(i));
            host::WriteLE32(r + 12, cards[i].exp);
            r[16] = uint8_t(cards[i].master);
            r[18] = uint8_t(cards[i].capByte);
        }
        ASSERT_TRUE(GetNetUserCardTable()->Load(u.data(), int(cards.size())));
    }

    static void LoadCompose(const std::vector<TestCompose>& entries)
    {
        std::vector<uint8_t> c(entries.size() * 16, 0);
        for (size_t i = 0; i < entries.size(); ++i) {
            uint8_t* r = c.data() + i * 16;
            host::WriteLE32(r + 4, uint32_t(entries[i].state));
            // Both cards share one word, a in the low half and b in the high: a = 1 and b = 2 give
            // 0x00020001. Each must fit in 16 bits, for a larger a would spill into b.
            host::WriteLE32(r + 8, uint32_t(entries[i].a) | uint32_t(entries[i].b) << 16);
            host::WriteLE32(r + 12, uint32_t(entries[i].result));
        }
        ASSERT_TRUE(GetNetComposeTable()->Load(c.data(), int(entries.size())));
    }

    static CNetUserCard* Card(int index) { return GetNetUserCardTable()->GetNetUserCard(index); }
};
