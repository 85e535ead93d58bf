#pragma once

#include <cstdint>

#include "info/details_base.h"

class CPerson;
struct PickItem;

class CRenderPerson : public CRenderScrollSpriteDIBase {
public:
    void RenderPage(CImageSprite* page, const ScrollPageRecord& record) override;
};

// One officer on two pages: 基本 (force, abilities, command, rank, troops, treasures) and 列伝
// (parents); the 名品 button asks for the items and is enabled only while he holds one.
class CDetailsInfoPerson : public CDetailsInfoBase {
public:
    static constexpr int kDialogId = 31;
    static constexpr int kNameLine = 0;
    static constexpr int kFirstPage0 = 1;  // 21 views
    static constexpr int kFirstPage1 = 22; // father, mother
    static constexpr int kValueCount = 24;
    static constexpr int kItemsAction = 4;

    int DetachSprites() override;
    void Open() override;

    void DrawCurrentObject() override;
    void ShowCurrentPage() override;
    int GetPageCount() const override { return 2; }
    CRenderScrollSpriteDIBase* CreateRenderer() override;
    bool SetCurrentObject(CObject* object) override;
    CObject* GetCurrentObject() const override;
    void SetCurrentId(int id) override { SetCurrentPerson(id); }
    void OnEvent(ViewEvent& event) override;

    void SetCurrentPerson(int personId);
    // The change of ability view n (3..6 of page 0): "+%2d", "-%2d" or empty.
    const char* GetAbilityChange(int ability) const { return ability >= 0 && ability < 4 ? m_changes[ability] : ""; }

private:
    void UpdateTreasureButton();

    int32_t m_personId = -1;
    CPerson* m_person = nullptr;
    char m_changes[4][8] = {};
};

// The name line: the full name with the courtesy name in （） within 16 bytes, the reading with the
// courtesy reading in () within 38, each padded with blanks.
void FormatPersonNameLine(const char* name, const char* courtesy, const char* reading, const char* courtesyReading,
                          char* out, int outBytes);

// The officer details over the pick list, opened on the officer of personId; as OpenCityDetails.
int32_t OpenPersonDetails(ovgl::IMemoryAllocator* allocator, PickItem* items, int count, CView* owner, int personId,
                          int frameStyle, int32_t* cancelled, int32_t* exitAction);
