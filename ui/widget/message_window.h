#pragma once

#include <cstdint>
#include <string>

#include "blit/rect.h"
#include "ui/view/window.h"
#include "world/person.h"

namespace ovgl {
class IMemoryAllocator;
}

class CAnimeSprite;
class CFontSprite;
class CImageSprite;
class CPerson;
class CQorvuBalloonButton;
class CQorvuStrButton;
class CQorvuSurface;

// The game's message window: a 972 x 212 frame near the bottom of the screen in which the game
// tells the player what happened, officers speak with portrait and name, and questions are asked.
// While a message is up it is the input root and the screen behind it is dimmed.
class CMesWin : public CWindow {
public:
    static constexpr uint32_t kPriority = 0x10001000;
    static constexpr int32_t kWidth = 972;
    static constexpr int32_t kHeight = 212;
    static constexpr int32_t kCursorTimerId = 0x20111201;
    static constexpr int32_t kAutoAdvanceTimerId = 0x20120130;
    static constexpr int kLayoutCount = 6;
    static constexpr int kNoPortraitLayout = 6;
    static constexpr int kSpeakerLimit = kPersonCount;
    static constexpr int kNameBytes = 64;

    CMesWin();
    // The parts stay: their owner calls ReleaseSprite first.
    ~CMesWin() override;

    void ReleaseSprite() override;
    void SetVisible(int flag) override;
    void OnMouseMove(const InputMessage& message) override;
    void OnGestureNotify(const InputMessage& message) override;
    void OnEvent(ViewEvent& event) override;
    void OnTimer(int id, uint32_t periods) override;
    int AttachSprites() override;
    int DetachSprites() override;
    // The window's Close is the end of its message.
    void Close() override { EndMessage(); }

    // Every part from the allocator; without portraits no face and no waiting cursor.
    void Build(ovgl::IMemoryAllocator* allocator, int withPortraits);
    // Nothing while a message is open already.
    void BeginMessage(int keepInputRoot, uint32_t priority);
    void EndMessage();
    // Shows the text (paged) and waits for a click or key, for the time (ms), or one frame step. A
    // null position is the default place; only its top-left corner is used.
    void ShowText(int waitForClick, const char* text, const Rect* position, int timeMs, int dim);
    // The window and every sprite of it at the priority, each linked sprite moved to its new place.
    void SetPriority(uint32_t priority);
    // The speaker's portrait in the layout (6: none) and name (null: the person's full name); an id
    // outside 0-1499 shows no speaker.
    void ShowSpeaker(int speakerId, const char* name, int faceOverride, int layout);
    // A show with a speaker (id 0-1499; any other id: none): name (null: the person's full name),
    // portrait (face id override or -1, layout 0-6), the text, the wait; dimmed when asked.
    void ShowLine(int speakerId, const char* name, int faceOverride, int layout, int waitForClick, const char* text,
                  const Rect* position, int timeMs, int dim);
    // On an open window: the text, then the yes/no popup beside this window. 1 for yes.
    int AskYesNoOnWindow(const char* text);
    // The speaker's portrait (layout 0) and name with the text, then the yes/no popup placed by its
    // own rule. 1 for yes.
    int AskSpeakerYesNoOnWindow(int speakerId, const char* text);
    // On an open window: 0 or 1, the chosen caption; 0 after one frame step when it is not open.
    int AskTwoChoices(const char* text, const char* caption0, const char* caption1);

    bool IsMessageOpen() const { return m_open != 0; }
    // The bottom of the shown text's last line, from the window's top; 0 while no text shows.
    int32_t GetShownTextBottom() const { return m_open != 0 ? m_shownTextBottom : 0; }
    bool IsWaiting() const { return m_waiting != 0; }
    // The whole text of the show now up, every page of it; "" while no message is open.
    const char* GetShownText() const { return m_open != 0 ? m_shownText.c_str() : ""; }

    CImageSprite* m_backgroundSprite = nullptr;
    CFontSprite* m_textSprite = nullptr;
    CImageSprite* m_faceSprite = nullptr;
    int32_t m_speakerId = -1;
    CAnimeSprite* m_cursor = nullptr;
    CQorvuSurface* m_frameSurface = nullptr;
    CQorvuSurface* m_faceSurface = nullptr;
    CQorvuSurface* m_cursorSheet = nullptr;
    CQorvuSurface* m_fastForwardLooks[4] = {};
    CFontSprite* m_nameSprite = nullptr;
    CQorvuStrButton* m_choiceButtons[2] = {};
    CQorvuBalloonButton* m_fastForwardButton = nullptr;
    FieldPoint m_pressPoint;
    uint32_t m_fastForwardTime = 0;
    uint32_t m_waitStart = 0;
    uint32_t m_waitLength = 0;
    CView* m_savedInputRoot = nullptr;
    int32_t m_keepRoot = 0;
    int32_t m_open = 0;
    Rect m_textRect;
    int32_t m_textColorId = 19;
    int32_t m_shownTextBottom = 0;
    int32_t m_nameColorId = 18;
    int32_t m_fastForwardEnabled = 0;
    int32_t m_choiceMode = 0;
    int32_t m_noFrameSteps = 0;
    int32_t m_inputLocked = 0;
    int32_t m_autoAdvanceBlocked = 0;
    int32_t m_fastForwardSoundPlayed = 0;
    int32_t m_skipViewWords[2] = {};
    int32_t m_waitForClick = 1;
    int32_t m_touchMoved = 0;
    ovgl::IMemoryAllocator* m_partsAllocator = nullptr;

    // What the name and face sprites show now: a show of the same speaker draws again only after
    // a clear has forgotten them.
    char m_shownName[kNameBytes] = {};
    int32_t m_shownFaceImage = -1;
    int32_t m_shownLayout = -1;
    int32_t m_waiting = 0;
    std::string m_shownText;

private:
    // Reopens a window that is closed or whose sprites are not on the top screen; the dim begins.
    void PrepareShow(const Rect* position, int dim, int withSpeaker);
    // The text page by page, each full page waiting as for a click.
    void DrawText(const char* text);
    void WaitForClick();
    void StopWaiting();
    void Advance(int withSound);
    void ClearNameAndText();
    void DrawPortrait(int speakerId, int faceOverride, int layout);
    void DrawName(int speakerId, const char* name);
    void FrameStepUnlessSuppressed();
    int AskOnWindow(int speakerId, const char* text, CView* owner);
};

// The global message window, built once at engine start.
CMesWin* GetMessageWindow();
// Engine start: builds the global window with portraits on the allocator. 1 when it was built.
int BuildMessageWindow(ovgl::IMemoryAllocator* allocator);
// Tests: the global window's parts released and its state as constructed.
void ResetMessageWindow();

// Free functions on the global window; all block and run frame steps until they return.
// Position {x, y}: -1 in either keeps that coordinate of the default place.
void ShowMessage(const char* text, const FieldPoint* position, int waitForClick, int timeMs);
void ShowPersonMessage(const CPerson* person, const char* text);
void ShowPersonMessageTimed(const CPerson* person, int waitForClick, int timeMs, int faceOverride, const char* text);
void ShowSpeakerMessage(int speakerId, const char* text);
// On the open global window (a closed one is opened and left open).
void ShowSpeakerText(int speakerId, const char* text, int waitForClick, int timeMs, int faceOverride, int layout);
void ShowPersonText(const CPerson* person, int layout, int faceOverride, int waitForClick, int timeMs,
                    const char* text);
void ShowSpeakerTextNoWait(int speakerId, const char* text);
// The event scripts' speaker line: the name without a portrait.
void ShowEventSpeakerText(int speakerId, const char* name, const char* text, int waitForClick);
int AskSpeakerYesNo(int speakerId, const char* text);
int AskYesNo(const char* text);
int AskPersonYesNo(const CPerson* person, const char* text);
int AskTwoChoices(const char* text, const char* caption0, const char* caption1);
void SetMessageWindowVisible(int visible);
// The global window's interactive mode: a message is open and its texts wait for the player (the
// mode every open starts in; a show without a wait leaves it).
bool IsMessageWindowWaiting();

void GetDefaultMesWinRect(Rect* out);
void GetCentredMesWinRect(Rect* out);
// Layouts 0-5 (large centre, left, right; small centre, left, right) in screen coordinates.
void GetSpeakerFaceRect(int layout, Rect* out);
// The dim of a show counted down; at 0 the screen fades back over 500 ms.
void EndMessageDim();
