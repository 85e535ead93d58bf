#pragma once

#include <cstdint>

#include "ui/view/view.h"

class CQorvuSurface;

// The small looping "connecting" picture shown while the online mode waits on the network. At most
// one is shown at a time.
struct ConnectAnimeRequest {
    ovgl::IMemoryAllocator* allocator = nullptr;
    uint32_t priority = 0;
    int32_t x = 0, y = 0;
};
// No allocator, priority 0, a 200 x 200 picture centred on the screen.
void InitConnectAnimeRequest(ConnectAnimeRequest* request);

class COnlineConnectAnime : public CView {
public:
    static constexpr int kSize = 200;
    static constexpr int kFirstImage = 1742, kFrames = 12;

    ~COnlineConnectAnime() override;
    virtual void Start();
    virtual void Stop();
    void Update();

    ConnectAnimeRequest m_request;
    CQorvuSurface* m_surface = nullptr;
    uint32_t m_startTime = 0;
    uint32_t m_lastUpdate = 0;
    int32_t m_frame = -1;
};

// The frame (0-11) shown at a clock value: in step with the clock, 100 ms a frame.
int ConnectAnimeFrameAt(uint32_t clockMs);

void ShowConnectAnime(const ConnectAnimeRequest& request);
// Updates the shown one (with none, does nothing); a non-zero flag also runs one frame step.
// 1 when that step took a quit (posted again for the loops outside): the caller's loop ends.
int StepConnectAnime(int frameStep);
void HideConnectAnime();
COnlineConnectAnime* GetConnectAnime();
