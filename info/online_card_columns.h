#pragma once

#include "info/list_column.h"

// The online mode's tables: the user's cards (24 columns; rows are CNetUserCard handles) and the
// match history (3 columns; rows are CNetHistory handles).
constexpr int kCardColumnCount = 24;
const ListColumnDef* GetCardColumn(int column);
constexpr int kHistoryColumnCount = 3;
const ListColumnDef* GetHistoryColumn(int column);
// The card masters (11 columns; rows are CNetCard handles) and the ranking (8; CNetRanking); no
// list is built on them: the details and the texts read their columns.
constexpr int kCardMasterColumnCount = 11;
const ListColumnDef* GetCardMasterColumn(int column);
constexpr int kRankingColumnCount = 8;
const ListColumnDef* GetRankingColumn(int column);

// Skill column kinds 1-9 (columns 15-23) to skill ids 10-15 and 17-19; -1 for any other kind.
int GetCardSkillColumnSkill(int kind);
// 1 when the skill exists and sits in one of the five skill slots of the card's master card.
int HasCardSkill(int kind, const CObject* userCard);
// The card tooltip's explanation of a skill: 6317-6322 for 10-15, 6323-6325 for 17-19, else 0.
int GetCardSkillMessageId(int skill);

// The base card of the compose scene (a user-card index, -1 none); column 14 compares with it.
void SetComposeBaseCard(int userCard);
int GetComposeBaseCard();

enum class CardPageSet {
    kCompose, // the compose and deck-edit scenes: 関連 (name alone), 能力, 戦法, 特技, 状態
    kPicker,  // the card pickers: the same without 関連
    kHistory, // the match history: 基本
};
const ListColumnPage* GetCardPages(CardPageSet set);
// The four single 関連 pages a deck-edit scene copies in; null outside 0-3.
const ListColumnPage* GetCardSparePage(int index);
