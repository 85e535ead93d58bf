#pragma once

#include "world/player_port.h"

// The running game's answers to the world's rules: the message window, the face cache, the pick
// dialogs, the sound and the game's flow. InstallAllHooks sets it as the player port.
class CGamePlayerPort : public IPlayerPort {
public:
    void ShowNotice(const WorldNotice& notice) override;
    bool AskYesNo(const WorldNotice& notice) override;
    const char* GetMessageText(int messageId) override;
    void ShowWorldMessage(const char* text) override;
    void PlaySe(int se) override;
    bool IsSpriteLinked(const CQorvuSprite* sprite) override;
    bool IsFacePresent(int faceId) override;
    bool GetFace(int faceId, int sizeKind, void* target, QvRect* rect) override;
    void BeginGuideMessage(uint32_t flags) override;
    void EndGuideMessage() override;
    void ShowGuidePicture(CQorvuSprite* sprite, int index) override;
    void FadeOutOverlaySprite(CQorvuSprite* sprite) override;
    void ShowGuidePersonText(int mode, int zero, const char* text, const CPerson* person, int pictureFlag,
                             int last) override;
    bool HasTopScreen() override;
    void BeginScreenEffect(int kind, int level, uint32_t ms, uint32_t priority) override;
    int PickSuccessor(int force, std::span<const int> candidates, int deadPersonId) override;
    int PickCaptives(int city, std::span<int> candidates) override;
    void PresentForceFall(int force, const WorldNotice& announcement) override;
    void PresentUnification(int force) override;
    bool IsLeavingGame() override;
    void RequestReturnToTitle() override;
    void RequestGameEnd(int endCode, int personId) override;
    bool IsSpectating() override;
    int GetListCityTurns(int city) override;
    void RestartEvents() override;
    int OpenWebAddress(const char* address) override;
};

// The one instance, set as the player port at start-up.
void InstallPlayerPort();
