#pragma once

#include <cstdint>
#include <span>

#include "world/world_notice.h"

class CCity;
class CPerson;
class CQorvuSprite;
struct QvRect;

// What the world's rules ask of the player, the screens and the game's flow. app/ gives the
// running game's answers; tests set a scripted double. Without a port (a bare test, the screens
// gone) every operation gives its "none" answer and logs that once.
class IPlayerPort {
public:
    virtual ~IPlayerPort() = default;

    // ---- Messages and screens.
    // Formats the notice and shows it to the player.
    virtual void ShowNotice(const WorldNotice& notice) = 0;
    // The expanded text of a message without arguments; it lives until the next message text.
    // None: "".
    virtual const char* GetMessageText(int messageId) = 0;
    // A question: the notice's text, answered yes (true) or no. None: yes, so that no loop that
    // asks until yes can wait for a screen that is gone.
    virtual bool AskYesNo(const WorldNotice& notice) = 0;
    // A plain text the player must read (a refused scenario).
    virtual void ShowWorldMessage(const char* text) = 0;
    // 13 neutral, 15 good news, 16 a death, 17 bad news, 105 a fall.
    virtual void PlaySe(int se) = 0;
    // Whether the sprite is linked into a sprite tree (a picture on screen). None: false.
    virtual bool IsSpriteLinked(const CQorvuSprite* sprite) = 0;

    // ---- The face cache. None: no face is present or served.
    virtual bool IsFacePresent(int faceId) = 0;
    // Puts face faceId of the size kind into target (the caller's surface slot) and gives its
    // place on the sheet.
    virtual bool GetFace(int faceId, int sizeKind, void* target, QvRect* rect) = 0;

    // ---- The guide's message window over the dimmed screen.
    virtual void BeginGuideMessage(uint32_t flags) = 0;
    virtual void EndGuideMessage() = 0;
    virtual void ShowGuidePicture(CQorvuSprite* sprite, int index) = 0;
    virtual void FadeOutOverlaySprite(CQorvuSprite* sprite) = 0;
    virtual void ShowGuidePersonText(int mode, int zero, const char* text, const CPerson* person, int pictureFlag,
                                     int last) = 0;
    // Whether the display has a top screen (none: false), and the colour effect begun on it.
    virtual bool HasTopScreen() = 0;
    virtual void BeginScreenEffect(int kind, int level, uint32_t ms, uint32_t priority) = 0;

    // ---- The player's picks.
    // The heir the player picks among the ranked candidates (best first); -1 when he declines.
    virtual int PickSuccessor(int force, std::span<const int> candidates, int deadPersonId) = 0;
    // The captives of the city the player takes on: the chosen ones are moved to the front of
    // candidates and their count returned. None: 0.
    virtual int PickCaptives(int city, std::span<int> candidates) = 0;

    // ---- Presentations.
    // The fall of a force: the music fades, sound 105 and the announcement picture under the
    // announcement (message 5068).
    virtual void PresentForceFall(int force, const WorldNotice& announcement) = 0;
    // The player's unification: its music and the ruler announcing it (message 5072).
    virtual void PresentUnification(int force) = 0;

    // ---- The game's flow and the other subsystems.
    // Whether the game is about to leave the strategy loop (title, game end, a loaded game).
    virtual bool IsLeavingGame() = 0;
    virtual void RequestReturnToTitle() = 0;
    // Game over with its end code and the person it names.
    virtual void RequestGameEnd(int endCode, int personId) = 0;
    // Whether the player only watches (no force of his own). None: he plays.
    virtual bool IsSpectating() = 0;
    // Command turns from the information lists' reference city to a city. None: -1.
    virtual int GetListCityTurns(int city) = 0;
    // Events start again after a world reset.
    virtual void RestartEvents() = 0;
    // Opens an address on the desktop; above 32 when it was handed over. None: 0.
    virtual int OpenWebAddress(const char* address) = 0;
};

IPlayerPort& GetPlayerPort();
// app/ at start-up; tests set their scripted double. Null: the "none" answers.
void SetPlayerPort(IPlayerPort* port);
