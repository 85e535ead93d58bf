#pragma once

#include <cstdint>

#include "online/scenes/online_base_view.h"
#include "online/scenes/online_main_manager.h"

class CImageSprite;
class CFontSprite;
struct NetUserPlateData;

// The result of one match side by side: banner, result picture and user plate for each side, four
// rows of figures between them and the time left. Drawn from the summary the driver copies in.
class COnlineAfterBattleView : public COnlineBaseView {
public:
    static constexpr int kPictureSprites = 6; // own banner, result, plate; then the opponent's
    static constexpr int kTextSprites = 9;    // row backgrounds 0-3, time row 4, row texts 5-8
    static constexpr int kWonPicture = 1599, kLostPicture = 1597, kDrawPicture = 1598;
    static constexpr int kOwnBanner = 1728, kOtherBanner = 1727;

    COnlineAfterBattleView();
    ~COnlineAfterBattleView() override;

    void Open() override;
    void Close() override;
    void SetVisible(int flag) override;
    int AttachSprites() override;
    int DetachSprites() override;

    // The value texts of a row (1-4, 5 the time) for a side (0 own, 1 other); empty where none is shown.
    void FormatRowValue(int row, int side, char* out, int size) const;
    // The result picture of a side.
    int ResultPicture(int side) const;

    AfterBattleSummary m_summary;
    CView* m_container = nullptr;
    CImageSprite* m_pictures[kPictureSprites] = {};
    CFontSprite* m_texts[kTextSprites] = {};
    int32_t m_history = 0;

private:
    void BuildPictures();
    void BuildRows();
    void DrawTexts();
};

// The own user's plate (player 1) or the other user's (0), from the online records.
bool GetOnlineUserPlateData(int player, NetUserPlateData* out);
