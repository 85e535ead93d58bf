#pragma once

#include <cstdint>

#include "info/pick_state.h"
#include "strategy/commands/travel_orders.h"
#include "ui/widget/command_dialog.h"
#include "world/city.h"
#include "world/person.h"

class CAbacusInput;
class CDistrict;
class CImageListCtrl;
class CParamView2;
class CQorvuNarButton;
class CQorvuStrNarButton;

constexpr int kTravelCandidateCap = kOfficerCount;

// The dialogs of the travel commands edit their request only; the run issues what they confirm.
// Officer and city picks go through the selection hook; the selected flags mark the choice.

// Move: a destination and the officers at hand sent to it.
class CIdouCmdDialog : public CStrategyBaseCmdDialog2 {
public:
    enum : int32_t { kCityMapId = 6, kCityListId = 7, kOfficerListId = 8 };
    static constexpr int kPanelCount = 4;

    ~CIdouCmdDialog() override;
    void Init(int city);
    void Open() override;
    void CreateButtons() override;
    void DestroyButtons() override;
    int AttachSprites() override;
    int DetachSprites() override;
    void UpdateControls();
    void OnEvent(ViewEvent& event) override;
    void EndOk() override;
    // The flows behind the buttons (mode: the selection flow's start mode).
    void PickTarget(int mode);
    void PickOfficers();
    // The cards of the two lists take the choice the flags hold, and give back what was clicked.
    void ShowChoiceOnCards();
    void TakeChoiceFromCards();

    IdouRequest m_request;
    int32_t m_sourceCityIndex = -1;
    CCity* m_sourceCity = nullptr;
    CDistrict* m_sourceDistrict = nullptr;
    int32_t m_targetCityIndex = -1;
    CCity* m_targetCity = nullptr;
    CDistrict* m_targetDistrict = nullptr;
    int32_t m_turns = 0;
    int32_t m_warned = 0;
    // The picks on the map and from the city list, and from the officer list (picture buttons).
    CQorvuNarButton* m_narrowButtons[3] = {};
    CParamView2* m_panels[kPanelCount] = {};
    int32_t m_candidates[kTravelCandidateCap] = {};
    int32_t m_candidateCount = 0;
    int32_t m_officerEnabled[kTravelCandidateCap] = {};
    int32_t m_officerSelected[kTravelCandidateCap] = {};
    int32_t m_selected[kIdouRequestCapacity] = {};
    int32_t m_selectedCount = 0;
    int32_t m_cities[kCityCount] = {};
    int32_t m_cityCount = 0;
    int32_t m_citySelected[kCityCount] = {};
    // The destinations' cards and the candidates' faces, over the same order as the lists above.
    PickItem m_cityItems[kCityCount];
    PickItem m_officerItems[kTravelCandidateCap];
    CImageListCtrl* m_cityList = nullptr;
    CImageListCtrl* m_officerList = nullptr;
};

// Summon: officers at hand in the reachable cities called to this one.
class CYobiyoseCmdDialog : public CStrategyBaseCmdDialog2 {
public:
    enum : int32_t { kOfficerListId = 6 };
    static constexpr int kPanelCount = 3;

    ~CYobiyoseCmdDialog() override;
    void Init(int city);
    void Open() override;
    void CreateButtons() override;
    void DestroyButtons() override;
    int AttachSprites() override;
    int DetachSprites() override;
    void UpdateControls();
    void OnEvent(ViewEvent& event) override;
    void EndOk() override;
    void PickOfficers();
    void GetRequest(YobiyoseRequest* request) const;

    CQorvuNarButton* m_narrowButton = nullptr;
    CParamView2* m_panels[kPanelCount] = {};
    YobiyoseRequest m_request;
    int32_t m_cityIndex = -1;
    CCity* m_city = nullptr;
    int32_t m_cityOfficers = 0;
    int32_t m_candidates[kTravelCandidateCap] = {};
    int32_t m_candidateCount = 0;
    int32_t m_officerEnabled[kTravelCandidateCap] = {};
    int32_t m_officerSelected[kTravelCandidateCap] = {};
    int32_t m_selected[kIdouRequestCapacity] = {};
    int32_t m_selectedCount = 0;
};

// Transport: the leader, the goods and whether his party returns, towards a chosen destination.
class CYusouCmdDialog : public CStrategyBaseCmdDialog2 {
public:
    enum : int32_t { kReturnId = 6, kEnterId = 7, kLeaderId = 8, kFirstAmountId = 9 };
    static constexpr int kPanelCount = 12;
    static constexpr int kGoodsKinds = 3;

    ~CYusouCmdDialog() override;
    void Init(const YusouRequest& request);
    void Open() override;
    void CreateButtons() override;
    void DestroyButtons() override;
    int AttachSprites() override;
    int DetachSprites() override;
    void UpdateControls();
    void OnEvent(ViewEvent& event) override;
    void EndOk() override;
    void PickLeader();
    // Sets one kind's amount within its limit (kind 0 troops, 1 rams, 2 catapults).
    void SetAmount(int kind, int amount);
    void SetReturn(int returnFlag);
    static void ShowOptionChosen(CQorvuStrNarButton* button, bool chosen);
    int GetRequest(YusouRequest* request) const;

    CQorvuStrNarButton* m_optionButtons[2] = {};
    CQorvuNarButton* m_narrowButton = nullptr;
    // The text buttons' pictures (sets 10 to 21) and their plate (6 to 9), held while the buttons exist.
    bool m_buttonSetsHeld = false;
    CAbacusInput* m_amountInputs[kGoodsKinds] = {};
    CParamView2* m_panels[kPanelCount] = {};
    YusouRequest m_request;
    CDistrict* m_sourceDistrict = nullptr;
    int32_t m_leader = -1;
    int32_t m_sourceStocks[kGoodsKinds] = {};
    int32_t m_targetStocks[kGoodsKinds] = {};
    int32_t m_amounts[kGoodsKinds] = {};
    int32_t m_limits[kGoodsKinds] = {};
    int32_t m_foodCost = 0;
    int32_t m_returnFlag = 1;
    int32_t m_confirmed = 0;
    int32_t m_candidates[kTravelCandidateCap] = {};
    int32_t m_candidateCount = 0;
    int32_t m_officerEnabled[kTravelCandidateCap] = {};
    int32_t m_officerSelected[kTravelCandidateCap] = {};
    // The candidates' faces, one of them the leader.
    PickItem m_officerItems[kTravelCandidateCap];
    CImageListCtrl* m_officerList = nullptr;
};

// The main screen's runs: the dialog over owner and, when confirmed, the issue.
void RunIdou(ovgl::IMemoryAllocator* allocator, CView* owner, int city);
void RunYobiyose(ovgl::IMemoryAllocator* allocator, CView* owner, int city);
// The destination is picked first; cancelling the dialog goes back to that pick.
void RunYusou(ovgl::IMemoryAllocator* allocator, CView* owner, int city);
