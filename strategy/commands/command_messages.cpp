/*
 * Builds and shows the messages of the commands. Each setter resolves an index to its game object,
 * puts it in a numbered slot of the request and returns the builder, so calls can be chained
 * before the text is shown, asked or copied as a reason. A sound helper plays a jingle over
 * lowered music, and a picker chooses who speaks for a group.
 */
#include "strategy/commands/command_messages.h"

#include "game/game_ports.h"
#include "sound/sound_front.h"
#include "strategy/commands/command_reason.h"
#include "ui/widget/message_window.h"
#include "world/city.h"
#include "world/force.h"
#include "world/person.h"
#include "world/person_tables.h"
#include "world/reference_tables.h"

CCommandMessage& CCommandMessage::Person(int slot, CPerson* person)
{
    SetMessagePersonArg(&m_request, slot, person);
    return *this;
}

CCommandMessage& CCommandMessage::PersonId(int slot, int person)
{
    return Person(slot, GetPerson(person));
}

CCommandMessage& CCommandMessage::City(int slot, int city)
{
    SetMessageCityArg(&m_request, slot, GetCity(city));
    return *this;
}

CCommandMessage& CCommandMessage::Force(int slot, int force)
{
    SetMessageForceArg(&m_request, slot, GetForce(force));
    return *this;
}

CCommandMessage& CCommandMessage::District(int slot, CDistrict* district)
{
    SetMessageDistrictArg(&m_request, slot, district);
    return *this;
}

CCommandMessage& CCommandMessage::Number(int slot, int value)
{
    SetMessageNumberArg(&m_request, slot, value);
    return *this;
}

CCommandMessage& CCommandMessage::Text(int slot, const char* text)
{
    SetMessageStringArg(&m_request, slot, text);
    return *this;
}

CCommandMessage& CCommandMessage::Technology(int slot, int technology)
{
    SetMessageTechnologyArg(&m_request, slot, GetTechnologyTable()->GetTechnology(technology));
    return *this;
}

CCommandMessage& CCommandMessage::Hisaku(int slot, int hisaku)
{
    SetMessageHisakuArg(&m_request, slot, GetHisakuTable()->GetHisaku(hisaku));
    return *this;
}

CCommandMessage& CCommandMessage::Item(int slot, int item)
{
    SetMessageItemArg(&m_request, slot, GetItem(item));
    return *this;
}

void CCommandMessage::ShowBy(const CPerson* speaker) const
{
    ShowPersonMessage(speaker, GetText());
}

void CCommandMessage::Show() const
{
    ShowMessage(GetText(), nullptr, 1, 0);
}

int CCommandMessage::Ask() const
{
    return AskYesNo(GetText());
}

// The old volume is remembered only when the music is hushed and a volume can be read; a negative
// m_savedVolume tells End to leave the music alone.
CAnnouncementSound::CAnnouncementSound(int soundId, bool hushMusic)
{
    IEventsAndSound& audio = GetEventsAndSound();
    if (hushMusic) {
        m_savedVolume = audio.GetBgmVolume();
        if (m_savedVolume >= 0) {
            audio.FadeBgmVolumeTo(0);
        } else {
            m_savedVolume = -1;
        }
    }
    m_channel = PlaySoundById(soundId);
}

// Both fields go back to -1, so the destructor's End(0) does nothing after an explicit End with a
// fade.
void CAnnouncementSound::End(int fadeMs)
{
    if (m_channel >= 0) {
        StopSoundChannel(m_channel, fadeMs);
        m_channel = -1;
    }
    if (m_savedVolume >= 0) {
        GetEventsAndSound().FadeBgmVolumeTo(m_savedVolume);
    }
    m_savedVolume = -1;
}

void SetReasonMessage(int messageId, CommandReasonText* reason)
{
    // The temporary message lives until the whole statement ends, so its text is still there while
    // the reason is being set.
    SetCommandReason(CCommandMessage(messageId).GetText(), reason);
}

CPerson* PickGroupSpeaker(const int* persons, int count)
{
    CPerson* best = nullptr;
    int bestRank = -1;
    for (int i = 0; i < count; ++i) {
        CPerson* p = GetPerson(persons[i]);
        if (p == nullptr) {
            continue;
        }
        const int rank = p->IsRuler() ? 3 : (p->IsDistrictCommander() ? 2 : (p->IsCityGovernor() ? 1 : 0));
        // The strict comparison keeps the first listed among equals: for two governors followed by
        // a corps commander the ranks are 1, 1, 2 and the commander speaks; without him the first
        // governor would. An empty list, or one with no known person, gives null.
        if (rank > bestRank) {
            best = p;
            bestRank = rank;
        }
    }
    return best;
}
