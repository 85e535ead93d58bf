#pragma once

#include <cstdint>

#include "ui/sprite/sprite.h"

namespace ovgl {
class IMemoryAllocator;
}

class CQorvuSurface;

enum SceneStepKind : int { kStepEmpty = -1, kStepHide = 1, kStepMove = 2, kStepShake = 3 };

// One pose of a portrait or picture, and as a queued step the pose it moves to.
struct SceneStep {
    int x = 0, y = 0; // centre
    uint32_t priority = 0;
    int alpha = 255;
    int tint[3] = {};
    float scale = 1.0f;
    int w = 0, h = 0; // unscaled
    int kind = kStepEmpty;
    int duration = 400;
    int passes = 0; // shakes; 0 until stopped
};

constexpr int kPortraitSlots = 3;
constexpr int kPortraitQueueSteps = 8;
constexpr uint32_t kPortraitBasePriority = 0x6F003;
constexpr int kPortraitMotionCount = 16;

// The portrait's two colour channels, 0-255 each, redrawn from the plain face into the shown one
// (so levels never stack): the first turns it grey, the second sepia. Same-sized surfaces only.
void TintPortraitFace(const CQorvuSurface& plain, CQorvuSurface& shown, int grey, int sepia);

// The motions a portrait move takes (the script's move command carries one in four bits).
enum PortraitMotion : int {
    kMotionPlaceListening = 0,
    kMotionPlaceSpeaking = 1,
    kMotionFadeInListening = 2,
    kMotionFadeInSpeaking = 3,
    kMotionToSpeaking = 4, // 400 ms; the next two in 100 and 800 ms
    kMotionToSpeakingFast = 5,
    kMotionToSpeakingSlow = 6,
    kMotionToListening = 7, // 400 ms; the next two in 100 and 800 ms
    kMotionToListeningFast = 8,
    kMotionToListeningSlow = 9,
    kMotionEnterFromLeft = 10,
    kMotionEnterFromRight = 11,
    kMotionLeaveLeft = 12,
    kMotionLeaveRight = 13,
    kMotionTintFirst = 14,
    kMotionTintSecond = 15,
};

// Up to three officer portraits that slide, fade, shake and step forward when their owner speaks.
// Slots are found by person; a person in no active slot is ignored.
class EventPortraitLayer {
public:
    struct Slot {
        SceneStep pose;  // where it stands now
        SceneStep start; // where the running step began
        SceneStep running;
        SceneStep queue[kPortraitQueueSteps];
        CQorvuSprite sprite;
        CQorvuSurface* surface = nullptr;
        CQorvuSurface* plain = nullptr; // the untinted face, made when a colour channel is first used
        int shownTint[2] = {};          // the channels the surface was last tinted with
        uint32_t elapsed = 0;
        bool active = false;
        bool hold = false;
        int person = -1;
        int shakeCount = 0;
    };

    // allocator null: the root allocator.
    explicit EventPortraitLayer(ovgl::IMemoryAllocator* allocator = nullptr);
    ~EventPortraitLayer();
    EventPortraitLayer(const EventPortraitLayer&) = delete;
    EventPortraitLayer& operator=(const EventPortraitLayer&) = delete;

    void SetLayout(int layout) { m_layout = layout; }
    int GetLayout() const { return m_layout; }
    // The sprite stays hidden until a motion shows it.
    void ShowPortrait(int person, int slot);
    // durationMs -1: the motion's own.
    void MovePortrait(int person, int slot, int motion, int durationMs = -1);
    void HidePortrait(int person, int durationMs = 400);
    void HoldPortrait(int person, int hold);
    void ShakePortrait(int person, int passes, int durationMs);
    void StopPortrait(int person);
    void HighlightSpeaker(int person);
    void ResetPortraitQueues();
    void HideAllPortraits();

    // ms of animation; fastForward while the message window hurries.
    void Update(uint32_t ms, bool fastForward = false);
    bool IsBusy() const;
    int FindSlot(int person) const;
    const Slot& GetSlot(int slot) const { return m_slots[slot]; }
    // The pose of a slot for the layout; the speaking pose takes the next speaker priority.
    SceneStep Pose(int slot, bool speaking);

private:
    void Clear(Slot& s);
    void TintFace(Slot& s);
    bool Queue(Slot& s, const SceneStep& step);
    // The pose the slot will stand in once its queue has run.
    const SceneStep& LastPose(const Slot& s) const;
    void Apply(Slot& s);
    bool IsFadingOut(const Slot& s) const;

    ovgl::IMemoryAllocator* m_allocator;
    Slot m_slots[kPortraitSlots];
    int m_layout = 0;
    uint32_t m_speakOrder = kPortraitBasePriority;
};
