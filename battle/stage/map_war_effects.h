#pragma once

#include <cstdint>

#include "ui/sprite/image_sprite.h"
#include "ui/view/view.h"

class BattleSetup;

// The panel shown over the screen while a battle runs unattended: the city's name, both
// commanders with their troops, an exchange of blows, and at the end the result.
class CMapWarEffects : public CView {
public:
    static constexpr int kPieces = 7;
    static constexpr int kDesignWidth = 1280;
    static constexpr int kDesignHeight = 484;
    static constexpr uint32_t kViewPriority = 48;
    static constexpr uint32_t kPiecePriority = 50;
    static constexpr int kBandImageFirst = 798;
    static constexpr int kBandImageLast = 806;
    static constexpr int kSideFrameImage = 2281;
    static constexpr int kPatternImage = 2282;
    static constexpr int kTitleImage = 2284;
    static constexpr int kClashEffect = 31;
    static constexpr int kPatternLengths[3] = {2400, 1800, 2200};

    CMapWarEffects() = default;
    ~CMapWarEffects() override;

    // 0 without the battle heap, a commander who is not a person, a map no city uses, or a
    // piece that cannot be made (nothing is then held).
    int Open(int commander0, int count0, int commander1, int count1, int mapId, int playerSide, CView* scene);
    // Called by the unattended run with the winner (0 or 1, -1 while undecided); 0 when not
    // open or once the result is over.
    int Update(int winner, int count0, int second0, int count1, int second1);
    void ReleaseSprite() override;
    int AttachSprites() override;
    int DetachSprites() override;

    int IsActive() const { return m_active; }
    // The player's side, else side 0, stands on the left.
    int IsLeftSide(int side) const;
    const CImageSprite& Piece(int k) const { return m_pieces[k]; }
    int32_t Total() const { return m_total; }
    int32_t Pattern() const { return m_pattern; }
    int32_t PatternCounter() const { return m_patternCounter; }
    int32_t CityIndex() const { return m_city; }
    uint32_t ResultStart() const { return m_resultStart; }
    // Sound ids played since the panel opened, oldest first (at most 64 kept).
    int CountPlayedSounds() const { return m_soundCount; }
    // The first 63 sounds and the latest: the opening and the result both stay readable.
    int PlayedSound(int k) const
    {
        return k >= 0 && k < 63 ? m_sounds[k] : (k == m_soundCount - 1 ? m_sounds[63] : -1);
    }

private:
    void BeginRun(uint32_t now);
    void SlideIn();
    void Animate(uint32_t now);
    int ShowResult(int winner, uint32_t now);
    void DrawBand(int w, int h);
    void DrawPattern(int brightness);
    void DrawTitle();
    void DrawSide(int side, int offset);
    void DrawCounts(int side);
    void PlacePieces(int32_t t);
    void ShowMiniMap(int on);
    void Play(int id);

    int32_t m_active = 0;
    CImageSprite m_pieces[kPieces];
    // The screen under the panel: the strategy screen has gone before the battle, so nothing else
    // repaints the back buffer between frames.
    CImageSprite m_backdrop;
    uint32_t m_startTime = 0;
    uint32_t m_lastTime = 0;
    int32_t m_total = 0;
    int32_t m_frameMs = 0;
    int32_t m_patternCounter = 0;
    uint32_t m_resultStart = 0;
    int32_t m_resultLast = 0;
    int32_t m_playerSide = -1;
    int32_t m_commanders[2] = {-1, -1};
    int32_t m_counts[2] = {};
    int32_t m_secondCounts[2] = {};
    int32_t m_endReason = -1;
    int32_t m_pattern = -1;
    int32_t m_patternStart = 0;
    int32_t m_reserved = -1;
    int32_t m_soundTimer = 0;
    int32_t m_city = -1;
    int32_t m_bandW = -1;
    int32_t m_bandH = -1;
    int32_t m_setsHeld = 0;
    int32_t m_sounds[64] = {};
    int32_t m_soundCount = 0;
};

// The one panel of the battle scene.
CMapWarEffects* GetMapWarEffects();
// The unattended run's progress display: opened with both sides' commanders and troops, updated
// with the troops still in the field, closed after the run.
void BeginUnattendedBattle(const BattleSetup* setup);
// 0 once the panel's result is over (or when no panel is open).
int UpdateUnattendedProgress(int winner);
void EndUnattendedBattle();
// The troops of a side's units still in the field, of its even (main) or odd (reinforcement)
// armies.
int SumSideFieldTroops(int side, int oddArmies);
