/*
 * Looks up help topics, messages and links in fixed tables, checking each index before use; the
 * parent of topic 300 is read from entry 299, so topic 0 has none (-1).
 */
#include "info/help_topics.h"

int GetHelpTopicParent(int topic)
{
    return topic > 0 && topic < kHelpTopicCount ? kHelpTopics[topic - 1].nextParent : -1;
}

int ClampToHelpIndex(int topic)
{
    return topic >= kHelpIndexRoot && topic <= kHelpLastTopic ? topic : kHelpIndexRoot;
}

bool IsHelpHeading(int topic)
{
    return topic >= 0 && topic < kHelpTopicCount && kHelpTopics[topic].messageId == -1;
}

int GetHelpLinkTopic(int linkId)
{
    return kHelpLinkTopicTable[linkId >= 0 && linkId < kHelpLinkCount ? linkId : 0];
}

int ItemTextMessageId(int itemId)
{
    return itemId >= 0 && kItemTextMessageBase + itemId < kHelpFirstMessage ? kItemTextMessageBase + itemId : -1;
}
