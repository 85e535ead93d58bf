#include "app/player_port.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "event/event_manager.h"
#include "game/game.h"
#include "game/main_screen_control.h"
#include "host/events.h"
#include "host/shell_open.h"
#include "info/list_context.h"
#include "info/pick_state.h"
#include "info/selection_flow.h"
#include "platform/frame_step.h"
#include "sound/sound_front.h"
#include "ui/draw/draw_utils.h"
#include "ui/image/face_cache.h"
#include "ui/message/message_request.h"
#include "ui/message/world_messages.h"
#include "ui/sprite/screen_effect.h"
#include "ui/sprite/sprite.h"
#include "ui/sprite/sprite_screen.h"
#include "ui/ui_port.h"
#include "ui/view/display_manager.h"
#include "ui/widget/ime_input.h"
#include "ui/widget/message_window.h"
#include "world/force.h"
#include "world/person.h"
#include "world/rules/city_distance.h"

namespace {

constexpr int kSuccessorDialogId = 43;
constexpr int kCaptivesDialogId = 3;
constexpr int kUnificationBgm = 37;
constexpr int kUnificationVoiceSteps = 5000;
constexpr int kFallSound = 105;
constexpr int kFallPicture = 6;
constexpr int kFallSoundFadeMs = 200;

CGamePlayerPort s_port;

// The officer pick dialog over the persons, as a list; maximum 1 is a single choice. The flags of
// the chosen lines, or nothing when the player left the dialog.
std::vector<int> RunPersonPick(int dialogId, std::span<const int> persons, int maximum)
{
    std::vector<PickItem> items(persons.size());
    for (size_t i = 0; i < persons.size(); ++i) {
        items[i] = PickItem{GetPerson(persons[i]), 1, 0};
    }
    auto state = std::make_unique<PickState>();
    ResetPickState(*state);
    PushDialogId(dialogId);
    const int32_t chosen =
        RunSelectionFlow(nullptr, *state, kPickModeList, kPickTypeOfficers, items.data(), uint32_t(items.size()), 0,
                         maximum, 0, nullptr, 0, 2, nullptr, nullptr, -1, -1, nullptr, -1);
    RemoveDialogId(dialogId);
    std::vector<int> picked;
    if (chosen < 0) {
        return picked;
    }
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].selected != 0) {
            picked.push_back(persons[i]);
        }
    }
    if (maximum == 1 && picked.empty() && size_t(chosen) < persons.size()) {
        picked.push_back(persons[size_t(chosen)]); // a single choice reports its line only
    }
    return picked;
}

} // namespace

void CGamePlayerPort::ShowNotice(const WorldNotice& notice)
{
    const CPerson* speaker = notice.speaker != -1 ? GetPerson(notice.speaker) : nullptr;
    if (speaker == nullptr) {
        ShowWorldNotice(notice);
        return;
    }
    MessageRequest request;
    MakeWorldNoticeRequest(notice, &request);
    ShowPersonMessage(speaker, ::GetMessageText(&request));
}

bool CGamePlayerPort::AskYesNo(const WorldNotice& notice)
{
    MessageRequest request;
    MakeWorldNoticeRequest(notice, &request);
    return ::AskYesNo(::GetMessageText(&request)) != 0;
}

const char* CGamePlayerPort::GetMessageText(int messageId)
{
    return GetWorldMessageText(messageId);
}

void CGamePlayerPort::ShowWorldMessage(const char* text)
{
    ShowMessage(text, nullptr, 1, 0);
}

void CGamePlayerPort::PlaySe(int se)
{
    PlaySoundById(se);
}

bool CGamePlayerPort::IsSpriteLinked(const CQorvuSprite* sprite)
{
    return sprite != nullptr && sprite->GetManager() != nullptr;
}

bool CGamePlayerPort::IsFacePresent(int faceId)
{
    return ::IsFacePresent(faceId, GetFaceCache()) != 0;
}

// target is the caller's surface slot; the rectangle goes back as {x, y, width, height}.
bool CGamePlayerPort::GetFace(int faceId, int sizeKind, void* target, QvRect* rect)
{
    CQorvuSurface* surface = nullptr;
    int32_t sheet = 0;
    FaceRect place;
    if (GetFaceImage(faceId, sizeKind, GetFaceCache(), &surface, &sheet, &place) != kImageOk) {
        return false;
    }
    if (target != nullptr) {
        *static_cast<CQorvuSurface**>(target) = surface;
    }
    if (rect != nullptr) {
        *rect = QvRect{place.left, place.top, place.right - place.left, place.bottom - place.top};
    }
    return true;
}

// The guide's lines go through the global message window over the dimmed screen.
void CGamePlayerPort::BeginGuideMessage(uint32_t flags)
{
    GetMessageWindow()->BeginMessage(0, flags);
}

void CGamePlayerPort::EndGuideMessage()
{
    GetMessageWindow()->EndMessage();
}

void CGamePlayerPort::ShowGuidePicture(CQorvuSprite* sprite, int index)
{
    ::ShowGuidePicture(sprite, index);
}

void CGamePlayerPort::FadeOutOverlaySprite(CQorvuSprite* sprite)
{
    GetUiPort().FadeOutOverlaySprite(sprite);
}

// The guide's arguments: wait, time, text, speaker, face layout (1 beside a guide picture), face id.
void CGamePlayerPort::ShowGuidePersonText(int mode, int zero, const char* text, const CPerson* person, int pictureFlag,
                                          int last)
{
    ShowPersonText(person, pictureFlag, last, mode, zero, text);
}

bool CGamePlayerPort::HasTopScreen()
{
    return GetTopScreen() != nullptr;
}

void CGamePlayerPort::BeginScreenEffect(int kind, int level, uint32_t ms, uint32_t priority)
{
    if (CQorvuSpriteScreen* top = GetTopScreen()) {
        top->GetScreenEffect(0).Begin(ms, priority, level, kind);
    }
}

// One heir from the ranked list; the rule asks for the confirmation and offers the list again.
// The dialog's own working heap in arena 7 is left out: the general allocator serves the items.
int CGamePlayerPort::PickSuccessor(int, std::span<const int> candidates, int)
{
    if (candidates.empty()) {
        return -1;
    }
    const std::vector<int> picked = RunPersonPick(kSuccessorDialogId, candidates, 1);
    return picked.empty() ? -1 : picked.front();
}

int CGamePlayerPort::PickCaptives(int, std::span<int> candidates)
{
    if (candidates.empty()) {
        return 0;
    }
    const std::vector<int> picked = RunPersonPick(kCaptivesDialogId, candidates, int(candidates.size()));
    // The chosen first, in the order offered; the others after them.
    std::vector<int> ordered = picked;
    for (int id : candidates) {
        if (std::find(picked.begin(), picked.end(), id) == picked.end()) {
            ordered.push_back(id);
        }
    }
    std::copy(ordered.begin(), ordered.end(), candidates.begin());
    return int(picked.size());
}

// The music is hushed under sound 105 and picture 6 while the announcement is read; the picture
// goes when the music is back.
void CGamePlayerPort::PresentForceFall(int, const WorldNotice& announcement)
{
    const int volume = GetCurrentBgmVolume();
    FadeBgmVolumeTo(0);
    const int channel = PlaySoundById(kFallSound);
    ShowSharedAnnouncementPicture(kFallPicture);
    ShowWorldNotice(announcement);
    if (channel != kNoSoundChannel) {
        StopSoundChannel(channel, kFallSoundFadeMs);
    }
    FadeBgmVolumeTo(volume);
    ShowSharedAnnouncementPicture(-1);
}

// The player's unification: its music, and the ruler announcing it; the announcement stays until
// his voice has ended.
void CGamePlayerPort::PresentUnification(int forceIndex)
{
    CForce* force = GetForce(forceIndex);
    if (force == nullptr) {
        return;
    }
    MessageRequest request;
    MakeMessageRequest(5072, &request);
    SetMessageObjectArg(force, 0, &request);
    PlayBgm(kUnificationBgm);
    ShowPersonMessage(GetPerson(force->GetRulerId()), ::GetMessageText(&request));
    for (int step = 0; step < kUnificationVoiceSteps && IsVoicePlaying(); ++step) {
        if (FrameStep() != 0) {
            host::PostQuitMessage(0); // kept for the game's own loops
            break;
        }
    }
}

bool CGamePlayerPort::IsLeavingGame()
{
    return GetGame()->GetLeaveRequest() != kLeaveNone;
}

void CGamePlayerPort::RequestReturnToTitle()
{
    ::RequestReturnToTitle();
}

void CGamePlayerPort::RequestGameEnd(int endCode, int personId)
{
    ::RequestGameEnd(endCode, personId);
}

bool CGamePlayerPort::IsSpectating()
{
    return IsFlowSpectatorMode();
}

int CGamePlayerPort::GetListCityTurns(int city)
{
    return ::GetListCityTurns(city);
}

// Every world reset builds the event data of the scenario again.
void CGamePlayerPort::RestartEvents()
{
    GetEventInterface().Start(0, 0);
}

int CGamePlayerPort::OpenWebAddress(const char* address)
{
    return host::OpenWithDesktop(address);
}

void InstallPlayerPort()
{
    SetPlayerPort(&s_port);
}
