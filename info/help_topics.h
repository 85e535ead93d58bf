#pragma once

#include <cstdint>

// One entry of the help topic table: the parent of entry t is the next parent of entry t - 1, so a
// heading is its own next parent when its first member follows it.
struct HelpTopic {
    const char* title;
    int32_t messageId; // -1 for a heading
    int32_t number;
    int32_t nextParent;
};

constexpr int kHelpTopicCount = 694;
constexpr int kHelpLinkCount = 573;
constexpr int kHelpIndexRoot = 267; // entries 267..693 form the index; 0..266 the battle tree
constexpr int kHelpLastTopic = kHelpTopicCount - 1;
constexpr int kHelpUpRow = 694; // the index row that climbs to the parent heading

// Message ranges. The item texts are 20000 + item id, which would run into the help texts from
// item 184 on: items from there have no text (ItemTextMessageId), the help keeps its ids.
constexpr int kItemTextMessageBase = 20000;
constexpr int kHelpFirstMessage = 20184;
constexpr int kHelpLastMessage = 20813;

extern const HelpTopic kHelpTopics[kHelpTopicCount];
extern const int32_t kHelpLinkTopicTable[kHelpLinkCount];

// -1 before entry 0 and for entries outside the table.
int GetHelpTopicParent(int topic);
// The topic, or the index root for values outside 267..693.
int ClampToHelpIndex(int topic);
bool IsHelpHeading(int topic);
// The topic of a link id; ids outside the table use entry 0.
int GetHelpLinkTopic(int linkId);
// The message of an item's description, or -1 when the item has none.
int ItemTextMessageId(int itemId);
