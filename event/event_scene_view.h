#pragma once

#include <cstdint>

#include "blit/rect.h"
#include "event/event_effect_layer.h"
#include "event/event_portrait_layer.h"
#include "platform/callback_list.h"
#include "ui/sprite/sprite.h"

namespace ovgl {
class IMemoryAllocator;
}

class CEvMapView;
class CQorvuSurface;

constexpr uint32_t kEventBackgroundPriority = 0x51000;
constexpr uint32_t kEventPicturePriority = 0x6F000;
constexpr uint32_t kEventPortraitPriority = 0x6F003;
constexpr uint32_t kEventBackFadeMs = 900;
constexpr uint32_t kEventPictureFadeMs = 800;
constexpr uint32_t kEventPortraitFadeMs = 400;
constexpr int kEventMapBackground = 88; // the background number that shows the event map

// One drawn slot of the scene: a picture in its own surface that fades and moves from one pose to
// the next, eased by the square of the progress.
struct EventSceneSprite {
    CQorvuSprite sprite;
    CQorvuSurface* surface = nullptr;
    int id = -1; // picture, background or person shown; -1 free
    Rect from{0, 0, 0, 0}, to{0, 0, 0, 0};
    int alphaFrom = 0, alphaTo = 0;
    uint32_t elapsed = 0, duration = 0;
    bool freeWhenDone = false;
    bool moving = false;
};

// The three drawn layers of a running event (backgrounds, pictures, portraits), advanced every
// frame by its callback. Made at the start of a trigger run and gone at its end.
class CEventSceneLayers : public CCallbackBase {
public:
    // allocator null: the display manager's view allocator.
    explicit CEventSceneLayers(ovgl::IMemoryAllocator* allocator = nullptr);
    ~CEventSceneLayers() override;
    CEventSceneLayers(const CEventSceneLayers&) = delete;
    CEventSceneLayers& operator=(const CEventSceneLayers&) = delete;

    void OnRegister() override;
    void OnFrame() override;

    // id -1 fades the shown background out; others are queued and cross-fade in turn.
    void PushBackground(int id);
    void ShowPicture(int slot, int picture, int place);
    void HidePicture(int slot);
    // ms of animation at once (the frame callback feeds the frame time); while the message window
    // fast-forwards the pictures move three times as fast and the portraits hurry too.
    void Advance(uint32_t ms);
    void Advance(uint32_t ms, bool fastForward);

    bool IsBusy() const;
    // Pictures other than officer pictures darken the screen behind them.
    int CountDimRequests() const;
    const EventSceneSprite& GetPicture(int slot) const { return m_pictures[slot]; }
    EventPortraitLayer& GetPortraitLayer() { return m_portraitLayer; }
    EventEffectLayer& GetEffectLayer() { return m_effectLayer; }
    const EventSceneSprite& GetBackground() const { return m_back; }
    int GetQueuedBackgrounds() const { return m_backCount; }
    // The event map, made on first use; none without a display.
    CEvMapView* GetMapView();
    CEvMapView* GetMapViewIfMade() const { return m_map; }

private:
    bool Load(EventSceneSprite& s, CQorvuSurface* surface, const Rect& rect, uint32_t priority);
    void Free(EventSceneSprite& s);
    void Step(EventSceneSprite& s, uint32_t ms);
    void NextBackground();
    void StepMap(uint32_t ms);

    ovgl::IMemoryAllocator* m_allocator;
    EventSceneSprite m_back;
    EventSceneSprite m_pictures[5];
    EventPortraitLayer m_portraitLayer;
    EventEffectLayer m_effectLayer;
    CEvMapView* m_map = nullptr;
    int m_backQueue[64] = {};
    int m_backCount = 0;
    uint32_t m_lastFrame = 0;
    bool m_dimHeld = false;
};

// The layers of the trigger run now playing, or null.
CEventSceneLayers* GetEventSceneLayers();
// The default scene hooks: made and registered at the run's start, freed at its end.
void OpenEventSceneLayers();
void CloseEventSceneLayers();
