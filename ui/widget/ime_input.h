#pragma once

#include <cstdint>

#include "blit/rect.h"
#include "ui/view/view.h"

namespace ovgl {
class IMemoryAllocator;
}

class CImageSprite;
class CQorvuSprite;
class CQorvuSurface;

// What the input method is set to while a field has the focus.
enum ImeInputMode : int32_t {
    kImeInputNative = 0,   // full-width native text
    kImeInputKatakana = 1, // half-width katakana (readings)
    kImeInputPlain = 2,    // no conversion
    kImeInputPassword = 3, // no conversion, the input method closed, shown as one "*" per byte
};

// The text field: edits a caller-owned Shift-JIS buffer in place, keeps two-byte characters and
// kana-with-mark pairs whole, shows a blinking caret, scrolls one line or wraps several, and moves the
// focus on with Tab. While focused it is the display manager's pressed view, so all input comes to it.
class CIMEInput : public CView {
public:
    static constexpr int32_t kCaretTimerId = 0x20120126;
    static constexpr int32_t kCaretBlinkMs = 500;

    CIMEInput();
    ~CIMEInput() override;

    // buffer holds maxBytes + 1 bytes; half: at most maxBytes / 2 cells (readings, biographies).
    void Create(ovgl::IMemoryAllocator* allocator, int32_t id, uint32_t priority, const Rect& rect, int32_t mode,
                char* buffer, int32_t maxBytes, int32_t multiLine, CView* parent, int32_t half);
    void SetFocus();
    void KillFocus();
    void DrawText();
    void UpdateCaret();
    int32_t PositionFromPoint(const FieldPoint& point) const;
    void RenderTo(CQorvuSurface* target, int32_t offsetX, int32_t offsetY);
    bool HasFocus() const;

    void ReleaseSprite() override;
    void SetVisible(int flag) override;
    void OnRButtonUp(const InputMessage& message) override;
    void OnKeyDown(const InputMessage& message) override;
    void OnKeyUp(const InputMessage& message) override;
    void OnChar(const InputMessage& message) override;
    void OnEvent(ViewEvent& event) override;
    void OnTimer(int id, uint32_t periods) override;
    int AttachSprites() override;
    int DetachSprites() override;

    int32_t m_inputMode = kImeInputNative;
    int32_t m_columns = 0;
    int32_t m_lines = 0;
    FieldPoint m_textOrigin;
    Size m_textAreaSize;
    int32_t m_cursor = -1;
    int32_t m_scrollStart = 0;
    char* m_buffer = nullptr;
    int32_t m_maxBytes = 0;
    int32_t m_cursorCells = -1;
    int32_t m_maxCells = 0;
    uint16_t m_pendingLead = 0;
    uint32_t m_savedConversion = 0;
    uint32_t m_savedSentence = 0;
    int32_t m_multiLine = 0;
    int32_t m_scrollsHorizontally = 0;
    CQorvuSurface* m_backgroundSurface = nullptr;
    CQorvuSurface* m_textSurface = nullptr;
    CImageSprite* m_caretSprite = nullptr;
    CQorvuSprite* m_textSprite = nullptr;
    CView* m_savedPressedView = nullptr;
    CIMEInput* m_nextField = nullptr;
    CIMEInput* m_previousField = nullptr;

private:
    void CountCells(bool trim);
    void InsertByte(uint8_t byte);
    void InsertDoubleByte(uint8_t lead, uint8_t trail);
    void RemoveAt(int32_t position, int32_t count);
    int32_t UnitLengthAt(int32_t position) const;
    bool IsTrailAt(int32_t position) const;
    bool InsidePairAt(int32_t position) const;
    int32_t TextEnd() const;
    void SwitchImeOn();
    void SwitchImeOff();
};

// The global editing state other subsystems ask about. Nothing in the game starts its editing, so its
// key and character handlers never act; all typing goes through CIMEInput.
class CImeManager {
public:
    CImeManager() = default;
    virtual ~CImeManager() = default;
    void OnKeyDown(int virtualKey);
    void OnChar(int character);

    int32_t m_editing = 0;
    char* m_editBuffer = nullptr;
    uint32_t m_conversion = 0;
    uint32_t m_sentence = 0;
};

CImeManager& GetImeManager();
// 1 when the main window's input method is open.
int IsImeActive();
// Alphanumeric and closed; the caret goes.
void ReleaseIme();
void StopImeEditing();
// The Shift key state every focused field shares.
int32_t& ImeShiftHeld();
// Tests.
void ResetImeInput();

// Announcement picture n faded in on the sprite, held while a mouse button is down, then for 2000 ms or
// until a click or key, then faded out.
void ShowAnnouncementPicture(CQorvuSprite* sprite, int pictureNumber);
// The same over one shared overlay sprite, for callers that hold no sprite of their own (the month
// start); -1 removes whatever it still shows.
void ShowSharedAnnouncementPicture(int pictureNumber);
// Tests: the shared sprite unlinked.
void ResetSharedAnnouncementSprite();
