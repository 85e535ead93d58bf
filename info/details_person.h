#pragma once

#include <cstdint>

#include "info/details_base.h"

class CFontSprite;
class CImageSprite;
class CMarkerView;
class CPerson;
class CQorvuSurface;
struct PickItem;

class CRenderPerson : public CRenderScrollSpriteDIBase {
public:
    void RenderPage(CImageSprite* page, const ScrollPageRecord& record) override;
};

// One officer on two pages: 基本 (force, abilities, command, rank, troops, treasures, the tactic and
// the twenty skills) and 列伝 (parents, spouses, sworn brothers, the biography); above both the name
// line, three status marks, the portrait and the force's mark. The 名品 button asks for the items
// and is enabled only while he holds one.
class CDetailsInfoPerson : public CDetailsInfoBase {
public:
    static constexpr int kDialogId = 31;
    static constexpr int kNameLine = 0;
    static constexpr int kFirstPage0 = 1;  // 21 views
    static constexpr int kFirstPage1 = 22; // father, mother, spouses, sworn brothers
    static constexpr int kSpouses = 24;
    static constexpr int kBrothers = 25;
    static constexpr int kValueCount = 26;
    static constexpr int kItemsAction = 4;
    enum { kTitlePlate, kPortrait, kBiographyText, kBiographyFrame, kForceMark, kForceMarkFrame, kSpriteCount };
    enum { kStatusMark, kHealthMark, kSexMark, kStatusMarkCount };
    static constexpr int kSkillCount = 20;
    // Control ids from the base id. The tactic's mark takes an id of its own (the social status has 2).
    enum : int32_t { kStatusMarkId = 2, kTacticMarkId = 5, kFirstSkillMarkId = 0x1300 };
    static constexpr int kBiographyColumns = 50;
    static constexpr int kBiographyLines = 10;

    ~CDetailsInfoPerson() override;
    void SetVisible(int flag) override;
    int AttachSprites() override;

    int DetachSprites() override;
    void Open() override;

    void DrawCurrentObject() override;
    void ShowCurrentPage() override;
    void ComposePageTransition() override;
    int GetPageCount() const override { return 2; }
    CRenderScrollSpriteDIBase* CreateRenderer() override;
    bool SetCurrentObject(CObject* object) override;
    CObject* GetCurrentObject() const override;
    void SetCurrentId(int id) override { SetCurrentPerson(id); }
    void OnEvent(ViewEvent& event) override;

    void SetCurrentPerson(int personId);
    // The change of ability view n (3..6 of page 0): "+%2d", "-%2d" or empty.
    const char* GetAbilityChange(int ability) const { return ability >= 0 && ability < 4 ? m_changes[ability] : ""; }

    CMarkerView* GetStatusMarker(int n) const { return n >= 0 && n < kStatusMarkCount ? m_statusMarks[n] : nullptr; }
    CMarkerView* GetTacticMarker() const { return m_tacticMark; }
    CMarkerView* GetSkillMarker(int k) const { return k >= 0 && k < kSkillCount ? m_skillMarks[k] : nullptr; }
    CImageSprite* GetSprite(int n) const { return n >= 0 && n < kSpriteCount ? m_sprites[n] : nullptr; }
    const char* GetBiography() const { return m_biography; }
    const char* GetColumnValue(int view, int column) const
    {
        return (view == kSpouses || view == kBrothers) && column >= 0 && column < 3 ? m_kin[view - kSpouses][column]
                                                                                    : "";
    }

private:
    void UpdateTreasureButton();
    void BuildPictures();
    void BuildMarkers();
    void FreeParts();
    void DrawMarkers(const CPerson& person);
    void DrawPortraitAndMark(const CPerson& person);
    void DrawBiography(const CPerson& person);
    void FillKin(const CPerson& person);

    int32_t m_personId = -1;
    CPerson* m_person = nullptr;
    char m_changes[4][8] = {};
    CImageSprite* m_sprites[kSpriteCount] = {};
    CFontSprite* m_title = nullptr;
    CQorvuSurface* m_biographyFrame = nullptr;
    CQorvuSurface* m_biographySurface = nullptr;
    CMarkerView* m_statusMarks[kStatusMarkCount] = {};
    CMarkerView* m_tacticMark = nullptr;
    CMarkerView* m_skillMarks[kSkillCount] = {};
    char m_biography[1024] = {};
    char m_kin[2][3][32] = {}; // spouses, sworn brothers
};

// The name line: the full name with the courtesy name in （） within 16 bytes, the reading with the
// courtesy reading in () within 38, each padded with blanks.
void FormatPersonNameLine(const char* name, const char* courtesy, const char* reading, const char* courtesyReading,
                          char* out, int outBytes);

// The officer details over the pick list, opened on the officer of personId; as OpenCityDetails.
int32_t OpenPersonDetails(ovgl::IMemoryAllocator* allocator, PickItem* items, int count, CView* owner, int personId,
                          int frameStyle, int32_t* cancelled, int32_t* exitAction);
