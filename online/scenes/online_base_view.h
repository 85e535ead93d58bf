#pragma once

#include <cstdint>

#include "blit/rect.h"
#include "ui/view/view.h"

class COnlineMainManager;
class CQorvuSurface;

// The scene entry: 42 words copied whole into every scene view; always built from a zeroed block.
constexpr int kSceneEntryWords = 42;
constexpr int kSceneEntryUserWord = 4;
constexpr int kSceneEntryDeckFlagWord = 40;
struct OnlineSceneEntry {
    int32_t words[kSceneEntryWords] = {};

    int32_t SceneId() const { return words[0]; }
    int32_t UserId() const { return words[kSceneEntryUserWord]; }
};
OnlineSceneEntry MakeSceneEntry(int32_t sceneId);

// The framed picture (kBackgroundWidth wide) into a background at row y: its middle strip when the
// background is narrower, else all of it.
void CopyBackgroundStrip(CQorvuSurface* target, CQorvuSurface* picture, int32_t height, int32_t y);

// The base of every online scene: bound to the driver and the scene entry that caused it, centred in
// the driver's content view with an optional framed background, run modally inside the driver frame.
class COnlineBaseView : public CView {
public:
    // The width of the framed background picture; a narrower display shows its middle.
    static constexpr int32_t kBackgroundWidth = 1184;

    COnlineBaseView();
    ~COnlineBaseView() override;

    void ReleaseSprite() override;
    virtual void PlaceCentred(const Size& size, int background);
    virtual void Open();
    virtual void Close();
    virtual void Run();
    virtual void OnDecide();
    virtual void OnBack();
    virtual void OnExtra();
    virtual void Redraw() {}
    virtual int IsModeless() { return 0; }
    virtual void SetHelpId(int32_t id) { m_helpId = id; }
    virtual void DrawBackground(int32_t height, int32_t y);

    void Attach(ovgl::IMemoryAllocator* allocator, COnlineMainManager* driver, const OnlineSceneEntry& entry);
    void AbortDriver();
    void ShowDriverFrame(int flag);

    COnlineMainManager* m_driver = nullptr;
    OnlineSceneEntry m_entry;
    CQorvuSurface* m_background = nullptr;
    int32_t m_helpId = -1;

protected:
    void CreateBackground();
    void ReleaseBackground();
};
