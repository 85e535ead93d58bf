#pragma once

#include <cstdint>

#include "info/details_base.h"

class CFontSprite;
class CMarkerView;
class CNetCard;
class CNetUserCard;
struct PickItem;

// The object list's rows: a user card's full name in the row's text style, a card's name always plain.
class CRenderNetUserCard : public CRenderScrollSpriteDIBase {
public:
    void RenderPage(CImageSprite* page, const ScrollPageRecord& record) override;
};

class CRenderNetCard : public CRenderScrollSpriteDIBase {
public:
    void RenderPage(CImageSprite* page, const ScrollPageRecord& record) override;
};

// One card of the online mode on one page 基本: its picture, its tactic in a marker with the tactic's
// explanation, and the officer's biography. User-card mode shows the player's cards (with their
// experience), card mode the master cards. Only the back button; the screen behind stays undimmed.
class CDetailsInfoNetUserCard : public CDetailsInfoBase {
public:
    static constexpr int kUserCardDialogId = 100;
    static constexpr int kCardDialogId = 110;
    static constexpr int kBiographyColumns = 50;
    static constexpr int kBiographyLines = 10;
    static constexpr int kTextBytes = 1024;
    enum : int32_t { kBiographyLabel = 1, kTacticMarker = 2 };

    ~CDetailsInfoNetUserCard() override;

    void SetVisible(int flag) override;
    int AttachSprites() override;
    int DetachSprites() override;
    void Open() override;
    void OnEvent(ViewEvent& event) override;

    void DrawCurrentObject() override;
    void ShowCurrentPage() override;
    void ComposePageTransition() override;
    int GetPageCount() const override { return 1; }
    CRenderScrollSpriteDIBase* CreateRenderer() override;
    bool SetCurrentObject(CObject* object) override;
    CObject* GetCurrentObject() const override;
    void SetCurrentId(int id) override;

    // Null above 999 or past the loaded count.
    void SetCurrentUserCard(int index);
    void SetCurrentCard(int id);
    void SetCardMode(int mode) { m_mode = mode; }
    int GetMode() const { return m_mode; }
    // The card shown: the current card, or the current user card's master.
    const CNetCard* ShownCard() const;
    const char* GetTacticText() const { return m_tacticText; }
    const char* GetTacticName() const { return m_tacticName; }
    const char* GetBiography() const { return m_biography; }
    const CMarkerView* GetTacticMarker() const { return m_marker; }
    CImageSprite* GetPicture() const { return m_sprites[kPicture]; }

private:
    enum { kTitlePlate, kPicture, kTacticPanel, kBiographyPanel, kSpriteCount };
    enum { kTacticFrame, kTacticWork, kBiographyFrame, kBiographyWork, kSurfaceCount };
    void FreeSprites();
    void DrawPanel(int frame, int work, int sprite, const char* text, int x, int y);

    CMarkerView* m_marker = nullptr;
    CImageSprite* m_sprites[kSpriteCount] = {};
    CFontSprite* m_title = nullptr;
    CQorvuSurface* m_surfaces[kSurfaceCount] = {};
    int32_t m_userCardIndex = -1;
    CNetUserCard* m_userCard = nullptr;
    int32_t m_cardId = -1;
    CNetCard* m_card = nullptr;
    int32_t m_mode = 0; // 0 user cards, 1 master cards
    char m_tacticText[256] = {};
    char m_tacticName[64] = {};
    char m_biography[kTextBytes] = {};
};

// The two openers over a pick list of user cards (by user card index) or of cards (by card id); the
// row selected at the end. Neither hands back cancelled or an action.
int32_t OpenNetUserCardDetails(ovgl::IMemoryAllocator* allocator, PickItem* items, int count, CView* owner,
                               int userCardIndex);
int32_t OpenNetCardDetails(ovgl::IMemoryAllocator* allocator, PickItem* items, int count, CView* owner, int cardId);
