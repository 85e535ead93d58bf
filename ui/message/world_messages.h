#pragma once

// The world's messages as requests: what app/ installs behind the world hooks' notice and message
// text, and the ability-growth notices.

struct MessageRequest;
struct WorldNotice;
class CPerson;

// Files the notice's objects under their kinds (slots in order), its numbers and its text.
void MakeWorldNoticeRequest(const WorldNotice& notice, MessageRequest* request);
// The same request, shown through the message notice interface.
void ShowWorldNotice(const WorldNotice& notice);
// The expanded text of a message without arguments; "" without a manager.
const char* GetWorldMessageText(int messageId);

// The notices of ability growth: message 5147 for one person with two numbers and a text, message
// 5140 for two persons with a number and a text. Each fills the request and returns it.
MessageRequest* MakeAbilityGainMessage(MessageRequest* request, CPerson* person, int number0, int number1,
                                       const char* text);
MessageRequest* MakeTwoPersonMessage(MessageRequest* request, CPerson* person0, CPerson* person1, int number,
                                     const char* text);
