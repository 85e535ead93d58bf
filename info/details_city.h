#pragma once

#include <cstdint>

#include "info/details_base.h"

class CCity;
class CParamView2;
struct PickItem;

class CRenderCity : public CRenderScrollSpriteDIBase {
public:
    void RenderPage(CImageSprite* page, const ScrollPageRecord& record) override;
};

// One city on one page 基本: its values, the twelve facility slots, and the 武将 button that asks
// for the city's officers.
class CDetailsInfoCity : public CDetailsInfoBase {
public:
    static constexpr int kDialogId = 30;
    static constexpr int kValueCount = 31;
    static constexpr int kFirstFacility = 13;
    static constexpr int kOfficersAction = 2;

    CDetailsInfoCity() = default;
    ~CDetailsInfoCity() override;

    void OnEvent(ViewEvent& event) override;
    int DetachSprites() override;
    void Open() override;

    void DrawCurrentObject() override;
    int GetPageCount() const override { return 1; }
    CRenderScrollSpriteDIBase* CreateRenderer() override;
    bool SetCurrentObject(CObject* object) override;
    CObject* GetCurrentObject() const override;

    void SetCurrentCity(int cityId);
    CCity* GetCurrentCity() const { return m_city; }
    // What value view n shows (kept beside the views, which hold only pictures).
    const char* GetLabel(int n) const { return n >= 0 && n < kValueCount ? m_labels[n] : ""; }
    const char* GetValue(int n) const { return n >= 0 && n < kValueCount ? m_texts[n] : ""; }

private:
    void BuildValueViews();
    void FreeViews();
    void SetLabel(int n, const char* text);
    void SetValue(int n, const char* text);

    static constexpr int kTextBytes = 64;
    CParamView2* m_values[kValueCount] = {};
    char m_labels[kValueCount][kTextBytes] = {};
    char m_texts[kValueCount][kTextBytes] = {};
    int32_t m_cityId = -1;
    CCity* m_city = nullptr;
};

// The name line of the details: the name cut to 4 bytes and the reading cut to 6, each padded with
// blanks, never splitting a double-byte character.
void FormatCityNameLine(const char* name, const char* reading, char* out, int outBytes);

// The city details over the pick list, opened on the city of cityId. The row selected at the end;
// cancelled and exitAction as the dialog ended.
int32_t OpenCityDetails(ovgl::IMemoryAllocator* allocator, PickItem* items, int count, CView* owner, int cityId,
                        int frameStyle, int32_t* cancelled, int32_t* exitAction);
