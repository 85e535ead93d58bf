#pragma once

#include <algorithm>
#include <deque>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "ui/ui_port.h"
#include "ui/view/view_event.h"

// The framework's port as a test scripts it: records what was played, pushed and opened, and
// answers from its queues and scripts; what a test does not script answers "none".
class CScriptedUiPort : public IUiPort {
public:
    // What was asked, in order.
    std::vector<int> sounds;    // PlaySoundById
    std::vector<int> dialogIds; // pushed ids; a removal is recorded as -100 - id
    std::vector<int> helpTopics;
    std::vector<CQorvuSprite*> fadedSprites;
    std::vector<uint32_t> forwardedMouse; // the message numbers passed on to the battle scene
    int settingsRuns = 0;

    // Answers.
    std::deque<int> settingsAnswers;                     // RunInGameSettings; empty: 0 (cancelled)
    ovgl::IMemoryAllocator* settingsAllocator = nullptr; // the last run's
    bool voicePlaying = false;
    bool effectsSuppressed = false;
    int pickDepth = 0;
    int32_t mapWidth[2] = {};
    int32_t mapHeight[2] = {};
    int32_t originX = 0, originY = 0;
    bool dragging = false;
    Rect bannerRects[2] = {};
    Rect layoutRect{};
    // Set when the test scripts the operation; unset, the recorded or none answer.
    std::function<void(int)> onSound;
    std::function<int()> settings;
    std::function<void(int)> onPushDialog;
    std::function<void(int)> onRemoveDialog;
    std::function<int()> pickDepthOf;
    std::function<void(int, CView*, int, ovgl::IMemoryAllocator*)> onHelp;
    std::function<void(CQorvuSprite*)> fadeOut; // unset: unlinked at once, as without a port
    std::function<CQorvuSurface*(int, int, Rect*)> takePicture;
    std::function<void(int, int)> giveBackPicture;
    std::function<bool(int, NetUserPlateData*)> plateData;
    std::function<const ListColumnDef*(int, const char*)> listColumn;
    std::function<int(int)> viewingForce;
    std::function<const char*(const CForce*, int)> hisakuText;
    std::function<const char*(const uint8_t*)> leaderName;

    bool AreEffectsSuppressed() override { return effectsSuppressed; }
    int32_t GetBattleMapWidth(int scaleMode) override { return mapWidth[scaleMode != 0 ? 1 : 0]; }
    int32_t GetBattleMapHeight(int scaleMode) override { return mapHeight[scaleMode != 0 ? 1 : 0]; }
    void GetBattleMapOrigin(int32_t* x, int32_t* y) override
    {
        *x = originX;
        *y = originY;
    }
    bool IsBattleMapDragging() override { return dragging; }
    void ForwardBattleMapMouse(const InputMessage& message) override { forwardedMouse.push_back(message.message); }
    void FadeOutOverlaySprite(CQorvuSprite* sprite) override
    {
        fadedSprites.push_back(sprite);
        if (fadeOut) {
            fadeOut(sprite);
        } else {
            UnlinkOverlaySprite(sprite);
        }
    }
    void PlaySoundById(int soundId) override
    {
        sounds.push_back(soundId);
        if (onSound) {
            onSound(soundId);
        }
    }
    bool IsVoicePlaying() override { return voicePlaying; }
    int RunInGameSettings(ovgl::IMemoryAllocator* allocator) override
    {
        ++settingsRuns;
        settingsAllocator = allocator;
        if (settings) {
            return settings();
        }
        if (settingsAnswers.empty()) {
            return 0;
        }
        const int answer = settingsAnswers.front();
        settingsAnswers.pop_front();
        return answer;
    }
    // The mode a settings answer of 2 chose; none pending unless a test scripts one.
    int GetChosenScreenMode(int32_t* out) override
    {
        if (out != nullptr) {
            std::copy(std::begin(chosenMode), std::end(chosenMode), out);
        }
        return chosenModePending;
    }
    int32_t chosenMode[3] = {};
    int chosenModePending = 0;
    void PushDialogId(int dialogId) override
    {
        dialogIds.push_back(dialogId);
        if (onPushDialog) {
            onPushDialog(dialogId);
        }
    }
    void RemoveDialogId(int dialogId) override
    {
        dialogIds.push_back(-100 - dialogId);
        if (onRemoveDialog) {
            onRemoveDialog(dialogId);
        }
    }
    int GetPickDepth() override { return pickDepthOf ? pickDepthOf() : pickDepth; }
    Rect GetStartupBannerRect(int index, const Rect&) override { return bannerRects[index != 0 ? 1 : 0]; }
    Rect PickStartupLayoutRect() override { return layoutRect; }
    void OpenHelpDialog(int topic, CView* owner, int backgroundKind, ovgl::IMemoryAllocator* allocator) override
    {
        helpTopics.push_back(topic);
        if (onHelp) {
            onHelp(topic, owner, backgroundKind, allocator);
        }
    }
    CQorvuSurface* TakeOnlinePicture(int pictureId, int category, Rect* rect) override
    {
        return takePicture ? takePicture(pictureId, category, rect) : nullptr;
    }
    void GiveBackOnlinePicture(int pictureId, int category) override
    {
        if (giveBackPicture) {
            giveBackPicture(pictureId, category);
        }
    }
    bool GetNetUserPlateData(int player, NetUserPlateData* out) override
    {
        return plateData ? plateData(player, out) : false;
    }
    const ListColumnDef* FindListColumn(int table, const char* title) override
    {
        return listColumn ? listColumn(table, title) : nullptr;
    }
    int SetInfoViewingForce(int force) override { return viewingForce ? viewingForce(force) : -1; }
    const char* ForceHisakuText(const CForce* force, int row) override
    {
        return hisakuText ? hisakuText(force, row) : "";
    }
    const char* UnitLeaderFullName(const uint8_t* unitRecord) override
    {
        return leaderName ? leaderName(unitRecord) : nullptr;
    }
};

// The one double of a test program, installed by every use.
inline CScriptedUiPort& ScriptedUi()
{
    static CScriptedUiPort s_port;
    SetUiPort(&s_port);
    return s_port;
}

// A fresh double, nothing scripted.
inline CScriptedUiPort& InstallScriptedUiPort()
{
    CScriptedUiPort& port = ScriptedUi();
    port = CScriptedUiPort();
    return port;
}
