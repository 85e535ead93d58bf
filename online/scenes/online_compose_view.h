#pragma once

#include <cstdint>

#include "info/pick_state.h"
#include "online/scenes/card_compose_rules.h"
#include "online/scenes/online_base_view.h"

class CImageSprite;
class CFontSprite;
class CParamView2;
class CMarkerView;
class CQorvuNarButton;
class CQorvuSurface;

// The card compose scene: a base card strengthened by material cards, by reinforcement (experience)
// or, with one material whose pair the compose table names, by fusion into a new card.
class COnlineSceneComposeView : public COnlineBaseView {
public:
    static constexpr int kParamViews = 19;
    static constexpr int32_t kReinforceButtonId = 0xFF00, kFusionButtonId = 0xFF01;
    enum Gauge { kGaugeFill = 0, kGaugePreview = 1, kGaugeBack = 2 };
    enum Centre { kReinforcePicture, kFusionLeft, kFusionRight, kFusionResult, kResultPlate, kResultName };

    COnlineSceneComposeView();
    ~COnlineSceneComposeView() override;

    void Open() override;
    void Close() override;
    void OnEvent(ViewEvent& event) override;
    void SetVisible(int flag) override;
    void SetAlpha(uint8_t alpha) override;
    int AttachSprites() override;
    int DetachSprites() override;

    void UpdateView();
    void PickCards(int slot);
    int ExecuteCompose();
    void SetExpGauges(int levelStart, int levelEnd, int current, int final);
    // The base's experience as the value in the raised colour, then "/span" in the plain one.
    void DrawExpPreviewText(int span, int value);
    void ShowReinforceProgress(int current, int final, int levelStart, int levelEnd, int masterCardId, int startExp,
                               int capExp);
    int SlotButtonId(int slot) const { return m_id + 240 + slot; }

    // The pickers, the questions, the service and the animations; a test replaces them.
    virtual int RunCardPicker(PickItem* items, int count, int multiple);
    virtual int AskCompose(int messageId);
    virtual int SendCompose(const uint8_t* block);
    virtual void PlayFusion(const CardFusionSetup& setup);
    virtual void PlayReinforce(const CardReinforceSetup& setup);

    CView* m_container = nullptr;
    CImageSprite* m_panels[2] = {};
    CImageSprite* m_headers[2] = {};
    CParamView2* m_params[kParamViews] = {};
    CMarkerView* m_markers[10] = {}; // five skills of the base, five of the material
    CImageSprite* m_gauges[2][3] = {};
    CFontSprite* m_expTexts[2] = {};
    CQorvuNarButton* m_slots[2] = {};
    CQorvuSurface* m_slotStates[2][6] = {};
    CQorvuNarButton* m_composeButtons[2] = {}; // reinforce, fusion
    CImageSprite* m_centre[5] = {};
    CFontSprite* m_resultName = nullptr;
    ComposeChoice m_choice;
    int32_t m_expWarning = 0;
    PickItem m_pickItems[kComposePickCapacity];

private:
    template <class Fn> void ForEachOwnSprite(Fn fn);
    void BuildParts();
    // False when its picture could not be made: the update ends there.
    bool DrawSlot(int slot, int32_t card, int multi);
    void ShowParams(int first, int last, int flag);
    void ShowSkills(int side, int32_t card);
    void ShowBasePanel();
    void ShowMaterialPanel(int n);
    void ShowButtons(int n);
    void ShowPreview(int fusion);
    void DrawExpText(int side, int value, int span);
    void SizeGauge(int side, int part, int value, int span);
    void FrameAfterPicker();
};

// Up to three material faces fanned into a 144 x 220 surface (nothing for four or more).
void DrawMaterialStack(const int32_t masterCardIds[3], int count, CQorvuSurface* target,
                       ovgl::IMemoryAllocator* allocator);
