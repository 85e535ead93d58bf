#pragma once

struct CommandReasonText;

constexpr int kHoubiItemCapacity = 300;

// One reward transaction: items granted from the store and taken back from the recipient.
struct HoubiOrder {
    int recipient = -1;
    int granted[kHoubiItemCapacity];
    int grantedCount = 0;
    int confiscated[kHoubiItemCapacity];
    int confiscatedCount = 0;
    int loyaltyChange = 0; // 0 for an officer who draws no salary
    int gain = 0;          // the change worked out for everyone: it picks the message
    int force = -1;        // whose store receives the confiscated items
};

// An empty order: no recipient, no items, no change, no force.
void InitHoubiOrder(HoubiOrder* order);
// Fills the order's loyalty change and gain from its items and recipient: V - 5 x N - W, V the value
// granted, N the number and W the value of the items taken back.
void PreviewHoubi(HoubiOrder* order);
// The recipient's ability of kind 0-3 once the order is carried out (the best item bonus over what
// he would hold); before (when given) takes the value now. -1 without a recipient.
int PreviewHoubiAbility(const HoubiOrder& order, int kind, int* before);
int CheckHoubiAvailable(int city);
CommandReasonText* GetHoubiReason();
// Applies the order at once: the player's ruler corps hears the outcome first.
void CarryOutHoubi(const HoubiOrder& order);
