#pragma once

#include "info/pick_state.h"
#include "strategy/screen/facility_window.h"
#include "world/person.h"

class CCity;
class CHouse;
class CPersonImageListCtrl;
class CParamView2;
class CPullDownButton;

// The officer assignment window of the city screen: which officer of the city works at one
// facility. It issues nothing itself (but the automatic assignment): the city screen reads the
// chosen officer when the running flag drops.
class CTacHaizokuWin : public CTacFacilityWin {
public:
    static constexpr int kCandidateCapacity = kOfficerCount;
    static constexpr int kWidth = 1128;
    static constexpr int kHeight = 158;

    enum Control : int {
        kClose = 1,
        kOfficerList = 2,
        kAutoAssign = 3,
        kHelp = 4,
        kSort = 5, // the pull-down
    };

    CTacHaizokuWin();

    int Create(CCity* city, CView* parent, CHouse* facility, ovgl::IMemoryAllocator* allocator,
               ovgl::IMemoryAllocator* heap);
    void Retarget(CHouse* facility);
    void Reload();
    void DrawDetailPanel(CCity* city, CHouse* facility, int previewedId);

    void ReleaseSprite() override;
    void SetVisible(int flag) override;
    void OnRButtonUp(const InputMessage& message) override;
    void OnEvent(ViewEvent& event) override;
    int AttachSprites() override;

    int GetCandidateCount() const { return m_candidateCount; }
    int GetCandidateId(int i) const { return i >= 0 && i < m_candidateCount ? m_candidateIds[i] : -1; }
    bool IsItemSelected(int i) const { return i >= 0 && i < m_itemCount && m_items[i].selected != 0; }
    CHouse* GetFacility() const { return m_facility; }
    CPersonImageListCtrl* GetCandidateList() const { return m_list; }
    CPullDownButton* GetSortPullDown() const { return m_sortPullDown; }
    int m_postedOfficer = -1;
    int m_chosenOfficer = -1;
    int m_previewedOfficer = -1;
    int m_sortType = -1; // -1: the design's own ability, pinned

private:
    void CollectCandidates();
    void SortCandidates(int abilityType, int pin);
    void SelectOnly(int personId);
    void RefillList();
    void MakeList();
    void TakeListSelection();
    void AutoAssign();
    void ChooseSort();
    // The full officer list over the same items; the flow's result (-1 none).
    int OpenOfficerList();
    int CardOfEvent(const ViewEvent& event) const;
    void RefreshControls();

    int m_candidateIds[kCandidateCapacity] = {};
    PickItem m_items[kCandidateCapacity];
    int m_itemCount = 0; // the items of creation; a retarget keeps it
    int m_candidateCount = 0;
    CPersonImageListCtrl* m_list = nullptr;
    CPullDownButton* m_sortPullDown = nullptr;
    CParamView2* m_sortLabel = nullptr;
    CCity* m_city = nullptr;
    CHouse* m_facility = nullptr;
    ovgl::IMemoryAllocator* m_heap = nullptr;
};
