#pragma once

#include <cstdint>

#include "frontend/startup/startup_anime.h"
#include "frontend/startup/startup_base_dialog.h"
#include "frontend/startup/startup_titles.h"
#include "info/details_base.h"
#include "ui/sprite/image_sprite.h"
#include "ui/widget/scroll_view.h"
#include "ui/widget/str_button.h"

// The menus' large text buttons: image group 1251, made from the setup's allocator, passing their
// events to the dialog (id = the control-id base + 4096 + index), at the dialog's priority + above.
CQorvuStrNarButton* MakeMenuChoiceButton(CView* dialog, const DialogSetup& setup, int index, const Rect& r,
                                         const char* caption, uint32_t above = 2);
// Plates may be null: their owner releases them itself.
void DestroyMenuChoiceButtonsAndPlates(CView* dialog, ovgl::IMemoryAllocator* allocator, CQorvuStrNarButton** buttons,
                                       CImageSprite* plates, int count);
// The fades move the buttons and their plates together.
void SetMenuChoicesAlpha(CQorvuStrNarButton* const* buttons, CImageSprite* plates, int count, int alpha);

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
    int m_menuPictures = 0; // image set 88, held while the plates and buttons exist
    int32_t m_choice = kNoChoice;
    int32_t m_closing = 0;
    CStartupAnimeManager m_fade;

protected:
    void MakeChoices(const char* const captions[kChoiceCount]);
    Rect ChoiceRect(int index, bool plate) const;
    void ApplyFade(int alpha);
    int m_title = startup_title::kOfficerMenu;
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

// The rows of the new-officer list: name, years and the four abilities over the row's cell lines.
class CRenderScrollSpriteNBMenu : public CRenderScrollSpriteDIBase {
public:
    int Create(ovgl::IMemoryAllocator* allocator);
    void RenderPage(CImageSprite* page, const ScrollPageRecord& record) override;
};

// The new-officer menu: the officers that exist and seven actions. Ends 1 with the action in
// m_action (0 create ... 6 previous-installment import), 0 when left.
class CNewBushouMenuDialog : public CStartupBaseDialog {
public:
    static constexpr int kActionCount = 7;
    static constexpr int32_t kNoAction = 7;
    static constexpr int kRowCapacity = 300;

    CNewBushouMenuDialog();
    ~CNewBushouMenuDialog() override = default;

    void Animate(float seconds) override;
    void SetVisible(int flag) override;
    void OnEvent(ViewEvent& event) override;
    int AttachSprites() override;
    int DetachSprites() override;
    void Open() override;

    void CreateLabels();
    void DestroyLabels();
    void CreateFrames();
    void DestroyFrames();
    void CreateActionButtons();
    void DestroyActionButtons();
    void CreateList();
    void DestroyList();
    void UpdateButtons();
    bool IsFading() const { return m_fade.IsRunning() != 0; }

    ScrollRowRecord m_rows[kRowCapacity] = {};
    int m_rowCount = 0;
    int m_createdCount = 0;
    CFontSprite m_labels[7];
    CImageSprite m_frames[2];
    CQorvuStrNarButton* m_buttons[kActionCount] = {};
    CImageSprite m_plates[kActionCount];
    int m_menuPictures = 0; // image set 88, held while the plates and buttons exist
    int m_cellLines = 0;    // image set 72 held while the list lives
    CScrollView* m_list = nullptr;
    CRenderScrollSpriteNBMenu m_renderer;
    int32_t m_action = kNoAction;
    int m_exchangeFiles = 0;
    int m_previousFiles = 0;
    int m_countsTaken = 0;
    CStartupAnimeManager m_fade;

private:
    FieldPoint LayoutPoint(const FieldPoint (&classes)[3]) const;
};
