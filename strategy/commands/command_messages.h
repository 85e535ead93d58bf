#pragma once

#include "ui/message/message_request.h"

class CDistrict;
class CPerson;

// A message request filled slot by slot, then shown by its speaker (or without one) or asked.
class CCommandMessage {
public:
    explicit CCommandMessage(int messageId) { MakeMessageRequest(messageId, &m_request); }
    CCommandMessage& Person(int slot, CPerson* person);
    CCommandMessage& PersonId(int slot, int person);
    CCommandMessage& City(int slot, int city);
    CCommandMessage& Force(int slot, int force);
    CCommandMessage& District(int slot, CDistrict* district);
    CCommandMessage& Number(int slot, int value);
    CCommandMessage& Text(int slot, const char* text);
    CCommandMessage& Technology(int slot, int technology);
    CCommandMessage& Hisaku(int slot, int hisaku);
    CCommandMessage& Item(int slot, int item);
    MessageRequest* Request() { return &m_request; }
    const char* GetText() const { return GetMessageText(&m_request); }
    // Spoken by the person; without one the window shows it plainly.
    void ShowBy(const CPerson* speaker) const;
    // Shown plainly, waiting for a click.
    void Show() const;
    int Ask() const;

private:
    MessageRequest m_request{};
};

// A jingle under an announcement, on a channel of its own: optionally the music is hushed while it
// sounds; the end stops the channel with a fade and gives the music its volume back.
class CAnnouncementSound {
public:
    CAnnouncementSound(int soundId, bool hushMusic);
    ~CAnnouncementSound() { End(0); }
    CAnnouncementSound(const CAnnouncementSound&) = delete;
    CAnnouncementSound& operator=(const CAnnouncementSound&) = delete;
    void End(int fadeMs);

private:
    int m_channel = -1;
    int m_savedVolume = -1; // -1: the music was left alone
};

struct CommandReasonText;
// The reason text of a check: the message's text, cut to 128 bytes.
void SetReasonMessage(int messageId, CommandReasonText* reason);

// The one who speaks for a group of officers: a ruler first, then a corps commander, then a
// city governor, else the first listed.
CPerson* PickGroupSpeaker(const int* persons, int count);
