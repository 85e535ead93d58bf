#pragma once

#include <cstdint>

#include "ui/view/view.h"

class CImageSprite;
class CFontSprite;
class CQorvuSurface;
class CQorvuScreenEffect;

// What the presentation before a user match shows of both sides.
struct MatchingAnimeSetup {
    ovgl::IMemoryAllocator* allocator = nullptr;
    int32_t reserved = 0;
    int32_t viewId = 4096;
    uint32_t priority = 0x50000;
    const uint8_t* ownPlayer = nullptr; // user-plate records
    int32_t ownDeck[6] = {-1, -1, -1, -1, -1, -1};
    int32_t ownStreak = 0;
    const uint8_t* otherPlayer = nullptr;
    int32_t otherDeck[6] = {-1, -1, -1, -1, -1, -1};
    int32_t otherStreak = 0;
    int32_t ownVictoryChange = 0, otherVictoryChange = 0;
    int32_t ownDefeatChange = 0, otherDefeatChange = 0;
};
void InitMatchingAnimeSetup(MatchingAnimeSetup* setup);

// A fame change as the presentation writes it: "+%d", "-%d" of its size, "±%d" for 0, within 9999.
void FormatFameChange(int32_t change, char* out6);
// 1 when the side's title can rise (or fall) with one of the two changes.
int CanTitleRise(int32_t fame, int32_t victory, int32_t defeat);
int CanTitleFall(int32_t fame, int32_t victory, int32_t defeat);

// Twelve seconds of the two players before a user match: plates slide in, decks fade in card by
// card, the centre emblem flashes and splits, the fame rows and the streak and title plates show.
class COnlineMatchingAnime : public CView {
public:
    static constexpr int kImages = 24, kTexts = 11;
    static constexpr int32_t kLengthMs = 11999;

    ~COnlineMatchingAnime() override;
    void SetSetup(const MatchingAnimeSetup& setup) { m_setup = setup; }
    void SetVisible(int flag) override;
    int AttachSprites() override;
    int DetachSprites() override;
    virtual void Open();
    virtual void Close();
    // 1 while it runs, 0 once the twelve seconds are over or a frame took a quit.
    int Step();
    virtual uint32_t Now() const;
    virtual void PlaySound(int id);
    // One frame step; 1 when it took a quit (kept for the loops outside).
    virtual int Frame();

    int UsesLargeLayout() const { return m_large; }
    static int IsLargeScreen(int32_t w, int32_t h) { return w >= 1280 && h >= 720 ? 1 : 0; }
    Rect LayoutRect(int sprite) const; // image sprites 0-23, text sprites 24-34, shifted to the screen
    int TitleCanChange(int side) const;

    MatchingAnimeSetup m_setup;
    CQorvuSurface* m_background = nullptr;
    CImageSprite* m_images[kImages] = {};
    CFontSprite* m_texts[kTexts] = {};
    uint32_t m_startTime = 0;
    int32_t m_elapsed = 0, m_previousElapsed = 0;
    CQorvuScreenEffect* m_effect = nullptr;
    int m_large = 0;
    bool m_open = false;

private:
    void DrawImages();
    void DrawTexts();
    void DrawTitlePlate(int side, int scale);
    int32_t OwnFame() const;
    int32_t OtherFame() const;
    bool Passed(int32_t t) const { return m_previousElapsed <= t && t < m_elapsed; }
};

// Fills the set-up from the online user data and plays the presentation to its end; nothing
// without a logged-in user.
void PlayMatchingAnime();
int32_t GetOwnWinStreak();
