#pragma once

// What a computer force asks of another and what it gives for it: the first offer, in the
// order below, whose negotiation roll succeeds. Issues nothing.
struct NegotiationBid {
    int requestKind = 0;
    int requestValue = 0;
    int offerKind = 0;
    int offerValue = 0;
};

constexpr int kNegotiationOfferGroupCapacity = 1845;
constexpr int kNegotiationOfferCapacity = 3689;

// candidates: the request values to try in order (count 0 without a list). *target may be -1
// for an item or a captive request: the holder of the first candidate is then the target.
// refusedKinds/refusedValues: offers already turned down, never made again. 1 when found.
int BuildNegotiationProposal(const int* refusedValues, const int* candidates, int requester, int envoy, int requestKind,
                             int candidateCount, int* target, const int* refusedKinds, int refusedCount,
                             NegotiationBid* out);

int GetGoldRoom(int force);
int GetFoodRoom(int force);
int GetTroopsRoom(int force);
int ContainsPair(const int* values, int count, int kind, int value, const int* kinds);
