#pragma once

#include <cstdint>

#include "frontend/startup/startup_anime.h"
#include "frontend/startup/startup_base_dialog.h"
#include "ui/sprite/image_sprite.h"
#include "ui/widget/str_button.h"

// The officer editor's first page: two large choices over their plates, faded in when the page
// opens and out after a choice. Ends 1 with the choice in m_choice, 0 when left.
class CPersonMenuDialog : public CStartupBaseDialog {
public:
    static constexpr int kChoiceCount = 2;
    static constexpr int32_t kNoChoice = 2;
    static constexpr int32_t kFadeInMs = 250, kFadeOutMs = 83;

    CPersonMenuDialog();
    ~CPersonMenuDialog() override = default;

    void Animate(float seconds) override;
    void SetVisible(int flag) override;
    void OnEvent(ViewEvent& event) override;
    int AttachSprites() override;
    int DetachSprites() override;
    void Open() override;

    virtual void CreatePlates();
    virtual void DestroyPlates();
    virtual void CreateChoiceButtons();
    virtual void DestroyChoiceButtons();

    bool IsFading() const { return m_fade.IsRunning() != 0; }

    CQorvuStrNarButton* m_choices[kChoiceCount] = {};
    CImageSprite m_plates[kChoiceCount];
    int32_t m_choice = kNoChoice;
    int32_t m_closing = 0;
    CStartupAnimeManager m_fade;

protected:
    void MakeChoices(const char* const captions[kChoiceCount]);
    Rect ChoiceRect(int index, bool plate) const;
    void ApplyFade(int alpha);
    const char* m_title = "武将編集";
};

// The face-edit menu: edit faces, or reset them; reset stays disabled while no face was edited.
class CFaceEditMenuDialog : public CPersonMenuDialog {
public:
    CFaceEditMenuDialog();

    void SetVisible(int flag) override;
    void Open() override;
    void CreateChoiceButtons() override;
    void UpdateResetButton();
};
