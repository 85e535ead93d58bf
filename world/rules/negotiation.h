#pragma once

// Negotiation kinds (subjects and terms).
enum : int {
    kNegoNone = 0,
    kNegoGold = 1,
    kNegoFood = 2,
    kNegoTreasure = 3,
    kNegoCaptive = 4,
    kNegoTechnique = 5,
    kNegoTroops = 6,
    kNegoHisaku = 7,
    kNegoAlliance = 8,
    kNegoAttackRequest = 9,
    kNegoCeaseFire = 10,
    kNegoSurrender = 11,
};

int RateForceFame(int force);
int GetForceRulerGrade(int force);
int CanOpenNegotiation(int ourForce, int theirForce, int envoyId, int* reason);
int CheckNegotiationTerm(int giver, int kind, int* ok, int receiver, int amountOrId, int* reason);
int CollectDemandableGold(int giver, int receiver);
int CollectDemandableFood(int giver, int receiver);
int CollectCaptivesHeldBy(int owner, int holder, int* out);
int CollectItemsOwnedByForce(int* out, int force);
int CanConcludeAllianceWith(int receiver, int giver, int* reason);
int CanConcludeCeaseFireWith(int giver, int receiver, int* reason);
int CanAdviseSurrender(int adviser, int target, int* reason);
int EvaluateNegotiationTerm(int proposer, int other, int kind, int amountOrId);
// The plain value of the subject; with no subject (kind 0) the value of the term (termKind,
// termAmount) as a demand on `other`, limited by its ruler district's means. Other kinds than
// the goods 1-7 give 0 there.
int EvaluateNegotiationSubject(int proposer, int other, int kind, int amountOrId, int termKind = 0, int termAmount = 0);
int CalcOfferBalance(int ourForce, int theirForce, int subject, int subjectValue, int termValue);
int CalcNegotiationChance(int ourForce, int envoyId, int theirForce, int subject, int subjectAmount, int termKind,
                          int termAmount, const int* ourRating, const int* theirRating);
int RollNegotiationSuccess(int ourForce, int envoyId, int theirForce, int subject, int subjectAmount, int termKind,
                           int termAmount, const int* ourRating, const int* theirRating, int key);
int CalcNegotiationRounds(int envoyId);
int CalcSurrenderAcceptance(int envoyId, int targetForce);

void ConcludeAlliance(int months, int forceA, int forceB, int quiet);
void ConcludeCeaseFire(int months, int forceA, int forceB, int quiet);
void CancelAlliance(int forceA, int forceB, int quiet);
void CancelCeaseFire(int forceA, int forceB, int quiet);

bool AreForcesAdjacent(int a, int b);
bool AreForcesHostileEitherWay(int a, int b);

int CollectDemandableTroops(int receiver, int giver);
int CollectGiftableItems(int giver, int* out);
int CollectTeachableTechniqueKinds(int receiver, int giver, int* out);
int CollectGiftableHisaku(int receiver, int giver, int* out);
int CanRequestAttackSupport(int asked, int* reason, int requester, int city);
// The cities an attack may be asked on: owned, next to both forces (neither's own), other than the
// target of the source's own running request. At most 40.
int CollectRequestCities(int source, int target, int* out);
int CollectDevelopableHisakuOfForce(int force, int* out);
int CollectResearchableTechniqueKinds(int* out, int force);
bool CanDemandTroops(int force);
bool IsForceShortOfFood(int force);
bool IsForceShortOfGold(int force);
int CollectCaptivesOfForce(int holder, int* out, int owner);
int CollectDemandableHisaku(int* list, int force, int other);
int CollectDemandableTechniques(int* out, int force, int other);
int CollectDemandableItems(int force, int other, int* out);
