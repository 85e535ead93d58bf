/*
 * Carries out the requests of an event on the running game: text goes to the message window, sound
 * to the sound front end, pictures, portraits and the map to the scene layers. Many methods just
 * forward to a free function or a layer. The layers are looked up afresh on each request, so one
 * that arrives while none are open is dropped. BeginScene opens the layers, and EndScene lets the
 * running fades finish before it closes them. The class adds no fields of its own, so what a scene
 * currently shows is kept elsewhere.
 */
#include "event/event_presenter.h"

#include "event/ev_map_view.h"
#include "event/ev_skip_view.h"
#include "event/event_result_window.h"
#include "event/event_scene_manager.h"
#include "event/event_scene_view.h"
#include "event/event_sole_window.h"
#include "game/game.h"
#include "host/clock.h"
#include "ovgl/system.h"
#include "platform/frame_step.h"
#include "sound/sound_front.h"
#include "ui/sprite/screen_effect.h"
#include "ui/sprite/sprite_screen.h"
#include "ui/text/text_utils.h"
#include "ui/view/display_manager.h"
#include "ui/widget/message_window.h"
#include "world/person.h"
#include "world/table_counts.h"

namespace {

constexpr int kSceneEndFrames = 600;
// One more than the 0x10001fff at which ConfirmEventSkip dims the screen. The two values belong
// together: the question has to stay above that dim.
constexpr uint32_t kSkipQuestionPriority = 0x10002000;
constexpr uint32_t kSceneDimMs = 500, kSceneDimPriority = 15;
constexpr int32_t kSceneDimLevel = 255;
constexpr int kTurnShadeEffect = 1;

// A speaker the world does not hold (the narrator of a scenario without one) shows no face.
int Speaker(int id)
{
    const CPerson* person = GetPerson(id);
    return person != nullptr && person->IsValid() ? id : -1;
}

// Null while no scene layers are open, which the portrait methods take as a request to drop. The
// layer is reached through the scene layers, so fetch it again rather than keep the pointer across
// EndScene.
EventPortraitLayer* Portraits()
{
    CEventSceneLayers* layers = GetEventSceneLayers();
    return layers != nullptr ? &layers->GetPortraitLayer() : nullptr;
}

} // namespace

bool CEventScenePresenter::IsLeaveRequested()
{
    return GetGame() != nullptr && GetGame()->GetLeaveRequest() != 0;
}

uint32_t CEventScenePresenter::GetClockMs()
{
    return host::TimeGetTime();
}

// The leading :: picks the free function. Without it the name would resolve to this method, which
// would call itself without end. The same goes for the other forwards below that share their name
// with a free function.
void CEventScenePresenter::FrameStep()
{
    ::FrameStep();
}

bool CEventScenePresenter::IsSpectatorMode()
{
    return ::IsSpectatorMode() != 0;
}

void CEventScenePresenter::ShowSpeech(int speaker, const char* name, const char* text, int waitForClick)
{
    // Checked before BeginEventMessage, so nothing is opened or moved when there is no message
    // window.
    if (GetMessageWindow() == nullptr) {
        return;
    }
    CEventSceneManager& scene = GetEventSceneManager();
    scene.BeginEventMessage();
    // A null name selects the call that takes no name. Both branches come back here, so that
    // EndEventMessage closes the message and returns the window to its former parent.
    if (name != nullptr) {
        ShowEventSpeakerText(Speaker(speaker), name, text, waitForClick);
    } else {
        ShowSpeakerText(Speaker(speaker), text, waitForClick, 0, -1, 0);
    }
    scene.EndEventMessage();
}

int CEventScenePresenter::AskSpeakerYesNo(int speaker, const char* text)
{
    // The id passes through Speaker first, so a person who is missing or not valid is looked up as
    // -1.
    return AskPersonYesNo(GetPerson(Speaker(speaker)), text);
}

void CEventScenePresenter::ShowText(const char* text, int waitForClick)
{
    ShowMessage(text, nullptr, waitForClick, 0);
}

int CEventScenePresenter::AskYesNo(const char* text)
{
    return ::AskYesNo(text);
}

int CEventScenePresenter::AskSkipQuestion(const char* text)
{
    // A window of its own: the global one holds the message the player is reading.
    ovgl::IMemoryAllocator* allocator = ovgl::GetRootAllocator();
    // The 0 counts as a refusal: ConfirmEventSkip skips the event on an answer of 1 and on nothing
    // else.
    if (allocator == nullptr || GetDisplayManager() == nullptr) {
        return 0;
    }
    // The window lives for this one question. It is built, opened, asked and closed in that order,
    // and its sprite is released before the local goes out of scope.
    CMesWin question;
    question.Build(allocator, 0);
    question.BeginMessage(0, kSkipQuestionPriority);
    const int answer = question.AskYesNoOnWindow(text);
    question.EndMessage();
    question.ReleaseSprite();
    return answer;
}

void CEventScenePresenter::ShowSkipButton(int on)
{
    if (CEvSkipView* skip = GetEventSkipView()) {
        skip->SetVisible(on != 0 ? 1 : 0);
    }
}

void CEventScenePresenter::OpenEventWindow()
{
    OpenEventSoleWindow();
}

void CEventScenePresenter::CloseEventWindow()
{
    CloseEventSoleWindow();
}

// Returns the index of the chosen answer, counted from 0. The answers start at texts[1], so count
// is one more than their number.
int CEventScenePresenter::Choose(const char* const* texts, int count)
{
    if (count == 3) {
        return AskTwoChoices(texts[0], texts[1], texts[2]);
    }
    // Without a menu beside the window each answer is asked in turn; the last is the default.
    for (int i = 1; i + 1 < count; ++i) {
        // With count 4, a yes to texts[1] returns 0 and a yes to texts[2] returns 1. A no to both
        // returns 2, which stands for texts[3] although it was never asked. With count 2 nothing
        // is asked and the result is 0.
        if (::AskYesNo(texts[i]) == 1) {
            return i - 1;
        }
    }
    return count - 2;
}

void CEventScenePresenter::CloseMessage()
{
    // EndMessage is called on an open message only, so closing twice does nothing the second time.
    if (CMesWin* w = GetMessageWindow(); w != nullptr && w->IsMessageOpen()) {
        w->EndMessage();
    }
}

bool CEventScenePresenter::WaitForInput(int frames)
{
    // The wait is counted in steps of six frames, rounded up so that a short wait does not vanish:
    // 1 to 6 frames give 1 step, 7 give 2, and 0 gives 0.
    const bool clicked = WaitFramesOrClick((frames + 5) / 6) != 0;
    if (clicked) {
        // Waits until the button is up again, so that the press which ended this wait does not
        // also answer whatever comes next.
        WaitForInputRelease();
    }
    return clicked;
}

void CEventScenePresenter::ShowResults(const char* title, const char* const* lines, int count)
{
    if (GetDisplayManager() != nullptr) {
        // The window cuts the title and the lines to its own limits. The text built below is
        // bounded by its buffer alone.
        ShowEventResultWindow(title, lines, count);
        return;
    }
    // Without a display the lines go to the message window as one text.
    char text[2400];
    size_t at = 0;
    // Runs once for a title and not at all for a null one, since piece is cleared at the end of
    // the pass.
    for (const char* piece = title; piece != nullptr;) {
        // Stopping at 2398 leaves two bytes free: the line break goes to index 2398 and the
        // terminator at the latest to 2399, the last byte of the buffer.
        for (size_t i = 0; piece[i] != '\0' && at + 2 < sizeof text; ++i) {
            text[at++] = piece[i];
        }
        text[at++] = '\n';
        piece = nullptr;
    }
    for (int l = 0; l < count; ++l) {
        // The entries of lines must not be null on this path, as each is read directly.
        for (size_t i = 0; lines[l][i] != '\0' && at + 2 < sizeof text; ++i) {
            text[at++] = lines[l][i];
        }
        // Once the buffer is full the line break is dropped too, which keeps the last byte for the
        // terminator.
        if (at + 2 < sizeof text) {
            text[at++] = '\n';
        }
    }
    text[at] = '\0';
    ShowMessage(text, nullptr, 1, 0);
}

bool CEventScenePresenter::PlaySoundOnChannel(int sound, int channel)
{
    return ::PlaySoundOnChannel(sound, channel);
}

bool CEventScenePresenter::IsSoundChannelPlaying(int channel)
{
    return ::IsSoundChannelPlaying(channel);
}

void CEventScenePresenter::StopSoundChannel(int channel, int fadeMs)
{
    ::StopSoundChannel(channel, fadeMs);
}

int CEventScenePresenter::GetSoundChannelVolume(int channel)
{
    return ::GetSoundChannelVolume(channel);
}

void CEventScenePresenter::SetSoundChannelVolume(int channel, int volume)
{
    ::SetSoundChannelVolume(channel, volume);
}

void CEventScenePresenter::StopVoiceChannels(int fadeMs)
{
    ::StopVoiceChannels(fadeMs);
}

void CEventScenePresenter::PlaySound(int sound)
{
    PlaySoundById(sound);
}

int CEventScenePresenter::GetCurrentBgm()
{
    return ::GetCurrentBgm();
}

void CEventScenePresenter::PlayBgm(int track)
{
    ::PlayBgm(track);
}

void CEventScenePresenter::FadeOutBgm(int ms)
{
    ::FadeOutBgm(ms);
}

void CEventScenePresenter::SetBgmBranchKey(int key)
{
    ::SetBgmBranchKey(key);
}

void CEventScenePresenter::ShowPicture(int slot, int picture, int place)
{
    if (CEventSceneLayers* layers = GetEventSceneLayers()) {
        layers->ShowPicture(slot, picture, place);
    }
}

void CEventScenePresenter::HidePicture(int slot)
{
    if (CEventSceneLayers* layers = GetEventSceneLayers()) {
        layers->HidePicture(slot);
    }
}

void CEventScenePresenter::ShowPortrait(int person, int slot)
{
    if (EventPortraitLayer* layer = Portraits()) {
        layer->ShowPortrait(person, slot);
    }
}

void CEventScenePresenter::HidePortrait(int person)
{
    if (EventPortraitLayer* layer = Portraits()) {
        layer->HidePortrait(person);
    }
}

void CEventScenePresenter::SetPortraitLayout(int layout)
{
    if (EventPortraitLayer* layer = Portraits()) {
        layer->SetLayout(layout);
    }
}

void CEventScenePresenter::MovePortrait(int person, int slot, int motion)
{
    if (EventPortraitLayer* layer = Portraits()) {
        layer->MovePortrait(person, slot, motion);
    }
}

void CEventScenePresenter::HoldPortrait(int person, int hold)
{
    if (EventPortraitLayer* layer = Portraits()) {
        layer->HoldPortrait(person, hold);
    }
}

void CEventScenePresenter::ShakePortrait(int person, int passes, int passMs)
{
    if (EventPortraitLayer* layer = Portraits()) {
        layer->ShakePortrait(person, passes, passMs);
    }
}

void CEventScenePresenter::StopPortrait(int person)
{
    if (EventPortraitLayer* layer = Portraits()) {
        layer->StopPortrait(person);
    }
}

void CEventScenePresenter::StartEffect(int type, int person)
{
    if (CEventSceneLayers* layers = GetEventSceneLayers()) {
        layers->GetEffectLayer().StartEffect(type, person);
    }
}

void CEventScenePresenter::EndEffect(int type)
{
    if (CEventSceneLayers* layers = GetEventSceneLayers()) {
        layers->GetEffectLayer().EndEffect(type);
    }
}

void CEventScenePresenter::SetMapCityForce(int city, int force)
{
    CEventSceneLayers* layers = GetEventSceneLayers();
    CEvMapView* map = layers != nullptr ? layers->GetMapView() : nullptr;
    // A city of -1 sets the owner of every city. The map is tested in the loop condition, so
    // without a map view no pass is made.
    for (int c = 0; map != nullptr && c < kCityCount; ++c) {
        if (city == -1 || c == city) {
            // The argument order turns round here: SetCityOwner takes the force first and the city
            // second.
            map->SetCityOwner(force, c);
        }
    }
}

void CEventScenePresenter::AddMapLabel(int city, int withText)
{
    CEventSceneLayers* layers = GetEventSceneLayers();
    if (CEvMapView* map = layers != nullptr ? layers->GetMapView() : nullptr) {
        map->AddCityMarker(city, withText);
    }
}

// A city of -1 arrives here when the script removes all labels at once.
void CEventScenePresenter::RemoveMapLabel(int city)
{
    CEventSceneLayers* layers = GetEventSceneLayers();
    if (CEvMapView* map = layers != nullptr ? layers->GetMapView() : nullptr) {
        map->RemoveCityMarkers(city);
    }
}

void CEventScenePresenter::StopEffects()
{
    if (CEventSceneLayers* layers = GetEventSceneLayers()) {
        layers->GetEffectLayer().StopEffects();
    }
}

void CEventScenePresenter::HighlightSpeaker(int person)
{
    if (EventPortraitLayer* layer = Portraits()) {
        layer->HighlightSpeaker(person);
    }
}

// An id of -1 is what the script's background-off command sends. It is pushed like any other id.
void CEventScenePresenter::ShowBackground(int id)
{
    if (CEventSceneLayers* layers = GetEventSceneLayers()) {
        layers->PushBackground(id);
    }
}

void CEventScenePresenter::BeginScene()
{
    OpenEventSceneLayers();
}

void CEventScenePresenter::EndScene()
{
    // The last fades play out, for ten seconds at most.
    for (int frame = 0; frame < kSceneEndFrames; ++frame) {
        // Without open layers IsSceneBusy is false and the loop ends on its first pass. After 600
        // frames the layers are closed even if they are still busy.
        if (!IsSceneBusy()) {
            break;
        }
        FrameStep(); // this presenter's, or a double's
    }
    CloseEventSceneLayers();
}

bool CEventScenePresenter::IsSceneBusy()
{
    CEventSceneLayers* layers = GetEventSceneLayers();
    return layers != nullptr && layers->IsBusy();
}

// Uses effect 2 of the top screen. The turn shade uses effect 1, and the result window and the
// skip question use effect 0, so this dim can begin and end without touching theirs.
void CEventScenePresenter::DimScene(int on)
{
    CQorvuSpriteScreen* top = GetTopScreen();
    if (top == nullptr) {
        return;
    }
    if (on != 0) {
        top->GetScreenEffect(2).Begin(kSceneDimMs, kSceneDimPriority, kSceneDimLevel, 0);
    } else {
        top->GetScreenEffect(2).End(kSceneDimMs, 0);
    }
}

// Starts the fade-out of the shade and returns only when the wait for it is over. Without a top
// screen it returns at once.
void CEventScenePresenter::EndTurnShade(uint32_t ms)
{
    CQorvuSpriteScreen* top = GetTopScreen();
    if (top == nullptr) {
        return;
    }
    top->GetScreenEffect(kTurnShadeEffect).End(ms, 0);
    // Both steps go through the virtual methods, so a derived class supplies its own frames and
    // clock to the wait. They capture this and live in a local, which is enough because the wait
    // finishes before the function returns.
    const ScreenEffectWaitSteps steps{[this] {
                                          FrameStep();
                                          return 0;
                                      },
                                      [this] { return GetClockMs(); }};
    WaitForScreenEffect(kTurnShadeEffect, false, ms, steps);
}

CEventScenePresenter& GetEventScenePresenter()
{
    // Built on the first call; every later call returns the same object.
    static CEventScenePresenter s_presenter;
    return s_presenter;
}
