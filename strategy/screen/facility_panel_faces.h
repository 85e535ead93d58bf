#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "blit/rect.h"

class CHouse;
class CPerson;
class CQorvuSurface;

// The faces of the city screen's facility buttons: a 440 x 72 sheet of four 110 x 72 columns
// (the button's looks) composed from up to fifteen layered images of image set 0, and the label
// above the button with the level digit and the upgrade's progress.
constexpr int kPanelColumnWidth = 110;
constexpr int kPanelHeight = 72;
constexpr int kPanelColumns = 4;
constexpr int kLabelHeight = kPanelHeight + 50;

enum class PanelFace : int { kEmpty, kBuildingSite, kIdle, kBusy };

struct PanelFaceInputs {
    PanelFace face = PanelFace::kEmpty;
    int kind = -1; // -1: an empty slot
    int level = 0;
    bool digits = false; // the ability the design uses, with the officer's value
    bool skills = false; // the design's two skill icons
    bool noWindow = true;
    bool hasDesign = false;
    int abilityType = -1;
    int abilityValue = 0;
    int workCounter = -1; // months of work left; below 0 shows no counter
    int skills2[2] = {-1, -1};
    bool skillLit[2] = {false, false};
    bool hasOfficer = false;
};

// One layer put down: image (or kFaceLayerImage for the posted officer's face) from its source
// rectangle onto the sheet (or the label surface) at dest, with the column's tint.
constexpr int kFaceLayerImage = -1;
struct PanelDraw {
    int layer = 0;
    int image = 0;
    Rect source{};
    Rect dest{};
    uint32_t tint = 0;
    bool toLabel = false;
};

int GetPanelFrameImage(int kind, int level);
int GetBusyPanelImage(int level);
uint32_t GetPanelColumnTint(int column);
int GetPanelColumnForState(int state);
int SelectKindNameRow(int kind); // y offset of the kind's 18-pixel row; kind -1 is the empty slot's
int GetSkillIconImage(int skill, bool lit);
int GetPostedAbilityValue(const CPerson* officer, int abilityType);
// The months digit's counter of a busy facility: the posted unit's months on a manufacture (kind 3,
// command 3) or research (kind 5, command 6), else -1.
int GetFacilityWorkCounter(const CHouse* facility);

// imageRect gives an image's rectangle on its sheet ({0, 0, 0, 0} when it has none).
using ImageRectFn = std::function<Rect(int image)>;
std::vector<PanelDraw> PlanPanelLayers(const PanelFaceInputs& in, int displayWidth, const ImageRectFn& imageRect);
// months left m of an upgrade taking total months; nothing when m is not above 0.
std::vector<PanelDraw> PlanUpgradeProgress(int months, int total, const ImageRectFn& imageRect);

// Each of B, G, R becomes (source x a + destination x (255 - a)) / 255 with a the mask's alpha;
// the destination's alpha stays.
void BlendThroughMask(CQorvuSurface* dst, const Rect& dstRect, const CQorvuSurface* src, const Rect& srcRect,
                      const CQorvuSurface* mask, const Rect& maskRect);
