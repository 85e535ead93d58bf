#pragma once

#include <cstdint>

#include "ui/view/window.h"
#include "ui/widget/command_dialog.h"

class CQorvuSurface;
class SaveFileHeader;

class CIMEInput;
class CParamView2;
class CQorvuStrNarButton;

// The comment being edited: entry state, then the text the field edits (80 bytes and the end).
struct SaveCommentRecord {
    static constexpr int kTextBytes = 84;
    static constexpr int kMaxCommentBytes = 80;
    uint8_t entryState[12] = {};
    char text[kTextBytes] = {};
};

// The comment window of a save: a title, the question, the text field and confirm / back.
class CSaveImeDlg : public CWindow {
public:
    static constexpr int32_t kConfirmId = 0x7101;
    static constexpr int32_t kBackId = 0x7102;
    static constexpr int32_t kFieldId = 0x7103;
    static constexpr int32_t kWidth = 600;
    static constexpr int32_t kHeight = 200;

    CSaveImeDlg() = default;
    ~CSaveImeDlg() override;

    // The field starts with the record's text; message is the question above it.
    void Create(ovgl::IMemoryAllocator* allocator, uint32_t priority, const SaveCommentRecord& record,
                const char* message);
    // 1 confirmed (the edited record in *record), 0 back.
    int DoModal(SaveCommentRecord* record);

    void ReleaseSprite() override;
    void SetVisible(int flag) override;
    void OnEvent(ViewEvent& event) override;
    int AttachSprites() override;
    int DetachSprites() override;
    void Open() override;
    void Close() override;

    CIMEInput* m_field = nullptr;
    CQorvuStrNarButton* m_confirm = nullptr;
    CQorvuStrNarButton* m_back = nullptr;
    CParamView2* m_title = nullptr;
    CParamView2* m_question = nullptr;
    SaveCommentRecord m_record;
    int32_t m_result = 0;
    ovgl::IMemoryAllocator* m_windowAllocator = nullptr;
    CView* m_previousInputRoot = nullptr;
    // The window's plate under the title, the question and the field.
    CQorvuSurface* m_plate = nullptr;
};

// The save dialog of the main screen: 30 slots on 6 pages of 5, the summary of the slot under the
// pointer, and a save into the slot clicked after its comment is given.
// The summary's small map: the map picture with one dot per city in the colour of the force that
// held it when the game was saved (the header keeps the colour number), grey for none.
class CSaveMiniMap : public CView {
public:
    ~CSaveMiniMap() override;
    // 0 when made already or without the map picture. A size of 0 is the picture's own; another size
    // shows the picture as large as fits, centred, its dots moved with it.
    int Create(ovgl::IMemoryAllocator* allocator, int32_t id, uint32_t priority, CView* parent, int x, int y,
               int width = 0, int height = 0);
    // The map alone for no header.
    void Draw(const SaveFileHeader* header);
    void ReleaseSprite() override;
    // Where the picture lies on the view's surface.
    Rect MapRect() const;

    CQorvuSurface* m_surface = nullptr;
    ovgl::IMemoryAllocator* m_allocator = nullptr;
};

class CSaveDlg : public CStrategyBaseCmdDialog2 {
public:
    static constexpr int32_t kFirstSlotId = 0x7000;
    static constexpr int32_t kFirstPageId = 0x7010;
    static constexpr float kSlideSeconds = 0.4f;
    static constexpr int kSummaryRows = 5;

    CSaveDlg() = default;
    ~CSaveDlg() override;

    void Animate(float seconds) override;
    void SetVisible(int flag) override;
    void OnSysKeyDown(const InputMessage& message) override;
    void OnSysKeyUp(const InputMessage& message) override;
    void OnEvent(ViewEvent& event) override;
    int AttachSprites() override;
    int DetachSprites() override;
    void Open() override;
    void Close() override;
    void CreateButtons() override;
    void DestroyButtons() override;
    void EndCancel() override;

    // The slot buttons show the page; the page button is marked.
    void ShowPage(int page);
    void SelectPage(int page);
    void DrawSummary(int slot);
    // The comment window over the slot, then the save; 1 when saved.
    int SaveIntoSlot(int slot);

    int32_t m_page = 0;
    int32_t m_previousPage = 0;
    float m_slideLeft = 0;
    int32_t m_currentSlot = 0;
    int32_t m_hoverSlot = -1;
    CQorvuStrNarButton* m_slotButtons[5] = {};
    CQorvuStrNarButton* m_pageButtons[6] = {};
    CParamView2* m_summary[kSummaryRows] = {};
    CSaveMiniMap* m_miniMap = nullptr;
    // The page sliding out while the new one slides in.
    CQorvuStrNarButton* m_outgoingButtons[5] = {};
    int32_t m_savingSlot = -1;
    int32_t m_savingHeld = 0;
    SaveCommentRecord m_comment;
    int32_t m_busy = 0;
    int32_t m_saved = 0;

private:
    void PlaceSlotButtons(float progress);
    static const char* SlotCaption(int slot);
};

// Builds and runs the save dialog; 1 when it ended with a save.
int RunSaveSlotDialog();
