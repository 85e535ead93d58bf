#pragma once

#include <cstdint>

#include "online/scenes/online_base_view.h"

class CImageSprite;
class CFontSprite;
class CParamView2;

// What the detailed record shows of a user detail block, bounded for its fields.
struct DetailRecordValues {
    int32_t cardsHeld = 0, cardCapacity = 0;
    int32_t rank = 0, fame = 0, fameToNextTitle = 0, cardsObtained = 0;
    int32_t wins = 0, losses = 0, draws = 0, forfeits = 0, longestStreak = 0;
    int32_t marks[10] = {3, 3, 3, 3, 3, 3, 3, 3, 3, 3}; // 0 loss, 1 win, 2 draw, 3 no battle
};
void ReadDetailRecordValues(const uint8_t* detail240, DetailRecordValues* out);

// The battle record of one user (the scene entry's user): plate, rank, fame, cards, the overall
// record, the longest streak and the marks of the last ten battles.
class COnlineSceneDetailRecordView : public COnlineBaseView {
public:
    static constexpr int kValueViews = 10, kPictures = 12, kTexts = 11;

    COnlineSceneDetailRecordView();
    ~COnlineSceneDetailRecordView() override;

    void Open() override;
    void Close() override;
    void Redraw() override;
    void OnDecide() override;
    void OnBack() override;
    void SetVisible(int flag) override;
    int AttachSprites() override;
    int DetachSprites() override;
    // The service's detail of the entry's user (1 loaded); a test replaces it.
    virtual int LoadUserDetail(int32_t userId);

    CParamView2* m_values[kValueViews] = {};
    CImageSprite* m_pictures[kPictures] = {};
    CFontSprite* m_texts[kTexts] = {};
    const uint8_t* m_block = nullptr;
    DetailRecordValues m_shown;

private:
    void ShowRecordValues();
    void DrawRecordTexts();
};
