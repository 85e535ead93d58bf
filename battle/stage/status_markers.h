#pragma once

#include <cstdint>

#include "ui/sprite/effect_anime.h"

struct Rect;
struct TacticFacts;

// The little pictures that pop up over a unit when a tactic raises or lowers one of its figures, one
// after another, and the rows of digits that pop up for damage.

constexpr int kStatusMarkerCount = 20;
constexpr int kFirstStatusMarkerImage = 2725;
constexpr int kMarkerQueueSize = 128;
constexpr int kNumberMaxDigits = 10;

// One one-frame effect: the picture, its rectangle as fractions of the sheet, and its motion.
struct MarkerAnime {
    CQorvuSurface* picture = nullptr;
    EffectFrame frame{};
    EffectKindRecord kind;
    EffectMotion motion;
};

struct NumberAnime {
    CQorvuSurface* picture = nullptr;
    EffectFrame digits[10]{};
    EffectKindRecord kinds[10];
    EffectMotion motion;
};

// The markers waiting to be shown over one unit; owner: the unit's slot, -1 for none.
struct MarkerQueue {
    CEffectAnime* current = nullptr;
    CEffectAnime* waiting[kMarkerQueueSize] = {};
    int32_t readIndex = 0;
    int32_t writeIndex = 0;
    int32_t owner = -1;
};

void SetupMarkerAnime(const Rect& rect, CQorvuSurface* sheet, MarkerAnime* a, int32_t durationMs, int32_t moveMs,
                      int32_t fadeInMs, int32_t fadeOutStartMs, int32_t moveX, int32_t moveY);
// The twenty status markers: raised ones move by (x, y), lowered ones the other way.
void LoadStatusMarkers(MarkerAnime* markers, int32_t moveX, int32_t moveY);
// Digit d is the 10 x 16 rectangle at origin + (10 d, 0).
void SetupNumberAnime(CQorvuSurface* picture, int32_t originX, int32_t originY, NumberAnime* n, int32_t moveX,
                      int32_t moveY);

// The markers a tactic's figures select, in marker order; returns how many.
int SelectStatusMarkers(const TacticFacts& facts, int* out);
// The decimal digits of value (0 or more), least significant first; returns how many.
int NumberDigits(int32_t value, int* digits);

CEffectAnime* StartMarker(MarkerAnime* a, uint32_t depth, const FieldPoint& at);
// Starts the selected markers 16 pixels apart upward and queues them; tintPreset -1 leaves them.
int ShowStatusMarkers(const FieldPoint& at, uint32_t depth, MarkerAnime* markers, const TacticFacts& facts,
                      MarkerQueue* queue, int tintPreset);
// Digits centred on the point, tied to the middle one.
void ShowNumber(int32_t value, NumberAnime* n, const FieldPoint& at, uint32_t depth);

void InitMarkerQueue(MarkerQueue* q, int owner);
void FreeMarkerQueue(MarkerQueue* q);
void QueueMarker(CEffectAnime* e, MarkerQueue* q);
void StepMarkerQueue(MarkerQueue* q, const FieldPoint& at, int32_t elapsedMs);
