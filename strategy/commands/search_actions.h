#pragma once

#include "strategy/commands/command_exec.h"

// The player's answer when a search or recruitment of his ruler's corps meets someone: kind 0 a
// willing person (1 take him, 0 decline), kind 1 a refusal to be acknowledged. The interview
// dialog installs it; without one the offer is asked as a yes/no question.
enum : int { kInterviewOffer = 0, kInterviewNotice = 1 };
using RecruitInterview = int (*)(int kind, int recruiter, int person, int facility);
void SetRecruitInterview(RecruitInterview interview);

// Shuffles the ids with the seeded draws.
void ShuffleIds(int count, int* ids);
// The walk over the searcher's city and its own or ownerless neighbours for a free person:
// 1 when one was met; *joined when he joined the corps.
int FindPersonToRecruit(const CActionUnit* record, int* joined, int* seen, int* found);
int FindGold(const CActionUnit* record, int chance, int* amount);
// 1 when the player's corps took an item (a computer corps takes it too but goes on: 0).
int FindItem(const CActionUnit* record, int* item, int* itemsInCity);
// The candidates the recruiter would win over.
int FilterRecruitable(const int* candidates, int recruiter, int count, int* out);
// 1 when the person (the aimed one, else one of the candidates) joined the recruiting corps.
int RecruitPerson(const CActionUnit* record, int count, const int* candidates, int aimed, int* person);

// Type 7: the talent search of a talent office, every turn until the officer is reposted.
class CStraegyTansakuCmdAction : public CCmdActionBase {
public:
    int Execute(CActionUnit* record, MainScreenHolder* screen) override;
};

// Type 8: the recruitment, optionally aimed at one person.
class CStraegyTouyouCmdAction : public CCmdActionBase {
public:
    int Execute(CActionUnit* record, MainScreenHolder* screen) override;
};
