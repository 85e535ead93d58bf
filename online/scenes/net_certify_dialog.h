#pragma once

#include <cstdint>

#include "ui/view/window.h"

class CQorvuSurface;
class CImageSprite;
class CFontSprite;
class CParamView2;
class CQorvuNarButton;
class CQorvuStrNarButton;
class CIMEInput;

// The online service's log-in form: citizen ID and password fields, the "save the citizen ID" box,
// OK and cancel, and the button that opens the registration page. Lives on the caller's stack.
class CNetCertifyDialog : public CWindow {
public:
    static constexpr int32_t kWidth = 512;
    static constexpr int32_t kHeight = 568;
    static constexpr int kCitizenIdBytes = 17;
    static constexpr int kPasswordBytes = 21;
    static constexpr int32_t kSaveBoxId = 0x1000;
    static constexpr int32_t kOkId = 0x1001;
    static constexpr int32_t kCancelId = 0x1002;
    static constexpr int32_t kRegisterId = 0x2000;
    static constexpr int32_t kIdFieldId = 0x3000;
    static constexpr int32_t kPasswordFieldId = 0x3001;

    CNetCertifyDialog();
    ~CNetCertifyDialog() override;

    // Builds and opens the form; the id field then holds the saved citizen ID, if any.
    void Open() override;
    // Closes and releases the parts; the texts stay readable.
    void Close() override;
    void OnEvent(ViewEvent& event) override;
    int AttachSprites() override;
    int DetachSprites() override;

    // At most 16 and 20 bytes, never splitting a two-byte character.
    void SetCitizenId(const char* text);
    void SetPassword(const char* text);
    void SetInitialFocus();
    // 0 toggles the save box, 1 confirms, 2 cancels; others do nothing.
    void OnCertifyAction(int k);

    char m_citizenId[kCitizenIdBytes] = {};
    char m_password[kPasswordBytes] = {};
    int32_t m_saveId = 0;
    CView* m_savedInputRoot = nullptr;
    CQorvuSurface* m_surface = nullptr;
    CImageSprite* m_panels[2] = {};
    CFontSprite* m_panelTexts[2] = {};
    // Whether each panel's text was drawn to its end; a cut one is logged.
    bool m_panelTextWhole[2] = {};
    CParamView2* m_labels[3] = {};
    CQorvuNarButton* m_buttons[3] = {};
    CQorvuStrNarButton* m_registerButton = nullptr;
    CIMEInput* m_fields[2] = {};

private:
    void CreatePanels();
    void CreateTexts();
    void CreateLabels();
    void CreateButtons();
    void CreateInputs();
    void SyncSaveCheckBox();
    void StoreSavedCitizenId();
    void FocusField(int k);
    void RedrawFields();
    ovgl::IMemoryAllocator* Allocator() const;
};

// The log-in form over the prefilled texts (17 and 21 bytes), in the client's calling order; -1 when
// the player cancelled (nothing copied), 1 when confirmed.
int RunNetCertifyDialog(char* userId, char* password);
